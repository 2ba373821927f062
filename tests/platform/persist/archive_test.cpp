/*
 * Pins down the byte format of CArchive by comparing stored output with bytes spelled out by hand,
 * then loading such bytes back. Small persistent classes stand for the object shapes that matter:
 * a plain value, a reference that isn't owned, an owned child and a derived class. Classes and
 * objects share one numbering that starts at 1, so later records can refer to earlier ones by
 * index. Damaged input has to raise CArchiveException. Loaded objects belong to the test, which
 * deletes them itself.
 */
#include "platform/persist/archive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "platform/persist/collections.h"
#include "tests/support/testbytes.h"

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable must be unsigned: where char is signed, a byte such as 0xFE would be
    // negative and c >> 4 would index before the digits table. Unsigned, it gives digits[15] and
    // digits[14], "FE".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

class CTestA : public CObject {
    DECLARE_SERIAL(CTestA)
public:
    int32_t m_value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
};

// Schema 1, a string and a typed reference to a CTestA it does not own.
class CTestB : public CObject {
    DECLARE_SERIAL(CTestB)
public:
    std::string m_name;
    // Loading can set this to an object created by the same read or to one read earlier. The
    // destructor leaves it alone, so whoever loads a CTestB must also see to deleting the partner,
    // once.
    CTestA* m_partner = nullptr;
    void Serialize(CArchive& ar) override
    {
        // Both branches must take the name first and the partner second, since the bytes carry no
        // field names.
        if (ar.IsStoring()) {
            ar << m_name << m_partner;
        } else {
            ar >> m_name >> m_partner;
        }
    }
};

// Owns one object of any class.
class CTestHolder : public CObject {
    DECLARE_SERIAL(CTestHolder)
public:
    // A holder whose child was itself, or an object that something else also deletes, would lead
    // to a double delete.
    ~CTestHolder() override { delete m_child; }
    CObject* m_child = nullptr;
    void Serialize(CArchive& ar) override
    {
        // Passing nullptr to ReadObject sets no class requirement, so the child may be of any
        // registered class.
        if (ar.IsStoring())
            ar << m_child;
        else
            m_child = ar.ReadObject(nullptr);
    }
};

// Derived from CTestA: fits a CTestA slot.
class CTestA2 : public CTestA {
    DECLARE_SERIAL(CTestA2)
};

// Persistent but never registered: its records must not load.
class CNotRegistered : public CObject {
public:
    // The runtime class is written out by hand instead of through DECLARE_SERIAL and
    // IMPLEMENT_SERIAL, so it has a name the loader can't find. The damaged-archive case with this
    // 14-letter name (0x0E) expects badClass.
    static const CRuntimeClass classCNotRegistered;
    const CRuntimeClass* GetRuntimeClass() const override { return &classCNotRegistered; }
};
const CRuntimeClass CNotRegistered::classCNotRegistered = {"CNotRegistered", 0, nullptr, RUNTIME_CLASS(CObject)};

// The last argument is the schema stored in the class record: CTestB's 1 appears as 01 00 after
// the new-class tag. Changing a number here breaks the golden bytes, and a record with a different
// schema is refused as badSchema.
IMPLEMENT_SERIAL(CTestA, CObject, 0)
IMPLEMENT_SERIAL(CTestB, CObject, 1)
IMPLEMENT_SERIAL(CTestA2, CTestA, 0)
IMPLEMENT_SERIAL(CTestHolder, CObject, 0)

void DeleteAll(CObList& list)
{
    // A list can hold one object several times, as kListBytes does with a1. Collecting the
    // pointers in a set first means each is deleted once. A null entry does no harm, since
    // deleting null does nothing.
    std::set<CObject*> unique;
    while (!list.IsEmpty())
        unique.insert(list.RemoveHead());
    for (CObject* object : unique)
        delete object;
}

template <typename T>
std::string Stored(const T& value)
{
    CArchive ar(CArchive::store);
    ar << value;
    return ar.Data();
}

// ---- plain values, strings and counts ----

