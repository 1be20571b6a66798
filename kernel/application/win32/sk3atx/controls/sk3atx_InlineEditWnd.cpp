// Host layer: the inline editor laid over a toolkit text component while it is edited.
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"
#include "tova/libtova/tank/tova_memory.h"

namespace ui = plat::ui;

namespace {

constexpr char kHolderClass[] = "InlineEditHolder";

TControlsArea& Area() { return HostAreas().fControls; }
// The glue's table for the run, none outside a run.
const TInlineHost* Host() { return Area().fInlineHost; }

char* TankBlock(int32_t size)
{
    tova_memory_push_from(TOVA_MEMFROM_TIDE_WND);
    auto* block = static_cast<char*>(tova_std_memory_alloc(size));
    tova_memory_pop_from();
    return block;
}

// A field's value shown in its editor, a text area's line ends as CR LF;
// false when the tank refuses the text area's copy.
bool ShowValue(THostWindow editor, const char* value, int32_t length, bool textArea)
{
    if (!textArea) {
        (void)ui::ControlSetText(editor, value ? std::string_view(value, static_cast<size_t>(length)) : "");
        return true;
    }
    const int32_t need = InlineEdit_TextAreaText(value, length, nullptr, 0);
    char* text = TankBlock(need + 1);
    if (!text)
        return false;
    InlineEdit_TextAreaText(value, length, text, need + 1);
    (void)ui::ControlSetText(editor, std::string_view(text, static_cast<size_t>(need)));
    tova_std_memory_free(text);
    return true;
}

// The editor's length in wide characters as what is typed next finds it:
// the selection gives way to the typing, so it does not count.
int32_t TextWide(THostWindow editor)
{
    std::string text = plat::WindowGetText(editor);
    const auto sel = static_cast<uint32_t>(plat::MessageSend(editor, ui::msg::EmGetSel, 0, 0));
    const size_t from = std::min<size_t>(sel & 0xFFFF, text.size()), to = std::min<size_t>(sel >> 16, text.size());
    if (from < to)
        text.erase(from, to - from);
    return InlineEdit_WideLength(text.data(), static_cast<int32_t>(text.size()));
}

intptr_t EditorProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    const TInlineHost* h = Host();
    const auto key = static_cast<uint32_t>(wp);
    switch (m) {
    case plat::msg::KeyDown:
        if (key == ui::vk::Escape) {
            // The toolkit ends the edit when the core's focus leaves and comes back.
            if (h && h->retargetFocus)
                h->retargetFocus(h->user);
            return 0;
        }
        if (!InlineEdit_TakesKey(key, TextWide(w), Area().fInline.maxLength))
            return 0;
        break;
    case plat::msg::Char:
        if (!InlineEdit_TakesChar(key, TextWide(w), Area().fInline.maxLength))
            return 0;
        break;
    case plat::msg::KeyUp:
        if (h && h->feedbackKey)
            h->feedbackKey(h->user, static_cast<int32_t>(key), 0);
        if (key == ui::vk::Tab)
            return 0;
        break;
    case plat::msg::SetFocus:
        if (h && h->styleState)
            h->styleState(h->user, (Area().fInline.inputMode >= 1 && Area().fInline.inputMode <= 4) ? Area().fInline.inputMode - 1 : -1);
        if (h && h->focusedControl)
            h->focusedControl(h->user, w);
        break;
    case plat::msg::KillFocus: {
        const auto next = static_cast<THostWindow>(wp);
        if (h && h->feedbackKey)
            h->feedbackKey(h->user, -1, 0);
        if (h && h->styleState && next != w)
            h->styleState(h->user, -1);
        if (h && h->focusedControl && next)
            h->focusedControl(h->user, 0);
        break;
    }
    default:
        break;
    }
    plat::WindowProcedure base = Area().fInline.editor == w ? Area().fInline.classProc : nullptr;
    return base ? base(w, m, wp, lp) : plat::WindowDefaultProcedure(w, m, wp, lp);
}

plat::Rect ToRect(const THostRect& r) { return {r.fLeft, r.fTop, r.fRight, r.fBottom}; }

void DestroyWindows()
{
    const THostWindow container = Area().fInline.container;
    plat::text::Font* magnified = Area().fInline.magnified;
    Area().fInline = TInlineState{};
    if (container && plat::WindowExists(container))
        (void)plat::WindowDestroy(container);
    // After the editor: it draws with the font until it goes.
    plat::text::FontDelete(magnified);
}

