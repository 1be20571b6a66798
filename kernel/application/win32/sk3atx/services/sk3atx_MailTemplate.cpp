// Host layer: the decorated-mail template writer.
#include "application/win32/sk3atx/services/sk3atx_MailTemplate.h"

#include "application/win32/sk3atx/texts/sk3atx_NetNames.h"
#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "package/brek/brek_mail.h"
#include "package/brek/brek_mailfilter.h"
#include "platform/sys/files.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <strings.h>

namespace {

constexpr uint32_t kMemoryFrom_HostLayer = TOVA_MEMFROM_ANONYMOUS;
constexpr int32_t kPathCapacity = 2048;

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The last component of a name from the template: no folder parts, never
// "." or "..", no line breaks. False when nothing safe is left. The path
// utilities read a double-byte character whole: in many Japanese names its
// second byte is the backslash's, which ends no folder.
bool SafeBaseName(const char* name, char* out, size_t size)
{
    if (!name || HasLineBreak(name))
        return false;
    TKernelText base{};
    const char* text = PathFileName(name, &base) ? KernelText_Get(&base) : "";
    const bool safe = text[0] && std::strcmp(text, ".") != 0 && std::strcmp(text, "..") != 0;
    const int written = safe ? std::snprintf(out, size, "%s", text) : 0;
    KernelText_Free(&base);
    return written > 0 && static_cast<size_t>(written) < size;
}

bool Join(char* out, const char* folder, const char* name)
{
    const int written = std::snprintf(out, kPathCapacity, "%s/%s", folder, name);
    return written > 0 && written < kPathCapacity;
}

enum class TWriteMode { Create, Append };

bool WriteFile(const char* path, TWriteMode mode, const void* data, size_t length)
{
    const std::string_view content(static_cast<const char*>(data), length);
    return mode == TWriteMode::Append ? plat::AppendToFile(path, content) : plat::WriteWholeFile(path, content);
}

// The name before "=" of non-empty line `index` of the list (false when
// there is none); `count` receives the number of non-empty lines and
// `open` whether the last line lacks its line feed.
bool ListEntryName(const char* listPath, int32_t index, int32_t* count, char* name, size_t size, bool* open = nullptr)
{
    *count = 0;
    if (open)
        *open = false;
    const plat::FileHandle file = plat::FileOpen(listPath, plat::FileAccess::Read, plat::FileCreation::OpenExisting,
                                                 plat::FileShare::Read);
    if (file == plat::kNoFile)
        return false;
    const int64_t length = plat::FileSize(file);
    char* text = nullptr;
    if (length > 0 && length < 0x7FFFFFFF) {
        TovaMemoryFromScope from(kMemoryFrom_HostLayer);
        text = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(length) + 1));
    }
    const bool read = text && plat::FileRead(file, text, static_cast<size_t>(length)) == length;
    (void)plat::FileClose(file);
    if (!read) {
        Free(text);
        return false;
    }
    text[length] = 0;
    if (open)
        *open = text[length - 1] != '\n';
    bool found = false;
    for (char* line = text; *line;) {
        char* end = line + std::strcspn(line, "\n");
        const bool last = *end == 0;
        *end = 0;
        line[std::strcspn(line, "\r")] = 0;
        if (line[0]) {
            if (*count == index) {
                line[std::strcspn(line, "=")] = 0;
                const int written = std::snprintf(name, size, "%s", line);
                found = written > 0 && static_cast<size_t>(written) < size;
            }
            ++*count;
        }
        if (last)
            break;
        line = end + 1;
    }
    Free(text);
    return found;
}

char* CopyBytes(const void* data, int32_t length)
{
    TovaMemoryFromScope from(kMemoryFrom_HostLayer);
    return tova_std_memory_copytext(data, length);
}

}  // namespace

