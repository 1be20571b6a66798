// Text and path macros of the settings: version texts, page title and URL, and the five folders.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dialogs/folders.h"
#include "app/shell/settings.h"
#include "common/mbtext.h"
#include "common/version_info.h"

namespace sk3 {

namespace {

// The text macros in priority order.
constexpr std::array<std::string_view, 13> kTextMacros = {
    "&ver1&",     "&ver2&",     "&ver3&",       "&ver4&",    "&company&",   "&copyright&", "&product&",
    "&filename&", "&filetitle&", "&pagetitle&", "&pagetitle-&", "&pageurl&", "&pageurl-&",
};
constexpr size_t kPageTitleDash = 10;
constexpr size_t kPageUrlDash = 12;

constexpr std::array<std::string_view, 5> kPathMacros = {"&Install&", "&ApplicationData&", "&MyDocuments&", "&Exe&",
                                                         "&System&"};

// A piece of the text being expanded; inserted values are not scanned
// again, so that a value holding its own macro cannot make the expansion
// run for ever, while every macro of the template is replaced.
struct Piece {
    std::string text;
    bool scan;
};

}  // namespace

std::string CSK3StdSettings::MacroValue(size_t macro, std::string_view text, size_t position)
{
    const CSK3FileVersionInfo version(GetProgramFilePath().c_str());
    switch (macro) {
    case 0: return version.GetFileVersionShortText().substr(0, 1);
    case 1: return version.GetFileVersionShortText();
    case 2: return version.GetFileVersionText().substr(0, 5);
    case 3: return version.GetFileVersionText();
    case 4: return version.GetCompanyName();
    case 5: return version.GetLegalCopyright();
    case 6: return version.GetProductName();
    case 7: return version.GetOriginalFilename();
    case 8: return mbtext::GetFileTitle(version.GetOriginalFilename());
    case 9: return currentPageTitle;
    case kPageTitleDash: return CombinePageText(text, position, kTextMacros[macro], currentPageTitle);
    case 11: return currentPageURL;
    case kPageUrlDash: return CombinePageText(text, position, kTextMacros[macro], currentPageURL);
    default: return {};
    }
}

std::string CSK3StdSettings::ExpandText(std::string_view text)
{
    std::vector<Piece> pieces{{std::string(text), true}};
    for (;;) {
        // The first macro of the table that occurs anywhere, at its leftmost place.
        size_t piece = 0, at = std::string::npos, macro = 0;
        for (macro = 0; macro < kTextMacros.size() && at == std::string::npos; ++macro)
            for (piece = 0; piece < pieces.size(); ++piece)
                if (pieces[piece].scan && (at = pieces[piece].text.find(kTextMacros[macro])) != std::string::npos)
                    break;
        if (at == std::string::npos)
            break;
        --macro;
        std::string whole;
        size_t position = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i == piece)
                position = whole.size() + at;
            whole += pieces[i].text;
        }
        std::string value = MacroValue(macro, whole, position);
        Piece& p = pieces[piece];
        Piece after{p.text.substr(at + kTextMacros[macro].size()), true};
        p.text.erase(at);
        pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(piece) + 1, {{std::move(value), false}, std::move(after)});
    }
    std::string out;
    for (const Piece& p : pieces)
        out += p.text;
    return out;
}

std::string CSK3StdSettings::ExpandPath(std::string_view text)
{
    std::string out = ExpandText(text);
    for (size_t macro = 0; macro < kPathMacros.size(); ++macro) {
        const size_t at = out.find(kPathMacros[macro]);
        if (at == std::string::npos)
            continue;
        std::string folder;
        switch (macro) {
        case 0: folder = GetInstallFolder(); break;
        case 1: folder = GetAppDataFolder(); break;
        case 2: folder = GetMyDocumentsFolder(); break;
        case 3: folder = GetProgramFolder(); break;
        default: folder = GetSystemFolder(); break;
        }
        ReplacePath(out, at, kPathMacros[macro], folder);
        break;
    }
    return out;
}

void CSK3StdSettings::ReplaceText(std::string& text, size_t position, std::string_view macro, std::string_view value)
{
    text = text.substr(0, position) + std::string(value) + text.substr(position + macro.size());
}

void CSK3StdSettings::ReplacePath(std::string& text, size_t position, std::string_view macro, std::string_view folder)
{
    // A folder without a name leaves no path: what is below it is not put at the root instead.
    const std::string below = PathBelow(folder, text.substr(position + macro.size()));
    text = below.empty() ? std::string() : text.substr(0, position) + below;
}

std::string CSK3StdSettings::CombinePageText(std::string_view text, size_t position, std::string_view macro,
                                             std::string_view value)
{
    if (value.empty())
        return {};
    if (text == macro)
        return std::string(value);
    if (position == 0)
        return std::string(value) + " - ";
    if (position + macro.size() == text.size())
        return " - " + std::string(value);
    return " - " + std::string(value) + " - ";
}

}  // namespace sk3
