#pragma once
#include <string>

// Opens an icon's related file (CP932, as stored) on the desktop: an http or
// https address with the desktop's handler and, when that fails, the web
// browser; a file with the desktop's handler, handed over as one argument.
// A file that would run when opened is refused with a message.
void OpenRelatedFile(const std::string& relatedFile);
