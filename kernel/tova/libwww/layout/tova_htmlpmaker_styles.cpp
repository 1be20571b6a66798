// HTML page maker: the built-in look of each element type (its default style,
// written at origin 32); the presentational attributes are written by
// tova_htmlpmaker_attrstyles.cpp.
#include <array>
#include <cstring>
#include <utility>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style_enum_texts.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlstyle;

namespace {

// ---- Default styles -----------------------------------------------------------------------------

using TStyleProc = tova_bool (*)(THTMLPageMaker* self, tova_pix element, TStyleWriter* w);

// The class's margin settings: (value, divisor, unit) triples.
void Triple(THTMLPageMaker* self, TStyleWriter* w, int32_t name, bool second, int32_t index)
{
    // The index counts words, not triples: index 24 reads words 24, 25 and 26 as value, divisor
    // and unit. The two blocks are laid out independently, so an index is only meaningful together
    // with the block it was chosen for.
    const int32_t* block = second ? Cls(self)->fLengths2 : Cls(self)->fLengths1;
    THTMLPageMaker_WriteLength(w, name, &block[index]);
}

// Vertical margins of a block from two words of the first block that share one divisor and unit.
void VerticalMargins(THTMLPageMaker* self, TStyleWriter* w, int32_t index)
{
    // Four words are read here, in the order top, bottom, divisor, unit, which is not the triple
    // layout that Triple expects. Index 16, for example, takes words 16 to 19, and the next group
    // of this kind starts at 20. The local arrays regroup them into two triples for
    // THTMLPageMaker_WriteLength.
    const int32_t* b = Cls(self)->fLengths1;
    const int32_t top[3] = {b[index], b[index + 2], b[index + 3]};
    const int32_t bottom[3] = {b[index + 1], b[index + 2], b[index + 3]};
    THTMLPageMaker_WriteLength(w, TOVA_STYLE_NAME_MARGIN_TOP, top);
    THTMLPageMaker_WriteLength(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, bottom);
}

// The switch is a bit of the class, not of the page, and it selects the older handsets' branch
// throughout these defaults.
bool PixelDefaults(THTMLPageMaker* self) { return (Cls(self)->fMakerFlag & TOVA_HTMLPMAKER_PIXEL_DEFAULTS) != 0; }

// Declared ahead because SettingPixels calls it before its definition.
int32_t StepHeight(THTMLPageMaker* self, int32_t n);

// A margin setting (value, divisor, unit) as the pixels the older handsets
// write: one in em counts the page's default font height.
int32_t SettingPixels(THTMLPageMaker* self, int32_t value, int32_t divisor)
{
    // A zero divisor marks a plain number, which passes through unchanged. Otherwise the value is
    // a fraction of the step 3 height: value 3 over divisor 2 with a height of 16 gives 24 pixels.
    // The product is taken in 64 bits so that it cannot overflow before the division, which drops
    // any remainder.
    return divisor ? int32_t(int64_t(value) * StepHeight(self, 3) / divisor) : value;
}

// The older handsets' vertical margins: the pair at `index` of the first block, in pixels.
void VerticalPixels(THTMLPageMaker* self, TStyleWriter* w, int32_t index)
{
    // Reads the same four-word group as VerticalMargins, but the unit word at index + 3 is not
    // consulted: only whether the divisor is zero decides how a value is converted.
    const int32_t* b = Cls(self)->fLengths1;
    Px(w, TOVA_STYLE_NAME_MARGIN_TOP, SettingPixels(self, b[index], b[index + 2]));
    Px(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, SettingPixels(self, b[index + 1], b[index + 2]));
}

void MaxTopBottom(THTMLPageMaker* self, TStyleWriter* w, int32_t index)
{
    // The older handsets get no maxima whatever the page flags say, so callers may call this
    // without testing PixelDefaults first.
    if (PixelDefaults(self) || !(PageFlags(self) & kPageMaxTopBottom))
        return;
    // One triple of the second block serves both edges, so the top and bottom maxima of an element
    // cannot differ.
    Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, true, index);
    Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_BOTTOM, true, index);
}

tova_bool BlockOnly(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Block(w);
    return tova_true;
}

tova_bool HideAlways(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Hide(w);
    return tova_true;
}

tova_bool Bold(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_FONT_WEIGHT, E("700"));
    return tova_true;
}

tova_bool Italic(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_ITALIC);
    return tova_true;
}

tova_bool Address(THTMLPageMaker* self, tova_pix e, TStyleWriter* w)
{
    Block(w);
    return Italic(self, e, w);
}

tova_bool LineThrough(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Decoration(w, TOVA_STYLE_TEXTDECOR_LINETHROUGH);
    return tova_true;
}

tova_bool Underline(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Decoration(w, TOVA_STYLE_TEXTDECOR_UNDERLINE);
    return tova_true;
}

tova_bool Blink(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Decoration(w, TOVA_STYLE_TEXTDECOR_BLINK);
    return tova_true;
}

