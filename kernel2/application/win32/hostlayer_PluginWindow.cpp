// Host layer: the plug-in window's messages, key maps and the embed interface's window words.
#include "hostlayer_PluginWindow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/loop/cursor.h"
#include "platform/loop/keys.h"
#include "platform/loop/window.h"

namespace tova2 {

namespace vk = plat::vk;

namespace {

constexpr std::string_view kPluginClass = "Tova2PluginWindow";
constexpr std::string_view kPlainClass = "Tova2PluginChild";

TPluginWindowHost gHost = {};
plat::WindowHandle gHostWindow = plat::kNoWindow;
// Process-wide, as moves over any animation repeat the same point.
int32_t gLastMouseX = INT32_MIN, gLastMouseY = INT32_MIN;

template <typename R, typename... A, typename... P>
R Ask(R (*f)(void*, A...), R otherwise, P... args)
{
    return f ? f(gHost.fUser, args...) : otherwise;
}
template <typename... A, typename... P>
void Tell(void (*f)(void*, A...), P... args)
{
    if (f)
        f(gHost.fUser, args...);
}

bool IsDigit(uint32_t key, int32_t n) { return key == vk::Digit0 + uint32_t(n) || key == vk::Numpad0 + uint32_t(n); }

int32_t ContentType(CPluginWnd* w) { return Ask(gHost.fContentType, int32_t{0}, w); }

plat::LResult PluginProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                              plat::LParam lParam)
{
    auto* w = reinterpret_cast<CPluginWnd*>(plat::WindowGetUserData(window));
    if (!w)
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    const auto x = int32_t(int16_t(lParam & 0xFFFF)), y = int32_t(int16_t((lParam >> 16) & 0xFFFF));
    switch (message) {
    case plat::msg::Paint: {
        plat::Rect b{};
        for (const plat::Rect& r : plat::WindowPaintRegion(window))
            b = plat::gfx::Union(b, r);
        if (plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(window)) {
            w->OnPaint({b.left, b.top, b.width(), b.height()}, dc);
            plat::gfx::ContextDelete(dc);
        }
        return 0;
    }
    case plat::msg::LButtonDown:
    case plat::msg::LButtonUp:
    case plat::msg::MouseMove: w->OnMouse(message, x, y); return 0;
    case plat::msg::KeyDown: w->OnKeyDown(uint32_t(wParam), uint32_t(lParam)); return 0;
    case plat::msg::KeyUp: w->OnKeyUp(uint32_t(wParam)); return 0;
    case plat::msg::KillFocus: w->OnKillFocus(); return 0;
    default: return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

void RegisterClasses()
{
    static const bool done = [] {
        plat::WindowClassAdd(kPluginClass, PluginProcedure);
        plat::WindowClassAdd(kPlainClass, plat::WindowDefaultProcedure);
        return true;
    }();
    (void)done;
}

// The PDF viewer's keys; false for a key the map leaves alone.
bool PDFKey(TPDFViewer* v, uint32_t key, bool shift)
{
    if (shift) {
        if (key == vk::Digit3)
            key = vk::End;
        else if (key == vk::Oem1)
            key = vk::Print;
        else if (key == vk::OemPlus)
            key = vk::Add;
    }
    if (v->fLinkMode) {
        if (key == vk::Up)
            v->fLink = std::max(v->fLink - 1, 0);
        else if (key == vk::Down)
            ++v->fLink;
        else if (key == vk::Return)
            ++v->fFollowed;
        else
            return false;
        return true;
    }
    const int32_t last = std::max(v->fPageCount - 1, 0);
    if (key == vk::Prior || IsDigit(key, 4)) {
        v->fPage = std::max(v->fPage - 1, 0);
    } else if (key == vk::Next || IsDigit(key, 6)) {
        const int32_t before = v->fPage;
        v->fPage = std::min(v->fPage + 1, last);
        if ((v->fFlags & kPDF_LayoutWidth) && v->fPage == before) {
            // In the width layout a page may go on below the view: leave the
            // mode, advance, and enter it again.
            v->fFlags &= ~kPDF_LayoutWidth;
            v->fPage = std::min(v->fPage + 1, last);
            v->fFlags |= kPDF_LayoutWidth;
        }
    } else if (key == vk::End) {
        v->fPage = last;
    } else if (key == vk::Home) {
        v->fPage = 0;
    } else if (key == vk::Left || key == vk::Right) {
        v->fScrollX += key == vk::Left ? -kPDF_ScrollStep : kPDF_ScrollStep;
    } else if (key == vk::Up || key == vk::Down) {
        v->fScrollY += key == vk::Up ? -kPDF_ScrollStep : kPDF_ScrollStep;
    } else if (key == vk::Print || key == vk::A || key == vk::Multiply) {
        v->fRotation = (v->fRotation + 90) % 360;
    } else if (key == vk::Oem2 || key == vk::Divide) {
        v->fRotation = (v->fRotation + 270) % 360;
    } else if (IsDigit(key, 1) || key == vk::Subtract || key == vk::OemMinus) {
        v->fZoom = std::max(v->fZoom - kPDF_ZoomStep, kPDF_ZoomMin);
    } else if (IsDigit(key, 3) || key == vk::Add) {
        v->fZoom = std::min(v->fZoom + kPDF_ZoomStep, kPDF_ZoomMax);
    } else if (IsDigit(key, 2)) {
        v->fDisplayMode = 3;
    } else if (IsDigit(key, 5)) {
        v->fDisplayMode = 1;
    } else if (IsDigit(key, 7)) {
        v->fFlags &= ~(kPDF_LayoutHeight | kPDF_LayoutWidth);
    } else if (IsDigit(key, 9)) {
        v->fFlags |= kPDF_LayoutWidth;
        ++v->fShown;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void PluginWindow_SetHost(const TPluginWindowHost* host) { gHost = host ? *host : TPluginWindowHost{}; }
void PluginWindow_SetHostWindow(plat::WindowHandle window) { gHostWindow = window; }

int32_t PluginWindow_AnimationCode(uint32_t key, tova_bool shift)
{
    if (shift && key == vk::Digit3)
        return kAnimKey_Hash;
    if (shift && key == vk::Oem1)
        return kAnimKey_Star;
    switch (key) {
    case vk::Return: return kAnimKey_Enter;
    case vk::S:
    case vk::End: return kAnimKey_Hash;
    case vk::Up: return kAnimKey_Up;
    case vk::Down: return kAnimKey_Down;
    case vk::A:
    case vk::Print:
    case vk::Multiply: return kAnimKey_Star;
    default: break;
    }
    for (int32_t n = 0; n <= 9; ++n)
        if (IsDigit(key, n))
            return kAnimKey_Digit0 + n;
    return 0;
}

void CPluginWnd::OnPaint(const TRect& update, plat::gfx::DrawContext* dc)
{
    if (update.fWidth <= 0 || update.fHeight <= 0)
        return;
    Tell(gHost.fEmbedNotify, this, EmbedEvent::Paint, &update, dc, 0, 0, 0);
    if (gHost.fOldestView)
        return;
    if (TPDFViewer* v = Ask(gHost.fViewer, static_cast<TPDFViewer*>(nullptr))) {
        const int64_t right = int64_t{v->fView.fX} + v->fView.fWidth;
        const int64_t bottom = int64_t{v->fView.fY} + v->fView.fHeight;
        // A layout mode fits the page to the view: that side has nothing beyond it.
        const int64_t width = (v->fFlags & kPDF_LayoutWidth) ? right : v->fContentWidth;
        const int64_t height = (v->fFlags & kPDF_LayoutHeight) ? bottom : v->fContentHeight;
        Tell(gHost.fScrollIndicator, int32_t{0}, tova_bool(v->fView.fY > 0));
        Tell(gHost.fScrollIndicator, int32_t{1}, tova_bool(bottom < height));
        Tell(gHost.fScrollIndicator, int32_t{2}, tova_bool(v->fView.fX > 0));
        Tell(gHost.fScrollIndicator, int32_t{3}, tova_bool(right < width));
    }
    const plat::gfx::Surface* splash = Ask(gHost.fSplash, static_cast<const plat::gfx::Surface*>(nullptr));
    if (splash && dc) {
        const plat::Rect client = plat::WindowClientRect(fWindow);
        const int32_t x = (client.width() - splash->width()) / 2, y = (client.height() - splash->height()) / 2;
        plat::gfx::DrawContext source(const_cast<plat::gfx::Surface*>(splash), {0, 0}, splash->bounds());
        const auto clip = dc->clip();
        dc->intersectClip({update.fX, update.fY, update.fX + update.fWidth, update.fY + update.fHeight});
        plat::gfx::BitBlt(*dc, x, y, splash->width(), splash->height(), source, 0, 0);
        dc->setClip(clip);
        Tell(gHost.fNotice, kPluginNotice_SplashDisplayed);
    }
}

void CPluginWnd::OnMouse(plat::MessageId message, int32_t x, int32_t y)
{
    const int32_t type = ContentType(this);
    const bool animation = type == kContent_VectorAnimation;
    const bool dropped = animation && !gHost.fOldestView && Ask(gHost.fPhoneWaitMode, tova_bool{0});
    if (message == plat::msg::LButtonDown) {
        if (!dropped)
            Tell(gHost.fEmbedNotify, this, EmbedEvent::MouseDown, static_cast<const TRect*>(nullptr),
                 static_cast<plat::gfx::DrawContext*>(nullptr), x, y, 0);
        plat::WindowFocusSet(fWindow);
        plat::PointerCaptureSet(fWindow);
    } else if (message == plat::msg::LButtonUp) {
        plat::PointerCaptureRelease();
        if (!dropped)
            Tell(gHost.fEmbedNotify, this, EmbedEvent::MouseUp, static_cast<const TRect*>(nullptr),
                 static_cast<plat::gfx::DrawContext*>(nullptr), x, y, 0);
    } else if (message == plat::msg::MouseMove && gHost.fOldestView) {
        if (animation)
            Tell(gHost.fEmbedNotify, this, EmbedEvent::MouseMove, static_cast<const TRect*>(nullptr),
                 static_cast<plat::gfx::DrawContext*>(nullptr), x, y, 0);
    } else if (message == plat::msg::MouseMove && !dropped && (animation || Content_IsPDF(type))) {
        if (animation) {
            if (x == gLastMouseX && y == gLastMouseY)
                return;
            gLastMouseX = x, gLastMouseY = y;
        }
        Tell(gHost.fEmbedNotify, this, EmbedEvent::MouseMove, static_cast<const TRect*>(nullptr),
             static_cast<plat::gfx::DrawContext*>(nullptr), x, y, 0);
        TPDFViewer* v = Content_IsPDF(type) ? Ask(gHost.fViewer, static_cast<TPDFViewer*>(nullptr)) : nullptr;
        if (v && v->fLinkMode)
            v->fPointerX = x, v->fPointerY = y;
    }
}

void CPluginWnd::OnKeyDown(uint32_t key, uint32_t flags)
{
    const bool shift = Ask(gHost.fShiftDown, tova_bool{0});
    if (shift && key == vk::Digit8 && Ask(gHost.fKeyboardLayout, tova_bool{0}))
        key = vk::Oem1;
    if (flags != 0)
        Tell(gHost.fFeedbackKey, int32_t(key), int32_t{1});
    const int32_t type = ContentType(this);
    if (Content_IsPDF(type)) {
        if (gHost.fPDFKey) {
            const tova_bool control = Ask(gHost.fControlDown, tova_bool{0});
            if (gHost.fPDFKey(gHost.fUser, key, tova_bool(shift), control) == kPluginPDFKey_HostCallback)
                Tell(gHost.fNotice, kPluginNotice_NeedSearch);
            return;
        }
        TPDFViewer* v = Ask(gHost.fViewer, static_cast<TPDFViewer*>(nullptr));
        if (!v)
            return;
        if (key == vk::F && Ask(gHost.fControlDown, tova_bool{0})) {
            Tell(gHost.fNotice, kPluginNotice_NeedSearch);
            return;
        }
        if (PDFKey(v, key, shift))
            Tell(gHost.fNotice, kPluginNotice_DispStateChanged);
        return;
    }
    if (type == kContent_VectorAnimation && !Ask(gHost.fPhoneWaitMode, tova_bool{0})) {
        if (const int32_t code = PluginWindow_AnimationCode(key, shift)) {
            Tell(gHost.fEmbedNotify, this, EmbedEvent::KeyPress, static_cast<const TRect*>(nullptr),
                 static_cast<plat::gfx::DrawContext*>(nullptr), code, int32_t{0xFFFF}, int32_t{0});
            return;
        }
    }
    Tell(gHost.fOrdinaryKey, key, int32_t(flags & 0xFFFF), flags | kKey_FromPluginWindow);
}

void CPluginWnd::OnKeyUp(uint32_t key)
{
    Tell(gHost.fFeedbackKey, int32_t(key), int32_t{0});
    Tell(gHost.fEmbedNotify, this, EmbedEvent::KeyRelease, static_cast<const TRect*>(nullptr),
         static_cast<plat::gfx::DrawContext*>(nullptr), int32_t(key + 0x10000), int32_t{0xFFFF}, int32_t{0});
}

void CPluginWnd::OnKillFocus() { Tell(gHost.fFeedbackKey, int32_t{-1}, int32_t{0}); }

plat::WindowHandle Embed_CreateWindow(plat::WindowHandle parent, int32_t width, int32_t height, void* instance,
                                      int32_t word, TEmbedWindowRecord* record)
{
    if (!record)
        return plat::kNoWindow;
    RegisterClasses();
    plat::CreateInfo info;
    info.parent = parent;
    info.rect = {0, 0, width, height};
    info.visible = false;
    if (record->fWindowed) {
        info.className = kPlainClass;
        record->fHandle = plat::WindowCreate(info);
        return record->fHandle;
    }
    info.className = kPluginClass;
    const plat::WindowHandle window = plat::WindowCreate(info);
    if (window == plat::kNoWindow)
        return window;
    auto* w = new CPluginWnd{window, instance, word};
    plat::WindowSetUserData(window, reinterpret_cast<uintptr_t>(w));
    record->fPluginWindow = w;
    Tell(gHost.fPluginWindowCreated, w);
    return window;
}

void Embed_MoveWindow(void* ignored, plat::WindowHandle window, int32_t x, int32_t y)
{
    (void)ignored;
    const plat::Rect r = plat::WindowGetRect(window);
    plat::WindowSetRect(window, {x, y, x + r.width(), y + r.height()});
}

void Embed_ShowWindow(void* ignored, plat::WindowHandle window, tova_bool show)
{
    (void)ignored;
    plat::WindowShow(window, show != 0);
}

void Embed_ResizeWindow(plat::WindowHandle parent, plat::WindowHandle window, int32_t width, int32_t height)
{
    (void)parent;
    const plat::Rect r = plat::WindowGetRect(window);
    plat::WindowSetRect(window, {r.left, r.top, r.left + width, r.top + height});
}

void Embed_DestroyWindow(void* ignored, plat::WindowHandle window)
{
    (void)ignored;
    auto* w = reinterpret_cast<CPluginWnd*>(plat::WindowGetUserData(window));
    if (w)
        Tell(gHost.fPluginWindowDestroyed, w);
    // The window forgets its object before it goes, so no late message reaches it.
    plat::WindowSetUserData(window, 0);
    plat::WindowDestroy(window);
    delete w;
}

void Embed_FocusWindow(void* ignored, plat::WindowHandle window)
{
    (void)ignored;
    plat::WindowFocusSet(window != plat::kNoWindow ? window : gHostWindow);
}

}  // namespace tova2
