// Host layer: content capture.
#include "application/win32/sk3atx/content/sk3atx_Capture.h"

#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaimages.h"
#include "package/brek/brek_mail.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/brek_pdf.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include <strings.h>

namespace {

constexpr uint32_t kMemoryFrom_Capture = TOVA_MEMFROM_TIDE_WND;
constexpr int32_t kPageSavePiece = 1024;
constexpr int32_t kProgressIdle = 2147483647;
constexpr int32_t kProgressRounds = 100;
constexpr int32_t kMaxMailMovies = 2;
constexpr int32_t kPathCapacity = 2048;

constexpr char kCaptureClass[] = "Sk3AtxCaptureWindow";
constexpr char kOverlayClass[] = "Sk3AtxCaptureOverlay";
constexpr char kPDFClass[] = "Sk3AtxCapturePDF";
constexpr uint32_t kWM_Paint = 0x000F;

TCaptureTask* gTasks;
int32_t gNextTaskId;
int32_t gStepping;  // a step runs (a host callback may re-enter)
TCaptureState gState;
TMailViewer gMailViewer;  // the mail viewer (kind 4) or the card's viewer (kind 2)
TClipaRecord gCardRecord;

intptr_t OverlayProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The host's clicks stop here and never reach the content below.
    if (message == kWM_LButtonDown)
        return 0;
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

void PaintPDFPage(THostWindow window)
{
    // The PDF viewer of this build draws no page content: the page is shown
    // as a blank sheet of the window's size.
    if (plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(window)) {
        const THostRect r = HostWnd_ClientRect(window);
        plat::gfx::FillRect(*dc, plat::Rect{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop}, 0x02FFFFFF);
        plat::gfx::ContextDelete(dc);
    }
}

intptr_t PDFWindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == kWM_Paint) {
        PaintPDFPage(window);
        return 0;
    }
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

void RegisterClasses()
{
    (void)HostWnd_RegisterClass(kCaptureClass, HostWnd_DefaultProc);
    (void)HostWnd_RegisterClass(kOverlayClass, OverlayProc);
    (void)HostWnd_RegisterClass(kPDFClass, PDFWindowProc);
}

void UnregisterClasses()
{
    HostWnd_UnregisterClass(kCaptureClass);
    HostWnd_UnregisterClass(kOverlayClass);
    HostWnd_UnregisterClass(kPDFClass);
}

TBrowserWindow* ActiveCore(CBrowserGlue* glue)
{
    return glue->fActiveWindow ? glue->fActiveWindow->fCoreWindow : nullptr;
}

// A window of the capture (kind 16 or 17) with a frame and a drawing pane
// in DIB mode, so that its picture can be copied. Without `parent` the
// frame is a hidden window of the desktop. None on failure (nothing stays).
CGlueWindow* NewCaptureWindow(CBrowserGlue* glue, int32_t kind, THostWindow parent, const THostRect* rect,
                              bool visible, CPane** paneOut)
{
    RegisterClasses();
    *paneOut = nullptr;
    CGlueWindow* window = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        window = static_cast<CGlueWindow*>(tova_std_memory_zeroalloc(sizeof(CGlueWindow)));
    }
    if (!window)
        return nullptr;
    window->fKind = kind;
    window->fKind2 = kind;
    window->fFrame = parent ? HostWnd_CreateChild(kCaptureClass, parent, rect, visible)
                            : HostWnd_CreateTopLevel(kCaptureClass, rect, false);
    const THostRect inner{0, 0, rect->fRight - rect->fLeft, rect->fBottom - rect->fTop};
    CPane* pane = window->fFrame ? CPane_New(window->fFrame, &inner, visible, 1, 32) : nullptr;
    if (!pane) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    window->fPane = pane->fWindow;
    TBrowserWindow* core =
        kind == kGlueWindow_HiddenViewer
            ? TBrowser_NewViewerWindow(glue->fBrowser, window, reinterpret_cast<void*>(uintptr_t{window->fFrame}),
                                       reinterpret_cast<void*>(uintptr_t{window->fPane}))
            : TBrowser_WindowNewWithInherit(glue->fBrowser, window, reinterpret_cast<void*>(uintptr_t{window->fFrame}),
                                            reinterpret_cast<void*>(uintptr_t{window->fPane}), ActiveCore(glue));
    if (!core) {
        CPane_Delete(pane);
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    window->fCoreWindow = core;
    (void)TAWSWindowEventListener_Initialize(&window->fListener, core);
    // The core asks the pane for its view size (where a scroll must stop)
    // and draws into it, as for every other glue window.
    TBrowserPane_AttachHostPane(glue->fBrowser, &core->fRootPane, pane);
    pane->fPageWindow = &core->fRootPane;
    window->fCreated = 1;
    *paneOut = pane;
    return window;
}

void DeleteCaptureWindow(CBrowserGlue* glue, CGlueWindow* window, CPane* pane)
{
    if (!window)
        return;
    if (window->fCoreWindow)
        TBrowser_WindowDelete(glue->fBrowser, window->fCoreWindow);
    window->fCoreWindow = nullptr;
    CPane_Delete(pane);
    CGlueWindow_Delete(glue, window);
}

void Load(CBrowserGlue* glue, CGlueWindow* window, const char* url)
{
    (void)TBrowser_WindowSetLocationX(glue->fBrowser, window->fCoreWindow, url, 0, 8192, -1);
    (void)TBrowserMain_WakeUp(&glue->fMain);
}

THostRect PaneSize(THostWindow pane)
{
    const THostRect r = HostWnd_ClientRect(pane);
    return THostRect{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop};
}

// Repaints the whole pane from the page and copies it to its window.
void RepaintPane(CPane* pane)
{
    if (!pane)
        return;
    const THostRect r = PaneSize(pane->fWindow);
    const TRect full{0, 0, r.fRight, r.fBottom};
    CPane_Invalidate(pane, &full);
    CPane_Flush(pane);
}

