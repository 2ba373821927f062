/*
 * Keeps a Qt list widget in step with a set of drawing objects and translates between items and
 * objects. Refresh and Add pick objects through the filter, record each new one with NewEntry and
 * hand the new items to Insert. An object's entry in entries_ and its id in byId_ are made and
 * erased together, and lookups from an item pass through both maps. Objects may be deleted without
 * notice to the list, so a stored pointer counts only while its watch is alive. SyncSelection goes
 * the other way and sets the marks from a selection held elsewhere.
 */
#include "shell/custominfolist.h"

#include <QListWidget>
#include <unordered_set>

#include "mapdoc/drawobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/searchresultlist.h"
#include "platform/text/cp932.h"

namespace {

constexpr int kIdRole = Qt::UserRole;

}  // namespace

CCustomInfoList::CCustomInfoList(QListWidget* list) : list_(list) {}

QListWidget* CCustomInfoList::Widget() const { return list_; }

std::string CCustomInfoList::ItemText(const CDrawObj& o)
{
    const std::string name = o.m_name.empty() ? std::string(CP932("*名称未登録")) : o.m_name;
    return o.GetKind() == kDrawIcon ? name : "[" + name + "]";
}

// Works by mark and sweep: raising pass_ outdates the mark of every entry, the walk stamps the
// entries it meets, and the sweep deletes those left unstamped. A null source, such as filter 1
// without a search result, therefore empties the list.
void CCustomInfoList::Refresh(const Source& source)
{
    if (!list_)
        return;
    const CObjectList* objects =
        source.filter == 1 ? (source.searchResult ? &source.searchResult->List() : nullptr) : source.objects;
    // Filter 5 gives group 3; -1 switches the group test off for filters 0 and 1.
    const int group = source.filter >= 2 ? source.filter - 2 : -1;
    ++pass_;
    std::vector<QListWidgetItem*> added;
    list_->setUpdatesEnabled(false);
    for (POSITION pos = objects ? objects->GetHeadPosition() : nullptr; pos;) {
        auto* o = static_cast<CDrawObj*>(objects->GetNext(pos));
        if (!o || (group >= 0 && o->m_group != group))
            continue;
        std::string text = ItemText(*o);
        auto it = entries_.find(o);
        if (it != entries_.end() && !it->second.watch.Alive()) {
            // Another object at a freed one's address.
            byId_.erase(it->second.id);
            delete it->second.item;
            entries_.erase(it);
            it = entries_.end();
        }
        if (it == entries_.end()) {
            added.push_back(NewEntry(o, std::move(text)));
            continue;
        }
        Entry& e = it->second;
        if (e.seen == pass_)
            continue;  // listed twice in the source
        e.seen = pass_;
        if (e.text != text) {
            e.item->setText(Cp932ToQString(text));
            e.text = std::move(text);
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.seen == pass_) {
            ++it;
            continue;
        }
        // The id must be read before the entry goes. Deleting a QListWidgetItem also takes it out
        // of its widget.
        byId_.erase(it->second.id);
        delete it->second.item;
        it = entries_.erase(it);
    }
    Insert(added);
    list_->setUpdatesEnabled(true);
}

bool CCustomInfoList::Passes(const CDrawObj& o, const Source& source) const
{
    if (source.filter == 1)
        return source.searchResult && source.searchResult->Contains(&o);
    return source.filter < 2 || o.m_group == source.filter - 2;
}

// The entry is stamped with the current pass, so the sweep in Refresh spares it and a second
// listing of the object is skipped. The caller must pass the item to Insert, or it stays outside
// the widget.
QListWidgetItem* CCustomInfoList::NewEntry(CDrawObj* o, std::string text)
{
    Entry e;
    e.id = nextId_++;
    e.watch = o->Track();
    // Made before text is moved into the entry below.
    e.item = new QListWidgetItem(Cp932ToQString(text));
    e.item->setData(kIdRole, QVariant::fromValue<qulonglong>(e.id));
    e.text = std::move(text);
    e.seen = pass_;
    byId_.emplace(e.id, o);
    QListWidgetItem* item = e.item;
    entries_.emplace(o, std::move(e));
    return item;
}

void CCustomInfoList::Insert(const std::vector<QListWidgetItem*>& added)
{
    // A few new items go to their places; many are sorted in once.
    const bool sorting = list_->isSortingEnabled();
    // With 800 items listed the limit is 50, so 100 new ones are sorted in together; with 3200 it
    // is 200, so the same 100 are placed singly. Up to 64 are placed singly whatever the length.
    const bool many = added.size() > 64 && added.size() > static_cast<size_t>(list_->count()) / 16;
    if (sorting && many)
        list_->setSortingEnabled(false);
    for (QListWidgetItem* item : added)
        list_->addItem(item);
    if (sorting && many) {
        list_->sortItems();
        list_->setSortingEnabled(true);
    }
}

void CCustomInfoList::Add(const std::vector<CDrawObj*>& objects, const Source& source)
{
    if (!list_)
        return;
    std::vector<QListWidgetItem*> added;
    for (CDrawObj* o : objects) {
        if (!o || !Passes(*o, source))
            continue;
        auto it = entries_.find(o);
        if (it != entries_.end()) {
            // A dead entry means the address was reused, so it is dropped and the object listed
            // afresh under a new id.
            if (it->second.watch.Alive())
                continue;
            byId_.erase(it->second.id);
            delete it->second.item;
            entries_.erase(it);
        }
        added.push_back(NewEntry(o, ItemText(*o)));
    }
    Insert(added);
}

void CCustomInfoList::SyncSelection(const CObjectList* selection)
{
    if (!list_)
        return;
    std::unordered_set<const CObject*> chosen;
    for (POSITION pos = selection ? selection->GetHeadPosition() : nullptr; pos;)
        chosen.insert(selection->GetNext(pos));
    syncing_ = true;
    const QSignalBlocker block(list_);
    for (const auto& [object, e] : entries_) {
        // A dead entry can share its address with a newly selected object, hence the watch.
        const bool selected = chosen.count(object) != 0 && e.watch.Alive();
        if (e.item->isSelected() != selected)
            e.item->setSelected(selected);
    }
    syncing_ = false;
    list_->viewport()->update();
}

CDrawObj* CCustomInfoList::ObjectOfId(uint64_t id) const
{
    auto it = byId_.find(id);
    if (it == byId_.end())
        return nullptr;
    auto e = entries_.find(it->second);
    // The id is compared too, so an old id cannot reach a newer entry at the same address.
    if (e == entries_.end() || e->second.id != id || !e->second.watch.Alive())
        return nullptr;
    return const_cast<CDrawObj*>(it->second);
}

CDrawObj* CCustomInfoList::ObjectOf(const QListWidgetItem* item) const
{
    return item ? ObjectOfId(item->data(kIdRole).toULongLong()) : nullptr;
}

std::vector<CDrawObj*> CCustomInfoList::SelectedObjects() const
{
    std::vector<CDrawObj*> out;
    for (int i = 0; list_ && i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (item->isSelected())
            if (CDrawObj* o = ObjectOf(item))
                out.push_back(o);
    }
    return out;
}

CDrawObj* CCustomInfoList::CaretObject() const { return list_ ? ObjectOf(list_->currentItem()) : nullptr; }

QListWidgetItem* CCustomInfoList::ItemOf(const CDrawObj* object) const
{
    auto it = entries_.find(object);
    return it == entries_.end() || !it->second.watch.Alive() ? nullptr : it->second.item;
}
