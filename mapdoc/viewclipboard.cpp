// The map view's clipboard: copy, cut and paste of "Plenna Draw Data",
// pictures and files pasted as embedded items, and the insert-object command.
#include "mapdoc/drawdata.h"
#include "mapdoc/drawoleobj.h"
#include "mapdoc/drawtool.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/group.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/oledataobject.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

CDrawObj* AsObj(CObject* o) { return static_cast<CDrawObj*>(o); }

// Embedded objects are exempt from the group table; other kinds need the add flag of their group's
// entry.
bool MayAdd(const CDrawObj* obj)
{
    return obj->GetKind() == kDrawOle || (theGroupTable.GetFlags(theGroupTable.EntryOf(obj->m_group)) & CGroup::kAdd);
}

const std::string& ObjectFailedText()
{
    return CP932("ｵﾌﾞｼﾞｪｸﾄの作成に失敗しました。ｼｽﾃﾑ ﾚｼﾞｽﾄﾘにｵﾌﾞｼﾞｪｸﾄが登録されているか確認してください。");
}

}  // namespace

// Cut has no update handler here: MapInputCommands gives it the one of the clear command, since a
// cut also deletes.
void CPlennaProView::MapClipboardCommands()
{
    MapCommand(ID_EDIT_COPY, &CPlennaProView::OnEditCopy);
    MapUpdate(ID_EDIT_COPY, &CPlennaProView::OnUpdateEditCopy);
    MapCommand(ID_EDIT_CUT, &CPlennaProView::OnEditCut);
    MapCommand(ID_EDIT_PASTE, &CPlennaProView::OnEditPaste);
    MapUpdate(ID_EDIT_PASTE, &CPlennaProView::OnUpdateEditPaste);
    MapCommand(ID_OLE_INSERT_NEW, &CPlennaProView::OnInsertObject);
}

CRect CPlennaProView::GetDefaultObjectRect()
{
    const CPoint c = ClientCenter();
    // A client centre of 400, 300 gives 336, 252 to 463, 347 in client pixels, so the box keeps
    // its size on the screen while its map size follows the scale.
    return ClientToMapRect(CRect{c.x - 64, c.y - 48, c.x + 63, c.y + 47});
}

void CPlennaProView::OnUpdateEditCopy(CCmdUI* cmdUI)
{
    if (m_nEditMode == kEditNormal)
        cmdUI->Enable(m_pMeasureObj != nullptr);
    else
        cmdUI->Enable(!m_selection.IsEmpty());
}

void CPlennaProView::OnEditCopy()
{
    if (m_nEditMode == kEditNormal) {
        // In normal mode the measured map area is copied as a picture.
        if (m_pMeasureObj)
            CopyMapArea();
        return;
    }
    if (m_selection.IsEmpty())
        return;
    CWaitCursor wait;
    const std::string bytes = EncodeDrawData(m_selection);
    // Nothing to offer: the clipboard keeps what it held.
    if (bytes.empty())
        return;
    COleDataSource source;
    source.CacheData(DrawDataMimeType(), bytes);
    // A single embedded object also offers its item's own data beside the draw data, for programs
    // that do not know our format.
    if (m_selection.GetCount() == 1)
        if (auto* ole = dynamic_cast<CDrawOleObj*>(AsObj(m_selection.GetHead())); ole && ole->m_pClientItem)
            ole->m_pClientItem->CopyToDataSource(&source);
    source.SetClipboard();
    // The clipboard no longer holds a copied map area, so a later picture paste must not be placed
    // over that area.
    theCopiedAreaRect.reset();
}

void CPlennaProView::OnEditCut()
{
    // The copy comes first because the clear removes the objects. Objects whose group forbids
    // deletion are copied but stay on the map, as OnEditClear refuses them.
    OnEditCopy();
    OnEditClear();
}

