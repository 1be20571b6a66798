// The class registry: which library serves which class, kept in a file of the user.
//
// It stands in for the system registry's class tree: keys named by paths
// ("CLSID\{...}\InprocServer32"), each with named text values and a default
// value (the name ""). Names of keys and values compare without regard to
// ASCII case; the spelling of the first writer is kept. Servers write it when
// they register, and object creation reads it.
//
// The file is one text file per user (ClassRegistryPath()); every change is
// a read-modify-write of the whole file under a lock shared by all processes
// of the user, and the file is replaced atomically.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::string_view kClassRegistryMagic = "NEXASIM CLASS REGISTRY 1";
// The deepest a key may lie, as the system registry allows: each key of a
// file's path is written with its whole path, so the file grows with the
// square of the depth.
inline constexpr size_t kRegistryKeyDepthLimit = 512;

// A tree of keys in memory.
class RegistryTree {
public:
    RegistryTree();
    ~RegistryTree();
    RegistryTree(RegistryTree&&) noexcept;
    RegistryTree& operator=(RegistryTree&&) noexcept;
    RegistryTree(const RegistryTree&) = delete;
    RegistryTree& operator=(const RegistryTree&) = delete;

    // Creates the key and its missing parents. False for an empty path.
    bool createKey(std::string_view path);
    [[nodiscard]] bool keyExists(std::string_view path) const;
    // Removes the key with everything below it; false when it did not exist.
    bool deleteTree(std::string_view path);
    // Sets a value, creating the key. The default value has the name "".
    bool setValue(std::string_view path, std::string_view name, std::string_view value);
    [[nodiscard]] std::optional<std::string> value(std::string_view path, std::string_view name) const;
    bool deleteValue(std::string_view path, std::string_view name);
    // The names of the direct subkeys, in the order they were made.
    [[nodiscard]] std::vector<std::string> subkeys(std::string_view path) const;

    // The file form, and back; the first line is the magic that names the
    // kind of store. parse() gives nothing for a malformed text or another magic.
    [[nodiscard]] std::string serialize(std::string_view magic = kClassRegistryMagic) const;
    [[nodiscard]] static std::optional<RegistryTree> parse(std::string_view text,
                                                           std::string_view magic = kClassRegistryMagic);

    struct Key;

private:
    std::unique_ptr<Key> root_;
};

// A tree kept in a file of its own: reading gives an empty tree for a missing
// or malformed file; an update is a read-modify-write under the named lock
// `lockName` (shared by every process of the user), and the file is replaced
// atomically; a malformed file is first renamed to its name with ".damaged"
// added. False when the file could not be written (or `change` declined).
// `damaged`, when given, tells a malformed file from a missing or empty one.
[[nodiscard]] RegistryTree RegistryFileRead(const std::string& path, std::string_view magic, bool* damaged = nullptr);
// The tree of the file, or nothing when it is missing, no regular file or malformed.
[[nodiscard]] std::optional<RegistryTree> RegistryFileParse(const std::string& path, std::string_view magic);
bool RegistryFileUpdate(const std::string& path, std::string_view magic, std::string_view lockName,
                        const std::function<bool(RegistryTree&)>& change);

// The file that holds this user's class registry: the path set by
// SetClassRegistryPath, else $NEXASIM_CLASS_REGISTRY, else
// "<config folder>/nexasim/classes.reg".
[[nodiscard]] std::string ClassRegistryPath();
// Test aid: an empty path restores the default.
void SetClassRegistryPath(std::string path);

// The current content (empty when there is no file yet or it is unreadable).
[[nodiscard]] RegistryTree ClassRegistryRead();
// Reads, lets `change` edit, and writes back when it returns true. False
// when the file could not be written (or `change` declined).
bool ClassRegistryUpdate(const std::function<bool(RegistryTree&)>& change);

}  // namespace plat
