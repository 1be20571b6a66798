// Operator extensions: the HTML-mail box's current mail and the mail viewer.
#include "package/brek/brek_mailbox.h"

#include "application/win32/sk3atx/content/sk3atx_MailRender.h"
#include "application/win32/sk3atx/services/sk3atx_MailTemplate.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "generation.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "package/brek/package/tova_nxmailviewer.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "platform/sys/files.h"
#include "tova/libtova/tank/tova_memory.h"
#include "platform/sys/path.h"

#include <cstdio>
#include <cstring>
#include <string>


bool HTMLMailBox_FolderPath(const char* name, char* out, int32_t size)
{
    const std::string documents = plat::SpecialFolderPath(plat::SpecialFolder::Documents);
    const int written = name && name[0]
                            ? std::snprintf(out, static_cast<size_t>(size), "%s/%s/%s", documents.c_str(),
                                            kMailBox_FolderName, name)
                            : std::snprintf(out, static_cast<size_t>(size), "%s/%s", documents.c_str(),
                                            kMailBox_FolderName);
    return written > 0 && written < size;
}

namespace {

// The kernel set of a charset parameter's value, -1 for an empty one or a
// name the kernel does not know.
int32_t CharSetByName(const char* name, int32_t length)
{
    tova_ss_trim(&name, &length);
    tova_ss_trim_quotes(&name, &length);
    const TCharSetInfo* info = length > 0 ? CharSetInfo_FindByName(name, length) : nullptr;
    return info ? TCharSetInfo_ID(info) : -1;
}

// The saved mail read and written into its folder: the index file, the
// body and the parts, every name inside the folder. A mail that cannot be
// read leaves the folder without index, so that nothing older is shown.
// The body's charset is not a line of the index (its format is fixed): the
// box keeps it for the viewer.
void UnpackMail(CHTMLMailBox* box, const char* file, const char* folderName)
{
    char folder[2048];
    char info[2048];
    if (!HTMLMailBox_FolderPath(folderName, folder, sizeof folder) ||
        std::snprintf(info, sizeof info, "%s/MailInfo.txt", folder) >= static_cast<int>(sizeof info))
        return;
    (void)plat::FileDelete(info);
    const plat::FileHandle in =
        plat::FileOpen(file, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (in == plat::kNoFile)
        return;
    const int64_t size = plat::FileSize(in);
    char* data = nullptr;
    if (size > 0 && size < 0x7FFFFFFF) {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        data = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size)));
    }
    const bool read = data && plat::FileRead(in, data, static_cast<size_t>(size)) == size;
    (void)plat::FileClose(in);
    GildnoteTemplate mail{};
    if (read && GildnoteTemplate_ParseMail(&mail, data, static_cast<int32_t>(size))) {
        char mailFolder[2048];
        if (HTMLMailBox_FolderPath(nullptr, mailFolder, sizeof mailFolder))
            (void)plat::CreateFolder(mailFolder);
        (void)GildnoteTemplate_WriteFolder(&mail, folder, mail.fBodyIsHTML ? "body.html" : "body.txt");
        std::snprintf(box->fBodyCharSet, sizeof box->fBodyCharSet, "%s", mail.fBodyCharSet);
    }
    GildnoteTemplate_FreeParts(&mail);
    if (data)
        tova_std_memory_free(data);
}

int32_t MailText(void* target, int32_t kind, int32_t mime, const char* text, int32_t length)
{
    return TNxMailViewer_SetText(static_cast<TNxMailViewer*>(target), kind, mime, text, length);
}

int32_t MailCharSet(void* target, int32_t kind, int32_t charset)
{
    return TNxMailViewer_SetTextCharSet(static_cast<TNxMailViewer*>(target), kind, charset);
}

// An animation keeps the size it is shown at beside its item.
int32_t MailData(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime, const void* data,
                 int32_t length, int32_t width, int32_t height)
{
    auto* viewer = static_cast<TNxMailViewer*>(target);
    // The older handsets' viewer keeps no animation sizes: every part is data.
    if (Kernel_Generation().fMailPartsAsData)
        return TNxMailViewer_OpenPart(viewer, 2, url, urlLength, mime, data, length, tova_false);
    if (mime == TOVA_MIMEID_FLASH)
        return TNxMailViewer_AddAnimation(viewer, url, urlLength, mime, data, length, width, height);
    return TNxMailViewer_OpenPart(viewer, kind, url, urlLength, mime, data, length, tova_false);
}

