/*
 * Fixed numbers by which menus, bars and command handlers refer to the same command. They fall
 * into blocks: file, edit, window and help commands from 57600, OLE commands from 57856,
 * indicators from 59137 and bars from 59392. Values must stay distinct among commands, since
 * handler lookup compares nothing but the number.
 */
#pragma once

// Command and indicator ids of the class library's standard commands; the
// programs' stored resources and command tables use these numbers.
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_CLOSE = 57602;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_PAGE_SETUP = 57605;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
// First and last of a block of 16 consecutive ids, both ends included: 57631 - 57616 + 1 = 16. The
// ids between them have no names but are taken.
constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
constexpr unsigned ID_FILE_MRU_FILE16 = 57631;
constexpr unsigned ID_EDIT_CLEAR = 57632;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_PASTE_LINK = 57638;
constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_WINDOW_NEW = 57648;
constexpr unsigned ID_WINDOW_ARRANGE = 57649;
constexpr unsigned ID_WINDOW_CASCADE = 57650;
constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
constexpr unsigned ID_WINDOW_TILE_VERT = 57652;
// The numbered items of the window list: the first nine child frames.
constexpr unsigned AFX_IDM_FIRST_MDICHILD = 0xFF00;
// With the base above, the items run from 0xFF00 to 0xFF08.
constexpr unsigned kMaxWindowListItems = 9;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_HELP_INDEX = 57666;
constexpr unsigned ID_HELP_FINDER = 57667;
constexpr unsigned ID_HELP_USING = 57668;
constexpr unsigned ID_CONTEXT_HELP = 57669;
constexpr unsigned ID_HELP = 57670;
constexpr unsigned ID_DEFAULT_HELP = 57671;
constexpr unsigned ID_OLE_INSERT_NEW = 57856;
constexpr unsigned ID_OLE_EDIT_LINKS = 57857;
constexpr unsigned ID_OLE_EDIT_CONVERT = 57858;
constexpr unsigned ID_OLE_VERB_FIRST = 57872;

constexpr unsigned ID_INDICATOR_CAPS = 59137;
constexpr unsigned ID_INDICATOR_NUM = 59138;
constexpr unsigned ID_INDICATOR_SCRL = 59139;
constexpr unsigned ID_INDICATOR_KANA = 59142;
// Zero lies outside all the blocks here, so it can't be mistaken for one of these commands.
constexpr unsigned ID_SEPARATOR = 0;

constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
// Same numbers as the two view commands above: one id names both the bar and its command, so each
// pair must change together.
constexpr unsigned AFX_IDW_TOOLBAR = 59392;
constexpr unsigned AFX_IDW_STATUS_BAR = 59393;
