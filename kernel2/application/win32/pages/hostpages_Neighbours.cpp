// Second-line host layer: stand-ins for the card and mail pages' neighbours.
#include "application/win32/pages/hostpages_Neighbours.h"

#include "application/win32/pages/hostpages_Text.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

#include "platform/sys/files.h"
#include "platform/sys/path.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

namespace tova2 {

namespace {

constexpr uint32_t kMemoryFrom_Pages = TOVA_MEMFROM_ANONYMOUS;

char* CopyText(const char* text, int32_t length) { return PageText_Copy(text, length); }

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// One set of values for the whole process, not per viewer or record. The getters that return a
// pointer hand out these buffers themselves, so a pointer kept by a caller shows the next value
// stored.
char gDocumentsFolder[260];
char gCurrentURL[1024];
char gPageReport[256];
char gDetailsURL[1024];
int32_t gTimerKills = 0;
int32_t gCardBaseSize = 0;
int32_t gFontSizeSetting = 3;
char gFragment[256];

// False for an empty text as well as for one that does not fit, but `out` is written in both
// cases. With size 4, "abc" gives true, while "abcd" leaves "abc" and gives false, because
// snprintf reports the 4 characters it wanted and not the 3 it wrote.
tova_bool CopyOut(const char* text, char* out, int32_t size)
{
    const int written = std::snprintf(out, static_cast<size_t>(size), "%s", text);
    return written > 0 && written < size;
}

}  // namespace

// Null or an empty path clears the setting, and KernelHostCore_DocumentsFolder then goes back to
// the platform's own folder.
void KernelHostCore_SetDocumentsFolder(const char* path) { (void)CopyOut(path ? path : "", gDocumentsFolder, 260); }

tova_bool KernelHostCore_DocumentsFolder(char* out, int32_t size)
{
    if (gDocumentsFolder[0])
        return CopyOut(gDocumentsFolder, out, size);
    // Asked of the platform at each call while no folder is set. A missing or empty answer, or one
    // too long for `out`, gives false.
    const auto folder = plat::SystemPathFromNative(plat::SpecialFolderPath(plat::SpecialFolder::Documents));
    return folder && !folder->empty() && CopyOut(folder->c_str(), out, size);
}

void KernelHostWnd_NotifyCurrentURL(const char* url) { (void)CopyOut(url ? url : "", gCurrentURL, 1024); }
const char* KernelHostWnd_CurrentURL() { return gCurrentURL; }
// Despite the name, the new text replaces the former one; null empties the report.
void KernelHostCore_PageReportAddText(const char* text) { (void)CopyOut(text ? text : "", gPageReport, 256); }
const char* KernelHostCore_PageReportText() { return gPageReport; }
void KernelHostCore_SetFontSizeSetting(int32_t setting) { gFontSizeSetting = setting; }
int32_t KernelHostCore_FontSizeSetting() { return gFontSizeSetting; }
int32_t KernelHostCore_FontBase() { return 12; }
void KernelHostWnd_KillDownloadTimer() { ++gTimerKills; }
int32_t KernelHostWnd_DownloadTimerKills() { return gTimerKills; }
void TBrowser_SetCardPreferences(int32_t baseSize) { gCardBaseSize = baseSize; }
int32_t TBrowser_CardBaseSize() { return gCardBaseSize; }
void KernelHostCore_Refresh() {}

// ---- Card viewer ------------------------------------------------------------------------

TClipaViewer* ClipaViewer_New()
{
    TovaMemoryFromScope from(kMemoryFrom_Pages);
    return static_cast<TClipaViewer*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(TClipaViewer))));
}

// Empties the three parts and the items so that the viewer can be filled again. The root URL and
// the shown flag are left alone; ClipaViewer_Delete frees the URL.
void ClipaViewer_Reset(TClipaViewer* viewer)
{
    if (!viewer)
        return;
    for (int32_t i = 0; i < 3; ++i) {
        Free(viewer->fParts[i]);
        viewer->fParts[i] = nullptr;
        viewer->fPartLengths[i] = 0;
        viewer->fPartKinds[i] = 0;
    }
    for (int32_t i = 0; i < viewer->fItemCount; ++i) {
        Free(viewer->fItems[i].fId);
        Free(viewer->fItems[i].fData);
    }
    Free(viewer->fItems);
    viewer->fItems = nullptr;
    viewer->fItemCount = viewer->fItemCapacity = 0;
}