void CloseViewer(CHTMLMailBox* box)
{
    // The window's page reads the viewer's content: the window goes first.
    CBrowserGlue* glue = GetBrowserGlue();
    if (box->fWindow && CBrowserGlue_ListIndexOf(glue, box->fWindow) >= 0)
        CBrowserGlue_CloseWindow(glue, box->fWindow);
    box->fWindow = nullptr;
    if (box->fViewer) {
        if (box->fViewer->fItems.fBrowser) {
            TNxMailViewer_Reset(box->fViewer);
            TNxMailViewer_Finalize(box->fViewer);
        }
        tova_std_memory_free(box->fViewer);
        box->fViewer = nullptr;
    }
}

// The current mail in a viewer window of its own (or, when `received` is
// given, that mail of the mail agent); false when it cannot be shown (the box
// then shows it no more).
bool OpenViewer(CHTMLMailBox* box, TMail received = tova_handle_nil)
{
    CloseViewer(box);
    CBrowserGlue* glue = GetBrowserGlue();
    if (!glue->fBrowser)
        return false;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        box->fViewer = static_cast<TNxMailViewer*>(tova_std_memory_zeroalloc(int32_t(sizeof(TNxMailViewer))));
    }
    if (!box->fViewer || !TNxMailViewer_Initialize(box->fViewer, glue->fBrowser)) {
        CloseViewer(box);
        return false;
    }
    TBrowserWindow* core = nullptr;
    box->fWindow = CBrowserGlue_CreateListedWindow(glue, true, &core);
    if (!box->fWindow) {
        CloseViewer(box);
        return false;
    }
    box->fWindow->fPaneKind = 2;
    (void)CBrowserGlue_ActivateWindow(glue, box->fWindow);
    TBrowser_WindowSetProgressiveDisplayMode(glue->fBrowser, core, 0);
    box->fViewer->fItems.fWindow = core;
    const TClipaViewerSink sink = HTMLMailBox_ViewerSink(box->fViewer);
    const THostRect r = HostWnd_ClientRect(box->fWindow->fFrame);
    const int32_t loaded =
        received ? HTMLMailBox_LoadReceivedMail(received, &sink) : MailRender_LoadInto(glue, &sink, r.fRight - r.fLeft);
    if (loaded != 0 || !TNxMailViewer_Show(box->fViewer)) {
        CloseViewer(box);
        return false;
    }
    TNxMailViewer_SetLocalParam(box->fViewer);
    return true;
}

}  // namespace

bool HTMLMailBox_ShowMail(CHTMLMailBox* box, const char* url, const char* file, CGlueWindow* window)
{
    (void)window;
    if (!file || !file[0] || !plat::FileExists(file))
        return false;
    // Each shown mail gets the next folder of the mail folder, where its
    // parts are unpacked for the mail viewer.
    ++box->fIndex;
    std::snprintf(box->fFolderName, sizeof box->fFolderName, "mail%03d", box->fIndex);
    std::snprintf(box->fLocation, sizeof box->fLocation, "%s", url ? url : "");
    box->fShowsMail = 1;
    box->fBodyCharSet[0] = 0;
    UnpackMail(box, file, box->fFolderName);
    // A mail that cannot be shown leaves the box as the window left it.
    (void)OpenViewer(box);
    return true;
}

void HTMLMailBox_CloseViewer(CHTMLMailBox* box) { CloseViewer(box); }

TClipaViewerSink HTMLMailBox_ViewerSink(TNxMailViewer* viewer) { return TClipaViewerSink{viewer, MailText, MailData, MailCharSet}; }

