// Host layer: what both code lines' native form controls show and decide alike.
//
// A button's caption and its label window, the owner-drawn items of the
// selection lists, the edit limits and the page scroll that keeps a caret
// line in view. Both kernels' form-control windows compile this one source,
// so the two lines cannot drift apart where they give the same results; it
// reads only the platform's windows and controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/loop/messages.h"
#include "platform/ui/ui.h"

namespace plat::text {
class Font;
}

struct NativeRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Appends to a caller's buffer, counting what does not fit: measuring and
// writing go through the same code, so they cannot disagree. Finishing
// zero-ends the text; a buffer too small for the whole text gets none of it
// (a cut one would be read as complete). Returns the bytes without the zero.
struct NativeTextSink {
    char* out;
    int32_t size;
    int32_t used;
};
void NativeSink_Put(NativeTextSink* sink, const char* text, int32_t length);
void NativeSink_PutCS(NativeTextSink* sink, const char* text);
int32_t NativeSink_Finish(NativeTextSink* sink);

// A control window with the desktop's style words.
plat::WindowHandle NativeControl_Make(std::string_view className, std::string_view text, uint32_t style,
                                      uint32_t exStyle, plat::WindowHandle parent, const plat::Rect& rect, uint32_t id);

// The edit's limit at creation (-1 gives 0x7FFF) and through the limit
// property (-1 gives 0x7FFFFFFF; another negative value leaves `current`).
int32_t NativeControl_CreateLimit(int32_t maxLength);
int32_t NativeControl_PropertyLimit(int32_t value, int32_t current);

// A push button's caption: "&" doubled, line feeds and tabs as spaces.
// Writes at most `outSize` bytes with a terminating zero; with a nil `out`
// returns the bytes needed without the zero.
int32_t NativeButton_Caption(const char* value, int32_t length, char* out, int32_t outSize);

// The label window of a button (CJpnButton): the window text it is made with,
// its place for check and radio styles and for push buttons, and its font
// height (0 until the button's font is set: then the label's height).
inline constexpr char kNative_LabelText[] = "CJpnLabel";
NativeRect NativeLabel_Placement(uint32_t buttonStyle, int32_t width, int32_t height);
void NativeLabel_SetFontHeight(plat::WindowHandle label, int32_t height);
int32_t NativeLabel_FontHeight(plat::WindowHandle label);
// A button's label of the window class `labelClass` (whose procedure is
// NativeLabel_Procedure) over its face; none when it cannot be made.
plat::WindowHandle NativeLabel_Make(std::string_view labelClass, plat::WindowHandle button, std::string_view caption);
// What the label does after its button has handled a message: it moves with
// a resize and paints again over the face the button drew.
void NativeLabel_FollowButton(plat::WindowHandle button, plat::WindowHandle label, plat::MessageId message);
// The label's window procedure: paints the caption in the Gothic face on the
// button face and hands its keys and clicks to its button.
plat::LResult NativeLabel_Procedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp);

// A list's or drop-down's item height and its own font height for the core
// font's height h: |h| + 3 and 3 - that.
int32_t NativeList_ItemHeight(int32_t fontHeight);

// A drop-down item's text laid out character by character from 2 pixels in
// (a lead byte and its trail byte are one character): in the list it wraps
// to a new line before a character that would reach `width`; in the
// selection field it stays on one line. Returns the lines' start offsets
// (at most `maxLines`, the count in *outCount) through `starts`; the widths
// come from `measure`.
int32_t NativeCombo_LayoutLines(const char* text, int32_t length, int32_t width, bool wrap,
                                int32_t (*measure)(void* user, const char* ch, int32_t bytes), void* user,
                                int32_t* starts, int32_t maxLines);
// The colours of a drop-down item: selected 0x642000 (GDI form) with white, else white with black.
inline constexpr uint32_t kNative_ComboSelectedFill = 0x642000;

// A selection list's items (a drop-down's when `combo`): an item's text as
// stored, their count, and the width of the widest in the control's font.
std::string NativeList_ItemText(plat::WindowHandle list, bool combo, int32_t index);
int32_t NativeList_ItemCount(plat::WindowHandle list, bool combo);
int32_t NativeList_WidestItem(plat::WindowHandle list, bool combo);

// The owner-drawn items. `text` is the item as drawn (its "&&" already
// shown once); `font` the list's own face, nil for the control's.
void NativeList_DrawItem(const plat::text::Font* font, std::string_view text, const plat::ui::DrawItemInfo* info);
void NativeCombo_DrawItem(plat::WindowHandle combo, const plat::text::Font* font, std::string_view text,
                          const plat::ui::DrawItemInfo* info);
// A drop-down item's height: its text wrapped across the list's width; the
// selection field (item -1) is `fieldHeight` when that is positive.
void NativeCombo_MeasureItem(plat::WindowHandle combo, int32_t fieldHeight, std::string_view text,
                             plat::ui::MeasureItemInfo* info);

// The page scroll that brings a line into a pane of `paneHeight` (the
// line's top relative to the pane's top); 0 when it shows already.
int32_t Native_ScrollAmount(int32_t lineTop, int32_t lineHeight, int32_t paneHeight);
