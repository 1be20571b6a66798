// Host layer: the native form-control windows through which page inputs show.
#include "application/win32/hostlayer_FormControls.h"

#include <new>
#include <string_view>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

#include "kernel/application/win32/sk3atx/controls/sk3atx_FormControlFace.h"

namespace tova2 {

namespace {

namespace ui = plat::ui;
using plat::WindowHandle;

// Kept by pointer and not copied, so the table must outlive its use here. The table and the
// callback wanted are both tested before each call, so a host may leave callbacks null.
const TFormControlHost* gHost = nullptr;
// Head of the list of finished controls, linked through fNext. The window procedures find their
// object here, so a control must be linked before its procedure is installed and unlinked before
// it is freed.
CPageInputWnd* gInputs = nullptr;
uint32_t gNextId = 0x6000;

constexpr std::string_view kFileClass = "Tova2FileInput";
constexpr std::string_view kLabelClass = "Tova2InputLabel";

const TFormControlHost* Host() { return gHost; }

// Keeps ids within 16 bits: the counter starts at 0x6000, and after 0xFFFF the next id handed out
// is 0.
uint32_t NextId() { return gNextId++ & 0xFFFF; }

// Sizes come from the page: a hostile one stops at the 32-bit range
// instead of wrapping round to a small or negative extent.
int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

// The text of a core string (empty for none), read while it is locked.
std::string TextOf(TString string, bool* present = nullptr)
{
    // Lets the caller tell a null string from an empty one, which both give empty text.
    if (present)
        *present = static_cast<bool>(string);
    if (!string)
        return {};
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(string));
    // The length comes from the string object and not from a terminator, so zero bytes inside the
    // text survive. A lock that gives no address yields empty text.
    std::string text(bytes ? bytes : "", bytes ? static_cast<size_t>(TString_Length(string)) : 0);
    tova_std_vhandle_unlock(string);
    return text;
}

// The text as the core gets it: every CR LF as one LF, in a new string.
TString CoreText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Drops a CR just where an LF follows directly: "a\r\nb" becomes "a\nb", while a lone CR, or
    // one at the end of the text, stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return String_NewSS(out.data(), static_cast<int32_t>(out.size()));
}

