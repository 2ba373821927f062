// The drawing pass of the style table: pens, brushes and fonts of the styles,
// and the drawing of one label.
#include "mapengine/styletable.h"

#include "mapengine/rectvisible.h"
#include "platform/base/numbers.h"
#include "platform/draw/dc.h"

namespace {

// Negative, so neither marker can equal a shape's subtype of 0 to 255 or the -1 set by BeginDraw.
// lastKey_ means something different for each marker.
constexpr int kTextSubtype = -2;
constexpr int kCategorySubtype = -3;  // apart from texts: a category value may equal an entry number
constexpr int kRoadNameEntry = 28;

// Reads 0 beyond the end, so callers may test later bytes without checking the length. The cast
// keeps bytes such as 0xF0 from comparing as negative.
uint8_t ByteAt(const std::string& text, size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; }
bool IsRoadNumberStart(uint8_t c) { return c >= '1' && c <= '9'; }

}  // namespace

int CStyleTable::ShapeEntryOf(int cellKind, uint16_t code, uint8_t subtype, int* drawSubtype) const
{
    // The low four bits hold the number n and bit 12 marks an area; for lines of a cellKind other
    // than 0, bits 8 to 11 pick the entry. Combinations without a style of their own fall back to
    // entry 0.
    const int n = code & 0xF;
    const bool area = (code & 0x1000) != 0;
    *drawSubtype = subtype;
    if (cellKind == 0) {
        if (area) {
            switch (n) {
            case 7: return 1;
            case 8: return 4;
            case 9: return 2;
            case 14: return 3;
            default: return 0;
            }
        }
        switch (n) {
        case 1: case 2: case 3: case 4: case 5: return 4 + n;
        case 6: return 11;
        case 8: return 15;
        case 13: return subtype == 0 ? 14 : (subtype == 4 || subtype == 5) ? 13 : 12;
        case 15: return 10;
        default: return 0;
        }
    }
    if (area) {
        switch (n) {
        case 3: case 9: return 2;
        case 4: case 14: return 3;
        case 7: return 1;
        case 8: return 4;
        case 10: return extendedDrawing_ ? 35 : 0;
        case 11: return extendedDrawing_ ? 36 : 0;
        case 13: return extendedDrawing_ ? 37 : 0;
        default: return 0;
        }
    }
    static constexpr int byClass[16] = {5, 5, 6, 7, 8, 11, 9, 10, 14, 12, 13, 15, 0, 0, 0, 0};
    int entry = byClass[(code >> 8) & 0xF];
    // n overrides the class. Code 0x0503 has class 5 and gives entry 11, while 0x0907 has class 9,
    // entry 12, and n = 7 changes its drawing subtype to 15, the white dotted pen. With n = 7 any
    // other class gives entry 0.
    if (n == 0)
        entry = 0;
    else if (n == 7) {
        if (entry == 12)
            *drawSubtype = 15;
        else
            entry = 0;
    }
    return entry;
}

int CStyleTable::TextEntryOf(int cellKind, uint8_t labelKind, const std::string& text)
{
    const int n = labelKind & 0xF;
    const uint8_t first = ByteAt(text, 0);
    if (cellKind == 1) {
        switch (n) {
        case 1: return IsRoadNumberStart(first) ? 19 : 16;
        case 5: case 15: return 17;
        case 7: return 19;
        case 13: return 18;
        default: return 20;
        }
    }
    switch (n) {
    case 10: return 18;
    case 11: return 16;
    case 12: return first == 0xF0 ? 17 : 18;
    case 7: return 19;
    default: return 16;
    }
}

int CStyleTable::NameCategoryEntryOf(uint16_t category)
{
    // The category sits in bits 11 to 14: 0x3800 gives 7 and so entry 28, the road name entry.
    // Value 14 has no entry and yields -1.
    const int c = (category >> 11) & 0xF;
    if (c <= 10)
        return 21 + c;
    if (c == 11 || c == 12)
        return 32;
    if (c == 13)
        return 33;
    if (c == 15)
        return 34;
    return -1;
}

