// Operator extensions: the desktop snippet-card viewer.
#include "package/brek/brek_clipaviewer.h"

#include "application/win32/sk3atx/content/sk3atx_MailRender.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/mail/tova_brek_mail.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "package/brek/tova_browser_brek.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser_viewer.h"

#include <cstdio>
#include <optional>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

#include <strings.h>

namespace {

// Shows a snippet-card file in a window of its own. Opening a card makes the window, parses the
// file into a record, collects the MIME parts of a card's body, renders HTML and hands pages and
// pictures to a sink, by default the viewer's own. While HTML is made, the renderer calls back for
// picture URLs, and those names must match the ones registered later. Clicks in the shown window
// come back as locations, which are handled here, jumped to as fragments or passed on to the
// caller. The state lives in CClipaViewer, and closing takes the windows down before the content
// they read.
constexpr int32_t kPartKind_Animation = 10;
constexpr int32_t kPartKind_Icon = 17;
constexpr int32_t kSecondPageLimit = 102400;
constexpr int32_t kField_Absent = 28;
constexpr int32_t kBox_Refused = 257;
constexpr int32_t kBox_Question = 2052;
constexpr int32_t kBox_Notice = 1;
constexpr char kImageScheme[] = "clipa-image:";
constexpr char kOwnIcon[] = "zadad";
constexpr char kDetailsScheme[] = "substantiate:";
constexpr char kRefusedScheme[] = "substantiate_inval:";
constexpr char kRootURL[] = "http:///";

// The viewer whose card the renderer draws: its image procedure asks it
// for the icon.
CClipaViewer* gRendering = nullptr;

int32_t Show(int32_t text, int32_t flags)
{
    // The message text belongs to this call, so it is freed after the box has returned. The answer
    // is the button pressed, which callers that ask a question compare with kIDNO.
    TKernelText message{};
    GetGlueText(text, &message);
    const int32_t answer = CBrowserWnd_NotifyShowMessageBox(KernelText_Get(&message), "", flags);
    KernelText_Free(&message);
    return answer;
}

// A block of the length with the bytes given (nil data: room only) and a
// zero after them.
char* Copy(const void* data, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    // The extra byte holds the closing zero and makes a length of zero a valid request, so nil
    // means only that memory ran out.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        if (data && length > 0)
            std::memcpy(copy, data, size_t(length));
        copy[length] = 0;
    }
    return copy;
}

void Free(const void* block)
{
    // Nil is accepted, so half-filled structures can be released without tests at each caller.
    if (block)
        tova_std_memory_free(const_cast<void*>(block));
}

// Frees the three blocks and resets the structure, so releasing the same attachment twice does no
// harm.
void FreeAttachment(TAttachment* attachment)
{
    Free(attachment->fData);
    Free(attachment->fName);
    Free(attachment->fContentId);
    *attachment = TAttachment{};
}

// Takes over the text and frees the page held before. A nil text forces the length to 0, so a
// failed copy passed straight in cannot leave a length without bytes.
void SetPage(CClipaViewer* viewer, int32_t which, char* text, int32_t length)
{
    Free(viewer->fPages[which]);
    viewer->fPages[which] = text;
    viewer->fPageLengths[which] = text ? length : 0;
}

int32_t PictureType(const char* name)
{
    // The last dot decides: "0001.gif" is looked up as "gif", and a name without a dot as an empty
    // extension.
    const char* dot = std::strrchr(name, '.');
    return MailRender_ImageType(dot ? dot + 1 : "");
}

// ---- Sinks -------------------------------------------------------------------------------------

int32_t NuvoText(void* target, int32_t kind, int32_t mime, const char* text, int32_t length)
{
    return TNuvoViewer_SetText(static_cast<TNuvoViewer*>(target), kind, mime, text, length);
}

// Width and height are dropped here; they reach only a sink that the caller of
// ClipaViewer_LoadFile supplies.
int32_t NuvoData(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime, const void* data,
                 int32_t length, int32_t, int32_t)
{
    return TNuvoViewer_AddData(static_cast<TNuvoViewer*>(target), kind, url, urlLength, mime, data, length, length,
                               tova_true);
}

bool AddPicture(const TClipaViewerSink& sink, int32_t kind, const char* name, int32_t mime, const void* data,
                int32_t length, int32_t width = -1, int32_t height = -1)
{
    char url[300];
    const int n = std::snprintf(url, sizeof url, "%s%s", kImageScheme, name);
    // snprintf reports the length it wanted, so a cut URL is caught and refused instead of being
    // registered under a wrong name. The scheme takes 12 characters, so a name may have up to 287.
    // A negative result from the sink is a failure.
    return n > 0 && size_t(n) < sizeof url &&
           sink.fData(sink.fTarget, kind, url, n, mime, data, length, width, height) >= 0;
}

// ---- Pictures ---------------------------------------------------------------------------------

// The table entry of the record's icon source, else of its Cat; -1 none.
int32_t TableIcon(const CClipaViewer* viewer, const TClipaRecord* record)
{
    TClipaText text;
    for (int32_t field : {int32_t(kClipaField_IconSource), int32_t(kClipaField_Cat)}) {
        if (ClipaRecord_GetField(record, &text, field) != 0)
            continue;
        const int32_t index = ClipaCat_Index(text.fText, text.fLength);
        const char* name = nullptr;
        // An index without data does not end the search: a record whose icon source leads to an
        // empty entry still gets the icon of its Cat.
        if (ClipaImageTable_GetName(&viewer->fIconTable, index, &name) && name && name[0])
            return index;
    }
    return -1;
}

char* ImageURL(const char* name)
{
    const int32_t length = int32_t(sizeof kImageScheme - 1 + std::strlen(name));
    // Allocated with the card module's own procedures, because these URLs are returned to it in
    // the image result and are freed by fFree when ClipaViewer_ImageProc fails halfway.
    char* url = static_cast<char*>(ClipaHost_Procs()->fAllocate(length + 1));
    if (url)
        std::snprintf(url, size_t(length) + 1, "%s%s", kImageScheme, name);
    return url;
}

bool RegisterCatIcon(CClipaViewer* viewer, const TClipaRecord* record, int32_t kind, const TClipaViewerSink& sink)
{
    const int32_t index = TableIcon(viewer, record);
    const char* name = nullptr;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The index has been checked by TableIcon, but name and data are fetched again through the
    // getters so that both come from the same entry.
    if (index < 0 || !ClipaImageTable_GetName(&viewer->fIconTable, index, &name) ||
        !ClipaImageTable_GetData(&viewer->fIconTable, index, &data, &size))
        return false;
    return AddPicture(sink, kind, name, PictureType(name), data, size);
}

