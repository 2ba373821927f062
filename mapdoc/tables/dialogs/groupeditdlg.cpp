/*
 * Edits a group table through a list that serves as the working copy: each row holds a name as its
 * text and the flags and level packed into its item data. The table itself is rewritten only on
 * OK, so cancelling leaves it as it was. m_nSelected is the row whose values are in the fields,
 * and Commit checks the fields and stores them in that row before another row is loaded. Deletions
 * are also logged in order, so that old group numbers can be mapped to new ones.
 */
#include "mapdoc/tables/dialogs/groupeditdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

// Ties a check box to the flag bit it stands for, so that creating, loading, reading and enabling
// the boxes all run over one table.
struct Check {
    unsigned id;
    uint8_t bit;
    const char* text;
};
constexpr Check kChecks[5] = {
    {IDC_GROUP_CAN_ADD, CGroup::kAdd, "追加可(&N)"},   {IDC_GROUP_CAN_DELETE, CGroup::kDelete, "削除可(&D)"},
    {IDC_GROUP_CAN_MOVE, CGroup::kMove, "移動可(&M)"}, {IDC_GROUP_CAN_EDIT, CGroup::kEdit, "編集可(&E)"},
    {IDC_GROUP_CAN_SHOW, CGroup::kVisible, "表示可(&S)"},
};

QString Q(const std::string& cp932) { return Cp932ToQString(cp932); }

}  // namespace

CGroupEditDlg::CGroupEditDlg(CGroup& table, CWnd* parent) : CDialog(parent), table_(table)
{
    MapNotify(IDC_GROUP_LIST, LBN_SELCHANGE, &CGroupEditDlg::OnSelChange);
    MapNotify(IDC_GROUP_NAME, EN_CHANGE, &CGroupEditDlg::OnNameChange);
    MapNotify(IDC_GROUP_SPIN, EN_CHANGE, &CGroupEditDlg::OnLevelChange);
    MapCommand(IDC_GROUP_ADD, &CGroupEditDlg::OnAdd);
    MapCommand(IDC_GROUP_DELETE, &CGroupEditDlg::OnDelete);
    MapCommand(IDC_GROUP_UPDATE, &CGroupEditDlg::OnUpdate);
}

void CGroupEditDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Q(CP932("ｸﾞﾙｰﾌﾟの編集")));
    auto* layout = new QHBoxLayout(w);
    auto* left = new QVBoxLayout;
    auto* name = new QLineEdit;
    name->setMaxLength(60);
    left->addWidget(name);
    auto* list = new QListWidget;
    left->addWidget(list);
    layout->addLayout(left);
    AddControl(IDC_GROUP_NAME, name);
    AddControl(IDC_GROUP_LIST, list);

    auto* right = new QVBoxLayout;
    auto* levelRow = new QHBoxLayout;
    auto* levelLabel = new QLabel(Q(CP932("表示ﾚﾍﾞﾙ")));
    auto* level = new QLineEdit;
    level->setReadOnly(true);
    level->setFixedWidth(32);
    auto* spin = new QSpinBox;
    // The highest level fits easily into the low byte of the packed row value.
    spin->setRange(1, 10);
    spin->setFixedWidth(18);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    levelRow->addWidget(levelLabel);
    levelRow->addWidget(level);
    levelRow->addWidget(spin);
    right->addLayout(levelRow);
    AddControl(IDC_GROUP_LEVEL, level);
    AddControl(IDC_GROUP_SPIN, spin);
    for (const Check& c : kChecks) {
        auto* box = new QCheckBox(Q(Utf8ToCp932(c.text)));
        right->addWidget(box);
        AddControl(c.id, box);
    }
    struct Button {
        unsigned id;
        const char* text;
    };
    const Button buttons[] = {{IDC_GROUP_ADD, "追加(&A)"}, {IDC_GROUP_DELETE, "削除(&R)"}, {IDC_GROUP_UPDATE, "更新(&U)"},
                              {IDOK, "OK"}, {IDCANCEL, "ｷｬﾝｾﾙ"}};
    for (const Button& b : buttons) {
        auto* button = new QPushButton(Q(Utf8ToCp932(b.text)));
        right->addWidget(button);
        AddControl(b.id, button);
        // This button exists but stays hidden; adding a group, changing the row and OK store the
        // fields through Commit.
        if (b.id == IDC_GROUP_UPDATE)
            button->hide();
        if (b.id == IDOK)
            button->setDefault(true);
    }
    right->addStretch();
    layout->addLayout(right);
}

bool CGroupEditDlg::OnInitDialog()
{
    FillList();
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    if (list->count() > 0) {
        // SelectRow blocks the list's signals, so OnSelChange does not run and the fields have to
        // be loaded explicitly.
        SelectRow(0);
        LoadSelected();
    } else {
        // With no editable group yet, a first one is created so that the fields have a row to work
        // on.
        OnAdd();
    }
    EnableControls();
    return true;
}

