#pragma once
#include <array>
#include <string>

#include "mapdoc/antennarecords.h"
#include "platform/base/geometry.h"
#include "platform/framework/dialog.h"
#include "platform/framework/lifeline.h"
#include "platform/framework/propertypage.h"
#include "platform/framework/propertysheet.h"

class CDrawRect;
class CIconObj;
class CPlennaProDoc;

// The note of the best-scoring station of the last evaluation (CP932).
extern std::string theStationRecords;

// "送信所情報": a station's name and its eight broadcast systems.
class CStationDlg : public CDialog {
public:
    enum { IDD = 293, IDC_NAME = 1300, IDC_ROW0 = 1310 };  // row r, column c: IDC_ROW0 + r * 10 + c
    explicit CStationDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_name;
    StationRecords m_records;

protected:
    void CreateControls() override;
};

class CSettingPage2;

// "設置評価": the point's settings and the scored station list.
class CSettingPage1 : public CPropertyPage {
public:
    enum {
        IDD = 294,
        IDC_NAME = 1400,
        IDC_DIRECTION = 1401,
        IDC_ADJACENCY = 1402,
        IDC_ENVIRONMENT = 1403,
        IDC_BEST = 1404,
        IDC_IGNORE_HEIGHT = 1405,
        IDC_EVALUATE = 1406,
        IDC_PRINT = 1407,
        IDC_STATIONS = 1408,
    };
    CSettingPage1();
    ~CSettingPage1() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnReset() override;  // Cancel: the temporary line goes
    bool OnApply() override;

    void Evaluate();
    void OnPrintReport();
    void OnSelchangeStationList();
    void OnDblclkStationList();

    // The document the temporary line goes through; the sheet's caller sets
    // it with SetDocument, which watches it: a document closed meanwhile is none.
    void SetDocument(CPlennaProDoc* doc);
    CPlennaProDoc* Document() const;
    CPoint m_point;
    int m_direction = 0;
    bool m_best = false;
    bool m_ignoreHeight = false;
    std::string m_name;
    int m_adjacency = 0;
    int m_environment = 0;
    CDrawRect* m_pLine = nullptr;
    CSettingPage2* m_pPage2 = nullptr;
    std::vector<EvaluatedLine> m_lines;  // what the list shows

protected:
    void CreateControls() override;

private:
    void DropLine();

    CPlennaProDoc* m_pDocument = nullptr;
    Lifeline::Watch m_documentAlive;
};

// "実測値記入/その他": measured levels.
class CSettingPage2 : public CPropertyPage {
public:
    enum { IDD = 295, IDC_ROW0 = 1500 };  // row r, column c: IDC_ROW0 + r * 10 + c
    CSettingPage2();
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;

    MeasuredRows m_rows;

protected:
    void CreateControls() override;

private:
    void TakeStationRecords();
};

// "気象情報": the snow and cold areas of the point.
class CSettingPage3 : public CPropertyPage {
public:
    enum { IDD = 296, IDC_SNOW = 1600, IDC_COLD = 1601, IDC_WIND = 1602 };
    CSettingPage3();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnStrongWind();

    CPoint m_point;
    std::string m_snow;
    std::string m_cold;

protected:
    void CreateControls() override;
};

// "設置箇所情報/評価".
class CSettingSheet : public CPropertySheet {
public:
    CSettingSheet(std::string_view caption, CWnd* parent = nullptr, unsigned selectPage = 0);
    CSettingPage1 m_page1;
    CSettingPage2 m_page2;
    CSettingPage3 m_page3;
};

// The station dialog and the assessment sheet of an icon; true when the
// icon was changed (only in a group with the edit flag).
bool EditStation(CIconObj* icon);
bool EditAssessmentPoint(CIconObj* icon);
