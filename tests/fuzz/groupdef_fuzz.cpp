// The group table "GroupDef.dat" from arbitrary bytes.

#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "tests/fuzz/fuzzinput.h"

// Loads a group table, reads its entries and stores it again; a CArchiveException ends the run as
// a refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGroup table;
    try {
        CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
        table.Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    // Asks for -1 and for the count itself as well, so the getters must accept an index just
    // outside either end.
    for (int i = -1; i <= table.GetCount(); ++i)
        (void)(table.GetName(i).size() + table.GetFlags(i) + table.GetLevel(i));
    CArchive out(CArchive::store);
    table.Serialize(out);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    CGroup table;
    table.SetDefaults();
    table.AddGroup(CP932("!送信所"), 4, 0xEF);
    table.AddGroup("db*", 2, 0xE3);
    CArchive ar(CArchive::store);
    table.Serialize(ar);
    seeds->push_back(ar.Data());
}
