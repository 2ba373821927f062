/*
 * Checks conversion between CP932 bytes, QString and UTF-8 in both directions. Tables hold the
 * notable codes, and a loop over the two-byte range covers the rest. Bytes that cannot be decoded
 * are carried through as escapes and come back unchanged, whereas characters that CP932 lacks turn
 * into question marks and clear the lossless flag. The last test covers the CP932 macro for
 * literals.
 */
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodeCase {
    const char* name;
    std::string cp932;
    std::u16string unicode;
    // False for a code whose character has another, preferred code: ED 40 decodes to U+7E8A, which
    // encodes as FA 5C, so the way back is not compared.
    bool canonical = true;  // encoding gives these bytes back
};

// Bytes and code points from the CP932 code chart; where plain Shift-JIS
// differs, its reading is noted.
const DecodeCase kDecodeCases[] = {
    {"Backslash", "\x5C", u"\u005C"},            // Shift-JIS: U+00A5
    {"Tilde", "\x7E", u"\u007E"},                // Shift-JIS: U+203E
    {"CircledOne", "\x87\x40", u"\u2460"},       // NEC row 13, absent from Shift-JIS
    {"NecMilli", "\x87\x5F", u"\u3349"},
    {"IbmSmallRomanOne", "\xFA\x40", u"\u2170"},
    {"NecSelectedIbm", "\xED\x40", u"\u7E8A", false},  // encodes as FA 5C
    {"WaveDash", "\x81\x60", u"\uFF5E"},         // Shift-JIS: U+301C
    {"Minus", "\x81\x7C", u"\uFF0D"},            // Shift-JIS: U+2212
    {"NotSign", "\x81\xCA", u"\uFFE2"},          // Shift-JIS: U+00AC
    {"TrailBackslashHyou", "\x95\x5C", u"\u8868"},
    {"TrailBackslashSo", "\x83\x5C", u"\u30BD"},
    {"HalfWidthKatakana", "\xB2\xDD\xC0\xB0", u"\uFF72\uFF9D\uFF80\uFF70"},
    {"UserDefined", "\xF0\x40", u"\uE000"},
    {"Label", "\x8D\x91\x93\xB9\x82\x50\x8D\x86 \xB2\xDD\xC0\xB0 12", u"国道１号 ｲﾝﾀｰ 12"},
};

TEST(Cp932, DecodesCp932NotShiftJis)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        const QString text = Cp932ToQString(c.cp932);
        EXPECT_EQ(text.toStdU16String(), c.unicode);
        EXPECT_EQ(Cp932ToUtf8(c.cp932), text.toStdString());
        if (!c.canonical)
            continue;
        EXPECT_EQ(QStringToCp932(text), c.cp932);
        // Starts as false so that a true afterwards must come from the call; the lossy test starts
        // with true for the same reason.
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp932(text.toStdString(), &lossless), c.cp932);
        EXPECT_TRUE(lossless);
    }
}

struct EncodeCase {
    const char* name;
    std::u16string unicode;
    std::string cp932;
};

// Characters with more than one CP932 code get the canonical one.
const EncodeCase kEncodeCases[] = {
    {"IbmKanjiOverNecSelected", u"\u7E8A", "\xFA\x5C"},     // not ED 40
    {"IbmSmallRomanOverNecSelected", u"\u2170", "\xFA\x40"}, // not EE EF
    {"NecRomanOverIbm", u"\u2160", "\x87\x54"},             // not FA 4A
    {"JisSymbolOverNec", u"\u2235", "\x81\xE6"},            // not 87 9A
    {"NotSignJisRow", u"\uFFE2", "\x81\xCA"},
};

TEST(Cp932, EncodesToCanonicalCode)
{
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QStringToCp932(QString::fromStdU16String(c.unicode)), c.cp932);
    }
}

