// Drawing of the vector map: the shapes of every visible cell, then their labels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mapengine/mapindex.h"
#include "mapengine/meshrecords.h"
#include "mapengine/rectvisible.h"
#include "mapengine/styletable.h"
#include "platform/base/numbers.h"
#include "platform/draw/dc.h"

namespace {

// Being above zero, this also guarantees that points[0] exists before any resize.
constexpr size_t kInitialPoints = 4000;
constexpr size_t kPointReserve = 100;
// Size of one cell in map pixels, before the zoom is applied.
constexpr int kCellPixelWidth = 640;
constexpr int kCellPixelHeight = 480;

int32_t ClampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Scales first and adds the offset afterwards, so truncation towards zero acts on the map pixel
// and not on the shifted device position.
int ScaledEdge(int64_t pixel, int num, int den, int offset)
{
    return ClampToDevice(static_cast<int64_t>(std::trunc(static_cast<double>(pixel) * num / den)) + offset);
}

// Each edge is scaled from its own map pixel instead of adding a scaled width. The right edge of
// one column and the left edge of the next therefore come from the same number and leave no gap.
CRect CellBox(int cellX, int cellY, int offsetX, int offsetY, int num, int den)
{
    return {ScaledEdge(cellX, num, den, offsetX), ScaledEdge(cellY, num, den, offsetY),
            ScaledEdge(int64_t{cellX} + kCellPixelWidth, num, den, offsetX),
            ScaledEdge(int64_t{cellY} + kCellPixelHeight, num, den, offsetY)};
}

void RestoreSelection(CDC* dc, CPen* pen, CBrush* brush)
{
    if (pen)
        dc->SelectObject(pen);
    if (brush)
        dc->SelectObject(brush);
}

bool Visible(CDC* dc, const CRect& r) { return IsRectVisible(dc, r.left, r.top, r.right, r.bottom); }

// The cell's box on the device; false when the scale is unusable or the box
// is out of view.
bool VisibleCellBox(CDC* dc, int cellX, int cellY, int offsetX, int offsetY, int num, int den, CRect* box)
{
    // Tested before CellBox divides by den. On this path the caller's box is left unset.
    if (num <= 0 || den <= 0)
        return false;
    *box = CellBox(cellX, cellY, offsetX, offsetY, num, den);
    return Visible(dc, *box);
}

// Reads each block of the run whose quadtree box is in view; read(block)
// returns false when a record overran the block, which ends the run.
template <class Read>
void ReadVisibleBlocks(MeshRunReader run, CDC* dc, const CRect& box, Read read)
{
    MeshBlock block;
    while (run.NextBlock(&block)) {
        // The block's code places it within the cell's box, so an unseen block is skipped without
        // decoding its records.
        if (!Visible(dc, QuadtreeBox(block.code, box)))
            continue;
        if (!read(block)) {
            run.Stop();
            break;
        }
    }
}

// The label's text as the C string it was: up to its first NUL.
std::string LabelText(const LabelRecord& label)
{
    const void* nul = std::memchr(label.text, '\0', label.length);
    const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - label.text) : label.length;
    return std::string(reinterpret_cast<const char*>(label.text), length);
}

}  // namespace

