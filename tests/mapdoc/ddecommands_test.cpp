// The control server's command interpreter over the program-wide lists.

#include "mapdoc/ddecommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "tests/mapdoc/customfixture.h"

namespace {

using customfixture::CustomInfoTest;

// Map units are hundredths of an arc-second: 35 * 360000 + 23 * 6000 + 200 * 10 = 12740000. The
// last part of the text form counts tenths of a second.
constexpr int32_t kLat = 12740000;   // 35.23.200
constexpr int32_t kLon = 50313000;   // 139.45.300
// The text gives latitude before longitude, while CPoint takes x, the longitude, first. Swapping
// them in a new test yields a plausible but wrong place.
const char* const kPoint = "35.23.200,139.45.300";

// Stands in for the application around the interpreter. It logs the calls in order so that tests
// can compare whole sequences, and its public switches decide what the interpreter is told about
// the view, dialogs, edited objects and the database link.
class RecordingHost : public CDdeCommandHost {
public:
    bool HasActiveView() const override { return view; }
    void InvalidateMarker(const CMarker&) override { calls.push_back("invalidate"); }
    void CenterOn(CPoint p) override { centred.push_back(p); }
    void ShowNormal() override { calls.push_back("normal"); }
    void SendCommand(int id) override { commands.push_back(id); }
    void RefreshGroupCombo() override { calls.push_back("combo"); }
    void RefreshCustomInfoList() override { calls.push_back("list"); }
    void UpdateAllDocumentViews() override { calls.push_back("views"); }
    void ShowSearchResults() override { calls.push_back("results"); }
    void PostClose() override { calls.push_back("close"); }
    bool IsModalActive() const override { return modal; }
    bool IsEditedBySheet(const CDrawObj* o) const override { return editing.count(o) != 0; }
    // The command is logged before the answer is given, so an attempt made while the database is
    // unreachable is counted too.
    bool ExecuteAccess(const std::string& command) override
    {
        executes.push_back(command);
        return reachable;
    }

    bool view = true;
    bool modal = false;
    bool reachable = true;
    std::vector<std::string> executes;
    std::set<const CDrawObj*> editing;
    std::vector<std::string> calls;
    std::vector<CPoint> centred;
    std::vector<int> commands;
};

// Resets the two program-wide markers around each test, on top of what the base fixture does. The
// base part is set up first and torn down last.
class DdeCommandsTest : public CustomInfoTest {
protected:
    void SetUp() override
    {
        CustomInfoTest::SetUp();
        ClearMarker(theSearchMarker);
        ClearMarker(theMarkupMarker);
    }
    void TearDown() override
    {
        ClearMarker(theSearchMarker);
        ClearMarker(theMarkupMarker);
        CustomInfoTest::TearDown();
    }
    void Poke(int code, const std::string& text) { commands_.OnDdeCommand(code, text); }
    // Returns the sole icon in the list. A wrong count is reported but does not stop the test,
    // since a function that returns a value cannot use ASSERT; an empty list gives null, which
    // callers check before they use the pointer.
    CIconObj* Only() const
    {
        EXPECT_EQ(theCustomInfoList.GetCount(), 1);
        return theCustomInfoList.IsEmpty() ? nullptr : static_cast<CIconObj*>(theCustomInfoList.GetHead());
    }
    // Puts an icon into the list directly, without a command, as if the user had placed it. The
    // host therefore logs nothing and no duplicate test runs.
    CIconObj* Place(CPoint anchor, const std::string& title, int group = 0)
    {
        CIconObj* icon = NewIcon(anchor, title, 1, group);
        theCustomInfoList.AddTail(icon);
        return icon;
    }

