// The browser tabs: one tab per window the kernel keeps, above the handset's screen.
//
// The kernel owns the windows; the tabs only mirror what its window events
// report, so an event for a window it does not know changes nothing. Each
// of the first five tabs carries the display attributes the kernel last
// gave its page, which follow their tab when an earlier one closes. A click
// on a tab asks the kernel to make that window the active one; the tab's
// context menu asks it to close one window or all the others.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "app/dialogs/scroll_bars.h"
#include "app/views/browser_window.h"
#include "platform/ui/ui.h"

namespace sk3 {

struct CBrowserTabItem {
    std::string m_strTitle;
    std::string m_strURL;
    // The address when there is one, else the title, cut to the tab's width.
    std::string m_strCaption;
    int32_t m_lWindowID = 0;
};

// The tab list and, once Create has made it, the tab row's window.
class CBrowserTabCtrl {
public:
    static constexpr int kAttrTabs = 5;
    static constexpr int kTabWidth = 112;
    static constexpr int kCaptionWidth = kTabWidth - 10;
    static constexpr uint32_t kControlId = 0;

    CBrowserTabCtrl() = default;
    ~CBrowserTabCtrl();
    CBrowserTabCtrl(const CBrowserTabCtrl&) = delete;
    CBrowserTabCtrl& operator=(const CBrowserTabCtrl&) = delete;

    // The tab row as a visible child of `parent` at its top-left.
    bool Create(plat::WindowHandle parent);
    void Destroy();
    [[nodiscard]] plat::WindowHandle GetSafeHandle() const { return m_hWnd; }

    void AddTab(int32_t id, const std::string& title, const std::string& url);
    void DeleteTab(int32_t id);
    void SelectTab(int32_t id);
    void UpdateTab(int32_t id, const std::string& title, const std::string& url);
    void ReplaceTabWindow(int32_t oldId, int32_t newId);

    [[nodiscard]] int GetTabCount() const { return static_cast<int>(m_Items.size()); }
    bool GetTabInfo(int index, CBrowserTabItem& item) const;
    // The selected tab's title; remembers the selected index as the active tab.
    bool GetActiveTabTitle(std::string& title);
    [[nodiscard]] int GetSelectedTab() const { return m_nSelected; }
    [[nodiscard]] short GetActiveTab() const { return m_nActiveTab; }
    [[nodiscard]] short GetClosedTab() const { return m_nClosedTab; }
    // The tab a user's click chose (the row's own selection); -1 for none.
    int TakeClickedTab();
    // The tab under a point of the row's client area, -1 for none.
    [[nodiscard]] int HitTest(int x, int y) const;

    void SetAttrA(int index, short value) { Set(m_anAttrA, index, value); }
    void SetAttrB(int index, short value) { Set(m_anAttrB, index, value); }
    void SetAttrC(int index, short value) { Set(m_anAttrC, index, value); }
    [[nodiscard]] short GetAttrA(int index) const { return Get(m_anAttrA, index); }
    [[nodiscard]] short GetAttrB(int index) const { return Get(m_anAttrB, index); }
    [[nodiscard]] short GetAttrC(int index) const { return Get(m_anAttrC, index); }

    // The row's width (the container's client width) and the height its tabs take.
    void SetWidth(int width);
    [[nodiscard]] int GetWidth() const { return m_nWidth; }
    [[nodiscard]] int GetRowHeight() const;
    void Enable(bool enable);
    // Whether the row shows at all (it does while it has tabs).
    void ShowRow(bool show);

private:
    using Attrs = std::array<short, kAttrTabs>;
    static void Set(Attrs& a, int index, short value)
    {
        if (index >= 0 && index < kAttrTabs)
            a[static_cast<size_t>(index)] = value;
    }
    [[nodiscard]] static short Get(const Attrs& a, int index)
    {
        return index >= 0 && index < kAttrTabs ? a[static_cast<size_t>(index)] : short{0};
    }
    [[nodiscard]] int Find(int32_t id) const;
    [[nodiscard]] CBrowserTabItem MakeItem(int32_t id, const std::string& title, const std::string& url) const;
    // The row shows the list's items and selection again, and is laid out.
    void Rebuild();
    void LayoutRow();

