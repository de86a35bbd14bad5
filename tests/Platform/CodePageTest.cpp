/*
 * Converts Windows-1252 bytes to text and back, with 0x81 kept as U+0081, and checks that
 * characters without a byte there become question marks.
 */
#include "Platform/CodePage.h"

#include <gtest/gtest.h>

namespace velto {

TEST(CodePage, Windows1252BothWays)
{
    const QByteArray bytes("A\x80\x81\x9f\xa0\xe9\xff", 7);
    const QString text = TCodePage::FromWindows1252(bytes);
    EXPECT_EQ(text, QString::fromUtf16(u"A\u20ac\u0081\u0178\u00a0\u00e9\u00ff"));
    EXPECT_EQ(TCodePage::ToWindows1252(text), bytes);
    EXPECT_EQ(TCodePage::ToWindows1252(QString::fromUtf16(u"\u4e2d\u0080x")), QByteArray("??x"));
}

} // namespace velto
