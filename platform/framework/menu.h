#pragma once
#include "platform/base/geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

// Menu item flags of the class library.
constexpr unsigned MF_STRING = 0x0000;
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_SEPARATOR = 0x0800;

// Popup menu alignment and tracking flags.
constexpr unsigned TPM_LEFTALIGN = 0x0000;
constexpr unsigned TPM_RIGHTBUTTON = 0x0002;

// A popup menu built at run time: items with command ids (which need not
// exist beforehand), separators and submenus. Texts are CP932.
class CMenu {
public:
    struct Item {
        unsigned id = 0;
        std::string text;
        bool separator = false;
        bool grayed = false;
        bool checked = false;  // the radio mark
        std::unique_ptr<CMenu> popup;
    };

    void AppendMenu(unsigned flags, unsigned id = 0, std::string_view text = {});
    // Appends a submenu and returns it.
    CMenu* AppendPopup(std::string_view text);
    // These find the item by command id in this menu or its submenus.
    bool DeleteMenu(unsigned id);
    bool SetMenuText(unsigned id, std::string_view text);
    bool EnableMenuItem(unsigned id, bool enable);
    // Marks id and clears the marks of first to last in id's menu.
    bool CheckMenuRadioItem(unsigned first, unsigned last, unsigned id);
    const Item* FindItem(unsigned id) const;
    CMenu* GetSubMenu(int pos) const;
    int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
    const std::vector<Item>& Items() const { return items_; }

    // Shows the menu at a screen point until the user chooses or leaves;
    // the chosen command goes to owner as a menu command. The chosen id, 0
    // for none.
    unsigned TrackPopupMenu(unsigned flags, int x, int y, CWnd* owner) const;

    // Who answers TrackPopupMenu instead of the user (tests): the menu and
    // the point in, the chosen id out. Empty restores the real menu.
    using TrackHandler = std::function<unsigned(const CMenu&, CPoint)>;
    static void SetTrackHandler(TrackHandler handler);

private:
    Item* Find(unsigned id, CMenu** owner);
    std::vector<Item> items_;
};
