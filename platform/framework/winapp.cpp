/*
 * Carries the application from start-up through the event loop to exit, and handles its file,
 * recent-file and printer-setup commands. The constructor registers the object globally, maps the
 * commands and, if a Qt application already exists, sets up idle work: an event filter starts a
 * zero-length timer whose timeout calls RunIdle. Documents are opened through the registered
 * templates, and the best match gets the path. Profile values go to the store when one is set and
 * to a map in memory otherwise.
 */
#include "platform/framework/winapp.h"

#include "platform/base/postcall.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/commandlineinfo.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/qttranslations.h"
#include "platform/framework/qtuiservices.h"
#include "platform/framework/view.h"
#include "platform/framework/wnd.h"
#include "platform/persist/recentfilelist.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <charconv>

namespace {

// Set by the constructor; the destructor clears it only if it still points to the object being
// destroyed.
CWinApp* g_app = nullptr;

// Marks the loop busy on every event, so idle work runs when it empties.
class IdleWatch : public QObject {
public:
    // Both pointers are borrowed from CWinApp, which must remove this filter before it deletes the
    // timer.
    IdleWatch(QTimer* idleTimer, bool* inIdle) : idleTimer_(idleTimer), inIdle_(inIdle) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // Idle work can itself cause repaints and deferred deletions. If these started the timer,
        // idle work would keep waking itself.
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::DeferredDelete:
            return false;
        case QEvent::Timer:
            // The idle timer's own timeout must not start it again; other timers count as
            // activity.
            if (watched == idleTimer_)
                return false;
            break;
        default: break;
        }
        // A timer that is already active is left alone, so a burst of events leads to one idle
        // run. Events handled during idle work do not ask for another.
        if (!*inIdle_ && !idleTimer_->isActive())
            idleTimer_->start();
        return false;
    }

private:
    QTimer* idleTimer_;
    bool* inIdle_;
};

}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp(std::string_view appName) : m_pszAppName(appName)
{
    g_app = this;
    // Static because only its address is handed over, so it has to outlive this object.
    static QtUiServices qtServices;
    SetDefaultUiServices(&qtServices);
    SetMessageBoxCaption(m_pszAppName);
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    MapUpdate(ID_FILE_MRU_FILE1, [this](CCmdUI* ui) { UpdateRecentFileMenu(ui); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](unsigned id) {
        if (!recent_)
            return;
        // Ids count up from the first one, so ID_FILE_MRU_FILE1 + 2 reads entry 2, the third path.
        // An empty entry is ignored.
        const std::string path = (*recent_)[static_cast<int>(id - ID_FILE_MRU_FILE1)];
        if (!path.empty())
            OpenDocumentFile(path);
    });
    // Without a Qt application the timer and filter stay null and RunIdle has to be called
    // directly.
    if (QCoreApplication::instance()) {
        // Closing the last window does not end the loop; OnMainWndDestroyed does that for the main
        // window.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        idleTimer_ = new QTimer;
        idleTimer_->setSingleShot(true);
        // A zero interval lets Qt work through the waiting events before the timeout comes.
        idleTimer_->setInterval(0);
        QObject::connect(idleTimer_, &QTimer::timeout, idleTimer_, [this] { RunIdle(); });
        idleWatch_ = new IdleWatch(idleTimer_, &inIdle_);
        QCoreApplication::instance()->installEventFilter(idleWatch_);
    }
}

