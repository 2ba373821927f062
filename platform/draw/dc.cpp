/*
 * Keeps a drawing context's target, selected objects, attributes and clip, and hands out the
 * QPainter that drawing goes through. The target is an outside painter, an image, or a bitmap
 * selected into a memory context; for the last two SurfaceAsIs starts a painter at first use, and
 * Flush, DeleteDC or a new bitmap ends it. Attributes live in m_state, which SaveDC and RestoreDC
 * copy whole, and ApplyClip carries its clip over to the painter. Dev turns logical points into
 * device pixels, the units of Bounds and the clip. Solid fills on a colour bitmap may wait in its
 * pixels until Surface writes them.
 */
#include "platform/draw/dc.h"

#include <QPaintDevice>
#include <QRegion>
#include <QTransform>
#include <cmath>
#include <QPaintEngine>

namespace {

QRect ImageRect(const QImage* image) { return image ? image->rect() : QRect(); }

}  // namespace

CDC::CDC() { Init(); }

CDC::CDC(QImage& image)
{
    Init();
    AttachImage(image);
}

CDC::CDC(QPainter& painter)
{
    Init();
    AttachPainter(painter, nullptr);
}

CDC::CDC(QPainter& painter, const CRect& paintClip)
{
    Init();
    AttachPainter(painter, &paintClip);
}

