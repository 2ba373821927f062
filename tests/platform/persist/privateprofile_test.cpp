/*
 * Pins down how INI text is read and changed, from the bottom up. The find, integer, set and
 * remove functions work on strings in memory, so their tests need no disk. The last test goes
 * through a file in a temporary folder, first with the calls that take a path and then with a
 * PrivateProfile on the same file. Its steps build on each other: later reads and the final byte
 * comparison depend on the earlier writes.
 */
#include "platform/persist/privateprofile.h"

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "tests/support/tempfolder.h"

namespace {

// Both port and the section name occur twice. The first match wins, so port reads 2 and not 9, and
// late, which stands under the second [gps-data], is not found at all.
const std::string kIni =
    "; driver settings\r\n"
    "[GPS-DATA]\r\n"
    "port=2\r\n"
    "  Model =  7  \r\n"
    "retry\r\n"
    "quoted=\" spaced \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "port=9\r\n"
    "\r\n"
    "[gps-data]\r\n"
    "late=1\r\n"
    "[MessageBind]\r\n"
    ";1=commented\r\n"
    "1=\x83\x5C\x83\x7E\r\n"  // "ソミ": trail bytes 0x5C and 0x7E
    "2=12abc\r\n"
    "3=-15\r\n"
    "4=+8\r\n"
    "5=abc\r\n"
    "6=4294967297\r\n"
    "7=\"\"\r\n";

TEST(PrivateProfileTest, ReadingRules)
{
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        // nullopt means there is no such key, while an empty string means a key without a value:
        // the bare line retry gives the latter.
        std::optional<std::string> value;
    } cases[] = {
        {"plain", "GPS-DATA", "port", "2"},
        {"section and key without regard to case", "gps-data", "PORT", "2"},
        {"names and value trimmed", " GPS-DATA ", "model", "7"},
        {"key without '=' is empty", "GPS-DATA", "retry", ""},
        {"one pair of quotes removed, inner blanks kept", "GPS-DATA", "quoted", " spaced "},
        {"single quotes", "GPS-DATA", "single", "x"},
        {"unmatched quote kept", "GPS-DATA", "half", "\"open"},
        {"first section wins over a later one", "GPS-DATA", "late", std::nullopt},
        {"comment is no key", "MessageBind", ";1", std::nullopt},
        {"double-byte value as it is", "MessageBind", "1", "\x83\x5C\x83\x7E"},
        {"empty quotes", "MessageBind", "7", ""},
        {"missing key", "MessageBind", "8", std::nullopt},
        {"missing section", "TimeTable", "BaseCycle", std::nullopt},
        {"line before any section is no key", "", "; driver settings", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPrivateProfileValue(kIni, c.section, c.key), c.value);
    }
}

// The default applies to an empty value. Text that has no leading digits gives 0 instead, and 0x10
// gives 0 because reading stops at the x.
TEST(PrivateProfileTest, IntegersAsTheWindowsCall)
{
    struct Case {
        const char* name;
        const char* value;
        int defaultValue;
        // Unsigned, so -15 is expected as 4294967281, and 4294967297, which is 2^32 + 1, as 1.
        unsigned expected;
    } cases[] = {
        {"plain", "38400", 5, 38400},
        {"empty gives the default", "", 5, 5},
        {"stops at the first non-digit", "12abc", 5, 12},
        {"negative", "-15", 5, static_cast<unsigned>(-15)},
        {"plus sign", "+8", 5, 8},
        {"no digits gives 0", "abc", 5, 0},
        {"no hexadecimal", "0x10", 5, 0},
        {"leading blanks", "  42", 5, 42},
        {"wraps at 32 bits", "4294967297", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrivateProfileIntFromValue(c.value, c.defaultValue), c.expected);
    }
}