void ClipaViewer_Delete(TClipaViewer* viewer)
{
    // Reset accepts null by itself, but the root URL is read from the viewer afterwards, so null
    // has to be stopped here.
    if (!viewer)
        return;
    ClipaViewer_Reset(viewer);
    Free(viewer->fRootURL);
    Free(viewer);
}

tova_bool ClipaViewer_SetPart(TClipaViewer* viewer, int32_t part, int32_t kind, const void* data, int32_t length)
{
    if (!viewer || part < 0 || part > 2 || length < 0)
        return tova_false;
    // Copied before the old part is freed: without memory the part keeps its old data, length and
    // kind together.
    char* copy = CopyText(static_cast<const char*>(data), length);
    if (!copy)
        return tova_false;
    Free(viewer->fParts[part]);
    viewer->fParts[part] = copy;
    viewer->fPartLengths[part] = length;
    viewer->fPartKinds[part] = kind;
    return tova_true;
}

int32_t ClipaViewer_AddData(TClipaViewer* viewer, int32_t part, const char* id, int32_t kind, const void* data,
                            int32_t length, int32_t icon)
{
    // -1 is let through as "length not given"; lower values are refused. Callers get 0 for success
    // here, not a count or an index.
    if (!viewer || !id || length < -1)
        return -1;
    if (viewer->fItemCount == viewer->fItemCapacity) {
        const int32_t capacity = viewer->fItemCapacity ? viewer->fItemCapacity * 2 : 8;
        TovaMemoryFromScope from(kMemoryFrom_Pages);
        auto* items = static_cast<TClipaViewerItem*>(
            tova_std_memory_zeroalloc(capacity * static_cast<int32_t>(sizeof(TClipaViewerItem))));
        if (!items)
            return -1;
        // The item structs move bytewise and keep owning their id and data blocks, so only the old
        // array itself is freed below. Capacity goes 8, 16, 32.
        if (viewer->fItemCount)
            std::memcpy(items, viewer->fItems, static_cast<size_t>(viewer->fItemCount) * sizeof(TClipaViewerItem));
        Free(viewer->fItems);
        viewer->fItems = items;
        viewer->fItemCapacity = capacity;
    }
    // A length of -1 is not given: the data runs to its own end, which this
    // stand-in cannot know, so it keeps none.
    const int32_t kept = length > 0 ? length : 0;
    char* copyId = CopyText(id, static_cast<int32_t>(std::strlen(id)));
    char* copyData = copyId ? CopyText(static_cast<const char*>(data), kept) : nullptr;
    // Covers a failed id copy too, since the data copy is then not tried. The item count is raised
    // only after this point, so no half-filled item is ever listed.
    if (!copyData) {
        Free(copyId);
        return -1;
    }
    // The length is stored as given, so an item added with -1 reports -1 although it holds no
    // bytes. Check for that before using the field as a size.
    viewer->fItems[viewer->fItemCount++] =
        TClipaViewerItem{part, copyId, kind, reinterpret_cast<uint8_t*>(copyData), length, icon};
    return 0;
}

tova_bool ClipaViewer_SetRootURL(TClipaViewer* viewer, const char* url)
{
    // A null viewer or URL ends in the same false as a failed copy, and the former root URL stays
    // in place.
    char* copy = viewer && url ? CopyText(url, static_cast<int32_t>(std::strlen(url))) : nullptr;
    if (!copy)
        return tova_false;
    Free(viewer->fRootURL);
    viewer->fRootURL = copy;
    return tova_true;
}

void ClipaViewer_LayOutAndShow(TClipaViewer* viewer)
{
    if (viewer)
        viewer->fShown = tova_true;
}