// Saves the painter's state so that DeleteDC can restore it; the painter is not owned and has to
// outlive the attachment. A given paint clip wins over the painter's own clipping, and whichever
// applies becomes both the current clip and the one RemoveClip returns to.
void CDC::AttachPainter(QPainter& painter, const CRect* paintClip)
{
    // Runs first so that an earlier outside painter gets its saved state back before m_painter is
    // overwritten.
    DeleteDC();
    m_painter = &painter;
    m_external = true;
    painter.save();
    m_hasPaintClip = false;
    if (paintClip) {
        m_hasPaintClip = true;
        // CRect leaves out its right and bottom edge while both corners of a QRect are inside,
        // hence the minus one: {0, 0, 100, 50} becomes corners (0, 0) and (99, 49).
        m_paintClip =
            QRect(QPoint(paintClip->left, paintClip->top), QPoint(paintClip->right - 1, paintClip->bottom - 1));
    } else if (painter.hasClipping()) {
        m_hasPaintClip = true;
        m_paintClip = painter.clipBoundingRect().toAlignedRect();
    }
    m_rasterEngine = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (QPaintDevice* device = painter.device(); device && device->devType() == QInternal::Printer) {
        m_printing = true;
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_state.clipped = m_hasPaintClip;
    m_state.clip = m_paintClip;
    ApplyClip();
}

// No painter is started here; SurfaceAsIs does that at the first drawing. The image is only
// pointed to, so it must stay alive while attached.
void CDC::AttachImage(QImage& image)
{
    DeleteDC();
    m_image = &image;
    m_hasPaintClip = false;
    m_state.clipped = false;
}

// An attached outside painter is restored here and must still exist. A derived class that owns its
// painter has to call DeleteDC in its own destructor, since its members are already gone when this
// one runs.
CDC::~CDC()
{
    DeleteDC();
}

void CDC::Init()
{
    m_state = State();
    SelectStockObject(BLACK_PEN);
    SelectStockObject(WHITE_BRUSH);
    // The system font stays unresolved until text needs it.
}

// With no font selected this reports the stock system font, while fontObject and font in m_state
// stay null.
CFont* CDC::GetCurrentFont() const
{
    return m_state.fontObject ? m_state.fontObject : static_cast<CFont*>(GetStockObject(SYSTEM_FONT));
}

// Takes only the resolution from dc, not its target or attributes; a null dc keeps the present
// resolution.
bool CDC::CreateCompatibleDC(CDC* dc)
{
    DeleteDC();
    Init();
    m_memory = true;
    if (dc) {
        m_dpiX = dc->m_dpiX;
        m_dpiY = dc->m_dpiY;
    }
    return true;
}

// The order matters: the context's own painter ends before its image is let go, and ending it
// clears m_painter, so restore reaches only an outside painter. Attributes and the selected pen,
// brush and font stay. A second call finds nothing left to undo.
bool CDC::DeleteDC()
{
    EndImagePainter();
    ReleaseBitmap();
    if (m_external && m_painter)
        m_painter->restore();
    m_external = false;
    m_painter = nullptr;
    m_image = nullptr;
    return true;
}

void CDC::Flush()
{
    EndImagePainter();
    ApplyPendingFill();
    if (m_monoSelected && m_bitmapPixels) {
        // White stays bit 1, every other colour becomes bit 0.
        QImage& mono = m_bitmapPixels->image;
        // The mask drops alpha, so 0xFFFFFFFF gives bit 1 while the near-white 0xFFFEFEFE gives 0.
        for (int y = 0; y < m_monoWork.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(m_monoWork.constScanLine(y));
            for (int x = 0; x < m_monoWork.width(); ++x)
                mono.setPixel(x, y, (line[x] & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0);
        }
    }
}

// Ends only a painter this context started; with an outside one m_ownPainter is null and m_painter
// stays as it is.
void CDC::EndImagePainter()
{
    if (m_ownPainter) {
        m_ownPainter->end();
        m_ownPainter.reset();
        m_painter = nullptr;
    }
}

// A monochrome bitmap is drawn through the 32-bit copy m_monoWork, so Flush has to write the
// result back before that copy is dropped.
void CDC::ReleaseBitmap()
{
    if (!m_bitmapPixels)
        return;
    // A pending fill stays with the bitmap's pixels.
    if (m_monoSelected)
        Flush();
    else
        EndImagePainter();
    m_bitmapObject = nullptr;
    m_bitmapPixels.reset();
    m_monoSelected = false;
    m_monoWork = QImage();
    m_image = nullptr;
}

QPainter* CDC::SurfaceAsIs()
{
    if (m_painter)
        return m_painter;
    if (!m_image || m_image->isNull())
        return nullptr;
    m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(m_image)) {
        m_ownPainter.reset();
        return nullptr;
    }
    m_painter = m_ownPainter.get();
    m_rasterEngine = true;
    // A new painter starts unclipped, so the clip kept in m_state, perhaps set before any drawing,
    // has to be passed on to it.
    ApplyClip();
    return m_painter;
}

QPainter* CDC::Surface()
{
    QPainter* p = SurfaceAsIs();
    if (p)
        ApplyPendingFill();
    return p;
}

QPainter* CDC::Surface(const QRect& touched)
{
    QPainter* p = SurfaceAsIs();
    if (p)
        ApplyPendingFill(touched);
    return p;
}

// A monochrome bitmap is left out because its drawing goes to m_monoWork, not to the shared
// pixels. An active painter must be in SourceOver, since in another mode a fill may not simply
// replace what lies beneath.
bool CDC::DefersFill() const
{
    return m_memory && m_bitmapPixels && !m_monoSelected && m_image && !m_image->isNull() && !m_external &&
           (!m_painter || m_painter->compositionMode() == QPainter::CompositionMode_SourceOver);
}

CBitmap::Pixels* CDC::PendingPixels() const
{
    return m_bitmapPixels && !m_monoSelected && m_bitmapPixels->pending ? m_bitmapPixels.get() : nullptr;
}

void CDC::ApplyPendingFill()
{
    if (CBitmap::Pixels* pixels = PendingPixels())
        pixels->WritePending();
}

void CDC::ApplyPendingFill(const QRect& touched)
{
    if (CBitmap::Pixels* pixels = PendingPixels())
        pixels->WritePending(touched);
}

// With mayStart false and nothing pending the fill is painted at once; when a fill is already
// pending the new one joins the bitmap's bookkeeping either way. The direct path first writes
// whatever is pending within area.
void CDC::OpaqueFill(const QRect& area, const QColor& color, bool mayStart)
{
    if (DefersFill() && (mayStart || PendingPixels())) {
        m_bitmapPixels->Fill(area, color.rgb(), mayStart);
        return;
    }
    if (QPainter* p = Surface(area))
        p->fillRect(area, color);
}

void CDC::ApplyClip()
{
    if (!m_painter)
        return;
    if (m_state.clipped)
        m_painter->setClipRect(m_state.clip);
    else
        m_painter->setClipping(false);
}

// Without an image or painter device is null, and the clip alone then sets the bounds. An empty
// clip gives empty bounds, because clipped stays true.
QRect CDC::Bounds() const
{
    QRect device;
    if (m_image)
        device = ImageRect(m_image);
    else if (m_painter && m_painter->device())
        device = QRect(0, 0, m_painter->device()->width(), m_painter->device()->height());
    if (m_state.clipped)
        return device.isNull() ? m_state.clip : (device & m_state.clip);
    return device;
}

// Sums in 64 bits and keeps the low 32, so extreme coordinates wrap round instead of overflowing a
// signed int. With windowOrg.x 4 and viewportOrg.x 20, x = 10 gives 10 - 4 + 20 = 26.
QPoint CDC::Dev(int x, int y) const
{
    auto wrap = [](int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); };
    return {wrap(int64_t{x} - m_state.windowOrg.x + m_state.viewportOrg.x),
            wrap(int64_t{y} - m_state.windowOrg.y + m_state.viewportOrg.y)};
}

