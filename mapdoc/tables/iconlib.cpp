/*
 * Holds the program's custom icons as an ordered list of records, where an icon's number is its
 * place from 0. Icons enter from a CIcon, a file or the built-in resources, all passing through
 * Add, and leave through Serialize as a count followed by the records.
 */
#include "mapdoc/tables/iconlib.h"

#include <QImage>

#include "mapdoc/tables/icofile.h"

IMPLEMENT_SERIAL(CIconLib, CObject, 0)

CIconLib theIconLib;

// The resources of a static library are registered by hand, at global scope.
static void InitCustomIconResources() { Q_INIT_RESOURCE(customicons); }

// The result is the new count, one more than the icon's number: the first icon returns 1. That
// leaves 0 free to mean that nothing was added.
int CIconLib::Add(const CIcon& icon)
{
    if (icon.IsNull())
        return 0;
    return Add(CIconRecord::FromIcon(icon));
}

int CIconLib::Add(const CIconRecord& record)
{
    m_icons.push_back(record);
    m_modified = true;
    return GetCount();
}

int CIconLib::AddFromFile(const std::string& path)
{
    const CIcon icon = ReadIcoFile(path);
    return icon.IsNull() ? 0 : Add(icon);
}

// The pointer leads into the stored record, so it must not be kept past RemoveAll.
const CIcon* CIconLib::GetIcon(int number) const
{
    const CIconRecord* record = GetRecord(number);
    return record ? &record->Icon() : nullptr;
}

const CIconRecord* CIconLib::GetRecord(int number) const
{
    if (number < 0 || number >= GetCount())
        return nullptr;
    return &m_icons[static_cast<size_t>(number)];
}

void CIconLib::RemoveAll()
{
    m_icons.clear();
    m_modified = true;
}

void CIconLib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(GetCount());
        for (const CIconRecord& record : m_icons)
            record.Write(ar);
    } else {
        int32_t count = 0;
        ar >> count;
        if (count < 0)
            throw CArchiveException(CArchiveException::generic);
        // Checks the count against the data left, at 30 bytes a record, before the loop trusts it.
        ar.CheckAvailable(static_cast<uint64_t>(count), 30);
        for (int32_t i = 0; i < count; ++i)
            m_icons.push_back(CIconRecord::Read(ar));
    }
    m_modified = false;
}

CIcon LoadCustomIconResource(int resourceId)
{
    // The static makes the registration run once, on the first call and before the first lookup.
    static const bool initialised = (InitCustomIconResources(), true);
    (void)initialised;
    const QImage image(QStringLiteral(":/customicons/%1.png").arg(resourceId));
    if (image.isNull())
        return {};
    return CIcon::FromImage(image.convertToFormat(QImage::Format_ARGB32));
}

void AddStandardIcons(CIconLib& library, int edition)
{
    const int first = edition == 2 ? kStandardIconsFirst2 : kStandardIconsFirst;
    const int count = edition == 2 ? kStandardIconsCount2 : kStandardIconsCount;
    // A resource that does not load gives a null icon, which Add ignores; the icons after it then
    // get lower numbers.
    for (int i = 0; i < count; ++i)
        library.Add(LoadCustomIconResource(first + i));
}