// 1 only for a fragment that is not empty and fits 256 bytes with its NUL. With a viewer, the
// buffer is overwritten even when the answer is 0.
int32_t TViewerWindow_DoI18NFragmentJump(TClipaViewer* viewer, const char* fragment)
{
    return viewer && CopyOut(fragment, gFragment, 256) ? 1 : 0;
}

const char* TViewerWindow_LastFragment() { return gFragment; }

// Returns the first match in the order of adding, with the id compared case by case, so a later
// item with the same part and id is not reached. The pointer leads into the item array: a reset or
// an addition that grows the array ends its validity.
const TClipaViewerItem* ClipaViewer_FindData(const TClipaViewer* viewer, int32_t part, const char* id)
{
    for (int32_t i = 0; viewer && i < viewer->fItemCount; ++i)
        if (viewer->fItems[i].fPart == part && std::strcmp(viewer->fItems[i].fId, id) == 0)
            return &viewer->fItems[i];
    return nullptr;
}

// ---- Card record ------------------------------------------------------------------------

TClipaRecord* ClipaRecord_New()
{
    TovaMemoryFromScope from(kMemoryFrom_Pages);
    auto* record = static_cast<TClipaRecord*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(TClipaRecord))));
    // 0 is a valid kind (SNIP), so zeroed memory alone would pass for a record whose type had been
    // read.
    if (record)
        record->fKind = -1;
    return record;
}

void ClipaRecord_Reset(TClipaRecord* record)
{
    if (!record)
        return;
    for (char* field : record->fFields)
        Free(field);
    Free(record->fHeaderPage);
    Free(record->fBodyPage);
    *record = TClipaRecord{};
    // The cleared struct would read as SNIP; -1 is what ClipaRecord_Parse tests to see that a Type
    // line came.
    record->fKind = -1;
}

void ClipaRecord_Delete(TClipaRecord* record)
{
    ClipaRecord_Reset(record);
    Free(record);
}

// Returns 0, -8 for a bad argument or -6 when no copy could be made. The record keeps its own
// copy, so `text` may be released afterwards.
int32_t ClipaRecord_SetField(TClipaRecord* record, int32_t field, const char* text, int32_t length)
{
    if (!record || field < 0 || field >= kClipaRecord_Fields || !text || length < 0)
        return -8;
    char* copy = nullptr;
    // Data1 to Data3 come Base64-encoded and are held decoded.
    if (field >= 3 && field <= 5) {
        // A first pass without a buffer yields only the decoded size, and the second fills the
        // block. "TXkgQ2FyZA==" measures 7 bytes, so 8 are allocated and the NUL goes behind "My
        // Card". A negative size allocates nothing and ends in -6 below.
        const int32_t size = tova_base64_decode(text, length, nullptr, 0, "\r\n", nullptr);
        if (size >= 0) {
            TovaMemoryFromScope from(kMemoryFrom_Pages);
            copy = static_cast<char*>(tova_std_memory_alloc(size + 1));
        }
        if (copy)
            copy[tova_base64_decode(text, length, copy, size, "\r\n", nullptr)] = 0;
        length = size;
    } else {
        copy = CopyText(text, length);
    }
    if (!copy)
        return -6;
    // The old value goes only once the new one exists, so a failed set leaves the field as it was.
    Free(record->fFields[field]);
    record->fFields[field] = copy;
    record->fLengths[field] = length;
    return 0;
}

// Returns the length, or a negative code with `*text` null. Field 1 is refused: the parser keeps
// the card's type in fKind, not in a field. The text still belongs to the record and lasts until
// that field is set again or the record is reset.
int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t field, const char** text)
{
    *text = nullptr;
    if (!record || field < 0 || field >= kClipaRecord_Fields || field == 1)
        return -8;
    // An empty field is reported just like one never set, so 0 is not returned as a length.
    if (!record->fFields[field] || record->fLengths[field] == 0)
        return -100;
    *text = record->fFields[field];
    return record->fLengths[field];
}

