/*
 * Sets and reads TFileAttributes on a temporary file, folder and symbolic link, and compares the
 * result with the permission bits on disk. The file goes through its states in order, so an
 * expected mode depends on the calls before it.
 */
#include "Platform/FileAttributes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

mode_t Mode(const QString& Path)
{
    // Zeroed first, so a failed lstat gives mode 0.
    struct stat info {};
    ::lstat(QFile::encodeName(Path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(FileAttributes, ElsewhereOnlyReadOnlyIsKeptInAFilesWriteBits)
{
    const QString dir = NewTempFolder();
    ASSERT_TRUE(WriteAll(dir + "/a.ico", "icon"));
    ::chmod(QFile::encodeName(dir + "/a.ico").constData(), 0664);
    ASSERT_EQ(TFileAttributes::Kind(dir + "/a.ico"), TFileAttributes::TKind::akPlain);
    EXPECT_EQ(TFileAttributes::Get(dir + "/a.ico"), 0u);
    const unsigned all = TFileAttributes::ReadOnly | TFileAttributes::Hidden | TFileAttributes::System;
    EXPECT_TRUE(TFileAttributes::Set(dir + "/a.ico", all));
    // ReadOnly clears all three write bits, 0664 to 0444. Hidden and System are accepted but not
    // stored, as the next Get shows.
    EXPECT_EQ(Mode(dir + "/a.ico"), mode_t(0444));
    EXPECT_EQ(TFileAttributes::Get(dir + "/a.ico"), TFileAttributes::ReadOnly);
    EXPECT_TRUE(TFileAttributes::Set(dir + "/a.ico", 0));
    // Only the owner's write bit comes back, so the group's bit from 0664 is gone.
    EXPECT_EQ(Mode(dir + "/a.ico"), mode_t(0644));

    // A folder's bits stay; a link and a missing name are refused, the target untouched.
    QDir(dir).mkdir("sub");
    ::chmod(QFile::encodeName(dir + "/sub").constData(), 0755);
    EXPECT_TRUE(TFileAttributes::Set(dir + "/sub", all));
    EXPECT_EQ(Mode(dir + "/sub"), mode_t(0755));
    ASSERT_EQ(::symlink(QFile::encodeName(dir + "/a.ico").constData(), QFile::encodeName(dir + "/link").constData()),
              0);
    EXPECT_FALSE(TFileAttributes::Set(dir + "/link", all));
    EXPECT_FALSE(TFileAttributes::Get(dir + "/link").has_value());
    EXPECT_FALSE(TFileAttributes::Kind(dir + "/link").has_value());
    EXPECT_EQ(Mode(dir + "/a.ico"), mode_t(0644));
    EXPECT_FALSE(TFileAttributes::Set(dir + "/missing", all));
}