// The way back from CoreText, for text that goes into a multi-line edit: "a\nb" becomes "a\r\nb".
// It expects bare line feeds and does not look for a CR already there.
std::string WithCRLF(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Options are kept with every "&" doubled, so that none reads as a mnemonic.
std::string Doubled(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// Reverses Doubled: "A&&B" becomes "A&B" and "&&&&" becomes "&&". A single "&" is kept as it is.
std::string Undoubled(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Steps over the second "&" of a pair, so that it cannot start another pair with the
        // character after it.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
            ++i;
    }
    return out;
}

std::string CutToLimit(WindowHandle edit, const std::string& text)
{
    // The limit is read back from the control, so it has to be set before the text is; MakeText
    // keeps that order.
    const auto limit = static_cast<size_t>(plat::MessageSend(edit, ui::msg::EmGetLimitText, 0, 0));
    return text.size() > limit ? text.substr(0, ui::CharFit(text, limit)) : text;
}

// A button's caption of a value: "&" doubled, line feeds and tabs as spaces.
std::string Caption(const std::string& value)
{
    const auto length = static_cast<int32_t>(value.size());
    // The first call has no buffer and gives the length that the caption needs.
    std::string caption(static_cast<size_t>(NativeButton_Caption(value.data(), length, nullptr, 0)), '\0');
    // One more than the string's size is passed, for the terminating zero that std::string has
    // room for after its last character.
    NativeButton_Caption(value.data(), length, caption.data(), static_cast<int32_t>(caption.size()) + 1);
    return caption;
}

// Finds the control that a window belongs to, be it the main window, the edit field or the button
// of a file selector. A label's window is not looked up.
CPageInputWnd* Record(WindowHandle window)
{
    // Without this test a null handle would match a control that has no field or button.
    if (!window)
        return nullptr;
    for (CPageInputWnd* c = gInputs; c; c = c->fNext)
        if (c->fWindow == window || c->fField == window || c->fButton == window)
            return c;
    return nullptr;
}

void Unlink(CPageInputWnd* input)
{
    // Walks the links themselves and not the objects, so the head needs no special case. An object
    // that is not in the list changes nothing.
    for (CPageInputWnd** at = &gInputs; *at; at = &(*at)->fNext)
        if (*at == input) {
            *at = input->fNext;
            return;
        }
}

plat::LResult Base(CPageInputWnd* c, WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    // Hands a message to the procedure that the layer replaced. A window without a record, or a
    // file container, which has no saved procedure, gets the default one.
    return c && c->fClassProc ? c->fClassProc(w, m, wp, lp) : plat::WindowDefaultProcedure(w, m, wp, lp);
}

void* CorePane(const CPageInputWnd* c) { return c->fPane ? c->fPane->fCorePane : nullptr; }

WindowHandle PaneWindow(const CPageInputWnd* c) { return c->fPane ? c->fPane->fWindow : plat::kNoWindow; }

void FocusMainWindow()
{
    if (Host() && Host()->fMainWindow)
        (void)ui::FocusSet(Host()->fMainWindow(Host()->fUser));
}

void FocusHostWindow()
{
    if (Host() && Host()->fHostWindow)
        (void)ui::FocusSet(Host()->fHostWindow(Host()->fUser));
}

void Action(CPageInputWnd* c, int32_t kind, int32_t inputId)
{
    // Input id 0 stands for no input and sends nothing. FormControl_DestroyInput relies on this
    // when it clears the id first.
    if (!inputId || !Host() || !Host()->fNotifyActionEvent)
        return;
    const TBrowserActionEvent action{kind, static_cast<TBrowserPane*>(CorePane(c)), 0, inputId};
    Host()->fNotifyActionEvent(Host()->fUser, &action);
}

// The id was stored as an unsigned 32-bit value, so it is cut to 32 bits before the sign comes
// back: -5 is stored as 0xFFFFFFFB and read as -5.
int32_t InputId(WindowHandle w) { return static_cast<int32_t>(static_cast<uint32_t>(plat::WindowGetUserData(w))); }

// Keeps a line of the control (its top relative to the control) inside the pane.
void KeepLineInView(CPageInputWnd* c, int32_t lineTop)
{
    if (!Host() || !Host()->fPaneScrollBy || !c->fPane)
        return;
    // Turns the line's offset within the control into a position in the pane, to be compared with
    // the height of the pane's client area.
    const int32_t top = plat::WindowGetRect(c->fWindow).top + lineTop;
    const int32_t amount = Native_ScrollAmount(top, c->fLineHeight, plat::WindowClientRect(PaneWindow(c)).height());
    // An amount of 0 means that the line is in view already, and the host is not asked to scroll.
    if (amount)
        Host()->fPaneScrollBy(Host()->fUser, CorePane(c), 0, amount);
}

void FeedbackKey(int32_t key, int32_t down)
{
    if (Host() && Host()->fFeedbackKey)
        Host()->fFeedbackKey(Host()->fUser, key, down);
}

void NxStyleState(int32_t inputMode)
{
    // The host gets the converted state and not the input mode itself; see
    // FormControl_NxStyleState.
    if (Host() && Host()->fNxStyleState)
        Host()->fNxStyleState(Host()->fUser, FormControl_NxStyleState(inputMode));
}

void FocusedControl(WindowHandle window)
{
    if (Host() && Host()->fFocusedControl)
        Host()->fFocusedControl(Host()->fUser, window);
}

// ---- CTextWnd -----------------------------------------------------------------------------

plat::LResult TextProc(WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    // The messages arrive here before the edit's own procedure sees them. Those that break out of
    // the switch go on to it through Base, and those that return have been dealt with.
    CPageInputWnd* c = Record(w);
    switch (m) {
    case plat::msg::KeyDown:
        FeedbackKey(static_cast<int32_t>(wp), 1);
        // Return is reported to the core as an action of this input and ends here, so the edit
        // does not get the key press.
        if (wp == ui::vk::Return) {
            if (c)
                Action(c, kAction_EnterInField, InputId(w));
            return 0;
        }
        if (c && (wp == ui::vk::Up || wp == ui::vk::Down)) {
            // The edit handles the key first, because the position asked for below has to be that
            // of the caret after the move.
            const plat::LResult r = Base(c, w, m, wp, lp);
            // The high word is the end of the selection, which is the character whose position is
            // then looked up.
            const auto sel = static_cast<uint32_t>(plat::MessageSend(w, ui::msg::EmGetSel, 0, 0));
            const auto pos = static_cast<uint32_t>(plat::MessageSend(w, ui::msg::EmPosFromChar, sel >> 16, 0));
            // The high word is the line's y within the control, and it is signed: 0xFFF0 means 16
            // pixels above the top edge, not 65520 below it.
            KeepLineInView(c, static_cast<int16_t>(pos >> 16));
            return r;
        }
        break;
    case plat::msg::KeyUp:
        FeedbackKey(static_cast<int32_t>(wp), 0);
        // The focus moves on the release of the key, and the message still goes on to the edit
        // afterwards.
        if (wp == ui::vk::Escape)
            FocusMainWindow();
        break;
    case plat::msg::SetFocus:
        if (c)
            NxStyleState(c->fInputMode);
        FocusedControl(w);
        break;
    case plat::msg::KillFocus: {
        // The release of a key still held down will go to another window, so the feedback gets -1
        // with 0 here in place of a key code.
        FeedbackKey(-1, 0);
        const auto next = static_cast<WindowHandle>(wp);
        const CPageInputWnd* other = Record(next);
        // Mode 0 resets the state, except when the focus passes to another text control: that one
        // sets its own mode in its SetFocus. The field of a file selector does not count as one,
        // so the state is reset for it.
        if (!(other && other->fClass == PageInputClass::Text && other->fWindow == next))
            NxStyleState(0);
        // Reported just when a window takes over the focus. If that is another text control, its
        // SetFocus names it to the host afterwards; with no next window the host is told nothing.
        if (next)
            FocusedControl(plat::kNoWindow);
        break;
    }
    default:
        break;
    }
    return Base(c, w, m, wp, lp);
}

// ---- CListWnd and CComboWnd -----------------------------------------------------------------

std::string ItemText(const CPageInputWnd* c, int32_t index)
{
    return NativeList_ItemText(c->fWindow, c->fClass == PageInputClass::Combo, index);
}

int32_t ItemCount(const CPageInputWnd* c) { return NativeList_ItemCount(c->fWindow, c->fClass == PageInputClass::Combo); }

// Read from the window's style, where MakeSelect put the flag, so there is no copy in the object
// to keep in step.
bool IsMultiple(const CPageInputWnd* c) { return (ui::WindowStyle(c->fWindow) & ui::lbs::MultipleSel) != 0; }

std::string ShownItem(const CPageInputWnd* c, int32_t item)
{
    // A negative index, which stands for no item, gives empty text. For the others the stored text
    // has its "&" doubled, which is taken back for drawing.
    return item >= 0 ? ui::WithoutMnemonics(ItemText(c, item)) : std::string();
}

// The reflected owner-draw messages of a list or a drop-down; false for any other message.
bool OwnerDraw(CPageInputWnd* c, plat::MessageId m, plat::LParam lp)
{
    if (!c)
        return false;
    // The parent gets the owner-draw messages and sends them back to the control, raised by the
    // Reflect offset. `lp` then points to the draw or measure data.
    if (m == ui::msg::Reflect + ui::msg::DrawItem) {
        const auto* info = reinterpret_cast<const ui::DrawItemInfo*>(lp);
        if (c->fClass == PageInputClass::Combo)
            NativeCombo_DrawItem(c->fWindow, c->fOwnFont, ShownItem(c, info->item), info);
        else
            NativeList_DrawItem(c->fOwnFont, ShownItem(c, info->item), info);
        return true;
    }
    if (m == ui::msg::Reflect + ui::msg::MeasureItem) {
        // The answer is written into the caller's structure. Drop-downs are made with variable
        // item heights and are measured item by item; a list has the one height that OwnFont
        // worked out.
        auto* info = reinterpret_cast<ui::MeasureItemInfo*>(lp);
        if (c->fClass == PageInputClass::Combo)
            NativeCombo_MeasureItem(c->fWindow, c->fLineHeight, ShownItem(c, info->item), info);
        else
            info->height = c->fItemHeight;
        return true;
    }
    return false;
}

plat::LResult ListProc(WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    CPageInputWnd* c = Record(w);
    // Owner-draw messages are answered with 1 and do not reach the class procedure.
    if (OwnerDraw(c, m, lp))
        return 1;
    if (m == plat::msg::KeyDown && c) {
        if (wp == ui::vk::Return) {
            // Return toggles the item at the caret: it is switched off if LbGetSel gives a
            // positive value, and on otherwise. LbSetSel takes the new state first and the index
            // second.
            const auto caret = plat::MessageSend(w, ui::msg::LbGetCaretIndex, 0, 0);
            const bool on = plat::MessageSend(w, ui::msg::LbGetSel, static_cast<plat::WParam>(caret), 0) > 0;
            plat::MessageSend(w, ui::msg::LbSetSel, on ? 0 : 1, caret);
            return 0;
        }
        if (wp == ui::vk::Escape) {
            FocusMainWindow();
            return 0;
        }
        // Swallowed, so the class procedure does not act on the space bar; Return does the
        // toggling here.
        if (wp == ui::vk::Space)
            return 0;
        if (wp == ui::vk::Up || wp == ui::vk::Down) {
            // The list moves first, so that the anchor and the top index read below are the new
            // ones.
            const plat::LResult r = Base(c, w, m, wp, lp);
            const auto height = static_cast<int32_t>(plat::MessageSend(w, ui::msg::LbGetItemHeight, 0, 0));
            const auto anchor = static_cast<int32_t>(plat::MessageSend(w, ui::msg::LbGetAnchorIndex, 0, 0));
            const auto top = static_cast<int32_t>(plat::MessageSend(w, ui::msg::LbGetTopIndex, 0, 0));
            // The line's offset within the list is counted from the first item shown: anchor 7,
            // top 4 and height 16 give 48. An anchor above the top gives a negative offset.
            KeepLineInView(c, (anchor - top) * height);
            return r;
        }
    }
    return Base(c, w, m, wp, lp);
}

plat::LResult ComboProc(WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    CPageInputWnd* c = Record(w);
    if (OwnerDraw(c, m, lp))
        return 1;
    // Tab acts on the press and Escape on the release. Both give the focus back to the main window
    // and are kept from the drop-down.
    if ((m == plat::msg::KeyDown && wp == ui::vk::Tab) || (m == plat::msg::KeyUp && wp == ui::vk::Escape)) {
        FocusMainWindow();
        return 0;
    }
    return Base(c, w, m, wp, lp);
}

// ---- CFileWnd -------------------------------------------------------------------------------

plat::LResult FileProc(WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    CPageInputWnd* c = Record(w);
    // The button is a child of the container, so its click arrives here as a command, with the
    // button's handle in `lp` and the notification code in the high word of `wp`. The input id is
    // kept on the container, hence InputId(w).
    if (m == plat::msg::Command && c && static_cast<WindowHandle>(lp) == c->fButton &&
        static_cast<uint16_t>(wp >> 16) == ui::bn::Clicked)
        Action(c, kAction_FileButton, InputId(w));
    return Base(c, w, m, wp, lp);
}

// ---- CJpnButton -----------------------------------------------------------------------------

plat::LResult ButtonProc(WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    CPageInputWnd* c = Record(w);
    // The button handles the message first, so that the label follows the state the button has
    // after it.
    const plat::LResult r = Base(c, w, m, wp, lp);
    if (c)
        NativeLabel_FollowButton(w, c->fLabel, m);
    return r;
}

// ---- creation -------------------------------------------------------------------------------

bool RegisterClasses()
{
    // Runs once, on the first control created, and keeps its result: a failed registration is not
    // tried again, and each later creation fails as well. The chain stops at the first class that
    // cannot be registered.
    static const bool registered = ui::RegisterControlClasses() &&
                                   plat::WindowClassAdd(kFileClass, plat::WindowDefaultProcedure) &&
                                   plat::WindowClassAdd(kLabelClass, NativeLabel_Procedure);
    return registered;
}

WindowHandle Make(std::string_view className, std::string_view text, uint32_t style, uint32_t exStyle,
                  WindowHandle parent, const plat::Rect& rect, uint32_t id)
{
    return NativeControl_Make(className, text, style, exStyle, parent, rect, id);
}

void SetFont(WindowHandle w, const plat::text::Font* font)
{
    // A missing font leaves the window with the one it has.
    if (w && font)
        plat::MessageSend(w, ui::msg::SetFont, reinterpret_cast<plat::WParam>(font), 0);
}

bool MakeLabel(CPageInputWnd* c, std::string_view caption)
{
    c->fLabel = NativeLabel_Make(kLabelClass, c->fWindow, caption);
    // On failure the caller reports the control as not made, and Free then destroys the windows
    // made so far.
    return c->fLabel != plat::kNoWindow;
}

// A list's or drop-down's own Gothic face at the page font's height; without
// a page font the face's initial height (-15) stands in for it.
void OwnFont(CPageInputWnd* c, const plat::text::Font* pageFont)
{
    const int32_t lfHeight = pageFont ? pageFont->request().height : -15;
    c->fItemHeight = NativeList_ItemHeight(lfHeight);
    // The face is asked for three units smaller than the item: an item height of 18 gives 3 - 18 =
    // -15. The item height must therefore be worked out first.
    c->fOwnFont = ui::GothicFont(3 - c->fItemHeight);
}

// The size reported to the core, which can differ from the window's own rectangle, as it does for
// text inputs.
struct Built {
    int32_t width;
    int32_t height;
};

bool MakeText(CPageInputWnd* c, const TPageInputCreateInfo* r, const plat::Rect& parentClient,
              const plat::text::Font* font, int32_t h, Built* out)
{
    const bool area = r->fInputType == TOVA_PAGEINPUT_TEXTAREA;
    // Half the line height, rounded up, stands for the width of one character. With h = 15 it is
    // 8, so a field of size 20 is 8 * 20 + 11 = 171 wide and 23 high.
    const int64_t half = (h + 1) / 2;
    plat::Rect rect{0, 0, Clamp32(half * r->fSize + 11), h + 8};
    // A text area is measured in columns and rows, with room for the scroll bar added: 4 rows at h
    // = 15 are 4 * 15 + 8 = 68 high. The products are formed in 64 bits, as the counts come from
    // the page.
    if (area)
        rect = {0, 0, Clamp32(ui::kVScrollWidth + half * r->fColumns + 11),
                Clamp32(static_cast<int64_t>(r->fRows) * h + 8)};
    // The height is limited to the pane's client area; the width is not.
    if (rect.bottom > parentClient.height())
        rect.bottom = parentClient.height();
    uint32_t style = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren | ui::ws::Border;
    // A text area wraps and scrolls vertically, while a single line scrolls sideways as the text
    // grows.
    style |= area ? (ui::es::Multiline | ui::ws::VScroll) : ui::es::AutoHScroll;
    if (r->fInputType == TOVA_PAGEINPUT_PASSWORD)
        style |= ui::es::Password;
    if (r->fDisabled)
        style |= ui::ws::Disabled;
    if (r->fReadOnly)
        style |= ui::es::ReadOnly;
    c->fClass = PageInputClass::Text;
    c->fWindow = Make(ui::kEditClass, "", style, ui::wsex::ClientEdge, PaneWindow(c), rect, 0);
    if (!c->fWindow)
        return false;
    SetFont(c->fWindow, font);
    // The limit goes to the control before the value is set, because CutToLimit asks the control
    // for it. A negative limit means that none is sent.
    c->fMaxLength = NativeControl_CreateLimit(r->fMaxLength);
    if (c->fMaxLength >= 0)
        plat::MessageSend(c->fWindow, ui::msg::EmSetLimitText, static_cast<plat::WParam>(c->fMaxLength), 0);
    bool hasValue = false;
    const std::string value = TextOf(r->fValue, &hasValue);
    if (hasValue)
        (void)ui::ControlSetText(c->fWindow, area ? WithCRLF(value) : CutToLimit(c->fWindow, value));
    c->fInputMode = r->fInputMode;
    c->fFormat = TextOf(r->fInputFormat, &c->fHasFormat);
    // A password field uses its own input mode whatever the page asked for. The format is replaced
    // just when the page gave one, so fHasFormat still tells whether there was any.
    if (r->fInputType == TOVA_PAGEINPUT_PASSWORD) {
        c->fInputMode = kPageInput_PasswordMode;
        if (c->fHasFormat)
            c->fFormat = kPageInput_PasswordFormat;
    }
    const plat::Rect window = plat::WindowGetRect(c->fWindow), client = plat::WindowClientRect(c->fWindow);
    // The fixed allowances in the rectangle give way to the frame measured on the window. For the
    // 171 by 23 field with a frame of 4 in each direction this gives 171 - 11 + 6 = 166 and 23 - 6
    // + 4 = 21.
    out->width = rect.width() - 11 + (window.width() - client.width() + 2) - (area ? ui::kVScrollWidth : 0);
    out->height = rect.height() - 6 + (window.height() - client.height());
    return true;
}

bool MakeButton(CPageInputWnd* c, const TPageInputCreateInfo* r, const plat::text::Font* font, int32_t h,
                Built* out)
{
    const uint32_t base = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren;
    const uint32_t disabled = r->fDisabled ? ui::ws::Disabled : 0;
    c->fClass = PageInputClass::Button;
    if (r->fInputType == TOVA_PAGEINPUT_CHECKBOX || r->fInputType == TOVA_PAGEINPUT_RADIO) {
        const bool box = r->fInputType == TOVA_PAGEINPUT_CHECKBOX;
        // A square with sides of the line height, placed 2 pixels in. The size reported is the
        // square alone, without that offset.
        c->fWindow = Make(ui::kButtonClass, "", base | disabled | (box ? ui::bs::AutoCheckBox : ui::bs::RadioButton),
                          0, PaneWindow(c), {2, 2, h + 2, h + 2}, NextId());
        // These get a label too, with an empty caption, so ButtonProc has one to update for them
        // as for push buttons.
        if (!c->fWindow || !MakeLabel(c, ""))
            return false;
        if (!box)
            (void)ui::ButtonSetOval(c->fWindow, true);
        if (r->fOn)
            plat::MessageSend(c->fWindow, ui::msg::BmSetCheck, 1, 0);
        *out = {h, h};
        return true;
    }
    // Asked for submit, reset and plain buttons. If the host supplies a face, the button takes the
    // size of that image, and the value, the font and the label are left out.
    const plat::gfx::Surface* face = Host() && Host()->fButtonFace ? Host()->fButtonFace(Host()->fUser) : nullptr;
    if (face) {
        c->fWindow = Make(ui::kButtonClass, "", base | ui::bs::Bitmap, 0, PaneWindow(c),
                          {0, 0, face->width(), face->height()}, NextId());
        if (!c->fWindow)
            return false;
        plat::MessageSend(c->fWindow, ui::msg::BmSetImage, 0, reinterpret_cast<plat::LParam>(face));
        *out = {face->width(), face->height()};
        return true;
    }
    bool hasValue = false;
    const std::string value = TextOf(r->fValue, &hasValue);
    const int64_t half = (h + 1) / 2;
    // Used when there is neither a size nor a value: with h = 15 the button is 2 * 15 / 3 = 10
    // wide and 23 high.
    plat::Rect rect{4, 4, 2 * h / 3 + 4, h + 12};
    // A size on a plain button is its width in pixels and goes before the width of the value.
    // Otherwise the width follows the value's length in bytes: "Submit" at h = 15 gives (6 + 2) *
    // 8 + 8 = 72.
    if (r->fInputType == TOVA_PAGEINPUT_BUTTON && r->fSize > 0)
        rect = {4, 4, Clamp32(static_cast<int64_t>(r->fSize) + 4), h + 8};
    else if (hasValue)
        rect = {0, 0, Clamp32((static_cast<int64_t>(value.size()) + 2) * half + 8), h + 9};
    // The width above counts the value itself, as the caption may be longer through its doubled
    // "&".
    const std::string caption = Caption(value);
    c->fWindow = Make(ui::kButtonClass, caption, base | disabled | ui::bs::PushButton, 0, PaneWindow(c), rect,
                      NextId());
    if (!c->fWindow || !MakeLabel(c, caption))
        return false;
    SetFont(c->fWindow, font);
    NativeLabel_SetFontHeight(c->fLabel, h);
    *out = {rect.width(), rect.height()};
    return true;
}

bool MakeFile(CPageInputWnd* c, const TPageInputCreateInfo* r, const plat::text::Font* font, int32_t h, Built* out)
{
    const int64_t half = (h + 1) / 2;
    // The field fills the left part and the button the rest. With h = 15 and size 20 the field
    // ends at 8 * 20 = 160 and the container at 8 * 32 = 256, which leaves 96 for the button. A
    // size of 0 or less gives a field of no width.
    const int32_t split = Clamp32(half * (r->fSize > 0 ? r->fSize : 0));
    const int32_t width = Clamp32(half * (static_cast<int64_t>(r->fSize) + 12));
    const uint32_t disabled = r->fDisabled ? ui::ws::Disabled : 0;
    // The container is of the owner's window class, as the host's own windows are.
    const std::string ownerClass = r->fOwner ? plat::WindowClassOf(r->fOwner) : std::string();
    c->fClass = PageInputClass::File;
    // Falls back to the layer's own class when there is no owner or its class name is empty.
    c->fWindow = Make(ownerClass.empty() ? kFileClass : std::string_view(ownerClass), "",
                      ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren | disabled, 0, PaneWindow(c),
                      {0, 0, width, h + 8}, 0);
    if (!c->fWindow)
        return false;
    // The button and the field are visible from the start, but they show just when the container
    // does, and that is made hidden.
    c->fButton = Make(ui::kButtonClass, "select", ui::ws::Child | ui::ws::Visible | ui::bs::PushButton | disabled, 0,
                      c->fWindow, {split, 0, width, h + 8}, NextId());
    c->fField = Make(ui::kEditClass, "",
                     ui::ws::Child | ui::ws::Visible | ui::ws::Border | ui::es::AutoHScroll | disabled |
                         (r->fReadOnly ? ui::es::ReadOnly : 0),
                     ui::wsex::ClientEdge | ui::wsex::WindowEdge, c->fWindow, {0, 0, split, h + 8}, 0);
    // What has been made is left to Free: the container takes its children with it when it is
    // destroyed.
    if (!c->fButton || !c->fField)
        return false;
    SetFont(c->fButton, font);
    SetFont(c->fField, font);
    *out = {width, h + 8};
    return true;
}

bool MakeSelect(CPageInputWnd* c, const TPageInputCreateInfo* r, const plat::Rect& parentClient,
                const plat::text::Font* font, int32_t h, Built* out)
{
    const uint32_t style = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren | ui::ws::VScroll |
                           ui::ws::Border | (r->fDisabled ? ui::ws::Disabled : 0);
    // A drop-down can show one choice, so a select with several rows or with multiple selection
    // becomes a list.
    if (r->fSize <= 1 && !r->fMultiple) {
        // Over the whole pane: the dropped list may be as tall and as wide as the pane.
        c->fClass = PageInputClass::Combo;
        c->fWindow = Make(ui::kComboBoxClass, "",
                          style | ui::cbs::DropDownList | ui::cbs::OwnerDrawVariable | ui::cbs::HasStrings |
                              ui::cbs::NoIntegralHeight | ui::cbs::DisableNoScroll,
                          0, PaneWindow(c), {0, 0, parentClient.width(), parentClient.height()}, NextId());
        if (!c->fWindow)
            return false;
        OwnFont(c, font);
        // Index -1 addresses the closed selection field and not the items of the dropped list,
        // whose heights come from MeasureItem.
        plat::MessageSend(c->fWindow, ui::msg::CbSetItemHeight, static_cast<plat::WParam>(-1), h);
        SetFont(c->fWindow, font);
        // Reserves room for 10 items and 2048 bytes of text ahead of the options that are added
        // one by one.
        plat::MessageSend(c->fWindow, ui::msg::CbInitStorage, 10, 2048);
        plat::MessageSend(c->fWindow, ui::msg::CbSetDroppedWidth, static_cast<plat::WParam>(parentClient.width()), 0);
    } else {
        c->fClass = PageInputClass::List;
        // A multiple select without a size still gets one row. The count is kept because the
        // preferred size is worked out from it later.
        c->fRows = r->fSize <= 1 ? 1 : r->fSize;
        // With h = 15, 12 columns and 4 rows the list is 8 * 12 + 30 = 126 wide and 4 * 15 + 7 =
        // 67 high.
        plat::Rect rect{0, 0, Clamp32((h + 1) / 2 * static_cast<int64_t>(r->fColumns) + 30),
                        Clamp32(static_cast<int64_t>(c->fRows) * h + 7)};
        if (rect.bottom > parentClient.height())
            rect.bottom = parentClient.height();
        c->fWindow = Make(ui::kListBoxClass, "",
                          style | ui::lbs::OwnerDrawFixed | ui::lbs::HasStrings | ui::lbs::Notify |
                              ui::lbs::NoIntegralHeight | (r->fMultiple ? ui::lbs::MultipleSel : 0),
                          ui::wsex::ClientEdge, PaneWindow(c), rect, NextId());
        if (!c->fWindow)
            return false;
        OwnFont(c, font);
        SetFont(c->fWindow, font);
        // The items get the height that belongs to the list's own face, so OwnFont must have run
        // before this.
        plat::MessageSend(c->fWindow, ui::msg::LbSetItemHeight, 0, c->fItemHeight);
    }
    // Read back from the window, since the size it really has can differ from the one asked for: a
    // drop-down is made as large as the pane.
    const plat::Rect placed = plat::WindowGetRect(c->fWindow);
    *out = {placed.width(), placed.height()};
    return true;
}

// Destroys the windows and the object of a finished or half-made control. It does not touch the
// list, so a linked control has to go through Unlink first.
void Free(CPageInputWnd* c)
{
    // A window may already be gone, for instance together with its parent, so each is checked
    // before it is destroyed.
    if (c->fLabel && plat::WindowExists(c->fLabel))
        (void)plat::WindowDestroy(c->fLabel);
    if (c->fWindow && plat::WindowExists(c->fWindow)) {
        // The control classes keep state per window until their own end
        // messages: they get them, not the layer's procedures.
        if (c->fClassProc)
            (void)plat::WindowSetProcedure(c->fWindow, c->fClassProc);
        (void)plat::WindowDestroy(c->fWindow);
    }
    delete c;
}

}  // namespace

