// The object-list form of the program-wide file.
#include <gtest/gtest.h>

#include "mapdoc/iconobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/objectlistio.h"
#include "tests/support/testbytes.h"

namespace {

// Two icons written by the code, read back as two distinct objects.
std::string TwoIcons()
{
    // The list only points at its entries: these two live on the stack and outlast it, while
    // objects that come from a load are on the heap and the test deletes them.
    CIconObj a, b;
    a.m_name = "a";
    b.m_name = "b";
    CObjectList list;
    list.AddTail(&a);
    list.AddTail(&b);
    CArchive ar(CArchive::store);
    WriteObjectList(ar, list);
    return ar.Data();
}

TEST(ObjectListForm, ReadsWhatIsWrittenAndRefusesRepeatsNullsAndOtherClasses)
{
    const std::string two = TwoIcons();
    {
        CArchive ar(CArchive::load, two);
        CObjectList list;
        ReadObjectList(ar, &list);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(static_cast<CIconObj*>(list.GetHead())->m_name, "a");
        EXPECT_EQ(static_cast<CIconObj*>(list.GetTail())->m_name, "b");
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // The first icon alone: class 1, object 2.
    const std::string first = two.substr(2, two.find(std::string("\x01\x80", 2), 2) - 2);
    {
        // `first` starts after the two count bytes and ends before 0x8001, the tag of another
        // object of class 1. A new count of 1 in front makes it a whole list.
        CArchive ar(CArchive::load, Le(1, 2) + first);
        CObjectList list;
        ReadObjectList(ar, &list);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(static_cast<CIconObj*>(list.GetHead())->m_name, "a");
        EXPECT_EQ(ar.BytesLeft(), 0u);
        delete list.RemoveHead();
    }
    // Each entry is a two-byte count and then objects. After `first`, tag 2 points back to the
    // loaded icon, tag 0 is null, and 0xFFFF introduces a new class by schema, name length 6 and
    // name.
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"the first icon again", Le(2, 2) + first + Le(2, 2)},
        {"a null object", Le(2, 2) + first + Le(0, 2)},
        {"a class that is no map object", Le(2, 2) + first + Le(0xFFFF, 2) + Le(0, 2) + Le(6, 2) + "CGroup"},
        {"more objects than bytes", Le(0x7FFF, 2) + first},
    };
    for (const auto& c : bad) {
        // An entry from before shows that a failed read adds nothing, even when the first icon
        // loaded well.
        CIconObj kept;
        CObjectList list;
        list.AddTail(&kept);
        CArchive ar(CArchive::load, c.bytes);
        EXPECT_THROW(ReadObjectList(ar, &list), CArchiveException) << c.name;
        EXPECT_EQ(list.GetCount(), 1) << c.name << ": the list as it was";
    }
}

}  // namespace
