// The class registry: a key tree in memory and its file.
#include "platform/com/class_registry.h"

#include "platform/sys/debug.h"
#include "platform/sys/ipc.h"
#include "platform/sys/path.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace plat {

// Keeps a tree of named keys and text values in memory and moves it to and from a line-based text
// file. Paths are split at backslashes and walked from a nameless root; each key holds its
// children and values in the order they were added, with maps from folded name to list position
// beside them. An update takes a named lock, parses the file, lets the caller's function edit the
// tree, and writes the result to a temporary file that is renamed over the old one. Parsing is all
// or nothing: one malformed line rejects the whole text.
struct RegistryTree::Key {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Key>> children;
    // Positions in the lists by folded name: a file of many keys or values
    // is read in time linear in its size.
    std::unordered_map<std::string, size_t> valueAt, childAt;

    // Folds A to Z alone, so the bytes of multi-byte characters pass unchanged and the result does
    // not depend on the locale.
    static std::string Folded(std::string_view n)
    {
        std::string out(n);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }

    Key* child(std::string_view n) const
    {
        const auto it = childAt.find(Folded(n));
        return it == childAt.end() ? nullptr : children[it->second].get();
    }
    Key* addChild(std::string_view n)
    {
        // The position is taken before the push, so it is the index the new child gets. The caller
        // must know that no child has this name yet: emplace would keep the old position, and the
        // new key could not be found by name.
        childAt.emplace(Folded(n), children.size());
        children.push_back(std::make_unique<Key>());
        children.back()->name = std::string(n);
        // The pointer stays valid when the list grows, since the list moves its unique_ptrs and
        // not the keys.
        return children.back().get();
    }
    bool removeChild(std::string_view n)
    {
        return Remove(children, childAt, n, [](const std::unique_ptr<Key>& c) -> const std::string& { return c->name; });
    }

    // The pointer leads into the list of values, so it must be used before a value is added or
    // removed.
    std::string* findValue(std::string_view n)
    {
        const auto it = valueAt.find(Folded(n));
        return it == valueAt.end() ? nullptr : &values[it->second].second;
    }
    void setValue(std::string_view n, std::string_view v)
    {
        // A value that exists is changed in place, so no position in the map changes.
        if (std::string* there = findValue(n)) {
            *there = std::string(v);
            return;
        }
        valueAt.emplace(Folded(n), values.size());
        values.emplace_back(std::string(n), std::string(v));
    }
    bool removeValue(std::string_view n)
    {
        return Remove(values, valueAt, n, [](const auto& v) -> const std::string& { return v.first; });
    }

    // Takes the item of that name out of the list; the positions after it move up.
    template <typename List, typename NameOf>
    static bool Remove(List& list, std::unordered_map<std::string, size_t>& at, std::string_view n, NameOf nameOf)
    {
        const auto it = at.find(Folded(n));
        if (it == at.end())
            return false;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(it->second));
        // Positions behind the erased item are now one too high, so the map is built anew: taking
        // b out of a, b, c leaves c at 1 where the map said 2. A removal therefore takes time
        // linear in the list.
        at.clear();
        for (size_t i = 0; i < list.size(); ++i)
            at.emplace(Folded(nameOf(list[i])), i);
        return true;
    }
};

namespace {

// The parts are views into `path`, which must outlive them. Empty parts are dropped, so a leading,
// trailing or doubled backslash makes no difference.
std::vector<std::string_view> SplitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        // Without a further backslash `end` is the path's size, so `start` passes it and the loop
        // ends. For "A\BC" the parts end at 1 and 4, and `start` goes 0, 2, 5.
        start = end + 1;
    }
    return parts;
}

// Line ends must be escaped because parse() cuts the text at each newline before it looks at
// quotes. A bare quote would end the text early.
void Quote(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c; break;
        }
    }
    out += '"';
}

// Reads a quoted text at the front of `line`; the rest is left in `line`.
std::optional<std::string> Unquote(std::string_view& line)
{
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // `line` moves on only when the closing quote is found; after a failure it is
            // unchanged. From "a"="b" the first call returns a and leaves ="b" for the caller.
            line.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// Writes depth first, a key's own values before its subkeys. A key without values still gets its
// header line, so it survives being saved and read back.
void Write(const RegistryTree::Key& key, const std::string& path, std::string& out)
{
    for (const auto& c : key.children) {
        const std::string p = path.empty() ? c->name : path + "\\" + c->name;
        out += '[';
        out += p;
        out += "]\n";
        for (const auto& [name, value] : c->values) {
            // The bare @ stands for the default value; a value really named @ is written in
            // quotes, so the two stay apart.
            if (name.empty())
                out += '@';
            else
                Quote(out, name);
            out += '=';
            Quote(out, value);
            out += '\n';
        }
        Write(*c, p, out);
    }
}

// Guards g_pathOverride, which one thread may set while another reads it.
std::mutex g_pathMutex;
std::string g_pathOverride;

}  // namespace

