/*
 * Tests reading a version record out of a section of an ELF file. RecordBytes builds the record,
 * ElfBytes wraps it in a minimal file, and ParseVersionRecord or ReadVersionRecord must get the
 * same values back. Offsets are written by hand, so the builders and the damage cases have to
 * agree on one layout. The tests cover the ELF forms, queries with Windows-style version paths, a
 * list of damaged files, and reading from disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/versionrecord.h"
#include "platform/text/cp932.h"
#include "tests/support/tempfolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low width bytes of v at offset at, growing the buffer when it is too short. Lowest
// byte first unless be is set: 0x0411 in two bytes becomes 11 04, or 04 11 with be, where the
// first shift is 8 * (2 - 1 - 0) = 8.
void Put(Bytes& b, size_t at, uint64_t v, int width, bool be = false)
{
    if (b.size() < at + width)
        b.resize(at + width);
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (be ? 8 * (width - 1 - i) : 8 * i));
}

// The record's bytes, field by field: magic, size 1568, language, code page,
// two versions of four u16, then twelve 128-byte text fields.
Bytes RecordBytes(const std::string& internalName, const std::string& specialBuild)
{
    // 32 bytes of fixed fields plus 12 * 128 of text make 1568. The zero fill ends each text and
    // leaves the fields not written below empty.
    Bytes r(1568, 0);
    const char magic[] = "PLNVERS1";
    for (int i = 0; i < 8; ++i)
        r[i] = static_cast<uint8_t>(magic[i]);
    // No byte order is passed on: the record is little-endian even inside a file with a big-endian
    // header.
    Put(r, 8, 1568, 4);
    Put(r, 12, 0x0411, 2);
    // 0x03A4 is 932, the code page the tests expect back.
    Put(r, 14, 0x03A4, 2);
    Put(r, 16, 1, 2);
    Put(r, 18, 2, 2);
    Put(r, 20, 5, 2);
    Put(r, 22, 0, 2);
    // Field n starts at 32 + 128 * n, so field 4 starts at 544. A text may have at most 127 bytes,
    // or it loses its closing zero.
    auto text = [&](int field, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            r[32 + 128 * field + i] = static_cast<uint8_t>(s[i]);
    };
    text(2, "地図 ドライバ");  // FileDescription, UTF-8 in the record
    text(4, internalName);   // InternalName
    text(11, specialBuild);  // SpecialBuild
    return r;
}

// What the tests vary about the file around the record; the defaults describe a valid 64-bit
// little-endian one.
struct ElfLayout {
    bool is64 = true;
    bool bigEndian = false;
    std::string sectionName = ".plenna_version";
    uint32_t sectionType = 1;  // PROGBITS
};

// A minimal ELF file: header, the record, the section-name table, then the
// section table (null, .shstrtab, the record's section).
Bytes ElfBytes(const Bytes& record, const ElfLayout& l = {})
{
    const bool be = l.bigEndian;
    const size_t header = l.is64 ? 64 : 52;
    const size_t entSize = l.is64 ? 64 : 40;
    // The length 11 is needed because the literal contains zeros. It puts ".shstrtab" at offset 1
    // and the record's section name at 11, the name offsets given to the section entries at the
    // end.
    std::string names = std::string("\0.shstrtab\0", 11) + l.sectionName + '\0';
    Bytes b(header, 0);
    b[0] = 0x7F;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = l.is64 ? 2 : 1;
    b[5] = be ? 2 : 1;
    b[6] = 1;
    // The record follows the header directly, so it starts at 64 in a 64-bit file; the damage
    // cases below count on that.
    const size_t recordAt = header;
    b.insert(b.end(), record.begin(), record.end());
    const size_t namesAt = b.size();
    b.insert(b.end(), names.begin(), names.end());
    // Pads so that the section table starts at a multiple of 8.
    while (b.size() % 8)
        b.push_back(0);
    const size_t shoff = b.size();
    // Zero-filled, which already makes entry 0 the null section.
    b.resize(shoff + 3 * entSize, 0);
    if (l.is64) {
        // Offset of the section table, size of an entry, number of entries, and the index of the
        // name table. The 32-bit branch writes the same four at its own offsets.
        Put(b, 0x28, shoff, 8, be);
        Put(b, 0x3A, entSize, 2, be);
        Put(b, 0x3C, 3, 2, be);
        Put(b, 0x3E, 1, 2, be);
    } else {
        Put(b, 0x20, shoff, 4, be);
        Put(b, 0x2E, entSize, 2, be);
        Put(b, 0x30, 3, 2, be);
        Put(b, 0x32, 1, 2, be);
    }
    // Fills in only name, type, offset and size; the rest of the entry stays zero. Offset and size
    // sit at 24 and 32 in a 64-bit entry and at 16 and 20 in a 32-bit one.
    auto section = [&](int i, uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
        size_t at = shoff + i * entSize;
        Put(b, at, name, 4, be);
        Put(b, at + 4, type, 4, be);
        if (l.is64) {
            Put(b, at + 24, offset, 8, be);
            Put(b, at + 32, size, 8, be);
        } else {
            Put(b, at + 16, offset, 4, be);
            Put(b, at + 20, size, 4, be);
        }
    };
    section(1, 1, 3, namesAt, names.size());
    section(2, 11, l.sectionType, recordAt, record.size());
    return b;
}

bool Parse(const Bytes& b, VersionRecord* r) { return ParseVersionRecord(b.data(), b.size(), r); }

TEST(VersionRecord, ReadsTheRecordOfEachElfForm)
{
    // In the big-endian case only the ELF structures change order, so the record's numbers must
    // still come out the same.
    struct Case {
        const char* name;
        ElfLayout layout;
    } cases[] = {
        {"elf64 little-endian", {true, false}},
        {"elf32 little-endian", {false, false}},
        {"elf64 big-endian header", {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionRecord r;
        ASSERT_TRUE(Parse(ElfBytes(RecordBytes("SABREL", "HALVERIN"), c.layout), &r));
        EXPECT_EQ(r.language, 0x0411);
        EXPECT_EQ(r.codePage, 932);
        EXPECT_EQ(r.fileVersion[0], 1);
        EXPECT_EQ(r.fileVersion[2], 5);
        EXPECT_EQ(r.texts[kVerInternalName], "SABREL");
        EXPECT_EQ(r.texts[kVerSpecialBuild], "HALVERIN");
        // The text is UTF-8 in the record but comes out as CP932.
        EXPECT_EQ(r.texts[kVerFileDescription], CP932("地図 ドライバ"));
        EXPECT_EQ(r.texts[kVerCompanyName], "");
    }
}

TEST(VersionRecord, QueriesAsTheVersionLibrary)
{
    VersionRecord r;
    ASSERT_TRUE(Parse(ElfBytes(RecordBytes("SABREL", "")), &r));
    std::string v;
    ASSERT_TRUE(r.QueryValue("\\VarFileInfo\\Translation", &v));
    // Language, then code page, each low byte first: 0x0411 gives 11 04 and 0x03A4 gives A4 03.
    // The length is given because these are raw bytes, not text.
    EXPECT_EQ(v, std::string("\x11\x04\xA4\x03", 4));
    // The middle part of a query is language and code page in hex, 0411 and 03A4 together. It has
    // to be complete and match the record; letter case does not matter in any part.
    struct Case {
        const char* query;
        bool found;
        const char* value;
    } cases[] = {
        {"\\StringFileInfo\\041103A4\\InternalName", true, "SABREL"},
        {"\\stringfileinfo\\041103a4\\internalname", true, "SABREL"},
        {"\\StringFileInfo\\040904B0\\InternalName", false, ""},  // another language
        {"\\StringFileInfo\\041103A4\\SpecialBuild", false, ""},  // empty field: not held
        {"\\StringFileInfo\\041103A4\\NoSuchName", false, ""},
        {"\\StringFileInfo\\0411\\InternalName", false, ""},
        {"\\VarFileInfo", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string value;
        EXPECT_EQ(r.QueryValue(c.query, &value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(VersionRecord, RefusesDamagedFilesWithoutReadingPastThem)
{
    const Bytes good = ElfBytes(RecordBytes("SABREL", "HALVERIN"));
    // The section table is the last thing in the file, three entries of 64 bytes. The record's
    // entry is thus at shoff + 2 * 64, with its offset field at +24 and its size field at +32.
    const size_t shoff = good.size() - 3 * 64;
    // Each case spoils one thing in an otherwise good file. A count of 0xFFFE would need 65534 *
    // 64 = 4194176 bytes of table. The unterminated text fills all 128 bytes of field 4, leaving
    // no closing zero. ".plenna_versio" shows that names must match in full, and section type 8 is
    // NOBITS, which has no bytes in the file.
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    } cases[] = {
        {"empty", [] { return Bytes(); }},
        {"not elf", [&] { Bytes b = good; b[1] = 'X'; return b; }},
        {"header cut", [&] { return Bytes(good.begin(), good.begin() + 40); }},
        {"section table cut", [&] { return Bytes(good.begin(), good.end() - 10); }},
        {"section table beyond the file", [&] { Bytes b = good; Put(b, 0x28, 1u << 30, 8); return b; }},
        {"huge section count", [&] { Bytes b = good; Put(b, 0x3C, 0xFFFE, 2); return b; }},
        {"name table index beyond the table", [&] { Bytes b = good; Put(b, 0x3E, 7, 2); return b; }},
        {"record offset beyond the file", [&] { Bytes b = good; Put(b, shoff + 2 * 64 + 24, 1u << 31, 8); return b; }},
        {"record size beyond the file", [&] { Bytes b = good; Put(b, shoff + 2 * 64 + 32, 1u << 20, 8); return b; }},
        {"record section too small", [&] { Bytes b = good; Put(b, shoff + 2 * 64 + 32, 100, 8); return b; }},
        {"name offset beyond the name table", [&] { Bytes b = good; Put(b, shoff + 2 * 64, 5000, 4); return b; }},
        {"wrong magic", [&] { Bytes b = good; b[64 + 7] = '2'; return b; }},
        {"wrong stated size", [&] { Bytes b = good; Put(b, 64 + 8, 1500, 4); return b; }},
        {"unterminated text", [&] { Bytes b = good; for (int i = 0; i < 128; ++i) b[64 + 32 + 128 * 4 + i] = 'A'; return b; }},
        {"no such section", [] { ElfLayout l; l.sectionName = ".plenna_versio"; return ElfBytes(RecordBytes("S", ""), l); }},
        {"section without bytes", [] { ElfLayout l; l.sectionType = 8; return ElfBytes(RecordBytes("S", ""), l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.make();
        // An exact-size heap copy, so that a read past the end is caught.
        auto* copy = new uint8_t[b.size()];
        std::copy(b.begin(), b.end(), copy);
        VersionRecord r;
        // A value set beforehand shows that a failed parse leaves the caller's record alone, so
        // the checks must be finished before anything is stored.
        r.texts[kVerInternalName] = "kept";
        EXPECT_FALSE(ParseVersionRecord(copy, b.size(), &r));
        EXPECT_EQ(r.texts[kVerInternalName], "kept");
        delete[] copy;
    }
}

TEST(VersionRecord, ReadsFromAFileAndFailsForMissingOnes)
{
    TempFolder dir;
    const Bytes b = ElfBytes(RecordBytes("SABREL", ""));
    // Built from iterators, because the bytes contain zeros that would end a C string early.
    ASSERT_TRUE(WriteFileAtomic(dir.File("Sabrel"), std::string(b.begin(), b.end())));
    VersionRecord r;
    ASSERT_TRUE(ReadVersionRecord(dir.File("Sabrel"), &r));
    EXPECT_EQ(r.texts[kVerInternalName], "SABREL");
    EXPECT_FALSE(ReadVersionRecord(dir.File("Quorel"), &r));
    // The path exists but is a folder, which must fail like a missing file.
    EXPECT_FALSE(ReadVersionRecord(dir.Path(), &r));
}

}  // namespace
