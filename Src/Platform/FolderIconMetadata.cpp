/*
 * Keeps a folder's icon as one GIO attribute holding a file URI. Setting and removing share one
 * helper, in which an empty URI means removal; reading turns the URI back into a local path. GIO
 * failures become false or an empty string, and their error details are dropped.
 */
#include "Platform/FolderIconMetadata.h"

#include <QFile>
#include <QUrl>

// GLib's headers name struct members "signals", a word Qt defines.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace velto {

namespace {

constexpr const char* CustomIconKey = "metadata::custom-icon";

// Gives up one reference; unique_ptr does not call it for null, so a failed query needs no extra
// check.
struct TUnref {
    void operator()(gpointer Object) const { g_object_unref(Object); }
};
template <typename T> using TGPtr = std::unique_ptr<T, TUnref>;

TGPtr<GFile> FileOf(const QString& Path)
{
    return TGPtr<GFile>(g_file_new_for_path(QFile::encodeName(Path).constData()));
}

// Sets the key to Uri, or removes it for an empty Uri.
bool Store(const QString& Folder, const QByteArray& Uri)
{
    if (Folder.isEmpty())
        return false;
    const TGPtr<GFile> file = FileOf(Folder);
    GError* error = nullptr;
    // Setting the attribute with the INVALID type and no value is GIO's way of removing it.
    const gboolean stored = Uri.isEmpty()
                                ? g_file_set_attribute(file.get(), CustomIconKey, G_FILE_ATTRIBUTE_TYPE_INVALID,
                                                       nullptr, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error)
                                : g_file_set_attribute_string(file.get(), CustomIconKey, Uri.constData(),
                                                              G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error);
    // A GError belongs to the caller and must be freed; this does nothing when none was set.
    g_clear_error(&error);
    return stored;
}

} // namespace

IFolderIconMetadata& TFolderIconMetadata::Gio()
{
    static TFolderIconMetadata store;
    return store;
}

bool TFolderIconMetadata::SetCustomIcon(const QString& Folder, const QString& IconFile)
{
    // An empty icon path is refused here, since Store would take an empty URI as a removal.
    return !IconFile.isEmpty() && Store(Folder, QUrl::fromLocalFile(IconFile).toEncoded());
}

bool TFolderIconMetadata::UnsetCustomIcon(const QString& Folder)
{
    return Store(Folder, {});
}

QString TFolderIconMetadata::CustomIcon(const QString& Folder) const
{
    if (Folder.isEmpty())
        return {};
    const TGPtr<GFile> file = FileOf(Folder);
    GError* error = nullptr;
    const TGPtr<GFileInfo> info(
        g_file_query_info(file.get(), CustomIconKey, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error));
    g_clear_error(&error);
    if (!info)
        return {};
    // The string belongs to info, which must outlive its use; QByteArray copies it below.
    const char* uri = g_file_info_get_attribute_string(info.get(), CustomIconKey);
    if (!uri)
        return {};
    const QUrl url = QUrl::fromEncoded(QByteArray(uri));
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace velto