    // Declared ahead of commands_, which is constructed with a reference to it; members are
    // constructed in the order of their declaration.
    RecordingHost host_;
    CDdeCommands commands_{host_};
};

TEST(DdeTextTest, CopiesUpToTheNulAndAtMost255BytesOnACharacterBoundary)
{
    EXPECT_EQ(CopyDdeText(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(CopyDdeText(std::string(300, 'x')), std::string(255, 'x'));
    // One character of two bytes. After 254 letters it would end at byte 256, so both of its bytes
    // are dropped; after 253 it ends exactly at 255 and stays.
    const std::string kanji = Utf8ToCp932("東");
    EXPECT_EQ(CopyDdeText(std::string(254, 'x') + kanji), std::string(254, 'x'));
    EXPECT_EQ(CopyDdeText(std::string(253, 'x') + kanji), std::string(253, 'x') + kanji);
}

TEST(DdeTextTest, PokeItemsAreFoundWithoutRegardToCase)
{
    // The whole word has to match, whatever its case. A prefix such as "marku", a longer word such
    // as "adds" and the empty item all give 999.
    const struct {
        const char* item;
        int code;
    } cases[] = {{"move", 11}, {"SCALE", 12}, {"RunMacro", 13}, {"add", 14}, {"Delete", 15},
                 {"edit", 16}, {"MODE", 17},  {"select", 18},   {"Exit", 19}, {"markup", 20},
                 {"marku", 999}, {"", 999}, {"adds", 999}};
    for (const auto& c : cases)
        EXPECT_EQ(DdePokeCode(c.item), c.code) << c.item;
}

TEST(DdeTextTest, CoordinatesFormatAsDegreesMinutesTenths)
{
    EXPECT_EQ(FormatDdeCoord(kLat), "35.23.200");
    EXPECT_EQ(FormatDdeCoord(kLon), "139.45.300");
    EXPECT_EQ(FormatDdeCoord(0), "0.00.000");
    // Each part is divided out with truncation toward zero, so each nonzero part carries the minus
    // sign itself.
    EXPECT_EQ(FormatDdeCoord(-kLat), "-35.-23.-200");
    // The smallest value shows that the sign is not removed first, which would overflow:
    // 2147483648 is 5965 * 360000 with 83648 left, then 13 * 6000 with 5648 left, then 564 tenths.
    EXPECT_EQ(FormatDdeCoord(INT32_MIN), "-5965.-13.-564");
}

TEST(DdeTextTest, AnchorsMatchTruncatedTowardZeroToTens)
{
    // Both sides are divided by ten before they are compared, because the text form cannot carry
    // the last digit. Offsets of 9 and 3 vanish, while an offset of 10 is the next tenth and no
    // longer matches.
    EXPECT_TRUE(DdeAnchorMatches(CPoint{kLon + 9, kLat + 3}, CPoint{kLon, kLat}));
    EXPECT_FALSE(DdeAnchorMatches(CPoint{kLon + 10, kLat}, CPoint{kLon, kLat}));
    // Truncation goes toward zero below zero as well: -19 and -10 both give -1, and -5 gives 0.
    // Rounding down would turn -5 into -1 and break the match.
    EXPECT_TRUE(DdeAnchorMatches(CPoint{-19, -5}, CPoint{-10, 0}));
}

TEST_F(DdeCommandsTest, RequestsAnswerThePublishedValuesAndTheSecondPositionOnce)
{
    // The second position lies one tenth east and two tenths north of the first, so its answers
    // differ from the first in the last digit.
    commands_.Published() = {CPoint{kLon, kLat}, CPoint{kLon + 10, kLat + 20}, "t", "KEEP"};
    std::string answer;
    const struct {
        const char* item;
        const char* answer;
    } cases[] = {{"緯度", "35.23.200"},  {"経度", "139.45.300"}, {"緯度２", "35.23.202"}, {"緯度２", "0.00.000"},
                 {"経度２", "139.45.301"}, {"経度２", "0.00.000"}, {"テキスト", "t"},        {"ACTION", "KEEP"}};
    // The cases share state and must run in this order. Reading a second coordinate clears it, so
    // its repeat answers zero; the longitude is still there after the latitude has been read
    // twice, so each is cleared by itself.
    for (const auto& c : cases) {
        ASSERT_TRUE(commands_.Request(Utf8ToCp932(c.item), &answer)) << c.item;
        EXPECT_EQ(answer, c.answer) << c.item;
    }
    EXPECT_FALSE(commands_.Request("position", &answer));
    EXPECT_FALSE(commands_.Request(Utf8ToCp932("緯度3"), &answer));
}

TEST_F(DdeCommandsTest, AddMakesOneIconWithTheFieldsInANewGroup)
{
    // The title is given with blanks and quotes around it, which the stored name must not have.
    const std::string text = std::string(kPoint) + ", \"Title\" ,grp,the text,rel.txt,img.png,a note";
    Poke(kDdeAdd, text);
    // The same command again: place and name match the existing icon, so none is added.
    Poke(kDdeAdd, text);
    CIconObj* icon = Only();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->m_centre, (CPoint{kLon, kLat}));
    EXPECT_EQ(icon->m_name, "Title");
    EXPECT_EQ(icon->m_text, "the text");
    EXPECT_EQ(icon->m_relatedFile, "rel.txt");
    EXPECT_EQ(icon->m_imagePath, "img.png");
    EXPECT_EQ(icon->m_note, "a note");
    EXPECT_EQ(icon->m_iconIndex, 1);
    EXPECT_EQ(icon->m_fontSize, 120);
    EXPECT_EQ(icon->m_textColor, 0u);
    const int entry = theGroupTable.FindName("grp");
    // Two groups stand in the table already, so the new one gets index 2, and the icon stores 1.
    ASSERT_EQ(entry, 2);
    EXPECT_EQ(icon->m_group, entry - 1);
    EXPECT_EQ(theGroupTable.GetLevel(entry), 4);
    EXPECT_EQ(theGroupTable.GetFlags(entry), 0xFF);
    EXPECT_TRUE(theCustomInfoModified);
    // The refused duplicate refreshes the combo, the list and the views just as the successful add
    // does.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"combo", "list", "views", "combo", "list", "views"}));
}

// Between two commands the user may move, rename, add or delete objects:
// the duplicate test sees the list as it is now.
TEST_F(DdeCommandsTest, AddSeesWhatChangedSinceTheLastCommand)
{
    Poke(kDdeAdd, std::string(kPoint) + ",a");
    CIconObj* first = Only();
    ASSERT_TRUE(first);

    // Changes the name behind the interpreter's back. If it remembered names from its own earlier
    // adds, the next command would create a second icon.
    first->m_name = "renamed";
    theCustomInfoModified = true;
    Poke(kDdeAdd, std::string(kPoint) + ",renamed");
    EXPECT_EQ(theCustomInfoList.GetCount(), 1);
    Poke(kDdeAdd, std::string(kPoint) + ",a");
    EXPECT_EQ(theCustomInfoList.GetCount(), 2) << "the old name is free again";

    // One tenth east of kPoint, which is 139.45.301 in the text of the next command.
    Place(CPoint{kLon + 10, kLat}, "placed");
    Poke(kDdeAdd, "35.23.200,139.45.301,placed");
    EXPECT_EQ(theCustomInfoList.GetCount(), 3) << "an object added by others is seen";

    theCustomInfoList.RemoveObject(first);
    first->Remove();
    Poke(kDdeAdd, std::string(kPoint) + ",renamed");
    // Three icons, less the deleted one, plus the new one. A stale entry for the deleted icon
    // would leave the count at two.
    EXPECT_EQ(theCustomInfoList.GetCount(), 3) << "a deleted object no longer blocks its place";
}

TEST_F(DdeCommandsTest, BadFieldsReadEmptyAndNumbersSaturate)
{
    // An empty text is not refused: it makes an icon without a name at 0,0.
    Poke(kDdeAdd, "");
    ASSERT_TRUE(Only());
    EXPECT_EQ(Only()->m_centre, (CPoint{0, 0}));
    EXPECT_EQ(Only()->m_name, "");
    customfixture::ClearObjects();

    // Values too large for the coordinate stop at the limits of int32_t instead of wrapping. The
    // latitude comes first and so ends up in y. The lone quote reads as an empty title.
    Poke(kDdeAdd, "99999999999999.0.0,-99999999999.99.99,\"");
    ASSERT_TRUE(Only());
    EXPECT_EQ(Only()->m_centre.y, INT32_MAX);
    EXPECT_EQ(Only()->m_centre.x, INT32_MIN);
    EXPECT_EQ(Only()->m_name, "");
    customfixture::ClearObjects();

    Poke(kDdeAdd, std::string(kPoint) + "," + std::string(400, 'T'));
    ASSERT_TRUE(Only());
    // The command text is cut at 255 bytes before it is split. The point takes 20 and the comma 1,
    // so 234 of the 400 letters are left.
    EXPECT_EQ(Only()->m_name.size(), 255u - std::string(kPoint).size() - 1);
}

TEST_F(DdeCommandsTest, DeleteAllCreatesAMissingGroupAndDeletesNothing)
{
    Place(CPoint{kLon, kLat}, "a");
    // The group is looked up or created before anything is deleted, so a mistyped name leaves a
    // new, empty group behind and marks the custom information as modified.
    Poke(kDdeDelete, "ALL,nogroup");
    EXPECT_EQ(theCustomInfoList.GetCount(), 1);
    const int entry = theGroupTable.FindName("nogroup");
    ASSERT_GT(entry, 1);
    EXPECT_EQ(theGroupTable.GetLevel(entry), 4);
    EXPECT_EQ(theGroupTable.GetFlags(entry), 0xFF);
    EXPECT_TRUE(theCustomInfoModified);
}

TEST_F(DdeCommandsTest, DeleteAllRemovesTheGroupsObjectsFromEveryList)
{
    // AddGroup returns the table index; the icons below store that index less one.
    const int entry = theGroupTable.AddGroup("g", 4, 0xFF);
    CIconObj* keep = Place(CPoint{kLon, kLat}, "a", 0);
    // Shares its place with the icon that is kept, so the group alone decides what goes.
    CIconObj* gone1 = Place(CPoint{kLon, kLat}, "b", entry - 1);
    Place(CPoint{1, 2}, "c", entry - 1);
    // The result list points to the same objects. A deleted icon has to leave it too, or it would
    // hold a dangling pointer.
    theSearchResultList.AddTail(gone1);
    theSearchResultList.AddTail(keep);
    Poke(kDdeDelete, "all,g");
    EXPECT_EQ(theCustomInfoList.GetCount(), 1);
    EXPECT_EQ(theCustomInfoList.GetHead(), keep);
    EXPECT_EQ(theSearchResultList.GetCount(), 1);
    EXPECT_TRUE(theSearchResultList.Contains(keep));
}

TEST_F(DdeCommandsTest, DeleteByPointRemovesTheFirstMatchOnly)
{
    // Matches kPoint after the last digit is cut off. It stands earlier in the list than the exact
    // match and is therefore the one deleted.
    CIconObj* first = Place(CPoint{kLon + 7, kLat + 9}, "a");
    CIconObj* second = Place(CPoint{kLon, kLat}, "a");
    Place(CPoint{kLon, kLat}, "A");
    theSearchResultList.AddTail(first);
    // The fourth field names a group the icon is not in, and the deletion goes ahead regardless.
    Poke(kDdeDelete, std::string(kPoint) + ",a,whatever");
    EXPECT_EQ(theCustomInfoList.GetCount(), 2);
    EXPECT_FALSE(theCustomInfoList.Find(first));
    EXPECT_TRUE(theCustomInfoList.Find(second));
    EXPECT_TRUE(theSearchResultList.IsEmpty());

    host_.calls.clear();
    // Nothing lies there, so no object goes, but the three refresh calls are still made.
    Poke(kDdeDelete, "1.0.0,1.0.0,a");
    EXPECT_EQ(theCustomInfoList.GetCount(), 2);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"combo", "list", "views"}));
}