// A new 32-bit surface holding `w` by `h` pixels of `source` from (x, y); none
// without memory.
plat::gfx::Surface* CopyPicture(const plat::gfx::DrawContext* source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    plat::gfx::DibHeader header;
    header.width = w > 0 ? w : 1;
    header.height = -(h > 0 ? h : 1);
    header.bitsPerPixel = 32;
    plat::gfx::Surface* bitmap = plat::gfx::SurfaceNew(header);
    plat::gfx::DrawContext* dc = bitmap ? plat::gfx::ContextNew() : nullptr;
    if (!dc) {
        plat::gfx::SurfaceDelete(bitmap);
        return nullptr;
    }
    dc->select(bitmap);
    if (source)
        plat::gfx::BitBlt(*dc, 0, 0, w, h, *source, x, y);
    dc->select(nullptr);
    plat::gfx::ContextDelete(dc);
    return bitmap;
}

// Hands a surface to the host's bitmap handle: the result code.
int32_t GiveBitmap(plat::gfx::Surface* bitmap, int32_t* handle)
{
    const int32_t id = plat::gfx::BitmapHandleAdopt(std::unique_ptr<plat::gfx::Surface>(bitmap));
    if (id == 0)
        return kCapture_NoBitmap;
    if (handle)
        *handle = id;
    return kCapture_OK;
}

void CopyTaskPicture(TCaptureTask* task)
{
    int32_t status = kCapture_NoBitmap;
    if (task->fPane && task->fPane->fMemoryDC) {
        RepaintPane(task->fPane);
        const THostRect r = PaneSize(task->fPane->fWindow);
        status = GiveBitmap(CopyPicture(task->fPane->fMemoryDC, 0, 0, r.fRight, r.fBottom), task->fBitmap);
    }
    CBrowserWnd_NotifyCaptureFinished(status, task->fId);
}

void RemoveTask(TCaptureTask* task)
{
    for (TCaptureTask** link = &gTasks; *link; link = &(*link)->fNext) {
        if (*link == task) {
            *link = task->fNext;
            break;
        }
    }
}

void DeleteTask(CBrowserGlue* glue, TCaptureTask* task)
{
    DeleteCaptureWindow(glue, task->fWindow, task->fPane);
    CaptureTask_Destruct(task);
    tova_std_memory_free(task);
}

// In viewer mode the snippet-card viewer renders its card into viewer
// windows; otherwise the page is loaded into page windows.
int32_t TaskWindowKind(const TCaptureTask* task)
{
    return task->fViewerMode ? kGlueWindow_HiddenViewer : kGlueWindow_HiddenPage;
}

bool Loaded(CBrowserGlue* glue, const TCaptureTask* task)
{
    if (!task->fWindow)
        return false;
    TBrowserProgressInfo info{};
    TBrowser_WindowProgressInfo(glue->fBrowser, task->fWindow->fCoreWindow, &info);
    return info.fState == kBrowserProgress_Loaded;
}

// The page is loaded once at the browser window's size to learn its height,
// then again into a window as tall as the page.
void RenderTask(CBrowserGlue* glue, TCaptureTask* task)
{
    TFocusMoveInfo focus{};
    TBrowser_FocusMoveInfo(glue->fBrowser, &task->fWindow->fCoreWindow->fRootPane, &focus, 0, 0);
    const THostRect view = glue->fActiveWindow ? PaneSize(glue->fActiveWindow->fPane) : PaneSize(task->fPane->fWindow);
    DeleteCaptureWindow(glue, task->fWindow, task->fPane);
    task->fWindow = nullptr;
    task->fPane = nullptr;
    const int32_t height = focus.fPageHeight > view.fBottom ? focus.fPageHeight : view.fBottom;
    const THostRect rect{kCapture_RenderOffset, kCapture_RenderOffset, kCapture_RenderOffset + view.fRight,
                         kCapture_RenderOffset + height};
    task->fWindow = NewCaptureWindow(glue, TaskWindowKind(task), 0, &rect, false, &task->fPane);
    if (task->fWindow) {
        // The window lays the page out at its full height.
        task->fWindow->fCoreWindow->fRootPane.fScrollExtentY = focus.fPageHeight;
        Load(glue, task->fWindow, KernelText_Get(&task->fURL));
    }
    task->fRendered = 1;
}

void ReleaseMailViewer()
{
    if (gMailViewer.fStarted)
        MailViewer_End(&gMailViewer);
}

// ---- HTML mail ---------------------------------------------------------------------------------

