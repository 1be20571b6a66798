// Second-line host layer: the mail list and message pages.
#include "application/win32/pages/hostpages_MailBox.h"

#include "application/win32/pages/hostpages_MailTemplate.h"
#include "application/win32/pages/hostpages_Text.h"
#include "tova/libtova/memory/tova_memory.h"

#include "platform/sys/codepage.h"
#include "platform/sys/files.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

namespace tova2 {

namespace {

// Stores a downloaded mail template as a message in the mail box folder and fills a card viewer
// with either one message or the list of all entries. MailBox_OpenTemplate drives the path: it
// reads and parses the text, has SaveMailTemplate write it, rereads the list, then makes a viewer
// and fills it. The viewer, the entries and the display settings live in gMail, so the list must
// be read before a message can be shown by its index. Info files are split line by line with the
// cursor functions at the end, which hand out slices of the text without copying it.
constexpr uint32_t kMemoryFrom_Mail = TOVA_MEMFROM_ANONYMOUS;
// Both limits are compared with "greater than", so a template of exactly 20480 bytes and a content
// of exactly 10000 still pass.
constexpr int32_t kTemplate_Limit = 20480;
constexpr int32_t kContent_Limit = 10000;
constexpr int32_t kSubject_Limit = 20;
constexpr int32_t kKind_HTML = 0;
constexpr int32_t kKind_Text = 7;
constexpr int32_t kBox_OK = 257;
// The closing zero counts, so the longest path that fits has 1023 bytes.
constexpr int32_t kPathCapacity = 1024;
// A part or picture file is read whole up to this size.
constexpr int32_t kFile_Limit = 0x7FFFFFFE;

// The current and the initial entry start at -1, because 0 is already the first entry of the list.
TMailBoxState gMail = {nullptr, nullptr, 0, -1, {}, {}, 0, tova_false, 0, -1, 0, tova_false};

// Takes null, so that error paths can release a block they may never have got.
void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Pointer, count and current index are reset together, so a second call finds nothing to free and
// no index outlives its entry.
void FreeEntries()
{
    for (int32_t i = 0; i < gMail.fEntryCount; ++i) {
        Free(gMail.fEntries[i].fKey);
        Free(gMail.fEntries[i].fSubject);
    }
    Free(gMail.fEntries);
    gMail.fEntries = nullptr;
    gMail.fEntryCount = 0;
    gMail.fCurrent = -1;
}

// Puts no separator between the two, so the folder must already end with one, as the answer of
// MailBox_Folder does.
bool Join(char* out, const char* folder, const char* name, int32_t nameLength)
{
    // The name is a slice of a longer text without a closing zero, hence the length in the format.
    // snprintf answers the length it wanted to write, so 1024 or more means a cut path, which is
    // refused.
    const int n = std::snprintf(out, kPathCapacity, "%s%.*s", folder, static_cast<int>(nameLength), name);
    return n > 0 && n < kPathCapacity;
}

// The next line of a text whose lines end with CR LF; a last line without
// them is a line too. False at the end.
bool NextLine(TMailCursor* cursor, TMailCursor* line)
{
    // A cut at the last line end leaves a cursor of length 0, so "a CR LF b CR LF" gives two lines
    // and no empty third one. An empty line in the middle is still handed out.
    if (cursor->fLength <= 0)
        return false;
    *line = MailBox_CutAtText(cursor, "\r\n", 1, tova_true);
    return true;
}

// A key word compared ignoring case on its own length.
bool KeyIs(const TMailCursor& key, const char* word)
{
    // Only the length of the word is compared, so the key "body_img" also matches "body". Callers
    // have to test the longer words first.
    const int32_t length = static_cast<int32_t>(std::strlen(word));
    return key.fLength >= length && strncasecmp(key.fText, word, static_cast<size_t>(length)) == 0;
}

// Whether an extension begins with one of the words, ignoring case.
bool ExtensionBegins(const TMailCursor& extension, const char* const* words, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = static_cast<int32_t>(std::strlen(words[i]));
        if (extension.fLength >= length && strncasecmp(extension.fText, words[i], static_cast<size_t>(length)) == 0)
            return true;
    }
    return false;
}

// "a.b.png" gives "png". A name without a dot, or one ending in a dot, gives an empty cursor at
// its end, never null.
TMailCursor Extension(const char* name, int32_t length)
{
    TMailCursor rest{name, length};
    if (MailBox_FindLastCharNoCase(name, length, '.') < 0)
        return TMailCursor{name + length, 0};
    (void)MailBox_CutAtLastChar(&rest, '.', 3);
    return rest;
}

// Decides by the extension alone. Anything that does not begin with one of the four words, a name
// without an extension included, is plain text.
int32_t BodyKind(const char* name, int32_t length)
{
    static const char* const kHTML[] = {"htm", "html", "xhtm", "xhtml"};
    const TMailCursor extension = Extension(name, length);
    return extension.fLength > 0 && ExtensionBegins(extension, kHTML, 4) ? kKind_HTML : kKind_Text;
}

// Extensions match by their beginning and without regard to case. Whatever is not bmp, png or gif,
// a missing extension included, answers 2.
int32_t PictureKind(const char* name, int32_t length)
{
    static const char* const kBMP[] = {"bmp"};
    static const char* const kPNG[] = {"png"};
    static const char* const kGIF[] = {"gif"};
    const TMailCursor extension = Extension(name, length);
    if (extension.fLength <= 0)
        return 2;
    return ExtensionBegins(extension, kBMP, 1) ? 5 : ExtensionBegins(extension, kPNG, 1) ? 3
                                             : ExtensionBegins(extension, kGIF, 1) ? 1 : 2;
}

// A file of the folder read whole; none for a name that would leave the
// folder, a missing, unreadable or empty file.
char* ReadFolderFile(const char* folder, const char* name, int32_t nameLength, int32_t* length)
{
    char path[kPathCapacity];
    // The name is checked before it is joined, since it comes from an info file and must not lead
    // to another folder.
    if (!MailBox_NameStaysInside(name, nameLength) || !Join(path, folder, name, nameLength))
        return nullptr;
    char* data = PageText_ReadFile(path, kFile_Limit, length);
    // An empty file is turned into null here, so a caller that gets data can rely on a length
    // above zero.
    if (data && *length == 0) {
        Free(data);
        return nullptr;
    }
    return data;
}

bool SetPartFromFile(TClipaViewer* viewer, const char* folder, int32_t part, const char* name, int32_t length,
                     int32_t kind)
{
    int32_t size = 0;
    char* data = ReadFolderFile(folder, name, length, &size);
    if (!data)
        return false;
    // The buffer belongs to this function and is released whether or not the viewer takes the
    // part.
    const bool set = ClipaViewer_SetPart(viewer, part, kind, data, size);
    Free(data);
    return set;
}

// "id file" (and for body pictures "id file n m"): the picture added to
// the part under its id.
void AddPicture(TClipaViewer* viewer, const char* folder, int32_t part, TMailCursor value, bool body, int32_t icon)
{
    // The value is a copy of the caller's cursor, so cutting it here leaves the caller's own
    // unchanged. "cid:p1 a.gif 300 5" gives the id "cid:p1" and the file "a.gif", with "300 5"
    // still in the value.
    TMailCursor id = MailBox_CutAtChar(&value, ' ', 1);
    TMailCursor file = MailBox_CutAtChar(&value, ' ', 1);
    if (id.fLength <= 0 || file.fLength <= 0)
        return;
    int32_t size = 0;
    char* data = ReadFolderFile(folder, file.fText, file.fLength, &size);
    if (!data)
        return;
    int32_t length = size;
    bool take = true;
    // The two extra fields count only for body pictures. Without them the id is cut to 260 bytes,
    // while with them it is used at its full length.
    if (body && value.fLength > 0) {
        TMailCursor n = MailBox_CutAtChar(&value, ' ', 1);
        TMailCursor m = MailBox_CutAtChar(&value, ' ', 1);
        char digits[16];
        // sscanf needs a closing zero, which the slice lacks, so up to 15 characters are copied
        // into the 16-byte buffer.
        std::snprintf(digits, sizeof digits, "%.*s", static_cast<int>(n.fLength < 15 ? n.fLength : 15), n.fText);
        long number = 0;
        // The second field has to be there, but its value is not used.
        take = m.fLength > 0 && std::sscanf(digits, "%ld", &number) == 1;
        // A count beyond the file would make a length below zero.
        length = number < 0 ? -1 : number > 0 ? size - static_cast<int32_t>(number) : size;
        // Keeps the -1 that stands for a negative number but drops a negative difference: 1200
        // taken from 1000 bytes would be -200, and the picture is left out.
        take = take && (number < 0 || length >= 0);
    } else if (id.fLength > 260) {
        id.fLength = 260;
    }
    char* key = take ? PageText_Copy(id.fText, id.fLength) : nullptr;
    if (key)
        (void)ClipaViewer_AddData(viewer, part, key, PictureKind(file.fText, file.fLength), data, length, icon);
    Free(key);
    Free(data);
}

// The template's subject cut to 20 bytes, before a double-byte character
// that would be split; "untitled" when empty.
void CutSubject(const char* subject, char* out, int32_t size)
{
    int32_t length = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(subject);
    while (bytes[length] && length < kSubject_Limit) {
        // A lead byte takes its trail byte along unless the text ends right after it, in which
        // case it counts as one byte and the loop does not run past the closing zero.
        const int32_t step = plat::IsAnsiLeadByte(bytes[length]) && bytes[length + 1] ? 2 : 1;
        // After 19 single bytes a double-byte character would reach 21, so the subject ends at 19
        // bytes.
        if (length + step > kSubject_Limit)
            break;
        length += step;
    }
    if (length == 0)
        std::snprintf(out, static_cast<size_t>(size), "%s", "\x96\xB3\x91\xE8");
    else
        std::snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<int>(length), subject);
}

