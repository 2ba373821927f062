// The old custom-information file, built by a writer of its layout here.
#include <gtest/gtest.h>

#include <cstring>

#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/dbxfile.h"
#include "platform/base/files.h"
#include "tests/mapdoc/customfixture.h"
#include "tests/support/tempfolder.h"

namespace {

using customfixture::CustomInfoTest;

// Writes the low bytes of v at offset at, least significant first, and overwrites what is there
// without growing the string. The record count 3 in two bytes becomes 03 00; bits above the given
// width are dropped, so the caller picks a width that holds the value.
void Put(std::string& b, size_t at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Copies the bytes without a terminator. A shorter text still ends in NUL because the record is
// zero-filled beforehand, while a text as long as its field runs straight into what follows.
void PutText(std::string& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }

struct PastRecord {
    int32_t lon, lat;  // 1/10 arc-second
    std::string name, text, shortText, picture;
    uint16_t extraBlocks = 0;
};

// The header (record unit, count) and each record with its extra blocks.
std::string PastFile(const std::vector<PastRecord>& records, uint16_t unit = 512, int countDelta = 0)
{
    std::string header(128, '\0');
    PutText(header, 0, std::string("IP\x02\x00", 4));
    Put(header, 4, unit, 2);
    // countDelta makes the header's promise differ from the records that follow: three records
    // with a delta of 1 store the count 4.
    Put(header, 6, records.size() + countDelta, 2);
    std::string file = header;
    for (const PastRecord& r : records) {
        std::string b(512, '\0');
        Put(b, 2, r.extraBlocks, 2);
        Put(b, 4, 0x0301, 2);
        Put(b, 8 + 8, 400, 2);      // weight
        Put(b, 8 + 13, 0x80, 1);    // character set
        Put(b, 8 + 14, 4, 1);       // output precision
        PutText(b, 8 + 18, CP932("ＭＳ ゴシック"));
        Put(b, 58, 10, 2);
        Put(b, 60, 0x00FF00, 4);
        Put(b, 64, static_cast<uint32_t>(r.lon), 4);
        Put(b, 68, static_cast<uint32_t>(r.lat), 4);
        Put(b, 72, 0xFFFF, 2);
        PutText(b, 74, r.name);
        PutText(b, 107, r.text);
        PutText(b, 369, r.shortText);
        PutText(b, 407, r.picture);
        // The extra blocks are filled with 0x5A instead of zeros, so a reader that fails to skip
        // them meets garbage where the next record should be. Two blocks of unit 512 add 1024
        // bytes; a unit of 0 adds none.
        file += b + std::string(size_t{r.extraBlocks} * unit, '\x5A');
    }
    return file;
}

// The second record carries extra blocks, so the third is read correctly only if they are skipped.
// The third record's 33-byte name runs from offset 74 up to 107, where its text begins.
const std::vector<PastRecord> kRecords = {
    {5031302, 1284050, "one", "line1\r\nline2", "short", "C:\\p.bmp", 0},
    {5031402, 1284150, "two", "", "", "", 2},
    {5031502, 1284250, std::string(33, 'n'), std::string(257, 't'), "", "", 0},  // no NUL: bounded by the field
};

TEST_F(CustomInfoTest, PastRecordsBecomeIcons)
{
    CPastFile file;
    file.LoadBytes(PastFile(kRecords), "old");
    ASSERT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.CreateIconObj(3), nullptr);
    EXPECT_EQ(file.CreateIconObj(-1), nullptr);
    std::unique_ptr<CIconObj> icon(file.CreateIconObj(0));
    ASSERT_NE(icon, nullptr);
    // File positions are tenths of an arc-second and map positions are hundredths, hence the
    // factor ten: 5031302 becomes 50313020. A fixed shift of +50 and -80 follows.
    EXPECT_EQ(icon->m_centre, (CPoint{50313020 + 50, 12840500 - 80}));
    EXPECT_EQ(icon->m_iconIndex, 0);
    EXPECT_FALSE(icon->m_hIcon.IsNull());
    EXPECT_EQ(icon->m_fontFace, CP932("ＭＳ ゴシック"));
    // The file's size 10 is held as tenths, giving 100.
    EXPECT_EQ(icon->m_fontSize, 100);
    EXPECT_EQ(icon->m_textColor, 0x00FF00u);
    // An object's group number is one less than its index in the group table, so one is added for
    // the lookup.
    EXPECT_EQ(theGroupTable.GetName(icon->m_group + 1), "old");
    EXPECT_EQ(icon->m_name, "one");
    EXPECT_EQ(icon->m_text, "short");
    EXPECT_EQ(icon->m_note, "line1\r\nline2");
    EXPECT_EQ(icon->m_imagePath, "C:\\p.bmp");
    EXPECT_EQ(icon->m_relatedFile, "");
    EXPECT_EQ(icon->m_flags & 0x01, 0);
    EXPECT_EQ(icon->m_reservedD, 15);
    std::unique_ptr<CIconObj> third(file.CreateIconObj(2));
    EXPECT_EQ(third->m_name, std::string(33, 'n'));
    EXPECT_EQ(third->m_note, std::string(257, 't'));
}

TEST_F(CustomInfoTest, PastImportTwiceChangesNothing)
{
    TempFolder folder;
    const std::string path = folder.File(Cp932ToUtf8(CP932("旧情報")) + ".DBX");
    ASSERT_TRUE(WriteFileAtomic(path, PastFile(kRecords)));
    // The second round imports the same file into lists that already hold its records. It still
    // reports three merged, but neither the objects nor the groups grow.
    for (int round = 0; round < 2; ++round) {
        const ImportResult result = ImportCustomInfoFile(path);
        EXPECT_EQ(result.status, ImportStatus::Done);
        EXPECT_EQ(result.merged, 3);
        EXPECT_EQ(theCustomInfoList.GetCount(), 3) << round;
        EXPECT_EQ(theGroupTable.GetCount(), 3);
    }
    EXPECT_EQ(theGroupTable.GetName(2), CP932("旧情報")) << "the file's title";
    // The first record's place with the shift worked in: 50313020 + 50 and 12840500 - 80.
    EXPECT_EQ(CountAt({50313070, 12840420}, "one"), 1);
}

TEST_F(CustomInfoTest, DamagedPastFileKeepsNothing)
{
    // Each case ends before what its header or record promises. In the last, three blocks of 65535
    // bytes come to 196605, more than 16 bits hold, and just one of them is present.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short header", std::string(127, '\0')},
        {"more records promised", PastFile(kRecords, 512, 1)},
        {"a record cut", PastFile(kRecords).substr(0, 128 + 512 + 100)},
        {"extra blocks missing", PastFile(kRecords).substr(0, 128 + 512 * 2 + 100)},
        {"a large unit", PastFile({{1, 1, "a", "", "", "", 3}}, 0xFFFF).substr(0, 128 + 512 + 0xFFFF)},
    };
    for (const Case& c : cases) {
        CPastFile file;
        EXPECT_THROW(file.LoadBytes(c.bytes, "bad"), CArchiveException) << c.name;
        // A failed load leaves no records from before the damage, and no group under the file's
        // title.
        EXPECT_EQ(file.GetCount(), 0) << c.name;
        EXPECT_EQ(theGroupTable.FindName("bad"), -1) << c.name;
    }
    CPastFile zeroUnit;
    zeroUnit.LoadBytes(PastFile({{1, 1, "a", "", "", "", 9}}, 0), "zero");
    EXPECT_EQ(zeroUnit.GetCount(), 1) << "extra blocks of a zero unit take no bytes";
}

}  // namespace

namespace {

TEST(PastFileClasses, NoArchiveCreatesThemByName)
{
    // The classes cannot be looked up by name at run time, yet RUNTIME_CLASS still reaches them
    // directly.
    EXPECT_EQ(CRuntimeClass::FromName("CPastData"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CPastHeader"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CPastData)->m_wSchema, 0);
}

}  // namespace
