/*
 * Pins the byte layout of the unit list file and the way loading treats damage. Hand-written bytes
 * serve in both directions: saving TwoUnits must produce them, and loading them must fill a list.
 * Damaged variants are cut or spliced from the same bytes to see how many units are kept. The
 * later tests go through the driver core, which finds its file below a directory taken from an
 * environment variable, so that variable is set before a core loads or saves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/mobilefile.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace {

// Two units written out by hand: the count, then the first unit with its new
// class record (0xFFFF, schema 0, name length, "CMobile"), the second with the
// known-class tag 0x8001; each unit is number, name, phone, status text
// (length-prefixed), fixed call time and the flags word.
const std::string kTwoUnits =
    Bytes({0x02, 0x00}) +                                                  // count
    Bytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CMobile" +              // new class
    Bytes({0x01, 0x00}) + Bytes({0x04}) + "\x8e\xd4\x97\xbc" +            // 1, "車両"
    Bytes({0x0A}) + "0312345678" + Bytes({0x03}) + "3:3" +                 // phone, status
    Bytes({0xE0, 0x01}) + Bytes({0x01, 0x00, 0x00, 0x00}) +                // 08:00, no polling
    Bytes({0x01, 0x80}) +                                                  // known class 1
    Bytes({0x02, 0x00}) + Bytes({0x01}) + "B" + Bytes({0x03}) + "030" + Bytes({0x00}) +
    Bytes({0xFF, 0xFF}) + Bytes({0x00, 0x00, 0x00, 0x00});

CMobileList TwoUnits()
{
    CMobileList list;
    auto a = std::make_unique<CMobile>();
    a->number = 1;
    a->name = CP932("車両");
    a->phone = "0312345678";
    a->statusText = "3:3";
    a->fixedCallTime = 480;
    a->noPolling = 1;
    // The client id and the next call time have no place in the expected bytes; with values set
    // here, writing either would break the comparison.
    a->clientId = 77;
    a->nextCallTime = 490;
    list.push_back(std::move(a));
    auto b = std::make_unique<CMobile>();
    b->number = 2;
    b->name = "B";
    b->phone = "030";
    list.push_back(std::move(b));
    return list;
}

TEST(MobileFile, GoldenBytes)
{
    // Checks the conversion by itself, so a wrong code page fails here and not as a layout
    // mismatch.
    ASSERT_EQ(CP932("車両"), "\x8e\xd4\x97\xbc");
    TempFolder folder;
    ASSERT_TRUE(SaveMobileFile(folder.File("Mobile.dat"), TwoUnits()));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder.File("Mobile.dat"), &bytes));
    EXPECT_EQ(bytes, kTwoUnits);
}

TEST(MobileFile, LoadingStartsWhatIsNotStored)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("Mobile.dat"), kTwoUnits));
    CMobileList list;
    ASSERT_TRUE(LoadMobileFile(folder.File("Mobile.dat"), list));
    ASSERT_EQ(list.size(), 2u);
    const CMobile& a = *list[0];
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.name, CP932("車両"));
    EXPECT_EQ(a.phone, "0312345678");
    EXPECT_EQ(a.statusText, "") << "emptied when loaded";
    EXPECT_EQ(a.fixedCallTime, 480);
    EXPECT_EQ(a.noPolling, 1);
    EXPECT_EQ(a.clientId, 0);
    EXPECT_EQ(a.nextCallTime, 0xFFFF);
    EXPECT_EQ(a.lastCommTime, 0xFFFF);
    EXPECT_EQ(list[1]->fixedCallTime, 0xFFFF);
    EXPECT_EQ(list[1]->noPolling, 0);
}

TEST(MobileFile, DamageKeepsTheUnitsReadBefore)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t units;
    };
    // Starts after the 2-byte count and stops before the known-class tag, so it holds the class
    // record and the whole first unit. Its first 13 bytes are that record: 6 bytes of header and
    // the 7 letters of "CMobile".
    const std::string firstUnit = kTwoUnits.substr(2, kTwoUnits.find(Bytes({0x01, 0x80})) - 2);
    // A count word of 0xFFFF announces a 32-bit count, here 0x7FFFFFFF, and nothing is kept
    // although a unit follows. String lengths widen likewise: 0xFF, then 0xFFFF, then four bytes.
    // Tag 0 is a null entry. Tag 2 refers back to the object already read, since the class took
    // index 1 and the unit index 2; it adds no second entry.
    const Case cases[] = {
        {"Empty", "", 0},
        {"CutInTheSecondUnit", kTwoUnits.substr(0, kTwoUnits.size() - 3), 1},
        {"CountBeyondTheBytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + firstUnit, 0},
        {"CountAboveTheUnits", Bytes({0x03, 0x00}) + kTwoUnits.substr(2), 2},
        {"NullEntrySkipped", Bytes({0x02, 0x00, 0x00, 0x00}) + firstUnit, 1},
        {"SecondReferenceSkipped", Bytes({0x02, 0x00}) + firstUnit + Bytes({0x02, 0x00}), 1},
        {"UnknownClass", Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CMobilX" + firstUnit.substr(13), 0},
        {"OtherRegisteredClass", Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CObList" + Bytes({0, 0}), 0},
        {"NameLongerThanTheFile", Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CMobile" +
                                      Bytes({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomic(folder.File("Mobile.dat"), c.bytes));
        CMobileList list;
        // The result is ignored here; the number of units kept decides.
        LoadMobileFile(folder.File("Mobile.dat"), list);
        EXPECT_EQ(list.size(), c.units);
    }
}

struct NullPublisher : ItemPublisher {
    void Publish(const std::string&) override {}
};

TEST(MobileFile, DriverListLivesInTheSystemsOwnFolder)
{
    TempFolder folder;
    ScopedEnv windows("PLENNA_WINDOWS_DIR", folder.Path());
    NullPublisher publisher;
    DriverHooks hooks;
    {
        // The first core ends with this block, so the one created later has to get its units from
        // disk.
        CGpsDriverCore core(publisher, hooks);
        core.list = TwoUnits();
        ASSERT_TRUE(core.SaveMobileList()) << "the folder is made";
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder.File("ORVANE/Mobile.dat"), &bytes));
    EXPECT_EQ(bytes, kTwoUnits);
    CGpsDriverCore core(publisher, hooks);
    // A leftover unit that loading must replace: appending would give three, not two.
    core.list.push_back(std::make_unique<CMobile>());
    EXPECT_FALSE(core.LoadMobileList().damaged);
    ASSERT_EQ(core.list.size(), 2u);
    EXPECT_EQ(core.list[1]->name, "B");
}

// A file that does not read to its end is moved aside before anything can
// write over it; the units read before the damage stay and are saved anew.
TEST(MobileFile, DamagedListIsSetAside)
{
    TempFolder folder;
    ScopedEnv windows("PLENNA_WINDOWS_DIR", folder.Path());
    NullPublisher publisher;
    DriverHooks hooks;
    const std::string path = folder.File("ORVANE/Mobile.dat");
    std::filesystem::create_directories(folder.File("ORVANE"));
    // Three bytes short, the second unit ends inside its 4-byte flags word, while the first is
    // whole.
    const std::string cut = kTwoUnits.substr(0, kTwoUnits.size() - 3);
    // The first round's .bad file is left in place, so the second round has to move the damaged
    // file to .bad2 and not over it.
    for (const char* aside : {".bad", ".bad2"}) {
        SCOPED_TRACE(aside);
        ASSERT_TRUE(WriteFileAtomic(path, cut));
        CGpsDriverCore core(publisher, hooks);
        const CGpsDriverCore::LoadResult loaded = core.LoadMobileList();
        EXPECT_TRUE(loaded.damaged);
        EXPECT_EQ(loaded.setAside, path + aside);
        EXPECT_EQ(core.list.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(path));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path + aside, &bytes));
        EXPECT_EQ(bytes, cut);
        // Writes the one surviving unit to the now free path; the file then loads without error.
        ASSERT_TRUE(core.SaveMobileList());
        CMobileList saved;
        EXPECT_TRUE(LoadMobileFile(path, saved));
        EXPECT_EQ(saved.size(), 1u);
    }
    // A missing file is no damage.
    std::filesystem::remove(path);
    CGpsDriverCore core(publisher, hooks);
    EXPECT_FALSE(core.LoadMobileList().damaged);
}

}  // namespace
