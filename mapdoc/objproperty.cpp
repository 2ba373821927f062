/*
 * Runs the page that edits the name, group, styles and entry warning of the object behind
 * m_pObject. OnInitDialog copies the object into the value members and the controls. Name, group
 * and entry warning then wait in the value members until OnOK, while the four style buttons write
 * to the object as soon as their popup is confirmed. A change sets m_bModified, which the owning
 * sheet reads. m_pObject must be set before the page opens, as the page does nothing useful with
 * null.
 */
#include "mapdoc/objproperty.h"

#include "mapdoc/drawobj.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/fillpatterns.h"
#include "mapengine/dialogs/patternpicker.h"
#include "mapengine/dialogs/swatches.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// Bits of the object's m_flags that this page reads. The first three decide which style buttons
// can be used; kEntryWarning is the one bit the page also writes.
constexpr uint16_t kPen = 0x01;
constexpr uint16_t kBrush = 0x02;
constexpr uint16_t kRoute = 0x04;
constexpr uint16_t kEntryWarning = 0x10;
constexpr int kSwatchWidth = 48;
constexpr int kSwatchHeight = 22;

// Object names and labels are CP932 bytes, so they pass through here before a Qt widget gets them.
QString Q(const std::string& cp932) { return Cp932ToQString(cp932); }

}  // namespace

CObjProperty::CObjProperty() : CPropertyPage(CP932("一般"))
{
    MapCommand(IDC_LINE_COLOR, &CObjProperty::OnLineColor);
    MapCommand(IDC_LINE_STYLE, &CObjProperty::OnLineStyle);
    MapCommand(IDC_FILL_COLOR, &CObjProperty::OnFillColor);
    MapCommand(IDC_FILL_PATTERN, &CObjProperty::OnFillPattern);
}

CObjProperty::~CObjProperty() = default;

void CObjProperty::CreateControls()
{
    QWidget* w = Widget();
    auto* grid = new QGridLayout(w);
    auto* name = new QLineEdit;
    auto* group = new QComboBox;
    group->setMinimumWidth(180);
    auto* nameLabel = new QLabel(Q(CP932("名称:")));
    nameLabel->setBuddy(name);
    auto* groupLabel = new QLabel(Q(CP932("ｸﾞﾙｰﾌﾟ名:")));
    groupLabel->setBuddy(group);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    grid->addWidget(groupLabel, 1, 0);
    grid->addWidget(group, 1, 1, 1, 3);
    // The array order is line colour, line style, fill colour, fill pattern. It follows the order
    // of the control ids, which ShowSwatch turns into slot numbers.
    QPushButton* buttons[4];
    for (QPushButton*& b : buttons) {
        b = new QPushButton;
        b->setFixedSize(kSwatchWidth, kSwatchHeight);
        b->setIconSize(QSize(kSwatchWidth, kSwatchHeight));
    }
    grid->addWidget(new QLabel(Q(CP932("線"))), 2, 0);
    grid->addWidget(buttons[0], 2, 1);
    grid->addWidget(buttons[1], 2, 2);
    grid->addWidget(new QLabel(Q(CP932("塗潰"))), 3, 0);
    grid->addWidget(buttons[2], 3, 1);
    grid->addWidget(buttons[3], 3, 2);
    auto* info = new QLabel;
    info->setTextFormat(Qt::PlainText);
    info->setFrameShape(QFrame::StyledPanel);
    info->setMinimumSize(260, 60);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(info, 4, 0, 1, 4);
    auto* warning = new QCheckBox(Q(CP932("進入警告(&A)")));
    grid->addWidget(warning, 5, 0, 1, 4);
    // Spare width goes to column 3 and spare height to the empty row 6, so the swatches stay
    // together at the top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
    AddControl(IDC_NAME, name);
    AddControl(IDC_GROUP, group);
    AddControl(IDC_LINE_COLOR, buttons[0]);
    AddControl(IDC_LINE_STYLE, buttons[1]);
    AddControl(IDC_FILL_COLOR, buttons[2]);
    AddControl(IDC_FILL_PATTERN, buttons[3]);
    AddControl(IDC_INFO_TEXT, info);
    AddControl(IDC_ENTRY_WARNING, warning);
}