THostRect Intersect(const THostRect& a, const THostRect& b)
{
    THostRect r{a.fLeft > b.fLeft ? a.fLeft : b.fLeft, a.fTop > b.fTop ? a.fTop : b.fTop,
                a.fRight < b.fRight ? a.fRight : b.fRight, a.fBottom < b.fBottom ? a.fBottom : b.fBottom};
    if (r.fRight < r.fLeft)
        r.fRight = r.fLeft;
    if (r.fBottom < r.fTop)
        r.fBottom = r.fTop;
    return r;
}

}  // namespace

void InlineEdit_SetHost(const TInlineHost* host) { Area().fInlineHost = host; }

void InlineEdit_Clear() { Area().fInline = TInlineState{}; }

plat::text::Font* InlineEdit_MapFont(const plat::text::Font* font, int32_t magnification)
{
    if (!font || magnification <= 0 || magnification == 256)
        return nullptr;
    plat::text::FontRequest request = font->request();
    // The request's sign tells cell from em height; the scale keeps it.
    const int64_t base = request.height != 0 ? request.height : font->metrics().height;
    int64_t scaled = base * magnification / 256;
    if (scaled == 0)
        scaled = base < 0 ? -1 : 1;
    request.height = static_cast<int32_t>(scaled);
    return plat::text::FontNew(request);
}

const plat::text::Font* InlineEdit_Font() { return Area().fInline.editor ? Area().fInline.font : nullptr; }

const void* InlineEdit_Component() { return Area().fInline.component; }
THostWindow InlineEdit_Container() { return Area().fInline.container; }
THostWindow InlineEdit_Editor() { return Area().fInline.editor; }
int32_t InlineEdit_InputMode() { return Area().fInline.inputMode; }
const char* InlineEdit_Format() { return Area().fInline.format; }

int32_t InlineEdit_Begin(const TInlineComponent* info, TInlineOut* out)
{
    THostRect rect = info->rect;
    const int32_t least = InlineEdit_MinHeight(info->fontAscent, info->fontDescent);
    if (rect.fBottom - rect.fTop < least)
        rect.fBottom = rect.fTop + least;
    const int32_t width = rect.fRight - rect.fLeft, height = rect.fBottom - rect.fTop;
    if (Area().fInline.editor) {
        // Where the editor stood shows the page again: the parent repaints it.
        const plat::Rect before = plat::WindowGetRect(Area().fInline.container);
        (void)plat::WindowSetRect(Area().fInline.container, ToRect(rect));
        (void)plat::WindowInvalidateRect(plat::WindowParent(Area().fInline.container), before);
        (void)plat::WindowSetRect(Area().fInline.editor, {0, 0, width, height});
        return 0;
    }
    static const bool registered = ui::RegisterControlClasses() &&
                                   (plat::WindowClassAdd(kHolderClass, plat::WindowDefaultProcedure), true);
    if (!registered)
        return 0;
    uint32_t exStyle = 0;
    const uint32_t style = InlineEdit_Style(info->type, info->flags, info->disabled, info->readOnly, &exStyle);
    plat::CreateInfo holder;
    holder.className = kHolderClass;
    holder.parent = info->hostWindow;
    holder.rect = ToRect(rect);
    holder.visible = false;
    const THostWindow container = plat::WindowCreate(holder);
    if (!container)
        return 0;
    ui::ControlParams p;
    p.className = ui::kEditClass;
    p.style = style | ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren | ui::ws::Border;
    p.exStyle = exStyle;
    p.parent = container;
    p.rect = {0, 0, width, height};
    const THostWindow editor = ui::ControlCreate(p);
    if (!editor) {
        (void)plat::WindowDestroy(container);
        return 0;
    }
    plat::text::Font* magnified = InlineEdit_MapFont(info->font, info->magnification);
    const plat::text::Font* font = magnified ? magnified : info->font;
    if (font)
        plat::MessageSend(editor, ui::msg::SetFont, reinterpret_cast<uintptr_t>(font), 0);
    // The field keeps its limit in bytes (the end of the edit cuts there), so
    // the edit stops there too, at a whole character, whichever way text
    // comes in: typed, pasted or from the keypad. Counting characters alone
    // let double-byte text past it, to be cut away unseen when the edit ended.
    const int32_t maxLength = InlineEdit_MaxLength(info->maxLength);
    plat::MessageSend(editor, ui::msg::EmSetLimitText, static_cast<uintptr_t>(maxLength), 0);
    if (!ShowValue(editor, info->value, info->valueLength, info->type == 10)) {
        (void)plat::WindowDestroy(container);
        plat::text::FontDelete(magnified);
        return 0;
    }
    Area().fInline.container = container;
    Area().fInline.editor = editor;
    Area().fInline.component = info->component;
    Area().fInline.maxLength = maxLength;
    Area().fInline.inputMode = info->type == 1 ? 4 : info->inputMode;
    Area().fInline.textArea = info->type == 10;
    if (info->format && std::strlen(info->format) < sizeof(Area().fInline.format))
        std::strcpy(Area().fInline.format, info->format);
    Area().fInline.classProc = plat::WindowSetProcedure(editor, &EditorProc);
    Area().fInline.magnified = magnified;
    Area().fInline.font = font;
    if (!plat::WindowIsVisible(container)) {
        (void)plat::WindowShow(container, true);
        (void)plat::WindowShow(editor, true);
    }
    out->handled = 1;
    out->window = editor;
    (void)ui::FocusSet(editor);
    return 1;
}

