/*
 * Runs one dialog in three modes over a list it does not own: adding units, editing the live list
 * and browsing a log list. m_mode, m_pList and m_index must be set before OnInitDialog runs, since
 * it shows or disables controls to match. Current turns m_index into an object or null, and
 * editing, deleting and stepping go through it because the list can change between two events.
 * Stepping and leaving first pass through StoreEdits or AddFromFields, whose false keeps the user
 * on the same entry. Changes to the list go with a refill of the host's list and a message to the
 * driver.
 */
#include "shell/movingobjectdialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Formats a time as 2024/03/05 07:08:09, with a closing full stop when period is true. tm counts
// years from 1900 and months from 0, so 124 and 2 give 2024/03. Times below 1 and times that
// cannot be converted give the text for a missing time.
std::string TimeText(Time32 t, bool period)
{
    std::tm tm{};
    if (t < 1 || !LocalTime32(t, &tm))
        return CP932("時刻情報は有りません");
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, period ? "." : "");
    return text;
}

}  // namespace

CMovingObjectDialog::CMovingObjectDialog(CWnd* parent, CMovingObjectDialogHost& host) : CDialog(parent), host_(host)
{
    MapCommand(IDC_ADD, &CMovingObjectDialog::OnAdd);
    MapCommand(IDC_DELETE, &CMovingObjectDialog::OnDelete);
    MapCommand(IDC_EXIT, &CMovingObjectDialog::OnExit);
    MapCommand(IDC_NEXT, &CMovingObjectDialog::OnNext);
    MapCommand(IDC_PREV, &CMovingObjectDialog::OnPrev);
    MapCommand(IDC_EXT_INFO, &CMovingObjectDialog::OnExtInfo);
}

void CMovingObjectDialog::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Q("移動体情報"));
    auto* grid = new QGridLayout(w);
    auto readOnly = [&](unsigned id) {
        auto* edit = new QLineEdit(w);
        edit->setReadOnly(true);
        AddControl(id, edit);
        return edit;
    };
    auto button = [&](unsigned id, const char* text) {
        auto* b = new QPushButton(Q(text), w);
        b->setAutoDefault(false);
        AddControl(id, b);
        return b;
    };
    auto* position = new QLabel(w);
    AddControl(IDC_POSITION, position);
    grid->addWidget(position, 0, 0, 1, 4);
    grid->addWidget(new QLabel(Q("名称(&N):"), w), 1, 0);
    auto* name = new QLineEdit(w);
    AddControl(IDC_NAME, name);
    grid->addWidget(name, 1, 1, 1, 3);
    grid->addWidget(new QLabel(Q("電話番号(T):"), w), 2, 0);
    auto* phone = new QLineEdit(w);
    AddControl(IDC_PHONE, phone);
    grid->addWidget(phone, 2, 1, 1, 3);

    grid->addWidget(new QLabel(Q("軌跡番号"), w), 3, 0);
    auto* pointRow = new QHBoxLayout;
    pointRow->addWidget(readOnly(IDC_POINT));
    // The up-down control: its buttons move the point number.
    auto* spin = new QWidget(w);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    auto* up = new QToolButton(spin);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(spin);
    down->setArrowType(Qt::DownArrow);
    spinLayout->addWidget(up);
    spinLayout->addWidget(down);
    AddControl(IDC_SPIN, spin);
    // The click handlers hold their own copy of the watch and ask it before touching this, so a
    // click that arrives after the dialog's end does nothing.
    const Lifeline::Watch alive = Track();
    QObject::connect(up, &QToolButton::clicked, spin, [this, alive] {
        if (alive.Alive())
            OnDeltaposTrackSpin(1);
    });
    QObject::connect(down, &QToolButton::clicked, spin, [this, alive] {
        if (alive.Alive())
            OnDeltaposTrackSpin(-1);
    });
    pointRow->addWidget(spin);
    pointRow->addWidget(new QLabel(Q("/総軌跡数:"), w));
    pointRow->addWidget(readOnly(IDC_POINT_COUNT));
    grid->addLayout(pointRow, 3, 1, 1, 3);
    grid->addWidget(new QLabel(Q("測位時刻:"), w), 4, 0);
    grid->addWidget(readOnly(IDC_FIX_TIME), 4, 1, 1, 3);
    grid->addWidget(new QLabel(Q("通信時刻:"), w), 5, 0);
    grid->addWidget(readOnly(IDC_RECV_TIME), 5, 1, 1, 3);
    grid->addWidget(new QLabel(Q("測位"), w), 6, 0);
    grid->addWidget(readOnly(IDC_FIX_STATE), 6, 1);
    grid->addWidget(new QLabel(Q("ｽﾃｰﾀｽ"), w), 6, 2);
    grid->addWidget(readOnly(IDC_STATUS), 6, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(IDC_EXT_INFO, "拡張情報(&E)"));
    buttons->addWidget(button(IDC_PREV, "&<<"));
    buttons->addWidget(button(IDC_NEXT, "&>>"));
    buttons->addWidget(button(IDC_ADD, "追加(&A)"));
    buttons->addWidget(button(IDC_DELETE, "削除(&D)"));
    buttons->addWidget(button(IDC_EXIT, "終了(&X)"));
    // Hidden but still registered, because OnInitDialog disables it by id in both branches.
    button(IDC_JUMP, "ｼﾞｬﾝﾌﾟ(&J)")->hide();
    grid->addLayout(buttons, 7, 0, 1, 4);
}

