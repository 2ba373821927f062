// The import of a custom-information exchange file from arbitrary bytes.

#include <cstdint>

#include "mapdoc/customexchange.h"
#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/drawrect.h"
#include "tests/fuzz/customfuzz.h"
#include "tests/fuzz/fuzzinput.h"

// Resets the program-wide lists, merges the input into them, then checks and frees them. A
// CArchiveException is an ordinary refusal, and the check still runs after it, so a file that
// breaks off halfway must also leave valid icons and groups. The merger's scope closes first, so
// its destructor has run before the check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCustomInfo();
    {
        CCustomInfoMerger merger;
        try {
            ImportExchangeBytes(std::string(reinterpret_cast<const char*>(data), size), merger);
        } catch (const CArchiveException&) {
        }
    }
    CheckCustomInfo();
    ClearCustomInfo();
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    ResetCustomInfo();
    theGroupTable.AddGroup("g1", 2, 0xEF);
    CIconLib library;
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int i = 0; i < 18; ++i)
        library.Add(CIcon::FromImage(image));
    CObjectList objects;
    auto* icon = static_cast<CIconObj*>(theCustomInfoList.GetHead());
    // The library built above holds 18 icons, so 17 is its last valid index.
    icon->m_iconIndex = 17;
    icon->m_group = 1;
    icon->m_note = "a\r\nb";
    objects.AddTail(icon);
    CDrawRect figure(CRect{0, 10, 10, 0}, 0);
    objects.AddTail(&figure);
    seeds->push_back(ExchangeFileBytes(library, theGroupTable, objects));
    CIconLib empty;
    // Takes out the stack figure, which is the tail, so the second file holds just the icon.
    objects.RemoveTail();
    seeds->push_back(ExchangeFileBytes(empty, theGroupTable, objects));
    ClearCustomInfo();
}
