/*
 * Shows the units as a table, one row per unit, and turns clicks, keys and menu choices into edits
 * of the list or requests to the main window. Each row carries the address of its unit, which ties
 * the selection to the list, so UnitRemoving has to take a row out when its unit goes. Changes to
 * the schedule run through RecalcSchedule, which works from scheduleStart and baseCycle and then
 * rebuilds the rows. Dialogs and the context menu run their own event loop, so the code after them
 * checks again that the window, and where needed the unit, still exists.
 */
#include "gpsdriver/ui/mobilelistdlg.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "gpsdriver/callschedule.h"
#include "gpsdriver/driversettings.h"
#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/tracklog.h"
#include "gpsdriver/ui/callscheduledlg.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "gpsdriver/ui/mobileinfodlg.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

// Reads back the address that FillRow stored under Qt::UserRole in column 0. A null item, or a row
// without that data, gives null. The address may be compared freely, but a unit that could have
// gone must be looked up with Contains before it is used.
CMobile* UnitOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<CMobile*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

CMobileListDlg::CMobileListDlg(CGpsDriverDlg* main) : CDialog(main), main_(main)
{
    MapCommand(IDC_DISCONNECT, &CMobileListDlg::OnForcedDisconnect);
    MapCommand(IDC_SCHEDULE, &CMobileListDlg::OnSchedule);
    MapCommand(IDC_LOGREAD, &CMobileListDlg::OnLogRead);
    MapCommand(IDC_LOGWRITE, &CMobileListDlg::OnLogWrite);
    MapCommand(ID_MOBILE_EDIT, &CMobileListDlg::OnEdit);
    MapCommand(ID_MOBILE_CALL, &CMobileListDlg::OnCall);
    MapCommand(ID_MOBILE_CALLLAMP, &CMobileListDlg::OnCallWithLamp);
    MapCommand(ID_MOBILE_MOVETOLATEST, &CMobileListDlg::OnMoveToLatest);
    // The second message argument carries the unit's address, which may be out of date on arrival;
    // OnMobilePolled checks it.
    MapMessage(WM_MOBILEPOLLED, [this](uintptr_t, intptr_t unit) {
        OnMobilePolled(reinterpret_cast<CMobile*>(unit));
        return intptr_t{0};
    });
}

CGpsDriverCore& CMobileListDlg::Core() const { return main_->Core(); }

void CMobileListDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("移動体管理表")));
    auto* layout = new QVBoxLayout(w);
    rows_ = new QTreeWidget(w);
    rows_->setRootIsDecorated(false);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setContextMenuPolicy(Qt::CustomContextMenu);
    rows_->setColumnCount(kMobileColumns);
    // The widths are base values: one and a half times each is used, so 70 becomes 105 pixels,
    // unless the heading needs more.
    struct Column {
        const char* heading;
        int width;
    };
    static const Column kColumns[kMobileColumns] = {{"ID", 30},       {"名称", 70},    {"電話番号", 72},
                                                    {"自動発呼", 20}, {"通信時刻", 60}, {"状況", 100},
                                                    {"次回予定", 60}};
    QStringList headings;
    for (const Column& c : kColumns)
        headings << QString::fromUtf8(c.heading);
    rows_->setHeaderLabels(headings);
    // Never narrower than the heading, so that no heading is cut.
    for (int i = 0; i < kMobileColumns; ++i)
        rows_->setColumnWidth(i, std::max(kColumns[i].width * 3 / 2, rows_->header()->sectionSizeHint(i)));
    rows_->headerItem()->setTextAlignment(0, Qt::AlignRight);
    rows_->header()->setSectionsClickable(true);
    layout->addWidget(rows_);
    AddControl(IDC_MOBILES, rows_);

    auto* buttons = new QHBoxLayout;
    auto* clock = new QLabel(w);
    AddControl(IDC_CLOCK, clock);
    buttons->addWidget(clock);
    auto add = [&](unsigned id, const char* utf8) {
        auto* b = new QPushButton(QString::fromUtf8(utf8), w);
        // Qt makes push buttons inside a QDialog auto-default, and Enter in the table could then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        AddControl(id, b);
        return b;
    };
    add(IDC_DISCONNECT, "強制切断(&S)");
    // Both log buttons are created and registered but hidden, so their commands stay mapped
    // without being offered in the window.
    add(IDC_LOGREAD, "ﾛｸﾞ読込(&R)")->hide();
    add(IDC_LOGWRITE, "ﾛｸﾞ書込(&W)")->hide();
    buttons->addStretch();
    add(IDC_SCHEDULE, "ｽｹｼﾞｭｰﾙ(&S)...");
    add(IDOK, "OK");
    layout->addLayout(buttons);

    // The lambdas below hold a plain this while their connections belong to the widget. The watch
    // lets a late signal find out that the dialog object is gone before it calls a method.
    const Lifeline::Watch alive = Track();
    QObject::connect(rows_->header(), &QHeaderView::sectionClicked, w, [this, alive](int column) {
        if (alive.Alive())
            OnColumnClick(column);
    });
    QObject::connect(rows_, &QTreeWidget::itemDoubleClicked, w, [this, alive] {
        if (alive.Alive())
            OnEdit();
    });
    QObject::connect(rows_, &QTreeWidget::customContextMenuRequested, w, [this, alive] {
        if (alive.Alive())
            ShowContextMenu();
    });
    // With Qt::WidgetShortcut the key works only while the table itself has the focus, so Delete
    // pressed elsewhere in the window removes no unit. The same holds for Insert below.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), rows_, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(del, &QShortcut::activated, w, [this, alive] {
        if (alive.Alive())
            OnDelete();
    });
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), rows_, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(ins, &QShortcut::activated, w, [this, alive] {
        if (alive.Alive())
            OnAdd();
    });
    w->resize(w->minimumSizeHint().expandedTo(QSize(560, 240)));
}

bool CMobileListDlg::OnInitDialog()
{
    // The cycle must be read before RecalcSchedule uses it. The schedule starts at the first unit
    // of the list; RecalcSchedule then fills the rows a second time with the new times. With an
    // empty list there is nothing to plan, and Refill alone leaves an empty table.
    baseCycle = ReadBaseCycle(main_->Ini());
    Refill();
    if (!Core().list.empty()) {
        scheduleStart = Core().list.front().get();
        RecalcSchedule();
    }
    UpdateClock();
    SetTimer(kClockTimer, 1000);
    return true;
}

// Goes through the main window's Ini(), which hands out a different store while the driver is
// closing, so the value lands in the file that the close writes.
void CMobileListDlg::WriteBaseCycle() { ::WriteBaseCycle(main_->Ini(), baseCycle); }

// Does not end the dialog but asks the main window to hide it, so the object and its schedule
// state are not torn down here. OnCancel does the same with 2 in place of 1, and it too keeps the
// chosen cycle.
void CMobileListDlg::OnOK()
{
    WriteBaseCycle();
    main_->PostMessage(WM_HIDELIST, 1);
}

void CMobileListDlg::OnCancel()
{
    WriteBaseCycle();
    main_->PostMessage(WM_HIDELIST, 2);
}

void CMobileListDlg::OnDestroy()
{
    // A base cycle chosen while the window was never closed is kept too.
    WriteBaseCycle();
}

void CMobileListDlg::OnTimer(unsigned id)
{
    if (id == kClockTimer)
        UpdateClock();
    else
        CDialog::OnTimer(id);
}