void FormControls_SetHost(const TFormControlHost* host) { gHost = host; }

// Modes 1 to 4 become 0 to 3, and other values become -1. That covers the initial mode -1 and the
// 0 which a text control sends when it loses the focus.
int32_t FormControl_NxStyleState(int32_t inputMode) { return inputMode >= 1 && inputMode <= 4 ? inputMode - 1 : -1; }

CPageInputWnd* FormControl_FromWindow(WindowHandle window) { return Record(window); }

CPageInputWnd* FormControl_CreateInput(const TPageInputCreateInfo* info, int32_t* out_width, int32_t* out_height)
{
    // Fails with null and leaves the out values untouched, as do the other failures below. A
    // finished control is still hidden until FormControl_ShowInput is called.
    if (!info || !info->fParent || !RegisterClasses())
        return nullptr;
    // Refuses unknown types before anything is allocated, so that the default case of the second
    // switch receives button types and nothing else.
    switch (info->fInputType) {
    case TOVA_PAGEINPUT_TEXT: case TOVA_PAGEINPUT_PASSWORD: case TOVA_PAGEINPUT_CHECKBOX: case TOVA_PAGEINPUT_RADIO:
    case TOVA_PAGEINPUT_SUBMIT: case TOVA_PAGEINPUT_RESET: case TOVA_PAGEINPUT_BUTTON: case TOVA_PAGEINPUT_FILE:
    case TOVA_PAGEINPUT_TEXTAREA: case TOVA_PAGEINPUT_SELECT:
        break;
    default:
        return nullptr;
    }
    auto* c = new (std::nothrow) CPageInputWnd{};
    if (!c)
        return nullptr;
    c->fPane = info->fParent;
    // -1 stands for "no limit" and "no mode"; 0 would be a value of its own for both.
    c->fMaxLength = -1;
    c->fInputMode = -1;
    TDisplayFontMetrics metrics{};
    Display_FontMetrics(nullptr, info->fFont, &metrics);
    const int32_t h = metrics.fHeight;
    // Kept for later: scrolling a line into view, measuring a drop-down's items and the preferred
    // height of a list all use it.
    c->fLineHeight = h;
    const plat::text::Font* font = info->fFont ? info->fFont->fFont : nullptr;
    const plat::Rect parentClient = plat::WindowClientRect(PaneWindow(c));
    Built built{0, 0};
    bool made = false;
    switch (info->fInputType) {
    case TOVA_PAGEINPUT_TEXT: case TOVA_PAGEINPUT_PASSWORD: case TOVA_PAGEINPUT_TEXTAREA:
        made = MakeText(c, info, parentClient, font, h, &built);
        break;
    case TOVA_PAGEINPUT_FILE:
        made = MakeFile(c, info, font, h, &built);
        break;
    case TOVA_PAGEINPUT_SELECT:
        made = MakeSelect(c, info, parentClient, font, h, &built);
        break;
    default:
        made = MakeButton(c, info, font, h, &built);
        break;
    }
    if (!made) {
        // Half-made windows go with the object: nothing the core never got may stay.
        Free(c);
        return nullptr;
    }
    (void)plat::WindowSetUserData(c->fWindow, static_cast<uintptr_t>(static_cast<uint32_t>(info->fInputId)));
    // Linked before the procedures are replaced, because each of them starts by looking up its
    // record in this list.
    c->fNext = gInputs;
    gInputs = c;
    // The replaced procedure is saved for Base, which passes messages on to it, and for Free,
    // which puts it back before the window is destroyed.
    switch (c->fClass) {
    case PageInputClass::Text:
        c->fClassProc = plat::WindowSetProcedure(c->fWindow, &TextProc);
        break;
    case PageInputClass::List:
        c->fClassProc = plat::WindowSetProcedure(c->fWindow, &ListProc);
        break;
    case PageInputClass::Combo:
        c->fClassProc = plat::WindowSetProcedure(c->fWindow, &ComboProc);
        break;
    case PageInputClass::File:
        // The container is the selector's own window whatever its class: what
        // it does not handle goes to the default, never to the owner's procedure.
        (void)plat::WindowSetProcedure(c->fWindow, &FileProc);
        break;
    case PageInputClass::Button:
        c->fClassProc = plat::WindowSetProcedure(c->fWindow, &ButtonProc);
        break;
    }
    if (out_width)
        *out_width = built.width;
    if (out_height)
        *out_height = built.height;
    return c;
}

