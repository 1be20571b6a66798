// Host layer: the native form-control windows over the platform's drawn controls.
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/ui.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"

namespace ui = plat::ui;

namespace {

TControlsArea& Area() { return HostAreas().fControls; }
// The glue's table for the run, none outside a run.
const TNativeControlHost* Host() { return Area().fNativeHost; }
THostOwnClass gFileClass{"NativeFileWnd", {}, false};

uint32_t NextId() { return Area().fNativeNextId++ & 0xFFFF; }

// A tank block of `length` bytes and a zero; nil when the tank refuses.
char* TankBlock(size_t length)
{
    if (length > 0x7FFFFFF0u)
        return nullptr;
    tova_memory_push_from(TOVA_MEMFROM_TIDE_WND);
    auto* block = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(length + 1)));
    tova_memory_pop_from();
    if (block)
        block[length] = 0;
    return block;
}

// A tank copy of `length` bytes with a zero after them; nil when the tank refuses.
char* TankCopy(const char* text, size_t length)
{
    char* copy = TankBlock(length);
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// The text as the core gets it: CR LF as LF, in a new tank block.
char* TankValueText(const std::string& text, int32_t* outLength)
{
    char* out = TankCopy(text.data(), text.size());
    if (!out)
        return nullptr;
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out[used++] = text[i];
    }
    out[used] = 0;
    *outLength = static_cast<int32_t>(used);
    return out;
}


std::string ItemText(const TNativeControl* c, int32_t index);
void DrawListItem(TNativeControl* c, const ui::DrawItemInfo* info);
void DrawComboItem(TNativeControl* c, const ui::DrawItemInfo* info);
void MeasureComboItem(TNativeControl* c, ui::MeasureItemInfo* info);
void MeasureListItem(TNativeControl* c, ui::MeasureItemInfo* info) { info->height = c->itemHeight; }

// The reflected owner-draw messages of a list or combo box, drawn and
// measured from the control's record: false for any other message.
bool ReflectedOwnerDraw(TNativeControl* c, uint32_t m, intptr_t lp,
                        void (*draw)(TNativeControl*, const ui::DrawItemInfo*),
                        void (*measure)(TNativeControl*, ui::MeasureItemInfo*))
{
    if (!c)
        return false;
    if (m == ui::msg::Reflect + ui::msg::DrawItem) {
        draw(c, reinterpret_cast<const ui::DrawItemInfo*>(lp));
        return true;
    }
    if (m == ui::msg::Reflect + ui::msg::MeasureItem) {
        measure(c, reinterpret_cast<ui::MeasureItemInfo*>(lp));
        return true;
    }
    return false;
}

TNativeControl* Record(THostWindow window)
{
    if (!window)
        return nullptr;
    for (TNativeControl* c = Area().fNativeList; c; c = c->next)
        if (c->window == window || c->edit == window || c->button == window)
            return c;
    return nullptr;
}

void Unlink(TNativeControl* control)
{
    for (TNativeControl** at = &Area().fNativeList; *at; at = &(*at)->next)
        if (*at == control) {
            *at = control->next;
            return;
        }
}

plat::Rect Placement(THostWindow window) { return plat::WindowGetRect(window); }

intptr_t Base(TNativeControl* c, THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    return c && c->classProc ? c->classProc(w, m, wp, lp) : plat::WindowDefaultProcedure(w, m, wp, lp);
}

void FocusMainWindow()
{
    if (Host() && Host()->mainWindow)
        (void)ui::FocusSet(Host()->mainWindow(Host()->user));
}

void PaneScroll(TNativeControl* c, int32_t lineTop)
{
    if (!Host() || !Host()->scrollPane || !c->pane)
        return;
    const int32_t amount = Native_ScrollAmount(lineTop, c->fontHeight, plat::WindowClientRect(c->pane).height());
    if (amount)
        Host()->scrollPane(Host()->user, c->pane, amount);
}

void TextScrollCaretIntoView(TNativeControl* c)
{
    const auto sel = static_cast<uint32_t>(plat::MessageSend(c->window, ui::msg::EmGetSel, 0, 0));
    const auto pos = static_cast<uint32_t>(plat::MessageSend(c->window, ui::msg::EmPosFromChar, sel >> 16, 0));
    const int32_t y = static_cast<int16_t>(pos >> 16);
    PaneScroll(c, Placement(c->window).top + y);
}

void ListScrollCaretIntoView(TNativeControl* c)
{
    const auto height = static_cast<int32_t>(plat::MessageSend(c->window, ui::msg::LbGetItemHeight, 0, 0));
    const auto anchor = static_cast<int32_t>(plat::MessageSend(c->window, ui::msg::LbGetAnchorIndex, 0, 0));
    const auto top = static_cast<int32_t>(plat::MessageSend(c->window, ui::msg::LbGetTopIndex, 0, 0));
    PaneScroll(c, Placement(c->window).top + height * (anchor - top));
}

void PageInput(TNativeControl* c, int32_t event)
{
    if (Host() && Host()->pageInput)
        Host()->pageInput(Host()->user, c->pane, c->controlId, event);
}

