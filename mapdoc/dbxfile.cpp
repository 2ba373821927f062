/*
 * Reads the old record file and turns its records into icons. LoadBytes runs one archive over the
 * bytes: the header first, whose record unit and count govern the rest, then each record with its
 * extra blocks, so every read has to consume exactly its share. The members are replaced and the
 * group is made only after all records have been read. CreateIconObj then builds icons one at a
 * time from the kept records.
 */
#include "mapdoc/dbxfile.h"

#include <algorithm>
#include <cstring>

#include "mapdoc/iconobj.h"
#include "mapdoc/tables/group.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"

PLENNA_IMPLEMENT_RUNTIMECLASS(CPastHeader, CObject, 0, nullptr)
PLENNA_IMPLEMENT_RUNTIMECLASS(CPastData, CObject, 0, nullptr)

namespace {

constexpr size_t kHeaderSize = 128;

uint32_t Le(const std::string& b, size_t at, int size)
{
    uint32_t v = 0;
    // From the high byte down: the bytes 34 12 (hex) give 12, then 1234. The cast to uint8_t keeps
    // a byte of 80 or more from spreading its sign upwards.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// A NUL-terminated text inside a fixed field; a field without NUL ends at its end.
std::string FixedText(const std::string& b, size_t at, size_t size)
{
    const char* begin = b.data() + at;
    const char* end = std::find(begin, begin + size, '\0');
    return std::string(begin, end);
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void CPastHeader::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic);
    // All 128 bytes are read though only the first 12 are used, so that the archive stands at the
    // first record.
    const std::string b = ar.ReadBytes(kHeaderSize);
    std::memcpy(m_magic, b.data(), 4);
    m_recordUnit = static_cast<uint16_t>(Le(b, 4, 2));
    m_recordCount = Le(b, 6, 2);
    m_reserved1 = static_cast<uint16_t>(Le(b, 8, 2));
    m_reserved2 = static_cast<uint16_t>(Le(b, 10, 2));
}

void CPastData::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic);
    const std::string b = ar.ReadBytes(kRecordSize);
    m_extraBlocks = static_cast<uint16_t>(Le(b, 2, 2));
    m_faceName = FixedText(b, 8 + 18, 32);
    m_pointSize = static_cast<int16_t>(Le(b, 58, 2));
    m_textColor = Le(b, 60, 4);
    m_longitude = static_cast<int32_t>(Le(b, 64, 4));
    m_latitude = static_cast<int32_t>(Le(b, 68, 4));
    m_name = FixedText(b, 74, 33);
    m_text = FixedText(b, 107, 257);
    m_shortText = FixedText(b, 369, 33);
    m_picture = FixedText(b, 407, 80);
    // Tested before the read, so that a damaged block count raises the exception first; 2 blocks
    // at unit 512 need 1024 bytes.
    ar.CheckAvailable(m_extraBlocks, m_recordUnit);
    m_extra = ar.ReadBytes(size_t{m_extraBlocks} * m_recordUnit);
}

bool CPastFile::Load(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return false;
    std::string name = path.substr(path.rfind('/') + 1);
    // Cuts at the last dot: places.v2.dbx becomes places.v2, while a bare .dbx stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    LoadBytes(bytes, Utf8ToCp932(name));
    return true;
}

void CPastFile::LoadBytes(const std::string& bytes, const std::string& title)
{
    CArchive ar(CArchive::load, bytes);
    CPastHeader header;
    header.Serialize(ar);
    // Comes before reserve, which would otherwise take a damaged count at its word.
    ar.CheckAvailable(header.m_recordCount, CPastData::kRecordSize);
    std::vector<std::unique_ptr<CPastData>> records;
    records.reserve(header.m_recordCount);
    for (uint32_t i = 0; i < header.m_recordCount; ++i) {
        auto record = std::make_unique<CPastData>(header.m_recordUnit);
        record->Serialize(ar);
        records.push_back(std::move(record));
    }
    // The records are all read by now, so damage met earlier leaves the members and theGroupTable
    // as they were.
    m_header = header;
    m_records = std::move(records);
    const int entry = theGroupTable.AddGroup(title, 1, CGroup::kAll);
    m_group = entry >= CGroup::kStandardEntry ? entry - 1 : 0;
}

CIconObj* CPastFile::CreateIconObj(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    const CPastData& r = *m_records[static_cast<size_t>(i)];
    // From 1/10 to 1/100 arc-second, in 64 bits: a longitude of 300000000 would become 3000000000
    // and is held at INT32_MAX.
    const int32_t x = Clamp32(int64_t{r.m_longitude} * 10), y = Clamp32(int64_t{r.m_latitude} * 10);
    auto* icon = new CIconObj(CRect{x, y, x, y});
    icon->m_centre = {Clamp32(int64_t{x} + 50), Clamp32(int64_t{y} - 80)};
    icon->m_iconIndex = 0;
    icon->ResolveIcon();
    icon->m_fontFace = r.m_faceName;
    icon->m_fontSize = r.m_pointSize * 10;
    icon->m_textColor = r.m_textColor;
    icon->m_reservedA = 0;
    icon->m_group = m_group;
    icon->m_showIcon = icon->m_showTitle = 1;
    icon->m_reservedB = 0;
    icon->m_titleSide = kTitleRight;
    icon->m_reservedC = 0;
    icon->m_reservedD = 15;
    icon->m_kind = kDrawIcon;
    icon->m_name = r.m_name;
    // The names cross over: the short text becomes the icon's text and the long m_text its note.
    icon->m_text = r.m_shortText;
    icon->m_note = r.m_text;
    icon->m_imagePath = r.m_picture;
    return icon;
}
