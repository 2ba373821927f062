// The moving-object dialog on a list of the test's own, its changes told
// to a recording frame.
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/movingobjectdialog.h"

namespace {

// Writes each call with its arguments as a line of text into one list, so that a test compares
// both the calls and their order. Repaints are only counted, which keeps them out of those
// comparisons.
class RecordingDialogHost : public CMovingObjectDialogHost {
public:
    void FillMovingObjectList() override { calls.push_back("fill"); }
    void SendToGpsDriver(int operation, int32_t id) override
    {
        calls.push_back("send " + std::to_string(operation) + " " + std::to_string(id));
    }
    void SelectMovingObject(int index) override { calls.push_back("select " + std::to_string(index)); }
    bool CenterActiveView(int32_t x, int32_t y) override
    {
        calls.push_back("center " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    void UpdateAllDocumentViews() override { ++repaints; }
    std::vector<std::string> calls;
    int repaints = 0;
};

// Gives the dialog three objects: the default object at index 0 without a phone or points, A with
// three track points and B with none.
class MovingObjectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Add(CP932("ﾃﾞﾌｫﾙﾄ移動体"), "", 0);
        Add("A", "0311", 3);
        Add("B", "0322", 0);
    }
    CMarker& Add(const std::string& name, const std::string& phone, int points)
    {
        list.push_back(std::make_unique<CMarker>());
        CMarker& m = *list.back();
        // The size is taken after the object was added, so the ids are 10, 20 and 30. "send 3 20"
        // in an expected list therefore concerns A.
        m.m_id = static_cast<int32_t>(list.size() * 10);
        m.m_name = name;
        m.m_phone = phone;
        // A's points lie at x 100, 101 and 102, a minute apart. They differ on purpose: point 0
        // has no reception time, point 1 alone has a valid fix and status 3, and the others have
        // status 2.
        for (int i = 0; i < points; ++i) {
            m.m_x = 100 + i;
            m.m_y = 200;
            m.m_fixTime = MakeTime32(2024, 6, 1, 9, i, 5);
            m.m_recvTime = i == 0 ? 0 : MakeTime32(2024, 6, 1, 9, i, 6);
            m.m_flags = static_cast<uint16_t>(i == 1 ? kMarkerFixValid | 3 : 2);
            m.AddCurrentAsDot();
        }
        return m;
    }
    void Open(int mode, int index)
    {
        // The mode, the list and the index are set before Create, so the dialog has them when it
        // fills its controls.
        dlg.m_mode = mode;
        dlg.m_pList = &list;
        dlg.m_index = index;
        ASSERT_TRUE(dlg.Create());
    }
    bool Enabled(unsigned id) const { return dlg.GetDlgItem(id)->isEnabled(); }
    // Asks isHidden because isVisible would also be false for each control while the dialog itself
    // is not on the screen.
    bool Shown(unsigned id) const { return !dlg.GetDlgItem(id)->isHidden(); }
    void TearDown() override { dlg.DestroyWindow(); }

    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    // The list and the host stand before the dialog because it points to both. Members are
    // destroyed in reverse order, so the dialog goes first.
    CMarkerArray list;
    RecordingDialogHost host;
    CMovingObjectDialog dlg{nullptr, host};
};

using D = CMovingObjectDialog;

TEST_F(MovingObjectDialogTest, NamesAreCutAtACharacterBoundaryAndMayNotHoldSeparators)
{
    EXPECT_EQ(D::CutName(std::string(60, 'a')), std::string(50, 'a'));
    // The limit is 50 bytes. The two-byte character would take offsets 49 and 50, so it is dropped
    // whole and 49 bytes remain.
    EXPECT_EQ(D::CutName(std::string(49, 'a') + CP932("車")), std::string(49, 'a'));
    // "＝" is 0x81 0x81: its trail byte at offset 49 looks like a lead byte.
    std::string equals;
    // Twenty-five characters of two bytes make exactly 50, so only the x after them is cut off.
    for (int i = 0; i < 25; ++i)
        equals += CP932("＝");
    EXPECT_EQ(D::CutName(equals + "x"), equals) << "50 bytes of whole characters";
    EXPECT_TRUE(D::AcceptableField(CP932("車両1")));
    EXPECT_FALSE(D::AcceptableField("a,b"));
    EXPECT_FALSE(D::AcceptableField("a/b"));
}

TEST_F(MovingObjectDialogTest, AddingAppendsTellsTheDriverAndNeedsAPhone)
{
    // In add mode the index is one past the last object. The position "4/3" reads as the fourth
    // entry being made while three exist.
    Open(D::kAdd, 3);
    EXPECT_FALSE(Shown(D::IDC_DELETE));
    EXPECT_FALSE(Shown(D::IDC_EXT_INFO));
    EXPECT_FALSE(Enabled(D::IDC_PREV));
    EXPECT_FALSE(Enabled(D::IDC_NEXT));
    EXPECT_FALSE(Shown(D::IDC_JUMP));
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_POSITION), "4/3");
    dlg.SetDlgItemText(D::IDC_NAME, "C");
    dlg.OnAdd();
    EXPECT_EQ(list.size(), 3u) << "no phone: a beep, nothing added";
    dlg.SetDlgItemText(D::IDC_PHONE, "0333");
    dlg.OnAdd();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3]->m_name, "C");
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_NAME), "");
    // After adding, the fields are emptied for another entry: the fifth, with four in the list.
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_POSITION), "5/4");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"fill", "send 1 " + std::to_string(list[3]->m_id)}));
    // Only a phone: it is the name as well.
    dlg.SetDlgItemText(D::IDC_PHONE, "0344");
    dlg.OnAdd();
    EXPECT_EQ(list[4]->m_name, "0344");
    // A separator would split the driver's fields: refused, and the dialog stays.
    dlg.SetDlgItemText(D::IDC_NAME, "a,b");
    dlg.SetDlgItemText(D::IDC_PHONE, "0355");
    dlg.OnExit();
    EXPECT_EQ(list.size(), 5u);
    // The only message comes from the refused separator. The missing phone earlier raised none.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_NAME), "a,b") << "the entry is kept for the user to mend";
}

