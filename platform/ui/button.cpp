// Drawn controls: push, check, radio and bitmap buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

namespace {

// State kept per button window. The window procedure changes it on input and the paint code only
// reads it. `pushed` can be set by the mouse, by the space bar or by BmSetState, so `tracking` and
// `spaceDown` record which kind of press is under way and which release may end it in a click.
struct ButtonState {
    LResult check = kUnchecked;
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the mouse went down on it and is captured
    bool spaceDown = false;
    bool focused = false;
    bool oval = false;  // only the ellipse over the whole window is the button's
    // Only the pointer is kept, and nothing here frees it, so the surface must stay alive until
    // another image, or null, is set.
    const gfx::Surface* image = nullptr;
};

// One table serves all buttons. Being a function static, it is constructed on first use. Click
// also uses it to reach the state of sibling buttons.
StateTable<ButtonState>& States()
{
    static StateTable<ButtonState> table;
    return table;
}

// The type bits hold one value, not separate flags, so a type is compared for equality after
// masking and never tested with a single `&`.
uint32_t Kind(WindowHandle w) { return WindowStyle(w) & bs::TypeMask; }
bool IsCheck(WindowHandle w) { return Kind(w) == bs::CheckBox || Kind(w) == bs::AutoCheckBox; }
bool IsRadio(WindowHandle w) { return Kind(w) == bs::RadioButton || Kind(w) == bs::AutoRadioButton; }

// Completes a click, whether it came from the mouse, the space bar or BmClick. Only the automatic
// types change their own mark here; plain check boxes and radio buttons just notify, which leaves
// the mark to whoever handles the notification.
void Click(WindowHandle w, ButtonState& s)
{
    if (Kind(w) == bs::AutoCheckBox) {
        s.check = s.check == kChecked ? kUnchecked : kChecked;
    } else if (Kind(w) == bs::AutoRadioButton) {
        // An automatic radio button takes the mark from its automatic siblings.
        for (WindowHandle sibling : WindowChildren(WindowParent(w))) {
            // The parent's children can be of other classes, whose style bits mean something else,
            // so the class is checked before the type. Grouping goes by parent alone: all
            // automatic radio buttons under one parent exclude each other.
            if (sibling == w || WindowClassOf(sibling) != kButtonClass || Kind(sibling) != bs::AutoRadioButton)
                continue;
            if (ButtonState* other = States().find(sibling); other && other->check != kUnchecked) {
                other->check = kUnchecked;
                Invalidate(sibling);
            }
        }
        s.check = kChecked;
    }
    Invalidate(w);
    // The notification comes last, when marks and repaint requests are already in place, so a
    // handler that asks for the check state gets the new one. `s` is not used after it.
    Notify(w, bn::Clicked);
}

void PaintFace(WindowHandle w, ButtonState& s);

// Whether a client point lies in the ellipse over the whole client area.
bool InOval(const Rect& r, int32_t x, int32_t y)
{
    const int64_t a = r.width(), b = r.height();
    if (a <= 0 || b <= 0)
        return false;
    // Offsets from the centre are doubled so that pixel centres stay whole numbers, and 64 bits
    // leave room for the products. In a 4 by 4 area, pixel (0,0) gives dx = dy = -3, and 144 + 144
    // = 288 exceeds 256, so it is outside; pixel (1,0) gives -1 and -3, and 16 + 144 = 160 is
    // inside.
    const int64_t dx = 2 * (x - r.left) + 1 - a, dy = 2 * (y - r.top) + 1 - b;
    return dx * dx * b * b + dy * dy * a * a <= a * a * b * b;
}

// An oval button leaves what lay under its corners as it was: the pixels
// outside the ellipse are put back after the face is drawn.
void Paint(WindowHandle w, ButtonState& s)
{
    // Without a surface to read from, an oval button is drawn as a full rectangle; only its hit
    // test stays elliptical.
    gfx::Surface* surface = s.oval ? gfx::WindowSurface(w) : nullptr;
    if (!surface) {
        PaintFace(w, s);
        return;
    }
    const Rect at = gfx::WindowSurfaceRect(w);
    // The pixels must be saved before the face is drawn, since PaintFace fills the whole client
    // rectangle. They are stored row by row, and the loop that puts them back walks in the same
    // order, so `i` has to advance for pixels inside the ellipse too.
    std::vector<uint32_t> under;
    under.reserve(static_cast<size_t>(std::max(0, at.width() * at.height())));
    for (int32_t y = at.top; y < at.bottom; ++y)
        for (int32_t x = at.left; x < at.right; ++x)
            under.push_back(surface->pixel(x, y));
    PaintFace(w, s);
    const Rect local{0, 0, at.width(), at.height()};
    size_t i = 0;
    for (int32_t y = at.top; y < at.bottom; ++y)
        for (int32_t x = at.left; x < at.right; ++x, ++i)
            if (!InOval(local, x - at.left, y - at.top))
                surface->setPixel(x, y, under[i]);
}

// Draws the button as a rectangle and knows nothing of the oval shape, which Paint handles around
// it. Check and radio buttons return early, so the raised edge and the one pixel shift apply to
// push buttons only.
void PaintFace(WindowHandle w, ButtonState& s)
{
    auto canvas = CanvasOf(w);
    if (!canvas)
        return;
    auto& [dc, client, enabled] = *canvas;
    const text::Font* font = ControlFont(w);
    // The access key's mark is no part of what the user reads.
    const std::string caption = WithoutMnemonics(WindowGetText(w));
    const gfx::ColorRef ink = SystemColor(enabled ? SysColor::ButtonText : SysColor::GrayText);
    const int32_t th = TextHeight(font);
    const int32_t tw = TextWidth(font, caption);
    gfx::FillRect(dc, client, SystemColor(SysColor::ButtonFace));

    if (IsCheck(w) || IsRadio(w)) {
        constexpr int32_t kBox = 13;
        // Centres the mark vertically: a client area 21 high puts the 13 pixel box at 4, leaving 4
        // rows above and 4 below.
        const int32_t by = (client.height() - kBox) / 2;
        const Rect box{client.left, by, client.left + kBox, by + kBox};
        // While held down or disabled, the inside of the mark takes the face colour, which is the
        // only sign of a press these types show.
        const gfx::ColorRef inside = SystemColor(enabled && !s.pushed ? SysColor::Window : SysColor::ButtonFace);
        if (IsCheck(w)) {
            gfx::FillRect(dc, box, inside);
            DrawSunkenEdge(dc, box);
            if (s.check == kChecked) {
                dc.pen = ink;
                for (int32_t i = 0; i < 3; ++i) {  // a tick: down 2 then up 4, three pixels thick
                    gfx::Line(dc, box.left + 3, box.top + 5 + i, box.left + 5, box.top + 7 + i);
                    gfx::Line(dc, box.left + 5, box.top + 7 + i, box.left + 10, box.top + 2 + i);
                }
            }
        } else {
            dc.pen = SystemColor(SysColor::ButtonShadow);
            dc.brush = inside;
            gfx::Ellipse(dc, Rect{box.left, box.top, box.left + 12, box.top + 12});
            if (s.check == kChecked) {
                dc.pen = ink;
                dc.brush = ink;
                gfx::Ellipse(dc, Rect{box.left + 4, box.top + 4, box.left + 8, box.top + 8});
            }
        }
        const int32_t tx = client.left + kBox + 4;
        const int32_t ty = (client.height() - th) / 2;
        TextDraw(dc, font, tx, ty, caption, ink);
        if (s.focused && !caption.empty())
            gfx::DrawFocusRect(dc, Rect{tx - 1, ty, tx + tw + 1, ty + th});
        return;
    }

    const int32_t shift = s.pushed ? 1 : 0;
    DrawRaisedEdge(dc, client, s.pushed);
    const Rect face{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    // A bitmap button that has no image yet falls through to its caption instead of showing an
    // empty face.
    if ((WindowStyle(w) & bs::Bitmap) && s.image) {
        DrawImage(dc, *s.image, face, shift);
    } else {
        const int32_t tx = client.left + (client.width() - tw) / 2 + shift;
        const int32_t ty = client.top + (client.height() - th) / 2 + shift;
        // Keeps a caption too wide or too high for the button from running over the edges. The
        // clip is removed before the focus rectangle is drawn.
        dc.intersectClip(face);
        TextDraw(dc, font, tx, ty, caption, ink);
        dc.removeClip();
    }
    if (s.focused)
        gfx::DrawFocusRect(dc, Rect{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
}

// Hit test for mouse messages, in client coordinates. The right and bottom borders are excluded: a
// button 80 wide starting at 0 takes x from 0 to 79.
bool Inside(WindowHandle w, LParam lParam)
{
    const Rect r = WindowClientRect(w);
    const int32_t x = LowWord(lParam), y = HighWord(lParam);
    if (const ButtonState* s = States().find(w); s && s->oval)
        return InOval(r, x, y);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

LResult ButtonProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    // The prologue looks up the state for this window. When it yields none, the message is already
    // answered and `step.result` is the reply, so the code below can rely on `s`.
    const auto step = ControlPrologue(States(), w, message, wParam, lParam);
    ButtonState* s = step.state;
    if (!s)
        return step.result;
    switch (message) {
    case m::Paint:
        Paint(w, *s);
        return 0;
    case m::SetText:
    case m::Enable:
    case m::Size:
    case m::Show:
        Invalidate(w);
        return message == m::SetText ? 1 : 0;
    case m::SetFocus:
        s->focused = true;
        Invalidate(w);
        return 0;
    case m::KillFocus:
        s->focused = false;
        // Forgetting the space bar here means its later release, should it still arrive, does not
        // click. A press by mouse stays drawn, because that one ends through LButtonUp or
        // CaptureChanged.
        s->spaceDown = false;
        if (!s->tracking)
            s->pushed = false;
        Invalidate(w);
        return 0;
    case m::LButtonDown:
    // The second press of a quick pair is treated as an ordinary press, so two fast clicks give
    // two notifications.
    case m::LButtonDoubleClick:
        if (!WindowIsEnabled(w) || !Inside(w, lParam))
            return 0;
        if (FocusGet() != w)
            FocusSet(w);
        s->tracking = true;
        s->pushed = true;
        // With the capture, moves and the release outside the button still arrive here, which is
        // what lets the user slide off to cancel.
        CaptureSet(w);
        Invalidate(w);
        return 0;
    case m::MouseMove:
        // Repaints only when the pointer crosses the border; the face goes up outside and down
        // again on return while the button is held.
        if (s->tracking && s->pushed != Inside(w, lParam)) {
            s->pushed = !s->pushed;
            Invalidate(w);
        }
        return 0;
    case m::LButtonUp: {
        if (!s->tracking)
            return 0;
        // Cleared before the capture is released, so that a CaptureChanged message caused by the
        // release finds nothing left to cancel.
        s->tracking = false;
        const bool clicked = Inside(w, lParam);
        s->pushed = false;
        if (CaptureGet() == w)
            CaptureRelease();
        Invalidate(w);
        if (clicked)
            Click(w, *s);
        return 0;
    }
    // Losing the capture to something else abandons the press without a click.
    case msg::CaptureChanged:
        if (s->tracking) {
            s->tracking = false;
            s->pushed = false;
            Invalidate(w);
        }
        return 0;
    case m::KeyDown:
        // These keys belong to the dialog: Dialog::WindowProc turns them into the default button,
        // a cancel or a focus move.
        if (wParam == vk::Tab || wParam == vk::Return || wParam == vk::Escape) {
            if (const WindowHandle parent = WindowParent(w))
                MessageSend(parent, m::KeyDown, wParam, lParam);
            return 0;
        }
        // `spaceDown` filters the repeated KeyDown messages of a held key. The click itself waits
        // for KeyUp.
        if (wParam == vk::Space && WindowIsEnabled(w) && !s->spaceDown) {
            s->spaceDown = true;
            s->pushed = true;
            Invalidate(w);
        }
        return 0;
    case m::KeyUp:
        if (wParam == vk::Space && s->spaceDown) {
            s->spaceDown = false;
            s->pushed = false;
            Click(w, *s);
        }
        return 0;
    case msg::BmClick:
        if (WindowIsEnabled(w))
            Click(w, *s);
        return 0;
    case msg::BmGetCheck:
        return s->check;
    case msg::BmSetCheck:
        // Any value other than kChecked clears the mark. Unlike a click, this sends no
        // notification and leaves sibling radio buttons as they are.
        s->check = static_cast<LResult>(wParam) == kChecked ? kChecked : kUnchecked;
        Invalidate(w);
        return 0;
    case msg::BmGetState:
        return s->check | (s->pushed ? kPushed : 0) | (s->focused ? kFocused : 0);
    case msg::BmSetState:
        s->pushed = wParam != 0;
        Invalidate(w);
        return 0;
    case msg::BmGetImage:
        return reinterpret_cast<LResult>(s->image);
    case msg::BmSetImage: {
        const gfx::Surface* old = s->image;
        // The previous pointer is handed back so the caller can dispose of it or restore it. Null
        // returns the button to its caption.
        s->image = reinterpret_cast<const gfx::Surface*>(lParam);
        Invalidate(w);
        return reinterpret_cast<LResult>(old);
    }
    case msg::SetFont:
    case msg::GetFont:
        return FontMessage(w, message, wParam, lParam);
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

// Changes both the painting and the hit test. Returns false for a window that has no button state.
bool ButtonSetOval(WindowHandle window, bool oval)
{
    ButtonState* s = States().find(window);
    if (!s)
        return false;
    s->oval = oval;
    Invalidate(window);
    return true;
}

}  // namespace plat::ui::detail

namespace plat::ui {
bool ButtonSetOval(WindowHandle window, bool oval) { return detail::ButtonSetOval(window, oval); }
}  // namespace plat::ui
