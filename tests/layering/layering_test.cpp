// The layering rules: which folders' code may include which. The rules are
// the data below (docs/architecture.md says them in prose); the test reads
// every include of the library code and names each one a rule forbids.
// Tests and the test kits are left out: a test may drive a layer from above.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kHostRoot = "kernel/application/win32/sk3atx/";

// The host layer's areas and the other areas each may include (besides the
// core, package/brek and platform/); nullptr: every area.
struct HostArea {
    std::string_view fArea;
    const char* fMayInclude;
};
constexpr HostArea kHostAreas[] = {
    {"startup", nullptr},
    {"display", "startup texts input controls net"},
    {"input", "startup display controls"},
    {"content", "startup display net texts services"},
    {"controls", "startup display texts"},
    {"net", "startup texts"},
    {"texts", "startup display"},
    {"services", "startup texts"},
    {"flash", "startup texts"},
};

// Folders whose code never includes below a path.
struct Forbidden {
    std::string_view fFrom;  // source folder, from the tree's root
    std::string_view fTo;    // include path prefix
    const char* fWhy;
};
constexpr Forbidden kForbidden[] = {
    {"kernel/tova/", "application/", "the core never includes the host layer"},
    {"kernel/tova/", "package/", "the core never includes the operator package"},
    {"kernel/tova/", "platform/", "the core never includes the platform"},
    {"kernel/tova/libtova/", "tova/libwww/browser/", "the core library never includes the browser"},
};

// Includes that break a rule today, each with its reason; the test also
// fails when one of them has gone, so that the list only shrinks.
struct Exception {
    std::string_view fFile;
    std::string_view fInclude;
};
constexpr Exception kExceptions[] = {
    // The URL maker reads a pane's character set for a URL without one of its own.
    {"kernel/tova/libtova/util/tova_www_url.cpp", "tova/libwww/browser/tova_browser.h"},
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The host area a path lies in ("" outside the host layer or at its top).
std::string_view HostAreaOf(std::string_view path)
{
    if (!StartsWith(path, kHostRoot))
        return {};
    path.remove_prefix(kHostRoot.size());
    const size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

bool MayInclude(const HostArea& area, std::string_view other)
{
    if (!area.fMayInclude || other == area.fArea)
        return true;
    std::string_view list = area.fMayInclude;
    while (!list.empty()) {
        const size_t space = list.find(' ');
        if (list.substr(0, space) == other)
            return true;
        list = space == std::string_view::npos ? std::string_view{} : list.substr(space + 1);
    }
    return false;
}

bool IsException(std::string_view file, std::string_view include)
{
    for (const Exception& e : kExceptions)
        if (e.fFile == file && e.fInclude == include)
            return true;
    return false;
}

// What is wrong with `file` (a path from the tree's root) including
// `include` (as written between the quotes); empty when nothing is.
std::string Breach(std::string_view file, std::string_view include)
{
    // The tree's root is on the include path too: "kernel/x" names what "x" does.
    if (StartsWith(include, "kernel/"))
        include.remove_prefix(std::string_view("kernel/").size());
    for (const Forbidden& rule : kForbidden)
        if (StartsWith(file, rule.fFrom) && StartsWith(include, rule.fTo))
            return rule.fWhy;
    const std::string_view from = HostAreaOf(file);
    // Includes name host files from the kernel's root, without "kernel/".
    const std::string to = "kernel/" + std::string(include);
    const std::string_view other = HostAreaOf(to);
    if (from.empty() || other.empty())
        return {};
    for (const HostArea& area : kHostAreas)
        if (area.fArea == from)
            return MayInclude(area, other) ? std::string{} : "host area " + std::string(from) + " may not include " + std::string(other);
    return "host area " + std::string(from) + " has no row in the table";
}

bool IsLibraryCode(const std::filesystem::path& path)
{
    const std::string ext = path.extension().string();
    if (ext != ".cpp" && ext != ".h")
        return false;
    for (const auto& part : path)
        if (part == "tests" || part == "testing")
            return false;
    return true;
}

struct Include {
    std::string fFile;
    std::string fInclude;
};

std::vector<Include> IncludesBelow(const std::filesystem::path& root, std::string_view folder)
{
    static const std::regex kLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !IsLibraryCode(entry.path()))
            continue;
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, kLine))
                found.push_back({file, match[1].str()});
    }
    return found;
}