bool CDC::CanCombine() const { return m_rasterEngine; }

// One pass that needs another mode than SourceOver is enough to replace the whole list by a plain
// copy when the engine cannot combine. The flag tested is set when a painter is attached or
// started, so get the Surface before asking.
std::vector<dcraster::Pass> CDC::Passes(int rop2) const
{
    std::vector<dcraster::Pass> passes = dcraster::PassesFor(rop2);
    if (!CanCombine()) {
        for (dcraster::Pass& pass : passes) {
            if (pass.mode != QPainter::CompositionMode_SourceOver)
                return dcraster::PassesFor(R2_COPYPEN);
        }
    }
    return passes;
}

// HORZRES and VERTRES describe the whole target, not cut by the clip as Bounds is, and are 0
// without one.
int CDC::GetDeviceCaps(int index) const
{
    const QRect device = m_image ? ImageRect(m_image)
                         : (m_painter && m_painter->device())
                             ? QRect(0, 0, m_painter->device()->width(), m_painter->device()->height())
                             : QRect();
    switch (index) {
    case LOGPIXELSX: return m_dpiX;
    case LOGPIXELSY: return m_dpiY;
    case HORZRES: return device.width();
    case VERTRES: return device.height();
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

void CDC::SetDeviceDpi(int dpiX, int dpiY)
{
    if (dpiX > 0)
        m_dpiX = dpiX;
    if (dpiY > 0)
        m_dpiY = dpiY;
}

// The pen's values are copied beside the pointer, so Record logs the pen as it was when selected.
// A null or uncreated pen changes nothing and returns null.
CPen* CDC::SelectObject(CPen* pen)
{
    if (!pen || !pen->IsCreated())
        return nullptr;
    CPen* old = m_state.penObject;
    m_state.penObject = pen;
    m_state.penStyle = pen->Style();
    m_state.penWidth = pen->Width();
    m_state.penColor = pen->Color();
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->IsCreated())
        return nullptr;
    CBrush* old = m_state.brushObject;
    m_state.brushObject = brush;
    m_state.brushStyle = brush->Style();
    m_state.brushColor = brush->Color();
    m_state.brushHatch = brush->Hatch();
    m_state.brushPattern = brush->Pattern();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->IsCreated())
        return nullptr;
    // Read through GetCurrentFont, so the first selection hands back the stock system font instead
    // of null and the caller can select it again later.
    CFont* old = GetCurrentFont();
    m_state.fontObject = font;
    m_state.font = font->Resolved();
    return old;
}

// Works only on a memory context. The old pointer is read before ReleaseBitmap clears it, and is
// null when no bitmap was selected. Holding the shared pixels keeps the image that m_image points
// into alive.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_memory || !bitmap || !bitmap->IsCreated())
        return nullptr;
    CBitmap* old = m_bitmapObject;
    EndImagePainter();
    ReleaseBitmap();
    m_bitmapObject = bitmap;
    m_bitmapPixels = bitmap->SharedPixels();
    QImage& image = m_bitmapPixels->image;
    if (bitmap->IsMonochrome()) {
        m_monoSelected = true;
        // Drawing goes to this copy, so the bitmap's own bits lag behind until Flush.
        m_monoWork = image.convertToFormat(QImage::Format_RGB32);
        m_image = &m_monoWork;
    } else {
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) {
            // The conversion replaces the image inside the shared pixels, so a waiting fill is
            // written out before it.
            m_bitmapPixels->WritePending();
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        m_image = &image;
    }
    return old;
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    switch (object->GetKind()) {
    case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
    case CGdiObject::Kind::Palette: return SelectPalette(static_cast<CPalette*>(object), false);
    default: return nullptr;
    }
}