tova_bool Big(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Keyword(w, TOVA_STYLE_NAME_FONT_SIZE, E("x_larger"));
    return tova_true;
}

tova_bool Small(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Keyword(w, TOVA_STYLE_NAME_FONT_SIZE, E("x_smaller"));
    return tova_true;
}

tova_bool Sub(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_SUB);
    Keyword(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_ENUM_SMALLER);
    return tova_true;
}

tova_bool Sup(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_SUPER);
    Keyword(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_ENUM_SMALLER);
    return tova_true;
}

tova_bool Center(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Block(w);
    Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, E("x_center"));
    return tova_true;
}

// Gives the element the monospace family, and returns false only when the string could not be
// kept. The string is obtained before any tuple is touched, so that failure leaves the family
// already held in place. The 9 is the length of the text without its terminating zero.
tova_bool Monospace(THTMLPageMaker* self, TStyleWriter* w)
{
    const TFixedString family = THTMLPageMaker_KeepString(self, "monospace", 9);
    if (!family)
        return tova_false;
    // A family the element already holds in another form gives way, unless it is final.
    if (const TStyleTuple* held = TStyleWriter_FindTuple(w, TOVA_STYLE_NAME_FONT_FAMILY)) {
        // A final family stays and still counts as success, so the caller goes on normally.
        if (held->fFlag & TOVA_STYLE_FLAG_FINAL) return tova_true;
        // The old tuple has to go first, since one of another size cannot be overwritten in place.
        TStyleWriter_RemoveTuple(w, TOVA_STYLE_NAME_FONT_FAMILY);
    }
    TStyleWriter_SetString(w, TOVA_STYLE_NAME_FONT_FAMILY, 0, TOVA_STYLE_ENUM_ANON, family);
    return tova_true;
}

// This passes on the result of Monospace, which makes it the one default procedure that can report
// failure. Preformatted and Textarea discard that result.
tova_bool Code(THTMLPageMaker* self, tova_pix, TStyleWriter* w) { return Monospace(self, w); }

tova_bool Preformatted(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    Block(w);
    Enum(w, TOVA_STYLE_NAME_WHITE_SPACE, E("pre"), kLock);
    // Words 20 to 23 of the first block hold these margins. The 24 on the next line indexes the
    // second block, so it does not collide with the Blockquote triple that starts at 24 in the
    // first.
    VerticalMargins(self, w, 20);
    MaxTopBottom(self, w, 24);
    (void)Monospace(self, w);  // the family is a nicety here
    return tova_true;
}

tova_bool Paragraph(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    Block(w);
    // The older handsets use a fixed 19 pixels here, without regard to the class's settings or the
    // font height.
    if (PixelDefaults(self)) {
        Px(w, TOVA_STYLE_NAME_MARGIN_TOP, 19);
        Px(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, 19);
        return tova_true;
    }
    VerticalMargins(self, w, 16);
    MaxTopBottom(self, w, 21);
    return tova_true;
}

tova_bool Blockquote(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    Block(w);
    if (PixelDefaults(self)) {
        // Each side has a triple of its own, starting at 24, 27, 30 and 33, so unlike the paired
        // margins each side can have its own divisor. The unit words 26, 29, 32 and 35 are skipped
        // because the result is written in pixels.
        const int32_t* b = Cls(self)->fLengths1;
        Px(w, TOVA_STYLE_NAME_MARGIN_TOP, SettingPixels(self, b[24], b[25]));
        Px(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, SettingPixels(self, b[27], b[28]));
        Px(w, TOVA_STYLE_NAME_MARGIN_LEFT, SettingPixels(self, b[30], b[31]));
        Px(w, TOVA_STYLE_NAME_MARGIN_RIGHT, SettingPixels(self, b[33], b[34]));
        return tova_true;
    }
    Triple(self, w, TOVA_STYLE_NAME_MARGIN_TOP, false, 24);
    Triple(self, w, TOVA_STYLE_NAME_MARGIN_BOTTOM, false, 27);
    Triple(self, w, TOVA_STYLE_NAME_MARGIN_LEFT, false, 30);
    Triple(self, w, TOVA_STYLE_NAME_MARGIN_RIGHT, false, 33);
    // The side maxima have their own page flag, apart from the one that MaxTopBottom tests. In the
    // second block, left and right have separate triples at 30 and 33, while top and bottom share
    // the one at 27.
    if (PageFlags(self) & kPageMaxSides) {
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, true, 30);
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_RIGHT, true, 33);
    }
    MaxTopBottom(self, w, 27);
    return tova_true;
}

tova_bool DefinitionList(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    // The margins come from the same words as those of List, 12 in the first block and 18 in the
    // second, so changing them moves both kinds of list. Unlike List, this writes them at every
    // nesting depth.
    Block(w);
    if (PixelDefaults(self)) {
        VerticalPixels(self, w, 12);
        return tova_true;
    }
    VerticalMargins(self, w, 12);
    MaxTopBottom(self, w, 18);
    return tova_true;
}

