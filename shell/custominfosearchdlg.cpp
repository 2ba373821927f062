/*
 * Lets the user enter search criteria for custom information and runs the search when the dialog
 * is confirmed. The caller sets the centre, and the lists if the global ones are not wanted,
 * before opening it. CreateControls builds the widgets and ties them to ids; OnInitDialog then
 * fills them from the members through DoDataExchange. OnOK takes the same way back, turns the
 * members into a CustomInfoSearch and writes the hits to the result list. The members outlive a
 * closing, so a reused dialog opens with its earlier entries, apart from the kind, which starts at
 * all.
 */
#include "shell/custominfosearchdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "platform/framework/ddx.h"
#include "platform/framework/labelbuddies.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

QString Q(const std::string& cp932) { return Cp932ToQString(cp932); }

}  // namespace

CCustomInfoSearchDlg::CCustomInfoSearchDlg(CWnd* parent) : CDialog(parent)
{
    // The three kind buttons share a handler, because a click on any of them can switch the
    // figures-only state on or off.
    MapCommand(IDC_SEARCH_BY_DISTANCE, &CCustomInfoSearchDlg::OnDistanceClicked);
    MapCommand(IDC_SEARCH_ALL_KINDS, &CCustomInfoSearchDlg::OnKindClicked);
    MapCommand(IDC_SEARCH_ICONS_ONLY, &CCustomInfoSearchDlg::OnKindClicked);
    MapCommand(IDC_SEARCH_FIGURES_ONLY, &CCustomInfoSearchDlg::OnKindClicked);
}

void CCustomInfoSearchDlg::SetCenter(int x, int y) { m_ptCenter = CPoint{x, y}; }

// Only the pointers are kept, so the lists must live until the dialog closes. A null one stands
// for the matching global list.
void CCustomInfoSearchDlg::SetLists(const CObjectList* objects, CSearchResultList* result, const CGroup* groups)
{
    objects_ = objects;
    result_ = result;
    groups_ = groups;
}

// Widgets and inner layouts are made without a parent; adding them to a layout that belongs to the
// window hands them over to it.
void CCustomInfoSearchDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Q(CP932("ｶｽﾀﾑ情報の検索")));
    auto* layout = new QVBoxLayout(w);
    auto* grid = new QGridLayout;
    auto* title = new QLineEdit;
    auto* group = new QComboBox;
    group->setMaxVisibleItems(12);
    grid->addWidget(new QLabel(Q(CP932("ﾀｲﾄﾙ(&T)"))), 0, 0);
    grid->addWidget(title, 0, 1);
    grid->addWidget(new QLabel(Q(CP932("ｸﾞﾙｰﾌﾟ&(G)"))), 1, 0);
    grid->addWidget(group, 1, 1);
    layout->addLayout(grid);

    // The radio buttons become children of this box, and Qt makes buttons with the same parent
    // exclude each other.
    auto* kinds = new QGroupBox;
    auto* kindRow = new QHBoxLayout(kinds);
    auto* all = new QRadioButton(Q(CP932("全種別(&A)")));
    auto* icons = new QRadioButton(Q(CP932("ｱｲｺﾝのみ(&I)")));
    auto* figures = new QRadioButton(Q(CP932("図形のみ(&O)")));
    kindRow->addWidget(all);
    kindRow->addWidget(icons);
    kindRow->addWidget(figures);
    layout->addWidget(kinds);

    auto* texts = new QGridLayout;
    auto* text = new QLineEdit;
    auto* note = new QPlainTextEdit;
    // Tab moves on to the next field instead of being typed into the note.
    note->setTabChangesFocus(true);
    note->setFixedHeight(60);
    texts->addWidget(new QLabel(Q(CP932("ﾃｷｽﾄ(&D)"))), 0, 0);
    texts->addWidget(text, 0, 1);
    texts->addWidget(new QLabel(Q(CP932("注釈(&C)"))), 1, 0, Qt::AlignTop);
    texts->addWidget(note, 1, 1);
    layout->addLayout(texts);

    auto* distanceRow = new QHBoxLayout;
    auto* distance = new QCheckBox(Q(CP932("距離指定(&U)")));
    auto* radius = new QLineEdit;
    radius->setMaximumWidth(80);
    distanceRow->addWidget(distance);
    distanceRow->addWidget(new QLabel(Q(CP932("半径(&R)"))));
    distanceRow->addWidget(radius);
    distanceRow->addWidget(new QLabel(Q(CP932("km以内"))));
    distanceRow->addStretch();
    layout->addLayout(distanceRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Q(CP932("検索(&F)")));
    auto* cancel = new QPushButton(Q(CP932("ｷｬﾝｾﾙ")));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The handlers, the data exchange and the enabling calls find the controls by these ids, so a
    // control left out here is out of their reach.
    AddControl(IDC_SEARCH_TITLE, title);
    AddControl(IDC_SEARCH_GROUP, group);
    AddControl(IDC_SEARCH_ALL_KINDS, all);
    AddControl(IDC_SEARCH_ICONS_ONLY, icons);
    AddControl(IDC_SEARCH_FIGURES_ONLY, figures);
    AddControl(IDC_SEARCH_TEXT, text);
    AddControl(IDC_SEARCH_NOTE, note);
    AddControl(IDC_SEARCH_BY_DISTANCE, distance);
    AddControl(IDC_SEARCH_RADIUS, radius);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
    AssignLabelBuddies(w);
}