TEST(ArchiveTest, IntegersAndFloatsAreLittleEndian)
{
    // The exact C++ type selects the width: uint8_t{0x12} takes one byte, int32_t{-2} takes four,
    // FE FF FF FF. Rectangles, points and sizes are plain runs of 32-bit integers with no count or
    // tag before them.
    CArchive ar(CArchive::store);
    ar << uint8_t{0x12} << uint16_t{0x3456} << int32_t{-2} << uint32_t{0xA1B2C3D4u} << int16_t{-1} << 1.0f
       << -2.5 << CRect{1, 2, 3, -4} << CPoint{5, 6} << CSize{7, 8};
    const std::string expected = Bytes({0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFF,
                                        0x00, 0x00, 0x80, 0x3F,                          // 1.0f
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // -2.5
                                        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF,
                                        5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0});
    EXPECT_EQ(Hex(ar.Data()), Hex(expected));

    // Loading starts from the handwritten bytes, not from the stored output, so a mistake made
    // alike in both directions can't cancel out.
    CArchive in(CArchive::load, expected);
    uint8_t b;
    uint16_t w;
    int32_t l;
    uint32_t d;
    int16_t s;
    float f;
    double g;
    CRect r;
    CPoint p;
    CSize z;
    in >> b >> w >> l >> d >> s >> f >> g >> r >> p >> z;
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(d, 0xA1B2C3D4u);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(g, -2.5);
    EXPECT_EQ(r, (CRect{1, 2, 3, -4}));
    EXPECT_EQ(p, (CPoint{5, 6}));
    EXPECT_EQ(z, (CSize{7, 8}));
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(ArchiveTest, StringLengthPrefixAtEachBoundary)
{
    // Lengths up to 254 fit in one byte. 0xFF announces a 16-bit length, and 0xFFFF in that place
    // announces a 32-bit one. The 16-bit form stops at 65533 because 0xFFFE there is the UTF-16
    // marker, which DamagedArchivesAreRefused expects to fail. So 65534 is stored as FF, FF FF, FE
    // FF 00 00.
    struct Case {
        const char* name;
        size_t length;
        std::string prefix;
    } cases[] = {
        {"empty", 0, Bytes({0x00})},
        {"254 one byte", 254, Bytes({0xFE})},
        {"255 escapes to 16 bits", 255, Bytes({0xFF, 0xFF, 0x00})},
        {"65533 last 16-bit", 65533, Bytes({0xFF, 0xFD, 0xFF})},
        {"65534 escapes to 32 bits", 65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {"65535", 65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {"65536", 65536, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text(c.length, 'x');
        if (c.length > 0)
            text[c.length - 1] = '\x83';  // a CP932 lead byte goes through as it is
        std::string expected = c.prefix + text;
        std::string stored = Stored(text);
        ASSERT_EQ(stored.size(), expected.size());
        // Only the prefix and up to two text bytes are shown in hex, which keeps a failure
        // readable even for the 65536-byte text.
        EXPECT_EQ(Hex(stored.substr(0, c.prefix.size() + 2)), Hex(expected.substr(0, c.prefix.size() + 2)));
        EXPECT_EQ(stored, expected);

        CArchive in(CArchive::load, expected);
        std::string loaded;
        in >> loaded;
        EXPECT_EQ(loaded, text);
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
}

TEST(ArchiveTest, CountBelowAndAtEscape)
{
    // A count takes 16 bits below 0xFFFF; from there on, FF FF is followed by the count in 32
    // bits. 0xFFFF itself needs the long form, because in the short form it would be read as the
    // escape.
    struct Case {
        uint32_t count;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0x00, 0x00})},
        {0x1234, Bytes({0x34, 0x12})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345678, Bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CArchive out(CArchive::store);
        out.WriteCount(c.count);
        EXPECT_EQ(Hex(out.Data()), Hex(c.bytes));
        CArchive in(CArchive::load, c.bytes);
        EXPECT_EQ(in.ReadCount(), c.count);
    }
}

TEST(ArchiveTest, ValueArrayForms)
{
    // An array serialized directly is a count followed by its items, without a class record: two
    // words take 2 + 2 * 2 = 6 bytes.
    CWordArray words;
    words.Add(1);
    words.Add(0x1234);
    CDWordArray dwords;
    dwords.Add(0xAABBCCDDu);
    CStringArray strings;
    strings.Add("a");
    strings.Add("");
    CObArray objects;  // empty, as the geo-reference stores it

    CArchive out(CArchive::store);
    words.Serialize(out);
    dwords.Serialize(out);
    strings.Serialize(out);
    objects.Serialize(out);
    const std::string expected = Bytes({0x02, 0x00, 0x01, 0x00, 0x34, 0x12,  // words
                                        0x01, 0x00, 0xDD, 0xCC, 0xBB, 0xAA,  // double words
                                        0x02, 0x00, 0x01, 'a', 0x00,         // strings
                                        0x00, 0x00});                        // objects
    EXPECT_EQ(Hex(out.Data()), Hex(expected));

    CArchive in(CArchive::load, expected);
    CWordArray w;
    CDWordArray d;
    CStringArray s;
    CObArray o;
    w.Add(99);  // loading replaces what was there
    w.Serialize(in);
    d.Serialize(in);
    s.Serialize(in);
    o.Serialize(in);
    EXPECT_EQ(w.Items(), words.Items());
    EXPECT_EQ(d.Items(), dwords.Items());
    EXPECT_EQ(s.Items(), strings.Items());
    EXPECT_EQ(o.GetSize(), 0);
}

// ---- objects ----

// a1 (CTestA 0x11223344), b1 (CTestB "xy" -> a1), a2 (CTestA 7), a1 again, null.
// Indices: CTestA 1, a1 2, CTestB 3, b1 4, a2 5.
const std::string kListBytes = Bytes({
    0x05, 0x00,                                                  // count 5
    0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A',  // new class, schema 0
    0x44, 0x33, 0x22, 0x11,                                      // a1
    0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'B',  // new class, schema 1
    0x02, 'x', 'y', 0x02, 0x00,                                  // b1: name, partner = object 2
    0x01, 0x80, 0x07, 0x00, 0x00, 0x00,                          // class 1, a2
    0x02, 0x00,                                                  // back-reference to a1
    0x00, 0x00,                                                  // null
});

// a1 is reached three times but written in full once. That record gives it index 2, so b1's
// partner and the fourth list entry are both stored as 02 00. a2 reuses class 1 through the tag
// 0x8000 | 1, stored as 01 80.
TEST(ArchiveTest, ObjectListWithClassRecordsAndBackReferences)
{
    CTestA a1;
    a1.m_value = 0x11223344;
    CTestB b1;
    b1.m_name = "xy";
    b1.m_partner = &a1;
    CTestA a2;
    a2.m_value = 7;
    CObList list;
    list.AddTail(&a1);
    list.AddTail(&b1);
    list.AddTail(&a2);
    list.AddTail(&a1);
    list.AddTail(nullptr);

    CArchive out(CArchive::store);
    list.Serialize(out);
    EXPECT_EQ(Hex(out.Data()), Hex(kListBytes));
    // The objects are locals, so the list may only let go of them; DeleteAll would try to delete
    // stack memory.
    list.RemoveAll();

    CArchive in(CArchive::load, kListBytes);
    CObList loaded;
    loaded.Serialize(in);
    ASSERT_EQ(loaded.GetCount(), 5);
    POSITION p = loaded.GetHeadPosition();
    auto* la1 = dynamic_cast<CTestA*>(loaded.GetNext(p));
    auto* lb1 = dynamic_cast<CTestB*>(loaded.GetNext(p));
    auto* la2 = dynamic_cast<CTestA*>(loaded.GetNext(p));
    CObject* again = loaded.GetNext(p);
    CObject* null = loaded.GetNext(p);
    ASSERT_TRUE(la1 && lb1 && la2);
    EXPECT_EQ(la1->m_value, 0x11223344);
    EXPECT_EQ(lb1->m_name, "xy");
    // A back-reference must give the very object read before; an equal copy would fail here and at
    // the check of the fourth entry.
    EXPECT_EQ(lb1->m_partner, la1);
    EXPECT_EQ(la2->m_value, 7);
    EXPECT_EQ(again, la1);
    EXPECT_EQ(null, nullptr);
    EXPECT_EQ(in.BytesLeft(), 0u);
    DeleteAll(loaded);
}

// In a 16-bit tag the top bit marks a class and 0x7FFF is the escape, so an index of 0x7FFF or
// more no longer fits. The escape is followed by 32 bits, again with the class mark on top: class
// 0x7FFF becomes FF 7F, FF 7F 00 80, and object 0x8000 becomes FF 7F, 00 80 00 00.
TEST(ArchiveTest, BigIndicesUseTheEscapeTag)
{
    // 0x7FFD CTestA objects take indices 1 (class) to 0x7FFE; CTestB then
    // becomes 0x7FFF and b1 0x8000.
    std::vector<CTestA> many(0x7FFD);
    CTestB b1;
    CTestB b2;
    CArchive out(CArchive::store);
    for (CTestA& a : many)
        out << &a;
    const size_t mark = out.Data().size();
    out << &b1 << &b2 << &b1;
    const std::string tail = Bytes({
        0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'B', 0x00, 0x00, 0x00,  // b1: new class
        0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00, 0x00,                               // b2: class 0x7FFF
        0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00,                                                 // back to 0x8000
    });
    EXPECT_EQ(Hex(out.Data().substr(mark)), Hex(tail));

    CArchive in(CArchive::load, out.Data());
    CObList loaded;
    for (size_t i = 0; i < many.size() + 3; ++i)
        loaded.AddTail(in.ReadObject(nullptr));
    // The last entry is the reference back to b1, and b1 itself sits at position many.size(),
    // right after the CTestA objects, so both must be one pointer.
    EXPECT_EQ(loaded.GetTail(), loaded.GetAt(loaded.FindIndex(static_cast<int>(many.size()))));
    EXPECT_TRUE(loaded.GetTail()->IsKindOf(RUNTIME_CLASS(CTestB)));
    DeleteAll(loaded);
}

// The record names the object's real class, CTestA2, although m_partner is declared as CTestA*. On
// loading, the record decides what is created and the slot only limits it.
TEST(ArchiveTest, DerivedClassFitsBaseSlot)
{
    CTestA2 derived;
    derived.m_value = 5;
    CTestB b;
    b.m_partner = &derived;
    CArchive out(CArchive::store);
    out << &b;
    CArchive in(CArchive::load, out.Data());
    CTestB* loaded = nullptr;
    in >> loaded;
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->m_partner, nullptr);
    EXPECT_TRUE(loaded->m_partner->IsKindOf(RUNTIME_CLASS(CTestA2)));
    EXPECT_EQ(loaded->m_partner->m_value, 5);
    delete loaded->m_partner;
    delete loaded;
}

// A line ends at CR LF, at LF or at CR alone, and the end is dropped. Text without an end still
// counts as a last line, but an end at the very end adds no empty one: "ab\r\ncd\r\n" gives two
// lines.
TEST(ArchiveTest, ReadStringSplitsLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF, CR and no end", "ab\ncd\ref", {"ab", "cd", "ef"}},
        {"empty lines count", "\r\n\r\nx", {"", "", "x"}},
        {"CR does not eat the next byte", "a\rb", {"a", "b"}},
        {"long line", std::string(300, 'q') + "\r\nz", {std::string(300, 'q'), "z"}},
        {"128-byte line stays apart", std::string(128, 'k') + "\r\nnext\r\n", {std::string(128, 'k'), "next"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, c.text);
        std::vector<std::string> lines;
        // The junk shows whether the final, failing read clears the string: line must be empty
        // after the loop even when there was no line at all.
        std::string line = "junk";
        while (in.ReadString(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(line, "");
    }

    CArchive out(CArchive::store);
    // WriteString puts out the characters alone, without the length prefix that << writes and
    // without adding a line end.
    out.WriteString("a,b");
    out.WriteString("\r\n");
    EXPECT_EQ(out.Data(), "a,b\r\n");
}

// ---- damaged archives ----

TEST(ArchiveTest, DamagedArchivesAreRefused)
{
    enum Form { kString, kStringArray, kWordArray, kDWordArray, kObjectList, kObjectArray, kTypedB };
    // After one CTestA has been read, index 1 is its class and index 2 the object. So tag 0x0001
    // names a class where an object is wanted, and 0x8002 names an object where a class is wanted;
    // both must give badIndex. A count too large for the data must give endOfFile, as with
    // 0x40000000 objects and two bytes left.
    struct Case {
        const char* name;
        Form form;
        std::string bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"truncated string", kString, Bytes({0x05, 'a', 'b'}), CArchiveException::endOfFile},
        {"truncated 32-bit string length", kString, Bytes({0xFF, 0xFF, 0xFF, 0x10}), CArchiveException::endOfFile},
        {"huge string length", kString, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),
         CArchiveException::endOfFile},
        {"UTF-16 string marker", kString, Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a', 0}), CArchiveException::generic},
        {"string count past the end", kStringArray, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}),
         CArchiveException::endOfFile},
        {"word count past the end", kWordArray, Bytes({0x03, 0x00, 1, 0, 2, 0}), CArchiveException::endOfFile},
        {"double-word count past the end", kDWordArray, Bytes({0x02, 0x00, 1, 0, 0, 0, 2, 0, 0}),
         CArchiveException::endOfFile},
        {"object count past the end", kObjectList, Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00}),
         CArchiveException::endOfFile},
        {"object array count past the end", kObjectArray, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}),
         CArchiveException::endOfFile},
        {"unknown class name", kObjectList, Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00, 'C', 'Z', 'z', 'z'}),
         CArchiveException::badClass},
        {"unregistered class", kObjectList,
         Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0E, 0x00, 'C', 'N', 'o', 't', 'R', 'e', 'g', 'i', 's', 't', 'e',
                'r', 'e', 'd'}),
         CArchiveException::badClass},
        {"class name too long", kObjectList, Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00}),
         CArchiveException::badClass},
        {"truncated class name", kObjectList, Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T'}),
         CArchiveException::endOfFile},
        {"other schema", kObjectList,
         Bytes({0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 0, 0, 0, 0}),
         CArchiveException::badSchema},
        {"back-reference not read yet", kObjectList, Bytes({0x01, 0x00, 0x05, 0x00}), CArchiveException::badIndex},
        {"class reference not read yet", kObjectList, Bytes({0x01, 0x00, 0x01, 0x80}), CArchiveException::badIndex},
        {"class reference zero", kObjectList, Bytes({0x01, 0x00, 0x00, 0x80}), CArchiveException::badIndex},
        {"object tag naming a class", kObjectList,
         Bytes({0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 1, 0, 0, 0, 0x01, 0x00}),
         CArchiveException::badIndex},
        {"class tag naming an object", kObjectList,
         Bytes({0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 1, 0, 0, 0, 0x02, 0x80}),
         CArchiveException::badIndex},
        {"object ends early", kObjectList,
         Bytes({0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 1, 0, 0, 0, 0x01, 0x80, 2}),
         CArchiveException::endOfFile},
        {"wrong class for the slot", kTypedB,
         Bytes({0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 0, 0, 0, 0}),
         CArchiveException::badClass},
        {"wrong class inside an object", kTypedB,
         Bytes({0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'B', 0x00,  // b, name ""
                0x01, 0x80}),                                                        // partner: a CTestB
         CArchiveException::badClass},
        {"back-reference of the wrong class", kTypedB,
         Bytes({0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'B', 0x00,  // b, name ""
                0x02, 0x00}),                                                        // partner: b itself
         CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, c.bytes);
        CObList list;
        CObArray array;
        bool thrown = false;
        try {
            switch (c.form) {
            case kString: {
                std::string s;
                in >> s;
                break;
            }
            case kStringArray: {
                CStringArray a;
                a.Serialize(in);
                break;
            }
            case kWordArray: {
                CWordArray a;
                a.Serialize(in);
                break;
            }
            case kDWordArray: {
                CDWordArray a;
                a.Serialize(in);
                break;
            }
            case kObjectList:
                list.Serialize(in);
                break;
            case kObjectArray:
                array.Serialize(in);
                break;
            // The typed read adds a class requirement. In the last case b refers to itself while
            // it is still being read, yet the expected cause is badClass: its partner slot wants a
            // CTestA, and that mismatch is what gets reported.
            case kTypedB: {
                CTestB* b = nullptr;
                in >> b;
                delete b;
                break;
            }
            }
        } catch (const CArchiveException& e) {
            // The flag is needed because damaged bytes that load without complaint would otherwise
            // pass unnoticed.
            thrown = true;
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
        }
        EXPECT_TRUE(thrown);
        DeleteAll(list);  // objects read before the damage stay with the caller
    }
}

