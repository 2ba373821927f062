#pragma once
#include <vector>

class CIconObj;
class CPlennaProView;

// The property sheet of one icon, run modally on a working copy. On OK with
// a change the icon takes the values back (redrawn before and after, the
// custom information marked modified, the frame's list refreshed); an icon
// of a group without the edit flag keeps its values, with a message.
// Cancelling the sheet of an icon the icon tool has just placed drops that
// icon from view's selection and document. An icon deleted while the sheet
// was open is left alone. 2 after Cancel, else 1.
int EditIconProperties(CIconObj& icon, CPlennaProView* view);

// The shared appearance of several icons (the first one's values) in the
// sheet's several-icons mode; on OK with a change every icon of a group
// with the edit flag takes it, the others are skipped with a message. The
// names, texts, notes, related files and pictures are not touched.
int EditSeveralIconsProperties(const std::vector<CIconObj*>& icons);

// The values the sheet edits of one icon: appearance, group, flag word and
// the five strings (title, text, note, related file, image path).
void CopyIconValues(const CIconObj& from, CIconObj& to);
// The same without the five strings.
void CopySharedIconValues(const CIconObj& from, CIconObj& to);
