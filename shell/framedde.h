#pragma once
#include <QTimer>
#include <string>

#include "mapdoc/ddecommands.h"
#include "shell/maindde.h"

class CMainFrame;

// The main frame's DDE: its instance and callback, the command interpreter,
// and what the commands need of the frame and its active map view. Commands
// that wait for a modal dialog run once it has ended.
class CFrameDde : public CDdeCommandHost, public CMainDdeHost {
public:
    explicit CFrameDde(CMainFrame& frame);
    ~CFrameDde() override;

    bool Start();
    CDdeCommands& Commands() { return commands_; }
    CMainDde& Dde() { return dde_; }

    // CDdeCommandHost
    bool HasActiveView() const override;
    void InvalidateMarker(const CMarker& marker) override;
    void CenterOn(CPoint point) override;
    void ShowNormal() override;
    void SendCommand(int id) override;
    void RefreshGroupCombo() override;
    void RefreshCustomInfoList() override;
    void CustomInfoAdded(CDrawObj* object) override;
    void UpdateAllDocumentViews() override;
    void ShowSearchResults() override;
    void PostClose() override;
    void RemoveObject(CDrawObj* object) override;
    bool IsModalActive() const override;
    bool IsEditedBySheet(const CDrawObj* object) const override;
    bool ExecuteAccess(const std::string& text) override;

    // CMainDdeHost
    void OnDdeConnect(int code) override;
    void OnCommandRun() override;
    void OnDriverText(const std::string& text) override;
    void OnDdeDisconnect(HCONV conv) override;

private:
    CMainFrame& frame_;
    CDdeCommands commands_{*this};
    CMainDde dde_{commands_, *this};
    QTimer deferredTimer_;
};
