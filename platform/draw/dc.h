#pragma once
#include "platform/base/geometry.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/colorref.h"
#include "platform/draw/dcraster.h"
#include "platform/draw/font.h"
#include "platform/draw/gdidib.h"
#include "platform/draw/gdiicon.h"
#include "platform/draw/gdipalette.h"
#include "platform/draw/pen.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Raster operations of lines and fills (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Raster operations of BitBlt, StretchBlt, PatBlt and StretchDIBits.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int MM_TEXT = 1;
constexpr int COLORONCOLOR = 3;

// Clip box results.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// ExtTextOut options.
constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;

// DrawEdge.
constexpr unsigned BDR_RAISEDOUTER = 0x0001;
constexpr unsigned BDR_SUNKENOUTER = 0x0002;
constexpr unsigned BDR_RAISEDINNER = 0x0004;
constexpr unsigned BDR_SUNKENINNER = 0x0008;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x0001;
constexpr unsigned BF_TOP = 0x0002;
constexpr unsigned BF_RIGHT = 0x0004;
constexpr unsigned BF_BOTTOM = 0x0008;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
};

// One call logged by a recording context, with the state it drew with.
struct DrawRecord {
    std::string call;          // "Rectangle", "LineTo", "TextOut", ...
    std::vector<int32_t> args;  // coordinates and numbers in call order; FillRect adds the brush style and colour
    std::string text;          // CP932 text of text calls
    int penStyle = 0;
    int penWidth = 0;
    COLORREF penColor = 0;
    int brushStyle = 0;
    COLORREF brushColor = 0;
    int brushHatch = 0;
    std::string fontFace;      // CP932, as stored
    int32_t fontHeight = 0;
    int32_t fontEscapement = 0;
    int rop2 = 0;
    int bkMode = 0;
    COLORREF bkColor = 0;
    COLORREF textColor = 0;
};

// A device context with the GDI's semantics over QPainter.
//
// Targets: a QImage (CDC(QImage&), or a memory context made by
// CreateCompatibleDC into which a CBitmap is selected), a painter of a
// widget's paint event, a printer or PDF painter, or none (a measuring
// context: text extents and metrics work, drawing does nothing).
//
// Pixel rules are the GDI's: coordinates are integer pixels (MM_TEXT); lines
// leave out their last pixel; rectangles, round rectangles and ellipses leave
// out their right and bottom edge; a null pen makes a filled figure one pixel
// smaller on the right and bottom; PS_INSIDEFRAME keeps the pen inside the
// figure; one-pixel styled pens use the GDI's dash lengths and fill the gaps
// with the background colour when the background mode is OPAQUE; pens wider
// than a pixel are solid with round caps and joins. Antialiasing is off.
// Raster operations apply to pens, brushes and blits, never to text.
//
// In a widget's paint event:
//     QPainter painter(this);
//     CDC dc(painter, CRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});  // r = event->rect()
// gives the clip box of the paint. Raster operations need a raster paint
// engine: a QImage target always has one, and so does a widget's painter on
// the usual backing stores. A paint handler that wants to be independent of
// the backing store (or draws a map off-screen) paints an image of the clip box:
//     QImage band(r.size(), QImage::Format_RGB32);
//     CDC dc(band);
//     dc.SetViewportOrg(-r.left(), -r.top());   // client coordinates
//     ...draw...; dc.Flush(); painter.drawImage(r.topLeft(), band);
// With an engine that cannot combine pixels (printer, PDF) operations other
// than R2_COPYPEN and SRCCOPY draw as copies: printing composes such parts in
// image bands at printer resolution (CDC over the band with SetPrinting(true)
// and SetDeviceDpi of the printer) and draws text and frames on the printer.
class CDC {
public:
    // A measuring context without a target.
    CDC();
    // Draws into the image (Format_RGB32 or Format_ARGB32_Premultiplied).
    explicit CDC(QImage& image);
    // Draws with an active painter (a widget's paint, a printer, a PDF); its
    // clip bounding rectangle, when it clips, is the clip box of the paint.
    // Over a printer the context is printing and has the printer's resolution.
    explicit CDC(QPainter& painter);
    CDC(QPainter& painter, const CRect& paintClip);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Memory contexts: no target until a bitmap is selected.
    bool CreateCompatibleDC(CDC* dc);
    bool DeleteDC();
    // Ends painting into an image target so that the image can be read.
    void Flush();

    // Device.
    bool IsPrinting() const { return m_printing; }
    void SetPrinting(bool printing) { m_printing = printing; }
    int GetDeviceCaps(int index) const;
    void SetDeviceDpi(int dpiX, int dpiY);
    QPainter* Painter() { return m_painter; }
    QImage* TargetImage() { return m_image; }
    // The pixels of rect (logical) in the 32-bit image this context paints
    // straight into (its own image, or a window's off-screen backing store at
    // a plain pixel offset, clipped by at most one rectangle that holds rect);
    // null when drawing does not go straight into such an image there.
    QImage* PaintedPixels(const CRect& rect, QRect* pixels);

