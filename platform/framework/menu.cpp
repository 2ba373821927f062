/*
 * Builds menus as plain item trees and turns them into Qt menus only when they are shown. Edits by
 * command id share one recursive search, Find, which also reports the menu that directly holds the
 * item. TrackPopupMenu asks the installed handler, or else fills a temporary QMenu and runs it,
 * then sends the chosen id to the owner window. The handler is one static shared by the whole
 * program.
 */
#include "platform/framework/menu.h"

#include "platform/framework/wnd.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

CMenu::TrackHandler& Handler()
{
    static CMenu::TrackHandler handler;
    return handler;
}

void Fill(QMenu* menu, const CMenu& source)
{
    // A submenu recurses into its own QMenu; for a plain item the command id travels in the
    // action's data, where TrackPopupMenu reads it back.
    for (const CMenu::Item& item : source.Items()) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* sub = menu->addMenu(Cp932ToQString(item.text));
            Fill(sub, *item.popup);
        } else {
            QAction* action = menu->addAction(Cp932ToQString(item.text));
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

}  // namespace

void CMenu::AppendMenu(unsigned flags, unsigned id, std::string_view text)
{
    Item item;
    // MF_GRAYED (0x0001) alone gives a grayed text item; with MF_SEPARATOR set, id and text are
    // dropped and stay 0 and empty.
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.grayed = (flags & MF_GRAYED) != 0;
    if (!item.separator) {
        item.id = id;
        item.text = std::string(text);
    }
    items_.push_back(std::move(item));
}

CMenu* CMenu::AppendPopup(std::string_view text)
{
    Item item;
    item.text = std::string(text);
    item.popup = std::make_unique<CMenu>();
    items_.push_back(std::move(item));
    // The submenu lives on the heap, so this pointer survives later growth of items_; a pointer to
    // an Item does not.
    return items_.back().popup.get();
}

CMenu::Item* CMenu::Find(unsigned id, CMenu** owner)
{
    // Depth first, and the first match wins if ids repeat. Submenu entries themselves never match,
    // and owner is written only on success.
    for (Item& item : items_) {
        if (item.popup) {
            if (Item* found = item.popup->Find(id, owner))
                return found;
        } else if (!item.separator && item.id == id) {
            if (owner)
                *owner = this;
            return &item;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::FindItem(unsigned id) const { return const_cast<CMenu*>(this)->Find(id, nullptr); }

bool CMenu::DeleteMenu(unsigned id)
{
    CMenu* owner = nullptr;
    Item* item = Find(id, &owner);
    if (!item)
        return false;
    // The item may sit in a submenu, so it is erased from that menu's vector; the pointer
    // difference is its index, 2 for the third item.
    owner->items_.erase(owner->items_.begin() + (item - owner->items_.data()));
    return true;
}

bool CMenu::SetMenuText(unsigned id, std::string_view text)
{
    Item* item = Find(id, nullptr);
    if (item)
        item->text = std::string(text);
    return item != nullptr;
}

bool CMenu::EnableMenuItem(unsigned id, bool enable)
{
    Item* item = Find(id, nullptr);
    if (item)
        item->grayed = !enable;
    return item != nullptr;
}

bool CMenu::CheckMenuRadioItem(unsigned first, unsigned last, unsigned id)
{
    CMenu* owner = nullptr;
    Item* item = Find(id, &owner);
    if (!item)
        return false;
    // Only reached once id is found, so an unknown id leaves the marks alone. With 10 to 12 and id
    // 11, all three are cleared, then 11 is marked.
    for (Item& other : owner->items_)
        if (!other.separator && !other.popup && other.id >= first && other.id <= last)
            other.checked = false;
    item->checked = true;
    return true;
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    if (pos < 0 || pos >= GetMenuItemCount())
        return nullptr;
    // Null for a position that holds a plain item or separator.
    return items_[pos].popup.get();
}

unsigned CMenu::TrackPopupMenu(unsigned, int x, int y, CWnd* owner) const
{
    // The menu runs a nested event loop in which the owner can be destroyed, so its lifetime is
    // watched from before the menu opens.
    const Lifeline::Watch alive = owner ? owner->Track() : Lifeline::Watch{};
    unsigned chosen = 0;
    if (Handler()) {
        chosen = Handler()(*this, CPoint{x, y});
    } else {
        QMenu menu;
        Fill(&menu, *this);
        if (QAction* action = menu.exec(QPoint(x, y)))
            chosen = action->data().toUInt();
    }
    if (chosen != 0 && owner && alive.Alive())
        owner->OnCommand(chosen);
    return chosen;
}

void CMenu::SetTrackHandler(TrackHandler handler) { Handler() = std::move(handler); }
