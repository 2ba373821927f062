// Map figures in their object-list form from arbitrary bytes, through the
// class registry.

#include <cstdint>
#include <memory>

#include "mapdoc/drawrect.h"
#include "tests/fuzz/fuzzinput.h"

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
    for (int handle = 0; handle <= obj->GetHandleCount() + 1; ++handle) {
        (void)obj->GetHandle(handle);
        (void)obj->GetHandleCursor(handle);
    }
    const CRect& p = obj->m_position;
    // A 1 x 1 rectangle at the corner, kept inside 32 bits.
    const int32_t right = p.left == INT32_MAX ? p.left : p.left + 1;
    const int32_t bottom = p.top == INT32_MAX ? p.top : p.top + 1;
    (void)obj->Intersects(CRect{p.left, p.top, right, bottom});
    (void)obj->Intersects(CRect{p.right, p.bottom, p.left, p.top});
    (void)obj->Intersects(CRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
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
        CArchive ar(CArchive::store);
        ar.WriteObject(&obj);
        seeds->push_back(ar.Data());
    }
    CDrawObj base(CRect{0, 10, 10, 0});
    CArchive ar(CArchive::store);
    ar.WriteObject(&base);
    seeds->push_back(ar.Data());
}
