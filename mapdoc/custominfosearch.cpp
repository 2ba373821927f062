/*
 * Puts each object through a chain of tests that stops at the first failure, and collects pointers
 * to those that pass, so the result shares the list's objects and holds no copies.
 */
#include "mapdoc/custominfosearch.h"

#include "mapdoc/drawobj.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/searchresultlist.h"
#include "mapengine/geodesy.h"
#include "platform/text/mbcs.h"

bool SearchTextMatches(const std::string& text, const std::string& filter)
{
    return filter.empty() || MbcsFind(text, filter) != std::string_view::npos;
}

bool MatchesCustomInfoSearch(const CDrawObj& o, const CustomInfoSearch& s)
{
    const bool icon = o.GetKind() == kDrawIcon;
    if (s.kind == CustomInfoSearch::kFiguresOnly && icon)
        return false;
    if (s.kind == CustomInfoSearch::kIconsOnly && o.GetKind() == kDrawFigure)
        return false;
    // groupIndex is one above the group number: 3 takes the objects whose m_group is 2.
    if (s.groupIndex > 0 && o.m_group + 1 != s.groupIndex)
        return false;
    if (!SearchTextMatches(o.m_name, s.title))
        return false;
    // The two filters are put to icons only, as the cast requires; under kAllKinds a figure passes
    // whatever they hold.
    if (s.kind != CustomInfoSearch::kFiguresOnly && icon) {
        const auto& i = static_cast<const CIconObj&>(o);
        if (!SearchTextMatches(i.m_text, s.text) || !SearchTextMatches(i.m_note, s.note))
            return false;
    }
    // An object exactly on the radius is turned away.
    if (s.byDistance && !(GeoDistance(o.m_centre.x, o.m_centre.y, s.centre.x, s.centre.y) < s.radiusKm))
        return false;
    return true;
}

void RunCustomInfoSearch(const CustomInfoSearch& search, const CObjectList& objects, CSearchResultList& result)
{
    result.RemoveAll();
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CObject* o = objects.GetNext(pos);
        if (o && MatchesCustomInfoSearch(*static_cast<const CDrawObj*>(o), search))
            result.AddTail(o);
    }
}