bool GildnoteTemplate_SetBody(GildnoteTemplate* self, const char* text, int32_t length)
{
    if (length < 0)
        return false;
    char* copy = CopyBytes(text, length);
    if (!copy)
        return false;
    Free(self->fBody);
    self->fBody = copy;
    self->fBodyLength = length;
    return true;
}

bool GildnoteTemplate_AddPart(GildnoteTemplate* self, const void* data, int32_t length, const char* contentId,
                              int32_t value, const char* fileName)
{
    if (length < 0)
        return false;
    if (self->fPartCount == self->fPartCapacity) {
        const int32_t capacity = self->fPartCapacity ? self->fPartCapacity * 2 : 4;
        TovaMemoryFromScope from(kMemoryFrom_HostLayer);
        auto* parts = static_cast<TGildnotePart*>(tova_std_memory_zeroalloc(capacity * sizeof(TGildnotePart)));
        if (!parts)
            return false;
        if (self->fPartCount > 0)
            std::memcpy(parts, self->fParts, static_cast<size_t>(self->fPartCount) * sizeof(TGildnotePart));
        Free(self->fParts);
        self->fParts = parts;
        self->fPartCapacity = capacity;
    }
    char* copy = CopyBytes(data, length);
    if (!copy)
        return false;
    TGildnotePart& part = self->fParts[self->fPartCount++];
    part = TGildnotePart{};
    part.fData = reinterpret_cast<uint8_t*>(copy);
    part.fLength = length;
    part.fValue = value;
    std::snprintf(part.fContentId, sizeof part.fContentId, "%s", contentId ? contentId : "");
    std::snprintf(part.fFileName, sizeof part.fFileName, "%s", fileName ? fileName : "");
    return true;
}

void GildnoteTemplate_FreeParts(GildnoteTemplate* self)
{
    for (int32_t i = 0; i < self->fPartCount; ++i)
        Free(self->fParts[i].fData);
    Free(self->fParts);
    Free(self->fBody);
    Free(self->fFiltered);
    *self = GildnoteTemplate{};
}

namespace {

// The names of a read message are safe to write into a folder.
bool NamesStayInside(const GildnoteTemplate* self, const char* bodyName)
{
    char names[kGildnote_NameCapacity];
    for (int32_t i = 0; i < self->fPartCount; ++i) {
        if (HasLineBreak(self->fParts[i].fContentId) || !SafeBaseName(self->fParts[i].fFileName, names, sizeof names))
            return false;
        // A part must not take the place of the index or the body.
        if (strcasecmp(names, "MailInfo.txt") == 0 || strcasecmp(names, bodyName) == 0)
            return false;
    }
    return true;
}

}  // namespace

int32_t GildnoteTemplate_WriteFolder(const GildnoteTemplate* self, const char* folder, const char* bodyName)
{
    if (!folder || !folder[0] || !bodyName || !NamesStayInside(self, bodyName))
        return 0;
    (void)plat::CreateFolder(folder);
    char path[kPathCapacity];
    char line[kGildnote_NameCapacity + 1024];
    if (!Join(path, folder, "MailInfo.txt"))
        return 0;
    const int infoLength = std::snprintf(line, sizeof line, "body=%s\r\n", bodyName);
    if (infoLength < 0 || static_cast<size_t>(infoLength) >= sizeof line ||
        !WriteFile(path, TWriteMode::Create, line, static_cast<size_t>(infoLength)))
        return 0;
    // An empty body fails the write; what was written stays.
    char bodyPath[kPathCapacity];
    if (!Join(bodyPath, folder, bodyName) || self->fBodyLength <= 0 ||
        !WriteFile(bodyPath, TWriteMode::Create, self->fBody, static_cast<size_t>(self->fBodyLength)))
        return 0;
    char names[kGildnote_NameCapacity];
    for (int32_t i = 0; i < self->fPartCount; ++i) {
        const TGildnotePart& part = self->fParts[i];
        const char* id = part.fContentId;
        while (*id == '<')
            ++id;
        size_t idLength = std::strlen(id);
        while (idLength > 0 && id[idLength - 1] == '>')
            --idLength;
        (void)SafeBaseName(part.fFileName, names, sizeof names);
        const int partLine = std::snprintf(line, sizeof line, "body_img=cid:%.*s %s\r\n", static_cast<int>(idLength),
                                           id, names);
        char partPath[kPathCapacity];
        if (partLine < 0 || static_cast<size_t>(partLine) >= sizeof line ||
            !WriteFile(path, TWriteMode::Append, line, static_cast<size_t>(partLine)) ||
            !Join(partPath, folder, names) ||
            !WriteFile(partPath, TWriteMode::Create, part.fData, static_cast<size_t>(part.fLength)))
            return 0;
    }
    return 1;
}