void CMobileListDlg::UpdateClock()
{
    // The clock counts milliseconds, time_t seconds.
    const time_t now = static_cast<time_t>(TheClock().WallMs() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    SetDlgItemText(IDC_CLOCK, CFormat("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec));
}

// Expects the row to exist already; a row number outside the table is ignored. Besides the texts
// it stores the unit's address, without which UnitOf could not lead from a row back to its unit.
void CMobileListDlg::FillRow(int row, CMobile* unit)
{
    QTreeWidgetItem* item = rows_->topLevelItem(row);
    if (!item)
        return;
    const MobileRow texts = RowTexts(*unit);
    for (int c = 0; c < kMobileColumns; ++c)
        item->setText(c, Cp932ToQString(texts[c]));
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(unit)));
}

void CMobileListDlg::AppendRow(CMobile* unit)
{
    // There is no table until CreateControls has run, so calls that come earlier are dropped.
    if (!rows_)
        return;
    rows_->addTopLevelItem(new QTreeWidgetItem);
    FillRow(rows_->topLevelItemCount() - 1, unit);
}

// Rebuilds the table in the order of the list, which undoes a sort made by a click on a heading.
// The selection is remembered as a unit rather than a row, because clear() deletes the items and a
// unit may get another row. If the unit is no longer there, nothing is selected.
void CMobileListDlg::Refill()
{
    if (!rows_)
        return;
    const CMobile* selected = GetSelectedMobile();
    rows_->clear();
    for (auto& unit : Core().list)
        AppendRow(unit.get());
    SelectMobile(selected);
}

CMobile* CMobileListDlg::GetSelectedMobile() const
{
    if (!rows_)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = rows_->selectedItems();
    return selected.isEmpty() ? nullptr : UnitOf(selected.front());
}

// Only compares addresses and never reads the unit, so an address that is no longer in the table
// is harmless. Null just clears the selection.
void CMobileListDlg::SelectMobile(const CMobile* unit)
{
    if (!rows_)
        return;
    rows_->clearSelection();
    for (int i = 0; unit && i < rows_->topLevelItemCount(); ++i) {
        if (UnitOf(rows_->topLevelItem(i)) == unit) {
            rows_->topLevelItem(i)->setSelected(true);
            rows_->setCurrentItem(rows_->topLevelItem(i));
        }
    }
}

// Forgets a unit that is about to go, both as the start of the schedule and as a row.
// scheduleStart is cleared first, since that is needed even when there is no table.
void CMobileListDlg::UnitRemoving(CMobile* unit)
{
    if (scheduleStart == unit)
        scheduleStart = nullptr;
    if (!rows_)
        return;
    // Runs backwards because taking out a row moves the later ones up by one. takeTopLevelItem
    // hands the item over to the caller, hence the delete.
    for (int i = rows_->topLevelItemCount() - 1; i >= 0; --i)
        if (UnitOf(rows_->topLevelItem(i)) == unit)
            delete rows_->takeTopLevelItem(i);
}

// Gives the texts as shown, in the current row order and converted back to CP932; the result is
// empty before the table exists.
std::vector<MobileRow> CMobileListDlg::Rows() const
{
    std::vector<MobileRow> out;
    for (int i = 0; rows_ && i < rows_->topLevelItemCount(); ++i) {
        MobileRow row;
        for (int c = 0; c < kMobileColumns; ++c)
            row[c] = QStringToCp932(rows_->topLevelItem(i)->text(c));
        out.push_back(row);
    }
    return out;
}

void CMobileListDlg::RecalcSchedule()
{
    ::RecalcSchedule(Core().list, scheduleStart, baseCycle, CurrentLocalMinute().minuteOfDay);
    Refill();
}

void CMobileListDlg::OnMobilePolled(CMobile* unit)
{
    CGpsDriverCore& core = Core();
    // The unit may have been deleted since the message was posted.
    if (!Contains(core.list, unit) || unit->nextCallTime == CMobile::kNoTime) {
        // Reached when the unit is gone or has no next call time: planning then goes on from the
        // unit that NextScheduleStart picks. The Contains test has to stand first in the
        // condition, so that nextCallTime is not read from a deleted unit. A unit that still has a
        // time only needs its row refreshed.
        scheduleStart = NextScheduleStart(core.list, unit);
        RecalcSchedule();
    } else {
        Refill();
    }
}

// Sorts the rows by their displayed texts and leaves the list itself untouched, so the next Refill
// brings back the list's order. Texts and units are collected before clear() deletes the items
// that hold them.
void CMobileListDlg::OnColumnClick(int column)
{
    sort_.Click(column);
    struct Entry {
        MobileRow texts;
        CMobile* unit;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rows_->topLevelItem(i);
        MobileRow texts;
        for (int c = 0; c < kMobileColumns; ++c)
            texts[c] = QStringToCp932(item->text(c));
        entries.push_back({texts, UnitOf(item)});
    }
    // The stable sort keeps rows that compare equal in their present order, so a sort by one
    // column survives as the second key when another column is clicked.
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const Entry& a, const Entry& b) { return sort_.Before(a.texts, b.texts); });
    const CMobile* selected = GetSelectedMobile();
    rows_->clear();
    for (const Entry& e : entries)
        AppendRow(e.unit);
    SelectMobile(selected);
}