CWinApp::~CWinApp()
{
    // The filter goes first, as it still points to the timer. The Qt application may already be
    // gone by now.
    if (idleWatch_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(idleWatch_);
    delete idleWatch_;
    delete idleTimer_;
    // Windows before documents: frames detach their views from documents.
    if (ownedMain_) {
        // Cleared before the window is destroyed, so a call to OnMainWndDestroyed from its
        // destruction finds no match and returns.
        m_pMainWnd = nullptr;
        ownedMain_.reset();
    }
    templates_.clear();
    if (g_app == this)
        g_app = nullptr;
    SetMessageBoxCaption({});
}

int CWinApp::ExitInstance()
{
    if (recent_)
        SaveStdProfileSettings();
    return 0;
}

bool CWinApp::OnIdle(long count)
{
    // The refresh is needed once per idle run, and returning false then ends the run. A main
    // window that is not a frame is passed over.
    if (count == 0)
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            if (frame->IsWindow())
                frame->OnIdleUpdateCmdUI();
    return false;
}

void CWinApp::RunIdle()
{
    // A modal loop's idle time belongs to its dialog, as the class library had it.
    if (inIdle_ || QApplication::activeModalWidget())
        return;
    inIdle_ = true;
    const Lifeline::Watch alive;  // the application outlives its loop
    long count = 0;
    // The limit stops an OnIdle that keeps returning true: the last call gets count 1000, which
    // makes 1001 calls at most.
    while (OnIdle(count) && count < 1000)
        ++count;
    inIdle_ = false;
}

int CWinApp::Run()
{
    // Comes before InitInstance so that dialogs opened there already have the translations.
    InstallQtTranslations();
    if (!InitInstance())
        return ExitInstance();
    // If InitInstance leaves no live main window the loop is skipped, since nothing would end it.
    if (m_pMainWnd && m_pMainWnd->IsWindow()) {
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
    // Calls still queued when the loop ended run before ExitInstance.
    RunPostedCalls();
    return ExitInstance();
}

void CWinApp::SetMainWnd(std::unique_ptr<CWnd> wnd)
{
    ownedMain_ = std::move(wnd);
    m_pMainWnd = ownedMain_.get();
}

void CWinApp::OnMainWndDestroyed(CWnd* wnd)
{
    if (m_pMainWnd != wnd)
        return;
    m_pMainWnd = nullptr;
    // The window may still have code running further up the stack, so its deletion waits until the
    // event is done.
    if (ownedMain_.get() == wnd)
        DeleteAfterEvent(std::move(ownedMain_));
    // exit is meant for the loop in Run, so it is called only while that loop is running.
    if (running_)
        QCoreApplication::exit(0);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl) { templates_.push_back(std::move(tmpl)); }

std::vector<CDocument*> CWinApp::Documents() const
{
    std::vector<CDocument*> out;
    for (auto& t : templates_)
        for (CDocument* d : t->Documents())
            out.push_back(d);
    return out;
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path)
{
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (auto& t : templates_) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence c = t->MatchDocType(path, &open);
        if (c == CDocTemplate::yesAlreadyOpen) {
            // Already open: its frame comes to the front.
            if (!open->Views().empty())
                if (CFrameWnd* frame = open->Views().front()->GetParentFrame())
                    frame->ActivateFrame(-1);
            return open;
        }
        // The strict comparison lets the template added first win a tie. One that answers
        // noAttempt is not chosen, so if all do, the result is null.
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
        }
    }
    if (!best)
        return nullptr;
    return best->OpenDocumentFile(path.c_str());
}

bool CWinApp::SaveAllModified()
{
    // Stops at the first refusal; later templates are not asked, and what was saved before stays
    // saved.
    for (auto& t : templates_)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void CWinApp::CloseAllDocuments(bool endSession)
{
    for (auto& t : templates_)
        t->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew()
{
    // The first template added makes new documents; a null path asks for an untitled one.
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    FileDialogRequest req;
    req.open = true;
    req.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    std::string filter;
    for (auto& t : templates_) {
        std::string ext = t->GetDocString(CDocTemplate::filterExt);
        const std::string name = t->GetDocString(CDocTemplate::filterName);
        // A template lacking either text is not offered in the dialog, though OpenDocumentFile
        // still tries it.
        if (ext.empty() || name.empty())
            continue;
        if (ext[0] == '.')
            ext.erase(0, 1);
        // The first template listed supplies the default extension, without its dot.
        if (req.defaultExt.empty())
            req.defaultExt = ext;
        // Each type is a name and a pattern, both closed by a bar: name Text and extension .txt
        // give Text|*.txt|. The entry for all files closes the list with a double bar.
        filter += name + "|*." + ext + "|";
    }
    filter += CP932("すべてのﾌｧｲﾙ (*.*)") + "|*.*||";
    req.filter = filter;
    // No path means that the dialog was cancelled, and nothing is opened.
    if (std::optional<std::string> path = TheUiServices().FileDialog(req))
        OpenDocumentFile(*path);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    // Argument 0 is the program's name.
    for (int i = 1; i < all.size(); ++i)
        args.push_back(all[i].toStdString());
    ParseCommandLine(info, args);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // '/' also starts every absolute path here: it marks a switch only for
        // a single component that names nothing on disk ("/p", "/dde").
        const bool slashSwitch = !a.empty() && a[0] == '/' && a.find('/', 1) == std::string::npos &&
                                 !QFileInfo::exists(QString::fromStdString(a));
        const bool flag = !a.empty() && (a[0] == '-' || slashSwitch);
        // A switch loses its first character, so -p arrives as p with flag true. /home/a.txt has a
        // second slash and arrives whole as a file name. The last argument is marked as such.
        info.ParseParam(flag ? std::string_view(a).substr(1) : std::string_view(a), flag, i + 1 == args.size());
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Sent as a command first, so a handler the program mapped for this id is used; OnFileNew
        // is the fallback. Success is judged by whether a main window exists afterwards.
        if (!OnCmdMsg(ID_FILE_NEW, CmdCall::Execute, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::AppUnregister:
        return false;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
    default:
        return true;
    }
}

void CWinApp::OnAppExit()
{
    // Exit asks the main window to close instead of stopping the loop, so the window's own close
    // handling runs.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

int CWinApp::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue)
{
    // A store, once set, answers alone; values written to memory earlier are not looked up.
    if (store_)
        return store_->GetProfileInt(section, entry, defaultValue);
    auto it = profile_.find({std::string(section), std::string(entry)});
    if (it == profile_.end())
        return defaultValue;
    int v = 0;
    const std::string& s = it->second;
    // Leading digits are enough: 12abc gives 12. Text that does not start with a number, or a
    // number too large for int, gives the default.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : defaultValue;
}

std::string CWinApp::GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultValue)
{
    if (store_)
        return store_->GetProfileString(section, entry, defaultValue);
    auto it = profile_.find({std::string(section), std::string(entry)});
    return it == profile_.end() ? std::string(defaultValue) : it->second;
}

bool CWinApp::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    if (store_)
        return store_->WriteProfileInt(section, entry, value);
    // Numbers are kept as text, so 5 written here can be read by GetProfileString as the string 5.
    profile_[{std::string(section), std::string(entry)}] = std::to_string(value);
    return true;
}

bool CWinApp::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    if (store_)
        return store_->WriteProfileString(section, entry, value);
    profile_[{std::string(section), std::string(entry)}] = std::string(value);
    return true;
}

