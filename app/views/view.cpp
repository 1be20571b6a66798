// The browser view: creating the browser, the start sequence, preferences, document hints and skin set-up.
#include "app/views/view.h"

#include <algorithm>
#include <utility>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/dialogs/bookmark_file.h"
#include "app/dialogs/folders.h"
#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/pdf_sheet.h"
#include "app/views/event_sink.h"
#include "app/dialogs/setup_sheet.h"
#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/disp_template.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/terminal_list.h"
#include "app/shell/work_folder.h"
#include "app/views/event_sink.h"
#include "common/mbtext.h"
#include "common/version_info.h"
#include "platform/com/address_table.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/loop/display.h"
#include "platform/loop/cursor.h"
#include "platform/sys/debug.h"
#include "platform/sys/path.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr uint32_t kBoxWarningSystemModal = 0x1030;

// The wait cursor for the life of a scope.
class WaitCursor {
public:
    // CursorSet hands back the cursor it replaces, and the destructor puts that one back, so
    // nested scopes unwind in the right order. Copying is barred below because a second copy would
    // restore the cursor twice.
    WaitCursor() : m_previous(plat::CursorSet(plat::kCursorWait)) {}
    ~WaitCursor() { plat::CursorSet(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    plat::CursorId m_previous;
};


// The cast gives null while there is no application object, or when it is of another class, so
// callers test the result before using it.
CSK3StdApp* App()
{
    return dynamic_cast<CSK3StdApp*>(ui::Application::Get());
}

// The Terminal Information dialog of the view: what the user confirms there
// reaches the kernel at once, not only at the next start.
class CViewTerminalInfo final : public CDlgTerminalInfo {
public:
    explicit CViewTerminalInfo(CSK3CNTView& view) : CDlgTerminalInfo(&view), m_view(view) {}
    // The base handler runs first because its outcome is read from the window: one that is hidden
    // afterwards counts as accepted. PushTerminalState then reads the values back from the
    // settings, not from the dialog's fields.
    void OnOK() override
    {
        CDlgTerminalInfo::OnOK();
        // A value the dialog refused keeps it open, and the settings as they were.
        if (!IsVisible())
            m_view.PushTerminalState();
    }

private:
    CSK3CNTView& m_view;
};

}  // namespace

// The pointer is set by the constructor of CSK3CNTView and cleared by the destructor of
// CSK3StdView, so callers have to expect null before the view is made and after it is gone.
CSK3StdView* GetBrowserView()
{
    CSK3StdApp* app = App();
    return app ? app->view : nullptr;
}

// ---- construction ---------------------------------------------------------------------------

CSK3StdView::CSK3StdView()
{
    background = ui::SystemColor(ui::SysColor::ButtonFace);
    LoadURLHistory();
}

// The order matters: the log window and the download dialog were created on this view and go
// first, then the browser, and only then the capture's address and bitmap, which the kernel could
// write to while it ran.
CSK3StdView::~CSK3StdView()
{
    SaveURLHistory();
    m_pLogWindow.reset();
    m_pDownload.reset();
    m_BrowserWnd.DestroyBrowser();
    // The kernel has ended: nothing writes the capture's handle any more.
    plat::AddressRelease(m_nCaptureAddress);
    if (m_hCapture)
        plat::gfx::BitmapHandleDelete(m_hCapture);
    // The application's pointer is cleared only if it still names this view, so a view that
    // registered itself later is left in place.
    if (CSK3StdApp* app = App(); app && app->view == this)
        app->view = nullptr;
}

// The view registers itself here, after the base constructor has run, so GetBrowserView does not
// give out a view whose base part is still being built. The base destructor takes the registration
// back.
CSK3CNTView::CSK3CNTView()
{
    if (CSK3StdApp* app = App())
        app->view = this;
}

CSK3CNTView::~CSK3CNTView() = default;

// The table is built on the first call and chained to the base view's. IDC_START_BROWSER3 stands
// in both tables; the handler named here calls the base step itself. First page shares its update
// handler with previous page, and last page with next page, since each pair is possible under the
// same condition. OnPDFSheet is mapped as ranges of one id because it needs the id to choose its
// page.
const ui::MessageMap* CSK3CNTView::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnStartBrowser3>(IDC_START_BROWSER3),
        ui::MapMessage<CSK3CNTView, &CSK3CNTView::OnAppLButtonDown>(plat::msg::LButtonDown),
        ui::MapMessage<CSK3CNTView, &CSK3CNTView::OnAppLButtonUp>(plat::msg::LButtonUp),
        ui::MapMessage<CSK3CNTView, &CSK3CNTView::OnAppMouseMove>(plat::msg::MouseMove),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnNotifyStartBrowser>(IDC_NOTIFY_START_BROWSER),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnSplashDisplayed>(IDC_NOTIFY_SPLASH_DISPLAYED),
        ui::MapCommandRange<CSK3CNTView, &CSK3CNTView::OnSizeItem>(ID_SIZE_FIRST, ID_SIZE_LAST),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateSizeItem>(ID_SIZE_FIRST, ID_SIZE_LAST),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnViewSource>(ID_VIEW_SOURCE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateViewSource>(ID_VIEW_SOURCE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnRetry>(ID_RETRY),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateUsableUnlockedApp>(ID_RETRY),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnCacheClear>(ID_CACHE_CLEAR),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateUsableUnlockedApp>(ID_CACHE_CLEAR),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnCookieClear>(ID_COOKIE_CLEAR),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateUsableUnlockedApp>(ID_COOKIE_CLEAR),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFZoomIn>(ID_PDF_ZOOM_IN),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFZoomIn>(ID_PDF_ZOOM_IN),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFZoomOut>(ID_PDF_ZOOM_OUT),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFZoomOut>(ID_PDF_ZOOM_OUT),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFFitPage>(ID_PDF_FIT_PAGE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFRotateRight>(ID_PDF_ROTATE_RIGHT),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFRotateLeft>(ID_PDF_ROTATE_LEFT),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFPrevPage>(ID_PDF_PREV_PAGE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFPrevPage>(ID_PDF_PREV_PAGE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFFirstPage>(ID_PDF_FIRST_PAGE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFPrevPage>(ID_PDF_FIRST_PAGE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFNextPage>(ID_PDF_NEXT_PAGE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFNextPage>(ID_PDF_NEXT_PAGE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFLastPage>(ID_PDF_LAST_PAGE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFNextPage>(ID_PDF_LAST_PAGE),
        ui::MapCommandRange<CSK3CNTView, &CSK3CNTView::OnPDFLayout>(ID_PDF_LAYOUT_SINGLE, ID_PDF_LAYOUT_FACING),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFLinkMode>(ID_PDF_LINK_MODE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFSearch>(ID_PDF_SEARCH),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnPDFSearch>(IDC_NOTIFY_NEED_SEARCH),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdatePDFLinkMode>(ID_PDF_LINK_MODE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnDispStateChanged>(IDC_NOTIFY_DISP_STATE_CHANGED),
        ui::MapMessage<CSK3CNTView, &CSK3CNTView::OnSetFocusMessage>(plat::msg::SetFocus),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnAbout>(ID_APP_ABOUT),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnOptions>(ID_OPTIONS),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateOptions>(ID_OPTIONS),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnTerminalInfo>(ID_TERMINAL_INFO),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateTerminalInfo>(ID_TERMINAL_INFO),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnGpsLocation>(ID_GPS_LOCATION),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateHandsetText>(ID_GPS_LOCATION),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnMyProfile>(ID_MY_PROFILE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateHandsetText>(ID_MY_PROFILE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnScreenCapture>(ID_SCREEN_CAPTURE),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateScreenCapture>(ID_SCREEN_CAPTURE),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnClipaInfo>(ID_CLIPA_INFO),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateClipaInfo>(ID_CLIPA_INFO),
        ui::MapCommandRange<CSK3CNTView, &CSK3CNTView::OnPDFSheet>(ID_PDF_PROPERTIES, ID_PDF_PROPERTIES),
        ui::MapCommandRange<CSK3CNTView, &CSK3CNTView::OnPDFSheet>(ID_PDF_ZOOM_TO, ID_PDF_ZOOM_TO),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnSSLCertificates>(ID_SSL_CERTIFICATES),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnNewTabURL>(ID_NEW_TAB_URL),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateNewTab>(ID_NEW_TAB_URL),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnNewTabBookmark>(ID_NEW_TAB_BOOKMARK),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateNewTab>(ID_NEW_TAB_BOOKMARK),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnNewTabLink>(ID_NEW_TAB_LINK),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateNewTabLink>(ID_NEW_TAB_LINK),
        ui::MapCommand<CSK3CNTView, &CSK3CNTView::OnVirtualPointer>(ID_VIRTUAL_POINTER),
        ui::MapUpdateCommand<CSK3CNTView, &CSK3CNTView::OnUpdateVirtualPointer>(ID_VIRTUAL_POINTER),
    };
    static const ui::MessageMap map{CSK3StdView::ThisMap(), kEntries};
    return &map;
}

void CSK3CNTView::OnAbout()
{
    // Made without a parent, the box would leave the main window and the
    // screen taking keys and clicks while it is up.
    CDlgAbout dialog;
    if (CSK3StdMainFrame* frame = GetMainFrame())
        dialog.SetOwnerHandle(frame->GetSafeHandle());
    // Browser input is off for as long as the box is up. The two calls form a pair: leaving the
    // function between them would keep the page without input.
    GetBrowserWnd().EnableBrowserInput(false);
    dialog.DoModal();
    GetBrowserWnd().EnableBrowserInput(true);
}

// Runs the set-up sheet and, if it was confirmed and asks for a restart, works out whether the
// chosen display still matches a size menu item before the browser is started again.
// PushPreferences hands the changed settings to the kernel during that start, so nothing is sent
// from here.
void CSK3CNTView::OnOptions()
{
    CSK3CNTSettings* settings = GetSettings();
    // The same test as in OnUpdateOptions, made again so that a command arriving while the item
    // should be grey does nothing.
    if (!settings || !IsBrowserUsable() || IsInputLocked())
        return;
    // The focus is remembered before the sheet takes it. The window may be gone by the time the
    // sheet closes, so it is tested before it gets the focus back.
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgSetup sheet(this, settings);
    sheet.m_bSimulationBelow5 = settings->GetSimulationMode() < 5;
    GetBrowserWnd().EnableBrowserInput(false);
    const int result = sheet.DoModal();
    GetBrowserWnd().EnableBrowserInput(true);
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
    // Confirming alone is not enough: without a restart request the running browser stays as it
    // is. The request is cleared straight after this test, so that it does not count again the
    // next time the sheet is confirmed.
    if (result != ui::IDOK || !settings->restartRequest)
        return;
    settings->restartRequest = 0;
    // The display the sheet set stands for a size menu item only when it is
    // the default or the chosen template exactly.
    settings->SetExeRunOption(1);
    settings->SetDefaultMKOption(0);
    // The choice is first taken to be a custom size with no menu item behind it. The comparison
    // below takes that back if it finds an exact match.
    m_bCustomSize = true;
    const CSK3StdDispTemplateList templates;
    MarkSizeItem(0, false);
    MarkSizeItem(templates.GetTemplateCount(), false);
    const int32_t index = settings->GetSelectDispTemplateIndex();
    const CSize dots = settings->GetDispDotSize();
    const int32_t font = settings->GetDispFontSize();
    const CSize standard = DefaultDisplaySize(settings->GetSimulationMode());
    CSK3StdDispTemplate t;
    // Index 0 stands for the default display and index n for template n - 1. With index 2,
    // template 1 must agree in width, height and font size; if the user changed just the font,
    // neither test holds and the size stays custom.
    const bool isDefault = index == 0 && dots.cx == standard.cx && dots.cy == standard.cy && font == kDefaultDisplayFontSize;
    const bool isTemplate = index > 0 && templates.GetTemplate(index - 1, t) && t.width == dots.cx &&
                            t.height == dots.cy && t.fontSize == font;
    if (isDefault || isTemplate) {
        settings->SetExeRunOption(0);
        settings->SetDefaultMKOption(isDefault ? 1 : 2);
        m_bCustomSize = false;
    }
    // The page on show is opened again, or the home page if there is none. This comes after the
    // run options are stored, since the start that follows reads the settings.
    RestartBrowser(GetCurrentURL().empty() ? settings->GetHomePageURL() : GetCurrentURL());
    UpdateLogWindowTitle();
}

void CSK3CNTView::OnUpdateOptions(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !IsInputLocked()); }

// Works as a toggle. The dialog is made on first use and then kept, shown or hidden, so its fields
// are loaded again from the settings on each call. If it cannot be created the pointer is emptied,
// and the next command tries afresh.
void CSK3CNTView::OnTerminalInfo()
{
    if (!IsBrowserUsable() || IsInputLocked())
        return;
    if (!m_pTerminalInfo) {
        m_pTerminalInfo = std::make_unique<CViewTerminalInfo>(*this);
        if (!m_pTerminalInfo->Create(this, false)) {
            m_pTerminalInfo.reset();
            return;
        }
    }
    m_pTerminalInfo->Reload();
    m_pTerminalInfo->Show(!m_pTerminalInfo->IsVisible());
}

void CSK3CNTView::OnUpdateTerminalInfo(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserUsable() && !IsInputLocked());
    // The check mark follows the window's visibility, not the object's existence, because a hidden
    // dialog is kept for later use.
    cmd.SetCheck(m_pTerminalInfo && m_pTerminalInfo->IsVisible() ? 1 : 0);
}

// Shared by the dialogs for location, profile and card information. Browser input is switched off
// first and comes back after the modal hold has ended; the focus is returned last, and only to a
// window that still exists.
void CSK3CNTView::RunHandsetModal(ui::Dialog& dialog)
{
    const plat::WindowHandle focus = ui::FocusGet();
    GetBrowserWnd().EnableBrowserInput(false);
    {
        // The braces around the hold make it end before browser input is switched on again.
        CModalHold hold(*this);
        (void)dialog.DoModal();
    }
    GetBrowserWnd().EnableBrowserInput(true);
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
}

// What the handset sends is kept in the settings; the kernel has no call
// that takes it, so nothing goes to the browser here.
void CSK3CNTView::OnGpsLocation()
{
    if (!CanEditHandsetText())
        return;
    CDlgGpsLocation dialog(this, GetSettings());
    RunHandsetModal(dialog);
}

void CSK3CNTView::OnMyProfile()
{
    if (!CanEditHandsetText())
        return;
    CDlgMyProfile dialog(this, GetSettings());
    RunHandsetModal(dialog);
}

// Both the commands and their menu items ask here. The mode limit is the one OnStartBrowser3 uses
// before it passes the location and profile texts to the kernel, so an edit reaches the kernel
// with a later start.
bool CSK3CNTView::CanEditHandsetText()
{
    CSK3CNTSettings* settings = GetSettings();
    return settings && settings->GetSimulationMode() > 3 && IsBrowserUsable() && !IsInputLocked();
}

void CSK3CNTView::OnUpdateHandsetText(ui::CmdUI& cmd) { cmd.Enable(CanEditHandsetText()); }

// Runs the capture dialog with the main window shut off and input locked. The dialog calls back
// into the view through the function given to it, and the view reaches the dialog through
// m_pCaptureDialog while it is open.
void CSK3CNTView::OnScreenCapture()
{
    if (!IsBrowserUsable() || GetCurrentURL().empty() || IsInputLocked())
        return;
    // A picture the view takes becomes a bitmap handle it owns; a refused
    // one goes back to the dialog, which drops it.
    CDlgCapture dialog(&GetBrowserWnd(), [this](int request, int mode, CDlgCapture::Picture& picture) {
        // Only the begin request brings a picture with it. Others are passed on with handle 0 and
        // leave the picture argument alone.
        if (request != CDlgCapture::kRequestBegin)
            return OnCaptureDialogRequest(request, mode, 0);
        // The picture is moved into a handle first because the view's side works with handles. If
        // the request is refused, nobody else keeps that handle, so it is deleted here; if it is
        // taken, the handle must stay alive after this function returns.
        const int32_t handle = plat::gfx::BitmapHandleAdopt(std::move(picture));
        const int taken = OnCaptureDialogRequest(request, mode, handle);
        if (!taken)
            (void)plat::gfx::BitmapHandleDelete(handle);
        return taken;
    });
    // Raises the modal depth, so a restart asked for while the dialog is up is held back and does
    // not end the kernel under the capture.
    SetModalState(true);
    SetInputLock(true);
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    if (frame)
        frame->EnableInput(false);
    // The dialog lives on this function's stack. The pointer is valid only during DoModal and has
    // to be null again before the function returns.
    m_pCaptureDialog = &dialog;
    (void)dialog.DoModal();
    m_pCaptureDialog = nullptr;
    if (frame)
        frame->EnableInput(true);
    SetInputLock(false);
    // Undone last, because lowering the depth to zero may post the restart that waited. By then
    // the dialog pointer is null and the input lock is off.
    SetModalState(false);
}

void CSK3CNTView::OnUpdateScreenCapture(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserUsable() && !GetCurrentURL().empty() && !IsInputLocked());
}

// The kernel answers 0 while a snippet card is loaded.
bool CSK3CNTView::CanShowClipaInfo()
{
    CSK3CNTSettings* settings = GetSettings();
    // The kernel is asked last: the earlier tests stop the evaluation, so no call goes to it while
    // the browser is not usable or input is locked.
    return settings && settings->GetSimulationMode() > 2 && IsBrowserUsable() && !IsInputLocked() &&
           GetControl().NXHTMLExt_Clipa_IsLoaded() == 0;
}

void CSK3CNTView::OnClipaInfo()
{
    if (!CanShowClipaInfo())
        return;
    CDlgClipaInfo dialog(GetControl(), this);
    RunHandsetModal(dialog);
}

void CSK3CNTView::OnUpdateClipaInfo(ui::CmdUI& cmd) { cmd.Enable(CanShowClipaInfo()); }

long CSK3CNTView::ClearFlashSharedObjects() { return GetControl().NXHTMLExt_ClearFlashMobileSharedObject(); }

// A sheet counts as open only if the object exists, its window still exists and that window is
// visible. Closing it merely hides it, so the pointer alone would say too much.
bool CSK3CNTView::IsPDFSheetOpen() const
{
    return m_pPDFSheet && plat::WindowExists(m_pPDFSheet->GetSafeHandle()) &&
           plat::WindowIsVisible(m_pPDFSheet->GetSafeHandle());
}

void CSK3CNTView::OnPDFSheet(uint32_t id)
{
    if (IsPDFSheetOpen()) {
        // An open sheet just gets the focus. It stays on the page it shows, even when the command
        // asked for the other one.
        ui::FocusSet(m_pPDFSheet->GetSafeHandle());
        return;
    }
    // A sheet the user closed is only hidden: it is made again on its new page.
    ClosePDFSheet();
    m_pPDFSheet = std::make_unique<CMyPropertyPDFSheet>(GetControl());
    // The start page is chosen before Create, as the sheet is built from it. The zoom command
    // opens the tasks page, the properties command the properties page.
    m_pPDFSheet->SetStartPage(id == ID_PDF_ZOOM_TO ? CMyPropertyPDFSheet::kTasksPage
                                                   : CMyPropertyPDFSheet::kPropertiesPage);
    if (!m_pPDFSheet->Create(this))
        m_pPDFSheet.reset();
}

// The window is destroyed while its object still exists, and the object is released afterwards.
// The existence test covers a window that has already gone, and calling this without a sheet does
// nothing.
void CSK3CNTView::ClosePDFSheet()
{
    if (m_pPDFSheet && plat::WindowExists(m_pPDFSheet->GetSafeHandle()))
        plat::WindowDestroy(m_pPDFSheet->GetSafeHandle());
    m_pPDFSheet.reset();
}

void CSK3CNTView::OnDispStateChanged()
{
    UpdatePDFMenu();
    // The tasks page may have no window of its own yet even though the sheet is open, so its
    // handle is tested before it is refreshed.
    if (IsPDFSheetOpen() && m_pPDFSheet->GetTasksPage().GetSafeHandle() != plat::kNoWindow)
        m_pPDFSheet->GetTasksPage().Refresh();
}

// The sheet and the PDF menu belong to the document being left, so both are cleared before the
// next one is asked for. This happens even if the base then opens nothing because the address is
// empty or the browser is not running.
void CSK3CNTView::Navigate(const std::string& url)
{
    ClosePDFSheet();
    GrayPDFMenu();
    CSK3StdView::Navigate(url);
}

// The three start commands are the steps of one start sequence, posted one after another. A double
// click goes to the same handler as a press, so that the second of two quick clicks still counts
// as a press on a key of the handset.
const ui::MessageMap* CSK3StdView::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnStartBrowser1>(IDC_START_BROWSER1),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnStartBrowser2>(IDC_START_BROWSER2),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnStartBrowser3>(IDC_START_BROWSER3),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnAbortLoading>(IDC_ABORT_LOADING),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnDeferredRestart>(IDC_DEFERRED_RESTART),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnActiveXInfo>(IDM_ACTIVEXINFO),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnTimerMessage>(plat::msg::Timer),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnKeyDownMessage>(plat::msg::KeyDown),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnKeyUpMessage>(plat::msg::KeyUp),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnCharMessage>(plat::msg::Char),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnMouseWheelMessage>(plat::msg::MouseWheel),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnLButtonDownMessage>(plat::msg::LButtonDown),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnLButtonDownMessage>(plat::msg::LButtonDoubleClick),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnLButtonUpMessage>(plat::msg::LButtonUp),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnMouseMoveMessage>(plat::msg::MouseMove),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnDropFilesMessage>(kMsgDropFiles),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnSetFocusMessage>(plat::msg::SetFocus),
        ui::MapMessage<CSK3StdView, &CSK3StdView::OnKillFocusMessage>(plat::msg::KillFocus),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnExit>(ui::ID_APP_EXIT),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateExit>(ui::ID_APP_EXIT),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnWindowSize>(ID_WINDOW_SIZE),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateWindowSize>(ID_WINDOW_SIZE),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnStop>(ID_STOP),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateUsable>(ID_STOP),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnReload>(ID_RELOAD),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateUsableUnlocked>(ID_RELOAD),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnHome>(ID_HOME),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateHome>(ID_HOME),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnURLBarJump>(ID_URLBAR_JUMP),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateURLBarJump>(ID_URLBAR_JUMP),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnHistoryBack>(ID_HISTORY_BACK),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateHistoryBack>(ID_HISTORY_BACK),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnHistoryForward>(ID_HISTORY_FORWARD),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateHistoryForward>(ID_HISTORY_FORWARD),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnAddBookmark>(ID_ADD_BOOKMARK),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateAddBookmark>(ID_ADD_BOOKMARK),
        ui::MapCommandRange<CSK3StdView, &CSK3StdView::OnEncoding>(ID_ENCODING_FIRST, ID_ENCODING_LAST),
        ui::MapCommandRange<CSK3StdView, &CSK3StdView::OnScreenShot>(ID_SCREEN_SHOT, ID_SCREEN_SHOT),
        ui::MapCommandRange<CSK3StdView, &CSK3StdView::OnScreenShot>(ID_SCREEN_SHOT_PRINT, ID_SCREEN_SHOT_PRINT),
        ui::MapCommandRange<CSK3StdView, &CSK3StdView::OnScreenShot>(ID_SCREEN_SHOT_CLIPBOARD, ID_SCREEN_SHOT_SAVE),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateScreenShot>(ID_SCREEN_SHOT),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateScreenShot>(ID_SCREEN_SHOT_PRINT),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateScreenShot>(ID_SCREEN_SHOT_CLIPBOARD,
                                                                            ID_SCREEN_SHOT_SAVE),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateEncoding>(ID_ENCODING_FIRST, ID_ENCODING_LAST),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnImageCopySettings>(ID_IMAGE_COPY_SETTINGS),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnOverload>(ID_OVERLOAD),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateOverload>(ID_OVERLOAD),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnCommSpeed>(ID_COMM_SPEED),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateCommSpeed>(ID_COMM_SPEED),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnOpenFile>(ID_OPEN_FILE),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateUsableUnlocked>(ID_OPEN_FILE),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnLogScreen>(ID_LOG_SCREEN),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnJumpURL>(ID_JUMP_URL),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateUsable>(ID_JUMP_URL),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnHistory>(ID_HISTORY),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateUsable>(ID_HISTORY),
        ui::MapCommand<CSK3StdView, &CSK3StdView::OnBookmarks>(ID_BOOKMARKS),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateBookmarks>(ID_BOOKMARKS),
        ui::MapNotify<CSK3StdView, &CSK3StdView::OnTerminalSelected>(ui::cbn::SelChange, IDC_COMBO_TELEPHONE),
        ui::MapUpdateCommand<CSK3StdView, &CSK3StdView::OnUpdateLogScreen>(ID_LOG_SCREEN),
    };
    static const ui::MessageMap map{ui::View::ThisMap(), kEntries};
    return &map;
}

void CSK3StdView::OnInitialUpdate()
{
    ui::View::OnInitialUpdate();
    // The result is not looked at: a failure has already been told to the user, and m_bInitialised
    // stays false, which the set-up, drawing and shut-down code tests.
    CreateBrowser();
}

ui::Window* CSK3StdView::BoxOwner() { return &m_BrowserWnd; }

void CSK3StdView::SetStatusText(const std::string& text)
{
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->SetStatusText(text);
}

// UpdateWindow paints at once instead of leaving it to the message loop, so that the new state is
// on the screen before a long start step blocks the thread.
void CSK3StdView::RefreshView()
{
    Invalidate();
    UpdateWindow();
}

// ---- creating the browser ------------------------------------------------------------------------

bool CSK3StdView::CreateBrowser()
{
    if (!m_BrowserWnd.Create(this)) {
        SK3MessageBox(nullptr, ids::kControlUnknown, kBoxWarningSystemModal);
        // Posted, not sent: the frame closes after the call that is creating this view has
        // returned.
        if (CSK3StdMainFrame* frame = GetMainFrame())
            frame->Post(plat::msg::Close);
        return false;
    }
    // Set only once the browser window exists. From here on drawing, skin set-up and shut-down do
    // their work; before it they return at once.
    m_bInitialised = true;
    if (CSK3StdApp* app = App())
        m_TerminalList.showRanges = app->buttonFlag != 0;
    // Nothing reads this object; it is here for its lifetime, which covers the reading of all
    // eight themes below.
    const CSK3StdSkin::PictureCache pictures;
    // The handsets are read once per theme: a damaged one would be told as
    // often, each box to be answered; each text is told once.
    std::vector<std::string> told;
    for (int theme = 0; theme < 8; ++theme) {
        // A theme counts as read only if both calls succeed. One that fails does not stop the
        // loop, so the remaining themes are still tried. Eight failures with the same text give
        // one box.
        if (m_TerminalList.Build(GetSafeHandle(), theme) && m_TerminalList.Rebuild(true, theme))
            continue;
        const std::string text = m_TerminalList.GetErrorText();
        if (std::find(told.begin(), told.end(), text) != told.end())
            continue;
        told.push_back(text);
        SK3MessageBox(this, text, kBoxWarningSystemModal);
    }
    // This dialog and the log window are optional: if one cannot be created its pointer is emptied
    // and the browser still runs. Code that uses either has to test for null.
    m_pDownload = std::make_unique<CDlgDownload>(this);
    if (!m_pDownload->Create(this, false))
        m_pDownload.reset();
    m_pLogWindow = std::make_unique<CDlgViewLog>(m_LogStore, this);
    if (!m_pLogWindow->Create(this, false))
        m_pLogWindow.reset();
    return true;
}

// ---- the start sequence ----------------------------------------------------------------------------

void CSK3StdView::SetModalState(bool modal)
{
    // Boxes can nest, so a depth is counted instead of a flag kept. With two open the depth is 2;
    // closing one leaves 1 and input stays off, closing the other gives 0. A surplus false stops
    // at 0, so it cannot make the next box count as none.
    m_nModalDepth = modal ? m_nModalDepth + 1 : std::max(0, m_nModalDepth - 1);
    // This flag also holds back timer 1's capture polling in OnViewTimer while a box is up.
    m_bInputEnabled = m_nModalDepth == 0;
    ResumeDeferredRestart();
}

void CSK3StdView::OnKernelEventEnd()
{
    // A surplus end is ignored. A negative depth would let the next event count as none, and a
    // restart could then run inside it.
    if (m_nKernelEventDepth > 0)
        --m_nKernelEventDepth;
    ResumeDeferredRestart();
}

void CSK3StdView::ResumeDeferredRestart()
{
    // Posted: the kernel's call that showed the box or sent the event has yet to return.
    if (m_nKernelEventDepth == 0 && m_nModalDepth == 0 && m_DeferredRestart)
        PostCommand(IDC_DEFERRED_RESTART);
}

bool CSK3StdView::DeferRestart(const std::string& url)
{
    // True tells the caller that the restart has been put off and that it must do nothing more.
    // Either an event or a box is enough to put it off.
    if (m_nKernelEventDepth == 0 && m_nModalDepth == 0)
        return false;
    // One request is kept, the latest: two made during the same box lead to a single restart with
    // the second address.
    m_DeferredRestart = url;
    return true;
}

void CSK3StdView::OnDeferredRestart()
{
    // Tested again because the command was posted: another event or box may have begun since,
    // whose end will post it anew, or an earlier copy of the command may already have used up the
    // request.
    if (!m_DeferredRestart || m_nKernelEventDepth > 0 || m_nModalDepth > 0)
        return;
    // The address is moved into a local and the member emptied first, since RestartBrowser resets
    // that member while it is still using its argument.
    const std::string url = *std::exchange(m_DeferredRestart, std::nullopt);
    // What a derived view does before the restart was done when it was asked for.
    CSK3StdView::RestartBrowser(url);
}

// Ends the running kernel, clears what belonged to it and posts the first step of a new start. The
// steps then follow one another as posted commands, so the message loop runs between them.
// m_nStartStep says which step is due, and m_strPendingURL carries the page to the last one.
void CSK3StdView::RestartBrowser(const std::string& url)
{
    // Under a kernel event or a box for the kernel the kernel is inside its
    // own call: ending it (and loading the next) there would pull it from
    // under that call. The restart follows once both are over.
    if (DeferRestart(url))
        return;
    // A kernel serves the host's messages while its thread stops: a restart
    // one of them asks for is kept for the start that follows the end
    // (ending the kernel again from inside its end would wait on its call
    // lock and fail).
    if (m_bEndingBrowser) {
        m_DeferredRestart = url;
        return;
    }
    m_DeferredRestart.reset();
    KillTimer(5);
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->SetStatusMark(false);
    if (m_pCommSpeed)
        m_pCommSpeed->DestroyWindow();
    m_nOverloadMode = 0;
    m_bOverloadAdjustable = false;
    m_bAdjusting = false;
    // The kernel's end serves the messages posted before it: steps of an
    // earlier start among them are passed over.
    m_nStartStep = 0;
    // The flag spans just the call that ends the kernel. While it is set, a nested restart is
    // stored for this one to pick up, and OnNotifyStartBrowser ignores its command.
    m_bEndingBrowser = true;
    m_BrowserWnd.EndBrowser();
    m_bEndingBrowser = false;
    // A restart asked for during the end (from a message it served, or held
    // back from a box or event it raised) came after this one: its page is
    // the one to open, and this start is the one it asked for.
    std::string target = url;
    if (m_DeferredRestart)
        target = *std::exchange(m_DeferredRestart, std::nullopt);
    // A capture the ended kernel drew is not reported any more: the next
    // browser would wait for it, unusable, until its time-out said it failed.
    AbandonCapture();
    m_bCanGoBack = m_bCanGoForward = false;
    // Name and version describe a loaded kernel, so they stay empty until OnStartBrowser1 has
    // loaded the next one.
    m_strKernelName.clear();
    m_nKernelVersion = 0;
    m_bErrorsSuppressed = false;
    m_bStarted = false;
    m_bStartFailed = false;
    SetPageTitle("");
    // Callers may pass the current address itself as the argument. It has been copied into the
    // target by now, so clearing it here does not lose the page to open.
    SetCurrentURL("");
    m_strPendingURL = target;
    RefreshView();
    // The step is marked as due before its command is posted, because the handler does nothing
    // unless the number matches.
    m_nStartStep = 1;
    PostCommand(IDC_START_BROWSER1);
}

// Lets a posted step run once and only if it is the one due. If a restart comes while step 3 is
// still in the queue, the due step becomes 1: the old command 3 finds 1 and returns, the new
// command 1 takes it. A second copy of a command finds another number and is passed over as well.
bool CSK3StdView::TakeStartStep(int step)
{
    if (m_nStartStep != step)
        return false;
    m_nStartStep = 0;
    return true;
}

// First step: loads the kernel named in the settings. On success it records the kernel and posts
// step 2; on failure it marks the start as failed and tells the user which kernel could not be
// loaded.
void CSK3StdView::OnStartBrowser1()
{
    if (!TakeStartStep(1))
        return;
    WaitCursor wait;
    CSK3CNTSettings* settings = GetSettings();
    const std::string name = settings ? settings->GetKernelName() : std::string();
    const int version = settings ? settings->kernelVersion : 0;
    // Starts out as the load error, so that a kernel refused by CheckKernel takes the same failure
    // path without being loaded.
    long result = SK3ATX_ERROR_DLL_LOAD;
    if (CheckKernel(name, version))
        result = GetControl().LoadKernel(name.c_str(), version);
    if (CheckResult(result)) {
        m_strKernelName = name;
        m_nKernelVersion = version;
        RefreshView();
        m_nStartStep = 2;
        PostCommand(IDC_START_BROWSER2);
        return;
    }
    // The failure is recorded before the box appears, because the box serves messages and handlers
    // run from there should already see the failed state.
    OnStartFailed();
    char versionText[32];
    // The version is kept as one number with two digits for the minor part: 305 becomes
    // "Ver.3.05".
    std::snprintf(versionText, sizeof versionText, "   Ver.%d.%02d", version / 100, version % 100);
    SK3MessageBox(this, LoadResString(ids::kCannotAccessDll) + "\n\"" + name + versionText + "\"",
                  kBoxWarningSystemModal);
}

// Second step: hands over the preferences and starts the browser in the loaded kernel. The last
// step, which opens the page, is posted only if this succeeded.
void CSK3StdView::OnStartBrowser2()
{
    if (!TakeStartStep(2))
        return;
    // This has to come between loading the kernel and starting the browser: the calls go to the
    // loaded kernel, and the browser is to start with these values.
    PushPreferences();
    // Marks a start in progress. It is set back on success and failure alike, before either branch
    // goes on.
    m_bStartIdle = false;
    long result;
    {
        WaitCursor wait;
        result = m_BrowserWnd.StartBrowser();
    }
    CheckResult(result);
    m_bStartIdle = true;
    if (result == SK3ATX_S_OK) {
        // The certificates are added to a browser that has started, and before step 3 is posted,
        // so they are in place when the first page is requested.
        LoadRootCertificates();
        RefreshView();
        m_nStartStep = 3;
        PostCommand(IDC_START_BROWSER3);
        return;
    }
    OnStartFailed();
    SK3MessageBox(this, ids::kCannotStartBrowser, kBoxWarningSystemModal);
}

// Last step: opens the pending page, moves the focus to the browser and records the handset as one
// whose browser has started.
void CSK3StdView::OnStartBrowser3()
{
    if (!TakeStartStep(3))
        return;
    if (!m_strPendingURL.empty()) {
        // Copied and cleared before the call. Navigate takes a reference, so clearing the member
        // with it still in use would empty the address, and a page that has been handed over must
        // not be opened again.
        const std::string url = m_strPendingURL;
        m_strPendingURL.clear();
        Navigate(url);
    }
    if (GetControl().GetSafeHandle() != plat::kNoWindow)
        ui::FocusSet(GetControl().GetSafeHandle());
    m_bStarted = true;
    plat::CursorSet(plat::kCursorArrow);
    if (CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin()) {
        // OnStartFailed falls back on this name, so it is set only here, where the whole start
        // sequence has been passed.
        m_strStartedSkin = skin->GetSkinName();
        // A handset the start chose on its own becomes the one in use, so the
        // next run is no first run and keeps the user's preferences rather
        // than taking the skin's again.
        if (CSK3CNTSettings* settings = GetSettings(); settings && settings->GetSkinName().empty())
            settings->skinName = m_strStartedSkin;
        plat::DebugPrintf("nexasim: %s started (%s)\n", skin->GetSkinName().c_str(), m_strKernelName.c_str());
    }
}

void CSK3StdView::OnAbortLoading()
{
    if (IsBrowserUsable())
        GetControl().AbortLoadingContents();
}

void CSK3StdView::OnActiveXInfo()
{
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgVersionInfo dialog(this, this);
    dialog.DoModal();
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
}

// Accepts whatever it is asked about. A result of 0 would make OnStartBrowser1 skip the load and
// report a load error.
int CSK3StdView::CheckKernel(const std::string&, int) { return 1; }

void CSK3StdView::OnStartFailed()
{
    // PageToReopen reads this flag to hand the page that was not opened to the next handset.
    m_bStartFailed = true;
    // The handset in use stays the last one whose browser started here (none
    // yet: the next start chooses again), so a start never comes back to a
    // browser that cannot start.
    if (CSK3CNTSettings* settings = GetSettings())
        settings->skinName = m_strStartedSkin;
}

// Ends the browser for good. The flags are set first, so that code reached during the end sees a
// view that is closing; lists and history are saved while the settings exist; the kernel goes
// last. A view whose browser window was not created has nothing to end and returns at once.
void CSK3StdView::ShutDownBrowser()
{
    if (!m_bInitialised)
        return;
    m_bSetUp = false;
    m_bStartIdle = false;
    m_bEnded = true;
    // A restart that waited would start the browser of a closing program.
    m_DeferredRestart.reset();
    SaveBookmarks(m_BookmarkList);
    // Kept while the settings still stand: the view itself goes only after them.
    SaveURLHistory();
    // The timers are stopped before the kernel ends, so that no new tick leads to work on a
    // browser that is going away.
    KillTimer(1);
    KillTimer(3);
    KillTimer(5);
    OnBrowserShutDown();
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->SetStatusMark(false);
    m_BrowserWnd.EndBrowser();
    // Cleared after the kernel has ended, so that lines logged during the end are removed too; the
    // window is then refreshed from the empty store.
    m_LogStore.Clear();
    RefreshLogWindow();
    m_bStartIdle = true;
}

// Pushes two groups of values: those the current skin defines, then those the user sets. Without a
// skin the first group is left out, without settings the second.
void CSK3StdView::PushPreferences()
{
    CSK3ATXCtrl_NXHTML& c = GetControl();
    if (CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin()) {
// The macro builds the preference's name and the getter's name from one word:
// SK3_PUSH(PrefCSSMode) becomes c.SetPref("PrefCSSMode", skin->GetPrefCSSMode()). A new line
// therefore needs a skin getter of exactly that name, and a misspelt one does not compile.
#define SK3_PUSH(name) c.SetPref(#name, skin->Get##name())
// For texts the pointer holds for the length of the call, even if the getter returns a temporary
// string.
#define SK3_PUSH_TEXT(name) c.SetPref(#name, skin->Get##name().c_str())
        SK3_PUSH(PrefFitIntoPane);
        SK3_PUSH(PrefEnableWordwrap);
        SK3_PUSH(PrefProgressiveDisplayContent);
        SK3_PUSH(PrefEnableTabIndex);
        SK3_PUSH(PrefAnimateImage);
        SK3_PUSH(PrefEnableKinsoku);
        SK3_PUSH(PrefDisplayTable);
        SK3_PUSH(PrefEnableJavaScript);
        SK3_PUSH(PrefEnableScrollbar);
        SK3_PUSH(PrefBaseLineGap);
        SK3_PUSH(PrefCanvasMarginWidth);
        SK3_PUSH(PrefCanvasMarginHeight);
        SK3_PUSH(PrefBlinkOnPeriod);
        SK3_PUSH(PrefBlinkOffPeriod);
        SK3_PUSH(PrefSingleSelectDefaultSize);
        SK3_PUSH(PrefMultipleSelectDefaultSize);
        SK3_PUSH(PrefTextAreaDefaultRows);
        SK3_PUSH(PrefTextAreaDefaultCols);
        SK3_PUSH(PrefUseBoldFont);
        SK3_PUSH(PrefUseItalicFont);
        SK3_PUSH(PrefUseUnderlinedFont);
        SK3_PUSH(PrefEnableMarquee);
        SK3_PUSH(PrefEnableBlink);
        SK3_PUSH(PrefEnableSup);
        SK3_PUSH(PrefEnableSub);
        SK3_PUSH(PrefUseStrikedFont);
        SK3_PUSH(PrefEnableFrameSet);
        SK3_PUSH(PrefEnableIFrame);
        SK3_PUSH(PrefCSSMode);
        SK3_PUSH_TEXT(PrefDefaultStyleSheet);
        SK3_PUSH(PrefMaxPageSize);
        SK3_PUSH(PrefHeapSize);
        SK3_PUSH(PrefMaxHistories);
        SK3_PUSH(PrefCacheMode);
        SK3_PUSH(PrefL1CacheEntries);
        SK3_PUSH(PrefL1CacheTotalSize);
        SK3_PUSH(PrefL1CacheContentSize);
        SK3_PUSH(PrefL2CacheEntries);
        SK3_PUSH(PrefL2CacheTotalSize);
        SK3_PUSH(PrefL2CacheContentSize);
        SK3_PUSH_TEXT(PrefFontFaceFixed);
        SK3_PUSH_TEXT(PrefFontFaceProportional);
        SK3_PUSH(PrefGrayScaleTransparency);
        SK3_PUSH(PrefColorMode);
        SK3_PUSH(PrefHTTPConnectTimeout);
        SK3_PUSH(PrefCookieMode);
        SK3_PUSH(PrefMaxTotalCookies);
        SK3_PUSH(PrefMaxCookiesPerDomain);
        SK3_PUSH(PrefMaxLengthPerCookie);
        SK3_PUSH(PrefMaxVisits);
        SK3_PUSH(PrefDaysToExpireVisits);
        SK3_PUSH(PrefEnableMouseEvent);
        SK3_PUSH(PrefLangset);
#undef SK3_PUSH
#undef SK3_PUSH_TEXT
    }
    CSK3CNTSettings* s = GetSettings();
    if (!s)
        return;
    c.SetPref("PrefDisplayImage", s->displayImages);
    static constexpr Sk3MemberName kFontSizes[] = {"PrefFontSize1", "PrefFontSize2", "PrefFontSize3", "PrefFontSize4",
                                                   "PrefFontSize5", "PrefFontSize6", "PrefFontSize7"};
    // Font sizes are numbered from 1 to 7 and the array of names from 0, hence n - 1.
    for (int n = 1; n <= 7; ++n)
        c.SetPref(kFontSizes[n - 1], s->GetFontSize(n));
    c.SetPref("PrefUserAgent", s->GetUserAgent().c_str());
    c.SetPref("PrefUseProxy", s->useProxy);
    c.SetPref("PrefProxyHost", s->GetProxyHost().c_str());
    c.SetPref("PrefNoProxyFor", s->GetNoProxyFor().c_str());
    c.SetPref("PrefProxyHTTPPort", s->proxyHTTPPort);
    c.SetPref("PrefProxyHTTPSPort", s->proxyHTTPSPort);
    c.SetPref("PrefUseHTTP11OverProxy", s->useHTTP11OverProxy);
    c.SetPref("PrefPrimaryDNS", s->GetPrimaryDNS().c_str());
    c.SetPref("PrefSecondaryDNS", s->GetSecondaryDNS().c_str());
    // The kernel keeps the history and the visited links there between runs.
    const std::string data = s->GetUserDataFolder();
    (void)CreateFolderTree(data);
    c.SetBrowserDataSaveDirectory(data.c_str());
}

// Reads a whole file into the buffer. False means it could not be opened as a plain file, and the
// buffer is then untouched; an empty file gives true and an empty buffer.
bool CSK3StdView::ReadFileData(const std::string& path, std::string& buffer)
{
    const auto native = plat::NativePath(path);
    if (!native)
        return false;
    // Only a file has a length to size the buffer: a pipe or a device in the
    // folder would keep the start waiting for an end that never comes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*native, ec))
        return false;
    const auto length = std::filesystem::file_size(*native, ec);
    if (ec)
        return false;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return false;
    buffer.resize(static_cast<size_t>(length));
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The file may have become shorter since its length was asked for. Cutting the buffer to the
    // bytes actually read keeps trailing zeros from passing as data.
    buffer.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// Offers the files directly in the certificate folder to the kernel, whatever their extension;
// subfolders are not entered. A missing folder or an unreadable file is passed over without a
// message, so it does not stop the start.
void CSK3StdView::LoadRootCertificates()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || settings->GetCertificateFolder().empty())
        return;
    const auto folder = plat::NativePath(settings->GetCertificateFolder());
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec))
        return;
    // If the folder cannot be opened, the error code form gives an iterator already at its end,
    // and the loop body does not run.
    for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
        if (entry.is_directory(ec))
            continue;
        const std::string path =
            mbtext::JoinPath(settings->GetCertificateFolder(),
                             plat::SystemPathFromNative(entry.path().filename().string()).value_or(""));
        // The control's data length is 32 bits: a longer file is not read at
        // all (its length came round to a wrong one, a negative one past 2 GiB).
        const auto size = entry.file_size(ec);
        // The limit is 2147483647 bytes, so a file of 3 GiB is skipped. The error code is tested
        // along with it because the size means nothing when the query failed.
        if (ec || size > uintmax_t(INT32_MAX))
            continue;
        std::string data;
        if (!ReadFileData(path, data))
            continue;
        // The handle the kernel reads the data through is the buffer's address id.
        plat::ScopedAddress handle(data.data());
        // The address id and the buffer last only until the end of this pass, so the call has to
        // have taken what it needs by the time it returns.
        GetControl().AppendRootCert(handle.id(), static_cast<long>(data.size()));
    }
}

// ---- document hints and skin set-up --------------------------------------------------------------

void CSK3StdView::OnUpdate(ui::View*, intptr_t hint, void* object)
{
    // Hints 1, 3, 4 and 5 carry a text; hint 6 carries the frame's activation
    // state as a number, which must not be read as a text.
    const bool carriesText = hint == 1 || hint == 3 || hint == 4 || hint == 5;
    // A text hint sent without an object counts as an empty text, and the pointer is not followed.
    const std::string text = carriesText && object ? *static_cast<const std::string*>(object) : std::string();
    // Hint 4 only stores the skin file's path; SetUpSkin, run by hint 1, reads it. A skin file
    // named at the start must therefore arrive before hint 1.
    switch (hint) {
    case 1: SetUpSkin(text); break;
    case 2: ShutDownBrowser(); break;
    case 3: {
        // A copy, because the check may rewrite the address. The accepted form is the one kept as
        // the current address, while OpenURLIfSupported starts again from the original text and
        // checks it itself.
        std::string location = text;
        const bool accepted = m_TerminalList.CheckLocation(location);
        // A start on its way would open its own page after this one (or this
        // one not at all, before its browser runs): the start opens it.
        if (accepted && m_nStartStep != 0)
            m_strPendingURL = location;
        else
            OpenURLIfSupported(text);
        if (accepted)
            SetCurrentURL(location);
        break;
    }
    case 4: m_strSkinFile = text; break;
    case 5: {
        // The new skin opens with the page now on show, or with the home page if there is none.
        std::string url = m_strCurrentURL;
        if (url.empty())
            if (CSK3CNTSettings* s = GetSettings())
                url = s->GetHomePageURL();
        OpenSkinFile(text, url);
        break;
    }
    case 6: OnDocumentHint6(static_cast<int>(reinterpret_cast<intptr_t>(object))); break;
    case 7:
        if (m_pLogWindow)
            m_pLogWindow->Show(false);
        break;
    // Posted so that the start begins after the document's update has returned.
    case 8: PostCommand(IDC_NOTIFY_START_BROWSER); break;
    default: break;
    }
}

// Chooses the handset when the document is ready and starts its browser. A named skin file comes
// first, then the stored handset, then the newest one; if none can be applied, whatever the list
// holds as current is used.
void CSK3StdView::SetUpSkin(const std::string& url)
{
    if (!m_bInitialised)
        return;
    m_TerminalList.visibleHeight = GetClientRect().height();
    CSK3CNTSettings* settings = GetSettings();
    // Read before a handset is selected, because SelectTerminal may write a name into the settings
    // and the first run could then no longer be recognised.
    const bool firstRun = settings && !settings->HasSkinName();
    std::string name = settings ? settings->GetSkinName() : std::string();
    // Without a handset of the user's own, the newest generation's, whose browser starts.
    // It is also the list's current one, which a stored handset no longer
    // installed falls back to: the list's first may be a generation whose
    // browser cannot start.
    const std::string newest = m_TerminalList.GetNewestTerminalName();
    (void)m_TerminalList.SelectByName(newest);
    if (name.empty())
        name = newest;
    bool applied = m_strSkinFile.empty() ? SelectTerminal(name, url, firstRun) : OpenSkinFile(m_strSkinFile, url);
    // A skin file that cannot be read (its box has said so) leaves the
    // handset in use, not whichever the list holds first, whose browser may
    // not start.
    if (!applied && !m_strSkinFile.empty())
        applied = SelectTerminal(name, url, firstRun);
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->GetToolBar().FillTerminalBox();
    // Timer 1 drives the capture polling and timer 3 the hover check. Both are started here and
    // stopped in ShutDownBrowser.
    SetTimer(1, kPollPeriod);
    SetTimer(3, kHoverPeriod);
    if (!applied)
        ApplySkin(PageToReopen(url), firstRun);
    m_bSetUp = true;
}

// Switches to the named handset and restarts the browser with it. False comes back only for an
// empty name: an unknown one falls back to the list's current handset and still counts as applied.
bool CSK3StdView::SelectTerminal(const std::string& name, const std::string& url, bool firstRun)
{
    if (name.empty())
        return false;
    CSK3CNTSettings* settings = GetSettings();
    if (!m_TerminalList.SelectByName(name)) {
        CSK3StdSkin* current = m_TerminalList.GetCurrentSkin();
        const std::string retry = current ? current->GetSkinName() : std::string();
        // The fallback is stored as well, so that the settings no longer name a handset that the
        // list does not have.
        if (settings)
            settings->skinName = retry;
        m_TerminalList.SelectByName(retry);
    }
    // The check needs a string it may change. An address that is empty or refused for this handset
    // is replaced by the page PageToReopen finds.
    std::string start = url;
    if (start.empty() || !m_TerminalList.CheckLocation(start))
        start = PageToReopen("");
    ApplySkin(start, firstRun);
    return true;
}

std::string CSK3StdView::PageToReopen(const std::string& url) const
{
    // The first address found wins: the one given, the page on show, the page of a failed start,
    // the home page, and without settings an empty text. RestartBrowser clears the current
    // address, so after a failed start the pending page is the one reached.
    if (!url.empty())
        return url;
    if (!m_strCurrentURL.empty())
        return m_strCurrentURL;
    // A start that failed never opened its page; the next handset takes it over.
    if (m_bStartFailed && !m_strPendingURL.empty())
        return m_strPendingURL;
    const CSK3CNTSettings* settings = GetSettings();
    return settings ? settings->GetHomePageURL() : std::string();
}

bool CSK3StdView::OpenSkinFile(const std::string& path, const std::string& url)
{
    if (path.empty())
        return false;
    // The loaded skin is selected by its path, which serves as its name in the list. If either
    // call fails, the browser in use is not touched.
    if (m_TerminalList.LoadSkinFile(path) && m_TerminalList.SelectByName(path)) {
        // True makes the settings take over the skin's values as on a first run, even if the user
        // already had a handset.
        ApplySkin(url, true);
        return true;
    }
    // The list's own reason is shown if it has one, otherwise a general text, in both cases with
    // the path below it.
    std::string text = m_TerminalList.GetErrorText();
    if (text.empty())
        text = LoadResString(ids::kSkinFileUnreadable);
    SK3WarningBox(this, text + "\n\"" + path + "\"");
    return false;
}

// Puts the list's current skin into use. The settings take it over first, then the frame is sized
// and the skin drawn, and the restart comes last, because the start it begins reads the settings
// and the layout prepared here.
void CSK3StdView::ApplySkin(const std::string& url, bool firstRun)
{
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    CSK3CNTSettings* settings = GetSettings();
    if (skin && settings)
        settings->TakeOverSkin(*skin, firstRun);
    LayoutFrame();
    // Hidden while the picture around it changes.
    m_BrowserWnd.Show(false);
    m_TerminalList.RefreshPictures();
    if (skin && m_bInitialised) {
        // Drawn straight to the window so that the new handset shows at once; the Invalidate below
        // still brings a regular repaint.
        if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
            DrawSkin(*dc, 0, 0, skin->GetSkinSize().cx, skin->GetSkinSize().cy);
    }
    Invalidate();
    OnSkinApplied();
    OnSkinApplied2();
    RestartBrowser(url);
}

void CSK3StdView::LayoutFrame()
{
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    CSK3StdMainFrame* frame = GetMainFrame();
    if (!skin || !frame)
        return;
    // The compact size narrows the window and leaves its height alone: a skin of 300 by 600 with a
    // reduction of 40 gives 260 by 600.
    const int reduction = m_bCompactSize ? skin->GetSkinWindowReduction() : 0;
    frame->SetScreenSize(skin->GetSkinSize().cx - reduction, skin->GetSkinSize().cy);
    // Read again after the frame has been resized, since the client area may have changed with it.
    m_TerminalList.visibleHeight = GetClientRect().height();
}

// Adds the values of the extended kernel to those of the base. Some calls depend on the simulation
// mode and are left out below their limit; without settings the mode counts as 0 and only the zoom
// rate is sent.
void CSK3CNTView::PushPreferences()
{
    // The zoom bar's entry 3: 100 %.
    constexpr int kDefaultZoomIndex = 3;
    CSK3StdView::PushPreferences();
    CSK3ATXCtrl_NXHTML& c = GetControl();
    CSK3CNTSettings* s = GetSettings();
    const CSK3StdApp* app = App();
    const int32_t mode = s ? s->GetSimulationMode() : 0;
    if (s) {
        // The shift multiplies by 1024: a setting of 512 is sent as 524288.
        c.SetPref("NXHTMLExt_PrefFlashHeapSize", static_cast<long>(s->GetWorkMemorySize()) << 10);
        if (mode >= 2)
            c.PDF_SetScrollbarSize(s->GetPDFScrollbarSize());
        c.SetPref("NXHTMLExt_PrefOSLocale", app && app->japanese ? 0 : 1);
        if (mode > 3)
            c.NXHTMLExt_SetFlashNum(s->GetFlashNum());
        c.NXHTMLExt_SetSoundLib(s->GetSoundLib());
        c.NXHTMLExt_SetGetMovie(s->GetGetMovie());
        c.NXHTMLExt_SetUseScript(s->GetUseScript());
        c.NXHTMLExt_SetUseCookie(s->GetUseCookie());
        c.NXHTMLExt_SetUseReferer(s->GetUseReferer());
        c.NXHTMLExt_SetUseWndAutorun(s->GetWndAutorun());
        c.SetCharcode(s->GetCharcode());
    }
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    // The bar is missing if the main window is of another class or has not made one; the default
    // zoom is used then. LayoutFrame creates the bar before a skin change restarts the browser, so
    // the user's zoom is normally found.
    const CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr;
    c.NXHTMLExt_SetZoomRate(bar && bar->GetZoomBar() ? bar->GetZoom() : kDefaultZoomIndex);
    if (!s)
        return;
    ApplyFontSizeTable();
    // The virtual pointer starts switched off after each start. The view's flag and the kernel's
    // mode are reset together so that the menu item and the kernel agree.
    m_bVirtualPointer = false;
    if (mode > 7)
        c.NXHTMLExt_SetVPMode(0);
    c.NXHTMLExt_SetMoviePlay(s->GetMoviePlay());
}

// Sets the seven font sizes from the skin's own sizes, scaled for the display font. It starts from
// the skin and not from the sizes now in the settings, so repeated starts do not scale a size that
// was already scaled.
void CSK3CNTView::ApplyFontSizeTable()
{
    CSK3CNTSettings* s = GetSettings();
    if (!s)
        return;
    struct Row {
        int32_t font, small, medium, large;
    };
    static constexpr Row kRows[] = {{16, 12, 16, 20}, {24, 20, 24, 30}, {30, 24, 30, 40}};
    // The table's sizes are those of a handset whose skin keeps the stock
    // sizes (16, 20, 24 on the medium display font). A skin of its own sizes
    // keeps them on that font and has them scaled as the table scales the
    // stock ones, so that a small screen's handset is not given sizes made
    // for a large screen and still follows the user's display font.
    constexpr Row kStock{0, 16, 20, 24};
    // A display font outside the table leaves the stock row in place. Source and target are then
    // equal and the skin's sizes come out unchanged: 12 gives (12 * 16 + 8) / 16 = 12.
    Row row = kStock;
    const int32_t font = s->GetDispFontSize();
    for (const Row& r : kRows)
        if (r.font == font)
            row = r;
    const CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    const int32_t owns[7] = {skin ? skin->GetPrefFontSize1() : kStock.small,
                             skin ? skin->GetPrefFontSize2() : kStock.small,
                             skin ? skin->GetPrefFontSize3() : kStock.small,
                             skin ? skin->GetPrefFontSize4() : kStock.medium,
                             skin ? skin->GetPrefFontSize5() : kStock.large,
                             skin ? skin->GetPrefFontSize6() : kStock.large,
                             skin ? skin->GetPrefFontSize7() : kStock.large};
    for (int n = 1; n <= 7; ++n) {
        // Sizes 1 to 3 use the small column, 4 the medium and 5 to 7 the large. With display font
        // 24, a skin's size 4 of 18 is scaled from 20 to 24: (18 * 24 + 10) / 20 = 22, the nearest
        // whole size to 21.6.
        const int32_t to = n <= 3 ? row.small : n == 4 ? row.medium : row.large;
        const int32_t from = n <= 3 ? kStock.small : n == 4 ? kStock.medium : kStock.large;
        const int32_t own = owns[n - 1];
        // Rounded to the nearest size; the setter keeps it within 1 to 99.
        s->SetFontSize(n, static_cast<int32_t>((int64_t{own} * to + from / 2) / from));
    }
}

// Hands the simulated state of the handset, such as battery, signal, volume and clock, to the
// running kernel. It is called at each start and when the terminal dialog is confirmed; with no
// browser running it does nothing, and the next start sends the values.
void CSK3CNTView::PushTerminalState()
{
    CSK3CNTSettings* s = GetSettings();
    if (!s || !IsBrowserRunning())
        return;
    CSK3ATXCtrl_NXHTML& c = GetControl();
    c.NXHTMLExt_SetUseTerminalInfo(s->GetTermUseRegist());
    // The kernel's value runs opposite to the setting: non-zero is sent as 0, and 0 as 1. Power
    // mode and time set-up below are turned round in the same way.
    c.NXHTMLExt_SetTermLanguage(s->GetLanguageJapan() != 0 ? 0 : 1);
    c.NXHTMLExt_SetTermPowerMode(s->GetPowerBattery() != 0 ? 0 : 1);
    c.NXHTMLExt_SetTermBatteryMax(s->GetTermBatteryMax());
    c.NXHTMLExt_SetTermBatteryCurrent(s->GetTermBatteryValue());
    c.NXHTMLExt_SetTermSignalMax(s->GetTermElectricWaveMax());
    c.NXHTMLExt_SetTermSignalCurrent(s->GetTermElectricWaveValue());
    c.NXHTMLExt_SetTermVolumeMax(s->GetTermVolumeMax());
    c.NXHTMLExt_SetTermVolumeCurrent(s->GetTermVolumeValue());
    c.NXHTMLExt_SetTermTimeSetup(s->GetTimeSetup() != 0 ? 0 : 1);
    c.NXHTMLExt_SetTermTimeYear(s->GetTermTimeYear());
    c.NXHTMLExt_SetTermTimeMonth(s->GetTermTimeMonth());
    c.NXHTMLExt_SetTermTimeDay(s->GetTermTimeDay());
    c.NXHTMLExt_SetTermTimeHour(s->GetTermTimeHour());
    c.NXHTMLExt_SetTermTimeMinute(s->GetTermTimeMinute());
    c.NXHTMLExt_SetTermTimeSecond(s->GetTermTimeSecond());
}

void CSK3CNTView::UpdateLogWindowTitle()
{
    CSK3CNTSettings* s = GetSettings();
    if (CDlgViewLog* log = GetLogWindow(); log && s)
        (void)plat::WindowSetText(log->GetSafeHandle(),
                                  LoadResString(ids::kSimulateModeTitle) + s->GetCurrentSimulationModeName());
}

void CSK3CNTView::ShowFirstLogWindow()
{
    // The caller has to make sure that the log window exists, as it is used here without a test.
    CDlgViewLog* log = GetLogWindow();
    // Made centred over the view, it would hide the handset: it moves beside
    // the main window and a screen window of its own, to the right where the
    // screen has room for it, else to the left, else below.
    const plat::WindowHandle top = GetMainFrame() ? GetMainFrame()->GetSafeHandle() : plat::kNoWindow;
    if (top != plat::kNoWindow) {
        plat::Rect handset = plat::WindowGetRect(top);
        const plat::WindowHandle screenWindow = m_BrowserWnd.GetSafeHandle();
        // A screen window counts only if it is visible and has no parent. The log window must then
        // clear both, so the area to avoid becomes the rectangle around the two.
        if (screenWindow != plat::kNoWindow && plat::WindowParent(screenWindow) == plat::kNoWindow &&
            plat::WindowIsVisible(screenWindow))
            handset = plat::gfx::Union(handset, plat::WindowGetRect(screenWindow));
        const plat::Rect own = plat::WindowGetRect(log->GetSafeHandle());
        const plat::Rect screen = plat::Display().screenRect();
        plat::gfx::Point at{handset.right, handset.top};
        // On a screen 1920 wide, with the handset from 1500 to 1900 and a log 600 wide, the right
        // side would end at 2500. The left side fits, and the log goes to 1500 - 600 = 900. If no
        // side has room, it goes to the lower right corner and may cover part of the handset.
        if (at.x + own.width() > screen.right) {
            if (handset.left - own.width() >= screen.left)
                at.x = handset.left - own.width();
            else if (handset.bottom + own.height() <= screen.bottom)
                at = {handset.left, handset.bottom};
            else
                at = {screen.right - own.width(), screen.bottom - own.height()};
        }
        (void)plat::WindowSetRect(log->GetSafeHandle(), {at.x, at.y, at.x + own.width(), at.y + own.height()});
    }
    // Shown after the move, so that it appears in its final place.
    log->Show(true);
    log->RefreshLogList();
}

// Wraps the base's last step: the splash mode is set before the page is opened, and the log window
// and the extended kernel's remaining values follow once the base has finished.
void CSK3CNTView::OnStartBrowser3()
{
    // This only looks at the step and leaves it due, because the base handler called below has to
    // find it and take it.
    if (!IsStartStepDue(3))
        return;
    CSK3CNTSettings* s = GetSettings();
    const int32_t mode = s ? s->GetSimulationMode() : 0;
    // A start completed while the browser is being ended (the kernel's end
    // pumps the messages posted before it) has nothing to hand them to, and
    // a call into the kernel now would wait on the end's own call.
    if (mode >= 2 && !m_bSplashShown && IsBrowserRunning())
        GetControl().PDF_SetShowSplashMode();
    CSK3StdView::OnStartBrowser3();
    const auto* app = dynamic_cast<CSK3StdApp*>(ui::Application::Get());
    // In preview the log window stays closed and the first start is not used up.
    if (m_bFirstStart && GetLogWindow() && !(app && app->previewFlag)) {
        m_bFirstStart = false;
        ShowFirstLogWindow();
        // Showing the log window may have taken the focus. Given to the view, it is passed on to
        // the browser by OnSetFocusMessage if the screen is docked.
        ui::FocusSet(GetSafeHandle());
    }
    // Named at every start: the mode may have changed since the last.
    UpdateLogWindowTitle();
    // Tested again after the base step, since the calls below need a browser that is still
    // running.
    if (!s || !IsBrowserRunning())
        return;
    const bool terminalInfoShown = m_pTerminalInfo && m_pTerminalInfo->GetSafeHandle() != plat::kNoWindow;
    if (terminalInfoShown)
        m_pTerminalInfo->Reload();
    PushTerminalState();
    CSK3ATXCtrl_NXHTML& c = GetControl();
    c.NXHTMLExt_SetFlashPhoneWaitMode(s->GetStandByFlash());
    c.NXHTMLExt_SetLogOutputMode(s->GetLogMode());
    c.NXHTMLExt_SetSimulateMode(s->GetCurrentSimulationModeName().c_str());
    c.NXHTMLExt_SetUseHostsFile(s->GetUseHostsFile());
    c.NXHTMLExt_SetHostsFilePath(s->GetHostsFilePath().c_str());
    // A terminal dialog left over from an earlier start is kept, but takes input only in modes
    // above 4.
    if (terminalInfoShown)
        (void)ui::WindowEnable(m_pTerminalInfo->GetSafeHandle(), mode > 4);
    if (mode > 3) {
        c.NXHTMLExt_SetGpsLocationData(s->GetGpsLocationData().c_str());
        c.NXHTMLExt_SetMyProfileData(s->GetMyProfileData().c_str());
        c.NXHTMLExt_SetFlashFontMode(s->GetFlashFont());
        c.NXHTMLExt_SetFlashScalableFontSizeMin(s->GetFlashScalableFontSizeMin());
        c.NXHTMLExt_SetFlashScalableFontSizeMax(s->GetFlashScalableFontSizeMax());
        c.NXHTMLExt_SetFlashDispMode(s->GetFlashDispMode());
        // The view's choice outlives the kernel, so each new kernel has to be told of it.
        c.PDF_SetPDFUIMode(m_bLinkMode ? 1 : 0);
    }
    // The kernel of these handsets parents its own windows to the main
    // window; it knows the window by its handle.
    if (mode >= 6)
        if (CSK3StdMainFrame* frame = GetMainFrame())
            c.NXHTMLExt_SetMainWnd(static_cast<long>(frame->GetSafeHandle()));
}

void CSK3CNTView::OnDocumentHint6(int state)
{
    // Once the browser has ended the font is left alone; otherwise a late activation would
    // register it again after the shut-down had taken it back.
    if (!IsBrowserEnded())
        ApplyPictogramFont(true);
    CSK3StdView::OnDocumentHint6(state);
}

void CSK3CNTView::ShutDownBrowser()
{
    // The kernel ends first, and the font is taken back after it, so that it stays registered for
    // as long as the browser may draw with it.
    CSK3StdView::ShutDownBrowser();
    ApplyPictogramFont(false);
}

// Registers the pictogram font for the system's user-defined characters while the browser runs,
// and passes an empty name when it stops. One particular font file found already registered is
// kept in both cases.
void CSK3CNTView::ApplyPictogramFont(bool running)
{
    CSK3CNTSettings* s = GetSettings();
    if (!s)
        return;
    auto* app = dynamic_cast<CSK3StdApp*>(ui::Application::Get());
    // The registration is kept per code page: 932 is the Japanese one, 1252 the Western European
    // one.
    const std::string codePage = app && app->japanese ? "932" : "1252";
    const std::string own = mbtext::JoinPath(s->GetInstallFolder(), "skyloom_ai.tte");
    CSK3SettingsFile store;
    std::string registered = own;
    if (store.OpenRegistry(HKEY_CURRENT_USER)) {
        (void)store.SelectRoot("EUDC");
        // If there is no stored value, or the registry cannot be opened, the program's own font
        // path stands in for it.
        registered = store.GetString(codePage, "SystemDefaultEUDCFont", own);
    }
    // Windows file names do not depend on case, so a lowered copy is searched. The path registered
    // below keeps its original spelling.
    std::string lower = registered;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("talvex.tte") != std::string::npos) {
        RegisterPictogramFont(codePage, registered);
        return;
    }
    RegisterPictogramFont(codePage, running ? own : std::string());
}

void CSK3CNTView::OnNotifyStartBrowser()
{
    UpdateLogWindowTitle();
    // A start asked for while a restart ends the kernel names the page being
    // left; the restart under way starts the browser with the same settings,
    // and its own page stays the one to open.
    if (m_bEndingBrowser)
        return;
    CSK3CNTSettings* s = GetSettings();
    RestartBrowser(GetCurrentURL().empty() && s ? s->GetHomePageURL() : GetCurrentURL());
}

// Fills printf-style fields from a list, in order, without handing the format to printf: a
// template that does not fit its values cannot read past them. A field beyond the last value is
// left out, and surplus values are ignored.
std::string FillTemplate(std::string_view format, const std::vector<TemplateValue>& values)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t at = i + 1;
        bool zero = false, left = false;
        // Zeros and minus signs are taken here as flags, so a width begins with a digit from 1 to
        // 9.
        for (; at < format.size() && (format[at] == '0' || format[at] == '-'); ++at)
            (format[at] == '0' ? zero : left) = true;
        size_t width = 0;
        const size_t digits = at;
        // A width has two digits at most. In "%123d" the width stops at 12 and the next character
        // is "3", which is no known kind, so the text comes out as it stands.
        for (; at < format.size() && format[at] >= '0' && format[at] <= '9' && at - digits < 2; ++at)
            width = width * 10 + static_cast<size_t>(format[at] - '0');
        const char kind = at < format.size() ? format[at] : 0;
        if (kind == '%' && at == i + 1) {
            out += '%';
            i = at;
            continue;
        }
        // An unknown kind or a lone percent sign at the end is kept as text: only the sign is
        // written here, and the loop goes on with the character after it.
        if (kind != 'd' && kind != 'i' && kind != 'u' && kind != 's') {
            out += '%';
            continue;
        }
        i = at;
        if (next >= values.size())
            continue;
        const TemplateValue& v = values[next++];
        // The value decides how it is written, not the letter in the template: a number under %s
        // is still written as a number.
        std::string field = v.isText ? v.text : std::to_string(v.number);
        // Zeros go after a minus sign, so -5 under "%03d" gives "-05". A text is padded with
        // spaces even if zeros were asked for, and "TB" under "%-4s" gets two spaces after it. A
        // field longer than its width is not cut.
        if (field.size() < width) {
            const size_t pad = width - field.size();
            if (left)
                field.append(pad, ' ');
            else if (zero && !v.isText && kind != 's')
                field.insert(field[0] == '-' ? 1 : 0, pad, '0');
            else
                field.insert(0, pad, ' ');
        }
        out += field;
    }
    return out;
}

// Builds the user agent text for the simulated handset: it works out how many characters fit on
// the display and fills these and other values into the template from the settings.
std::string HandsetUserAgent(CSK3CNTSettings& settings, int majorVersion)
{
    const int mode = settings.GetCurrentSimulationModeNumber();
    long across = 0, down = 0;
    if (settings.GetDispMode() != 0) {
        const CSize chars = settings.GetDispCharSize();
        // The width counts half-width columns, two to a full-width character: 12 characters across
        // give 24.
        across = 2L * chars.cx;
        down = chars.cy;
    } else {
        // Handsets of mode 8 on draw at twice the font size.
        const long font = static_cast<long>(settings.GetDispFontSize()) * (mode >= 8 ? 2 : 1);
        const CSize dots = settings.GetDispDotSize();
        // A half-width column is half the font size wide. With 480 by 800 dots and font 24 this
        // gives 480 / 12 = 40 across and 800 / 24 = 33 down; in mode 8 the font counts as 48,
        // giving 20 and 16. The tests keep a font of 0 or 1 from causing a division by zero.
        across = font >= 2 ? dots.cx / (font / 2) : 0;
        down = font >= 1 ? dots.cy / font : 0;
    }
    // The last decimal digit, also of a negative number.
    const auto lastDigit = [](long n) { return n < 0 ? -(n % 10) : n % 10; };
    // FillTemplate takes the values by position, so this order is part of the template's format: a
    // value added or moved here shifts the later fields.
    const std::vector<TemplateValue> values = {
        {false, majorVersion, {}},
        {false, mode, {}},
        {true, 0, settings.displayImages != 0 ? "TB" : "TC"},
        {false, across, {}},
        {false, down, {}},
        {false, lastDigit(settings.GetSER()), {}},
        {false, lastDigit(settings.GetICC()), {}},
    };
    return FillTemplate(settings.GetCurrentUserAgentTemplate(), values);
}

void CSK3CNTView::LayoutFrame()
{
    // The base sizes the frame first. The status bar follows, and is there before ApplySkin
    // restarts the browser, whose preferences read the zoom from it.
    CSK3StdView::LayoutFrame();
    if (auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame()))
        frame->CreateIsmStatusBar();
}

