// Screen capture: the kernel's picture of the page, framed by the skin's screen, kept in
// the view's list and put on the clipboard or saved as a bitmap file.
#include <algorithm>
#include <filesystem>

#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/picture_dialogs.h"
#include "app/shell/containers.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/com/address_table.h"
#include "platform/com/ansi.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/loop/loop.h"
#include "platform/sys/path.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr uint32_t kCaptureFailed = 50037;
constexpr uint32_t kSaveTitle = 50043;
constexpr uint32_t kSaveFilter = 50044;
constexpr uint32_t kNoClipboard = 50045;
constexpr uint32_t kNoFile = 50046;
constexpr uint32_t kTooBig = 50047;
constexpr uint32_t kNotPrinted = 50048;
constexpr uintptr_t kTimeoutTimer = 6;
// Stands in m_nCaptureStatus while no status is waiting to be processed. Any status other than 0,
// kTimedOut included, makes ProcessCapture give up the picture.
constexpr long kNoStatus = -99;
constexpr long kTimedOut = 2;
// The picture's edge in the framed capture, left and above the header.
constexpr int kFrameLeft = 8;
constexpr int kFrameTop = 9;
// Twice kFrameTop: the 9 rows above the header and as many left below the page.
constexpr int kFrameExtra = 18;

enum CaptureMode { kKeep = 0, kPrint = 1, kClipboard = 2, kSave = 3 };

void Blit(plat::gfx::Surface& into, int x, int y, const plat::gfx::Surface& from)
{
    for (int32_t sy = 0; sy < from.height(); ++sy)
        for (int32_t sx = 0; sx < from.width(); ++sx)
            into.setPixel(x + sx, y + sy, from.pixel(sx, sy));
}

// Gives null when the surface can't be created; ProcessCapture then treats the capture as failed.
std::unique_ptr<plat::gfx::Surface> Copy(const plat::gfx::Surface& from)
{
    auto copy = plat::gfx::Surface::Create(from.width(), from.height(), 32);
    if (copy)
        Blit(*copy, 0, 0, from);
    return copy;
}

}  // namespace

void CSK3StdView::OnScreenShot(uint32_t id)
{
    // Any id other than the three named ones counts as kKeep, which needs no page address and adds
    // to the list instead of emptying it.
    const int mode = id == ID_SCREEN_SHOT_PRINT       ? kPrint
                     : id == ID_SCREEN_SHOT_CLIPBOARD ? kClipboard
                     : id == ID_SCREEN_SHOT_SAVE      ? kSave
                                                      : kKeep;
    if (!IsBrowserUsable() || (mode != kKeep && m_strCurrentURL.empty()))
        return;
    if (mode != kKeep)
        m_CaptureList.clear();
    // The page is painted through before the kernel copies it.
    m_BrowserWnd.BringToFront();
    plat::LoopRunUntilIdle(200);
    if (!StartCapture(mode))
        FailCapture();
}

void CSK3StdView::OnUpdateScreenShot(ui::CmdUI& cmd)
{
    // The same conditions OnScreenShot tests again before it acts.
    cmd.Enable(IsBrowserUsable() && (cmd.id == ID_SCREEN_SHOT || !m_strCurrentURL.empty()));
}

