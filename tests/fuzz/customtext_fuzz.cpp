// The import of a custom-information text file from arbitrary bytes.

#include <cstdint>

#include "mapdoc/customexport.h"
#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "tests/fuzz/customfuzz.h"
#include "tests/fuzz/fuzzinput.h"

// Merges the input as text into freshly reset lists, checks them, and exports the result again. No
// exception is caught here, so one escaping the import ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCustomInfo();
    {
        CCustomInfoMerger merger;
        ImportCustomText(std::string(reinterpret_cast<const char*>(data), size), merger);
    }
    CheckCustomInfo();
    // What was read writes again.
    CObjectList all;
    // Appends the same object pointers, not copies; the objects are freed once, through
    // theCustomInfoList.
    all.AddTail(&theCustomInfoList);
    (void)CustomTextFileBytes(all);
    ClearCustomInfo();
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    ResetCustomInfo();
    auto* icon = static_cast<CIconObj*>(theCustomInfoList.GetTail());
    icon->m_note = "a\r\nb";
    icon->m_text = "x,y";
    CObjectList all;
    all.AddTail(&theCustomInfoList);
    seeds->push_back(CustomTextFileBytes(all));
    // Mixes CRLF, LF and lone CR line ends, with an empty line and a last record of three fields.
    seeds->push_back("1,\"139.45.30.2\",\"35.40.05.0\",2,\"route\",T,T,0,\"#1\"\r\n\r\n"
                     "2,\"139.45.31.2\",\"35.40.06.0\",3,\"7\",T,T,0,\"#2\"\n3,\"1.2.3.4\",\"5.6.7.8\"\r");
    ClearCustomInfo();
}
