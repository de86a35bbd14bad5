#include "Platform/RecentDocuments.h"
#include "Support/TestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace velto {

// GTK's own recent manager, as file choosers use it, lists what we added.
TEST(RecentDocumentsGtk, GtksRecentManagerListsOurEntry)
{
    // The types come from the system's MIME database, which the private data folders of
    // a test process do not hold.
    if (!qEnvironmentVariable("XDG_DATA_DIRS").contains("/usr/share:"))
        qputenv("XDG_DATA_DIRS", "/usr/share:" + qgetenv("XDG_DATA_DIRS"));
    const QString path = test::NewTempFolder() + "/shared & seen.png";
    ASSERT_TRUE(test::WriteAll(path, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    ASSERT_TRUE(TRecentDocuments::Add(path));
    const char* const script = R"(
import sys
import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
manager = Gtk.RecentManager.get_default()
for item in manager.get_items():
    if item.get_uri() == sys.argv[1]:
        print(item.get_mime_type(), item.has_application(sys.argv[2]))
)";
    QByteArray out;
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", script, uri, TRecentDocuments::ApplicationName}, &out), 0);
    EXPECT_EQ(out.trimmed(), "image/png True");
}

} // namespace velto
