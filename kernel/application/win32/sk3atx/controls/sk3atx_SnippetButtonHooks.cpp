// Host layer: what the wrappers of the toolkit's display words do after the toolkit.
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"

#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace {

TControlsArea& Area() { return HostAreas().fControls; }
// The glue's table for the run, none outside a run.
const TPlateHookHost* Host() { return Area().fPlateHost; }
constexpr int32_t kVerticalBar = 0x100;

bool SnippetMode(const void* component)
{
    return Host() && Host()->snippetMode && Host()->snippetMode(Host()->user, component);
}

void Indicator(THostWindow window, int32_t which, bool on)
{
    if (Host() && Host()->setIndicator)
        Host()->setIndicator(Host()->user, window, which, on ? 1 : 0);
}

void Recompute()
{
    if (Host() && Host()->recomputeIndicators)
        Host()->recomputeIndicators(Host()->user);
}

}  // namespace

void PlateHook_SetHost(const TPlateHookHost* host) { Area().fPlateHost = host; }

void PlateHook_AfterShowScrollBar(THostWindow rootHostWindow, int32_t bars, tova_bool show)
{
    if (show || !(bars & kVerticalBar))
        return;
    Indicator(rootHostWindow, 0, false);
    Indicator(rootHostWindow, 1, false);
    Recompute();
}

void PlateHook_AfterSetScrollBar(THostWindow rootHostWindow, int32_t bars, int32_t position, int32_t page,
                                 int32_t total)
{
    if (!(bars & kVerticalBar))
        return;
    Indicator(rootHostWindow, 0, position > 0);
    // 64-bit sum: a huge page must not wrap into "more below".
    Indicator(rootHostWindow, 1, static_cast<int64_t>(position) + page < total);
    Recompute();
}

THostWindow PlateHook_AfterCreateControl(const TSnipCreate* create)
{
    if (!create->component || !SnippetMode(create->component))
        return 0;
    int32_t width = 0, height = 0;
    const THostWindow button = SnipButton_Create(create, &width, &height);
    if (button && !SnipTable_Add(SnipButton_Table(), create->component, button)) {
        // A button the table cannot hold would never be shown, moved or
        // disposed: it goes at once rather than staying for the library's life.
        (void)plat::WindowDestroy(button);
        return 0;
    }
    return button;
}

int32_t PlateHook_FileMimeType(const char* path, const char** outType)
{
    const char* type = NativeControl_MimeTypeOfPath(path);
    if (!type)
        return -1;
    *outType = type;
    return 1;
}

int32_t PlateHook_AfterGetControlValue(const void* component, int32_t property, int32_t* value, int32_t* index,
                                       int32_t* secondIndex, int32_t toolkitResult)
{
    if (!SnipTable_Find(SnipButton_Table(), component))
        return toolkitResult;
    return SnipButton_SizeProperty(property, value, index, secondIndex) ? 1 : toolkitResult;
}

tova_bool PlateHook_ShowControl(const void* component, tova_bool show)
{
    InlineEdit_Show(component, show);
    const TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), component);
    if (!entry || !SnippetMode(component))
        return 1;
    const THostWindow button = entry->button;
    const bool visible = plat::WindowIsVisible(button);
    if (show && !visible) {
        (void)plat::WindowShow(button, true);
    } else if (!show && visible) {
        (void)plat::WindowShow(button, false);
        if (const THostWindow parent = plat::WindowParent(button))
            plat::ui::Invalidate(parent);
    }
    return 0;
}

int32_t PlateHook_MoveControl(const void* component, int32_t type, int32_t x, int32_t y)
{
    const TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), component);
    if (!entry)
        return y;
    int32_t buttonY = y;
    if (type == static_cast<int32_t>(NativeControlType::Submit) && SnippetMode(component))
        --buttonY;
    const plat::Rect r = plat::WindowGetRect(entry->button);
    (void)plat::WindowSetRect(entry->button, {x, buttonY, x + r.width(), buttonY + r.height()});
    return y - 2;
}

void PlateHook_AfterDisposeControl(const void* component)
{
    InlineEdit_Dispose(component);
    TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), component);
    if (!entry)
        return;
    const THostWindow button = entry->button;
    (void)SnipTable_Remove(SnipButton_Table(), component);
    if (plat::WindowExists(button)) {
        const THostWindow parent = plat::WindowParent(button);
        (void)plat::WindowDestroy(button);
        if (parent)
            plat::ui::Invalidate(parent);
    }
}

void PlateHook_AfterFocusControl(const void* component)
{
    if (SnipTable_Find(SnipButton_Table(), component) && Host() && Host()->focusBrowser)
        Host()->focusBrowser(Host()->user);
}

void PlateHook_Reset()
{
    InlineEdit_Clear();
    SnipTable_Clear(SnipButton_Table());
}

int32_t PlateFile_Browse(const TFileInputHost* host)
{
    if (host)
        (void)FileInput_Choose(host, 1);
    return 0;
}