intptr_t TextProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    const TNativeControlHost* h = Host();
    switch (m) {
    case plat::msg::KeyDown:
        if (h && h->feedbackKey)
            h->feedbackKey(h->user, static_cast<int32_t>(wp), 1);
        if (wp == ui::vk::Return && c && c->controlId) {
            PageInput(c, 0);
            return 0;
        }
        if (c && (wp == ui::vk::Up || wp == ui::vk::Down)) {
            const intptr_t r = Base(c, w, m, wp, lp);
            TextScrollCaretIntoView(c);
            return r;
        }
        break;
    case plat::msg::KeyUp:
        if (h && h->feedbackKey)
            h->feedbackKey(h->user, static_cast<int32_t>(wp), 0);
        if (wp == ui::vk::Escape)
            FocusMainWindow();
        break;
    case plat::msg::SetFocus:
        if (h && h->styleState && c)
            h->styleState(h->user, (c->inputMode >= 1 && c->inputMode <= 4) ? c->inputMode - 1 : -1);
        if (h && h->focusedControl)
            h->focusedControl(h->user, w);
        break;
    case plat::msg::KillFocus: {
        if (h && h->feedbackKey)
            h->feedbackKey(h->user, -1, 0);
        const auto next = static_cast<THostWindow>(wp);
        const TNativeControl* other = next ? Record(next) : nullptr;
        const bool nextIsText = other && other->kind == NativeWndKind::Edit && other->window == next;
        if (h && h->styleState && !nextIsText)
            h->styleState(h->user, -1);
        if (h && h->focusedControl && next)
            h->focusedControl(h->user, 0);
        break;
    }
    case plat::msg::Command + ui::msg::Reflect:
        if ((wp >> 16) == ui::en::Change)
            return 0;
        break;
    default:
        break;
    }
    return Base(c, w, m, wp, lp);
}

intptr_t ListProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    if (ReflectedOwnerDraw(c, m, lp, DrawListItem, MeasureListItem))
        return 1;
    if (m == plat::msg::KeyDown && c) {
        if (wp == ui::vk::Return) {
            const auto caret = static_cast<int32_t>(plat::MessageSend(w, ui::msg::LbGetCaretIndex, 0, 0));
            if (ui::WindowStyle(w) & ui::lbs::MultipleSel) {
                const bool on = plat::MessageSend(w, ui::msg::LbGetSel, static_cast<uintptr_t>(caret), 0) > 0;
                plat::MessageSend(w, ui::msg::LbSetSel, on ? 0 : 1, caret);
            } else {
                plat::MessageSend(w, ui::msg::LbSetCurSel, static_cast<uintptr_t>(caret), 0);
            }
            return 0;
        }
        if (wp == ui::vk::Escape) {
            FocusMainWindow();
            return 0;
        }
        if (wp == ui::vk::Space)
            return 0;
        if (wp == ui::vk::Up || wp == ui::vk::Down) {
            const intptr_t r = Base(c, w, m, wp, lp);
            ListScrollCaretIntoView(c);
            return r;
        }
    }
    if (m == plat::msg::Command + ui::msg::Reflect && (wp >> 16) == ui::lbn::SetFocus)
        return 0;
    return Base(c, w, m, wp, lp);
}

intptr_t ComboProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    if (ReflectedOwnerDraw(c, m, lp, DrawComboItem, MeasureComboItem))
        return 1;
    if ((m == plat::msg::KeyDown && wp == ui::vk::Tab) || (m == plat::msg::KeyUp && wp == ui::vk::Escape)) {
        FocusMainWindow();
        return 0;
    }
    return Base(c, w, m, wp, lp);
}

intptr_t FileProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    if (m == plat::msg::Command && c && c->controlId) {
        const auto from = static_cast<THostWindow>(lp);
        const auto code = static_cast<uint16_t>(wp >> 16);
        if ((from == c->button && code == ui::bn::Clicked) || (from == c->edit && code == ui::en::SetFocus)) {
            PageInput(c, 0);
            PageInput(c, 1);
        }
    }
    return plat::WindowDefaultProcedure(w, m, wp, lp);
}

intptr_t FileButtonProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    if (m == plat::msg::LButtonDown && c) {
        // The press point in the pane: the button's place in the container, the container's in the pane.
        const plat::Rect button = Placement(w), container = Placement(c->window);
        const int32_t x = static_cast<int16_t>(lp & 0xFFFF) + button.left + container.left;
        const int32_t y = static_cast<int16_t>((lp >> 16) & 0xFFFF) + button.top + container.top;
        if (Host() && Host()->focusAt)
            Host()->focusAt(Host()->user, c->pane, x, y);
        const intptr_t r = Base(c, w, m, wp, lp);
        (void)ui::CaptureSet(w);
        return r;
    }
    if (m == plat::msg::LButtonUp && c) {
        const intptr_t r = Base(c, w, m, wp, lp);
        PageInput(c, 2);
        PageInput(c, 3);
        if (ui::CaptureGet() == w)
            ui::CaptureRelease();
        return r;
    }
    return Base(c, w, m, wp, lp);
}


// ---- CJpnButton's label -------------------------------------------------------------

THostOwnClass gLabelClass{"NativeButtonLabel", {}, false};

intptr_t ButtonProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    TNativeControl* c = Record(w);
    if (m == plat::msg::Destroy && c && c->label) {
        const THostWindow label = c->label;
        c->label = 0;
        if (plat::WindowExists(label))
            (void)plat::WindowDestroy(label);
    }
    const intptr_t r = Base(c, w, m, wp, lp);
    if (!c || !c->label)
        return r;
    NativeLabel_FollowButton(w, c->label, m);
    return r;
}