CMobileListDlg::MenuState CMobileListDlg::ContextMenuState() const
{
    const bool selected = GetSelectedMobile() != nullptr;
    const int model = CGpsDriverDlg::LampModel();
    // Editing and calling need a selected row; the lamp call also needs a model from 3 to 6.
    // Moving to the latest position is offered even without a selection, in which case
    // OnMoveToLatest passes null on.
    return {selected, selected, selected && model >= 3 && model <= 6, true};
}

void CMobileListDlg::ShowContextMenu()
{
    const MenuState state = ContextMenuState();
    QMenu menu(rows_);
    auto item = [&](unsigned id, const char* utf8, bool enabled) {
        QAction* a = menu.addAction(QString::fromUtf8(utf8));
        // The command id travels in the action's data, so the choice below can go through
        // OnCommand to the handlers mapped in the constructor.
        a->setEnabled(enabled);
        a->setData(id);
    };
    item(ID_MOBILE_EDIT, "編集(&E)...", state.edit);
    menu.addSeparator();
    item(ID_MOBILE_CALL, "個別呼び出し(&P)", state.call);
    item(ID_MOBILE_CALLLAMP, "個別呼び出しﾗﾝﾌﾟ付(&L)", state.callWithLamp);
    item(ID_MOBILE_MOVETOLATEST, "最新の位置へ移動(&M)", state.moveToLatest);
    const Lifeline::Watch alive = Track();
    // exec() returns null when the menu is dismissed without a choice.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen && alive.Alive())
        OnCommand(chosen->data().toUInt());
}

void CMobileListDlg::OnEdit()
{
    if (CMobile* unit = GetSelectedMobile())
        EditMobile(unit);
}

// Does nothing for a unit that is not in the list or while the link is waiting. The values are
// copied into the dialog and come back only after OK, so a cancelled edit leaves the unit as it
// was.
void CMobileListDlg::EditMobile(CMobile* unit)
{
    CGpsDriverCore& core = Core();
    if (!Contains(core.list, unit) || main_->LinkBusy())
        return;
    SelectMobile(unit);
    CMobileInfoDlg dlg(this, core.list, unit, CP932("編集"));
    dlg.order = unit->number;
    dlg.name = unit->name;
    dlg.phone = unit->phone;
    dlg.noPolling = unit->noPolling;
    dlg.timed = unit->fixedCallTime != CMobile::kNoTime;
    if (dlg.timed) {
        // Splits the minutes since midnight: 450 gives 7 and 30.
        dlg.hour = unit->fixedCallTime / 60;
        dlg.minute = unit->fixedCallTime % 60;
    }
    const Lifeline::Watch alive = Track();
    // The unit is looked up again because the list may have changed while the dialog ran. The
    // window is checked before that, since the code below uses its members.
    if (dlg.DoModal() != IDOK || !alive.Alive() || !Contains(core.list, unit))
        return;
    // The number is missing here because the dialog has already applied the order to the list.
    unit->name = dlg.name;
    unit->phone = dlg.phone;
    unit->fixedCallTime = dlg.timed ? static_cast<uint16_t>(dlg.hour * 60 + dlg.minute) : CMobile::kNoTime;
    unit->noPolling = dlg.noPolling;
    RecalcSchedule();
    SelectMobile(unit);
    main_->ListChanged();
}

