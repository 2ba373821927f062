// The custom-information search: which objects pass, the text filter's
// character rule, the result list and its index, and the result filtering
// what the map draws and hits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mapdoc/custominfosearch.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/searchresultlist.h"
#include "mapengine/geodesy.h"
#include "platform/text/cp932.h"

namespace {

// Checks the search that picks custom-information objects by kind, group, title, text, note and
// distance. RunCustomInfoSearch goes through an object list, keeps what passes every criterion set
// and puts it into a CSearchResultList, replacing the earlier result. SearchTextMatches is the
// text comparison, tested apart with CP932 strings because a byte there may be half a character.
// The result list does not own its objects and holds each of them once.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

// 139 degrees east and 35 degrees north, in 1/100 arc-second with 360000 to the degree.
constexpr int X0 = 139 * 360000;
constexpr int Y0 = 35 * 360000;

TEST(SearchText, MatchesOnlyAtCharacterStartsAndWithRegardToCase)
{
    // A match may begin only where a character begins. The last case searches for the second byte
    // of one character followed by the first byte of the next: those bytes do occur in the text,
    // but not at a character start.
    const struct {
        const char* name;
        std::string text, filter;
        bool match;
    } cases[] = {
        {"empty filter", "abc", "", true},
        {"empty text, empty filter", "", "", true},
        {"plain", "Tokyo tower", "tower", true},
        {"case differs", "Tokyo tower", "Tower", false},
        {"Japanese", U("東京タワー"), U("タワー"), true},
        // "ソ" is 0x83 0x5C: its trail byte is '\'; "表" is 0x95 0x5C.
        {"a trail byte is no backslash", U("表"), "\\", false},
        {"a backslash after a double-byte character", U("表") + "\\", "\\", true},
        // "ア" 0x83 0x41 holds 'A' as its trail byte.
        {"a trail byte is no letter", U("ア"), "A", false},
        {"the filter longer than the text", "ab", "abc", false},
        {"in the middle of two characters", U("ボタン"), std::string(U("ボタン")).substr(1, 2), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTextMatches(c.text, c.filter), c.match) << c.name;
}

// Two icons, a figure and a measuring shape, in groups 0 and 1.
class CustomInfoSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        icon = Icon(U("東京タワー"), 0, "red", "note A");
        far = Icon(U("名古屋城"), 1, "blue", "note B");
        // Icon places both icons at X0, Y0, so this one has to be moved afterwards for the
        // distance cases.
        far->m_centre = CPoint{X0 + 360000, Y0};  // one degree east
        figure = std::make_unique<CDrawRect>(CRect{X0 - 100, Y0 + 100, X0 + 100, Y0 - 100});
        figure->m_name = U("東京の範囲");
        figure->m_group = 1;
        measure = std::make_unique<CDrawRect>(CRect{X0 - 100, Y0 + 100, X0 + 100, Y0 - 100}, kShapeMeasure);
        // The shape passed to the constructor is not relied on for the kind, which is set here as
        // well.
        measure->m_kind = kDrawMeasure;
        measure->m_name = U("東京の計測");
        // The order of adding is the order expected of the hits: icon, far, figure, measure.
        for (CDrawObj* o : std::vector<CDrawObj*>{icon.get(), far.get(), figure.get(), measure.get()})
            objects.AddTail(o);
    }
    std::unique_ptr<CIconObj> Icon(const std::string& name, int group, const char* text, const char* note)
    {
        auto i = std::make_unique<CIconObj>();
        i->m_name = name;
        i->m_group = group;
        i->m_text = text;
        i->m_note = note;
        i->m_centre = CPoint{X0, Y0};
        return i;
    }
    std::vector<CObject*> Run(const CustomInfoSearch& s)
    {
        CSearchResultList result;
        // The leftover entry must vanish: a search for figures, for instance, would otherwise
        // return far as well.
        result.AddTail(far.get());  // from an earlier search
        RunCustomInfoSearch(s, objects, result);
        std::vector<CObject*> out;
        for (POSITION pos = result.GetHeadPosition(); pos;)
            out.push_back(result.GetNext(pos));
        return out;
    }

    std::unique_ptr<CIconObj> icon, far;
    std::unique_ptr<CDrawRect> figure, measure;
    // The list holds plain pointers. Being declared last, it is destroyed before the objects it
    // points to.
    CObjectList objects;
};