void CStyleTable::BeginDraw(CDC* dc)
{
    // Forgets the last selection, so the first style of this pass is really created and selected
    // rather than taken as already in the device context.
    lastKey_ = -1;
    lastSubtype_ = -1;
    dc_ = dc;
    savedPen_ = dc->GetCurrentPen();
    savedBrush_ = dc->GetCurrentBrush();
    savedFont_ = dc->GetCurrentFont();
    savedBkMode_ = dc->GetBkMode();
    savedTextColor_ = dc->GetTextColor();
    savedMapMode_ = dc->GetMapMode();
    dc->SetBkMode(TRANSPARENT);
    ResetSymbolLevels(entries_[17].minLevel);
    for (int i = 0; i < kEntryCount; ++i) {
        const MapStyleEntry& e = entries_[i];
        brushes_[i].reset();
        if (e.kind == MapStyleEntry::Area)
            brushes_[i] = std::make_unique<CBrush>(e.color);
        else if (e.kind == MapStyleEntry::Text)
            brushes_[i] = std::make_unique<CBrush>(e.backColor);
    }
    shapePen_.reset();
    textFont_.reset();
    spare_.reset();
}

void CStyleTable::EndDraw()
{
    if (!dc_)
        return;
    // The caller's objects go back into the device context before the brushes, pen and font are
    // destroyed below, since a GDI object must not be deleted while selected.
    if (savedPen_)
        dc_->SelectObject(savedPen_);
    else
        dc_->SelectStockObject(BLACK_PEN);
    if (savedBrush_)
        dc_->SelectObject(savedBrush_);
    else
        dc_->SelectStockObject(WHITE_BRUSH);
    if (savedFont_)
        dc_->SelectObject(savedFont_);
    dc_->SetBkMode(savedBkMode_);
    dc_->SetTextColor(savedTextColor_);
    dc_->SetMapMode(savedMapMode_);
    dc_ = nullptr;
    for (auto& b : brushes_)
        b.reset();
    shapePen_.reset();
    spare_.reset();
    textFont_.reset();
}

bool CStyleTable::SelectShapeStyle(int cellKind, uint16_t code, uint8_t subtype)
{
    int drawSubtype = subtype;
    const int index = ShapeEntryOf(cellKind, code, subtype, &drawSubtype);
    const MapStyleEntry& entry = entries_[index];
    // A false result tells the caller not to draw; the device context and the remembered key are
    // then untouched.
    if (!entry.ShownAt(level_) || !dc_)
        return false;
    // Runs of shapes with the same code and subtype keep the selected pen and brush instead of
    // making new ones.
    if (code == lastKey_ && subtype == lastSubtype_)
        return true;
    lastKey_ = code;
    lastSubtype_ = subtype;
    auto pen = std::make_unique<CPen>();
    if (entry.kind == MapStyleEntry::Line) {
        switch (drawSubtype) {
        case 1: case 2: case 3: pen->CreatePen(PS_SOLID, drawSubtype + 1, entry.color); break;
        case 4: pen->CreatePen(PS_DASHDOT, 1, entry.color); break;
        case 5: pen->CreatePen(PS_DOT, 1, entry.color); break;
        case 6: pen->CreatePen(PS_DASH, 1, entry.color); break;
        case 15: pen->CreatePen(PS_DOT, 1, RGB(255, 255, 255)); break;
        default: pen->CreatePen(PS_SOLID, 1, entry.color); break;
        }
    } else {
        // A white area gets a black outline, without which it would not show on white ground.
        // Other areas are outlined in their own colour on screen and not at all in print.
        const bool white = entry.color == RGB(255, 255, 255);
        if (white)
            pen->CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        else if (dc_->IsPrinting())
            pen->CreatePen(PS_NULL, 1, entry.color);
        else
            pen->CreatePen(PS_SOLID, 1, entry.color);
        if (brushes_[index])
            dc_->SelectObject(brushes_[index].get());
    }
    dc_->SetBkMode(TRANSPARENT);
    // The new pen is selected first; the assignment to shapePen_ then destroys the old one, which
    // is no longer in use.
    dc_->SelectObject(pen.get());
    shapePen_ = std::move(pen);
    return true;
}

