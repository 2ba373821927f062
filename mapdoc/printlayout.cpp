// The layout and texts of a printed map page.
#include "mapdoc/printlayout.h"

#include <cstdlib>
#include <numeric>

#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

std::vector<std::string> thePrintReportLines;

PrintRatio PrintRatioFor(int dpiX)
{
    if (dpiX <= 0)
        return {};
    // At 600 dpi the divisor is 24, giving 3 and 25: three screen pixels cover 25 dots. A
    // resolution of zero or less gives 1/1.
    const int g = std::gcd(72, dpiX);
    return {72 / g, dpiX / g};
}

void ApplyPrintRatio(const PrintRatio& ratio, int* num, int* den)
{
    // The products are taken in 64 bits before reducing. Zoom 1/2 with ratio 3/25 becomes 25/6;
    // only when both products are zero is the zoom left unchanged.
    const int64_t n = int64_t{*num} * ratio.b;
    const int64_t d = int64_t{*den} * ratio.a;
    const int64_t g = std::gcd(n, d);
    if (g == 0)
        return;
    *num = static_cast<int>(n / g);
    *den = static_cast<int>(d / g);
}

PrintPageLayout LayoutPrintPage(const CRect& page, const PageMargins& margins, int dpiX, int textHeight)
{
    PrintPageLayout l;
    // 2540 hundredths of a millimetre make an inch, so a 10 mm margin (1000) at 600 dpi is 236
    // dots.
    auto dots = [dpiX](int hundredthsMm) { return MulDiv(hundredthsMm, dpiX, 2540); };
    l.printable = {page.left + dots(margins.left), page.top + dots(margins.top), page.right - dots(margins.right),
                   page.bottom - dots(margins.bottom)};
    const CRect& p = l.printable;
    l.header = {p.left, p.top - textHeight - 8};
    l.levelLine = {p.left, p.bottom + 8};
    l.frame = {p.left - 8, p.top - 8, p.right + 8, p.bottom + 8};
    l.cm = MulDiv(100, dpiX, 254);
    const int y0 = p.bottom + 12;
    const int y1 = y0 + textHeight / 2;
    // The bar is three centimetres long and ends at the map's right edge. With p.right 4700 and cm
    // 236 it starts at 3992, its middle part spans 4228 to 4464, and the three labels start at
    // 3992, 4228 and 4464.
    const int x0 = p.right - 3 * l.cm;
    l.barOuter = {x0, y0, p.right, y1};
    l.barInner = {x0 + l.cm, y0, p.right - l.cm, y1};
    l.label0 = {x0, y1 + 1};
    l.label1 = {x0 + l.cm, y1 + 1};
    l.label2 = {p.right - l.cm, y1 + 1};
    return l;
}

std::string PrintCornerText(int value, bool longitude)
{
    const std::string& word = longitude ? (value < 0 ? CP932("西経") : CP932("東経"))
                                        : (value < 0 ? CP932("南緯") : CP932("北緯"));
    // Widened before taking the magnitude, so the lowest int has one too. A degree is 360000
    // units, a minute 6000 and a second 100: 48781550 splits into 135, 30, 15 and 50. Zero counts
    // as east or north.
    const int64_t v = std::llabs(int64_t{value});
    return word + CFormat("%d", static_cast<int>(v / 360000)) + CP932("ﾟ") +
           CFormat("%02d\"%02d'%02d", static_cast<int>(v % 360000 / 6000), static_cast<int>(v % 6000 / 100),
                   static_cast<int>(v % 100));
}

std::string PrintHeaderText(const std::string& title, const CRect& mapRect)
{
    return "\"" + title + "\": (" + PrintCornerText(mapRect.left, true) + "," + PrintCornerText(mapRect.top, false) +
           ")-(" + PrintCornerText(mapRect.right, true) + "," + PrintCornerText(mapRect.bottom, false) + ")";
}

std::string PrintImageHeaderText(const std::string& title) { return "\"" + title + "\"" + CP932(" : ｲﾒｰｼﾞﾌｧｲﾙ"); }

std::string ScaleBarLabel(int screenScale, int centimetres)
{
    // The division comes first, so a scale's remainder below 100 is lost. 1:25000 over two
    // centimetres gives "500m", 1:50000 gives "1km".
    const int m = screenScale / 100 * centimetres;
    if (m % 1000 == 0)
        return CFormat("%dkm", m / 1000);
    return CFormat("%dm", m);
}
