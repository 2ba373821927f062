#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/persist/archive.h"

class CIconObj;

// The old custom-information file (".dbx"), only read: a 128-byte header,
// then 512-byte records, each followed by its extra blocks of the header's
// record unit. Integers little-endian; every count and length is checked
// against the bytes left, damage raises CArchiveException. The two record
// classes carry schema 0 but are not in the class registry: no archive can
// create them by name.

// The header: magic ("IP", 2, 0; not tested), record unit, record count,
// reserved values.
class CPastHeader : public CObject {
    DECLARE_DYNAMIC(CPastHeader)

public:
    void Serialize(CArchive& ar) override;  // loading only

    uint8_t m_magic[4] = {'I', 'P', 2, 0};
    uint16_t m_recordUnit = 512;
    uint32_t m_recordCount = 0;
    uint16_t m_reserved1 = 0;
    uint16_t m_reserved2 = 0;
};

// One record: the fields the conversion takes (texts CP932, as far as their NUL).
class CPastData : public CObject {
    DECLARE_DYNAMIC(CPastData)

public:
    static constexpr size_t kRecordSize = 512;

    CPastData() = default;
    explicit CPastData(unsigned recordUnit) : m_recordUnit(recordUnit) {}
    void Serialize(CArchive& ar) override;  // loading only, the extra blocks included

    unsigned m_recordUnit = 512;
    std::string m_faceName;
    int16_t m_pointSize = 0;
    uint32_t m_textColor = 0;
    int32_t m_longitude = 0;  // 1/10 arc-second
    int32_t m_latitude = 0;
    std::string m_name;
    std::string m_text;       // may hold CR LF
    std::string m_shortText;
    std::string m_picture;
    uint16_t m_extraBlocks = 0;
    std::string m_extra;      // the extra blocks, skipped
};

// A whole old file and the group its icons go to.
class CPastFile {
public:
    // The file read whole; false when it cannot be read. Damage raises
    // CArchiveException and keeps nothing. On success the file's title
    // (name without folder and extension) is a group of theGroupTable
    // (level 1, all flags) and the group of the file's icons.
    bool Load(const std::string& path);
    // The records of bytes (the group taken from title, CP932).
    void LoadBytes(const std::string& bytes, const std::string& title);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // A new icon of record i, or null outside the records.
    CIconObj* CreateIconObj(int i) const;

    int m_group = 0;
    CPastHeader m_header;
    std::vector<std::unique_ptr<CPastData>> m_records;
};