// ---- owner-drawn items ----------------------------------------------------------------

// Options are stored with "&&" for each "&" of the page's text: drawn, it shows once.
std::string ShownItemText(const TNativeControl* c, int32_t index) { return ui::WithoutMnemonics(ItemText(c, index)); }

void DrawListItem(TNativeControl* c, const ui::DrawItemInfo* info)
{
    NativeList_DrawItem(c->ownFont, info->item >= 0 ? ShownItemText(c, info->item) : std::string(), info);
}

void DrawComboItem(TNativeControl* c, const ui::DrawItemInfo* info)
{
    NativeCombo_DrawItem(c->window, c->ownFont, info->item >= 0 ? ShownItemText(c, info->item) : std::string(), info);
}

void MeasureComboItem(TNativeControl* c, ui::MeasureItemInfo* info)
{
    NativeCombo_MeasureItem(c->window, c->itemHeight, info->item >= 0 ? ShownItemText(c, info->item) : std::string(),
                            info);
}

bool RegisterClasses()
{
    static const bool registered = ui::RegisterControlClasses();
    return registered && HostWnd_RegisterOwnClass(gFileClass, FileProc) &&
           HostWnd_RegisterOwnClass(gLabelClass, NativeLabel_Procedure);
}

THostWindow Make(std::string_view className, std::string_view text, uint32_t style, uint32_t exStyle,
                 THostWindow parent, const plat::Rect& rect, uint32_t id)
{
    return NativeControl_Make(className, text, style, exStyle, parent, rect, id);
}

void SetFont(THostWindow w, const plat::text::Font* font)
{
    if (w && font)
        plat::MessageSend(w, ui::msg::SetFont, reinterpret_cast<uintptr_t>(font), 0);
}

// A single-line edit's text cut to its limit, a text area's with CR LF line ends.
void SetEditText(THostWindow edit, const char* text, int32_t length, bool multiline, int32_t limit)
{
    std::string shown;
    for (int32_t i = 0; text && i < length; ++i) {
        if (multiline && text[i] == '\n')
            shown += '\r';
        shown += text[i];
    }
    if (limit >= 0 && shown.size() > static_cast<size_t>(limit))
        shown.resize(ui::CharFit(shown, static_cast<size_t>(limit)));
    (void)ui::ControlSetText(edit, shown);
}

void SetSize(THostWindow w, int32_t width, int32_t height)
{
    const plat::Rect r = Placement(w);
    (void)plat::WindowSetRect(w, {r.left, r.top, r.left + width, r.top + height});
}

void Free(TNativeControl* c)
{
    if (c->format)
        tova_std_memory_free(c->format);
    tova_std_memory_free(c);
}

// The label window over a button's face; false when it cannot be made.
bool MakeLabel(TNativeControl* c, const char* caption)
{
    c->label = NativeLabel_Make(HostWnd_OwnClassName(gLabelClass), c->window, caption);
    return c->label != 0;
}

// A list's or drop-down's own Gothic font at the core font's height.
void OwnFont(TNativeControl* c, int32_t h)
{
    c->itemHeight = NativeList_ItemHeight(h);
    c->ownFont = ui::GothicFont(3 - c->itemHeight);
}

