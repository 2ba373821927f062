/*
 * Runs the sheet that edits one working copy of an icon through three pages. The constructor
 * points the pages at the same m_icon, OnCreate clears their modified flags and hands them
 * m_bMultiple, and OnInitDialog installs the event filter that later calls PlaceAtCorner. Set
 * m_bMultiple before the sheet is created, because OnCreate is where it is read. Dropped files are
 * sorted by extension and handed to a page.
 */
#include "mapdoc/iconpropsheet.h"

#include <QEvent>
#include <QWidget>

#include "platform/framework/mdiframewnd.h"
#include "platform/framework/winapp.h"

namespace {

constexpr size_t kMaxDroppedPath = 1024;  // bytes

// The last four characters upper-cased name a picture the page shows.
bool IsPictureFile(const std::string& path)
{
    // A shorter path would make the unsigned size() - 4 wrap around.
    if (path.size() < 4)
        return false;
    // "a.jpg" gives ".JPG" and matches; "a.jpeg" gives "JPEG" without its dot and does not.
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext == ".BMP" || ext == ".JPG" || ext == ".GIF";
}

// Places the sheet when it is first shown, when its size is known.
class CornerPlacer : public QObject {
public:
    // Being a child of the widget, the filter is deleted with it. The sheet may go earlier, so
    // alive_ is asked before sheet_ is used.
    CornerPlacer(CIconPropSheet* sheet, QWidget* widget) : QObject(widget), sheet_(sheet), alive_(sheet->Track()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!alive_.Alive())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const bool framed = w->frameGeometry() != w->geometry();
        if (event->type() == QEvent::Show && !placed_) {
            // Set before Place(), whose move() can bring a Move event back into this filter.
            placed_ = true;
            framed_ = framed;
            Place();
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && placed_ && !framed_ &&
                   framed) {
            // Once more when the window manager has put its frame around it.
            framed_ = true;
            Place();
        }
        return false;
    }

private:
    void Place()
    {
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())) {
            CRect area;
            frame->GetMdiClientRect(&area);
            sheet_->PlaceAtCorner(area);
        }
    }

    CIconPropSheet* sheet_;
    Lifeline::Watch alive_;
    bool placed_ = false;
    bool framed_ = false;
};

}  // namespace

void PassDropsToSheet(QWidget* page)
{
    // The search takes in nested children but just those that exist now, so call this after the
    // page has made its controls.
    for (QWidget* control : page->findChildren<QWidget*>())
        control->setAcceptDrops(false);
}

CIconPropSheet::CIconPropSheet(std::string_view caption, CWnd* parent, unsigned selectPage, bool readOnly)
    : CPropertySheet(caption, parent, selectPage), m_bReadOnly(readOnly)
{
    m_page1.m_pIcon = &m_icon;
    m_page2.m_pIcon = &m_icon;
    m_page3.m_pIcon = &m_icon;
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
}

bool CIconPropSheet::IsModified() const { return m_page1.m_bModified || m_page2.m_bModified || m_page3.m_bModified; }

int CIconPropSheet::OnCreate()
{
    m_page1.m_bModified = m_page2.m_bModified = m_page3.m_bModified = false;
    m_page1.m_bMultiple = m_page2.m_bMultiple = m_page3.m_bMultiple = m_bMultiple;
    // After a removal index 1 holds m_page3, so the test on the page itself keeps a second
    // creation from removing that one too.
    if (m_bMultiple && GetPage(1) == &m_page2)
        RemovePage(1);
    return CPropertySheet::OnCreate();
}

bool CIconPropSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    if (QWidget* w = Widget())
        w->installEventFilter(new CornerPlacer(this, w));
    DragAcceptFiles(true);
    return true;
}

void CIconPropSheet::PlaceAtCorner(const CRect& area)
{
    QWidget* w = Widget();
    if (!w || area.IsRectEmpty())
        return;
    // move() places the frame, which before the first show is the window itself.
    const QRect frame = w->frameGeometry();
    // With the area's right edge at 1000, its bottom at 700 and a frame of 440 by 380, the sheet
    // goes to (560, 320).
    w->move(area.right - frame.width(), area.bottom - frame.height());
}

void CIconPropSheet::OnDropFiles(const std::vector<std::string>& paths, CPoint point)
{
    for (const std::string& path : paths) {
        if (path.empty() || path.size() > kMaxDroppedPath)
            continue;
        if (IsPictureFile(path)) {
            // With the picture page left out, a picture is ignored; it does not become the related
            // file instead.
            if (GetPageIndex(&m_page2) >= 0)
                m_page2.DropImage(path);
        } else {
            m_page1.DropRelatedFile(path);
        }
    }
    CPropertySheet::OnDropFiles(paths, point);
}