void CMobileListDlg::OnAdd()
{
    CGpsDriverCore& core = Core();
    if (main_->LinkBusy())
        return;
    // The new unit is proposed one past the highest number in use, or as 1 for an empty list.
    int highest = 0;
    for (const auto& u : core.list)
        highest = std::max<int>(highest, u->number);
    CMobileInfoDlg dlg(this, core.list, nullptr, CP932("追加"));
    dlg.order = highest + 1;
    dlg.phone = "030";
    const Lifeline::Watch alive = Track();
    if (dlg.DoModal() != IDOK || !alive.Alive())
        return;
    auto unit = std::make_unique<CMobile>();
    unit->number = static_cast<uint16_t>(dlg.order);
    unit->name = dlg.name;
    unit->phone = dlg.phone;
    if (dlg.timed)
        unit->fixedCallTime = static_cast<uint16_t>(dlg.hour * 60 + dlg.minute);
    // Ownership passes to the core. With a highest number of 5, choosing 6 changes no other unit,
    // while choosing 3 renumbers existing ones, whose rows then show old numbers until the refill
    // below.
    core.AddMobile(std::move(unit));
    // The dialog moved the units from that number on up by one.
    if (dlg.order <= highest)
        Refill();
}

void CMobileListDlg::OnDelete()
{
    CMobile* unit = GetSelectedMobile();
    if (!unit)
        return;
    Core().DeleteMobile(unit);
    // Dropped before Refill, so that it does not try to select the deleted unit again.
    rows_->clearSelection();
    Refill();
}

void CMobileListDlg::OnCall()
{
    // The first argument is the request that OnCallMobile of the main window takes: 1 for a plain
    // call, 2 in OnCallWithLamp for one with lamp.
    if (CMobile* unit = GetSelectedMobile())
        main_->SendMessage(WM_CALLMOBILE, 1, reinterpret_cast<intptr_t>(unit));
}

void CMobileListDlg::OnCallWithLamp()
{
    if (CMobile* unit = GetSelectedMobile())
        main_->SendMessage(WM_CALLMOBILE, 2, reinterpret_cast<intptr_t>(unit));
}

void CMobileListDlg::OnMoveToLatest() { main_->OnMoveToLatest(GetSelectedMobile()); }

void CMobileListDlg::OnForcedDisconnect()
{
    // DTR is left alone while the link is waiting.
    if (!main_->LinkBusy())
        main_->Link().DropDtr();
}

void CMobileListDlg::OnSchedule()
{
    if (main_->LinkBusy())
        return;
    CCallScheduleDlg dlg(this);
    dlg.SelectInterval(baseCycle);
    const Lifeline::Watch alive = Track();
    if (dlg.DoModal() != IDOK || !alive.Alive())
        return;
    // Takes effect at once, but is written to the settings only when the window is closed or
    // destroyed.
    baseCycle = dlg.GetInterval();
    RecalcSchedule();
}

void CMobileListDlg::OnLogRead()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "plx";
    request.filter = CP932("軌跡情報ﾌｧｲﾙ (*.plx) | *.plx| 全ての形式 (*.*) | *.*||");
    request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const std::optional<std::string> path = TheUiServices().FileDialog(request);
    // No path means that the file dialog was cancelled, and the units stay as they are.
    if (!path)
        return;
    ReadTrackLog(*path, Core().list);
}

void CMobileListDlg::OnLogWrite()
{
    const time_t now = static_cast<time_t>(TheClock().WallMs() / 1000);
    std::tm today{};
    localtime_r(&now, &today);
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "plx";
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections: a tm_mon of 2 appears as
    // 03 in the proposed name.
    request.initialName = CFormat("log%04d_%02d_%02d.plx", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    request.filter = CP932(
        "軌跡情報ﾌｧｲﾙ (*.plx) | *.plx| ｶﾝﾏ形式ﾌｧｲﾙ (*.csv;*.txt) | *.csv; *.txt| 全ての形式 (*.*) | *.*||");
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const std::optional<std::string> path = TheUiServices().FileDialog(request);
    if (!path)
        return;
    // Only the path is passed on, not the filter that was picked in the file dialog.
    WriteTrackLog(*path, Core().list);
}
