#pragma once
#include <memory>

#include "platform/draw/bitmap.h"
#include "platform/framework/propertypage.h"

class CIconObj;

// The page "表示": the title's face, size and colour, whether the icon and
// the title show (at least one of them), and on which side the title stands.
class CIconProperty3 : public CPropertyPage {
public:
    enum {
        IDD = 157,
        IDC_SIZE = 1127,
        IDC_COLOR = 1131,
        IDC_FACE = 1133,
        IDC_SHOW_ICON = 1134,
        IDC_SHOW_TITLE = 1135,
        IDC_SIDE_RIGHT = 1136,  // then left, top, bottom to 1139
    };

    CIconProperty3();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CIconObj* m_pIcon = nullptr;
    bool m_bModified = false;
    bool m_bMultiple = false;

    bool m_bShowIcon = true;
    bool m_bShowTitle = true;
    int m_nSide = -1;  // 0 right, 1 left, 2 top, 3 bottom; -1 none chosen
    std::unique_ptr<CBitmap> m_colorSwatch;

protected:
    void CreateControls() override;

private:
    void OnColor();
    void OnShowIcon();
    void OnShowTitle();
    void ShowSwatch();
};
