// The bookmark file.
#include "app/dialogs/bookmark_file.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/dialogs/folders.h"
#include "app/shell/bookmarks.h"
#include "app/shell/settings.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"

namespace sk3 {

namespace {

constexpr std::string_view kMagic = "NEXASIM BOOKMARKS 1";

std::string Escape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string BookmarkFilePath()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings)
        return {};
    return PathBelow(settings->GetBookmarkPath(), settings->GetBookmarkName());
}

namespace {

struct BookmarkFile {
    std::vector<std::string> titles, urls;
};

// The file's pairs; nothing when it is not a whole bookmark file.
std::optional<BookmarkFile> ReadBookmarkFile(std::string_view content)
{
    std::vector<std::string> lines;
    std::string_view rest = content;
    while (!rest.empty()) {
        const size_t eol = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, eol);
        // A file a text editor saved with CR LF line ends is the same file:
        // a carriage return of a title is written escaped, never raw.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        rest.remove_prefix(std::min(eol + 1, rest.size()));
    }
    if (lines.empty() || lines[0] != kMagic || lines.size() % 2 == 0)
        return std::nullopt;
    BookmarkFile file;
    for (size_t i = 1; i + 1 < lines.size(); i += 2) {
        auto title = Unescape(lines[i]), url = Unescape(lines[i + 1]);
        if (!title || !url)
            return std::nullopt;
        file.titles.push_back(std::move(*title));
        file.urls.push_back(std::move(*url));
    }
    return file;
}

}  // namespace

void LoadBookmarks(CSK3StdBookmarkList& list)
{
    list.titles.clear();
    list.urls.clear();
    const std::string path = BookmarkFilePath();
    const auto content = path.empty() ? std::nullopt : plat::ReadWholeFile(path);
    // A damaged file counts as empty.
    auto file = content ? ReadBookmarkFile(*content) : std::nullopt;
    if (!file)
        return;
    list.titles = std::move(file->titles);
    list.urls = std::move(file->urls);
}

void SaveBookmarks(const CSK3StdBookmarkList& list)
{
    const std::string path = BookmarkFilePath();
    if (path.empty())
        return;
    CreateFolderTree(mbtext::GetFolderPart(path));
    // The list was read as empty from a file that is not a whole bookmark
    // file: what the user had in it is kept beside the new one.
    if (const auto before = plat::ReadWholeFile(path);
        before && !before->empty() && !ReadBookmarkFile(*before) && !KeepDamagedFile(path))
        return;
    std::string text(kMagic);
    text += '\n';
    for (size_t i = 0; i < list.titles.size() && i < list.urls.size(); ++i)
        text += Escape(list.titles[i]) + "\n" + Escape(list.urls[i]) + "\n";
    (void)ReplaceFile(path, [&](const std::string& to) { return plat::WriteWholeFile(to, text); });
}

}  // namespace sk3
