#include "mapengine/dialogs/loadprogressdlg.h"

#include "mapengine/dialogs/progressdlg.h"

CLoadProgressDlg::CLoadProgressDlg() : dialog_(std::make_unique<CProgressDlg>())
{
    dialog_->Create();
}

CLoadProgressDlg::~CLoadProgressDlg() = default;

void CLoadProgressDlg::Begin(const std::string& text, int low, int high) { dialog_->Begin(text, low, high); }

void CLoadProgressDlg::Step(int n) { dialog_->Step(n); }