int32_t GildnoteTemplate_WriteToMailBox(const GildnoteTemplate* self, const char* title, const char* folder,
                                        int32_t* entryCount)
{
    if (!folder || !folder[0] || !title || HasLineBreak(title))
        return 0;
    // Names come from the downloaded message: check them all before the
    // list grows, so that a refused template leaves no entry behind.
    if (!NamesStayInside(self, "body.html"))
        return 0;
    (void)plat::CreateFolder(folder);
    char listPath[kPathCapacity];
    if (!Join(listPath, folder, "MailList.txt"))
        return 0;
    int32_t count = 0;
    char entry[kGildnote_NameCapacity];
    bool open = false;
    (void)ListEntryName(listPath, -1, &count, entry, sizeof entry, &open);
    if (entryCount)
        *entryCount = count;
    char line[kGildnote_NameCapacity + 1024];
    // A list another program left without its last line feed would join
    // the new entry to the last one's title.
    const int n = std::snprintf(line, sizeof line, "%stemplate%03d=%s\n", open ? "\n" : "", count + 1, title);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line || !WriteFile(listPath, TWriteMode::Append, line, static_cast<size_t>(n)))
        return 0;
    int32_t total = 0;
    char names[kGildnote_NameCapacity];
    if (!ListEntryName(listPath, count, &total, entry, sizeof entry) || !SafeBaseName(entry, names, sizeof names) ||
        std::strcmp(entry, names) != 0)
        return 0;
    char templateFolder[kPathCapacity];
    if (!Join(templateFolder, folder, entry))
        return 0;
    return GildnoteTemplate_WriteFolder(self, templateFolder, "body.html");
}

int32_t GildnoteTemplate_Save(void* context, GildnoteTemplate* self, const char* title, const char* folder,
                              int32_t* entryCount)
{
    (void)context;
    const int32_t result = GildnoteTemplate_WriteToMailBox(self, title, folder, entryCount);
    GildnoteTemplate_FreeParts(self);
    return result;
}

