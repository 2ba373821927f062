#pragma once
#include <QIcon>

// The installer's program icon: a map sheet with a range marked on it.
QIcon InstallerIcon();