// Drops the old contents first, then reads line by line: "Clipa", header lines, a blank line, body
// lines, and another blank line before the free text of a card. Returns 0 or a negative code;
// after a failure only the kind read so far remains.
int32_t ClipaRecord_Parse(TClipaRecord* record, const char* text, int32_t length)
{
    ClipaRecord_Reset(record);
    if (!text || length <= 0)
        return -8;
    const char* at = text;
    const char* end = text + length;
    int32_t section = 0;  // 0 first line, 1 header, 2 body
    int32_t result = 0;
    while (at < end && result == 0) {
        const char* eol = at;
        // Looks for the CR LF pair without reading past `end`, so the text needs no NUL. A lone CR
        // or LF stays part of the line.
        while (eol + 1 < end && !(eol[0] == '\r' && eol[1] == '\n'))
            ++eol;
        if (eol + 1 >= end)
            break;  // a last line without CR LF is not read
        const int32_t lineLength = static_cast<int32_t>(eol - at);
        const char* line = at;
        at = eol + 2;
        if (section == 0) {
            if (lineLength != 5 || std::memcmp(line, "Clipa", 5) != 0)
                result = -101;
            section = 1;
            continue;
        }
        // The first blank line switches from header to body lines. The second stops the loop with
        // `at` already behind it, which is where the text of a CARD begins.
        if (lineLength == 0) {
            if (section == 2)
                break;
            section = 2;
            continue;
        }
        const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(lineLength)));
        // Lines without ": " after the first colon are skipped, not refused. In "Version: 1.0" the
        // colon is at offset 7, so the name has 7 characters and the value starts at offset 9 with
        // 3 characters left.
        if (!colon || colon + 1 >= line + lineLength || colon[1] != ' ')
            continue;
        const int32_t nameLength = static_cast<int32_t>(colon - line);
        const char* value = colon + 2;
        const int32_t valueLength = static_cast<int32_t>(line + lineLength - value);
        auto named = [&](const char* name) {
            return nameLength == static_cast<int32_t>(std::strlen(name)) &&
                   strncasecmp(line, name, static_cast<size_t>(nameLength)) == 0;
        };
        int32_t field = -1;
        if (section == 1 && named("Version")) {
            // Any three-character value starting with 1 passes, such as "1.0" or "1.2"; "2.0" or
            // "1.10" gives -105.
            if (valueLength != 3 || value[0] != '1')
                result = -105;
            field = 0;
        } else if (section == 1 && named("Type")) {
            if (valueLength == 4 && strncasecmp(value, "CARD", 4) == 0)
                record->fKind = 1;
            else if (valueLength == 4 && strncasecmp(value, "SNIP", 4) == 0)
                record->fKind = 0;
            else
                result = -101;
        } else if (section == 2) {
            field = named("URL") ? 2 : named("Data1") ? 3 : named("Data2") ? 4 : named("Data3") ? 5 : named("Cat") ? 6 : -1;
        }
        // The first line of a name wins: a second URL line finds the field filled and is ignored.
        // Unknown names leave `field` at -1 and are passed over, while a failed copy or decoding
        // ends the loop through `result`.
        if (result == 0 && field >= 0 && !record->fFields[field]) {
            result = ClipaRecord_SetField(record, field, value, valueLength);
        }
    }
    // Checked after the loop because Type and Version may come in either order; both are required.
    if (result == 0 && (record->fKind < 0 || !record->fFields[0]))
        result = -101;
    // Taken as it stands, line breaks included, from wherever the loop stopped. With nothing left
    // the length is 0, which ClipaRecord_GetField reports as -100.
    if (result == 0 && record->fKind == 1)
        result = ClipaRecord_SetField(record, 7, at, static_cast<int32_t>(end - at));
    if (result != 0) {
        const int32_t kind = record->fKind;
        ClipaRecord_Reset(record);
        // The host tells refused cards from other files by their type.
        record->fKind = kind;
    }
    return result;
}

