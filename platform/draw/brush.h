#pragma once
#include "platform/draw/colorref.h"
#include "platform/draw/gdiobject.h"

#include <QImage>

class CBitmap;

constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
constexpr int BS_HATCHED = 2;
constexpr int BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;  // top-left to bottom-right
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// A brush: solid, hatched (8 x 8, the colour on the background, which the
// background mode makes opaque or transparent), pattern (an 8 x 8 or larger
// bitmap tiled from the brush origin; a monochrome pattern paints bit 0 in the
// text colour and bit 1 in the background colour, whatever the background
// mode) or null.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    explicit CBrush(const CBitmap* pattern) { CreatePatternBrush(pattern); }

    bool CreateSolidBrush(COLORREF color);
    bool CreateHatchBrush(int hatch, COLORREF color);
    // Copies the bitmap: the brush does not depend on it afterwards.
    bool CreatePatternBrush(const CBitmap* pattern);
    bool CreateNullBrush();

    Kind GetKind() const override { return Kind::Brush; }
    bool IsCreated() const override { return m_created; }
    void DeleteObject() override;

    int Style() const { return m_style; }
    COLORREF Color() const { return m_color; }
    int Hatch() const { return m_hatch; }
    // BS_PATTERN: the pattern (Format_Mono or Format_RGB32); BS_HATCHED: the
    // hatch as a monochrome 8 x 8 image, bit 1 where the colour goes.
    const QImage& Pattern() const { return m_pattern; }

private:
    bool m_created = false;
    int m_style = BS_SOLID;
    COLORREF m_color = 0;
    int m_hatch = 0;
    QImage m_pattern;
};