    // Selection. Each returns the object selected before.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    // Palettes change no pixel on these true-colour targets.
    CPalette* SelectPalette(CPalette* palette, bool forceBackground);
    unsigned RealizePalette() { return 0; }
    CPen* GetCurrentPen() const { return m_state.penObject; }
    CBrush* GetCurrentBrush() const { return m_state.brushObject; }
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const { return m_bitmapObject; }

    // Attributes; each setter returns the previous value.
    int SetROP2(int rop);
    int GetROP2() const { return m_state.rop2; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    int SetMapMode(int mode);
    int GetMapMode() const { return MM_TEXT; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }
    // Device point of logical (0, 0).
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    // Logical point shown at the viewport origin.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    // Device point where brush patterns start.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(CPoint p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const { return m_state.brushOrg; }
    CPoint GetCurrentPosition() const { return m_state.position; }

    // Save and restore of every attribute above, the selection and the clip.
    int SaveDC();
    // level > 0 restores that saved state, -1 the last one.
    bool RestoreDC(int level);

    // Clipping, in logical coordinates.
    int GetClipBox(CRect* rect) const;
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const CRect& rect) { return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom); }
    // Replaces the clip by the given device rectangle (the paint's), or removes it.
    void SetClipBox(const CRect& deviceRect);
    void RemoveClip();
    bool RectVisible(const CRect& rect) const;
    bool PtVisible(int x, int y) const;

    // Lines and figures.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    bool Polyline(const CPoint* points, int count);
    bool Polygon(const CPoint* points, int count);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    bool RoundRect(const CRect& r, CPoint ellipse) { return RoundRect(r.left, r.top, r.right, r.bottom, ellipse.x, ellipse.y); }
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const CRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    COLORREF SetPixel(int x, int y, COLORREF color);
    // CLR_INVALID without an image target or outside it.
    COLORREF GetPixel(int x, int y) const;

    // Fills (these ignore the pen and the line raster operation).
    void FillRect(const CRect& rect, const CBrush* brush);
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void InvertRect(const CRect& rect);
    void FrameRect(const CRect& rect, const CBrush* brush);
    // Dotted (every other pixel) XOR outline; drawn twice it is gone.
    void DrawFocusRect(const CRect& rect);
    void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    bool DrawEdge(CRect* rect, unsigned edge, unsigned flags);

    // Text, CP932, the top-left of the text cell at (x, y).
    bool TextOut(int x, int y, const std::string& text);
    bool TextOut(int x, int y, const char* text, int length);
    bool ExtTextOut(int x, int y, unsigned options, const CRect* rect, const std::string& text);
    // Along the run and across it, unrotated; works without a target.
    CSize GetTextExtent(const std::string& text) const;
    CSize GetTextExtent(const char* text, int length) const;
    bool GetTextMetrics(TEXTMETRIC* metrics) const;

    // Bitmaps and icons.
    bool PatBlt(int x, int y, int width, int height, uint32_t rop);
    bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, uint32_t rop);
    // Draws part of a DIB (1, 4, 8, 24 or 32 bits, BI_RGB); bits hold bitsSize
    // bytes and colors colorCount entries, all checked before use. Negative
    // destination sizes mirror. Returns the number of source rows drawn, 0 on failure.
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header, const RGBQUAD* colors,
                      size_t colorCount, unsigned usage, uint32_t rop);
    // 24-bit bottom-up rows of a colour bitmap: with bits null only fills the
    // header (size, 24 bits, image size); else copies up to bitsSize bytes of
    // scan lines [startScan, startScan + lines). Returns the lines copied.
    int GetDIBits(const CBitmap* bitmap, unsigned startScan, unsigned lines, void* bits, size_t bitsSize,
                  BITMAPINFOHEADER* header, unsigned usage) const;
    bool DrawIcon(int x, int y, const CIcon* icon);
    bool DrawIconEx(int x, int y, const CIcon* icon, int width, int height);

protected:
    // For contexts that own their target (a paint context owning its painter):
    // attach once the target exists; the selection and attributes stay.
    void AttachPainter(QPainter& painter, const CRect* paintClip);
    void AttachImage(QImage& image);
    // Recording contexts log every call here.
    void SetLog(std::vector<DrawRecord>* log) { m_log = log; }