THostWindow MakeWindow(TNativeControl* c, const NativeControlRecord* r, const TNativeCreate* k)
{
    const int32_t h = k->fontHeight;
    const uint32_t base = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren |
                          (r->disabled ? ui::ws::Disabled : 0);
    NativeRect nr{};
    const bool hasRect = NativeControl_CreateRect(r, h, k->paneClientHeight, &nr);
    const plat::Rect rect{nr.left, nr.top, nr.right, nr.bottom};
    const int32_t length = r->value ? r->valueLength : 0;
    switch (static_cast<NativeControlType>(r->type)) {
    case NativeControlType::Text:
    case NativeControlType::Password:
    case NativeControlType::TextArea: {
        const bool area = r->type == static_cast<int32_t>(NativeControlType::TextArea);
        uint32_t style = base | ui::ws::Border | (r->readOnly ? ui::es::ReadOnly : 0);
        style |= area ? (ui::es::Multiline | ui::ws::VScroll) : ui::es::AutoHScroll;
        if (r->type == static_cast<int32_t>(NativeControlType::Password))
            style |= ui::es::Password;
        c->kind = NativeWndKind::Edit;
        c->window = Make(ui::kEditClass, "", style, ui::wsex::ClientEdge, k->pane, rect, 0);
        if (!c->window)
            return 0;
        SetFont(c->window, k->font);
        c->maxLength = NativeControl_CreateLimit(r->maxLength);
        if (c->maxLength >= 0)
            plat::MessageSend(c->window, ui::msg::EmSetLimitText, static_cast<uintptr_t>(c->maxLength), 0);
        SetEditText(c->window, r->value, length, area, area ? -1 : c->maxLength);
        const char* format = nullptr;
        NativeControl_InputMode(r, &c->inputMode, &format);
        if (format && !(c->format = TankCopy(format, std::strlen(format))))
            return 0;
        return c->window;
    }
    case NativeControlType::CheckBox:
    case NativeControlType::Radio: {
        const bool box = r->type == static_cast<int32_t>(NativeControlType::CheckBox);
        c->kind = NativeWndKind::Button;
        c->window = Make(ui::kButtonClass, "", base | (box ? ui::bs::AutoCheckBox : ui::bs::RadioButton), 0, k->pane,
                         rect, NextId());
        if (!c->window || !MakeLabel(c, ""))
            return 0;
        if (!box)
            (void)ui::ButtonSetOval(c->window, true);
        if (r->check)
            plat::MessageSend(c->window, ui::msg::BmSetCheck, 1, 0);
        return c->window;
    }
    case NativeControlType::Submit:
    case NativeControlType::Reset:
    case NativeControlType::Push: {
        const int32_t need = NativeButton_Caption(r->value, length, nullptr, 0);
        char* caption = TankBlock(static_cast<size_t>(need));
        if (!caption)
            return 0;
        NativeButton_Caption(r->value, length, caption, need + 1);
        c->kind = NativeWndKind::Button;
        c->window = Make(ui::kButtonClass, caption, base | ui::bs::PushButton, 0, k->pane, rect, NextId());
        const bool labelled = c->window && MakeLabel(c, caption);
        tova_std_memory_free(caption);
        if (!labelled)
            return 0;
        SetFont(c->window, k->font);
        NativeLabel_SetFontHeight(c->label, h);
        return c->window;
    }
    case NativeControlType::File: {
        c->kind = NativeWndKind::File;
        c->window = Make(HostWnd_OwnClassName(gFileClass), "", base, 0, k->pane, rect, 0);
        if (!c->window)
            return 0;
        NativeFileParts parts{};
        NativeFileControl_Parts(r, h, rect.width(), UIText_Get(148, Host() ? Host()->language : 0), &parts);
        const auto place = [](const NativeRect& n) { return plat::Rect{n.left, n.top, n.right, n.bottom}; };
        c->button = Make(ui::kButtonClass, parts.caption, ui::ws::Child | ui::ws::Visible | ui::bs::PushButton, 0,
                         c->window, place(parts.button), NextId());
        c->edit = Make(ui::kEditClass, "",
                       ui::ws::Child | ui::ws::Visible | ui::ws::Border | ui::es::AutoHScroll |
                           (r->readOnly ? ui::es::ReadOnly : 0),
                       ui::wsex::WindowEdge | ui::wsex::ClientEdge, c->window, place(parts.edit), 0);
        if (!c->button || !c->edit)
            return 0;
        SetFont(c->button, k->font);
        SetFont(c->edit, k->font);
        c->maxLength = 0x7FFF;
        return c->window;
    }
    case NativeControlType::Select: {
        const uint32_t style = base | ui::ws::VScroll | ui::ws::Border;
        if (!hasRect) {
            c->kind = NativeWndKind::Combo;
            c->window = Make(ui::kComboBoxClass, "",
                             style | ui::cbs::DropDownList | ui::cbs::OwnerDrawVariable | ui::cbs::HasStrings |
                                 ui::cbs::NoIntegralHeight | ui::cbs::DisableNoScroll,
                             0, k->pane, {0, 0, k->paneClientWidth, k->paneClientHeight}, NextId());
            if (!c->window)
                return 0;
            SetFont(c->window, k->font);
            OwnFont(c, h);
            c->itemHeight = h;
            plat::MessageSend(c->window, ui::msg::CbSetItemHeight, static_cast<uintptr_t>(-1), h);
            plat::MessageSend(c->window, ui::msg::CbInitStorage, 10, 2048);
            plat::MessageSend(c->window, ui::msg::CbSetDroppedWidth, static_cast<uintptr_t>(k->paneClientWidth), 0);
            return c->window;
        }
        c->kind = NativeWndKind::List;
        c->window = Make(ui::kListBoxClass, "",
                         style | ui::lbs::OwnerDrawFixed | ui::lbs::HasStrings | ui::lbs::Notify |
                             ui::lbs::NoIntegralHeight | (r->multiple ? ui::lbs::MultipleSel : 0),
                         ui::wsex::ClientEdge, k->pane, rect, NextId());
        if (!c->window)
            return 0;
        SetFont(c->window, k->font);
        OwnFont(c, h);
        plat::MessageSend(c->window, ui::msg::LbSetItemHeight, 0, c->itemHeight);
        return c->window;
    }
    }
    return 0;
}

bool IsMultiple(const TNativeControl* c) { return (ui::WindowStyle(c->window) & ui::lbs::MultipleSel) != 0; }

std::string ItemText(const TNativeControl* c, int32_t index)
{
    return NativeList_ItemText(c->window, c->kind == NativeWndKind::Combo, index);
}

int32_t ItemCount(const TNativeControl* c) { return NativeList_ItemCount(c->window, c->kind == NativeWndKind::Combo); }

std::string Doubled(const char* text, int32_t length)
{
    std::string out;
    for (int32_t i = 0; text && i < length; ++i) {
        out += text[i];
        if (text[i] == '&')
            out += '&';
    }
    return out;
}

// The read-test of a chosen path: a file that cannot be read now will not be
// uploaded, and the glue is told so.
void UploadTest(const std::string& path)
{
    if (path.empty())
        return;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file != plat::kNoFile) {
        (void)plat::FileClose(file);
        return;
    }
    if (Host() && Host()->setUploadError)
        Host()->setUploadError(Host()->user);
}

