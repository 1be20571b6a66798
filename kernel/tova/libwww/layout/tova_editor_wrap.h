// Line wrapping: a paragraph's flow of text, inline box marks, atomic
// inlines and line breaks turned into lines beside the floats of its float
// base, resumable under a time budget; the widths of a paragraph for table
// layout; the release of a paragraph's lines before its items move.
//
// Text is read and measured through the editor's text source: the page's
// text store in the character set of the page, and the width and height of
// text in an inline's font. Items are pinned only for one access.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

struct TPageEditorTextSource {
    // The page's text store, pinned for one wrap; nil when the page has none.
    const char* (*fLockText)(void* user);
    void (*fUnlockText)(void* user);
    // Width of the bytes in the font of the inline (the page's default font for nil).
    int32_t (*fTextWidth)(void* user, tova_pix inline_item, const char* text, int32_t length);
    // Ascent plus descent of the inline's font.
    int32_t (*fTextHeight)(void* user, tova_pix inline_item);
    void* fUser;
    int32_t fCharset;
    // The host font drawing shows the inline's text in (nil: the page's default font).
    void* (*fFont)(void* user, tova_pix inline_item);
};
// The source lives as long as the editor uses it.
void TPageEditor_SetTextSource(TPageEditor* editor, const TPageEditorTextSource* source);

// The caller's record for one paragraph.
struct TPageEditorWrapRequest {
    int32_t fLeft;    // out: the lines' smallest left, in the paragraph's block
    int32_t fRight;   // out: the lines' largest right
    int32_t fBudget;  // ms; negative: unbounded
    tova_bool fSuspended;  // out: the paragraph waits for more time or more content
    // out: how far the lines' ink reaches above and below, in the paragraph's
    // block; both are the paragraph's y when nothing hangs out of its lines.
    int32_t fTop, fBottom;
};

enum : uint32_t {
    TOVA_EDITOR_WRAP_FITTOWIDTH = 0x4,   // first option word: lines never overflow; nowrap and pre give way
    TOVA_EDITOR_WRAP_NOWORDWRAP = 0x80,  // first option word of the pane: narrow characters break anywhere
    TOVA_EDITOR_WRAP_NOKINSOKU = 0x100,  // the Japanese rules are off
    TOVA_EDITOR_WRAP_NONEGATIVEINDENT = 0x8,  // second option word: a negative text-indent counts as 0
    // Second option word: no line with text stands beside a float, a paragraph
    // ends below all floats, and a float's mark ends a line that holds text.
    TOVA_EDITOR_WRAP_FLOATCLEARING = 0x1,
    TOVA_EDITOR_WRAP_INKEXTENTS = 0x1,  // fifth option word: lines grow to hold their glyphs' ink
};

// Wraps the paragraph, whole or on from where a budget stopped it; false
// without a text source or when an item cannot be made (the paragraph is then
// marked wrapped as far as it got).
tova_bool TPageEditor_WrapParagraph(TPageEditor* editor, tova_pix paragraph, TPageEditorWrapRequest* request);
// The flow item a wrap stopped by its budget goes on from in the paragraph
// (its last line, left open for more content); nil when none waits there.
tova_pix TPageEditor_WrapResumeItem(TPageEditor* editor, tova_pix paragraph);
// Takes a wrapped paragraph apart: one fragment per text again, no lines.
void TPageEditor_UnwrapParagraph(TPageEditor* editor, tova_pix paragraph);
// Before a width measure, which reads each fragment as one run: a paragraph
// that holds lines, is marked wrapped, or has a text split into fragments
// (an earlier wrap whose mark was cleared, as a change next to it clears
// it) is taken apart and left unwrapped.
void TPageEditor_UnwrapForMeasure(TPageEditor* editor, tova_pix paragraph);
// The text of `item` (a text fragment of the paragraph) changed from its
// start on: the paragraph's lines before the one that holds it stay, and its
// next wrap starts at that line (whose y goes to out_line_y, in the
// paragraph). With `may_narrow` the text may have become narrower: the word
// that begins its line, which did not fit on the line before, may fit there
// now, so the wrap starts a line earlier. False when the paragraph must be
// wrapped whole instead: its first line, floats or inline boxes in the lines
// that follow, or another paragraph's wrap waiting to go on.
tova_bool TPageEditor_RewrapFromLine(TPageEditor* editor, tova_pix paragraph, tova_pix item, tova_bool may_narrow,
                                     int32_t* out_line_y);
// With unbounded width: the smallest width when any two characters may break
// (the tallest text or the longest unbreakable run, the smaller), the longest
// unbreakable run, the widest line and the lines laid end to end; each out
// may be nil. False without a text source.
tova_bool TPageEditor_MeasureParagraphWidths(TPageEditor* editor, tova_pix paragraph, int32_t* out_smallest,
                                             int32_t* out_minimum, int32_t* out_maximum, int32_t* out_sum);
// The room text in an inline takes beyond its glyphs: letter-spacing after
// every character and word-spacing after every space. Wrapping measures it and
// drawing lays the characters out by it, so both read it here.
struct TPageEditorSpacing {
    int32_t fLetter, fWord;
};
TPageEditorSpacing TPageEditor_SpacingOf(TPageEditor* editor, tova_pix inline_item);
int32_t TPageEditor_SpacingWidth(TPageEditorSpacing spacing, int32_t charset, const char* text, int32_t length);
// The byte length of the character at `bytes` in the charset (the core's
// step: 1 for a malformed sequence); 0 when it is cut off at the end.
int32_t TPageEditor_CharacterLength(int32_t charset, const uint8_t* bytes, int32_t remaining);

// The flow of a paragraph as one flat sequence (texts entered at their fragments).
tova_pix TPageEditor_NextFlowItem(TPageEditor* editor, tova_pix item);
// The item before `item` in its paragraph's flow (the mirror of the above); nil at the start.
tova_pix TPageEditor_PrevFlowItem(TPageEditor* editor, tova_pix item);
// The LINE of the wrapped paragraph whose flow holds `item`; nil when none does.
tova_pix TPageEditor_LineHolding(TPageEditor* editor, tova_pix paragraph, tova_pix item);

void TPageEditor_ReleaseParagraphLines(TPageEditor* editor, tova_pix paragraph, int32_t mode);

// The room an inside list marker `width` wide takes on its line.
int32_t TPageEditor_WrapMarkerRoom(const TPageEditor* editor, int32_t width);
// How far a line moves right by text-align `align` when its content leaves
// `room` pixels of the line free (none when there is no room).
int32_t TPageEditor_AlignLineShift(const TPageEditor* editor, int32_t align, int64_t room);
