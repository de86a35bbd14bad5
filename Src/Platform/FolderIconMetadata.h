#pragma once

#include <QString>

namespace velto {

// A folder's icon as Linux file managers record it: GIO's "metadata::custom-icon", the
// icon file's URI in gvfs's metadata store, which GNOME Files, Nemo and Caja show.
// Without that store (no gvfs, no session bus) every change is false and nothing else
// happens.
class IFolderIconMetadata {
public:
    virtual ~IFolderIconMetadata() = default;
    virtual bool SetCustomIcon(const QString& Folder, const QString& IconFile) = 0;
    virtual bool UnsetCustomIcon(const QString& Folder) = 0;
    // The local file the folder's custom icon names; empty when it names none or no
    // local file.
    virtual QString CustomIcon(const QString& Folder) const = 0;
};

// The store over GIO. A link's own record is read and changed, never its target's.
class TFolderIconMetadata final : public IFolderIconMetadata {
public:
    // The process's store.
    static IFolderIconMetadata& Gio();

    bool SetCustomIcon(const QString& Folder, const QString& IconFile) override;
    bool UnsetCustomIcon(const QString& Folder) override;
    QString CustomIcon(const QString& Folder) const override;
};

} // namespace velto