std::string CMovingObjectDialog::CutName(const std::string& name) { return MbcsCut(name, 50); }

bool CMovingObjectDialog::AcceptableField(const std::string& text)
{
    return MbcsFindChar(text, ',') == std::string::npos && MbcsFindChar(text, '/') == std::string::npos;
}

int CMovingObjectDialog::Count() const { return m_pList ? static_cast<int>(m_pList->size()) : 0; }

CMarker* CMovingObjectDialog::Current() const
{
    return m_index >= 0 && m_index < Count() ? (*m_pList)[static_cast<size_t>(m_index)].get() : nullptr;
}

void CMovingObjectDialog::ShowPositionText()
{
    SetDlgItemText(IDC_POSITION, std::to_string(m_index + 1) + "/" + std::to_string(Count()));
}

void CMovingObjectDialog::EnableEdits()
{
    // The object at index 0 can be shown but not edited or deleted; OnDelete and StoreEdits repeat
    // this test. Objects of a log list are read-only altogether.
    const bool editable = m_mode == kLiveList && m_index > 0 && Current();
    EnableDlgItem(IDC_NAME, editable);
    EnableDlgItem(IDC_PHONE, editable);
    EnableDlgItem(IDC_DELETE, editable);
    EnableDlgItem(IDC_EXT_INFO, editable);
}

// Starts at the last point of the track: with 5 points m_nPoint becomes 4, because the point
// number counts from 0 while the position text counts from 1. An empty track shows 0 and 0.
void CMovingObjectDialog::ShowObject()
{
    const CMarker* object = Current();
    SetDlgItemText(IDC_NAME, object ? object->m_name : std::string());
    SetDlgItemText(IDC_PHONE, object ? object->m_phone : std::string());
    m_nPointCount = object ? object->GetDotCount() : 0;
    m_nPoint = m_nPointCount > 0 ? m_nPointCount - 1 : 0;
    SetDlgItemInt(IDC_POINT, m_nPoint);
    SetDlgItemInt(IDC_POINT_COUNT, m_nPointCount);
    ShowTrackPoint(m_index);
}