TEST_F(DdeCommandsTest, EditRenamesAndMovesWhenTheGroupAllowsMoving)
{
    // All flags but the one for moving, so an edit may rename members of this group but not shift
    // them.
    const int fixed = theGroupTable.AddGroup("fixed", 4, static_cast<uint8_t>(0xFF & ~CGroup::kMove));
    CIconObj* movable = Place(CPoint{kLon + 5, kLat}, "m");
    CIconObj* stuck = Place(CPoint{kLon, kLat}, "s", fixed - 1);
    const CRect movablePos = movable->m_position;
    const CRect stuckPos = stuck->m_position;
    // A leftover second position, set to show that an edit resets it to 0,0.
    commands_.Published().second = CPoint{3, 4};

    // The target is ten tenths, or 100 units, further in both directions. The fields after the new
    // name are given on purpose: the edit does not take them over.
    Poke(kDdeEdit, std::string(kPoint) + ",m,,35.23.210,139.45.310,M2,t,r,i,n");
    EXPECT_EQ(movable->m_name, "M2");
    EXPECT_EQ(movable->m_centre, (CPoint{kLon + 100, kLat + 100}));
    // The box shifts by the same distance as the anchor. The icon started at kLon + 5, so it moves
    // 95 to reach kLon + 100, while its latitude moves the full 100.
    EXPECT_EQ(movable->m_position.left, movablePos.left + 95);
    EXPECT_EQ(movable->m_position.bottom, movablePos.bottom + 100);
    EXPECT_EQ(movable->m_text, "");
    EXPECT_EQ(commands_.Published().second, (CPoint{0, 0}));

    Poke(kDdeEdit, std::string(kPoint) + ",s,fixed,36.0.0,140.0.0,S2");
    EXPECT_EQ(stuck->m_name, "S2");
    EXPECT_EQ(stuck->m_centre, (CPoint{kLon, kLat}));
    EXPECT_EQ(stuck->m_position, stuckPos);
}