// The chosen file's bytes for the upload, in a new tank block; nil (and the
// glue told) when the file cannot be read whole now or is over the upload limit.
char* ChosenFileBytes(const std::string& path, int32_t* outLength)
{
    *outLength = 0;
    const int64_t length = path.empty() ? -1 : plat::FileLength(path);
    char* bytes = nullptr;
    if (length >= 0 && length <= kFileInput_MaxUpload) {
        const plat::FileHandle file =
            plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
        if (file != plat::kNoFile) {
            bytes = TankBlock(static_cast<size_t>(length));
            // A file that changed length since it was measured is not sent in part.
            if (bytes && plat::FileRead(file, bytes, static_cast<size_t>(length)) != length) {
                tova_std_memory_free(bytes);
                bytes = nullptr;
            }
            (void)plat::FileClose(file);
        }
    }
    if (!bytes) {
        if (Host() && Host()->setUploadError)
            Host()->setUploadError(Host()->user);
        return nullptr;
    }
    *outLength = static_cast<int32_t>(length);
    return bytes;
}

}  // namespace

void NativeControl_SetHost(const TNativeControlHost* host) { Area().fNativeHost = host; }

void NativeControl_UnregisterClasses()
{
    HostWnd_UnregisterOwnClass(gFileClass);
    HostWnd_UnregisterOwnClass(gLabelClass);
}
const TNativeControlHost* NativeControl_Host() { return Host(); }

TNativeControl* NativeControl_FromWindow(THostWindow window)
{
    return Record(window);
}

TNativeControl* NativeControl_Create(const NativeControlRecord* record, const TNativeCreate* create)
{
    switch (static_cast<NativeControlType>(record->type)) {
    case NativeControlType::Text: case NativeControlType::Password: case NativeControlType::CheckBox:
    case NativeControlType::Radio: case NativeControlType::Submit: case NativeControlType::Reset:
    case NativeControlType::File: case NativeControlType::Push: case NativeControlType::TextArea:
    case NativeControlType::Select:
        break;
    default:
        return nullptr;
    }
    if (!RegisterClasses())
        return nullptr;
    tova_memory_push_from(TOVA_MEMFROM_TIDE_WND);
    auto* c = static_cast<TNativeControl*>(tova_std_memory_alloc(sizeof(TNativeControl)));
    tova_memory_pop_from();
    if (!c)
        return nullptr;
    *c = TNativeControl{};
    c->type = record->type;
    c->pane = create->pane;
    c->controlId = record->controlId;
    c->fontHeight = create->fontHeight;
    c->maxLength = -1;
    c->inputMode = -1;
    if (!MakeWindow(c, record, create)) {
        // Half-made windows go with the record: nothing the core never got may stay.
        if (c->window)
            (void)plat::WindowDestroy(c->window);
        Free(c);
        return nullptr;
    }
    (void)plat::WindowSetUserData(c->window, static_cast<uintptr_t>(static_cast<uint32_t>(c->controlId)));
    c->next = Area().fNativeList;
    Area().fNativeList = c;
    switch (c->kind) {
    case NativeWndKind::Edit:
        c->classProc = plat::WindowSetProcedure(c->window, &TextProc);
        break;
    case NativeWndKind::List:
        c->classProc = plat::WindowSetProcedure(c->window, &ListProc);
        break;
    case NativeWndKind::Combo:
        c->classProc = plat::WindowSetProcedure(c->window, &ComboProc);
        break;
    case NativeWndKind::File:
        c->classProc = plat::WindowSetProcedure(c->button, &FileButtonProc);
        break;
    case NativeWndKind::Button:
        c->classProc = plat::WindowSetProcedure(c->window, &ButtonProc);
        break;
    }
    return c;
}

