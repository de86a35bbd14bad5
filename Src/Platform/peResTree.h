#pragma once

#include "Platform/PEResourceReader.h"
#include "Platform/peResLayout.h"

#include <QTemporaryFile>

#include <memory>
#include <optional>

namespace velto::peres {

// A resource directory (type, name) or a data leaf (language).
struct TResItem {
    TResId id;
    bool isDir = false;
    // Directory: characteristics, time stamp and version words, kept as read.
    uint32_t attr = 0;
    uint32_t time = 0;
    uint16_t majorVer = 0;
    uint16_t minorVer = 0;
    std::vector<std::unique_ptr<TResItem>> child;
    // Leaf: the data comes from exactly one of the file as opened, memory or a spill file.
    uint32_t size = 0;
    uint32_t codePage = 0;
    uint32_t reserved = 0;
    std::optional<uint64_t> fileOffset;
    QByteArray strBuf;
    std::unique_ptr<QTemporaryFile> fileBuf;

    bool IsNamed() const { return !id.IsNumber(); }
};

std::unique_ptr<TResItem> NewDirectory(const TResId& id);

// The resource tree the file holds, or null when any part of it is damaged.
std::unique_ptr<TResItem> ReadTree(QFile& file, const TPELayout& layout);

TResItem* FindDirectory(TResItem* dir, const TResId& id);
TResItem* FindLeaf(TResItem* dir, uint16_t language);
// Named entries first in ordinal order of their names, then numbered ones in
// ascending order: the order in which the section is written.
TResItem* Insert(TResItem* parent, std::unique_ptr<TResItem> node);
void Remove(TResItem* parent, TResItem* node);

} // namespace velto::peres