bool CSK3StdView::StartCapture(int mode)
{
    // Must come before the handle is touched: m_hCapture belongs to the capture still running.
    if (m_bCapturing)
        return false;
    if (m_hCapture)
        plat::gfx::BitmapHandleDelete(m_hCapture);
    // Zeroed so that the deleted handle is neither deleted again nor taken for the new picture.
    m_hCapture = 0;
    // The kernel gets a number that stands for the address of m_hCapture. It is registered once
    // and used again for later captures.
    if (!m_nCaptureAddress)
        m_nCaptureAddress = plat::AddressRegister(&m_hCapture);
    plat::Variant task;
    const long result = GetControl().CallMethod(Sk3MemberName("GetContentsCapture").fDispId,
                                                {plat::VariantLong(m_nCaptureAddress),
                                                 plat::VariantText(plat::AnsiToWide(m_strCurrentURL)),
                                                 plat::VariantRef(&task)});
    const bool taken = result == 0 && task.vt == plat::VT_I4;
    // Read before the variant is cleared.
    m_nCaptureTask = taken ? task.lVal : 0;
    plat::VariantClear(task);
    if (!taken)
        return false;
    // Address and title are noted now, because the view may show another page by the time the
    // picture is processed.
    m_strCaptureURL = m_strCurrentURL;
    m_strCaptureTitle = m_strPageTitle;
    m_nCaptureMode = mode;
    m_bCapturing = true;
    ShowCaptureProgress();
    SetTimer(kTimeoutTimer, kCaptureTimeout);
    return true;
}

void CSK3StdView::ShowCaptureProgress()
{
    HideCaptureProgress();
    m_pCaptureProgress = std::make_unique<CDlgProgress>(&m_BrowserWnd);
    // Without its window the progress object is dropped, and the capture goes on without it.
    if (!m_pCaptureProgress->Create(&m_BrowserWnd))
        m_pCaptureProgress.reset();
}

void CSK3StdView::HideCaptureProgress()
{
    // The window may already be gone while the object still exists, so it is looked up before it
    // is destroyed.
    if (m_pCaptureProgress && plat::WindowExists(m_pCaptureProgress->GetSafeHandle()))
        plat::WindowDestroy(m_pCaptureProgress->GetSafeHandle());
    m_pCaptureProgress.reset();
}

void CSK3StdView::EditImageCopySettings(ui::Window* parent)
{
    CDlgImageCopy dialog(m_anPictureSettings, m_nPrintOption, parent);
    // Leaving the dialog in any way but OK keeps the old settings.
    if (dialog.DoModal() == ui::IDOK)
        m_anPictureSettings = dialog.GetSettings();
}

void CSK3StdView::OnCaptureTimeout()
{
    KillTimer(kTimeoutTimer);
    // A status other than kNoStatus means a result is already waiting, and the time-out must not
    // overwrite it.
    if (!m_bCapturing || m_nCaptureStatus != kNoStatus)
        return;
    // A box is up: the time-out waits until the user has answered it.
    if (!m_bInputEnabled) {
        SetTimer(kTimeoutTimer, 1000);
        return;
    }
    // Being nonzero, this status leads ProcessCapture to release the handle and warn the user
    // without adding a picture.
    m_nCaptureStatus = kTimedOut;
    ProcessCapture();
}

void CSK3StdView::FailCapture() { WarnCapture(kCaptureFailed); }

// Ends a running capture without a box and without touching the list. With m_bCapturing off, a
// status that still comes in is dropped by ProcessCapture.
void CSK3StdView::AbandonCapture()
{
    if (!m_bCapturing)
        return;
    KillTimer(kTimeoutTimer);
    HideCaptureProgress();
    m_bCapturing = false;
    m_nCaptureStatus = kNoStatus;
    if (m_hCapture)
        plat::gfx::BitmapHandleDelete(m_hCapture);
    m_hCapture = 0;
}

void CSK3StdView::WarnCapture(uint32_t textId)
{
    CModalHold hold(*this);
    SK3WarningBox(BoxOwner(), textId);
}

// Prepares the newest picture on trial and throws the result away. An empty list also fails, so
// callers may use m_CaptureList.back() after a true result.
bool CSK3StdView::NewestCaptureFits()
{
    CSK3DibSection prepared;
    if (!m_CaptureList.empty() && PreparePicture(*m_CaptureList.back().picture, m_anPictureSettings, prepared))
        return true;
    WarnCapture(kTooBig);
    return false;
}

