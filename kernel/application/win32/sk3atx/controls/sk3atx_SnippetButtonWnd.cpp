// Host layer: the snippet-button windows that stand for form components on snippet-card pages.
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace ui = plat::ui;

namespace {

TControlsArea& Area() { return HostAreas().fControls; }
// The glue's table for the run, none outside a run.
const TSnipHost* Host() { return Area().fSnipHost; }

bool InClient(THostWindow w, intptr_t lp)
{
    const auto x = static_cast<int16_t>(lp & 0xFFFF), y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
    const plat::Rect r = plat::WindowClientRect(w);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

intptr_t SnipProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    const TSnipHost* h = Host();
    if (m == plat::msg::LButtonDown && InClient(w, lp)) {
        const void* component = SnipButton_Component(w);
        if (h && h->focusAt && component) {
            const plat::Rect at = plat::WindowGetRect(w);
            h->focusAt(h->user, component, at.left + static_cast<int16_t>(lp & 0xFFFF),
                       at.top + static_cast<int16_t>((lp >> 16) & 0xFFFF));
        }
        (void)ui::CaptureSet(w);
        if (h && h->enterKey)
            h->enterKey(h->user);
    } else if (m == plat::msg::LButtonUp && InClient(w, lp)) {
        const intptr_t r = Area().fSnipButtonProc ? Area().fSnipButtonProc(w, m, wp, lp) : 0;
        if (ui::CaptureGet() == w)
            ui::CaptureRelease();
        return r;
    }
    return Area().fSnipButtonProc ? Area().fSnipButtonProc(w, m, wp, lp) : plat::WindowDefaultProcedure(w, m, wp, lp);
}

}  // namespace

void SnipButton_SetHost(const TSnipHost* host) { Area().fSnipHost = host; }
TSnipTable* SnipButton_Table() { return &Area().fSnipTable; }

const void* SnipButton_Component(THostWindow button)
{
    for (const TSnipEntry& e : Area().fSnipTable.entries)
        if (e.component && e.button == button)
            return e.component;
    return nullptr;
}

THostWindow SnipButton_Create(const TSnipCreate* create, int32_t* outWidth, int32_t* outHeight)
{
    if (!create->bitmap || create->width < 1 || create->height < 1 || !ui::RegisterControlClasses())
        return 0;
    ui::ControlParams p;
    p.className = ui::kButtonClass;
    p.style = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren | ui::bs::PushButton | ui::bs::Bitmap;
    p.parent = create->hostWindow;
    p.rect = {0, 0, create->width, create->height};
    p.id = Area().fSnipNextId++ & 0xFFFF;
    const THostWindow button = ui::ControlCreate(p);
    if (!button)
        return 0;
    plat::MessageSend(button, ui::msg::BmSetImage, 0, reinterpret_cast<intptr_t>(create->bitmap));
    (void)plat::WindowSetUserData(button, static_cast<uintptr_t>(static_cast<uint32_t>(create->controlId)));
    plat::WindowProcedure base = plat::WindowSetProcedure(button, &SnipProc);
    if (base != &SnipProc)
        Area().fSnipButtonProc = base;
    *outWidth = create->width;
    *outHeight = create->height;
    return button;
}
