/*
 * Exercises the helpers behind a table of units: turning a unit into column texts, sorting those
 * rows by clicked column, finding call times that lie too close and changing order numbers.
 * Sorting works on the texts, while the clash and order helpers work on the units themselves.
 * Times are minutes of the day, so 8 * 60 + 5 shows as 08:05.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gpsdriver/mobilerows.h"
#include "platform/text/cp932.h"

namespace {

CMobileList Units(std::initializer_list<uint16_t> fixedTimes)
{
    CMobileList list;
    uint16_t n = 1;
    for (uint16_t t : fixedTimes) {
        list.push_back(std::make_unique<CMobile>());
        list.back()->number = n++;
        list.back()->fixedCallTime = t;
    }
    return list;
}

std::vector<uint16_t> Numbers(const CMobileList& list)
{
    std::vector<uint16_t> out;
    for (const auto& u : list)
        out.push_back(u->number);
    return out;
}

TEST(MobileRows, ColumnsOfARow)
{
    CMobile u;
    u.number = 7;
    u.name = CP932("車両");
    u.phone = "0312345678";
    u.noPolling = 1;
    u.lastCommTime = 8 * 60 + 5;
    u.statusText = "3:3";
    EXPECT_EQ(RowTexts(u), (MobileRow{"0007", CP932("車両"), "0312345678", "X", "08:05", "3:3", "--:--"}));
}

TEST(MobileRows, SortClicksAndTies)
{
    std::vector<MobileRow> rows = {{"0002", "b", "", "O", "", "", "10:05"},
                                   {"0001", "b", "", "O", "", "", "10:10"},
                                   {"0003", "a", "", "O", "", "", "--:--"}};
    // Sorts a fresh copy of the original rows, so a result depends on the clicks and not on the
    // preceding order. The string holds the last digit of the IDs.
    auto order = [&](const RowSort& sort) {
        std::vector<MobileRow> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), [&](auto& a, auto& b) { return sort.Before(a, b); });
        std::string ids;
        for (const auto& r : sorted)
            ids += r[0].substr(3);
        return ids;
    };
    RowSort sort;
    sort.Click(0);
    EXPECT_EQ(order(sort), "123") << "the first click on ID sorts ascending";
    sort.Click(6);
    EXPECT_EQ(order(sort), "321") << "next call ascending (\"--:--\" before the times)";
    sort.Click(6);
    EXPECT_EQ(order(sort), "123") << "then descending";
    // A click on a different column starts ascending again, though the previous sort was
    // descending.
    sort.Click(1);
    EXPECT_EQ(order(sort), "312") << "equal names by their IDs";
    rows[2][1] = "C";
    EXPECT_EQ(order(sort), "123") << "names without regard to case: b before C";
}

TEST(MobileRows, CallTimeClashes)
{
    CMobileList list = Units({8 * 60, CMobile::kNoTime});
    // One minute after and two minutes before 08:00 are too close; three minutes after is free.
    struct Case {
        int minutes;
        std::string expect;
    } const cases[] = {
        {8 * 60, CP932("同一時刻 08:00 への呼出し予約はすでに割当て済みです。\r\n別の時刻に変更してください。")},
        {8 * 60 + 1, CP932("08:00 での呼出しが予約されており、\r\n指定の時刻はこれに接近しすぎているため割り当て不可能です。")},
        {7 * 60 + 58, CP932("08:00 での呼出しが予約されており、\r\n指定の時刻はこれに接近しすぎているため割り当て不可能です。")},
        {8 * 60 + 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallTimeClash(list, list[1].get(), c.minutes), c.expect) << c.minutes;
    EXPECT_EQ(CallTimeClash(list, list[0].get(), 8 * 60), "") << "the edited unit itself does not clash";
}

TEST(MobileRows, OrderExchangeAndInsert)
{
    CMobileList list = Units({CMobile::kNoTime, CMobile::kNoTime, CMobile::kNoTime});
    EXPECT_EQ(ClampOrder(list, 9, false), 3);
    EXPECT_EQ(ClampOrder(list, 9, true), 4) << "adding may number one past the last";
    EXPECT_EQ(ClampOrder(list, 0, false), 1);
    // The unit is in the list, so it trades numbers with the holder of 3; list positions do not
    // change.
    ApplyOrder(list, list[0].get(), 3);
    EXPECT_EQ(Numbers(list), (std::vector<uint16_t>{3, 2, 1}));
    CMobile added;
    // This unit is not in the list, so room is made: 3 becomes 4 and 2 becomes 3, while 1 stays.
    ApplyOrder(list, &added, 2);
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(Numbers(list), (std::vector<uint16_t>{4, 3, 1})) << "the units from 2 on move up";
}

}  // namespace
