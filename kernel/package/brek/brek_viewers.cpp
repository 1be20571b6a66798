// Operator extensions: the snippet-card viewer and the HTML-mail box.
#include "package/brek/brek_viewers.h"

#include "package/brek/brek_clipaviewer.h"

#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "package/brek/brek_clipaimages.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int32_t kButtonPathRoom = 1024;

// Hands the glue's snippet-card data a new button (nil: none) and frees the
// old one only once the glue and its buttons have let go of it.
void ShowCardButton(CClipaViewer* viewer, plat::gfx::Surface* button, bool shown)
{
    plat::gfx::Surface* old = viewer->fCardButton;
    viewer->fCardButton = button;
    SnipButton_SetCardButton(button ? kClipaButton_Width : 0, button ? kClipaButton_Height : 0, button);
    SnipButton_SetSwitch(shown ? tova_true : tova_false);
    if (old != button)
        plat::gfx::SurfaceDelete(old);
}

}  // namespace

void ClipaViewer_SetCardButton(CClipaViewer* viewer, plat::gfx::Surface* button)
{
    ShowCardButton(viewer, button, button != nullptr);
}

void ClipaViewer_Start(CClipaViewer* viewer)
{
    *viewer = CClipaViewer{};
    // A start shows no card, whatever an earlier start of the library showed.
    ShowCardButton(viewer, nullptr, false);
    // Without its parts the viewer shows no card: every opening fails.
    (void)ClipaViewer_Init(viewer);
    viewer->fStarted = 1;
}

void ClipaViewer_End(CClipaViewer* viewer)
{
    if (viewer->fShown)
        ClipaViewer_CloseAndDiscard(viewer);
    ClipaViewer_Teardown(viewer);
    // The record's texts are tank memory: released while the tank lives.
    ClipaRecord_Delete(viewer->fRecord);
    *viewer = CClipaViewer{};
}

tova_bool ClipaViewer_IsActive(const CClipaViewer* viewer)
{
    return viewer->fActive;
}

tova_bool ClipaViewer_HoldsCard(const CClipaViewer* viewer)
{
    return viewer->fHoldsCard;
}

void ClipaViewer_CloseView(CClipaViewer* viewer)
{
    if (viewer->fShown) {
        ClipaViewer_Close(viewer);
        return;
    }
    viewer->fActive = 0;
    ShowCardButton(viewer, nullptr, false);
}

const char* ClipaViewer_Location(const CClipaViewer* viewer)
{
    return viewer->fLocation;
}

void HTMLMailBox_SetDefaults(CHTMLMailBox* box)
{
    *box = CHTMLMailBox{};
    box->fDefaultsSet = 1;
}

tova_bool HTMLMailBox_IsShowing(const CHTMLMailBox* box)
{
    return box->fShowsMail;
}

void HTMLMailBox_CloseView(CHTMLMailBox* box)
{
    box->fShowsMail = 0;
    HTMLMailBox_CloseViewer(box);
}

const char* HTMLMailBox_Location(const CHTMLMailBox* box)
{
    return box->fLocation;
}

int32_t NuvoViewer_GetInclusionItem(TBrowser* browser, const TBrowserCommand* command, TNuvoInclusionItem* item)
{
    (void)browser;
    (void)command;
    *item = TNuvoInclusionItem{0, -1, 0};
    return -1;
}

namespace {

constexpr int32_t kText_PageTooLarge = 73;
constexpr int32_t kText_DownloadFailed = 136;
constexpr int32_t kCard_SmallSize = 1024;
constexpr int32_t kCard_MaxSize = 102400;

int32_t Refuse(int32_t text)
{
    TKernelText message{};
    GetGlueText(text, &message);
    (void)CBrowserWnd_NotifyShowMessageBox(KernelText_Get(&message), "", 1);
    KernelText_Free(&message);
    return 0;
}

}  // namespace

int32_t ClipaViewer_CheckDownload(CClipaViewer* viewer, const TStreamContent* content)
{
    (void)viewer;
    if (!content)
        return 0;
    const int32_t status = TStreamContent_StatusCode(content);
    if (status > 0 && status != 200 && status != 301 && status != 302 && status != 304)
        return Refuse(kText_DownloadFailed);
    const int32_t announced = TStreamContent_EntityLength(content);
    const int32_t arrived = TStreamContent_CurrentLength(content);
    const int32_t size = announced > arrived ? announced : arrived;
    if (size <= kCard_SmallSize)
        return 1;
    // A snip never needs more than the small size; a card may carry pictures.
    const char* data = TStreamContent_LockData(content);
    const int32_t available = data ? TStreamContent_AvailLength(content) : 0;
    const bool snip = data && ClipaText_SniffType(data, available) == kClipaType_Snip;
    TStreamContent_UnlockData(content);
    return snip || size > kCard_MaxSize ? Refuse(kText_PageTooLarge) : 1;
}

int32_t ClipaViewer_WriteButtonFile(const CClipaViewer* viewer, char* path, int32_t room)
{
    if (!viewer || !path || room <= 0)
        return 0;
    TKernelText folder{};
    CBrowserWnd_NotifyPDFGetTemporaryPath(&folder);
    const int n = folder.fLength > 0 ? std::snprintf(path, static_cast<size_t>(room), "%s/%s", KernelText_Get(&folder),
                                                     "snip_button.bmp")
                                     : -1;
    KernelText_Free(&folder);
    if (n < 0 || n >= room)
        return 0;
    uint8_t* bmp = nullptr;
    int32_t size = 0;
    if (!ClipaBitmaps_Get(kClipaDecoration_Button, &bmp, &size, ClipaViewer_Colour(viewer->fRecord)))
        return 0;
    const plat::FileHandle out = plat::FileOpen(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways);
    bool written = out != plat::kNoFile && plat::FileWrite(out, bmp, static_cast<size_t>(size)) == size;
    if (out != plat::kNoFile)
        written = plat::FileClose(out) && written;
    tova_std_memory_free(bmp);
    return written ? 1 : 0;
}

const char* ClipaViewer_CardPath(const CClipaViewer* viewer) { return viewer->fCardPath; }
const TClipaRecord* ClipaViewer_Record(const CClipaViewer* viewer) { return viewer->fRecord; }
const plat::gfx::Surface* ClipaViewer_ButtonBitmap(const CClipaViewer* viewer) { return viewer->fCardButton; }

TPDFViewer* OperatorGlue_PDFViewer() { return OperatorGlue_Get()->fState.fPDFViewer; }
void OperatorGlue_SetPDFViewer(TPDFViewer* viewer) { OperatorGlue_Get()->fState.fPDFViewer = viewer; }