// Empties the four fields first, so the early returns for a bad index or an empty track leave no
// values of the previous point behind.
void CMovingObjectDialog::ShowTrackPoint(int index)
{
    for (unsigned id : {IDC_FIX_TIME, IDC_RECV_TIME, IDC_FIX_STATE, IDC_STATUS})
        SetDlgItemText(id, "");
    if (!m_pList || index < 0 || index >= Count())
        return;
    CMarker* object = (*m_pList)[static_cast<size_t>(index)].get();
    // The track may have shrunk since it was shown.
    m_nPointCount = object->GetDotCount();
    SetDlgItemInt(IDC_POINT_COUNT, m_nPointCount);
    if (m_nPointCount == 0)
        return;
    // A track cut from 8 points to 3 while m_nPoint was 7 moves it to 2, so GetDot below gets a
    // valid index.
    if (m_nPoint >= m_nPointCount) {
        m_nPoint = m_nPointCount - 1;
        SetDlgItemInt(IDC_POINT, m_nPoint);
    }
    // At most one point of the track is highlighted, so the mark is taken off all of them before
    // one gets it; the views are redrawn afterwards to show it.
    for (int i = 0; i < m_nPointCount; ++i)
        object->GetDot(i)->m_flags &= static_cast<uint16_t>(~kDotHighlighted);
    CDot* dot = object->GetDot(m_nPoint);
    dot->m_flags |= kDotHighlighted;
    host_.UpdateAllDocumentViews();
    SetDlgItemText(IDC_FIX_TIME, TimeText(dot->m_fixTime, true));
    SetDlgItemText(IDC_RECV_TIME, TimeText(dot->m_recvTime, false));
    SetDlgItemText(IDC_FIX_STATE, (dot->m_flags & kMarkerFixValid) ? CP932("正常") : CP932("ﾛｽﾄ"));
    SetDlgItemText(IDC_STATUS, std::to_string(dot->m_flags & kMarkerStatusMask));
}

bool CMovingObjectDialog::OnInitDialog()
{
    if (m_mode == kAdd) {
        for (unsigned id : {IDC_DELETE, IDC_EXT_INFO}) {
            ShowDlgItem(id, false);
            EnableDlgItem(id, false);
        }
        for (unsigned id : {IDC_PREV, IDC_NEXT, IDC_JUMP})
            EnableDlgItem(id, false);
        // The limit is 10000 objects: at 9999 one more may be added. AddFromFields makes the same
        // test again, since the list can grow while the dialog is open.
        EnableDlgItem(IDC_ADD, Count() <= 9999);
        m_nPoint = m_nPointCount = 0;
        SetDlgItemInt(IDC_POINT, 0);
        SetDlgItemInt(IDC_POINT_COUNT, 0);
    } else {
        ShowDlgItem(IDC_ADD, false);
        EnableDlgItem(IDC_ADD, false);
        EnableDlgItem(IDC_JUMP, false);
        ShowObject();
        EnableEdits();
    }
    ShowPositionText();
    return true;
}

void CMovingObjectDialog::ReadEdits(std::string* name, std::string* phone) const
{
    *name = GetDlgItemText(IDC_NAME);
    *phone = GetDlgItemText(IDC_PHONE);
}

void CMovingObjectDialog::OnAdd() { AddFromFields(); }

// Adds a unit from the two fields. False means refused characters and keeps OnExit from closing;
// every other outcome is true, even when nothing was added, so leaving with an empty phone beeps
// and closes.
bool CMovingObjectDialog::AddFromFields()
{
    if (m_mode != kAdd || !m_pList)
        return true;
    std::string name;
    std::string phone;
    ReadEdits(&name, &phone);
    if (phone.empty()) {
        QApplication::beep();
        return true;
    }
    if (!AcceptableField(name) || !AcceptableField(phone)) {
        AfxMessageBox(CP932("名称と電話番号には \",\" と \"/\" を使えません."), MB_ICONEXCLAMATION);
        return false;
    }
    if (Count() > 9999)
        return true;
    auto object = std::make_unique<CMarker>();
    object->m_name = CutName(name.empty() ? phone : name);
    object->m_phone = phone;
    // Ids stay unique in the list (units appended by the driver link may carry any).
    for (bool taken = true; taken;) {
        // Starts over after each clash, as the id taken from a fresh CMarker may be in use as
        // well.
        taken = false;
        for (const auto& other : *m_pList)
            taken = taken || other->m_id == object->m_id;
        if (taken)
            object->m_id = CMarker().m_id;
    }
    // Copied out now, since the object pointer is null once the list has taken it over.
    const int32_t id = object->m_id;
    m_pList->push_back(std::move(object));
    ++m_index;
    ShowPositionText();
    SetDlgItemText(IDC_NAME, "");
    SetDlgItemText(IDC_PHONE, "");
    host_.FillMovingObjectList();
    host_.SendToGpsDriver(1, id);
    if (Count() > 9999)
        EnableDlgItem(IDC_ADD, false);
    return true;
}