// Map pixel (ox, oy) lands on device point (x, y), and num/den is the zoom. The result is true
// even when there is nothing to draw.
bool CMapIndex::Draw(CDC* dc, int x, int y, int width, int height, int num, int den, int ox, int oy)
{
    if (!IsLoaded() || num <= 0 || den <= 0)
        return true;
    // With x = 0, ox = 1000 and zoom 2/1 the offset is -2000, so map pixel 1000 scales to 2000 and
    // lands on 0.
    const int offsetX = x - MulDiv(ox, num, den);
    const int offsetY = y - MulDiv(oy, num, den);
    // Takes the device size back to map pixels with the inverse zoom: 800 wide at 2/1 covers 400.
    const int px2 = ClampToInt(int64_t{ox} + MulDiv(width, den, num));
    const int py2 = ClampToInt(int64_t{oy} + MulDiv(height, den, num));
    const int extentWidth = extent_.right - extent_.left;
    const int extentHeight = extent_.bottom - extent_.top;
    const int spanX = ClampToInt(int64_t{bounds_.right} - bounds_.left);
    const int spanY = ClampToInt(int64_t{bounds_.bottom} - bounds_.top);
    // Maps the view linearly from extent_, in map pixels, to bounds_, in the coordinates that the
    // cell bounds use, so the two can be compared.
    const CRect visible{ClampToInt(int64_t{MulDiv(ox - extent_.left, spanX, extentWidth)} + bounds_.left),
                        ClampToInt(int64_t{MulDiv(oy - extent_.top, spanY, extentHeight)} + bounds_.top),
                        ClampToInt(int64_t{MulDiv(px2 - extent_.left, spanX, extentWidth)} + bounds_.left),
                        ClampToInt(int64_t{MulDiv(py2 - extent_.top, spanY, extentHeight)} + bounds_.top)};

    CStyleTable& styles = TheStyleTable();
    // Has to precede every style selection below; EndDraw follows once the labels are done.
    styles.BeginDraw(dc);
    struct Drawn {
        const MapMeshCell* cell;
        int x;
        int y;
    };
    // Cells whose labels are still to come. Labels wait for the shapes of all cells, otherwise a
    // neighbour's area fill could cover text that crosses the cell border. The entries point into
    // cells_, which must not change during the pass.
    std::vector<Drawn> drawn;
    // The cells near the view, in the index's order.
    std::vector<int> near;
    if (!gridBuilt_)
        BuildGrid();
    grid_.Find(visible, &near);
    for (const int i : near) {
        const MapMeshCell& cell = cells_[i];
        // The grid search yields candidates; this test compares the actual bounds.
        if (!RectsOverlap(cell.bounds, visible))
            continue;
        // The cell's place in the index becomes a map pixel position: column 2 starts at 1280.
        // Rows are counted from the top, with the operands the other way round from the columns.
        const int64_t column = (int64_t{cell.bounds.left} - bounds_.left) / cellWidth_;
        const int64_t row = (int64_t{bounds_.top} - cell.bounds.top) / cellHeight_;
        const int cellX = ClampToInt(column * kCellPixelWidth);
        const int cellY = ClampToInt(row * kCellPixelHeight);
        if (DrawMeshShapes(cell, dc, dataLevel_, cellX, cellY, offsetX, offsetY, num, den))
            drawn.push_back({&cell, cellX, cellY});
    }
    for (const Drawn& d : drawn)
        DrawMeshLabels(*d.cell, dc, dataLevel_, d.x, d.y, offsetX, offsetY, num, den);
    styles.EndDraw();
    return true;
}

// Returns false when the cell's box is out of view or the scale is unusable. A visible cell
// without shapes returns true, so its labels still get their turn.
bool CMapIndex::DrawMeshShapes(const MapMeshCell& cell, CDC* dc, int level, int cellX, int cellY, int offsetX,
                               int offsetY, int num, int den)
{
    CRect box;
    if (!VisibleCellBox(dc, cellX, cellY, offsetX, offsetY, num, den, &box))
        return false;
    CStyleTable& styles = TheStyleTable();
    // The cell's background comes first, as the shapes are painted over it.
    if (styles.SelectShapeStyle(cell.kind, kAreaFlag, 0))
        dc->Rectangle(box);
    // The level is checked before it indexes the size and offset arrays.
    if (level < 0 || level >= kDataLevels || cell.shapeSize[level] == 0)
        return true;
    // One buffer serves all shapes of the cell and grows when needed: a shape of 4500 points makes
    // it 4600.
    std::vector<CPoint> points(kInitialPoints);
    const MeshScale scale = MakeMeshScale(num, den);
    const MeshRunReader run(views_[level], sizes_[level], cell.shapeOffset[level], cell.shapeSize[level]);
    ReadVisibleBlocks(run, dc, box, [&](const MeshBlock& block) {
        ShapeRecordReader records(block);
        ShapeRecord shape;
        while (records.Next(&shape)) {
            // An empty shape is dropped before a style is selected for it, and before its first
            // point would be used.
            if (shape.count == 0 || !styles.SelectShapeStyle(cell.kind, shape.code, shape.subtype))
                continue;
            if (shape.count > points.size())
                points.resize(size_t{shape.count} + kPointReserve);
            int32_t px = shape.x;
            int32_t py = shape.y;
            points[0] = {CellToDeviceX(scale, px, box.left), CellToDeviceY(scale, py, box.top)};
            // The first point is absolute and the rest are steps from the one before: x = 10 with
            // steps 5 and -3 gives 10, 15, 12. Sums stay in cell units and each is converted
            // separately, so rounding errors do not build up along the line.
            for (int i = 1; i < shape.count; ++i) {
                px = SaturatingAdd(px, ShapeDeltaX(shape, i - 1));
                py = SaturatingAdd(py, ShapeDeltaY(shape, i - 1));
                points[i] = {CellToDeviceX(scale, px, box.left), CellToDeviceY(scale, py, box.top)};
            }
            if (shape.code & kAreaFlag)
                dc->Polygon(points.data(), shape.count);
            else
                dc->Polyline(points.data(), shape.count);
        }
        // False ends the run for this cell; shapes already read stay drawn.
        return !records.Overran();
    });
    return true;
}

