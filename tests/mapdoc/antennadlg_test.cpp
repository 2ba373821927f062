// The station dialog and the assessment sheet, offscreen: what they read
// from the icons, the list they score, the temporary line, the report
// they print and what they write back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "mapdoc/antennadlg.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/printlayout.h"
#include "mapdoc/tables/group.h"
#include "platform/base/postcall.h"
#include "platform/framework/propertysheet.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/maphost.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// Icons, tables and message texts hold CP932, while the literals here are UTF-8. Text read from Qt
// widgets is compared with plain literals and does not pass through this.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

// Runs the user's part inside the next modal dialog of type T.
template <typename T>
void InModal(std::function<void(T&)> user, bool* ran, int tries = 1000)
{
    // The queued call may run before the dialog is up or while another is on top. It then queues
    // itself again with one try less, 1001 looks in all by default, and reports a failure when
    // they run out. Only the pointer ran is kept, so its target must outlive the call. It is set
    // before user runs: it tells that the dialog came, not that the user's part reached its end.
    PostCall([user, ran, tries] {
        auto* dlg = dynamic_cast<T*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!dlg) {
            if (tries > 0)
                InModal<T>(user, ran, tries - 1);
            else
                ADD_FAILURE() << "no dialog came";
            return;
        }
        *ran = true;
        user(*dlg);
    });
}

void Type(CDialog& d, unsigned id, const char* utf8)
{
    // Writes to the Qt edit directly, so UTF-8 is taken as it is. A failed assertion leaves only
    // this helper; the caller goes on.
    auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromUtf8(utf8));
}

class AntennaSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = host.Open(host.CopySampleMap());
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        host.frame->SetActiveView(view);
        // Groups, icon list and records are globals shared by the tests, so they are put into a
        // known state here and again in TearDown.
        theGroupTable.SetDefaults();
        // AddGroup's result is one higher than the group index an icon stores, hence the "- 1"
        // wherever an icon is made.
        stationGroup = theGroupTable.AddGroup(U("!送信所"), 1, CGroup::kAll);
        pointGroup = theGroupTable.AddGroup(U("!設置評価点"), 1, CGroup::kAll);
        theCustomInfoList.RemoveAll();
        theCustomInfoModified = false;
        theStationRecords.clear();
        thePrintReportLines.clear();
        // 6000 is one arc minute, so this station stands 3' north of the point and the other 6'.
        // Both share the point's longitude and so lie due north. The near one has two records, the
        // far one a single record.
        near = Station(U("近局"), 6000 * 3, "NHK:1:500.0:1000.0:0:0\r\nETV:2:500.0:1000.0:0:0\r\n");
        far = Station(U("遠局"), 6000 * 6, "FM:3:500.0:1000.0:0:0\r\n");
        point = Icon(kPointX, kPointY, pointGroup - 1);
        point->m_name = U("屋上");
        // Five settings separated by colons, all at zero; the first test shows direction coming
        // first and environment third.
        point->m_text = "0:0:0:0:0";
    }
    void TearDown() override
    {
        // The list holds bare pointers to icons that this fixture owns, so it must be emptied
        // before the icons member is destroyed.
        theCustomInfoList.RemoveAll();
        theGroupTable.SetDefaults();
        theStationRecords.clear();
        thePrintReportLines.clear();
        theCustomInfoModified = false;
    }
    // 139°30' E in hundredths of an arc second; the line below is 35°30' N.
    static constexpr int kPointX = 139 * 360000 + 180000;
    static constexpr int kPointY = 35 * 360000 + 180000;

    CIconObj* Icon(int x, int y, int group)
    {
        auto icon = std::make_unique<CIconObj>(CRect{x, y, x, y});
        icon->m_group = group;
        CIconObj* raw = icon.get();
        theCustomInfoList.AddTail(raw);
        icons.push_back(std::move(icon));
        return raw;
    }
    CIconObj* Station(const std::string& name, int north, const std::string& note)
    {
        CIconObj* s = Icon(kPointX, kPointY + north, stationGroup - 1);
        s->m_name = name;
        s->m_note = note;
        return s;
    }

    Host host;
    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
    int stationGroup = 0, pointGroup = 0;
    // Owns the icons. The three pointers below only refer to them, and stay valid when a test
    // takes an icon out of the global list.
    std::vector<std::unique_ptr<CIconObj>> icons;
    CIconObj* near = nullptr;
    CIconObj* far = nullptr;
    CIconObj* point = nullptr;
};

