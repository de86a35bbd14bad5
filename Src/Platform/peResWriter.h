#pragma once

#include "Platform/peResLayout.h"
#include "Platform/peResTree.h"

#include <QFile>
#include <QString>

#include <memory>

namespace velto {

class TResourceUpdate {
public:
    QString FileName;
    QFile File;
    peres::TPELayout Layout;
    std::unique_ptr<peres::TResItem> Root;
};

namespace peres {

// Writes the updated file: the original's bytes with the new resource section, the
// headers that describe it and a new checksum. False with the error when it cannot.
bool WriteUpdate(TResourceUpdate& update, uint32_t& error);

} // namespace peres

} // namespace velto
