/*
 * Draws and measures code page 932 text in the font of the current state. TextOut and ExtTextOut
 * map the origin to device pixels, apply a pending fill under the area TextBounds estimates, and
 * pass the run to DrawTextRun, which paints background and glyphs in a shifted and possibly
 * rotated frame. FontOf picks the font for drawing, bounds and measuring alike, so they agree.
 * Lengths of text are in bytes, and one character may take two.
 */
#include "platform/draw/dc.h"

#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// With no font selected, the stock system font stands in. The pointer is borrowed: the shared
// pointer or the stock font keeps the object, so it must not be deleted.
const ResolvedFont* FontOf(const std::shared_ptr<const ResolvedFont>& font)
{
    if (font)
        return font.get();
    static const CFont* fallback = static_cast<const CFont*>(GetStockObject(SYSTEM_FONT));
    return fallback->Resolved().get();
}

}  // namespace

void CDC::DrawTextRun(QPainter& p, QPoint origin, const std::string& text)
{
    const ResolvedFont* font = FontOf(m_state.font);
    const QFontMetrics metrics(font->qfont);
    const QString unicode = Cp932ToQString(text);
    const int escapement = font->logFont.lfEscapement;
    const QColor textColor = QColor::fromRgb(dcraster::ToRgb(m_state.textColor));
    const QColor backColor = QColor::fromRgb(dcraster::ToRgb(m_state.bkColor));
    const bool opaque = m_state.bkMode == OPAQUE;

    // Mode, font, pen and transform all change below, so each way out needs the matching restore.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);  // raster operations never touch text
    p.setFont(font->qfont);
    p.setPen(textColor);
    p.translate(origin);
    // Escapement is in tenths of a degree counterclockwise, while a positive QPainter angle turns
    // clockwise: 900 becomes -90 and the text runs upwards.
    if (escapement != 0)
        p.rotate(-escapement / 10.0);
    const int height = metrics.height();
    if (!font->verticalFace) {
        if (opaque)
            p.fillRect(QRect(0, 0, metrics.horizontalAdvance(unicode), height), backColor);
        // The origin is the top left of the text cell but drawText wants the baseline, so the
        // ascent is added.
        p.drawText(0, metrics.ascent(), unicode);
        p.restore();
        return;
    }
    // An emulated "@" face: double-byte characters turned upright against the run.
    int pos = 0;
    for (size_t i = 0; i < text.size();) {
        // Stepping by whole characters keeps the two bytes of one together. i counts bytes while
        // pos counts pixels.
        const size_t length = CharLengthAt(text, i);
        const QString ch = Cp932ToQString(std::string_view(text).substr(i, length));
        const int advance = metrics.horizontalAdvance(ch);
        if (opaque)
            p.fillRect(QRect(pos, 0, advance, height), backColor);
        if (length == 2) {
            p.save();
            // Turns the glyph about the centre of its cell. With pos 32, advance 16, height 20 and
            // ascent 16, the centre is (40, 10) and the baseline starts at (-8, 6) from it.
            p.translate(pos + advance / 2.0, height / 2.0);
            p.rotate(-90);
            p.drawText(QPointF(-advance / 2.0, -height / 2.0 + metrics.ascent()), ch);
            p.restore();
        } else {
            p.drawText(pos, metrics.ascent(), ch);
        }
        pos += advance;
        i += length;
    }
    p.restore();
}

QRect CDC::TextBounds(QPoint origin, const std::string& text) const
{
    // No character is wider than the larger of the cell height and the
    // widest character, nor does any reach further out than two of those.
    const ResolvedFont* font = FontOf(m_state.font);
    const QFontMetrics metrics(font->qfont);
    const int64_t em = std::max({metrics.height(), metrics.maxWidth(), 1});
    // The byte count is never below the character count, so this errs on the large side. It is
    // computed in 64 bits because long text times a big font can exceed an int.
    const int64_t reach = static_cast<int64_t>(text.size() + 2) * em;
    // The limit of 2^29 either way keeps the rectangle's width and height within an int.
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 29), 1 << 29)); };
    // Level text only runs to the right: em 20 and 5 bytes give x from -40 to 140 and y from -40
    // to 60 around the origin. Turned text may run in any direction, so it gets the full reach on
    // all sides.
    if (font->logFont.lfEscapement == 0 && !font->verticalFace)
        return QRect(QPoint(clamp(origin.x() - 2 * em), clamp(origin.y() - 2 * em)),
                     QPoint(clamp(origin.x() + reach), clamp(origin.y() + 3 * em)));
    return QRect(QPoint(clamp(origin.x() - reach), clamp(origin.y() - reach)),
                 QPoint(clamp(origin.x() + reach), clamp(origin.y() + reach)));
}