TEST_F(AntennaSheet, ScoresTheStationsDrawsTheLineAndWritesBackOnOk)
{
    bool ran = false;
    InModal<CSettingSheet>(
        [&](CSettingSheet& sheet) {
            CSettingPage1& p1 = sheet.m_page1;
            auto* list = p1.Control<QListWidget>(CSettingPage1::IDC_STATIONS);
            ASSERT_EQ(list->count(), 2);
            EXPECT_NE(list->item(0)->text().toStdString().find("近局"), std::string::npos);
            EXPECT_EQ(theStationRecords, near->m_note) << "the best station's records";
            EXPECT_EQ(p1.Control<QComboBox>(CSettingPage1::IDC_ADJACENCY)->itemText(4).toStdString(),
                      "２階以上高い隣接屋根");
            // The first line red, the second blue; one line at a time.
            list->setCurrentRow(0);
            p1.OnSelchangeStationList();
            ASSERT_NE(p1.m_pLine, nullptr);
            // Colours keep red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
            EXPECT_EQ(p1.m_pLine->m_lineColor, 0x0000FFu);
            list->setCurrentRow(1);
            p1.OnSelchangeStationList();
            EXPECT_EQ(p1.m_pLine->m_lineColor, 0xFF0000u);
            EXPECT_EQ(p1.m_pLine->m_lineWidth, 3);
            // Three icons and one line: choosing the second station replaced the first line and
            // did not add another.
            EXPECT_EQ(theCustomInfoList.GetCount(), 4);
            // Settings that leave one station only.
            Type(p1, CSettingPage1::IDC_DIRECTION, "180");
            p1.Control<QComboBox>(CSettingPage1::IDC_ENVIRONMENT)->setCurrentIndex(1);
            // Filling in the fields is not relied on to rescore the list; this call does it. Both
            // stations lie due north while the direction is now 180.
            p1.Evaluate();
            EXPECT_EQ(list->count(), 1);
            // Page 2 takes the systems of the best station.
            sheet.SetActivePage(1);
            // Ids step by ten per row and by one per field: +10 is the first field of row 1, and
            // +2 below is the third field of row 0. ETV is in the near station's second record, so
            // that is the station left.
            auto* system = sheet.m_page2.Control<QLineEdit>(CSettingPage2::IDC_ROW0 + 10);
            ASSERT_NE(system, nullptr);
            EXPECT_EQ(system->text().toStdString(), "ETV");
            Type(sheet.m_page2, CSettingPage2::IDC_ROW0 + 2, "55.5");
            sheet.SetActivePage(0);
            Type(p1, CSettingPage1::IDC_NAME, "屋上東");
            EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
        },
        &ran);
    EXPECT_TRUE(EditAssessmentPoint(point));
    EXPECT_TRUE(ran);
    EXPECT_EQ(point->m_name, U("屋上東"));
    EXPECT_EQ(point->m_text, "180:0:1:0:0");
    // Values are padded to five characters: the typed 55.5 gives " 55.5" and the untouched one "
    // 0.0". The two rows take 26 characters, and the last four begin an empty third row, so unused
    // rows are written too.
    EXPECT_EQ(point->m_note.substr(0, 30), "NHK:1: 55.5\r\nETV:2:  0.0\r\n::  ");
    EXPECT_TRUE(theCustomInfoModified);
    EXPECT_EQ(theCustomInfoList.GetCount(), 4) << "OK keeps the line";
}