RegistryTree::RegistryTree() : root_(std::make_unique<Key>()) {}
RegistryTree::~RegistryTree() = default;
RegistryTree::RegistryTree(RegistryTree&&) noexcept = default;
RegistryTree& RegistryTree::operator=(RegistryTree&&) noexcept = default;

bool RegistryTree::createKey(std::string_view path)
{
    const auto parts = SplitPath(path);
    // Tested before a key is added, so a refused path leaves the tree as it was. The depth limit
    // also bounds the recursion of Write() and of the destruction of nested keys.
    if (parts.empty() || parts.size() > kRegistryKeyDepthLimit)
        return false;
    Key* k = root_.get();
    for (auto part : parts) {
        Key* next = k->child(part);
        k = next ? next : k->addChild(part);
    }
    return true;
}

namespace {
RegistryTree::Key* Find(RegistryTree::Key* root, std::string_view path)
{
    const auto parts = SplitPath(path);
    // An empty path does not find the root, so the root can hold no values; subkeys() handles the
    // root itself.
    if (parts.empty())
        return nullptr;
    RegistryTree::Key* k = root;
    for (auto part : parts) {
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}
}  // namespace

bool RegistryTree::keyExists(std::string_view path) const { return Find(root_.get(), path) != nullptr; }

bool RegistryTree::deleteTree(std::string_view path)
{
    auto parts = SplitPath(path);
    if (parts.empty())
        return false;
    // A view into `path`, not into `parts`, so it stays valid after the pop_back.
    const std::string_view last = parts.back();
    parts.pop_back();
    Key* parent = root_.get();
    for (auto part : parts) {
        parent = parent->child(part);
        if (!parent)
            return false;
    }
    return parent->removeChild(last);
}

bool RegistryTree::setValue(std::string_view path, std::string_view name, std::string_view value)
{
    if (!createKey(path))
        return false;
    // createKey() has just succeeded for this path, so Find() cannot give nullptr here.
    Find(root_.get(), path)->setValue(name, value);
    return true;
}

std::optional<std::string> RegistryTree::value(std::string_view path, std::string_view name) const
{
    Key* k = Find(root_.get(), path);
    const std::string* v = k ? k->findValue(name) : nullptr;
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

bool RegistryTree::deleteValue(std::string_view path, std::string_view name)
{
    Key* k = Find(root_.get(), path);
    return k && k->removeValue(name);
}

std::vector<std::string> RegistryTree::subkeys(std::string_view path) const
{
    std::vector<std::string> names;
    // An empty path lists the top-level keys; for a key that does not exist the list is empty.
    const Key* k = SplitPath(path).empty() ? root_.get() : Find(root_.get(), path);
    if (k)
        for (const auto& c : k->children)
            names.push_back(c->name);
    return names;
}

std::string RegistryTree::serialize(std::string_view magic) const
{
    std::string out(magic);
    out += '\n';
    Write(*root_, "", out);
    return out;
}

std::optional<RegistryTree> RegistryTree::parse(std::string_view text, std::string_view magic)
{
    RegistryTree tree;
    std::string current;
    bool first = true;
    while (!text.empty()) {
        const size_t eol = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, eol);
        // A last line without a newline has eol equal to the size, and eol + 1 would run past the
        // end.
        text.remove_prefix(std::min(eol + 1, text.size()));
        // A file a text editor saved with CR LF line ends is the same file:
        // a carriage return of a value is written escaped, never raw.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != magic)
                return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // At least one character must stand between the brackets, so "[]" is malformed.
            if (line.size() < 3 || line.back() != ']')
                return std::nullopt;
            current = std::string(line.substr(1, line.size() - 2));
            // A header may repeat: createKey() accepts a key that exists, and the lines below add
            // to it. A path of backslashes alone, or one that is too deep, rejects the text.
            if (!tree.createKey(current))
                return std::nullopt;
            continue;
        }
        // A value line before the first header belongs to no key.
        if (current.empty())
            return std::nullopt;
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            auto n = Unquote(line);
            if (!n)
                return std::nullopt;
            name = std::move(*n);
        }
        if (line.empty() || line.front() != '=')
            return std::nullopt;
        line.remove_prefix(1);
        auto v = Unquote(line);
        // Nothing may follow the closing quote, not even a space.
        if (!v || !line.empty())
            return std::nullopt;
        // When a key names the same value twice, the later line wins.
        tree.setValue(current, name, *v);
    }
    // No line was read at all, so the magic is missing.
    if (first)
        return std::nullopt;
    return tree;
}

std::string ClassRegistryPath()
{
    {
        std::lock_guard lock(g_pathMutex);
        if (!g_pathOverride.empty())
            return g_pathOverride;
    }
    // A variable set to the empty text counts as not set.
    if (const char* env = std::getenv("NEXASIM_CLASS_REGISTRY"); env && *env)
        return env;
    return SpecialFolderPath(SpecialFolder::Config) + "/nexasim/classes.reg";
}