TEST(Cp932, EveryCodeReencodesToTheSameCharacter)
{
    int decoded = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The bytes A1 to DF are half-width katakana, complete characters on their own, and A0 is
        // escaped, so none of them can lead a pair.
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string bytes{char(lead), char(trail)};
            const QString text = Cp932ToQString(bytes);
            // An assigned pair gives one UTF-16 unit. An unassigned one gives more, such as 85 40,
            // which becomes U+DC85 and '@'.
            if (text.size() != 1)
                continue;  // unassigned: escaped, covered below
            ++decoded;
            const std::string again = QStringToCp932(text);
            ASSERT_EQ(again.size(), 2u) << std::hex << lead << ' ' << trail;
            // The character is compared and not the bytes, because a duplicate code comes back as
            // the canonical one.
            EXPECT_EQ(Cp932ToQString(again), text) << std::hex << lead << ' ' << trail;
        }
    }
    // Without this count the test would also pass if decoding failed for all pairs and the loop
    // skipped them.
    EXPECT_GT(decoded, 7000);
}

struct EscapeCase {
    const char* name;
    std::string cp932;
    std::u16string unicode;
};

// A byte that cannot be decoded becomes the lone low surrogate U+DC00 plus its value, so 80 gives
// U+DC80. After an unassigned lead, an ASCII byte is read normally. A high trail byte is escaped
// along with its lead: in 85 95 5C the 95 does not join the 5C to form another character.
const EscapeCase kEscapeCases[] = {
    {"Byte80", "\x80", u"\xDC80"},
    {"ByteA0", "\xA0", u"\xDCA0"},
    {"BytesFDtoFF", "\xFD\xFE\xFF", u"\xDCFD\xDCFE\xDCFF"},
    {"LeadAtEnd", "a\x81", u"a\xDC81"},
    {"LeadBeforeSpace", "\x81\x20x", u"\xDC81 x"},
    {"LeadBeforeFF", "\x81\xFF", u"\xDC81\xDCFF"},
    {"UnassignedPair", "\x85\x40", u"\xDC85@"},
    {"UnassignedPairHighTrail", "\x85\x95\x5C", u"\xDC85\xDC95\\"},
    {"AmongText", "\x95\x5C\x80\x83\x5C", u"表\xDC80ソ"},
};

TEST(Cp932, UndecodableBytesSurviveRoundTrip)
{
    for (const EscapeCase& c : kEscapeCases) {
        SCOPED_TRACE(c.name);
        const QString text = Cp932ToQString(c.cp932);
        EXPECT_EQ(text.toStdU16String(), c.unicode);
        EXPECT_EQ(QStringToCp932(text), c.cp932);
        bool lossless = false;
        // The escapes also survive the way through UTF-8, and they count as lossless because no
        // byte was replaced.
        EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(c.cp932), &lossless), c.cp932);
        EXPECT_TRUE(lossless);
    }
}

struct LossyCase {
    const char* name;
    std::string utf8;
    std::string cp932;
};

// There is one question mark for each character, not for each byte or UTF-16 unit: the four UTF-8
// bytes beyond the BMP give a single '?'.
const LossyCase kLossyCases[] = {
    {"Accent", "caf\xC3\xA9", "caf?"},
    {"BeyondBmp", "\xF0\x9D\x84\x9E!", "?!"},
    {"Hangul", "\xED\x95\x9C\xEA\xB8\x80", "??"},
};

TEST(Cp932, CharactersCp932CannotHoldBecomeQuestionMarks)
{
    for (const LossyCase& c : kLossyCases) {
        SCOPED_TRACE(c.name);
        bool lossless = true;
        EXPECT_EQ(Utf8ToCp932(c.utf8, &lossless), c.cp932);
        EXPECT_FALSE(lossless);
        EXPECT_EQ(QStringToCp932(QString::fromStdString(c.utf8)), c.cp932);
    }
    // A lone high surrogate is not one of the escapes, so it is replaced like a character CP932
    // lacks.
    EXPECT_EQ(QStringToCp932(QString(QChar(0xD800))), "?");
}

TEST(Cp932, MacroConvertsOncePerCallSite)
{
    const std::string* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        // Both passes run the same call site and must get the same string object. Its address is
        // kept from one pass to the next, so the string has to outlive the loop body.
        const std::string& title = CP932("地図");
        EXPECT_EQ(title, "\x92\x6E\x90\x7D");
        if (first) {
            EXPECT_EQ(&title, first);
        }
        first = &title;
    }
    EXPECT_EQ(CP932("①表"), "\x87\x40\x95\x5C");
}

} // namespace
