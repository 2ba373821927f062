#pragma once
#include <string>

#include "platform/base/geometry.h"

class CDrawObj;
class CObjectList;
class CSearchResultList;

// What a custom-information search asks of an object.
struct CustomInfoSearch {
    enum Kind { kAllKinds = 0, kIconsOnly = 1, kFiguresOnly = 2 };
    int kind = kAllKinds;
    int groupIndex = 0;  // 0 every group, i >= 1 group number i - 1
    std::string title;   // CP932; empty: any
    std::string text;    // icons only
    std::string note;    // icons only
    bool byDistance = false;
    double radiusKm = 0.0;
    CPoint centre;  // map coordinates
};

// A non-empty filter that occurs in text starting at a character (CP932),
// byte for byte and so with regard to case; an empty filter matches all.
bool SearchTextMatches(const std::string& text, const std::string& filter);

// Whether object passes the search: kind, group, title, the icon's text and
// note, then (only when all those passed) the distance of its anchor from
// the centre, strictly below the radius.
bool MatchesCustomInfoSearch(const CDrawObj& object, const CustomInfoSearch& search);

// Empties result, then appends every object of objects, head to tail, that
// passes the search.
void RunCustomInfoSearch(const CustomInfoSearch& search, const CObjectList& objects, CSearchResultList& result);