bool IsList(int32_t token)
{
    // DL is left out on purpose of the count: List tallies it separately, and ListItem does not
    // accept it as a list around an item.
    return token == TOVA_HTML_TAG_UL || token == TOVA_HTML_TAG_OL || token == TOVA_HTML_TAG_DIR ||
           token == TOVA_HTML_TAG_MENU;
}

tova_bool List(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    TPageOutline* outline = Outline(self);
    int32_t lists = 0, dls = 0;
    // The walk starts at the element itself, so an outermost list ends with lists equal to 1, not
    // 0. It runs up to the root because both counts need every ancestor.
    for (tova_pix at = element; at != tova_pix_nil; at = TTree_Parent(&outline->fTree, at)) {
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        lists += IsList(token) ? 1 : 0;
        dls += token == TOVA_HTML_TAG_DL ? 1 : 0;
    }
    Block(w);
    // Only a list with no other list or DL around it gets vertical margins. A UL inside a DL has
    // lists 1 and dls 1, a sum of 2, and so gets none.
    if (lists + dls == 1 && PixelDefaults(self)) {
        VerticalPixels(self, w, 12);
    } else if (lists + dls == 1) {
        VerticalMargins(self, w, 12);
        MaxTopBottom(self, w, 18);
    }
    // An OL is numbered in decimal at any depth. The other kinds choose their marker by the number
    // of lists, in which an enclosing OL counts but a DL does not: a UL inside an OL has lists 2
    // and gets a circle, and one level deeper it gets a square.
    int32_t type = TOVA_STYLE_ENUM_DECIMAL;
    if (TPageOutline_HTMLToken(outline, element) != TOVA_HTML_TAG_OL)
        type = lists == 1 ? TOVA_STYLE_ENUM_DISC : lists == 2 ? TOVA_STYLE_ENUM_CIRCLE : TOVA_STYLE_ENUM_SQUARE;
    Enum(w, TOVA_STYLE_NAME_LIST_STYLE_TYPE, type);
    return tova_true;
}

tova_bool ListItem(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM);
    TPageOutline* outline = Outline(self);
    // The search begins at the parent and stops at the nearest list. Only an item with no list
    // above it reaches the code below, which puts its marker inside the item's own box.
    for (tova_pix at = TTree_Parent(&outline->fTree, element); at != tova_pix_nil; at = TTree_Parent(&outline->fTree, at))
        if (IsList(TPageOutline_HTMLToken(outline, at)))
            return tova_true;
    Enum(w, TOVA_STYLE_NAME_LIST_STYLE_POSITION, TOVA_STYLE_ENUM_INSIDE);
    return tova_true;
}

// The pixel height of size step n (1 to 7) in the handset's own fonts, never
// 0; the usual heights stand in for a step the pane has no font size for.
int32_t StepHeight(THTMLPageMaker* self, int32_t n)
{
    // The font database keeps its sizes in reverse order: step 7 is in slot 0 and step 1 in slot
    // 6. The step is not checked here, so callers must keep it within 1 to 7.
    const TPageFontDatabase* database = Pane(self) ? TBrowserPane_FontDatabase(Pane(self)) : nullptr;
    const int32_t size = database ? database->fSizes[7 - n] : 0;
    if (size > 0)
        return size;
    // The floor of 1 matters because Heading divides by this height.
    return self->fFontHeights[n] > 0 ? self->fFontHeights[n] : 1;
}

tova_bool Heading(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    // This relies on the tokens H1 to H6 being consecutive. H1 gives n 1 and step 6, and H6 gives
    // n 6 and step 1, so the step stays within what StepHeight accepts.
    const int32_t n = TPageOutline_HTMLToken(Outline(self), element) - TOVA_HTML_TAG_H1 + 1;
    const int32_t step = 7 - n;
    const int32_t* b = Cls(self)->fLengths1;
    // The first block holds a top and bottom pair of plain pixel values for each heading level,
    // with no divisor or unit: words 36 and 37 for H1, up to 46 and 47 for H6.
    const int32_t top = b[36 + 2 * (n - 1)];
    const int32_t bottom = b[37 + 2 * (n - 1)];
    Block(w);
    Enum(w, TOVA_STYLE_NAME_FONT_WEIGHT, E("700"));
    if (ModeA(self) || PixelDefaults(self)) {
        // The size is written as the step less 8, not as a height: H1 writes -2 and H6 writes -7.
        // FormControlFont uses the same form.
        Px(w, TOVA_STYLE_NAME_FONT_SIZE, step - 8);
        Px(w, TOVA_STYLE_NAME_MARGIN_TOP, top);
        Px(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, bottom);
    } else {
        // Sizes relative to the page's default size step 3.
        const int32_t base = StepHeight(self, 3);
        // The em values below are in thousandths. With a step 3 height of 16 and an own height of
        // 32, the font size becomes 2000, that is 2 em.
        const int32_t own = StepHeight(self, step);
        Em(w, TOVA_STYLE_NAME_FONT_SIZE, int32_t(int64_t(own) * 1000 / base));
        // The margins are divided by the heading's own height and not by the base, because an em
        // in a margin counts the element's own font size. A top of 20 pixels at a height of 32
        // becomes 625, which comes back to 20 pixels when laid out.
        Em(w, TOVA_STYLE_NAME_MARGIN_TOP, int32_t(int64_t(top) * 1000 / own));
        Em(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, int32_t(int64_t(bottom) * 1000 / own));
    }
    if (!PixelDefaults(self) && (PageFlags(self) & kPageMaxTopBottom)) {
        // The second block holds full triples here, so the stride is 3 and not the 2 of the first
        // block: H1 starts at word 36 and H6 at word 51. Both edges use the same triple.
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, true, 36 + 3 * (n - 1));
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_BOTTOM, true, 36 + 3 * (n - 1));
    }
    return tova_true;
}