// The details button goes through a file of the host's working folder, as
// the host loads its bitmaps; without a folder or a written file there is
// no button.
void LoadButton(CClipaViewer* viewer)
{
    char path[2048];
    if (!ClipaViewer_WriteButtonFile(viewer, path, sizeof path))
        return;
    const std::optional<std::string> bmp = plat::ReadWholeFile(path);
    // The surface call takes a 32-bit length, so a larger file is ignored. Bytes that are not a
    // button's picture give a nil surface, which is set all the same.
    if (bmp && bmp->size() <= 0x7FFFFFFF)
        ClipaViewer_SetCardButton(viewer, ClipaButton_NewSurface(bmp->data(), static_cast<int32_t>(bmp->size())));
}

bool RegisterBackgrounds(CClipaViewer* viewer, const TClipaRecord* record, const TClipaViewerSink& sink)
{
    TClipaText version;
    // A record without a version is refused here, which makes the whole registration fail.
    if (ClipaRecord_GetField(record, &version, kClipaField_Version) != 0)
        return false;
    const int32_t colour = ClipaViewer_Colour(record);
    struct Face {
        int32_t fKind;
        const char* fName;
    };
    // The order matters: a snip uses the first three faces, and a card starts at the fourth and
    // uses that one alone.
    static constexpr Face kFaces[] = {{kClipaDecoration_SnipHeader, "snip_header.bmp"},
                                      {kClipaDecoration_SnipBody, "snip_body.bmp"},
                                      {kClipaDecoration_SnipFooter, "snip_footer.bmp"},
                                      {kClipaDecoration_CardBody, "card_body.bmp"}};
    if (viewer->fSnip)
        LoadButton(viewer);
    bool added = true;
    const Face* faces = viewer->fSnip ? kFaces : kFaces + 3;
    for (const Face* face = faces; face < faces + (viewer->fSnip ? 3 : 1); ++face) {
        uint8_t* bmp = nullptr;
        int32_t length = 0;
        // The result of the previous picture is tested here, after its bitmap has been freed, so a
        // refusing sink does not leak the block. The last picture's result is the return value.
        if (!added || !ClipaBitmaps_Get(face->fKind, &bmp, &length, colour))
            return false;
        int32_t width = 0, height = 0;
        ClipaDecoration_Size(face->fKind, &width, &height);
        added = AddPicture(sink, 0, face->fName, PictureType(face->fName), bmp, length, width, height);
        tova_std_memory_free(bmp);
    }
    return added;
}

// ---- The card body ----------------------------------------------------------------------------

// A card's MIME body parsed by the mail package for the time of its reading.
struct TCardBody {
    // The flags record how far the setup got, so that the destructor undoes exactly those steps.
    TMailClass fClass{};
    TMail fMail{};
    TBREKParsedMail fParsed{};
    bool fClassMade = false;
    bool fParsedMade = false;

    ~TCardBody()
    {
        // Undone in the reverse order of making: the parsed view, then the mail it was parsed
        // from, then the class the mail was made from.
        if (fParsedMade)
            (void)BREKMailUtil_FinalizeParsed(&fParsed);
        if (fMail)
            TBREKMail_Delete(fMail);
        if (fClassMade)
            TBREKMailClass_Finalize(&fClass);
    }
    // 0, -1 for bytes that are no message, -6 without memory.
    int32_t Parse(const char* body, int32_t length)
    {
        // Each step runs only if the one before it succeeded, so one test of the last flag covers
        // all three.
        fClassMade = TBREKMailClass_Initialize(&fClass) != 0;
        fMail = fClassMade ? TMail_New(&fClass) : TMail{};
        fParsedMade = fMail && BREKMailUtil_InitParsed(&fParsed) == 0;
        if (!fParsedMade)
            return TOVA_E_NOMEM;
        // At least one byte is asked for, so an empty body is not mistaken for a lack of memory.
        tova_vhandle data = tova_std_vhandle_alloc(length > 0 ? length : 1);
        if (!data)
            return TOVA_E_NOMEM;
        if (length > 0) {
            std::memcpy(tova_std_vhandle_lock(data), body, size_t(length));
            tova_std_vhandle_unlock(data);
        }
        if (!TBREKMail_SetBody(fMail, data, length))
            return TOVA_E_NOMEM;
        return BREKMailUtil_ParseMail(&fParsed, fMail) == 0 ? 0 : -1;
    }
};

// A header value up to its parameters, blanks trimmed; false when absent.
bool HeaderValue(TBREKParsedMail* mail, int32_t which, int32_t index, const char* name, std::string& out)
{
    char buffer[256];
    int32_t length = int32_t(sizeof buffer);
    if (BREKMailUtil_PartHeaderValue(mail, which, index, name, int32_t(std::strlen(name)), buffer, &length,
                                     tova_true) != 0)
        return false;
    // The length coming back may exceed the buffer, so it is held to the 256 bytes that are really
    // there.
    out.assign(buffer, size_t(length < int32_t(sizeof buffer) ? length : int32_t(sizeof buffer)));
    // "text/html ; charset=x" is cut to "text/html " and the loop below then takes off the blank,
    // which leaves a value fit for a plain comparison.
    const size_t cut = out.find(';');
    if (cut != std::string::npos)
        out.erase(cut);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return true;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> names)
{
    // Case is ignored, so "Text/HTML" matches "text/html"; the whole value must match, not just
    // its start.
    for (const char* name : names)
        if (strcasecmp(value.c_str(), name) == 0)
            return true;
    return false;
}

// The card's parts, both of the mail package's lists: which 2 the
// attachments, 3 the inline items.
constexpr int32_t kList_Attachments = 2;
// The header functions take the same number, where ClipaCardMail_Check also uses 0 for the
// message's own header and 1 for its body part.
constexpr int32_t kList_Items = 3;

int32_t PartCount(TBREKParsedMail* mail, int32_t which)
{
    return which == kList_Attachments ? BREKMailUtil_AttachmentCount(mail) : BREKMailUtil_InlineCount(mail);
}

// With a nil buffer this reports the size and kind alone, which both the check and the copying
// rely on before any bytes are moved.
int32_t PartData(TBREKParsedMail* mail, int32_t which, int32_t index, void* buffer, int32_t* length, int32_t* kind)
{
    return which == kList_Attachments ? BREKMailUtil_AttachmentData(mail, index, buffer, length, kind)
                                      : BREKMailUtil_InlineData(mail, index, buffer, length, kind);
}