void CPlennaProView::OnUpdateEditPaste(CCmdUI* cmdUI)
{
    // Asked on every idle update: the formats only, without fetching data
    // from another program.
    COleDataObject data;
    cmdUI->Enable(data.AttachClipboard() && (data.IsDataAvailable(DrawDataMimeType()) ||
                                             data.IsDataAvailable("text/uri-list") || data.HasImage()));
}

void CPlennaProView::OnEditPaste()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return;
    // Repaints the old selection while the list still names its objects; after RemoveAll they
    // could not be found for it.
    OnUpdate(nullptr, kHintObjectList, &m_selection);
    m_selection.RemoveAll();
    CPlennaProDoc* doc = GetDocument();
    if (data.IsDataAvailable(DrawDataMimeType())) {
        // The result is not needed: after a failure the selection is still empty, so the loop
        // below adds nothing. PasteNative selects the decoded objects and leaves adding them to
        // the document to this method.
        PasteNative(&data);
        CObjectList pasted;
        // Walks a copy, so the loop does not depend on what AddObject does to the selection.
        pasted.AddTail(&m_selection);
        for (POSITION pos = pasted.GetHeadPosition(); pos;)
            doc->AddObject(AsObj(pasted.GetNext(pos)));
    } else {
        // A picture goes back over the map area recorded for it; without such an area it takes the
        // default box at the centre of the view.
        if (data.HasImage() && theCopiedAreaRect) {
            CRect area = *theCopiedAreaRect;
            std::swap(area.top, area.bottom);
            PasteEmbeddedAt(&data, area);
        } else {
            const CRect box = GetDefaultObjectRect();
            PasteEmbedded(&data, CPoint{box.left, box.top});
        }
        doc->SetModified(true);
    }
    // The null sender includes this view, so the new selection is painted in each view of the
    // document.
    doc->UpdateAllViews(nullptr, kHintObjectList, &m_selection);
}

bool CPlennaProView::PasteNative(COleDataObject* data)
{
    if (!data->IsDataAvailable(DrawDataMimeType()))
        return false;
    const std::optional<std::string> bytes = data->GetData(DrawDataMimeType(), kDrawDataMaxBytes);
    CObjectList pasted;
    // Missing data and data that does not decode end alike: a message, with the mode unchanged.
    if (!bytes || !DecodeDrawData(*bytes, GetDocument(), &pasted)) {
        AfxMessageBox(CP932("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀが壊れているため貼り付けられません。"), MB_ICONSTOP);
        return false;
    }
    if (pasted.IsEmpty())
        return true;
    // Every object asks its group, whatever kind comes first.
    bool refused = false;
    for (POSITION pos = pasted.GetHeadPosition(); pos;) {
        // RemoveAt needs the position of this object, and GetNext has moved pos on by then, so
        // removing it does not disturb the walk.
        POSITION at = pos;
        CDrawObj* obj = AsObj(pasted.GetNext(pos));
        if (!MayAdd(obj)) {
            pasted.RemoveAt(at);
            // A refused object is in no list any more and never reaches the document, so it is
            // disposed of here.
            obj->Remove();
            refused = true;
        }
    }
    // The mode follows the first object; the pasted objects stay selected across the switch.
    const bool icons = !pasted.IsEmpty() && AsObj(pasted.GetHead())->GetKind() == kDrawIcon;
    if (icons) {
        SetEditMode(kEditInfo);
    } else if (!pasted.IsEmpty()) {
        SetEditMode(kEditFigure);
        OnToolCommand(ID_TOOL_SELECT);
    }
    // Filled after the switch because OnModeFigure and OnModeInfo may clear the selection; emptied
    // first because they leave it alone when the mode was already right.
    m_selection.RemoveAll();
    m_selection.AddTail(&pasted);
    if (icons)
        UpdateAllDocumentViews();
    // One message after the loop, however many objects were refused. The others are still pasted,
    // and the result is true even if none is left.
    if (refused)
        AfxMessageBox(CP932("追加が許可されていないｸﾞﾙｰﾌﾟ属性を持つｶｽﾀﾑ情報をﾍﾟｰｽﾄしようとしました。\r\n"
                            "これらについては、ﾍﾟｰｽﾄされません。"));
    return true;
}

