// Shared libraries loaded by name.
#include "platform/sys/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace plat {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::string LibraryFileName(std::string_view name)
{
    std::string file(name);
    std::replace(file.begin(), file.end(), '\\', '/');
    if (EndsWithNoCase(file, ".dll"))
        file.replace(file.size() - 4, 4, ".so");
    else if (!EndsWithNoCase(file, ".so") && std::filesystem::path(file).extension().empty())
        file += ".so";
    return file;
}

std::string ProgramFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return exe.parent_path().string();
}

Library::~Library() { unload(); }

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_))
{
}

Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Library::load(std::string_view name)
{
    unload();
    error_.clear();
    const std::string file = LibraryFileName(name);
    std::vector<std::string> candidates;
    if (file.find('/') == std::string::npos) {
        candidates.push_back(ProgramFolder() + "/" + file);
        std::error_code ec;
        auto cwd = std::filesystem::current_path(ec);
        if (!ec)
            candidates.push_back((cwd / file).string());
        candidates.push_back(file);  // the loader's own search
    } else {
        candidates.push_back(file);
    }
    for (const auto& candidate : candidates) {
        const bool searched = candidate.find('/') == std::string::npos;
        // A name the file system refuses (too long, a loop of links) is no
        // library there: the error form, which does not throw.
        std::error_code missing;
        if (!searched && !std::filesystem::exists(candidate, missing))
            continue;
        dlerror();
        if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            handle_ = h;
            path_ = candidate;
            return true;
        }
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + candidate;
    }
    if (error_.empty())
        error_ = "library not found: " + std::string(name);
    return false;
}

bool Library::unload()
{
    bool freed = true;
    if (handle_) {
        if (dlclose(handle_) != 0) {
            const char* reason = dlerror();
            error_ = reason ? reason : "";
            freed = false;
        }
        handle_ = nullptr;
    }
    path_.clear();
    return freed;
}

void* Library::symbol(const char* name) const
{
    if (!handle_)
        return nullptr;
    return dlsym(handle_, name);
}

}  // namespace plat
