// Drawn controls: window attributes, focus, capture, colours, text and reflection.
#include "platform/ui/ui.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/text/text.h"
#include "platform/sys/codepage.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui {

namespace {

// Keeps the per-window state that drawn controls share, and supplies their creation, focus,
// capture, painting, scroll-bar and double-byte text helpers. ControlCreate leaves its params in a
// thread-local, a control's procedure turns them into a table entry through AttributesFromCreate,
// later queries read that entry through Find, and AttributesForget drops it. One mutex guards the
// table, capture, key states and clipboard, and it is released before a message is sent, because
// handlers call back into these functions. Notifications climb to the parent through Notify or
// SendToOwner and can come back down to the control as reflected messages.
struct Attributes {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t id = 0;
    // WindowIsEnabled answers from this flag, not from the Disabled bit in style; ControlCreate
    // and WindowEnable write the two together.
    bool enabled = true;
    // Borrowed, not owned: whoever set the font must keep it alive while the window uses it. Null
    // makes ControlFont fall back to DefaultFont.
    const text::Font* font = nullptr;
};

// Windows live on the UI thread, but a lookup may come from a test's or
// back end's thread, so the table has its own lock; no procedure runs under it.
struct Shared {
    // Not recursive, so code holding it must not call Find, WindowStyle, CaptureGet or anything
    // else here that locks again.
    std::mutex mutex;
    std::unordered_map<WindowHandle, Attributes> attributes;
    // May briefly name a window that is gone; AttributesForget and CaptureGet both clear such a
    // handle.
    WindowHandle capture = kNoWindow;
    bool shift = false;
    bool control = false;
    // Text and picture are separate slots: setting one leaves the other as it was.
    std::string clipboard;
    std::vector<uint8_t> clipboardPicture;
};

// Built on the first call, which the language makes thread-safe, so code that runs during static
// initialization can already use it.
Shared& S()
{
    static Shared shared;
    return shared;
}

// Hands out a copy, so the caller can read it after the lock is gone while another thread changes
// or erases the entry. Empty means the window has no attributes, which the accessors turn into 0
// or a default.
std::optional<Attributes> Find(WindowHandle window)
{
    std::lock_guard lock(S().mutex);
    auto it = S().attributes.find(window);
    if (it == S().attributes.end())
        return std::nullopt;
    return it->second;
}

// The display back end routes input by the focus and capture kept here.
const bool kInputHooksSet = [] {
    // The constant exists for this side effect: its initializer installs the hooks without anyone
    // having to call a setup function.
    DisplayInputHooks hooks;
    hooks.focus = &FocusGet;
    hooks.capture = &CaptureGet;
    hooks.keyState = &KeyStateSet;
    hooks.enabled = &WindowIsEnabled;
    hooks.borderless = [](WindowHandle w) {
        const uint32_t style = WindowStyle(w);
        // Caption is compared as a whole mask, so a popup that carries only some of its bits still
        // counts as borderless.
        return (style & ws::Popup) != 0 && (style & ws::Caption) != ws::Caption;
    };
    DisplaySetInputHooks(hooks);
    return true;
}();

}  // namespace

bool RegisterControlClasses()
{
    // The static's initializer runs once even if several threads arrive together, so ControlCreate
    // can call this every time at little cost.
    static const bool registered = [] {
        WindowClassAdd(kEditClass, detail::EditProcedure);
        WindowClassAdd(kButtonClass, detail::ButtonProcedure);
        WindowClassAdd(kListBoxClass, detail::ListBoxProcedure);
        WindowClassAdd(kComboBoxClass, detail::ComboBoxProcedure);
        WindowClassAdd(kComboListClass, detail::ComboListProcedure);
        WindowClassAdd(kStaticClass, detail::StaticProcedure);
        WindowClassAdd(kScrollBarClass, detail::ScrollBarProcedure);
        WindowClassAdd(kTabControlClass, detail::TabControlProcedure);
        return true;
    }();
    return registered;
}

