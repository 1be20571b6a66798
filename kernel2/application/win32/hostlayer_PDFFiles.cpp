// Host layer: local PDF documents, their extension files and download page.
#include "application/win32/hostlayer_PDFFiles.h"

#include "application/win32/hostlayer_PDFCommands.h"
#include "application/win32/hostlayer_PDFHost.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_clib_format.h"

#include "platform/sys/codepage.h"
#include "platform/sys/files.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include <strings.h>

namespace tova2 {

namespace {

// Opens local PDF documents together with their .ddf extension files, saves the extension data and
// writes an HTML download page. PDFFiles_Bind has to come first, since opening and saving work on
// the viewer table and the state it keeps. OpenPDFFromURL turns a URL into a path and opens it at
// once through OpenLocalPDF, or leaves it with the host core when there is no viewer yet.
// SavePDFData writes the .ddf and, as its flags ask, rewrites and reopens the document and writes
// the page. Functions of the viewer table may be null and are tested before a call.
constexpr int32_t kLabel_LoadExtension = 92;
constexpr int32_t kBox_YesNo = 4;
constexpr int32_t kAnswer_Yes = 6;
constexpr int32_t kOpen_Value = 92;
// Bits of the flags of SavePDFData, which may be joined: 3 asks for kSave_Beside and kSave_Size.
constexpr int32_t kSave_Beside = 2;
constexpr int32_t kSave_Size = 1;
constexpr int32_t kSave_Page = 4;

const TPDFFilesViewer* gViewer = nullptr;
TPDFFilesState* gState = nullptr;

// A copy of at most `length` bytes into `out`; false when it does not fit.
bool CopyInto(char* out, int32_t size, const char* text, size_t length)
{
    if (size <= 0 || length >= static_cast<size_t>(size))
        return false;
    std::memcpy(out, text, length);
    out[length] = 0;
    return true;
}

bool Concat(char* out, int32_t size, const char* a, size_t aLength, const char* b)
{
    // Takes only the first aLength bytes of a. When the result is false, out may hold a text cut
    // short, so callers give up on it.
    const int n = std::snprintf(out, static_cast<size_t>(size), "%.*s%s", static_cast<int>(aLength), a, b);
    return n >= 0 && n < size;
}

// The later of the last "/" and the last "\", -1 for none.
int32_t LastSeparator(const char* text)
{
    const char* slash = std::strrchr(text, '/');
    const char* back = std::strrchr(text, '\\');
    const char* last = slash > back ? slash : back;
    return last ? static_cast<int32_t>(last - text) : -1;
}

// The "." of the extension: after the last separator, -1 for none.
int32_t ExtensionDot(const char* text)
{
    const char* dot = std::strrchr(text, '.');
    // A dot in a folder name does not count: in "a.b\file" the last dot is at 1 and the separator
    // at 3, so the answer is -1.
    return dot && dot - text > LastSeparator(text) ? static_cast<int32_t>(dot - text) : -1;
}

bool EndsWithNoCase(const char* text, const char* end)
{
    const size_t length = std::strlen(text);
    const size_t n = std::strlen(end);
    // The length is tested first, as the start of the comparison would otherwise lie before the
    // text.
    return length >= n && strcasecmp(text + length - n, end) == 0;
}

// The path up to its last "." (the whole path without a "." after its first
// byte) and ".ddf".
bool ExtensionFilePath(const char* path, char* out, int32_t size)
{
    const char* dot = std::strrchr(path, '.');
    // "C:\docs\a.pdf" gives "C:\docs\a.ddf", while ".pdf" keeps its whole name and gives
    // ".pdf.ddf".
    const size_t keep = dot && dot > path ? static_cast<size_t>(dot - path) : std::strlen(path);
    return Concat(out, size, path, keep, ".ddf");
}

bool CanOpen(const char* path)
{
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return false;
    (void)plat::FileClose(file);
    return true;
}

// The label with its "%s" filled by the text.
bool FillLabel(const char* label, const char* text, char* out, int32_t size)
{
    // The label is not used as a format itself, so another "%" in it comes out as written. "Load
    // %s?" with "a.ddf" gives "Load a.ddf?"; a missing label gives an empty text and still counts
    // as filled.
    const char* at = label ? std::strstr(label, "%s") : nullptr;
    const int n = at ? std::snprintf(out, static_cast<size_t>(size), "%.*s%s%s", static_cast<int>(at - label), label,
                                     text, at + 2)
                     : std::snprintf(out, static_cast<size_t>(size), "%s", label ? label : "");
    return n >= 0 && n < size;
}

// Any outcome but a clear yes counts as no: no message box to ask with, a question too long for
// the buffer, or another answer.
bool AskToLoad(const char* ddfPath)
{
    const TPDFHostSide* host = PDFHost_Side();
    if (!host || !host->fMessageBox)
        return false;
    char question[kPDFFiles_PathBytes + 128];
    const char* label = host->fText ? host->fText(host->fUser, kLabel_LoadExtension) : nullptr;
    return FillLabel(label, ddfPath, question, sizeof question) &&
           host->fMessageBox(host->fUser, question, kBox_YesNo) == kAnswer_Yes;
}

void KeepText(char (&out)[kPDFFiles_PathBytes], const char* text)
{
    // A missing or too long text leaves the old one in place; nothing is kept cut short.
    if (text && std::strlen(text) < sizeof out)
        std::snprintf(out, sizeof out, "%s", text);
}

// Starts as all zeros, with no block. fLength leaves out the closing zero, fCapacity counts it.
// Once fFailed is set, further Put calls do nothing, so a caller can add piece after piece and
// look for failure once, in Finish.
struct TGrowingText {
    char* fText;
    int32_t fLength;
    int32_t fCapacity;
    bool fFailed;
};

void Put(TGrowingText* self, const char* bytes, int32_t length)
{
    if (self->fFailed)
        return;
    // The 1 is for the closing zero. Five bytes put into an empty text need 6, so 12 are taken and
    // the next six bytes fit without a new block.
    if (self->fLength + length + 1 > self->fCapacity) {
        const int32_t capacity = (self->fLength + length + 1) * 2;
        char* grown = static_cast<char*>(tova_std_memory_alloc(capacity));
        if (!grown) {
            self->fFailed = true;
            return;
        }
        if (self->fText) {
            std::memcpy(grown, self->fText, static_cast<size_t>(self->fLength));
            tova_std_memory_free(self->fText);
        }
        self->fText = grown;
        self->fCapacity = capacity;
    }
    std::memcpy(self->fText + self->fLength, bytes, static_cast<size_t>(length));
    self->fLength += length;
    self->fText[self->fLength] = 0;
}

char* Finish(TGrowingText* self)
{
    // An empty text still gets a block of its own, so null from here means failure alone. The
    // block passes to the caller, who frees it with tova_std_memory_free.
    if (!self->fFailed && !self->fText)
        Put(self, "", 0);
    if (self->fFailed) {
        if (self->fText)
            tova_std_memory_free(self->fText);
        return nullptr;
    }
    return self->fText;
}

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// The object URI, the Name and every bookmark title through the entity
// escape, written back in that order.
bool EscapePDFExtensionTexts(const TPDFFilesViewer* viewer)
{
    // Without both functions there is nothing to escape, and saving goes on.
    if (!viewer->fExtensionText || !viewer->fSetExtensionText)
        return true;
    const int32_t bookmarks = viewer->fBookmarkCount ? viewer->fBookmarkCount(viewer->fViewer) : 0;
    // Bookmark titles take the field numbers from kPDFExt_Bookmark on: with 2 bookmarks the last
    // field is kPDFExt_Bookmark + 1.
    for (int32_t field = kPDFExt_ObjectURI; field < kPDFExt_Bookmark + bookmarks; ++field) {
        const char* text = viewer->fExtensionText(viewer->fViewer, field);
        if (!text)
            continue;
        char* escaped = EscapeHTMLEntities(text);
        // Saving again does not escape twice, as EscapeHTMLEntities leaves its own entities alone:
        // "a&b" becomes "a&amp;b" and then stays so.
        const bool set = escaped && viewer->fSetExtensionText(viewer->fViewer, field, escaped);
        Free(escaped);
        if (!set)
            return false;
    }
    return true;
}

}  // namespace

// Only the pointers are kept, so both objects must live as long as they are bound.
void PDFFiles_Bind(const TPDFFilesViewer* viewer, TPDFFilesState* state)
{
    gViewer = viewer;
    gState = state;
}

// ---- Texts ---------------------------------------------------------------------------------

int32_t IsDBCSLeadAt(const char* text, int32_t n)
{
    if (!text || !text[0] || n <= 0 || n >= static_cast<int32_t>(std::strlen(text)))
        return 0;
    // Tells whether the byte before n leads a two-byte character that ends at n. Bytes in a run of
    // lead values pair up from its start, so an odd count before n leaves one open: one or three
    // give 1, two give 0.
    int32_t leads = 0;
    for (int32_t i = n - 1; i >= 0 && plat::IsAnsiLeadByte(static_cast<unsigned char>(text[i])); --i)
        ++leads;
    return leads & 1;
}

char* EscapeHTMLEntities(const char* text)
{
    static constexpr struct {
        char fChar;
        const char* fEntity;
    } kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};
    TGrowingText out{};
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    for (int32_t i = 0; i < length; ++i) {
        // A two-byte character is copied whole, so its second byte is not compared with the table.
        // A lead byte at the very end gets 0, since i + 1 is then the length, and goes over alone.
        if (IsDBCSLeadAt(text, i + 1)) {
            Put(&out, text + i, 2);
            ++i;
            continue;
        }
        const char* replacement = nullptr;
        if (text[i] == '&') {
            // An entity already written stays as it is.
            bool entity = false;
            for (const auto& row : kEntities)
                entity = entity || std::strncmp(text + i, row.fEntity, std::strlen(row.fEntity)) == 0;
            // Only the four entities of the table are known here: "&lt;" stays, "&copy;" becomes
            // "&amp;copy;".
            replacement = entity ? nullptr : "&amp;";
        } else {
            for (const auto& row : kEntities)
                replacement = row.fChar == text[i] ? row.fEntity : replacement;
        }
        if (replacement)
            Put(&out, replacement, static_cast<int32_t>(std::strlen(replacement)));
        else
            Put(&out, text + i, 1);
    }
    return Finish(&out);
}

