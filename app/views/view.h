// The browser view of the main program: the handset skin with the browser control in its screen area.
//
// CSK3StdView draws the skin, hosts the browser window (which owns the
// control and its event sink) over the skin's screen area and drives the
// control: it loads the skin's kernel, pushes the preferences, starts the
// browser and opens the first page in three steps posted to itself
// (IDC_START_BROWSER1, 2 and 3), each from the message loop after the
// previous one's window updates. It answers the control's events (the
// sink calls the On... handlers) and names failing result codes in the
// status bar. CSK3CNTView is the application layer's view, the one object
// that exists; the application keeps a pointer to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/log_store.h"
#include "app/dialogs/picture_dialogs.h"
#include "app/dialogs/progress_dialogs.h"
#include "app/dialogs/status_indicator.h"
#include "app/dialogs/view_log.h"
#include "app/shell/bookmarks.h"
#include "app/shell/terminal_list.h"
#include "app/views/browser_tabs.h"
#include "app/views/browser_window.h"
#include "platform/com/variant.h"
#include "platform/ui/collections.h"
#include "platform/ui/document.h"

namespace sk3 {

class CSK3CNTSettings;
class CDlgTerminalInfo;
class CDlgCapture;
class CDlgSearchPDF;
class CMyPropertyPDFSheet;
class CDlgServerCert;

// Commands the view posts to itself.
inline constexpr uint32_t IDC_START_BROWSER1 = 32827;
inline constexpr uint32_t IDC_START_BROWSER2 = 32828;
inline constexpr uint32_t IDC_START_BROWSER3 = 32803;
inline constexpr uint32_t IDC_ABORT_LOADING = 32831;
inline constexpr uint32_t IDC_NOTIFY_START_BROWSER = 32901;
// A restart asked for while the kernel was inside its callback or waited on a box.
inline constexpr uint32_t IDC_DEFERRED_RESTART = 32950;
inline constexpr uint32_t IDM_ACTIVEXINFO = 32;
// Menu, tool-bar and skin-button commands of the view.
inline constexpr uint32_t ID_LOG_SCREEN = 32771;
inline constexpr uint32_t ID_WINDOW_SIZE = 32772;
inline constexpr uint32_t ID_ENCODING_FIRST = 32773;  // automatic, then UTF-8 ... Big5 to 32780
inline constexpr uint32_t ID_ENCODING_LAST = 32780;
inline constexpr uint32_t ID_STOP = 32781;
inline constexpr uint32_t ID_RELOAD = 32782;
inline constexpr uint32_t ID_HOME = 32783;
inline constexpr uint32_t ID_JUMP_URL = 32784;
inline constexpr uint32_t ID_HISTORY_BACK = 32785;
inline constexpr uint32_t ID_HISTORY_FORWARD = 32786;
inline constexpr uint32_t ID_HISTORY = 32787;
inline constexpr uint32_t ID_ADD_BOOKMARK = 32788;
inline constexpr uint32_t ID_BOOKMARKS = 32789;
inline constexpr uint32_t ID_OPTIONS = 32791;
inline constexpr uint32_t ID_OVERLOAD = 32796;
inline constexpr uint32_t ID_COMM_SPEED = 32797;
inline constexpr uint32_t ID_OPEN_FILE = 32870;
inline constexpr uint32_t IDC_COMBO_TELEPHONE = 32837;
inline constexpr uint32_t ID_SCREEN_SHOTS = 32849;
inline constexpr uint32_t ID_URLBAR_JUMP = 32850;
inline constexpr uint32_t ID_SCREEN_SHOT = 32855;
inline constexpr uint32_t ID_SCREEN_SHOT_PRINT = 32872;
inline constexpr uint32_t ID_SCREEN_SHOT_CLIPBOARD = 32874;
inline constexpr uint32_t ID_SCREEN_SHOT_SAVE = 32875;
inline constexpr uint32_t ID_TERMINAL_INFO = 32873;
inline constexpr uint32_t ID_IMAGE_COPY_SETTINGS = 32876;
inline constexpr uint32_t ID_PDF_PROPERTIES = 32887;
inline constexpr uint32_t ID_PDF_ZOOM_TO = 32891;
inline constexpr uint32_t ID_CLIPA_INFO = 32910;
inline constexpr uint32_t ID_GPS_LOCATION = 32908;
inline constexpr uint32_t ID_MY_PROFILE = 32909;
inline constexpr uint32_t ID_SCREEN_CAPTURE = 32911;
// The application view's own commands (view_app_commands.cpp). View Source
// takes the base view's number of "save screen shot".
inline constexpr uint32_t ID_VIEW_SOURCE = 32875;
inline constexpr uint32_t ID_RETRY = 32914;
inline constexpr uint32_t ID_CACHE_CLEAR = 32944;
inline constexpr uint32_t ID_COOKIE_CLEAR = 32945;
inline constexpr uint32_t ID_SSL_CERTIFICATES = 32917;
// A new kernel window from a typed URL, from the focused link, from a bookmark.
inline constexpr uint32_t ID_NEW_TAB_URL = 32936;
inline constexpr uint32_t ID_NEW_TAB_LINK = 32937;
inline constexpr uint32_t ID_NEW_TAB_BOOKMARK = 32938;
inline constexpr uint32_t ID_VIRTUAL_POINTER = 32943;
// The PDF menu (view_pdf_menu.cpp).
inline constexpr uint32_t ID_PDF_PREV_PAGE = 32881;
inline constexpr uint32_t ID_PDF_NEXT_PAGE = 32882;
inline constexpr uint32_t ID_PDF_FIRST_PAGE = 32883;
inline constexpr uint32_t ID_PDF_LAST_PAGE = 32884;
inline constexpr uint32_t ID_PDF_ZOOM_IN = 32888;
inline constexpr uint32_t ID_PDF_ZOOM_OUT = 32889;
inline constexpr uint32_t ID_PDF_FIT_PAGE = 32890;
inline constexpr uint32_t ID_PDF_ROTATE_RIGHT = 32892;
inline constexpr uint32_t ID_PDF_ROTATE_LEFT = 32893;
inline constexpr uint32_t ID_PDF_LAYOUT_SINGLE = 32894;
inline constexpr uint32_t ID_PDF_LAYOUT_CONTINUOUS = 32895;
inline constexpr uint32_t ID_PDF_LAYOUT_FACING = 32896;
inline constexpr uint32_t ID_PDF_LINK_MODE = 32913;
inline constexpr uint32_t ID_PDF_SEARCH = 32886;
// The "Size" menu: "Default", then one item per display template.
inline constexpr uint32_t ID_SIZE_FIRST = 60000;
inline constexpr uint32_t ID_SIZE_LAST = 60100;
// Files dropped on the view or the browser window: lParam points at their names.
inline constexpr plat::MessageId kMsgDropFiles = 0x0233;


class CSK3StdView : public plat::ui::View {
public:
    CSK3StdView();
    ~CSK3StdView() override;
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    void OnInitialUpdate() override;
    void OnUpdate(plat::ui::View* sender, intptr_t hint, void* object) override;
    void OnPaint(plat::gfx::DrawContext& dc) override;