namespace {
// The params that the current ControlCreate of this thread hands to Create;
// a window made by a plain WindowCreate carries none.
thread_local const ControlParams* gCreating = nullptr;
}  // namespace

WindowHandle ControlCreate(const ControlParams& params)
{
    RegisterControlClasses();
    CreateInfo info;
    info.className = params.className;
    info.text = params.text;
    info.parent = params.parent;
    info.rect = params.rect;
    // Created hidden whatever the style says; the Visible bit is honoured at the end, once the
    // attributes are in the table for painting to read.
    info.visible = false;
    info.createParam = reinterpret_cast<uintptr_t>(&params);
    // A control may create further controls from its own Create, so the outer params are put back
    // afterwards instead of being reset to null.
    const ControlParams* outer = gCreating;
    gCreating = &params;
    const WindowHandle window = WindowCreate(info);
    gCreating = outer;
    if (window == kNoWindow)
        return kNoWindow;
    {
        // Classes other than the controls do not record their params at Create.
        std::lock_guard lock(S().mutex);
        Attributes a;
        a.style = params.style;
        a.exStyle = params.exStyle;
        a.id = params.id;
        a.enabled = (params.style & ws::Disabled) == 0;
        // try_emplace leaves an existing entry alone, so what the control's own Create stored, a
        // font for instance, is not overwritten with a fresh record.
        S().attributes.try_emplace(window, a);
    }
    if (params.style & ws::Visible)
        WindowShow(window, true);
    return window;
}

namespace detail {

// Called by a control's Create: the attributes from the params, before anything else.
void AttributesFromCreate(WindowHandle window, LParam lParam)
{
    const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
    const ControlParams* params = nullptr;
    // The pointers must match: a plain WindowCreate nested inside a ControlCreate finds gCreating
    // set, but its createParam differs, so it gets default attributes and not the outer control's
    // style and id.
    if (info && gCreating && info->createParam == reinterpret_cast<uintptr_t>(gCreating))
        params = gCreating;
    Attributes a;
    if (params) {
        a.style = params->style;
        a.exStyle = params->exStyle;
        a.id = params->id;
        a.enabled = (params->style & ws::Disabled) == 0;
    }
    std::lock_guard lock(S().mutex);
    // Replaces the whole entry, font included, so anything remembered for the window before this
    // call would be lost.
    S().attributes[window] = a;
}

void AttributesForget(WindowHandle window)
{
    std::lock_guard lock(S().mutex);
    S().attributes.erase(window);
    // Capture is dropped silently here; no CaptureChanged goes to a window that is being
    // forgotten.
    if (S().capture == window)
        S().capture = kNoWindow;
}

void FontRemember(WindowHandle window, const text::Font* font)
{
    std::lock_guard lock(S().mutex);
    // Indexing creates a default entry when the window has none, so a font can be remembered for
    // windows that never had params.
    S().attributes[window].font = font;
}

const text::Font* FontRemembered(WindowHandle window)
{
    const auto a = Find(window);
    return a ? a->font : nullptr;
}

// Anything other than GetFont is taken as a request to set the font, so callers must pass on only
// the two font messages. A nonzero lParam asks for a repaint.
LResult FontMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam)
{
    if (message == msg::GetFont)
        return reinterpret_cast<LResult>(FontRemembered(window));
    FontRemember(window, reinterpret_cast<const text::Font*>(wParam));
    if (lParam)
        Invalidate(window);
    return 0;
}

void Notify(WindowHandle control, uint16_t code)
{
    const WindowHandle parent = WindowParent(control);
    if (parent == kNoWindow)
        return;
    // The id fills the low 16 bits and the code the next 16: id 5 with code 0x300 gives
    // 0x03000005. Ids above 0xFFFF are cut to their low half.
    const WParam wParam = (WindowControlId(control) & 0xFFFF) | (static_cast<WParam>(code) << 16);
    MessageSend(parent, plat::msg::Command, wParam, static_cast<LParam>(control));
}