bool HasExtension(const char* name, const char* const* extensions, int32_t count)
{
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
    if (!name || !name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

// Reads a file of the mail folder whole into tank memory; none on failure.
char* ReadMailFile(const char* folder, const char* name, int32_t* length)
{
    char path[kPathCapacity];
    if (!SafeName(name) || std::snprintf(path, sizeof path, "%s/%s", folder, name) >= kPathCapacity)
        return nullptr;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return nullptr;
    const int64_t size = plat::FileSize(file);
    char* data = nullptr;
    if (size >= 0 && size < 0x7FFFFFFF) {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        data = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
    }
    const bool read = data && (size == 0 || plat::FileRead(file, data, static_cast<size_t>(size)) == size);
    (void)plat::FileClose(file);
    if (!read) {
        if (data)
            tova_std_memory_free(data);
        return nullptr;
    }
    data[size] = 0;
    *length = static_cast<int32_t>(size);
    return data;
}

// Hands the current mail's body and images to the mail viewer: 0, 20 when
// the mail cannot be loaded, 19 for other failures.
int32_t LoadMail(CBrowserGlue* glue, int32_t windowWidth)
{
    char folder[kPathCapacity];
    if (!HTMLMailBox_FolderPath(HTMLMailBox_CurrentFolder(&glue->fMailBox), folder, sizeof folder))
        return 20;
    int32_t infoLength = 0;
    char* info = ReadMailFile(folder, "MailInfo.txt", &infoLength);
    if (!info)
        return 20;
    int32_t result = 20;
    int32_t movies = 0;
    static const char* const kTextTypes[] = {"htm", "html", "xhtm", "xhtml"};
    for (char* line = info; line && *line;) {
        char* end = std::strstr(line, "\r\n");
        char* next = end ? end + 2 : nullptr;
        if (end)
            *end = 0;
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
                const int32_t type = HasExtension(value, kTextTypes, 4) ? 10 : 12;
                const int32_t added = MailViewer_AddBody(&gMailViewer, 2, type, body, length);
                tova_std_memory_free(body);
                if (added != 0) {
                    result = 19;
                    break;
                }
                result = 0;
            } else if (std::strcmp(line, "body_img") == 0) {
                // "name [offset length]": the image is that run of the file.
                // The mail box's own index writes "cid:id name": the content
                // id then names the image and the file follows.
                char* name = value;
                char* rest = std::strchr(value, ' ');
                if (rest)
                    *rest++ = 0;
                const char* partName = name;
                if (std::strncmp(name, "cid:", 4) == 0 && rest) {
                    partName = name + 4;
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
                        if (o >= 0 && n > 0 && o <= length && n <= length - o) {
                            offset = static_cast<int32_t>(o);
                            run = static_cast<int32_t>(n);
                        }
                    }
                    static const char* const kMovie[] = {"swf"};
                    const char* dot = std::strrchr(name, '.');
                    const int32_t type =
                        HasExtension(name, kMovie, 1) ? TOVA_MIME_FLASH : Capture_ImageType(dot ? dot + 1 : "");
                    int32_t w = -1, h = -1;
                    // Vector animations are measured, and two at most are taken.
                    if (type == TOVA_MIME_FLASH && movies < kMaxMailMovies)
                        Capture_MovieSize(data + offset, run, windowWidth, &w, &h);
                    if ((type != TOVA_MIME_FLASH || movies < kMaxMailMovies) &&
                        MailViewer_AddImage(&gMailViewer, partName, static_cast<int32_t>(std::strlen(partName)), type,
                                            data + offset, run, w, h) == 0 &&
                        type == TOVA_MIME_FLASH)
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

// ---- Snippet card ------------------------------------------------------------------------------

constexpr int32_t kCardTextLimit = 102400;
constexpr char kEmptyCardPage[] = "<html><head><title></title></head><body><hr></body></html>";

bool SetCardField(int32_t index, const char* text)
{
    return ClipaRecord_SetField(&gCardRecord, text, static_cast<int32_t>(std::strlen(text)), index) == 0;
}

// A card's MIME data, parsed into the mail object for the time of the
// card's rendering.
struct TCardMail {
    TBREKMail fMail;
    TBREKMailParser fParser;
    TBREKMailTree* fTree;
    bool fParsed;

    TCardMail() : fMail{}, fParser{}, fTree{nullptr}, fParsed{false} {}
    ~TCardMail()
    {
        BREKMail_Finalize(&fMail);
        BREKMailParser_ReleaseTree(&fParser, fTree);
        BREKMailParser_Finalize(&fParser);
    }
    TCardMail(const TCardMail&) = delete;
    TCardMail& operator=(const TCardMail&) = delete;

    bool Parse(const char* data, int32_t length)
    {
        TBREKMailSource source;
        (void)BREKMail_Initialize(&fMail);
        fParsed = BREKMailParser_Initialize(&fParser, nullptr, nullptr) == 0 &&
                  BREKMailParser_NewTree(&fParser, &fTree) == 0 && BREKMailSource_Initialize(&source) == 0;
        if (fParsed) {
            BREKMailSource_Set(&source, data, length);
            fParsed = BREKMailSource_Feed(&source, fTree) == 0 && BREKMailUtil_ParseMail(&fMail, fTree) == 0;
        }
        return fParsed;
    }
    // The first inline part: the card's own icon.
    const TBREKMailPart* InlineImage() const
    {
        for (int32_t i = 0; fParsed && i < BREKMail_PartCount(&fMail); ++i) {
            if (fMail.fParts[i].fInline)
                return &fMail.fParts[i];
        }
        return nullptr;
    }
};

// Every part goes to the viewer under "cid:" and its content id without
// angle brackets, a name given twice only once.
int32_t AddCardAttachments(const TCardMail& card)
{
    const TBREKMail& mail = card.fMail;
    bool ok = true;
    for (int32_t i = 0; ok && i < BREKMail_PartCount(&mail); ++i) {
        const TBREKMailPart& part = mail.fParts[i];
        bool seen = false;
        for (int32_t k = 0; k < i; ++k)
            seen = seen || (part.fFileName[0] && std::strcmp(mail.fParts[k].fFileName, part.fFileName) == 0);
        if (seen)
            continue;
        const char* id = part.fContentId;
        while (*id == '<')
            ++id;
        char name[300];
        const int n = std::snprintf(name, sizeof name, "cid:%s", id);
        if (n > 0 && name[n - 1] == '>')
            name[n - 1] = 0;
        const char* dot = std::strrchr(part.fFileName, '.');
        ok = MailViewer_AddImage(&gMailViewer, name, static_cast<int32_t>(std::strlen(name)),
                                 Capture_ImageType(dot ? dot + 1 : ""), part.fData, part.fLength, -1, -1) == 0;
    }
    return ok ? 0 : 20;
}

// The pictures of the card face reach the viewer under "clipa-image:" and
// their names, which the rendered pages refer to.
constexpr char kImageScheme[] = "clipa-image:";
constexpr char kInlineIcon[] = "zadad";

struct TCardIcon {
    char fName[32];  // "" when the card shows no icon
    const uint8_t* fData;
    int32_t fLength;
    uint8_t fPlaceholder[kClipaPlaceholder_Size];
};
TClipaImageTable gIconTable;
TCardIcon gCardIcon;

bool AddImageNamed(const char* name, int32_t type, const void* data, int32_t length, int32_t width, int32_t height)
{
    char url[64];
    const int n = std::snprintf(url, sizeof url, "%s%s", kImageScheme, name);
    return n > 0 && static_cast<size_t>(n) < sizeof url &&
           MailViewer_AddImage(&gMailViewer, url, n, type, data, length, width, height) == 0;
}

// The icon of the card: its own inline picture when it decodes as GIF or
// JPEG, else the table's icon of its category, else the placeholder.
void ChooseIcon(const TCardMail& card)
{
    gCardIcon = TCardIcon{};
    if (const TBREKMailPart* own = card.InlineImage(); own && ClipaImage_IsDecodable(own->fData, own->fLength)) {
        std::snprintf(gCardIcon.fName, sizeof gCardIcon.fName, "%s", kInlineIcon);
        gCardIcon.fData = reinterpret_cast<const uint8_t*>(own->fData);
        gCardIcon.fLength = own->fLength;
        return;
    }
    const char* cat = nullptr;
    int32_t catLength = 0;
    const char* name = nullptr;
    const int32_t index = ClipaRecord_GetField(&gCardRecord, 16, &cat, &catLength) == 0 && ClipaCat_Index(cat, catLength) > 0
                              ? ClipaCat_Index(cat, catLength)
                          : ClipaRecord_GetField(&gCardRecord, 6, &cat, &catLength) == 0 ? ClipaCat_Index(cat, catLength)
                                                                                         : -1;
    if (ClipaImageTable_GetName(&gIconTable, index, &name) &&
        ClipaImageTable_GetData(&gIconTable, index, &gCardIcon.fData, &gCardIcon.fLength)) {
        std::snprintf(gCardIcon.fName, sizeof gCardIcon.fName, "%s", name);
        return;
    }
    ClipaPlaceholder_Get(gCardIcon.fPlaceholder);
    std::snprintf(gCardIcon.fName, sizeof gCardIcon.fName, "%s", kInlineIcon);
    gCardIcon.fData = gCardIcon.fPlaceholder;
    gCardIcon.fLength = kClipaPlaceholder_Size;
}

char* ImageURL(const char* name)
{
    const int32_t length = static_cast<int32_t>(sizeof kImageScheme - 1 + std::strlen(name));
    char* url = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        url = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
    if (url)
        std::snprintf(url, static_cast<size_t>(length) + 1, "%s%s", kImageScheme, name);
    return url;
}

// The renderer's image procedure: the icon chosen for the card and the
// face pictures of its type.
int32_t CardImageProc(const TClipaRecord* record, TClipaImageResult* result)
{
    if (!record || !result)
        return TOVA_E_INVAL;
    *result = TClipaImageResult{};
    result->fViewerWord = 1;
    const bool card = ClipaRecord_GetType(record) == kClipaType_Card;
    bool ok = true;
    if (gCardIcon.fName[0])
        ok = (result->fURL[1] = ImageURL(gCardIcon.fName)) != nullptr;
    ok = ok && (result->fURL[3] = ImageURL(card ? "card_body.bmp" : "snip_header.bmp")) != nullptr;
    if (ok && !card)
        ok = (result->fURL[5] = ImageURL("snip_body.bmp")) != nullptr;
    if (!ok) {
        for (char*& url : result->fURL) {
            if (url)
                tova_std_memory_free(url);
            url = nullptr;
        }
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

bool AddDecoration(int32_t kind, int32_t colour, const char* name)
{
    uint8_t* bmp = nullptr;
    int32_t length = 0;
    if (ClipaDecoration_Render(kind, colour, &bmp, &length) != 0)
        return false;
    int32_t w = 0, h = 0;
    ClipaDecoration_Size(kind, &w, &h);
    const bool added = AddImageNamed(name, 18, bmp, length, w, h);
    tova_std_memory_free(bmp);
    return added;
}

// The details button is drawn into "snip_button.bmp" of the host's
// temporary folder and loaded from there; without a folder there is none.
bool AddButton(int32_t colour)
{
    TKernelText folder{};
    CBrowserWnd_NotifyPDFGetTemporaryPath(&folder);
    char path[kPathCapacity];
    const bool named = folder.fLength > 0 &&
                       std::snprintf(path, sizeof path, "%s/%s", KernelText_Get(&folder), "snip_button.bmp") < kPathCapacity;
    KernelText_Free(&folder);
    if (!named)
        return true;
    uint8_t* bmp = nullptr;
    int32_t length = 0;
    if (ClipaDecoration_Render(kClipaDecoration_Button, colour, &bmp, &length) != 0)
        return false;
    const plat::FileHandle out = plat::FileOpen(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways);
    bool written = out != plat::kNoFile && plat::FileWrite(out, bmp, static_cast<size_t>(length)) == length;
    if (out != plat::kNoFile)
        written = plat::FileClose(out) && written;
    tova_std_memory_free(bmp);
    if (!written)
        return true;  // the card is shown without its button
    const plat::FileHandle in =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (in == plat::kNoFile)
        return true;
    const int64_t size = plat::FileSize(in);
    char* data = nullptr;
    if (size > 0 && size < 0x7FFFFFFF) {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        data = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size)));
    }
    const bool read = data && plat::FileRead(in, data, static_cast<size_t>(size)) == size;
    (void)plat::FileClose(in);
    const bool added = !read || AddImageNamed("snip_button.bmp", 18, data, static_cast<int32_t>(size),
                                              kClipaButton_Width, kClipaButton_Height);
    if (data)
        tova_std_memory_free(data);
    return added;
}

// The card the viewer holds, read again from its file and handed to the
// viewer as its pages: 0, 20 when it cannot be read, 19 for other failures.
int32_t LoadCard(CBrowserGlue* glue)
{
    if (!ClipaViewer_HoldsCard(&glue->fClipaViewer))
        return 20;
    int32_t length = 0;
    char* text = nullptr;
    {
        const plat::FileHandle file = plat::FileOpen(ClipaViewer_CardPath(&glue->fClipaViewer), plat::FileAccess::Read,
                                                     plat::FileCreation::OpenExisting, plat::FileShare::Read);
        const int64_t size = file == plat::kNoFile ? -1 : plat::FileSize(file);
        if (size >= 0 && size < 0x7FFFFFFF) {
            TovaMemoryFromScope from(kMemoryFrom_Capture);
            text = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
        }
        if (text && size > 0 && plat::FileRead(file, text, static_cast<size_t>(size)) != size) {
            tova_std_memory_free(text);
            text = nullptr;
        }
        if (file != plat::kNoFile)
            (void)plat::FileClose(file);
        length = static_cast<int32_t>(size);
    }
    if (!text)
        return 20;
    ClipaRecord_Initialize(&gCardRecord);
    ClipaRecord_SetImageProc(&gCardRecord, CardImageProc);
    if (!gIconTable.fBlock && !ClipaImageTable_Build(&gIconTable)) {
        tova_std_memory_free(text);
        return 19;
    }
    const int32_t parsed = ClipaRecord_Parse(&gCardRecord, text, length);
    tova_std_memory_free(text);
    if (parsed != 0)
        return parsed == kClipa_NoMemory ? 19 : 20;
    // The date the card is shown at, and an empty first text line.
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    const char* unused = nullptr;
    int32_t unusedLength = 0;
    if (!SetCardField(14, date) ||
        (ClipaRecord_GetField(&gCardRecord, 3, &unused, &unusedLength) != 0 && !SetCardField(3, "")))
        return 19;
    const bool card = ClipaRecord_GetType(&gCardRecord) == kClipaType_Card;
    const char* field = nullptr;
    int32_t fieldLength = 0;
    if (!card) {
        // A snip's text fills its five lines of 20 columns.
        // The record takes its text fields as base64.
        char padded[512];
        char encoded[700];
        const bool has = ClipaRecord_GetField(&gCardRecord, 4, &field, &fieldLength) == 0;
        if (!Capture_PadSnipText(has ? field : "", padded, sizeof padded))
            return 19;
        const int32_t plain = static_cast<int32_t>(std::strlen(padded));
        if (tova_format_base64(nullptr, padded, plain, nullptr, 0, nullptr) >= static_cast<int32_t>(sizeof encoded))
            return 19;
        const int32_t n = tova_format_base64(encoded, padded, plain, nullptr, 0, nullptr);
        if (ClipaRecord_SetField(&gCardRecord, encoded, n, 4) != 0)
            return 19;
    }
    // A card's own pictures come with its MIME data.
    TCardMail mail;
    if (card && ClipaRecord_GetField(&gCardRecord, 13, &field, &fieldLength) == 0 && fieldLength > 0 &&
        !mail.Parse(field, fieldLength))
        return 20;
    ChooseIcon(mail);
    // The card's own picture lives in `mail`: the icon must not point into it
    // once this returns.
    struct ForgetOwnIcon {
        ~ForgetOwnIcon()
        {
            if (gCardIcon.fData && gCardIcon.fData != gCardIcon.fPlaceholder &&
                std::strcmp(gCardIcon.fName, kInlineIcon) == 0) {
                gCardIcon.fData = nullptr;
                gCardIcon.fLength = 0;
            }
        }
    } forgetOwnIcon;
    char page[4096];
    const int32_t html = ClipaRecord_RenderHTML(&gCardRecord, page, sizeof page);
    const bool rendered = html > 0;
    if (MailViewer_AddBody(&gMailViewer, 0, 10, rendered ? page : kEmptyCardPage,
                           rendered ? html : static_cast<int32_t>(sizeof kEmptyCardPage - 1)) != 0)
        return 19;
    // The icon is a picture of the first page and, for a snip, of the second.
    const int32_t iconType = gCardIcon.fLength > 0 && gCardIcon.fData[0] == 0xFF ? Capture_ImageType("jpg")
                                                                                 : Capture_ImageType("gif");
    for (int32_t copy = 0; copy < (card ? 1 : 2); ++copy) {
        if (!AddImageNamed(gCardIcon.fName, iconType, gCardIcon.fData, gCardIcon.fLength, -1, -1))
            return 19;
        gMailViewer.fParts[gMailViewer.fPartCount - 1].fIndex = copy == 0 ? 0 : 2;
    }
    const bool hasText = ClipaRecord_GetField(&gCardRecord, 4, &field, &fieldLength) == 0;
    const int32_t shown = hasText && fieldLength > kCardTextLimit ? kCardTextLimit : fieldLength;
    if (MailViewer_AddBody(&gMailViewer, 2, hasText ? 10 : 12, hasText ? field : "", hasText ? shown : 0) != 0)
        return 19;
    const int32_t colour = ClipaRecord_Colour(&gCardRecord);
    const bool decorated = card ? AddDecoration(kClipaDecoration_CardBody, colour, "card_body.bmp")
                                : AddDecoration(kClipaDecoration_SnipHeader, colour, "snip_header.bmp") &&
                                      AddDecoration(kClipaDecoration_SnipBody, colour, "snip_body.bmp") &&
                                      AddDecoration(kClipaDecoration_SnipFooter, colour, "snip_footer.bmp") &&
                                      AddButton(colour);
    if (!decorated)
        return 19;
    if (card)
        return mail.fParsed ? AddCardAttachments(mail) : 0;
    // A snip's footer page, with the details button for a page on the web.
    const bool hasURL = ClipaRecord_GetField(&gCardRecord, 2, &field, &fieldLength) == 0;
    TKernelText label{};
    GetGlueText(133, &label);
    char footer[1024];
    const int n = std::snprintf(
        footer, sizeof footer,
        "<html><body background=\"clipa-image:snip_footer.bmp\"><table width=\"240\"><tr><td>%s%s%s</td></tr></table></body></html>",
        hasURL && Capture_HasDetailsButton(field) ? "<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"" : "",
        hasURL && Capture_HasDetailsButton(field) ? KernelText_Get(&label) : "",
        hasURL && Capture_HasDetailsButton(field) ? "\"></form>" : "");
    KernelText_Free(&label);
    if (n < 0 || static_cast<size_t>(n) >= sizeof footer || MailViewer_AddBody(&gMailViewer, 1, 10, footer, n) != 0)
        return 19;
    return 0;
}

// ---- The capture window ------------------------------------------------------------------------

void LayOverlay(THostWindow host)
{
    const THostRect r = PaneSize(host);
    gState.fOverlay = HostWnd_CreateChild(kOverlayClass, host, &r, true);
    if (gState.fOverlay)
        HostWnd_BringToTop(gState.fOverlay);
}

void ShowCaptureWindow(CBrowserGlue* glue, THostWindow host)
{
    const THostRect r = PaneSize(host);
    HostWnd_SetRect(gState.fWindow->fFrame, &r);
    HostWnd_SetRect(gState.fWindow->fPane, &r);
    (void)CPane_ResizeDIB(gState.fPane, r.fRight, r.fBottom);
    HostWnd_Show(gState.fWindow->fFrame, true);
    HostWnd_Show(gState.fWindow->fPane, true);
    TBrowser_WindowSetDisplayHeight(glue->fBrowser, gState.fWindow->fCoreWindow, 2147483647);
    RepaintPane(gState.fPane);
    HostWnd_Invalidate(gState.fWindow->fFrame);
}

// Copies the active page into the capture window through two page-save
// records; false when a piece cannot be moved.
bool CopyPage(CBrowserGlue* glue, TBrowserWindow* target)
{
    TBrowser* browser = glue->fBrowser;
    TBrowserPageSaveInfo written{};
    TBrowserPageSaveInfo read{};
    TBrowser_InitializePageSaveInfo(browser, &written);
    TBrowser_InitializePageSaveInfo(browser, &read);
    bool ok = true;
    TBrowserPane* root = glue->fActiveWindow ? CGlueWindow_RootPane(glue, glue->fActiveWindow) : nullptr;
    // A page that cannot be written leaves the window with what it inherited.
    if (root && TBrowser_WritePageSaveInfo(browser, root, &written, 0) == 0) {
        char piece[kPageSavePiece];
        for (;;) {
            const int32_t n = TBrowserPageSaveInfo_Serialize(&written, kPageSave_Part, piece, kPageSavePiece);
            if (n < 0 || (n > 0 && TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, piece, n) < 0)) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
        }
        if (ok)
            (void)TBrowser_WindowReadPageSaveInfo(browser, target, &read);
    }
    TBrowser_FinalizePageSaveInfo(browser, &written);
    TBrowser_FinalizePageSaveInfo(browser, &read);
    return ok;
}

int32_t StartPage(CBrowserGlue* glue, THostWindow host, int32_t activeKind)
{
    const THostRect r = PaneSize(host);
    gState.fWindow = NewCaptureWindow(glue, kGlueWindow_HiddenPage, host, &r, false, &gState.fPane);
    if (!gState.fWindow)
        return 19;
    if (!CopyPage(glue, gState.fWindow->fCoreWindow)) {
        DeleteCaptureWindow(glue, gState.fWindow, gState.fPane);
        gState = TCaptureState{};
        return 20;
    }
    gState.fKind = kCaptureKind_Page;
    ShowCaptureWindow(glue, host);
    if (activeKind != TOVA_MIME_FLASH)
        LayOverlay(host);
    return 0;
}

int32_t StartViewer(CBrowserGlue* glue, THostWindow host, int32_t kind)
{
    const THostRect r = PaneSize(host);
    gState.fWindow = NewCaptureWindow(glue, kGlueWindow_HiddenViewer, host, &r, false, &gState.fPane);
    if (!gState.fWindow)
        return 19;
    int32_t result = 0;
    if (kind == kCaptureKind_Mail) {
        gState.fWindow->fPaneKind = 2;
        result = MailViewer_Setup(&gMailViewer) ? 0 : 19;
        if (result == 0) {
            MailViewer_Start(&gMailViewer);
            result = LoadMail(glue, r.fRight);
        }
        if (result == 0) {
            MailViewer_SetSize(&gMailViewer, r.fRight, r.fBottom);
            MailViewer_Layout(&gMailViewer);
        }
    } else {
        gState.fWindow->fPaneKind = 1;
        // The card's display preferences: images shown.
        TBrowserPrefSet prefs;
        TBrowserPrefSet_Initialize(&prefs, 0);
        const bool set = TBrowserPrefSet_SetInteger(&prefs, 4, -1) && TBrowserPrefSet_SetInteger(&prefs, 70, 0);
        if (set)
            TBrowser_SetPref(glue->fBrowser, &prefs);
        TBrowserPrefSet_Finalize(&prefs);
        result = set ? 0 : 19;
        if (result == 0)
            result = MailViewer_Setup(&gMailViewer) ? 0 : 19;
        if (result == 0) {
            MailViewer_Start(&gMailViewer);
            result = LoadCard(glue);
        }
        if (result == 0) {
            MailViewer_SetSize(&gMailViewer, r.fRight, r.fBottom);
            MailViewer_Layout(&gMailViewer);
        }
    }
    if (result != 0) {
        ClipaRecord_Clear(&gCardRecord);
        ClipaImageTable_Clear(&gIconTable);
        gCardIcon = TCardIcon{};
        ReleaseMailViewer();
        DeleteCaptureWindow(glue, gState.fWindow, gState.fPane);
        gState = TCaptureState{};
        return result;
    }
    gState.fKind = kind;
    ShowCaptureWindow(glue, host);
    LayOverlay(host);
    return 0;
}

int32_t StartPDF(THostWindow host)
{
    TPDFViewer* viewer = OperatorGlue_PDFViewer();
    if (!viewer)
        return 1;
    RegisterClasses();
    gState.fPDFPage = viewer->fPage;
    gState.fPDFScale = viewer->fScale;
    const THostRect r = PaneSize(host);
    gState.fPDFWindow = HostWnd_CreateChild(kPDFClass, host, &r, true);
    if (!gState.fPDFWindow)
        return 19;
    HostWnd_BringToTop(gState.fPDFWindow);
    HostWnd_Invalidate(gState.fPDFWindow);
    gState.fKind = kCaptureKind_PDF;
    return 0;
}

}  // namespace

// ---- Background capture ----------------------------------------------------------------

const TCaptureTask* Capture_Tasks() { return gTasks; }

int32_t Capture_NewTask(CBrowserGlue* glue, int32_t* bitmap, const char* url)
{
    if (gTasks)
        return -1;
    TKernelText encoded{};
    if (!EncodeDoubleByteURL(url ? url : "", &encoded))
        return -1;
    TCaptureTask* task = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        task = static_cast<TCaptureTask*>(tova_std_memory_alloc(sizeof(TCaptureTask)));
    }
    if (!task) {
        KernelText_Free(&encoded);
        return -1;
    }
    CaptureTask_Construct(task);
    task->fViewerMode = ClipaViewer_HoldsCard(&glue->fClipaViewer) ? 1 : 0;
    if (task->fViewerMode) {
        // The card the viewer holds is what is rendered, not the URL.
        KernelText_Free(&encoded);
        const char* location = ClipaViewer_Location(&glue->fClipaViewer);
        (void)KernelText_Set(&encoded, location, static_cast<int32_t>(std::strlen(location)));
    }
    task->fURL = encoded;
    const THostRect size = PaneSize(GetBrowserWnd()->fWindow);
    task->fWindow = NewCaptureWindow(glue, TaskWindowKind(task), 0, &size, false, &task->fPane);
    if (!task->fWindow) {
        CaptureTask_Destruct(task);
        tova_std_memory_free(task);
        return -1;
    }
    Load(glue, task->fWindow, KernelText_Get(&task->fURL));
    task->fId = gNextTaskId++;
    task->fBitmap = bitmap;
    task->fStartTick = HostWnd_TickCount();
    gTasks = task;
    return task->fId;
}