private:
    struct State {
        CPen* penObject = nullptr;
        CBrush* brushObject = nullptr;
        CFont* fontObject = nullptr;
        int penStyle = PS_SOLID;
        int penWidth = 0;
        COLORREF penColor = 0;
        int brushStyle = BS_SOLID;
        COLORREF brushColor = 0xFFFFFF;
        int brushHatch = 0;
        QImage brushPattern;
        std::shared_ptr<const ResolvedFont> font;
        int rop2 = R2_COPYPEN;
        int bkMode = OPAQUE;
        COLORREF bkColor = 0xFFFFFF;
        COLORREF textColor = 0;
        int stretchMode = 1;
        CPoint viewportOrg;
        CPoint windowOrg;
        CPoint brushOrg;
        CPoint position;
        bool clipped = false;
        QRect clip;  // device pixels, when clipped
    };
    using Render = std::function<void(QPainter&)>;

    void Init();
    void Record(const char* call, std::initializer_list<int32_t> args, const std::string& text = {}) const;
    // The painter to draw with, started on the image target when needed; null
    // when there is nothing to draw on. A pending fill is written first where
    // it meets touched (device pixels that the drawing may read or write), or
    // all of it.
    QPainter* Surface();
    QPainter* Surface(const QRect& touched);
    // Surface without writing a pending fill first.
    QPainter* SurfaceAsIs();
    // A memory context's solid fills wait in its bitmap (CBitmap::Pixels)
    // until something else draws on or reads their pixels; an opaque fill of
    // the same colour joins a pending one, of another colour takes its area out
    // of it, and a copy out of the bitmap fills its target where the pixels are
    // still pending. A paint that fills its bitmap, covers it with the map's
    // background and copies it out writes each pixel once where nothing else
    // was drawn.
    bool DefersFill() const;
    CBitmap::Pixels* PendingPixels() const;
    void ApplyPendingFill();
    void ApplyPendingFill(const QRect& touched);
    // An opaque fill of area (device pixels within the bounds, not empty);
    // mayStart: it may wait when no fill is pending.
    void OpaqueFill(const QRect& area, const QColor& color, bool mayStart);
    void EndImagePainter();
    void ReleaseBitmap();
    void ApplyClip();
    // Device pixels drawing may touch: the target within the clip.
    QRect Bounds() const;
    QPoint Dev(int x, int y) const;
    QPoint Dev(CPoint p) const { return Dev(p.x, p.y); }
    bool CanCombine() const;
    // Pixels can be written straight into the image the context paints on.
    bool DirectPixels() const;
    bool PlainCopy() const { return m_state.rop2 == R2_COPYPEN; }
    std::vector<dcraster::Pass> Passes(int rop2) const;
    // Pixels no other pixel of the figure repeats, through the raster operation.
    void PointsRop(const std::vector<QPoint>& points, COLORREF color);
    void RectsRop(const std::vector<QRect>& rects, COLORREF color);
    // A figure drawn as if copied: directly under R2_COPYPEN, else composed in
    // an image of box and combined once, so overlapping strokes never combine twice.
    void Figure(QRect box, const Render& render);
    QBrush BrushFor(int style, COLORREF color, const QImage& pattern) const;
    QBrush SelectedBrush() const;
    bool ThinPen() const;
    int PenPixels() const;
    QPen WidePen() const;
    void ThinPoints(const std::vector<QPoint>& device, bool closed, dcraster::DashState& dash,
                    std::vector<QPoint>& on, std::vector<QPoint>& off) const;
    void DrawThin(const std::vector<QPoint>& device, bool closed, dcraster::DashState& dash);
    static void PaintPoints(QPainter& p, const std::vector<QPoint>& points, COLORREF color);
    bool RoundFigure(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void DrawTextRun(QPainter& p, QPoint origin, const std::string& text);
    // Device pixels the text drawn at origin may touch, at most.
    QRect TextBounds(QPoint origin, const std::string& text) const;
    bool Blit(const QRect& target, const QImage& source, const QRect& sourceRect, uint32_t rop);
    // An unstretched SRCCOPY out of a bitmap with a pending fill: fills where
    // the source is pending, copies the rest.
    void CopyPartlyPending(const QRect& target, const CBitmap::Pixels& source, const QRect& sourceRect);
    QImage ColorImage(const QImage& source) const;
    // PaintedPixels for device pixels.
    QImage* PaintedDevicePixels(const QRect& device, QRect* pixels);

    QPainter* m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    bool m_external = false;
    QImage* m_image = nullptr;
    CBitmap* m_bitmapObject = nullptr;  // only compared and handed back
    CPalette* m_paletteObject = nullptr;
    std::shared_ptr<CBitmap::Pixels> m_bitmapPixels;
    QImage m_monoWork;
    bool m_monoSelected = false;
    bool m_rasterEngine = false;
    bool m_memory = false;
    bool m_printing = false;
    int m_dpiX = 96;
    int m_dpiY = 96;
    bool m_hasPaintClip = false;
    QRect m_paintClip;
    State m_state;
    dcraster::DashState m_dash;
    std::vector<State> m_saved;
    std::vector<DrawRecord>* m_log = nullptr;
};