void CGroupEditDlg::FillList()
{
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    list->clear();
    // Entries 0 and 1 are fixed and not offered for editing. Row r is therefore entry r + 2 and
    // group number r + 1.
    for (int e = 2; e < table_.GetCount(); ++e) {
        auto* item = new QListWidgetItem(Q(table_.GetName(e)));
        // Flags go into the high byte and the level into the low one: flags 0x1F with level 3 are
        // stored as 31 * 256 + 3 = 7939.
        item->setData(Qt::UserRole, table_.GetFlags(e) * 256 + table_.GetLevel(e));
        list->addItem(item);
    }
    m_nSelected = -1;
}

// Moves the highlight without notifying, and records the row as the loaded one. It neither stores
// nor loads the fields; that is left to the caller.
void CGroupEditDlg::SelectRow(int row)
{
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
    m_nSelected = row;
}

int CGroupEditDlg::Value() const
{
    // Starts with all bits set and clears only those of unticked boxes, so bits without a box stay
    // set. All five ticked at level 3 give 0xFF * 256 + 3 = 65283.
    int flags = 0xFF;
    for (const Check& c : kChecks)
        if (!IsDlgButtonChecked(c.id))
            flags &= ~c.bit;
    return flags * 256 + Control<QSpinBox>(IDC_GROUP_SPIN)->value();
}

// Compares exactly, case included. The row given as except is skipped, so a group does not clash
// with its own name.
bool CGroupEditDlg::NameTaken(const QString& name, int except) const
{
    // The fixed entries' names are taken too.
    if (name == Q(table_.GetName(CGroup::kAllEntry)) || name == Q(table_.GetName(CGroup::kStandardEntry)) ||
        name == Q(CP932("全て表示")) || name == Q(CP932("標準")))
        return true;
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    for (int i = 0; i < list->count(); ++i)
        if (i != except && list->item(i)->text() == name)
            return true;
    return false;
}

// Checks the fields and stores them in the loaded row. False means the user was shown a message
// and the caller must stop; having no row loaded counts as success, as there is nothing to store.
bool CGroupEditDlg::Commit()
{
    if (m_nSelected < 0)
        return true;
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    QListWidgetItem* item = list->item(m_nSelected);
    if (!item)
        return true;
    const int selected = m_nSelected;
    // OnNameChange copies each keystroke into the row, so the row's text is the typed name here.
    if (item->text().isEmpty()) {
        MessageBox(CP932("空のｸﾞﾙｰﾌﾟ名は登録出来ません。"), {}, MB_OK | MB_ICONSTOP);
        // The list's highlight may already be on another row, so it is put back on the one whose
        // name was refused.
        SelectRow(selected);
        return false;
    }
    const QString name = Q(GetDlgItemText(IDC_GROUP_NAME));
    if (NameTaken(name, selected)) {
        MessageBox(CP932("同じ名前のｸﾞﾙｰﾌﾟが既に登録済みです。"), {}, MB_OK | MB_ICONSTOP);
        SelectRow(selected);
        return false;
    }
    item->setText(name);
    item->setData(Qt::UserRole, Value());
    SelectRow(selected);
    changed_ = true;
    return true;
}

// Fills the fields from the loaded row, or clears the name when there is none, and enables the
// controls to match.
void CGroupEditDlg::LoadSelected()
{
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    QListWidgetItem* item = m_nSelected >= 0 ? list->item(m_nSelected) : nullptr;
    // Writing the name field raises its change notification; the flag keeps OnNameChange from
    // writing it back into the row.
    loading_ = true;
    if (item) {
        const int value = item->data(Qt::UserRole).toInt();
        SetDlgItemText(IDC_GROUP_NAME, QStringToCp932(item->text()));
        Control<QSpinBox>(IDC_GROUP_SPIN)->setValue(value & 0xFF);
        // Written directly as well, because the spin box sends no change when it already holds
        // this level.
        SetDlgItemInt(IDC_GROUP_LEVEL, value & 0xFF);
        for (const Check& c : kChecks)
            CheckDlgButton(c.id, ((value >> 8) & c.bit) ? 1 : 0);
    } else {
        SetDlgItemText(IDC_GROUP_NAME, "");
    }
    loading_ = false;
    EnableControls();
    // Focus and full selection let the user type over the name at once.
    if (item) {
        auto* name = Control<QLineEdit>(IDC_GROUP_NAME);
        name->setFocus();
        name->selectAll();
    }
}

void CGroupEditDlg::EnableControls()
{
    const bool on = m_nSelected >= 0;
    for (unsigned id : {IDC_GROUP_NAME, IDC_GROUP_SPIN, IDC_GROUP_DELETE})
        EnableDlgItem(id, on);
    for (const Check& c : kChecks)
        EnableDlgItem(c.id, on);
}

void CGroupEditDlg::OnSelChange()
{
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    const int wanted = list->currentRow();
    if (wanted == m_nSelected)
        return;
    if (!Commit())
        return;
    m_nSelected = wanted;
    LoadSelected();
}

// Mirrors the typed name into the list at once. Flags and level are not copied here; they wait for
// Commit.
void CGroupEditDlg::OnNameChange()
{
    if (loading_ || m_nSelected < 0)
        return;
    if (QListWidgetItem* item = Control<QListWidget>(IDC_GROUP_LIST)->item(m_nSelected))
        item->setText(Q(GetDlgItemText(IDC_GROUP_NAME)));
}

