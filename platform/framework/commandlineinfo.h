#pragma once
#include <string>
#include <string_view>

// The class library's command-line parse: switches start with '-', or with
// '/' when the word is one component naming nothing on disk (absolute paths
// start with '/' too); the first plain word is the document to open. Programs derive from it and
// see every word in ParseParam. Words are native (UTF-8) as the system gives them.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

    virtual ~CCommandLineInfo() = default;
    // word without its switch character; flag: it was a switch; last: the final word.
    virtual void ParseParam(std::string_view word, bool flag, bool last);

    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strPortName;

private:
    int printToArgs_ = 0;
};