// Accepts null, unlike the other selections, and keeps the palette outside m_state, so RestoreDC
// does not bring an earlier one back.
CPalette* CDC::SelectPalette(CPalette* palette, bool /*forceBackground*/)
{
    CPalette* old = m_paletteObject;
    m_paletteObject = palette;
    return old;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(GetStockObject(index));
}

// A value outside R2_BLACK to R2_WHITE is ignored: SetROP2(0) changes nothing and returns the
// current operation.
int CDC::SetROP2(int rop)
{
    const int old = m_state.rop2;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_state.rop2 = rop;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = m_state.bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_state.bkMode = mode;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = m_state.bkColor;
    // Only the low 24 bits are kept, so CLR_INVALID would be stored as 0xFFFFFF, white.
    m_state.bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = m_state.textColor;
    m_state.textColor = color & 0xFFFFFF;
    return old;
}

int CDC::SetMapMode(int /*mode*/)
{
    return MM_TEXT;  // only MM_TEXT exists here
}

int CDC::SetStretchBltMode(int mode)
{
    const int old = m_state.stretchMode;
    m_state.stretchMode = mode;
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = {x, y};
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = {old.x + dx, old.y + dy};
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_state.windowOrg;
    m_state.windowOrg = {x, y};
    return old;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    const CPoint old = m_state.brushOrg;
    m_state.brushOrg = {x, y};
    return old;
}

// The level is the stack size after the push, so the first save returns 1. The selected bitmap is
// not part of m_state and is not saved.
int CDC::SaveDC()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

// With three states saved, RestoreDC(2) takes m_saved[1] and cuts the stack to one entry, dropping
// levels 2 and 3. On an empty stack -1 becomes level 0 and fails.
bool CDC::RestoreDC(int level)
{
    if (level == -1)
        level = static_cast<int>(m_saved.size());
    if (level < 1 || level > static_cast<int>(m_saved.size()))
        return false;
    m_state = m_saved[level - 1];
    m_saved.resize(level - 1);
    ApplyClip();
    return true;
}

QImage* CDC::PaintedPixels(const CRect& rect, QRect* pixels)
{
    if (rect.IsRectEmpty())
        return nullptr;
    return PaintedDevicePixels(QRect(Dev(rect.left, rect.top), QSize(rect.Width(), rect.Height())), pixels);
}

// Each test turns down a case where writing memory directly could differ from drawing: a bitmap
// with possibly pending fills, printing, a log that would miss the call, or a clip that cuts the
// area. The result pixels is written only on success.
QImage* CDC::PaintedDevicePixels(const QRect& device, QRect* pixels)
{
    if (m_memory || m_printing || m_log || (m_state.clipped && !m_state.clip.contains(device)))
        return nullptr;
    QImage* image = m_image;
    QPoint offset;
    if (!image) {
        QPaintEngine* engine = m_painter && m_rasterEngine ? m_painter->paintEngine() : nullptr;
        QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
        if (!target || target->devType() != QInternal::Image)
            return nullptr;
        image = static_cast<QImage*>(target);
        const QTransform t = m_painter->deviceTransform();
        // Only a shift by whole pixels matches device pixels one to one with image pixels, so
        // scaling, rotation and fractional offsets are refused.
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
            return nullptr;
        offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
        // Drawing there is not clipped: the clips must hold all of it.
        const QRect inTarget = device.translated(offset);
        // The system clip is in target pixels and is tested against the shifted rectangle, while
        // the painter's clip below is in its own coordinates and takes the unshifted one.
        const QRegion system = engine->systemClip();
        if (!system.isEmpty() && (system.rectCount() > 1 || !system.boundingRect().contains(inTarget)))
            return nullptr;
        if (m_painter->hasClipping()) {
            const QRegion clip = m_painter->clipRegion();
            if (clip.rectCount() > 1 || !clip.boundingRect().contains(device))
                return nullptr;
        }
    }
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0)
        return nullptr;
    const QRect inImage = device.translated(offset);
    if (!image->rect().contains(inImage))
        return nullptr;
    *pixels = inImage;
    return image;
}