bool Capture_Step(CBrowserGlue* glue)
{
    if (!gTasks)
        return false;
    if (gStepping)
        return true;
    if (glue->fCloseRequest) {
        glue->fCloseRequest = 0;
        Capture_DeleteAllTasks(glue);
        return false;
    }
    gStepping = 1;
    for (TCaptureTask* task = gTasks; task;) {
        TCaptureTask* next = task->fNext;
        if (Loaded(glue, task)) {
            if (!task->fRendered) {
                RenderTask(glue, task);
            } else if (--task->fCountdown <= 0) {
                RemoveTask(task);
                CopyTaskPicture(task);
                DeleteTask(glue, task);
            }
        } else if (!task->fWindow) {
            // The render window could not be made: nothing will come.
            RemoveTask(task);
            CBrowserWnd_NotifyCaptureFinished(kCapture_NoBitmap, task->fId);
            DeleteTask(glue, task);
        }
        task = next;
    }
    gStepping = 0;
    return gTasks != nullptr;
}

void Capture_DeleteAllTasks(CBrowserGlue* glue)
{
    while (TCaptureTask* task = gTasks) {
        gTasks = task->fNext;
        DeleteTask(glue, task);
    }
    if (gState.fKind != kCaptureKind_None)
        (void)Capture_End(glue);
    UnregisterClasses();
}

