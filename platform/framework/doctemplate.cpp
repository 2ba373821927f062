/*
 * Builds documents with their frames and views from three factories and owns the documents until
 * they close. Opening runs in a fixed order: create the document, create a frame with a view on
 * it, load or start the contents, set the path, then do the frame's first update. Loading can end
 * with the document gone, so a lifeline watch is checked before the pointer is used again. The
 * multi-document template makes a new document and frame for each call, while the single-document
 * one reuses its first document and that document's frame.
 */
#include "platform/framework/doctemplate.h"

#include "platform/base/postcall.h"
#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

#include <QDir>
#include <QFileInfo>

CDocTemplate::CDocTemplate(unsigned resourceId, std::string_view docString, DocFactory doc, FrameFactory frame,
                           ViewFactory view)
    : resourceId_(resourceId), docString_(docString), docFactory_(std::move(doc)), frameFactory_(std::move(frame)),
      viewFactory_(std::move(view))
{
}

CDocTemplate::~CDocTemplate()
{
    // The documents are destroyed after this body has run, so their back pointers are cleared
    // first and cannot lead into a template that is being torn down.
    for (auto& d : documents_)
        d->template_ = nullptr;
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const
{
    // Skips index newlines and returns the text up to the next one. For "A\nB\nC" and index 1,
    // start moves to 2, the next newline is at 3, and the result is "B". The last field has no
    // newline after it and runs to the end.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t nl = docString_.find('\n', start);
        if (nl == std::string::npos)
            return {};
        start = nl + 1;
    }
    const size_t end = docString_.find('\n', start);
    return docString_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<CDocument*> CDocTemplate::Documents() const
{
    // The result is a snapshot. Callers that close documents loop over it, because closing erases
    // entries from documents_.
    std::vector<CDocument*> out;
    for (auto& d : documents_)
        out.push_back(d.get());
    return out;
}

bool CDocTemplate::SamePath(const std::string& a, const std::string& b)
{
    auto canonical = [](const std::string& p) {
        const QFileInfo info(QString::fromStdString(p));
        const QString c = info.canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist, so such paths are compared by
        // their cleaned absolute form, with links unresolved.
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    // An empty path equals nothing, not even another empty one, so new documents without a path
    // are not taken for each other.
    return !a.empty() && !b.empty() && canonical(a) == canonical(b);
}

CDocument* CDocTemplate::FindOpenDocument(const std::string& path) const
{
    // A document that is already closing can still be in the list; handing it out would give the
    // caller one about to be deleted.
    for (auto& d : documents_)
        if (!d->IsClosing() && SamePath(d->GetPathName(), path))
            return d.get();
    return nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const std::string& path, CDocument** match) const
{
    *match = FindOpenDocument(path);
    if (*match)
        return yesAlreadyOpen;
    const std::string ext = GetDocString(filterExt);
    if (!ext.empty()) {
        const std::string name = QStringToCp932(QFileInfo(QString::fromStdString(path)).fileName());
        // The name must be longer than the extension. With ".txt", "a.txt" has 5 bytes against 4
        // and its last 4 are compared, while a file named just ".txt" counts as foreign.
        if (name.size() > ext.size() && MbcsEqualNoCase(std::string_view(name).substr(name.size() - ext.size()), ext))
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // A missing factory and a factory that returns null end the same way, with nothing added to
    // the list.
    std::unique_ptr<CDocument> doc = docFactory_ ? docFactory_() : nullptr;
    if (!doc)
        return nullptr;
    doc->template_ = this;
    documents_.push_back(std::move(doc));
    return documents_.back().get();
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible)
{
    frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* document)
{
    std::string name = GetDocString(docName);
    if (name.empty())
        name = CP932("無題");
    // The counter rises with each call, so a doc name of "Doc" gives "Doc1", then "Doc2".
    document->SetTitle(name + std::to_string(++untitledCount_));
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    for (size_t i = 0; i < documents_.size(); ++i) {
        if (documents_[i].get() == document) {
            // The caller is often the document's own OnCloseDocument, so it must not be deleted
            // here. Ownership leaves the list first, and deletion waits until the current event is
            // over.
            std::unique_ptr<CDocument> doc = std::move(documents_[i]);
            documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(i));
            doc->template_ = nullptr;
            DeleteAfterEvent(std::move(doc));
            return;
        }
    }
}

void CDocTemplate::CloseAllDocuments(bool)
{
    for (CDocument* d : Documents())
        d->OnCloseDocument();
}

bool CDocTemplate::SaveAllModified()
{
    // Stops at the first document that refuses. Those handled before it keep the result of their
    // own save.
    for (CDocument* d : Documents())
        if (!d->SaveModified())
            return false;
    return true;
}

namespace {

// Starts the document anew under the template's default title, or reads it
// from path.
bool NewOrOpen(CDocTemplate* tmpl, CDocument* doc, const char* path)
{
    if (!path) {
        tmpl->SetDefaultTitle(doc);
        return doc->OnNewDocument();
    }
    CWaitCursor wait;
    return doc->OnOpenDocument(path);
}

// Opens or starts the document in its new frame; on failure the frame goes
// and with it the document.
CDocument* Finish(CDocTemplate* tmpl, CDocument* doc, CFrameWnd* frame, const char* path, bool makeVisible,
                  bool ownFrame)
{
    // Loading runs virtual handlers that may show a message box, and the document can be closed
    // and deleted meanwhile.
    const Lifeline::Watch alive = doc->Track();
    const bool ok = NewOrOpen(tmpl, doc, path);
    if (!alive.Alive())
        return nullptr;
    if (!ok) {
        if (ownFrame)
            frame->DestroyWindow();
        else
            doc->OnCloseDocument();
        return nullptr;
    }
    // The path is set only after a successful load, so a failed one changes neither the title nor
    // the recent file list.
    if (path)
        doc->SetPathName(path);
    tmpl->InitialUpdateFrame(frame, doc, makeVisible);
    return alive.Alive() ? doc : nullptr;
}

}  // namespace

CFrameWnd* CMultiDocTemplate::CreateNewFrame(CDocument* document)
{
    CWinApp* app = AfxGetApp();
    auto* mdi = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    std::unique_ptr<CFrameWnd> made = frameFactory_ ? frameFactory_() : nullptr;
    auto* child = dynamic_cast<CMDIChildWnd*>(made.get());
    // Both the main window and the new frame must be of the MDI kinds. On a mismatch the frame is
    // still owned by made and is deleted on return.
    if (!mdi || !child)
        return nullptr;
    // Ownership moves to a pointer of the derived type, which AdoptChild takes. The successful
    // cast above shows that both point to the same frame.
    made.release();
    std::unique_ptr<CMDIChildWnd> owned(child);
    if (!child->LoadFrame(resourceId_, mdi))
        return nullptr;
    // From here on the main frame owns the child, so a later failure has to go through
    // DestroyWindow instead of a plain return.
    mdi->AdoptChild(std::move(owned));
    std::unique_ptr<CView> view = viewFactory_ ? viewFactory_() : nullptr;
    if (!child->CreateView(std::move(view), document)) {
        child->DestroyWindow();
        return nullptr;
    }
    return child;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document must not close while it has no view yet.
    doc->m_bAutoDelete = false;
    // If a view is attached and then lost while the frame is being built, RemoveView would close
    // the document. With the flag off, doc stays valid for the RemoveDocument call below.
    CFrameWnd* frame = CreateNewFrame(doc);
    doc->m_bAutoDelete = true;
    if (!frame) {
        RemoveDocument(doc);
        return nullptr;
    }
    return Finish(this, doc, frame, path, makeVisible, true);
}

CFrameWnd* CSingleDocTemplate::CreateNewFrame(CDocument* document)
{
    CWinApp* app = AfxGetApp();
    std::unique_ptr<CFrameWnd> frame = frameFactory_ ? frameFactory_() : nullptr;
    if (!frame || !frame->LoadFrame(resourceId_, nullptr))
        return nullptr;
    std::unique_ptr<CView> view = viewFactory_ ? viewFactory_() : nullptr;
    if (!frame->CreateView(std::move(view), document)) {
        frame->DestroyWindow();
        return nullptr;
    }
    // Taken before the move below, after which frame.get() would be null.
    CFrameWnd* f = frame.get();
    if (app && !app->m_pMainWnd)
        app->SetMainWnd(std::move(frame));
    else
        DeleteAfterEvent(std::move(frame));  // only one single-document frame exists
    return f;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* document)
{
    // With one document at a time no number is appended, unlike in the base class.
    const std::string name = GetDocString(docName);
    document->SetTitle(name.empty() ? CP932("無題") : name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, bool makeVisible)
{
    CDocument* doc = documents_.empty() ? nullptr : documents_.front().get();
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // The open document is about to be replaced, so its changes are offered for saving first.
        // If the user cancels, it stays open as it was.
        if (!doc->SaveModified())
            return nullptr;
        if (!doc->Views().empty())
            frame = doc->Views().front()->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
    }
    if (!frame) {
        doc->m_bAutoDelete = false;
        frame = CreateNewFrame(doc);
        doc->m_bAutoDelete = true;
        if (!frame) {
            RemoveDocument(doc);
            return nullptr;
        }
        created = true;
    }
    const Lifeline::Watch alive = doc->Track();
    const bool ok = NewOrOpen(this, doc, path);
    if (!alive.Alive())
        return nullptr;
    if (!ok) {
        // Only a frame made by this call is removed. A frame that was already showing the document
        // stays.
        if (created)
            frame->DestroyWindow();
        return nullptr;
    }
    if (path)
        doc->SetPathName(path);
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
