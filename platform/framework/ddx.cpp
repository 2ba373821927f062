/*
 * Moves values between a dialog's members and its controls, in the direction given by
 * m_bSaveAndValidate. A dialog's exchange routine calls one DDX function per field and, where a
 * range applies, a DDV function right after it. Each DDX function first records its control id,
 * then looks the control up; a missing control or one of the wrong kind leaves the value as it
 * was. A failed check shows its message and then leaves through CDataExchange::Fail, which does
 * not return, so later fields are not exchanged.
 */
#include "platform/framework/ddx.h"

#include "platform/base/numbers.h"
#include "platform/framework/dialog.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <charconv>
#include <cstdint>

namespace {

// Multi-line edits hand out CR LF line ends, as the Windows edit did.
QString ToCrLf(QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n")); }
QString FromCrLf(QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString ControlText(QWidget* w)
{
    // A spin box gives its value rather than its text, which could carry a prefix or suffix.
    if (auto* sp = qobject_cast<QSpinBox*>(w))
        return QString::number(sp->value());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return ToCrLf(p->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return ToCrLf(t->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return {};
}

void SetControlText(QWidget* w, const QString& text)
{
    if (auto* sp = qobject_cast<QSpinBox*>(w)) {
        // Text that is not a number becomes 0, and the spin box then limits the value to its own
        // range.
        sp->setValue(text.toInt());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // setText would clear the selection and the undo history and move the cursor, so an
        // unchanged text is left alone.
        if (e->text() != text)
            e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(FromCrLf(text));
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(FromCrLf(text));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    }
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole text must be one number that fits T. " +12 " is trimmed to "+12", loses its plus sign,
// which from_chars does not accept, and gives 12; "12a" fails because the parse stops before the
// end, and an overflow fails through the error code. *out may already be written when the result
// is false, as with "12a".
template <class T>
bool ParseWhole(std::string_view text, T* out)
{
    std::string_view s = TrimSpaces(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Fifteen significant digits keep 0.1 as "0.1" instead of showing its binary rounding error.
std::string FormatDouble(double v) { return CFormat("%.15g", v); }

}  // namespace

std::string DdxRangeMessage(const std::string& minText, const std::string& maxText, bool integer)
{
    return minText + CP932(" から ") + maxText + (integer ? CP932(" までの整数を入力してください。") : CP932(" までの数値を入力してください。"));
}

void DDX_Text(CDataExchange* pDX, unsigned id, std::string& value)
{
    pDX->PrepareCtrl(id);
    QWidget* w = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate)
        value = QStringToCp932(ControlText(w));
    else
        SetControlText(w, Cp932ToQString(value));
}

namespace {

QString NumberShown(int v) { return QString::number(v); }
QString NumberShown(unsigned v) { return QString::number(v); }
QString NumberShown(double v) { return QString::fromStdString(FormatDouble(v)); }

// Shows the number, or reads the control back as a whole number of type T;
// anything else fails the exchange with the message.
template <class T>
void NumberText(CDataExchange* pDX, unsigned id, T& value, const std::string& message)
{
    pDX->PrepareCtrl(id);
    QWidget* w = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(w, NumberShown(value));
        return;
    }
    // Parsed into a local, so that a refused text leaves the member unchanged.
    T v = 0;
    if (!ParseWhole(QStringToCp932(ControlText(w)), &v))
        FailWith(pDX, message);
    value = v;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, unsigned id, int& value) { NumberText(pDX, id, value, CP932("整数を入力してください。")); }
// With an unsigned target from_chars takes no minus sign, so "-5" gets this message, while 0
// passes.
void DDX_Text(CDataExchange* pDX, unsigned id, unsigned& value) { NumberText(pDX, id, value, CP932("正の整数を入力してください。")); }
void DDX_Text(CDataExchange* pDX, unsigned id, double& value) { NumberText(pDX, id, value, CP932("数値を入力してください。")); }

void DDX_Check(CDataExchange* pDX, unsigned id, int& value)
{
    pDX->PrepareCtrl(id);
    auto* b = qobject_cast<QAbstractButton*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (!b)
        return;
    auto* box = qobject_cast<QCheckBox*>(b);
    if (pDX->m_bSaveAndValidate) {
        if (box)
            value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else
            value = b->isChecked() ? 1 : 0;
        return;
    }
    if (box) {
        // The third state is switched on here but not off again, so the user can still reach it
        // after a later exchange shows 0 or 1.
        if (value == 2)
            box->setTristate(true);
        box->setCheckState(value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked);
    } else {
        b->setCheckable(true);
        b->setChecked(value != 0);
    }
}

// An indeterminate box is read as 2 and therefore saved as true.
void DDX_Check(CDataExchange* pDX, unsigned id, bool& value)
{
    int v = value ? 1 : 0;
    DDX_Check(pDX, id, v);
    value = v != 0;
}

void DDX_Radio(CDataExchange* pDX, unsigned firstId, int& value)
{
    pDX->PrepareCtrl(firstId);
    std::vector<QAbstractButton*> group;
    // The group ends at the first id without a checkable button. With radios at 100, 101 and 102
    // and nothing at 103, value 1 stands for 101. A check box that took id 103 would be counted
    // in, so keep a gap or another kind of control after the group.
    for (unsigned id = firstId;; ++id) {
        auto* b = qobject_cast<QAbstractButton*>(pDX->m_pDlgWnd->GetDlgItem(id));
        if (!b || !b->isCheckable())
            break;
        group.push_back(b);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i);
        return;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        // Qt refuses to uncheck the checked button of an exclusive group. With exclusivity lifted
        // for the moment, -1 can clear the whole group.
        const bool exclusive = group[i]->autoExclusive();
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(static_cast<int>(i) == value);
        group[i]->setAutoExclusive(exclusive);
    }
}

void DDX_CBIndex(CDataExchange* pDX, unsigned id, int& index)
{
    pDX->PrepareCtrl(id);
    auto* c = qobject_cast<QComboBox*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        index = c->currentIndex();
    else
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

namespace {

// In prefix mode an empty text matches the first item, in exact mode just an empty one. Earlier
// items win over later ones.
int FindItem(QComboBox* c, const QString& text, bool exact)
{
    for (int i = 0; i < c->count(); ++i) {
        const QString item = c->itemText(i);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void ComboString(CDataExchange* pDX, unsigned id, std::string& value, bool exact)
{
    pDX->PrepareCtrl(id);
    auto* c = qobject_cast<QComboBox*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = QStringToCp932(c->currentText());
        return;
    }
    const QString text = Cp932ToQString(value);
    const int index = FindItem(c, text, exact);
    if (index >= 0)
        c->setCurrentIndex(index);
    // A prefix match fills in the whole item, so "To" becomes "Tokyo" if that is the item found.
    // An exact match keeps the value's own upper and lower case, and a text without a match is
    // shown as it is. A combo that is not editable keeps its former selection when nothing
    // matches.
    if (c->isEditable())
        c->setEditText(index >= 0 && !exact ? c->itemText(index) : text);
}

}  // namespace

void DDX_CBString(CDataExchange* pDX, unsigned id, std::string& value) { ComboString(pDX, id, value, false); }
void DDX_CBStringExact(CDataExchange* pDX, unsigned id, std::string& value) { ComboString(pDX, id, value, true); }

void DDX_LBIndex(CDataExchange* pDX, unsigned id, int& index)
{
    pDX->PrepareCtrl(id);
    auto* l = qobject_cast<QListWidget*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (!l)
        return;
    if (pDX->m_bSaveAndValidate)
        index = l->currentRow();
    else
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
}

void DDX_LBString(CDataExchange* pDX, unsigned id, std::string& value)
{
    pDX->PrepareCtrl(id);
    auto* l = qobject_cast<QListWidget*>(pDX->m_pDlgWnd->GetDlgItem(id));
    if (!l)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = l->currentItem() ? QStringToCp932(l->currentItem()->text()) : std::string();
        return;
    }
    const QString text = Cp932ToQString(value);
    // Selects the first item that begins with the text; without a match the current item stays.
    for (int i = 0; i < l->count(); ++i) {
        if (l->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            l->setCurrentRow(i);
            return;
        }
    }
}

// Call directly after the DDX call of the same field, because a failure puts the focus on the
// control prepared last. The member already holds the new value by then, so an out-of-range number
// stays in it although the exchange fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue)
{
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        FailWith(pDX, DdxRangeMessage(std::to_string(minValue), std::to_string(maxValue), true));
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minValue, unsigned maxValue)
{
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        FailWith(pDX, DdxRangeMessage(std::to_string(minValue), std::to_string(maxValue), true));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue)
{
    // Written as a negated in-range test so that NaN, which from_chars can read from "nan", is
    // refused: every comparison with it is false.
    if (pDX->m_bSaveAndValidate && !(value >= minValue && value <= maxValue))
        FailWith(pDX, DdxRangeMessage(FormatDouble(minValue), FormatDouble(maxValue), false));
}