char* EscapeDownloadURL(const char* text)
{
    TGrowingText out{};
    for (const char* c = text ? text : ""; *c; ++c) {
        // Each replacement is 3 bytes long, which the Put below counts on. The text must not be
        // escaped already: "a#1" becomes "a%231", and a second pass would make "a%25231" of it.
        const char* replacement = *c == '%' ? "%25" : *c == '#' ? "%23" : *c == '\'' ? "%27" : nullptr;
        Put(&out, replacement ? replacement : c, replacement ? 3 : 1);
    }
    return Finish(&out);
}

// ---- Paths ---------------------------------------------------------------------------------

const char* StripFileScheme(const char* text)
{
    // The result points into the text given, so it lives no longer than that; null comes back as
    // null.
    return text && strncasecmp(text, "file:///", 8) == 0 ? text + 8 : text;
}

const char* StripURLScheme(const char* text)
{
    const char* at = text ? std::strstr(text, "://") : nullptr;
    if (!at)
        return text;
    at += 3;
    return *at == '/' ? at + 1 : at;
}

tova_bool PathDirectory(const char* text, char* out, int32_t size)
{
    const int32_t separator = LastSeparator(text);
    size_t keep = 0;
    // A root keeps its separator, as it would name another place without it: "\a.pdf" gives "\"
    // and "C:\a.pdf" gives "C:\", but "C:\docs\a.pdf" gives "C:\docs". With no separator "C:a.pdf"
    // gives "C:", and a bare name gives an empty text.
    if (separator == 0)
        keep = 1;
    else if (separator > 0)
        keep = static_cast<size_t>(text[separator - 1] == ':' ? separator + 1 : separator);
    else if (const char* colon = std::strrchr(text, ':'))
        keep = static_cast<size_t>(colon - text + 1);
    return CopyInto(out, size, text, keep) ? tova_true : tova_false;
}