    // ---- state queries -----------------------------------------------------------
    [[nodiscard]] virtual bool IsIdle() const { return m_bStartIdle && m_bInputEnabled; }
    [[nodiscard]] virtual bool IsBrowserSetUp() const { return m_bSetUp; }
    [[nodiscard]] virtual bool IsBrowserEnded() const { return m_bEnded; }
    [[nodiscard]] virtual bool IsBrowserActive() const { return m_bSetUp && !m_bEnded && m_bStartIdle; }
    [[nodiscard]] virtual bool IsBrowserRunning() const { return m_BrowserWnd.IsRunning(); }
    [[nodiscard]] virtual bool IsBrowserUsable() const
    {
        return IsBrowserActive() && IsBrowserRunning() && !m_bCapturing && m_bInputEnabled;
    }
    // Boxes for the kernel nest (the kernel may report more while one is
    // up): the keys come back with the last one closed.
    virtual void SetModalState(bool modal);
    // The sink brackets each event of the kernel: until the last one ends,
    // the kernel is inside its callback.
    void OnKernelEventBegin() { ++m_nKernelEventDepth; }
    void OnKernelEventEnd();
    virtual void SetInputLock(bool locked) { m_bInputLocked = locked; }
    [[nodiscard]] virtual bool IsInputLocked() const { return m_bInputLocked; }
    // A bookmark added is heard.
    [[nodiscard]] bool BeepsAfterBookmark() const { return m_bBeepAfterBookmark; }

    // ---- texts and results -------------------------------------------------------------
    [[nodiscard]] virtual long ToWindowsBoxStyle(long flags);
    [[nodiscard]] virtual long ToKernelBoxResult(int result);
    [[nodiscard]] virtual std::string DecodeDisplayURL(const std::string& url);
    virtual void TruncateForDisplay(std::string& text, int limit);
    virtual void SetCurrentURL(const std::string& url);
    virtual void SetPageTitle(const std::string& title);
    virtual int CheckResult(long result);
    virtual void GetResultText(std::string& out, long code);
    virtual void BuildErrorText(std::string& out, long type, long id, const std::string& url);
    [[nodiscard]] virtual std::string GetResultName(long code);
    [[nodiscard]] virtual std::string GetCommOverloadResultName(long code);
    [[nodiscard]] virtual std::string GetCaptureResultName(long code);
    [[nodiscard]] virtual std::string GetProgressStateName(long code);
    [[nodiscard]] virtual std::string GetSSLStateName(long code);
    [[nodiscard]] virtual std::string GetDownloadResultName(long code);
    [[nodiscard]] virtual std::string GetInternalErrorName(long code);

    // ---- the browser ---------------------------------------------------------------------
    virtual bool CreateBrowser();
    virtual void RestartBrowser(const std::string& url);
    virtual void ShutDownBrowser();
    virtual void PushPreferences();
    virtual int CheckKernel(const std::string& name, int version);
    virtual void LoadRootCertificates();
    static bool ReadFileData(const std::string& path, std::string& buffer);
    virtual void RefreshView();
    // While an event of the kernel is handled or a box for the kernel is up,
    // the kernel is inside its callback: the browser's end and new start then
    // wait for the event's end and the box's answer (true), so that the
    // kernel is not ended or unloaded under the callback.
    bool DeferRestart(const std::string& url);
    // Posts the restart that waited, once no event and no box holds the kernel.
    void ResumeDeferredRestart();
    void OnDeferredRestart();

    // ---- skin set-up -----------------------------------------------------------------------
    virtual void SetUpSkin(const std::string& url);
    virtual bool SelectTerminal(const std::string& name, const std::string& url, bool firstRun);
    virtual bool OpenSkinFile(const std::string& path, const std::string& url);
    virtual void ApplySkin(const std::string& url, bool firstRun);
    virtual void LayoutFrame();
    // The page a new skin opens when none is asked for: the current one, the
    // one a failed start was to open, else the home page.
    [[nodiscard]] std::string PageToReopen(const std::string& url) const;
    virtual void DrawSkin(plat::gfx::DrawContext& dc, int left, int top, int right, int bottom);
    virtual void OnSkinApplied() {}
    virtual void OnSkinApplied2() {}
    virtual void OnBrowserShutDown() {}
    // The frame was activated or deactivated (the activation state) while the browser is active.
    virtual void OnDocumentHint6(int /*state*/) {}

    // ---- navigation --------------------------------------------------------------------------
    virtual bool OpenURLIfSupported(const std::string& url);
    virtual void Navigate(const std::string& url);
    [[nodiscard]] virtual std::string PrepareLocation(const std::string& url) { return url; }