namespace {

// A new embedded object at the default box with its item made from data;
// null (nothing left behind, the failure shown) when no item can be made.
CDrawOleObj* EmbedFromData(CPlennaProView* view, COleDataObject* data)
{
    CPlennaProDoc* doc = view->GetDocument();
    auto* obj = new CDrawOleObj(view->GetDefaultObjectRect());
    auto* item = new CPlennaProCntrItem(doc, obj);
    // Linked before the item is created, so that removing the object after a failure can take the
    // item with it.
    obj->m_pClientItem = item;
    // A static picture of the data is the second choice, tried when no full item can be made.
    if (!item->CreateFromData(*data) && !item->CreateStaticFromData(*data)) {
        obj->Remove();
        AfxMessageBox(ObjectFailedText());
        return nullptr;
    }
    doc->AddObject(obj);
    view->m_selection.AddTail(obj);
    return obj;
}

}  // namespace

void CPlennaProView::PasteEmbedded(COleDataObject* data, CPoint mapPoint)
{
    CWaitCursor wait;
    if (CDrawOleObj* obj = EmbedFromData(this, data)) {
        // Placed at the point with the extent the object has now; UpdateExtent then lets the item
        // settle its size.
        obj->MoveTo(CRect{mapPoint.x, mapPoint.y, mapPoint.x + obj->m_extent.cx, mapPoint.y + obj->m_extent.cy}, this);
        obj->m_pClientItem->UpdateExtent();
    }
    SwitchToFigureSelect();
}

// Unlike PasteEmbedded, the given rectangle decides the size and the picture is fitted to it. The
// item's own extent is just recorded, and the old value stays when the item cannot tell it.
void CPlennaProView::PasteEmbeddedAt(COleDataObject* data, const CRect& mapRect)
{
    CWaitCursor wait;
    if (CDrawOleObj* obj = EmbedFromData(this, data)) {
        obj->MoveTo(mapRect, this);
        CSize extent;
        if (obj->m_pClientItem->GetExtent(&extent))
            obj->m_extent = extent;
    }
    SwitchToFigureSelect();
}

void CPlennaProView::SwitchToFigureSelect()
{
    // The selection stays across the switch: what was just embedded.
    CObjectList kept;
    // Coming from info mode, SetEditMode clears the selection through Select(nullptr), so the list
    // is saved first.
    kept.AddTail(&m_selection);
    SetEditMode(kEditFigure);
    OnToolCommand(ID_TOOL_SELECT);
    // When figure mode was already on, the selection has survived; without this each object would
    // be listed twice.
    m_selection.RemoveAll();
    m_selection.AddTail(&kept);
}

void CPlennaProView::OnInsertObject()
{
    FileDialogRequest request;
    request.open = true;
    request.title = CP932("ｵﾌﾞｼﾞｪｸﾄの挿入");
    request.filter = CP932("すべてのﾌｧｲﾙ (*.*)|*.*||");
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const std::optional<std::string> path = TheUiServices().FileDialog(request);
    if (!path)
        return;
    // Yes links to the file, No embeds its contents, and Cancel leaves before anything is created.
    const int answer = AfxMessageBox(CP932("ﾌｧｲﾙへのﾘﾝｸとして挿入しますか?\r\n(いいえ: ﾌｧｲﾙの内容を埋め込みます)"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    CWaitCursor wait;
    CPlennaProDoc* doc = GetDocument();
    auto* obj = new CDrawOleObj(GetDefaultObjectRect());
    auto* item = new CPlennaProCntrItem(doc, obj);
    obj->m_pClientItem = item;
    if (!item->CreateFromFile(*path, answer == IDYES)) {
        obj->Remove();
        AfxMessageBox(ObjectFailedText());
        return;
    }
    // Unlike a paste, this neither selects the new object nor changes the edit mode.
    doc->AddObject(obj);
    item->UpdateExtent();
    obj->Invalidate();
}