void DrawSunkenEdge(gfx::DrawContext& dc, const Rect& r)
{
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, gfx::ColorRef c) {
        dc.pen = c;
        gfx::Line(dc, x0, y0, x1, y1);
    };
    // The shadow lines stop one short of the right and bottom edges, leaving those corners to the
    // highlight lines drawn next. The second group repeats the pattern one pixel further in,
    // giving a frame two pixels wide.
    line(r.left, r.top, r.right - 1, r.top, SystemColor(SysColor::ButtonShadow));
    line(r.left, r.top, r.left, r.bottom - 1, SystemColor(SysColor::ButtonShadow));
    line(r.left, r.bottom - 1, r.right, r.bottom - 1, SystemColor(SysColor::ButtonHighlight));
    line(r.right - 1, r.top, r.right - 1, r.bottom, SystemColor(SysColor::ButtonHighlight));
    line(r.left + 1, r.top + 1, r.right - 2, r.top + 1, SystemColor(SysColor::DarkShadow));
    line(r.left + 1, r.top + 1, r.left + 1, r.bottom - 2, SystemColor(SysColor::DarkShadow));
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, SystemColor(SysColor::ButtonFace));
    line(r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, SystemColor(SysColor::ButtonFace));
}

void DrawFrame(WindowHandle w, gfx::DrawContext& dc, const Rect& client)
{
    if (WindowExStyle(w) & wsex::ClientEdge) {
        DrawSunkenEdge(dc, client);
    } else if (WindowStyle(w) & ws::Border) {
        dc.pen = SystemColor(SysColor::WindowText);
        gfx::Line(dc, client.left, client.top, client.right - 1, client.top);
        gfx::Line(dc, client.left, client.top, client.left, client.bottom - 1);
        gfx::Line(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
        gfx::Line(dc, client.right - 1, client.top, client.right - 1, client.bottom);
    }
}

// Must agree with DrawFrame, client edge before border, since contents are inset by this width: 2
// for the sunken edge, 1 for a plain border, 0 for neither.
int32_t FrameWidth(WindowHandle w)
{
    return (WindowExStyle(w) & wsex::ClientEdge) ? 2 : (WindowStyle(w) & ws::Border) ? 1 : 0;
}

void DrawRaisedEdge(gfx::DrawContext& dc, const Rect& r, bool pushed)
{
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, gfx::ColorRef c) {
        dc.pen = c;
        gfx::Line(dc, x0, y0, x1, y1);
    };
    // A pushed edge is dark on all four sides with an inner shadow at the top and left only, where
    // the raised one has light top-left and dark bottom-right lines.
    if (pushed) {
        dc.pen = SystemColor(SysColor::DarkShadow);
        dc.brush.reset();
        line(r.left, r.top, r.right, r.top, SystemColor(SysColor::DarkShadow));
        line(r.left, r.bottom - 1, r.right, r.bottom - 1, SystemColor(SysColor::DarkShadow));
        line(r.left, r.top, r.left, r.bottom, SystemColor(SysColor::DarkShadow));
        line(r.right - 1, r.top, r.right - 1, r.bottom, SystemColor(SysColor::DarkShadow));
        line(r.left + 1, r.top + 1, r.right - 1, r.top + 1, SystemColor(SysColor::ButtonShadow));
        line(r.left + 1, r.top + 1, r.left + 1, r.bottom - 1, SystemColor(SysColor::ButtonShadow));
        return;
    }
    line(r.left, r.top, r.right - 1, r.top, SystemColor(SysColor::ButtonHighlight));
    line(r.left, r.top, r.left, r.bottom - 1, SystemColor(SysColor::ButtonHighlight));
    line(r.left, r.bottom - 1, r.right, r.bottom - 1, SystemColor(SysColor::DarkShadow));
    line(r.right - 1, r.top, r.right - 1, r.bottom, SystemColor(SysColor::DarkShadow));
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, SystemColor(SysColor::ButtonShadow));
    line(r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, SystemColor(SysColor::ButtonShadow));
}

