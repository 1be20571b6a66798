// The settings-file library: stores kept as key trees in text files, changes journalled until they reach the file.
#include "outside/profstore/profstore.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "platform/com/class_registry.h"
#include "platform/sys/path.h"

namespace {

// Typed settings are served from text files through integer handles. A handle names a store that
// holds the file's key tree as last read, and one process-wide mutex guards the handle table and
// the work done on a store. Reads compare the file's stamp with the remembered one and reload on a
// difference, then look the value up. Writes go straight to the file through Flush, unless a
// transaction is open: then they change the tree and join the journal, which the commit hands to
// Flush. Reloading replays the journal, so an open transaction keeps seeing its own values.
constexpr std::string_view kFileMagic = "NEXASIM SETTINGS 1";
constexpr std::string_view kRegistryMagic = "NEXASIM REGISTRY 1";
constexpr std::string_view kLockName = "nexasim.profstore";

// One write waiting for its file. The key path already has the root in front, so selecting another
// root later does not move changes made before.
struct Change {
    std::string keyPath;
    std::string name;
    std::string value;
};

// What tells one state of a file from another.
struct Stamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    int64_t size = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// State behind one handle. The journal holds entries only while inTransaction is set, and a
// registry store never enters a transaction.
struct Store {
    bool registry = false;
    std::string path;  // native
    std::string_view magic;
    std::string root;
    plat::RegistryTree tree;  // the file as last read, with the journal applied
    std::vector<Change> journal;
    bool inTransaction = false;
    // Empty when the file could not be looked at. Two empty stamps compare equal, so a file that
    // stays missing is not read again before each value.
    std::optional<Stamp> stamp;
    // Owns the characters ProfStore_ReadText returns. Being per store, it is not overwritten by
    // reads through other handles.
    std::string textBuffer;
    bool damagedAtOpen = false;
    // Set by a failed write and not cleared by a later one that succeeds.
    bool writeFailed = false;
};

struct Stores {
    std::mutex mutex;
    std::map<int32_t, std::unique_ptr<Store>> open;
    // Counting starts at 1 because 0 is the answer for failure. Numbers of closed handles are not
    // handed out again.
    int32_t next = 1;
};

Stores& S()
{
    static Stores* stores = new Stores;  // never destroyed: handles may be closed during exit
    return *stores;
}

// The file's time and size, from one look at it (a read asks before each
// value), or nothing when it is missing.
std::optional<Stamp> StampOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size};
}

// Loads the file and lays the pending changes over it, in the order they were written, so the last
// write to a name wins. If the file held 1, the journal holds 2 and another process writes 3, this
// handle still reads 2.
void Reread(Store& s, bool* damaged = nullptr)
{
    s.tree = plat::RegistryFileRead(s.path, s.magic, damaged);
    for (const Change& c : s.journal)
        s.tree.setValue(c.keyPath, c.name, c.value);
    s.stamp = StampOf(s.path);
}

// Another process may have written the file since it was read.
void RefreshIfChanged(Store& s)
{
    // The comparison also catches a file that appeared or vanished, since a stamp never equals an
    // empty one.
    if (StampOf(s.path) != s.stamp)
        Reread(s);
}

// Changes that the file already holds leave it as it is: a rewrite makes a
// new file, which costs the file system far more than the comparison.
bool Flush(Store& s, std::vector<Change> changes)
{
    bool changed = false;
    // The changes are applied to the tree the update passes in, not to this store's copy, so
    // values others have written to the file are kept.
    const bool written = plat::RegistryFileUpdate(s.path, s.magic, kLockName, [&](plat::RegistryTree& t) {
        for (const Change& c : changes)
            if (t.value(c.keyPath, c.name) != c.value) {
                t.setValue(c.keyPath, c.name, c.value);
                changed = true;
            }
        return changed;
    });
    // Runs after success and failure alike: the tree and stamp then follow the file, and a change
    // that did not reach it is no longer read back.
    Reread(s);
    if (!written && changed)
        s.writeFailed = true;
    // With nothing changed there was nothing to write, so a false result from the update still
    // counts as success.
    return written || !changed;
}

// Root "SK3" and section "Skin" give "SK3\Skin"; with either one empty the other stands alone,
// without a separator. A null section counts as empty. Both empty give "", which Write refuses.
std::string KeyPath(const Store& s, const char* section)
{
    const std::string_view sec = section ? section : "";
    if (s.root.empty())
        return std::string(sec);
    if (sec.empty())
        return s.root;
    return s.root + "\\" + std::string(sec);
}

int32_t Register(std::unique_ptr<Store> store)
{
    Stores& all = S();
    std::lock_guard lock(all.mutex);
    const int32_t handle = all.next++;
    all.open.emplace(handle, std::move(store));
    return handle;
}

