/*
 * Edits a private copy of the style table one entry at a time. OnInitDialog copies the table into
 * m_entries, fills the lists and shows entry 0; OnSelchangeItem then loads the controls from
 * whichever entry is selected. The other handlers write each change straight into that entry and
 * set m_bChanged, and OnOK copies the entries back. Code that sets controls blocks their signals,
 * since otherwise loading an entry would look like an edit by the user.
 */
#include "mapengine/dialogs/stylepropaty.h"

#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/dialogs/swatches.h"
#include "platform/base/numbers.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Entries store ten times these numbers, so "12" stands for 120.
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"};

}  // namespace

CStylePropaty::CStylePropaty() : CPropertyPage(CP932("表示"))
{
    MapNotify(IDC_ITEM, CBN_SELCHANGE, &CStylePropaty::OnSelchangeItem);
    MapCommand(IDC_COLOR, &CStylePropaty::OnColor);
    MapCommand(IDC_BACK_COLOR, &CStylePropaty::OnBackColor);
    MapNotify(IDC_FONT, CBN_SELCHANGE, &CStylePropaty::OnSelchangeFont);
    MapNotify(IDC_SIZE, CBN_SELCHANGE, &CStylePropaty::OnSelchangeSize);
    MapCommand(IDC_SIZE_ADJUST, &CStylePropaty::OnSizeAdjust);
    MapCommand(IDC_PAINT_BACK, &CStylePropaty::OnPaintBack);
    MapNotify(IDC_LEVEL_FROM, EN_CHANGE, &CStylePropaty::OnChangeLevelFrom);
    MapNotify(IDC_LEVEL_TO, EN_CHANGE, &CStylePropaty::OnChangeLevelTo);
}

