/*
 * Fills the main frame's menu bar and key table from two constant tables and trims the menus as
 * they open. Both tables tie an entry to a command id, so a menu item and a key reach the same
 * command by carrying the same number, as 32849 does for the properties item and Alt+Enter.
 * BuildMenus puts in its items whatever the application's settings are; OnInitMenuPopup later
 * takes out the two that depend on them. A new command therefore needs its id in each table it
 * should appear in.
 */
#include "shell/mainframe.h"

#include <QMenu>

#include "mapdoc/plennaproview.h"
#include "platform/framework/commandids.h"
#include "platform/text/cp932.h"
#include "shell/plennasystemapp.h"

// The menu of resource 128. Items without a handler anywhere on the route
// are greyed by the update pass.
void CMainFrame::BuildMenus()
{
    struct Item {
        unsigned id;  // 0: separator
        // UTF-8, converted to CP932 when the item is added. The character after & is the mnemonic,
        // and what follows the tab only shows a shortcut; the key itself is bound in
        // BuildAccelerators.
        const char* text;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    // Menus and items are added in the order of this table, so moving an entry moves it on screen.
    const Menu menus[] = {
        {"ﾌｧｲﾙ(&F)",
         {{ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
          {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
          {ID_FILE_CLOSE, "閉じる(&C)"},
          {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
          {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
          {0, ""},
          {32854, "ｶｽﾀﾑ情報のｲﾝﾎﾟｰﾄ(&I)..."},
          {32856, "ｶｽﾀﾑ情報のｴｸｽﾎﾟｰﾄ(&E)..."},
          {0, ""},
          {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
          {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
          {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
          {0, ""},
          {ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ"},
          {0, ""},
          {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}}},
        {"編集(&E)",
         {{ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
          {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
          {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
          {ID_EDIT_CLEAR, "削除(&D)\tDel"},
          {ID_EDIT_SELECT_ALL, "すべて選択(&A)\tCtrl+A"},
          {0, ""},
          {ID_OLE_INSERT_NEW, "新しいｵﾌﾞｼﾞｪｸﾄの挿入(&N)..."},
          {0, ""},
          {32849, "ﾌﾟﾛﾊﾟﾃｨ(&O)...\tAlt+Enter"},
          {ID_EDIT_GROUPS, "ｸﾞﾙｰﾌﾟの編集(&G)..."}}},
        {"表示(&V)",
         {{ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
          {ID_VIEW_MODEBAR, "編集ﾓｰﾄﾞ ﾊﾞｰ(&M)"},
          {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
          {ID_VIEW_INFOPANEL, "情報ﾘｽﾄ(&L)"},
          {0, ""},
          {ID_VIEW_LINKFRAME, "ﾘﾝｸ地図の枠(&F)"},
          {ID_AUTO_SCROLL, "自動ｽｸﾛｰﾙ(&A)"},
          {0, ""},
          {32777, "拡大(&I)"},
          {32778, "縮小(&O)"}}},
        {"ﾓｰﾄﾞ(&M)", {{32819, "一般(&N)"}, {32823, "図形記入(&G)"}, {32820, "ｶｽﾀﾑ情報(&I)"}}},
        {"地図(&P)",
         {{32789, "地図の正規化..."},
          {ID_MAP_CUTOUT, "地図の切り出し(&M)\tCtrl+E"},
          {ID_SPLIT_JPEG, "JPEGｲﾒｰｼﾞの分割変換(&Q)...\tCtrl+Q"}}},
        {"検索(S)",
         {{32852, "ｶｽﾀﾑ情報を検索(&I)...\tCtrl+I"},
          {32853, "検索結果をｸﾘｱ(&C)"},
          {0, ""},
          {32851, "施設･町名を検索(&P)..."}}},
        {"ｲﾝﾀﾌｪｰｽ(&I)",
         {{32858, "GPSﾄﾞﾗｲﾊﾞ起動(&W)"},
          {32859, "GPSﾄﾞﾗｲﾊﾞ終了(&X)"},
          {32860, "GPSﾌﾟﾛﾊﾟﾃｨ(&P)..."},
          {32861, "位置の自動更新(&A)"},
          {0, ""},
          {32891, "軌跡の表示(&V)"},
          {32892, "軌跡の消去(&C)"},
          {32893, "軌跡の保存(&S)..."},
          {32894, "軌跡の読み込み(&L)..."},
          {0, ""},
          {32904, "移動体情報の追加(&N)..."},
          {32906, "移動体情報の編集(&M)..."}}},
        {"ｳｨﾝﾄﾞｳ(&W)",
         {{ID_WINDOW_NEW, "新しいｳｨﾝﾄﾞｳを開く(&N)"},
          {ID_WINDOW_CASCADE, "重ねて表示(&C)"},
          {ID_WINDOW_TILE_HORZ, "並べて表示(&T)"},
          {ID_WINDOW_ARRANGE, "ｱｲｺﾝの整列(&A)"}}},
        {"ﾍﾙﾌﾟ(&H)", {{ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = AddMenu(Utf8ToCp932(m.title));
        for (const Item& item : m.items) {
            // The id alone decides: the empty text of a separator entry is not read.
            if (item.id == 0)
                AddMenuSeparator(menu);
            else
                AddMenuItem(menu, item.id, Utf8ToCp932(item.text));
        }
    }
}

// The main accelerator table. The keys stay while their commands have no
// handler yet; the update pass greys them as it greys menu items. Ctrl+E,
// which the cut-out item names, is bound to nothing.
void CMainFrame::BuildAccelerators()
{
    // Several keys may share an id: Ctrl+C and Ctrl+Insert both send ID_EDIT_COPY. Some ids, such
    // as 32791 to 32794 of the arrow keys, have no item in BuildMenus, so dropping their rows
    // takes away more than a shortcut for a menu item.
    const struct {
        // A bare Qt::Key converts to a QKeyCombination without modifiers, which lets plain and
        // modified keys share the table.
        QKeyCombination key;
        unsigned id;
    } keys[] = {
        {Qt::Key_PageDown, 32895},
        {Qt::Key_PageUp, 32896},
        {Qt::Key_Up, 32791},
        {Qt::Key_Down, 32792},
        {Qt::Key_Left, 32793},
        {Qt::Key_Right, 32794},
        {Qt::SHIFT | Qt::Key_Left, 32907},
        {Qt::SHIFT | Qt::Key_Right, 32908},
        {Qt::SHIFT | Qt::Key_Up, 32909},
        {Qt::SHIFT | Qt::Key_Down, 32910},
        {Qt::Key_Home, 32914},
        {Qt::Key_Escape, 32768},
        {Qt::Key_Delete, ID_EDIT_CLEAR},
        {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
        {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
        // Enter of the main block and of the keypad.
        {Qt::ALT | Qt::Key_Return, 32849},
        {Qt::ALT | Qt::Key_Enter, 32849},
        {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
        {Qt::CTRL | Qt::Key_Q, ID_SPLIT_JPEG},
        {Qt::CTRL | Qt::Key_I, 32852},
        {Qt::CTRL | Qt::Key_F, 32851},
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    };
    for (const auto& k : keys)
        AddAccelerator(QKeySequence(k.key), k.id);
}

// Runs when a menu is about to open and removes the items the current settings do not offer.
// Without an application object the menus stay as built.
void CMainFrame::OnInitMenuPopup(QMenu* menu)
{
    CMDIFrameWnd::OnInitMenuPopup(menu);
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    // RemoveMenuItem comes second in the condition, so it runs only when the setting rules the
    // item out, and the bar is redrawn only when it reports a removal.
    if (!app->m_host.m_bMakeSpeg && RemoveMenuItem(ID_SPLIT_JPEG))
        DrawMenuBar();
    // The cut-out item stays for edition 2 alone; any other value, such as 1, removes it.
    if (app->m_nEdition != 2 && RemoveMenuItem(ID_MAP_CUTOUT))
        DrawMenuBar();
}