// Answers -1 once the message box returns, so that a caller can refuse and leave in one statement.
int32_t Refuse(int32_t text)
{
    (void)KernelHostWnd_MessageBox(KernelHostCore_Text(text), "", kBox_OK);
    return -1;
}

}  // namespace

// LoadMailInfo reads the entries through this pointer. It refers to the one static object, so
// nobody frees it.
TMailBoxState* MailBox_State() { return &gMail; }

tova_bool MailBox_Folder(char* out, int32_t size)
{
    char documents[kPathCapacity];
    if (!KernelHostCore_DocumentsFolder(documents, sizeof documents))
        return tova_false;
    // The closing backslash lets names be appended directly. A path that does not fit answers
    // false, and the cut text in the buffer must not be used.
    const int n = std::snprintf(out, static_cast<size_t>(size), "%s\\%s\\", documents, "TVXnxHTLMSimTmp");
    return n > 0 && n < size;
}

tova_bool MailBox_NameStaysInside(const char* name, int32_t length)
{
    if (!name || length <= 0)
        return tova_false;
    // Only these two exact names are refused as folder references; a longer name that merely
    // begins with dots goes on to the byte check.
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
        return tova_false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    for (int32_t i = 0; i < length; ++i) {
        // A double-byte character's trail byte may read as a backslash.
        if (plat::IsAnsiLeadByte(bytes[i]) && i + 1 < length) {
            // Steps over the trail byte as well, so it is never compared with the separators. A
            // lead byte in the last position has no trail and is compared like any other byte.
            ++i;
            continue;
        }
        // A zero byte inside the given length is refused too, because the path formatting would
        // stop there and name a different file.
        if (bytes[i] == '/' || bytes[i] == '\\' || bytes[i] == ':' || bytes[i] == '|' || bytes[i] == 0)
            return tova_false;
    }
    return tova_true;
}