TEST(LayeringTest, TheRulesNameTheIncludesTheyForbid)
{
    struct Case {
        const char* fFile;
        const char* fInclude;
        bool fBreach;
    };
    const Case cases[] = {
        {"kernel/tova/libwww/layout/x.cpp", "application/win32/sk3atx/net/sk3atx_Socket.h", true},
        {"kernel/tova/libwww/layout/x.cpp", "package/brek/brek_upload.h", true},
        {"kernel/tova/libinet/x.h", "platform/sys/path.h", true},
        {"kernel/tova/libtova/coll/x.cpp", "tova/libwww/browser/tova_browser.h", true},
        {"kernel/tova/libtova/coll/x.cpp", "tova/libwww/css/tova_style.h", false},
        {"kernel/tova/libwww/layout/x.cpp", "tova/libwww/browser/tova_browser.h", false},
        {"kernel/application/win32/sk3atx/net/x.cpp", "application/win32/sk3atx/display/y.h", true},
        {"kernel/application/win32/sk3atx/net/x.cpp", "application/win32/sk3atx/texts/y.h", false},
        {"kernel/application/win32/sk3atx/net/x.cpp", "application/win32/sk3atx/net/y.h", false},
        {"kernel/application/win32/sk3atx/startup/x.cpp", "application/win32/sk3atx/content/y.h", false},
        {"kernel/application/win32/sk3atx/content/x.cpp", "application/win32/sk3atx/input/y.h", true},
        {"kernel/application/win32/sk3atx/newarea/x.cpp", "application/win32/sk3atx/net/y.h", true},
        {"kernel/application/win32/sk3atx/net/x.cpp", "tova/libwww/browser/tova_browser.h", false},
        {"kernel/package/brek/x.cpp", "application/win32/sk3atx/startup/y.h", false},
        // Spelt from the tree's root, an include breaks the same rules.
        {"kernel/tova/libtova/string/x.cpp", "kernel/application/win32/sk3atx/startup/y.h", true},
        {"kernel/application/win32/sk3atx/net/x.cpp", "kernel/application/win32/sk3atx/display/y.h", true},
        {"kernel/tova/libwww/layout/x.cpp", "kernel/tova/libwww/browser/tova_browser.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Breach(c.fFile, c.fInclude).empty(), c.fBreach) << c.fFile << " including " << c.fInclude;
}

TEST(LayeringTest, TheKernelKeepsItsLayers)
{
    const std::filesystem::path root = NX_SOURCE_DIR;
    std::set<std::pair<std::string, std::string>> excepted;
    std::string breaches;
    int32_t read = 0;
    for (const std::string_view folder : {"kernel/tova", "kernel/application", "kernel/package"})
        for (const Include& include : IncludesBelow(root, folder)) {
            ++read;
            const std::string why = Breach(include.fFile, include.fInclude);
            if (why.empty())
                continue;
            if (IsException(include.fFile, include.fInclude))
                excepted.insert({include.fFile, include.fInclude});
            else
                breaches += include.fFile + " includes " + include.fInclude + ": " + why + "\n";
        }
    EXPECT_GT(read, 1000) << "the tree was not found below " << root;
    EXPECT_EQ(breaches, "");
    for (const Exception& e : kExceptions)
        EXPECT_TRUE(excepted.count({std::string(e.fFile), std::string(e.fInclude)}))
            << e.fFile << " no longer includes " << e.fInclude << ": take it off the exceptions";
}

}  // namespace