tova_bool FormControl_SetInputProperty(CPageInputWnd* c, TPageInputProperty* q)
{
    // A null argument gives 0, as an unknown property does. A known property gives 1 even where it
    // has no effect on this class of control.
    if (!c || !q)
        return 0;
    // In a file selector the edit is a child of the container, so the edit messages have to go to
    // fField.
    const WindowHandle edit = c->fClass == PageInputClass::File ? c->fField : c->fWindow;
    const bool editing = c->fClass == PageInputClass::Text || c->fClass == PageInputClass::File;
    const int32_t* v = q->fValue;
    tova_bool handled = 1;
    switch (q->fKind) {
    case TOVA_PAGEINPUT_VALUE_TEXT: {
        bool hasValue = false;
        const std::string value = TextOf(q->fText, &hasValue);
        if (c->fClass == PageInputClass::File) {
            // A page can never put a path into a file selector.
            if (hasValue)
                (void)ui::ControlSetText(c->fField, "");
        } else if (!hasValue) {
            (void)ui::ControlSetText(c->fWindow, "");
        } else if (c->fClass == PageInputClass::Text) {
            // The CRs are added before the cut, so they count towards the limit.
            const bool area = (ui::WindowStyle(c->fWindow) & ui::es::Multiline) != 0;
            (void)ui::ControlSetText(c->fWindow, CutToLimit(c->fWindow, area ? WithCRLF(value) : value));
        } else {
            // A button shows the value as its caption, which its label draws.
            const std::string shown = c->fClass == PageInputClass::Button ? Caption(value) : value;
            (void)ui::ControlSetText(c->fWindow, shown);
            // The label draws the caption, so it has to get the same text as the button or the old
            // one would stay on show.
            if (c->fLabel)
                (void)ui::ControlSetText(c->fLabel, shown);
        }
        break;
    }
    // The values are x, y, width and height, while the window takes edges: 10, 20, 100, 30 becomes
    // 10, 20, 110, 50. The sums are limited to the 32-bit range.
    case TOVA_PAGEINPUT_VALUE_RECT:
        (void)plat::WindowSetRect(c->fWindow, {v[0], v[1], Clamp32(int64_t(v[0]) + v[2]), Clamp32(int64_t(v[1]) + v[3])});
        break;
    case TOVA_PAGEINPUT_VALUE_CHECKED:
        plat::MessageSend(c->fWindow, ui::msg::BmSetCheck, v[0] ? 1 : 0, 0);
        break;
    case TOVA_PAGEINPUT_VALUE_SELECTED: {
        const auto index = static_cast<plat::WParam>(v[0]);
        if (c->fClass == PageInputClass::Combo) {
            // A drop-down has one current item, so switching an option on selects it and switching
            // one off is ignored.
            if (v[1])
                plat::MessageSend(c->fWindow, ui::msg::CbSetCurSel, index, 0);
        } else if (c->fClass == PageInputClass::List) {
            // The two messages take their arguments differently: LbSetSel has the state first and
            // the index second, LbSetCurSel has the index first.
            if (IsMultiple(c))
                plat::MessageSend(c->fWindow, ui::msg::LbSetSel, v[1] ? 1 : 0, v[0]);
            else
                plat::MessageSend(c->fWindow, ui::msg::LbSetCurSel, v[1] ? index : 0, 0);
        }
        break;
    }
    case TOVA_PAGEINPUT_VALUE_OPTIONTEXT: {
        if (c->fClass != PageInputClass::Combo && c->fClass != PageInputClass::List)
            break;
        const std::string text = Doubled(TextOf(q->fText));
        const auto at = static_cast<plat::WParam>(v[0]);
        const auto lp = reinterpret_cast<plat::LParam>(text.c_str());
        if (c->fClass == PageInputClass::Combo) {
            // The text is replaced by deleting the item and inserting it again at the same index,
            // so other indices stay valid. Deleting the current item loses the selection, hence it
            // is read before and set again after.
            const auto current = plat::MessageSend(c->fWindow, ui::msg::CbGetCurSel, 0, 0);
            plat::MessageSend(c->fWindow, ui::msg::CbDeleteString, at, 0);
            plat::MessageSend(c->fWindow, ui::msg::CbInsertString, at, lp);
            plat::MessageSend(c->fWindow, ui::msg::CbSetCurSel, static_cast<plat::WParam>(current), 0);
        } else {
            // As for the drop-down, the selection state has to be read while the old item is still
            // there.
            const bool selected = plat::MessageSend(c->fWindow, ui::msg::LbGetSel, at, 0) > 0;
            plat::MessageSend(c->fWindow, ui::msg::LbDeleteString, at, 0);
            plat::MessageSend(c->fWindow, ui::msg::LbInsertString, at, lp);
            if (selected && IsMultiple(c))
                plat::MessageSend(c->fWindow, ui::msg::LbSetSel, 1, v[0]);
            else if (selected)
                plat::MessageSend(c->fWindow, ui::msg::LbSetCurSel, at, 0);
        }
        // The replaced text may have been the widest, or the new one may be.
        c->fWidest = -1;
        break;
    }
    case TOVA_PAGEINPUT_VALUE_DISABLED:
        (void)ui::WindowEnable(c->fWindow, !v[0]);
        if (c->fClass == PageInputClass::File) {
            (void)ui::WindowEnable(c->fButton, !v[0]);
            (void)ui::WindowEnable(c->fField, !v[0]);
        }
        break;
    // Accepted without effect, so that the caller does not take the property for an unknown one.
    case TOVA_PAGEINPUT_VALUE_ACCEPTED:
        break;
    case TOVA_PAGEINPUT_VALUE_READONLY:
        if (editing)
            plat::MessageSend(edit, ui::msg::EmSetReadOnly, v[0] ? 1 : 0, 0);
        break;
    case TOVA_PAGEINPUT_VALUE_MAXLENGTH:
        // Values below -1 are ignored. The present limit is passed along, as the new one may
        // depend on it.
        if (editing && v[0] >= -1) {
            c->fMaxLength = NativeControl_PropertyLimit(v[0], c->fMaxLength);
            plat::MessageSend(edit, ui::msg::EmSetLimitText, static_cast<uint32_t>(c->fMaxLength), 0);
        }
        break;
    case TOVA_PAGEINPUT_VALUE_SELECTALL:
        if (editing) {
            // The range 0 to -1 covers the whole text; the view is then scrolled to the caret.
            plat::MessageSend(edit, ui::msg::EmSetSel, 0, -1);
            plat::MessageSend(edit, ui::msg::EmScrollCaret, 0, 0);
        }
        break;
    default:
        handled = 0;
        break;
    }
    // The control is redrawn after each call that gets this far, including one with an unknown
    // property.
    ui::Invalidate(c->fWindow);
    return handled;
}