// Every byte of the golden list set to a few values, and every length cut:
// each either loads or raises CArchiveException, without leaks or bad reads.
TEST(ArchiveTest, ReferenceToAnObjectStillBeingReadIsRefused)
{
    // A holder (class 1, object 2) whose child is a back-reference to itself,
    // then one whose child refers to a finished sibling.
    const std::string cycle = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00, 'C', 'T', 'e', 's', 't', 'H', 'o', 'l', 'd', 'e',
                                     'r', 0x02, 0x00});
    // The holder already has index 2 while its own body is being read. Accepting the reference
    // would make m_child point at its owner, and the destructor would then delete the holder from
    // within itself. The expected cause is the same as for an index not read yet.
    CArchive ar(CArchive::load, cycle);
    try {
        delete ar.ReadObject(nullptr);
        FAIL() << "a holder holding itself was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }

    // List of two: CTestA (class 1, object 2), then a CTestB (class 3, object 4)
    // whose partner is the finished CTestA: a plain back-reference still works.
    const std::string sibling = Bytes({0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'A', 7, 0,
                                       0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'T', 'e', 's', 't', 'B', 0x01, 'n',
                                       0x02, 0x00});
    CArchive ok(CArchive::load, sibling);
    CObList list;
    list.Serialize(ok);
    ASSERT_EQ(list.GetCount(), 2);
    CObject* a = list.RemoveHead();
    CTestB* b = static_cast<CTestB*>(list.RemoveHead());
    EXPECT_EQ(b->m_partner, a);
    delete b;
    delete a;
}

