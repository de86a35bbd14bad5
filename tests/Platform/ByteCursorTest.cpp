/*
 * Reads a seven-byte array through TByteCursor and checks integers in both byte orders, the
 * position after a failed read, and the limits of spans cut from the data. The first four tests
 * build their own cursors, so no position carries over from one to the next. Reads report success
 * as a bool or an optional and hand integers back through a reference. The last test leaves the
 * cursor aside and runs ReadExact and StreamRemaining on an in-memory QBuffer.
 */
#include "Platform/ByteCursor.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The values rise by one, so a wrong offset or byte order gives a different number.
const uint8_t Bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};

} // namespace

TEST(ByteCursor, ReadsBothByteOrdersInSequence)
{
    TByteCursor cursor(Bytes, sizeof Bytes);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_TRUE(cursor.U8(b));
    EXPECT_EQ(b, 0x01);
    ASSERT_TRUE(cursor.Le16(w));
    EXPECT_EQ(w, 0x0302);
    ASSERT_TRUE(cursor.Be32(d));
    EXPECT_EQ(d, 0x04050607u);
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_TRUE(cursor.Seek(0));
    ASSERT_TRUE(cursor.Be16(w));
    EXPECT_EQ(w, 0x0102);
    ASSERT_TRUE(cursor.Le32(d));
    EXPECT_EQ(d, 0x06050403u);
    // One rewind, then two bytes and four bytes out of seven leave one.
    EXPECT_EQ(cursor.Remaining(), 1u);
}

TEST(ByteCursor, FailsPastTheEndWithoutMoving)
{
    struct Case {
        const char* Name;
        bool (*Read)(TByteCursor&);
    };
    const Case cases[] = {
        {"U8",
         [](TByteCursor& c) {
             uint8_t v;
             return c.U8(v);
         }},
        {"Le16",
         [](TByteCursor& c) {
             uint16_t v;
             return c.Le16(v);
         }},
        {"Be16",
         [](TByteCursor& c) {
             uint16_t v;
             return c.Be16(v);
         }},
        {"Le32",
         [](TByteCursor& c) {
             uint32_t v;
             return c.Le32(v);
         }},
        {"Be32",
         [](TByteCursor& c) {
             uint32_t v;
             return c.Be32(v);
         }},
        {"Bytes",
         [](TByteCursor& c) {
             uint8_t v[2];
             return c.Bytes(v, 2);
         }},
        {"Skip", [](TByteCursor& c) { return c.Skip(2); }},
        {"Sub", [](TByteCursor& c) { return c.Sub(2).has_value(); }},
        {"Copy", [](TByteCursor& c) { return c.Copy(2).has_value(); }},
    };
    for (const Case& test : cases) {
        // One byte left: every read of more than one byte fails.
        TByteCursor cursor(Bytes, sizeof Bytes);
        ASSERT_TRUE(cursor.Seek(sizeof Bytes - 1));
        const bool read = test.Read(cursor);
        EXPECT_EQ(read, std::string_view(test.Name) == "U8") << test.Name;
        // U8 moves to 7; the other reads must leave the position at 6.
        EXPECT_EQ(cursor.Pos(), read ? sizeof Bytes : sizeof Bytes - 1) << test.Name;
    }
    TByteCursor cursor(Bytes, sizeof Bytes);
    EXPECT_FALSE(cursor.Seek(sizeof Bytes + 1));
    EXPECT_TRUE(cursor.Seek(sizeof Bytes));
    // Cut to 32 bits, this count would be 0 and the skip would succeed.
    EXPECT_FALSE(cursor.Skip(uint64_t(1) << 40));
}

TEST(ByteCursor, SubSpansAreBoundedByTheirOwnEnd)
{
    TByteCursor cursor(Bytes, sizeof Bytes);
    ASSERT_TRUE(cursor.Skip(1));
    auto sub = cursor.Sub(3);
    ASSERT_TRUE(sub);
    // Sub moves the parent past the bytes it hands out: 1 + 3 = 4.
    EXPECT_EQ(cursor.Pos(), 4u);
    uint16_t w = 0;
    ASSERT_TRUE(sub->Le16(w));
    EXPECT_EQ(w, 0x0302);
    // One byte is left in the sub-cursor, although the parent has more behind it.
    EXPECT_FALSE(sub->Le16(w));

    const auto span = cursor.Span(5, 2);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->Begin()[0], 0x06);
    EXPECT_FALSE(cursor.Span(5, 3));
    // Offset 8 is past the end even for an empty span; offset 7 is the end itself and is allowed.
    EXPECT_FALSE(cursor.Span(8, 0));
    // Offset plus length wraps round to 1 here, so a check on the plain sum would pass.
    EXPECT_FALSE(cursor.Span(~uint64_t(0), 2));
    EXPECT_TRUE(cursor.Span(7, 0));
}

TEST(ByteCursor, EmptySpanReadsNothing)
{
    TByteCursor empty;
    uint8_t b = 0;
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_FALSE(empty.U8(b));
    EXPECT_TRUE(empty.Bytes(&b, 0));
    const QByteArray none;
    EXPECT_EQ(TByteCursor(none).Size(), 0u);
}

TEST(ByteCursor, ReadExactTakesAllOrNothing)
{
    QByteArray data("abcdef");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QByteArray out;
    EXPECT_FALSE(ReadExact(buffer, 7, out));
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_FALSE(ReadExact(buffer, -1, out));
    ASSERT_TRUE(ReadExact(buffer, 4, out));
    EXPECT_EQ(out, "abcd");
    EXPECT_EQ(StreamRemaining(buffer), 2);
}

} // namespace velto
