#pragma once
#include <string>
#include <vector>

#include "installer/sourcedrive.h"
#include "platform/framework/dialog.h"

// "ドライブの指定": the drive that holds the system CD.
class CSourceDriveDlg : public CDialog {
public:
    explicit CSourceDriveDlg(CWnd* parent = nullptr) : CDialog(parent) {}

    bool OnInitDialog() override;
    void OnOK() override;
    // The map folder found (native, ending in '/').
    const std::string& GetMapFolder() const { return m_strMapFolder; }
    const std::vector<SourceDrive>& Drives() const { return drives_; }

    std::string m_strStatus;     // CP932
    std::string m_strMapFolder;

protected:
    void CreateControls() override;

private:
    std::vector<SourceDrive> drives_;
};

constexpr unsigned IDC_DRIVE_LIST = 1000;
constexpr unsigned IDC_DRIVE_STATUS = 1001;
