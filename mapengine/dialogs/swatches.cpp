/*
 * Draws small preview bitmaps through one shared routine, which creates the bitmap, paints the
 * background, hands a lambda the inset rectangle and returns the finished picture. The public
 * functions by size differ in the lambda they pass. Those taking a window first turn its client
 * area into a size, and an empty size comes back as null.
 */
#include "mapengine/dialogs/swatches.h"

#include <functional>

#include "mapengine/dialogs/fillpatterns.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/framework/wnd.h"

namespace {

constexpr int kInset = 4;

std::unique_ptr<CBitmap> Swatch(CSize size, const std::function<void(CDC&, const CRect&)>& draw)
{
    // A missing window arrives here as size 0 x 0 from ClientSize, so this one test covers it too.
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateCompatibleBitmap(nullptr, size.cx, size.cy))
        return nullptr;
    {
        // The inner block ends the DC's life before the bitmap is handed to the caller.
        CDC dc(bitmap->Image());
        dc.FillSolidRect(CRect{0, 0, size.cx, size.cy}, GetSysColor(COLOR_BTNFACE));
        draw(dc, CRect{kInset, kInset, size.cx - kInset, size.cy - kInset});
        dc.Flush();
    }
    return bitmap;
}

CSize ClientSize(const CWnd* window)
{
    if (!window || !window->IsWindow())
        return {};
    CRect client;
    window->GetClientRect(&client);
    return {client.Width(), client.Height()};
}

}  // namespace

std::unique_ptr<CBitmap> MakeColorSwatch(CSize size, COLORREF color)
{
    return Swatch(size, [color](CDC& dc, const CRect& inset) {
        // A width or height of 8 or less leaves nothing between the two margins, and the plain
        // background is the result.
        if (inset.right > inset.left && inset.bottom > inset.top)
            dc.FillSolidRect(inset, color);
    });
}

std::unique_ptr<CBitmap> MakePatternSwatch(CSize size, int bitmapResourceId)
{
    CBitmap pattern;
    if (!LoadPatternBitmap(bitmapResourceId, &pattern))
        return nullptr;
    return Swatch(size, [&pattern](CDC& dc, const CRect& inset) {
        if (inset.right <= inset.left || inset.bottom <= inset.top)
            return;
        CBrush brush(&pattern);
        dc.SetTextColor(0x000000);
        dc.SetBkColor(0xFFFFFF);
        dc.SetBkMode(OPAQUE);
        dc.FillRect(inset, &brush);
    });
}

std::unique_ptr<CBitmap> MakeLineSwatch(CSize size, int penStyle, int penWidth)
{
    return Swatch(size, [penStyle, penWidth](CDC& dc, const CRect& inset) {
        dc.SetBkMode(TRANSPARENT);
        CPen pen(penStyle, penWidth, 0x000000);
        CPen* old = dc.SelectObject(&pen);
        // For 40 x 20 the inset is (4, 4, 36, 16), so the line runs from x = 6 to 33 at y = 10.
        const int y = (inset.top + inset.bottom) / 2;
        dc.MoveTo(inset.left + 2, y);
        dc.LineTo(inset.right - 3, y);
        // The old pen goes back before pen is destroyed at the end of the lambda.
        dc.SelectObject(old);
    });
}

std::unique_ptr<CBitmap> MakeColorSwatchBitmap(const CWnd* window, COLORREF color)
{
    return MakeColorSwatch(ClientSize(window), color);
}

std::unique_ptr<CBitmap> MakePatternSwatchBitmap(const CWnd* window, int bitmapResourceId)
{
    return MakePatternSwatch(ClientSize(window), bitmapResourceId);
}

std::unique_ptr<CBitmap> MakeLineSwatchBitmap(const CWnd* window, int penStyle, int penWidth)
{
    return MakeLineSwatch(ClientSize(window), penStyle, penWidth);
}
