// The main frame's bars: the tool bar with the browser buttons and the terminal box, the URL bar with
// its address box and go button, the status bar with its lock mark.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/bars.h"
#include "platform/ui/dialog.h"

namespace sk3 {

class CDlgSimulateModeBar;
class CDlgFlashModeBar;
class CDlgZoomBar;

inline constexpr uint32_t IDC_COMBO_URLBAR = 32838;
inline constexpr uint32_t IDR_MAIN_TOOLBAR = 128;
inline constexpr uint32_t IDR_URL_TOOLBAR = 264;
// The status bar's lock mark, a picture of this size.
inline constexpr uint32_t IDB_LOCK_MARK = 146;
inline constexpr int kLockMarkSize = 13;

class CSK3StdToolBar : public plat::ui::ToolBar {
public:
    bool CreateBar(plat::ui::Window& parent, uint32_t resourceId);
    // 0 hides the terminal box; the buttons start after a box that is shown.
    void SetTerminalBoxWidth(int width);
    [[nodiscard]] int GetTerminalBoxWidth() const { return m_nBoxWidth; }
    // The view's terminals, the current one selected.
    void FillTerminalBox();
    bool GetSelectedTerminal(std::string& name) const;
    [[nodiscard]] plat::WindowHandle GetTerminalBox() const { return m_hBox; }
    // The terminal box's notifications go to the frame, which routes them to the view.
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

private:
    plat::WindowHandle m_hBox = plat::kNoWindow;
    int m_nBoxWidth = 0;
};

// The address box of the URL bar.
class CSK3StdURLDialog : public plat::ui::Dialog {
public:
    explicit CSK3StdURLDialog(plat::ui::Window* parent);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    // The box's text when the current handset accepts its scheme, else "".
    [[nodiscard]] std::string GetURL();
    void SetURL(std::string_view text);
    // Lists the view's typed URLs, the newest first, and shows the newest.
    virtual void FillURLList();
    // Empties the list and fills it again.
    void ClearURLList();
    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    void OnEditChange();
    void OnSelChange();

private:
    std::string m_strCurrent;
};

class CSK3StdURLBar : public plat::ui::ToolBar {
public:
    bool CreateBar(plat::ui::Window& parent, uint32_t resourceId);
    void LayoutURLBar(int frameWidth);
    [[nodiscard]] CSK3StdURLDialog* GetURLDialog() const { return m_pDialog.get(); }
    // The address box hands Enter and Escape on to the bar: go, or back to the browser.
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

private:
    std::unique_ptr<CSK3StdURLDialog> m_pDialog;
};

// The status bar: the message pane, an optional second pane and the lock mark.
class CSK3StdStatusBar : public plat::ui::StatusBar {
public:
    bool CreateBar(plat::ui::Window& frame);
    // Pane 0 stretches; a second pane of this width when it is not 0; the mark pane last (32 pixels).
    virtual bool SetupPanes();
    void SetSecondPaneWidth(int width);
    [[nodiscard]] int GetSecondPaneWidth() const { return m_nSecondWidth; }
    void SetText(std::string_view text);
    void SetText2(std::string_view text);
    // The lock mark: shown while on, redrawn every 200 ms.
    void SetMark(bool on);
    [[nodiscard]] bool GetMark() const { return m_bMark; }
    void DrawPane(plat::gfx::DrawContext& dc, size_t index, const plat::Rect& rect) override;
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

private:
    [[nodiscard]] size_t MarkPane() const { return m_nSecondWidth > 0 ? 2 : 1; }
    int m_nSecondWidth = 0;
    bool m_bMark = false;
    bool m_bTimer = false;
    plat::Rect m_rcMark;
};

// The application status bar: a band below the skin with the simulation-mode,
// Flash-mode and zoom bars.
class CIsmStatusBar : public plat::ui::ControlBar {
public:
    static constexpr int kHeight = 56;
    static constexpr uint32_t kId = 506;

    CIsmStatusBar();
    ~CIsmStatusBar() override;
    // A child of the frame with the three bars filled; the zoom at entry 3.
    bool CreateBar(plat::ui::Window& parent, uint32_t style, uint32_t id);
    void RefreshSimulateModeBar();
    void RefreshFlashModeBar();
    void SelectSimulateMode(int mode);
    // Kind 0 to 3 is stored as "FlashDispMode" 1 to 4, any other kind as 0.
    void SetFlashDispMode(int kind, int mode);
    void ResetZoom();
    // The zoom bar's selected step; 0 without a zoom bar.
    [[nodiscard]] int GetZoom() const;
    void FillZoom(int index);
    // The zoom bar follows `enable` unless a simulation mode above 2 has no snippet-card module loaded.
    void EnableBars(bool enable);
    [[nodiscard]] CDlgSimulateModeBar* GetSimulateModeBar() const { return m_pSimulateMode.get(); }
    [[nodiscard]] CDlgFlashModeBar* GetFlashModeBar() const { return m_pFlashMode.get(); }
    [[nodiscard]] CDlgZoomBar* GetZoomBar() const { return m_pZoom.get(); }
    [[nodiscard]] int GetCreationWidth() const { return m_nWidth; }

    // Shows or hides the band with its three bars.
    void ShowBar(bool show);
    [[nodiscard]] int32_t CalcHeight(int32_t) const override { return kHeight; }
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;
    void OnPaint(plat::gfx::DrawContext& dc) override;

private:
    void Layout();
    // Hands a mouse message to the list of the bar under the point; false when the point is on none.
    bool ForwardMouse(plat::MessageId message, plat::WParam wParam, plat::LParam lParam);

    int m_nWidth = 0;
    std::unique_ptr<CDlgSimulateModeBar> m_pSimulateMode;
    std::unique_ptr<CDlgFlashModeBar> m_pFlashMode;
    std::unique_ptr<CDlgZoomBar> m_pZoom;
};

}  // namespace sk3
