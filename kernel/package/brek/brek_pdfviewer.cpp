// Operator glue: the PDF viewer's page steps, link mode and redraw, its
// extension file, and the redistribution marking of PDF files.
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"

#include "platform/sys/files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Opens PDF files for the viewer, steps through their pages, saves and reloads its media texts,
// bookmarks and marks, and handles the redistribution marking inside the files. Opening reads the
// whole file, resets the viewer and fills in its page count and whether it may be redistributed.
// Saving writes one element per line behind a fixed header; loading accepts only that header and
// splits at the line breaks. Reading, writing and sizing the marking rest on PDFMarking_Find,
// which looks only at the first kPDFMarking_Window bytes, so a marking must lie wholly inside
// them.
constexpr int32_t kMarkingLength = static_cast<int32_t>(sizeof(kPDFMarking_Text) - 1);
// The save writes this and the load compares it byte for byte, so a change here makes extension
// files saved earlier fail to load.
constexpr char kExtHeader[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<ddext>\n";

int32_t FindMarking(const std::string& bytes) { return PDFMarking_Find(bytes.data(), bytes.size()); }

// Where the version after a "%PDF-" that ends at `from` ends: its digits and dots.
size_t VersionEnd(std::string_view text, size_t from)
{
    // For "%PDF-1.4" with from at 5 this stops at 8; with no digit or dot there, from comes back
    // unchanged.
    while (from < text.size() && ((text[from] >= '0' && text[from] <= '9') || text[from] == '.'))
        ++from;
    return from;
}

// The marking goes into a comment near the top, so that the file stays a
// PDF: after the '%' of the second line when it is a comment, else at the
// end of the header line. It is only read within the file's first window,
// so when that place lies past it the marking follows the header's version
// instead; npos when even that is too far in.
size_t MarkingPlace(const std::string& bytes)
{
    // The last offset at which the whole marking still ends inside the window; one byte further
    // and PDFMarking_Find would miss it.
    constexpr size_t kLast = size_t{kPDFMarking_Window - kMarkingLength};
    // Without any line end the marking goes to the end of the file, if that is near enough.
    size_t place = bytes.size();
    if (const size_t eol = bytes.find_first_of("\r\n"); eol != std::string::npos) {
        size_t next = eol + 1;
        // CR LF counts as one line end. For "%PDF-1.4", CR, LF, "%abc" eol is 8 and next becomes
        // 10, so the place is 11, behind the '%'; with no comment there it is 8, before the line
        // end.
        if (bytes[eol] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        place = next < bytes.size() && bytes[next] == '%' ? next + 1 : eol;
    }
    if (place <= kLast)
        return place;
    const std::string_view window = std::string_view(bytes).substr(0, size_t{kPDFMarking_Window});
    const size_t header = window.find("%PDF-");
    // A missing header stays npos, which is larger than kLast, so it ends in the same npos result
    // as a version too far in.
    const size_t version = header == std::string_view::npos ? header : VersionEnd(window, header + 5);
    return version <= kLast ? version : std::string::npos;
}

void CopyText(char* out, size_t size, const char* text, size_t length)
{
    // Keeps room for the closing zero: size 4 and "hello" give "hel". The size must be at least 1,
    // as size - 1 would wrap around at 0.
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The value of attribute `name` in one element line, up to the next quote.
bool Attribute(const std::string& line, const char* name, char* out, size_t size)
{
    // The leading space keeps a short name such as x from matching the tail of a longer attribute
    // name. When the attribute is missing or its quote is not closed, out is left untouched.
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    const size_t start = at + key.size();
    const size_t end = line.find('"', start);
    if (end == std::string::npos)
        return false;
    CopyText(out, size, line.data() + start, end - start);
    return true;
}

// Shared by the writer and the reader, so that they stay inverse to each other. '&' has to be in
// it, or a text that already holds "&lt;" would come back as '<'.
constexpr struct {
    char fChar;
    const char* fEntity;
} kAttributeEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\n', "&#10;"}, {'\r', "&#13;"}};

std::string EscapedAttribute(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        const char* entity = nullptr;
        // Each source character is looked up once and the output is not scanned again, so the '&'
        // of an entity is not escaped a second time.
        for (const auto& e : kAttributeEntities)
            entity = *p == e.fChar ? e.fEntity : entity;
        if (entity)
            out += entity;
        else
            out += *p;
    }
    return out;
}

// An attribute written by EscapedAttribute, read back as it was.
bool EscapedAttributeValue(const std::string& line, const char* name, char* out, size_t size)
{
    if (!Attribute(line, name, out, size))
        return false;
    size_t to = 0;
    // Decodes in place. Every entity is longer than its character, so the write position cannot
    // pass the read position. One pass undoes one level: "&amp;lt;" becomes "&lt;", not '<'.
    for (size_t from = 0; out[from];) {
        char c = out[from];
        size_t used = 1;
        for (const auto& e : kAttributeEntities) {
            const size_t n = std::strlen(e.fEntity);
            if (std::strncmp(out + from, e.fEntity, n) == 0) {
                c = e.fChar;
                used = n;
                break;
            }
        }
        out[to++] = c;
        from += used;
    }
    out[to] = 0;
    return true;
}

// A missing attribute and one that does not start with a number both give 0.
int32_t IntAttribute(const std::string& line, const char* name)
{
    char text[32];
    return Attribute(line, name, text, sizeof text) ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

int32_t CountPages(const std::string& bytes)
{
    int32_t pages = 0;
    for (const char* key : {"/Type /Page", "/Type/Page"}) {
        for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
            const size_t after = at + std::strlen(key);
            // Leaves out "/Type /Pages", the nodes of the page tree, which share the key as a
            // prefix.
            if (after >= bytes.size() || bytes[after] != 's')
                ++pages;
        }
    }
    // Page objects inside compressed streams are not visible to this byte scan, so the count can
    // come out as 0; at least 1 keeps page 0 valid.
    return pages > 0 ? pages : 1;
}

}  // namespace

int32_t PDFMarking_Find(const char* bytes, size_t length)
{
    // Limits the search to the window; a marking that starts inside but ends beyond it is not
    // found.
    const size_t window = length < size_t{kPDFMarking_Window} ? length : size_t{kPDFMarking_Window};
    const size_t at = std::string_view(bytes, window).find(kPDFMarking_Text);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// The result points into the glue's own state, so the caller must not free it.
TOperatorPDFState* OperatorGlue_PDFState() { return &OperatorGlue_Get()->fState.fPDF; }

void TPDFViewer_PageStep(TPDFViewer* viewer, int32_t step)
{
    if ((viewer->fLayoutFlags & kPDFLayout_Continuous) && viewer->fPageHeight > viewer->fViewHeight &&
        viewer->fViewHeight > 0) {
        // Within a tall page the step scrolls; the most visible page stays.
        const int32_t y = viewer->fY + step * viewer->fViewHeight;
        // The largest offset that still fills the view. With page height 1000, view height 400 and
        // fY 300, a step of 1 asks for 700 and stops at 600.
        const int32_t last = viewer->fPageHeight - viewer->fViewHeight;
        viewer->fY = y < 0 ? 0 : y > last ? last : y;
        return;
    }
    if (viewer->fLayoutFlags & kPDFLayout_Continuous)
        return;  // the continuous view scrolls by a view, which a short page does not fill
    // A step past either end changes nothing, so fPage stays within the page count; a page that
    // does change starts at its top left.
    const int32_t next = viewer->fPage + step;
    if (next >= 0 && next < viewer->fPageCount) {
        viewer->fPage = next;
        viewer->fX = 0;
        viewer->fY = 0;
    }
}

// Needs a viewer that has opened a document, since opening is what sets fReady. The mode then
// outlives later openings.
int32_t TPDFUtil_SetLinkMode(TPDFViewer* viewer, int32_t mode)
{
    if (!viewer || !viewer->fReady)
        return -1;
    viewer->fLinkMode = mode;
    return 0;
}

int32_t TPDFUtil_CallRedrawProc(TPDFViewer* viewer)
{
    return viewer && !viewer->fRedrawRefused ? 0 : -1;
}

// Resets the position and the scale but keeps the current page.
void TPDFViewer_SetDefaults(TPDFViewer* viewer)
{
    viewer->fX = 0;
    viewer->fY = 0;
    viewer->fScale = 100;
}

int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFViewer* viewer, const char* path, int32_t flag)
{
    (void)flag;
    // The file is built in memory first and written in one call at the end; a null path or a
    // failed write gives -1.
    std::string xml = kExtHeader;
    // The media texts come from the host and the document: escaped, so that
    // a quote or a line break in them cannot end the attribute or the line.
    char line[5 * kPDFViewer_TextCapacity + 256];
    xml += "<media title=\"" + EscapedAttribute(viewer->fMediaTitle) + "\" uri=\"" +
           EscapedAttribute(viewer->fObjectURI) + "\" type=\"" + EscapedAttribute(viewer->fContentType) +
           "\" checksum=\"" + EscapedAttribute(viewer->fChecksumNumber) + "\"/>\n";
    for (int32_t i = 0; i < viewer->fBookmarkCount; ++i) {
        const TPDFBookmark& b = viewer->fBookmarks[i];
        std::snprintf(line, sizeof line,
                      "<bookmark title=\"%s\" page=\"%d\" x=\"%d\" y=\"%d\" rate=\"%d\" rotation=\"%d\" origin=\"%d\"/>\n",
                      b.fTitle, b.fPage, b.fX, b.fY, b.fRate, b.fRotation, b.fOrigin);
        xml += line;
    }
    for (int32_t i = 0; i < viewer->fMarkCount; ++i) {
        const TPDFMark& m = viewer->fMarks[i];
        std::snprintf(line, sizeof line, "<mark page=\"%d\" x=\"%d\" y=\"%d\" kind=\"%d\"/>\n", m.fPage, m.fX, m.fY,
                      m.fKind);
        xml += line;
    }
    xml += "</ddext>\n";
    return path && plat::WriteWholeFile(path, xml) ? 0 : -1;
}

int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFViewer* viewer, const char* path, int32_t flag)
{
    (void)flag;
    const std::optional<std::string> xml = path ? plat::ReadWholeFile(path) : std::nullopt;
    // Checked before anything in the viewer is changed, so a refused file leaves its lists and
    // texts as they were.
    if (!xml || xml->compare(0, std::strlen(kExtHeader), kExtHeader) != 0)
        return -1;
    viewer->fBookmarkCount = 0;
    viewer->fMarkCount = 0;
    size_t start = 0;
    while (start < xml->size()) {
        size_t end = xml->find('\n', start);
        // A last line without a line break is still read; start then lies past the end and the
        // loop stops.
        if (end == std::string::npos)
            end = xml->size();
        const std::string line = xml->substr(start, end - start);
        start = end + 1;
        // Searching backwards from position 0 tests for a prefix. A media attribute that is
        // missing keeps the text the viewer already holds.
        if (line.rfind("<media ", 0) == 0) {
            (void)EscapedAttributeValue(line, "title", viewer->fMediaTitle, sizeof viewer->fMediaTitle);
            (void)EscapedAttributeValue(line, "uri", viewer->fObjectURI, sizeof viewer->fObjectURI);
            (void)EscapedAttributeValue(line, "type", viewer->fContentType, sizeof viewer->fContentType);
            (void)EscapedAttributeValue(line, "checksum", viewer->fChecksumNumber, sizeof viewer->fChecksumNumber);
        } else if (line.rfind("<bookmark ", 0) == 0 && viewer->fBookmarkCount < kPDFViewer_ListCapacity) {
            // The capacity test in the condition keeps this index in range; further bookmarks in
            // the file are skipped.
            TPDFBookmark& b = viewer->fBookmarks[viewer->fBookmarkCount++];
            // The slot may hold a bookmark from before the load, which a line without a title
            // would otherwise keep.
            b = TPDFBookmark{};
            (void)Attribute(line, "title", b.fTitle, sizeof b.fTitle);
            b.fPage = IntAttribute(line, "page");
            b.fX = IntAttribute(line, "x");
            b.fY = IntAttribute(line, "y");
            b.fRate = IntAttribute(line, "rate");
            b.fRotation = IntAttribute(line, "rotation");
            b.fOrigin = IntAttribute(line, "origin");
        } else if (line.rfind("<mark ", 0) == 0 && viewer->fMarkCount < kPDFViewer_ListCapacity) {
            viewer->fMarks[viewer->fMarkCount++] =
                TPDFMark{IntAttribute(line, "page"), IntAttribute(line, "x"), IntAttribute(line, "y"),
                         IntAttribute(line, "kind")};
        }
    }
    return 0;
}