bool CCustomInfoSearchDlg::OnInitDialog()
{
    const CGroup& groups = groups_ ? *groups_ : theGroupTable;
    auto* combo = Control<QComboBox>(IDC_SEARCH_GROUP);
    combo->clear();
    combo->addItem(Q(CP932("全て")));
    // Starts at 1 because the row for all groups takes place 0, which keeps row numbers equal to
    // table indexes: with 4 entries, row 3 is entry 3.
    for (int e = 1; e < groups.GetCount(); ++e)
        combo->addItem(Cp932ToQString(groups.GetName(e)));
    // The table may have shrunk since the index was stored. With 4 entries, an index of 4 falls
    // back to 0, all groups.
    if (m_nGroupIndex < 0 || m_nGroupIndex >= groups.GetCount())
        m_nGroupIndex = 0;
    EnableDlgItem(IDC_SEARCH_RADIUS, m_bDistance != 0);
    m_nKind = CustomInfoSearch::kAllKinds;
    if (m_ptCenter.x == 0 && m_ptCenter.y == 0)
        EnableDlgItem(IDC_SEARCH_BY_DISTANCE, false);
    // Must come before EnableTextFilters, which reads the radio buttons and not m_nKind.
    UpdateData(false);
    EnableTextFilters();
    return true;
}

// One routine serves both directions: m_bSaveAndValidate is true when the controls are read into
// the members and false when they are filled from them.
void CCustomInfoSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SEARCH_BY_DISTANCE, m_bDistance);
    DDX_Text(pDX, IDC_SEARCH_TEXT, m_strText);
    DDX_Text(pDX, IDC_SEARCH_NOTE, m_strNote);
    DDX_Text(pDX, IDC_SEARCH_TITLE, m_strTitle);
    DDX_CBIndex(pDX, IDC_SEARCH_GROUP, m_nGroupIndex);
    // The kinds' buttons in the order all, icons, figures.
    const unsigned kindIds[] = {IDC_SEARCH_ALL_KINDS, IDC_SEARCH_ICONS_ONLY, IDC_SEARCH_FIGURES_ONLY};
    if (pDX->m_bSaveAndValidate) {
        // The position in kindIds is the stored kind, so the array's order must not change on its
        // own. If no button is checked, m_nKind keeps its value.
        for (int k = 0; k < 3; ++k)
            if (IsDlgButtonChecked(kindIds[k]))
                m_nKind = k;
    } else {
        for (int k = 0; k < 3; ++k)
            CheckDlgButton(kindIds[k], k == m_nKind ? 1 : 0);
    }
    // Comes last, so the other members already hold the new input when a bad radius makes the
    // exchange fail.
    DDX_Text(pDX, IDC_SEARCH_RADIUS, m_dRadius);
}

// Reads just the check box; a full UpdateData would also try to convert a half-typed radius.
void CCustomInfoSearchDlg::OnDistanceClicked()
{
    m_bDistance = IsDlgButtonChecked(IDC_SEARCH_BY_DISTANCE);
    EnableDlgItem(IDC_SEARCH_RADIUS, m_bDistance != 0);
}

void CCustomInfoSearchDlg::OnKindClicked() { EnableTextFilters(); }

// Asks the button itself, since m_nKind is not updated until the dialog is confirmed. Disabled
// fields keep their text, and Criteria still passes it on.
void CCustomInfoSearchDlg::EnableTextFilters()
{
    const bool figuresOnly = IsDlgButtonChecked(IDC_SEARCH_FIGURES_ONLY) != 0;
    EnableDlgItem(IDC_SEARCH_TEXT, !figuresOnly);
    EnableDlgItem(IDC_SEARCH_NOTE, !figuresOnly);
}

// Copies the members as last exchanged, so UpdateData(true) has to come first. A negative kind or
// group index becomes all; the radius is handed over even when byDistance is false.
CustomInfoSearch CCustomInfoSearchDlg::Criteria() const
{
    CustomInfoSearch s;
    s.kind = m_nKind < 0 ? CustomInfoSearch::kAllKinds : m_nKind;
    s.groupIndex = m_nGroupIndex < 0 ? 0 : m_nGroupIndex;
    s.title = m_strTitle;
    s.text = m_strText;
    s.note = m_strNote;
    s.byDistance = m_bDistance != 0;
    s.radiusKm = m_dRadius;
    s.centre = m_ptCenter;
    return s;
}

void CCustomInfoSearchDlg::OnOK()
{
    // A radius that is not a number keeps the dialog open and the result as it was.
    if (!UpdateData(true))
        return;
    // Runs before EndDialog, so the result list is complete when DoModal returns IDOK and the
    // frame shows it.
    RunCustomInfoSearch(Criteria(), objects_ ? *objects_ : theCustomInfoList,
                        result_ ? *result_ : theSearchResultList);
    EndDialog(IDOK);
}
