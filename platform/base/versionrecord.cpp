/*
 * Finds the version record inside an ELF executable's bytes and answers text queries on it. The
 * file is mapped, its section table is read, the section is found by name and its bytes are
 * checked and converted into a VersionRecord. Offsets and sizes taken from the file are checked
 * against its length before they are followed. QueryValue then works on the converted record
 * alone.
 */
#include "platform/base/versionrecord.h"

#include <cstring>
#include <vector>

#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace {

// Indexed by VersionText, so the order must be that of the enumeration and of the record's text
// fields.
const char* const kTextNames[kVersionTextCount] = {
    "Comments",     "CompanyName",      "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright",   "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",      "ProductVersion",  "SpecialBuild",
};

// Bounded reads of the file's bytes in the ELF file's byte order.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Written as a subtraction because offset + length could wrap round for values read from a
    // damaged file.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // Does no bounds check of its own: the caller must have passed the range to Has first.
    uint64_t Get(uint64_t offset, int width, bool bigEndian) const
    {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
            v |= static_cast<uint64_t>(data_[offset + i]) << shift;
        }
        return v;
    }
    const uint8_t* At(uint64_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    size_t size_;
};

struct SectionHeader {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

// The ELF type of a section that takes up no bytes in the file, so its offset and size must not be
// used to read.
constexpr uint32_t kShtNobits = 8;
// The ELF header's mark that the name table's index did not fit its 16 bits and is in entry 0's
// link field.
constexpr uint64_t kShnXindex = 0xFFFF;

// The section table of an ELF file, every entry inside the file.
bool ReadSections(const Bytes& b, std::vector<SectionHeader>* sections, uint64_t* nameIndex)
{
    if (!b.Has(0, 16))
        return false;
    const uint8_t* id = b.At(0);
    if (id[0] != 0x7F || id[1] != 'E' || id[2] != 'L' || id[3] != 'F')
        return false;
    // The fifth byte gives the class, 1 for 32-bit and 2 for 64-bit, and the sixth the byte order,
    // 1 for little-endian and 2 for big-endian. The field offsets and widths below depend on both.
    const bool is64 = id[4] == 2;
    if (id[4] != 1 && id[4] != 2)
        return false;
    if (id[5] != 1 && id[5] != 2)
        return false;
    const bool be = id[5] == 2;
    const uint64_t headerSize = is64 ? 64 : 52;
    if (!b.Has(0, headerSize))
        return false;
    const uint64_t shoff = is64 ? b.Get(0x28, 8, be) : b.Get(0x20, 4, be);
    const uint64_t entSize = b.Get(is64 ? 0x3A : 0x2E, 2, be);
    uint64_t count = b.Get(is64 ? 0x3C : 0x30, 2, be);
    uint64_t strIndex = b.Get(is64 ? 0x3E : 0x32, 2, be);
    const uint64_t minEnt = is64 ? 64 : 40;
    // Entries may be larger than the fields read here but not smaller, so this check also covers
    // the read of entry 0.
    if (shoff == 0 || entSize < minEnt || !b.Has(shoff, entSize))
        return false;
    auto read = [&](uint64_t at) {
        SectionHeader h;
        h.name = static_cast<uint32_t>(b.Get(at, 4, be));
        h.type = static_cast<uint32_t>(b.Get(at + 4, 4, be));
        h.offset = is64 ? b.Get(at + 24, 8, be) : b.Get(at + 16, 4, be);
        h.size = is64 ? b.Get(at + 32, 8, be) : b.Get(at + 20, 4, be);
        h.link = static_cast<uint32_t>(is64 ? b.Get(at + 40, 4, be) : b.Get(at + 24, 4, be));
        return h;
    };
    // Many sections: the count and the name table's index live in entry 0.
    const SectionHeader first = read(shoff);
    if (count == 0)
        count = first.size;
    if (strIndex == kShnXindex)
        strIndex = first.link;
    // The division keeps count * entSize from overflowing. The range check then limits count by
    // the file's length, so a false count cannot cause a huge reserve below.
    if (count == 0 || count > (UINT64_MAX / entSize) || !b.Has(shoff, count * entSize))
        return false;
    sections->clear();
    sections->reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        sections->push_back(read(shoff + i * entSize));
    *nameIndex = strIndex;
    return true;
}

std::string TextField(const char* field)
{
    size_t n = strnlen(field, kVersionTextSize);
    if (n == kVersionTextSize)
        return {};  // unterminated: damaged
    return Utf8ToCp932(std::string_view(field, n));
}

bool ParseRecord(const uint8_t* p, uint64_t size, VersionRecord* record)
{
    if (size < sizeof(VersionRecordImage))
        return false;
    if (std::memcmp(p, kVersionRecordMagic, sizeof kVersionRecordMagic) != 0)
        return false;
    // Put together byte by byte, so the result does not depend on the host's byte order; the
    // record is little-endian whatever the ELF file's order is.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); };
    // The top byte is widened before its shift, since a shift by 24 could reach the sign bit of an
    // int.
    uint32_t stated = static_cast<uint32_t>(p[8] | (p[9] << 8) | (p[10] << 16) | (static_cast<uint32_t>(p[11]) << 24));
    // The section may be longer than the record, but the stated size must match exactly: 32 + 12 *
    // 128 = 1568 bytes.
    if (stated != sizeof(VersionRecordImage))
        return false;
    VersionRecordImage image;
    // Copied out because p need not be aligned for the structure.
    std::memcpy(&image, p, sizeof image);
    for (size_t i = 0; i < kVersionTextCount; ++i)
        if (strnlen(image.text[i], kVersionTextSize) == kVersionTextSize)
            return false;
    // Filled apart from the result, so a refused record leaves the caller's *record untouched.
    VersionRecord r;
    r.language = u16(offsetof(VersionRecordImage, language));
    r.codePage = u16(offsetof(VersionRecordImage, codePage));
    for (int i = 0; i < 4; ++i) {
        r.fileVersion[i] = u16(offsetof(VersionRecordImage, fileVersion) + 2 * i);
        r.productVersion[i] = u16(offsetof(VersionRecordImage, productVersion) + 2 * i);
    }
    for (size_t i = 0; i < kVersionTextCount; ++i)
        r.texts[i] = TextField(image.text[i]);
    *record = std::move(r);
    return true;
}

bool ParseHex8(std::string_view text, uint32_t* value)
{
    if (text.size() != 8)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace

const char* VersionTextName(int index)
{
    if (index < 0 || index >= kVersionTextCount)
        return "";
    return kTextNames[index];
}

bool VersionRecord::QueryValue(std::string_view subBlock, std::string* value) const
{
    std::vector<std::string> parts = SplitStoredPath(subBlock);
    if (parts.size() == 2 && MbcsEqualNoCase(parts[0], "VarFileInfo") && MbcsEqualNoCase(parts[1], "Translation")) {
        // Language 0x0411 with code page 0x03A4 gives the bytes 11 04 A4 03.
        value->assign({static_cast<char>(language & 0xFF), static_cast<char>(language >> 8),
                       static_cast<char>(codePage & 0xFF), static_cast<char>(codePage >> 8)});
        return true;
    }
    if (parts.size() != 3 || !MbcsEqualNoCase(parts[0], "StringFileInfo"))
        return false;
    uint32_t table = 0;
    // The language is the upper half of the number: 0x0411 and 0x03A4 are asked for as "041103A4".
    // Another language or code page fails, with no fallback to the one held.
    if (!ParseHex8(parts[1], &table) || table != ((static_cast<uint32_t>(language) << 16) | codePage))
        return false;
    for (int i = 0; i < kVersionTextCount; ++i) {
        if (MbcsEqualNoCase(parts[2], kTextNames[i])) {
            if (texts[i].empty())
                return false;
            *value = texts[i];
            return true;
        }
    }
    return false;
}

bool ParseVersionRecord(const uint8_t* data, size_t size, VersionRecord* record)
{
    Bytes b(data, size);
    std::vector<SectionHeader> sections;
    uint64_t nameIndex = 0;
    if (!ReadSections(b, &sections, &nameIndex) || nameIndex >= sections.size())
        return false;
    const SectionHeader& names = sections[static_cast<size_t>(nameIndex)];
    if (names.type == kShtNobits || !b.Has(names.offset, names.size))
        return false;
    // Comparing the NUL as well keeps a longer name that merely starts the same from matching.
    const size_t wanted = sizeof kVersionSectionName;  // with its NUL
    for (const SectionHeader& s : sections) {
        // The first test must come before the subtraction, which would wrap round for a name
        // offset beyond the table.
        if (s.name >= names.size || names.size - s.name < wanted)
            continue;
        if (std::memcmp(b.At(names.offset + s.name), kVersionSectionName, wanted) != 0)
            continue;
        // The first section of that name decides; if it is unusable, no later one is tried.
        if (s.type == kShtNobits || !b.Has(s.offset, s.size))
            return false;
        return ParseRecord(b.At(s.offset), s.size, record);
    }
    return false;
}

bool ReadVersionRecord(const std::string& nativePath, VersionRecord* record)
{
    MappedFile file;
    if (!file.Open(nativePath))
        return false;
    // The record gets its own copies of the texts, so nothing in it points into file after the
    // return.
    return ParseVersionRecord(file.Data(), file.Size(), record);
}