void CStylePropaty::CreateControls()
{
    QWidget* w = Widget();
    auto* grid = new QGridLayout(w);
    auto label = [](const char* utf8, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(utf8));
        // The buddy receives the focus when the label's & shortcut is pressed.
        l->setBuddy(buddy);
        return l;
    };
    auto* item = new QComboBox;
    auto* color = new QPushButton;
    auto* font = new QComboBox;
    auto* size = new QComboBox;
    size->setEditable(true);
    auto* sizeAdjust = new QCheckBox(Cp932ToQString(CP932("ｻｲｽﾞ調整(&A)")));
    auto* paintBack = new QCheckBox(Cp932ToQString(CP932("背景を塗る(&P)")));
    auto* back = new QPushButton;
    auto* from = new QSpinBox;
    auto* to = new QSpinBox;
    for (QPushButton* b : {color, back}) {
        // The size is fixed here because ShowSwatch makes its bitmap from the button's current
        // width and height.
        b->setFixedSize(40, 22);
        b->setIconSize(QSize(40, 22));
    }
    grid->addWidget(label("選択ｱｲﾃﾑ(&I)", item), 0, 0);
    grid->addWidget(item, 0, 1, 1, 3);
    grid->addWidget(label("表示色(&C)", color), 1, 0);
    grid->addWidget(color, 1, 1);
    grid->addWidget(label("書体(&F)", font), 2, 0);
    grid->addWidget(font, 2, 1, 1, 3);
    grid->addWidget(label("ｻｲｽﾞ(&S)", size), 3, 0);
    grid->addWidget(size, 3, 1);
    grid->addWidget(sizeAdjust, 3, 2);
    grid->addWidget(paintBack, 4, 0, 1, 2);
    grid->addWidget(label("背景色(&B)", back), 4, 2);
    grid->addWidget(back, 4, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(label("表示範囲(&R)", from));
    range->addWidget(from);
    range->addWidget(new QLabel(QString::fromUtf8("から")));
    range->addWidget(to);
    range->addWidget(new QLabel(QString::fromUtf8("まで")));
    range->addStretch();
    grid->addLayout(range, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    // The handlers find their controls by these ids, so each one used later must be registered
    // here.
    AddControl(IDC_ITEM, item);
    AddControl(IDC_COLOR, color);
    AddControl(IDC_FONT, font);
    AddControl(IDC_SIZE, size);
    AddControl(IDC_SIZE_ADJUST, sizeAdjust);
    AddControl(IDC_PAINT_BACK, paintBack);
    AddControl(IDC_BACK_COLOR, back);
    // Each level edit is its spin box.
    AddControl(IDC_LEVEL_FROM, from);
    AddControl(IDC_LEVEL_TO, to);
}

void CStylePropaty::DoDataExchange(CDataExchange* pDX)
{
    // Only the two check boxes and the two levels pass through UpdateData; the lists and colours
    // are read and written directly.
    DDX_Check(pDX, IDC_SIZE_ADJUST, m_bSizeAdjust);
    DDX_Check(pDX, IDC_PAINT_BACK, m_bPaintBack);
    DDX_Text(pDX, IDC_LEVEL_FROM, m_nLevelFrom);
    DDX_Text(pDX, IDC_LEVEL_TO, m_nLevelTo);
}

int CStylePropaty::GetSelectedEntry() const
{
    auto* item = Control<QComboBox>(IDC_ITEM);
    return item ? item->currentIndex() : -1;
}

MapStyleEntry* CStylePropaty::Selected()
{
    const int i = GetSelectedEntry();
    // The pointer leads into the working copy, so writing through it leaves the style table alone
    // until OnOK. It is null when nothing is selected.
    return i >= 0 && i < CStyleTable::kEntryCount ? &m_entries[i] : nullptr;
}

// Replaces the swatch held in owned with a new one in the button's size. If none could be made,
// the button keeps its former icon.
void CStylePropaty::ShowSwatch(unsigned button, COLORREF color, std::unique_ptr<CBitmap>* owned)
{
    auto* b = Control<QPushButton>(button);
    *owned = MakeColorSwatch(CSize{b->width(), b->height()}, color);
    if (*owned)
        b->setIcon(QPixmap::fromImage((*owned)->Image()));
}

void CStylePropaty::SetLevelQuietly(unsigned control, int value)
{
    auto* spin = Control<QSpinBox>(control);
    // An unblocked setValue would run the level handlers, which could move the other bound and
    // mark the page as changed.
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
}

bool CStylePropaty::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const CStyleTable& table = TheStyleTable();
    // Every entry is copied, including those beyond the kListedEntries shown in the list, because
    // OnOK writes them all back.
    for (int i = 0; i < CStyleTable::kEntryCount; ++i)
        m_entries[i] = table.Entry(i);
    m_nCurrent = 0;
    for (unsigned id : {unsigned(IDC_LEVEL_FROM), unsigned(IDC_LEVEL_TO)}) {
        auto* spin = Control<QSpinBox>(id);
        const QSignalBlocker quiet(spin);
        // The boxes show 1 to 9 for stored levels 0 to 8. The range comes before the values, since
        // a spin box clamps what it is given to its range.
        spin->setRange(1, 9);
    }
    SetLevelQuietly(IDC_LEVEL_TO, m_entries[0].maxLevel + 1);
    SetLevelQuietly(IDC_LEVEL_FROM, m_entries[0].minLevel + 1);
    auto* item = Control<QComboBox>(IDC_ITEM);
    {
        // Adding the first item to an empty combo box selects it, which would raise a selection
        // change before the page is ready.
        const QSignalBlocker quiet(item);
        for (int i = 0; i < kListedEntries; ++i)
            item->addItem(Cp932ToQString(m_entries[i].name));
        item->setCurrentIndex(0);
    }
    auto* font = Control<QComboBox>(IDC_FONT);
    {
        const QSignalBlocker quiet(font);
        QStringList faces;
        std::string face;
        if (theFontList.BeginEnum()) {
            // Faces starting with '@' are the Windows variants for vertical writing and are left
            // out, as are empty names.
            while (theFontList.GetNextFaceName(&face))
                if (!face.empty() && face[0] != '@')
                    faces << Cp932ToQString(face);
        }
        faces.sort();
        font->addItems(faces);
    }
    auto* size = Control<QComboBox>(IDC_SIZE);
    {
        const QSignalBlocker quiet(size);
        for (const char* s : kSizes)
            size->addItem(QString::fromLatin1(s));
    }
    ShowSwatch(IDC_COLOR, m_entries[0].color, &m_colorSwatch);
    ShowSwatch(IDC_BACK_COLOR, m_entries[0].backColor, &m_backSwatch);
    // From here on the level handlers accept changes. The call below then fills the remaining
    // controls from entry 0.
    m_bInitialised = true;
    OnSelchangeItem();
    return true;
}