std::unique_ptr<plat::gfx::Surface> CSK3StdView::FramedCapture(const plat::gfx::Surface& page) const
{
    const plat::gfx::Surface* header = GetCaptureHeaderPicture();
    const plat::gfx::Surface* background = m_TerminalList.GetBrowserPicture();
    if (!header || !background || header->width() < 0 || background->width() <= 0)
        return nullptr;
    // The skin's screen, stretched down when the page is taller than it.
    const int height = std::max(background->height(), page.height() + header->height() + kFrameExtra);
    auto framed = plat::gfx::Surface::Create(background->width(), height, 32);
    if (!framed)
        return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        // Picks the background row for each row of the frame. With a background of 400 rows, a
        // page of 500 and a header of 20, the height is 538, and row 269 takes background row 200.
        // The product is formed in 64 bits so that it can't overflow.
        const int32_t from = static_cast<int32_t>(static_cast<int64_t>(y) * background->height() / height);
        for (int32_t x = 0; x < background->width(); ++x)
            framed->setPixel(x, y, background->pixel(x, from));
    }
    Blit(*framed, kFrameLeft, kFrameTop, *header);
    // The page follows directly below the header: with a header of 20 rows it starts at row 29,
    // and a page of 500 rows ends with 9 rows of background left.
    Blit(*framed, kFrameLeft, header->height() + kFrameTop, page);
    return framed;
}

bool CSK3StdView::ProcessCapture()
{
    const long status = m_nCaptureStatus;
    // Reset even when no capture is running, so that a late status can't be taken for the next
    // capture's.
    m_nCaptureStatus = kNoStatus;
    if (!m_bCapturing)
        return false;
    KillTimer(kTimeoutTimer);
    HideCaptureProgress();
    // The capture's state is cleared before any box or dialog opens below; from here on the handle
    // is held only in the local variable.
    m_bCapturing = false;
    const int32_t handle = m_hCapture;
    m_hCapture = 0;
    std::unique_ptr<plat::gfx::Surface> picture;
    if (status == 0) {
        // A picture to be printed stays unframed here, because PrintCapture frames it by the
        // settings of its own dialog.
        if (const plat::gfx::Surface* captured = plat::gfx::BitmapHandleSurface(handle))
            picture = m_nCaptureMode == kPrint || m_anPictureSettings[kPicBorder] == 0 ? Copy(*captured)
                                                                               : FramedCapture(*captured);
    }
    // Released whatever the status was; the picture is a copy of its own.
    if (handle)
        plat::gfx::BitmapHandleDelete(handle);
    if (!picture) {
        FailCapture();
        return false;
    }
    m_CaptureList.push_back({std::move(picture), m_strCaptureURL, m_strCaptureTitle});
    switch (m_nCaptureMode) {
    case kPrint: PrintCapture(); break;
    case kClipboard: CopyCaptureToClipboard(); break;
    case kSave: SaveCapture(); break;
    default: break;
    }
    // True means the picture is in the list, even if printing, copying or saving it then failed.
    return true;
}

void CSK3StdView::PrintCapture()
{
    CModalHold hold(*this);
    if (m_CaptureList.empty()) {
        SK3WarningBox(BoxOwner(), kNotPrinted);
        return;
    }
    // Refers into the list, so the newest entry must stay there until printing is over.
    const plat::gfx::Surface& last = *m_CaptureList.back().picture;
    CDlgPrintImage dialog(last, kDefaultPrintBlock, m_nPrintOption, &m_BrowserWnd);
    if (dialog.DoModal() != ui::IDOK)
        return;
    const PictureSettings& block = dialog.GetSettings();
    std::unique_ptr<plat::gfx::Surface> framed;
    if (block[kPicBorder])
        framed = FramedCapture(last);
    std::unique_ptr<plat::gfx::PrintTarget> printer = dialog.TakePrinter();
    // If a border is wanted but the frame can't be made, nothing is printed and the warning
    // follows.
    const bool printed = (!block[kPicBorder] || framed) && printer &&
                         PrintPicture(*printer, kScreenDotsPerInch, framed ? *framed : last, block);
    if (!printed)
        SK3WarningBox(BoxOwner(), kNotPrinted);
}