void CObjProperty::DoDataExchange(CDataExchange* pDX)
{
    // The same calls serve both directions: UpdateData(true) fills the value members from the
    // controls, UpdateData(false) does the reverse. The information text is only displayed, so it
    // has no entry here.
    DDX_Text(pDX, IDC_NAME, m_nameValue);
    DDX_CBIndex(pDX, IDC_GROUP, m_groupValue);
    DDX_Check(pDX, IDC_ENTRY_WARNING, m_entryWarningValue);
}

bool CObjProperty::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (!m_pObject)
        return true;
    auto* group = Control<QComboBox>(IDC_GROUP);
    group->clear();
    // Entry 0 of the table is left out, which shifts the numbers by one: with a count of 4,
    // entries 1 to 3 become combo indexes 0 to 2. An object's m_group is the combo index, so group
    // 0 is table entry 1.
    for (int e = 1; e < theGroupTable.GetCount(); ++e)
        group->addItem(Q(theGroupTable.GetName(e)));
    // A group the table no longer has opens with no selection.
    m_groupValue = m_pObject->m_group >= 0 && m_pObject->m_group < group->count() ? m_pObject->m_group : -1;
    EnableDlgItem(IDC_NAME, !m_bMultiple);
    m_nameValue = m_pObject->m_name;
    m_infoTextValue = m_pObject->m_infoText;
    QString info = Q(m_infoTextValue);
    // A bare LF is enough to break a line in the label, so the CR is dropped from the shown text;
    // m_infoTextValue keeps it.
    info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Control<QLabel>(IDC_INFO_TEXT)->setText(info);

    const uint16_t flags = m_pObject->m_flags;
    if (flags & kPen) {
        ShowLineColor();
        ShowLineStyle();
    } else {
        EnableDlgItem(IDC_LINE_COLOR, false);
        EnableDlgItem(IDC_LINE_STYLE, false);
    }
    if (flags & kBrush) {
        ShowFillColor();
        ShowFillPattern();
    } else {
        // A route's fill colour is the colour of its markers and labels.
        if (flags & kRoute)
            ShowFillColor();
        else
            EnableDlgItem(IDC_FILL_COLOR, false);
        EnableDlgItem(IDC_FILL_PATTERN, false);
    }
    // When the box is hidden its value is not taken from the object, and OnOK then leaves the flag
    // alone.
    if (m_bShowEntryWarning)
        m_entryWarningValue = (flags & kEntryWarning) ? 1 : 0;
    else
        ShowDlgItem(IDC_ENTRY_WARNING, false);
    // The combo must be filled and the value members set before this call moves them into the
    // controls.
    UpdateData(false);
    return true;
}

void CObjProperty::OnOK()
{
    if (!m_pObject)
        return;
    // Only a real difference sets m_bModified, so OK without an edit reports no change. For
    // several objects the name is a shared placeholder and is not taken back.
    if (!m_bMultiple && m_nameValue != m_pObject->m_name) {
        m_pObject->m_name = m_nameValue;
        m_bModified = true;
    }
    // No selection keeps the group the object has.
    if (m_groupValue >= 0 && m_groupValue != m_pObject->m_group) {
        m_pObject->m_group = m_groupValue;
        m_bModified = true;
    }
    if (m_bShowEntryWarning) {
        const uint16_t before = m_pObject->m_flags;
        // Only bit 0x10 is touched: flags 0x03 become 0x13 with the box ticked, and 0x13 become
        // 0x03 with it cleared.
        if (m_entryWarningValue == 1)
            m_pObject->m_flags |= kEntryWarning;
        else
            m_pObject->m_flags &= static_cast<uint16_t>(~kEntryWarning);
        if (m_pObject->m_flags != before)
            m_bModified = true;
    }
}

// The popups are placed by screen coordinates, so the corner is mapped to the screen first. Right
// and bottom lie one past the last pixel, as left plus width and top plus height.
CRect CObjProperty::AnchorOf(unsigned button) const
{
    QWidget* b = GetDlgItem(button);
    const QPoint at = b->mapToGlobal(QPoint(0, 0));
    return CRect{at.x(), at.y(), at.x() + b->width(), at.y() + b->height()};
}

