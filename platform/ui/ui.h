// Drawn controls: edit, buttons, owner-drawn list and combo boxes, the open-file dialog.
//
// The controls are window classes of the loop layer with the desktop's
// message numbers, styles and notifications. A control is made with
// ControlCreate (the loop layer's windows have no style word, so the style,
// the control id and the enabled state live here); it draws itself into its
// window's surface on Paint and repaints synchronously when its state
// changes. Owner-draw and notifications go to the parent (DrawItem,
// MeasureItem, Command); a parent that hands them to ReflectToChild lets the
// control's own (possibly replaced) procedure answer them as Reflect + the
// message, which is how a derived control draws its own items.
//
// Text is ANSI (CP932): a lead byte and its trail byte are one character;
// carets and selections never stand between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/loop/keys.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"

namespace plat::text {
class Font;
}

namespace plat::ui {

// ---- class names ------------------------------------------------------------------------
inline constexpr std::string_view kEditClass = "EDIT";
inline constexpr std::string_view kButtonClass = "BUTTON";
inline constexpr std::string_view kListBoxClass = "LISTBOX";
inline constexpr std::string_view kComboBoxClass = "COMBOBOX";
inline constexpr std::string_view kComboListClass = "ComboLBox";
inline constexpr std::string_view kStaticClass = "STATIC";
inline constexpr std::string_view kScrollBarClass = "SCROLLBAR";
inline constexpr std::string_view kTabControlClass = "SysTabControl32";
// Registers the control classes once per process; true when they are there.
bool RegisterControlClasses();

// ---- styles -----------------------------------------------------------------------------
namespace ws {
inline constexpr uint32_t Popup = 0x80000000;  // a top-level window; without Caption also without a frame (menus)
inline constexpr uint32_t Child = 0x40000000;
inline constexpr uint32_t Visible = 0x10000000;
inline constexpr uint32_t Disabled = 0x08000000;
inline constexpr uint32_t ClipSiblings = 0x04000000;
inline constexpr uint32_t ClipChildren = 0x02000000;
inline constexpr uint32_t Caption = 0x00C00000;
inline constexpr uint32_t Border = 0x00800000;
inline constexpr uint32_t VScroll = 0x00200000;
inline constexpr uint32_t HScroll = 0x00100000;
inline constexpr uint32_t SysMenu = 0x00080000;
inline constexpr uint32_t TabStop = 0x00010000;
}  // namespace ws
namespace wsex {
inline constexpr uint32_t WindowEdge = 0x00000100;
inline constexpr uint32_t ClientEdge = 0x00000200;
inline constexpr uint32_t Right = 0x00001000;
inline constexpr uint32_t LeftScrollBar = 0x00004000;
}  // namespace wsex
namespace es {
inline constexpr uint32_t Left = 0x0000;
inline constexpr uint32_t Center = 0x0001;
inline constexpr uint32_t Right = 0x0002;
inline constexpr uint32_t Multiline = 0x0004;
inline constexpr uint32_t Password = 0x0020;
inline constexpr uint32_t AutoVScroll = 0x0040;
inline constexpr uint32_t AutoHScroll = 0x0080;
inline constexpr uint32_t ReadOnly = 0x0800;
}  // namespace es
namespace ss {
inline constexpr uint32_t Left = 0x0000;
inline constexpr uint32_t Center = 0x0001;
inline constexpr uint32_t Right = 0x0002;
inline constexpr uint32_t NoPrefix = 0x0080;  // "&" is a character, not a mnemonic mark
inline constexpr uint32_t Sunken = 0x1000;
// A picture control: draws the picture StmSetImage gave it, centred, and no text.
inline constexpr uint32_t Bitmap = 0x000E;
inline constexpr uint32_t TypeMask = 0x001F;
}  // namespace ss
namespace bs {
inline constexpr uint32_t PushButton = 0x0;
inline constexpr uint32_t DefPushButton = 0x1;
inline constexpr uint32_t CheckBox = 0x2;
inline constexpr uint32_t AutoCheckBox = 0x3;
inline constexpr uint32_t RadioButton = 0x4;
inline constexpr uint32_t AutoRadioButton = 0x9;
inline constexpr uint32_t TypeMask = 0xF;
inline constexpr uint32_t Bitmap = 0x80;
}  // namespace bs
namespace lbs {
inline constexpr uint32_t Notify = 0x0001;
inline constexpr uint32_t MultipleSel = 0x0008;
inline constexpr uint32_t OwnerDrawFixed = 0x0010;
inline constexpr uint32_t OwnerDrawVariable = 0x0020;
inline constexpr uint32_t HasStrings = 0x0040;
inline constexpr uint32_t NoIntegralHeight = 0x0100;
}  // namespace lbs
namespace cbs {
// An edit field over the selection field: the user types a text or picks one
// from the list. The box's window text is the field's.
inline constexpr uint32_t DropDown = 0x0002;
inline constexpr uint32_t DropDownList = 0x0003;
inline constexpr uint32_t OwnerDrawFixed = 0x0010;
inline constexpr uint32_t OwnerDrawVariable = 0x0020;
inline constexpr uint32_t HasStrings = 0x0200;
inline constexpr uint32_t NoIntegralHeight = 0x0400;
inline constexpr uint32_t DisableNoScroll = 0x0800;
}  // namespace cbs
namespace tcs {
inline constexpr uint32_t FocusNever = 0x8000;  // a click selects without taking the focus
}  // namespace tcs
namespace sbs {
inline constexpr uint32_t Horz = 0x0000;
inline constexpr uint32_t Vert = 0x0001;
}  // namespace sbs

// ---- messages ---------------------------------------------------------------------------
namespace msg {
inline constexpr MessageId DrawItem = 0x002B;     // lParam: DrawItemInfo*
inline constexpr MessageId MeasureItem = 0x002C;  // lParam: MeasureItemInfo*
inline constexpr MessageId SetFont = 0x0030;      // wParam: const text::Font* (borrowed), lParam: redraw
inline constexpr MessageId GetFont = 0x0031;
inline constexpr MessageId CaptureChanged = 0x0215;
// Edit.
inline constexpr MessageId EmGetSel = 0x00B0;  // start | end << 16
inline constexpr MessageId EmSetSel = 0x00B1;  // wParam start, lParam end (-1: the end)
inline constexpr MessageId EmScrollCaret = 0x00B7;
inline constexpr MessageId EmGetLineCount = 0x00BA;
inline constexpr MessageId EmReplaceSel = 0x00C2;  // lParam: const char* (zero-terminated)
inline constexpr MessageId EmSetLimitText = 0x00C5;
inline constexpr MessageId EmSetReadOnly = 0x00CF;
inline constexpr MessageId EmGetLimitText = 0x00D5;
inline constexpr MessageId EmPosFromChar = 0x00D6;  // x | y << 16 of the character's cell
inline constexpr MessageId EmCharFromPos = 0x00D7;  // lParam x | y << 16 → byte offset
// Buttons.
inline constexpr MessageId BmGetCheck = 0x00F0;
inline constexpr MessageId BmSetCheck = 0x00F1;
inline constexpr MessageId BmGetState = 0x00F2;
inline constexpr MessageId BmSetState = 0x00F3;
inline constexpr MessageId BmClick = 0x00F5;
inline constexpr MessageId BmGetImage = 0x00F6;
inline constexpr MessageId BmSetImage = 0x00F7;  // lParam: const gfx::Surface* (borrowed)
inline constexpr MessageId StmSetImage = 0x0172;  // lParam: const gfx::Surface* (borrowed); answers the old one
inline constexpr MessageId StmGetImage = 0x0173;
// List boxes.
inline constexpr MessageId LbAddString = 0x0180;     // lParam: const char*
inline constexpr MessageId LbInsertString = 0x0181;  // wParam index (-1: the end)
inline constexpr MessageId LbDeleteString = 0x0182;
inline constexpr MessageId LbResetContent = 0x0184;
inline constexpr MessageId LbSetSel = 0x0185;     // wParam select, lParam index (-1: all)
inline constexpr MessageId LbSetCurSel = 0x0186;  // single selection
inline constexpr MessageId LbGetSel = 0x0187;
inline constexpr MessageId LbGetCurSel = 0x0188;
inline constexpr MessageId LbGetText = 0x0189;  // lParam: std::string* (out)
inline constexpr MessageId LbGetTextLen = 0x018A;
inline constexpr MessageId LbGetCount = 0x018B;
inline constexpr MessageId LbGetTopIndex = 0x018E;
inline constexpr MessageId LbGetSelCount = 0x0190;
inline constexpr MessageId LbGetHorizontalExtent = 0x0193;
inline constexpr MessageId LbSetHorizontalExtent = 0x0194;  // wParam: the items' width in dots (ws::HScroll)
inline constexpr MessageId LbSetTopIndex = 0x0197;
inline constexpr MessageId LbGetItemData = 0x0199;
inline constexpr MessageId LbSetItemData = 0x019A;
inline constexpr MessageId LbSetAnchorIndex = 0x019C;  // the end a shift-extended selection starts from
inline constexpr MessageId LbGetAnchorIndex = 0x019D;
inline constexpr MessageId LbSetCaretIndex = 0x019E;
inline constexpr MessageId LbGetCaretIndex = 0x019F;
inline constexpr MessageId LbSetItemHeight = 0x01A0;
inline constexpr MessageId LbGetItemHeight = 0x01A1;
// Combo boxes.
inline constexpr MessageId CbLimitText = 0x0141;  // the edit field's limit (cbs::DropDown)
inline constexpr MessageId CbAddString = 0x0143;
inline constexpr MessageId CbDeleteString = 0x0144;
inline constexpr MessageId CbGetCount = 0x0146;
inline constexpr MessageId CbGetCurSel = 0x0147;
inline constexpr MessageId CbGetLbText = 0x0148;  // lParam: std::string* (out)
inline constexpr MessageId CbGetLbTextLen = 0x0149;
inline constexpr MessageId CbInsertString = 0x014A;
inline constexpr MessageId CbResetContent = 0x014B;
inline constexpr MessageId CbSetCurSel = 0x014E;
inline constexpr MessageId CbShowDropDown = 0x014F;
inline constexpr MessageId CbGetItemData = 0x0150;
inline constexpr MessageId CbSetItemData = 0x0151;
inline constexpr MessageId CbSetItemHeight = 0x0153;  // wParam -1: the selection field
inline constexpr MessageId CbGetItemHeight = 0x0154;
inline constexpr MessageId CbGetDroppedState = 0x0157;
inline constexpr MessageId CbGetDroppedWidth = 0x015F;
inline constexpr MessageId CbSetDroppedWidth = 0x0160;
inline constexpr MessageId CbInitStorage = 0x0161;
// Scroll bar. The bar never moves itself: a click or a drag reports
// HScroll/VScroll (wParam: the sb code | the thumb position << 16, lParam:
// the bar) to the parent, which sets the position it wants.
inline constexpr MessageId SbmSetPos = 0x00E0;    // wParam position, lParam redraw; the old position
inline constexpr MessageId SbmGetPos = 0x00E1;
inline constexpr MessageId SbmSetRange = 0x00E2;  // wParam minimum, lParam maximum
inline constexpr MessageId SbmGetRange = 0x00E3;  // wParam, lParam: int32_t* minimum and maximum (out)
// Tab control. Tabs stand in rows from the left, as wide as their text
// (never narrower than the minimum width) and wrap to a new row below when
// the window's width is used up; the selected tab is drawn in front.
inline constexpr MessageId TcmGetItemCount = 0x1304;
inline constexpr MessageId TcmGetItem = 0x1305;      // wParam index, lParam TabItem* (out); false out of range
inline constexpr MessageId TcmSetItem = 0x1306;      // wParam index, lParam const TabItem*
inline constexpr MessageId TcmInsertItem = 0x1307;   // wParam index (past the end: appended), lParam const TabItem*
inline constexpr MessageId TcmDeleteItem = 0x1308;
inline constexpr MessageId TcmDeleteAllItems = 0x1309;
inline constexpr MessageId TcmGetItemRect = 0x130A;  // wParam index, lParam Rect* (out, client coordinates)
inline constexpr MessageId TcmGetCurSel = 0x130B;
inline constexpr MessageId TcmSetCurSel = 0x130C;    // no notification; the previous selection
inline constexpr MessageId TcmHitTest = 0x130D;      // lParam x | y << 16 (client); the tab there or -1
inline constexpr MessageId TcmSetMinTabWidth = 0x1331;
// What a parent hands back to a control with ReflectToChild arrives as this + the message.
inline constexpr MessageId Reflect = 0x2000;
}  // namespace msg

inline constexpr LResult kListError = -1;

// Notification codes (Command: wParam = id | code << 16, lParam = control).
namespace en {
inline constexpr uint16_t SetFocus = 0x0100;
inline constexpr uint16_t KillFocus = 0x0200;
inline constexpr uint16_t Change = 0x0300;
inline constexpr uint16_t MaxText = 0x0501;
}  // namespace en
namespace bn {
inline constexpr uint16_t Clicked = 0;
}
namespace lbn {
inline constexpr uint16_t SelChange = 1;
inline constexpr uint16_t DoubleClick = 2;
inline constexpr uint16_t SetFocus = 4;
inline constexpr uint16_t KillFocus = 5;
}  // namespace lbn
namespace cbn {
inline constexpr uint16_t SelChange = 1;
inline constexpr uint16_t SetFocus = 3;
inline constexpr uint16_t KillFocus = 4;
inline constexpr uint16_t EditChange = 5;  // the edit field's text changed (cbs::DropDown)
inline constexpr uint16_t DropDown = 7;
inline constexpr uint16_t CloseUp = 8;
}  // namespace cbn

namespace tcn {
inline constexpr uint16_t SelChange = 0xFDD9;  // a click chose another tab
}  // namespace tcn

// A tab control's item: its text and the caller's value.
struct TabItem {
    std::string text;
    uintptr_t param = 0;
};

// What a scroll bar reports.
namespace sb {
inline constexpr uint16_t LineUp = 0;
inline constexpr uint16_t LineDown = 1;
inline constexpr uint16_t PageUp = 2;
inline constexpr uint16_t PageDown = 3;
inline constexpr uint16_t ThumbPosition = 4;
inline constexpr uint16_t ThumbTrack = 5;
inline constexpr uint16_t Top = 6;
inline constexpr uint16_t Bottom = 7;
inline constexpr uint16_t EndScroll = 8;
}  // namespace sb

// Button check and push states.
inline constexpr LResult kUnchecked = 0;
inline constexpr LResult kChecked = 1;
inline constexpr LResult kPushed = 4;
inline constexpr LResult kFocused = 8;

// The virtual keys the controls answer are the loop's.
namespace vk = ::plat::vk;

// ---- owner draw -------------------------------------------------------------------------
enum class ItemKind : uint32_t { ListBox = 2, ComboBox = 3, Button = 4 };
namespace oda {
inline constexpr uint32_t DrawEntire = 1, Select = 2, Focus = 4;
}
namespace ods {
inline constexpr uint32_t Selected = 0x0001, Disabled = 0x0004, Focus = 0x0010, ComboBoxEdit = 0x1000;
}
struct DrawItemInfo {
    ItemKind kind = ItemKind::ListBox;
    uint32_t controlId = 0;
    int32_t item = -1;  // -1: no item (an empty list's focus line)
    uint32_t action = oda::DrawEntire;
    uint32_t state = 0;
    WindowHandle window = kNoWindow;
    gfx::DrawContext* dc = nullptr;
    Rect rect;
    uintptr_t itemData = 0;
};
struct MeasureItemInfo {
    ItemKind kind = ItemKind::ListBox;
    uint32_t controlId = 0;
    int32_t item = -1;  // -1: the combo box's selection field
    int32_t width = 0;
    int32_t height = 0;
    uintptr_t itemData = 0;
};

// ---- window attributes --------------------------------------------------------------------
struct ControlParams {
    std::string_view className;
    std::string_view text;
    uint32_t style = ws::Child;
    uint32_t exStyle = 0;
    WindowHandle parent = kNoWindow;
    Rect rect;
    uint32_t id = 0;
};
// Creates a window with a style word; visible with ws::Visible. Any class
// may be made this way; the attributes stay with the handle until it ends.
[[nodiscard]] WindowHandle ControlCreate(const ControlParams& params);

[[nodiscard]] uint32_t WindowStyle(WindowHandle window);
[[nodiscard]] uint32_t WindowExStyle(WindowHandle window);
void WindowSetStyle(WindowHandle window, uint32_t style);
[[nodiscard]] uint32_t WindowControlId(WindowHandle window);
// Enabling sends Enable (wParam 1 or 0) when the state changes; a disabled
// window takes neither focus nor input. Returns whether it was disabled.
bool WindowEnable(WindowHandle window, bool enable);
[[nodiscard]] bool WindowIsEnabled(WindowHandle window);

// Sets the text and tells the control (SetText with lParam = the text).
bool ControlSetText(WindowHandle window, std::string_view text);

// A button whose window is the ellipse over its rectangle: it draws and takes
// the mouse only inside it. False for a window that is not a button.
bool ButtonSetOval(WindowHandle window, bool oval);

// ---- focus, capture, keys ---------------------------------------------------------------
// The keyboard focus of the process: KillFocus (wParam = the new one) to
// the old window, SetFocus (wParam = the old one) to the new. Refused
// (returns kNoWindow and changes nothing) for a disabled window; returns the
// previous focus otherwise.
WindowHandle FocusSet(WindowHandle window);
[[nodiscard]] WindowHandle FocusGet();
// The window that gets mouse input wherever the pointer is; the back end
// routes by it. Setting sends CaptureChanged to the old holder.
WindowHandle CaptureSet(WindowHandle window);
void CaptureRelease();
[[nodiscard]] WindowHandle CaptureGet();
// Shift and Control as the back end (or a test) reports them.
void KeyStateSet(uint32_t virtualKey, bool down);
[[nodiscard]] bool KeyIsDown(uint32_t virtualKey);

// Moves the focus from `window` to the next (or previous) sibling that has
// ws::TabStop and is visible and enabled, wrapping around; returns the new
// focus, kNoWindow when no other sibling takes it. Controls hand Tab, Enter
// and Escape that they do not use to their parent, whose procedure may call this.
WindowHandle FocusNextTabStop(WindowHandle window, bool backwards);
// Gives the focus to a control as the dialog keys do: an edit field reached
// so has all its text selected, for what is typed to replace it.
void FocusTabStop(WindowHandle window);

// The process's clipboard text (ANSI).
void ClipboardSet(std::string_view text);
[[nodiscard]] std::string ClipboardGet();
// The process's clipboard picture: a device-independent bitmap (its
// information header and bits); empty when none was put there.
void ClipboardSetPicture(std::vector<uint8_t> dib);
[[nodiscard]] std::vector<uint8_t> ClipboardGetPicture();

// ---- drawing ----------------------------------------------------------------------------
// Repaints at once (a Paint message) when the window is visible.
void Invalidate(WindowHandle window);
// The default control font (a desktop Gothic face); nullptr when no face is installed.
[[nodiscard]] const text::Font* DefaultFont();
// The desktop Gothic face at a pixel height (negative: character height,
// positive: cell height, 0: the default size), made once per height for the
// life of the process; nullptr when no face is installed.
[[nodiscard]] const text::Font* GothicFont(int32_t height);
// The font a control draws with (its SetFont one, else the default).
[[nodiscard]] const text::Font* ControlFont(WindowHandle window);
// Measures CP932 bytes with a font; without one every byte is 8 pixels.
[[nodiscard]] int32_t TextWidth(const text::Font* font, std::string_view text);
[[nodiscard]] int32_t TextHeight(const text::Font* font);
// Draws CP932 bytes with the cell's top-left at (x, y).
void TextDraw(gfx::DrawContext& dc, const text::Font* font, int32_t x, int32_t y, std::string_view text,
              gfx::ColorRef color);

// The desktop's classic system colours, as colour references.
enum class SysColor { ButtonFace, ButtonText, ButtonShadow, ButtonHighlight, DarkShadow, Window, WindowText,
                      Highlight, HighlightText, GrayText };
[[nodiscard]] gfx::ColorRef SystemColor(SysColor color);
// System metrics the controls use.
inline constexpr int32_t kVScrollWidth = 16;   // vertical scroll bar width
inline constexpr int32_t kHScrollArrow = 16;   // horizontal scroll bar arrow width
inline constexpr int32_t kEdgeHeight = 2;      // a 3-D edge

// A parent's procedure hands DrawItem, MeasureItem and Command from a child
// to the child as msg::Reflect + message (DrawItem and MeasureItem that the
// parent answers with 0 are reflected so by the control itself); returns the child's answer, or
// nothing when the message is not one of those or the child is unknown.
[[nodiscard]] bool ReflectToChild(WindowHandle parent, MessageId message, WParam wParam, LParam lParam,
                                  LResult& result);

// ---- text helpers -----------------------------------------------------------------------
// The start of the character before `offset` and the end of the one at it.
[[nodiscard]] size_t CharPrev(std::string_view text, size_t offset);
[[nodiscard]] size_t CharNext(std::string_view text, size_t offset);
// The longest prefix of at most `limit` bytes that ends on a character boundary.
[[nodiscard]] size_t CharFit(std::string_view text, size_t limit);
// The number of characters (a double-byte character counts once).
[[nodiscard]] size_t CharCount(std::string_view text);
// A control's text as drawn: "&x" shows x (the mnemonic mark), "&&" shows "&".
[[nodiscard]] std::string WithoutMnemonics(std::string_view text);

}  // namespace plat::ui