tova_bool Html(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK, kLock);
    return tova_true;
}

tova_bool Rule(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    Block(w);
    Px(w, TOVA_STYLE_NAME_HEIGHT, 0);
    AllBorders(w, TOVA_STYLE_ENUM_INSET, 1);
    // Half an em, since Em counts in thousandths.
    Em(w, TOVA_STYLE_NAME_MARGIN_TOP, 500);
    Em(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, 500);
    if (!PixelDefaults(self) && (PageFlags(self) & kPageMaxTopBottom)) {
        Em(w, TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, 500);
        Em(w, TOVA_STYLE_NAME_X_MAX_MARGIN_BOTTOM, 500);
    }
    return tova_true;
}

tova_bool Fieldset(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Block(w);
    AllBorders(w, TOVA_STYLE_ENUM_INSET, 1);
    return tova_true;
}

// Sets each font property explicitly so that a control does not inherit bold, italic or a large
// size from the text around it. INPUT and SELECT use it as it is, while Button and Textarea call
// it first and then write over parts of it.
tova_bool FormControlFont(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Color(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_COLOR_TRANSPARENT);
    // This is size step 2 in the step less 8 form that Heading uses, so the value written is -6.
    Px(w, TOVA_STYLE_NAME_FONT_SIZE, 2 - 8);
    Enum(w, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_NORMAL);
    Enum(w, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_400);
    Enum(w, TOVA_STYLE_NAME_FONT_VARIANT, TOVA_STYLE_ENUM_NORMAL);
    // A string tuple with the keyword, so that a family of the page's sheets
    // replaces it in place: a tuple of another size could not be overwritten.
    TStyleWriter_SetString(w, TOVA_STYLE_NAME_FONT_FAMILY, 0, TOVA_STYLE_ENUM_NONE, tova_handle_nil);
    return tova_true;
}

// The state flags of the element's event target. An element not laid out
// yet has no target (0), and none is made for the asking.
uint32_t TargetFlags(THTMLPageMaker* self, tova_pix element)
{
    // While fLayout is set the editor is taken as absent, and the result is then 0. Each lookup
    // below runs only if the one before it found something, so a missing editor, depot, item or
    // target ends in the same 0.
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    const tova_pix item = editor && depot ? THTMLPageMaker_LayoutItemOf(self, element) : tova_pix_nil;
    const tova_pix target = item ? TPageEditor_FindElementEventTarget(editor, item) : tova_pix_nil;
    return target ? TPageDepot_ReadEventTarget(depot, target).fFlag : 0;
}

// Whether the user holds the button element down: its event target is pressed.
bool ButtonPressed(THTMLPageMaker* self, tova_pix element)
{
    return (TargetFlags(self, element) & TOVA_EVENTTARGET_PRESSED) != 0;
}

// A link already laid out takes the page's rules of every origin as its
// built-in look, in its link state of now.
tova_bool Anchor(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    // An anchor whose target carries neither link bit, or that has no target yet, gets no built-in
    // look, and that is reported as success.
    if (!(TargetFlags(self, element) & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)))
        return tova_true;
    HTMLPageMaker_LinkStyleHook(self, element, w);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    const uint32_t match = uint32_t(THTMLPageMaker_ElementWord(self, element, 0));
    // The page's rules are applied only when the depot's dictionary is up and the element's word 0
    // is not zero. Otherwise the writer keeps what it had.
    if (depot->fDictUp && match)
        TPageDepot_ApplyPageStyles(depot, w, tova_pix(match), -1);
    return tova_true;
}