void CObjProperty::ShowSwatch(unsigned button, std::unique_ptr<CBitmap> bitmap)
{
    auto* b = Control<QPushButton>(button);
    // The slot is the distance from the first button's id: IDC_FILL_COLOR gives 1169 - 1167 = 2.
    // An id below the first, such as 1166, wraps in unsigned arithmetic and comes out as -1, which
    // the next test rejects.
    const int slot = static_cast<int>(button - IDC_LINE_COLOR);
    if (!b || slot < 0 || slot > 3)
        return;
    if (bitmap)
        b->setIcon(QPixmap::fromImage(bitmap->Image()));
    else
        b->setIcon(QIcon());
    // The slot owns the bitmap; the one shown before is freed here, after the button has its new
    // icon.
    m_swatches[slot] = std::move(bitmap);
}

void CObjProperty::ShowLineColor()
{
    ShowSwatch(IDC_LINE_COLOR, MakeColorSwatch(CSize{kSwatchWidth, kSwatchHeight}, m_pObject->m_lineColor));
}

void CObjProperty::ShowLineStyle()
{
    ShowSwatch(IDC_LINE_STYLE,
               MakeLineSwatch(CSize{kSwatchWidth, kSwatchHeight}, m_pObject->m_lineStyle, m_pObject->m_lineWidth));
}

void CObjProperty::ShowFillColor()
{
    ShowSwatch(IDC_FILL_COLOR, MakeColorSwatch(CSize{kSwatchWidth, kSwatchHeight}, m_pObject->m_fillColor));
}

void CObjProperty::ShowFillPattern()
{
    // A pattern outside the table (read from a file) shows no sample.
    ShowSwatch(IDC_FILL_PATTERN, MakePatternSwatch(CSize{kSwatchWidth, kSwatchHeight},
                                                   kFirstPatternResource + m_pObject->m_fillPattern));
}

void CObjProperty::OnLineColor()
{
    // UpdateData(true) saves what was typed so far, because the UpdateData(false) at the end
    // writes the value members back and would otherwise undo a name or group not yet stored. The
    // other three button handlers follow the same steps.
    if (!m_pObject || !UpdateData(true))
        return;
    CColorPopup popup(this);
    popup.SetColor(m_pObject->m_lineColor);
    popup.m_anchorRect = AnchorOf(IDC_LINE_COLOR);
    if (popup.DoModal() != IDOK)
        return;
    m_pObject->m_lineColor = popup.GetColor();
    ShowLineColor();
    m_bModified = true;
    UpdateData(false);
}

void CObjProperty::OnLineStyle()
{
    if (!m_pObject || !UpdateData(true))
        return;
    CLinePicker popup(this);
    // The picker knows a style and width pair by a single index, so the pair is translated on the
    // way in and GetSelection splits it again on the way out.
    popup.SetSelection(CLinePicker::IndexOf(m_pObject->m_lineStyle, m_pObject->m_lineWidth));
    popup.m_anchorRect = AnchorOf(IDC_LINE_STYLE);
    if (popup.DoModal() != IDOK)
        return;
    int style = 0;
    int width = 0;
    popup.GetSelection(&style, &width);
    m_pObject->m_lineStyle = style;
    m_pObject->m_lineWidth = width;
    ShowLineStyle();
    m_bModified = true;
    UpdateData(false);
}

void CObjProperty::OnFillColor()
{
    if (!m_pObject || !UpdateData(true))
        return;
    CColorPopup popup(this);
    popup.SetColor(m_pObject->m_fillColor);
    popup.m_anchorRect = AnchorOf(IDC_FILL_COLOR);
    if (popup.DoModal() != IDOK)
        return;
    m_pObject->m_fillColor = popup.GetColor();
    ShowFillColor();
    m_bModified = true;
    UpdateData(false);
}

void CObjProperty::OnFillPattern()
{
    if (!m_pObject || !UpdateData(true))
        return;
    // The clamp affects only the picker's starting choice: a stored pattern of -1 opens at 0, and
    // cancelling leaves -1 in the object.
    CPatternPicker popup(this);
    // A pattern read from a file may lie outside the picker.
    popup.SetSelection(std::clamp(m_pObject->m_fillPattern, 0, kPatternCount - 1));
    popup.m_anchorRect = AnchorOf(IDC_FILL_PATTERN);
    if (popup.DoModal() != IDOK)
        return;
    m_pObject->m_fillPattern = popup.GetSelection();
    ShowFillPattern();
    m_bModified = true;
    UpdateData(false);
}