bool VScrollBar::contains(int32_t x, int32_t y) const
{
    return x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom;
}

// Maps a value to a pixel offset, rounding down: length 90 and value 25 in 0 to 100 give 2250 /
// 100 = 22. The product is 64-bit so that large ranges don't overflow, and an empty track or range
// gives 0 instead of a division by zero.
int32_t TrackOffset(int32_t length, int32_t value, int32_t first, int32_t last)
{
    if (length <= 0 || last <= first)
        return 0;
    return static_cast<int32_t>(int64_t{length} * (std::clamp(value, first, last) - first) / (last - first));
}

// The reverse of TrackOffset, but both round down, so a round trip can lose a step: offset 22 of
// 90 in 0 to 100 gives 2200 / 90 = 24, not the 25 it came from.
int32_t TrackValue(int32_t length, int32_t offset, int32_t first, int32_t last)
{
    if (length <= 0 || last <= first)
        return first;
    return first + static_cast<int32_t>(int64_t{last - first} * std::clamp(offset, 0, length) / length);
}

std::optional<Rect> VScrollBar::thumb() const
{
    if (count <= visible)
        return std::nullopt;
    const int32_t track = across ? bar.width() : bar.height();
    // The thumb takes the visible share of the track, but at least 8 pixels so it can still be
    // grabbed. With a track of 100, count 50 and visible 10 it is 20 long; first 20 then puts it
    // at 80 * 20 / 40 = 40.
    const auto length = static_cast<int32_t>(std::max<int64_t>(8, int64_t{track} * visible / count));
    const int32_t at = TrackOffset(track - length, first, 0, count - visible);
    if (across)
        return Rect{bar.left + at, bar.top, bar.left + at + length, bar.bottom};
    return Rect{bar.left, bar.top + at, bar.right, bar.top + at + length};
}

// A click before the thumb goes back a page, one past it goes forward, and one on it changes
// nothing. With count 50, page 10 and first 35, a forward click stops at min(40, 45) = 40.
int32_t VScrollBar::afterPageClick(int32_t at, int32_t page) const
{
    const auto t = thumb();
    if (!t)
        return first;
    if (at < (across ? t->left : t->top))
        return std::max(0, first - page);
    if (at >= (across ? t->right : t->bottom))
        return std::min(std::max(0, count - page), first + page);
    return first;
}

// The result is the distance from the thumb's start to the pointer. The caller keeps it for the
// whole drag and passes it to firstWhileDragged, so the thumb doesn't jump under the pointer.
std::optional<int32_t> VScrollBar::grabAt(int32_t at) const
{
    const auto t = thumb();
    if (!t)
        return std::nullopt;
    const int32_t start = across ? t->left : t->top, end = across ? t->right : t->bottom;
    if (at < start || at >= end)
        return std::nullopt;
    return at - start;
}

int32_t VScrollBar::firstWhileDragged(int32_t at, int32_t grab) const
{
    const auto t = thumb();
    if (!t)
        return first;
    // Only the room the thumb can move in counts, not the full bar. For a 100-pixel bar at 0 with
    // a 20-pixel thumb, count 50 and visible 10, a pointer at 65 grabbed at 5 gives 40 * 60 / 80 =
    // 30.
    const int32_t travel = across ? bar.width() - t->width() : bar.height() - t->height();
    return TrackValue(travel, at - grab - (across ? bar.left : bar.top), 0, count - visible);
}

int32_t VScrollBar::afterWheel(int32_t delta) const
{
    constexpr int32_t kRowsPerNotch = 3;  // the desktop's own default
    if (count <= visible)
        return first;
    // A positive delta scrolls towards the start. From first 5, a delta of -240 is two notches, so
    // 5 + 6 = 11, then limited to the last full page.
    return std::clamp(first - delta / 120 * kRowsPerNotch, 0, count - visible);
}

