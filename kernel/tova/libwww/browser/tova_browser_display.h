// Pane display wrappers: a pane draws, clips, invalidates and repaints only through its window's display interface.
//
// Each wrapper finds the display interface of the pane's window, passes the
// pane's plate and the caller's arguments, and for drawing first tests the
// request against the pane's clip rectangle, so that nothing outside the
// visible part of the pane reaches the display.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser.h"

// The colour that suppresses text and lines.
inline constexpr uint32_t kAWSColor_None = 0xFF000000u;
// Added to a text colour, it has the display draw each pictogram of the text in its own colour.
inline constexpr uint32_t kAWSColor_Pictograms = 0x01000000u;
// The colour to draw a run of text in: the handsets show the operator's
// pictograms of Shift_JIS text in their own colours, in the page and in its
// form controls alike. A colour that has its high byte already is left alone.
inline uint32_t AWSColor_OfText(uint32_t color, int32_t charset)
{
    return charset == TOVA_CHARSET_SHIFT_JIS && color < kAWSColor_Pictograms ? color | kAWSColor_Pictograms : color;
}

// The procedures of the slots the wrappers call; the first word is the pane's plate.
using TAWSDrawTextProc = void (*)(void* target, void* dc, void* font, const char* text, int32_t length,
                                  int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t color, int32_t flags);
using TAWSFillRectProc = void (*)(void* target, void* dc, const TRect* rect, uint32_t color);
using TAWSDrawImageProc = void (*)(void* target, void* dc, const void* image, const TRect* rect, int32_t sourceX,
                                   int32_t sourceY);
using TAWSInvalidateProc = void (*)(void* target, const TRect* rect);
using TAWSUpdateProc = void (*)(void* target);
using TAWSClipProc = void (*)(void* target, void* dc, TRect* rect);
using TAWSSetClipProc = void (*)(void* target, void* dc, const TRect* rect);
using TAWSFocusRingProc = void (*)(void* target, void* dc, const TRect* rect, int32_t width);
using TAWSScrollRectProc = void (*)(void* target, void* dc, const TRect* rect, int32_t dx, int32_t dy);
using TAWSBeginPaintProc = void* (*)(void* target, const TRect* rect);
using TAWSEndPaintProc = int32_t (*)(void* target, void* dc);
using TAWSDrawBorderProc = void (*)(void* target, void* dc, const TRect* outer, const TRect* inner,
                                    const uint32_t colors[4], const int32_t styles[4]);
using TAWSDrawBulletProc = void (*)(void* target, void* dc, void* font, intptr_t token, const TRect* rect,
                                    intptr_t color);
using TAWSAfterDrawProc = void (*)(void* target, void* dc, const TRect* rect);
using TAWSDrawPixelMapAtProc = void (*)(void* target, void* dc, const void* pixelMap, const TRect* rect,
                                        int32_t sourceX, int32_t sourceY, intptr_t value1, intptr_t value2);
using TAWSDrawFrameProc = void (*)(void* target, void* dc, const TRect* rect, intptr_t value1, intptr_t value2);
using TAWSRelativePositionProc = tova_bool (*)(void* target, void* other, int32_t kind, int32_t* outX,
                                               int32_t* outY);
// The toolkit's form of slot 36: the root pane's plate that holds the
// selection, the parent's plate to go back to, the selected pane's plate.
using TAWSSelectPaneProc = int32_t (*)(void* rootView, void* parentView, void* view, int32_t select);

// The word that names the pane to the display: its plate, or for a pane
// without one the host pane it shows in (none before it is attached).
void* TBrowserPane_DisplayWord(const TBrowserPane* pane);
// The pane of the browser's windows that the display word names, nil for
// none: what a display procedure was handed is looked up, never read, as
// a plate and a host pane both travel in that word.
TBrowserPane* TBrowser_PaneOfDisplayWord(TBrowser* browser, const void* word);

// The pane's view rectangle (what it shows) and its clip (what drawing may touch now).
void TBrowserPane_SetViewRect(TBrowserPane* pane, const TRect* view);
const TRect* TBrowserPane_ClipRect(const TBrowserPane* pane);