// The part's file name and content id (without angle brackets).
void PartNames(TBREKParsedMail* mail, int32_t which, int32_t index, std::string& name, std::string& id)
{
    char nameBuffer[256] = {};
    // The text descriptor points at the local buffer. Its length is copied back from the info
    // after the call, as the info holds a descriptor of its own.
    TBREKMailText nameText{nameBuffer, int32_t(sizeof nameBuffer)};
    if (which == kList_Attachments) {
        TBREKMailAttachmentInfo info{};
        info.fName = nameText;
        (void)BREKMailUtil_AttachmentInfo(mail, index, &info);
        nameText = info.fName;
    } else {
        TBREKMailInlineInfo info{};
        info.fName = nameText;
        (void)BREKMailUtil_InlineInfo(mail, index, &info);
        nameText = info.fName;
    }
    // A length outside the buffer gives an empty name rather than a read past the end.
    name.assign(nameBuffer,
                size_t(nameText.fLength >= 0 && nameText.fLength < int32_t(sizeof nameBuffer) ? nameText.fLength : 0));
    if (!HeaderValue(mail, which, index, "Content-ID", id))
        id.clear();
    // "<pic1@card>" becomes "pic1@card", the form in which a "cid:" URL names the part.
    if (!id.empty() && id.front() == '<')
        id.erase(0, 1);
    if (!id.empty() && id.back() == '>')
        id.pop_back();
}

bool CopyPart(TBREKParsedMail* mail, int32_t which, int32_t index, TAttachment* out)
{
    int32_t size = 0, kind = 0;
    // The first call asks for size and kind only; the data follows once a block of that size
    // exists.
    if (PartData(mail, which, index, nullptr, &size, &kind) != 0 || size < 0)
        return false;
    std::string name, id;
    PartNames(mail, which, index, name, id);
    char* data = Copy(nullptr, size);
    // An empty part needs no second call and keeps its one-byte block. A failed read drops the
    // block, so that the test below treats it like missing memory.
    if (data && size > 0 && PartData(mail, which, index, data, &size, &kind) != 0) {
        Free(data);
        data = nullptr;
    }
    *out = TAttachment{data, size, Copy(name.data(), int32_t(name.size())), kind, Copy(id.data(), int32_t(id.size()))};
    // All three blocks must exist. On failure whatever was made is freed and `out` is left empty,
    // so the caller has nothing to release.
    if (!out->fData || !out->fName || !out->fContentId) {
        FreeAttachment(out);
        return false;
    }
    return true;
}

bool NamedAlready(const TAttachmentList& list, const char* name)
{
    // The comparison is exact, case included. Parts without a name all carry the empty name and so
    // match each other.
    for (int32_t i = 0; i < list.fCount; ++i)
        if (std::strcmp(list.fItems[i].fName, name) == 0)
            return true;
    return false;
}

// ---- Loading ----------------------------------------------------------------------------------

bool ReadWhole(const char* path, std::string& out)
{
    // A nil or empty path counts as unreadable, and so does a file too long for the 32-bit lengths
    // used from here on.
    const std::optional<std::string> text = path && path[0] ? plat::ReadWholeFile(path) : std::nullopt;
    if (!text || text->size() > 0x7FFFFFFF)
        return false;
    out = *text;
    return true;
}

bool SetField(TClipaRecord* record, int32_t index, const char* text, int32_t length)
{
    return ClipaRecord_SetField(record, text, length, index) == 0;
}

// A snip's text fills its five lines: spaces after it up to 100 cells. The
// record keeps its text fields as base64.
bool PadSnipText(TClipaRecord* record)
{
    TClipaText text;
    const bool has = ClipaRecord_GetField(record, &text, kClipaField_Data2) == 0;
    std::string padded(has ? text.fText : "", has ? size_t(text.fLength) : 0);
    // Works on a copy, with an empty string standing in for a field that is absent.
    const int32_t cells = ClipaViewer_DisplayCells(padded.data(), int32_t(padded.size()));
    // Display cells are counted, not bytes, as a character may be wider than one cell. A text of
    // 60 cells gets 40 spaces; one of 100 or more stays as it is.
    if (cells < kClipa_SnipCells)
        padded.append(size_t(kClipa_SnipCells - cells), ' ');
    const int32_t plain = int32_t(padded.size());
    // Without an output buffer the encoder only reports the size needed; the second call writes.
    const int32_t size = tova_format_base64(nullptr, padded.data(), plain, nullptr, 0, nullptr);
    char* encoded = Copy(nullptr, size);
    if (!encoded)
        return false;
    const int32_t n = tova_format_base64(encoded, padded.data(), plain, nullptr, 0, nullptr);
    const bool set = SetField(record, kClipaField_Data2, encoded, n);
    Free(encoded);
    return set;
}

int32_t Render(CClipaViewer* viewer, TClipaRecord* record, bool both)
{
    const char* first = nullptr;
    const char* second = nullptr;
    int32_t firstLength = 0, secondLength = 0;
    // ClipaViewer_ImageProc is called back without a viewer argument and finds it here. It is
    // reset before the result is looked at, so no path out leaves it set.
    gRendering = viewer;
    const int32_t made =
        ClipaRecord_MakeHTML(record, &first, &firstLength, both ? &second : nullptr, both ? &secondLength : nullptr);
    gRendering = nullptr;
    if (made != 0)
        return made;
    // The viewer keeps copies of its own. For a card only page 0 is replaced, since page 1 already
    // holds the body text put there by ClipaViewer_ParseBody.
    SetPage(viewer, 0, Copy(first, firstLength), firstLength);
    if (both)
        SetPage(viewer, 1, Copy(second, secondLength), secondLength);
    // A copy that failed shows as a nil page, so memory is checked once for both pages.
    return viewer->fPages[0] && (!both || viewer->fPages[1]) ? 0 : kClipa_NoMemory;
}

