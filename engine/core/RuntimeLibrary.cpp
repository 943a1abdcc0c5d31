/*
 * Opens the library on construction and looks up functions by name, gathering failures in one
 * error string that also decides usability.
 */
#include "engine/core/RuntimeLibrary.h"

#include <dlfcn.h>

namespace engine {

RuntimeLibrary::RuntimeLibrary(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = soname_ + " cannot be loaded (" + (why ? why : "unknown") + ")";
    }
}

void* RuntimeLibrary::Symbol(const char* name) {
    if (!handle_)
        return nullptr;
    void* fn = dlsym(handle_, name);
    // Keeps the first missing name when several are absent.
    if (!fn && error_.empty())
        error_ = soname_ + " lacks " + name;
    return fn;
}

}  // namespace engine