void CGroupEditDlg::OnLevelChange()
{
    SetDlgItemInt(IDC_GROUP_LEVEL, Control<QSpinBox>(IDC_GROUP_SPIN)->value());
}

void CGroupEditDlg::OnAdd()
{
    // A name that is refused in the loaded row also stops the adding, since loading the new row
    // would overwrite the fields.
    if (!Commit())
        return;
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    int n = 1;
    for (; n < 998; ++n) {
        const QString prefix = Q(CP932("ｸﾞﾙｰﾌﾟ#")) + QString::number(n);
        bool taken = false;
        // Tests the start of the name only: with rows #1 and #3 the new group gets 2, and a row
        // #12 also makes number 1 count as taken.
        for (int i = 0; i < list->count() && !taken; ++i)
            taken = list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive);
        if (!taken)
            break;
    }
    auto* item = new QListWidgetItem(Q(CP932("ｸﾞﾙｰﾌﾟ#")) + QString::number(n));
    // The new row starts with all flags set and level 1.
    item->setData(Qt::UserRole, 0xFF01);
    list->addItem(item);
    SelectRow(list->count() - 1);
    changed_ = true;
    LoadSelected();
}

void CGroupEditDlg::OnDelete()
{
    if (m_nSelected < 0)
        return;
    // The group number in the numbering after earlier deletions, which is also what
    // RenumberedGroup returns; the objects' original numbers are mapped before they are compared.
    const int g = m_nSelected + 1;
    int holding = 0;
    for (int group : objectGroups_)
        if (RenumberedGroup(group) == g)
            ++holding;
    if (holding > 0) {
        const std::string question = CP932("%d個の情報がそのｸﾞﾙｰﾌﾟに含まれています。\nこれらの情報を｢標準｣に変更して作業を継続しますか?");
        const size_t at = question.find("%d");
        const std::string text = question.substr(0, at) + std::to_string(holding) + question.substr(at + 2);
        if (MessageBox(text, {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Recorded in the numbering of this moment, so the entries of deleted_ make sense only when
    // replayed in order.
    deleted_.push_back(g);
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    {
        // Removing the current item moves the list's current row. Unblocked, that would run
        // OnSelChange while m_nSelected still names the removed row, and Commit could store the
        // fields in its neighbour.
        const QSignalBlocker block(list);
        // takeItem hands ownership of the item to the caller, hence the delete.
        delete list->takeItem(m_nSelected);
    }
    m_nSelected = -1;
    if (list->count() > 0)
        SelectRow(0);
    LoadSelected();
    changed_ = true;
}

void CGroupEditDlg::OnUpdate()
{
    if (m_nSelected < 0)
        return;
    const QString name = Q(GetDlgItemText(IDC_GROUP_NAME));
    if (NameTaken(name, m_nSelected)) {
        MessageBox(CP932("同じ名前のｸﾞﾙｰﾌﾟが既に登録済みです。"), {}, MB_OK | MB_ICONSTOP);
        SelectRow(m_nSelected);
        return;
    }
    QListWidgetItem* item = Control<QListWidget>(IDC_GROUP_LIST)->item(m_nSelected);
    item->setText(name);
    item->setData(Qt::UserRole, Value());
    changed_ = true;
}

// Replays the deletions on an original group number: a deleted group becomes 0, higher ones move
// down by one. With 2 deleted twice, group 2 gives 0, group 3 becomes 2 and then 0, and group 4
// ends as 2. Group 0 stays 0, because recorded numbers start at 1.
int CGroupEditDlg::RenumberedGroup(int group) const
{
    for (int d : deleted_) {
        if (group == d)
            group = 0;
        else if (group > d)
            --group;
    }
    return group;
}

void CGroupEditDlg::OnOK()
{
    if (!Commit())
        return;
    // Both values are read before RemoveAll, as the table is emptied and rebuilt below.
    const bool modified = table_.IsModified() || changed_;
    // After a deletion the old current number may mean another group, so the choice falls back to
    // 0.
    const int current = deleted_.empty() ? table_.GetCurrent() : 0;
    table_.RemoveAll();
    // The two fixed entries go in first, which puts list row i back at entry i + 2. Objects are
    // not renumbered here.
    table_.AddGroup(CP932("全て表示"), 1, CGroup::kAll);
    table_.AddGroup(CP932("標準"), 1, CGroup::kAll);
    auto* list = Control<QListWidget>(IDC_GROUP_LIST);
    for (int i = 0; i < list->count(); ++i) {
        const int value = list->item(i)->data(Qt::UserRole).toInt();
        table_.AddGroup(QStringToCp932(list->item(i)->text()), value & 0xFF, static_cast<uint8_t>(value >> 8));
    }
    table_.SetCurrent(current);
    // Set after the rebuild, so the flag reflects the earlier state and the user's edits, whatever
    // the calls above did to it.
    table_.SetModified(modified);
    EndDialog(IDOK);
}