bool CMapIndex::DrawMeshLabels(const MapMeshCell& cell, CDC* dc, int level, int cellX, int cellY, int offsetX,
                               int offsetY, int num, int den)
{
    CRect box;
    if (!VisibleCellBox(dc, cellX, cellY, offsetX, offsetY, num, den, &box))
        return false;
    if (level < 0 || level >= kDataLevels || cell.labelSize[level] == 0)
        return true;
    CStyleTable& styles = TheStyleTable();
    const MeshScale scale = MakeMeshScale(num, den);
    const MeshRunReader run(views_[level], sizes_[level], cell.labelOffset[level], cell.labelSize[level]);
    ReadVisibleBlocks(run, dc, box, [&](const MeshBlock& block) {
        // Both flags start afresh in each block, so a category does not carry over into the next
        // one.
        bool categoryMode = false;
        bool categoryShown = false;
        LabelRecordReader records(block);
        LabelRecord label;
        while (records.Next(&label)) {
            // A category record draws nothing itself. It selects the style for the labels after
            // it, until another category record or the end of the block.
            if (label.IsCategory()) {
                categoryMode = true;
                categoryShown = styles.SelectNameCategoryStyle(cell.kind, label.category);
                continue;
            }
            const std::string text = LabelText(label);
            const int px = CellToDeviceX(scale, label.x, box.left);
            const int py = CellToDeviceY(scale, label.y, box.top);
            // Bypasses SelectTextStyle, so the style chosen by the category record stays in force.
            if (categoryMode) {
                if (categoryShown)
                    styles.DrawAnnotation(px, py, text);
                continue;
            }
            // Must come before the measuring below, because Ascent and GetTextExtent refer to the
            // selected font.
            if (!styles.SelectTextStyle(cell.kind, label.kind, text))
                continue;
            const uint8_t first = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
            // Text that is empty or starts with anything but 1 to 9, including 0, is drawn without
            // a frame.
            if (first < '1' || first > '9') {
                styles.DrawAnnotation(px, py, text);
                continue;
            }
            // A road number, framed by its kind.
            const int a = styles.Ascent();
            const CSize extent = dc->GetTextExtent(text);
            // The halves are integer divisions: with a = 11 each is 5, so the frame starts at px -
            // 10, and for a text 20 wide it ends at px + 21.
            const CRect frame{px - a / 2 - a / 2, py - a / 2 - a / 2, px - a / 2 + extent.cx + 1 + a / 2,
                              py - a / 2 + extent.cy + 1 + a / 2};
            if (!Visible(dc, frame))
                continue;
            // The low four bits choose the frame: 7 is an ellipse in the current pen and brush, 1
            // and 12 are a filled disc, and others get no frame.
            const int frameKind = label.kind & 15;
            if (frameKind == 7) {
                dc->Ellipse(frame);
                styles.DrawAnnotation(px, py, text);
            } else if (frameKind == 1 || frameKind == 12) {
                const COLORREF textColor = dc->GetTextColor();
                const COLORREF backColor = dc->GetBkColor();
                // Swaps the two colours: the disc takes the text colour, while rim and digits take
                // the background colour.
                CBrush disc(textColor);
                CPen rim(PS_SOLID, 1, backColor);
                CBrush* oldBrush = dc->SelectObject(&disc);
                CPen* oldPen = dc->SelectObject(&rim);
                dc->Ellipse(frame);
                // The old pen and brush go back before disc and rim are destroyed at the end of
                // this branch, since a GDI object must not be deleted while selected.
                RestoreSelection(dc, oldPen, oldBrush);
                // Transparent mode keeps the text from painting its background rectangle over the
                // disc.
                dc->SetBkMode(TRANSPARENT);
                dc->SetTextColor(backColor);
                styles.DrawAnnotation(px, py, text);
                dc->SetBkMode(OPAQUE);
                // Both colours are put back, since the next disc reads its pair from the DC again.
                dc->SetTextColor(textColor);
                dc->SetBkColor(backColor);
            } else {
                styles.DrawAnnotation(px, py, text);
            }
        }
        return !records.Overran();
    });
    return true;
}