int32_t NativeControl_SetValue(TNativeControl* c, const TNativeValue* v)
{
    if (!c)
        return 0;
    const THostWindow edit = c->kind == NativeWndKind::File ? c->edit : c->window;
    int32_t result = 1;
    switch (v->property) {
    case 0:
        if (c->kind == NativeWndKind::File) {
            // A page cannot choose a file for the user.
            if (v->text)
                (void)ui::ControlSetText(edit, "");
        } else if (c->kind == NativeWndKind::Edit) {
            const bool area = (ui::WindowStyle(edit) & ui::es::Multiline) != 0;
            SetEditText(edit, v->text, v->text ? v->textLength : 0, area, c->maxLength);
        }
        break;
    case 1:
        plat::MessageSend(c->window, ui::msg::BmSetCheck, v->number ? 1 : 0, 0);
        break;
    case 2:
        if (c->kind == NativeWndKind::Combo) {
            if (v->number)
                plat::MessageSend(c->window, ui::msg::CbSetCurSel, static_cast<uintptr_t>(v->index), 0);
        } else if (c->kind == NativeWndKind::List) {
            if (IsMultiple(c))
                plat::MessageSend(c->window, ui::msg::LbSetSel, v->number ? 1 : 0, v->index);
            else
                plat::MessageSend(c->window, ui::msg::LbSetCurSel, static_cast<uintptr_t>(v->number ? v->index : 0),
                                  0);
        }
        break;
    case 3: {
        if (c->kind != NativeWndKind::Combo && c->kind != NativeWndKind::List)
            break;
        const std::string text = Doubled(v->text, v->text ? v->textLength : 0);
        const auto at = static_cast<uintptr_t>(v->secondIndex);
        if (c->kind == NativeWndKind::Combo) {
            const auto current = plat::MessageSend(c->window, ui::msg::CbGetCurSel, 0, 0);
            plat::MessageSend(c->window, ui::msg::CbDeleteString, at, 0);
            plat::MessageSend(c->window, ui::msg::CbInsertString, at, reinterpret_cast<intptr_t>(text.c_str()));
            plat::MessageSend(c->window, ui::msg::CbSetCurSel, static_cast<uintptr_t>(current), 0);
        } else {
            const bool selected = plat::MessageSend(c->window, ui::msg::LbGetSel, at, 0) > 0;
            plat::MessageSend(c->window, ui::msg::LbDeleteString, at, 0);
            plat::MessageSend(c->window, ui::msg::LbInsertString, at, reinterpret_cast<intptr_t>(text.c_str()));
            if (selected) {
                if (IsMultiple(c))
                    plat::MessageSend(c->window, ui::msg::LbSetSel, 1, v->secondIndex);
                else
                    plat::MessageSend(c->window, ui::msg::LbSetCurSel, at, 0);
            }
        }
        c->widest = -1;
        break;
    }
    case 8:
        (void)ui::WindowEnable(c->window, !v->number);
        if (c->kind == NativeWndKind::File) {
            (void)ui::WindowEnable(c->edit, !v->number);
            (void)ui::WindowEnable(c->button, !v->number);
        }
        break;
    case 9:
        break;
    case 11:
        if (c->kind == NativeWndKind::Edit || c->kind == NativeWndKind::File)
            plat::MessageSend(edit, ui::msg::EmSetReadOnly, v->number ? 1 : 0, 0);
        break;
    case 12:
        if (c->kind == NativeWndKind::Edit || c->kind == NativeWndKind::File) {
            const int32_t limit = NativeControl_PropertyLimit(v->number, c->maxLength);
            if (v->number >= -1) {
                c->maxLength = limit;
                plat::MessageSend(edit, ui::msg::EmSetLimitText, static_cast<uint32_t>(limit), 0);
            }
        }
        break;
    case 13:
        if (c->kind == NativeWndKind::Edit || c->kind == NativeWndKind::File) {
            plat::MessageSend(edit, ui::msg::EmSetSel, 0, -1);
            plat::MessageSend(edit, ui::msg::EmScrollCaret, 0, 0);
        }
        break;
    case 17: {
        const int32_t width = v->number, height = v->index;
        if (c->kind == NativeWndKind::Combo) {
            SetSize(c->window, width < 1 ? 1 : width, Placement(c->window).height());
            plat::MessageSend(c->window, ui::msg::CbSetItemHeight, static_cast<uintptr_t>(-1),
                              height - 2 * ui::kEdgeHeight);
        } else if (c->kind == NativeWndKind::File) {
            SetSize(c->window, width, height);
            const int32_t buttonWidth = ((c->fontHeight + 1) / 2) * 12;
            (void)plat::WindowSetRect(c->button, {width - buttonWidth, 0, width, height});
            (void)plat::WindowSetRect(c->edit, {0, 0, width - buttonWidth > 0 ? width - buttonWidth : 0, height});
        } else {
            SetSize(c->window, width, height);
        }
        break;
    }
    default:
        result = 0;
        break;
    }
    ui::Invalidate(c->window);
    return result;
}

int32_t NativeControl_GetValue(TNativeControl* c, TNativeValue* v)
{
    if (!c)
        return 0;
    v->outText = nullptr;
    v->outLength = 0;
    const THostWindow edit = c->kind == NativeWndKind::File ? c->edit : c->window;
    switch (v->property) {
    case 0:
        v->outText = TankValueText(plat::WindowGetText(edit), &v->outLength);
        return v->outText != nullptr;
    case 1:
        v->number = plat::MessageSend(c->window, ui::msg::BmGetCheck, 0, 0) == ui::kChecked;
        return 1;
    case 2:
        if (c->kind == NativeWndKind::Combo)
            v->number = plat::MessageSend(c->window, ui::msg::CbGetCurSel, 0, 0) == v->index;
        else
            v->number = plat::MessageSend(c->window, ui::msg::LbGetSel, static_cast<uintptr_t>(v->index), 0) > 0;
        return 1;
    case 3:
        if (c->kind != NativeWndKind::Combo && c->kind != NativeWndKind::List)
            return 0;
        v->outText = TankValueText(ItemText(c, v->secondIndex), &v->outLength);
        return v->outText != nullptr;
    case 5:
    case 6: {
        if (c->kind != NativeWndKind::File)
            return 0;
        const std::string path = plat::WindowGetText(c->edit);
        UploadTest(path);
        if (v->property == 5) {
            v->outText = TankValueText(path, &v->outLength);
            return v->outText != nullptr;
        }
        const char* mime = NativeControl_MimeTypeOfPath(path.c_str());
        if (!mime)
            return 0;
        v->outText = TankCopy(mime, std::strlen(mime));
        v->outLength = static_cast<int32_t>(std::strlen(mime));
        return v->outText != nullptr;
    }
    case PWS_ATTR_FILE_DATA:
        // Only the file the user chose, which a page cannot set (property 0 above).
        if (c->kind != NativeWndKind::File)
            return 0;
        v->outText = ChosenFileBytes(plat::WindowGetText(c->edit), &v->outLength);
        v->number = v->outLength;
        return v->outText != nullptr;
    case 16: {
        if (!v->record)
            return 0;
        const int32_t widest =
            (c->kind == NativeWndKind::Combo || c->kind == NativeWndKind::List) ? NativeControl_Widest(c) : 0;
        return NativeControl_PreferredSize(v->record, &v->metrics, v->captionWidth, widest,
                                           Placement(c->window).height(), &v->index, &v->secondIndex);
    }
    case 17: {
        const plat::Rect r = Placement(c->window);
        v->number = r.width();
        v->index = r.height();
        return 1;
    }
    default:
        return 0;
    }
}

