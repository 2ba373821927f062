// "Plenna Draw Data" from arbitrary bytes, as a paste reads it: objects of
// any registered class, embedded objects with their items' storages inline;
// then what a paste and a paint do with them, and the copy written again.

#include <QImage>
#include <cstdint>
#include <cstdio>

#include "mapdoc/drawdata.h"
#include "mapdoc/drawoleobj.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/plennaprodoc.h"
#include "platform/base/files.h"
#include "platform/draw/dc.h"
#include "platform/persist/compoundfile.h"
#include "tests/fuzz/fuzzinput.h"

// Decodes the input into objects attached to one document, exercises each object and its embedded
// item, encodes the list again and removes everything. The document's item list must be empty
// after a refusal and after the clean-up, which ties each item's life to its object. The seed
// writer covers plain objects, a static picture, and a file brought in two ways.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept across inputs, so an item left behind by one input would still be there for the next;
    // the two traps below catch it at the input that caused it.
    static CPlennaProDoc doc;
    CObjectList objects;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!DecodeDrawData(bytes, &doc, &objects)) {
        if (!doc.m_items.IsEmpty())
            __builtin_trap();  // a refused paste left an item behind
        return 0;
    }
    QImage image(64, 48, QImage::Format_RGB32);
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CDrawObj*>(objects.GetNext(pos));
        (void)obj->Intersects(CRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
        auto* ole = dynamic_cast<CDrawOleObj*>(obj);
        // An embedded object may have been read without an item, and other classes have none to
        // paint.
        if (!ole || !ole->m_pClientItem)
            continue;
        CPlennaProCntrItem* item = ole->m_pClientItem;
        CSize extent;
        (void)item->GetType();
        (void)item->GetExtent(&extent);
        (void)item->GetFileName();
        item->UpdateExtent();
        // Painting goes to a small image in memory, so no window is needed.
        CDC dc(image);
        (void)item->Draw(&dc, CRect{2, 2, 60, 40});
        dc.Flush();
    }
    (void)EncodeDrawData(objects);
    // The list holds bare pointers, so each object is taken out and removed by hand; its item must
    // leave the document with it.
    while (!objects.IsEmpty())
        static_cast<CDrawObj*>(objects.RemoveHead())->Remove();
    if (!doc.m_items.IsEmpty())
        __builtin_trap();  // an item outlived its object
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // The top is the larger number here: the bottom lies 30000 below it, as map coordinates grow
    // upwards.
    const CRect at{139 * 360000, 36 * 360000, 139 * 360000 + 40000, 36 * 360000 - 30000};
    CIconObj icon(at);
    icon.m_name = "n";
    CDrawRect rect(at);
    CObjectList two;
    // The list borrows these stack objects, so they must not go through Remove as the decoded ones
    // do.
    two.AddTail(&icon);
    two.AddTail(&rect);
    seeds->push_back(EncodeDrawData(two));

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    CDrawOleObj pictureObj(at);
    pictureObj.m_pClientItem = new CPlennaProCntrItem(nullptr, &pictureObj);
    pictureObj.m_pClientItem->CreateStaticFromImage(picture);
    CObjectList one;
    one.AddTail(&pictureObj);
    seeds->push_back(EncodeDrawData(one));

    const std::string file = FuzzFolder() + "/notes.txt";
    // The file has to exist before the two CreateFromFile calls below, which differ just in their
    // last argument.
    WriteFileAtomic(file, "notes");
    CDrawOleObj fileObj(at);
    fileObj.m_pClientItem = new CPlennaProCntrItem(nullptr, &fileObj);
    fileObj.m_pClientItem->CreateFromFile(file, false);
    CDrawOleObj linkObj(at);
    linkObj.m_pClientItem = new CPlennaProCntrItem(nullptr, &linkObj);
    linkObj.m_pClientItem->CreateFromFile(file, true);
    CObjectList files;
    files.AddTail(&fileObj);
    files.AddTail(&linkObj);
    seeds->push_back(EncodeDrawData(files));
}
