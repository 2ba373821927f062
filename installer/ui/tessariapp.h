#pragma once
#include <string>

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

protected:
    // The drive dialog; false when it is cancelled (tests stand in for it).
    virtual bool AskSourceDrive();
};

// The source map folder of the running installer; empty without one.
std::string SourceMapFolder();
