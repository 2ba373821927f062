/*
 * Keeps a three-column tree of moving objects in step with a CMarkerArray it does not own. Each
 * row stores the raw pointer of its object, and rows_ maps the pointer back to the row, so Update
 * can rewrite one row without a search through the tree. Since the pointers are not owned, Fill
 * has to run after objects leave the list and before their rows are used again. filling_ keeps the
 * control's own changes from reaching onSelect as if the user had made them.
 */
#include "shell/movingobjectlist.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/text/cp932.h"

namespace {

constexpr int kObjectRole = Qt::UserRole;

}  // namespace

CMovingObjectList::CMovingObjectList(QWidget* parent) : tree_(new QTreeWidget(parent))
{
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({Cp932ToQString(CP932("名称")), Cp932ToQString(CP932("時刻")),
                            Cp932ToQString(CP932("状"))});
    // The widths of the original font, widened where this font's texts need more.
    const QFontMetrics metrics = tree_->fontMetrics();
    const auto fit = [&](int width, const QString& text) {
        return std::max(width, metrics.horizontalAdvance(text) + 14);
    };
    tree_->setColumnWidth(0, 86);
    tree_->setColumnWidth(1, fit(40, QStringLiteral("00:00")));
    tree_->setColumnWidth(2, fit(20, Cp932ToQString(CP932("状"))));
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] {
        if (!filling_ && onSelect)
            onSelect(Selected());
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this] {
        if (onDoubleClick)
            onDoubleClick();
    });
}

// The hour has no leading zero, so five past nine reads 9:05.
std::string CMovingObjectList::TimeText(const CMarker& object)
{
    std::tm tm{};
    if (object.GetDotCount() == 0 || object.m_fixTime == -1 || !LocalTime32(object.m_fixTime, &tm))
        return "--:--";
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

std::string CMovingObjectList::StateText(const CMarker& object)
{
    if (object.GetDotCount() == 0)
        return "-";
    return std::to_string(object.m_flags & kMarkerStatusMask);
}

// Writing the sorted column can make the tree sort again, so the name is set only when it changed;
// under the default sort a new position then leaves the row in place.
void CMovingObjectList::SetTexts(QTreeWidgetItem* item, const CMarker& object)
{
    const QString name = Cp932ToQString(object.m_name);
    if (item->text(0) != name)
        item->setText(0, name);
    item->setText(1, QString::fromLatin1(TimeText(object).c_str()));
    item->setText(2, QString::fromLatin1(StateText(object).c_str()));
}

QTreeWidgetItem* CMovingObjectList::AddRow(CMarker* object)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(object)));
    // The texts go in before the row joins the tree, which places it by them when sorting is on,
    // as it is in Update.
    SetTexts(item, *object);
    tree_->addTopLevelItem(item);
    rows_.insert(object, item);
    return item;
}

void CMovingObjectList::Fill(const CMarkerArray* list)
{
    filling_ = true;
    {
        const QSignalBlocker block(tree_);
        // With sorting on, each added row would be sorted in by itself; here the sort waits until
        // the last row is in.
        tree_->setSortingEnabled(false);
        tree_->clear();
        // The clear above deleted the items, so the map must be emptied with them.
        rows_.clear();
        if (list)
            for (const auto& object : *list)
                AddRow(object.get());
        tree_->setSortingEnabled(true);
        tree_->sortByColumn(0, Qt::AscendingOrder);
        // The chosen object keeps its row chosen.
        if (list)
            for (const auto& object : *list)
                if (object->m_selected) {
                    Select(object.get());
                    break;
                }
    }
    filling_ = false;
    tree_->viewport()->update();
}

void CMovingObjectList::Update(CMarker* object)
{
    if (!object)
        return;
    filling_ = true;
    if (QTreeWidgetItem* item = rows_.value(object))
        SetTexts(item, *object);
    else
        AddRow(object);
    filling_ = false;
}

// The row is the place on screen, which changes with the sort, not the index in the CMarkerArray;
// a row out of range gives null.
CMarker* CMovingObjectList::RowObject(int row) const
{
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    return item ? static_cast<CMarker*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
}

CMarker* CMovingObjectList::Selected() const
{
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    return items.isEmpty() ? nullptr : static_cast<CMarker*>(items.front()->data(0, kObjectRole).value<void*>());
}

// An object without a row clears the selection. Called from outside Fill, a change of selection
// goes on to onSelect just like a click.
void CMovingObjectList::Select(const CMarker* object)
{
    QTreeWidgetItem* item = object ? rows_.value(object) : nullptr;
    if (!item) {
        tree_->clearSelection();
        return;
    }
    tree_->setCurrentItem(item);
    item->setSelected(true);
    tree_->scrollToItem(item);
}

int CMovingObjectList::RowCount() const { return tree_->topLevelItemCount(); }

std::string CMovingObjectList::Text(int row, int column) const
{
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    return item ? QStringToCp932(item->text(column)) : std::string();
}