int32_t MailBox_OpenTemplate(const char* path, const char* location)
{
    if (!path || !location)
        return -1;
    char folder[kPathCapacity];
    // The size is checked before the read: a template larger than the
    // kernel's memory is still refused for its size.
    if (plat::FileLength(path) > kTemplate_Limit)
        return Refuse(131);
    int32_t length = 0;
    char* data = PageText_ReadFile(path, kTemplate_Limit, &length);
    // Either step may have failed, so the data is released without asking which one it was.
    if (!data || !MailBox_Folder(folder, sizeof folder)) {
        Free(data);
        return -1;
    }
    CMailTemplate message{};
    // ParseMailTemplate empties the template when it fails, so only the raw text is left to free.
    if (!ParseMailTemplate(data, &message, length)) {
        Free(data);
        return Refuse(132);
    }
    int32_t partsSize = 0;
    for (int32_t i = 0; i < message.fPartCount; ++i)
        partsSize += message.fParts[i].fLength;
    // The kernel's text of the body is the same bytes here (the template
    // comes in the kernel's own character set).
    const int32_t converted = message.fRootBodyLength;
    // The body counts twice, once as itself and once as its converted text. A body of 4000 bytes
    // with 2500 bytes of parts makes 10500 and is refused.
    if (partsSize + message.fRootBodyLength + converted > kContent_Limit) {
        // SaveMailTemplate, which would empty the template, is not reached on this path, so it is
        // released here.
        MailTemplate_Free(&message);
        Free(data);
        return Refuse(133);
    }
    char subject[64];
    CutSubject(message.fSubject, subject, sizeof subject);
    // A template that could not be stored is not shown as loaded.
    int32_t index = -1;
    // The save empties the template whether it succeeds or not, so no MailTemplate_Free follows.
    const int32_t saved = SaveMailTemplate(&message, folder, subject, &index);
    Free(data);
    if (!saved)
        return Refuse(132);
    gMail.fInitialEntry = index;
    // The line just added to the list file has no entry in memory until the list is read again,
    // and MailBox_Show checks its index against those entries.
    if (!MailBox_ReadList())
        return -1;
    // The former viewer is deleted only now, so a template refused in the steps above leaves it in
    // place.
    ClipaViewer_Delete(gMail.fViewer);
    gMail.fViewer = ClipaViewer_New();
    if (!gMail.fViewer || !ClipaViewer_SetRootURL(gMail.fViewer, "http:///")) {
        MailBox_Close();
        return -1;
    }
    gMail.fViewer->fImages = tova_true;
    KernelHostWnd_NotifyCurrentURL(location);
    std::snprintf(gMail.fPath, sizeof gMail.fPath, "%s", path);
    std::snprintf(gMail.fLocation, sizeof gMail.fLocation, "%s", location);
    if (gMail.fInitialEntry >= 0)
        MailBox_Show(gMail.fViewer, gMail.fInitialEntry);
    // MailBox_Show only fills the parts, so the layout comes after it.
    ClipaViewer_LayOutAndShow(gMail.fViewer);
    KernelHostCore_PageReportAddText(KernelHostCore_Text(134));
    gMail.fShown = tova_true;
    return 0;
}