tova_bool FormControl_GetInputProperty(CPageInputWnd* c, TPageInputProperty* q)
{
    if (!c || !q)
        return 0;
    int32_t* v = q->fValue;
    const bool list = c->fClass == PageInputClass::Combo || c->fClass == PageInputClass::List;
    switch (q->fKind) {
    case TOVA_PAGEINPUT_VALUE_TEXT:
        // The text goes back in the core's form, with bare line feeds. For a file selector it is
        // that of the edit field, which holds the chosen path. If no string could be made, the
        // call reports 0.
        q->fText = CoreText(plat::WindowGetText(c->fClass == PageInputClass::File ? c->fField : c->fWindow));
        return q->fText ? 1 : 0;
    case TOVA_PAGEINPUT_VALUE_RECT: {
        const plat::Rect r = plat::WindowGetRect(c->fWindow);
        // Width and height and not edges, in the same order that the RECT property is set with, so
        // a rectangle read here can be passed back unchanged.
        v[0] = r.left, v[1] = r.top, v[2] = r.width(), v[3] = r.height();
        return 1;
    }
    case TOVA_PAGEINPUT_VALUE_CHECKED:
        v[0] = plat::MessageSend(c->fWindow, ui::msg::BmGetCheck, 0, 0) != 0;
        return 1;
    case TOVA_PAGEINPUT_VALUE_SELECTED:
        // v[0] is the index asked about and v[1] the answer. A control without options reports the
        // property as not available.
        if (c->fClass == PageInputClass::Combo)
            v[1] = plat::MessageSend(c->fWindow, ui::msg::CbGetCurSel, 0, 0) == v[0];
        else if (c->fClass == PageInputClass::List)
            v[1] = plat::MessageSend(c->fWindow, ui::msg::LbGetSel, static_cast<plat::WParam>(v[0]), 0) > 0;
        else
            return 0;
        return 1;
    case TOVA_PAGEINPUT_VALUE_OPTIONTEXT:
        // Checked before the item is read; an index outside the list is reported as not available
        // and leaves q->fText as it was.
        if (!list || v[0] < 0 || v[0] >= ItemCount(c))
            return 0;
        // The options are stored with "&" doubled by AddOption and the OPTIONTEXT property, which
        // is undone here.
        q->fText = CoreText(Undoubled(ItemText(c, v[0])));
        return q->fText ? 1 : 0;
    case TOVA_PAGEINPUT_VALUE_PREFERREDSIZE: {
        if (!list)
            return 0;
        // -1 marks the widest item as unknown, and the items are measured again just in that case.
        if (c->fWidest == -1)
            c->fWidest = NativeList_WidestItem(c->fWindow, c->fClass == PageInputClass::Combo);
        // Adds the same 30 pixels beside the text that MakeSelect adds to a list's columns. The
        // height of a list repeats that formula too: 4 rows of 15 plus 7 are 67.
        v[0] = c->fWidest + 30;
        v[1] = c->fClass == PageInputClass::Combo ? plat::WindowGetRect(c->fWindow).height()
                                                  : Clamp32(static_cast<int64_t>(c->fRows) * c->fLineHeight + 7);
        return 1;
    }
    default:
        return 0;
    }
}

