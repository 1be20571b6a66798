// The application view's PDF menu: pages, scale, rotation, layout, search and link mode of the PDF viewer.
//
// The menu's properties sheet and "Zoom To" are the PDF sheet's (view.cpp).
#include "app/dialogs/window_dialogs.h"
#include "app/shell/main_frame.h"
#include "app/shell/settings.h"
#include "app/views/view.h"
#include "platform/ui/menu.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// The bounds zooming keeps to and the step between them. From 995 a step in stops at 999, and the
// next step out gives 989, so steps need not land on tens.
constexpr int32_t kLargestScale = 999;
constexpr int32_t kSmallestScale = 10;
constexpr int32_t kScaleStep = 10;

// Without settings the mode is 0, which fails the "at least 2" tests below, so the PDF commands
// stay disabled.
int32_t SimulationMode()
{
    CSK3CNTSettings* s = GetSettings();
    return s ? s->GetSimulationMode() : 0;
}

}  // namespace

// Finds the menu by its contents, not by position or title: it is the top-level item whose submenu
// holds ID_PDF_ZOOM_IN. The pointer reaches into the menu's own item list, so callers look it up
// anew instead of keeping it.
ui::MenuItem* CSK3CNTView::PDFMenuItem() const
{
    CSK3StdMainFrame* frame = GetMainFrame();
    ui::Menu* main = frame ? frame->GetMainMenu() : nullptr;
    for (size_t i = 0; main && i < main->Count(); ++i)
        if (ui::Menu* sub = main->SubMenu(i); sub && sub->FindById(ID_PDF_ZOOM_IN))
            return &main->items[i];
    return nullptr;
}

// Reads only the flags last left on the item and does not ask the control; a missing menu counts
// as disabled.
bool CSK3CNTView::IsPDFMenuEnabled() const
{
    const ui::MenuItem* item = PDFMenuItem();
    return item && !(item->flags & (ui::mf::Grayed | ui::mf::Disabled));
}

void CSK3CNTView::GrayPDFMenu()
{
    if (ui::MenuItem* item = PDFMenuItem())
        item->flags |= ui::mf::Grayed;
}

// Brings the item's gray flag in line with the browser's state. PDF_IsLoaded answers 0 when a PDF
// is loaded, hence the comparison with 0 here and below.
void CSK3CNTView::UpdatePDFMenu()
{
    ui::MenuItem* item = PDFMenuItem();
    if (!item)
        return;
    // The control is asked about a PDF only once the browser is known to be running.
    if (!IsStarted() || SimulationMode() < 2 || !IsBrowserRunning()) {
        item->flags |= ui::mf::Grayed;
        return;
    }
    const bool enabled = GetControl().PDF_IsLoaded() == 0 && !IsInputLocked();
    const bool was = !(item->flags & ui::mf::Grayed);
    // Focus changes call this often; an unchanged state ends here and spares the menu bar a
    // redraw.
    if (enabled == was)
        return;
    item->flags = enabled ? item->flags & ~ui::mf::Grayed : item->flags | ui::mf::Grayed;
    // A menu bar that shows the item draws it anew; the popup menu reads it when it opens.
    if (CSK3StdMainFrame* frame = GetMainFrame(); frame && frame->GetMenuBar())
        frame->GetMenuBar()->Invalidate();
}

plat::LResult CSK3CNTView::OnSetFocusMessage(plat::WParam wParam, plat::LParam lParam)
{
    const plat::LResult result = CSK3StdView::OnSetFocusMessage(wParam, lParam);
    UpdatePDFMenu();
    return result;
}

// The condition shared by the zoom and page updates below. Unlike UpdatePDFMenu it does not look
// at the input lock.
bool CSK3CNTView::PDFRuleHolds()
{
    return IsStarted() && SimulationMode() >= 2 && IsBrowserRunning() && GetControl().PDF_IsLoaded() == 0;
}

// True while a PDF is loaded but its current page cannot be read yet. The "!" tests for a missing
// answer, not for page 0.
bool CSK3CNTView::IsPDFOpening()
{
    if (!IsStarted() || !IsBrowserRunning() || GetControl().PDF_IsLoaded() != 0)
        return false;
    return !PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetCurrentPage);
}

// Calls one of the control's PDF getters and turns its variant into a number. A nonzero result
// gives no value, so callers can tell a failure from a real 0.
std::optional<int32_t> CSK3CNTView::PDFValue(long (CSK3ATXCtrl_NXHTML::*member)(plat::Variant*))
{
    plat::Variant value;
    const long result = (GetControl().*member)(&value);
    // The number is taken before the variant is cleared, and the clearing comes before the result
    // test so that a failed call releases it too.
    const int32_t number = OutLong(value);
    plat::VariantClear(value);
    if (result != 0)
        return std::nullopt;
    return number;
}