namespace {

bool HeaderIs(TBREKMail* mail, const char* name, const char* expected)
{
    char value[64];
    int32_t length = static_cast<int32_t>(sizeof value);
    if (BREKMail_GetHeader(mail, 0, 0, name, static_cast<int32_t>(std::strlen(name)), value, &length, 0) != 0)
        return false;
    // The whole value, compared ignoring case: a longer one fails.
    return length == static_cast<int32_t>(std::strlen(expected)) && strncasecmp(value, expected, std::strlen(expected)) == 0;
}

void FilterBody(GildnoteTemplate* self)
{
    TMailFilter filter;
    MailFilter_Initialize(&filter);
    (void)MailFilter_SetSource(&filter, self->fBody, self->fBodyLength);
    int32_t run = -2;
    while (run == -2)
        run = MailFilter_Run(&filter);
    const char* text = nullptr;
    int32_t length = 0;
    if (run == 0 && MailFilter_Result(&filter, &text, &length) == 0) {
        if (char* copy = CopyBytes(text, length)) {
            self->fFiltered = copy;
            self->fFilteredLength = length;
        }
    }
    MailFilter_Finalize(&filter);
}

// The file extension of a part's type that the mail viewer tells its
// pictures and movies by, none for another type.
const char* ExtensionOfType(const char* type)
{
    static constexpr struct {
        const char* fType;
        const char* fExtension;
    } kTypes[] = {{"image/gif", "gif"},   {"image/png", "png"}, {"image/bmp", "bmp"},
                  {"image/jpeg", "jpg"},  {"image/jpg", "jpg"}, {"application/x-shockwave-flash", "swf"}};
    const size_t length = std::strcspn(type, "; \t");
    for (const auto& row : kTypes)
        if (length == std::strlen(row.fType) && strncasecmp(type, row.fType, length) == 0)
            return row.fExtension;
    return nullptr;
}

// The names of the folder's own files, which no part may take.
bool IsFolderFileName(const char* name)
{
    return strcasecmp(name, "MailInfo.txt") == 0 || strcasecmp(name, "body.html") == 0 ||
           strcasecmp(name, "body.txt") == 0;
}

// Whether a part already read is written under `name` (letter case
// ignored: the handset's file names ignore it; a double-byte character is
// compared whole, its trail byte is no letter).
bool ReadPartTakes(const GildnoteTemplate* self, const char* name)
{
    char base[kGildnote_NameCapacity];
    for (int32_t j = 0; j < self->fPartCount; ++j)
        if (SafeBaseName(self->fParts[j].fFileName, base, sizeof base) && NetName_Same(base, name))
            return true;
    return false;
}

// Whether `name` is the folder's, a part's already read, or any part's of
// the message.
bool NameTaken(const GildnoteTemplate* self, TBREKMail* mail, int32_t count, const char* name)
{
    if (IsFolderFileName(name) || ReadPartTakes(self, name))
        return true;
    char base[kGildnote_NameCapacity];
    for (int32_t j = 0; j < count; ++j) {
        char type[256], fileName[256], contentId[256];
        TBREKMailPartNames names{type, sizeof type, 0, fileName, sizeof fileName, 0, contentId, sizeof contentId, 0};
        if (BREKMail_GetPartNames(mail, j, &names) == 0 && SafeBaseName(fileName, base, sizeof base) &&
            NetName_Same(base, name))
            return true;
    }
    return false;
}

// The extension a fresh name keeps: the part's own, else its type's.
const char* FreshExtension(const char* base, const char* type)
{
    const char* dot = std::strrchr(base, '.');
    if (dot && dot[1] && std::strlen(dot + 1) <= 8) {
        bool plain = true;
        for (const char* c = dot + 1; *c; ++c)
            plain = plain && std::isalnum(static_cast<unsigned char>(*c));
        if (plain)
            return dot + 1;
    }
    return ExtensionOfType(type);
}

// Every part of a message is written into its folder as a file of its own:
// one the message names by its content id alone, one whose name another
// part already has, and one of the folder's own names are written under
// part<N>, a name no other part has; without it the folder could not be
// written, or a picture would show in another's place. A blank in a name
// becomes an underscore.
void NameEveryPart(const GildnoteTemplate* self, TBREKMail* mail, int32_t count, int32_t index, const char* type,
                   char* name, size_t size)
{
    // The index ends a part's name at a blank.
    for (char* c = name; *c; ++c)
        if (*c == ' ' || *c == '\t')
            *c = '_';
    char base[kGildnote_NameCapacity];
    if (SafeBaseName(name, base, sizeof base) && !IsFolderFileName(base) && !ReadPartTakes(self, base))
        return;
    if (!SafeBaseName(name, base, sizeof base))
        base[0] = 0;
    char extension[16] = "";
    if (const char* kept = FreshExtension(base, type))
        std::snprintf(extension, sizeof extension, "%s", kept);
    // Each name taken rules out at most one candidate.
    for (int32_t n = index + 1; n <= index + 2 * count + 4; ++n) {
        std::snprintf(name, size, extension[0] ? "part%d.%s" : "part%d", n, extension);
        if (!NameTaken(self, mail, count, name))
            return;
    }
}

bool ReadParts(GildnoteTemplate* self, TBREKMail* mail)
{
    const int32_t count = BREKMail_PartCount(mail);
    for (int32_t i = 0; i < count; ++i) {
        int32_t size = 0;
        int32_t value = 0;
        if (BREKMail_GetPartData(mail, i, nullptr, &size, &value) != 0 || size < 0)
            return false;
        char type[256], fileName[256], contentId[256];
        TBREKMailPartNames names{type, sizeof type, 0, fileName, sizeof fileName, 0, contentId, sizeof contentId, 0};
        if (BREKMail_GetPartNames(mail, i, &names) != 0)
            return false;
        NameEveryPart(self, mail, count, i, type, fileName, sizeof fileName);
        char* data = nullptr;
        {
            TovaMemoryFromScope from(kMemoryFrom_HostLayer);
            data = static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1));
        }
        if (!data)
            return false;
        int32_t read = size;
        const bool ok = BREKMail_GetPartData(mail, i, data, &read, &value) == 0 && read == size &&
                        GildnoteTemplate_AddPart(self, data, size, contentId, value, fileName);
        Free(data);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

namespace {

int32_t ReadMessage(GildnoteTemplate* self, const void* data, int32_t length, bool templateOnly)
{
    TBREKMail mail;
    TBREKMailParser parser;
    TBREKMailTree* tree = nullptr;
    TBREKMailSource source;
    if (BREKMail_Initialize(&mail) != 0)
        return 0;
    bool ok = BREKMailParser_Initialize(&parser, nullptr, nullptr) == 0;
    ok = ok && BREKMailParser_NewTree(&parser, &tree) == 0;
    ok = ok && BREKMailSource_Initialize(&source) == 0;
    if (ok) {
        BREKMailSource_Set(&source, data, length);
        ok = BREKMailSource_Feed(&source, tree) == 0;
        BREKMailSource_Finish(&source);
    }
    ok = ok && BREKMailUtil_ParseMail(&mail, tree) == 0;
    ok = ok && (!templateOnly ||
                (HeaderIs(&mail, "MIME-Version", "1.0") && HeaderIs(&mail, "Content-Type", "multipart/related")));
    if (ok) {
        int32_t kind = 0;
        const char* body = nullptr;
        int32_t bodyLength = 0;
        ok = BREKMailUtil_GetBodyText(&mail, &kind, &body, &bodyLength, nullptr, nullptr) == 0 &&
             GildnoteTemplate_SetBody(self, body, bodyLength);
        if (ok) {
            self->fBodyIsHTML = kind == 1 ? 1 : 0;
            std::snprintf(self->fBodyCharSet, sizeof self->fBodyCharSet, "%s", mail.fBodyCharSet);
        }
        if (ok && bodyLength >= 1)
            FilterBody(self);
    }
    ok = ok && ReadParts(self, &mail);
    BREKMail_Finalize(&mail);
    BREKMailParser_ReleaseTree(&parser, tree);
    BREKMailParser_Finalize(&parser);
    if (!ok) {
        GildnoteTemplate_FreeParts(self);
        return 0;
    }
    return 1;
}

}  // namespace

int32_t GildnoteTemplate_Parse(GildnoteTemplate* self, const void* data, int32_t length)
{
    return ReadMessage(self, data, length, true);
}

int32_t GildnoteTemplate_ParseMail(GildnoteTemplate* self, const void* data, int32_t length)
{
    return ReadMessage(self, data, length, false);
}

int32_t GildnoteTemplate_Load(const TStreamContent* content, GildnoteTemplate* self, int32_t flag)
{
    (void)flag;
    GildnoteTemplate_FreeParts(self);
    const char* data = content ? TStreamContent_LockData(content) : nullptr;
    if (!data)
        return 0;
    const int32_t result = GildnoteTemplate_Parse(self, data, TStreamContent_AvailLength(content));
    TStreamContent_UnlockData(content);
    return result;
}