void CMovingObjectDialog::OnDelete()
{
    if (m_mode != kLiveList || m_index <= 0 || !Current())
        return;
    if (AfxMessageBox(CP932("この移動体情報を削除してよろしいですか?"), MB_ICONSTOP | MB_YESNO) != IDYES)
        return;
    // The answer ran the event loop: the object may be gone meanwhile.
    CMarker* object = Current();
    if (!object || m_index <= 0)
        return;
    // The driver is told before the erase, which destroys the object and its id.
    host_.SendToGpsDriver(0, object->m_id);
    m_pList->erase(m_pList->begin() + m_index);
    // No row may keep the deleted object.
    host_.FillMovingObjectList();
    // Deleting the last of 4 objects, at index 3, moves the index to 2.
    if (m_index >= Count())
        m_index = Count() - 1;
    ShowPositionText();
    ShowObject();
    EnableEdits();
    host_.SelectMovingObject(m_index);
}

bool CMovingObjectDialog::StoreEdits()
{
    CMarker* object = Current();
    if (!object || m_mode != kLiveList || m_index == 0)
        return true;
    std::string name;
    std::string phone;
    ReadEdits(&name, &phone);
    // Unchanged fields pass before the character check, so a unit that already has a comma in its
    // name can still be stepped over.
    if (name == object->m_name && phone == object->m_phone)
        return true;
    if (!AcceptableField(name) || !AcceptableField(phone)) {
        AfxMessageBox(CP932("名称と電話番号には \",\" と \"/\" を使えません."), MB_ICONEXCLAMATION);
        return false;
    }
    object->m_name = CutName(name);
    object->m_phone = phone;
    host_.FillMovingObjectList();
    host_.SendToGpsDriver(2, object->m_id);
    return true;
}

void CMovingObjectDialog::ClearHighlight()
{
    if (CMarker* object = Current())
        for (int i = 0; i < object->GetDotCount(); ++i)
            object->GetDot(i)->m_flags &= static_cast<uint16_t>(~kDotHighlighted);
}

// Moves through the list as a ring: of 3 objects, 2 steps on to 0 and 0 steps back to 2. Edits are
// stored first, while Current is still the object they belong to, and its highlight is cleared
// before the index moves.
void CMovingObjectDialog::Step(int delta)
{
    if (!StoreEdits())
        return;
    ClearHighlight();
    const int count = Count();
    if (count == 0)
        return;
    m_index += delta;
    if (m_index >= count)
        m_index = 0;
    if (m_index < 0)
        m_index = count - 1;
    ShowObject();
    host_.SelectMovingObject(m_index);
    EnableEdits();
    ShowPositionText();
}

void CMovingObjectDialog::OnNext() { Step(1); }

void CMovingObjectDialog::OnPrev() { Step(-1); }

// A refused entry keeps the dialog open with the text still in its fields.
void CMovingObjectDialog::OnExit()
{
    if (m_mode == kAdd) {
        if (!AddFromFields())
            return;
    } else {
        if (!StoreEdits())
            return;
        OnNext();
    }
    host_.UpdateAllDocumentViews();
    EndDialog(IDOK);
}

void CMovingObjectDialog::OnCancel()
{
    host_.UpdateAllDocumentViews();
    CDialog::OnCancel();
}

void CMovingObjectDialog::OnExtInfo()
{
    if (const CMarker* object = Current())
        host_.SendToGpsDriver(3, object->m_id);
}

// Moves along the track as a ring: with 5 points, 4 goes up to 0 and 0 goes down to 4. The map is
// centred on the new point before ShowTrackPoint marks it and redraws the views.
void CMovingObjectDialog::OnDeltaposTrackSpin(int delta)
{
    CMarker* object = Current();
    if (!object)
        return;
    m_nPointCount = object->GetDotCount();
    if (m_nPointCount == 0)
        return;
    int point = m_nPoint + delta;
    if (point < 0)
        point = m_nPointCount - 1;
    if (point >= m_nPointCount)
        point = 0;
    m_nPoint = point;
    SetDlgItemInt(IDC_POINT, m_nPoint);
    const CDot* dot = object->GetDot(m_nPoint);
    host_.CenterActiveView(dot->m_x, dot->m_y);
    ShowTrackPoint(m_index);
}