int32_t MailBox_ReadList()
{
    // The old entries go first, so every failure below leaves an empty list rather than a stale
    // one.
    FreeEntries();
    char folder[kPathCapacity];
    char path[kPathCapacity];
    int32_t length = 0;
    char* text = MailBox_Folder(folder, sizeof folder) && Join(path, folder, "MailList.txt", 12)
                     ? PageText_ReadFile(path, kFile_Limit, &length)
                     : nullptr;
    if (!text)
        return 0;
    // Starts at one for a last line without a line end. Every CR LF holds one LF, so the count is
    // never below the number of lines NextLine gives, and the array needs no growing.
    int32_t lines = 1;
    for (int32_t i = 0; i < length; ++i)
        lines += text[i] == '\n';
    {
        TovaMemoryFromScope from(kMemoryFrom_Mail);
        // The zeroed block matters on failure: an entry that was never completed holds null
        // pointers, which Free accepts.
        gMail.fEntries = static_cast<TMailEntry*>(tova_std_memory_zeroalloc(lines * static_cast<int32_t>(sizeof(TMailEntry))));
    }
    bool ok = gMail.fEntries != nullptr;
    TMailCursor cursor{text, length};
    TMailCursor line;
    while (ok && NextLine(&cursor, &line)) {
        const int32_t equals = MailBox_FindCharNoCase(line.fText, line.fLength, '=');
        // Leaves out both a line without "=" (-1) and one with nothing before it (0), as an entry
        // needs a key for its folder.
        if (equals <= 0)
            continue;
        // "template001=Hello" has its "=" at 11, so the key is "template001" and the subject the 5
        // bytes after it.
        TMailCursor subject{line.fText + equals + 1, line.fLength - equals - 1};
        if (subject.fLength == 0)
            subject = TMailCursor{"\x81\x69\x96\xB3\x91\xE8\x81\x6A", 8};  // "(untitled)" in full-width brackets
        TMailEntry& entry = gMail.fEntries[gMail.fEntryCount];
        entry.fKey = PageText_Copy(line.fText, equals);
        entry.fSubject = entry.fKey ? PageText_Copy(subject.fText, subject.fLength) : nullptr;
        ok = entry.fSubject != nullptr;
        // Counts the entry even when a copy failed, so that FreeEntries below reaches the half
        // that was made.
        ++gMail.fEntryCount;
    }
    Free(text);
    if (!ok) {
        FreeEntries();
        return 0;
    }
    return 1;
}

