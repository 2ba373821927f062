#pragma once
#include "platform/framework/cmdtarget.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDocument;
class CFrameWnd;
class CView;

// Makes a document type's documents, frames and views, and keeps its open
// documents. The document string is the class library's, CP932:
// "window title\ndoc name\nnew name\nfilter name\n.ext\nfile type id\nfile type name".
class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CDocTemplate(unsigned resourceId, std::string_view docString, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    unsigned GetResourceId() const { return resourceId_; }
    // One field of the document string (empty when absent).
    std::string GetDocString(DocStringIndex index) const;
    std::vector<CDocument*> Documents() const;

    // A native path or nullptr for a new document.
    virtual CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) = 0;
    virtual Confidence MatchDocType(const std::string& path, CDocument** match) const;
    // The open document of that path (same file after resolving the path).
    CDocument* FindOpenDocument(const std::string& path) const;

    CDocument* CreateNewDocument();
    // A frame with one view of the document; nullptr when creation fails.
    virtual CFrameWnd* CreateNewFrame(CDocument* document) = 0;
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible = true);
    virtual void SetDefaultTitle(CDocument* document);
    // Takes the document out of the list; it is deleted after the current event.
    void RemoveDocument(CDocument* document);
    void CloseAllDocuments(bool endSession);
    bool SaveAllModified();

    // Same path after making it absolute and resolving links.
    static bool SamePath(const std::string& a, const std::string& b);

protected:
    unsigned resourceId_;
    std::string docString_;
    DocFactory docFactory_;
    FrameFactory frameFactory_;
    ViewFactory viewFactory_;
    std::vector<std::unique_ptr<CDocument>> documents_;
    int untitledCount_ = 0;
};

// Many documents, each in MDI child frames of the main MDI frame.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
    CFrameWnd* CreateNewFrame(CDocument* document) override;
};

// One document at a time in the main frame, which it creates on first use.
class CSingleDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
    CFrameWnd* CreateNewFrame(CDocument* document) override;
    void SetDefaultTitle(CDocument* document) override;
};

// Factories for the three classes, as the class library's run-time classes:
//   MakeTemplate<CMultiDocTemplate, CPlennaProDoc, CChildFrame, CPlennaProView>(129, docString)
template <class Template, class Doc, class Frame, class View>
std::unique_ptr<CDocTemplate> MakeTemplate(unsigned resourceId, std::string_view docString)
{
    return std::make_unique<Template>(
        resourceId, docString, [] { return std::unique_ptr<CDocument>(new Doc); },
        [] { return std::unique_ptr<CFrameWnd>(new Frame); }, [] { return std::unique_ptr<CView>(new View); });
}