tova_bool PathBaseName(const char* text, char* out, int32_t size)
{
    const int32_t dot = ExtensionDot(text);
    const size_t end = dot >= 0 ? static_cast<size_t>(dot) : std::strlen(text);
    const int32_t separator = LastSeparator(text);
    size_t start = 0;
    if (separator >= 0) {
        start = static_cast<size_t>(separator + 1);
    } else {
        const void* colon = std::memchr(text, ':', end);
        const char* last = nullptr;
        // Walks on to the last colon before the extension, so "C:a.pdf" gives "a".
        for (const char* c = static_cast<const char*>(colon); c && c < text + end;
             c = static_cast<const char*>(std::memchr(c + 1, ':', static_cast<size_t>(text + end - c - 1))))
            last = c;
        start = last ? static_cast<size_t>(last - text + 1) : 0;
    }
    return CopyInto(out, size, text + start, end - start) ? tova_true : tova_false;
}

tova_bool PathExtension(const char* text, char* out, int32_t size)
{
    const int32_t dot = ExtensionDot(text);
    const char* extension = dot >= 0 ? text + dot + 1 : "";
    return CopyInto(out, size, extension, std::strlen(extension)) ? tova_true : tova_false;
}

tova_bool PathFileName(const char* text, char* out, int32_t size)
{
    char extension[kPDFFiles_PathBytes];
    if (!PathBaseName(text, out, size) || !PathExtension(text, extension, sizeof extension))
        return tova_false;
    // A name ending in a bare dot counts as having no extension: "a." comes out as "a".
    if (!extension[0])
        return tova_true;
    const size_t length = std::strlen(out);
    const int n = std::snprintf(out + length, static_cast<size_t>(size) - length, ".%s", extension);
    return n >= 0 && static_cast<size_t>(n) < static_cast<size_t>(size) - length ? tova_true : tova_false;
}