// Slot 14: a drawing handle for the rectangle (nil: nothing may be drawn
// now); the pane's clip starts again as its whole view.
void* TBrowserPane_BeginDraw(TBrowserPane* pane, const TRect* rect);
// Slot 15: what the display answers when the handle is given back (0 without a display).
int32_t TBrowserPane_EndDraw(TBrowserPane* pane, void* dc);
// Slot 64 (may be empty): what the display draws over a repainted rectangle
// once the page is in it (the pane's own chrome).
void TBrowserPane_CallAfterDraw(TBrowserPane* pane, void* dc, const TRect* rect);
// Slot 53: a border between two rectangles, when the outer one meets the clip.
void TBrowserPane_DrawBorder(TBrowserPane* pane, void* dc, const TRect* outer, const TRect* inner,
                             const uint32_t colors[4], const int32_t styles[4]);
// Slot 61: a list bullet of a style keyword, unless the colour is 0xFF000000
// or the rectangle misses the clip.
void TBrowserPane_DrawBullet(TBrowserPane* pane, void* dc, void* font, int32_t token, const TRect* rect,
                             uint32_t color);
// Slot 16: nothing for the colour 0xFF000000 or a rectangle outside the clip.
void TBrowserPane_DrawText(TBrowserPane* pane, void* dc, void* font, const char* text, int32_t length,
                           int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                           int32_t flags);
// Slot 22: the rectangle cut to the clip, when anything is left.
void TBrowserPane_FillRect(TBrowserPane* pane, void* dc, const TRect* rect, uint32_t color);
// A frame of `width` inside the rectangle, in four fills; a frame too wide
// for the rectangle fills it.
void TBrowserPane_DrawFrameRect(TBrowserPane* pane, void* dc, const TRect* rect, int32_t width, uint32_t color);
// Slot 23: the cut rectangle with the source offsets moved by the cut.
void TBrowserPane_DrawImage(TBrowserPane* pane, void* dc, const void* image, const TRect* rect, int32_t sourceX,
                            int32_t sourceY);
// Slot 57: an outline of a width above 0 whose rectangle, grown by the
// width, meets the clip; the rectangle is passed as given.
void TBrowserPane_DrawOutline(TBrowserPane* pane, void* dc, const TRect* rect, int32_t width);
// Slot 54: the display's clip; the pane's becomes it cut to the view.
void TBrowserPane_GetClipRect(TBrowserPane* pane, void* dc, TRect* out);
// Slot 55: the pane's clip becomes the rectangle cut to the view; the whole
// rectangle goes to the display.
void TBrowserPane_SetClipRect(TBrowserPane* pane, void* dc, const TRect* rect);
// Slot 25: the rectangle cut to the clip; the pane then needs repainting.
void TBrowserPane_InvalidateRect(TBrowserPane* pane, const TRect* rect);
// Slot 26: repaints a pane that needs it, unless its paint is held.
void TBrowserPane_UpdateDisplay(TBrowserPane* pane);
void TBrowserPane_HoldPaint(TBrowserPane* pane, int32_t delta);
// Slot 63 (may be empty): only for distances below the rectangle's size and
// a rectangle that meets the clip; the rectangle is passed as given.
void TBrowserPane_ScrollRect(TBrowserPane* pane, void* dc, const TRect* rect, int32_t dx, int32_t dy);

// Slot 24: a pixel map drawn into the cut rectangle, its source offsets moved
// back by the cut; nothing for a map without width or height.
struct TWWWPixelMap;
void TBrowserPane_DrawPixelMapAt(TBrowserPane* pane, void* dc, const TWWWPixelMap* pixelMap, const TRect* rect,
                                 int32_t sourceX, int32_t sourceY, intptr_t value1, intptr_t value2);
// Slot 67: a frame of the layout, when the rectangle meets the clip.
void TBrowserPane_DrawFrame(TBrowserPane* pane, void* dc, const TRect* rect, intptr_t value1, intptr_t value2);
// Slot 21: the pane's position relative to another pane (none: the screen),
// by a kind of position; false when either pane has no plate or the display
// has no answer.
tova_bool TBrowserPane_RelativePosition(TBrowserPane* pane, TBrowserPane* other, int32_t kind, int32_t* outX,
                                        int32_t* outY);
