#pragma once
#include <string>

#include "platform/framework/dialog.h"

class QSlider;

// "Jpegイメージの分割": shows the JPEG file concerned and lets the user choose
// the JPEG quality (49 to 99) by the slider or the default button (90).
class CJpegSplitDlg : public CDialog {
public:
    enum { IDD = 316, IDC_NAME = 1300, IDC_QUALITY = 1301, IDC_SLIDER = 1307, IDC_DEFAULT = 1308 };
    static constexpr int kMinQuality = 49;
    static constexpr int kMaxQuality = 99;
    static constexpr int kDefaultQuality = 90;

    explicit CJpegSplitDlg(CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strName;  // CP932
    int m_nQuality = 0;

protected:
    void CreateControls() override;

private:
    void OnHScroll(int position);
    void OnDefault();

    QSlider* m_slider = nullptr;
};