void MailBox_Show(TClipaViewer* viewer, int32_t index)
{
    char folder[kPathCapacity];
    // A message that cannot be shown falls through to the list page, so the viewer is filled
    // either way.
    if (index != kMailBox_ListIndex && MailBox_Folder(folder, sizeof folder) &&
        MailBox_ShowMessage(viewer, index, gMail.fDisplayKind, folder))
        return;
    MailBox_ShowList(viewer);
}

void MailBox_ShowList(TClipaViewer* viewer)
{
    static constexpr char kHeader[] =
        "<html><head><title></title></head><body>HTML\xD2\xB0\xD9<br>\x8E\xF3\x90M\xD2\xAF\xBE\xB0\xBC\xDE\x88\xEA\x97\x97"
        "</body></html>";  // "HTML mail", "received messages"
    // The list page fills the same three parts as a message: the title goes in part 0, the entries
    // in part 1, and part 2 is set empty.
    ClipaViewer_Reset(viewer);
    (void)ClipaViewer_SetPart(viewer, 0, kKind_HTML, kHeader, static_cast<int32_t>(sizeof kHeader - 1));
    (void)ClipaViewer_SetPart(viewer, 2, kKind_Text, "", 0);
    TPageText page{};
    PageText_AppendCS(&page, "<html><head><title></title></head><body><hr><pre>");
    for (int32_t i = 0; i < gMail.fEntryCount; ++i) {
        // Pads the number to three digits: entry 9 reads "009" and entry 41 reads "041".
        PageText_AppendCS(&page, i + 1 < 10 ? "00" : i + 1 < 100 ? "0" : "");
        char line[64];
        // The visible number counts from one and the link from zero, so the third entry shows 003
        // and links to "nxmail:2", the index into the entries.
        std::snprintf(line, sizeof line, "%d%s%d%s", i + 1, ".<a href=\"nxmail:", i, "\">");
        PageText_AppendCS(&page, line);
        PageText_AppendCS(&page, gMail.fEntries[i].fSubject);
        PageText_AppendCS(&page, "</a>\n");
    }
    PageText_AppendCS(&page, "</pre><hr><center>[<a href=\"mailmenu:0\">\xD2\xB0\xD9\xD2\xC6\xAD\xB0\x82\xC9\x96\xDF\x82\xE9"
                             "</a>]</center></body></html>");  // "back to the mail menu"
    // A failed append is remembered in the page, so one check here covers all of them and an
    // incomplete list is not set.
    if (!page.fFailed)
        (void)ClipaViewer_SetPart(viewer, 1, kKind_HTML, page.fText, page.fLength);
    PageText_Free(&page);
}