bool AddFooterPage(CClipaViewer* viewer, bool first, bool second, const TClipaViewerSink& sink)
{
    static constexpr char kEmptyPage[] = "<html><head><title></title></head><body><hr></body></html>";
    // Places without content are filled too: an empty page stands in for a missing first page and
    // an empty text for a missing second one.
    if (!first && !sink.fText(sink.fTarget, 0, TOVA_MIMEID_TEXT_HTML, kEmptyPage, int32_t(sizeof kEmptyPage - 1)))
        return false;
    if (!second && !sink.fText(sink.fTarget, 2, TOVA_MIMEID_TEXT_PLAIN, "", 0))
        return false;
    if (!viewer->fSnip)
        return true;
    std::string footer = "<html><head><title></title></head><body background=\"";
    footer += std::string(kImageScheme) + "snip_footer.bmp\">";
    footer += "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">";
    // The button is offered only for an http address. Its form carries just the private scheme;
    // ClipaViewer_HandleRequest recognizes that and takes the real address from the record.
    if (ClipaViewer_OffersDetails(viewer->fFooterURL)) {
        TKernelText label{};
        GetGlueText(kClipaText_Details, &label);
        footer += std::string("<form method=\"GET\" action=\"") + kDetailsScheme +
                  "\"><input type=\"submit\" value=\"" + KernelText_Get(&label) + "\"></form>";
        KernelText_Free(&label);
    }
    footer += "</td></tr></table></body></html>";
    return sink.fText(sink.fTarget, 1, TOVA_MIMEID_TEXT_HTML, footer.data(), int32_t(footer.size())) != 0;
}

// Hands the loaded card's pages and pictures over.
bool Register(CClipaViewer* viewer, const TClipaRecord* record, const TClipaViewerSink& sink)
{
    const bool first = viewer->fPageLengths[0] > 0;
    if (first && !sink.fText(sink.fTarget, 0, TOVA_MIMEID_TEXT_HTML, viewer->fPages[0], viewer->fPageLengths[0]))
        return false;
    // The card's own icon wins over the table. The placeholder arrives this way as well, because
    // ClipaViewer_ImageProc stores it as the viewer's icon during rendering.
    if (viewer->fIcon.fData) {
        const int32_t mime = MIMEInfo_GuessIDByData(static_cast<const char*>(viewer->fIcon.fData), viewer->fIcon.fSize);
        // The name must be the one ClipaViewer_ImageProc wrote into the HTML, or the page would
        // not find its icon. Bytes of no recognized type are handed over as type 14.
        if (!AddPicture(sink, 0, kOwnIcon, mime > 0 ? mime : 14, viewer->fIcon.fData, viewer->fIcon.fSize))
            return false;
    } else if (TableIcon(viewer, record) >= 0) {
        // A snip shows its icon on two pages, so it is registered for kind 0 and again for kind 2.
        if (!RegisterCatIcon(viewer, record, 0, sink) || (viewer->fSnip && !RegisterCatIcon(viewer, record, 2, sink)))
            return false;
    }
    if (!RegisterBackgrounds(viewer, record, sink))
        return false;
    const bool second = viewer->fPages[1] != nullptr;
    if (second) {
        // A page of 150000 bytes is handed over as its first 102400; the stored page keeps its
        // full length.
        const int32_t length = viewer->fPageLengths[1] > kSecondPageLimit ? kSecondPageLimit : viewer->fPageLengths[1];
        if (!sink.fText(sink.fTarget, 2, TOVA_MIMEID_TEXT_HTML, viewer->fPages[1], length))
            return false;
    }
    for (int32_t i = 0; i < viewer->fAttachments.fCount; ++i) {
        const TAttachment& part = viewer->fAttachments.fItems[i];
        // The body's HTML refers to its parts by content id, so a part with the id "pic1" is
        // registered as "cid:pic1".
        const std::string url = std::string("cid:") + part.fContentId;
        const int32_t mime = part.fPartKind == kPartKind_Animation ? TOVA_MIMEID_FLASH : PictureType(part.fName);
        if (sink.fData(sink.fTarget, 2, url.data(), int32_t(url.size()), mime, part.fData, part.fSize, -1, -1) < 0)
            return false;
    }
    return AddFooterPage(viewer, first, second, sink);
}

// ---- The viewer window ------------------------------------------------------------------------

bool WindowListed(CBrowserGlue* glue, const CGlueWindow* window)
{
    return window && CBrowserGlue_ListIndexOf(glue, window) >= 0;
}

void CloseGlueWindow(CBrowserGlue* glue, CGlueWindow** window)
{
    // The host may have closed the window already. It is then off the list and is not closed a
    // second time; the pointer is cleared in either case.
    if (*window && WindowListed(glue, *window))
        CBrowserGlue_CloseWindow(glue, *window);
    *window = nullptr;
}

bool CreateViewerWindow(CClipaViewer* viewer, CGlueWindow* previous)
{
    CBrowserGlue* glue = GetBrowserGlue();
    if (!TNuvoViewer_Initialize(viewer->fViewer, glue->fBrowser))
        return false;
    TNuvoViewer_SetOptionA(viewer->fViewer, 0);
    TBrowserWindow* core = nullptr;
    CGlueWindow* window = CBrowserGlue_CreateListedWindow(glue, true, &core);
    if (!window) {
        // The viewer was initialized before the window was asked for, so that step is undone when
        // there is no window.
        TNuvoViewer_Finalize(viewer->fViewer);
        return false;
    }
    window->fPaneKind = 1;
    (void)TBrowser_WindowClear(glue->fBrowser, core);
    // Noted before the new window is activated, since the active window would then be the viewer's
    // own and there would be no way back.
    viewer->fPrevious = previous ? previous : glue->fActiveWindow;
    viewer->fWindow = window;
    (void)CBrowserGlue_ActivateWindow(glue, window);
    TBrowser_WindowSetProgressiveDisplayMode(glue->fBrowser, core, 0);
    TNuvoViewer_Reset(viewer->fViewer);
    viewer->fViewer->fItems.fWindow = core;
    return true;
}

void CloseWindows(CClipaViewer* viewer, bool back)
{
    // The window's page reads the viewer's content: the windows go first.
    CBrowserGlue* glue = GetBrowserGlue();
    CloseGlueWindow(glue, &viewer->fDetails);
    CloseGlueWindow(glue, &viewer->fWindow);
    // A set browser marks a viewer that has been initialized; without it there is nothing to reset
    // or finalize.
    if (viewer->fViewer && viewer->fViewer->fItems.fBrowser) {
        TNuvoViewer_Reset(viewer->fViewer);
        TNuvoViewer_Finalize(viewer->fViewer);
    }
    // The earlier window may have been closed in the meantime, so it is activated only while it is
    // still listed.
    if (back && WindowListed(glue, viewer->fPrevious))
        (void)CBrowserGlue_ActivateWindow(glue, viewer->fPrevious);
    viewer->fPrevious = nullptr;
}