int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFViewer* viewer, const char* path, char separator, int32_t flag)
{
    (void)separator;
    (void)flag;
    const std::optional<std::string> bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    // The header may start anywhere in the window, not just at the first byte. A refusal leaves
    // the viewer unchanged.
    if (!bytes || bytes->substr(0, kPDFMarking_Window).find("%PDF-") == std::string::npos)
        return -1;
    // These three settings belong to the viewer rather than the document, so they are carried
    // across the reset below.
    const int32_t mode = viewer->fLinkMode;
    const int32_t scrollbar = viewer->fScrollbarSize;
    const uint32_t layout = viewer->fLayoutFlags;
    *viewer = TPDFViewer{};
    viewer->fLinkMode = mode;
    viewer->fScrollbarSize = scrollbar;
    viewer->fLayoutFlags = layout;
    viewer->fReady = 1;
    viewer->fFullyLoaded = 1;
    viewer->fPageCount = CountPages(*bytes);
    viewer->fScale = 100;
    viewer->fMayRedistribute = FindMarking(*bytes) < 0 ? 1 : 0;
    // Copied after the reset, so path must not point into the viewer's own fPath. A longer path is
    // cut to fit.
    CopyText(viewer->fPath, sizeof viewer->fPath, path, std::strlen(path));
    return 0;
}

