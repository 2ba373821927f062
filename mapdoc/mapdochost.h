#pragma once
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/draw/colorref.h"
#include "platform/ui/printinfo.h"

class CDC;
class CDrawObj;
class CIconObj;
class CObjectList;
class CPlennaProView;

// What map documents and views take from the application and its main
// frame: settings the application keeps and the frame's services. The
// application installs its own; the default one keeps the settings here and
// writes status texts into the main frame's status bar.
class CMapDocHost {
public:
    virtual ~CMapDocHost() = default;

    // Status pane 0 (messages, coordinates) or 1 (level); CP932.
    virtual void SetStatusPaneText(int pane, std::string_view text);
    // The custom-information list of the main frame after a change.
    virtual void RefreshCustomInfoList() {}
    // One object added to the custom information: the list takes just it.
    virtual void CustomInfoAdded(CDrawObj*) { RefreshCustomInfoList(); }
    // The active view and its selection, for the main frame's panel.
    virtual void SetSelectionSource(CPlennaProView*, CObjectList*) {}
    // A view that is being destroyed: nothing may keep pointing at it.
    virtual void OnMapViewGone(CPlennaProView*) {}
    // The search and markup markers, then the moving objects, in a view.
    virtual void DrawMovingObjects(CDC*, CPlennaProView*) {}
    // The search marker is cleared when a view changes its level.
    virtual void ClearSearchMarker() {}
    // The markers' icons are repainted in a view before it centres.
    virtual void InvalidateMarkers(CPlennaProView*) {}
    // The position of the markup marker when it is set.
    virtual bool GetMarkupMarker(CPoint*) const { return false; }

    // The main frame's object tool bars, shown and hidden by the edit mode.
    virtual void ShowFigureToolBar(bool /*show*/) {}
    virtual void ShowCustomInfoBar(bool /*show*/) {}
    // The custom-information list marks exactly the active view's selection.
    virtual void SyncListSelection() {}
    // 0 holds the list's refresh; 1 releases it with one refresh.
    virtual void SetListHold(int /*release*/) {}
    // The panel's group filter: 0 all, 1 the search result, n >= 2 group n - 2.
    virtual int GetGroupFilter() const { return 0; }
    // A pending database command sent with a double-clicked map point; true
    // when one was sent.
    virtual bool SendAccessCommand(CPoint /*mapPoint*/) { return false; }
    // The database program's notice of an edit ("ADD" with the map point,
    // "MOVE" without); true when it was sent.
    virtual bool NotifyAccessAction(std::string_view /*action*/, const CPoint* /*mapPoint*/) { return false; }
    // The screen rectangle of a button of the figure tool bar (by index),
    // under which its picker opens; empty when the bar is not shown.
    virtual CRect FigureToolBarButton(int /*index*/) const { return {}; }

    // The icon, title font and colour of new custom information, which the
    // main frame's buttons set.
    struct NewInfoDefaults {
        int icon = 0;
        std::string face;  // CP932
        int size10 = 120;  // tenths of a point
        COLORREF color = 0;
    };
    virtual NewInfoDefaults GetNewInfoDefaults() const { return m_newInfo; }
    // The database program's notice of an icon of a linked group ("OPEN",
    // "KEEP"); true when a notice was sent.
    virtual bool NotifyDatabase(std::string_view /*action*/, CPoint /*anchor*/, const std::string& /*title*/,
                                const CPoint* /*second*/)
    {
        return false;
    }
    // The antenna assessment of an icon of the group "!送信所" (transmitter)
    // or "!設置評価点"; true when the icon was changed.
    virtual bool OpenAntennaAssessment(CIconObj* icon, bool transmitter);

    // The quality of split-JPEG tiles, which the application keeps.
    virtual int GetSplitQuality() const { return m_nSplitQuality; }
    virtual void SetSplitQuality(int quality) { m_nSplitQuality = quality; }

    // The pen and brush of new figures, set by the figure tool bar.
    COLORREF m_crLineColor = 0xFF0000;
    int m_nLineStyle = 0;  // a pen style
    int m_nLineWidth = 0;  // device pixels
    COLORREF m_crFillColor = 0xFF0000;
    int m_nFillPattern = 0;  // 0 to 11
    NewInfoDefaults m_newInfo;  // what GetNewInfoDefaults gives here

    // The print margins in 1/100 mm, which the print setup changes.
    PageMargins m_printMargins{3500, 3500, 3000, 3000};

    bool m_bAutoScroll = true;
    unsigned m_nAutoScrollInterval = 100;  // ms
    bool m_bShowLinkFrame = false;
    bool m_bMakeSpeg = false;      // the "MAKESPEG" switch of the command line
    int m_nSplitQuality = 95;      // what GetSplitQuality gives here
    int m_nEdition = 0;            // 0 standard, 1 "HALVERIN", 2 "VlUtil"
    bool m_bOpenMaximized = false; // "OpenMiximized"
    std::string m_strFirstOpenFile;  // "FirstOpenFile", native path
};

CMapDocHost& TheMapDocHost();
// Installs a host (not owned); nullptr restores the default one.
void SetMapDocHost(CMapDocHost* host);

// Repaints every view of every open document.
void UpdateAllDocumentViews();