int32_t Capture_GetContentsCapture(CBrowserGlue* glue, int32_t* bitmap, const char* url, int32_t* taskId)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (PDF_Check(glue)) {
        // The PDF is drawn by the plug-in window: its picture is taken at once.
        const THostRect size = glue->fActiveWindow ? PaneSize(glue->fActiveWindow->fPane) : THostRect{};
        plat::gfx::DrawContext* source = wnd->fKeyTarget ? plat::gfx::ContextNewForWindow(wnd->fKeyTarget) : nullptr;
        const int32_t status = GiveBitmap(CopyPicture(source, 0, 0, size.fRight, size.fBottom), bitmap);
        plat::gfx::ContextDelete(source);
        if (status != kCapture_OK)
            return 19;
        (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_CaptureDone, 0);
        if (taskId)
            *taskId = 0;
        return 0;
    }
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIME_PDF || kind == TOVA_MIME_PDF_VIEWER_1 || kind == TOVA_MIME_PDF_VIEWER_2)
        return 30;
    const int32_t id = Capture_NewTask(glue, bitmap, url);
    if (id < 0)
        return 23;
    // The page is loaded again in the background: the shown load stops.
    if (TBrowserWindow* core = ActiveCore(glue))
        TBrowser_WindowAbort(glue->fBrowser, core);
    (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_Capture, 100);
    if (taskId)
        *taskId = id;
    return 0;
}