TEST_F(MovingObjectDialogTest, LiveListModeEditsUnitsButNeverTheDefaultObject)
{
    Open(D::kLiveList, 0);
    EXPECT_FALSE(Shown(D::IDC_ADD));
    EXPECT_FALSE(Enabled(D::IDC_NAME));
    EXPECT_FALSE(Enabled(D::IDC_DELETE));
    EXPECT_FALSE(Enabled(D::IDC_EXT_INFO));
    dlg.OnNext();
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_POSITION), "2/3");
    EXPECT_TRUE(Enabled(D::IDC_NAME));
    EXPECT_TRUE(Enabled(D::IDC_EXT_INFO));
    // Points are numbered from 0, so 2 is the last of three.
    EXPECT_EQ(dlg.GetDlgItemInt(D::IDC_POINT), 2) << "the last point";
    EXPECT_EQ(dlg.GetDlgItemInt(D::IDC_POINT_COUNT), 3);
    dlg.SetDlgItemText(D::IDC_NAME, "A2");
    dlg.OnExtInfo();
    dlg.OnPrev();
    EXPECT_EQ(list[1]->m_name, "A2");
    EXPECT_EQ(dlg.m_index, 0);
    // Opening reports no selection; the first entry comes from OnNext. The changed name is told to
    // the driver, as operation 2 for id 20, before the next object is selected.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"select 1", "send 3 20", "fill", "send 2 20", "select 0"}));
    dlg.OnPrev();
    EXPECT_EQ(dlg.m_index, 2) << "wraps to the last object";
    dlg.OnNext();
    EXPECT_EQ(dlg.m_index, 0);
    EXPECT_FALSE(Enabled(D::IDC_NAME));
}