TEST_F(DdeCommandsTest, ModeSetsTheFlagsOfANewOrExistingGroup)
{
    // The five fields set bits 0 to 4 on top of the fixed 0xE0: 1,0,1,0,1 gives 0xE0 | 0x15 =
    // 0xF5. A nonzero field counts as set, even -3 or 99, and an absent one as 0.
    const struct {
        const char* text;
        const char* group;
        int flags;
    } cases[] = {{"new,1,0,1,0,1", "new", 0xE0 | 0x01 | 0x04 | 0x10},
                 {"new,0,0,0,0,0", "new", 0xE0},
                 {"other,1,2,-3,4,99", "other", 0xFF},
                 {"other", "other", 0xE0}};
    for (const auto& c : cases) {
        Poke(kDdeMode, c.text);
        const int entry = theGroupTable.FindName(c.group);
        ASSERT_GT(entry, 1) << c.text;
        EXPECT_EQ(theGroupTable.GetFlags(entry), c.flags) << c.text;
        // A group made by this command gets level 1, whereas add and delete create theirs with
        // level 4.
        EXPECT_EQ(theGroupTable.GetLevel(entry), 1) << c.text;
    }
    EXPECT_EQ(host_.calls.back(), "views");
}

TEST_F(DdeCommandsTest, SelectClearPointsEndShowsTheMatches)
{
    CIconObj* a = Place(CPoint{kLon, kLat}, "a");
    CIconObj* b = Place(CPoint{1000, 2000}, "b");
    // Has the place of the first icon and the name of the second, so a test on just one of the two
    // would select it.
    Place(CPoint{kLon, kLat}, "b");
    // The tail is the icon just placed; it gives the clear command something to remove.
    theSearchResultList.AddTail(theCustomInfoList.GetTail());
    Poke(kDdeSelect, "Clear");
    EXPECT_TRUE(theSearchResultList.IsEmpty());
    Poke(kDdeSelect, std::string(kPoint) + ",a");
    // Tenths become units by a factor of ten, latitude first: 0.0.200 is y 2000 and 0.0.100 is x
    // 1000, the place of b.
    Poke(kDdeSelect, "0.0.200,0.0.100,b");
    Poke(kDdeSelect, std::string(kPoint) + ",a");
    // Selecting gathers matches silently; the host is told once, at the end command.
    EXPECT_TRUE(host_.calls.empty());
    Poke(kDdeSelect, "END");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"results"}));
    ASSERT_EQ(theSearchResultList.GetCount(), 2);
    EXPECT_EQ(theSearchResultList.List().GetHead(), a);
    EXPECT_EQ(theSearchResultList.List().GetTail(), b);

    // A twice-selected object leaves the result whole when it is deleted.
    Poke(kDdeDelete, std::string(kPoint) + ",a");
    EXPECT_EQ(theSearchResultList.GetCount(), 1);
    EXPECT_FALSE(theSearchResultList.Contains(a));
}