// Slot 36 (may be empty): asks the display to show the pane selected or not;
// false without the slot or for a pane without parent.
tova_bool TBrowserPane_SelectPane(TBrowserPane* pane, tova_bool select);
// Slot 59: tells the display that the focus went from the old pane's
// control (none) to the new pane's. Only panes with a plate of their own
// are named: nothing is told when the new pane has none (a window's root
// pane drawn into the host's window), an old pane without one goes as none.
// False when nothing was told.
using TAWSFocusChangeProc = void (*)(intptr_t window, void* newPlate, void* newControl, intptr_t window2,
                                     void* oldPlate, void* oldControl);
tova_bool TBrowserPane_AWSFocusChange(TBrowserPane* pane, void* control, TBrowserPane* oldPane, void* oldControl);
// Word 7 of the display interface: its flags.
uintptr_t TBrowserPane_AWSFlags(const TBrowserPane* pane);

// ---- Fonts, metrics, saved areas and scrolling ---------------------------------------------------
// What the display makes of a font and its metrics is the display's own;
// the wrappers pass the pane's plate first unless said otherwise.
// Slot 9: a display font for five values of a depot font record.
void* TBrowserPane_NewFont(TBrowserPane* pane, const void* face, int32_t size, const char* name, const void* style,
                           intptr_t extra);