void CloseCard(CClipaViewer* viewer, bool back)
{
    viewer->fShown = 0;
    // The windows go first, then the card's data and record, because the shown page still reads
    // them.
    CloseWindows(viewer, back);
    ClipaViewer_ClearCardData(viewer);
    ClipaRecord_Delete(viewer->fRecord);
    viewer->fRecord = nullptr;
    viewer->fHoldsCard = 0;
    ClipaViewer_CloseView(viewer);
    // The stored names are emptied as well, so whoever wants to open the card again must copy them
    // before closing.
    viewer->fCardPath[0] = 0;
    viewer->fLocation[0] = 0;
    viewer->fShown = 0;
}

CGlueWindow* OpenInBrowser(const char* path, const char* url)
{
    // The host's browser window opens the pair again, as a download does.
    if (!path || !path[0])
        return nullptr;
    // A result of 1 means the content was opened. The window is then read from the glue's own
    // viewer, which is where the card ends up.
    return HostSettings_ShowDownloadedContent(GetBrowserGlue(), url, path, kBrekMIME_SnippetCard, nullptr) == 1
               ? GetBrowserGlue()->fClipaViewer.fWindow
               : nullptr;
}

}  // namespace

// ---- Operations -------------------------------------------------------------------------------

bool ClipaViewer_OffersDetails(const char* url)
{
    return url && strncasecmp(url, "http://", 7) == 0;
}

int32_t ClipaCardMail_Check(TBREKParsedMail* mail)
{
    std::string value;
    // Parameters are cut off before the comparison, so "1.0; x=y" still passes as version 1.0.
    if (!HeaderValue(mail, 0, 0, "MIME-Version", value) || value != "1.0")
        return -1;
    if (!HeaderValue(mail, 0, 0, "Content-Type", value) ||
        !OneOf(value, {"multipart/mixed", "multipart/related", "multipart/alternative"}))
        return -1;
    // The body part must be plain or HTML text in one of two encodings. Both headers have to be
    // present, as an absent one fails too.
    if (!HeaderValue(mail, 1, 0, "Content-Type", value) || !OneOf(value, {"text/plain", "text/html"}) ||
        !HeaderValue(mail, 1, 0, "Content-Transfer-Encoding", value) || !OneOf(value, {"8bit", "base64"}))
        return -1;
    for (int32_t which : {kList_Attachments, kList_Items}) {
        for (int32_t i = 0; i < PartCount(mail, which); ++i) {
            int32_t size = 0, kind = -1;
            // Kinds 2 to 6 and 10 to 17 are accepted; 7, 8 and 9, like the -1 set beforehand, are
            // refused.
            if (PartData(mail, which, i, nullptr, &size, &kind) != 0 ||
                !((kind >= 2 && kind <= 6) || (kind >= 10 && kind <= 17)))
                return -1;
            if (!HeaderValue(mail, which, i, "Content-Transfer-Encoding", value) || !OneOf(value, {"8bit", "base64"}))
                return -1;
            // A part is registered under its content id, so one without it could not be reached
            // from the page.
            if (!HeaderValue(mail, which, i, "Content-ID", value) || value.empty())
                return -1;
        }
    }
    return 0;
}

int32_t ClipaViewer_ParseBody(CClipaViewer* viewer, const char* body, int32_t length)
{
    // The text pointers read below belong to this parsed body, which ends with the function; that
    // is why the page and the parts are copied.
    TCardBody card;
    if (card.Parse(body, length) != 0 || ClipaCardMail_Check(&card.fParsed) != 0)
        return 0;
    int32_t kind = 0, textLength = 0, trailerLength = 0;
    const char* text = nullptr;
    const char* trailer = nullptr;
    if (BREKMailUtil_GetBodyText(&card.fParsed, &kind, &text, &textLength, &trailer, &trailerLength) != 0)
        return 0;
    SetPage(viewer, 1, Copy(text, textLength), textLength);
    if (!viewer->fPages[1])
        return 0;
    for (int32_t which : {kList_Attachments, kList_Items}) {
        for (int32_t i = 0; i < PartCount(&card.fParsed, which); ++i) {
            TAttachment part{};
            // A failure here leaves the parts taken so far in the viewer. They are released by
            // ClipaViewer_ClearCardData, which closing the card calls.
            if (!CopyPart(&card.fParsed, which, i, &part))
                return 0;
            // The first inline icon becomes the card's icon. It gets a second copy because the
            // part itself may also join the attachment list, and the two are freed separately.
            if (which == kList_Items && part.fPartKind == kPartKind_Icon && !viewer->fIcon.fData) {
                TAttachment icon{};
                if (!CopyPart(&card.fParsed, which, i, &icon)) {
                    FreeAttachment(&part);
                    return 0;
                }
                viewer->fIcon = icon;
            }
            // The first part of a name is kept. Attachments are walked before inline items, so an
            // attachment wins over an inline item of the same name.
            if (NamedAlready(viewer->fAttachments, part.fName)) {
                FreeAttachment(&part);
                continue;
            }
            // Once added, the blocks are freed through the list; only a failed addition leaves
            // them to be freed here.
            if (!TAttachmentList_Add(&viewer->fAttachments, &part)) {
                FreeAttachment(&part);
                return 0;
            }
        }
    }
    return 1;
}