TEST_F(DdeCommandsTest, ScaleTakesLevelsZeroToSeven)
{
    // A level from 0 to 7 is added to command id 32780, so 7 sends 32787 and " 3 " sends 32783.
    // The other three texts are out of range and send nothing.
    for (const char* text : {"0", "7", " 3 ", "8", "-1", "99999999999"})
        Poke(kDdeScale, text);
    EXPECT_EQ(host_.commands, (std::vector<int>{32780, 32787, 32783}));
}

TEST_F(DdeCommandsTest, MoveAndMarkupPlaceTheirMarkersAndShowTheWindow)
{
    Poke(kDdeMove, kPoint);
    EXPECT_EQ(theSearchMarker.m_x, kLon);
    EXPECT_EQ(theSearchMarker.m_y, kLat);
    EXPECT_EQ(theSearchMarker.m_hIcon, MarkerIcon(kIconSearchMarker));
    Poke(kDdeMarkup, "1.0.0,2.0.0");
    // One degree is 360000 units. The longitude is the second field, so x gets two degrees and y
    // one.
    EXPECT_EQ(theMarkupMarker.m_x, 2 * 360000);
    EXPECT_EQ(theMarkupMarker.m_y, 360000);
    EXPECT_EQ(theMarkupMarker.m_hIcon, MarkerIcon(kIconMarkupMarker));
    EXPECT_EQ(host_.centred, (std::vector<CPoint>{CPoint{kLon, kLat}, CPoint{720000, 360000}}));
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"invalidate", "normal", "invalidate", "normal"}));

    host_.view = false;
    host_.calls.clear();
    // Without an active view the marker stays where it was and nothing is centred, but the window
    // is still shown.
    Poke(kDdeMove, "3.0.0,3.0.0");
    EXPECT_EQ(theSearchMarker.m_x, kLon);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"normal"}));
}

