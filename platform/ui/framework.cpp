// The application framework's core: message maps, command dispatch and windows bound to objects.
#include "platform/loop/display.h"
#include "platform/ui/framework.h"

#include <algorithm>
#include <utility>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui.h"

namespace plat::ui {

// ---- CommandTarget ---------------------------------------------------------------------

const MessageMap* CommandTarget::ThisMap()
{
    // The null base ends the walk up the chain in FindMessageEntry and DispatchCommand. The map is
    // built on the first call, so a derived map can name it as its base whatever order the source
    // files are initialised in.
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageEntry* CommandTarget::FindMessageEntry(MessageId message) const
{
    // Within one map the first matching entry wins, so the order of a table matters when two
    // entries fit. A registered name has its number only at run time; the entry therefore keeps
    // the name and the number is asked for at the comparison, which lets the tables stay
    // constexpr.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageEntry& e : map->entries) {
            if (e.kind == EntryKind::Message && e.message == message)
                return &e;
            if (e.kind == EntryKind::RegisteredMessage && MessageNameRegister(e.name) == message)
                return &e;
        }
    }
    return nullptr;
}

bool CommandTarget::DispatchCommand(uint32_t id, int32_t code, CmdUI* ui)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageEntry& e : map->entries) {
            // The Map helpers give window-message entries the range 0 to 0, so id 0 gets past this
            // test for them. The checks of the kind further down turn it away.
            if (id < e.first || id > e.last)
                continue;
            if (code == kUpdateCommandUI) {
                if (e.kind != EntryKind::UpdateCommand || !ui)
                    continue;
                // The state travels through the thunk's LParam, and MapUpdateCommand's thunk casts
                // it back. A query without a CmdUI has been skipped above, so the pointer is not
                // null here.
                e.thunk(*this, id, reinterpret_cast<LParam>(ui));
                ui->handled = true;
                return true;
            }
            if (code == kProbeCommand) {
                // A probe reports that a handler exists and must not call the thunk, since that
                // would carry out the command.
                if (e.kind == EntryKind::Command)
                    return true;
                continue;
            }
            if ((e.kind == EntryKind::Command && code == 0) ||
                (e.kind == EntryKind::Notify && static_cast<int32_t>(e.message) == code)) {
                e.thunk(*this, id, 0);
                return true;
            }
        }
    }
    return false;
}

bool CommandTarget::OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui) { return DispatchCommand(id, code, ui); }

// ---- Window binding -----------------------------------------------------------------------

namespace {

// Windows are made and answered on the UI thread, but a lookup may come
// from another thread (a test's, the back end's); the table has its own lock.
struct Bindings {
    // The mutex guards both tables and is not recursive. FromHandle, SuperProcedure and Unbind
    // take it themselves, so none of them may be called while it is held.
    std::mutex mutex;
    std::unordered_map<WindowHandle, Window*> objects;
    std::unordered_map<WindowHandle, WindowProcedure> superProcedures;  // subclassed controls
};

Bindings& B()
{
    static Bindings* bindings = new Bindings;  // never destroyed: windows may end during exit
    return *bindings;
}

// The object whose window is being created on this thread. The window's first messages arrive
// before ControlCreate has returned the handle, so FrameworkProcedure needs another way to learn
// which object they belong to.
thread_local Window* tAttaching = nullptr;

bool RegisterFrameworkClass();

WindowProcedure SuperProcedure(WindowHandle w)
{
    // The pointer is copied out and the lock released before the caller runs the procedure, which
    // may itself lead to further lookups.
    std::lock_guard lock(B().mutex);
    const auto it = B().superProcedures.find(w);
    return it == B().superProcedures.end() ? nullptr : it->second;
}

void Unbind(WindowHandle w)
{
    std::lock_guard lock(B().mutex);
    B().objects.erase(w);
    B().superProcedures.erase(w);
}

}  // namespace

