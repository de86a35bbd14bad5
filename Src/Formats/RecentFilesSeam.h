#pragma once

#include <QString>

namespace velto {

// The program's list of recently used documents.
class IRecentFiles {
public:
    virtual ~IRecentFiles() = default;
    virtual void Add(const QString& FileName) = 0;
};

} // namespace velto