    // ---- event handlers (the sink calls them) ---------------------------------------------------
    virtual long OnShowMessageBox(const std::string& message, const std::string& title, long flags);
    virtual long OnJavaScriptConfirm(const std::string& message);
    virtual void OnJavaScriptAlert(const std::string& message);
    // The answer text is a new BSTR for the kernel; null when cancelled.
    virtual long OnJavaScriptPrompt(const std::string& message, const std::string& def, plat::BSTR* answer);
    virtual long OnCookieReceiveConfirm(const std::string& url);
    virtual void OnKeyIndicatorUpdate() {}
    virtual void OnCurrentURL(const std::string& url);
    virtual void OnPageTitle(const std::string& title);
    virtual void OnAddHTTPLog(const std::string& text, long type);
    virtual void OnContentsProgressState(long state);
    virtual void OnBrowserError(long type, long id, const std::string& url);
    virtual void OnSSLState(long state);
    virtual void OnTelTo(const std::string& number);
    virtual void OnMailTo(const std::string& to, const std::string& cc, const std::string& subject,
                          const std::string& body);
    virtual long OnServerCertificationConfirm(long handle);
    virtual void OnAdjustCommOverloadEnd(long status);
    virtual void OnCommOverloadAdjustEnd(long status);
    virtual long OnHTTPAuthentication(plat::BSTR* user, plat::BSTR* password);
    virtual void OnSoftkeyCaption(long id, const std::string& caption) { SetSoftkeyCaption(id, caption); }
    virtual void SetSoftkeyCaption(long, const std::string&) {}
    virtual void OnCaptureFinished(long status, long task);
    virtual void OnFileDownloadStatus(const std::string& name, long done, long total);
    virtual void OnFileDownloadEnd(const std::string& name, long state);
    // The application layer's events (the sink routes them; nothing here).
    virtual void OnAddLog(const std::string& url, const std::string& text);
    virtual void OnVibrateMode(long) {}
    virtual void OnNxStyleState(long) {}
    virtual void OnCurrentFocusedControl(long) {}
    virtual void OnAnchorEvent(long, const std::string&) {}
    virtual void OnFlashError(long, long) {}
    virtual void OnStartFlashInputText(const std::string&, long, long, long) {}
    // The kernel's initial text stays where the address id points; the dialog reads it there.
    virtual void OnStartFlashInputTextUTF8(long, long, long, long) {}
    virtual void OnPDFSearchResult(long) {}
    // 0 with the password written through `password`, 1 when cancelled (nothing written).
    virtual long OnPDFPassword(plat::BSTR*) { return 1; }
    // True when the kernel is to take the PDF from the path written through `pdfPath`.
    virtual bool OnLoadLocalDDF(const std::string&, plat::BSTR*) { return false; }
    virtual void OnAddNewWindow(long, const std::string&, const std::string&) {}
    virtual void OnDeleteWindow(long) {}
    virtual void OnChangeActiveWindow(long) {}
    // The kernel's window table is full: the action (0, or 1 with the window to close) goes through the pointers.
    virtual void OnWindowCountOver(int32_t*, int32_t*) {}
    virtual void OnWindowURL(long, const std::string&, const std::string&) {}
    virtual void OnWindowReplace(long, long) {}
    virtual void OnDefaultWindow() {}
    virtual void OnBrowserCordinate(long, long, long) {}

    // The path a download is saved to: the server's suggested name, reduced
    // to its base name, in the work folder.
    [[nodiscard]] virtual std::string GetDownloadPath(const std::string& suggested);

    // ---- keys and skin buttons -------------------------------------------------------------------
    virtual void SetKeyVisual(uint32_t virtualKey, bool pressed);
    virtual void ReleaseKeyVisuals();
    // The kernel's feedback of a handset key it took (the sink's key event).
    virtual void OnFeedbackKey(uint32_t virtualKey, bool pressed);

    // ---- input (keys, wheel, skin buttons) --------------------------------------------------------
    virtual long SendHandsetKey(int code);
    virtual bool TranslateChar(uint32_t ch);
    virtual bool TranslateKeyDown(uint32_t vk);
    virtual bool TranslateKeyUp(uint32_t vk);
    virtual bool TranslateWheel(uint32_t flags, short delta);
    // Keys that are the simulator's rather than the handset's, for whichever
    // of its windows has the focus: Backspace goes back in the history
    // (outside a text field). True when the message was taken.
    virtual bool TranslateShortcut(const plat::Message& message);
    bool PreTranslateMessage(const plat::Message& message) override { return TranslateShortcut(message); }
    virtual bool OnSkinButtonDown(int x, int y);
    // One tick of the pressed button's timer; elapsedMs is the tick period.
    virtual void OnSkinButtonTick(int elapsedMs);
    virtual void OnSkinButtonUp();
    virtual void OnSkinMouseMove(int x, int y);
    // True while the view is handing a key down to the browser window.
    [[nodiscard]] virtual bool IsForwardingKey() const { return false; }
    virtual void DoButtonAction(int code);
    virtual int DoCommandAction(int code);
    void CheckKeyWord(uint32_t vk);
    virtual void OnDropFiles(const std::vector<std::string>& files);
    [[nodiscard]] virtual bool HasLogWindow() const { return m_pLogWindow != nullptr; }
    [[nodiscard]] CDlgViewLog* GetLogWindow() const { return m_pLogWindow.get(); }

    // ---- commands and services ---------------------------------------------------------------------
    virtual void OnBeforeStop() {}
    virtual void StopLoading();
    virtual void AbortFileDownload();
    [[nodiscard]] CDlgDownload* GetDownloadDialog() const { return m_pDownload.get(); }
    virtual void SetCommOverload(int mode);
    virtual bool StartCommOverloadAdjust(const std::string& url, int bitRate);
    virtual void AbortCommOverloadAdjust();
    [[nodiscard]] std::string GetTypedURL(int index) const;
    void AddTypedURL(const std::string& url);
    virtual void LoadURLHistory();
    virtual void SaveURLHistory();
    int GetCertPathCount(long handle);
    int GetCertFieldCount(long handle);
    int GetCertPathName(long handle, long level, std::string& name);
    int GetCertField(long handle, long field, std::string& name, std::string& value);
    // The certificate of the secure page the kernel shows; 0 for none.
    long GetPageCertificate();
    bool GetHistoryCounts(int& back, int& forward);
    int GetHistoryEntry(int index, std::string& url, std::string& title);
    void GetVersionTexts(std::string& controlPath, std::string& productName, std::string& fileVersion,
                         std::string& kernelPath, std::string& kernelVersion);

