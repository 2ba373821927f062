#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPointer>

#include "platform/framework/lifeline.h"

class CDrawObj;
class CObjectList;
class CSearchResultList;
class QListWidget;
class QListWidgetItem;

// The panel's custom-information list. Items carry a stable id of their
// object, never its address; an id is resolved only while its object still
// lives and is listed. A refresh compares the list with its source and
// touches only the items that came, went or changed their text.
class CCustomInfoList {
public:
    // Which objects the list shows: the panel's group filter (0 all,
    // 1 the search result, n >= 2 group n - 2).
    struct Source {
        const CObjectList* objects = nullptr;
        const CSearchResultList* searchResult = nullptr;
        int filter = 0;
    };

    explicit CCustomInfoList(QListWidget* list);

    void Refresh(const Source& source);
    // Lists objects just added to the source (those the filter passes and
    // that are not listed yet), without walking the source.
    void Add(const std::vector<CDrawObj*>& objects, const Source& source);
    // Marks exactly the items whose objects are in selection (none when null).
    void SyncSelection(const CObjectList* selection);

    // The object of an item, null when it is gone.
    CDrawObj* ObjectOf(const QListWidgetItem* item) const;
    CDrawObj* ObjectOfId(uint64_t id) const;
    // The objects of the selected items, in list order; the object under the caret.
    std::vector<CDrawObj*> SelectedObjects() const;
    CDrawObj* CaretObject() const;
    // The item of an object, null when it is not listed.
    QListWidgetItem* ItemOf(const CDrawObj* object) const;

    // "*名称未登録" for an empty name; other objects than icons in brackets (CP932).
    static std::string ItemText(const CDrawObj& object);

    QListWidget* Widget() const;
    // True while the list itself changes the selection marks.
    bool Syncing() const { return syncing_; }

private:
    struct Entry {
        uint64_t id = 0;
        QListWidgetItem* item = nullptr;
        Lifeline::Watch watch;
        std::string text;
        uint64_t seen = 0;
    };

    bool Passes(const CDrawObj& object, const Source& source) const;
    // A new entry and its item, not yet in the list widget.
    QListWidgetItem* NewEntry(CDrawObj* object, std::string text);
    void Insert(const std::vector<QListWidgetItem*>& added);

    QPointer<QListWidget> list_;  // null once the panel is gone
    std::unordered_map<const CDrawObj*, Entry> entries_;
    std::unordered_map<uint64_t, const CDrawObj*> byId_;
    uint64_t nextId_ = 1;
    uint64_t pass_ = 0;
    bool syncing_ = false;
};
