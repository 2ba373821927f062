#pragma once
#include "platform/framework/wnd.h"

#include <QPointer>
#include <string>
#include <string_view>

class CDataExchange;
class QDialog;
class QEventLoop;

// A dialog. What a dialog template held is built in code: CreateControls
// makes the widgets inside Widget() and registers each under its control id
// (AddControl), so data exchange, notifications and commands work by id.
//
// The modal loop runs the event loop: anything (a D-Bus text, a timer) may
// change or delete what the dialog edits meanwhile, and even the dialog
// itself; write-backs check that their object still exists (lifeline.h).
class CDialog : public CWnd {
public:
    explicit CDialog(CWnd* parent = nullptr);
    ~CDialog() override;

    // Builds the window, OnInitDialog, runs the modal loop; IDOK, IDCANCEL
    // or what EndDialog was given.
    virtual int DoModal();
    // A modeless dialog.
    bool Create(CWnd* parent = nullptr);
    void EndDialog(int result);
    bool IsModalRunning() const { return running_; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void OnClose() override;

    // Moves the member values to the controls (false) or back with
    // validation (true); false when a field failed (its message shown).
    bool UpdateData(bool saveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* pDX);

    void AddControl(unsigned id, QWidget* control);
    QWidget* GetDlgItem(unsigned id) const;
    template <class T>
    T* Control(unsigned id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    // Texts CP932.
    void SetDlgItemText(unsigned id, std::string_view text);
    std::string GetDlgItemText(unsigned id) const;
    void SetDlgItemInt(unsigned id, int value);
    int GetDlgItemInt(unsigned id, bool* translated = nullptr) const;
    void CheckDlgButton(unsigned id, int check);
    int IsDlgButtonChecked(unsigned id) const;
    void CheckRadioButton(unsigned first, unsigned last, unsigned check);
    void EnableDlgItem(unsigned id, bool enable);
    void ShowDlgItem(unsigned id, bool show);

    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;

protected:
    // The dialog template in code.
    virtual void CreateControls() {}
    // Binds the page or dialog window and builds its controls.
    void BuildIn(QWidget* widget);

    CWnd* parent_;
    int modalResult_ = 0;

private:
    struct ControlEntry {
        unsigned id;
        QPointer<QWidget> widget;
    };
    std::vector<ControlEntry> controls_;
    bool running_ = false;
    bool ended_ = false;
    QEventLoop* loop_ = nullptr;
    QObject* focusWatch_ = nullptr;
};