tova_bool Button(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    (void)FormControlFont(self, element, w);  // its background gives way to the button face below
    // The older handsets' buttons are inline, padded 2 by 16 pixels, with
    // no page-flag maxima.
    const bool older = PixelDefaults(self);
    if (!older)
        Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK);
    // The border follows the pressed state at the moment the style is written, so a press or
    // release shows only once the button's style is written again.
    AllBorders(w, ButtonPressed(self, element) ? TOVA_STYLE_ENUM_INSET : E("outset"), 2);
    Color(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, HTMLPageMaker_SystemColor(self, "ButtonFace"));
    Px(w, TOVA_STYLE_NAME_PADDING_TOP, 2);
    Px(w, TOVA_STYLE_NAME_PADDING_BOTTOM, 2);
    if (older) {
        Px(w, TOVA_STYLE_NAME_PADDING_RIGHT, 16);
        Px(w, TOVA_STYLE_NAME_PADDING_LEFT, 16);
    } else {
        // One em on each side, in place of the fixed 16 pixels of the older handsets.
        Em(w, TOVA_STYLE_NAME_PADDING_RIGHT, 1000);
        Em(w, TOVA_STYLE_NAME_PADDING_LEFT, 1000);
    }
    Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    Enum(w, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_HIDDEN);
    if (older)
        return tova_true;
    // The side maximum is half an em, which is half of the padding written above, while the top
    // and bottom maximum equals the 2 pixels already set.
    if (PageFlags(self) & kPageMaxSides) {
        Em(w, TOVA_STYLE_NAME_X_MAX_PADDING_LEFT, 500);
        Em(w, TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT, 500);
    }
    if (PageFlags(self) & kPageMaxTopBottom) {
        Px(w, TOVA_STYLE_NAME_X_MAX_PADDING_TOP, 2);
        Px(w, TOVA_STYLE_NAME_X_MAX_PADDING_BOTTOM, 2);
    }
    return tova_true;
}

// The order matters: FormControlFont writes a family tuple with the none keyword, and Monospace
// then finds it, removes it and writes its own. In the reverse order the keyword would be written
// last. If the string cannot be kept, the control keeps the family from FormControlFont and the
// call still succeeds.
tova_bool Textarea(THTMLPageMaker* self, tova_pix e, TStyleWriter* w)
{
    (void)FormControlFont(self, e, w);
    Enum(w, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_AUTO);
    (void)Monospace(self, w);
    return tova_true;
}

tova_bool Nobr(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_WHITE_SPACE, E("nowrap"));
    return tova_true;
}

tova_bool Marquee(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE);
    return tova_true;
}

tova_bool Option(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE);
    return tova_true;
}

tova_bool Noembed(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    // When the flag is set, nothing is written at all, so the content shows with whatever display
    // it has otherwise. Noframes works the same way with its own flag.
    if (!(PageFlags(self) & kPageShowNoembed))
        Hide(w);
    return tova_true;
}

tova_bool Noframes(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    if (!(PageFlags(self) & kPageShowNoframes))
        Hide(w);
    return tova_true;
}

tova_bool Noscript(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    const TBrowserPane* pane = Pane(self);
    // A result of 0 from the depot counts as scripts being usable. Without a pane both tests are
    // false, and the element stays visible.
    const bool scripts = pane && TPageDepot_ScriptsUsable(pane->fScriptContext) == 0;
    const bool hidden = pane && (pane->fOptionWords[3] & TOVA_PANE_OPT3_HIDE_NOSCRIPT);
    if (scripts || hidden)
        Hide(w);
    return tova_true;
}

tova_bool Frameset(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    if (TPageEditor_FramesInline(Pane(self))) {
        // Where frames are shown inline, the frameset is laid out as a table over the full width:
        // percentages are in thousandths too, so 100000 is 100 percent. Otherwise the whole
        // frameset is hidden.
        Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE, kLock);
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT | kLock, TOVA_STYLE_ENUM_ANON, 100000);
    } else {
        Hide(w);
    }
    return tova_true;
}

tova_bool Frame(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    // A frame shown inline takes its width and height from its parent. In the other case nothing
    // is written here, since Frameset hides the parent.
    if (TPageEditor_FramesInline(Pane(self))) {
        Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, E("top"), kLock);
        Keyword(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_ENUM_INHERIT, kLock);
        Keyword(w, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_ENUM_INHERIT, kLock);
    }
    return tova_true;
}

tova_bool Table(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE);
    // Tables of this mode, and every table of the older handsets, start their text afresh.
    if (ModeA(self) || PixelDefaults(self)) {
        // Colour comes from the current state's root text colour, and font size and white space
        // from the store's defaults, so the table does not inherit them from the text around it.
        // The properties that follow are set back to normal for the same reason.
        Color(w, TOVA_STYLE_NAME_COLOR, self->fCurrentState->fRootTextColor);
        Px(w, TOVA_STYLE_NAME_FONT_SIZE, w->fStore->fDefaults.fFontSize);
        Enum(w, TOVA_STYLE_NAME_WHITE_SPACE, w->fStore->fDefaults.fWhiteSpace);
        Enum(w, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_NORMAL);
        Enum(w, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_400);
        Enum(w, TOVA_STYLE_NAME_FONT_VARIANT, TOVA_STYLE_ENUM_NORMAL);
        Keyword(w, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_ENUM_NORMAL);
        Enum(w, TOVA_STYLE_NAME_EMPTY_CELLS, E("hide"));
    }
    // A card's tables show the card's ground through them.
    if (Pane(self) && Pane(self)->fKindWord == 1)
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_INHERIT, 0);
    // Cells stand 2 pixels apart on both axes. The older handsets get no spacing tuple from here.
    if (!PixelDefaults(self))
        TStyleWriter_SetPair(w, TOVA_STYLE_NAME_BORDER_SPACING, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 2, 2,
                             TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PX);
    return tova_true;
}

