// The icon library files from arbitrary bytes.

#include <QImage>

#include "mapdoc/tables/iconlib.h"
#include "tests/fuzz/fuzzinput.h"

// Loads an icon library, touches each icon and stores the library again. A CArchiveException does
// not end the run, so a library loaded in part must still be usable and storable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIconLib library;
    try {
        CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
        library.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    for (int i = 0; i < library.GetCount(); ++i)
        (void)library.GetIcon(i)->IsNull();
    CArchive out(CArchive::store);
    library.Serialize(out);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    CIconLib library;
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(0xFF2050C0);
    small.setPixel(0, 0, 0);
    library.Add(CIcon::FromImage(small));
    // Twice the height of a 4 x 4 icon and no colour image: Windows keeps both masks of a
    // monochrome icon in one bitmap like this.
    QImage mask(4, 8, QImage::Format_Mono);
    mask.fill(1);
    library.Add(CIcon(mask, QImage()));
    CArchive ar(CArchive::store);
    library.Serialize(ar);
    seeds->push_back(ar.Data());
}