tova_bool FormControl_AddOption(CPageInputWnd* c, const TPageInputOption* option)
{
    // The answer is 1 in each case, also for a control without options and for an item that could
    // not be added, so it says nothing about success.
    if (!c || !option || (c->fClass != PageInputClass::Combo && c->fClass != PageInputClass::List))
        return 1;
    const std::string text = Doubled(TextOf(option->fText));
    // A known widest width is kept up to date by measuring the new text alone; an unknown one is
    // left for the next request to measure in full.
    if (c->fWidest != -1) {
        const int32_t w = ui::TextWidth(ui::ControlFont(c->fWindow), text);
        c->fWidest = w > c->fWidest ? w : c->fWidest;
    }
    const auto lp = reinterpret_cast<plat::LParam>(text.c_str());
    if (c->fClass == PageInputClass::Combo) {
        const auto at = plat::MessageSend(c->fWindow, ui::msg::CbAddString, 0, lp);
        // A negative index is the control's error answer and must not be used as an item number
        // below.
        if (at < 0)
            return 1;
        plat::MessageSend(c->fWindow, ui::msg::CbSetItemData, static_cast<plat::WParam>(at),
                          static_cast<plat::LParam>(option->fData));
        // The first option becomes the current one, so the drop-down has a selection from the
        // start. A later option marked as selected takes over, and the last such one wins.
        if (at == 0 || option->fSelected)
            plat::MessageSend(c->fWindow, ui::msg::CbSetCurSel, static_cast<plat::WParam>(at), 0);
        return 1;
    }
    const auto at = plat::MessageSend(c->fWindow, ui::msg::LbAddString, 0, lp);
    if (at < 0)
        return 1;
    if (IsMultiple(c)) {
        if (option->fSelected)
            plat::MessageSend(c->fWindow, ui::msg::LbSetSel, 1, at);
        // Puts the anchor on the first selected item, which may be an earlier one than the item
        // just added. ListProc takes the line to keep in view from the anchor.
        for (int32_t i = 0, n = ItemCount(c); i < n; ++i)
            if (plat::MessageSend(c->fWindow, ui::msg::LbGetSel, static_cast<plat::WParam>(i), 0) > 0) {
                plat::MessageSend(c->fWindow, ui::msg::LbSetAnchorIndex, static_cast<plat::WParam>(i), 0);
                break;
            }
    } else if (option->fSelected) {
        plat::MessageSend(c->fWindow, ui::msg::LbSetCurSel, static_cast<plat::WParam>(at), 0);
    }
    return 1;
}

