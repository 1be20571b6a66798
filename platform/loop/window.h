// Windows: classes with a procedure, a table of 32-bit handles, parent and children.
//
// A window belongs to the thread that created it: its posted messages, its
// timers and messages sent from other threads are delivered on that thread.
// The procedures run without any lock of the layer held, so they may create,
// destroy and send freely (re-entrantly).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/messages.h"

namespace plat {

// The procedure of a window class: answers every message sent or dispatched
// to a window of the class.
using WindowProcedure = LResult (*)(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// Registers a class. False when the name is empty, the procedure is nullptr,
// or a class of that name (ASCII case ignored) is registered already.
bool WindowClassAdd(std::string_view className, WindowProcedure procedure);
// Removes a class; false when it is unknown or a window of it still exists.
// A library that registered a class must remove it before it is unloaded.
bool WindowClassRemove(std::string_view className);

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    [[nodiscard]] int32_t width() const { return right - left; }
    [[nodiscard]] int32_t height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What a window is made with; the Create message carries a pointer to it.
struct CreateInfo {
    std::string_view className;
    std::string_view text;  // window text (ANSI)
    WindowHandle parent = kNoWindow;
    Rect rect;  // in the parent's client coordinates (screen for top level)
    bool visible = false;
    uintptr_t createParam = 0;  // handed to the procedure in Create
};

// Creates a window: the procedure gets Create (lParam = &info) and may refuse
// it with -1; a visible window then gets msg::Show. Returns the handle, or
// kNoWindow when the class is unknown, the parent is not a window, the table
// is full or Create was refused.
[[nodiscard]] WindowHandle WindowCreate(const CreateInfo& info);

// Destroys a window and everything below it: Destroy goes to the window and
// then to each child (top down, children in creation order) while the whole
// tree still exists; then NcDestroy goes to the children and last to the
// window (bottom up), each handle ending right after its NcDestroy. Its
// timers end and messages posted to it are dropped. Only the owning thread
// may destroy; false when the handle is not a window or on another thread.
// Destroying a window that is being destroyed does nothing and returns true.
bool WindowDestroy(WindowHandle window);

// True while the handle names a window (also during its Destroy and NcDestroy).
[[nodiscard]] bool WindowExists(WindowHandle window);
[[nodiscard]] WindowHandle WindowParent(WindowHandle window);
// Moves a window, with everything below it, under another parent (kNoWindow:
// top level). Its rectangle is kept as it is, now in the new parent's client
// coordinates, and it comes on top of its new siblings; nothing is sent.
// False, with nothing changed, when either is not a window, either is being
// destroyed, or the new parent is the window itself or lies below it.
bool WindowSetParent(WindowHandle window, WindowHandle parent);
// The children of a window in creation order (top-level windows for kNoWindow).
[[nodiscard]] std::vector<WindowHandle> WindowChildren(WindowHandle window);
// The system id of the thread that owns the window; 0 for none.
[[nodiscard]] uint32_t WindowOwnerThread(WindowHandle window);
// The class name as registered, empty for none.
[[nodiscard]] std::string WindowClassOf(WindowHandle window);
// The first window (top level or child, in creation order) whose class and
// text match; an empty class or text matches any. kNoWindow when none.
[[nodiscard]] WindowHandle WindowFind(std::string_view className, std::string_view text);

// The window's own procedure, which starts as its class's. Setting returns
// the previous one (nullptr when the handle is not a window or `procedure`
// is nullptr); messages to the window go to the new one from then on.
[[nodiscard]] WindowProcedure WindowGetProcedure(WindowHandle window);
WindowProcedure WindowSetProcedure(WindowHandle window, WindowProcedure procedure);

// The pointer-sized user word of a window, 0 when it is not a window.
// Setting returns the previous value.
[[nodiscard]] uintptr_t WindowGetUserData(WindowHandle window);
uintptr_t WindowSetUserData(WindowHandle window, uintptr_t value);

// The window text (ANSI). Setting sends nothing; false when not a window.
[[nodiscard]] std::string WindowGetText(WindowHandle window);
bool WindowSetText(WindowHandle window, std::string_view text);

// The window's rectangle in its parent's client coordinates.
[[nodiscard]] Rect WindowGetRect(WindowHandle window);
// The client rectangle: (0, 0, width, height).
[[nodiscard]] Rect WindowClientRect(WindowHandle window);
// Moves and sizes a window; sends Move when the position changed and Size
// when the size changed, in that order. False when not a window.
bool WindowSetRect(WindowHandle window, const Rect& rect);

// Shows or hides a window; sends msg::Show when the state changes. Returns
// whether it was visible before.
bool WindowShow(WindowHandle window, bool show);
// True when the window and all its ancestors are shown.
[[nodiscard]] bool WindowIsVisible(WindowHandle window);
// True when the window itself is shown, whatever its ancestors are.
[[nodiscard]] bool WindowIsShown(WindowHandle window);
// A see-through window paints nothing and hides nothing: the siblings
// beneath it still draw where it lies (a window that only takes input over
// others). It keeps its input and its place in the z-order.
bool WindowSetSeeThrough(WindowHandle window, bool seeThrough);
[[nodiscard]] bool WindowIsSeeThrough(WindowHandle window);

// ---- keyboard focus, z-order, repainting --------------------------------

// Gives the calling thread's keyboard focus to a window of that thread
// (kNoWindow: to none). The old focus gets KillFocus (wParam: the new one),
// then the new one SetFocus (wParam: the old one); nothing is sent when the
// focus does not change. Returns the previous focus, or kNoWindow with
// nothing changed when the window is not one of this thread's or is being
// destroyed. Destroying the focus window (or a window above it) takes the
// focus away first, with KillFocus.
WindowHandle WindowFocusSet(WindowHandle window);
// The calling thread's focus window; kNoWindow for none.
[[nodiscard]] WindowHandle WindowFocusGet();

// Puts a window above all its siblings (a new window starts there). Neither
// moves nor sizes it and sends nothing. False when not a window.
bool WindowBringToTop(WindowHandle window);
// The children of a window, topmost first (top-level windows for kNoWindow).
[[nodiscard]] std::vector<WindowHandle> WindowChildrenTopFirst(WindowHandle window);

// Marks a window for repainting: one Paint message reaches it once its
// thread's queue holds no posted message and no Quit (before timers),
// however often it was invalidated meanwhile. Safe from any thread. False
// when not a window.
bool WindowInvalidate(WindowHandle window);
// Marks a window valid again: a Paint it has pending is dropped. Safe from
// any thread. False when not a window.
bool WindowValidate(WindowHandle window);
// The same for a rectangle of the client area (client coordinates): the
// invalid region grows by it, or loses it; a region that becomes empty
// drops the pending Paint. An empty rectangle changes nothing. Safe from any
// thread. False when not a window.
bool WindowInvalidateRect(WindowHandle window, const Rect& rect);
bool WindowValidateRect(WindowHandle window, const Rect& rect);
// The invalid region while a Paint is pending: disjoint rectangles (at most
// kInvalidRegionRects; more are merged into their bounding rectangle).
inline constexpr size_t kInvalidRegionRects = 16;
[[nodiscard]] std::vector<Rect> WindowInvalidRegion(WindowHandle window);
// The region the last Paint delivered to the window took with it (its
// procedure reads it while it paints).
[[nodiscard]] std::vector<Rect> WindowPaintRegion(WindowHandle window);

// What a procedure does with a message it does not handle: Close destroys
// the window; everything else answers 0.
LResult WindowDefaultProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// A number of its own for a message name, the same for the same name (ASCII
// case ignored) everywhere in the process, from msg::RegisteredFirst to
// msg::RegisteredLast. 0 for an empty name or when the range is used up.
[[nodiscard]] MessageId MessageNameRegister(std::string_view name);

}  // namespace plat