void CSK3StdView::DrawSkin(plat::gfx::DrawContext& dc, int left, int top, int right, int bottom)
{
    if (!m_bInitialised)
        return;
    const plat::gfx::Surface* picture = m_TerminalList.GetSkinPicture();
    if (!picture)
        return;
    plat::gfx::DrawContext memory;
    // The context takes a non-const surface, although the picture is only the source of the copy
    // and is not drawn on.
    memory.select(const_cast<plat::gfx::Surface*>(picture));
    // Source and target use the same left and top, so a part of the skin can be redrawn in its
    // place without touching the rest.
    plat::gfx::BitBlt(dc, left, top, right - left, bottom - top, memory, left, top);
}

void CSK3StdView::OnPaint(plat::gfx::DrawContext& dc)
{
    ui::View::OnPaint(dc);
    if (CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin())
        DrawSkin(dc, 0, 0, skin->GetSkinSize().cx, skin->GetSkinSize().cy);
}

plat::LResult CSK3StdView::OnTimerMessage(plat::WParam wParam, plat::LParam)
{
    OnViewTimer(static_cast<uintptr_t>(wParam));
    return Default();
}

plat::LResult CSK3StdView::OnDropFilesMessage(plat::WParam, plat::LParam lParam)
{
    // While input is locked the files are dropped without being passed on, and the message does
    // not reach the default handling either.
    if (m_bInputLocked)
        return 0;
    // This message carries a pointer to a list of paths. It is only read during the call, so the
    // list stays the sender's.
    if (const auto* files = reinterpret_cast<const std::vector<std::string>*>(lParam))
        OnDropFiles(*files);
    return Default();
}