// ---- Documents -----------------------------------------------------------------------------

int32_t LoadPDFExtensionFile(const TPDFFilesViewer* viewer, const char* path)
{
    void* v = viewer->fViewer;
    // The viewer's function answers 0 when the file was loaded; anything else leaves the default
    // view and returns 0 from here.
    if (!viewer->fLoadExtensionFile || viewer->fLoadExtensionFile(v, path) != 0) {
        if (viewer->fDefaultView)
            viewer->fDefaultView(v);
        return 0;
    }
    if (viewer->fBookmarkCount && viewer->fBookmarkCount(v) >= 1) {
        // Bookmarks count from 1, and the first one sets the view the document opens with.
        if (viewer->fJumpBookmark)
            viewer->fJumpBookmark(v, 1);
    } else if (viewer->fDefaultView) {
        viewer->fDefaultView(v);
    }
    return 1;
}

void OpenLocalPDF(const TPDFFilesViewer* viewer, const char* path)
{
    if (!viewer || !path || !gState)
        return;
    ResetPDFState(gState);
    void* v = viewer->fViewer;
    char ddfPath[kPDFFiles_PathBytes];
    const bool hasDDF = ExtensionFilePath(path, ddfPath, sizeof ddfPath);
    // fDDFLoaded holds the answer OpenPDFFromURL got from the user. The extension file is loaded
    // before the document itself is opened.
    if (gState->fDDFLoaded && hasDDF) {
        (void)LoadPDFExtensionFile(viewer, ddfPath);
    } else {
        if (viewer->fSetView)
            viewer->fSetView(v, 0, 0, 0, 100, 0, 0);
        if (viewer->fClearExtensionLoaded)
            viewer->fClearExtensionLoaded(v);
    }
    const char* dot = std::strrchr(path, '.');
    const char* extension = dot ? dot : "";
    if (std::strcmp(extension, ".pAf") == 0 && viewer->fOpenPartialFile)
        viewer->fOpenPartialFile(v, path);
    else if (std::strcmp(extension, ".pdf") == 0 && viewer->fOpenFile)
        viewer->fOpenFile(v, path, kOpen_Value, 1);
    gState->fPDFLoaded = tova_true;
    const int32_t size = viewer->fExtensionSize ? viewer->fExtensionSize(v) : -1;
    const char* uri = viewer->fExtensionText ? viewer->fExtensionText(v, kPDFExt_ObjectURI) : nullptr;
    // The stored words change only when the viewer gives both a size and an object URI; otherwise
    // they keep their earlier values.
    if (size != -1 && uri) {
        KeepText(gState->fStoredName, viewer->fExtensionText(v, kPDFExt_Name));
        KeepText(gState->fStoredURI, uri);
        gState->fStoredSize = size;
    }
    if (viewer->fClearHistory)
        viewer->fClearHistory(viewer->fUser);
}

