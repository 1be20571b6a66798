// The browser tabs: the list, the tab row's window, and the browser window that holds the row above the screen.
#include "app/views/browser_tabs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/dialogs/mode_bars.h"
#include "app/dialogs/window_dialogs.h"
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/skin.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr uint32_t kWindowCountOver = 61533;
constexpr uint32_t kScrollTimer = 0;
constexpr int kDefaultZoom = kZoomDefault;  // 100 %

// The tab control class's own procedure, under the row's.
plat::WindowProcedure g_tabProcedure = nullptr;

// Keys that reach the row (the focus set on it by a program, not by a
// click) go on to the container unchanged: the handset's keys keep working.
plat::LResult TabRowProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                              plat::LParam lParam)
{
    if (message == plat::msg::KeyDown || message == plat::msg::KeyUp)
        return plat::MessageSend(plat::WindowParent(window), message, wParam, lParam);
    return g_tabProcedure ? g_tabProcedure(window, message, wParam, lParam)
                          : plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

// The input block: a window over the control that paints nothing (the page
// shows through) and takes every key, character and click given to it.
plat::LResult InputBlockProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                                  plat::LParam lParam)
{
    switch (message) {
    case plat::msg::KeyDown:
    case plat::msg::KeyUp:
    case plat::msg::Char:
    case plat::msg::LButtonDown:
    case plat::msg::LButtonUp:
    case plat::msg::LButtonDoubleClick:
    case plat::msg::RButtonDown:
    case plat::msg::RButtonUp:
    case plat::msg::MouseWheel:
        return 0;
    default:
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

constexpr std::string_view kInputBlockClass = "NxInputBlock";

bool IsWithin(plat::WindowHandle window, plat::WindowHandle ancestor)
{
    for (; window != plat::kNoWindow; window = plat::WindowParent(window))
        if (window == ancestor)
            return true;
    return false;
}

// A scroll bar of the floating window while it is wanted, set to the page,
// range and position: made at the first need (none when it cannot be made),
// dropped when no longer wanted.
template <class Bar>
void KeepScrollBar(std::unique_ptr<Bar>& bar, bool wanted, ui::Window* owner, int page, int maximum, int position)
{
    if (!wanted) {
        bar.reset();
        return;
    }
    if (!bar) {
        bar = std::make_unique<Bar>(owner);
        if (!bar->CreateBar())
            bar.reset();
    }
    if (bar) {
        bar->SetPageSize(page);
        bar->SetMaxPos(maximum);
        bar->SetPos(position);
    }
}

}  // namespace

std::string FitTabCaption(const std::string& text, int width, const plat::text::Font* font)
{
    if (ui::TextWidth(font, text) <= width)
        return text;
    // Whole characters go from the end until the rest and the dots fit. A
    // longer rest is never narrower, so the cut is looked for by halves: a
    // URL of megabytes would take hours cut a character at a time.
    std::vector<size_t> ends;
    for (size_t at = ui::CharNext(text, 0); at < text.size(); at = ui::CharNext(text, at))
        ends.push_back(at);
    const auto fits = [&](size_t end) { return ui::TextWidth(font, text.substr(0, end) + "...") <= width; };
    size_t low = 0, high = ends.size();  // ends[0, low) fit; ends[high, size) do not
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (fits(ends[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    return text.substr(0, low == 0 ? 0 : ends[low - 1]) + "...";
}

// ---- the tab list and row ----------------------------------------------------------------------

CBrowserTabCtrl::~CBrowserTabCtrl() { Destroy(); }

bool CBrowserTabCtrl::Create(plat::WindowHandle parent)
{
    if (m_hWnd != plat::kNoWindow || parent == plat::kNoWindow)
        return false;
    ui::ControlParams params;
    params.className = ui::kTabControlClass;
    // The kernel's window keeps the keyboard: the handset's keys go on
    // working after a click on a tab.
    params.style = ui::ws::Child | ui::ws::Visible | ui::tcs::FocusNever;
    params.parent = parent;
    params.id = kControlId;
    m_hWnd = ui::ControlCreate(params);
    if (m_hWnd == plat::kNoWindow)
        return false;
    const plat::WindowProcedure own = plat::WindowSetProcedure(m_hWnd, TabRowProcedure);
    if (own != TabRowProcedure)
        g_tabProcedure = own;
    plat::MessageSend(m_hWnd, ui::msg::TcmSetMinTabWidth, 0, kTabWidth);
    Rebuild();
    return true;
}

void CBrowserTabCtrl::Destroy()
{
    if (m_hWnd != plat::kNoWindow)
        plat::WindowDestroy(m_hWnd);
    m_hWnd = plat::kNoWindow;
}

CBrowserTabItem CBrowserTabCtrl::MakeItem(int32_t id, const std::string& title, const std::string& url) const
{
    CBrowserTabItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_strCaption = FitTabCaption(url.empty() ? title : url, kCaptionWidth, ui::ControlFont(m_hWnd));
    item.m_lWindowID = id;
    return item;
}

int CBrowserTabCtrl::Find(int32_t id) const
{
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].m_lWindowID == id)
            return static_cast<int>(i);
    return -1;
}

void CBrowserTabCtrl::Rebuild()
{
    if (m_hWnd == plat::kNoWindow)
        return;
    plat::MessageSend(m_hWnd, ui::msg::TcmDeleteAllItems, 0, 0);
    for (size_t i = 0; i < m_Items.size(); ++i) {
        ui::TabItem item{m_Items[i].m_strCaption, static_cast<uintptr_t>(static_cast<uint32_t>(m_Items[i].m_lWindowID))};
        plat::MessageSend(m_hWnd, ui::msg::TcmInsertItem, i, reinterpret_cast<plat::LParam>(&item));
    }
    if (m_nSelected >= 0)
        plat::MessageSend(m_hWnd, ui::msg::TcmSetCurSel, static_cast<plat::WParam>(m_nSelected), 0);
    LayoutRow();
}

int CBrowserTabCtrl::GetRowHeight() const
{
    if (m_hWnd == plat::kNoWindow)
        return 0;
    int bottom = 0;
    for (int i = 0; i < GetTabCount(); ++i) {
        plat::Rect r;
        if (plat::MessageSend(m_hWnd, ui::msg::TcmGetItemRect, static_cast<plat::WParam>(i),
                              reinterpret_cast<plat::LParam>(&r)))
            bottom = std::max<int>(bottom, r.bottom);
    }
    return bottom;
}

void CBrowserTabCtrl::LayoutRow()
{
    if (m_hWnd == plat::kNoWindow)
        return;
    // Laid out at the full width first, so that the rows' height is the one
    // the tabs take at that width.
    plat::WindowSetRect(m_hWnd, {0, 0, m_nWidth, std::max(1, GetRowHeight())});
    plat::WindowSetRect(m_hWnd, {0, 0, m_nWidth, GetRowHeight()});
    plat::WindowShow(m_hWnd, m_bRowShown && GetTabCount() > 0);
    ui::Invalidate(m_hWnd);
}

void CBrowserTabCtrl::SetWidth(int width)
{
    m_nWidth = width;
    LayoutRow();
}

void CBrowserTabCtrl::ShowRow(bool show)
{
    m_bRowShown = show;
    LayoutRow();
}

void CBrowserTabCtrl::Enable(bool enable)
{
    if (m_hWnd != plat::kNoWindow)
        ui::WindowEnable(m_hWnd, enable);
}

void CBrowserTabCtrl::AddTab(int32_t id, const std::string& title, const std::string& url)
{
    m_Items.push_back(MakeItem(id, title, url));
    Rebuild();
}

void CBrowserTabCtrl::DeleteTab(int32_t id)
{
    const int at = Find(id);
    if (at < 0) {
        LayoutRow();
        return;
    }
    const int32_t selectedId = m_nSelected >= 0 ? m_Items[static_cast<size_t>(m_nSelected)].m_lWindowID : 0;
    const bool selectedGoes = m_nSelected == at;
    m_Items.erase(m_Items.begin() + at);
    m_nClosedTab = static_cast<short>(at);
    // The selection stays with its window; a closed selected tab leaves none.
    m_nSelected = selectedGoes || m_nSelected < 0 ? -1 : Find(selectedId);
    // The attributes move down with the tabs behind the closed one.
    const int left = GetTabCount();
    for (int i = at; i < left && i + 1 < kAttrTabs; ++i) {
        for (Attrs* a : {&m_anAttrA, &m_anAttrB, &m_anAttrC}) {
            (*a)[static_cast<size_t>(i)] = (*a)[static_cast<size_t>(i + 1)];
            (*a)[static_cast<size_t>(i + 1)] = 0;
        }
    }
    for (Attrs* a : {&m_anAttrA, &m_anAttrB, &m_anAttrC})
        Set(*a, left, 0);
    Rebuild();
}

void CBrowserTabCtrl::SelectTab(int32_t id)
{
    const int at = Find(id);
    if (at >= 0) {
        m_nSelected = at;
        if (m_hWnd != plat::kNoWindow)
            plat::MessageSend(m_hWnd, ui::msg::TcmSetCurSel, static_cast<plat::WParam>(at), 0);
    }
    LayoutRow();
}

void CBrowserTabCtrl::UpdateTab(int32_t id, const std::string& title, const std::string& url)
{
    const int at = Find(id);
    if (at < 0)
        return;
    m_Items[static_cast<size_t>(at)] = MakeItem(id, title, url);
    Rebuild();
}

void CBrowserTabCtrl::ReplaceTabWindow(int32_t oldId, int32_t newId)
{
    const int at = Find(oldId);
    if (at < 0)
        return;
    CBrowserTabItem& item = m_Items[static_cast<size_t>(at)];
    item = MakeItem(newId, item.m_strTitle, item.m_strURL);
    Rebuild();
}

bool CBrowserTabCtrl::GetTabInfo(int index, CBrowserTabItem& item) const
{
    if (index < 0 || index >= GetTabCount())
        return false;
    item = m_Items[static_cast<size_t>(index)];
    return true;
}

bool CBrowserTabCtrl::GetActiveTabTitle(std::string& title)
{
    if (m_nSelected < 0)
        return false;
    m_nActiveTab = static_cast<short>(m_nSelected);
    title = m_Items[static_cast<size_t>(m_nSelected)].m_strTitle;
    return true;
}

int CBrowserTabCtrl::TakeClickedTab()
{
    if (m_hWnd == plat::kNoWindow)
        return -1;
    const auto at = static_cast<int>(plat::MessageSend(m_hWnd, ui::msg::TcmGetCurSel, 0, 0));
    if (at >= 0 && at < GetTabCount())
        m_nSelected = at;
    return at >= 0 && at < GetTabCount() ? at : -1;
}

int CBrowserTabCtrl::HitTest(int x, int y) const
{
    if (m_hWnd == plat::kNoWindow)
        return -1;
    return static_cast<int>(plat::MessageSend(m_hWnd, ui::msg::TcmHitTest, 0, plat::MakeLParam(x, y)));
}

// ---- the container -----------------------------------------------------------------------------

CBrowserTabContainer::CBrowserTabContainer() = default;

CBrowserTabContainer::~CBrowserTabContainer()
{
    m_pHScroll.reset();
    m_pVScroll.reset();
    m_TabCtrl.Destroy();
}

bool CBrowserTabContainer::Create(CSK3StdView* view)
{
    if (!CSK3StdBrowserWnd::Create(view))
        return false;
    return m_TabCtrl.Create(GetSafeHandle());
}

void CBrowserTabContainer::DestroyBrowser()
{
    if (m_hInputBlock != plat::kNoWindow) {
        plat::WindowDestroy(m_hInputBlock);
        m_hInputBlock = plat::kNoWindow;
    }
    m_pHScroll.reset();
    m_pVScroll.reset();
    m_TabCtrl.Destroy();
    CSK3StdBrowserWnd::DestroyBrowser();
}

bool CBrowserTabContainer::IsFloating() const
{
    return GetSafeHandle() != plat::kNoWindow && GetParentHandle() == plat::kNoWindow;
}

void CBrowserTabContainer::AddWindowTab(int32_t id, const std::string& title, const std::string& url)
{
    m_TabCtrl.AddTab(id, title, url);
    LayoutFloating();
}

void CBrowserTabContainer::DeleteWindowTab(int32_t id)
{
    m_TabCtrl.DeleteTab(id);
    LayoutFloating();
}

void CBrowserTabContainer::ActivateWindowTab(int32_t id)
{
    m_TabCtrl.SelectTab(id);
    LayoutFloating();
    if (GetSafeHandle() != plat::kNoWindow)
        SetTimer(kScrollTimer, 0);
}

void CBrowserTabContainer::UpdateWindowTab(int32_t id, const std::string& title, const std::string& url)
{
    m_TabCtrl.UpdateTab(id, title, url);
    LayoutFloating();
}

void CBrowserTabContainer::ReplaceWindowTab(int32_t oldId, int32_t newId) { m_TabCtrl.ReplaceTabWindow(oldId, newId); }

void CBrowserTabContainer::AskWindowToClose(int32_t* action, int32_t* window)
{
    if (!action)
        return;
    EnableBrowserInput(false);
    if (SK3QuestionBox(this, kWindowCountOver) != ui::IDYES) {
        *action = 0;
    } else {
        CDlgSelectWindow dialog(this);
        for (int i = 0; i < m_TabCtrl.GetTabCount(); ++i) {
            CBrowserTabItem item;
            m_TabCtrl.GetTabInfo(i, item);
            dialog.AddEntry(item.m_strURL.empty() ? item.m_strTitle : item.m_strURL, item.m_lWindowID);
        }
        if (dialog.DoModal() == static_cast<int>(ui::IDOK)) {
            *action = static_cast<int32_t>(ui::IDOK);
            if (window)
                *window = dialog.GetWindowId();
            m_nSelectedTabIndex = static_cast<short>(dialog.GetIndex());
        } else {
            *action = 0;
        }
    }
    EnableBrowserInput(true);
}

void CBrowserTabContainer::EnableBrowserInput(bool enable)
{
    if (!enable)
        ++m_nInputHolds;
    else if (m_nInputHolds > 0)
        --m_nInputHolds;
    const bool blocked = m_nInputHolds > 0;
    const plat::WindowHandle control = GetControl().GetSafeHandle();
    if (!blocked && m_hInputBlock != plat::kNoWindow) {
        const bool hadFocus = ui::FocusGet() == m_hInputBlock;
        plat::WindowDestroy(m_hInputBlock);
        m_hInputBlock = plat::kNoWindow;
        // The keys go back where they went before the box.
        if (hadFocus && plat::WindowExists(m_hFocusBeforeBlock))
            ui::FocusSet(m_hFocusBeforeBlock);
        m_hFocusBeforeBlock = plat::kNoWindow;
    } else if (blocked && m_hInputBlock == plat::kNoWindow && control != plat::kNoWindow) {
        static const bool registered = plat::WindowClassAdd(kInputBlockClass, &InputBlockProcedure);
        (void)registered;
        plat::CreateInfo info;
        info.className = kInputBlockClass;
        info.parent = GetSafeHandle();
        info.rect = plat::WindowGetRect(control);
        info.visible = true;
        m_hInputBlock = plat::WindowCreate(info);
        // The page goes on drawing beneath it while a dialog is up.
        (void)plat::WindowSetSeeThrough(m_hInputBlock, true);
        // Keys the control's window had go nowhere while the box is up.
        if (m_hInputBlock != plat::kNoWindow && IsWithin(ui::FocusGet(), control)) {
            m_hFocusBeforeBlock = ui::FocusGet();
            ui::FocusSet(m_hInputBlock);
        }
    }
    m_TabCtrl.Enable(!blocked);
}

void CBrowserTabContainer::DockToSkin()
{
    CSK3StdBrowserWnd::DockToSkin();
    // Docked, the control fills the skin's screen area; the row would lie under it.
    m_TabCtrl.ShowRow(false);
}

void CBrowserTabContainer::ShowFloating()
{
    PlaceRow(false);
    BringToFront();
}

void CBrowserTabContainer::LayoutFloating() { PlaceRow(true); }

void CBrowserTabContainer::PlaceRow(bool keepPlace)
{
    CSK3StdView* view = GetView();
    CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
    if (!skin || GetSafeHandle() == plat::kNoWindow || (skin->GetSkinBrowserArrang() != 5 && !IsFloating()))
        return;
    m_TabCtrl.ShowRow(true);
    m_TabCtrl.SetWidth(skin->GetSkinBrowserWindowSize().cx);
    PlaceFloating(m_TabCtrl.GetRowHeight(), keepPlace);
    // Magnified, the page is wider than the screen: the horizontal bar
    // spans 8, 4 or 2 screens for the zoom entries 0, 1 and 2.
    const int zoom = ZoomIndex();
    const int w = skin->GetSkinBrowserArea().width();
    const bool wanted = zoom < kDefaultZoom;
    KeepScrollBar(m_pHScroll, wanted, this, w, wanted ? ((2 << (2 - zoom)) - 1) * w : 0, 0);
    PlaceBars();
    Invalidate();
}

int CBrowserTabContainer::ZoomIndex() const
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    const CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr;
    return bar && bar->GetZoomBar() ? bar->GetZoom() : kDefaultZoom;
}

void CBrowserTabContainer::PlaceBars()
{
    CSK3StdView* view = GetView();
    CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
    if (!skin || !IsFloating())
        return;
    const int row = m_TabCtrl.GetRowHeight();
    const CSize size = skin->GetSkinBrowserWindowSize();
    const int thick = CScrollDialogBar::kThickness;
    const int width = size.cx + (m_pVScroll ? thick : 0);
    const int height = size.cy + row + (m_pHScroll ? thick : 0) + (m_pVScroll ? thick : 0);
    const plat::Rect r = GetRect();
    if (r.width() != width || r.height() != height)
        Move({r.left, r.top, r.left + width, r.top + height});
    if (m_pHScroll) {
        m_pHScroll->Move({0, height - thick, width, height});
        m_pHScroll->Show(true);
    }
    if (m_pVScroll) {
        m_pVScroll->Move({width - thick, row, width, height - (m_pHScroll ? thick : 0)});
        m_pVScroll->Show(true);
    }
}

void CBrowserTabContainer::RefreshVScroll()
{
    CSK3StdView* view = GetView();
    CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
    if (!skin || !IsFloating() || !IsRunning())
        return;
    int32_t position = 0, maximum = 0;
    const bool answered = GetControl().NXHTMLExt_GetVScrollInfo(&position, &maximum) == 0;
    const int h = skin->GetSkinBrowserArea().height();
    const bool wanted = answered && ZoomIndex() < kDefaultZoom && h < maximum;
    const bool had = m_pVScroll != nullptr;
    KeepScrollBar(m_pVScroll, wanted, this, h, maximum - h, position);
    if (had != (m_pVScroll != nullptr))
        PlaceBars();
}

void CBrowserTabContainer::DrawScreen(plat::gfx::DrawContext& dc, const plat::Rect& rect)
{
    const int top = IsFloating() ? m_TabCtrl.GetRowHeight() : 0;
    DrawScreenPicture(dc, rect, top);
    DrawHeader(dc, rect, top);
    RefreshVScroll();
}

void CBrowserTabContainer::RedrawScreen()
{
    if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
        DrawHeader(*dc, GetClientRect(), IsFloating() ? m_TabCtrl.GetRowHeight() : 0);
    // The marks are redrawn from inside the kernel's callbacks, where a call
    // back into the kernel would wait for the call lock its caller holds
    // and fail: the scroll bar asks the kernel once the callback is over.
    if (GetSafeHandle() != plat::kNoWindow)
        SetTimer(kScrollTimer, 0);
}

void CBrowserTabContainer::DrawHeader(plat::gfx::DrawContext& dc, const plat::Rect& rect, int top)
{
    CSK3StdView* view = GetView();
    CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
    // Docked, the control fills the window: there is no room above it.
    if (!IsRunning() || !skin || !IsFloating())
        return;
    const CRect area = skin->GetSkinBrowserArea();
    const int border = CStatusIndicator::kBorder, height = CStatusIndicator::kHeight;
    if (m_bSizedScreen) {
        const auto colour = static_cast<plat::gfx::ColorRef>(skin->GetSkinBrowserBaseColor());
        const plat::Rect r{rect.left, rect.top + top, rect.right, rect.bottom + top};
        plat::gfx::FillRect(dc, {r.left, r.top, r.left + border, r.bottom}, colour);
        plat::gfx::FillRect(dc, {r.right - border, r.top, r.right, r.bottom}, colour);
        plat::gfx::FillRect(dc, {r.left, r.top, r.right, r.top + border}, colour);
        plat::gfx::FillRect(dc, {r.left, r.bottom - border, r.right, r.bottom}, colour);
    }
    const plat::gfx::Surface* header = view->GetCaptureHeaderPicture();
    if (!header)
        return;
    plat::gfx::DrawContext from(const_cast<plat::gfx::Surface*>(header), {}, header->bounds());
    plat::gfx::BitBlt(dc, area.left, area.top + top - height, std::min(header->width(), area.width()), height, from, 0,
                      0);
}

void CBrowserTabContainer::OnTabClicked()
{
    const int at = m_TabCtrl.TakeClickedTab();
    CBrowserTabItem item;
    if (at >= 0 && m_TabCtrl.GetTabInfo(at, item))
        GetControl().NXHTMLExt_ActivateWindow(item.m_lWindowID);
    LayoutFloating();
}

void CBrowserTabContainer::OnTabContextMenu(int32_t screenX, int32_t screenY)
{
    const plat::Rect row = ui::WindowScreenRect(m_TabCtrl.GetSafeHandle());
    const int at = m_TabCtrl.HitTest(screenX - row.left, screenY - row.top);
    if (at < 0)
        return;
    CBrowserTabItem item;
    m_TabCtrl.GetTabInfo(at, item);
    m_TabCtrl.SelectTab(item.m_lWindowID);
    OnTabClicked();
    ui::Menu menu;
    const uint32_t state = m_TabCtrl.GetTabCount() < 2 ? ui::mf::Grayed : ui::mf::String;
    menu.Append(state, ID_TAB_CLOSE, LoadResString(ID_TAB_CLOSE));
    menu.Append(state, ID_TAB_CLOSE_OTHER, LoadResString(ID_TAB_CLOSE_OTHER));
    OnTabMenuCommand(ui::TrackPopupMenu(menu, screenX, screenY, *this, ui::tpm::ReturnCmd | ui::tpm::NoNotify));
}

void CBrowserTabContainer::OnTabMenuCommand(uint32_t command)
{
    // The tabs go when the kernel reports each window's end.
    if (m_TabCtrl.GetTabCount() < 2)
        return;
    CBrowserTabItem item;
    if (command == ID_TAB_CLOSE && m_TabCtrl.GetTabInfo(m_TabCtrl.GetSelectedTab(), item))
        GetControl().NXHTMLExt_CloseWindow(item.m_lWindowID);
    else if (command == ID_TAB_CLOSE_OTHER)
        GetControl().NXHTMLExt_CloseAllInactiveWindow();
}

plat::LResult CBrowserTabContainer::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    const plat::WindowHandle row = m_TabCtrl.GetSafeHandle();
    switch (message) {
    case plat::msg::Command:
        if (row != plat::kNoWindow && static_cast<plat::WindowHandle>(lParam) == row) {
            if ((wParam >> 16) == ui::tcn::SelChange)
                OnTabClicked();
            return 0;
        }
        break;
    case plat::msg::ContextMenu:
        if (row != plat::kNoWindow && static_cast<plat::WindowHandle>(wParam) == row) {
            OnTabContextMenu(plat::LowWord(static_cast<uintptr_t>(lParam)), plat::HighWord(static_cast<uintptr_t>(lParam)));
            return 0;
        }
        break;
    case plat::msg::Timer:
        if (wParam == kScrollTimer) {
            KillTimer(kScrollTimer);
            RefreshVScroll();
            return 0;
        }
        break;
    case plat::msg::Size:
        if (const int width = plat::LowWord(static_cast<uintptr_t>(lParam)); width > 0) {
            m_TabCtrl.SetWidth(width);
            // Floating, the window holds the screen's border around the header
            // and the page; docked, it is the page alone and the header has
            // the width the skin's screen gives it.
            if (auto* view = dynamic_cast<CSK3CNTView*>(GetView()); view && IsFloating())
                view->GetStatusIndicator().SetIndicatorWidth(width);
        }
        break;
    default:
        break;
    }
    return CSK3StdBrowserWnd::WindowProc(message, wParam, lParam);
}

}  // namespace sk3
