#pragma once
#include "platform/draw/colorref.h"
#include "platform/draw/gdiobject.h"

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;        // 18 on, 6 off
constexpr int PS_DOT = 2;         // 3 on, 3 off
constexpr int PS_DASHDOT = 3;     // 9, 6, 3, 6
constexpr int PS_DASHDOTDOT = 4;  // 9, 3, 3, 3, 3, 3
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// A pen: style, width (0 means one pixel) and colour. Pens wider than one
// pixel are drawn solid whatever their style, with round caps and joins.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    bool CreatePen(int style, int width, COLORREF color);

    Kind GetKind() const override { return Kind::Pen; }
    bool IsCreated() const override { return m_created; }
    void DeleteObject() override { m_created = false; }

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    bool m_created = false;
    int m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = 0;
};
