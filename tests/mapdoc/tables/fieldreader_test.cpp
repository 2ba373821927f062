#include "mapdoc/tables/fieldreader.h"

#include <gtest/gtest.h>

TEST(FieldReader, ColonsAndCrLfSeparateFieldsThenEmptyAtTheEnd)
{
    CFieldReader reader("one:two\r\nthree");
    EXPECT_EQ(reader.NextField(), "one");
    EXPECT_EQ(reader.NextField(), "two");
    EXPECT_EQ(reader.NextField(), "three");
    EXPECT_EQ(reader.NextField(), "");
    EXPECT_EQ(reader.NextField(), "");
    EXPECT_EQ(reader.NextInt(), 0);
    EXPECT_EQ(reader.NextDouble(), 0.0);
}

TEST(FieldReader, EmptyFieldsLoneLineEndsAndNumbers)
{
    CFieldReader reader("a::b\rc\nd:12.5:12.5:-7x:\r\n\r\n");
    EXPECT_EQ(reader.NextField(), "a");
    EXPECT_EQ(reader.NextInt(), 0);  // the empty field between the colons
    EXPECT_EQ(reader.NextField(), "b\rc\nd");
    EXPECT_EQ(reader.NextInt(), 12);
    EXPECT_DOUBLE_EQ(reader.NextDouble(), 12.5);
    EXPECT_EQ(reader.NextInt(), -7);
    EXPECT_EQ(reader.NextField(), "");  // ":" then CR LF: an empty field
    EXPECT_EQ(reader.NextField(), "");
    EXPECT_EQ(reader.NextField(), "");
}

TEST(FieldReader, ResetStartsOverOnACopy)
{
    std::string text = "x:y";
    CFieldReader reader(text);
    text = "changed";
    EXPECT_EQ(reader.NextField(), "x");
    reader.Reset("\x82\xa0:\x95\x5c");  // CP932 "あ", "表" (trail byte 0x5C)
    EXPECT_EQ(reader.NextField(), "\x82\xa0");
    EXPECT_EQ(reader.NextField(), "\x95\x5c");
    // A CR at the very end is an ordinary byte.
    reader.Reset("z\r");
    EXPECT_EQ(reader.NextField(), "z\r");
}
