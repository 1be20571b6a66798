// Second-line host layer: the mail template files.
#include "application/win32/pages/hostpages_MailTemplate.h"

#include "application/win32/pages/hostpages_MailBox.h"
#include "application/win32/pages/hostpages_Text.h"
#include "generation.h"
#include "package/brek2/libbrek/tova_mime_fparser.h"
#include "package/tova/package/mime/tova_mime_lib.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "package/tova/package/mime/tova_mime_parser.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/memory/tova_memory.h"

#include "platform/sys/files.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include <strings.h>

namespace tova2 {

namespace {

// Turns the text of a multipart mail message into files of the mail box folder and reads those
// files back for a viewer. ParseMailTemplate runs a MIME parser and copies the root body, the
// subject and the parts into a template that owns its memory. SaveMailTemplate then checks the
// names, adds a line to the list, reads the new folder name back from it and writes the info file,
// the body and the parts. LoadMailInfo goes the other way: it takes an entry from the mail box
// state, which must have been read before, and hands the files named in its info file to a viewer.
// Cleared structures are empty ones, so the free functions can be run on them again.
constexpr int32_t kPathCapacity = 1024;
// An info line carries two names, the content id and the file name, and the 64 bytes leave room
// for the fixed words, the blank and the line end.
constexpr int32_t kLineCapacity = 2 * kMailTemplate_NameCapacity + 64;
constexpr int32_t kFile_Limit = 0x7FFFFFFE;
constexpr int32_t kContentId_Limit = 260;
constexpr int32_t kMIME_TextHTML = 0;
constexpr int32_t kMIME_TextPlain = 7;
// SafeFileName refuses the next two names for parts, as a part stored under either would overwrite
// the template's own file.
constexpr char kInfoName[] = "MailInfo.txt";
constexpr char kBodyName[] = "body.html";
constexpr char kListName[] = "MailList.txt";

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// A break inside a title or a name would start a new line in the list or info file and be read
// back as an entry of its own.
bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// Adds a backslash only when the folder does not end with a separator. Taking the array by
// reference ties sizeof to the real capacity, and a path that would be cut is refused.
bool Join(char (&out)[kPathCapacity], const char* folder, const char* name)
{
    const size_t length = std::strlen(folder);
    const bool ends = length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/');
    const int n = std::snprintf(out, sizeof out, ends ? "%s%s" : "%s\\%s", folder, name);
    return n > 0 && n < kPathCapacity;
}

enum class TWriteMode { Create, Append };

// Create replaces the whole file, while Append adds to its end; the info file is begun with the
// first and continued with the second.
bool WriteFile(const char* path, TWriteMode mode, const void* data, size_t length)
{
    const std::string_view content(static_cast<const char*>(data), length);
    return mode == TWriteMode::Append ? plat::AppendToFile(path, content) : plat::WriteWholeFile(path, content);
}

// ---- Reading the message ----------------------------------------------------------------

// The value of a header or parameter node, cut to the capacity; false when
// there is no node.
bool NodeText(MIMEData* tree, tova_pix node, char* out, int32_t capacity)
{
    // Emptied before anything else, so callers that ignore the answer still find a valid, empty
    // string.
    out[0] = 0;
    if (!node)
        return false;
    int32_t length = 0;
    int32_t registry = 0;
    int32_t index = 0;
    const char* text = nullptr;
    bool held = false;
    TMIMEHeader rec{};
    // A value known to a registry comes as a token and its text is used as it is. Any other value
    // is a fragment that is referenced for the copy and has to be released after it.
    if (TMIMETree_GetHeaderToken(tree, node, 1, &registry, &index)) {
        text = TMIMEToken_Text(registry, index, &length);
    } else {
        rec = TMIMETree_Read<TMIMEHeader>(tree, node);
        text = TMIMEFragment_Ref(&rec.fValue, 0, &length);
        held = text != nullptr;
    }
    // One byte stays free for the closing zero: with a capacity of 64, a value of 80 bytes is cut
    // to 63. A node without text gives an empty string and still answers true.
    const int32_t kept = text ? (length < capacity - 1 ? length : capacity - 1) : 0;
    if (kept > 0)
        std::memcpy(out, text, static_cast<size_t>(kept));
    out[kept] = 0;
    if (held)
        TMIMEFragment_Unref(&rec.fValue, 0);
    return true;
}

tova_pix NamedHeader(MIMEData* tree, tova_pix part, const char* name)
{
    // Nil stands for a missing list as well as a missing header, and NodeText answers false for
    // it, so callers can chain the two without a check.
    const tova_pix list = TMIMETree_PartHeaderList(tree, part);
    return list ? TMIMETree_FindHeader(tree, list, name, static_cast<int32_t>(std::strlen(name))) : tova_pix_nil;
}

// The whole value, ignoring case: a longer one does not match.
bool HeaderIs(MIMEData* tree, tova_pix part, const char* name, const char* expected)
{
    // A long value is cut to 63 bytes, which is still longer than the words compared here, so
    // cutting cannot turn it into a match.
    char value[64];
    return NodeText(tree, NamedHeader(tree, part, name), value, sizeof value) && strcasecmp(value, expected) == 0;
}

// The part's file name: the "name" of its type, else the "filename" of its
// disposition.
void PartFileName(MIMEData* tree, tova_pix part, char* out, int32_t capacity)
{
    out[0] = 0;
    if (const tova_pix type = NamedHeader(tree, part, "Content-Type"))
        (void)NodeText(tree, TMIMETree_FindHeader(tree, type, "name", 4), out, capacity);
    // Tests the text and not the node, so a "name" that is present but empty also falls back to
    // the disposition.
    if (out[0] == 0)
        if (const tova_pix disposition = NamedHeader(tree, part, "Content-Disposition"))
            (void)NodeText(tree, TMIMETree_FindHeader(tree, disposition, "filename", 8), out, capacity);
}

char* BodyCopy(MIMEData* tree, tova_pix part, int32_t* length)
{
    *length = 0;
    const char* body = TMIMETree_RefBodyByPart(tree, part, 0, length, nullptr, nullptr);
    // A part without a body gives an empty copy of length 0 rather than null, so callers can treat
    // null as a failure.
    char* copy = PageText_Copy(body ? body : "", body ? *length : 0);
    // Released only after the copy is made, and only when a body was handed out.
    if (body)
        TMIMETree_UnrefBodyByPart(tree, part, 0);
    if (!body)
        *length = 0;
    return copy;
}

// Room for one more record in a list that doubles as it grows.
template <typename Record>
bool MakeRoom(Record** records, int32_t count, int32_t* capacity)
{
    // Capacities run 0, 4, 8, 16. When the larger block cannot be had, the old list stays as it
    // was and its owner can still free it.
    if (count < *capacity)
        return true;
    const int32_t grown = *capacity ? *capacity * 2 : 4;
    auto* more = static_cast<Record*>(tova_std_memory_zeroalloc(grown * static_cast<int32_t>(sizeof(Record))));
    if (!more)
        return false;
    // The records are copied byte for byte, so the pointers in them move to the new block. Only
    // the old array is freed, not what its records point to.
    if (count > 0)
        std::memcpy(more, *records, static_cast<size_t>(count) * sizeof(Record));
    Free(*records);
    *records = more;
    *capacity = grown;
    return true;
}

bool AddPart(CMailTemplate* self, MIMEData* tree, tova_pix part)
{
    // Room is made first, so that once the body is copied nothing can fail and leave it without an
    // owner.
    if (!MakeRoom(&self->fParts, self->fPartCount, &self->fPartCapacity))
        return false;
    CMailTemplatePart rec{};
    char* data = BodyCopy(tree, part, &rec.fLength);
    if (!data)
        return false;
    rec.fData = reinterpret_cast<uint8_t*>(data);
    rec.fType = TMIMETree_PartContentType(tree, part);
    (void)NodeText(tree, NamedHeader(tree, part, "Content-ID"), rec.fContentId, sizeof rec.fContentId);
    PartFileName(tree, part, rec.fFileName, sizeof rec.fFileName);
    // The copy of the record hands its data over to the list, and the count rises only with a
    // complete record.
    self->fParts[self->fPartCount++] = rec;
    return true;
}

// The root is the message's first part (its first leaf when it has parts of
// its own); every other part of the message follows it.
bool ReadTemplate(CMailTemplate* self, MIMEData* tree, tova_pix message)
{
    // Both headers must match in full, so a message of another multipart type is refused before
    // any of its content is copied.
    if (!HeaderIs(tree, message, "MIME-Version", "1.0") || !HeaderIs(tree, message, "Content-Type", "multipart/related"))
        return false;
    (void)NodeText(tree, NamedHeader(tree, message, "Subject"), self->fSubject, sizeof self->fSubject);
    TTree* parts = &tree->fTree;
    const tova_pix first = TTree_FirstChild(parts, message);
    if (!first)
        return false;
    // Goes down by first children until a part has none: in a message whose first part is itself a
    // container, the body is the first leaf inside it.
    tova_pix root = first;
    while (TTree_FirstChild(parts, root))
        root = TTree_FirstChild(parts, root);
    self->fRootBody = BodyCopy(tree, root, &self->fRootBodyLength);
    if (!self->fRootBody)
        return false;
    // Continues from the message's first part and not from the leaf found inside it. A failure
    // here leaves a half-filled template, which ParseMailTemplate releases.
    for (tova_pix part = TTree_Next(parts, first); part; part = TTree_Next(parts, part))
        if (!AddPart(self, tree, part))
            return false;
    return true;
}

// ---- Names written into the folder -----------------------------------------------------

// Whether a name from the message may name a file of the template's folder
// and be read back from its info line.
bool SafeFileName(const char* name)
{
    // Blanks are refused because they separate the fields of an info line, where "my pic.gif"
    // would be read back as the file "my". An empty name is refused too, and case is ignored
    // because Windows file names ignore it.
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    return MailBox_NameStaysInside(name, length) && !HasLineBreak(name) && !std::strpbrk(name, " \t") &&
           strcasecmp(name, kInfoName) != 0 && strcasecmp(name, kBodyName) != 0;
}

// One bad name refuses the whole template, a part without a file name included. A blank in a
// content id would shift the fields of the line, so that its second half were read as the file.
bool NamesAreSafe(const CMailTemplate* self)
{
    for (int32_t i = 0; i < self->fPartCount; ++i) {
        const CMailTemplatePart& part = self->fParts[i];
        if (HasLineBreak(part.fContentId) || std::strpbrk(part.fContentId, " \t") || !SafeFileName(part.fFileName))
            return false;
    }
    return true;
}

// The list read whole, or none when it is missing; false when it is there
// but cannot be read (a count of its lines would be wrong).
bool ReadList(const char* baseFolder, char** text, int32_t* length)
{
    char path[kPathCapacity];
    *length = 0;
    *text = nullptr;
    if (!Join(path, baseFolder, kListName))
        return false;
    // A missing list is a success with null text, which AppendMailList takes as a list without
    // lines.
    if (!plat::FileExists(path))
        return true;
    *text = PageText_ReadFile(path, kFile_Limit, length);
    return *text != nullptr;
}

// Walks the non-empty lines of the list; `index` (when not negative) names
// the line whose text before "=" goes to `out`. The count of non-empty
// lines.
int32_t ScanList(const char* text, int32_t length, int32_t index, char* out, int32_t size, bool* found)
{
    // An index of -1 never equals the count, so such a call only counts and does not touch the
    // output, which may then be null.
    int32_t count = 0;
    for (int32_t at = 0; at < length;) {
        int32_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        int32_t lineEnd = end;
        // Drops the CRs before the LF, so a line holding nothing else counts as empty and does not
        // use up an index.
        while (lineEnd > at && text[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd > at) {
            if (count == index) {
                int32_t name = at;
                // A line without "=" gives its whole text as the name.
                while (name < lineEnd && text[name] != '=')
                    ++name;
                // A name that does not fit answers not found. When the index lies beyond the last
                // line the flag is not written at all, so the caller must clear it first.
                const int n = std::snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<int>(name - at), text + at);
                *found = n >= 0 && n < size;
            }
            ++count;
        }
        at = end + 1;
    }
    return count;
}

// "body_img=cid:ID FILE": the Content-ID without its angle brackets.
int FormatPartLine(const CMailTemplatePart& part, char (&line)[kLineCapacity])
{
    // The content id "<pic1>" with the file "a.gif" becomes "body_img=cid:pic1 a.gif". Each
    // bracket is dropped on its own, so an id with only one of them works as well.
    const char* id = part.fContentId;
    size_t idLength = std::strlen(id);
    if (idLength > 0 && id[0] == '<') {
        ++id;
        --idLength;
    }
    if (idLength > 0 && id[idLength - 1] == '>')
        --idLength;
    // Answers the full length wanted, even when the line was cut, and the caller compares it with
    // the capacity.
    return std::snprintf(line, sizeof line, "body_img=cid:%.*s %s\r\n", static_cast<int>(idLength), id, part.fFileName);
}

// ---- Reading the info file --------------------------------------------------------------

int32_t BodyMIMEType(const TMailCursor& value)
{
    // Looks at the last dot, so "a.txt.html" is HTML. The extension only has to begin with one of
    // the words, and everything else is plain text.
    const int32_t dot = MailBox_FindLastCharNoCase(value.fText, value.fLength, '.');
    if (dot < 0)
        return kMIME_TextPlain;
    const char* extension = value.fText + dot + 1;
    const int32_t length = value.fLength - dot - 1;
    static const char* const kHTML[] = {"htm", "html", "xhtm", "xhtml"};
    for (const char* word : kHTML) {
        const int32_t n = static_cast<int32_t>(std::strlen(word));
        if (length >= n && strncasecmp(extension, word, static_cast<size_t>(n)) == 0)
            return kMIME_TextHTML;
    }
    return kMIME_TextPlain;
}

// A file of the template's folder; none for a name that leaves it.
int32_t ReadFolderFile(const char* folder, const TMailCursor& name, char** out)
{
    *out = nullptr;
    char path[kPathCapacity];
    // Set to null above, the output can be freed by the caller after every outcome. The name is
    // checked before a path is built from it.
    if (!MailBox_NameStaysInside(name.fText, name.fLength))
        return -1;
    // The folder must already end with its separator, as nothing is put between it and the name.
    const int n = std::snprintf(path, sizeof path, "%s%.*s", folder, static_cast<int>(name.fLength), name.fText);
    return n > 0 && n < kPathCapacity ? ReadMailFile(path, out) : -1;
}

void LoadBody(TMailViewer* viewer, const char* folder, const TMailCursor& value)
{
    char* data = nullptr;
    const int32_t size = ReadFolderFile(folder, value, &data);
    // Covers a refused name, an unreadable file and an empty one: in each case the viewer gets no
    // body from this line.
    if (size > 0)
        (void)MailViewer_SetBodyPart(viewer, BodyMIMEType(value), data, size);
    Free(data);
}

// The type id of a file by its extension, -1 for none known.
int32_t FileMIMEType(const TMailCursor& file)
{
    const int32_t dot = MailBox_FindLastCharNoCase(file.fText, file.fLength, '.');
    return dot < 0 ? -1 : MIMEInfo_BuiltinByExtension(file.fText + dot + 1, file.fLength - dot - 1);
}

bool ReadNumber(const TMailCursor& field, long* number)
{
    // The field is a slice without a closing zero, so at most 15 characters of it are copied for
    // sscanf. An empty field is no number.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.*s", static_cast<int>(field.fLength < 15 ? field.fLength : 15), field.fText);
    return field.fLength > 0 && std::sscanf(digits, "%ld", number) == 1;
}

void LoadContent(TMailViewer* viewer, const char* folder, TMailCursor value)
{
    // The fields are separated by single blanks, and two more may follow the file: "cid:p1 a.gif
    // 200 5" leaves "200 5" in the value after these two cuts.
    TMailCursor id = MailBox_CutAtChar(&value, ' ', 1);
    const TMailCursor file = MailBox_CutAtChar(&value, ' ', 1);
    long skip = 0;
    if (value.fLength > 0) {
        const TMailCursor skipField = MailBox_CutAtChar(&value, ' ', 1);
        const TMailCursor unread = MailBox_CutAtChar(&value, ' ', 1);
        // The last field must be present but is not read any further; a line without it, or with
        // no number before it, adds nothing.
        if (unread.fLength <= 0 || !ReadNumber(skipField, &skip))
            return;
    } else if (id.fLength > kContentId_Limit) {
        id.fLength = kContentId_Limit;
    }
    if (id.fLength <= 0 || file.fLength <= 0)
        return;
    char* data = nullptr;
    const int32_t size = ReadFolderFile(folder, file, &data);
    // More to leave out than the file holds is no length at all.
    const int32_t length = skip < 0 ? -1 : skip <= size ? size - static_cast<int32_t>(skip) : -2;
    // For a file of 1000 bytes, 200 to leave out gives 800, a negative number gives -1 and is
    // handed on, and 1200 gives -2 and is dropped. A file that could not be read has the size -1
    // and is dropped as well.
    char* url = size >= 0 && length >= -1 ? PageText_Copy(id.fText, id.fLength) : nullptr;
    if (url)
        (void)MailViewer_AddContent(viewer, url, FileMIMEType(file), data, size, length, tova_false);
    Free(url);
    Free(data);
}

}  // namespace

// The template must have been cleared or filled before, as its pointers are freed as they stand.
// It ends empty, so a second call finds nothing to do.
void MailTemplate_Free(CMailTemplate* self)
{
    for (int32_t i = 0; i < self->fPartCount; ++i)
        Free(self->fParts[i].fData);
    Free(self->fParts);
    Free(self->fRootBody);
    *self = CMailTemplate{};
}

namespace {

// Parses the whole text in place and hands the message's top part to
// `read`; false when the parser refuses the text or `read` does.
template <typename Read>
bool ParseWholeMessage(const TMIMEParserClass* cls, uint32_t class_flags, const char* text, int32_t length, Read read)
{
    // The tree lives only for this call, so `read` has to copy whatever it wants to keep before it
    // returns.
    MIMEData tree{};
    if (!MIMEData_Initialize(&tree))
        return false;
    tree.fFlags = class_flags;
    bool ok = false;
    if (const TMIMEParser parser =
            TMIMEParser_New(cls, &tree, TOVA_MIMEParser_OPTION_REFERENCE | TOVA_MIMEParser_OPTION_DECODE)) {
        // -2 means still running, and -1, given when the source is refused, skips the loop.
        int32_t result = TMIMEParser_SetSrc(parser, text, length, tova_true) ? -2 : -1;
        // Until it finishes, fails or reads no further.
        for (int32_t at = -1, stalls = 0; result == -2 && stalls < 4;) {
            result = TMIMEParser_Progress(parser);
            auto* record = static_cast<const TMIMEParserRecord*>(tova_std_handle_lock(parser));
            // The position is copied out while the handle is locked, and the record is not used
            // after the unlock.
            const int32_t now = record->fReadPosition;
            tova_std_handle_unlock(parser);
            stalls = now == at ? stalls + 1 : 0;
            at = now;
        }
        const TMIMEData data = result == 0 ? TMIMEParser_Result(parser) : tova_handle_nil;
        if (data) {
            MIMEData* parts = TMIMEData_Tree(data);
            // The root stands above the message, so its first child is the message's top part; an
            // empty tree has none and fails.
            const tova_pix message = TTree_FirstChild(&parts->fTree, TMIMEData_Root(data));
            ok = message && read(parts, message);
        }
        // The parser works on the tree, so it is deleted before the tree is finalized.
        TMIMEParser_Delete(parser);
    }
    MIMEData_Finalize(&tree);
    return ok;
}

// The start of a header's value, compared byte for byte.
bool HeaderBegins(MIMEData* tree, tova_pix part, const char* name, const char* prefix)
{
    // Only the beginning has to match, so a longer value with the same start is accepted, but
    // upper and lower case must agree, unlike in HeaderIs.
    char value[64];
    return NodeText(tree, NamedHeader(tree, part, name), value, sizeof value) &&
           std::strncmp(value, prefix, std::strlen(prefix)) == 0;
}

// Answers 0 for HTML and -1 for an unknown type. ReadMailFile adds neither of them as a part.
int32_t MailFileClass(MIMEData* tree, tova_pix part)
{
    static constexpr struct {
        const char* fType;
        int32_t fClass;
    } kClasses[] = {{"text/html", 0}, {"image/gif", kMailFile_GIF}, {"image/jpeg", kMailFile_JPEG}};
    for (const auto& row : kClasses)
        if (HeaderBegins(tree, part, "Content-Type", row.fType))
            return row.fClass;
    return -1;
}

bool AddMailFilePart(TMailFile* self, MIMEData* tree, tova_pix part, int32_t cls)
{
    char contentId[kMailTemplate_NameCapacity + 1];
    if (!NodeText(tree, NamedHeader(tree, part, "Content-ID"), contentId, sizeof contentId))
        return true;  // a part without a content id cannot be named by the body
    // Room is made before the copies, so that a full list fails while there is still nothing to
    // release.
    if (!MakeRoom(&self->fParts, self->fPartCount, &self->fPartCapacity))
        return false;
    TMailFilePart rec{};
    rec.fClass = cls;
    char name[kMailTemplate_NameCapacity + 1];
    const tova_pix type = NamedHeader(tree, part, "Content-Type");
    // A missing name is allowed and stays null, so it has to be told apart from a name whose copy
    // failed.
    const bool named = type && NodeText(tree, TMIMETree_FindHeader(tree, type, "name", 4), name, sizeof name);
    rec.fContentId = PageText_Copy(contentId, static_cast<int32_t>(std::strlen(contentId)));
    rec.fName = named ? PageText_Copy(name, static_cast<int32_t>(std::strlen(name))) : nullptr;
    rec.fData = reinterpret_cast<uint8_t*>(BodyCopy(tree, part, &rec.fLength));
    // Any of the three copies may have failed, and since the record is not in the list yet, all of
    // them are released here.
    if (!rec.fContentId || (named && !rec.fName) || !rec.fData) {
        Free(rec.fContentId);
        Free(rec.fName);
        Free(rec.fData);
        return false;
    }
    self->fParts[self->fPartCount++] = rec;
    return true;
}

bool ReadMailFile(TMailFile* self, MIMEData* tree, tova_pix message)
{
    if (!HeaderIs(tree, message, "MIME-Version", "1.0") ||
        !HeaderIs(tree, message, "Content-Type", "multipart/related"))
        return false;
    TTree* parts = &tree->fTree;
    const tova_pix first = TTree_FirstChild(parts, message);
    // A first part of another type leaves the body null, which is no failure here;
    // TemplateFromMailFile puts an empty body in its place.
    if (first && HeaderBegins(tree, first, "Content-Type", "text/html")) {
        self->fBody = BodyCopy(tree, first, &self->fBodyLength);
        if (!self->fBody)
            return false;
    }
    // Starts behind the first part whatever its type, so an image in first place is not added.
    // Parts that are neither GIF nor JPEG are passed over.
    for (tova_pix part = first ? TTree_Next(parts, first) : tova_pix_nil; part; part = TTree_Next(parts, part)) {
        const int32_t cls = MailFileClass(tree, part);
        if ((cls == kMailFile_GIF || cls == kMailFile_JPEG) && !AddMailFilePart(self, tree, part, cls))
            return false;
    }
    return true;
}

// The older reading as a template: the image parts by their content ids,
// with the name of their type as their file name.
bool TemplateFromMailFile(CMailTemplate* self, TMailFile* mail, MIMEData* tree, tova_pix message)
{
    (void)NodeText(tree, NamedHeader(tree, message, "Subject"), self->fSubject, sizeof self->fSubject);
    // The body changes owner instead of being copied. The pointer is cleared right after, or
    // TMailFile_Free would free it a second time.
    self->fRootBody = mail->fBody ? mail->fBody : PageText_Copy("", 0);
    self->fRootBodyLength = mail->fBody ? mail->fBodyLength : 0;
    mail->fBody = nullptr;
    if (!self->fRootBody)
        return false;
    // One record more than needed keeps the request above zero bytes when the message has no
    // images.
    self->fParts = static_cast<CMailTemplatePart*>(
        tova_std_memory_zeroalloc((mail->fPartCount + 1) * static_cast<int32_t>(sizeof(CMailTemplatePart))));
    if (!self->fParts)
        return false;
    self->fPartCapacity = mail->fPartCount + 1;
    for (int32_t i = 0; i < mail->fPartCount; ++i) {
        TMailFilePart& from = mail->fParts[i];
        CMailTemplatePart& to = self->fParts[self->fPartCount++];
        to.fData = from.fData;
        to.fLength = from.fLength;
        // The data belongs to the template from here on, while the id and the name are copied
        // below and stay with the mail file.
        from.fData = nullptr;
        to.fType = from.fClass;
        std::snprintf(to.fContentId, sizeof to.fContentId, "%s", from.fContentId);
        std::snprintf(to.fFileName, sizeof to.fFileName, "%s", from.fName ? from.fName : "");
    }
    return true;
}

}  // namespace

void TMailFile_Free(TMailFile* self)
{
    for (int32_t i = 0; i < self->fPartCount; ++i) {
        Free(self->fParts[i].fContentId);
        Free(self->fParts[i].fName);
        Free(self->fParts[i].fData);
    }
    Free(self->fParts);
    Free(self->fBody);
    *self = TMailFile{};
}

int32_t TMailFile_ReadParts(TMailFile* self, const char* text, int32_t length)
{
    // Whatever the structure held is released first, so it must be cleared before its first use.
    TMailFile_Free(self);
    const auto read = [&](MIMEData* tree, tova_pix message) { return ReadMailFile(self, tree, message); };
    const bool ok =
        text && length >= 0 && ParseWholeMessage(&iTBREKMIMEParser, TOVA_MIMECLASS_OLDER_READER, text, length, read);
    // Reading may have stopped halfway, so a failure throws away the parts collected so far.
    if (!ok)
        TMailFile_Free(self);
    return ok ? 1 : 0;
}

int32_t ParseMailTemplate(const char* text, CMailTemplate* self, int32_t length)
{
    MailTemplate_Free(self);
    if (!text || length < 0)
        return 0;
    bool ok = false;
    // The generation chooses the parser. The older one fills a TMailFile first, which keeps only
    // GIF and JPEG parts with a content id, and is then turned into a template.
    if (Kernel_Generation().fMimeReaderOlder) {
        TMailFile mail{};
        ok = ParseWholeMessage(&iTBREKMIMEParser, TOVA_MIMECLASS_OLDER_READER, text, length,
                               [&](MIMEData* tree, tova_pix message) {
                                   return ReadMailFile(&mail, tree, message) &&
                                          TemplateFromMailFile(self, &mail, tree, message);
                               });
        // Runs after success and failure alike; what the template took over is null by now, so
        // only the rest is freed.
        TMailFile_Free(&mail);
    } else {
        ok = ParseWholeMessage(&iTNmlMIMEParser, 0, text, length,
                               [&](MIMEData* tree, tova_pix message) { return ReadTemplate(self, tree, message); });
    }
    // Callers can count on an empty template after a 0 and need not free it.
    if (!ok)
        MailTemplate_Free(self);
    return ok ? 1 : 0;
}

tova_bool AppendMailList(const char* baseFolder, const char* title, int32_t* index)
{
    int32_t length = 0;
    char* text = nullptr;
    // An unreadable list stops here, because a count of zero would give the new line a number that
    // is already taken.
    if (!ReadList(baseFolder, &text, &length))
        return tova_false;
    bool unused = false;
    const int32_t count = text ? ScanList(text, length, -1, nullptr, 0, &unused) : 0;
    // A list another program left without its last line end would join the
    // new line to its last one.
    const bool open = text && length > 0 && text[length - 1] != '\n';
    Free(text);
    char path[kPathCapacity];
    char line[kLineCapacity];
    // With two lines in the list the count is 2, the new line reads "template003=" and the title,
    // and the index handed out is 2, counted from zero.
    const int n = std::snprintf(line, sizeof line, "%stemplate%03d=%s\r\n", open ? "\r\n" : "", count + 1, title);
    // The index is set only after the line is written, so a failure leaves the caller's value as
    // it was.
    if (n <= 0 || n >= kLineCapacity || !Join(path, baseFolder, kListName) ||
        !WriteFile(path, TWriteMode::Append, line, static_cast<size_t>(n)))
        return tova_false;
    *index = count;
    return tova_true;
}

tova_bool MailListEntryName(const char* baseFolder, int32_t index, char* out, int32_t size)
{
    int32_t length = 0;
    char* text = nullptr;
    (void)ReadList(baseFolder, &text, &length);
    // Starts false because ScanList does not write the flag when the index lies beyond the last
    // line.
    bool found = false;
    if (text && index >= 0)
        (void)ScanList(text, length, index, out, size, &found);
    Free(text);
    return found ? tova_true : tova_false;
}

tova_bool WriteMailTemplateFiles(const CMailTemplate* self, const char* folder)
{
    char infoPath[kPathCapacity];
    char path[kPathCapacity];
    static constexpr char kBodyLine[] = "body=body.html\r\n";
    // The info file is begun anew with the body line, and each part appends its own line later, so
    // lines from an earlier template do not remain.
    if (!Join(infoPath, folder, kInfoName) || !WriteFile(infoPath, TWriteMode::Create, kBodyLine, sizeof kBodyLine - 1))
        return tova_false;
    // An empty body fails the write; what was written stays.
    if (!Join(path, folder, kBodyName) || self->fRootBodyLength <= 0 ||
        !WriteFile(path, TWriteMode::Create, self->fRootBody, static_cast<size_t>(self->fRootBodyLength)))
        return tova_false;
    for (int32_t i = 0; i < self->fPartCount; ++i) {
        const CMailTemplatePart& part = self->fParts[i];
        char line[kLineCapacity];
        const int n = FormatPartLine(part, line);
        // A cut line is refused before it is written. The line goes into the info file before the
        // part's own file is stored, and the first failure ends the loop.
        if (n <= 0 || n >= kLineCapacity || !WriteFile(infoPath, TWriteMode::Append, line, static_cast<size_t>(n)) ||
            !Join(path, folder, part.fFileName) ||
            !WriteFile(path, TWriteMode::Create, part.fData, static_cast<size_t>(part.fLength)))
            return tova_false;
    }
    return tova_true;
}

// The steps are chained, and each runs only if the one before it succeeded. The answers of
// CreateFolder are ignored since the folder may exist already; if it is really missing, the write
// that follows fails.
int32_t SaveMailTemplate(CMailTemplate* self, const char* baseFolder, const char* title, int32_t* index)
{
    char name[kMailTemplate_NameCapacity];
    char folder[kPathCapacity];
    // The names come from a downloaded message: all are checked before the
    // list grows, so that a refused template leaves no line behind.
    const bool ok = baseFolder && baseFolder[0] && title && !HasLineBreak(title) && NamesAreSafe(self) &&
                    ((void)plat::CreateFolder(baseFolder), AppendMailList(baseFolder, title, index)) &&
                    MailListEntryName(baseFolder, *index, name, sizeof name) && SafeFileName(name) &&
                    Join(folder, baseFolder, name) && ((void)plat::CreateFolder(folder), WriteMailTemplateFiles(self, folder));
    // The template is emptied on success and failure alike, so the caller must neither use its
    // parts nor free them afterwards.
    MailTemplate_Free(self);
    return ok ? 1 : 0;
}

// The name is given with its length, so a slice of a longer text will do. The caller frees the
// answer, which is null on any failure.
char* MakeMailTempPathN(const char* subFolder, const char* name, int32_t length)
{
    char base[kPathCapacity];
    if (!MailBox_Folder(base, sizeof base) || !name || length < 0)
        return nullptr;
    TPageText path{};
    (void)PageText_AppendCS(&path, base);
    // A null sub-folder leaves that level out, so the name lies directly in the mail box folder.
    if (subFolder) {
        (void)PageText_AppendCS(&path, subFolder);
        (void)PageText_AppendCS(&path, "\\");
    }
    (void)PageText_Append(&path, name, length);
    // Failed appends are remembered in the page text, so this one check covers all of them.
    if (path.fFailed || !path.fText) {
        PageText_Free(&path);
        return nullptr;
    }
    // The text passes to the caller, which is why the page is not freed on this path.
    return path.fText;
}

char* MakeMailTempPath(const char* subFolder, const char* name)
{
    // A null name goes on with length 0 and is refused by the null check of the longer form.
    return MakeMailTempPathN(subFolder, name, name ? static_cast<int32_t>(std::strlen(name)) : 0);
}

// Answers -1 when nothing was read, which keeps a length of 0 apart from a failure. The caller
// owns the text in `out`.
int32_t ReadMailFile(const char* path, char** out)
{
    int32_t length = 0;
    *out = path ? PageText_ReadFile(path, kFile_Limit, &length) : nullptr;
    return *out ? length : -1;
}

int32_t LoadMailInfo(TMailViewer* viewer, int32_t index)
{
    const TMailBoxState* box = MailBox_State();
    // The entries are those of the last MailBox_ReadList, so an index is refused until a list has
    // been read.
    if (!viewer || index < 0 || index >= box->fEntryCount)
        return 0;
    const char* key = box->fEntries[index].fKey;
    if (!MailBox_NameStaysInside(key, static_cast<int32_t>(std::strlen(key))))
        return 0;
    // The empty name gives the folder with its closing backslash, the form that ReadFolderFile
    // needs for joining names to it.
    char* folder = MakeMailTempPath(key, "");
    char* info = folder ? MakeMailTempPath(key, kInfoName) : nullptr;
    char* text = nullptr;
    const int32_t length = info ? ReadMailFile(info, &text) : -1;
    Free(info);
    // An empty info file is treated like a missing one. The text is freed here too, because length
    // 0 may come with a block.
    if (length <= 0) {
        Free(text);
        Free(folder);
        return 0;
    }
    TMailCursor cursor{text, length};
    while (cursor.fLength > 0) {
        const TMailCursor line = MailBox_CutAtText(&cursor, "\r\n", 1, tova_true);
        if (MailBox_FindCharNoCase(line.fText, line.fLength, '=') < 0)
            continue;
        TMailCursor value = line;
        const TMailCursor name = MailBox_CutAtChar(&value, '=', 1);
        // A "body_img" line passes this test as well. Its value begins with "cid:", as
        // FormatPartLine writes it, and the colon makes MailBox_NameStaysInside refuse it, so
        // LoadBody sets nothing for it.
        if (name.fLength >= 4 && strncasecmp(name.fText, "body", 4) == 0 && value.fLength > 0)
            LoadBody(viewer, folder, value);
        if (name.fLength >= 8 && strncasecmp(name.fText, "body_img", 8) == 0)
            LoadContent(viewer, folder, value);
    }
    // The cursors point into the text and every line joins its file to the folder, so both are
    // kept until the loop has ended.
    Free(text);
    Free(folder);
    // Files that could not be loaded do not change the answer: 1 only means that the info file was
    // read.
    return 1;
}

}  // namespace tova2
