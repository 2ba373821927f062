/*
 * Checks the texts and button state the installer shows while a range is being chosen. Each test
 * feeds plain values to a function without shared state and compares the whole result. The
 * functions return CP932 text, so the UTF-8 literals here are converted before they are compared.
 */
#include "installer/statustexts.h"

#include <gtest/gtest.h>

#include "platform/text/cp932.h"

namespace {

TEST(StatusTexts, RequiredSizeUsesBytesKilobytesOrMegabytes)
{
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // The unit changes exactly at 1024 and 1048576, and fractions are cut off, not rounded:
    // 3000000 / 1048576 = 2.86 shows as 2MB. The last size does not fit in 32 bits.
    const Case cases[] = {
        {0, "必要なサイズ=0B"},
        {1023, "必要なサイズ=1023B"},
        {1024, "必要なサイズ=1KB"},
        {2500, "必要なサイズ=2KB"},
        {1048575, "必要なサイズ=1023KB"},
        {1048576, "必要なサイズ=1MB"},
        {3000000, "必要なサイズ=2MB"},
        {int64_t{5} << 32, "必要なサイズ=20480MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(RequiredSizeText(c.bytes), Utf8ToCp932(c.text));
    }
}

TEST(StatusTexts, PositionShowsLongitudeThenLatitude)
{
    struct Case {
        CPoint map;
        const char* text;
    };
    // 1805999 is 5 * 360000 + 5999, so 5 degrees, 0 minutes and 59 seconds. Degrees are padded
    // with a space, minutes and seconds with a zero.
    const Case cases[] = {
        {{50040000, 12600000}, "東経139度00分00秒  北緯35度00分00秒"},
        {{50313050, 1805999}, "東経139度45分30秒  北緯 5度00分59秒"},
        {{44145000, 16470000}, "東経122度37分30秒  北緯45度45分00秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PositionText(c.map), Utf8ToCp932(c.text));
    }
}

TEST(StatusTexts, InstallPromptFollowsSelectionAndCapture)
{
    struct Case {
        const char* name;
        bool selection;
        bool capture;
        bool enabled;
        bool setPrompt;
        const char* prompt;
    };
    // The button follows the selection alone. With setPrompt false there is no new text to show,
    // so prompt is empty.
    const Case cases[] = {
        {"nothing selected", false, false, false, true, "必要な範囲の端でﾏｳｽ左ﾎﾞﾀﾝを押して下さい"},
        {"nothing selected while captured", false, true, false, false, ""},
        {"dragging a selection", true, true, true, true, "ﾎﾞﾀﾝを押したままをﾏｳｽを動かして必要な範囲を指定して下さい"},
        {"selected", true, false, true, true, "[ｲﾝｽﾄｰﾙ]ﾎﾞﾀﾝでｲﾝｽﾄｰﾙを開始します"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallPromptState s = InstallPrompt(c.selection, c.capture);
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.setPrompt, c.setPrompt);
        EXPECT_EQ(s.prompt, Utf8ToCp932(c.prompt));
    }
}

TEST(StatusTexts, DegreesMinutesSecondsDropHundredths)
{
    const DmsFields d = SplitDms(50313050);
    EXPECT_EQ(d.degrees, 139);
    EXPECT_EQ(d.minutes, 45);
    EXPECT_EQ(d.seconds, 30);
    // Joining does not restore the 50 hundredths that splitting dropped, so the round trip ends at
    // 50313000.
    EXPECT_EQ(JoinDms(d), 50313000);
    EXPECT_EQ(JoinDms({139, 7, 30}), 50085000);
}

}  // namespace