    // ---- screen capture (view_capture.cpp) ----------------------------------------------------
    // The page in the screen, as the kernel draws it, kept in the capture
    // list and then printed, put on the clipboard or saved (modes 0 keep,
    // 1 print, 2 clipboard, 3 save). The kernel draws it in its own time; the
    // end is taken up on the view's poll timer, or at the time-out.
    struct CaptureEntry {
        std::unique_ptr<plat::gfx::Surface> picture;
        std::string url;
        std::string title;
    };
    // True when the kernel took the request.
    virtual bool StartCapture(int mode);
    // Finishes a capture whose end arrived; true on success.
    virtual bool ProcessCapture();
    virtual void PrintCapture();
    virtual void CopyCaptureToClipboard();
    virtual void SaveCapture();
    // The file a capture is saved to, chosen by the user in `folder`; nothing when cancelled.
    [[nodiscard]] virtual std::optional<std::string> AskCaptureFile(const std::string& folder);
    // The picture above the page in a framed capture (the handset's header); none here.
    [[nodiscard]] virtual const plat::gfx::Surface* GetCaptureHeaderPicture() const { return nullptr; }
    [[nodiscard]] bool IsCaptureIdle() const { return !m_bCapturing; }
    [[nodiscard]] const std::vector<CaptureEntry>& GetCaptureList() const { return m_CaptureList; }
    // The Image Copy Settings' border option: a kept picture is framed by the skin's screen.
    void SetCaptureBorder(bool on) { m_anPictureSettings[kPicBorder] = on ? 1 : 0; }
    [[nodiscard]] const PictureSettings& GetPictureSettings() const { return m_anPictureSettings; }
    void SetPictureSettings(const PictureSettings& settings) { m_anPictureSettings = settings; }
    // The Image Copy Settings dialog over the picture settings, owned by
    // `parent`; OK replaces them, Cancel keeps them.
    virtual void EditImageCopySettings(plat::ui::Window* parent);
    // The captionless box shown over the browser window while the kernel captures.
    virtual void ShowCaptureProgress();
    virtual void HideCaptureProgress();
    [[nodiscard]] bool IsCaptureProgressShown() const { return m_pCaptureProgress != nullptr; }
    static constexpr uint32_t kCaptureTimeout = 20000;

    // The pressed skin button.
    struct ButtonState {
        int state = 0;  // 0 none, 1 pressed, 2 long action done
        int action = -1;
        int longAction = -1;
        bool repeat = false;
        CRect rect;
        int elapsed = 0;
        int nextRepeat = 0;
    };
    [[nodiscard]] const ButtonState& GetButtonState() const { return m_Button; }
    [[nodiscard]] int GetOverloadMode() const { return m_nOverloadMode; }
    [[nodiscard]] bool IsOverloadAdjustable() const { return m_bOverloadAdjustable; }
    // The Set Communication Speed dialog while it runs, else nullptr.
    [[nodiscard]] CDlgCommSpeed* GetCommSpeedDialog() const { return m_pCommSpeed; }

    // ---- members other parts read -----------------------------------------------------------------
    [[nodiscard]] CSK3StdBrowserWnd& GetBrowserWnd() { return m_BrowserWnd; }
    [[nodiscard]] CBrowserTabContainer& GetTabContainer() { return m_BrowserWnd; }
    [[nodiscard]] CSK3ATXCtrl_NXHTML& GetControl() { return m_BrowserWnd.GetControl(); }
    [[nodiscard]] CSK3CNTTerminalList& GetTerminalList() { return m_TerminalList; }
    [[nodiscard]] CHTTPLogStore& GetLogStore() { return m_LogStore; }
    [[nodiscard]] const std::string& GetCurrentURL() const { return m_strCurrentURL; }
    [[nodiscard]] const std::string& GetPageTitle() const { return m_strPageTitle; }
    [[nodiscard]] bool IsStarted() const { return m_bStarted; }
    // The last start has ended: the first page was asked for, or a step failed.
    [[nodiscard]] bool IsStartFinished() const { return m_bStarted || m_bStartFailed; }
    [[nodiscard]] bool IsStartFailed() const { return m_bStartFailed; }
    // The errors the browser reported in this run, shown or suppressed.
    [[nodiscard]] int GetBrowserErrorCount() const { return m_nBrowserErrors; }
    // The browser cut the page at the handset's page-size limit in this run.
    [[nodiscard]] bool WasPageCutAtSizeLimit() const { return m_bPageCut; }
    [[nodiscard]] bool IsLoading() const { return m_bLoading; }
    [[nodiscard]] bool CanGoBack() const { return m_bCanGoBack; }
    [[nodiscard]] bool CanGoForward() const { return m_bCanGoForward; }
    [[nodiscard]] const std::string& GetKernelName() const { return m_strKernelName; }
    [[nodiscard]] int GetKernelVersion() const { return m_nKernelVersion; }