int32_t NativeControl_Widest(TNativeControl* c)
{
    if (c->widest == -1)
        c->widest = NativeList_WidestItem(c->window, c->kind == NativeWndKind::Combo);
    return c->widest;
}

int32_t NativeControl_AddOption(TNativeControl* c, const char* text, int32_t length, tova_bool selected,
                                uintptr_t data, int32_t position)
{
    if (!c || (c->kind != NativeWndKind::Combo && c->kind != NativeWndKind::List))
        return 1;
    const std::string shown = Doubled(text, length);
    const bool combo = c->kind == NativeWndKind::Combo;
    const auto at = plat::MessageSend(c->window, combo ? ui::msg::CbInsertString : ui::msg::LbInsertString,
                                      static_cast<uintptr_t>(position), reinterpret_cast<intptr_t>(shown.c_str()));
    if (c->widest != -1) {
        const int32_t w = ui::TextWidth(ui::ControlFont(c->window), shown);
        c->widest = w > c->widest ? w : c->widest;
    }
    const int32_t last = ItemCount(c) - 1;
    // Where the option went: its place, or the end.
    const auto placed = static_cast<int32_t>(at < 0 ? last : at);
    if (combo) {
        plat::MessageSend(c->window, ui::msg::CbSetItemData, static_cast<uintptr_t>(placed),
                          static_cast<intptr_t>(data));
        if (last == 0 || selected)
            plat::MessageSend(c->window, ui::msg::CbSetCurSel, static_cast<uintptr_t>(placed), 0);
    } else if (IsMultiple(c)) {
        if (selected)
            plat::MessageSend(c->window, ui::msg::LbSetSel, 1, placed);
        for (int32_t i = 0; i <= last; ++i)
            if (plat::MessageSend(c->window, ui::msg::LbGetSel, static_cast<uintptr_t>(i), 0) > 0) {
                plat::MessageSend(c->window, ui::msg::LbSetCaretIndex, static_cast<uintptr_t>(i), 0);
                break;
            }
    } else {
        if (selected)
            plat::MessageSend(c->window, ui::msg::LbSetCurSel, static_cast<uintptr_t>(placed), 0);
        if (plat::MessageSend(c->window, ui::msg::LbGetCurSel, 0, 0) < 0)
            plat::MessageSend(c->window, ui::msg::LbSetCurSel, 0, 0);
    }
    return 1;
}

int32_t NativeControl_RemoveOption(TNativeControl* c, int32_t index)
{
    if (!c || (c->kind != NativeWndKind::Combo && c->kind != NativeWndKind::List))
        return 1;
    if (c->widest > 0 && ui::TextWidth(ui::ControlFont(c->window), ItemText(c, index)) >= c->widest)
        c->widest = -1;
    plat::MessageSend(c->window, c->kind == NativeWndKind::Combo ? ui::msg::CbDeleteString : ui::msg::LbDeleteString,
                      static_cast<uintptr_t>(index), 0);
    return 1;
}

tova_bool NativeControl_Show(TNativeControl* c, tova_bool show)
{
    if (!c || !c->window)
        return 0;
    const bool visible = plat::WindowIsVisible(c->window);
    if (show) {
        if (!visible)
            (void)plat::WindowShow(c->window, true);
        // The page shows its controls as it paints itself, over their place:
        // each showing paints the control (and a container's children) on top again.
        ui::Invalidate(c->window);
        if (c->kind == NativeWndKind::File) {
            ui::Invalidate(c->edit);
            ui::Invalidate(c->button);
        }
    } else if (visible) {
        // Only the place the control covered needs the page drawn again.
        const plat::Rect place = Placement(c->window);
        (void)plat::WindowShow(c->window, false);
        if (const THostWindow parent = plat::WindowParent(c->window))
            (void)plat::WindowInvalidateRect(parent, place);
    }
    return plat::WindowIsVisible(c->window);
}

void NativeControl_Move(TNativeControl* c, int32_t type, int32_t x, int32_t y)
{
    if (!c || !c->window)
        return;
    if (type == static_cast<int32_t>(NativeControlType::Submit) && Host() && Host()->snippetMode &&
        Host()->snippetMode(Host()->user))
        --y;
    const plat::Rect r = Placement(c->window);
    (void)plat::WindowSetRect(c->window, {x, y, x + r.width(), y + r.height()});
}