TEST(PrivateProfileTest, WriteChangesOneLineAndKeepsTheRest)
{
    // The mixed line ends, the blanks around Port and the missing final line end show whether a
    // write touches lines other than its own. A changed line is written anew without those blanks,
    // as Port=3, and a new key goes in before the blank line that ends the section.
    const std::string text =
        "; header comment\r\n"
        "[GPS-DATA]\r\n"
        "  Port = 2\r\n"
        "; keep me\r\n"
        "model=5\n"  // a line end the file had stays as it was
        "\r\n"
        "[ModemSet1]\r\n"
        "BaudRate=38400";

    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"existing key keeps its spelling", "gps-data", "port", "3",
         "; header comment\r\n[GPS-DATA]\r\nPort=3\r\n; keep me\r\nmodel=5\n\r\n[ModemSet1]\r\nBaudRate=38400"},
        {"new key after the section's last line", "GPS-DATA", "retry", "5",
         "; header comment\r\n[GPS-DATA]\r\n  Port = 2\r\n; keep me\r\nmodel=5\nretry=5\r\n\r\n[ModemSet1]\r\n"
         "BaudRate=38400"},
        {"new key in a last section without a line end", "ModemSet1", "InitialCmd", "ATE0V1",
         "; header comment\r\n[GPS-DATA]\r\n  Port = 2\r\n; keep me\r\nmodel=5\n\r\n[ModemSet1]\r\nBaudRate=38400\r\n"
         "InitialCmd=ATE0V1\r\n"},
        {"new section at the end", "TimeTable", "BaseCycle", "5",
         "; header comment\r\n[GPS-DATA]\r\n  Port = 2\r\n; keep me\r\nmodel=5\n\r\n[ModemSet1]\r\nBaudRate=38400\r\n"
         "[TimeTable]\r\nBaseCycle=5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> out = SetPrivateProfileValue(text, c.section, c.key, c.value);
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, c.expected);
        EXPECT_EQ(FindPrivateProfileValue(*out, c.section, c.key), std::string(c.value));
    }

    EXPECT_EQ(SetPrivateProfileValue("", "A", "k", "v"), std::string("[A]\r\nk=v\r\n"));
    // The first three could not be read back as given: a line break splits the value over two
    // lines, ']' closes the header early and '=' ends the key early. Empty key and section names
    // are refused too.
    const char* refused[][3] = {{"A", "k", "line\r\nbreak"}, {"A]", "k", "v"}, {"A", "k=1", "v"}, {"A", "", "v"},
                                {"", "k", "v"}};
    for (auto& r : refused)
        EXPECT_FALSE(SetPrivateProfileValue(text, r[0], r[1], r[2])) << r[0] << "/" << r[1];

    // Removal runs from the header up to the next header, so the comment and the blank line inside
    // the section go with it, while the comment above the header stays.
    EXPECT_EQ(RemovePrivateProfileSection(text, "gps-data"), "; header comment\r\n[ModemSet1]\r\nBaudRate=38400");
}

TEST(PrivateProfileTest, FileCalls)
{
    TempFolder folder;
    // The file is looked for without regard to case and created on first write.
    const std::string path = folder.File("config/Sabrel.INI");
    EXPECT_EQ(GetPrivateProfileInt("GPS-DATA", "model", 5, path), 5u);
    EXPECT_EQ(GetPrivateProfileString("MessageBind", "0", "-  ", path), "-");

    const std::string& text = CP932("１番");
    ASSERT_TRUE(WritePrivateProfileString("MessageBind", "1", text, path));
    ASSERT_TRUE(WritePrivateProfileString("GPS-DATA", "model", "7", path));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, "[MessageBind]\r\n1=" + text + "\r\n[GPS-DATA]\r\nmodel=7\r\n");
    EXPECT_EQ(GetPrivateProfileString("messagebind", "1", "", path), text);
    EXPECT_EQ(GetPrivateProfileInt("GPS-DATA", "MODEL", 5, path), 7u);
    // A buffer of 4 bytes holds 3, and never half a character.
    EXPECT_EQ(GetPrivateProfileString("MessageBind", "1", "", path, 4), text.substr(0, 2));

    // The lower-case name reaches the file written as Sabrel.INI, so the stored 7 is found and not
    // the default.
    PrivateProfile profile(folder.File("config/sabrel.ini"));
    EXPECT_EQ(profile.GetProfileInt("GPS-DATA", "model", 5), 7);
    ASSERT_TRUE(profile.WriteProfileInt("GPS-DATA", "port", -1));
    EXPECT_EQ(profile.GetProfileInt("GPS-DATA", "port", 0), -1);
    ASSERT_TRUE(profile.DeleteProfileSection("MessageBind"));
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, "[GPS-DATA]\r\nmodel=7\r\nport=-1\r\n");
}

}  // namespace
