// The capture page: what the handset screen shows, built a second time
// inside a window the container owns, so that the container can grab it as
// a picture and scroll it for a long capture. A loaded snippet card becomes
// a message-viewer page, a shown PDF document a picture of its page, a
// shown decorated-mail template a mail-viewer page, and anything else a
// second browser window on the main window's page. A cover window on top
// swallows the mouse presses.
#pragma once

#include "application/win32/pages/hostpages_ClipaCapture.h"
#include "application/win32/pages/hostpages_MailViewer_standin.h"
#include "common/kernel_exports.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libtova/tova_base.h"

#include <memory>

namespace plat::gfx {
class Surface;
}

namespace tova2 {

class CKernelHostCore;
struct CBrowserViewHolder;
struct TBrowser;
struct TBrowserWindow;

enum : int32_t {
    kCaptureMode_None = 0,
    kCaptureMode_CopyWindow = 1,
    kCaptureMode_ClipaPage = 2,
    kCaptureMode_PDFPage = 3,
    kCaptureMode_MailPage = 4,
};
inline constexpr int32_t kCapture_ProgressFinished = 0x7FFFFFFF;
inline constexpr int32_t kCapture_CopyRounds = 99;
inline constexpr int32_t kCapture_ScrollRounds = 100;
inline constexpr int32_t kCapture_AnimationType = 33;

class CCapturePage {
public:
    explicit CCapturePage(CKernelHostCore* core) : fCore(core) {}
    ~CCapturePage();
    CCapturePage(const CCapturePage&) = delete;
    CCapturePage& operator=(const CCapturePage&) = delete;

    // StartCapture: with the container's window the page is built (0; 19
    // when it cannot be built; 20 when the mail template does not read); a
    // page shown already ends first. With 0 the page ends (0).
    int32_t StartCapture(uint32_t container);
    // ScrollContent: the capture page scrolled down by the amount, the
    // distance it moved since the last scroll written as an integer (0 for
    // a PDF page; nothing without a page). Always 0.
    int32_t ScrollCapture(int32_t amount, TAbiVariant* out);
    // Everything of the page gone, as at the browser's end.
    void EndCapture();

    int32_t Mode() const { return fMode; }
    CBrowserViewHolder* View() const { return fView; }
    uint32_t Cover() const { return fCover; }
    uint32_t PDFWindow() const { return fPDFWindow; }
    int32_t ScrollY() const { return fScrollY; }
    const TClipaViewer* ClipaViewer() const { return fClipaViewer; }
    const TMailViewer* MailViewer() const { return fMailViewer; }
    const plat::gfx::Surface* PDFImage() const { return fPDFImage.get(); }

private:
    int32_t CaptureCopyWindow(const THostRect& page);
    int32_t CapturePDFPage(const THostRect& page);
    int32_t CaptureClipaPage(const THostRect& page);
    int32_t CaptureMailPage(const THostRect& page);
    // Common steps 2 and 3: the view inside the container with its window.
    bool MakeView(const THostRect& page, bool viewer);
    // Steps 4 and 5: frame and pane to the page size, shown, and the cover.
    void ShowView(const THostRect& page, bool cover);
    void RunWindow(int32_t rounds);
    void RepaintView();

    CKernelHostCore* fCore;
    int32_t fMode = kCaptureMode_None;
    uint32_t fContainer = 0;
    CBrowserViewHolder* fView = nullptr;
    int32_t fScrollY = 0;
    uint32_t fCover = 0;
    uint32_t fPDFWindow = 0;
    std::unique_ptr<plat::gfx::Surface> fPDFImage;
    TClipaViewer* fClipaViewer = nullptr;
    TClipaRecord* fClipaRecord = nullptr;
    TClipaImageList fClipaImages{};
    TMailViewer* fMailViewer = nullptr;
};

// The snippet card's field reader behind GetClipaSnipURL and its siblings:
// 0 and nothing written without a loaded card; else the field's text (empty
// when it has none) as a text variant, with 28 for no such field.
int32_t HostCore_ReadClipaField(int32_t field, TAbiVariant* out);
// The loaded card's kind (1 a SNIP, 0 a CARD), its details button's size
// (70 by 20) and the button's bitmap as the card holds it: 1, or 0 with
// nothing written without a loaded card.
int32_t HostCore_ClipaIsSnip(int32_t* out);
int32_t HostCore_ClipaSnipButtonSize(int32_t* width, int32_t* height);
int32_t HostCore_ClipaSnipButtonBitmap(const uint8_t** out_bitmap, int32_t* out_size);

// The panes of a window loaded again from their contents: 1 when every pane
// was, 0 otherwise.
int32_t ReopenPanes(TBrowser* browser, TBrowserWindow* window);

// 1 while the PDF viewer shows a document.
tova_bool HostPDF_IsLoaded();

}  // namespace tova2
