// Map figures (rectangles and the like, polygons, polylines and routes) in
// their object-list form from arbitrary bytes, through the class registry.

#include <cstdint>
#include <memory>

#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "tests/fuzz/fuzzinput.h"

// Reads one object from the input, probes its handles and hit areas, edits it if it is a
// CDrawPoly, and stores it again. A refused archive or an object of another class ends the run
// early. The edits come before the store, so what is written is the changed figure. The calls pass
// nullptr where a view would go, so the figures must cope without one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<CObject> object;
    try {
        CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
        object.reset(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    } catch (const CArchiveException&) {
        return 0;
    }
    auto* obj = dynamic_cast<CDrawObj*>(object.get());
    if (!obj)
        return 0;
    // Starts at 0 and goes one past the count: with 8 handles, 0 to 9 are asked for, so numbers
    // outside the range must be tolerated.
    for (int handle = 0; handle <= obj->GetHandleCount() + 1; ++handle) {
        (void)obj->GetHandle(handle);
        (void)obj->GetHandleCursor(handle);
    }
    // A reference, not a copy: if an edit below changes m_position, later uses of p see the new
    // corners, while right and bottom keep the values computed here.
    const CRect& p = obj->m_position;
    // A 1 x 1 rectangle at the corner, kept inside 32 bits.
    const int32_t right = p.left == INT32_MAX ? p.left : p.left + 1;
    // Adding 1 to INT32_MAX would be signed overflow in the harness itself, so a corner at the
    // limit gives a rectangle without height.
    const int32_t bottom = p.top == INT32_MAX ? p.top : p.top + 1;
    (void)obj->Intersects(CRect{p.left, p.top, right, bottom});
    (void)obj->Intersects(CRect{p.right, p.bottom, p.left, p.top});
    (void)obj->Intersects(CRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    if (auto* poly = dynamic_cast<CDrawPoly*>(obj)) {
        // Probes at its points, and edits at both ends.
        for (int i = 0; i < poly->m_count && i < 8; ++i) {
            // Copied before the probe; the limit of 8 points keeps a figure with a huge count from
            // slowing the run.
            const CPoint q = poly->Points()[i];
            (void)poly->Intersects(CRect{q.x, q.y, q.x == INT32_MAX ? q.x : q.x + 1, q.y == INT32_MAX ? q.y : q.y + 1});
        }
        poly->InsertPoint(poly->m_count, nullptr);
        poly->InsertPoint(1, nullptr);
        // m_count is read afresh here, after both insertions, so the handle follows the current
        // number of points.
        poly->MoveHandleTo(poly->m_count, CPoint{p.left, p.bottom}, nullptr);
        poly->DeletePoint(1, nullptr);
        poly->AddPoint(CPoint{p.right, p.top}, nullptr);
        (void)poly->Intersects(CRect{p.left, p.top, right, bottom});
    }
    CArchive out(CArchive::store);
    out.WriteObject(obj);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    for (int shape = kShapeRectangle; shape <= kShapeMeasure; ++shape) {
        CDrawRect obj(CRect{139 * 360000, 36 * 360000, 139 * 360000 + 40000, 36 * 360000 - 30000}, shape);
        obj.m_group = shape % 2;
        obj.m_name = shape % 2 ? "n" : "";
        obj.m_infoText = "i";
        // A new archive for each figure makes each seed a complete stream that can be read alone.
        CArchive ar(CArchive::store);
        ar.WriteObject(&obj);
        seeds->push_back(ar.Data());
    }
    // The base class is in the registry as well, so a plain CDrawObj gets a seed.
    CDrawObj base(CRect{0, 10, 10, 0});
    CArchive ar(CArchive::store);
    ar.WriteObject(&base);
    seeds->push_back(ar.Data());
    for (int kind = kPolyPolygon; kind <= kPolyRoute; ++kind) {
        CDrawPoly poly(CRect{});
        poly.m_polyKind = kind;
        // Three points are enough for a closed area as well as for a line with a bend.
        for (const CPoint q : {CPoint{139 * 360000, 36 * 360000}, CPoint{139 * 360000 + 40000, 36 * 360000 - 30000},
                               CPoint{139 * 360000 + 10000, 36 * 360000 - 50000}})
            poly.AddPoint(q, nullptr);
        poly.m_group = kind % 2;
        poly.m_name = kind % 2 ? "" : "p";
        poly.m_speedX10 = 450;
        CArchive out(CArchive::store);
        out.WriteObject(&poly);
        seeds->push_back(out.Data());
    }
}