// Always returns true, so that the table parts below can hand its result straight back as their
// own.
tova_bool Display(TStyleWriter* w, const char* display)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, E(display));
    return tova_true;
}

tova_bool TBody(THTMLPageMaker*, tova_pix, TStyleWriter* w) { return Display(w, "table_row_group"); }
tova_bool THead(THTMLPageMaker*, tova_pix, TStyleWriter* w) { return Display(w, "table_header_group"); }
tova_bool TFoot(THTMLPageMaker*, tova_pix, TStyleWriter* w) { return Display(w, "table_footer_group"); }
tova_bool ColGroup(THTMLPageMaker*, tova_pix, TStyleWriter* w) { return Display(w, "table_column_group"); }

tova_bool Col(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Display(w, "table_column");
    Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_INHERIT);
    // The colour's own tuple type, as in InheritBackground: a colour of the page replaces it.
    TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_INHERIT, 0);
    return tova_true;
}

tova_bool Caption(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Display(w, "table_caption");
    Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    return tova_true;
}

// Serves the three X_ tokens alike, so an X_TD or X_TR is also displayed as a caption and not as a
// cell or row. Unlike Caption, it aligns the text left and locks the display.
tova_bool ImpliedPart(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Enum(w, TOVA_STYLE_NAME_DISPLAY, E("table_caption"), kLock);
    Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_LEFT);
    return tova_true;
}

// The colour and image keep their own tuple types with the inherit keyword, as
// the position keeps its pair: a later colour or URL of the element (its
// attributes, the page's sheets) then replaces the tuple in place.
void InheritBackground(TStyleWriter* w)
{
    TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_INHERIT, 0);
    TStyleWriter_SetURL(w, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_INHERIT, tova_handle_nil);
    Inherit(w, TOVA_STYLE_NAME_BACKGROUND_REPEAT);
    Inherit(w, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT);
    TStyleWriter_SetPair(w, TOVA_STYLE_NAME_BACKGROUND_POSITION, 0, TOVA_STYLE_ENUM_INHERIT, 0, 0, 0, 0);
    // Height and vertical alignment inherit as well, though they are not part of the background.
    // As Row and Cell both call this, a value set on a row reaches its cells, and one set on the
    // row's parent passes through the row.
    Keyword(w, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_ENUM_INHERIT);
    Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_INHERIT);
}

tova_bool Row(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Display(w, "table_row");
    InheritBackground(w);
    return tova_true;
}

tova_bool Cell(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    Display(w, "table_cell");
    Px(w, TOVA_STYLE_NAME_PADDING_TOP, 1);
    Px(w, TOVA_STYLE_NAME_PADDING_RIGHT, 1);
    Px(w, TOVA_STYLE_NAME_PADDING_BOTTOM, 1);
    Px(w, TOVA_STYLE_NAME_PADDING_LEFT, 1);
    InheritBackground(w);
    return tova_true;
}

tova_bool HeaderCell(THTMLPageMaker* self, tova_pix e, TStyleWriter* w)
{
    // The centring is weaker than every other default: it is stamped 224.
    const uint8_t origin = w->fOrigin;
    // The writer stamps what it writes with fOrigin, so the field is changed for this one call
    // only. It must be put back before the weight and the Cell defaults are written, or those
    // would be weakened as well.
    w->fOrigin = TOVA_STYLE_ORIGIN_WEAK_DEFAULT;
    Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, E("x_center"));
    w->fOrigin = origin;
    Enum(w, TOVA_STYLE_NAME_FONT_WEIGHT, E("700"));
    return Cell(self, e, w);
}

tova_bool WordBreak(THTMLPageMaker*, tova_pix, TStyleWriter* w)
{
    // A box of no size whose normal white space permits a line break at this point, even inside
    // text that does not wrap, such as that of NOBR.
    Enum(w, TOVA_STYLE_NAME_WHITE_SPACE, TOVA_STYLE_ENUM_NORMAL);
    Px(w, TOVA_STYLE_NAME_WIDTH, 0);
    Px(w, TOVA_STYLE_NAME_HEIGHT, 0);
    return tova_true;
}