void CStylePropaty::OnSelchangeItem()
{
    // Reads the check boxes into their members first. For an entry that is not text these are not
    // reassigned, so the UpdateData(false) below puts the same states back.
    UpdateData(true);
    m_nCurrent = GetSelectedEntry();
    MapStyleEntry* e = Selected();
    if (!e)
        return;
    ShowSwatch(IDC_COLOR, e->color, &m_colorSwatch);
    // A stored range of 0 to 4 is shown as 1 to 5.
    m_nLevelFrom = e->minLevel + 1;
    m_nLevelTo = e->maxLevel + 1;
    SetLevelQuietly(IDC_LEVEL_FROM, m_nLevelFrom);
    SetLevelQuietly(IDC_LEVEL_TO, m_nLevelTo);
    // Text entries enable everything here, lines only the levels, and other kinds neither; the
    // display colour stays available for all of them.
    const bool text = e->kind == MapStyleEntry::Text;
    const bool line = e->kind == MapStyleEntry::Line;
    GetDlgItem(IDC_FONT)->setEnabled(text);
    GetDlgItem(IDC_SIZE)->setEnabled(text);
    GetDlgItem(IDC_LEVEL_FROM)->setEnabled(text || line);
    GetDlgItem(IDC_LEVEL_TO)->setEnabled(text || line);
    GetDlgItem(IDC_SIZE_ADJUST)->setEnabled(text);
    GetDlgItem(IDC_PAINT_BACK)->setEnabled(text);
    // The background colour also needs the background flag; OnPaintBack keeps this state up to
    // date when the flag is switched.
    GetDlgItem(IDC_BACK_COLOR)->setEnabled(text && e->paintBackground);
    if (text) {
        m_bSizeAdjust = e->sizeAdjust;
        m_bPaintBack = e->paintBackground;
        auto* font = Control<QComboBox>(IDC_FONT);
        const QSignalBlocker quietFont(font);
        // A face that is not in the list gives index -1, which clears the selection; e->faceName
        // itself stays as it was.
        font->setCurrentIndex(font->findText(Cp932ToQString(e->faceName), Qt::MatchExactly));
        auto* size = Control<QComboBox>(IDC_SIZE);
        const QSignalBlocker quietSize(size);
        int found = -1;
        // Compared in tenths: 120 matches the item "12", while 105 lies between "10" and "11" and
        // matches none.
        for (int i = 0; i < size->count(); ++i)
            if (size->itemText(i).toInt() * 10 == e->size)
                found = i;
        // A size that no item has leaves the selection open.
        if (found >= 0)
            size->setCurrentIndex(found);
    }
    {
        // Setting the check boxes must not run OnSizeAdjust or OnPaintBack, which would set
        // m_bChanged merely for selecting an item.
        const QSignalBlocker quietAdjust(GetDlgItem(IDC_SIZE_ADJUST));
        const QSignalBlocker quietBack(GetDlgItem(IDC_PAINT_BACK));
        UpdateData(false);
    }
    ShowSwatch(IDC_BACK_COLOR, e->backColor, &m_backSwatch);
}

void CStylePropaty::ChooseColor(unsigned button, COLORREF* color)
{
    CColorPopup popup(this);
    popup.SetColor(*color);
    QWidget* b = GetDlgItem(button);
    // The popup is placed in screen coordinates, so the button's corner is converted from its own.
    const QPoint at = b->mapToGlobal(QPoint(0, 0));
    popup.m_anchorRect = CRect{at.x(), at.y(), at.x() + b->width(), at.y() + b->height()};
    // A cancelled popup leaves both the colour and m_bChanged untouched.
    if (popup.DoModal() != IDOK)
        return;
    *color = popup.GetColor();
    m_bChanged = true;
}

void CStylePropaty::OnColor()
{
    UpdateData(true);
    MapStyleEntry* e = Selected();
    if (!e)
        return;
    // ChooseColor writes directly into the entry; after a cancel the swatch is simply redrawn in
    // the same colour.
    ChooseColor(IDC_COLOR, &e->color);
    ShowSwatch(IDC_COLOR, e->color, &m_colorSwatch);
}

