#pragma once

class CArchive;
class CObjectList;

// The object-list form of map objects (a count, then each object with its
// class record): the program-wide file and the exchange file use it.
void WriteObjectList(CArchive& ar, const CObjectList& list);
// Appends the objects read to list. Only registered classes derived from
// CDrawObj load; a null entry, or a reference back to an object read before,
// is refused (it would stand in the list twice and be freed twice). On any
// damage the objects read are freed, list is left as it was and
// CArchiveException is raised.
void ReadObjectList(CArchive& ar, CObjectList* list);