TEST_F(DdeCommandsTest, SearchResultsMoveTheSearchMarkerWithTheirLabel)
{
    // Unlike the other commands, this text holds raw map units with x first. A label is taken
    // after a colon and a blank, less its first character. That character may be two bytes long,
    // as the Japanese case shows: three characters go in and two come out.
    const struct {
        std::string text;
        CPoint point;
        std::string label;
    } cases[] = {{"100:200: #Tokyo", CPoint{100, 200}, "Tokyo"},
                 {"100:200:nolabel", CPoint{100, 200}, ""},
                 {"-5:7 x", CPoint{-5, 7}, ""},
                 {"1:2: " + Utf8ToCp932("東京駅"), CPoint{1, 2}, Utf8ToCp932("京駅")},
                 {"", CPoint{0, 0}, ""}};
    for (const auto& c : cases) {
        Poke(kDdeSearchResult, c.text);
        EXPECT_EQ((CPoint{theSearchMarker.m_x, theSearchMarker.m_y}), c.point) << c.text;
        EXPECT_EQ(theSearchMarker.m_label, c.label) << c.text;
    }
    host_.view = false;
    Poke(kDdeSearchResult, "9:9: zz");
    // The last case above left the marker at 0, and without a view the new point 9 is ignored.
    EXPECT_EQ(theSearchMarker.m_x, 0);
}