void OpenPDFFromURL(const char* url)
{
    const TPDFFilesViewer* viewer = gViewer;
    if (!viewer || !gState || !url ||
        (viewer->fProgressingWindows && viewer->fProgressingWindows(viewer->fUser) != 0))
        return;
    TPDFHostCore* core = PDFHost_Core();
    if (core)
        core->fReportedCount = 0;
    char decoded[kPDFFiles_PathBytes];
    const int32_t length = static_cast<int32_t>(std::strlen(url));
    // The path is decoded into a buffer of fixed size, so a URL that leaves no room for the
    // closing zero is dropped.
    if (length >= kPDFFiles_PathBytes)
        return;
    decoded[tova_format_unescape(decoded, url, length)] = 0;
    const char* path = StripFileScheme(decoded);
    char ddfPath[kPDFFiles_PathBytes];
    // The order of the tests matters: the user is asked only about an extension file that can be
    // opened.
    gState->fDDFLoaded = ExtensionFilePath(path, ddfPath, sizeof ddfPath) && CanOpen(ddfPath) && AskToLoad(ddfPath)
                             ? tova_true
                             : tova_false;
    // The viewer the host core was told of, else the one bound.
    TPDFFilesViewer live = *viewer;
    // The viewer is filled into the copy, so the bound table stays as it was.
    if (!live.fViewer && core)
        live.fViewer = core->fViewer;
    if (live.fViewer) {
        // A reset that answers 0 ends the call: nothing is opened, and no request is left with the
        // core.
        if (!live.fReset || live.fReset(live.fViewer))
            OpenLocalPDF(&live, path);
        return;
    }
    if (viewer->fLoadHolderPage)
        viewer->fLoadHolderPage(viewer->fUser);
    if (core) {
        // The path points into decoded, which ends with this call, so the core gets its own copy.
        // The host is woken last, when path and request are both in place.
        std::snprintf(core->fPendingPath, sizeof core->fPendingPath, "%s", path);
        core->fOpenRequested = tova_true;
    }
    const TPDFHostSide* host = PDFHost_Side();
    if (host && host->fWakeUp)
        host->fWakeUp(host->fUser);
}

int32_t SavePDFData(int32_t flags)
{
    const TPDFFilesViewer* viewer = gViewer;
    if (!viewer || !viewer->fViewer || !gState)
        return kPDFFiles_SaveFailed;
    void* v = viewer->fViewer;
    const TPDFHostSide* host = PDFHost_Side();
    char tempPath[kPDFFiles_PathBytes] = "";
    if (host && host->fTemporaryPath && !host->fTemporaryPath(host->fUser, tempPath, sizeof tempPath))
        tempPath[0] = 0;
    const char* url = viewer->fDocumentURL ? viewer->fDocumentURL(v) : nullptr;
    if (!url)
        return kPDFFiles_SaveFailed;
    // The document is a local file: its URL names it with or without the scheme.
    const char* docPath = StripFileScheme(url);
    char ddfPath[kPDFFiles_PathBytes];
    if (flags & kSave_Beside) {
        // The ending matches in any letter case and its 4 bytes are replaced: "C:\docs\a.PDF"
        // gives "C:\docs\a.ddf".
        if (!EndsWithNoCase(docPath, ".pdf") ||
            !Concat(ddfPath, sizeof ddfPath, docPath, std::strlen(docPath) - 4, ".ddf"))
            return kPDFFiles_SaveFailed;
    } else {
        char base[kPDFFiles_PathBytes];
        if (!PathBaseName(docPath, base, sizeof base) ||
            std::snprintf(ddfPath, sizeof ddfPath, "%s\\%s.ddf", tempPath, base) >= static_cast<int>(sizeof ddfPath))
            return kPDFFiles_SaveFailed;
    }
    // The size goes in before the .ddf is written and is the one the document will have after
    // PDFFile_Copy below, which may add or remove the marker.
    if ((flags & kSave_Size) && viewer->fSetExtensionSize)
        viewer->fSetExtensionSize(v, static_cast<int32_t>(PDFFile_SizeForFlag(docPath, gState->fRedistFlag)));
    if (!EscapePDFExtensionTexts(viewer) || !viewer->fSaveExtensionFile || viewer->fSaveExtensionFile(v, ddfPath) != 0)
        return kPDFFiles_SaveFailed;
    if (flags & kSave_Size) {
        char document[kPDFFiles_PathBytes];
        // docPath points into text the viewer handed out, so the path is copied before the
        // document is closed. It has to be closed and opened again because the file is rewritten
        // in place.
        std::snprintf(document, sizeof document, "%s", docPath);
        if (viewer->fCloseDocument)
            viewer->fCloseDocument(v);
        (void)PDFFile_Copy(document, document, gState->fRedistFlag);
        OpenLocalPDF(viewer, document);
        (void)LoadPDFExtensionFile(viewer, ddfPath);
    }
    if (flags & kSave_Page) {
        // Asked for afresh, since kSave_Size has closed and reopened the document.
        const char* url2 = viewer->fDocumentURL ? viewer->fDocumentURL(v) : nullptr;
        const char* page = StripFileScheme(url2 ? url2 : url);
        char pagePath[kPDFFiles_PathBytes];
        const char* uri = viewer->fExtensionText ? viewer->fExtensionText(v, kPDFExt_ObjectURI) : nullptr;
        if (EndsWithNoCase(page, ".pdf") && Concat(pagePath, sizeof pagePath, page, std::strlen(page) - 4, ".html"))
            (void)WritePDFDownloadPage(viewer, pagePath, uri);
    }
    // Reached only when the .ddf was saved; the failures above leave both change flags set. A page
    // that could not be written does not count as a failed save.
    gState->fRedistChanged = tova_false;
    gState->fDataChanged = tova_false;
    return 0;
}

