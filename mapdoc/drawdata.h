#pragma once
#include <string>
#include <string_view>

class CObjectList;
class CPlennaProDoc;

// "Plenna Draw Data": map objects on the clipboard, in the object-list form
// of the archive (a count, then each object with its class record), written
// flat: an embedded object's item carries its storage inline.
extern const char kDrawDataFormat[];  // "Plenna Draw Data"
// The MIME type the clipboard carries it as (the format's name as Qt spells
// a named Windows clipboard format).
const std::string& DrawDataMimeType();

// The most bytes a paste reads.
constexpr size_t kDrawDataMaxBytes = 64u << 20;
// The most objects a paste takes.
constexpr unsigned kDrawDataMaxObjects = 100000;

// Empty when an item's storage cannot be written.
std::string EncodeDrawData(const CObjectList& objects);
// Appends the objects the bytes hold to list; items of embedded objects join
// doc when one is given. Only registered classes derived from CDrawObj load;
// false on damage, too many objects or too many bytes, with list as it was
// and nothing left behind.
bool DecodeDrawData(std::string_view bytes, CPlennaProDoc* doc, CObjectList* list);