void NativeControl_Dispose(TNativeControl* c)
{
    if (!c)
        return;
    if (c->window && plat::WindowExists(c->window)) {
        (void)plat::WindowSetUserData(c->window, 0);
        (void)NativeControl_Show(c, 0);
        if (c->label && plat::WindowExists(c->label))
            (void)plat::WindowDestroy(c->label);
        c->label = 0;
        // The control classes keep state per window until their own end
        // messages: they get them, not the host's procedures.
        if (c->classProc)
            (void)plat::WindowSetProcedure(c->kind == NativeWndKind::File ? c->button : c->window, c->classProc);
        Unlink(c);
        (void)plat::WindowDestroy(c->window);
    }
    Unlink(c);
    Free(c);
}

void NativeControl_Focus(THostWindow pageWindow, TNativeControl* c)
{
    (void)pageWindow;
    const TNativeControlHost* h = Host();
    if (h && h->progressingWindows && h->progressingWindows(h->user) != 0)
        return;
    if (!c || c->kind == NativeWndKind::Button) {
        if (h && h->focusBrowser)
            h->focusBrowser(h->user);
        return;
    }
    if (c->kind == NativeWndKind::File) {
        (void)FileInput_Browse(c);
        return;
    }
    (void)ui::FocusSet(c->window);
}

namespace {

struct BrowseContext {
    TNativeControl* control;
    const TNativeControlHost* host;
    std::string current;
};

int32_t Browse_Budget(void* user)
{
    auto* b = static_cast<BrowseContext*>(user);
    return b->host->budget ? b->host->budget(b->host->user) : 0;
}
const char* Browse_CurrentPath(void* user)
{
    auto* b = static_cast<BrowseContext*>(user);
    b->current = plat::WindowGetText(b->control->edit);
    return b->current.c_str();
}
int64_t Browse_FileLength(void*, const char* path) { return path ? plat::FileLength(path) : -1; }
const char* Browse_Accept(void* user)
{
    auto* b = static_cast<BrowseContext*>(user);
    return b->host->accept ? b->host->accept(b->host->user) : nullptr;
}
tova_bool Browse_RunDialog(void* user, const char* filter, char* path, int32_t pathSize)
{
    return NativeFile_RunHostDialog(static_cast<BrowseContext*>(user)->host, filter, path, pathSize);
}
int32_t Browse_ReadAndCheck(void* user, const char* path, int64_t length)
{
    auto* b = static_cast<BrowseContext*>(user);
    return b->host->readAndCheck ? b->host->readAndCheck(b->host->user, path, length) : -1;
}
void Browse_SetPath(void* user, const char* path)
{
    auto* b = static_cast<BrowseContext*>(user);
    (void)ui::ControlSetText(b->control->edit, path);
}
void Browse_Message(void* user, const char* text, const char* title, int32_t flags)
{
    auto* b = static_cast<BrowseContext*>(user);
    if (b->host->message)
        b->host->message(b->host->user, text, title, flags);
}

}  // namespace

FileInputOutcome FileInput_Browse(TNativeControl* control)
{
    const TNativeControlHost* h = Host();
    if (!control || control->kind != NativeWndKind::File || !h || !h->hasBrowser || !h->hasBrowser(h->user))
        return FileInputOutcome::Cancelled;
    if (h->limitedProcess)
        h->limitedProcess(h->user, 1);
    (void)ui::FocusSet(control->edit);
    BrowseContext context{control, h, {}};
    TFileInputHost fileHost{&context,          h->language,       Browse_Budget,      Browse_CurrentPath,
                            Browse_FileLength, Browse_Accept,     Browse_RunDialog,   Browse_ReadAndCheck,
                            Browse_SetPath,    Browse_Message};
    const FileInputOutcome outcome = FileInput_Choose(&fileHost, 0);
    if (h->limitedProcess)
        h->limitedProcess(h->user, 0);
    return outcome;
}

tova_bool NativeFile_RunHostDialog(const TNativeControlHost* h, const char* filter, char* path, int32_t pathSize)
{
    const THostWindow main = h && h->mainWindow ? h->mainWindow(h->user) : 0;
    // Enabled again whatever the outcome.
    if (main)
        (void)ui::WindowEnable(main, false);
    const tova_bool chosen = h && h->runDialog ? h->runDialog(h->user, main, filter, path, pathSize)
                                               : NativeFile_RunDialog(h ? h->user : nullptr, main, filter, path, pathSize);
    if (main)
        (void)ui::WindowEnable(main, true);
    return chosen;
}

tova_bool NativeFile_RunDialog(void*, THostWindow owner, const char* filter, char* path, int32_t pathSize)
{
    ui::OpenFileRequest request;
    request.owner = owner;
    request.filter = filter ? filter : "";
    ui::OpenFileDialog dialog(request);
    const auto native = dialog.run();
    // The dialog names the file as this machine does (UTF-8); the field, its
    // checks and its upload read system paths (CP932), in which a Japanese
    // name would otherwise be no file at all. A name CP932 cannot spell goes
    // on as it is, for the checks to refuse it aloud rather than the choice
    // vanishing.
    const auto chosen =
        native ? std::optional<std::string>(plat::SystemPathFromNative(*native).value_or(*native)) : std::nullopt;
    if (!chosen || pathSize <= 0 || chosen->size() + 1 > static_cast<size_t>(pathSize))
        return 0;
    std::memcpy(path, chosen->c_str(), chosen->size() + 1);
    return 1;
}