// ---- Capture inside the host's window ---------------------------------------------------

const TCaptureState* Capture_State() { return &gState; }
const TMailViewer* Capture_MailViewer() { return &gMailViewer; }
const TClipaRecord* Capture_CardRecord() { return &gCardRecord; }

int32_t Capture_Start(CBrowserGlue* glue, THostWindow host)
{
    if (!host)
        return Capture_End(glue);
    // A capture still shown ends first, so that its windows and viewers do
    // not outlive the state that knows them.
    if (gState.fKind != kCaptureKind_None)
        (void)Capture_End(glue);
    RegisterClasses();
    gState = TCaptureState{};
    gState.fHost = host;
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIME_PDF || kind == TOVA_MIME_PDF_VIEWER_1)
        return StartPDF(host);
    if (kind == TOVA_MIME_HTML_MAIL)
        return StartViewer(glue, host, kCaptureKind_Mail);
    if (kind == TOVA_MIME_SNIPPET_CARD)
        return StartViewer(glue, host, kCaptureKind_Card);
    return StartPage(glue, host, kind);
}

int32_t Capture_End(CBrowserGlue* glue)
{
    switch (gState.fKind) {
    case kCaptureKind_Page: DeleteCaptureWindow(glue, gState.fWindow, gState.fPane); break;
    case kCaptureKind_Card:
        DeleteCaptureWindow(glue, gState.fWindow, gState.fPane);
        ReleaseMailViewer();
        ClipaRecord_Clear(&gCardRecord);
        ClipaImageTable_Clear(&gIconTable);
        gCardIcon = TCardIcon{};
        break;
    case kCaptureKind_Mail:
        DeleteCaptureWindow(glue, gState.fWindow, gState.fPane);
        ReleaseMailViewer();
        break;
    case kCaptureKind_PDF: HostWnd_Destroy(gState.fPDFWindow); break;
    default: break;
    }
    if (gState.fOverlay)
        HostWnd_Destroy(gState.fOverlay);
    gState = TCaptureState{};
    return 0;
}

