// The browser window: the child window over the skin's screen area that owns the control and its event sink.
#pragma once

#include <cstdint>
#include <string>

#include "app/shell/settings_file.h"
#include "app/views/control_wrapper.h"
#include "platform/ui/framework.h"

namespace sk3 {

class CSK3StdView;
class CSK3ATXSink;

// Where a floating screen window of `size` stands beside the frame at
// `frame` on `screen` when no place of its own is stored: above the frame,
// where the handset's screen is, else to its right, else to its left, else
// as near to the right as the screen allows; never over the keypad when
// the screen has room for both.
[[nodiscard]] CPoint FloatingPlaceBesideFrame(const plat::Rect& frame, const CSize& size, const plat::Rect& screen);

class CSK3StdBrowserWnd : public plat::ui::Window {
public:
    CSK3StdBrowserWnd();
    ~CSK3StdBrowserWnd() override;
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    // Creates the window as a child of the view, the control in it (id 100)
    // and the event sink connected to the control. False when the window
    // has a parent already, there is no view, or the control or the sink
    // cannot be made.
    virtual bool Create(CSK3StdView* view);
    // Ends the control and the sink with the window.
    virtual void DestroyBrowser();
    // The control's result code; the running flag is set on success.
    long StartBrowser();
    void EndBrowser();

    virtual void EnableBrowserInput(bool) {}
    virtual void DockToSkin();
    virtual void ShowFloating();
    virtual void SaveFloatingPosition();
    [[nodiscard]] virtual CPoint GetFloatingPosition();
    virtual void RedrawScreen();
    virtual void DrawScreen(plat::gfx::DrawContext& dc, const plat::Rect& rect);
    void BringToFront();

    void OnPaint(plat::gfx::DrawContext& dc) override;
    // The view's keyboard shortcuts, also for the windows inside this one.
    bool PreTranslateMessage(const plat::Message& message) override;
    // Keys, the wheel, dropped files and the context menu go to the view,
    // the keyboard's menu requests to the main frame.
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;
    // A key the view forwards goes down to the kernel, never back to the view.
    plat::LResult HandKeyToKernel(plat::MessageId message, plat::WParam wParam, plat::LParam lParam);

    [[nodiscard]] bool IsRunning() const { return m_bRunning; }
    [[nodiscard]] CSK3ATXCtrl_NXHTML& GetControl() { return m_Control; }
    [[nodiscard]] CSK3ATXSink* GetSink() const { return m_pSink; }

protected:
    [[nodiscard]] CSK3StdView* GetView() const { return m_pView; }
    // The floating window's style, title and place, with `top` pixels of its
    // own above the skin's screen picture (the control's area moves down by
    // as much); with keepPlace a window that floats already stays where the
    // user put it. False without a skin or a window.
    bool PlaceFloating(int top, bool keepPlace);
    // The skin's screen picture drawn with its top at `top`.
    void DrawScreenPicture(plat::gfx::DrawContext& dc, const plat::Rect& rect, int top);

private:
    CSK3ATXCtrl_NXHTML m_Control;
    CSK3StdView* m_pView = nullptr;
    CSK3ATXSink* m_pSink = nullptr;
    uint32_t m_nSinkCookie = 0;
    bool m_bRunning = false;
    std::string m_strPositionName;
};

}  // namespace sk3