bool CDC::TextOut(int x, int y, const std::string& text)
{
    Record("TextOut", {x, y}, text);
    QPainter* p = SurfaceAsIs();
    if (!p || text.empty())
        return true;
    const QPoint origin = Dev(x, y);
    // Must come before the glyphs, or the pending fill could later cover them. The bounds are
    // measured only when something is pending.
    if (PendingPixels())
        ApplyPendingFill(TextBounds(origin, text));
    DrawTextRun(*p, origin, text);
    return true;
}

bool CDC::TextOut(int x, int y, const char* text, int length)
{
    // The text needs no terminator, since length decides. A length of 0 is accepted and still
    // logged.
    if (!text || length < 0)
        return false;
    return TextOut(x, y, std::string(text, static_cast<size_t>(length)));
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const CRect* rect, const std::string& text)
{
    if (rect)
        Record("ExtTextOut", {x, y, static_cast<int32_t>(options), rect->left, rect->top, rect->right, rect->bottom},
               text);
    else
        Record("ExtTextOut", {x, y, static_cast<int32_t>(options)}, text);
    QPainter* p = SurfaceAsIs();
    if (!p)
        return true;
    QRect area;
    if (rect) {
        const QPoint a = Dev(rect->left, rect->top), b = Dev(rect->right, rect->bottom);
        // An empty or reversed rectangle leaves area null, which adds nothing to the union below
        // and gets no opaque fill.
        if (b.x() > a.x() && b.y() > a.y())
            area = QRect(a, QPoint(b.x() - 1, b.y() - 1));
    }
    if (PendingPixels())
        ApplyPendingFill(area | (text.empty() ? QRect() : TextBounds(Dev(x, y), text)));
    // Comes before the test for empty text, so ETO_OPAQUE with an empty string works as a plain
    // rectangle fill.
    if ((options & ETO_OPAQUE) && !area.isNull())
        p->fillRect(area, QColor::fromRgb(dcraster::ToRgb(m_state.bkColor)));
    if (text.empty())
        return true;
    if ((options & ETO_CLIPPED) && rect) {
        p->save();
        // Narrows the clip already in force instead of replacing it; the save and restore limit
        // this to the one run.
        p->setClipRect(area, Qt::IntersectClip);
        DrawTextRun(*p, Dev(x, y), text);
        p->restore();
    } else {
        DrawTextRun(*p, Dev(x, y), text);
    }
    return true;
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    const ResolvedFont* font = FontOf(m_state.font);
    const QFontMetrics metrics(font->qfont);
    int width = 0;
    // Adds up single characters just as DrawTextRun advances them, so the width matches what is
    // drawn. Escapement is ignored, and empty text gives width 0 with the full height.
    if (font->verticalFace) {
        for (size_t i = 0; i < text.size();) {
            const size_t length = CharLengthAt(text, i);
            width += metrics.horizontalAdvance(Cp932ToQString(std::string_view(text).substr(i, length)));
            i += length;
        }
    } else {
        width = metrics.horizontalAdvance(Cp932ToQString(text));
    }
    return {width, metrics.height()};
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    // A null pointer or a length of 0 or less measures as empty text, not as a failure.
    if (!text || length <= 0)
        return GetTextExtent(std::string());
    return GetTextExtent(std::string(text, static_cast<size_t>(length)));
}

bool CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return false;
    const ResolvedFont* font = FontOf(m_state.font);
    const QFontMetrics metrics(font->qfont);
    tm->tmHeight = metrics.height();
    tm->tmAscent = metrics.ascent();
    tm->tmDescent = metrics.descent();
    // What the cell height has beyond the pixel size: 19 for a 16 pixel font gives 3. Negative
    // results become 0.
    tm->tmInternalLeading = std::max(0, metrics.height() - font->qfont.pixelSize());
    tm->tmExternalLeading = std::max(0, metrics.leading());
    tm->tmAveCharWidth = metrics.averageCharWidth();
    tm->tmMaxCharWidth = metrics.maxWidth();
    // A weight of 0 means none was asked for, so the normal weight is reported.
    tm->tmWeight = font->logFont.lfWeight > 0 ? font->logFont.lfWeight : FW_NORMAL;
    return true;
}
