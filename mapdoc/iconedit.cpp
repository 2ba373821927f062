#include "mapdoc/iconedit.h"

#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/sheetedit.h"
#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

bool MayEdit(const CIconObj& icon) { return (theGroupTable.GetFlags(theGroupTable.EntryOf(icon.m_group)) & CGroup::kEdit) != 0; }

// Whether an icon that was in the program-wide list is still there after a
// modal loop (something it ran may have deleted it); an icon that was in no
// list is the caller's and counts as alive.
class ListedWatch {
public:
    explicit ListedWatch(const CIconObj* icon) : icon_(icon), listed_(theCustomInfoList.Find(icon) != nullptr) {}
    bool Alive() const { return !listed_ || theCustomInfoList.Find(icon_) != nullptr; }

private:
    const CIconObj* icon_;
    bool listed_;
};

// Takes the sheet's values back into icon, redrawn where it was and where it is.
void WriteBack(CIconObj& icon, const CIconObj& copy, bool shared)
{
    icon.InvalidateInAllViews();
    if (shared)
        CopySharedIconValues(copy, icon);
    else
        CopyIconValues(copy, icon);
    // Measured again before the new place is redrawn.
    icon.m_extentCache = CRect{};
    icon.InvalidateInAllViews();
    icon.SetDocumentModified();
}

}  // namespace

void CopySharedIconValues(const CIconObj& from, CIconObj& to)
{
    to.m_textColor = from.m_textColor;
    to.m_reservedA = from.m_reservedA;
    to.m_hIcon = from.m_hIcon;
    to.m_iconIndex = from.m_iconIndex;
    to.m_group = from.m_group;
    to.m_fontFace = from.m_fontFace;
    to.m_fontSize = from.m_fontSize;
    to.m_showIcon = from.m_showIcon;
    to.m_showTitle = from.m_showTitle;
    to.m_reservedB = from.m_reservedB;
    to.m_titleSide = from.m_titleSide;
    to.m_reservedC = from.m_reservedC;
    to.m_reservedD = from.m_reservedD;
    to.m_flags = from.m_flags;
}

void CopyIconValues(const CIconObj& from, CIconObj& to)
{
    CopySharedIconValues(from, to);
    to.m_name = from.m_name;
    to.m_text = from.m_text;
    to.m_note = from.m_note;
    to.m_relatedFile = from.m_relatedFile;
    to.m_imagePath = from.m_imagePath;
}

int EditIconProperties(CIconObj& icon, CPlennaProView* view)
{
    const bool justPlaced = icon.m_bJustPlaced;
    icon.m_bJustPlaced = false;
    const bool readOnly = !MayEdit(icon);
    CIconPropSheet sheet(readOnly ? CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ(読取り専用)") : CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ"), nullptr, 0,
                         readOnly);
    CopyIconValues(icon, sheet.m_icon);
    const ListedWatch watch(&icon);
    const Lifeline::Watch viewAlive = view ? view->Track() : Lifeline::Watch();
    const int result = [&] {
        const CSheetEditScope editing({&icon});
        return sheet.DoModal();
    }();
    if (!watch.Alive())
        return 1;  // nothing of the icon may be touched any more, not even by the caller's cancel rule
    if (result == IDOK) {
        if (!sheet.IsModified())
            return 1;
        if (readOnly) {
            AfxMessageBox(CP932("この情報は編集が許可されていないｸﾞﾙｰﾌﾟに属している為\r\n編集結果は保存されません。"), MB_OK);
            return 1;
        }
        WriteBack(icon, sheet.m_icon, false);
        theCustomInfoModified = true;
        TheMapDocHost().RefreshCustomInfoList();
        return 1;
    }
    if (result != IDCANCEL)
        return 1;
    if (justPlaced && view && viewAlive.Alive()) {
        // The icon tool's new icon whose sheet was cancelled is dropped again.
        view->m_selection.RemoveObject(&icon);
        if (CPlennaProDoc* doc = view->GetDocument())
            doc->RemoveObject(&icon);
        icon.Remove();
    }
    return 2;
}

int EditSeveralIconsProperties(const std::vector<CIconObj*>& icons)
{
    if (icons.empty())
        return 1;
    CIconPropSheet sheet(CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ(複数)"));
    sheet.m_bMultiple = true;
    CopySharedIconValues(*icons.front(), sheet.m_icon);
    std::vector<ListedWatch> watches;
    watches.reserve(icons.size());
    for (const CIconObj* icon : icons)
        watches.emplace_back(icon);
    const int result = [&] {
        const CSheetEditScope editing(std::vector<const CDrawObj*>(icons.begin(), icons.end()));
        return sheet.DoModal();
    }();
    if (result != IDOK)
        return result == IDCANCEL ? 2 : 1;
    if (!sheet.IsModified())
        return 1;
    bool skipped = false;
    for (size_t i = 0; i < icons.size(); ++i) {
        if (!watches[i].Alive())
            continue;
        if (!MayEdit(*icons[i])) {
            skipped = true;
            continue;
        }
        WriteBack(*icons[i], sheet.m_icon, true);
    }
    theCustomInfoModified = true;
    TheMapDocHost().RefreshCustomInfoList();
    if (skipped)
        AfxMessageBox(CP932("編集が許可されていないｸﾞﾙｰﾌﾟに属している情報が含まれています。\r\n"
                            "これらの情報についての編集結果は保存されません。"),
                      MB_OK);
    return 1;
}
