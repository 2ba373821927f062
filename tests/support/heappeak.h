#pragma once
#include <cstdint>
#include <functional>

// The most heap the call held at once beyond what was held before it, in
// bytes (every allocation counts at its requested size, touched or not);
// -1 when the build cannot count (only the address-sanitizer build can).
int64_t HeapPeakOf(const std::function<void()>& call);