int32_t MailBox_ShowMessage(TClipaViewer* viewer, int32_t index, int32_t kind, const char* folder)
{
    if (!viewer || !folder)
        return 0;
    char messageFolder[kPathCapacity];
    const char* info = nullptr;
    // Signature and preamble have their info file directly in the given folder and ignore the
    // index; a message has a sub-folder named by its key.
    const bool message = kind != kMailBox_Signature && kind != kMailBox_Preamble;
    if (!message) {
        info = kind == kMailBox_Signature ? "SignatureDataInfo.txt" : "PreambleDataInfo.txt";
        std::snprintf(messageFolder, sizeof messageFolder, "%s", folder);
    } else {
        if (index < 0 || index >= gMail.fEntryCount)
            return 0;
        // Set before the info file is read, so it also names an entry whose page then falls back
        // to the list.
        gMail.fCurrent = index;
        const char* key = gMail.fEntries[index].fKey;
        if (!MailBox_NameStaysInside(key, static_cast<int32_t>(std::strlen(key))))
            return 0;
        const int n = std::snprintf(messageFolder, sizeof messageFolder, "%s%s\\", folder, key);
        if (n <= 0 || n >= static_cast<int>(sizeof messageFolder))
            return 0;
        info = gMail.fPreview ? "MailInfo.tmp" : "MailInfo.txt";
    }
    int32_t length = 0;
    // Read before the reset below, so a missing or empty info file leaves the viewer's parts as
    // they were.
    char* text = ReadFolderFile(messageFolder, info, static_cast<int32_t>(std::strlen(info)), &length);
    if (!text)
        return 0;
    ClipaViewer_Reset(viewer);
    viewer->fOption = gMail.fViewerOption;
    const bool preview = gMail.fPreview && message;
    TMailCursor cursor{text, length};
    TMailCursor line;
    while (NextLine(&cursor, &line)) {
        // Without this test the cut below would take the whole line as the key, since a missing
        // delimiter makes everything the token.
        if (MailBox_FindCharNoCase(line.fText, line.fLength, '=') < 0)
            continue;
        TMailCursor value = line;
        const TMailCursor key = MailBox_CutAtChar(&value, '=', 1);
        // The longer key words first: each also begins with a shorter one.
        if (KeyIs(key, "header_img")) {
            AddPicture(viewer, messageFolder, 0, value, false, 0);
        } else if (KeyIs(key, "header_icon")) {
            AddPicture(viewer, messageFolder, 0, value, false, 1);
        } else if (KeyIs(key, "body_img")) {
            AddPicture(viewer, messageFolder, 2, value, true, 0);
        } else if (KeyIs(key, "footer_img")) {
            AddPicture(viewer, messageFolder, 1, value, false, 0);
        } else if (KeyIs(key, "footer_icon")) {
            AddPicture(viewer, messageFolder, 1, value, false, 1);
        } else if (KeyIs(key, "header")) {
            // In a preview the header and footer texts are left out, while their pictures above
            // are still added.
            if (!gMail.fPreview)
                (void)SetPartFromFile(viewer, messageFolder, 0, value.fText, value.fLength, kKind_HTML);
        } else if (KeyIs(key, "footer")) {
            if (!gMail.fPreview)
                (void)SetPartFromFile(viewer, messageFolder, 1, value.fText, value.fLength, kKind_HTML);
        } else if (KeyIs(key, "body")) {
            if (!preview) {
                (void)SetPartFromFile(viewer, messageFolder, 2, value.fText, value.fLength,
                                      BodyKind(value.fText, value.fLength));
            } else if (gMail.fPreviewFormat == kKind_HTML || gMail.fPreviewFormat == kKind_Text) {
                const char* name = gMail.fPreviewFormat == kKind_HTML ? "MailEditorPreview.htm" : "MailEditorPreview.txt";
                (void)SetPartFromFile(viewer, messageFolder, 2, name, static_cast<int32_t>(std::strlen(name)),
                                      gMail.fPreviewFormat);
            }
        }
    }
    // The line, key and value cursors all point into this text, so it can go only after the loop.
    Free(text);
    // A part or picture that could not be loaded is passed over; the answer is still 1 once the
    // info file was read.
    return 1;
}

