#pragma once
#include <memory>
#include <vector>

#include "mapdoc/marker.h"

class CDC;
class CPlennaProView;

using CMarkerArray = std::vector<std::unique_ptr<CMarker>>;

// The program's moving objects: the live list (element 0 the default moving
// object, then the units), the list of the log being viewed, and which of
// the two the log combo shows (0 the live list, above 0 the log list, below
// 0 none).
struct CMovingObjectLists {
    CMarkerArray live;
    CMarkerArray log;
    int shown = 0;

    // The list shown; null for none.
    const CMarkerArray* Shown() const;
};
extern CMovingObjectLists theMovingObjects;

// The two markers without track that every view draws: the position to be
// shown (search results, the driver's request, the "move" command) and the
// position marked by the "markup" command.
extern CMarker theSearchMarker;
extern CMarker theMarkupMarker;

// No name, label or icon, position (0, 0).
void ClearMarker(CMarker& marker);

// The search marker, the markup marker, and with showPlot the shown list:
// its unselected objects, then the first selected one on top.
void DrawMapMarkers(CDC* dc, CPlennaProView* view, bool showPlot);
// The icons of the two markers invalidated in the view.
void InvalidateMapMarkers(CPlennaProView* view);
// The markup marker's position when it is set (has an icon).
bool GetMarkupMarkerPosition(CPoint* position);
