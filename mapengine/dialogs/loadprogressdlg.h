#pragma once
#include <memory>

#include "mapengine/loadprogress.h"

class CProgressDlg;

// The progress window of a long load: created and shown with the object,
// destroyed with it.
class CLoadProgressDlg : public LoadProgress {
public:
    CLoadProgressDlg();
    ~CLoadProgressDlg() override;
    void Begin(const std::string& text, int low, int high) override;
    void Step(int n) override;

private:
    std::unique_ptr<CProgressDlg> dialog_;
};