// Runs `fn` on the open store of a handle; `fallback` for an unknown handle.
template <typename Result, typename Fn>
Result WithStore(int32_t handle, Result fallback, Fn fn)
{
    // The lock is held while fn runs, file access included, so another thread cannot close the
    // store under it. The mutex is not recursive: fn must not call a function that takes it again,
    // such as Register or a ProfStore_ call using a handle.
    Stores& all = S();
    std::lock_guard lock(all.mutex);
    const auto it = all.open.find(handle);
    if (it == all.open.end())
        return fallback;
    return fn(*it->second);
}

int32_t Write(int32_t handle, const char* section, const char* key, std::string value)
{
    if (!key)
        return 0;
    return WithStore<int32_t>(handle, 0, [&](Store& s) -> int32_t {
        Change change{KeyPath(s, section), key, std::move(value)};
        if (change.keyPath.empty())
            return 0;
        // The tree is updated so that this handle reads its own change, and the journal keeps it
        // for the commit. Here 1 means accepted, not yet on disk. The tree must come first,
        // because the push moves the strings away.
        if (s.inTransaction) {
            s.tree.setValue(change.keyPath, change.name, change.value);
            s.journal.push_back(std::move(change));
            return 1;
        }
        return Flush(s, {std::move(change)}) ? 1 : 0;
    });
}

std::optional<std::string> Read(Store& s, const char* section, const char* key)
{
    if (!key)
        return std::nullopt;
    RefreshIfChanged(s);
    return s.tree.value(KeyPath(s, section), key);
}

// A whole decimal number that fits 32 bits (as signed or as unsigned).
std::optional<int32_t> ParseNumber(std::string_view text)
{
    // Parsed in 64 bits so that both 32-bit ranges can be checked before narrowing.
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The parse stops at the first character that is no digit, so "12a" ends early and is refused,
    // as are leading blanks and a plus sign.
    if (text.empty() || error != std::errc() || at != end || value < INT32_MIN || value > int64_t{UINT32_MAX})
        return std::nullopt;
    // The upper half of the unsigned range wraps to negative: 4294967295 comes back as -1, while
    // -5 passes through unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The fallback answers for an unknown handle, a missing value and a text that is not a number
// alike.
int32_t ReadNumber(int32_t handle, const char* section, const char* key, int32_t fallback)
{
    return WithStore<int32_t>(handle, fallback, [&](Store& s) {
        const auto text = Read(s, section, key);
        const auto number = text ? ParseNumber(*text) : std::nullopt;
        return number.value_or(fallback);
    });
}

std::string RegistryPath(uint32_t rootKey)
{
    const char* name = rootKey == kProfStoreCurrentUser    ? "HKEY_CURRENT_USER"
                       : rootKey == kProfStoreLocalMachine ? "HKEY_LOCAL_MACHINE"
                                                           : nullptr;
    if (!name)
        return {};
    return plat::SpecialFolderPath(plat::SpecialFolder::Config) + "/nexasim/registry/" + name + ".reg";
}

}  // namespace

int32_t ProfStore_OpenFile(const char* path)
{
    if (!path)
        return 0;
    const auto native = plat::NativePath(path);
    if (!native)
        return 0;
    auto store = std::make_unique<Store>();
    store->path = *native;
    store->magic = kFileMagic;
    std::error_code ec;
    const auto status = std::filesystem::status(store->path, ec);
    // Folders and devices are turned away before anything reads them. A missing path goes on, as
    // its file is made by the first write.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return 0;
    // A file of zero bytes skips the check for the magic and opens like a missing one.
    if (std::filesystem::exists(status) && std::filesystem::file_size(store->path, ec) > 0) {
        // A file that exists must be one of ours; anything else is not a
        // settings file. The tree read to tell is the one kept, stamped as
        // the file was before the read, so that a change while it is read
        // shows as a change at the next look.
        const auto stamp = StampOf(store->path);
        auto tree = plat::RegistryFileParse(store->path, kFileMagic);
        if (!tree)
            return 0;
        store->tree = std::move(*tree);
        store->stamp = stamp;
        return Register(std::move(store));
    }
    Reread(*store);
    return Register(std::move(store));
}

int32_t ProfStore_OpenRegistry(uint32_t rootKey)
{
    const std::string path = RegistryPath(rootKey);
    if (path.empty())
        return 0;
    auto store = std::make_unique<Store>();
    store->registry = true;
    store->path = path;
    store->magic = kRegistryMagic;
    // Read as empty, the store would start over silently; its owner tells the user.
    Reread(*store, &store->damagedAtOpen);
    return Register(std::move(store));
}

int32_t ProfStore_BeginWrite(int32_t store)
{
    return WithStore<int32_t>(store, 0, [](Store& s) -> int32_t {
        // Transactions do not nest: a second begin fails and leaves the first one running.
        if (s.registry || s.inTransaction)
            return 0;
        s.inTransaction = true;
        return 1;
    });
}