TEST(ArchiveTest, AFailedReadFreesWhatItCreatedAndNothingElse)
{
    // An object read first (the caller's), then a list of: a reference back
    // to it, a finished inner list of two new objects, a holder with a child,
    // a new object; cut short at every byte after the first object. Leak
    // detection sees what is not freed, the address sanitizer what is freed
    // twice or too early.
    CTestA first;
    first.m_value = 42;
    CObList inner;
    auto* a1 = new CTestA;
    auto* a2 = new CTestA;
    inner.AddTail(a1);
    inner.AddTail(a2);
    CTestHolder holder;
    holder.m_child = new CTestA;
    CTestA last;
    CObList outer;
    outer.AddTail(&first);
    outer.AddTail(&inner);
    outer.AddTail(&holder);
    outer.AddTail(&last);
    CArchive store(CArchive::store);
    // Storing first ahead of the list in the same archive gives it an index, so its entry in outer
    // is only a back-reference.
    store << static_cast<const CObject*>(&first);
    // Cuts start here so that ReadObject succeeds in each round, and they stop before the full
    // length, which would load.
    const size_t firstEnd = store.Data().size();
    outer.Serialize(store);
    const std::string bytes = store.Data();
    // The lists hold locals and objects deleted by hand, so they are emptied without deleting. The
    // holder's child is left to the holder's destructor.
    outer.RemoveAll();
    delete a1;
    delete a2;
    inner.RemoveAll();

    for (size_t cut = firstEnd; cut < bytes.size(); ++cut) {
        CArchive ar(CArchive::load, bytes.substr(0, cut));
        CObject* read = ar.ReadObject(RUNTIME_CLASS(CTestA));
        ASSERT_NE(read, nullptr);
        CObList list;
        EXPECT_THROW(list.Serialize(ar), CArchiveException) << cut;
        // The failed read has freed its objects, so pointers left in the list would dangle.
        EXPECT_TRUE(list.IsEmpty()) << cut;
        // This object was handed out before the failed read, so it must survive with its value and
        // be deleted here, although the list referred back to it.
        EXPECT_EQ(static_cast<CTestA*>(read)->m_value, 42);
        delete read;
    }
}

