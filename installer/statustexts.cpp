/*
 * Formats positions and sizes for display and chooses the install prompt from the selection and
 * capture state. Coordinates count hundredths of a second, and the texts are composed in UTF-8 and
 * then converted to CP932.
 */
#include "installer/statustexts.h"

#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

DmsFields SplitDms(int32_t v)
{
    // 50,313,057 gives 139 degrees, 45 minutes, 30 seconds; the remaining 57 hundredths are
    // dropped, so JoinDms returns 50,313,000.
    return {v / 360000, (v % 360000) / 6000, (v % 6000) / 100};
}

int32_t JoinDms(const DmsFields& d)
{
    return static_cast<int32_t>(int64_t{d.degrees} * 360000 + int64_t{d.minutes} * 6000 + int64_t{d.seconds} * 100);
}

std::string PositionText(CPoint map)
{
    const DmsFields lon = SplitDms(map.x);
    const DmsFields lat = SplitDms(map.y);
    return Utf8ToCp932(CFormat("東経%3d度%02d分%02d秒  北緯%2d度%02d分%02d秒", lon.degrees, lon.minutes, lon.seconds,
                               lat.degrees, lat.minutes, lat.seconds));
}

std::string RequiredSizeText(int64_t bytes)
{
    if (bytes < 1024)
        return Utf8ToCp932(CFormat("必要なサイズ=%lldB", static_cast<long long>(bytes)));
    // Division rounds down: 2047 bytes show as 1KB.
    if (bytes < 1048576)
        return Utf8ToCp932(CFormat("必要なサイズ=%lldKB", static_cast<long long>(bytes / 1024)));
    return Utf8ToCp932(CFormat("必要なサイズ=%lldMB", static_cast<long long>(bytes / 1048576)));
}

InstallPromptState InstallPrompt(bool hasSelection, bool hasCapture)
{
    InstallPromptState s;
    s.enabled = hasSelection;
    if (!hasSelection) {
        // With capture but no selection yet, setPrompt stays false and the former prompt remains.
        if (!hasCapture) {
            s.setPrompt = true;
            s.prompt = CP932("必要な範囲の端でﾏｳｽ左ﾎﾞﾀﾝを押して下さい");
        }
    } else {
        s.setPrompt = true;
        s.prompt = hasCapture ? CP932("ﾎﾞﾀﾝを押したままをﾏｳｽを動かして必要な範囲を指定して下さい")
                              : CP932("[ｲﾝｽﾄｰﾙ]ﾎﾞﾀﾝでｲﾝｽﾄｰﾙを開始します");
    }
    return s;
}