// Slot 10 (no plate): the display font goes.
void TBrowserPane_DeleteFont(TBrowserPane* pane, void* font);
// Slot 11: the font's metrics into the record's metrics area; slot 12: a
// table of the font (a value and where it goes); slot 13: a text's width.
void TBrowserPane_AWSFontMetrics(TBrowserPane* pane, void* font, int32_t outMetrics[5]);
int32_t TBrowserPane_AWSFontTable(TBrowserPane* pane, void* font, int32_t value, int16_t outTable[256]);
int32_t TBrowserPane_TextWidth(TBrowserPane* pane, void* font, const char* text, int32_t length, int32_t value);
// Slots 14, 62 and 15: scrolling by copying saves a screen area, puts it
// back moved and frees it. Saving also hands the pane's layout its view as
// the area a drawing pass paints (0: nothing could be saved).
void* TBrowserPane_SaveArea(TBrowserPane* pane, const TRect* rect);
void TBrowserPane_RestoreArea(TBrowserPane* pane, void* area, const TRect* rect, int32_t dx, int32_t dy);
void TBrowserPane_FreeArea(TBrowserPane* pane, void* area);
// Slot 18: the pane's view size; slots 19 and 20 the display's two other
// sizes the layout's metrics use. Both out values 0 without an answer.
void TBrowserPane_ViewSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
void TBrowserPane_AWSViewSize2(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
void TBrowserPane_AWSScrollBarSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
// Slot 30: the bars' mode (bars 384 both, and a value); slot 31: one bar
// (256 vertical, 128 horizontal) at a position of a page size in a maximum.
void TBrowserPane_SetScrollBarMode(TBrowserPane* pane, int32_t bars, int32_t value);
void TBrowserPane_SetScrollBar(TBrowserPane* pane, int32_t bar, int32_t position, int32_t page, int32_t maximum);

// ---- Frames, panes and the cursor ----------------------------------------------------------------
// The toolkit makes one plate per pane: it stands as the pane's view plate
// and, where the display asks for a frame plate, as that too.
// Slot 29: a value for the pane's plate.
intptr_t TBrowserPane_AWSPaneOperation29(TBrowserPane* pane, intptr_t value);
// Slot 32: a plate for a new frame pane under the pane's plate, in a holder
// plate (none: the parent's own); slot 37: a plate for an inline frame of the
// pane's page with its holder. 1 and the new plates (and the display's word
// of the pane), 0 when the display made none.
int32_t TBrowserPane_AWSCreatePane(TBrowserPane* pane, void* holderPlate, int32_t* outWord, void** outPlate);
int32_t TBrowserPane_AWSCreateInlineFramePane(TBrowserPane* pane, void** outHolder, void** outPlate);
// Slots 33 and 34: a frameset's schema applied to the pane with the plates
// of its children, or cancelled (only for a frameset pane).
struct TFrameSetSchema;
int32_t TBrowserPane_ApplyFrameSetSchema(TBrowserPane* pane, const TFrameSetSchema* schema, void* const* children);
void TBrowserPane_CancelFrameSetSchema(TBrowserPane* pane);
// Slot 35: a pane that is no inline-frame root goes (with its frame plate
// only while the pane flag 0x10000000 says it has one of its own); slot 38:
// an inline-frame root pane goes with its holder plate (none: only itself).
enum : uint32_t { TOVA_PANE_OWN_FRAME_PLATE = 0x10000000 };
void TBrowserPane_AWSDestroyPane(TBrowserPane* pane, void* framePlate);
void TBrowserPane_AWSDestroyInlineFramePane(TBrowserPane* pane, void* holderPlate);
// Slots 39, 40, 41: the pane shown (painted into the drawing context given)
// or hidden, moved in its parent, resized.
void TBrowserPane_AWSShowPane(TBrowserPane* pane, void* dc, tova_bool show);
void TBrowserPane_AWSMovePane(TBrowserPane* pane, int32_t x, int32_t y);
void TBrowserPane_AWSResizePane(TBrowserPane* pane, int32_t width, int32_t height);
// Slot 42: the pane and another with a flag; 0 without an answer.
intptr_t TBrowserPane_AWSPaneOperation42(TBrowserPane* pane, TBrowserPane* other, int32_t flag);
// Slot 58: the front end's focus handler: the control takes the focus and
// starts its input (none: the focused control of the pane's plate lets go).
void TBrowserPane_AWSFocusControl(TBrowserPane* pane, void* control);
// Slot 56: the pointer's shape over the pane. The display may rewrite the
// request's shape to the one it shows.
int32_t TBrowserPane_SetCursor(TBrowserPane* pane, TAWSCursorRequest* cursor);

// ---- Form controls of the page -------------------------------------------------------------------
// Slots 44 and 45: a property of a control set, or read into the record
// given; 0 without an answer. The record is the toolkit's attribute record
// for the host's controls too (its words by code in pltypes.h); an answer's
// text is the tank's, which the caller frees.
struct TPWSAttribute;
int32_t TBrowserPane_SetWidgetProperty(TBrowserPane* pane, void* control, TPWSAttribute* value);
int32_t TBrowserPane_AWSGetControlValue(TBrowserPane* pane, void* control, TPWSAttribute* value);
// Slot 43: a host control made in the pane's host pane from a creation
// record, its text `font_height` pixels high; nil when the host makes none.
void* TBrowserPane_AWSCreateControl(TBrowserPane* pane, const void* record, int32_t font_height);
// Slot 52: the control destroyed.
void TBrowserPane_AWSDestroyControl(TBrowserPane* pane, void* control, int32_t type);
// Slots 46 to 49 (no plate): the select controls' operations on a widget
// with up to three values (slot 48 takes three, the others two).
intptr_t TBrowserPane_AWSOptionOperation(TBrowserPane* pane, int32_t slot, void* widget, intptr_t value1,
                                         intptr_t value2, intptr_t value3);
// Slots 50 and 51: a control of the pane's page shown or hidden (in a
// drawing context), moved to a place of the page.
int32_t TBrowserPane_AWSShowControl(TBrowserPane* pane, void* dc, void* control, tova_bool show);
void TBrowserPane_AWSMoveControl(TBrowserPane* pane, void* control, int32_t x, int32_t y);
// Slot 8 (may be empty) and the slots nothing in the core calls yet, which
// take up to six values: 8 (no plate; a value, an input type, two out
// values), 28 (the window's host object), 43 (one value, no plate), 52, 60,
// 65 and 66 (the pane's plate first). 0 without the slot.
intptr_t TBrowserPane_AWSForward(TBrowserPane* pane, int32_t slot, const intptr_t values[6]);
