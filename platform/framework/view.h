#pragma once
#include "platform/framework/wnd.h"

class CDC;
class CDocument;
class CObject;
class CPrintInfo;
class QPagedPaintDevice;
class QPainter;

// A view of a document inside a frame. Paint calls OnPrepareDC and OnDraw
// with a context over the widget's painter; OnUpdate takes the hints that
// the document broadcasts.
class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return document_; }
    // Makes the view's widget inside parent.
    virtual bool Create(QWidget* parent);
    // The widget that goes into the frame (a scroll view's has scroll bars).
    virtual QWidget* OuterWidget() const;

    virtual void OnInitialUpdate();
    // hintObject is whatever the sender passes with the hint (an object, a
    // list, a point); the receiver knows by the hint number.
    virtual void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject);
    virtual void OnDraw(CDC* pDC) = 0;
    // Before each paint and each printed page (pInfo given). Printing with an
    // unknown page count stops after the first page here.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnActivateView(bool activate, CView* activateView, CView* deactiveView);

    // Own handlers, then the document's (and its template's).
    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;

    // Called by the view's widget on paint.
    void PaintWidget(QPainter& painter, const CRect& clip);

    // The class library's print loop: ID_FILE_PRINT (with the print dialog),
    // ID_FILE_PRINT_DIRECT and ID_FILE_PRINT_PREVIEW. OnPreparePrinting
    // refuses (false) or calls DoPreparePrinting, which asks the UI services
    // for the printer; then OnBeginPrinting, per page OnPrepareDC and OnPrint
    // (OnDraw by default) with a printing context, then OnEndPrinting.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    bool DoPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

protected:
    void OnPaint(CDC& dc) override;
    // Makes the widget the view draws on.
    virtual QWidget* MakeViewWidget(QWidget* parent);

private:
    friend class CDocument;
    void PrintJob(bool direct);
    void PrintPages(CPrintInfo* info, QPagedPaintDevice* device);
    CDocument* document_ = nullptr;
};
