// Line wrapping: what its files share (the state of one wrap or measure run, the line box
// of the line being closed). Private to tova_editor_wrap.cpp and tova_editor_wrap_linebox.cpp.
#pragma once

#include <climits>

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_linebreak.h"
#include "tova/libwww/layout/tova_editor_pixtable.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace linewrap {

inline int32_t TypeOf(TPageEditor* e, tova_pix pix) { return pix ? TPageEditor_ItemTypeID(e, pix) : -1; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
// A sum of sizes and positions kept inside 32 bits: huge sizes a page gives
// stop at the largest instead of wrapping round.
inline int32_t Saturated(int64_t v) { return v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : int32_t(v); }
// How far a box on a line may reach from the line's baseline: a picture or
// margin near the largest size is cut to it, so that the line's heights and
// the distances between its boxes stay inside 32 bits.
inline constexpr int32_t kLineReach = 1 << 29;
inline int32_t WithinReach(int32_t v) { return v > kLineReach ? kLineReach : v < -kLineReach ? -kLineReach : v; }

// The resume record of the paragraph that a budget stopped, in the editor's
// wrapping words: the paragraph, the item the next line starts at, its y, the
// paragraph's own width (negative: automatic) and the extents of its lines so far.
enum : int32_t {
    kResumeParagraph = 0,
    kResumeItem = 1,
    kResumeY = 2,
    kResumeWidth = 3,
    kResumeWidest = 4,
    kResumeFloatRight = 5,
    kResumeLeft = 6,
};

// kBreakBeforeCutOff: inside a fragment, before a character cut off at its
// end; the bytes from there on can never be measured, so no line starts at them.
enum : int32_t { kBreakBefore = 0, kBreakAfter = 1, kBreakInside = 2, kBreakAtSeparator = 3, kBreakBeforeCutOff = 4 };

// One inline on the way up its chain, its own step kept until the steps above it are known.
struct ChainStep {
    tova_pix fInline;
    int32_t fShift;
    bool fEdge;
};

// The state of one wrap or measure run, reset per line where the line loop says so.
struct Wrap {
    TPageEditor* fEditor;
    const TPageEditorTextSource* fSource;
    const char* fText;
    bool fMeasure;
    TPageEditorBreakRules fRules;
    tova_pix fParagraph;
    tova_pix fBase;
    int32_t fOriginX, fOriginY;  // the paragraph in its float base
    int32_t fWidth;              // INT_MAX when automatic
    int32_t fLeft, fAvailable, fLineY;
    // The line being filled.
    tova_pix fStart, fItem;
    int32_t fPen, fPending, fPrevClass;
    bool fTextHead, fHasContent, fForced;
    // The line before ended on its own, not at a line break or newline.
    bool fAfterWrap;
    // The cached text is a break point (a soft hyphen): it takes no room, and a line may end after it.
    bool fBreakPointText;
    bool fHasText;  // a visible character or an inline box's edge stands on the line
    tova_pix fWordItem;
    int32_t fWordStart, fWordChars;
    tova_pix fBreakItem;
    int32_t fBreakOffset, fBreakKind, fBreakPen;
    tova_pix fSpaceItem, fTailItem;
    int32_t fSpaceOffset, fSpaceWidth, fTailOffset, fTailWidth;
    int32_t fLineHeight;
    int32_t fHangAbove, fHangBelow;  // of the line last closed: its ink past its top and bottom
    int32_t fResumeOffset;  // measure runs: where in the first fragment the line starts
    // The current text's font data.
    tova_pix fCachedText, fInline;
    int32_t fSpaceW, fTextHeight;
    TPageEditorSpacing fSpacing;
    // Measures.
    int32_t fLongestWord, fWidestLine;
    int32_t fTallestText;  // the highest text placed, which a break between any two characters leaves as wide
    int64_t fLineSum;      // the measured lines laid end to end
    int32_t fWidestFloat;  // measure runs: the largest minimum width of a float met
    int64_t fFloatSum;     // and their maximum widths laid end to end
    int32_t fFloatRight;   // the right edge of the floats placed, in the paragraph
    bool fFloatClearing;   // TOVA_EDITOR_WRAP_FLOATCLEARING
    int32_t fScreenWidth;  // lines narrowed to a screen this wide; 0: the paragraph's own width
    bool fFit;           // fit-to-width: white-space never keeps a line from breaking
    bool fRootNowrap;    // the white-space of the block's own inline
    int32_t fIndent;     // where the line being filled starts
    bool fEmergency;     // an overlong line may be filled again breaking anywhere
    bool fKeepAnywhere;  // the break being recorded lies between two narrow characters
    // Deeply nested inlines would make every item of a line walk its whole
    // chain of inlines, and every inline open on a line scan the line: the
    // chains are kept for the run (inline -> its baseline, its edge-aligned
    // subtree), the line's items for the line being closed (item -> its place
    // on the line, inline -> its first CLOSEINLINE there).
    TPixTable fChains;
    TPixTable fLineItems;
    bool fLineKnown;  // fLineItems holds the line being closed
    ChainStep* fPath;
    int32_t fPathCapacity;
    bool fNoRoom;  // the tank had no room for them: the answers are right, but the line fails as out of memory
    bool fRefill;  // a float was placed beside the line being filled: it is filled again in the room left
};

inline int32_t CharLength(int32_t charset, const uint8_t* b, int32_t remaining)
{
    return TPageEditor_CharacterLength(charset, b, remaining);
}

inline int32_t Measure(Wrap* w, const char* text, int32_t length)
{
    if (length <= 0) return 0;
    return w->fSource->fTextWidth(w->fSource->fUser, w->fInline, text, length) +
           TPageEditor_SpacingWidth(w->fSpacing, w->fRules.fCharset, text, length);
}

// The ascent and descent of an inline's page font; an inline without one
// (its metrics only the em box of its size) stands on the baseline with the
// whole height the text source measures.
struct TextMetrics {
    int32_t fAscent, fDescent;
};

// Where an item stands on its line: the subtree it belongs to (nil: the
// line's root), its box and its ink (what it paints, glyphs and outline),
// tops relative to the baseline of the line's root.
struct ItemBox {
    bool fCounts;
    tova_pix fLevel;
    int32_t fTop, fHeight;
    int32_t fInkTop, fInkBottom;
};

// One level of the line's inline stack: the root, or a top- or bottom-
// aligned subtree, with its extent and ink relative to its own baseline.
struct LineLevel {
    tova_pix fInline;  // nil for the root
    int32_t fAlign;
    int32_t fBaseline;  // of the subtree, relative to the root's
    int32_t fTop, fBottom, fInkTop, fInkBottom;
};
// A line with more aligned subtrees than this stands the rest on the root's baseline.
inline constexpr int32_t kLineLevels = 16;

// The line box: the root's extent on its baseline, and each top- or bottom-
// aligned subtree as tall as its content, standing against the line box's
// top or bottom edge; the line is as tall as the tallest of them, and its
// ink may reach past it.
struct LineBox {
    int32_t fTop;     // of the root, relative to its baseline
    int32_t fHeight;  // of the line box
    int32_t fInkTop;  // relative to the root's baseline; the line box's top stands fTop - fInkTop below the LINE's
    int32_t fExtent;  // the LINE's height: the line box and all ink the stack holds
    LineLevel fLevels[kLineLevels];
    int32_t fCount;
};

// The margin box of an inline block or inline table: the block its float base holds.
struct BoxSize {
    int32_t fWidth, fHeight;
};
BoxSize InlineBlockSize(TPageEditor* e, tova_pix mark);
bool IsGlyphMarker(int32_t list_style_type);

// The INLINE a flow item lies in.
tova_pix InlineOf(TPageEditor* e, tova_pix item);
TextMetrics MetricsOf(Wrap* w, tova_pix inline_item, int32_t* out_line_height = nullptr);
// How far an inline's text stands below the baseline of the line's root (negative: above it).
int32_t BaselineOf(Wrap* w, tova_pix inline_item);
// The innermost top- or bottom-aligned inline around an inline's text, nil when there is none.
tova_pix SubtreeOf(Wrap* w, tova_pix inline_item);
int32_t MarkerTop(Wrap* w, tova_pix marker);
bool IsReplaced(int32_t type);
ItemBox BoxOfItem(Wrap* w, tova_pix item);
// The y in the paragraph of a box whose top stands `top` from the root's
// baseline, in the subtree `inline_item` (nil: the root).
int32_t LineYOf(Wrap* w, LineBox* box, tova_pix inline_item, int32_t top);
void MeasureLineBox(Wrap* w, tova_pix first, tova_pix last, LineBox* box);
// Gives the inline boxes on a placed line the top of their border box and,
// in quirks mode, backgrounds that cover the content they hold.
void PlaceInlineBackgrounds(Wrap* w, tova_pix first, tova_pix last, LineBox* box);

}  // namespace linewrap