LResult FrameworkProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    Window* object = Window::FromHandle(w);
    if (!object && tAttaching) {
        // The first message of a window being created for an object binds it.
        object = std::exchange(tAttaching, nullptr);
        // The handle is stored before the message is handed on, so a handler of the first message
        // can already use its window. The exchange has emptied tAttaching, so a window created
        // inside that handler is not bound to this object by mistake.
        object->handle_ = w;
        std::lock_guard lock(B().mutex);
        B().objects[w] = object;
    }
    if (!object) {
        if (WindowProcedure super = SuperProcedure(w))
            return super(w, message, wParam, lParam);
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
    // Handling a message may send another one to the same window. Putting the outer message back
    // afterwards lets Default() in the outer handler still pass on its own parameters.
    const auto saved = object->current_;
    object->current_ = {message, wParam, lParam};
    LResult result;
    if (message == plat::msg::NcDestroy) {
        // The order counts: WindowProc runs while the window is still bound, because the default
        // handling looks up the control's own procedure by handle. PostNcDestroy comes last and
        // may delete the object, so nothing touches the object after it.
        result = object->WindowProc(message, wParam, lParam);
        Unbind(w);
        object->handle_ = kNoWindow;
        object->PostNcDestroy();
        return result;
    }
    result = object->WindowProc(message, wParam, lParam);
    object->current_ = saved;
    return result;
}

namespace {

bool RegisterFrameworkClass()
{
    static const bool registered = [] {
        RegisterControlClasses();
        return WindowClassAdd(kFrameworkClass, FrameworkProcedure);
    }();
    return registered;
}

}  // namespace

Window::Window() : background(SystemColor(SysColor::ButtonFace)) { RegisterFrameworkClass(); }

Window::~Window()
{
    if (handle_ != kNoWindow && WindowExists(handle_)) {
        // Destroying from the destructor: the object's own overrides are
        // already gone, so the window ends with only the base handling.
        const WindowHandle w = handle_;
        // With the binding gone, FrameworkProcedure finds no object for the messages of the
        // destruction and makes no virtual call on it. PostNcDestroy is therefore not called on
        // this path.
        Unbind(w);
        handle_ = kNoWindow;
        plat::WindowDestroy(w);
    }
}

const MessageMap* Window::ThisMap()
{
    static const MessageMap map{CommandTarget::ThisMap(), {}};
    return &map;
}

Window* Window::FromHandle(WindowHandle window)
{
    std::lock_guard lock(B().mutex);
    const auto it = B().objects.find(window);
    return it == B().objects.end() ? nullptr : it->second;
}

bool Window::CreateWindowed(const WindowParams& params)
{
    if (handle_ != kNoWindow)
        return false;
    ControlParams control;
    const bool own = params.className.empty() || params.className == kFrameworkClass;
    control.className = own ? kFrameworkClass : params.className;
    control.text = params.text;
    // Visible is held back and applied at the end, so that showing happens once the object is
    // bound and its handlers see the messages it causes.
    control.style = params.style & ~ws::Visible;
    control.exStyle = params.exStyle;
    control.parent = params.parent;
    control.rect = params.rect;
    control.id = params.id;
    // The previous value is kept because a creation may be nested in another. Restoring it also
    // withdraws this object when the creation failed before a first message claimed it.
    Window* outer = std::exchange(tAttaching, own ? this : nullptr);
    const WindowHandle w = ControlCreate(control);
    tAttaching = outer;
    if (w == kNoWindow)
        return false;
    if (!own) {
        // A control of another class: its procedure is kept for the default handling.
        handle_ = w;
        std::lock_guard lock(B().mutex);
        B().objects[w] = this;
        // The procedure returned is the control's own, to which DefWindowProc passes what the map
        // leaves. Messages sent during the creation went straight to that procedure, so map
        // entries see only what comes later.
        B().superProcedures[w] = WindowSetProcedure(w, FrameworkProcedure);
    }
    if (params.style & ws::Visible)
        WindowShow(w, true);
    return true;
}

bool Window::DestroyWindow() { return handle_ != kNoWindow && plat::WindowDestroy(handle_); }

LResult Window::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LResult Window::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    if (message == plat::msg::Command && OnCommand(wParam, lParam))
        return 0;
    // An entry for Paint or Show replaces the built-in handling below, including the painting of
    // the children, unless the handler calls Default() or does that work itself.
    if (const MessageEntry* e = FindMessageEntry(message))
        return e->thunk(*this, wParam, lParam);
    if (message == plat::msg::Paint && !SuperProcedure(handle_)) {
        // A hidden child has no place on the screen: its pixels are its
        // top-level window's, where it would paint over what shows there.
        if (GetParentHandle() != kNoWindow && !IsVisible()) {
            WindowValidate(handle_);
            return 0;
        }
        PaintAll();
        return 0;
    }
    // What a hidden window left unpainted shows once it is shown.
    if (message == plat::msg::Show && wParam != 0 && !SuperProcedure(handle_))
        WindowInvalidate(handle_);
    return DefWindowProc(message, wParam, lParam);
}