int32_t Capture_ScrollContent(CBrowserGlue* glue, int32_t dy, int32_t* moved)
{
    *moved = 0;
    if (gState.fKind == kCaptureKind_PDF) {
        gState.fLastY = 0;
        return 0;
    }
    if (!gState.fWindow || !gState.fWindow->fCoreWindow)
        return 0;
    TBrowser* browser = glue->fBrowser;
    TBrowserWindow* core = gState.fWindow->fCoreWindow;
    TBrowserPane* pane = TBrowser_WindowRootPane(browser, core);
    TBrowser_PaneScrollBy(browser, pane, 0, dy);
    *moved = pane->fScrollY - gState.fLastY;
    gState.fLastY = pane->fScrollY;
    for (int32_t round = 0; round < kProgressRounds; ++round) {
        if (TBrowser_WindowProgress(browser, core) == kProgressIdle)
            break;
    }
    RepaintPane(gState.fPane);
    HostWnd_Invalidate(gState.fWindow->fFrame);
    return 0;
}

// ---- The bitmaps handed to the host -------------------------------------------------------

plat::gfx::Surface* CaptureBitmap_Surface(int32_t id) { return plat::gfx::BitmapHandleSurface(id); }

void CaptureBitmap_Delete(int32_t id) { (void)plat::gfx::BitmapHandleDelete(id); }