TEST_F(AntennaSheet, CancelDropsTheLineAndALockedGroupKeepsItsValues)
{
    bool ran = false;
    InModal<CSettingSheet>(
        [&](CSettingSheet& sheet) {
            auto* list = sheet.m_page1.Control<QListWidget>(CSettingPage1::IDC_STATIONS);
            list->setCurrentRow(0);
            sheet.m_page1.OnSelchangeStationList();
            EXPECT_EQ(theCustomInfoList.GetCount(), 4);
            sheet.PressButton(PSBTN_CANCEL);
        },
        &ran);
    EXPECT_FALSE(EditAssessmentPoint(point));
    // Only the three icons remain: Cancel took the temporary line away.
    EXPECT_EQ(theCustomInfoList.GetCount(), 3);

    // Clears the edit bit alone; the group's other permissions stay.
    theGroupTable.SetFlagsByName(U("!設置評価点"), CGroup::kAll & ~CGroup::kEdit);
    // Reset so that the last check speaks for the locked edit alone.
    theCustomInfoModified = false;
    InModal<CSettingSheet>(
        [&](CSettingSheet& sheet) {
            Type(sheet.m_page1, CSettingPage1::IDC_NAME, "別名");
            sheet.PressButton(PSBTN_OK);
        },
        &ran);
    // OK was pressed and the result is still false: it tells whether values were stored, not which
    // button closed the sheet.
    EXPECT_FALSE(EditAssessmentPoint(point));
    EXPECT_EQ(point->m_name, U("屋上"));
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text,
              U("この情報は編集が許可されていないｸﾞﾙｰﾌﾟに属している為\r\n編集結果は保存されません。"));
    EXPECT_FALSE(theCustomInfoModified);
}

TEST_F(AntennaSheet, AStationOrDocumentGoneDuringTheSheetDrawsNoLine)
{
    bool ran = false;
    InModal<CSettingSheet>(
        [&](CSettingSheet& sheet) {
            CSettingPage1& p1 = sheet.m_page1;
            auto* list = p1.Control<QListWidget>(CSettingPage1::IDC_STATIONS);
            ASSERT_EQ(list->count(), 2);
            // The icon leaves the list but is still owned by the fixture, and its row stays in the
            // dialog. Choosing that row must find the station missing and draw nothing.
            theCustomInfoList.RemoveObject(near);  // deleted by something the loop ran
            list->setCurrentRow(0);
            p1.OnSelchangeStationList();
            EXPECT_EQ(p1.m_pLine, nullptr);
            list->setCurrentRow(1);
            p1.OnSelchangeStationList();
            ASSERT_NE(p1.m_pLine, nullptr);
            // Two icons are left, plus the new line.
            EXPECT_EQ(theCustomInfoList.GetCount(), 3);
            host.app.CloseAllDocuments(false);
            // Runs what the closing posted while the sheet is still open, so that the page is
            // asked about its document only after that work is done.
            RunPostedCalls();
            EXPECT_EQ(p1.Document(), nullptr);
            p1.OnSelchangeStationList();
            EXPECT_EQ(p1.m_pLine, nullptr) << "the old line goes";
            EXPECT_EQ(theCustomInfoList.GetCount(), 2);
            sheet.PressButton(PSBTN_CANCEL);
        },
        &ran);
    EditAssessmentPoint(point);
    EXPECT_TRUE(ran);
}

TEST_F(AntennaSheet, ReportIsPrintedInsteadOfTheMap)
{
    bool ran = false;
    InModal<CSettingSheet>(
        [&](CSettingSheet& sheet) {
            sheet.m_page1.OnPrintReport();
            sheet.PressButton(PSBTN_CANCEL);
        },
        &ran);
    EditAssessmentPoint(point);
    ASSERT_EQ(host.ui.prints.size(), 1u);
    // The global lines are gone once the report is printed, so the content is checked on the copy
    // kept by the probe view.
    EXPECT_TRUE(thePrintReportLines.empty());
    EXPECT_EQ(view->m_printJobLines.size(), 19u) << "two stations, no measured row";
    EXPECT_EQ(view->m_printJobLines[3], U("ポイント名称: 屋上"));
    // The point's settings are all zero, so this line shows the first adjacency choice.
    EXPECT_EQ(view->m_printJobLines[5], U("　　隣接条件: 直視可能"));
}