tova_bool FormControl_RemoveOption(CPageInputWnd* c, int32_t index)
{
    if (!c || (c->fClass != PageInputClass::Combo && c->fClass != PageInputClass::List))
        return 1;
    // Has to happen before the deletion, while the text can still be read. If the item is as wide
    // as the widest, another may be the widest now, so the width is marked as unknown.
    if (index >= 0 && index < ItemCount(c) &&
        ui::TextWidth(ui::ControlFont(c->fWindow), ItemText(c, index)) >= c->fWidest)
        c->fWidest = -1;
    plat::MessageSend(c->fWindow, c->fClass == PageInputClass::Combo ? ui::msg::CbDeleteString
                                                                       : ui::msg::LbDeleteString,
                      static_cast<plat::WParam>(index), 0);
    return 1;
}

void FormControl_ShowInput(CPageInputWnd* c, tova_bool show)
{
    if (!c)
        return;
    const bool visible = plat::WindowIsVisible(c->fWindow);
    if (show) {
        // The window's state is compared first, so showing a visible control or hiding a hidden
        // one does nothing.
        if (!visible)
            (void)plat::WindowShow(c->fWindow, true);
    } else if (visible) {
        // The place is read before the control is hidden, and the parent then redraws what the
        // control had covered.
        const plat::Rect place = plat::WindowGetRect(c->fWindow);
        (void)plat::WindowShow(c->fWindow, false);
        if (const WindowHandle parent = plat::WindowParent(c->fWindow))
            (void)plat::WindowInvalidateRect(parent, place);
    }
}