    std::vector<CBrowserTabItem> m_Items;
    int m_nSelected = -1;
    Attrs m_anAttrA{}, m_anAttrB{}, m_anAttrC{};
    short m_nActiveTab = -1;
    short m_nClosedTab = -1;
    int m_nWidth = 0;
    bool m_bRowShown = true;
    plat::WindowHandle m_hWnd = plat::kNoWindow;
};

// A text cut to `width` pixels as a tab shows it: whole characters dropped
// from its end, with "..." after what is left.
[[nodiscard]] std::string FitTabCaption(const std::string& text, int width, const plat::text::Font* font);

// The browser window with the tab row above the control's screen.
class CBrowserTabContainer : public CSK3StdBrowserWnd {
public:
    CBrowserTabContainer();
    ~CBrowserTabContainer() override;

    bool Create(CSK3StdView* view) override;
    void DestroyBrowser() override;

    void AddWindowTab(int32_t id, const std::string& title, const std::string& url);
    void DeleteWindowTab(int32_t id);
    void ActivateWindowTab(int32_t id);
    void UpdateWindowTab(int32_t id, const std::string& title, const std::string& url);
    void ReplaceWindowTab(int32_t oldId, int32_t newId);
    // The kernel's window table is full: asks the user which window to close.
    // The action (0, or 1 with the window id) goes through the pointers.
    void AskWindowToClose(int32_t* action, int32_t* window);
    bool GetActiveTabTitle(std::string& title) { return m_TabCtrl.GetActiveTabTitle(title); }

    // Input disabled: the control and the tabs take none (the view shows a box).
    // Holds nest (a kernel's box over a dialog of the view's): input comes
    // back with the enable that ends the last of them.
    void EnableBrowserInput(bool enable) override;
    [[nodiscard]] bool IsBrowserInputEnabled() const { return m_nInputHolds == 0; }
    void DockToSkin() override;
    void ShowFloating() override;
    void DrawScreen(plat::gfx::DrawContext& dc, const plat::Rect& rect) override;
    // The header (and the border) drawn again after a mark changed; the
    // screen's picture under the page is left alone, the page lies on it.
    void RedrawScreen() override;
    // The status header right above the screen, as wide as it; with a
    // screen sized from the display (the skin's picture is not its frame)
    // the border around both in the skin's screen colour first.
    void DrawHeader(plat::gfx::DrawContext& dc, const plat::Rect& rect, int top);
    // The screen was sized from the display size, not the skin's picture.
    void SetSizedScreen(bool sized) { m_bSizedScreen = sized; }
    // The window over the control that takes its keys and clicks while input is blocked.
    [[nodiscard]] plat::WindowHandle GetInputBlock() const { return m_hInputBlock; }
    // The floating window again at the tab row's height.
    void LayoutFloating();
    // The vertical bar after the kernel's scroll range: there while the page
    // is magnified (zoom below 100 %) and taller than the screen.
    void RefreshVScroll();
    [[nodiscard]] CHScrollDialogBar* GetHScrollBar() const { return m_pHScroll.get(); }
    [[nodiscard]] CVScrollDialogBar* GetVScrollBar() const { return m_pVScroll.get(); }

    // What a click on a tab and the tab menu's commands do.
    void OnTabClicked();
    void OnTabMenuCommand(uint32_t command);

    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

    [[nodiscard]] CBrowserTabCtrl& GetTabCtrl() { return m_TabCtrl; }
    short m_nNewTabIndex = -1;
    short m_nSelectedTabIndex = -1;
    short m_nAttrTabIndex = -1;

    static constexpr uint32_t kTabMenu = 334;
    static constexpr uint32_t ID_TAB_CLOSE = 32939;
    static constexpr uint32_t ID_TAB_CLOSE_OTHER = 32940;

private:
    void OnTabContextMenu(int32_t screenX, int32_t screenY);
    void PlaceRow(bool keepPlace);
    // The window's size for the row and the bars there are, and the bars' places.
    void PlaceBars();
    // The zoom box's entry: 3 is 100 %, lower ones magnify.
    [[nodiscard]] int ZoomIndex() const;
    [[nodiscard]] bool IsFloating() const;

    CBrowserTabCtrl m_TabCtrl;
    int m_nInputHolds = 0;
    bool m_bSizedScreen = false;
    plat::WindowHandle m_hInputBlock = plat::kNoWindow;
    plat::WindowHandle m_hFocusBeforeBlock = plat::kNoWindow;
    std::unique_ptr<CHScrollDialogBar> m_pHScroll;
    std::unique_ptr<CVScrollDialogBar> m_pVScroll;
};

}  // namespace sk3