namespace {

// A picture part's type by its content kind, else by its name's extension.
int32_t InlineType(TBREKParsedMail* parsed, int32_t index, int32_t kind)
{
    if (kind == BREK_MAIL_KIND_IMAGE_GIF || kind == BREK_MAIL_KIND_IMAGE_JPEG)
        return MailRender_ImageType(kind == BREK_MAIL_KIND_IMAGE_GIF ? "gif" : "jpg");
    char name[128];
    TBREKMailInlineInfo info{};
    info.fName = TBREKMailText{name, int32_t(sizeof name - 1)};
    if (BREKMailUtil_InlineInfo(parsed, index, &info) != 0 || info.fName.fLength >= int32_t(sizeof name))
        info.fName.fLength = 0;
    name[info.fName.fLength] = 0;
    const char* dot = std::strrchr(name, '.');
    return MailRender_ImageType(dot ? dot + 1 : "");
}

// Each inline part that has a Content-ID, under "cid:" and that id without
// its angle brackets; parts without one cannot be referred to and are left.
// The id is taken whole, however long: the viewer's comparison decides how
// much of a reference has to agree with it.
void LoadInlines(TBREKParsedMail* parsed, const TClipaViewerSink* sink)
{
    for (int32_t i = 0; i < BREKMailUtil_InlineCount(parsed); ++i) {
        int32_t idLength = 0, size = 0, kind = 0;
        if (BREKMailUtil_PartHeaderValue(parsed, 3, i, "Content-ID", 10, nullptr, &idLength, tova_true) != 0 ||
            idLength <= 0 || BREKMailUtil_InlineData(parsed, i, nullptr, &size, &kind) != 0 || size <= 0)
            continue;
        std::string url(4 + size_t(idLength), '\0');
        std::memcpy(url.data(), "cid:", 4);
        if (BREKMailUtil_PartHeaderValue(parsed, 3, i, "Content-ID", 10, url.data() + 4, &idLength, tova_true) != 0 ||
            4 + size_t(idLength) != url.size())
            continue;
        if (idLength >= 2 && url[4] == '<' && url.back() == '>') {
            url.pop_back();
            url.erase(4, 1);
        }
        char* data = nullptr;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
            data = static_cast<char*>(tova_std_memory_alloc(size));
        }
        if (!data)
            continue;
        int32_t got = size;
        if (BREKMailUtil_InlineData(parsed, i, data, &got, &kind) == 0 && got == size)
            (void)sink->fData(sink->fTarget, 2, url.data(), int32_t(url.size()), InlineType(parsed, i, kind), data,
                              size, -1, -1);
        tova_std_memory_free(data);
    }
}

// The kernel set named by the charset parameter of the body part's
// Content-Type, -1 without one or for a name the kernel does not know.
int32_t BodyCharSet(const TBREKParsedMail* parsed)
{
    const TMIMEHeaders* view = &parsed->fMainTextHeaders;
    const int32_t type = TMIMEHeaders_FindHeaderIdxWithCaseNth(view, 0, "Content-Type", 12, tova_false, 0);
    TMIMEHeaders params{};
    if (type < 0 || TMIMEHeaders_GetMIMEParams(view, type, &params) <= 0)
        return -1;
    const int32_t at = TMIMEHeaders_FindHeaderIdxWithCaseNth(&params, 0, "charset", 7, tova_false, 0);
    int32_t length = 0;
    const char* name = at >= 0 ? TMIMEHeaders_RefSrc(&params, at, 1, 0, &length, nullptr) : nullptr;
    if (!name)
        return -1;
    const int32_t charset = CharSetByName(name, length);
    TMIMEHeaders_UnrefSrc(&params, at, 1, 0);
    return charset;
}

}  // namespace

int32_t HTMLMailBox_LoadReceivedMail(TMail mail, const TClipaViewerSink* sink)
{
    TBREKParsedMail parsed{};
    BREKMailUtil_InitParsed(&parsed);
    int32_t result = 20;
    int32_t kind = -1, length = 0, trailerLength = 0;
    const char* text = nullptr;
    const char* trailer = nullptr;
    if (BREKMailUtil_ParseMail(&parsed, mail) == 0 &&
        BREKMailUtil_GetBodyText(&parsed, &kind, &text, &length, &trailer, &trailerLength) == 0) {
        result = sink->fText(sink->fTarget, 2, kind == BREK_MAIL_KIND_TEXT_HTML ? 10 : 12, text, length) == 1 ? 0 : 19;
        const int32_t charset = kind == BREK_MAIL_KIND_FLASH ? -1 : BodyCharSet(&parsed);
        if (result == 0 && charset >= 0 && sink->fCharSet)
            (void)sink->fCharSet(sink->fTarget, 2, charset);
        if (result == 0)
            LoadInlines(&parsed, sink);
    }
    BREKMailUtil_FinalizeParsed(&parsed);
    return result;
}

bool HTMLMailBox_ShowReceivedMail(CHTMLMailBox* box, TMail mail) { return mail && OpenViewer(box, mail); }

namespace {

// A link that stays with the mail: one that names no page (a part of the
// mail, an address to write to, a number to call: the window hands those
// on as before), or a place in the page the window shows.
bool StaysWithinMail(const TBrowserWindow* window, TURLString url)
{
    if (!TURLString_IsHTTP(url) && !TURLString_IsHTTPS(url))
        return true;
    const TURLStringText text(url);
    const TContent* shown = window->fRootPane.fPageContent;
    const TURLString page = shown ? TContent_URL(shown) : tova_handle_nil;
    if (!page || !std::memchr(text.Text(), '#', size_t(text.Length())))
        return false;
    constexpr uint32_t kAllButFragment = TOVA_URLCMP_SCHEME | TOVA_URLCMP_USER | TOVA_URLCMP_HOST |
                                         TOVA_URLCMP_PORT | TOVA_URLCMP_PATH | TOVA_URLCMP_QUERY;
    return TURLString_CompareUS(url, page, kAllButFragment) != 0;
}

}  // namespace

