#pragma once
// A system library opened when a feature first needs it instead of linked: runs that never
// use the feature (headless runs, tests, screenshots without sound) never load its tree.
#include <string>
#include <type_traits>

namespace engine {

class RuntimeLibrary {
public:
    /// Opens `soname` (RTLD_NOW, local); error() says why when it cannot. Never closed: the
    /// loaded functions stay valid for the whole process.
    explicit RuntimeLibrary(const char* soname);

    /// `fn` set to the library's `name`; a missing one makes the library incomplete.
    template <class Fn>
    void Load(Fn& fn, const char* name) {
        static_assert(std::is_pointer_v<Fn>);
        fn = reinterpret_cast<Fn>(Symbol(name));
    }
    /// Opened, with every function Load asked for; else error() names the first one missing.
    bool usable() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void* Symbol(const char* name);
    void* handle_ = nullptr;
    std::string soname_;
    std::string error_;
};

}  // namespace engine