int32_t ClipaViewer_ImageProc(const TClipaRecord* record, TClipaImageResult* result)
{
    if (!record || !result)
        return TOVA_E_INVAL;
    *result = TClipaImageResult{};
    // During rendering the viewer set by Render is used; a call at another time falls back to the
    // glue's viewer.
    CClipaViewer* viewer = gRendering ? gRendering : &GetBrowserGlue()->fClipaViewer;
    result->fOwnerWord = viewer->fOwnerWord;
    bool ok = true;
    if (!viewer->fIcon.fData) {
        const int32_t index = TableIcon(viewer, record);
        const char* name = nullptr;
        if (index >= 0 && ClipaImageTable_GetName(&viewer->fIconTable, index, &name)) {
            ok = (result->fIconSource = ImageURL(name)) != nullptr;
        } else {
            // With neither an icon of its own nor one in the table, the card takes the placeholder
            // as its icon, so that Register later finds bytes for the URL given out here.
            uint8_t placeholder[kClipaPlaceholder_Size];
            ClipaPlaceholder_Get(placeholder);
            viewer->fIcon = TAttachment{Copy(placeholder, kClipaPlaceholder_Size), kClipaPlaceholder_Size, Copy("", 0),
                                        kPartKind_Icon, Copy("", 0)};
            ok = viewer->fIcon.fData && viewer->fIcon.fName && viewer->fIcon.fContentId &&
                 (result->fIconSource = ImageURL(kOwnIcon)) != nullptr;
        }
    } else if (ClipaImage_IsDecodable(viewer->fIcon.fData, viewer->fIcon.fSize)) {
        ok = (result->fIconSource = ImageURL(kOwnIcon)) != nullptr;
    }
    const bool card = ClipaRecord_GetType(record) == kClipaType_Card;
    // The file names match those in RegisterBackgrounds. A card needs one background, a snip a
    // second one for its body.
    ok = ok && (result->fFirstImage = ImageURL(card ? "card_body.bmp" : "snip_header.bmp")) != nullptr;
    if (ok && !card)
        ok = (result->fSecondImage = ImageURL("snip_body.bmp")) != nullptr;
    if (!ok) {
        // The result is all or nothing: URLs made before the failure are freed and the pointers
        // cleared, with the owner word set again afterwards.
        for (char* url : {result->fIconSource, result->fFirstImage, result->fSecondImage})
            ClipaHost_Procs()->fFree(url);
        *result = TClipaImageResult{};
        result->fOwnerWord = viewer->fOwnerWord;
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void ClipaViewer_ClearCardData(CClipaViewer* viewer)
{
    // The blocks are freed before the list is emptied, since the list is the way to reach them.
    for (int32_t i = 0; i < viewer->fAttachments.fCount; ++i)
        FreeAttachment(&viewer->fAttachments.fItems[i]);
    TAttachmentList_RemoveAll(&viewer->fAttachments);
    FreeAttachment(&viewer->fIcon);
    SetPage(viewer, 0, nullptr, 0);
    SetPage(viewer, 1, nullptr, 0);
    viewer->fFooterURL[0] = 0;
}

int32_t ClipaViewer_LoadFile(CClipaViewer* viewer, TClipaRecord* record, const char* path,
                             const TClipaViewerSink* given)
{
    // Returns 1 for a loaded card, 0 for one that is refused and kClipa_NoMemory when storing or
    // registering fails. Without a given sink, the viewer's own window content receives the pages.
    const TClipaViewerSink sink = given ? *given : TClipaViewerSink{viewer->fViewer, NuvoText, NuvoData};
    std::string text;
    if (!record || !ReadWhole(path, text))
        return 0;
    ClipaRecord_Clear(record);
    const int32_t parsed = ClipaRecord_Parse(record, text.data(), int32_t(text.size()));
    if (parsed == kClipa_NoMemory)
        return kClipa_NoMemory;
    if (parsed != 0) {
        // The record did not parse, so the raw text is sniffed for the type to choose the message.
        // A card that was asked for by the details button gets a different text from one opened
        // directly.
        const int32_t type = ClipaText_SniffType(text.data(), int32_t(text.size()));
        const int32_t message = parsed == kClipa_VersionMajor ? kClipaText_CannotSave
                                : type == kClipaType_Card
                                    ? (viewer->fDetailsRequested ? kClipaText_DataError : kClipaText_CardError)
                                    : kClipaText_CannotDownload;
        (void)Show(message, kBox_Refused);
        return 0;
    }
    // The data of the card before is dropped only once the new file has parsed; a file refused
    // above leaves it untouched.
    ClipaViewer_ClearCardData(viewer);
    // The card is dated when it is shown.
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024, 9:07 has 124 and 2 there and gives
    // "24/03/05 09:07".
    std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    TClipaText field;
    if (ClipaRecord_SetDateText(record, date, int32_t(std::strlen(date))) != 0)
        return kClipa_NoMemory;
    // An absent field is stored as an empty one, so that it exists when the HTML is made.
    if ((ClipaRecord_GetField(record, &field, kClipaField_Data1) != 0 || field.fLength == 0) &&
        !SetField(record, kClipaField_Data1, "", 0))
        return kClipa_NoMemory;
    viewer->fSnip = ClipaRecord_GetType(record) == kClipaType_Snip ? 1 : 0;
    if (viewer->fSnip) {
        // Must come before rendering, as the spaces have to be in the record when its HTML is
        // made.
        if (!PadSnipText(record))
            return kClipa_NoMemory;
        // This copy may be cut to the buffer and merely decides whether the button is offered; the
        // request itself reads the full field from the record.
        if (ClipaRecord_GetField(record, &field, kClipaField_URL) == 0)
            std::snprintf(viewer->fFooterURL, sizeof viewer->fFooterURL, "%s", field.fText);
        if (Render(viewer, record, true) != 0) {
            (void)Show(kClipaText_CannotDownload, kBox_Refused);
            return 0;
        }
        // The option belongs to the viewer's own window, so it is left alone when the pages go to
        // another sink.
        if (sink.fTarget == viewer->fViewer)
            TNuvoViewer_SetOptionB(viewer->fViewer, 1);
    } else {
        const bool body = ClipaRecord_GetField(record, &field, kClipaField_Body) == 0;
        std::string copy(body ? field.fText : "", body ? size_t(field.fLength) : 0);
        // The body is parsed before rendering because the parsing finds the card's icon, which
        // ClipaViewer_ImageProc looks for while the HTML is made.
        if (!ClipaViewer_ParseBody(viewer, copy.data(), int32_t(copy.size())) || Render(viewer, record, false) != 0) {
            (void)Show(viewer->fDetailsRequested ? kClipaText_DataError : kClipaText_CardError, kBox_Refused);
            return 0;
        }
        if (sink.fTarget == viewer->fViewer)
            TNuvoViewer_SetOptionB(viewer->fViewer, 2);
    }
    // Any refusal during registration is reported as kClipa_NoMemory, whatever its cause.
    return Register(viewer, record, sink) ? 1 : kClipa_NoMemory;
}

int32_t ClipaViewer_Init(CClipaViewer* viewer)
{
    // A card module with another interface version is refused before anything is set up.
    if (Clipa_GetInterfaceVersion() != kClipa_InterfaceVersion)
        return 0;
    viewer->fProcs = ClipaHost_Procs();
    (void)ClipaProcs_SetImageProc(viewer->fProcs, ClipaViewer_ImageProc);
    viewer->fOwnerWord = 1;
    TAttachmentList_Initialize(&viewer->fAttachments);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        viewer->fViewer = static_cast<TNuvoViewer*>(tova_std_memory_zeroalloc(int32_t(sizeof(TNuvoViewer))));
    }
    // Building the table first clears it and frees its block, so the viewer has to be zero-filled
    // before the first call.
    return viewer->fViewer && ClipaImageTable_Build(&viewer->fIconTable) ? 1 : 0;
}

void ClipaViewer_Teardown(CClipaViewer* viewer)
{
    // Each piece is tested before its release, so a viewer that was only partly set up can be torn
    // down. The windows are not closed here and must be gone already.
    ClipaImageTable_Clear(&viewer->fIconTable);
    if (viewer->fViewer && viewer->fViewer->fItems.fBrowser)
        TNuvoViewer_Finalize(viewer->fViewer);
    Free(viewer->fViewer);
    viewer->fViewer = nullptr;
    // The procedures are shared by the host's records and outlive this viewer, so the callback is
    // taken out of them.
    if (viewer->fProcs)
        (void)ClipaProcs_SetImageProc(viewer->fProcs, nullptr);
    viewer->fProcs = nullptr;
    ClipaViewer_ClearCardData(viewer);
    ClipaViewer_SetCardButton(viewer, nullptr);
}

namespace {

constexpr int32_t kPref_ImageDisables = 70;

void SetImageDisables(TBrowser* browser, int32_t value)
{
    TBrowserPrefSet prefs;
    TBrowserPrefSet_Initialize(&prefs, 0);
    // The preference is applied only if the value could be stored; the set is finalized in both
    // cases.
    if (TBrowserPrefSet_SetInteger(&prefs, kPref_ImageDisables, value))
        TBrowser_SetPref(browser, &prefs);
    TBrowserPrefSet_Finalize(&prefs);
}

}  // namespace

CGlueWindow* ClipaViewer_Open(CClipaViewer* viewer, const char* path, const char* url, CGlueWindow* previous,
                              const char* windowArgument)
{
    (void)windowArgument;
    CBrowserGlue* glue = GetBrowserGlue();
    if (!viewer->fViewer || !glue->fBrowser)
        return nullptr;
    if (viewer->fShown) {
        // The window to return to may be the very one about to be closed. The window noted when
        // that card was opened takes its place.
        if (previous && previous == viewer->fWindow)
            previous = viewer->fPrevious;
        // Closing empties fCardPath and fLocation, so `path` and `url` must not point into them;
        // ClipaViewer_Reopen passes copies for this reason.
        ClipaViewer_Close(viewer);
    }
    // The viewer's window is made with pictures off; a window takes the
    // setting when it is made, so the user's own comes back at once for the
    // windows made after it.
    const int32_t images = TBrowser_PrefInteger(glue->fBrowser, kPref_ImageDisables);
    SetImageDisables(glue->fBrowser, 7);
    ClipaViewer_ClearCardData(viewer);
    const bool made = CreateViewerWindow(viewer, previous);
    // Restored before the result is tested, so a failed window does not leave the user's pictures
    // switched off.
    SetImageDisables(glue->fBrowser, images);
    if (!made) {
        ClipaViewer_CloseView(viewer);
        return nullptr;
    }
    TClipaRecord* record = ClipaHost_NewRecord();
    if (!record) {
        ClipaViewer_Close(viewer);
        return nullptr;
    }
    // From here the viewer owns the record, so the failure paths below free it by closing the
    // card.
    ClipaRecord_Delete(viewer->fRecord);
    viewer->fRecord = record;
    const int32_t loaded = ClipaViewer_LoadFile(viewer, record, path, nullptr);
    // Cleared only after loading, because ClipaViewer_LoadFile reads it to choose its error
    // message. It holds for one opening and does not carry over to the next card.
    viewer->fDetailsRequested = 0;
    if (loaded != 1) {
        ClipaViewer_Close(viewer);
        return nullptr;
    }
    CBrowserWnd_NotifyCurrentURL(url ? url : "");
    CBrowserWnd_NotifyWindowURL(CGlueWindow_Id(viewer->fWindow), "", path);
    TViewerContent* content = viewer->fViewer->fItems.fContent;
    if (TURLString root = FixedString_NewSS(kRootURL, int32_t(sizeof kRootURL - 1))) {
        (void)TViewerContent_SetRootDocURL(content, root);
        (void)TFixedString_Delete(root);
    }
    // Stored for ClipaViewer_Reload and ClipaViewer_StoredNames; a longer path or URL is cut to
    // the buffer.
    std::snprintf(viewer->fCardPath, sizeof viewer->fCardPath, "%s", path);
    std::snprintf(viewer->fLocation, sizeof viewer->fLocation, "%s", url ? url : "");
    if (!TNuvoViewer_Show(viewer->fViewer)) {
        ClipaViewer_Close(viewer);
        return nullptr;
    }
    viewer->fHoldsCard = 1;
    // Set last, when nothing can fail any more, so a half-opened card does not count as shown.
    viewer->fShown = 1;
    return viewer->fWindow;
}

void ClipaViewer_Close(CClipaViewer* viewer)
{
    // Activates the window that was in front before the card, if it is still listed.
    CloseCard(viewer, true);
}

void ClipaViewer_CloseAndDiscard(CClipaViewer* viewer)
{
    // Does the same clearing as ClipaViewer_Close but leaves the choice of the active window to
    // the caller.
    CloseCard(viewer, false);
}

CGlueWindow* ClipaViewer_Reload(CClipaViewer* viewer, const char* windowArgument)
{
    (void)windowArgument;
    if (!viewer->fShown)
        return nullptr;
    // Copied into the reopen pair because opening the card again closes the present one, which
    // empties the stored names.
    std::snprintf(viewer->fReopenPath, sizeof viewer->fReopenPath, "%s", viewer->fCardPath);
    std::snprintf(viewer->fReopenURL, sizeof viewer->fReopenURL, "%s", viewer->fLocation);
    return ClipaViewer_Reopen(viewer);
}

CGlueWindow* ClipaViewer_Reopen(CClipaViewer* viewer)
{
    // The pair may be overwritten while the card opens.
    const std::string path = viewer->fReopenPath;
    const std::string url = viewer->fReopenURL;
    return OpenInBrowser(path.c_str(), url.c_str());
}

void ClipaViewer_StoredNames(const CClipaViewer* viewer, const char** path, const char** url)
{
    // Either pointer may be nil. The texts lie in the viewer and become empty when the card is
    // closed, so a caller that closes it must copy them first.
    if (path)
        *path = viewer->fCardPath;
    if (url)
        *url = viewer->fLocation;
}

int32_t ClipaViewer_RequestDetails(TBrowser* browser, TBrowserWindow* window, const char* url)
{
    if (!browser || !window || !url || !url[0])
        return 0;
    TURLString absolute = tova_handle_nil;
    int32_t charset = 0;
    if (WWWUtil_MakeURL(&absolute, url, int32_t(std::strlen(url)), TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS,
                        tova_handle_nil, &browser->fURLSchemeInfo, &charset) != TOVA_E_OK ||
        !absolute)
        return 0;
    // The request names the snippet-card type as text, so that what is asked for is another card.
    const char* type = MIMEInfo_IDToCS(&browser->fMIMEInfo, kBrekMIME_SnippetCard);
    TViewerRequest request;
    TViewerRequest_Initialize(&request);
    request.fURL = absolute;
    request.fMethod = TOVA_CONTENT_METHOD_GET;
    request.fTexts[0] = Copy(type, int32_t(std::strlen(type)));
    const int32_t opened = request.fTexts[0] ? TViewerRequest_Open(browser, window, &request) : 0;
    TViewerRequest_Delete(&request);
    return opened;
}

int32_t ClipaViewer_HandleRequest(CClipaViewer* viewer, const char* url)
{
    if (!viewer->fWindow || !url)
        return 0;
    CBrowserGlue* glue = GetBrowserGlue();
    // Any new request closes an earlier details window, even one that is not recognized below.
    CloseGlueWindow(glue, &viewer->fDetails);
    const size_t length = std::strlen(url);
    if (strncasecmp(url, kDetailsScheme, sizeof kDetailsScheme - 1) == 0) {
        // Answering No still returns 1: the link has been dealt with and must not be loaded as a
        // page.
        if (Show(kClipaText_Connect, kBox_Question) == kIDNO)
            return 1;
        viewer->fDetails = CBrowserGlue_CreateListedWindow(glue, false, nullptr);
        // It comes up above the card, as the viewer's own window does.
        if (viewer->fDetails)
            (void)CBrowserGlue_ActivateWindow(glue, viewer->fDetails);
        TClipaText field;
        if (viewer->fDetails && viewer->fRecord &&
            ClipaRecord_GetField(viewer->fRecord, &field, kClipaField_URL) == 0 && field.fLength > 0) {
            // Set before the request goes out, so that a faulty card coming back is reported as a
            // data error.
            viewer->fDetailsRequested = 1;
            (void)ClipaViewer_RequestDetails(glue->fBrowser, viewer->fDetails->fCoreWindow, field.fText);
        }
        return 1;
    }
    constexpr size_t kRefused = sizeof kRefusedScheme - 1;
    if (length >= kRefused && strncasecmp(url + length - kRefused, kRefusedScheme, kRefused) == 0) {
        (void)Show(kClipaText_DownloadFailed, kBox_Notice);
        return 1;
    }
    return 0;
}

int32_t ClipaViewer_FragmentJump(CClipaViewer* viewer, const char* url)
{
    if (!viewer->fWindow || !viewer->fWindow->fCoreWindow || !url)
        return 0;
    TURLString made = FixedString_NewSS(url, int32_t(std::strlen(url)));
    if (!made)
        return 0;
    // The fragment is escaped in the character set of the card's own URL.
    const TContent* shown = viewer->fWindow->fCoreWindow->fRootPane.fPageContent;
    // With no content shown yet, Shift_JIS is assumed.
    const int32_t charset = shown ? TContent_URLCharSet(shown) : int32_t(TOVA_CHARSET_SHIFT_JIS);
    const tova_bool jumped = TViewerWindow_DoI18NFragmentJump(viewer->fWindow->fCoreWindow, made, charset);
    (void)TFixedString_Delete(made);
    return jumped ? 1 : 0;
}

int32_t ClipaViewer_TakeLocation(CClipaViewer* viewer, const TBrowserCommand* command, TViewerRequest* out)
{
    TViewerRequest_Initialize(out);
    const CGlueWindow* shown = viewer->fWindow;
    // A command for another window is left alone: the result is 0 and `out` holds an empty
    // request.
    if (!shown || !shown->fCoreWindow || !command || command->fWindow != shown->fCoreWindow)
        return 0;
    TViewerRequest_FromCommand(out, command);
    if (!out->fURL)
        return 0;
    const TURLStringText url(out->fURL);
    const std::string text(url.Text(), size_t(url.Length()));
    // The private schemes are tried before the fragment jump, so a details link does not reach the
    // page as an address.
    if (ClipaViewer_HandleRequest(viewer, text.c_str()) || ClipaViewer_FragmentJump(viewer, text.c_str())) {
        // The request was used up here; it is deleted and made empty again, so the caller can
        // delete it once more without freeing anything twice.
        TViewerRequest_Delete(out);
        TViewerRequest_Initialize(out);
        return 1;
    }
    // A pane's own deferred load names no method (0): it is a plain fetch.
    if (out->fMethod != TOVA_CONTENT_METHOD_POST)
        out->fMethod = TOVA_CONTENT_METHOD_GET;
    return 0;
}

int32_t ClipaViewer_LeaveFor(CClipaViewer* viewer, TViewerRequest* request)
{
    if (!viewer->fWindow || !request || !request->fURL)
        return 0;
    CBrowserGlue* glue = GetBrowserGlue();
    // Closing brings the earlier window back to the front, so the active window is read only
    // afterwards. Read before, it could be the window being closed.
    ClipaViewer_Close(viewer);
    CGlueWindow* back = glue->fActiveWindow;
    if (!back || !back->fCoreWindow)
        return 0;
    return TViewerRequest_Open(glue->fBrowser, back->fCoreWindow, request);
}

CGlueWindow* ClipaViewer_DetailsWindow(const CClipaViewer* viewer)
{
    return viewer->fDetails;
}

CGlueWindow* ClipaViewer_Window(const CClipaViewer* viewer)
{
    return viewer->fWindow;
}

int32_t ClipaViewer_GetField(const CClipaViewer* viewer, TAbiVariant* out, int32_t index)
{
    TClipaText field;
    // The result is 0 with the text in `out`, or kField_Absent without an open record or without
    // that field; `out` is then left unchanged.
    if (!viewer->fRecord || ClipaRecord_GetField(viewer->fRecord, &field, index) != 0)
        return kField_Absent;
    // The field's bytes are in the system code page, as the host's texts are.
    KernelVariant_SetText(out, field.fText);
    return 0;
}