void SetClassRegistryPath(std::string path)
{
    std::lock_guard lock(g_pathMutex);
    g_pathOverride = std::move(path);
}

namespace {

// The bytes of a store; false for one that is missing or unreadable, or that
// is no regular file (a device or a pipe may never end; a store is a file).
bool ReadStoreText(const std::string& path, std::string* out)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

// `damaged` tells a file that is there but cannot be read from one that is
// missing or empty: both read as an empty tree.
RegistryTree ReadFile(const std::string& path, std::string_view magic, bool* damaged = nullptr)
{
    // Set before the first return, so a missing file also leaves a defined answer.
    if (damaged)
        *damaged = false;
    std::string content;
    if (!ReadStoreText(path, &content))
        return {};
    auto tree = RegistryTree::parse(content, magic);
    // An empty file fails to parse for want of the magic line, but it holds nothing worth keeping
    // and does not count as damaged.
    if (!tree && damaged)
        *damaged = !content.empty();
    return tree ? std::move(*tree) : RegistryTree();
}

// A lost write would otherwise go unseen, so the log says which file and why.
bool WriteFailed(const std::string& path, int error)
{
    DebugPrintf("Could not write %s (%s): the changes to it are lost.\n", path.c_str(), std::strerror(error));
    return false;
}

// Written beside the file and renamed over it, so a reader sees the old file
// or the new one whole; a half-written copy is removed, not left beside it.
bool WriteFile(const std::string& path, const std::string& text)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    // A bare file name has no parent to create. A failure here is not tested, because opening the
    // temporary file then fails and is reported.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    // The process id keeps two processes from sharing a temporary file. It lies in the target's
    // folder because a rename cannot cross file systems.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return WriteFailed(path, errno);
    int error = 0;
    // The flush brings out errors of buffered data, such as a full disk, before the rename
    // replaces the old file.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
        error = errno;
    // The file is closed in either case, but an earlier error is the one reported.
    if (std::fclose(out) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        std::filesystem::rename(temp, target, ec);
        error = ec.value();
    }
    if (error != 0) {
        // `error` already holds the cause, so `ec` can be reused for the removal.
        std::filesystem::remove(temp, ec);
        return WriteFailed(path, error);
    }
    return true;
}

// Serialises the read-modify-write of every process of the user.
class FileLock {
public:
    explicit FileLock(std::string_view name)
    {
        if (mutex_.create(std::string(name), false)) {
            const WaitResult r = mutex_.wait(10000);
            // An abandoned mutex is owned by the waiter as well, so the destructor must release it
            // too.
            owned_ = r == WaitResult::Acquired || r == WaitResult::Abandoned;
        }
    }
    ~FileLock()
    {
        if (owned_)
            mutex_.release();
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    NamedMutex mutex_;
    bool owned_ = false;
};

constexpr std::string_view kClassRegistryLock = "nexasim.class-registry";

}  // namespace

// Takes no lock. Unlike RegistryFileRead(), it lets the caller tell a file with no keys from one
// that gave no tree.
std::optional<RegistryTree> RegistryFileParse(const std::string& path, std::string_view magic)
{
    std::string content;
    if (!ReadStoreText(path, &content))
        return std::nullopt;
    return RegistryTree::parse(content, magic);
}

RegistryTree RegistryFileRead(const std::string& path, std::string_view magic, bool* damaged)
{
    return ReadFile(path, magic, damaged);
}

bool RegistryFileUpdate(const std::string& path, std::string_view magic, std::string_view lockName,
                        const std::function<bool(RegistryTree&)>& change)
{
    // Held until the return, so `change` runs under the lock, and no other holder can write
    // between the read and the write.
    FileLock lock(lockName);
    bool damaged = false;
    RegistryTree tree = ReadFile(path, magic, &damaged);
    // When `change` declines, nothing on disk is touched, and a damaged file stays under its own
    // name.
    if (!change(tree))
        return false;
    // The new file would hold only this change: what the user had there is
    // kept beside it for them to take back, not written over.
    if (damaged) {
        const std::string kept = path + ".damaged";
        std::error_code ec;
        // Comes before the write, and a failure stops the update, so the user's content is not
        // replaced. A file kept earlier under the same name is replaced.
        std::filesystem::rename(path, kept, ec);
        if (ec)
            return WriteFailed(path, ec.value());
        DebugPrintf("%s could not be read and is kept as %s; a new file is written in its place.\n", path.c_str(),
                    kept.c_str());
    }
    return WriteFile(path, tree.serialize(magic));
}

RegistryTree ClassRegistryRead()
{
    FileLock lock(kClassRegistryLock);
    return ReadFile(ClassRegistryPath(), kClassRegistryMagic);
}

bool ClassRegistryUpdate(const std::function<bool(RegistryTree&)>& change)
{
    return RegistryFileUpdate(ClassRegistryPath(), kClassRegistryMagic, kClassRegistryLock, change);
}

}  // namespace plat