bool HTMLMailBox_TakeLocation(const CHTMLMailBox* box, const TBrowserCommand* command, TViewerRequest* out)
{
    TViewerRequest_Initialize(out);
    const TBrowserWindow* window = box->fWindow ? box->fWindow->fCoreWindow : nullptr;
    if (!window || !command || command->fWindow != window)
        return false;
    TViewerRequest_FromCommand(out, command);
    if (!out->fURL)
        return false;
    if (StaysWithinMail(window, out->fURL)) {
        TViewerRequest_Delete(out);
        TViewerRequest_Initialize(out);
        return false;
    }
    // A pane's own deferred load names no method (0): it is a plain fetch.
    if (out->fMethod != TOVA_CONTENT_METHOD_POST)
        out->fMethod = TOVA_CONTENT_METHOD_GET;
    return true;
}

bool HTMLMailBox_LeaveFor(CHTMLMailBox* box, TViewerRequest* request)
{
    if (!box->fWindow || !request || !request->fURL)
        return false;
    CBrowserGlue* glue = GetBrowserGlue();
    HTMLMailBox_CloseView(box);
    CGlueWindow* back = glue->fActiveWindow;
    return back && back->fCoreWindow && TViewerRequest_Open(glue->fBrowser, back->fCoreWindow, request) != 0;
}

const char* HTMLMailBox_CurrentFolder(const CHTMLMailBox* box) { return box->fFolderName; }
int32_t HTMLMailBox_CurrentCharSet(const CHTMLMailBox* box)
{
    return CharSetByName(box->fBodyCharSet, int32_t(std::strlen(box->fBodyCharSet)));
}
int32_t HTMLMailBox_CurrentIndex(const CHTMLMailBox* box) { return box->fIndex; }

int32_t MailViewer_Setup(TMailViewer* viewer)
{
    *viewer = TMailViewer{};
    return 1;
}

void MailViewer_Start(TMailViewer* viewer) { viewer->fStarted = 1; }

namespace {

TMailViewerPart* NextPart(TMailViewer* viewer)
{
    if (viewer->fPartCount >= kMailViewer_MaxParts)
        return nullptr;
    TMailViewerPart* part = &viewer->fParts[viewer->fPartCount++];
    *part = TMailViewerPart{};
    return part;
}

}  // namespace

int32_t MailViewer_AddBody(TMailViewer* viewer, int32_t index, int32_t type, const void* data, int32_t length)
{
    (void)data;
    TMailViewerPart* part = NextPart(viewer);
    if (!part)
        return -1;
    *part = TMailViewerPart{index, type, length, -1, -1, {}};
    return 0;
}

int32_t MailViewer_AddImage(TMailViewer* viewer, const char* name, int32_t nameLength, int32_t type,
                            const void* data, int32_t length, int32_t width, int32_t height)
{
    (void)data;
    TMailViewerPart* part = NextPart(viewer);
    if (!part)
        return -1;
    *part = TMailViewerPart{-1, type, length, width, height, {}};
    const int32_t n = nameLength < static_cast<int32_t>(sizeof part->fName) - 1 ? nameLength
                                                                                 : static_cast<int32_t>(sizeof part->fName) - 1;
    if (name && n > 0)
        std::memcpy(part->fName, name, static_cast<size_t>(n));
    return 0;
}

void MailViewer_Layout(TMailViewer* viewer) { viewer->fLaidOut = 1; }

void MailViewer_SetSize(TMailViewer* viewer, int32_t width, int32_t height)
{
    viewer->fWidth = width;
    viewer->fHeight = height;
}

void MailViewer_End(TMailViewer* viewer) { *viewer = TMailViewer{}; }

namespace {

int32_t RecordText(void* target, int32_t kind, int32_t mime, const char* text, int32_t length)
{
    return MailViewer_AddBody(static_cast<TMailViewer*>(target), kind, mime, text, length) == 0 ? 1 : 0;
}

int32_t RecordPicture(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime, const void* data,
                      int32_t length, int32_t width, int32_t height)
{
    auto* viewer = static_cast<TMailViewer*>(target);
    if (MailViewer_AddImage(viewer, url, urlLength, mime, data, length, width, height) != 0)
        return -1;
    viewer->fParts[viewer->fPartCount - 1].fIndex = kind;
    return viewer->fPartCount - 1;
}

}  // namespace

TClipaViewerSink MailViewer_Sink(TMailViewer* viewer) { return TClipaViewerSink{viewer, RecordText, RecordPicture}; }