TEST_F(DdeCommandsTest, RunMacroSetsThePendingCommandAndOtherCodesDoNothing)
{
    // Blanks and quotes are stripped, and the text after the comma is not part of the command.
    Poke(kDdeRunMacro, " \"[Macro1]\" ,rest");
    EXPECT_EQ(commands_.PendingCommand(), "[Macro1]");
    // Codes with no command of their own. The text would be a valid add, so a code falling through
    // to another command would show up in the list or the calls.
    for (int code : {int{kDdeDriverText}, int{kDdeOtherItem}, 5, -1})
        Poke(code, "35.0.0,139.0.0,a,b");
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
    EXPECT_TRUE(host_.calls.empty());
    Poke(kDdeExit, "");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"close"}));
}

TEST_F(DdeCommandsTest, CommandsOnAnObjectASheetEditsWaitForTheDialogInOrder)
{
    CIconObj* edited = Place(CPoint{kLon, kLat}, "a");
    host_.modal = true;
    host_.editing.insert(edited);

    // A dialog alone does not hold back an add. Commands begin to wait once one touches an object
    // that a sheet is editing.
    Poke(kDdeAdd, "1.0.0,1.0.0,free");  // nothing waits yet
    EXPECT_EQ(theCustomInfoList.GetCount(), 2);
    Poke(kDdeDelete, std::string(kPoint) + ",a");
    // Run ahead of the waiting delete, this add would be refused as a duplicate, and the delete
    // would then leave the place empty. It has to queue behind it.
    Poke(kDdeAdd, std::string(kPoint) + ",a");  // behind the waiting delete
    Poke(kDdeExit, "");
    EXPECT_TRUE(commands_.HasDeferred());
    EXPECT_EQ(theCustomInfoList.GetCount(), 2);
    EXPECT_TRUE(theCustomInfoList.Find(edited));

    commands_.RunDeferred();  // still modal
    EXPECT_TRUE(theCustomInfoList.Find(edited));

    // The queue runs in order up to the first command that still has to wait. The delete and the
    // add go through, while exit is held back until no dialog is active.
    host_.editing.clear();
    commands_.RunDeferred();  // the sheet is gone, a dialog still runs: exit waits
    EXPECT_FALSE(theCustomInfoList.Find(edited));
    // This is the new icon made by the queued add; the edited one was found to be gone just above.
    EXPECT_EQ(CountAt(CPoint{kLon, kLat}, "a"), 1);
    EXPECT_TRUE(commands_.HasDeferred());
    EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "close"), 0);

    host_.modal = false;
    commands_.RunDeferred();
    EXPECT_FALSE(commands_.HasDeferred());
    EXPECT_EQ(host_.calls.back(), "close");
}

TEST_F(DdeCommandsTest, DeleteAllWaitsWhenASheetEditsOneOfTheGroup)
{
    const int entry = theGroupTable.AddGroup("g", 4, 0xFF);
    CIconObj* edited = Place(CPoint{kLon, kLat}, "a", entry - 1);
    host_.modal = true;
    host_.editing.insert(edited);
    // The edit waits as well, since its target is the edited icon. It renames and moves the icon
    // within the group, so the deletion queued behind it still finds it there.
    Poke(kDdeEdit, std::string(kPoint) + ",a,g,1.0.0,1.0.0,b");
    Poke(kDdeDelete, "all,g");
    EXPECT_EQ(edited->m_name, "a");
    host_.modal = false;
    host_.editing.clear();
    commands_.RunDeferred();
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
}

