/*
 * Turns command-line words, fed one at a time in order, into a shell command, start-up flags and
 * names. Switches set the mode; plain words fill the document name first, then the printer fields
 * if the mode is FilePrintTo.
 */
#include "platform/framework/commandlineinfo.h"

#include "platform/base/paths.h"
#include "platform/text/mbcs.h"

void CCommandLineInfo::ParseParam(std::string_view word, bool flag, bool last)
{
    (void)last;
    if (flag) {
        if (MbcsEqualNoCase(word, "pt"))
            m_nShellCommand = FilePrintTo;
        else if (MbcsEqualNoCase(word, "p"))
            m_nShellCommand = FilePrint;
        else if (MbcsEqualNoCase(word, "Unregister") || MbcsEqualNoCase(word, "Unregserver"))
            m_nShellCommand = AppUnregister;
        else if (MbcsEqualNoCase(word, "dde"))
            m_nShellCommand = FileDDE;
        else if (MbcsEqualNoCase(word, "Embedding")) {
            m_bRunEmbedded = true;
            m_bShowSplash = false;
        } else if (MbcsEqualNoCase(word, "Automation")) {
            m_bRunAutomated = true;
            m_bShowSplash = false;
        }
        // Unknown switches end here too, without any effect.
        return;
    }
    if (m_strFileName.empty()) {
        m_strFileName = LaunchRelativePath(word);
        // Only the default mode changes, so "/p a.txt" keeps FilePrint; with "a.txt /p" the later
        // switch replaces FileOpen.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        return;
    }
    if (m_nShellCommand == FilePrintTo) {
        // "/pt file printer driver port"
        std::string* fields[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
        // Words after the third are ignored.
        if (printToArgs_ < 3)
            *fields[printToArgs_++] = std::string(word);
    }
}