    // Command-line values the application copies in.
    int32_t m_bShowOnlyFirstError = 1;  // diserr
    int32_t m_bAbortOnError = 1;        // abort

protected:
    // The back and forward flags, from the kernel's history counts (both off when it cannot say).
    void RefreshHistoryFlags();
    plat::LResult OnKeyDownMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnKeyUpMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnCharMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnMouseWheelMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnLButtonDownMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnLButtonUpMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnMouseMoveMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnDropFilesMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnSetFocusMessage(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnKillFocusMessage(plat::WParam wParam, plat::LParam lParam);
    void OnHoverTimer();
    void RedrawSkin(const CRect& rect);
    // The pressed button let go: its picture, the mouse capture.
    void EndButtonPress();
    // The tick's time added to the press; false when no press goes on.
    bool AdvanceButtonPress(int elapsedMs);
    void OnExit();
    void OnUpdateExit(plat::ui::CmdUI& cmd);
    void OnWindowSize();
    void OnUpdateWindowSize(plat::ui::CmdUI& cmd);
    void OnStop();
    void OnReload();
    void OnHome();
    void OnUpdateHome(plat::ui::CmdUI& cmd);
    void OnURLBarJump();
    void OnHistoryBack();
    void OnHistoryForward();
    void OnUpdateHistoryBack(plat::ui::CmdUI& cmd);
    void OnUpdateHistoryForward(plat::ui::CmdUI& cmd);
    void OnUpdateUsable(plat::ui::CmdUI& cmd);
    void OnUpdateUsableUnlocked(plat::ui::CmdUI& cmd);
    void OnAddBookmark();
    void OnUpdateAddBookmark(plat::ui::CmdUI& cmd);
    void OnUpdateURLBarJump(plat::ui::CmdUI& cmd);
    void OnEncoding(uint32_t id);
    void OnUpdateEncoding(plat::ui::CmdUI& cmd);
    void OnOverload();
    void OnUpdateOverload(plat::ui::CmdUI& cmd);
    void OnCommSpeed();
    void OnUpdateCommSpeed(plat::ui::CmdUI& cmd);
    void OnOpenFile();
    void OnLogScreen();
    void OnTerminalSelected();
    void OnJumpURL();
    void OnHistory();
    void OnBookmarks();
    void OnUpdateBookmarks(plat::ui::CmdUI& cmd);
    void OnUpdateLogScreen(plat::ui::CmdUI& cmd);
    void RefreshLogWindow();
    void OnStartBrowser1();
    void OnStartBrowser2();
    void OnStartBrowser3();
    void OnAbortLoading();
    void OnActiveXInfo();
    void OnScreenShot(uint32_t id);
    void OnUpdateScreenShot(plat::ui::CmdUI& cmd);
    void OnImageCopySettings() { EditImageCopySettings(this); }
    void OnCaptureTimeout();
    void FailCapture();
    // Ends a capture the ended kernel will not report any more, without a word.
    void AbandonCapture();
    // A capture warning (a text of the string table) over the held input.
    void WarnCapture(uint32_t textId);
    // The newest capture can be made into a picture; false, the user told, when there is none or it is too big.
    [[nodiscard]] bool NewestCaptureFits();
    [[nodiscard]] std::unique_ptr<plat::gfx::Surface> FramedCapture(const plat::gfx::Surface& page) const;
    plat::LResult OnTimerMessage(plat::WParam wParam, plat::LParam lParam);
    virtual void OnViewTimer(uintptr_t id);
    // The text of the status bar's first pane.
    void SetStatusText(const std::string& text);
    // The box owner for boxes raised on the kernel's behalf.
    [[nodiscard]] plat::ui::Window* BoxOwner();

    CSK3CNTTerminalList m_TerminalList;
    CSK3StdBookmarkList m_BookmarkList;
    CBrowserTabContainer m_BrowserWnd;
    std::string m_strCurrentURL;
    std::string m_strPageTitle;
    std::string m_strPendingURL;
    int m_nKernelEventDepth = 0;
    std::string m_strSkinFile;
    bool m_bStartIdle = true;
    bool m_bInitialised = false;
    bool m_bSetUp = false;
    bool m_bEnded = false;
    bool m_bCanGoForward = false;
    bool m_bCanGoBack = false;
    bool m_bCompactSize = false;
    bool m_bInputEnabled = true;
    int m_nModalDepth = 0;
    bool m_bEndingBrowser = false;  // a restart is ending the kernel
    // Whether the posted start step `step` is the one the last restart is
    // waiting for; TakeStartStep also marks it as run.
    [[nodiscard]] bool IsStartStepDue(int step) const { return m_nStartStep == step; }
    bool TakeStartStep(int step);
    // The start step (1 to 3) posted last and not yet run, 0 when none is on
    // its way. A restart begins the steps anew, so that the steps an earlier
    // start had still posted are passed over when they come.
    int m_nStartStep = 0;
    // A restart asked for while the kernel waited for a box: its URL.
    std::optional<std::string> m_DeferredRestart;
    bool m_bInputLocked = false;
    std::string m_strKernelName;
    int m_nKernelVersion = 0;
    bool m_bLoading = false;
    int m_nProgressCounter = 0;
    int m_nProgressSteps = 0;
    bool m_bErrorsSuppressed = false;
    bool m_bLockMark = false;
    bool m_bCapturing = false;
    long m_nCaptureStatus = -99;
    long m_nCaptureTask = 0;
    int m_nCaptureMode = 0;
    // The kernel writes the captured picture's handle here; the id it is
    // known by stays registered until the capture ends.
    int32_t m_hCapture = 0;
    int32_t m_nCaptureAddress = 0;
    std::string m_strCaptureURL;
    std::string m_strCaptureTitle;
    std::vector<CaptureEntry> m_CaptureList;
    PictureSettings m_anPictureSettings = kDefaultPictureSettings;
    // Passed to the picture dialogs: the border option is offered.
    int m_nPrintOption = 1;
    bool m_bBeepAfterCopy = true;
    bool m_bBeepAfterBookmark = true;
    std::unique_ptr<CDlgProgress> m_pCaptureProgress;
    bool m_bStarted = false;
    bool m_bStartFailed = false;
    int m_nBrowserErrors = 0;
    bool m_bPageCut = false;
    // The handset whose browser last started in this run.
    std::string m_strStartedSkin;
    // The kernel did not load or its browser did not start.
    void OnStartFailed();
    bool m_bOverloadAdjustable = false;
    bool m_bAdjusting = false;
    int m_nOverloadMode = 0;
    CDlgCommSpeed* m_pCommSpeed = nullptr;
    CHTTPLogStore m_LogStore;
    std::unique_ptr<CDlgViewLog> m_pLogWindow;
    std::unique_ptr<CDlgDownload> m_pDownload;
    ButtonState m_Button;
    bool m_bOverButton = false;
    bool m_bInKeyDown = false;
    bool m_bInButtonAction = false;
    bool m_bSSLLogStarted = false;
    std::string m_strCtrlLetters;
    plat::ui::StringList m_TypedURLs;

    // Periods and limits.
    static constexpr uint32_t kPollPeriod = 500;
    static constexpr uint32_t kButtonTick = 50;
    static constexpr uint32_t kHoverPeriod = 1000;
    static constexpr int kProgressDivisor = 200;
    static constexpr uint32_t kLockMarkDelay = 500;
    static constexpr int kProgressPeriod = 600;
    static constexpr int kMailHeaderLimit = 500;
    static constexpr int kMailBodyLimit = 1000;
    static constexpr int kMessageLimit = 500;
    static constexpr int kCookieURLLimit = 2048;
};

// Handset input is held while a box the kernel waits for is up.
class CModalHold {
public:
    explicit CModalHold(CSK3StdView& view) : m_view(view) { m_view.SetModalState(true); }
    ~CModalHold() { m_view.SetModalState(false); }
    CModalHold(const CModalHold&) = delete;
    CModalHold& operator=(const CModalHold&) = delete;

private:
    CSK3StdView& m_view;
};

// The application layer's view: the one view object of the program. It
// keeps the status indicator of the handset's screen: progress frames while
// a page loads (timer 7), the SSL mark.
class CSK3CNTView : public CSK3StdView {
public:
    CSK3CNTView();
    ~CSK3CNTView() override;
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnContentsProgressState(long state) override;
    void OnSSLState(long state) override;
    // The kernel saves into the work folder without asking (GetDownloadPath):
    // no progress dialog and no box at the end.
    void OnFileDownloadStatus(const std::string&, long, long) override {}
    void OnFileDownloadEnd(const std::string&, long) override {}
    void ApplySkin(const std::string& url, bool firstRun) override;
    // The base's preferences, then the zoom rate of the zoom bar: a kernel
    // that is never told one draws at its first rate, 800 %.
    void PushPreferences() override;
    // The simulated handset's user agent, then the base's restart.
    void RestartBrowser(const std::string& url) override;
    // The handset's terminal state to the kernel: the clock, battery, signal
    // and volume of the settings. Run at every start and whenever the
    // Terminal Information dialog changes them.
    void PushTerminalState();
    // "PrefFontSize1" to "PrefFontSize7" of the settings from "DispFontSize";
    // run when the user picks a display of the "Size" menu.
    void ApplyFontSizeTable();
    // The log window's title names the simulation mode in use.
    void UpdateLogWindowTitle();
    // The log window at the first start, beside the main window.
    void ShowFirstLogWindow();
    // The base's layout, then the application status bar made anew below the skin.
    void LayoutFrame() override;