TEST(ArchiveTest, ByteDamageNeverCrashes)
{
    // kListBytes has 45 bytes, which makes 45 cuts and 45 * 7 = 315 copies with one byte set.
    std::vector<std::string> inputs;
    for (size_t at = 0; at < kListBytes.size(); ++at) {
        inputs.push_back(kListBytes.substr(0, at));
        for (int value : {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF}) {
            std::string damaged = kListBytes;
            damaged[at] = static_cast<char>(value);
            inputs.push_back(damaged);
        }
    }
    int loaded = 0;
    for (const std::string& input : inputs) {
        CArchive in(CArchive::load, input);
        CObList list;
        try {
            list.Serialize(in);
            ++loaded;
        } catch (const CArchiveException&) {
        }
        DeleteAll(list);
    }
    // Some copies equal the golden bytes because the value was already there, such as 0x00 at the
    // second byte. Those must load, so a loader that refuses everything fails here.
    EXPECT_GT(loaded, 0);
}

TEST(ArchiveTest, WrongDirectionIsRefused)
{
    CArchive out(CArchive::store);
    uint8_t b;
    EXPECT_THROW(out >> b, CArchiveException);
    CArchive in(CArchive::load, "x");
    EXPECT_THROW(in << uint8_t{1}, CArchiveException);
}

}  // namespace
