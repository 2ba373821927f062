/*
 * Formats units as rows, sorts those rows, and checks call times and numbers for an edited unit.
 * RowSort compares the finished texts, not the values behind them, so the zero padding in
 * RowTexts() is what puts IDs in numeric order up to 9999.
 */
#include "gpsdriver/mobilerows.h"

#include <cstdlib>

#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

std::string MinuteText(uint16_t minute)
{
    if (minute == CMobile::kNoTime)
        return "--:--";
    return CFormat("%02d:%02d", minute / 60, minute % 60);
}

MobileRow RowTexts(const CMobile& unit)
{
    return {CFormat("%04d", unit.number), unit.name,  unit.phone, unit.noPolling ? "X" : "O",
            MinuteText(unit.lastCommTime), unit.statusText, MinuteText(unit.nextCallTime)};
}

void RowSort::Click(int column)
{
    if (column < 0 || column >= kMobileColumns)
        return;
    if (column == column_)
        flags_[column] = !flags_[column];
    else
        column_ = column;
}

bool RowSort::Before(const MobileRow& a, const MobileRow& b) const
{
    // Rows that tie in the sort column fall back to the ID, and the flag reverses that too. Both
    // comparisons are strict, so equal rows are never before each other, as a sort requires.
    int c = a[column_] == b[column_] ? MbcsCompareNoCase(a[0], b[0]) : MbcsCompareNoCase(a[column_], b[column_]);
    return flags_[column_] ? c > 0 : c < 0;
}

std::string CallTimeClash(const CMobileList& list, const CMobile* edited, int minutes)
{
    for (const auto& u : list) {
        // The edited unit is skipped so that it can keep its own time.
        if (u.get() == edited || u->fixedCallTime == CMobile::kNoTime)
            continue;
        const int diff = std::abs(static_cast<int>(u->fixedCallTime) - minutes);
        if (diff == 0)
            return CFormat(CP932("同一時刻 %02d:%02d への呼出し予約はすでに割当て済みです。\r\n別の時刻に変更してください。").c_str(),
                           minutes / 60, minutes % 60);
        // With 10:00 taken, 10:02 is refused and 10:03 passes. The first clash in list order
        // decides the message.
        if (diff <= 2)
            return CFormat(CP932("%02d:%02d での呼出しが予約されており、\r\n指定の時刻はこれに接近しすぎているため割り当て不可能です。").c_str(),
                           u->fixedCallTime / 60, u->fixedCallTime % 60);
    }
    return {};
}

int ClampOrder(const CMobileList& list, int order, bool adding)
{
    const int last = static_cast<int>(list.size()) + (adding ? 1 : 0);
    if (order > last)
        order = last;
    // Tested after the upper limit, so an empty list, where last may be 0, still gives 1.
    if (order <= 0)
        order = 1;
    return order;
}

void ApplyOrder(CMobileList& list, CMobile* edited, uint16_t order)
{
    if (!Contains(list, edited)) {
        // Opens a gap for the new unit: order 2 turns 1, 2, 3 into 1, 3, 4.
        for (auto& u : list)
            if (u->number >= order)
                ++u->number;
        if (edited)
            edited->number = order;
        return;
    }
    // Must run before edited takes its new number, because it hands out the old one: moving 4 to 2
    // gives the former 2 number 4.
    for (auto& u : list) {
        if (u.get() != edited && u->number == order) {
            u->number = edited->number;
            break;
        }
    }
    edited->number = order;
}
