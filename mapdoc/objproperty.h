#pragma once
#include <memory>
#include <string>

#include "platform/draw/bitmap.h"
#include "platform/framework/propertypage.h"

class CDrawObj;

// The general page "一般" of the object property sheet: name, group, line
// and fill styles, the entry-warning switch and the read-only measurement
// text of the sheet's working copy. Edits go to the working copy only.
class CObjProperty : public CPropertyPage {
public:
    enum {
        IDD = 281,
        IDC_LINE_COLOR = 1167,
        IDC_LINE_STYLE = 1168,
        IDC_FILL_COLOR = 1169,
        IDC_FILL_PATTERN = 1170,
        IDC_INFO_TEXT = 1171,
        IDC_NAME = 1332,
        IDC_GROUP = 1333,
        IDC_ENTRY_WARNING = 1340,
    };

    CObjProperty();
    ~CObjProperty() override;

    bool OnInitDialog() override;
    // The name (unless several objects), the group and the entry-warning
    // switch go to the working copy; m_bModified tells whether any changed.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool m_bShowEntryWarning = false;
    bool m_bMultiple = false;
    bool m_bModified = false;
    CDrawObj* m_pObject = nullptr;
    std::string m_infoTextValue;  // CP932, CR LF lines
    std::string m_nameValue;      // CP932
    int m_entryWarningValue = 0;
    int m_groupValue = -1;        // combo index = group number

protected:
    void CreateControls() override;

private:
    void OnLineColor();
    void OnLineStyle();
    void OnFillColor();
    void OnFillPattern();
    // The button's rectangle on the screen.
    CRect AnchorOf(unsigned button) const;
    void ShowSwatch(unsigned button, std::unique_ptr<CBitmap> bitmap);
    void ShowLineColor();
    void ShowLineStyle();
    void ShowFillColor();
    void ShowFillPattern();

    std::unique_ptr<CBitmap> m_swatches[4];  // buttons 1167 to 1170
};
