#pragma once
#include <string>

#include "platform/framework/dialog.h"

// "切出し範囲の設定": the definition file to write and the four edges of the
// range in degrees, minutes and seconds.
class CCutRangeDlg : public CDialog {
public:
    CCutRangeDlg(const CRect& selection, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBrowse();

    // The edges as map coordinates (left, top, right, bottom).
    CRect Range() const { return range_; }

    std::string m_strFileName;  // CP932
    // Left longitude, top latitude, right longitude, bottom latitude: degrees, minutes, seconds each.
    int m_nEdge[12] = {};

protected:
    void CreateControls() override;

private:
    CRect range_;
};

constexpr unsigned IDC_DEFINITION_NAME = 1013;
constexpr unsigned IDC_EDGE_FIRST = 1014;  // 1014..1025
constexpr unsigned IDC_BROWSE = 1026;