// ---- Pieces of the card and mail renderers ---------------------------------------------

bool Capture_PadSnipText(const char* text, char* out, int32_t size)
{
    constexpr int32_t kColumns = 20;
    constexpr int32_t kTotal = 100;
    int32_t column = 0;
    int32_t used = 0;
    int32_t n = 0;
    auto put = [&](char c) {
        if (n + 1 >= size)
            return false;
        out[n++] = c;
        return true;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p && used < kTotal;) {
        if (*p == '\r' || *p == '\n') {
            // A line break fills the rest of its line.
            const int32_t rest = kColumns - column;
            used += rest;
            column = 0;
            if (!put('\n'))
                return false;
            p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
            continue;
        }
        const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        const bool pictogram = lead && (*p == 0xF8 || *p == 0xF9);
        const int32_t width = lead ? 2 : 1;
        const int32_t bytes = lead && p[1] ? 2 : 1;
        int32_t take = width;
        if (pictogram && column + width >= kColumns)
            take = width + 1;  // a pictogram at the end of a line takes one column more
        for (int32_t i = 0; i < bytes; ++i) {
            if (!put(static_cast<char>(p[i])))
                return false;
        }
        p += bytes;
        column += take;
        used += take;
        if (column >= kColumns)
            column = 0;
    }
    for (; used < kTotal; ++used) {
        if (!put(' '))
            return false;
    }
    out[n] = 0;
    return true;
}

bool Capture_HasDetailsButton(const char* url) { return url && strncasecmp(url, "http://", 7) == 0; }

int32_t Capture_CardColour(const char* version, const char* colourId)
{
    return ClipaCard_Colour(version, colourId);
}

int32_t Capture_ImageType(const char* extension)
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

void Capture_MovieSize(const void* data, int32_t length, int32_t windowWidth, int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    struct TTwipsRect {
        int32_t fLeft;
        int32_t fTop;
        int32_t fRight;
        int32_t fBottom;
    };
    using TGetSwfInfo = int32_t (*)(const void* data, int32_t length, void* buffer, TTwipsRect* frame);
    plat::Library library;
    if (!library.load("flashlite.dll"))
        return;
    const auto info = library.function<TGetSwfInfo>("FI_GetSwfInfo");
    if (!info)
        return;
    TovaMemoryFromScope from(kMemoryFrom_Capture);
    void* buffer = tova_std_memory_alloc(0xFFFF);
    if (!buffer)
        return;
    TTwipsRect frame{};
    const int32_t result = info(data, length, buffer, &frame);
    tova_std_memory_free(buffer);
    library.unload();
    if (result < 0)
        return;
    int32_t w = (frame.fRight - frame.fLeft) / 20;
    int32_t h = (frame.fBottom - frame.fTop) / 20;
    w = w > 0 ? w : -1;
    h = h > 0 ? h : -1;
    if (w > 0 && h > 0 && windowWidth > 0 && windowWidth < w) {
        h = static_cast<int32_t>(static_cast<int64_t>(h) * windowWidth / w);
        w = windowWidth;
    }
    *width = w;
    *height = h;
}
