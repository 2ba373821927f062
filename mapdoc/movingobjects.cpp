/*
 * Holds the program-wide moving-object lists and the two markers without a track, and draws them
 * in a fixed order. The icon pointer alone tells whether the markup marker is set, and ClearMarker
 * resets it through SetPosition.
 */
#include "mapdoc/movingobjects.h"

CMovingObjectLists theMovingObjects;
CMarker theSearchMarker;
CMarker theMarkupMarker;

const CMarkerArray* CMovingObjectLists::Shown() const
{
    if (shown < 0)
        return nullptr;
    return shown == 0 ? &live : &log;
}

void ClearMarker(CMarker& marker)
{
    marker.m_name.clear();
    marker.SetPosition(nullptr, nullptr, 0, 0);
}

void DrawMapMarkers(CDC* dc, CPlennaProView* view, bool showPlot)
{
    theSearchMarker.Draw(dc, view);
    theMarkupMarker.Draw(dc, view);
    const CMarkerArray* list = showPlot ? theMovingObjects.Shown() : nullptr;
    if (!list)
        return;
    // The first selected object is held back until the loop ends, so its icon and track cover the
    // others.
    const CMarker* selected = nullptr;
    for (const auto& marker : *list) {
        if (!marker->m_selected)
            marker->Draw(dc, view);
        else if (!selected)
            selected = marker.get();
    }
    if (selected)
        selected->Draw(dc, view);
}

void InvalidateMapMarkers(CPlennaProView* view)
{
    theSearchMarker.InvalidateIcon(nullptr, view);
    theMarkupMarker.InvalidateIcon(nullptr, view);
}

bool GetMarkupMarkerPosition(CPoint* position)
{
    if (!theMarkupMarker.m_hIcon)
        return false;
    // A null position only asks whether the marker is set.
    if (position)
        *position = {theMarkupMarker.m_x, theMarkupMarker.m_y};
    return true;
}
