// Resources of a program: string tables, the interface language, ANSI formatting.
#include "platform/ui/resources.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gfx/region.h"
#include "platform/sys/codepage.h"
#include "platform/sys/library.h"

namespace plat::ui {

namespace {

// Serves texts, bitmaps and formatted strings from three pieces of shared state: the string map,
// the interface language and the resource folder, the first and last under a mutex each, the
// language in an atomic. A text lookup settles the language, copies the entry out under the map's
// lock, then converts it to ANSI with the lock released. A bitmap lookup asks for the folder,
// reads the file whole and decodes it. The map copies the entries' pointers, not their characters,
// so registered texts must outlive the lookups.
struct Table {
    std::mutex mutex;
    std::map<uint32_t, StringResource> strings;
};

Table& Strings()
{
    static Table* table = new Table;  // never destroyed: texts may be asked for during exit
    return *table;
}

// The locale's language code ("ja", "en"), from the variables in the order the C library reads them.
std::string LocaleLanguageCode()
{
    // A variable that is set but empty counts as unset, so an empty LC_ALL still lets LANG decide.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string code;
        // Stops at the territory, encoding or modifier: "ja_JP.UTF-8" gives "ja". Lower-casing
        // makes "C" and "POSIX" match the "c" and "posix" that LocaleLanguageName looks for.
        for (const char* p = value; *p && *p != '_' && *p != '.' && *p != '@'; ++p)
            code += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
        return code;
    }
    return "c";
}

// The locale is consulted once, by the first UiLanguageIsJapanese that finds -1; later changes to
// the environment do not alter the cached answer.
std::atomic<int> gLanguage{-1};  // -1: from the locale; 0 English; 1 Japanese

std::mutex gFolderMutex;
std::string gResourceFolder;

}  // namespace

void ResourceFolderSet(std::string nativeFolder)
{
    std::lock_guard lock(gFolderMutex);
    gResourceFolder = std::move(nativeFolder);
}

std::string ResourceFolder()
{
    std::lock_guard lock(gFolderMutex);
    // An empty folder stands for the default, so setting an empty one brings back "res" in the
    // program's folder. The result is a copy, made while the lock is held.
    return gResourceFolder.empty() ? ProgramFolder() + "/res" : gResourceFolder;
}

std::unique_ptr<gfx::Surface> LoadBitmapResource(uint32_t id)
{
    FILE* f = std::fopen((ResourceFolder() + "/bitmap" + std::to_string(id) + ".bmp").c_str(), "rb");
    if (!f)
        return nullptr;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(f);
    // A bitmap file: the 14-byte file header, then the picture as the drawing call takes it.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    // Bytes 10 to 13 hold the little-endian offset of the pixels. What lies between the file
    // header and that offset is the info header and any palette: offset 1078 leaves 1064 bytes, a
    // 40-byte header and 256 four-byte colours.
    const size_t offset = data[10] | (size_t{data[11]} << 8) | (size_t{data[12]} << 16) | (size_t{data[13]} << 24);
    if (offset > data.size() || offset < 54)
        return nullptr;
    return gfx::DibDecode(data.data() + 14, offset - 14, data.data() + offset, data.size() - offset);
}

void StringResourcesAdd(std::span<const StringResource> table)
{
    Table& t = Strings();
    std::lock_guard lock(t.mutex);
    for (const StringResource& s : table)
        t.strings[s.id] = s;
}

std::string LoadString(uint32_t id) { return LoadStringIn(id, UiLanguageIsJapanese()); }

std::string LoadStringIn(uint32_t id, bool japanese)
{
    std::optional<StringResource> found;
    {
        Table& t = Strings();
        std::lock_guard lock(t.mutex);
        if (auto it = t.strings.find(id); it != t.strings.end())
            found = it->second;
    }
    if (!found)
        return {};
    // A missing Japanese text falls back to English, and an entry with neither gives an empty
    // string, as does a failed conversion. HasString tells such an entry from an id that was never
    // registered.
    const char* utf8 = japanese && found->japanese ? found->japanese : found->english;
    return Utf8ToAnsi(utf8 ? utf8 : "").value_or("");
}

bool HasString(uint32_t id)
{
    Table& t = Strings();
    std::lock_guard lock(t.mutex);
    return t.strings.count(id) != 0;
}

bool UiLanguageIsJapanese()
{
    int language = gLanguage.load();
    if (language < 0) {
        language = LocaleLanguageCode() == "ja" ? 1 : 0;
        gLanguage.store(language);
    }
    return language == 1;
}

void UiLanguageSet(bool japanese) { gLanguage.store(japanese ? 1 : 0); }

std::string LocaleLanguageName()
{
    struct Name {
        const char* code;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {"ja", "JAPANESE"}, {"en", "ENGLISH"}, {"c", "ENGLISH"},   {"posix", "ENGLISH"}, {"de", "GERMAN"},
        {"fr", "FRENCH"},   {"es", "SPANISH"}, {"it", "ITALIAN"},  {"zh", "CHINESE"},    {"ko", "KOREAN"},
        {"pt", "PORTUGUESE"}, {"nl", "DUTCH"}, {"ru", "RUSSIAN"},
    };
    // Reads the environment afresh and ignores UiLanguageSet, so this name can differ from the
    // language the texts come in.
    const std::string code = LocaleLanguageCode();
    for (const Name& n : kNames)
        if (code == n.code)
            return n.name;
    return {};
}

std::string StrFormatV(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up an argument list, so the first pass runs on a copy and leaves args for the
    // second. Callers must not read args again afterwards.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers both a formatting error (negative) and an empty result.
    if (length <= 0)
        return {};
    // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = StrFormatV(format, args);
    va_end(args);
    return text;
}

namespace {
std::string MapLetters(std::string_view text, char from, char to, int shift)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        // A CP932 trail byte can have the value of an ASCII letter: in 0x83 0x61 the second byte
        // equals 'a' and would be changed into another character if it were not skipped. A lead
        // byte at the very end has no trail to skip and is outside both letter ranges, so it
        // stays.
        if (IsAnsiLeadByte(b) && i + 1 < out.size())
            ++i;  // a double-byte character, trail byte included
        else if (out[i] >= from && out[i] <= to)
            out[i] = static_cast<char>(out[i] + shift);
    }
    return out;
}
}  // namespace

std::string MbToUpper(std::string_view text) { return MapLetters(text, 'a', 'z', 'A' - 'a'); }
std::string MbToLower(std::string_view text) { return MapLetters(text, 'A', 'Z', 'a' - 'A'); }

}  // namespace plat::ui
