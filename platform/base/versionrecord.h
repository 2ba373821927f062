#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The version resource of a program: a fixed-layout record in the ELF
// section ".plenna_version" of its executable, written at build time
// (cmake: plenna_version_record) and read from the file without running it.

constexpr char kVersionSectionName[] = ".plenna_version";
constexpr char kVersionRecordMagic[8] = {'P', 'L', 'N', 'V', 'E', 'R', 'S', '1'};

// The string names of the record, in the order of its text fields.
enum VersionText {
    kVerComments,
    kVerCompanyName,
    kVerFileDescription,
    kVerFileVersion,
    kVerInternalName,
    kVerLegalCopyright,
    kVerLegalTrademarks,
    kVerOriginalFilename,
    kVerPrivateBuild,
    kVerProductName,
    kVerProductVersion,
    kVerSpecialBuild,
    kVersionTextCount
};
constexpr size_t kVersionTextSize = 128;

// The section's bytes, little-endian. Texts are UTF-8, NUL-terminated within
// their field; an empty field is a value the record does not hold.
struct VersionRecordImage {
    char magic[8];
    uint32_t size;  // sizeof(VersionRecordImage)
    uint16_t language;
    uint16_t codePage;
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    char text[kVersionTextCount][kVersionTextSize];
};
static_assert(sizeof(VersionRecordImage) == 32 + kVersionTextCount * kVersionTextSize);

// A record as read from a file; texts in CP932.
struct VersionRecord {
    uint16_t language = 0;
    uint16_t codePage = 0;
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    std::array<std::string, kVersionTextCount> texts;

    // As the version library's query of a block: "\VarFileInfo\Translation"
    // gives four bytes (language, code page, little-endian);
    // "\StringFileInfo\LLLLCCCC\Name" (hex, any case) the text of Name for that
    // language and code page. False for anything the record does not hold.
    bool QueryValue(std::string_view subBlock, std::string* value) const;
};

// The name of a text field ("InternalName"), or "" outside the range.
const char* VersionTextName(int index);

// Reads the record of an executable file. False when the file cannot be read,
// is not an ELF file, has no record or a damaged one.
bool ReadVersionRecord(const std::string& nativePath, VersionRecord* record);
// The same from a file's bytes.
bool ParseVersionRecord(const uint8_t* data, size_t size, VersionRecord* record);