LResult Window::DefWindowProc(MessageId message, WParam wParam, LParam lParam)
{
    if (WindowProcedure super = SuperProcedure(handle_))
        return super(handle_, message, wParam, lParam);
    LResult reflected = 0;
    if (ReflectToChild(handle_, message, wParam, lParam, reflected))
        return reflected;
    return WindowDefaultProcedure(handle_, message, wParam, lParam);
}

bool Window::PreTranslateMessage(const Message&) { return false; }

bool Window::OnCommand(WParam wParam, LParam)
{
    // The low word is the id and the next word the code: 0x000103E9 gives id 1001 and code 1.
    // Codes lie between 0 and 65535, so a message cannot be taken for the negative update or probe
    // query.
    const auto id = static_cast<uint32_t>(wParam & 0xFFFF);
    const auto code = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
    return OnCmdMsg(id, code, nullptr);
}

void Window::OnPaint(gfx::DrawContext& dc) { gfx::FillRect(dc, GetClientRect(), background); }

void Window::PaintAll()
{
    if (auto dc = gfx::WindowDrawContext(handle_))
        OnPaint(*dc);
    // Children lie over the parent: they paint after it, the topmost last.
    std::vector<WindowHandle> children = WindowChildrenTopFirst(handle_);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (WindowIsVisible(*it))
            MessageSend(*it, plat::msg::Paint, 0, 0);
}

Window* Window::GetParent() const { return FromHandle(GetParentHandle()); }
WindowHandle Window::GetParentHandle() const { return WindowParent(handle_); }
void Window::Show(bool show) { WindowShow(handle_, show); }
bool Window::IsVisible() const { return WindowIsVisible(handle_); }
void Window::Move(const Rect& rect) { WindowSetRect(handle_, rect); }
Rect Window::GetRect() const { return WindowGetRect(handle_); }
Rect Window::GetClientRect() const { return WindowClientRect(handle_); }
void Window::SetText(std::string_view text) { ControlSetText(handle_, text); }
std::string Window::GetText() const { return WindowGetText(handle_); }
void Window::Invalidate() { WindowInvalidate(handle_); }
void Window::UpdateWindow()
{
    if (IsVisible()) {
        WindowValidate(handle_);
        MessageSend(handle_, plat::msg::Paint, 0, 0);
    }
}
LResult Window::Send(MessageId message, WParam wParam, LParam lParam) const
{
    return MessageSend(handle_, message, wParam, lParam);
}
bool Window::Post(MessageId message, WParam wParam, LParam lParam) const
{
    return MessagePost(handle_, message, wParam, lParam);
}
bool Window::SetTimer(uintptr_t id, uint32_t periodMs) const { return WindowTimerSet(handle_, id, periodMs); }
bool Window::KillTimer(uintptr_t id) const { return WindowTimerKill(handle_, id); }
bool Window::Enable(bool enable) const { return WindowEnable(handle_, enable); }
bool Window::IsEnabled() const { return WindowIsEnabled(handle_); }
uint32_t Window::GetStyle() const { return WindowStyle(handle_); }
void Window::ModifyStyle(uint32_t remove, uint32_t add) const
{
    // Bits are removed before others are added, so a bit named in both ends up set. Style 0110
    // with 0010 removed and 0001 added gives 0101.
    WindowSetStyle(handle_, (WindowStyle(handle_) & ~remove) | add);
}
uint32_t Window::GetDlgCtrlID() const { return WindowControlId(handle_); }
Rect WindowScreenRect(WindowHandle window) { return DisplayScreenRect(window); }

void Window::SendCommand(uint32_t id) const { MessageSend(handle_, plat::msg::Command, id, 0); }
void Window::PostCommand(uint32_t id) const { MessagePost(handle_, plat::msg::Command, id, 0); }

}  // namespace plat::ui
