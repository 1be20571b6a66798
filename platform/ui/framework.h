// The application framework's core: command targets with message maps, and windows bound to objects.
//
// A class that answers messages or commands declares a message map: a
// static table of entries (a message, a command id or id range, an update
// handler for a command's user-interface state), chained to its base
// class's map. Lookups walk the chain from the most derived class to the
// base, so a derived class's entry hides its base's:
//
//     const MessageMap* CMyFrame::ThisMap()
//     {
//         static constexpr MessageEntry kEntries[] = {
//             MapMessage<CMyFrame, &CMyFrame::OnCreate>(plat::msg::Create),
//             MapCommand<CMyFrame, &CMyFrame::OnToggleBar>(32801),
//             MapUpdateCommand<CMyFrame, &CMyFrame::OnUpdateToggleBar>(32801),
//         };
//         static const MessageMap map{FrameWindow::ThisMap(), kEntries};
//         return &map;
//     }
//
// with `const MessageMap* GetMessageMap() const override { return ThisMap(); }`.
//
// A Window object owns at most one window of the loop layer; the window's
// procedure hands every message to the object's WindowProc, which looks in
// the map and otherwise runs the default handling. The object must outlive
// its window or destroy it: the destructor destroys a window that is still
// there. Painting: Paint reaches OnPaint with a context on the window, and
// the visible child windows are painted after it, bottom to top.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"

namespace plat::ui {

// Command ids of the system's dialogs and of the framework.
inline constexpr uint32_t IDOK = 1;
inline constexpr uint32_t IDCANCEL = 2;
inline constexpr uint32_t IDABORT = 3;
inline constexpr uint32_t IDRETRY = 4;
inline constexpr uint32_t IDIGNORE = 5;
inline constexpr uint32_t IDYES = 6;
inline constexpr uint32_t IDNO = 7;
inline constexpr uint32_t ID_VIEW_TOOLBAR = 59392;     // also the standard tool bar's id
inline constexpr uint32_t ID_VIEW_STATUS_BAR = 59393;  // also the standard status bar's id
inline constexpr uint32_t AFX_IDW_PANE_FIRST = 59648;  // the view's id in its frame
inline constexpr uint32_t ID_APP_ABOUT = 57664;
inline constexpr uint32_t ID_APP_EXIT = 57665;

// The state of one command's user interface (menu item, tool-bar button),
// filled by an update handler before it is shown.
class CmdUI {
public:
    explicit CmdUI(uint32_t commandId) : id(commandId) {}
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int state = 1) { checked = state; }
    void SetRadio(bool on = true)
    {
        checked = on ? 1 : 0;
        radio = true;
    }
    void SetText(std::string_view t) { text = std::string(t); }

    uint32_t id;
    bool enabled = true;
    int checked = 0;
    bool radio = false;
    std::optional<std::string> text;
    bool handled = false;  // an update handler ran
};

class CommandTarget;
using MessageThunk = LResult (*)(CommandTarget& target, WParam wParam, LParam lParam);

enum class EntryKind : uint8_t {
    Message,            // a window message by number
    RegisteredMessage,  // a window message by registered name
    Command,            // a command (notification code 0) with an id, or an id range
    Notify,             // a control notification: an id and a notification code
    UpdateCommand,      // the user-interface state of a command id or id range
};

struct MessageEntry {
    EntryKind kind;
    MessageId message;  // Message; Notify: the notification code
    const char* name;   // RegisteredMessage
    uint32_t first;
    uint32_t last;
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageEntry> entries;
};

// ---- map entries ------------------------------------------------------------------------
// Message handlers answer the message: LResult T::f(WParam, LParam).
template <class T, LResult (T::*F)(WParam, LParam)>
constexpr MessageEntry MapMessage(MessageId message)
{
    return {EntryKind::Message, message, nullptr, 0, 0,
            [](CommandTarget& t, WParam w, LParam l) -> LResult { return (static_cast<T&>(t).*F)(w, l); }};
}
template <class T, LResult (T::*F)(WParam, LParam)>
constexpr MessageEntry MapRegisteredMessage(const char* name)
{
    return {EntryKind::RegisteredMessage, 0, name, 0, 0,
            [](CommandTarget& t, WParam w, LParam l) -> LResult { return (static_cast<T&>(t).*F)(w, l); }};
}
// Command handlers: void T::f().
template <class T, void (T::*F)()>
constexpr MessageEntry MapCommand(uint32_t id)
{
    return {EntryKind::Command, 0, nullptr, id, id, [](CommandTarget& t, WParam, LParam) -> LResult {
                (static_cast<T&>(t).*F)();
                return 1;
            }};
}
// Range handlers get the id: void T::f(uint32_t).
template <class T, void (T::*F)(uint32_t)>
constexpr MessageEntry MapCommandRange(uint32_t first, uint32_t last)
{
    return {EntryKind::Command, 0, nullptr, first, last, [](CommandTarget& t, WParam id, LParam) -> LResult {
                (static_cast<T&>(t).*F)(static_cast<uint32_t>(id));
                return 1;
            }};
}
// Notifications of a control: void T::f().
template <class T, void (T::*F)()>
constexpr MessageEntry MapNotify(uint16_t code, uint32_t id)
{
    return {EntryKind::Notify, code, nullptr, id, id, [](CommandTarget& t, WParam, LParam) -> LResult {
                (static_cast<T&>(t).*F)();
                return 1;
            }};
}
// Update handlers fill the command's state: void T::f(CmdUI&).
template <class T, void (T::*F)(CmdUI&)>
constexpr MessageEntry MapUpdateCommand(uint32_t id, uint32_t last = 0)
{
    return {EntryKind::UpdateCommand, 0, nullptr, id, last ? last : id,
            [](CommandTarget& t, WParam, LParam ui) -> LResult {
                (static_cast<T&>(t).*F)(*reinterpret_cast<CmdUI*>(ui));
                return 1;
            }};
}