    // Keys go to the view's first child window as they are, on to the
    // kernel's window, which reads them itself; characters go nowhere.
    bool TranslateChar(uint32_t ch) override;
    bool TranslateKeyDown(uint32_t vk) override;
    bool TranslateKeyUp(uint32_t vk) override;
    // Ctrl+V and Ctrl+F7 are the key word's only, whichever window has the focus.
    bool TranslateShortcut(const plat::Message& message) override;
    // A skin button with a keyboard equivalent is pressed, repeated and
    // released as that key; any other keeps the base's handset actions.
    bool OnSkinButtonDown(int x, int y) override;
    void OnSkinButtonTick(int elapsedMs) override;
    void OnSkinButtonUp() override;
    // The message with wparam `vk` to the browser window, docked or
    // floating, else to the topmost child window; dropped without one.
    void SendKeyToFirstChild(plat::MessageId message, uint32_t vk);
    // True while SendKeyToFirstChild is sending: the browser window then
    // hands the key on instead of back to the view.
    [[nodiscard]] bool IsForwardingKey() const override { return m_bForwardingKey; }
    [[nodiscard]] CStatusIndicator& GetStatusIndicator() { return m_Indicator; }
    // The Search PDF dialog, one at a time (the menu's command and the viewer's own request).
    void OnPDFSearch();
    void OnPDFSearchResult(long result) override;
    [[nodiscard]] bool IsSearchOpen() const { return m_bSearchOpen; }
    [[nodiscard]] CDlgSearchPDF* GetSearchDialog() const { return m_pSearchDialog; }
    [[nodiscard]] const plat::gfx::Surface* GetCaptureHeaderPicture() const override { return m_Indicator.GetPicture(); }
    // A picture the Screen Capture dialog took itself (a bitmap handle the
    // view then owns), kept as a finished capture of `mode`; false while
    // another capture is pending (the picture stays the caller's).
    virtual bool BeginCapture(int mode, int32_t picture);
    // A picture handed over by BeginCapture is finished as it is; a capture
    // of the kernel's keeps the status the kernel reported.
    bool ProcessCapture() override;
    // The Screen Capture dialog's requests: 1 hands a picture over (the list
    // is emptied first unless it is to be printed), 2 finishes it.
    int OnCaptureDialogRequest(int request, int mode, int32_t picture);