plat::LResult CSK3StdView::OnSetFocusMessage(plat::WParam, plat::LParam)
{
    // The default handling runs before the focus is moved on, so that the browser is the last to
    // receive it.
    const plat::LResult result = Default();
    // A docked screen's keys are the page's: they go to the browser. A
    // floating screen is a window of its own, which takes its focus itself.
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    if (m_bInitialised && skin && skin->GetSkinBrowserArrang() != 5 &&
        GetControl().GetSafeHandle() != plat::kNoWindow)
        ui::FocusSet(GetControl().GetSafeHandle());
    return result;
}

plat::LResult CSK3StdView::OnKillFocusMessage(plat::WParam, plat::LParam)
{
    // A key let go after the focus has left is reported elsewhere, so a key drawn as pressed is
    // released here or it would stay down.
    ReleaseKeyVisuals();
    return Default();
}

// Shares out the view's timers: 1 polls a capture, 2 animates a pressed skin button, 3 checks the
// hover, 4 restores the status mark and 6 ends a capture that took too long.
void CSK3StdView::OnViewTimer(uintptr_t id)
{
    if (id == 1 && m_bInputEnabled && m_nCaptureStatus != -99)
        ProcessCapture();
    if (id == 6) {
        OnCaptureTimeout();
        return;
    }
    if (id == 2) {
        OnSkinButtonTick(static_cast<int>(kButtonTick));
        return;
    }
    if (id == 3) {
        OnHoverTimer();
        return;
    }
    if (id == 4) {
        // A one-shot timer: it stops itself on its first tick and then puts the mark back to the
        // lock state.
        KillTimer(4);
        if (CSK3StdMainFrame* frame = GetMainFrame())
            frame->SetStatusMark(m_bLockMark);
    }
}

// ---- navigation ------------------------------------------------------------------------------------

bool CSK3StdView::OpenURLIfSupported(const std::string& url)
{
    // Checked on a copy, since the check may rewrite it. The address opened is the one that passed
    // the check, not the text given.
    std::string location = url;
    if (!m_TerminalList.CheckLocation(location))
        return false;
    Navigate(location);
    return true;
}

// Asks the browser to load an address. Errors may be shown again from here on, even if the address
// is empty or no browser runs and nothing is loaded.
void CSK3StdView::Navigate(const std::string& url)
{
    m_bErrorsSuppressed = false;
    if (url.empty() || !IsBrowserRunning())
        return;
    m_BrowserWnd.BringToFront();
    if (GetControl().GetSafeHandle() != plat::kNoWindow)
        ui::FocusSet(GetControl().GetSafeHandle());
    // The prepared text is a temporary that lives until the call returns, so the control cannot
    // keep the pointer.
    GetControl().SetLocation(PrepareLocation(url).c_str());
}

}  // namespace sk3
