#pragma once

class CDC;

// Whether the rectangle meets the clip box of the device context: FALSE when
// the clip box cannot be had, TRUE for an empty clip region.
bool IsRectVisible(CDC* dc, int left, int top, int right, int bottom);
