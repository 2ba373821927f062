/*
 * Keeps a document's title, path, modified flag and list of views, and carries it through new,
 * open, save and close. Opening and saving move the whole file as one byte string through
 * LoadContents and StoreContents, which derived classes override. Losing the last view and closing
 * the document lead to each other, and closing_ keeps that from recursing. Handlers that may
 * delete the document are followed by a lifeline check before members are used again. The final
 * deletion is left to the template.
 */
#include "platform/framework/document.h"

#include "platform/base/files.h"
#include "platform/framework/commandids.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QFileInfo>
#include <algorithm>

CDocument::CDocument()
{
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDocument::~CDocument()
{
    // The document does not own its views, so those that outlive it must not keep a pointer to it.
    for (CView* v : views_)
        v->document_ = nullptr;
}

void CDocument::SetTitle(std::string_view title)
{
    title_ = std::string(title);
    UpdateFrameTitles();
}

void CDocument::SetPathName(const std::string& path, bool addToRecentFiles)
{
    // The path is stored in absolute form, so a later change of working directory does not alter
    // its meaning. For "dir/a.txt" the title becomes "a.txt".
    path_ = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    SetTitle(QStringToCp932(QFileInfo(QString::fromStdString(path)).fileName()));
    if (addToRecentFiles)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path_);
}

void CDocument::AddView(CView* view)
{
    // A view is listed once at most, which lets RemoveView erase a single entry.
    if (std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
    // A document without views closes.
    if (views_.empty() && m_bAutoDelete && !closing_)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, intptr_t hint, CObject* hintObject)
{
    const Lifeline::Watch alive = Track();
    // An OnUpdate handler may add or remove views, or delete the document. The loop runs over a
    // copy and looks each view up in views_ again before the call, so removed views are skipped
    // and views added meanwhile are not called.
    const std::vector<CView*> views = views_;
    for (CView* v : views) {
        if (!alive.Alive())
            return;
        if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
            v->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::UpdateFrameTitles()
{
    for (CView* v : views_)
        if (CFrameWnd* f = v->GetParentFrame())
            f->OnUpdateFrameTitle(true);
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    path_.clear();
    // Cleared last, so that a DeleteContents override which sets the flag does not leave a new
    // document marked as changed.
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    std::string bytes;
    // The file is read before the old contents are dropped, so an unreadable file leaves them in
    // place.
    if (!ReadWholeFile(path, &bytes)) {
        AfxMessageBox(CP932("ファイルを開けません。"), MB_ICONEXCLAMATION);
        return false;
    }
    DeleteContents();
    SetModifiedFlag(true);  // while loading
    if (!LoadContents(bytes)) {
        DeleteContents();
        AfxMessageBox(CP932("ファイル形式が正しくありません。"), MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    std::string bytes;
    // The file is written only if StoreContents succeeds, and the modified flag is cleared only
    // when both steps have.
    if (!StoreContents(&bytes) || !WriteFileAtomic(path, bytes)) {
        AfxMessageBox(CP932("ファイルを保存できません。"), MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::LoadContents(const std::string&) { return true; }
bool CDocument::StoreContents(std::string*) { return true; }

void CDocument::OnCloseDocument()
{
    if (closing_)
        return;
    // Set before any frame is destroyed, because removing the last view would otherwise call this
    // method again from RemoveView.
    closing_ = true;
    const Lifeline::Watch alive = Track();
    // Destroy every frame that shows this document.
    for (;;) {
        // The search starts afresh in each round, since destroying a frame changes views_.
        CFrameWnd* frame = nullptr;
        for (CView* v : views_)
            if ((frame = v->GetParentFrame()))
                break;
        if (!frame)
            break;
        // Each round must shrink the list or the loop would not end. If the count has not fallen
        // after the frame was handled, all views are detached by force.
        const size_t before = views_.size();
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == frame) {
            // The single-document frame stays until the program ends; only
            // its view lets go of the document.
            const std::vector<CView*> views = views_;
            for (CView* v : views)
                if (v->GetParentFrame() == frame)
                    RemoveView(v);
        } else {
            frame->DestroyWindow();
        }
        if (!alive.Alive())
            return;
        if (views_.size() >= before) {
            // A frame that did not let go: detach its views.
            const std::vector<CView*> views = views_;
            for (CView* v : views)
                RemoveView(v);
        }
    }
    // Views without a parent frame are not found by the loop above and are detached here.
    while (!views_.empty())
        RemoveView(views_.back());
    DeleteContents();
    // Comes last, as it gives up the template's ownership of this object. With m_bAutoDelete off,
    // the document stays in the template's list, emptied.
    if (m_bAutoDelete && template_)
        template_->RemoveDocument(this);
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    std::string name = title_;
    if (name.empty())
        name = CP932("無題");
    switch (AfxMessageBox(name + CP932(" への変更を保存しますか?"), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    // The answer is the result of the save, so cancelling the file dialog or failing to write also
    // stops the close. The "no" button takes the default branch and lets the changes go.
    case IDYES: return DoFileSave();
    default: return true;
    }
}

bool CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Saving is asked about only when no view sits in another frame, since otherwise the document
    // stays open.
    for (CView* v : views_)
        if (v->GetParentFrame() != frame)
            return true;  // another frame still shows it
    return SaveModified();
}

bool CDocument::DoFileSave()
{
    return DoSave(path_, true);
}

bool CDocument::DoSave(const std::string& path, bool replace)
{
    std::string target = path;
    if (target.empty() || !replace) {
        FileDialogRequest req;
        req.open = false;
        req.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        // The title is CP932 while paths are UTF-8, so only the title needs converting.
        req.initialName = path_.empty() ? Cp932ToUtf8(title_) : path_;
        if (template_) {
            // For ".txt" the default extension becomes "txt", and with the filter name "Text" the
            // filter is "Text|*.txt||".
            std::string ext = template_->GetDocString(CDocTemplate::filterExt);
            if (!ext.empty() && ext[0] == '.')
                ext.erase(0, 1);
            req.defaultExt = ext;
            const std::string filterName = template_->GetDocString(CDocTemplate::filterName);
            if (!filterName.empty() && !ext.empty())
                req.filter = filterName + "|*." + ext + "||";
        }
        std::optional<std::string> chosen = TheUiServices().FileDialog(req);
        if (!chosen)
            return false;
        target = *chosen;
    }
    // OnSaveDocument is virtual and may show a message box, so the document can be gone
    // afterwards. The result is still true then, because the save succeeded.
    const Lifeline::Watch alive = Track();
    if (!OnSaveDocument(target))
        return false;
    if (alive.Alive())
        SetPathName(target);
    return true;
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

bool CDocument::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    if (CCmdTarget::OnCmdMsg(id, call, cmdUI))
        return true;
    return template_ && template_->OnCmdMsg(id, call, cmdUI);
}