void CWinApp::LoadStdProfileSettings(int maxRecentFiles)
{
    // Replaces any earlier list. The store has to be set before this call for the saved entries to
    // be read.
    recent_ = std::make_unique<CRecentFileList>(maxRecentFiles);
    if (store_)
        recent_->ReadList(*store_);
}

void CWinApp::SaveStdProfileSettings()
{
    // Without a store the list lasts only as long as the application object.
    if (recent_ && store_)
        recent_->WriteList(*store_);
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (recent_)
        recent_->Add(path);
}

void CWinApp::UpdateRecentFileMenu(CCmdUI* cmdUI)
{
    auto* item = dynamic_cast<CActionCmdUI*>(cmdUI);
    QAction* first = item ? item->Action() : nullptr;
    auto* menu = first ? qobject_cast<QMenu*>(first->parent()) : nullptr;
    if (!menu) {
        // Without a menu around the item there is nowhere to add entries, so only the enabled
        // state follows the list.
        cmdUI->Enable(recent_ && !(*recent_)[0].empty());
        return;
    }
    // Drop the entries made last time, then make them anew after the first.
    for (QAction* a : menu->actions()) {
        // Entries made earlier are known by their ids, from the second to the sixteenth. actions()
        // returns a copy of the list, so removing from the menu inside the loop does not disturb
        // it.
        const unsigned id = a->data().toUInt();
        if (a != first && id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16) {
            menu->removeAction(a);
            // Deleted later because the entry's own triggered signal may still be running.
            a->deleteLater();
        }
    }
    auto label = [](int n, const std::string& path) {
        QString shown = QString::fromStdString(path);
        // Qt reads a single ampersand as a mnemonic mark, so R&D.txt as second entry becomes &2
        // R&&D.txt.
        shown.replace('&', QStringLiteral("&&"));
        return QStringLiteral("&%1 %2").arg(n).arg(shown);
    };
    const int count = recent_ ? recent_->GetSize() : 0;
    if (count == 0 || (*recent_)[0].empty()) {
        first->setText(QString::fromUtf8("最近使ったﾌｧｲﾙ"));
        cmdUI->Enable(false);
        return;
    }
    first->setText(label(1, (*recent_)[0]));
    cmdUI->Enable(true);
    QAction* before = nullptr;
    const QList<QAction*> actions = menu->actions();
    // Looked up after the old entries are gone, so before is the item that follows the whole list.
    // If the first entry is last in the menu, before stays null and insertAction appends.
    const qsizetype at = actions.indexOf(first);
    if (at >= 0 && at + 1 < actions.size())
        before = actions[at + 1];
    // Index 1 gets label 2 and the second id. Inserting each one before the same item keeps them
    // in order, and the first empty path ends the list.
    for (int i = 1; i < count && (*recent_)[i].size(); ++i) {
        auto* a = new QAction(label(i + 1, (*recent_)[i]), menu);
        const unsigned id = ID_FILE_MRU_FILE1 + static_cast<unsigned>(i);
        a->setData(id);
        // The main window is read at the time of the click, so a window replaced since the menu
        // was built is no problem.
        QObject::connect(a, &QAction::triggered, a, [this, id] {
            if (m_pMainWnd)
                m_pMainWnd->OnCommand(id);
        });
        menu->insertAction(before, a);
    }
}

bool CWinApp::GetPrinterDeviceDefaults(PrinterSettings* settings) const
{
    // When this returns false, *settings is left untouched.
    if (!TheUiServices().HasPrinter())
        return false;
    *settings = m_printerSettings;
    return true;
}

// The dialog gets the settings themselves, so its changes apply to later print jobs.
void CWinApp::OnFilePrintSetup() { TheUiServices().PrintSetup(&m_printerSettings); }

void CWinApp::BeginWaitCursor() { TheUiServices().BeginWaitCursor(); }
void CWinApp::EndWaitCursor() { TheUiServices().EndWaitCursor(); }
