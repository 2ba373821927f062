#pragma once
#include <memory>
#include <string>

#include "platform/draw/bitmap.h"
#include "platform/framework/propertypage.h"

class CIconObj;

// The page "ｲﾒｰｼﾞと注釈": the icon's picture, fitted into the picture control
// (the placeholder when it cannot be found or loaded), and the note.
class CIconProperty2 : public CPropertyPage {
public:
    enum {
        IDD = 156,
        IDC_NOTE = 1125,
        IDC_PICTURE = 1132,
        IDC_CHOOSE = 1151,
        IDC_DELETE = 1152,
        IDB_PLACEHOLDER = 300,
    };

    CIconProperty2();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A picture dropped on the sheet (native path). Before the page was
    // opened only the working copy's image path changes.
    void DropImage(const std::string& path);

    // Where the picture of the copy's image path is: the path itself or what
    // the data-file locator finds under "Custom/Image/<group>"; empty when
    // it is nowhere.
    std::string LocateImage() const;

    CIconObj* m_pIcon = nullptr;
    bool m_bModified = false;
    bool m_bMultiple = false;

    std::string m_strNote;  // CP932, lines separated by CR LF
    std::unique_ptr<CBitmap> m_picture;  // what the picture control shows
    CBitmap m_placeholder;

protected:
    void CreateControls() override;

private:
    void OnChoose();
    void OnDelete();
    void OnChangeNote();
    void SetImage(const std::string& path);
    // Shows the file fitted, or the placeholder; false when it did not load.
    bool ShowPicture(const std::string& path);
    void ShowBitmap(const QImage& image);

    bool m_bLoading = false;
};

// Our placeholder picture (bitmap 300): a grey frame with a landscape.
QImage IconPlaceholderPicture();
