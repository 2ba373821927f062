/*
 * Turns a list of map objects into clipboard bytes and back through the archive. Both directions
 * set the flat flag, which has to agree for the bytes to be read as written. Decoding checks size
 * and count first, then loads into a list of its own.
 */
#include "mapdoc/drawdata.h"

#include <cstdint>

#include "mapdoc/drawobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/objectlistio.h"
#include "mapdoc/plennaprodoc.h"
#include "platform/persist/archive.h"

const char kDrawDataFormat[] = "Plenna Draw Data";

const std::string& DrawDataMimeType()
{
    static const std::string type = std::string("application/x-qt-windows-mime;value=\"") + kDrawDataFormat + "\"";
    return type;
}

std::string EncodeDrawData(const CObjectList& objects)
{
    CArchive ar(CArchive::store);
    ar.m_bForceFlat = true;
    try {
        WriteObjectList(ar, objects);
    } catch (const CArchiveException&) {
        return {};  // an item's storage could not be written
    }
    return ar.Data();
}

bool DecodeDrawData(std::string_view bytes, CPlennaProDoc* doc, CObjectList* list)
{
    if (bytes.size() > kDrawDataMaxBytes || bytes.size() < 2)
        return false;
    // The count first, before anything is read: 16 bits, or 0xFFFF and 32 bits.
    auto byteAt = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    // Low byte first: bytes 02 01 make 0x0102, 258 objects.
    uint32_t count = byteAt(0) | byteAt(1) << 8;
    if (count == 0xFFFF) {
        if (bytes.size() < 6)
            return false;
        count = byteAt(2) | byteAt(3) << 8 | byteAt(4) << 16 | byteAt(5) << 24;
    }
    if (count > kDrawDataMaxObjects)
        return false;
    // Filled apart from the caller's list, so an archive exception midway leaves that one
    // unchanged.
    CObjectList read;
    try {
        CArchive ar(CArchive::load, std::string(bytes));
        ar.m_bForceFlat = true;
        // CDrawObj::Serialize takes each object's owning document from here.
        ar.m_pDocument = doc;
        ReadObjectList(ar, &read);
    } catch (const CArchiveException&) {
        return false;
    }
    list->AddTail(&read);
    return true;
}
