#pragma once
#include <string>

// The document to open when the command line names none: the remembered
// start document when it can be opened for reading; when none is
// remembered, "map/日本全図.rxf" of the program folder when it can; else ""
// (a new empty document).
std::string ChooseStartDocument(const std::string& remembered, const std::string& programFolder);

// The sample map of the program folder (native path, found without regard to case).
std::string SampleMapPath(const std::string& programFolder);