void CStyleTable::SetTextFont(const MapStyleEntry& entry, int entryIndex)
{
    LOGFONT logFont = entry.font;
    logFont.lfHeight = entry.TextHeight(dc_->GetDeviceCaps(LOGPIXELSY), textNum_, textDen_);
    logFont.lfWidth = 0;
    dc_->SetTextColor(entry.color);
    if (entry.paintBackground) {
        dc_->SetBkMode(OPAQUE);
        dc_->SetBkColor(entry.backColor);
        dc_->SelectStockObject(NULL_PEN);
        if (brushes_[entryIndex])
            dc_->SelectObject(brushes_[entryIndex].get());
    } else {
        dc_->SetBkMode(TRANSPARENT);
        dc_->SelectStockObject(NULL_PEN);
        dc_->SelectStockObject(NULL_BRUSH);
    }
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&logFont);
    dc_->SelectObject(font.get());
    textFont_ = std::move(font);
    // DrawSymbol and DrawAnnotation derive their sizes and offsets from ascent_, so a text style
    // must be selected before a label is drawn.
    TEXTMETRIC metrics;
    dc_->GetTextMetrics(&metrics);
    ascent_ = metrics.tmAscent;
    descent_ = metrics.tmDescent;
}

bool CStyleTable::SelectTextStyle(int cellKind, uint8_t labelKind, const std::string& text)
{
    if (!dc_)
        return false;
    const int index = TextEntryOf(cellKind, labelKind, text);
    const MapStyleEntry& entry = entries_[index];
    // A label of 0xF0 and one symbol byte with no text passes even where the entry is hidden;
    // DrawSymbol then applies the symbol's own minimum level.
    const bool symbol = ByteAt(text, 0) == 0xF0 && ByteAt(text, 2) == 0;
    if (!symbol && !entry.ShownAt(level_))
        return false;
    if (index == lastKey_ && lastSubtype_ == kTextSubtype)
        return true;
    lastKey_ = index;
    lastSubtype_ = kTextSubtype;
    SetTextFont(entry, index);
    return true;
}

bool CStyleTable::SelectNameCategoryStyle(int /*cellKind*/, uint16_t category)
{
    if (!dc_)
        return false;
    categoryFlag_ = true;
    const int index = NameCategoryEntryOf(category);
    // A category without an entry is still drawn, in whatever style was selected before.
    if (index < 0)
        return true;
    const MapStyleEntry& entry = entries_[index];
    if (!entry.ShownAt(level_))
        return false;
    if (category == lastKey_ && lastSubtype_ == kCategorySubtype)
        return true;
    // Keeps the whole category, not the entry index, because DrawAnnotation reads bits 11 to 14
    // back from it.
    lastKey_ = category;
    lastSubtype_ = kCategorySubtype;
    SetTextFont(entry, index);
    return true;
}

void CStyleTable::DrawSymbol(int symbol, int px, int py, const std::string& rest, bool withText)
{
    if (symbol < 0 || symbol >= kSymbolCount || symbolMinLevel_[symbol] > level_)
        return;
    // The icon grows with the font, 32 units at an ascent of 22, rounded up to a multiple of 8. An
    // ascent of 15 gives 22 and then 24.
    int z = MulDiv(32, ascent_, 22);
    z = (z + 7) / 8 * 8;
    if (const CIcon& icon = SymbolIcon(symbol); !icon.IsNull())
        dc_->DrawIconEx(px - z / 2, py - z / 2, &icon, z, z);
    if (withText && !rest.empty())
        dc_->TextOut(px + z / 2, py - ascent_ / 2, rest);
}

