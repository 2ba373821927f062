#pragma once
#include <string>

#include "mapdoc/custominfosearch.h"
#include "platform/framework/dialog.h"

constexpr unsigned ID_SEARCH_CUSTOMINFO = 32852;
constexpr unsigned ID_CLEAR_SEARCH_RESULT = 32853;
constexpr unsigned IDD_CUSTOMINFO_SEARCH = 284;
constexpr unsigned IDC_SEARCH_TITLE = 1147;
constexpr unsigned IDC_SEARCH_GROUP = 1148;
constexpr unsigned IDC_SEARCH_ALL_KINDS = 1337;
constexpr unsigned IDC_SEARCH_ICONS_ONLY = 1335;
constexpr unsigned IDC_SEARCH_FIGURES_ONLY = 1336;
constexpr unsigned IDC_SEARCH_TEXT = 1128;
constexpr unsigned IDC_SEARCH_NOTE = 1125;
constexpr unsigned IDC_SEARCH_BY_DISTANCE = 1173;
constexpr unsigned IDC_SEARCH_RADIUS = 1176;

class CGroup;
class CObjectList;
class CSearchResultList;

// The custom-information search: kind, group, title, text, note and a
// distance from the centre of the active map window. Built once with the
// main frame, so its entries stay from one search to the next; "検索(&F)"
// fills the search result and ends with IDOK.
class CCustomInfoSearchDlg : public CDialog {
public:
    explicit CCustomInfoSearchDlg(CWnd* parent = nullptr);

    // The centre of the distance filter for the next run; (0, 0) when no
    // map window is active (the distance check box is then disabled).
    void SetCenter(int x, int y);
    // What the search runs over and fills; the program-wide lists unless set.
    void SetLists(const CObjectList* objects, CSearchResultList* result, const CGroup* groups);

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The criteria the dialog now holds.
    CustomInfoSearch Criteria() const;

    int m_bDistance = 0;
    std::string m_strText;   // CP932
    std::string m_strNote;   // CP932
    std::string m_strTitle;  // CP932
    int m_nKind = -1;
    double m_dRadius = 0.0;  // km
    CPoint m_ptCenter;
    int m_nGroupIndex = 0;

protected:
    void CreateControls() override;

private:
    void OnDistanceClicked();
    void OnKindClicked();
    void EnableTextFilters();

    const CObjectList* objects_ = nullptr;
    CSearchResultList* result_ = nullptr;
    const CGroup* groups_ = nullptr;
};
