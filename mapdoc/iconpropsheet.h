#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "mapdoc/iconobj.h"
#include "mapdoc/iconproperty1.h"
#include "mapdoc/iconproperty2.h"
#include "mapdoc/iconproperty3.h"
#include "platform/framework/propertysheet.h"

// The least size of every page (pixels): the sheet keeps its size when a
// page is created on its first showing.
constexpr int kIconPageWidth = 420, kIconPageHeight = 320;

class QWidget;
// The page's controls take no drops themselves (edits would take a file's
// name as text): a file dropped anywhere on the sheet reaches the sheet.
void PassDropsToSheet(QWidget* page);

// The sheet of custom information: "一般", "ｲﾒｰｼﾞと注釈" and "表示" on a
// working copy of an icon that the caller fills before DoModal and reads
// back after IDOK when IsModified. With several icons (m_bMultiple) the
// picture page is left out and only the shared appearance is editable.
class CIconPropSheet : public CPropertySheet {
public:
    CIconPropSheet(std::string_view caption, CWnd* parent = nullptr, unsigned selectPage = 0, bool readOnly = false);

    // The pages' modified flags or-ed together.
    bool IsModified() const;

    CIconObj m_icon;  // the working copy
    bool m_bMultiple = false;
    bool m_bReadOnly = false;  // kept for the caller; the sheet edits all the same
    CIconProperty1 m_page1;
    CIconProperty2 m_page2;
    CIconProperty3 m_page3;

    int OnCreate() override;
    bool OnInitDialog() override;
    // A picture (".BMP", ".JPG", ".GIF") goes to the picture page, any other
    // file to the general page as the related file.
    void OnDropFiles(const std::vector<std::string>& paths, CPoint point) override;

    // Moves the sheet so that its right and bottom edges meet those of the
    // main frame's child area (screen coordinates); nothing for an empty area.
    void PlaceAtCorner(const CRect& area);
};