int32_t TPDFUtil_BREK_OpenPackedDoc(TPDFViewer* viewer, const char* path)
{
    return TPDFUtil_BREK_OpenDocByFilename(viewer, path, '\\', 1);
}

// Sets marked only when the result is kPDFMarking_OK; a null or unreadable path and an empty file
// have their own codes.
int32_t PDFMarking_Read(const char* path, int32_t* marked)
{
    const std::optional<std::string> bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes)
        return kPDFMarking_NotOpened;
    if (bytes->empty())
        return kPDFMarking_Empty;
    *marked = FindMarking(*bytes) >= 0 ? 1 : 0;
    return kPDFMarking_OK;
}

int32_t PDFMarking_Write(const char* path, int32_t marked)
{
    std::optional<std::string> bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes)
        return kPDFMarking_NotOpened;
    const int32_t at = FindMarking(*bytes);
    // A file already in the wanted state is not rewritten. Past this point a removal has a valid
    // offset in at.
    if ((at >= 0) == (marked != 0))
        return kPDFMarking_OK;
    if (marked) {
        const size_t place = MarkingPlace(*bytes);
        if (place == std::string::npos)
            return kPDFMarking_NoHeader;
        bytes->insert(place, kPDFMarking_Text);
    } else
        bytes->erase(static_cast<size_t>(at), static_cast<size_t>(kMarkingLength));
    return plat::WriteWholeFile(path, *bytes) ? kPDFMarking_OK : kPDFMarking_NotOpened;
}

// Works out the size that a successful PDFMarking_Write with the same flag would leave, without
// changing the file; -1 when it cannot be read.
int64_t PDFMarking_FileSize(const char* path, int32_t marked)
{
    const std::optional<std::string> bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes)
        return -1;
    const bool has = FindMarking(*bytes) >= 0;
    const int64_t size = static_cast<int64_t>(bytes->size());
    if (has == (marked != 0))
        return size;
    return marked ? size + kMarkingLength : size - kMarkingLength;
}

int32_t PDFMarking_Version(const char* path, char* version, int32_t size)
{
    const std::optional<std::string> bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes)
        return kPDFMarking_NotOpened;
    const std::string head = bytes->substr(0, kPDFMarking_Window);
    const size_t at = head.find("%PDF-");
    if (at == std::string::npos)
        return kPDFMarking_NoHeader;
    const size_t end = VersionEnd(head, at + 5);
    // Copies only what follows "%PDF-", such as "1.4", cut to fit; size must be at least 1.
    CopyText(version, static_cast<size_t>(size), head.data() + at + 5, end - at - 5);
    return kPDFMarking_OK;
}
