// The main frame and the document of the main program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/shell/bars.h"
#include "app/shell/instance.h"
#include "app/shell/message_boxes.h"
#include "platform/ui/bars.h"
#include "platform/ui/document.h"

namespace sk3 {

// The document holds nothing; the views keep everything.
class CSK3CNTDoc : public plat::ui::Document {};

// The main window: sized to the handset's screen area and the bars that are
// shown, never by the user; it keeps its place across runs and tells the
// views of start arguments and hand-overs through document hints.
class CSK3StdMainFrame : public plat::ui::FrameWindow {
public:
    static const plat::ui::MessageMap* ThisMap();
    const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    bool PreCreateWindow(CreateParams& params) override;
    virtual void UpdateTitle();
    // Grows or shrinks the window so that the view is the skin's screen
    // size; the new window height (0 while no size is known).
    virtual int RecalcFrameSize();
    [[nodiscard]] virtual int GetViewHeight();
    virtual void SaveWindowPosition();
    virtual void RestoreWindowPosition();
    // Applies the start arguments: the views hear of them, the frame shows itself.
    virtual void OnStartArguments(std::string_view skin, std::string_view url);

    // The views tell the frame the size of the skin's screen area; the view height.
    int SetScreenSize(int width, int height);
    void SetStatusText(std::string_view text);
    void SetStatusText2(std::string_view text);
    void SetStatusMark(bool on) { m_StatusBar.SetMark(on); }
    [[nodiscard]] bool GetStatusMark() const { return m_StatusBar.GetMark(); }
    // The text of the URL bar's address box.
    void SetURLText(std::string_view text);
    [[nodiscard]] std::string GetURLText() const;
    [[nodiscard]] CSK3StdStatusBar& GetStatusBar() { return m_StatusBar; }
    [[nodiscard]] CSK3StdToolBar& GetToolBar() { return m_ToolBar; }
    [[nodiscard]] CSK3StdURLBar& GetURLBar() { return m_URLBar; }
    // Shows each bar as the settings say.
    void ShowBars();
    // The work done before the window closes.
    void PrepareClose();
    // Opens the help file of the installation; false when it cannot be shown.
    bool OnHelp();
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;
    void OnClose() override;

protected:
    plat::LResult OnCreateMessage(plat::WParam wParam, plat::LParam lParam);
    // The hand-over messages of a second copy.
    plat::LResult OnSkinMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnSendURLMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnForegroundRequest(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnSysCommandMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnActivateMessage(plat::WParam wParam, plat::LParam lParam);
    // The bar switches of the View menu; each choice is kept in the settings.
    void OnToggleStatusBarCommand();
    void OnToggleToolBarCommand();
    void OnToggleURLBar();
    void OnUpdateStatusBarCommand(plat::ui::CmdUI& cmd);
    void OnUpdateToolBarCommand(plat::ui::CmdUI& cmd);
    void OnUpdateURLBar(plat::ui::CmdUI& cmd);
    void OnHideSplash() {}
    void OnHelpCommand() { OnHelp(); }
    // The URL a hand-over brings, as hint 3; false when the view is not ready for it.
    bool HandOverURL(plat::WParam wParam);

    // Made before the frame's own window, so that it can register it.
    CWhoAreYou m_WhoAreYou;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    CSK3StdToolBar m_ToolBar;
    CSK3StdURLBar m_URLBar;
    CSK3StdStatusBar m_StatusBar;
};

// The application layer's frame: the URL hand-over carries the start values too.
class CMainFrame : public CSK3StdMainFrame {
public:
    CMainFrame();
    ~CMainFrame() override;
    static const plat::ui::MessageMap* ThisMap();
    const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    // Makes the application status bar anew below the skin; false (and no bar) when it cannot be made.
    bool CreateIsmStatusBar();
    [[nodiscard]] CIsmStatusBar* GetIsmStatusBar() const { return m_pIsmStatusBar.get(); }
    // The URL bar and the application status bar's bars.
    void EnableInput(bool enable);
    void OnStartArguments(std::string_view skin, std::string_view url) override;

protected:
    plat::LResult OnSendURLMessageWithValues(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnSysCommandMessage(plat::WParam wParam, plat::LParam lParam);

private:
    std::unique_ptr<CIsmStatusBar> m_pIsmStatusBar;
};

// The program's main frame, nullptr while there is none.
[[nodiscard]] CSK3StdMainFrame* GetMainFrame();

// Document update hints of the frame.
inline constexpr intptr_t kHintStartURL = 1;
inline constexpr intptr_t kHintClosing = 2;
inline constexpr intptr_t kHintHandOverURL = 3;
inline constexpr intptr_t kHintStartSkin = 4;
inline constexpr intptr_t kHintHandOverSkin = 5;
inline constexpr intptr_t kHintActivation = 6;
inline constexpr intptr_t kHintPreview = 7;
inline constexpr intptr_t kHintStartValues = 8;

// Commands of the frame.
inline constexpr uint32_t IDM_ABOUTBOX = 16;
inline constexpr uint32_t ID_TOGGLE_TOOLBAR = 32800;
inline constexpr uint32_t ID_TOGGLE_STATUSBAR = 32801;
inline constexpr uint32_t ID_HELP_TOPICS = 32805;
inline constexpr uint32_t ID_TOGGLE_URLBAR = 32853;
inline constexpr uint32_t ID_APP_ABOUT = 57664;
inline constexpr uint32_t ID_HELP = 57670;

}  // namespace sk3
