#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/winapp.h"

// The installer's application: asks for the system CD's drive, then opens
// the overview in a single-document frame.
class CTessariApp : public CWinApp {
public:
    CTessariApp();
    bool InitInstance() override;
    void OnAppAbout();

    // The source map folder on the CD (native, ending in '/').
    std::string m_strMapFolder;

    // Words that stand for the program's arguments (tests).
    void SetCommandLine(std::vector<std::string> args) { args_ = std::move(args); }

protected:
    // The drive dialog; false when it is cancelled (tests stand in for it).
    virtual bool AskSourceDrive();

private:
    std::optional<std::vector<std::string>> args_;
};

// The source map folder of the running installer; empty without one.
std::string SourceMapFolder();