void FormControl_MoveInput(CPageInputWnd* c, int32_t x, int32_t y)
{
    if (!c)
        return;
    // Keeps the size and moves the corner: a control of 100 by 30 moved to 10, 20 gets the edges
    // 110 and 50.
    const plat::Rect r = plat::WindowGetRect(c->fWindow);
    (void)plat::WindowSetRect(c->fWindow, {x, y, Clamp32(int64_t(x) + r.width()), Clamp32(int64_t(y) + r.height())});
}

void FormControl_DestroyInput(CPageInputWnd* c)
{
    // The order counts below: the input id is cleared first, so that no action is sent for the
    // input while its windows go, and hiding the control has the pane redraw its place.
    if (!c)
        return;
    (void)plat::WindowSetUserData(c->fWindow, 0);
    FormControl_ShowInput(c, 0);
    // After this the procedures find no record for messages that still arrive during destruction.
    // The object is deleted next, so the caller's pointer is no longer valid.
    Unlink(c);
    Free(c);
}

int32_t FormControl_FocusInput(CPageInputWnd* c)
{
    const TFormControlHost* h = Host();
    if (h && h->fProgressingWindows)
        if (const int32_t loading = h->fProgressingWindows(h->fUser))
            return loading;
    // Buttons do not take the native focus, and neither do check boxes and radio buttons, which
    // are of the same class: the host window gets it, as it does for a null control.
    if (!c || c->fClass == PageInputClass::Button)
        FocusHostWindow();
    else
        (void)ui::FocusSet(c->fClass == PageInputClass::File ? c->fField : c->fWindow);
    return 0;
}

void FormControl_ClearFocusedControl() { FocusedControl(plat::kNoWindow); }

void FormControls_FillSlots(TAWSDisplayProcs* procs)
{
    // The casts drop the signatures, so the compiler will not notice a mismatch: whoever calls a
    // slot has to use exactly the parameters and the result of the function stored there, and both
    // sides must change together.
    void** s = procs->fSlots;
    s[kDisplay_CreateInput] = reinterpret_cast<void*>(&FormControl_CreateInput);
    s[kDisplay_SetInputProperty] = reinterpret_cast<void*>(&FormControl_SetInputProperty);
    s[kDisplay_GetInputProperty] = reinterpret_cast<void*>(&FormControl_GetInputProperty);
    s[kDisplay_AddOption] = reinterpret_cast<void*>(&FormControl_AddOption);
    s[kDisplay_RemoveOption] = reinterpret_cast<void*>(&FormControl_RemoveOption);
    s[kDisplay_ShowInput] = reinterpret_cast<void*>(&FormControl_ShowInput);
    s[kDisplay_MoveInput] = reinterpret_cast<void*>(&FormControl_MoveInput);
    s[kDisplay_DestroyInput] = reinterpret_cast<void*>(&FormControl_DestroyInput);
    s[kDisplay_FocusInput] = reinterpret_cast<void*>(&FormControl_FocusInput);
    s[kDisplay_ClearFocusedControl] = reinterpret_cast<void*>(&FormControl_ClearFocusedControl);
}

}  // namespace tova2