void CStyleTable::DrawAnnotation(int px, int py, const std::string& original)
{
    if (!dc_)
        return;
    std::string text = original;
    const int a = ascent_;
    // Only names of category 7 that begin with a digit get a frame, drawn here before the text so
    // that the text lies on top.
    if (categoryFlag_ && lastSubtype_ == kCategorySubtype && ((lastKey_ >> 11) & 0xF) == 7) {
        bool rounded = false;
        // The prefix 0xF0 0x70 asks for a rounded rectangle instead of an ellipse. It is removed,
        // or the code below would take it for a symbol.
        if (ByteAt(text, 0) == 0xF0 && ByteAt(text, 1) == 0x70) {
            text.erase(0, 2);
            rounded = true;
        }
        const uint8_t first = ByteAt(text, 0);
        if (first >= '0' && first <= '9') {
            const MapStyleEntry& road = entries_[kRoadNameEntry];
            CPen framePen;
            CBrush frameBrush;
            CPen* oldPen = nullptr;
            CBrush* oldBrush = nullptr;
            // If the road entry paints its background, the pen and brush chosen by SetTextFont
            // serve for the frame; otherwise a line in the road colour on white is used.
            const bool ownColours = !road.paintBackground;
            if (ownColours) {
                framePen.CreatePen(PS_SOLID, 1, road.color);
                frameBrush.CreateSolidBrush(RGB(255, 255, 255));
                oldPen = dc_->SelectObject(&framePen);
                oldBrush = dc_->SelectObject(&frameBrush);
            }
            const CSize extent = dc_->GetTextExtent(text);
            // With ascent 16, a text of 30 x 20 at 100, 50 gives 92, 42, 123, 63, and the margin
            // of a quarter ascent makes it 88, 38, 127, 67.
            CRect r{px - a / 2, py - a / 2, px - a / 2 + extent.cx + 1, py - a / 2 + extent.cy + 1};
            r.left -= a / 4;
            r.top -= a / 4;
            r.right += a / 4;
            r.bottom += a / 4;
            const bool visible = IsRectVisible(dc_, r.left, r.top, r.right, r.bottom);
            if (visible) {
                if (rounded)
                    dc_->RoundRect(r.left, r.top, r.right, r.bottom, 8, 8);
                else
                    dc_->Ellipse(r.left, r.top, r.right, r.bottom);
            }
            // The frame's pen and brush are local, so the old ones must be back in place before
            // any return destroys them.
            if (ownColours) {
                if (oldPen)
                    dc_->SelectObject(oldPen);
                if (oldBrush)
                    dc_->SelectObject(oldBrush);
            }
            if (!visible)
                return;
        }
    }
    const uint8_t c = ByteAt(text, 0);
    if (c == 0xF4 || c == 0xF5)
        return;
    if (c == 0xF0) {
        // The second byte counts symbols from 0x40. Symbols 50 to 52 are not drawn; level 0 admits
        // only 1 and 2, and level 1 adds 43.
        const int s = static_cast<int>(ByteAt(text, 1)) - 0x40;
        if (s >= 50 && s <= 52)
            return;
        if (level_ == 0 && s != 1 && s != 2)
            return;
        if (level_ == 1 && s != 1 && s != 2 && s != 43)
            return;
        DrawSymbol(s, px, py, text.size() > 2 ? text.substr(2) : std::string(), true);
        return;
    }
    if (c >= 0xF1 && c <= 0xF3) {
        // Letters J to O map to symbols 4 to 9, so L gives 6; C, G and P have their own, R, S and
        // T draw nothing, and the rest use 44. At level 0 the icon appears without its text.
        int s = 44;
        const uint8_t code = ByteAt(text, 1);
        if (code >= 'J' && code <= 'O')
            s = 4 + (code - 'J');
        else if (code == 'C')
            s = 10;
        else if (code == 'G')
            s = 18;
        else if (code == 'P')
            s = 23;
        else if (code == 'R' || code == 'S' || code == 'T')
            return;
        DrawSymbol(s, px, py, text.size() > 2 ? text.substr(2) : std::string(), level_ != 0);
        return;
    }
    // A text starting with 1 to 9 begins half an ascent left of the point, matching the frame;
    // others start one ascent to the right. With ascent 16 at 100 these are 92 and 116.
    const int x = IsRoadNumberStart(c) ? px - a / 2 : px + a;
    dc_->TextOut(x, py - a / 2, text);
}