tova_bool InlineEdit_SetValue(const void* component, const char* value, int32_t length)
{
    if (!Area().fInline.editor || component != Area().fInline.component)
        return tova_false;
    return ShowValue(Area().fInline.editor, value, length, Area().fInline.textArea) ? tova_true : tova_false;
}

char* InlineEdit_ValueCopy(const void* component, int32_t* outLength)
{
    *outLength = 0;
    if (!Area().fInline.editor || component != Area().fInline.component)
        return nullptr;
    const std::string text = plat::WindowGetText(Area().fInline.editor);
    const int32_t length = static_cast<int32_t>(text.size());
    char* value = TankBlock(length + 1);
    if (!value)
        return nullptr;
    *outLength = InlineEdit_ValueText(text.data(), length, value, length + 1);
    return value;
}

int32_t InlineEdit_End(const void* component, TInlineOut* out)
{
    (void)component;  // the running edit ends whoever asks: there is only one
    if (!Area().fInline.editor)
        return 0;
    const TInlineHost* h = Host();
    // The borrowed font may be gone already when the page goes first: the
    // editor losing the focus must not draw with it.
    plat::MessageSend(Area().fInline.editor, ui::msg::SetFont, 0, 0);
    if (h && h->focusBrowser)
        h->focusBrowser(h->user);
    const std::string text = plat::WindowGetText(Area().fInline.editor);
    // The value is cut, not the editor's text: a text area's CR LF is one
    // byte in the value, and cutting before the turn took a text area's last
    // characters away though the value fitted.
    const int32_t size = static_cast<int32_t>(text.size());
    char* value = TankBlock(size + 1);
    if (value) {
        const int32_t length = InlineEdit_ValueText(text.data(), size, value, size + 1);
        const int32_t cut = InlineEdit_CutLength(value, length, Area().fInline.maxLength);
        value[cut] = 0;
        if (h && h->setValue)
            h->setValue(h->user, Area().fInline.component, value, cut);
        tova_std_memory_free(value);
    }
    DestroyWindows();
    if (out) {
        out->handled = 0;
        out->window = 0;
    }
    return 1;
}

void InlineEdit_Reposition(const void* component, const THostRect* rect, const THostRect* visible,
                           const THostRect* view)
{
    if (!Area().fInline.editor || component != Area().fInline.component)
        return;
    const THostRect inset{visible->fLeft + 2, visible->fTop + 2, visible->fRight - 2, visible->fBottom - 2};
    const THostRect area = Intersect(inset, *view);
    const int32_t width = rect->fRight - rect->fLeft, height = rect->fBottom - rect->fTop;
    const bool inside = rect->fLeft >= area.fLeft && rect->fTop >= area.fTop && rect->fRight <= area.fRight &&
                        rect->fBottom <= area.fBottom;
    if (inside) {
        (void)plat::WindowSetRect(Area().fInline.container, ToRect(*rect));
        (void)plat::WindowSetRect(Area().fInline.editor, {0, 0, width, height});
        return;
    }
    const THostRect shown = Intersect(*rect, area);
    (void)plat::WindowSetRect(Area().fInline.container, ToRect(shown));
    const int32_t dx = rect->fLeft - shown.fLeft, dy = rect->fTop - shown.fTop;
    (void)plat::WindowSetRect(Area().fInline.editor, {dx, dy, dx + width, dy + height});
}

void InlineEdit_Show(const void* component, tova_bool show)
{
    if (Area().fInline.container && component == Area().fInline.component)
        (void)plat::WindowShow(Area().fInline.container, show != 0);
}

void InlineEdit_Dispose(const void* component)
{
    if (Area().fInline.editor && component == Area().fInline.component)
        DestroyWindows();
}