    // The operator extension's and the window events (view_windows.cpp).
    // A box titled "RUV" is the kernel's own yes-no question; any other is remembered as the page's last message.
    long OnShowMessageBox(const std::string& message, const std::string& title, long flags) override;
    void OnKeyIndicatorUpdate() override;
    void OnCurrentFocusedControl(long handle) override { m_hFocusedControl = handle; }
    void OnVibrateMode(long on) override;
    void OnNxStyleState(long state) override;
    void OnAnchorEvent(long type, const std::string& parameters) override;
    void OnFlashError(long id, long level) override;
    // The player's request for text: the newer handsets' dialog from
    // simulation mode 8 on (the only one for the UTF-8 request), else the older one.
    void OnStartFlashInputText(const std::string& initial, long length, long maxLength, long flags) override;
    void OnStartFlashInputTextUTF8(long initial, long length, long maxLength, long flags) override;
    void OnFeedbackKey(uint32_t virtualKey, bool pressed) override;
    // F2 shows the page's source, F3 the snippet card's information, F4
    // opens the Options sheet while the browser is usable, F5 reloads.
    virtual void OnFunctionKey(uint32_t virtualKey);
    void OnAddNewWindow(long id, const std::string& title, const std::string& url) override;
    void OnDeleteWindow(long id) override;
    void OnChangeActiveWindow(long id) override;
    void OnWindowCountOver(int32_t* action, int32_t* window) override;
    void OnWindowURL(long id, const std::string& title, const std::string& url) override;
    void OnWindowReplace(long oldId, long newId) override;
    void OnBrowserCordinate(long width, long height, long attribute) override;
    // The kernel asks for the default display: the standard size and font, zoom 100 %, and a restart.
    void OnDefaultWindow() override;
    // The current URL, and with `withHistory` the back and forward flags from the kernel's history.
    void OnCurrentURL(const std::string& url) override;
    void SetURLAndHistory(const std::string& url, bool withHistory);
    // Every percent escape decoded to its byte ("%%" is one "%"); an escape
    // whose value is 0 ("%00", "%zz") keeps its characters.
    [[nodiscard]] std::string DecodeDisplayURL(const std::string& url) override;
    long OnPDFPassword(plat::BSTR* password) override;
    bool OnLoadLocalDDF(const std::string& extensionFile, plat::BSTR* pdfPath) override;
    // "DispDotSize" the handset's default (480 x 640 from simulation mode 8 on,
    // else 240 x 320) and, unless keepFont, "DispFontSize" 20.
    void SetDefaultDisplay(bool keepFont);
    // The "Size" menu (view_display.cpp): "Default" (item 0) and the display
    // templates (item i for template i - 1), built once before the base's
    // first update, inserted as the main menu's fifth entry.
    void OnInitialUpdate() override;
    [[nodiscard]] bool IsSizeItemChecked(int item) const;
    [[nodiscard]] bool IsDefaultSizeChecked() const { return IsSizeItemChecked(0); }
    [[nodiscard]] bool IsCustomSize() const { return m_bCustomSize; }
    // The PDF menu (the main menu's fourth entry) is usable while a PDF is
    // shown in a started browser of simulation mode 2 on and input is not
    // locked; grey otherwise.
    void UpdatePDFMenu();
    void GrayPDFMenu();
    [[nodiscard]] bool IsPDFMenuEnabled() const;
    // A PDF is shown and its viewer has no page on the screen yet (it is
    // still reading the document's start): the page keys would reach none.
    [[nodiscard]] bool IsPDFOpening();
    [[nodiscard]] bool IsLinkMode() const { return m_bLinkMode; }
    [[nodiscard]] bool IsVirtualPointer() const { return m_bVirtualPointer; }
    [[nodiscard]] CDlgServerCert* GetCertScreen() const { return m_pCertScreen.get(); }
    // The file the user picked for a local PDF; nothing when cancelled.
    [[nodiscard]] virtual std::optional<std::string> AskLocalPDFFile(const std::string& folder,
                                                                    const std::string& proposed);

    [[nodiscard]] CBrowserTabCtrl& GetTabs() { return m_BrowserWnd.GetTabCtrl(); }
    [[nodiscard]] long GetFocusedControl() const { return m_hFocusedControl; }
    [[nodiscard]] short GetNewTabIndex() const { return m_BrowserWnd.m_nNewTabIndex; }
    [[nodiscard]] short GetSelectedTabIndex() const { return m_BrowserWnd.m_nSelectedTabIndex; }
    [[nodiscard]] short GetAttrTabIndex() const { return m_BrowserWnd.m_nAttrTabIndex; }
    [[nodiscard]] const std::string& GetLastMessage() const { return m_strLastMessage; }
    // The vector-animation player's shared objects the kernel keeps are
    // cleared; the control's result.
    long ClearFlashSharedObjects();
    // A page asked for closes the PDF property sheet first and greys the
    // PDF menu until the new page says what it is.
    void Navigate(const std::string& url) override;
    // The PDF property sheet: destroyed when it is open.
    void ClosePDFSheet();
    [[nodiscard]] bool IsPDFSheetOpen() const;
    [[nodiscard]] CMyPropertyPDFSheet* GetPDFSheet() const { return m_pPDFSheet.get(); }

protected:
    void OnViewTimer(uintptr_t id) override;
    // The base's completion of a start, framed by what the handset of the
    // simulation mode needs: the PDF splash before, the log window's title,
    // the terminal state and the operator extension's values after.
    void OnStartBrowser3();
    // The settings changed in a way only a new start takes up.
    void OnNotifyStartBrowser();
    // The pictogram font of the installation while the main window is
    // active and the browser runs, none once it has ended; an operator
    // font the user registered ("talvex.tte") stays in use either way.
    void OnDocumentHint6(int state) override;
    void ShutDownBrowser() override;
    void ApplyPictogramFont(bool running);
    // The floating screen of a display of W x H dots chosen by the user: a
    // border of 8 around the header and the display; the handset's own
    // screen again for the default display (`sized` false).
    void ApplyScreenGeometry(bool sized, int32_t width, int32_t height);

