/*
 * Measures the extra heap a call holds at its height through the address sanitizer's malloc and
 * free hooks, which share three atomics: an on/off switch, the bytes held now and the peak.
 * HeapPeakOf zeroes both counts before switching on; without the sanitizer it just runs the call.
 */
#include "tests/support/heappeak.h"

#include "platform/text/cp932.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

void OnMalloc(const volatile void*, size_t size)
{
    if (!g_counting)
        return;
    const int64_t held = g_held += int64_t(size);
    int64_t peak = g_peak;
    // On failure compare_exchange_weak reloads peak, so the loop ends once another thread has
    // stored a value at least as high.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
}

void OnFree(const volatile void* p)
{
    if (g_counting && p)
        g_held -= int64_t(__sanitizer_get_allocated_size(p));
}

}  // namespace

int64_t HeapPeakOf(const std::function<void()>& call)
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (!installed)
        return -1;
    // The CP932 tables are built once, on first use, for the whole program:
    // not what the call costs.
    Cp932ToUtf8("\x82\xa0");
    g_held = 0;
    g_peak = 0;
    g_counting = true;
    call();
    g_counting = false;
    return g_peak;
}
#else
int64_t HeapPeakOf(const std::function<void()>& call)
{
    call();
    return -1;
}
#endif