TEST_F(DdeCommandsTest, KeepThenMoveSendsOneActionAndTheOldPositionOnce)
{
    const CPoint now{kLon, kLat};
    const CPoint old{kLon - 100, kLat - 200};
    const std::string title = "t";
    // KEEP publishes the place, the text and the old position but sends nothing. The MOVE that
    // follows sends the one action and passes nulls, which leave the published values as KEEP set
    // them.
    EXPECT_TRUE(commands_.NotifyAccessAction("KEEP", &now, &title, &old));
    EXPECT_TRUE(host_.executes.empty());
    EXPECT_TRUE(commands_.NotifyAccessAction("MOVE", nullptr, nullptr, nullptr));
    EXPECT_EQ(host_.executes, (std::vector<std::string>{"PlennaAction"}));
    std::string answer;
    const struct {
        const char* item;
        std::string answer;
    } reads[] = {{"緯度", "35.23.200"}, {"経度", "139.45.300"}, {"緯度２", FormatDdeCoord(old.y)},
                 {"経度２", FormatDdeCoord(old.x)}, {"テキスト", "t"}, {"action", "MOVE"}};
    for (const auto& r : reads) {
        ASSERT_TRUE(commands_.Request(Utf8ToCp932(r.item), &answer));
        EXPECT_EQ(answer, r.answer) << r.item;
    }
    // Another MOVE, with no KEEP before it, reports false and reaches the host with nothing.
    EXPECT_FALSE(commands_.NotifyAccessAction("MOVE", nullptr, nullptr, nullptr));
    EXPECT_EQ(host_.executes.size(), 1u);

    // A second KEEP while the old position waits keeps the first old one.
    EXPECT_TRUE(commands_.NotifyAccessAction("KEEP", &now, &title, &old));
    const CPoint other{5, 5};
    EXPECT_TRUE(commands_.NotifyAccessAction("KEEP", &now, &title, &other));
    // The object began at the first old position, so a later KEEP must not replace it before it
    // has been read.
    EXPECT_EQ(commands_.Published().second, old);

    host_.reachable = false;
    const CPoint at{1, 2};
    // The send fails, yet the new values are published all the same. A null title clears the text
    // instead of leaving the old one.
    EXPECT_FALSE(commands_.NotifyAccessAction("ADD", &at, nullptr, nullptr));
    EXPECT_EQ(commands_.Published().position, at);
    EXPECT_EQ(commands_.Published().text, "");
    EXPECT_EQ(commands_.Published().action, "ADD");
}

TEST_F(DdeCommandsTest, ThePendingCommandIsSentOnceAndKeptWhenTheDatabaseIsAway)
{
    // With no command pending the result is false, and the host is not called at all.
    EXPECT_FALSE(commands_.SendAccessCommand(CPoint{1, 1}));
    EXPECT_TRUE(host_.executes.empty());
    Poke(kDdeRunMacro, "[Open]");
    commands_.Published().text = "old";
    host_.reachable = false;
    // The failed send leaves the command pending, so the next click can deliver it. Success clears
    // it, which is why the last call in this test returns false again.
    EXPECT_FALSE(commands_.SendAccessCommand(CPoint{3, 4}));
    EXPECT_EQ(commands_.PendingCommand(), "[Open]");
    host_.reachable = true;
    EXPECT_TRUE(commands_.SendAccessCommand(CPoint{5, 6}));
    // Two entries, because the host logs the failed attempt as well as the one that got through.
    EXPECT_EQ(host_.executes, (std::vector<std::string>{"[Open]", "[Open]"}));
    EXPECT_EQ(commands_.PendingCommand(), "");
    EXPECT_EQ(commands_.Published().position, (CPoint{5, 6}));
    EXPECT_EQ(commands_.Published().text, "");
    EXPECT_FALSE(commands_.SendAccessCommand(CPoint{5, 6}));
}

}  // namespace
