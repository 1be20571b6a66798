// Resources of a program: its string tables in English and Japanese, its bitmaps, text formatting for ANSI strings.
//
// A program registers its string tables once at start; every text is kept
// in both languages (UTF-8 in the source) and handed out as ANSI (CP932)
// bytes in the language of the user interface: Japanese when the locale's
// language is Japanese (LC_ALL, LC_MESSAGES or LANG beginning with "ja"),
// English otherwise.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plat::gfx {
class Surface;
}

namespace plat::ui {

struct StringResource {
    uint32_t id;
    const char* english;   // UTF-8
    const char* japanese;  // UTF-8; nullptr: the English text serves both
};

// Adds a table; a later table's entry replaces an earlier one of the same id.
void StringResourcesAdd(std::span<const StringResource> table);
// The text of a string resource in the interface language, as ANSI bytes;
// empty when there is none.
[[nodiscard]] std::string LoadString(uint32_t id);
// The same in the language asked for, whatever the interface's.
[[nodiscard]] std::string LoadStringIn(uint32_t id, bool japanese);
// True when a string resource of that id exists.
[[nodiscard]] bool HasString(uint32_t id);

// Bitmap resources are ".bmp" files named by their number
// ("bitmap<id>.bmp") in the program's resource folder: "res" in the
// program's folder unless a program (or test) names another (native path).
[[nodiscard]] std::unique_ptr<gfx::Surface> LoadBitmapResource(uint32_t id);
void ResourceFolderSet(std::string nativeFolder);
[[nodiscard]] std::string ResourceFolder();

// The interface language: from the locale, until a program (or a test) sets it.
[[nodiscard]] bool UiLanguageIsJapanese();
void UiLanguageSet(bool japanese);
// The English name of the locale's language, upper-cased ("JAPANESE",
// "ENGLISH", ...); empty when the locale names none.
[[nodiscard]] std::string LocaleLanguageName();

// printf-style formatting into an ANSI string.
[[nodiscard]] std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string StrFormatV(const char* format, va_list args);
// Upper- and lower-casing of the single-byte letters; double-byte characters stay as they are.
[[nodiscard]] std::string MbToUpper(std::string_view text);
[[nodiscard]] std::string MbToLower(std::string_view text);

}  // namespace plat::ui
