#pragma once
#include "platform/draw/dc.h"

#include <functional>
#include <string>
#include <vector>

// What the programs drew at once into a window (trackers, rubber bands, drop
// feedback, XOR toggles) kept as state that every paint draws last. Each
// change returns the client area it affects; the window invalidates exactly
// that, so the window always looks as a fresh full paint would.
//
// Inverting drawings are toggles: toggling an item that is shown takes it
// away, as drawing it a second time did. Items are painted in the order they
// were first shown.
class CDCOverlay {
public:
    using Draw = std::function<void(CDC&)>;

    // Shows the item when it is absent, removes it when it is shown.
    CRect Toggle(const std::string& key, const CRect& area, Draw draw);
    // Shows the item, replacing one with the same key; the union of both areas.
    CRect Show(const std::string& key, const CRect& area, Draw draw);
    // Removes the item; its area, or an empty rectangle when it was not shown.
    CRect Hide(const std::string& key);
    // Removes every item; the union of their areas.
    CRect Clear();
    bool IsShown(const std::string& key) const;
    bool IsEmpty() const { return m_items.empty(); }

    // Inverting drawings of the class library, as toggles.
    CRect ToggleFocusRect(const CRect& rect);
    CRect ToggleInvertRect(const CRect& rect);

    // Draws every item; called at the end of each paint.
    void Paint(CDC& dc) const;

private:
    struct Item {
        std::string key;
        CRect area;
        Draw draw;
    };
    std::vector<Item> m_items;
};

// The smallest rectangle holding both (an empty one counts as nothing).
CRect UnionRects(const CRect& a, const CRect& b);