// Also the way out for MailBox_OpenTemplate when its new viewer cannot be set up, so viewer and
// entries are dropped together.
void MailBox_Close()
{
    ClipaViewer_Delete(gMail.fViewer);
    gMail.fViewer = nullptr;
    FreeEntries();
    KernelHostCore_Refresh();
    gMail.fShown = tova_false;
}

// ---- Text scanners ----------------------------------------------------------------------

int32_t MailBox_FindNoCase(const char* text, int32_t length, const char* what, int32_t whatLength)
{
    // A null text, a null or empty search word, or a word longer than the text never enters the
    // loop and gives -1. "TE" in "Content" is found at 3.
    for (int32_t i = 0; text && what && whatLength > 0 && i + whatLength <= length; ++i) {
        int32_t j = 0;
        while (j < whatLength && Lower(text[i + j]) == Lower(what[j]))
            ++j;
        if (j == whatLength)
            return i;
    }
    return -1;
}

int32_t MailBox_FindCharNoCase(const char* text, int32_t length, char c)
{
    return MailBox_FindNoCase(text, length, &c, 1);
}

int32_t MailBox_FindLastCharNoCase(const char* text, int32_t length, char c)
{
    for (int32_t i = length - 1; text && i >= 0; --i)
        if (Lower(text[i]) == Lower(c))
            return i;
    return -1;
}

TMailCursor MailBox_CutAtText(TMailCursor* cursor, const char* delimiter, int32_t mode, tova_bool exact)
{
    const int32_t delimiterLength = static_cast<int32_t>(std::strlen(delimiter));
    int32_t at = -1;
    // The exact form compares raw bytes; the other one goes through MailBox_FindNoCase, which
    // folds ASCII letters only.
    if (exact) {
        for (int32_t i = 0; i + delimiterLength <= cursor->fLength && at < 0; ++i)
            if (std::memcmp(cursor->fText + i, delimiter, static_cast<size_t>(delimiterLength)) == 0)
                at = i;
    } else {
        at = MailBox_FindNoCase(cursor->fText, cursor->fLength, delimiter, delimiterLength);
    }
    // The cursor is overwritten below, so the answer is built from this copy.
    const TMailCursor whole = *cursor;
    // An empty delimiter is treated like one that is not there, as it could never move the cursor
    // forward.
    if (at < 0 || delimiterLength == 0) {
        *cursor = TMailCursor{whole.fText + whole.fLength, 0};
        return whole;
    }
    // For "key=val" cut at "=", mode 1 gives "key" and leaves "val", mode 2 gives "key=" and
    // leaves "val", and any other mode gives "key" and leaves "=val".
    const int32_t tokenLength = mode == 2 ? at + delimiterLength : at;
    const int32_t restAt = mode == 1 || mode == 2 ? at + delimiterLength : at;
    *cursor = TMailCursor{whole.fText + restAt, whole.fLength - restAt};
    return TMailCursor{whole.fText, tokenLength};
}

TMailCursor MailBox_CutAtChar(TMailCursor* cursor, char c, int32_t mode)
{
    const char delimiter[2] = {c, 0};
    return MailBox_CutAtText(cursor, delimiter, mode, tova_false);
}

TMailCursor MailBox_CutAtLastChar(TMailCursor* cursor, char c, int32_t mode)
{
    const TMailCursor whole = *cursor;
    const int32_t at = MailBox_FindLastCharNoCase(whole.fText, whole.fLength, c);
    if (at < 0) {
        *cursor = TMailCursor{whole.fText + whole.fLength, 0};
        return whole;
    }
    // For "a.b.png" cut at the dot, mode 3 gives "a.b" and leaves "png", mode 1 gives "a.b." and
    // leaves "png", and any other mode gives "a.b" and leaves ".png".
    const int32_t headLength = mode == 1 ? at + 1 : at;
    const int32_t tailAt = mode == 1 || mode == 3 ? at + 1 : at;
    *cursor = TMailCursor{whole.fText + tailAt, whole.fLength - tailAt};
    return TMailCursor{whole.fText, headLength};
}

}  // namespace tova2
