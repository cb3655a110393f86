// The resolver behind the stubs of Stubs.S: opens a library at the first call of one of its
// functions and hands back the function, which its stub's slot keeps from then on.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine::detail {
// What a stub hands over: its slot, its function's name, its library.
struct StubEntry {
    void* slot;
    const char* name;
    long library;
};
}  // namespace engine::detail

namespace {

using engine::detail::StubEntry;

#define LIBRARY(index, soname) soname,
#define FUNCTION(library, name)
constexpr const char* kLibraries[] = {
#include "engine/libraries/Functions.def"
};
#undef LIBRARY
#undef FUNCTION
constexpr long kLibraryCount = static_cast<long>(sizeof(kLibraries) / sizeof(kLibraries[0]));

std::mutex g_mutex;
void* g_handles[kLibraryCount] = {};

// A desktop library that is missing or lacks a function leaves nothing to go on with: the
// program stops with the library's or the function's name, as the loader would have at start.
[[noreturn]] void Fail(const char* what, const char* name, const char* error) {
    std::fprintf(stderr, "curlshot: %s %s: %s\n", what, name, error ? error : "unknown error");
    std::abort();
}

}  // namespace

extern "C" void* curlshot_lazy_resolve(const StubEntry* entry) {
    std::lock_guard lock(g_mutex);
    if (entry->library < 0 || entry->library >= kLibraryCount) Fail("no library for", entry->name, nullptr);
    void*& handle = g_handles[entry->library];
    if (!handle) {
        handle = dlopen(kLibraries[entry->library], RTLD_NOW | RTLD_LOCAL);
        if (!handle) Fail("cannot load", kLibraries[entry->library], dlerror());
    }
    dlerror();
    void* function = dlsym(handle, entry->name);
    if (!function) Fail("cannot find", entry->name, dlerror());
    // Read by other threads' stubs without the lock: one aligned pointer store.
    std::atomic_ref<void*>(*static_cast<void**>(entry->slot)).store(function, std::memory_order_release);
    return function;
}