TEST_F(AntennaSheet, StationDialogRefusesColonsAndWritesTheRecords)
{
    bool ran = false;
    InModal<CStationDlg>(
        [&](CStationDlg& dlg) {
            EXPECT_EQ(dlg.Control<QLineEdit>(CStationDlg::IDC_ROW0 + 10)->text().toStdString(), "ETV");
            // First field of row 4, which was empty. The colon separates the fields of a record,
            // so one inside a name would shift those behind it.
            Type(dlg, CStationDlg::IDC_ROW0 + 40, "A:B");
            dlg.Control<QCheckBox>(CStationDlg::IDC_ROW0 + 44)->setChecked(true);
            dlg.OnOK();
            EXPECT_TRUE(dlg.IsModalRunning()) << "refused";
            Type(dlg, CStationDlg::IDC_ROW0 + 40, "AB");
            Type(dlg, CStationDlg::IDC_ROW0 + 42, "12.5");
            Type(dlg, CStationDlg::IDC_NAME, "新局");
            dlg.OnOK();
        },
        &ran);
    EXPECT_TRUE(EditStation(near));
    EXPECT_TRUE(ran);
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(near->m_name, U("新局"));
    // The new record is found at index 4 although rows 2 and 3 are blank, so blank rows must keep
    // their place in the note.
    const StationRecords r = ReadStationNote(near->m_note);
    EXPECT_EQ(r[4].system, "AB");
    EXPECT_TRUE(r[4].polarised);
    // 12.5 is written with five decimals, and the second field, left blank, stays empty between
    // its colons.
    EXPECT_NE(near->m_note.find("AB::12.50000:0.00000:5:0\r\n"), std::string::npos);
    EXPECT_EQ(r[1].system, "ETV");
}

TEST_F(AntennaSheet, WeatherPageLooksThePointUpInTheShippedMaps)
{
    struct Place {
        const char* name;
        double lon, lat;
        const char* snow;
        const char* cold;
    } places[] = {
        {"Sapporo", 141.35, 43.06, "多雪地域(年間平均積雪量 100cm以上)", "寒冷地域"},
        {"Tokyo", 139.70, 35.70, "一般地域(年間平均積雪量 0～30cm)", "一般地域"},
    };
    // Without the maps: unknown.
    bool ran = false;
    std::string snow, cold;
    // Shared by the three openings below. It leaves through Cancel, so looking does not change the
    // point.
    auto look = [&](CSettingSheet& sheet) {
        sheet.SetActivePage(2);
        snow = sheet.m_page3.Control<QLineEdit>(CSettingPage3::IDC_SNOW)->text().toStdString();
        cold = sheet.m_page3.Control<QLineEdit>(CSettingPage3::IDC_COLD)->text().toStdString();
        sheet.PressButton(PSBTN_CANCEL);
    };
    InModal<CSettingSheet>(look, &ran);
    EditAssessmentPoint(point);
    EXPECT_EQ(snow, "積雪情報は不明です。");
    EXPECT_EQ(cold, "寒冷地情報は不明です。");

    // The maps arrive after a first lookup that failed. That failure must not be remembered, or
    // the places below would stay unknown.
    fs::create_directories(host.programDir + "/map");
    for (const char* name : {"積雪情報.rxf", "積雪情報.bmp", "寒冷情報.rxf", "寒冷情報.bmp"})
        fs::copy_file(SourceRoot() + "/data/program/map/" + name, host.programDir + "/map/" + name);
    for (const Place& p : places) {
        // Degrees times 360000 give map units: 141.35 comes to about 50886000. The cast drops the
        // fraction, at most one hundredth of an arc second.
        point->m_centre = {int(p.lon * 360000), int(p.lat * 360000)};
        InModal<CSettingSheet>(look, &ran);
        EditAssessmentPoint(point);
        EXPECT_EQ(snow, p.snow) << p.name;
        EXPECT_EQ(cold, p.cold) << p.name;
    }
    // The sample map and the snow and cold maps. The second place must reuse the open maps;
    // opening them again would make five.
    EXPECT_EQ(host.app.Documents().size(), 3u) << "the two maps stay open";
}

}  // namespace