void CStylePropaty::OnBackColor()
{
    UpdateData(true);
    MapStyleEntry* e = Selected();
    if (!e)
        return;
    ChooseColor(IDC_BACK_COLOR, &e->backColor);
    ShowSwatch(IDC_BACK_COLOR, e->backColor, &m_backSwatch);
}

void CStylePropaty::OnSelchangeFont()
{
    MapStyleEntry* e = Selected();
    auto* font = Control<QComboBox>(IDC_FONT);
    // No selected face means there is nothing to store, as when the entry's face was not found in
    // the list.
    if (!e || font->currentIndex() < 0)
        return;
    e->faceName = QStringToCp932(font->currentText());
    // If the font list does not know the face, the entry keeps its earlier LOGFONT apart from the
    // height set below.
    if (const LOGFONT* lf = theFontList.FindByFaceName(e->faceName))
        e->font = *lf;
    // The height is the same for every face and replaces the one copied from the list; the chosen
    // size is kept separately in e->size.
    e->font.lfHeight = 120;
    m_bChanged = true;
}

void CStylePropaty::OnSelchangeSize()
{
    MapStyleEntry* e = Selected();
    auto* size = Control<QComboBox>(IDC_SIZE);
    if (!e || size->currentIndex() < 0)
        return;
    // Choosing "14" stores 140, the unit OnSelchangeItem compares with.
    e->size = CAtoi(size->currentText().toStdString()) * 10;
    m_bChanged = true;
}

void CStylePropaty::OnSizeAdjust()
{
    UpdateData(true);
    if (MapStyleEntry* e = Selected()) {
        e->sizeAdjust = m_bSizeAdjust;
        m_bChanged = true;
    }
}

void CStylePropaty::OnPaintBack()
{
    UpdateData(true);
    if (MapStyleEntry* e = Selected()) {
        e->paintBackground = m_bPaintBack;
        // The background colour button follows the flag at once, without the entry being loaded
        // again.
        GetDlgItem(IDC_BACK_COLOR)->setEnabled(m_bPaintBack);
        m_bChanged = true;
    }
}

void CStylePropaty::OnChangeLevelTo()
{
    MapStyleEntry* e = Selected();
    // Changes that arrive before OnInitDialog has finished are not edits and are ignored.
    if (!m_bInitialised || !e)
        return;
    m_nLevelTo = Control<QSpinBox>(IDC_LEVEL_TO)->value();
    e->maxLevel = m_nLevelTo - 1;
    // The range may not turn over, so the lower bound is pulled down. With 3 to 5 shown, setting
    // the upper box to 2 stores 1 for both levels and shows 2 to 2.
    if (e->minLevel > e->maxLevel) {
        e->minLevel = m_nLevelTo - 1;
        m_nLevelFrom = m_nLevelTo;
        SetLevelQuietly(IDC_LEVEL_FROM, m_nLevelFrom);
    }
    m_bChanged = true;
}

void CStylePropaty::OnChangeLevelFrom()
{
    MapStyleEntry* e = Selected();
    if (!m_bInitialised || !e)
        return;
    m_nLevelFrom = Control<QSpinBox>(IDC_LEVEL_FROM)->value();
    e->minLevel = m_nLevelFrom - 1;
    // The mirror case pushes the upper bound up: with 1 to 3 shown, setting the lower box to 6
    // stores 5 for both and shows 6 to 6.
    if (e->maxLevel < e->minLevel) {
        e->maxLevel = m_nLevelFrom - 1;
        m_nLevelTo = m_nLevelFrom;
        // Set quietly so that this correction does not call OnChangeLevelTo in turn.
        SetLevelQuietly(IDC_LEVEL_TO, m_nLevelTo);
    }
    m_bChanged = true;
}

void CStylePropaty::OnOK()
{
    CStyleTable& table = TheStyleTable();
    // Entries are written back whether or not m_bChanged is set, replacing whatever the table
    // holds by then.
    for (int i = 0; i < CStyleTable::kEntryCount; ++i)
        table.Entry(i) = m_entries[i];
}
