/*
 * Keeps a list of keyed drawings and replays it over finished content. Changing calls draw
 * nothing: they edit m_items and return the area the caller has to repaint, and Paint later runs
 * the stored functions. Show and Toggle look for the key before appending, so a key occurs once at
 * most.
 */
#include "platform/draw/dcoverlay.h"

#include <algorithm>

namespace {

// The kind keeps a focus and an invert item on the same rectangle apart, as in "focus:0,0,10,5".
std::string RectKey(const char* kind, const CRect& r)
{
    return std::string(kind) + ':' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
           std::to_string(r.right) + ',' + std::to_string(r.bottom);
}

}  // namespace

CRect UnionRects(const CRect& a, const CRect& b)
{
    // An empty rectangle's coordinates must not count: {0,0,0,0} would stretch {50,50,60,60} to
    // the origin.
    if (a.IsRectEmpty())
        return b.IsRectEmpty() ? CRect{} : b;
    if (b.IsRectEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

CRect CDCOverlay::Toggle(const std::string& key, const CRect& area, Draw draw)
{
    if (IsShown(key))
        return Hide(key);
    m_items.push_back({key, area, std::move(draw)});
    return area;
}

CRect CDCOverlay::Show(const std::string& key, const CRect& area, Draw draw)
{
    for (Item& item : m_items) {
        if (item.key == key) {
            // Taken before the old area is overwritten, so the place the item leaves is repainted
            // too.
            const CRect affected = UnionRects(item.area, area);
            item.area = area;
            item.draw = std::move(draw);
            return affected;
        }
    }
    m_items.push_back({key, area, std::move(draw)});
    return area;
}

CRect CDCOverlay::Hide(const std::string& key)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Item& i) { return i.key == key; });
    if (it == m_items.end())
        return {};
    // Copied first, because erase destroys the item.
    const CRect area = it->area;
    m_items.erase(it);
    return area;
}

CRect CDCOverlay::Clear()
{
    CRect area;
    for (const Item& item : m_items)
        area = UnionRects(area, item.area);
    m_items.clear();
    return area;
}

bool CDCOverlay::IsShown(const std::string& key) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const Item& i) { return i.key == key; });
}

CRect CDCOverlay::ToggleFocusRect(const CRect& rect)
{
    // The rectangle is captured by value, since the function runs long after this call.
    return Toggle(RectKey("focus", rect), rect, [rect](CDC& dc) { dc.DrawFocusRect(rect); });
}

CRect CDCOverlay::ToggleInvertRect(const CRect& rect)
{
    return Toggle(RectKey("invert", rect), rect, [rect](CDC& dc) { dc.InvertRect(rect); });
}

void CDCOverlay::Paint(CDC& dc) const
{
    for (const Item& item : m_items) {
        if (!dc.RectVisible(item.area))
            continue;
        // Keeps one item's state changes from reaching the next.
        const int saved = dc.SaveDC();
        item.draw(dc);
        dc.RestoreDC(saved);
    }
}