    void OnSplashDisplayed() { m_bSplashShown = true; }
    // A "Size" menu item: the display it stands for, then a new start.
    // The PDF menu's commands and their rules (view_pdf_menu.cpp).
    void OnPDFZoomIn();
    void OnPDFZoomOut();
    void OnPDFFitPage() { (void)GetControl().PDF_SetScaleByState(0); }
    void OnPDFRotateRight() { (void)GetControl().PDF_Rotate(0); }
    void OnPDFRotateLeft() { (void)GetControl().PDF_Rotate(1); }
    void OnPDFPrevPage() { (void)GetControl().PDF_GoPrevPage(); }
    void OnPDFNextPage() { (void)GetControl().PDF_GoNextPage(); }
    void OnPDFFirstPage() { (void)GetControl().PDF_SetCurrentPage(1); }
    void OnPDFLastPage();
    void OnPDFLayout(uint32_t id);
    void OnPDFLinkMode();
    void OnUpdatePDFZoomIn(plat::ui::CmdUI& cmd);
    void OnUpdatePDFZoomOut(plat::ui::CmdUI& cmd);
    void OnUpdatePDFPrevPage(plat::ui::CmdUI& cmd);
    void OnUpdatePDFNextPage(plat::ui::CmdUI& cmd);
    void OnUpdatePDFLinkMode(plat::ui::CmdUI& cmd);
    plat::LResult OnSetFocusMessage(plat::WParam wParam, plat::LParam lParam);
    // Mouse input on the application status bar is the bar's; elsewhere the base's.
    plat::LResult OnAppLButtonDown(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnAppLButtonUp(plat::WParam wParam, plat::LParam lParam);
    plat::LResult OnAppMouseMove(plat::WParam wParam, plat::LParam lParam);
    // True when the point falls on the application status bar, which is then posted the message.
    bool PostToStatusBar(plat::MessageId message, plat::WParam wParam, plat::LParam lParam);
    void OnSizeItem(uint32_t id);
    void OnUpdateSizeItem(plat::ui::CmdUI& cmd);
    // The page's source into "<documents>\QarTalvex\source.txt", opened
    // with the desktop's program for it.
    void OnViewSource();
    void OnUpdateViewSource(plat::ui::CmdUI& cmd);
    // The page's animations from their start; error boxes are shown again.
    void OnRetry();
    void OnCacheClear();
    void OnCookieClear();
    void OnUpdateUsableUnlockedApp(plat::ui::CmdUI& cmd);
    void OnAbout();
    // The attribute marks of tab `index` on the indicator (A 6 when the tab has none).
    void ShowTabMarks(int index);
    // The Options sheet; a change that needs it restarts the browser.
    void OnOptions();
    void OnUpdateOptions(plat::ui::CmdUI& cmd);
    // The modeless terminal information window: shown and hidden, its
    // values read again from the settings each time.
    void OnTerminalInfo();
    void OnUpdateTerminalInfo(plat::ui::CmdUI& cmd);
    // The handset's location and profile texts, from simulation mode 4 on.
    void OnGpsLocation();
    void OnMyProfile();
    void OnUpdateHandsetText(plat::ui::CmdUI& cmd);
    void OnScreenCapture();
    void OnUpdateScreenCapture(plat::ui::CmdUI& cmd);
    // The loaded snippet card's information, from simulation mode 3 on.
    void OnClipaInfo();
    void OnUpdateClipaInfo(plat::ui::CmdUI& cmd);
    // The PDF property sheet at its properties (32887) or its page state (32891).
    void OnPDFSheet(uint32_t id);
    // The SSL certificates screen, made once and shown; it follows the
    // page's certificate as pages load.
    void OnSSLCertificates();
    // A new kernel window (a tab) for a typed URL, the focused link or a
    // bookmark, while the kernel has room for one more.
    void OnNewTabURL();
    void OnNewTabLink();
    void OnNewTabBookmark();
    void OnUpdateNewTab(plat::ui::CmdUI& cmd);
    void OnUpdateNewTabLink(plat::ui::CmdUI& cmd);
    // The kernel's virtual pointer on or off, from simulation mode 8 on.
    void OnVirtualPointer();
    void OnUpdateVirtualPointer(plat::ui::CmdUI& cmd);
    // The kernel's PDF display changed: the open sheet's page state is read
    // again, and the PDF menu follows.
    void OnDispStateChanged();

private:
    // Whether the PDF items may run: a started browser of mode 2 on with a PDF shown.
    [[nodiscard]] bool PDFRuleHolds();
    // A PDF value of the control (scale, page, page count); nothing when the call fails.
    [[nodiscard]] std::optional<int32_t> PDFValue(long (CSK3ATXCtrl_NXHTML::*member)(plat::Variant*));
    [[nodiscard]] plat::ui::MenuItem* PDFMenuItem() const;
    // The radio mark of a "Size" menu item on or off.
    void MarkSizeItem(int item, bool marked);
    [[nodiscard]] plat::ui::Menu* SizeMenu() const;
    [[nodiscard]] bool CanEditHandsetText();
    [[nodiscard]] bool CanShowClipaInfo();
    // Runs `dialog` modally with the browser's and the handset's input held.
    void RunHandsetModal(plat::ui::Dialog& dialog);
    CStatusIndicator m_Indicator;
    std::unique_ptr<CDlgTerminalInfo> m_pTerminalInfo;
    // The Screen Capture dialog while it runs.
    CDlgCapture* m_pCaptureDialog = nullptr;
    std::unique_ptr<CMyPropertyPDFSheet> m_pPDFSheet;
    std::unique_ptr<CDlgServerCert> m_pCertScreen;
    bool m_bAttrFromKernel = false;
    // The handset whose screen ApplyScreenGeometry sized, and its own screen.
    CSK3StdSkin* m_pSizedSkin = nullptr;
    CRect m_rcOwnScreenArea;
    CSize m_OwnScreenSize;
    // The display in force stands for no item of the "Size" menu.
    bool m_bCustomSize = false;
    bool m_bSplashShown = false;
    // The log window has not yet been shown after a start.
    bool m_bFirstStart = true;
    bool m_bLinkMode = false;
    bool m_bSearchOpen = false;
    CDlgSearchPDF* m_pSearchDialog = nullptr;
    bool m_bVirtualPointer = false;
    std::string m_strLastMessage;
    bool m_bForwardingKey = false;
    long m_hFocusedControl = 0;
    bool m_bHandedOver = false;
};

// A user-agent template filled in as the C library's formatter would fill it
// for %d, %i, %u and %s (flags "0" and "-", a width up to 99) with `values`
// in order, and without the formatter: the template comes from a file that
// anyone may edit, so another conversion is copied as it stands and a
// conversion beyond the values gives nothing.
struct TemplateValue {
    bool isText = false;
    long number = 0;
    std::string text;
};
[[nodiscard]] std::string FillTemplate(std::string_view format, const std::vector<TemplateValue>& values);
// The user agent of the handset that the settings simulate.
[[nodiscard]] std::string HandsetUserAgent(CSK3CNTSettings& settings, int majorVersion);

// The desktop key of a handset code: the digits, star ('*' of the number
// pad), hash (the letter S), Enter and the four arrows. False, with vk
// all ones, for any other code.
bool HandsetCodeToVirtualKey(int code, uint32_t& vk);

// The view of the running program, nullptr while there is none.
[[nodiscard]] CSK3StdView* GetBrowserView();

}  // namespace sk3