void VScrollBar::paint(gfx::DrawContext& dc) const
{
    gfx::FillRect(dc, bar, SystemColor(SysColor::ButtonFace));
    if (const auto t = thumb()) {
        gfx::FillRect(dc, *t, SystemColor(SysColor::ButtonFace));
        DrawRaisedEdge(dc, *t, false);
    }
}

}  // namespace detail

uint32_t WindowStyle(WindowHandle window)
{
    const auto a = Find(window);
    return a ? a->style : 0;
}

uint32_t WindowExStyle(WindowHandle window)
{
    const auto a = Find(window);
    return a ? a->exStyle : 0;
}

void WindowSetStyle(WindowHandle window, uint32_t style)
{
    if (!WindowExists(window))
        return;
    std::lock_guard lock(S().mutex);
    S().attributes[window].style = style;
}

uint32_t WindowControlId(WindowHandle window)
{
    const auto a = Find(window);
    return a ? a->id : 0;
}

bool WindowEnable(WindowHandle window, bool enable)
{
    if (!WindowExists(window))
        return false;
    // Returns the earlier state as "was disabled", so false means either that the window was
    // enabled or that it doesn't exist.
    bool wasDisabled = false;
    {
        std::lock_guard lock(S().mutex);
        auto& a = S().attributes[window];
        wasDisabled = !a.enabled;
        a.enabled = enable;
        a.style = enable ? (a.style & ~ws::Disabled) : (a.style | ws::Disabled);
    }
    // Equality here means a change: disabled and now enabled, or enabled and now disabled. A
    // repeated call sends no Enable message.
    if (wasDisabled == enable) {
        // A window losing its input loses the focus and the capture with it.
        if (!enable && FocusGet() == window)
            FocusSet(kNoWindow);
        if (!enable && CaptureGet() == window)
            CaptureRelease();
        MessageSend(window, plat::msg::Enable, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool WindowIsEnabled(WindowHandle window)
{
    if (!WindowExists(window))
        return false;
    const auto a = Find(window);
    // A window without an entry, such as one made outside this layer, counts as enabled.
    return !a || a->enabled;
}

bool ControlSetText(WindowHandle window, std::string_view text)
{
    if (!WindowSetText(window, text))
        return false;
    // A string_view need not end in a zero, but SetText carries a bare pointer; the copy supplies
    // the terminator and lives until the send returns.
    const std::string copy(text);
    MessageSend(window, plat::msg::SetText, 0, reinterpret_cast<LParam>(copy.c_str()));
    return true;
}

// One focus for the whole program: the loop's, which windows outside this
// layer (the kernels' own) set and read too, so that keys follow whichever
// window took the focus last.
WindowHandle FocusSet(WindowHandle window)
{
    // kNoWindow passes through and clears the focus. A missing or disabled window is refused, and
    // the focus stays where it was.
    if (window != kNoWindow && (!WindowExists(window) || !WindowIsEnabled(window)))
        return kNoWindow;
    return WindowFocusSet(window);
}

WindowHandle FocusGet() { return WindowFocusGet(); }

WindowHandle CaptureSet(WindowHandle window)
{
    WindowHandle old;
    {
        std::lock_guard lock(S().mutex);
        old = S().capture;
        S().capture = window;
    }
    // Sent after the new capture is stored and the lock released, so the old holder's handler
    // already sees the new state and may call capture functions itself. Setting the same window
    // again sends nothing.
    if (old != kNoWindow && old != window && WindowExists(old))
        MessageSend(old, msg::CaptureChanged, 0, static_cast<LParam>(window));
    return old;
}

void CaptureRelease() { CaptureSet(kNoWindow); }

WindowHandle CaptureGet()
{
    std::lock_guard lock(S().mutex);
    if (S().capture != kNoWindow && !WindowExists(S().capture))
        S().capture = kNoWindow;
    return S().capture;
}

// Only Shift and Control are tracked; other keys are ignored here and KeyIsDown reports them as
// up.
void KeyStateSet(uint32_t virtualKey, bool down)
{
    std::lock_guard lock(S().mutex);
    if (virtualKey == vk::Shift)
        S().shift = down;
    else if (virtualKey == vk::Control)
        S().control = down;
}

bool KeyIsDown(uint32_t virtualKey)
{
    std::lock_guard lock(S().mutex);
    if (virtualKey == vk::Shift)
        return S().shift;
    if (virtualKey == vk::Control)
        return S().control;
    return false;
}

void FocusTabStop(WindowHandle window)
{
    FocusSet(window);
    // The field that took the focus may be a box's own (an editable combo's).
    if (const WindowHandle focus = FocusGet(); focus != kNoWindow && WindowClassOf(focus) == kEditClass)
        MessageSend(focus, msg::EmSetSel, 0, static_cast<LParam>(-1));
}

WindowHandle FocusNextTabStop(WindowHandle window, bool backwards)
{
    const std::vector<WindowHandle> siblings = WindowChildren(WindowParent(window));
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end())
        return kNoWindow;
    const size_t n = siblings.size();
    const size_t from = static_cast<size_t>(at - siblings.begin());
    // Starts at 1 and ends before n, so every sibling but the window itself is tried once,
    // wrapping round the ends.
    for (size_t step = 1; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 4
        // siblings, from 0 backwards, step 1 gives (0 + 4 - 1) % 4 = 3.
        const size_t i = backwards ? (from + n - step) % n : (from + step) % n;
        const WindowHandle w = siblings[i];
        if ((WindowStyle(w) & ws::TabStop) && WindowIsVisible(w) && WindowIsEnabled(w)) {
            FocusTabStop(w);
            return w;
        }
    }
    return kNoWindow;
}

void ClipboardSet(std::string_view text)
{
    std::lock_guard lock(S().mutex);
    S().clipboard.assign(text);
}

std::string ClipboardGet()
{
    std::lock_guard lock(S().mutex);
    return S().clipboard;
}

void ClipboardSetPicture(std::vector<uint8_t> dib)
{
    std::lock_guard lock(S().mutex);
    S().clipboardPicture = std::move(dib);
}

std::vector<uint8_t> ClipboardGetPicture()
{
    std::lock_guard lock(S().mutex);
    return S().clipboardPicture;
}

// Paint is sent directly, not queued, so the window's procedure runs within this call; state to be
// drawn must be updated first.
void Invalidate(WindowHandle window)
{
    if (WindowIsVisible(window))
        MessageSend(window, plat::msg::Paint, 0, 0);
}

const text::Font* DefaultFont()
{
    // Held for the life of the program, so callers keep the raw pointer and must not delete it.
    static const std::unique_ptr<text::Font> font = [] {
        text::FontRequest request;
        // The desktop's Gothic UI face ("ＭＳ ゴシック"), ANSI bytes.
        request.face = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
        request.height = -12;
        request.charset = text::kCharsetShiftJis;
        return text::Font::Create(request);
    }();
    return font.get();
}

const text::Font* GothicFont(int32_t height)
{
    static std::mutex mutex;
    static std::unordered_map<int32_t, std::unique_ptr<text::Font>> fonts;
    if (height == 0)
        return DefaultFont();
    // Held across creation too, so two threads asking for the same height share one font. Entries
    // are never removed, which keeps returned pointers valid; a slot left null is tried again on
    // the next call.
    std::lock_guard lock(mutex);
    auto& slot = fonts[height];
    if (!slot) {
        text::FontRequest request;
        request.face = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
        request.height = height;
        request.charset = text::kCharsetShiftJis;
        slot = text::Font::Create(request);
    }
    return slot.get();
}

const text::Font* ControlFont(WindowHandle window)
{
    const text::Font* font = detail::FontRemembered(window);
    return font ? font : DefaultFont();
}

int32_t TextWidth(const text::Font* font, std::string_view text)
{
    if (!font)
        return static_cast<int32_t>(text.size()) * 8;
    return font->extentAnsi(text.data(), text.size());
}

int32_t TextHeight(const text::Font* font) { return font ? font->metrics().height : 16; }

void TextDraw(gfx::DrawContext& dc, const text::Font* font, int32_t x, int32_t y, std::string_view text,
              gfx::ColorRef color)
{
    if (font && !text.empty())
        font->drawAnsi(dc, x, y, text.data(), text.size(), color);
}

gfx::ColorRef SystemColor(SysColor color)
{
    // Indexed directly by SysColor, so the enum must keep this order and a new colour has to be
    // added at the same position in both. Blue is in the high byte, as the navy entry shows.
    constexpr gfx::ColorRef kColors[] = {
        0xC0C0C0,  // button face
        0x000000,  // button text
        0x808080,  // button shadow
        0xFFFFFF,  // button highlight
        0x404040,  // dark shadow
        0xFFFFFF,  // window
        0x000000,  // window text
        0x800000,  // highlight (navy)
        0xFFFFFF,  // highlight text
        0x808080,  // gray text
    };
    return kColors[static_cast<size_t>(color)];
}

namespace detail {
// The parent is asked first. A zero answer counts as not handled, so the control then gets the
// message itself, offset by Reflect, and can apply its own default.
LResult SendToOwner(WindowHandle control, MessageId message, WParam wParam, LParam lParam)
{
    const WindowHandle parent = WindowParent(control);
    const LResult answered = parent != kNoWindow ? MessageSend(parent, message, wParam, lParam) : 0;
    if (answered)
        return answered;
    return MessageSend(control, msg::Reflect + message, wParam, lParam);
}
}  // namespace detail

bool ReflectToChild(WindowHandle parent, MessageId message, WParam wParam, LParam lParam, LResult& result)
{
    WindowHandle child = kNoWindow;
    if (message == msg::DrawItem || message == msg::MeasureItem) {
        // The item records name the control by id only (measure) or by window (draw).
        if (message == msg::DrawItem) {
            child = reinterpret_cast<const DrawItemInfo*>(lParam)->window;
        } else {
            const uint32_t id = reinterpret_cast<const MeasureItemInfo*>(lParam)->controlId;
            for (WindowHandle w : WindowChildren(parent))
                if (WindowControlId(w) == id) {
                    child = w;
                    break;
                }
        }
    } else if (message == plat::msg::Command) {
        child = static_cast<WindowHandle>(lParam);
    }
    // The handle comes out of a message, so it is checked to be a living child of this parent
    // before anything is sent to it. On false, result is left untouched.
    if (child == kNoWindow || WindowParent(child) != parent || !WindowExists(child))
        return false;
    result = MessageSend(child, msg::Reflect + message, wParam, lParam);
    return true;
}

// Walks from the start because a trail byte can look like a lead byte or plain ASCII, so stepping
// back from the offset alone is ambiguous. For 82 A0 41 in Shift_JIS, offset 3 gives 2 and offset
// 2 gives 0; the cost grows with the offset.
size_t CharPrev(std::string_view text, size_t offset)
{
    if (offset > text.size())
        offset = text.size();
    size_t at = 0;
    size_t previous = 0;
    while (at < offset) {
        previous = at;
        at = CharNext(text, at);
    }
    return previous;
}

size_t CharNext(std::string_view text, size_t offset)
{
    if (offset >= text.size())
        return text.size();
    // A lead byte at the very end has no partner and counts as one byte, so the result never
    // passes the text's size.
    if (IsAnsiLeadByte(static_cast<unsigned char>(text[offset])) && offset + 1 < text.size())
        return offset + 2;
    return offset + 1;
}

// Gives the longest prefix of at most limit bytes that doesn't split a character: for the
// Shift_JIS bytes 82 A0 82 A2 and limit 3 it is 2.
size_t CharFit(std::string_view text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = CharNext(text, at);
        if (next > limit)
            break;
        at = next;
    }
    return at;
}

// Counts characters, not bytes: 82 A0 41 in Shift_JIS is 2. CharNext advances by at least one byte
// before the end, so the loop finishes.
size_t CharCount(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at = CharNext(text, at))
        ++count;
    return count;
}

}  // namespace plat::ui