// The body's margin on one axis: the page layout's own, else the browser's canvas margin.
bool BodyMargin(THTMLPageMaker* self, bool width, int32_t* out)
{
    const TPageEditor* editor = THTMLPageMaker_Editor(self);
    const TPageLayout* layout = editor ? editor->fPageLayout : nullptr;
    *out = layout ? (width ? layout->fBodyMarginWidth : layout->fBodyMarginHeight) : -1;
    // A negative value means that the layout sets no margin. A layout margin of 0 is a real
    // setting and keeps the browser's preference from being used.
    if (*out >= 0)
        return true;
    const TBrowser* browser = Pane(self) ? TBrowserPane_Browser(Pane(self)) : nullptr;
    if (browser == nullptr)
        return false;
    *out = TBrowser_PrefInteger(browser, width ? kBrowserPref_CanvasMarginWidth : kBrowserPref_CanvasMarginHeight);
    // The preference is the host's, not a sheet's: it is held to the largest
    // length a sheet can write, which leaves the layout's sums room in 32 bits.
    *out = TCSS_HeldToSheetLength(*out);
    // A negative preference counts as no margin. On a false return the output is not a usable
    // length, so callers must test the result before using it.
    return *out >= 0;
}

tova_bool Body(THTMLPageMaker* self, tova_pix, TStyleWriter* w)
{
    int32_t margin = 0;
    // Each axis is resolved separately, so the vertical margin may come from the page layout while
    // the horizontal one comes from the browser. An axis for which neither has a value gets no
    // margin tuples.
    if (BodyMargin(self, false, &margin)) {
        Px(w, TOVA_STYLE_NAME_MARGIN_TOP, margin);
        Px(w, TOVA_STYLE_NAME_MARGIN_BOTTOM, margin);
    }
    if (BodyMargin(self, true, &margin)) {
        Px(w, TOVA_STYLE_NAME_MARGIN_LEFT, margin);
        Px(w, TOVA_STYLE_NAME_MARGIN_RIGHT, margin);
    }
    // The older handsets hold a body to no largest margins.
    if (PixelDefaults(self))
        return tova_true;
    if (PageFlags(self) & kPageMaxSides) {
        // In the second block the side maxima use words 3 to 5 and the top and bottom maxima words
        // 0 to 2, each triple serving two opposite edges.
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, true, 3);
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_RIGHT, true, 3);
    }
    if (PageFlags(self) & kPageMaxTopBottom) {
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_TOP, true, 0);
        Triple(self, w, TOVA_STYLE_NAME_X_MAX_MARGIN_BOTTOM, true, 0);
    }
    return tova_true;
}

// Maps an element token to the procedure that writes its defaults, and gives null for an element
// without a built-in look. A new default needs a case here, and since the function fills a
// constexpr table, it has to stay usable at compile time.
constexpr TStyleProc DefaultProc(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_A: return Anchor;
    case TOVA_HTML_TAG_ADDRESS: return Address;
    case TOVA_HTML_TAG_B: case TOVA_HTML_TAG_STRONG: return Bold;
    case TOVA_HTML_TAG_BIG: return Big;
    case TOVA_HTML_TAG_BLINK: return Blink;
    case TOVA_HTML_TAG_BLOCKQUOTE: return Blockquote;
    case TOVA_HTML_TAG_BODY: return Body;
    case TOVA_HTML_TAG_BUTTON: return Button;
    case TOVA_HTML_TAG_CAPTION: return Caption;
    case TOVA_HTML_TAG_X_CAPTION: case TOVA_HTML_TAG_X_TD: case TOVA_HTML_TAG_X_TR: return ImpliedPart;
    case TOVA_HTML_TAG_CENTER: return Center;
    case TOVA_HTML_TAG_CITE: case TOVA_HTML_TAG_DFN: case TOVA_HTML_TAG_EM: case TOVA_HTML_TAG_I:
    case TOVA_HTML_TAG_VAR: return Italic;
    case TOVA_HTML_TAG_CODE: case TOVA_HTML_TAG_KBD: case TOVA_HTML_TAG_SAMP: case TOVA_HTML_TAG_TT: return Code;
    case TOVA_HTML_TAG_COL: return Col;
    case TOVA_HTML_TAG_COLGROUP: return ColGroup;
    case TOVA_HTML_TAG_DD: case TOVA_HTML_TAG_DIV: case TOVA_HTML_TAG_DT: case TOVA_HTML_TAG_FORM: return BlockOnly;
    case TOVA_HTML_TAG_DEL: case TOVA_HTML_TAG_S: case TOVA_HTML_TAG_STRIKE: return LineThrough;
    case TOVA_HTML_TAG_DIR: case TOVA_HTML_TAG_MENU: case TOVA_HTML_TAG_OL: case TOVA_HTML_TAG_UL: return List;
    case TOVA_HTML_TAG_DL: return DefinitionList;
    case TOVA_HTML_TAG_FIELDSET: return Fieldset;
    case TOVA_HTML_TAG_FRAME: return Frame;
    case TOVA_HTML_TAG_FRAMESET: return Frameset;
    case TOVA_HTML_TAG_H1: case TOVA_HTML_TAG_H2: case TOVA_HTML_TAG_H3: case TOVA_HTML_TAG_H4:
    case TOVA_HTML_TAG_H5: case TOVA_HTML_TAG_H6: return Heading;
    case TOVA_HTML_TAG_HEAD: case TOVA_HTML_TAG_META: case TOVA_HTML_TAG_SCRIPT: case TOVA_HTML_TAG_STYLE:
    case TOVA_HTML_TAG_TITLE: case TOVA_HTML_TAG_XML: return HideAlways;
    case TOVA_HTML_TAG_HR: return Rule;
    case TOVA_HTML_TAG_HTML: return Html;
    case TOVA_HTML_TAG_INPUT: case TOVA_HTML_TAG_SELECT: return FormControlFont;
    case TOVA_HTML_TAG_INS: case TOVA_HTML_TAG_U: return Underline;
    case TOVA_HTML_TAG_LI: return ListItem;
    case TOVA_HTML_TAG_MARQUEE: return Marquee;
    case TOVA_HTML_TAG_NOBR: return Nobr;
    case TOVA_HTML_TAG_NOEMBED: return Noembed;
    case TOVA_HTML_TAG_NOFRAMES: return Noframes;
    case TOVA_HTML_TAG_NOSCRIPT: return Noscript;
    case TOVA_HTML_TAG_OPTION: return Option;
    case TOVA_HTML_TAG_P: return Paragraph;
    case TOVA_HTML_TAG_PLAINTEXT: case TOVA_HTML_TAG_PRE: case TOVA_HTML_TAG_XMP: return Preformatted;
    case TOVA_HTML_TAG_SMALL: return Small;
    case TOVA_HTML_TAG_SUB: return Sub;
    case TOVA_HTML_TAG_SUP: return Sup;
    case TOVA_HTML_TAG_TABLE: return Table;
    case TOVA_HTML_TAG_TBODY: return TBody;
    case TOVA_HTML_TAG_TD: return Cell;
    case TOVA_HTML_TAG_TEXTAREA: return Textarea;
    case TOVA_HTML_TAG_TFOOT: return TFoot;
    case TOVA_HTML_TAG_TH: return HeaderCell;
    case TOVA_HTML_TAG_THEAD: return THead;
    case TOVA_HTML_TAG_TR: return Row;
    case TOVA_HTML_TAG_WBR: return WordBreak;
    default: return nullptr;
    }
}

