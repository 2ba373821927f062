#pragma once
#include <memory>

#include "platform/base/geometry.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/colorref.h"

class CWnd;

// Bitmaps of a button's client size, owned by the caller: the button face
// with the client rectangle inset by 4 pixels showing a colour, a fill
// pattern (a pattern bitmap resource, opaque black on white) or a black line
// of a pen style and width (from 2 pixels right of the inset's left edge to
// 3 pixels left of its right edge, at the vertical middle). Null for a
// window without a client area (or an unknown pattern resource).
std::unique_ptr<CBitmap> MakeColorSwatchBitmap(const CWnd* window, COLORREF color);
std::unique_ptr<CBitmap> MakePatternSwatchBitmap(const CWnd* window, int bitmapResourceId);
std::unique_ptr<CBitmap> MakeLineSwatchBitmap(const CWnd* window, int penStyle, int penWidth);

// The same by size.
std::unique_ptr<CBitmap> MakeColorSwatch(CSize size, COLORREF color);
std::unique_ptr<CBitmap> MakePatternSwatch(CSize size, int bitmapResourceId);
std::unique_ptr<CBitmap> MakeLineSwatch(CSize size, int penStyle, int penWidth);
