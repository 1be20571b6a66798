// Host layer: the HTML-mail renderer, which hands a mail of the mail box to the mail viewer.
#include "application/win32/sk3atx/content/sk3atx_MailRender.h"

#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_mailbox.h"
#include "outside/flashlite3/flashlite3.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

namespace {

// Walks the index file of the mail box's current folder line by line and hands the body and image
// files it names to a sink, which is the mail viewer's or one the caller supplies. Each named file
// is read whole into tank memory, passed on and freed before the next line. Only body lines decide
// the result; an image that cannot be read or is refused is passed over. Flash movies are measured
// first through the Flash library, so that the sink gets a size fitted to the window width.
constexpr uint32_t kMemoryFrom_Mail = TOVA_MEMFROM_TIDE_WND;
constexpr int32_t kMaxMailMovies = 2;
constexpr int32_t kPathCapacity = 2048;

bool HasExtension(const char* name, const char* const* extensions, int32_t count)
{
    // Only what follows the last dot counts, in any case: "a.b.HTML" matches "html", and a name
    // without a dot matches nothing.
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (strcasecmp(dot + 1, extensions[i]) == 0)
            return true;
    }
    return false;
}

// A file name from the mail's index stays inside the mail's folder.
bool SafeName(const char* name)
{
    // The name is appended to the folder path as it stands, so separators, a colon and the two dot
    // names are refused before any path is built.
    if (!name || !name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

// Reads a file of the mail folder whole into tank memory; none on failure.
char* ReadMailFile(const char* folder, const char* name, int32_t* length)
{
    char path[kPathCapacity];
    // snprintf returns the length it wanted to write, so a result of 2048 or more means a cut
    // path, which could name a different file.
    if (!SafeName(name) || std::snprintf(path, sizeof path, "%s/%s", folder, name) >= kPathCapacity)
        return nullptr;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return nullptr;
    const int64_t size = plat::FileSize(file);
    char* data = nullptr;
    // The upper bound keeps size + 1 within int32_t: the largest size let through is 0x7FFFFFFE.
    if (size >= 0 && size < 0x7FFFFFFF) {
        TovaMemoryFromScope from(kMemoryFrom_Mail);
        data = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
    }
    // An empty file counts as read and yields a buffer holding just the NUL; null is kept for
    // failure.
    const bool read = data && (size == 0 || plat::FileRead(file, data, static_cast<size_t>(size)) == size);
    (void)plat::FileClose(file);
    if (!read) {
        if (data)
            tova_std_memory_free(data);
        return nullptr;
    }
    // The NUL lets the index be searched as a string; the reported length leaves it out. The
    // caller frees the buffer with tova_std_memory_free.
    data[size] = 0;
    *length = static_cast<int32_t>(size);
    return data;
}

}  // namespace

int32_t MailRender_Load(CBrowserGlue* glue, TMailViewer* viewer, int32_t windowWidth)
{
    const TClipaViewerSink sink = MailViewer_Sink(viewer);
    return MailRender_LoadInto(glue, &sink, windowWidth);
}

// Gives 0 once a body is delivered, 20 when the folder, index or a body cannot be read, and 19
// when the sink does not answer 1 for a body. A failed body ends the walk, so later lines are not
// delivered.
int32_t MailRender_LoadInto(CBrowserGlue* glue, const TClipaViewerSink* sink, int32_t windowWidth)
{
    char folder[kPathCapacity];
    if (!HTMLMailBox_FolderPath(HTMLMailBox_CurrentFolder(&glue->fMailBox), folder, sizeof folder))
        return 20;
    int32_t infoLength = 0;
    char* info = ReadMailFile(folder, "MailInfo.txt", &infoLength);
    if (!info)
        return 20;
    // Stays 20 when the index has no body line, even if images were delivered.
    int32_t result = 20;
    int32_t movies = 0;
    static const char* const kTextTypes[] = {"htm", "html", "xhtm", "xhtml"};
    for (char* line = info; line && *line;) {
        // The line is cut in place, so the start of the next one is taken first. A last line
        // without CR LF is still handled, and its null `next` ends the loop.
        char* end = std::strstr(line, "\r\n");
        char* next = end ? end + 2 : nullptr;
        if (end)
            *end = 0;
        // Splits at the first "=", so the value may itself contain that character.
        char* equals = std::strchr(line, '=');
        if (equals) {
            *equals = 0;
            char* value = equals + 1;
            if (std::strcmp(line, "body") == 0) {
                int32_t length = 0;
                char* body = ReadMailFile(folder, value, &length);
                if (!body) {
                    result = 20;
                    break;
                }
                // "mail.XHTML" goes out as type 10, "mail.txt" as 12.
                const int32_t type = HasExtension(value, kTextTypes, 4) ? 10 : 12;
                const int32_t added = sink->fText(sink->fTarget, 2, type, body, length);
                // The body is freed right after this call, so the sink must not hold on to the
                // pointer.
                tova_std_memory_free(body);
                if (added != 1) {
                    result = 19;
                    break;
                }
                const int32_t charset = HTMLMailBox_CurrentCharSet(&glue->fMailBox);
                // The character set follows only after the text was accepted; a negative one, or a
                // sink without this callback, skips the step.
                if (charset >= 0 && sink->fCharSet)
                    (void)sink->fCharSet(sink->fTarget, 2, charset);
                result = 0;
            } else if (std::strcmp(line, "body_img") == 0) {
                // "name [offset length]": the image is that run of the file.
                // The mail box's own index writes "cid:id name": the content
                // id then names the image and the file follows.
                char* name = value;
                char* rest = std::strchr(value, ' ');
                if (rest)
                    *rest++ = 0;
                // The part goes by its content id ("cid:" and the id) or its file name.
                char partName[300];
                // Copied before `name` moves on to the file: "cid:x1 a.gif 100 50" keeps "cid:x1"
                // as the part name, reads a.gif and leaves "100 50" as the run.
                std::snprintf(partName, sizeof partName, "%s", name);
                if (std::strncmp(name, "cid:", 4) == 0 && rest) {
                    name = rest;
                    rest = std::strchr(rest, ' ');
                    if (rest)
                        *rest++ = 0;
                }
                int32_t length = 0;
                char* data = ReadMailFile(folder, name, &length);
                if (data) {
                    int32_t offset = 0;
                    int32_t run = length;
                    if (rest) {
                        char* after = nullptr;
                        const long o = std::strtol(rest, &after, 10);
                        const long n = after ? std::strtol(after, nullptr, 10) : 0;
                        // Comparing n with length - o avoids overflowing o + n. In a file of 1000
                        // bytes "900 100" is taken, while "900 200" fails the test and the whole
                        // file is sent, as it is when no run is given.
                        if (o >= 0 && n > 0 && o <= length && n <= length - o) {
                            offset = static_cast<int32_t>(o);
                            run = static_cast<int32_t>(n);
                        }
                    }
                    static const char* const kMovie[] = {"swf"};
                    const char* dot = std::strrchr(name, '.');
                    const int32_t type =
                        HasExtension(name, kMovie, 1) ? TOVA_MIMEID_FLASH : MailRender_ImageType(dot ? dot + 1 : "");
                    int32_t w = -1, h = -1;
                    // Vector animations are measured, and two at most are taken.
                    if (type == TOVA_MIMEID_FLASH && movies < kMaxMailMovies)
                        MailRender_MovieSize(data + offset, run, windowWidth, &w, &h);
                    // A movie counts only when the sink takes it (0 or more), so a refused one
                    // leaves its place to a later movie.
                    if ((type != TOVA_MIMEID_FLASH || movies < kMaxMailMovies) &&
                        sink->fData(sink->fTarget, 2, partName, static_cast<int32_t>(std::strlen(partName)), type,
                                    data + offset, run, w, h) >= 0 &&
                        type == TOVA_MIMEID_FLASH)
                        ++movies;
                    tova_std_memory_free(data);
                }
            }
        }
        line = next;
    }
    tova_std_memory_free(info);
    return result;
}

// Takes the extension without its dot; null, empty or unlisted ones such as "jpg" give 15.
int32_t MailRender_ImageType(const char* extension)
{
    struct TTypeRow {
        const char* fExtension;
        int32_t fType;
    };
    static constexpr TTypeRow kTypes[] = {{"gif", 14}, {"png", 17}, {"ifm", 10010}, {"bmp", 18}};
    for (const TTypeRow& row : kTypes) {
        if (extension && strcasecmp(extension, row.fExtension) == 0)
            return row.fType;
    }
    return 15;
}

// Both sizes stay -1 when the library, its function, the buffer or the measurement fails, so the
// caller can pass them on unchecked.
void MailRender_MovieSize(const void* data, int32_t length, int32_t windowWidth, int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    // The library fills its whole record, the version after the frame.
    using TGetSwfInfo = int32_t (*)(const void* data, int32_t length, void* buffer, FLSwfInfo* info);
    plat::Library library;
    if (!library.load("flashlite.dll"))
        return;
    const auto info = library.function<TGetSwfInfo>("FI_GetSwfInfo");
    if (!info)
        return;
    TovaMemoryFromScope from(kMemoryFrom_Mail);
    void* buffer = tova_std_memory_alloc(0xFFFF);
    if (!buffer)
        return;
    FLSwfInfo frame{};
    const int32_t result = info(data, length, buffer, &frame);
    tova_std_memory_free(buffer);
    library.unload();
    if (result < 0)
        return;
    // SWF frames are measured in twips, 20 to a pixel: a span of 11000 gives 550. A side that does
    // not come out positive is reported as -1.
    int32_t w = (frame.fXMax - frame.fXMin) / 20;
    int32_t h = (frame.fYMax - frame.fYMin) / 20;
    w = w > 0 ? w : -1;
    h = h > 0 ? h : -1;
    // Only a movie wider than the window is shrunk, keeping its proportions: 550 by 400 in a
    // window of 275 becomes 275 by 200. The product is taken in 64 bits so that large frames do
    // not overflow.
    if (w > 0 && h > 0 && windowWidth > 0 && windowWidth < w) {
        h = static_cast<int32_t>(static_cast<int64_t>(h) * windowWidth / w);
        w = windowWidth;
    }
    *width = w;
    *height = h;
}