TEST_F(MovingObjectDialogTest, DeletingAsksAndShowsTheOneBefore)
{
    Open(D::kLiveList, 2);
    ui.AnswerMessageBox(IDNO);
    dlg.OnDelete();
    EXPECT_EQ(list.size(), 3u);
    ui.AnswerMessageBox(IDYES);
    dlg.OnDelete();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(ui.messages.back().text, CP932("この移動体情報を削除してよろしいですか?"));
    EXPECT_EQ(dlg.m_index, 1);
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_NAME), "A");
    // Answering no left no trace at the host. After yes, the driver hears of id 30, the list is
    // filled again, and the object before the deleted one is selected.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"send 0 30", "fill", "select 1"}));
}

TEST_F(MovingObjectDialogTest, TrackPointsShowTheirTimesAndTheSpinWraps)
{
    Open(D::kLiveList, 1);
    // The dialog opens on the last point, number 2, hence minute 02. Reception is one second after
    // the fix.
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_FIX_TIME), "2024/06/01 09:02:05.");
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_RECV_TIME), "2024/06/01 09:02:06");
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_FIX_STATE), CP932("ﾛｽﾄ"));
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_STATUS), "2");
    EXPECT_TRUE(list[1]->GetDot(2)->m_flags & kDotHighlighted);
    dlg.OnDeltaposTrackSpin(-1);
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_FIX_STATE), CP932("正常"));
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_STATUS), "3");
    // The highlight moves with the point shown: point 2 loses its mark when the spin goes to point
    // 1.
    EXPECT_FALSE(list[1]->GetDot(2)->m_flags & kDotHighlighted);
    dlg.OnDeltaposTrackSpin(-1);
    // Point 0 was stored with the reception time 0, which is shown as text and not as a date.
    EXPECT_EQ(dlg.GetDlgItemText(D::IDC_RECV_TIME), CP932("時刻情報は有りません"));
    host.calls.clear();
    dlg.OnDeltaposTrackSpin(-1);
    EXPECT_EQ(dlg.m_nPoint, 2) << "below 0 to the last point";
    // The spin also centres the map on the point: x is 100 + 2.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"center 102,200"}));
    dlg.OnDeltaposTrackSpin(1);
    EXPECT_EQ(dlg.m_nPoint, 0);

    // The hourly work restarted the track meanwhile: the point number follows it.
    dlg.OnDeltaposTrackSpin(1);
    dlg.OnDeltaposTrackSpin(1);
    list[1]->RemoveAllDots();
    list[1]->AddCurrentAsDot();
    dlg.OnDeltaposTrackSpin(1);
    // The dialog stood at point 2 when the track shrank to a single point. The next spin brings
    // the number back into range, to 0.
    EXPECT_EQ(dlg.m_nPoint, 0);
    EXPECT_EQ(dlg.GetDlgItemInt(D::IDC_POINT_COUNT), 1);
    // Point 1 does not exist any more, so point 0 is shown.
    dlg.ShowTrackPoint(1);
    EXPECT_EQ(dlg.GetDlgItemInt(D::IDC_POINT), 0);
}

TEST_F(MovingObjectDialogTest, LogListModeChangesNothingAtTheDriver)
{
    Open(D::kLogList, 1);
    EXPECT_FALSE(Enabled(D::IDC_NAME));
    EXPECT_FALSE(Enabled(D::IDC_PHONE));
    EXPECT_FALSE(Enabled(D::IDC_DELETE));
    // The text is set by the program although the user cannot type there. Leaving must still not
    // store it in the object.
    dlg.SetDlgItemText(D::IDC_NAME, "changed");
    dlg.OnExit();
    EXPECT_EQ(list[1]->m_name, "A");
    // With the start position 0, rfind matches only at the beginning, so the result is 0 exactly
    // when the line starts with "send".
    for (const std::string& call : host.calls)
        EXPECT_NE(call.rfind("send", 0), 0u) << call;
    EXPECT_EQ(dlg.m_index, 2) << "exit moves on to the next object";
    EXPECT_GT(host.repaints, 0);
}

}  // namespace
