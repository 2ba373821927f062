/*
 * Checks CObList and the arrays against known contents. After runs of insertions and removals the
 * list is walked from both ends, and the two walks must agree, which catches a link set in one
 * direction only. The walks cast entries to CItem unchecked, so these lists may hold nothing else.
 */
#include "platform/persist/collections.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CItem : public CObject {
public:
    explicit CItem(int n) : n_(n) {}
    int n_;
};

std::vector<int> Forward(const CObList& list)
{
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;)
        out.push_back(static_cast<CItem*>(list.GetNext(p))->n_);
    return out;
}

std::vector<int> Backward(const CObList& list)
{
    std::vector<int> out;
    // Values go in at the front, so the result is in head-to-tail order and can be compared
    // directly with Forward.
    for (POSITION p = list.GetTailPosition(); p;)
        out.insert(out.begin(), static_cast<CItem*>(list.GetPrev(p))->n_);
    return out;
}

TEST(CollectionsTest, ListKeepsBothDirectionsConsistent)
{
    CItem a(1), b(2), c(3), d(4), e(5);
    CObList list;
    POSITION pb = list.AddTail(&b);
    list.AddHead(&a);
    POSITION pd = list.AddTail(&d);
    list.InsertBefore(pd, &c);
    list.InsertAfter(pd, &e);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Backward(list), Forward(list));
    EXPECT_EQ(list.GetCount(), 5);

    EXPECT_EQ(list.Find(&d), pd);
    EXPECT_EQ(list.Find(&b, pd), nullptr);  // searched only after pd
    EXPECT_EQ(list.FindIndex(1), pb);
    EXPECT_EQ(list.FindIndex(5), nullptr);

    list.RemoveAt(pb);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveTail(), &e);
    EXPECT_EQ(Forward(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(Backward(list), Forward(list));
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    // Adding to an emptied list must set the tail as well as the head, since Backward starts from
    // the tail.
    list.AddHead(&c);
    EXPECT_EQ(Backward(list), (std::vector<int>{3}));
}

TEST(CollectionsTest, ArraysRefuseIndicesOutside)
{
    CStringArray names;
    names.Add("a");
    // Index 3 lies past the end of a one-item array, so 1 and 2 are filled with empty strings and
    // the size becomes 4.
    names.InsertAt(3, "d");  // grows, as the class library did
    EXPECT_EQ(names.GetSize(), 4);
    EXPECT_EQ(names[3], "d");
    EXPECT_EQ(names[1], "");
    names.RemoveAt(1, 2);
    EXPECT_EQ(names.Items(), (std::vector<std::string>{"a", "d"}));
    EXPECT_THROW(names.GetAt(2), std::out_of_range);
    EXPECT_THROW(names.GetAt(-1), std::out_of_range);
    EXPECT_THROW(names.RemoveAt(1, 2), std::out_of_range);
    CObList empty;
    EXPECT_THROW(empty.GetHead(), std::out_of_range);
}

}  // namespace
