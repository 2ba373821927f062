/*
 * Pins down number helpers whose results must not depend on the platform or the user's locale:
 * MulDiv, TruncToInt, CAtoi, CAtof and CFormat. Most tests are tables of inputs and exact results,
 * with the edges of int and malformed text among them. The CommaLocale fixture then switches the
 * process to a locale with a decimal comma and repeats some CFormat and CAtof checks there.
 */
#include "platform/base/numbers.h"

#include "tests/support/tempfolder.h"

#include <QProcess>
#include <climits>
#include <clocale>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>
#include <string>

namespace {

struct MulDivCase {
    const char* name;
    int a, b, c;
    int expected;
};

TEST(MulDiv, MatchesWindows)
{
    // The result is a * b / c with halves rounded away from zero, and -1 for a zero divisor or a
    // quotient outside int. The product needs 64 bits: INT_MAX * 2 / 2 passes through 4294967294
    // and still fits at the end. INT_MIN * -1 is 2147483648, one more than INT_MAX, hence -1.
    const MulDivCase cases[] = {
        {"plain", 10, 20, 4, 50},
        {"quarter half", 10, 1, 4, 3},               // 2.5 -> 3, away from zero
        {"half rounds up", 5, 1, 2, 3},              // 2.5
        {"below half", 7, 1, 3, 2},                  // 2.33
        {"above half", 8, 1, 3, 3},                  // 2.67
        {"negative half rounds away", -5, 1, 2, -3},  // -2.5
        {"negative divisor half", 5, 1, -2, -3},
        {"both negative half", -5, -1, 2, 3},
        {"negative below half", -7, 1, 3, -2},
        {"negative above half", -8, 1, 3, -3},
        {"zero divisor", 1, 2, 0, -1},
        {"zero product", 0, 123, 7, 0},
        {"64-bit product", 100000, 100000, 100000, 100000},
        {"large but fits", INT_MAX, 2, 2, INT_MAX},
        {"overflow", INT_MAX, 2, 1, -1},
        {"negative overflow", INT_MIN, 2, 1, -1},
        {"int min fits", INT_MIN, 1, 1, INT_MIN},
        {"int min by minus one", INT_MIN, -1, 1, -1},
        {"int min divisor", 1, 1, INT_MIN, 0},
    };
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.name;
}

TEST(TruncToInt, DefinedForEveryInput)
{
    EXPECT_EQ(TruncToInt(-0.7), 0);
    EXPECT_EQ(TruncToInt(0.7), 0);
    EXPECT_EQ(TruncToInt(-1.9), -1);
    // The fraction goes first, so 2147483647.9 is still INT_MAX. A plain cast of a NaN or of a
    // value beyond int is undefined in C++, which is why the lines below expect 0 for NaN and the
    // nearest limit for the rest.
    EXPECT_EQ(TruncToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(TruncToInt(-2147483648.9), INT_MIN);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(1e300), INT_MAX);
    EXPECT_EQ(TruncToInt(-1e300), INT_MIN);
    EXPECT_EQ(TruncToInt(INFINITY), INT_MAX);
    EXPECT_EQ(TruncToInt(-INFINITY), INT_MIN);
}

TEST(CAtoi, LikeTheRunTime)
{
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // A blank after the sign ends the number before it starts, so "- 5" is 0. Values beyond int
    // stop at its limits instead of wrapping.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"123", 123}, {"  -45xyz", -45}, {"+7", 7}, {"\t\n12", 12}, {"", 0}, {"abc", 0},
        {"- 5", 0}, {"12.9", 12}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAtoi(c.text), c.expected) << c.text;
    // Stops at the view's end, not at a terminator.
    EXPECT_EQ(CAtoi(std::string_view("12345", 2)), 12);
}

TEST(CAtof, LikeTheRunTime)
{
    // Only plain decimal text counts. strtod would also take "0x10", "inf" and "nan", but here
    // they give 0. An exponent without digits is ignored, so "1e" is 1.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1.5", 1.5}, {"  -2.25e2x", -225.0}, {".5", 0.5}, {"3.", 3.0}, {"1e", 1.0}, {"", 0.0},
        {"abc", 0.0}, {"0x10", 0.0}, {"inf", 0.0}, {"nan", 0.0}, {"139.7", 139.7}, {"1,5", 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CAtof(c.text), c.expected) << c.text;
    // The view covers "1.2" only; the 5 behind it must not be read.
    EXPECT_DOUBLE_EQ(CAtof(std::string_view("1.25", 3)), 1.2);
}

TEST(CFormat, Formats)
{
    // 2.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 2.2. Width
    // 5 with zero padding makes it 002.2.
    EXPECT_EQ(CFormat("%d,%05.1f,%s", -3, 2.25, "x"), "-3,002.2,x");
    // Long output must come back whole, not cut at a buffer size.
    EXPECT_EQ(CFormat("%s", std::string(5000, 'a').c_str()).size(), 5000u);
    EXPECT_EQ(CFormat("%s", ""), "");
}

// Qt sets the user's locale; a comma-decimal one must not reach our numbers.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null locale only asks for the current name. It is copied because a later setlocale may
        // overwrite the returned text.
        old_ = setlocale(LC_NUMERIC, nullptr);
        if (setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        // Not installed: build it into a private folder when the sources are there.
        if (!folder_.Valid() ||
            QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8",
                                            QString::fromStdString(folder_.File("de_DE.UTF-8"))}) != 0)
            GTEST_SKIP() << "no comma-decimal locale available";
        // The C library looks for compiled locales under LOCPATH, so it must be set before
        // setlocale is tried again.
        locpath_.emplace("LOCPATH", folder_.Path());
        if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            GTEST_SKIP() << "no comma-decimal locale available";
    }
    // Runs after a skipped SetUp as well, which is why old_ is filled before anything can skip.
    void TearDown() override { setlocale(LC_NUMERIC, old_.c_str()); }

private:
    std::string old_;
    // Declared before locpath_, so the variable is undone before the folder it points to goes
    // away.
    TempFolder folder_;
    std::optional<ScopedEnv> locpath_;
};

TEST_F(CommaLocale, NumbersStayInTheCLocale)
{
    char check[16];
    snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the locale did not take effect";
    EXPECT_EQ(CFormat("%.2f", 1.5), "1.50");
    // A locale-bound parser would give the opposite here: 1 for "1.5" and 1.5 for "1,5".
    EXPECT_DOUBLE_EQ(CAtof("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(CAtof("1,5"), 1.0);
    // The thread's locale is back to the global one afterwards.
    snprintf(check, sizeof check, "%.1f", 2.5);
    EXPECT_STREQ(check, "2,5");
}

}  // namespace