TEST_F(CustomInfoSearchTest, EachCriterionKeepsTheObjectsThatPassItInListOrder)
{
    // About 91 km at this latitude. Taking the radius from GeoDistance lets the edge case meet the
    // exact value and not a rounded one.
    const double oneDegree = GeoDistance(X0, Y0, X0 + 360000, Y0);
    // Starts from a search without criteria, so a case states just what it changes.
    auto criteria = [](auto change) {
        CustomInfoSearch s;
        change(s);
        return s;
    };
    CObject* i = icon.get();
    CObject* f = far.get();
    CObject* g = figure.get();
    CObject* m = measure.get();
    // Group index 0 means no group filter, so index 1 stands for group 0. The kind filter never
    // drops the measuring shape, whether 1 or 2 is asked for. Text and note are tested on icons
    // alone: "red" drops far, whose text is "blue", but keeps the figure and the measuring shape.
    // A distance must be less than the radius; with the centre on far, the objects one degree away
    // fail at exactly that radius and pass at 1.0001 times it.
    const struct {
        const char* name;
        CustomInfoSearch search;
        std::vector<CObject*> hits;
    } cases[] = {
        {"no criteria", {}, {i, f, g, m}},
        {"icons only keeps measuring shapes", criteria([](auto& s) { s.kind = 1; }), {i, f, m}},
        {"figures only", criteria([](auto& s) { s.kind = 2; }), {g, m}},
        {"group index 1 is group 0", criteria([](auto& s) { s.groupIndex = 1; }), {i, m}},
        {"group index 2 is group 1", criteria([](auto& s) { s.groupIndex = 2; }), {f, g}},
        {"title", criteria([](auto& s) { s.title = U("東京"); }), {i, g, m}},
        {"text filters icons only", criteria([](auto& s) { s.text = "red"; }), {i, g, m}},
        {"note filters icons only", criteria([](auto& s) { s.note = "B"; }), {f, g, m}},
        {"figures only ignores the text", criteria([](auto& s) { s.kind = 2, s.text = "nothing"; }), {g, m}},
        {"text and note both", criteria([](auto& s) { s.text = "red", s.note = "B"; }), {g, m}},
        {"distance of half a degree",
         criteria([&](auto& s) { s.byDistance = true, s.radiusKm = oneDegree / 2, s.centre = {X0, Y0}; }),
         {i, g, m}},
        {"a distance equal to the radius does not match",
         criteria([&](auto& s) { s.byDistance = true, s.radiusKm = oneDegree, s.centre = {X0 + 360000, Y0}; }),
         {f}},
        {"just beyond it matches",
         criteria([&](auto& s) { s.byDistance = true, s.radiusKm = oneDegree * 1.0001, s.centre = {X0 + 360000, Y0}; }),
         {i, f, g, m}},
        {"a title and a kind", criteria([](auto& s) { s.title = U("東京"), s.kind = 1; }), {i, m}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.search), c.hits) << c.name;
}

TEST(SearchResultList, HoldsEachObjectOnceAndForgetsItWhollyOnRemoval)
{
    // The objects live on the stack, which works because the list never deletes what it holds.
    CIconObj a, b, c;
    CSearchResultList list;
    EXPECT_TRUE(list.AddTail(&a));
    EXPECT_TRUE(list.AddTail(&b));
    // The refused add changes nothing: the count after adding c is 3, not 4.
    EXPECT_FALSE(list.AddTail(&a)) << "a second add of the same object";
    EXPECT_TRUE(list.AddTail(&c));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.RemoveObject(&a));
    // Removal has to clear both the chain and the index used for lookup, or the object would still
    // be reported as contained.
    EXPECT_FALSE(list.Contains(&a));
    EXPECT_FALSE(list.RemoveObject(&a));
    std::vector<CObject*> left;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        left.push_back(list.GetNext(pos));
    EXPECT_EQ(left, (std::vector<CObject*>{&b, &c}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Contains(&b));
    // An index entry left behind by RemoveAll would make this add look like a duplicate and return
    // false.
    EXPECT_TRUE(list.AddTail(&b)) << "after emptying";
}

}  // namespace
