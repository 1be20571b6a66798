// The application view's commands for the kernel's windows and pointer: new
// tabs from a typed URL, the focused link or a bookmark, the virtual pointer,
// and the SSL certificates screen.
#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/navigation_dialogs.h"
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/shell/settings.h"
#include "app/views/view.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// The zoom box's entry of 100 %.
constexpr int kZoomFull = 3;
// The kernel's focus is on a link.
constexpr int32_t kFocusOnLink = 1;
// The virtual pointer is the newest kernels' (simulation mode 8 on).
constexpr int32_t kPointerMode = 8;

}  // namespace

// ---- the SSL certificates screen -----------------------------------------------------------------

void CSK3CNTView::OnSSLCertificates()
{
    plat::Variant handle;
    (void)GetControl().GetCertHandle(0, 0, &handle);
    plat::VariantClear(handle);
    if (!m_pCertScreen) {
        m_pCertScreen = std::make_unique<CDlgServerCert>(this);
        if (!m_pCertScreen->Create(this)) {
            m_pCertScreen.reset();
            return;
        }
    }
    // Closed, the screen is only hidden: the command brings it back.
    m_pCertScreen->Show(true);
    ui::FocusSet(m_pCertScreen->GetSafeHandle());
}

// ---- new tabs ------------------------------------------------------------------------------------

void CSK3CNTView::OnUpdateNewTab(ui::CmdUI& cmd)
{
    int32_t most = 0;
    const bool room = IsBrowserUsable() && GetControl().NXHTMLExt_GetMaxTabsCount(&most) == 0 &&
                      GetTabs().GetTabCount() < most;
    cmd.Enable(room);
}

void CSK3CNTView::OnUpdateNewTabLink(ui::CmdUI& cmd)
{
    OnUpdateNewTab(cmd);
    if (!cmd.enabled)
        return;
    int32_t state = 0;
    plat::Variant url;
    const bool onLink = GetControl().NXHTMLExt_GetCurrentFocusInfo(&state, &url) == 0 && state == kFocusOnLink;
    plat::VariantClear(url);
    cmd.Enable(onLink);
}

void CSK3CNTView::OnNewTabURL()
{
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgInputURL dialog(this);
    m_BrowserWnd.EnableBrowserInput(false);
    const int result = dialog.DoModal();
    if (result == ui::IDOK)
        m_BrowserWnd.m_nNewTabIndex = static_cast<short>(GetTabs().GetSelectedTab());
    m_BrowserWnd.EnableBrowserInput(true);
    if (result == ui::IDOK && !dialog.GetURL().empty()) {
        (void)GetControl().NXHTMLExt_SetLocationWithNewWindow(dialog.GetURL().c_str());
        AddTypedURL(dialog.GetURL());
    } else if (plat::WindowExists(focus)) {
        ui::FocusSet(focus);
    }
}

void CSK3CNTView::OnNewTabBookmark()
{
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgBookmarks dialog(m_BookmarkList, this);
    m_BrowserWnd.EnableBrowserInput(false);
    const int result = dialog.DoModal();
    if (result == ui::IDOK)
        m_BrowserWnd.m_nSelectedTabIndex = static_cast<short>(GetTabs().GetSelectedTab());
    m_BrowserWnd.EnableBrowserInput(true);
    if (result == ui::IDOK && !dialog.GetURL().empty())
        (void)GetControl().NXHTMLExt_SetLocationWithNewWindow(dialog.GetURL().c_str());
    else if (plat::WindowExists(focus))
        ui::FocusSet(focus);
}

void CSK3CNTView::OnNewTabLink()
{
    m_BrowserWnd.m_nNewTabIndex = static_cast<short>(GetTabs().GetSelectedTab());
    (void)GetControl().NXHTMLExt_SelectCurrentLinkWithNewWindow();
}

// ---- the virtual pointer -------------------------------------------------------------------------

void CSK3CNTView::OnVirtualPointer()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || settings->GetSimulationMode() < kPointerMode)
        return;
    m_bVirtualPointer = !m_bVirtualPointer;
    (void)GetControl().NXHTMLExt_SetVPMode(m_bVirtualPointer ? 1 : 0);
}

void CSK3CNTView::OnUpdateVirtualPointer(ui::CmdUI& cmd)
{
    CSK3CNTSettings* settings = GetSettings();
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    const CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr;
    const int zoom = bar && bar->GetZoomBar() ? bar->GetZoom() : kZoomFull;
    // The pointer moves over a page: not over a PDF, a template or a snippet card.
    const bool usable = settings && settings->GetSimulationMode() >= kPointerMode && zoom == kZoomFull &&
                        GetControl().PDF_IsLoaded() != 0 && GetControl().NXHTMLExt_HTMLTemplate_IsLoaded() != 0 &&
                        GetControl().NXHTMLExt_Clipa_IsLoaded() != 0;
    cmd.Enable(usable);
    cmd.SetCheck(usable && m_bVirtualPointer ? 1 : 0);
}

}  // namespace sk3