// Builds both pages anew and keeps them in the record: the pointers handed out last until the next
// call or a reset. `body` and `bodyLength` may be null when only the header is wanted.
int32_t ClipaRecord_MakeHTML(TClipaRecord* record, TClipaResolver resolver, const char** header,
                             int32_t* headerLength, const char** body, int32_t* bodyLength)
{
    if (!record || !header || !headerLength)
        return -8;
    TClipaStyle style{};
    const char* cat = record->fFields[6] ? record->fFields[6] : "";
    // Runs before the old pages are touched, so a resolver that reports failure leaves them valid.
    // Without a resolver the style stays empty and the image addresses come out as "".
    if (resolver && resolver(cat, static_cast<int32_t>(std::strlen(cat)), &style) != 0)
        return -1;
    char page[1024];
    const int n = std::snprintf(page, sizeof page,
                                "<html><head><title></title></head><body background=\"%s\"><img src=\"%s\">%s<br>%s"
                                "</body></html>",
                                style.fHeaderImage ? style.fHeaderImage : "", style.fIconURL ? style.fIconURL : "",
                                record->fFields[3] ? record->fFields[3] : "",
                                record->fFields[8] ? record->fFields[8] : "");
    // The resolver passes ownership of these strings to this function. They may go only now, after
    // the page text has been formatted from them.
    Free(style.fIconURL);
    Free(style.fHeaderImage);
    Free(style.fBodyImage);
    Free(record->fHeaderPage);
    Free(record->fBodyPage);
    // A page that would need 1024 characters or more is replaced by an empty one instead of being
    // cut in the middle of a tag.
    record->fHeaderPage = CopyText(page, n > 0 && n < static_cast<int>(sizeof page) ? n : 0);
    const char* text = record->fFields[4] ? record->fFields[4] : "";
    record->fBodyPage = CopyText(text, static_cast<int32_t>(std::strlen(text)));
    // When just one copy succeeded, the record still owns it, and the next call or a reset frees
    // it.
    if (!record->fHeaderPage || !record->fBodyPage)
        return -6;
    *header = record->fHeaderPage;
    *headerLength = static_cast<int32_t>(std::strlen(record->fHeaderPage));
    if (body && bodyLength) {
        *body = record->fBodyPage;
        *bodyLength = static_cast<int32_t>(std::strlen(record->fBodyPage));
    }
    return 0;
}

void ClipaRecord_FetchDetails(TClipaRecord* record, const char* url)
{
    (void)record;
    (void)CopyOut(url ? url : "", gDetailsURL, 1024);
}

const char* ClipaRecord_LastDetailsURL() { return gDetailsURL; }

// ---- Card MIME reader -------------------------------------------------------------------

namespace {

// The value of a header line's parameter or the line's own value.
void HeaderValue(const char* headers, int32_t length, const char* name, const char* param, char* out, int32_t size)
{
    // Left empty when the header or its parameter is not found, so callers test `out[0]` and need
    // no result code.
    out[0] = 0;
    const int32_t nameLength = static_cast<int32_t>(std::strlen(name));
    for (const char* at = headers; at < headers + length;) {
        const char* eol = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(headers + length - at)));
        const char* lineEnd = eol ? eol : headers + length;
        // The colon must follow the name directly, so asking for "Content-Type" does not match a
        // longer name that starts the same way. The length test keeps that character inside the
        // line.
        if (lineEnd - at > nameLength && strncasecmp(at, name, static_cast<size_t>(nameLength)) == 0 &&
            at[nameLength] == ':') {
            const char* v = at + nameLength + 1;
            while (v < lineEnd && *v == ' ')
                ++v;
            const char* stop = lineEnd;
            if (param) {
                const int32_t paramLength = static_cast<int32_t>(std::strlen(param));
                v = nullptr;
                // Stops early enough that the character tested for '=' is still on this line.
                for (const char* p = at; p + paramLength < lineEnd; ++p)
                    if (strncasecmp(p, param, static_cast<size_t>(paramLength)) == 0 && p[paramLength] == '=') {
                        v = p + paramLength + 1;
                        break;
                    }
                if (!v)
                    return;
                // A quoted value runs to the closing quote and may hold spaces or semicolons; an
                // unquoted one ends at the first of them. For name="a b.gif" the result is a
                // b.gif, without the quotes.
                if (*v == '"') {
                    ++v;
                    const char* q = static_cast<const char*>(std::memchr(v, '"', static_cast<size_t>(lineEnd - v)));
                    stop = q ? q : lineEnd;
                } else {
                    stop = v;
                    while (stop < lineEnd && *stop != ';' && *stop != '\r' && *stop != ' ')
                        ++stop;
                }
            }
            // Lines are split at LF, so the CR of a CR LF is still at the end here and would
            // otherwise become part of the value.
            while (stop > v && (stop[-1] == '\r' || stop[-1] == ' '))
                --stop;
            std::snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<int>(stop - v), v);
            return;
        }
        at = lineEnd + 1;
    }
}

