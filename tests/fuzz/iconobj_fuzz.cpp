// Custom-information icons (and any other map object) in the object-list
// form of the program-wide file, from arbitrary bytes through the class
// registry; then what a loaded icon does without a view.

#include <cstdint>
#include <memory>

#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/objectlistio.h"
#include "tests/fuzz/fuzzinput.h"

// Reads a list of objects, puts each through handle queries and hit tests, and moves and clones
// the icons before the whole list is stored and freed. The store therefore sees icons whose
// positions were pushed to the 32-bit limits, not just the values that were read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CObjectList list;
    try {
        CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
        ReadObjectList(ar, &list);
    } catch (const CArchiveException&) {
        return 0;
    }
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CDrawObj*>(list.GetNext(pos));
        // Covers 0 and one past the handle count, so numbers out of range are asked for too.
        for (int handle = 0; handle <= obj->GetHandleCount() + 1; ++handle)
            (void)obj->GetHandle(handle);
        // A copy, because the moves below change m_position; the clone is then tested against the
        // place where the icon was first read.
        const CRect p = obj->m_position;
        (void)obj->Intersects(CRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
        (void)obj->HitTest(CPoint{p.left, p.top}, nullptr, false);
        if (auto* icon = dynamic_cast<CIconObj*>(obj)) {
            // Moves wrap as the 32-bit coordinates do.
            icon->MoveHandleTo(3, CPoint{INT32_MAX, INT32_MIN}, nullptr);
            icon->MoveTo(CRect{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, nullptr);
            // The clone is in no list, so the unique_ptr is what frees it.
            std::unique_ptr<CDrawObj> copy(icon->Clone(nullptr));
            (void)copy->Intersects(p);
        }
    }
    CArchive out(CArchive::store);
    WriteObjectList(out, list);
    while (!list.IsEmpty())
        static_cast<CDrawObj*>(list.RemoveHead())->Remove();
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    const CRect at{139 * 360000, 36 * 360000, 139 * 360000, 36 * 360000};
    CObjectList list;
    for (int side = 0; side <= 4; ++side) {
        auto* icon = new CIconObj(at);
        icon->m_titleSide = side;
        // Odd sides get a title and even ones an empty name, so both cases are stored with
        // different title positions.
        icon->m_name = side % 2 ? "title" : "";
        icon->m_text = "t";
        icon->m_note = "a\r\nb";
        icon->m_relatedFile = "C:\\a.txt";
        // 300 characters do not fit a length of one byte, so one seed carries a long string.
        icon->m_imagePath = side == 3 ? std::string(300, 'p') : "p.bmp";
        // Bit 0 follows the side while 0x80 stays set: side 3 gives 0x81, side 4 gives 0x80.
        icon->m_flags = static_cast<uint16_t>(0x80 | (side & 1));
        list.AddTail(icon);
        // This list borrows the icon for a seed with one object; the outer list keeps it and frees
        // it at the end.
        CObjectList one;
        one.AddTail(icon);
        CArchive ar(CArchive::store);
        WriteObjectList(ar, one);
        seeds->push_back(ar.Data());
    }
    auto* figure = new CDrawRect(at, kShapeEllipse);
    list.AddTail(figure);
    CArchive ar(CArchive::store);
    // The last seed holds all five icons and the ellipse, so two classes share one stream.
    WriteObjectList(ar, list);
    seeds->push_back(ar.Data());
    while (!list.IsEmpty())
        static_cast<CDrawObj*>(list.RemoveHead())->Remove();
}