void CSK3StdView::CopyCaptureToClipboard()
{
    if (!NewestCaptureFits())
        return;
    if (!PictureToClipboard(*m_CaptureList.back().picture, m_anPictureSettings)) {
        WarnCapture(kNoClipboard);
        return;
    }
    // The copy shows nowhere: the user hears that it is done.
    if (m_bBeepAfterCopy)
        ui::MessageBeep(ui::mb::IconInformation);
}

std::optional<std::string> CSK3StdView::AskCaptureFile(const std::string& folder)
{
    ui::OpenFileRequest request;
    request.owner = GetSafeHandle();
    request.title = LoadResString(kSaveTitle);
    request.filter = LoadResString(kSaveFilter);
    // A folder that has no native form leaves the dialog without a starting directory.
    request.directory = plat::NativePath(folder).value_or(std::string());
    request.save = true;
    request.defaultExtension = ".bmp";
    ui::OpenFileDialog dialog(request);
    const std::optional<std::string> chosen = dialog.run();
    if (!chosen)
        return std::nullopt;
    return plat::SystemPathFromNative(*chosen);
}

void CSK3StdView::SaveCapture()
{
    if (!NewestCaptureFits())
        return;
    CSK3CNTSettings* settings = GetSettings();
    // Character by character: in a double-byte folder name a trail byte may
    // be the backslash's.
    std::string folder = settings ? settings->GetImageFilePath() : std::string();
    // All separators at the end go, since the stored folder ends with one.
    while (!folder.empty() && (mbtext::StrLastChar(folder) == '\\' || mbtext::StrLastChar(folder) == '/'))
        (void)mbtext::StrPopLastChar(folder);
    std::optional<std::string> file;
    {
        // The hold ends with this block, before WarnCapture may take its own.
        CModalHold hold(*this);
        file = AskCaptureFile(folder);
    }
    if (!file)
        return;
    if (settings) {
        // For /pics/a.bmp the name starts at 6, so /pics/ is stored. This happens before the file
        // is written, so the folder is remembered even if writing fails.
        const size_t nameStart = static_cast<size_t>(mbtext::MbsGetFileName(file->c_str()) - file->c_str());
        settings->SetImageFilePath(file->substr(0, nameStart));
    }
    if (!SavePictureFile(*file, *m_CaptureList.back().picture, m_anPictureSettings))
        WarnCapture(kNoFile);
}

// ---- pictures the Screen Capture dialog takes ---------------------------------------------

bool CSK3CNTView::BeginCapture(int mode, int32_t picture)
{
    if (m_bCapturing)
        return false;
    if (m_hCapture)
        plat::gfx::BitmapHandleDelete(m_hCapture);
    m_hCapture = picture;
    m_strCaptureURL = m_strCurrentURL;
    m_strCaptureTitle = m_strPageTitle;
    m_nCaptureMode = mode;
    m_bCapturing = true;
    m_bHandedOver = true;
    return true;
}

bool CSK3CNTView::ProcessCapture()
{
    // No status comes for a picture handed over, so success is set here. The flag is then dropped,
    // and the next kernel capture is judged by its own status.
    if (m_bHandedOver)
        m_nCaptureStatus = 0;
    m_bHandedOver = false;
    return CSK3StdView::ProcessCapture();
}

// Request 0 edits the settings, 1 hands over a picture and 2 processes it, so 2 has to follow a
// successful 1. The answer is 1 for success and 0 for failure or an unknown request.
int CSK3CNTView::OnCaptureDialogRequest(int request, int mode, int32_t picture)
{
    switch (request) {
    case 0:
        EditImageCopySettings(m_pCaptureDialog ? static_cast<ui::Window*>(m_pCaptureDialog) : this);
        return 1;
    case 1:
        if (mode != kPrint)
            m_CaptureList.clear();
        return BeginCapture(mode, picture) ? 1 : 0;
    case 2: return ProcessCapture() ? 1 : 0;
    default: return 0;
    }
}

}  // namespace sk3
