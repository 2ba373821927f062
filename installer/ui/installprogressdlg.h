#pragma once
#include "installer/rangewriter.h"
#include "platform/framework/dialog.h"

class QProgressBar;

// "ｲﾝｽﾄｰﾙ状況": the writer's phase, the file it writes and a progress bar.
// "中止" only sets the abort request; the writer runs to its end.
class CInstallProgressDlg : public CDialog, public InstallProgress {
public:
    explicit CInstallProgressDlg(CWnd* view);
    ~CInstallProgressDlg() override;

    bool Create();
    void OnOK() override {}
    void OnCancel() override { abort_ = true; }
    bool AbortRequested() const { return abort_; }

    void SetRange(int count) override;
    void SetPos(int pos) override;
    void SetPhaseText(std::string_view text) override;
    void SetFileText(std::string_view text) override;

protected:
    void CreateControls() override;

private:
    void PaintNow();
    CWnd* view_;
    QProgressBar* bar_ = nullptr;
    bool abort_ = false;
    int shownPercent_ = -1;
};

constexpr unsigned IDC_INSTALL_PROGRESS = 1006;
constexpr unsigned IDC_INSTALL_PHASE = 1007;
constexpr unsigned IDC_INSTALL_FILE = 1008;
