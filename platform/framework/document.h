#pragma once
#include "platform/framework/cmdtarget.h"
#include "platform/framework/lifeline.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDocTemplate;
class CFrameWnd;
class CObject;
class CView;

// A document: what its views show. Its template creates and owns it; it
// closes (and is deleted later) when its last view goes.
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    // CP932.
    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(std::string_view title);
    // Native path; empty for a new document. Sets the title to the file name.
    const std::string& GetPathName() const { return path_; }
    virtual void SetPathName(const std::string& path, bool addToRecentFiles = true);
    void ClearPathName() { path_.clear(); }

    bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    CDocTemplate* GetDocTemplate() const { return template_; }
    const std::vector<CView*>& Views() const { return views_; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    // Calls OnUpdate of every view except sender.
    void UpdateAllViews(CView* sender, intptr_t hint = 0, CObject* hintObject = nullptr);
    void UpdateFrameTitles();

    virtual bool OnNewDocument();
    // The default reads the file and hands its bytes to LoadContents.
    virtual bool OnOpenDocument(const std::string& path);
    // The default writes StoreContents' bytes atomically.
    virtual bool OnSaveDocument(const std::string& path);
    // Destroys the document's frames, then the document is deleted later.
    virtual void OnCloseDocument();
    // Asked before the document closes: true to go on. The default asks
    // whether to save a modified document.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(CFrameWnd* frame);
    virtual void DeleteContents() {}
    // The file's contents; documents with an archive form read and write it here.
    virtual bool LoadContents(const std::string& bytes);
    virtual bool StoreContents(std::string* bytes);

    // Saves to the path (asking for one when empty or replace is false).
    bool DoSave(const std::string& path, bool replace = true);
    bool DoFileSave();
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave({}, true); }
    void OnFileClose();

    // Own handlers, then the template's.
    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;

    Lifeline::Watch Track() const { return life_.Track(); }
    bool IsClosing() const { return closing_; }

    bool m_bAutoDelete = true;

private:
    friend class CDocTemplate;
    CDocTemplate* template_ = nullptr;
    std::vector<CView*> views_;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    bool closing_ = false;
    Lifeline life_;
};