// The codes routing uses for an update-handler query, and for asking
// whether a command handler exists without running it.
inline constexpr int32_t kUpdateCommandUI = -1;
inline constexpr int32_t kProbeCommand = -2;

class CommandTarget {
public:
    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    static const MessageMap* ThisMap();
    [[nodiscard]] virtual const MessageMap* GetMessageMap() const { return ThisMap(); }

    // Offers a command (code 0, or a control's notification code) or, with
    // code kUpdateCommandUI, an update query to this target; true when an
    // entry took it. Routing classes override this to ask others first or after.
    virtual bool OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui);

protected:
    // The first entry for a window message, derived-first; nullptr for none.
    [[nodiscard]] const MessageEntry* FindMessageEntry(MessageId message) const;
    // OnCmdMsg's search of this object's own map chain.
    bool DispatchCommand(uint32_t id, int32_t code, CmdUI* ui);
};

// Parameters of a framework window.
struct WindowParams {
    std::string_view className;  // empty: the framework's own class
    std::string_view text;
    uint32_t style = 0;  // ws:: bits; a window without ws::Child is top level
    uint32_t exStyle = 0;
    Rect rect;
    WindowHandle parent = kNoWindow;
    uint32_t id = 0;
};

class Window : public CommandTarget {
public:
    Window();
    ~Window() override;

    static const MessageMap* ThisMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return ThisMap(); }

    // The object a framework window belongs to, nullptr for another window.
    [[nodiscard]] static Window* FromHandle(WindowHandle window);
    [[nodiscard]] WindowHandle GetSafeHandle() const { return handle_; }

    // Creates the window and binds it to this object (which must have none).
    bool CreateWindowed(const WindowParams& params);
    bool DestroyWindow();

    // Every message of the window comes here: the map, else DefWindowProc.
    virtual LResult WindowProc(MessageId message, WParam wParam, LParam lParam);
    virtual LResult DefWindowProc(MessageId message, WParam wParam, LParam lParam);
    // Called by the message loop before a message for this window (or a
    // child) is dispatched; true when the message was handled here.
    virtual bool PreTranslateMessage(const Message& message);
    // A Command message: the id and code go through OnCmdMsg.
    virtual bool OnCommand(WParam wParam, LParam lParam);
    // Paints the client area (the background colour by default).
    virtual void OnPaint(gfx::DrawContext& dc);
    // After the window's last message; the object may be reused or dropped.
    virtual void PostNcDestroy() {}

    // ---- helpers over the loop and control layers ----
    [[nodiscard]] Window* GetParent() const;
    [[nodiscard]] WindowHandle GetParentHandle() const;
    void Show(bool show);
    [[nodiscard]] bool IsVisible() const;
    void Move(const Rect& rect);
    [[nodiscard]] Rect GetRect() const;
    [[nodiscard]] Rect GetClientRect() const;
    void SetText(std::string_view text);
    [[nodiscard]] std::string GetText() const;
    void Invalidate();
    void UpdateWindow();  // paints at once when a Paint is due or the window is visible
    LResult Send(MessageId message, WParam wParam = 0, LParam lParam = 0) const;
    bool Post(MessageId message, WParam wParam = 0, LParam lParam = 0) const;
    bool SetTimer(uintptr_t id, uint32_t periodMs) const;
    bool KillTimer(uintptr_t id) const;
    bool Enable(bool enable) const;
    [[nodiscard]] bool IsEnabled() const;
    [[nodiscard]] uint32_t GetStyle() const;
    void ModifyStyle(uint32_t remove, uint32_t add) const;
    [[nodiscard]] uint32_t GetDlgCtrlID() const;
    // Sends Command (id, code 0) to this window.
    void SendCommand(uint32_t id) const;
    void PostCommand(uint32_t id) const;

    // The background that OnPaint fills.
    gfx::ColorRef background;

protected:
    // The message being handled, for Default().
    [[nodiscard]] LResult Default();

private:
    friend LResult FrameworkProcedure(WindowHandle, MessageId, WParam, LParam);
    void PaintAll();

    WindowHandle handle_ = kNoWindow;
    struct Current {
        MessageId message;
        WParam wParam;
        LParam lParam;
    };
    Current current_{};
};

// A window's rectangle on the screen: its place in its ancestors, from the
// top-level window's own (screen) rectangle.
[[nodiscard]] Rect WindowScreenRect(WindowHandle window);

// The framework's window class name.
inline constexpr std::string_view kFrameworkClass = "NxFrameworkWindow";

}  // namespace plat::ui