int32_t ProfStore_CommitWrite(int32_t store)
{
    return WithStore<int32_t>(store, 0, [](Store& s) -> int32_t {
        if (!s.inTransaction)
            return 0;
        // The transaction ends and the journal is emptied before Flush, whose reread would
        // otherwise replay the changes over what the file holds. A failed commit therefore leaves
        // nothing to retry; the caller has to begin and write again.
        s.inTransaction = false;
        std::vector<Change> journal = std::move(s.journal);
        s.journal.clear();
        // An empty transaction succeeds without touching the file.
        return journal.empty() || Flush(s, std::move(journal)) ? 1 : 0;
    });
}

int32_t ProfStore_Close(int32_t store)
{
    Stores& all = S();
    std::lock_guard lock(all.mutex);
    // Destroys the store with its journal, and with it the memory behind pointers from
    // ProfStore_ReadText and ProfStore_FilePath.
    return all.open.erase(store) ? 1 : 0;
}

int32_t ProfStore_SelectRoot(int32_t store, const char* path)
{
    return WithStore<int32_t>(store, 0, [&](Store& s) -> int32_t {
        std::string root = path ? path : "";
        // KeyPath adds its own separator, so "Software\App\" and "Software\App" must end up as the
        // same root. A null path clears the root.
        while (!root.empty() && root.back() == '\\')
            root.pop_back();
        s.root = std::move(root);
        return 1;
    });
}

int32_t ProfStore_WriteFlag(int32_t store, const char* section, const char* key, int32_t value)
{
    return Write(store, section, key, std::to_string(value));
}

int32_t ProfStore_WriteInt(int32_t store, const char* section, const char* key, int32_t value)
{
    return Write(store, section, key, std::to_string(value));
}

int32_t ProfStore_WriteText(int32_t store, const char* section, const char* key, const char* value)
{
    // Null is refused here because building a std::string from it is undefined. It does not delete
    // the value.
    return value ? Write(store, section, key, value) : 0;
}

int32_t ProfStore_ReadFlag(int32_t store, const char* section, const char* key, int32_t fallback)
{
    return ReadNumber(store, section, key, fallback);
}

int32_t ProfStore_ReadInt(int32_t store, const char* section, const char* key, int32_t fallback)
{
    return ReadNumber(store, section, key, fallback);
}

const char* ProfStore_ReadText(int32_t store, const char* section, const char* key, const char* fallback)
{
    return WithStore<const char*>(store, fallback, [&](Store& s) -> const char* {
        const auto text = Read(s, section, key);
        if (!text)
            return fallback;
        // The text found is a local that ends with this call, so the store keeps a copy to point
        // into. The fallback is returned as the caller's own pointer, uncopied.
        s.textBuffer = *text;
        return s.textBuffer.c_str();
    });
}

int32_t ProfStore_WasDamaged(int32_t store)
{
    return WithStore<int32_t>(store, 0, [](Store& s) -> int32_t { return s.damagedAtOpen ? 1 : 0; });
}

int32_t ProfStore_WritesFail(int32_t store)
{
    return WithStore<int32_t>(store, 0, [](Store& s) -> int32_t {
        std::error_code ec;
        const auto status = std::filesystem::status(s.path, ec);
        // Looked up afresh at each call, so this half of the answer clears once the obstacle is
        // gone, unlike writeFailed.
        const bool taken = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
        return s.writeFailed || taken ? 1 : 0;
    });
}

const char* ProfStore_FilePath(int32_t store)
{
    return WithStore<const char*>(store, "", [](Store& s) { return s.path.c_str(); });
}

void* ProfStore_ByOrdinal(int32_t ordinal)
{
    struct Entry {
        int32_t ordinal;
        void* function;
    };
    // The pointers have lost their types, so a caller must cast each back to the exact signature
    // declared for its ordinal.
    static const Entry kOrdinals[] = {
        {11, reinterpret_cast<void*>(&ProfStore_OpenFile)},
        {12, reinterpret_cast<void*>(&ProfStore_OpenRegistry)},
        {17, reinterpret_cast<void*>(&ProfStore_BeginWrite)},
        {18, reinterpret_cast<void*>(&ProfStore_CommitWrite)},
        {19, reinterpret_cast<void*>(&ProfStore_Close)},
        {21, reinterpret_cast<void*>(&ProfStore_SelectRoot)},
        {31, reinterpret_cast<void*>(&ProfStore_WriteFlag)},
        {33, reinterpret_cast<void*>(&ProfStore_WriteInt)},
        {34, reinterpret_cast<void*>(&ProfStore_WriteText)},
        {41, reinterpret_cast<void*>(&ProfStore_ReadFlag)},
        {43, reinterpret_cast<void*>(&ProfStore_ReadInt)},
        {44, reinterpret_cast<void*>(&ProfStore_ReadText)},
    };
    for (const Entry& e : kOrdinals)
        if (e.ordinal == ordinal)
            return e.function;
    return nullptr;
}
