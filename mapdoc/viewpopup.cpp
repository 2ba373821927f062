// The map view's popup menu with its levels, modes and map links, the
// opening of linked maps, and the figure settings and group change of the
// selection.
#include <filesystem>

#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/dialogs/groupchangedlg.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/patternpicker.h"
#include "mapengine/geodesy.h"
#include "mapengine/pathhistory.h"
#include "platform/base/numbers.h"
#include "platform/framework/commandids.h"
#include "platform/framework/menu.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

namespace {

// The map point of the last popup, for its link items.
CPoint theLinkPoint;

// Keeps just the last path component, so links can be labelled and matched by file name whatever
// folder they point into.
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The popup of the map view as its resource holds it.
void BuildViewPopup(CMenu& menu)
{
    menu.AppendMenu(MF_STRING, ID_EDIT_CUT, CP932("切り取り(&T)\tCtrl+X"));
    menu.AppendMenu(MF_STRING, ID_EDIT_COPY, CP932("ｺﾋﾟｰ(&C)\tCtrl+C"));
    menu.AppendMenu(MF_STRING, ID_EDIT_PASTE, CP932("貼り付け(&P)\tCtrl+V"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_MAP_REDEFINE, CP932("地図の正規化..."));
    menu.AppendMenu(MF_STRING, ID_MAP_PROPERTIES, CP932("ﾌﾟﾛﾊﾟﾃｨ(&O)..."));
    menu.AppendMenu(MF_SEPARATOR);
    CMenu* levels = menu.AppendPopup(CP932("表示レベル"));
    // These texts are placeholders: OnContextMenu relabels the levels from m_nMinLevel to
    // m_nMaxLevel and deletes those above. Level l has the id ID_LEVEL_FIRST + l, and the radio
    // mark relies on that too.
    for (unsigned l = 0; l < 9; ++l)
        levels->AppendMenu(MF_STRING, ID_LEVEL_FIRST + l, CFormat("Lebel %u", l + 1));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_MODE_NORMAL, CP932("一般(&N)"));
    menu.AppendMenu(MF_STRING, ID_MODE_INFO, CP932("ｶｽﾀﾑ情報(&I)"));
    menu.AppendMenu(MF_STRING, ID_MODE_FIGURE, CP932("図形記入(&G)"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_CENTER_HERE, CP932("この場所を中心に"));
}

}  // namespace

// Builds the popup afresh on each call and trims it to the current map, so changes made to the
// menu here never carry over to the next one.
void CPlennaProView::OnContextMenu(CPoint screen)
{
    // A context click during panning just ends the pan; no menu opens.
    if (m_bPanning) {
        EndPan();
        return;
    }
    // The screen point is kept for the menu position and m_ptAnchor; the client point serves the
    // tool menu and the link search.
    CPoint client = screen;
    ScreenToClient(&client);
    RunToolContextMenu(client);
    OnUpdate(nullptr, kHintObjectList, nullptr);
    if (m_nEditMode == kEditInfo)
        theCurrentShape = 8;
    else if (m_nEditMode == kEditFigure)
        theCurrentShape = 0;
    m_ptAnchor = screen;

    CMenu menu;
    BuildViewPopup(menu);
    CPlennaProDoc* doc = GetDocument();
    if (!IsMapLoaded()) {
        // Deletes by id range, so it depends on the level ids and ID_MAP_REDEFINE being numbered
        // in ascending order.
        for (unsigned id = ID_LEVEL_FIRST; id <= ID_MAP_REDEFINE; ++id)
            menu.DeleteMenu(id);
        for (unsigned id : {ID_MODE_NORMAL, ID_MODE_INFO, ID_MODE_FIGURE})
            menu.EnableMenuItem(id, false);
    } else {
        const int scale = ScaleDenominator(doc->m_geoInfo);
        for (int l = m_nMinLevel; l <= m_nMaxLevel; ++l) {
            // A map kind that is neither raster nor vector keeps 1/1, so its levels show the
            // unscaled figure.
            int num = 1, den = 1;
            if (doc->GetMapKind() == kMapKindRaster)
                CRasterImage::GetZoomRatio(l, &num, &den);
            else if (doc->GetMapKind() == kMapKindVector)
                CMapIndex::GetVectorLevelZoom(l, &num, &den);
            std::string text;
            // A scale denominator of 1 gives no ratio worth showing, so the zoom appears as a
            // percentage: 1/2 becomes 50%.
            if (scale == 1) {
                text = CFormat(CP932("ﾚﾍﾞﾙ %d: %d%%").c_str(), l + 1, num * 100 / den);
            } else {
                // Zooming out enlarges the denominator: scale 25000 at zoom 1/2 gives 50000, shown
                // as 1/5万. At zoom 2/1 it gives 12500, which is no multiple of 10000 and is
                // written out in full.
                const int s = MulDiv(scale, den, num);
                text = s % 10000 == 0 ? CFormat(CP932("ﾚﾍﾞﾙ %d:1/%d万").c_str(), l + 1, s / 10000)
                                      : CFormat(CP932("ﾚﾍﾞﾙ %d:1/%d").c_str(), l + 1, s);
            }
            menu.SetMenuText(ID_LEVEL_FIRST + l, text);
        }
        menu.CheckMenuRadioItem(ID_LEVEL_FIRST, ID_LEVEL_LAST, ID_LEVEL_FIRST + m_nLevel);
        // With m_nMaxLevel 5 the first id deleted is ID_LEVEL_FIRST + 6. The range ends with
        // ID_MAP_REDEFINE itself, so that item goes as well, as it does without a map.
        for (unsigned id = ID_LEVEL_FIRST + m_nMaxLevel + 1; id <= ID_MAP_REDEFINE; ++id)
            menu.DeleteMenu(id);
    }
    const unsigned mode = m_nEditMode == kEditFigure ? ID_MODE_FIGURE
                          : m_nEditMode == kEditInfo ? ID_MODE_INFO
                                                     : ID_MODE_NORMAL;
    menu.CheckMenuRadioItem(ID_MODE_NORMAL, ID_MODE_FIGURE, mode);
    if (IsMapLoaded() && !doc->IsWizardOpen()) {
        // Saved because OnLink repeats the search at this point: item n stands for the nth hit, so
        // both searches must start from the same place.
        theLinkPoint = ClientToMap(client);
        const std::vector<int> links = LinksAt(theLinkPoint);
        // Hits beyond the reserved id range get no item. The separator comes with the first hit,
        // so a point without links leaves none dangling.
        for (size_t n = 0; n < links.size() && ID_LINK_FIRST + n <= ID_LINK_LAST; ++n) {
            if (n == 0)
                menu.AppendMenu(MF_SEPARATOR);
            const std::string& path = doc->m_geoInfo.m_linkNames[links[n]];
            menu.AppendMenu(MF_STRING, ID_LINK_FIRST + static_cast<unsigned>(n),
                            CP932("ﾘﾝｸ:") + Utf8ToCp932(FileNameOf(path)));
        }
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Returns indexes into m_linkNames in hit order. The search position is held in the GeoInfo, not
// here, so the hits are collected in full before a caller opens anything.
std::vector<int> CPlennaProView::LinksAt(const CPoint& mapPoint) const
{
    std::vector<int> hits;
    GeoInfo& geo = GetDocument()->m_geoInfo;
    geo.BeginHitTest(mapPoint.x, mapPoint.y);
    for (int link = geo.NextHit(); link >= 0; link = geo.NextHit())
        hits.push_back(link);
    return hits;
}

// Turns the menu id back into a link by searching again at theLinkPoint; the bounds check covers a
// hit list that has become shorter since the popup.
void CPlennaProView::OnLink(unsigned id)
{
    if (!IsMapLoaded())
        return;
    const std::vector<int> links = LinksAt(theLinkPoint);
    const size_t n = id - ID_LINK_FIRST;
    if (n < links.size())
        OpenLink(links[n], theLinkPoint, true);
}

// Returns true once a document is open. From the popup it goes straight to the stored path and
// reports a failed open; otherwise it first tries the open documents and fails silently, so
// OpenLinkAt can go on to the next link.
bool CPlennaProView::OpenLink(int link, const CPoint& mapPoint, bool fromPopup)
{
    CPlennaProDoc* doc = GetDocument();
    CWinApp* app = AfxGetApp();
    if (!app || link < 0 || link >= doc->m_geoInfo.m_linkNames.GetSize())
        return false;
    const std::string stored = doc->m_geoInfo.m_linkNames[link];
    const std::string name = FileNameOf(stored);
    CDocument* opened = nullptr;
    if (!fromPopup) {
        // An open document of that file name, as the application finds it.
        for (CDocument* other : app->Documents()) {
            // Folders are ignored: a/town.map matches an open b/TOWN.MAP.
            if (MbcsCompareNoCase(Utf8ToCp932(FileNameOf(other->GetPathName())), Utf8ToCp932(name)) != 0)
                continue;
            if ((opened = app->OpenDocumentFile(other->GetPathName())) != nullptr)
                break;
        }
    }
    if (!opened) {
        // Passed in as the stored path and possibly replaced by the place where the file was
        // found; the difference is tested below to update the link.
        std::string located = stored;
        if (thePathHistory.FindDataFile("map", located) == kDataFileNotFound)
            return false;
        opened = app->OpenDocumentFile(located);
        if (!opened) {
            if (fromPopup)
                AfxMessageBox(CFormat(CP932("ﾘﾝｸ先のﾄﾞｷｭﾒﾝﾄ\r\n%sがｵｰﾌﾟﾝ出来ません").c_str(),
                                      Utf8ToCp932(stored).c_str()),
                              MB_ICONSTOP);
            return false;
        }
        if (located != stored) {
            if (!fromPopup)
                doc->SetModified(true);
            doc->m_geoInfo.m_linkNames[link] = located;
        }
    }
    if (auto* target = dynamic_cast<CPlennaProDoc*>(opened)) {
        // Must be set before the update, since the hint itself carries no point. This view is
        // passed as the sender, which leaves it out of the notification.
        target->m_ptCenterRequest = mapPoint;
        target->UpdateAllViews(this, kHintCenterRequest, nullptr);
    }
    return true;
}

// Overlapping links are tried in hit order until one opens.
void CPlennaProView::OpenLinkAt(const CPoint& mapPoint)
{
    for (int link : LinksAt(mapPoint))
        if (OpenLink(link, mapPoint, false))
            return;
}

// A confirmed choice becomes the host's current setting and is applied to the whole selection;
// cancelling returns before either changes.
void CPlennaProView::OnFigureSetting(unsigned id)
{
    CMapDocHost& host = TheMapDocHost();
    auto applyAll = [this](auto apply) {
        // Walks a copy, so the loop does not depend on m_selection staying unchanged while the
        // objects are altered. The cast is unchecked: the selection must hold nothing but
        // CDrawObj.
        CObjectList objects;
        objects.AddTail(&m_selection);
        for (POSITION pos = objects.GetHeadPosition(); pos;)
            apply(static_cast<CDrawObj*>(objects.GetNext(pos)));
        theCustomInfoModified = true;
    };
    switch (id) {
    case ID_FILL_COLOR:
    case ID_LINE_COLOR: {
        const bool fill = id == ID_FILL_COLOR;
        CColorPopup popup(this);
        popup.m_anchorRect = host.FigureToolBarButton(fill ? 10 : 8);
        popup.SetColor(fill ? host.m_crFillColor : host.m_crLineColor);
        if (popup.DoModal() != IDOK)
            return;
        const COLORREF color = popup.GetColor();
        (fill ? host.m_crFillColor : host.m_crLineColor) = color;
        applyAll([fill, color](CDrawObj* obj) {
            if (fill)
                obj->SetFillColor(color);
            else
                obj->SetLineColor(color);
        });
        break;
    }
    case ID_FILL_PATTERN: {
        CPatternPicker picker(this);
        picker.m_anchorRect = host.FigureToolBarButton(9);
        picker.SetSelection(host.m_nFillPattern);
        if (picker.DoModal() != IDOK)
            return;
        host.m_nFillPattern = picker.GetSelection();
        const int pattern = host.m_nFillPattern;
        applyAll([pattern](CDrawObj* obj) { obj->SetFillPattern(pattern); });
        break;
    }
    case ID_LINE_STYLE: {
        CLinePicker picker(this);
        picker.m_anchorRect = host.FigureToolBarButton(7);
        // Style and width form one choice in this picker, so the pair is mapped to an index here
        // and split again after OK.
        picker.SetSelection(CLinePicker::IndexOf(host.m_nLineStyle, host.m_nLineWidth));
        if (picker.DoModal() != IDOK)
            return;
        int style = 0, width = 0;
        picker.GetSelection(&style, &width);
        host.m_nLineStyle = style;
        host.m_nLineWidth = width;
        applyAll([style, width](CDrawObj* obj) { obj->SetLineStyle(style, width); });
        break;
    }
    default: break;
    }
}

void CPlennaProView::OnGroupChange()
{
    CGroupChangeDlg dlg(theGroupTable, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog counts from 1 and the icons from 0: result 3 sets group 2.
    const int group = dlg.m_nResult - 1;
    CObjectList objects;
    objects.AddTail(&m_selection);
    // Selected objects that are not icons are skipped, and the list is refreshed once after the
    // loop rather than per icon.
    for (POSITION pos = objects.GetHeadPosition(); pos;)
        if (auto* icon = dynamic_cast<CIconObj*>(objects.GetNext(pos)))
            icon->SetGroup(group);
    TheMapDocHost().RefreshCustomInfoList();
}
