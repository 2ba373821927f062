#pragma once

// Compound files (structured storage) through libgsf. A file is read whole,
// checked (compoundfilecheck.h) and then taken apart into a Storage tree; a
// save builds the whole file and replaces the old one atomically. A damaged
// file is refused with a reason, never followed.

#include <string>
#include <string_view>

#include "platform/persist/storage.h"

bool LoadCompoundFile(const std::string& path, Storage* root, std::string* error = nullptr);
bool LoadCompoundFileBytes(std::string_view bytes, Storage* root, std::string* error = nullptr);

bool SaveCompoundFile(const std::string& path, const Storage& root, std::string* error = nullptr);
bool SaveCompoundFileBytes(const Storage& root, std::string* bytes, std::string* error = nullptr);