// Subtracting the device position of logical (0, 0) undoes Dev. With viewportOrg.x -20 and a box
// over pixels 0 to 99, the origin is -20 and the result runs from 20 to 120, right edge excluded.
int CDC::GetClipBox(CRect* rect) const
{
    if (!rect)
        return RGN_ERROR;
    const QRect box = Bounds();
    if (box.isEmpty()) {
        *rect = CRect();
        return NULLREGION;
    }
    const QPoint origin = Dev(0, 0);
    *rect = {box.left() - origin.x(), box.top() - origin.y(), box.right() + 1 - origin.x(),
             box.bottom() + 1 - origin.y()};
    return SIMPLEREGION;
}

// The clip can only shrink here. The first call on an unclipped context starts from the target's
// bounds, or from the rectangle itself when there is no target.
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    const QPoint a = Dev(left, top);
    const QPoint b = Dev(right, bottom);
    const QRect rect(a, QPoint(b.x() - 1, b.y() - 1));
    if (m_state.clipped) {
        m_state.clip &= rect;
    } else {
        const QRect device = Bounds();
        m_state.clip = device.isNull() ? rect : (device & rect);
        m_state.clipped = true;
    }
    // Every empty result is stored as the same null rectangle; clipped stays true, so it means
    // nothing is visible, not that clipping is off.
    if (m_state.clip.isEmpty())
        m_state.clip = QRect();
    ApplyClip();
    return m_state.clip.isEmpty() ? NULLREGION : SIMPLEREGION;
}

void CDC::SetClipBox(const CRect& deviceRect)
{
    m_state.clipped = true;
    m_state.clip = QRect(QPoint(deviceRect.left, deviceRect.top), QPoint(deviceRect.right - 1, deviceRect.bottom - 1));
    if (m_state.clip.isEmpty())
        m_state.clip = QRect();
    ApplyClip();
}

// Goes back to the clip the painter was attached with, if there was one, so drawing cannot leave
// the area of the paint.
void CDC::RemoveClip()
{
    m_state.clipped = m_hasPaintClip;
    m_state.clip = m_paintClip;
    ApplyClip();
}

// An empty or inverted rectangle is never visible; the test comes before the QRect is built from
// its inclusive corners.
bool CDC::RectVisible(const CRect& rect) const
{
    const QPoint a = Dev(rect.left, rect.top);
    const QPoint b = Dev(rect.right, rect.bottom);
    if (b.x() <= a.x() || b.y() <= a.y())
        return false;
    return Bounds().intersects(QRect(a, QPoint(b.x() - 1, b.y() - 1)));
}

bool CDC::PtVisible(int x, int y) const
{
    return Bounds().contains(Dev(x, y));
}

// Costs nothing but the test when no log is set. Without a selected font the font fields keep
// their defaults, an empty face and height 0.
void CDC::Record(const char* call, std::initializer_list<int32_t> args, const std::string& text) const
{
    if (!m_log)
        return;
    DrawRecord r;
    r.call = call;
    r.args.assign(args.begin(), args.end());
    r.text = text;
    r.penStyle = m_state.penStyle;
    r.penWidth = m_state.penWidth;
    r.penColor = m_state.penColor;
    r.brushStyle = m_state.brushStyle;
    r.brushColor = m_state.brushColor;
    r.brushHatch = m_state.brushHatch;
    if (m_state.font) {
        r.fontFace = GetFaceName(m_state.font->logFont);
        r.fontHeight = m_state.font->logFont.lfHeight;
        r.fontEscapement = m_state.font->logFont.lfEscapement;
    }
    r.rop2 = m_state.rop2;
    r.bkMode = m_state.bkMode;
    r.bkColor = m_state.bkColor;
    r.textColor = m_state.textColor;
    m_log->push_back(std::move(r));
}
