/*
 * Checks the text helpers that cut separated fields out of a line, turn them into numbers or
 * angles, and take the file name off a path. The field readers share one position that the caller
 * owns: a call reads the field there and moves the position on, so calls follow the order of the
 * fields. Text is treated as cp932 bytes, where the second byte of a character may equal an ASCII
 * letter or a backslash.
 */
#include "mapengine/textfields.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads count fields from the start. Asking for more than the text holds is allowed and gives
// empty strings, which is how the tables check reads past the end.
std::vector<std::string> Fields(const char* text, char sep, int count, int* endPos = nullptr)
{
    std::vector<std::string> out;
    int pos = 0;
    for (int i = 0; i < count; ++i)
        out.push_back(NextField(text, pos, sep));
    if (endPos)
        *endPos = pos;
    return out;
}

TEST(NextField, TrimsThenStripsOneQuoteEachSide)
{
    const struct {
        const char* name;
        const char* text;
        char sep;
        std::vector<std::string> fields;
    } cases[] = {
        {"quoted and spaced", "a, \"b\" ,c", ',', {"a", "b", "c", "", ""}},
        {"single quote", "\"", ',', {"", ""}},
        {"quotes inside kept", "\"a\"b\"", ',', {"a\"b"}},
        {"no retrim after quotes", "\" a \"", ',', {" a "}},
        {"two quotes", "\"\",x", ',', {"", "x"}},
        {"empty fields", ",,x", ',', {"", "", "x"}},
        {"all ascii white space", "\t\r\n\v\f a \t\r\n,b", ',', {"a", "b"}},
        {"dots", "139.45.30", '.', {"139", "45", "30", ""}},
        // 0x81 0x40 is the ideographic space: not ASCII white space.
        {"cp932 space kept", "\x81\x40x\x81\x40", ',', {"\x81\x40x\x81\x40"}},
        {"trail byte letters", "\x83\x41,\x95\x5c", ',', {"\x83\x41", "\x95\x5c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fields(c.text, c.sep, static_cast<int>(c.fields.size())), c.fields) << c.name;
}

TEST(NextField, PositionMovesPastSeparatorAndStopsAtEnd)
{
    // The position is a byte offset: after "ab" it skips the comma and stands at 3, after "cd" it
    // rests on the terminator at 5.
    const char* text = "ab,cd";
    int pos = 0;
    EXPECT_EQ(NextField(text, pos, ','), "ab");
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(NextField(text, pos, ','), "cd");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(NextField(text, pos, ','), "");
    EXPECT_EQ(pos, 5);
    // Positions outside the text read nothing.
    pos = 99;
    EXPECT_EQ(NextField(text, pos, ','), "");
    EXPECT_EQ(pos, 5);
    pos = -3;
    EXPECT_EQ(NextField(text, pos, ','), "ab");
    pos = 0;
    EXPECT_EQ(NextField(nullptr, pos, ','), "");
}

TEST(NextField, Numbers)
{
    int pos = 0;
    const char* text = " 12 ,\"-7\",x,139.45.30.5,35.40.123,";
    EXPECT_EQ(NextFieldInt(text, pos, ','), 12);
    EXPECT_EQ(NextFieldInt(text, pos, ','), -7);
    // A field without digits reads as 0 and still moves the position on, so the fields after it
    // stay in step.
    EXPECT_EQ(NextFieldInt(text, pos, ','), 0);
    EXPECT_EQ(NextFieldDms100(text, pos, ','), (((139 * 60 + 45) * 60 + 30) * 10 + 5) * 10);
    EXPECT_EQ(NextFieldDms10(text, pos, ','), (35 * 60 + 40) * 600 + 123);
    EXPECT_EQ(text[pos], '\0');

    pos = 0;
    EXPECT_EQ(NextFieldDms100("139.45.30.5,", pos, ','), 50313050);
    EXPECT_EQ(pos, 12);
    // Absurd degrees wrap as 32-bit arithmetic did instead of overflowing.
    pos = 0;
    // 2147483647 * 360000 is 360000 short of a multiple of 2^32, so the expected value is -360000.
    EXPECT_EQ(NextFieldDms100("2147483647.0.0.0,", pos, ','), static_cast<int>(static_cast<uint32_t>(2147483647LL * 360000)));
}

TEST(GetFileNamePart, EitherSeparator)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\map\\x.rxf", "x.rxf"},
        {"C:x.rxf", "x.rxf"},
        {"/home/u/map/x.rxf", "x.rxf"},
        {"map\\sub/x.rxf", "x.rxf"},
        {"map/sub\\x.rxf", "x.rxf"},
        {"x.rxf", "x.rxf"},
        {"map\\", ""},
        {"", ""},
        // "表" ends in 0x5C: not a separator.
        {"map\\\x95\x5c.rxf", "\x95\x5c.rxf"},
        {"\x83\x5c\x83\x5c", "\x83\x5c\x83\x5c"},
        {"/tmp/地図.rxf", "地図.rxf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
}

}  // namespace
