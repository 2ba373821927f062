#pragma once

class CBitmap;

// What figures draw with when their stored values are out of range.
//
// The application's pattern bitmap of a fill pattern, loaded once; a
// pattern beyond the twelve is the solid one.
const CBitmap* FigurePatternBitmap(int pattern);
// The pen style of a stored line style; one the pens lack is solid.
int FigurePenStyle(int style);