void CSK3CNTView::OnPDFZoomIn()
{
    if (const auto scale = PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetScale))
        (void)GetControl().PDF_SetScale(std::min(*scale + kScaleStep, kLargestScale));
}

void CSK3CNTView::OnPDFZoomOut()
{
    // Below 20 the step would pass the smallest scale: it stops there.
    if (const auto scale = PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetScale))
        (void)GetControl().PDF_SetScale(*scale < 2 * kSmallestScale ? kSmallestScale : *scale - kScaleStep);
}

void CSK3CNTView::OnPDFLastPage()
{
    // Pages count from 1, so the page count is also the last page's number.
    if (const auto count = PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetPagesNum))
        (void)GetControl().PDF_SetCurrentPage(*count);
}

// The menu ids must run consecutively from ID_PDF_LAYOUT_SINGLE in the order of the control's
// layout modes: the first sends 0, the next 1.
void CSK3CNTView::OnPDFLayout(uint32_t id)
{
    (void)GetControl().PDF_SetLayoutMode(static_cast<long>(id - ID_PDF_LAYOUT_SINGLE));
}

void CSK3CNTView::OnUpdatePDFZoomIn(ui::CmdUI& cmd)
{
    const auto scale = PDFRuleHolds() ? PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetScale) : std::nullopt;
    cmd.Enable(scale && *scale < kLargestScale);
}

void CSK3CNTView::OnUpdatePDFZoomOut(ui::CmdUI& cmd)
{
    const auto scale = PDFRuleHolds() ? PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetScale) : std::nullopt;
    cmd.Enable(scale && *scale > kSmallestScale);
}

void CSK3CNTView::OnUpdatePDFPrevPage(ui::CmdUI& cmd)
{
    const auto page = PDFRuleHolds() ? PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetCurrentPage) : std::nullopt;
    cmd.Enable(page && *page > 1);
}

void CSK3CNTView::OnUpdatePDFNextPage(ui::CmdUI& cmd)
{
    const auto page = PDFRuleHolds() ? PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetCurrentPage) : std::nullopt;
    // The count is asked for only when the page is known; page 4 of 5 enables the command, page 5
    // of 5 does not.
    const auto count = page ? PDFValue(&CSK3ATXCtrl_NXHTML::PDF_GetPagesNum) : std::nullopt;
    cmd.Enable(page && count && *page < *count);
}

void CSK3CNTView::OnPDFLinkMode()
{
    m_bLinkMode = !m_bLinkMode;
    (void)GetControl().PDF_SetPDFUIMode(m_bLinkMode ? 1 : 0);
}

void CSK3CNTView::OnPDFSearch()
{
    // DoModal keeps handling messages, so the command could arrive again while the dialog is up.
    if (m_bSearchOpen)
        return;
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgSearchPDF dialog(GetControl(), this);
    m_bSearchOpen = true;
    // Lets OnPDFSearchResult reach the dialog. It is a local object, so the pointer must be null
    // again before this method returns.
    m_pSearchDialog = &dialog;
    m_BrowserWnd.EnableBrowserInput(false);
    (void)dialog.DoModal();
    m_BrowserWnd.EnableBrowserInput(true);
    m_pSearchDialog = nullptr;
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
    // Cleared last, so a second search is still refused while the focus is being handed back.
    m_bSearchOpen = false;
}

void CSK3CNTView::OnPDFSearchResult(long result)
{
    // An answer after the dialog has closed has no one to tell.
    if (m_pSearchDialog)
        m_pSearchDialog->OnPDFSearchResult(result);
}

// Also maintains m_bLinkMode, not just the menu item. In mode 5 without a PDF the command is
// disabled but the choice is kept; in mode 3 a shown PDF clears it.
void CSK3CNTView::OnUpdatePDFLinkMode(ui::CmdUI& cmd)
{
    const int32_t mode = SimulationMode();
    const bool running = IsStarted() && IsBrowserRunning();
    const bool pdfShown = running && mode >= 2 && GetControl().PDF_IsLoaded() == 0;
    if (running && mode > 3 && pdfShown) {
        cmd.Enable(true);
        cmd.SetCheck(m_bLinkMode ? 1 : 0);
        return;
    }
    // A handset without the link mode forgets it; one with it keeps it for the next PDF.
    if (!running || mode <= 1 || ((mode == 2 || mode == 3) && pdfShown))
        m_bLinkMode = false;
    cmd.Enable(false);
    cmd.SetCheck(0);
}

}  // namespace sk3