// One slot per token from 0 to TOVA_HTML_ELEMENT_COUNT - 1, filled at compile time, so a lookup is
// a plain index by token. Slots of elements without defaults hold null.
constexpr auto kDefaultProcs =
    MakeTable<TStyleProc>(DefaultProc, std::make_index_sequence<TOVA_HTML_ELEMENT_COUNT>{});

}  // namespace

// Writes a setting of value, divisor and unit as a style tuple. With a divisor the result is a
// float in thousandths: 3 over 2 gives 1500, that is 1.5 of the unit, with any further remainder
// dropped. A zero divisor writes the value unscaled as an integer, and that test also keeps the
// division from failing. The unit word is passed on as it is in both cases.
void THTMLPageMaker_WriteLength(TStyleWriter* writer, int32_t name, const int32_t* triple)
{
    if (triple[1] != 0)
        TStyleWriter_SetFloat(writer, name, triple[2], TOVA_STYLE_ENUM_ANON,
                              int32_t(int64_t(triple[0]) * 1000 / triple[1]));
    else
        TStyleWriter_SetInteger(writer, name, triple[2], TOVA_STYLE_ENUM_ANON, triple[0]);
}

// Does nothing here. Anchor calls it for a laid-out link just before the page's rules are applied.
void HTMLPageMaker_LinkStyleHook(THTMLPageMaker*, tova_pix, TStyleWriter*) {}

uint32_t HTMLPageMaker_SystemColor(THTMLPageMaker* self, const char* name)
{
    const TCSSColorKeyword* entry = CSSSystemColor_Lookup(name, int32_t(strlen(name)));
    // An unknown name is a mistake in the calling code and trips the assertion. Where execution
    // continues past it, the colour is 0.
    TOVA_ASSERT_MSG(entry != nullptr, "syscol_id");
    if (entry == nullptr)
        return 0;
    const TPageDepot* depot = THTMLPageMaker_Depot(self);
    const int32_t id = entry->fToken.fID;
    // The depot's own table of system colours takes precedence when it exists and the id lies
    // within it. Otherwise the colour stored with the keyword is used.
    if (depot && depot->fSystemColors && id >= 0 && id < TOVA_STYLE_SYSTEM_COLORS)
        return depot->fSystemColors[id];
    return entry->fColor;
}

tova_bool HTMLPageMaker_ApplyDefaultStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer)
{
    const int32_t token = TPageOutline_HTMLToken(Outline(self), element);
    // The range is tested first because the token is used as an index straight after. A token
    // outside the table and an element without defaults both count as success with nothing
    // written.
    if (token < 0 || token >= TOVA_HTML_ELEMENT_COUNT || kDefaultProcs[size_t(token)] == nullptr)
        return tova_true;
    return kDefaultProcs[size_t(token)](self, element, writer);
}
