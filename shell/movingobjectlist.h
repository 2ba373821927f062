#pragma once
#include <QHash>
#include <functional>
#include <string>

#include "mapdoc/movingobjects.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The information panel's moving-object list: report rows "名称", "時刻",
// "状" sorted by name, single selection, each row's data its object. A
// position changes one row; only a change of the list's members fills it
// anew, so a long live list costs nothing per position.
class CMovingObjectList {
public:
    explicit CMovingObjectList(QWidget* parent);
    QTreeWidget* Widget() const { return tree_; }

    // All rows anew from the list (none for null).
    void Fill(const CMarkerArray* list);
    // The row of one object follows it; an object without a row gets one.
    void Update(CMarker* object);
    // The object of the selected row, or null.
    CMarker* Selected() const;
    // Selects the row of an object (null: none).
    void Select(const CMarker* object);
    int RowCount() const;
    // The texts of a row in display order (CP932).
    std::string Text(int row, int column) const;
    CMarker* RowObject(int row) const;

    // The columns' texts of an object.
    static std::string TimeText(const CMarker& object);
    static std::string StateText(const CMarker& object);

    // The user chose a row (the new object, null for none) / double-clicked one.
    std::function<void(CMarker*)> onSelect;
    std::function<void()> onDoubleClick;

private:
    void SetTexts(QTreeWidgetItem* item, const CMarker& object);
    QTreeWidgetItem* AddRow(CMarker* object);

    QTreeWidget* tree_;
    QHash<const CMarker*, QTreeWidgetItem*> rows_;
    bool filling_ = false;
};
