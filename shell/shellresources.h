#pragma once
#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The shell's pictures (shell.qrc, drawn by tools/shellpictures).

// Button image index of a tool bar (128, 228, 231, 276); a null icon beyond its strip.
QIcon ToolBarImage(unsigned bar, int index);
int ToolBarImageCount(unsigned bar);
// Cursor resources 133 to 140 (hot spot at the centre); the arrow for another id.
QCursor ToolCursor(unsigned id);
// Splash pictures 146, 320 and 382.
QPixmap SplashPicture(unsigned id);
// Icon 128: the program's icon.
QIcon ProgramIcon();
