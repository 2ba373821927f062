/*
 * Checks the double-byte text helpers against literal code page 932 byte strings. The expectations
 * rest on one rule: a byte in 81..9F or E0..FC opens a two-byte character, so case folding,
 * comparing, searching, cutting and path splitting have to walk from the start of the text by
 * whole characters. Most tests run a table of named cases, and the name goes into the trace to
 * identify a failing row.
 */
#include "platform/text/mbcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "表" is 95 5C and "ソ" 83 5C: their trail byte is '\'. "ｱ" (B1) and "ﾞ" (DE)
// are single bytes although B1..DF lie above 0x80. 83 41 ("ア") and 83 61
// ("ヂ") have the trail bytes 'A' and 'a', which must not be case-folded.

TEST(Mbcs, LeadBytes)
{
    // An int counter can reach 256 and end the loop; an unsigned char would wrap from 255 to 0.
    for (int c = 0; c < 256; ++c) {
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(c)), lead) << c;
    }
    EXPECT_EQ(CharLengthAt("\x95\x5C", 0), 2u);
    EXPECT_EQ(CharLengthAt("\xB1\x5C", 0), 1u);
    // A lead byte with nothing after it counts as one byte, so a walk never steps past the end.
    EXPECT_EQ(CharLengthAt("a\x95", 1), 1u);
}

struct CaseCase {
    const char* name;
    std::string text;
    std::string upper;
    std::string lower;
};

// Literals are split, as in "\xDE" "a", because a hex escape would otherwise swallow a following
// letter that is a hex digit.
const CaseCase kCaseCases[] = {
    {"Ascii", "Map.rxf", "MAP.RXF", "map.rxf"},
    {"TrailBackslash", "\x95\x5Cz\x83\x5C", "\x95\x5CZ\x83\x5C", "\x95\x5Cz\x83\x5C"},
    {"TrailLetters", "\x83\x41\x83\x61x", "\x83\x41\x83\x61X", "\x83\x41\x83\x61x"},
    {"HalfWidthKatakana", "\xB1\xDE" "a", "\xB1\xDE" "A", "\xB1\xDE" "a"},
    {"LeadAtEnd", "a\x83", "A\x83", "a\x83"},
};

TEST(Mbcs, CaseFoldsOnlySingleByteLetters)
{
    for (const CaseCase& c : kCaseCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MbcsUpper(c.text), c.upper);
        EXPECT_EQ(MbcsLower(c.text), c.lower);
    }
}

struct CompareCase {
    const char* name;
    std::string a;
    std::string b;
    int sign;
};

const CompareCase kCompareCases[] = {
    {"AsciiCase", "X.RXF", "x.rxf", 0},
    {"TrailNotFolded", "\x83\x41", "\x83\x61", -1},  // ア vs ヂ: not equal though A/a
    {"KanjiThenCase", "\x95\x5C" "abc", "\x95\x5C" "ABC", 0},
    {"Prefix", "map", "MAPS", -1},
    {"Order", "b", "A", 1},
    {"HighBytesUnsigned", "\xB1", "z", 1},
};

TEST(Mbcs, CompareNoCase)
{
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.name);
        const int r = MbcsCompareNoCase(c.a, c.b);
        // Reduced to -1, 0 or 1, since the size of a non-zero result is not part of the contract.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int s = MbcsCompareNoCase(c.b, c.a);
        EXPECT_EQ((s > 0) - (s < 0), -c.sign);
        EXPECT_EQ(MbcsEqualNoCase(c.a, c.b), c.sign == 0);
    }
}

TEST(Mbcs, FindsOnlyAtCharacterBoundaries)
{
    // Byte offsets are 0-1 表, 2 separator, 3-4 ソ, 5 separator, 6 a; bytes 1 and 4 are also 5C but
    // belong to characters.
    const std::string path = "\x95\x5C\\\x83\x5C\\a";  // 表\ソ\a
    EXPECT_EQ(MbcsFindChar(path, '\\'), 2u);
    EXPECT_EQ(MbcsFindChar(path, '\\', 3), 5u);
    EXPECT_EQ(MbcsFindLastChar(path, '\\'), 5u);
    EXPECT_EQ(MbcsFindChar("\x83\x41", 'A'), std::string::npos);
    EXPECT_EQ(MbcsFindLastChar("\x83\x5C", '\\'), std::string::npos);

    // "\x5C\x83" appears at byte 1 of 表ソ but starts inside 表.
    EXPECT_EQ(MbcsFind("\x95\x5C\x83\x5C", "\x5C\x83"), std::string::npos);
    EXPECT_EQ(MbcsFind("\x95\x5C\x83\x5C", "\x83\x5C"), 2u);
    // A lone lead byte must not match the first half of a character.
    EXPECT_EQ(MbcsFind("x\x83\x5C", "x\x83"), std::string::npos);
    // Starting at 1 passes over the match at 0; 表 takes bytes 2 and 3, so the next match is at 4.
    EXPECT_EQ(MbcsFind("ab\x95\x5C" "ab", "ab", 1), 4u);
    EXPECT_EQ(MbcsFind("abc", ""), 0u);
}

struct CutCase {
    const char* name;
    std::string text;
    // Counted in bytes: a limit of 3 on 表ソ would end on half of ソ, so the cut falls back to 2.
    size_t max;
    std::string cut;
};

const CutCase kCutCases[] = {
    {"Fits", "\x95\x5C" "a", 3, "\x95\x5C" "a"},
    {"BeforeKanji", "a\x95\x5C", 2, "a"},
    {"AfterKanji", "\x95\x5C\x83\x5C", 3, "\x95\x5C"},
    {"HalfWidthKatakanaSingle", "\xB1\xB2\xB3", 2, "\xB1\xB2"},
    {"Zero", "\x95\x5C", 0, ""},
    {"LeadAtEnd", "ab\x83", 3, "ab\x83"},
};

TEST(Mbcs, CutNeverSplitsCharacter)
{
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MbcsCut(c.text, c.max), c.cut);
    }
}

struct SplitCase {
    const char* name;
    std::string path;
    std::vector<std::string> parts;
};

// Empty parts are dropped, whether they come from a leading, a doubled or a closing separator.
const SplitCase kSplitCases[] = {
    {"TrailBackslash", "\x95\x5C\\\x83\x5C.rxf", {"\x95\x5C", "\x83\x5C.rxf"}},
    {"EitherSeparator", "map/Shared\\x.rxf", {"map", "Shared", "x.rxf"}},
    {"AbsoluteAndDoubled", "\\\\map//\x83\x5C\\", {"map", "\x83\x5C"}},
    {"HalfWidthKatakana", "\xB1\\\xDE", {"\xB1", "\xDE"}},
    {"Empty", "", {}},
};

TEST(Mbcs, SplitStoredPath)
{
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitStoredPath(c.path), c.parts);
    }
}

} // namespace
