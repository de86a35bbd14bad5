/*
 * Checks which strings a Windows shortcut yields and that foreign or damaged data yields none. The
 * links are built in memory by the test support and handed to TShellLink::Read, whose result is
 * empty on failure. The same links also serve as fuzz seeds.
 */
#include "Platform/ShellLink.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace velto {

TEST(ShellLink, ReadsTargetAndIcon)
{
    struct Case {
        test::ShellLinkFixture Link;
        QString Target, Relative, Icon;
    };
    // The rows include targets outside ASCII, a target given only as an environment string, which
    // comes back unexpanded, and an environment icon that wins over plain.ico.
    const Case cases[] = {
        {{QString::fromUtf16(u"C:\\Tools\\caf\u00e9.exe"), false, true, {}, "C:\\Icons\\a.ico", {}, {}},
         QString::fromUtf16(u"C:\\Tools\\caf\u00e9.exe"),
         {},
         "C:\\Icons\\a.ico"},
        {{QString::fromUtf16(u"C:\\\u4e2d\\b.exe"), true, false, {}, {}, {}, {}},
         QString::fromUtf16(u"C:\\\u4e2d\\b.exe"),
         {},
         {}},
        {{{}, false, true, "..\\b\\c.ico", {}, "%ProgramFiles%\\x.exe", {}},
         "%ProgramFiles%\\x.exe",
         "..\\b\\c.ico",
         {}},
        {{"/opt/app", false, true, {}, "plain.ico", {}, "%SystemRoot%\\icon.ico"},
         "/opt/app",
         {},
         "%SystemRoot%\\icon.ico"},
    };
    for (const Case& c : cases) {
        test::AddFuzzSeed("ShellLink", test::MakeShellLink(c.Link));
        const auto info = TShellLink::Read(test::MakeShellLink(c.Link));
        ASSERT_TRUE(info) << c.Target.toStdString();
        EXPECT_EQ(info->Target, c.Target);
        EXPECT_EQ(info->RelativePath, c.Relative);
        EXPECT_EQ(info->IconLocation, c.Icon);
    }
}

TEST(ShellLink, RejectsOtherAndDamagedData)
{
    EXPECT_FALSE(TShellLink::Read(QByteArray()));
    EXPECT_FALSE(TShellLink::Read(QByteArray("[InternetShortcut]\r\nURL=x\r\n")));
    const QByteArray link = test::MakeShellLink({"C:\\a.exe", true, true, "rel", "icon.ico", "%X%", "%Y%"});
    QByteArray wrongClass = link;
    // The header starts with its own four-byte size and the class identifier follows, so byte 5
    // lies in the identifier.
    wrongClass[5] = 0x15;
    EXPECT_FALSE(TShellLink::Read(wrongClass));
    // Cuts inside the header, item list, link information and strings all fail.
    for (qsizetype cut : {qsizetype(10), qsizetype(0x4C), qsizetype(0x50), qsizetype(0x70), qsizetype(0xA0)})
        EXPECT_FALSE(TShellLink::Read(link.left(cut))) << cut;

    std::mt19937 random(4);
    for (int round = 0; round < 5000; ++round) {
        QByteArray damaged = link;
        for (int i = 0; i < 3; ++i)
            damaged[qsizetype(random() % uint32_t(damaged.size()))] = char(random());
        // The modulus is the size plus one, so the cut runs from nothing to the whole link. The
        // result is not checked, since damage may still leave a readable link.
        TShellLink::Read(damaged.left(qsizetype(random() % uint32_t(damaged.size() + 1))));
    }
}

} // namespace velto