const char* FindBytes(const char* from, const char* end, const char* what, int32_t length)
{
    for (const char* p = from; p + length <= end; ++p)
        if (std::memcmp(p, what, static_cast<size_t>(length)) == 0)
            return p;
    return nullptr;
}

// The end of a header block: the blank line, with the offset of what follows.
const char* HeaderEnd(const char* from, const char* end, const char** after)
{
    // Without a blank line the whole range counts as headers and `after` is `end`, which makes the
    // content empty.
    const char* crlf = FindBytes(from, end, "\r\n\r\n", 4);
    *after = crlf ? crlf + 4 : end;
    return crlf ? crlf : end;
}

}  // namespace

// Splits the message at its boundary and lists the parts without copying or decoding their data:
// fData points into `data`, which must outlive the reader. False only when the headers name no
// boundary; a message without any part still gives true.
tova_bool ClipaMIMEReader_Read(TClipaMIMEReader* reader, const char* data, int32_t length)
{
    *reader = TClipaMIMEReader{};
    const char* end = data + length;
    const char* body = nullptr;
    const char* headerEnd = HeaderEnd(data, end, &body);
    char boundary[128];
    HeaderValue(data, static_cast<int32_t>(headerEnd - data), "Content-Type", "boundary", boundary, sizeof boundary);
    if (!boundary[0])
        return tova_false;
    char mark[140];
    // The boundary holds at most 127 characters, so with the two dashes it fits the 140 bytes and
    // `markLength` is the real length of the mark.
    const int32_t markLength = std::snprintf(mark, sizeof mark, "--%s", boundary);
    const char* at = FindBytes(body, end, mark, markLength);
    while (at && reader->fCount < kClipaMIME_MaxParts) {
        const char* partStart = at + markLength;
        // Two dashes right after the mark make it the closing one; what follows it is not read.
        if (partStart + 2 <= end && partStart[0] == '-' && partStart[1] == '-')
            break;
        // Steps over the line break that ends the mark's own line, so that the part's headers
        // start at the first name.
        partStart += partStart + 2 <= end && partStart[0] == '\r' ? 2 : 0;
        const char* next = FindBytes(partStart, end, mark, markLength);
        const char* partEnd = next ? next : end;
        const char* content = nullptr;
        const char* hEnd = HeaderEnd(partStart, partEnd, &content);
        const char* contentEnd = partEnd;
        // The CR LF before a mark belongs to the mark and not to the data: "abc", CR LF and the
        // mark give a length of 3. The comparison with `content` protects a part shorter than two
        // bytes.
        if (contentEnd - 2 >= content && contentEnd[-2] == '\r' && contentEnd[-1] == '\n')
            contentEnd -= 2;
        TClipaMIMEPart& part = reader->fParts[reader->fCount++];
        const int32_t hLength = static_cast<int32_t>(hEnd - partStart);
        char type[64];
        HeaderValue(partStart, hLength, "Content-Type", nullptr, type, sizeof type);
        // The value still carries its parameters, as in "text/html; charset=...", so only the
        // prefix is compared. That is also why cutting it to 63 characters does no harm.
        part.fText = strncasecmp(type, "text/", 5) == 0;
        HeaderValue(partStart, hLength, "Content-Type", "name", part.fName, sizeof part.fName);
        HeaderValue(partStart, hLength, "Content-ID", nullptr, part.fContentId, sizeof part.fContentId);
        part.fData = content;
        part.fLength = static_cast<int32_t>(contentEnd - content);
        // Null when no further mark was found: the last part then ran to the end of the data, and
        // the loop stops.
        at = next;
    }
    return tova_true;
}

}  // namespace tova2
