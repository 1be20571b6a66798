// Shared libraries loaded by name, as the system's module loader does.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// A loaded shared library; unloaded when the last owner lets go of it.
class Library {
public:
    Library() = default;
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads a library by the name the system gives it. "name.dll" is loaded
    // as "name.so". A bare name is looked for first in the host program's
    // folder, then in the current folder, then by the loader's own search; a
    // name with a folder is loaded from there. Returns false and keeps the
    // loader's reason (error()) when it cannot be loaded.
    [[nodiscard]] bool load(std::string_view name);
    // Lets go of the library; false (with the loader's reason in error())
    // when the loader refused. Either way this object holds none afterwards.
    bool unload();

    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
    // The address of an exported symbol, or nullptr.
    [[nodiscard]] void* symbol(const char* name) const;
    template <typename Fn>
    [[nodiscard]] Fn function(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

// The file name under which a library name is looked for on this system:
// "x.dll" (any case) becomes "x.so"; a name without extension gains ".so".
std::string LibraryFileName(std::string_view name);

// The folder of the running program, with no trailing separator.
std::string ProgramFolder();

}  // namespace plat
