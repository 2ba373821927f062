#pragma once
#include <array>
#include <string>
#include <vector>

#include "gpsdriver/mobilelist.h"

// The seven columns of a unit's row in the list window (CP932): "ID",
// "名称", "電話番号", "自動発呼", "通信時刻", "状況", "次回予定".
constexpr int kMobileColumns = 7;
using MobileRow = std::array<std::string, kMobileColumns>;
MobileRow RowTexts(const CMobile& unit);
// A minute of the day as "%02d:%02d", "--:--" for none.
std::string MinuteText(uint16_t minute);

// The sort of the list window: the sort column and a direction flag per
// column (column 0's starts set, so the first click on "ID" sorts ascending).
class RowSort {
public:
    // A click on the sort column toggles its flag; another column becomes
    // the sort column with its flag unchanged.
    void Click(int column);
    // Texts of the sort column without regard to case (double-byte aware);
    // exactly equal texts by column 0; a set flag reverses the order.
    bool Before(const MobileRow& a, const MobileRow& b) const;
    int Column() const { return column_; }

private:
    int column_ = 0;
    std::array<bool, kMobileColumns> flags_{true};
};

// The unit dialog's checks and renumbering. edited is null when adding.
// The message that refuses the fixed call time minutes (CP932), or empty:
// another unit has that fixed time, or one 1 or 2 minutes away.
std::string CallTimeClash(const CMobileList& list, const CMobile* edited, int minutes);
// The order field as it is corrected: at least 1, at most the number of
// units (one more when adding).
int ClampOrder(const CMobileList& list, int order, bool adding);
// Gives edited the number order: the unit that had it gets edited's old
// number. When adding, the units from order on move up by one.
void ApplyOrder(CMobileList& list, CMobile* edited, uint16_t order);