int32_t WritePDFDownloadPage(const TPDFFilesViewer* viewer, const char* pagePath, const char* objectURI)
{
    const char* url = viewer && viewer->fDocumentURL ? viewer->fDocumentURL(viewer->fViewer) : nullptr;
    if (!url || !pagePath)
        return 0;
    const char* slash = std::strrchr(url, '/');
    const char* back = std::strrchr(url, '\\');
    const char* name = slash ? slash + 1 : back ? back + 1 : url;
    const size_t nameLength = std::strlen(name);
    char ddfName[kPDFFiles_PathBytes];
    // The last 4 bytes are taken off whatever they are: "a.pdf" gives "a.ddf", and a name of 3
    // bytes gives just ".ddf".
    if (!Concat(ddfName, sizeof ddfName, name, nameLength >= 4 ? nameLength - 4 : 0, ".ddf"))
        return 0;
    const char* uri = objectURI ? objectURI : "";
    char data[2 * kPDFFiles_PathBytes];
    const char* uriSlash = std::strrchr(uri, '/');
    const char* uriEnd = uriSlash ? uriSlash : std::strrchr(uri, '\\');
    // The .ddf is expected in the folder of the object URI: "/docs/old.pdf" and "a.ddf" give
    // "/docs/a.ddf". A URI that starts with "ext:" or has no separator gives the bare name, which
    // is relative to the page.
    if (strncasecmp(uri, "ext:", 4) == 0 || !uriEnd)
        std::snprintf(data, sizeof data, "%s", ddfName);
    else if (!Concat(data, sizeof data, uri, static_cast<size_t>(uriEnd - uri + 1), ddfName))
        return 0;
    // The name comes from the document's URL: as text of the page it is
    // escaped, so that it cannot add markup.
    char* escapedData = EscapeDownloadURL(data);
    // Percent escapes come first and entities second, as a browser undoes them the other way
    // round: "a&b#.ddf" becomes "a&b%23.ddf" and then "a&amp;b%23.ddf".
    char* htmlData = escapedData ? EscapeHTMLEntities(escapedData) : nullptr;
    char* htmlName = htmlData ? EscapeHTMLEntities(name) : nullptr;
    bool written = false;
    // Each escape ran only if the one before it worked, so htmlName alone shows that all three
    // texts are there.
    if (htmlName) {
        static constexpr char kPage[] =
            "<HTML>\n\t<HEAD>\n\t\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"/>\n"
            "\t\t<TITLE>Download of %s</TITLE>\n\t</HEAD>\n\t<BODY>\n"
            "\t\t<OBJECT type=\"application/x-dd+ext\" declare id =\"ddf\" data=\"%s\">\n\t\t</OBJECT>\n"
            "\t\t<A href=\"#ddf\">Download %s</A><BR/>\n\t</BODY>\n</HTML>\n";
        // The first call only measures. n leaves out the closing zero, hence n + 1 bytes for the
        // block and n for the file.
        const int n = std::snprintf(nullptr, 0, kPage, htmlName, htmlData, htmlName);
        char* page = n > 0 ? static_cast<char*>(tova_std_memory_alloc(n + 1)) : nullptr;
        if (page) {
            std::snprintf(page, static_cast<size_t>(n) + 1, kPage, htmlName, htmlData, htmlName);
            written = plat::WriteWholeFile(pagePath, std::string_view(page, static_cast<size_t>(n)));
            Free(page);
        }
    }
    Free(htmlName);
    Free(htmlData);
    Free(escapedData);
    return written ? 1 : 0;
}

}  // namespace tova2
