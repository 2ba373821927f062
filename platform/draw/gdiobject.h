#pragma once

// Base of the drawing objects a device context selects. A device context
// copies what it needs of a selected object, so deleting an object that is
// still selected never leaves the context with a dangling object; the pointer
// SelectObject hands back is only ever compared or selected again.
class CGdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap, Palette };

    virtual ~CGdiObject() = default;
    virtual Kind GetKind() const = 0;
    // FALSE until the object was created.
    virtual bool IsCreated() const = 0;
    // Releases what was created; the object may be created again.
    virtual void DeleteObject() = 0;

protected:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = default;
    CGdiObject& operator=(const CGdiObject&) = default;
};

// Stock objects (GetStockObject, CDC::SelectStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// The program-wide stock object, or null for an unknown index.
CGdiObject* GetStockObject(int index);
