// Element default styles and presentational attributes of the HTML page
// maker (the element styles of a to button are in tova_pmaker_html_style).
#include "tova/libwww/layout/tova_pmaker_html_default.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"

namespace tova2 {

namespace {

// Fills the keyword place of a style tuple whose value is the number, colour, string or URL beside
// it. A width of 200 px is stored as (PX, kAnon, 200), while "inherit" puts its keyword here and 0
// as the value.
constexpr int32_t kAnon = TOVA_STYLE_ENUM_ANON;
// Goes in the argument where plain keywords pass 0. It is not limited to hidden elements:
// RootStyle passes it with block display and PreStyle with the white-space value.
constexpr int32_t kHiddenFlag = 0x10;
// Borders start in this grey, 0xC0C0C0, until a bordercolor or color attribute gives another.
// RuleAttributes also falls back on it when its color value can't be read.
constexpr uint32_t kBuiltInBorderColor = 0xC0C0C0;

using Proc = TPageMakerStyleProc;
// The parameter list of TPageMakerStyleProc, so that the procedures below can go straight into the
// tables. Each parameter is marked maybe_unused because many procedures touch only `edit`. A
// change to that type must be repeated here and in STYLE_PASS.
#define STYLE_ARGS                                                                                \
    [[maybe_unused]] THTMLPageMaker *maker, [[maybe_unused]] const THTMLElementData *data,            \
        [[maybe_unused]] const THTMLElementMake *make, [[maybe_unused]] TElementStyleEdit *edit
#define STYLE_PASS maker, data, make, edit

// Stores a pixel length. A unit other than px must go through TElementStyle_SetInteger directly,
// as SetLength does for percentages.
void SetPx(TElementStyleEdit* edit, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(edit, id, TOVA_STYLE_UNIT_PX, kAnon, value);
}
void SetEnum(TElementStyleEdit* edit, int32_t id, int32_t e) { TElementStyle_SetEnum(edit, id, 0, e); }
void SetColor(TElementStyleEdit* edit, int32_t id, uint32_t colour)
{
    TElementStyle_SetColor(edit, id, 0, kAnon, colour);
}
// "inherit" as a tuple of the property's own kind, which the attributes
// may replace with a value later.
void SetInherit(TElementStyleEdit* edit, int32_t id)
{
    // The kind of tuple has to fit the property: a colour for the background colour, a URL for the
    // background image, an integer for the rest, such as height and vertical-align. A property of
    // another kind needs its own case here before it is passed in.
    switch (id) {
    case TOVA_STYLE_NAME_BACKGROUND_COLOR:
        TElementStyle_SetColor(edit, id, 0, TOVA_STYLE_ENUM_INHERIT, TOVA_STYLE_NO_COLOR);
        break;
    case TOVA_STYLE_NAME_BACKGROUND_IMAGE: TElementStyle_SetURL(edit, id, 0, TOVA_STYLE_ENUM_INHERIT, 0); break;
    default: TElementStyle_SetInteger(edit, id, 0, TOVA_STYLE_ENUM_INHERIT, 0); break;
    }
}

void Block(TElementStyleEdit* edit) { SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK); }

int32_t ElementId(const THTMLElementData* data)
{
    // An item without element info answers id 1, so the callers have an index for their table
    // lookup and need no nil check.
    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(data->fTree, data->fElement);
    return info ? info->fToken.fID : 1;
}

// A length: the unsigned number the value starts with, a "%" right after it
// making it a percentage; false when no digit was read.
bool ReadLength(const char* value, int32_t length, int32_t* out_value, int32_t* out_unit)
{
    // `rest` starts as nil so that a parser that leaves it alone makes the digit scan below run
    // zero times, and the value is refused.
    const char* rest = nullptr;
    int32_t rest_length = 0;
    const int32_t n = tova_ss_parse_ushort(value, length, &rest, &rest_length);
    bool digits = false;
    // The parsed number alone can't tell "0" from text without a number, so the bytes the parser
    // consumed are searched for a digit. "0" is accepted as 0; "abc" has no digit and is refused.
    for (const char* p = value; rest && p < rest; ++p)
        digits = digits || (*p >= '0' && *p <= '9');
    // On failure neither output is written, so callers keep what they had. On success "50%" gives
    // 50 and percent, "50" gives 50 and px, and "50 %" gives px as well, because the byte right
    // after the number is a space.
    if (!digits) return false;
    *out_value = n;
    *out_unit = rest_length > 0 && rest[0] == '%' ? TOVA_STYLE_UNIT_PERCENT : TOVA_STYLE_UNIT_PX;
    return true;
}

// Stores a length attribute, or leaves the style as it was when the value has no number or lies
// below `at_least`. That way the element's default survives a bad value. With at_least 1, as
// tables and cells use for width and height, "0" is ignored; with the default 0 it is stored.
bool SetLength(TElementStyleEdit* edit, int32_t id, const char* value, int32_t length, int32_t at_least = 0,
               int32_t* out_unit = nullptr)
{
    int32_t n = 0, unit = 0;
    if (!ReadLength(value, length, &n, &unit) || n < at_least) return false;
    TElementStyle_SetInteger(edit, id, unit, kAnon, n);
    // Written on success only, so a caller that reads the unit must check the result first, as
    // CellAttributes does.
    if (out_unit) *out_unit = unit;
    return true;
}

// Drops the unit, so "10%" reads as 10. It serves the attributes that take a plain count or pixel
// number, such as border, hspace and loop.
bool ReadNumber(const char* value, int32_t length, int32_t* out)
{
    int32_t unit = 0;
    return ReadLength(value, length, out, &unit);
}

void SetColorAttr(TElementStyleEdit* edit, int32_t id, const char* value, int32_t length)
{
    // A colour that can't be read leaves the property alone, so the default or an earlier value
    // stays in force.
    const uint32_t colour = WWWUtil_ColorFromText(value, length);
    if (colour != TOVA_STYLE_NO_COLOR) SetColor(edit, id, colour);
}

// Counts up from the top colour's id, which relies on the four side properties being numbered in a
// row. The order is top, right, bottom, left, as in the widths array of THTMLStyle_SetBorders.
void SetBorderColors(TElementStyleEdit* edit, uint32_t colour)
{
    for (int32_t side = 0; side < 4; ++side)
        SetColor(edit, TOVA_STYLE_NAME_BORDER_TOP_COLOR + side, colour);
}

// Gives the four sides one style and width and also writes the built-in grey. A colour of the
// page's own therefore has to be set after this call, or it is lost.
void SetBuiltInBorder(TElementStyleEdit* edit, int32_t style, int32_t width)
{
    THTMLStyle_SetBorders(edit, style, width, width, width, width);
    SetBorderColors(edit, kBuiltInBorderColor);
}

void SetPadding(TElementStyleEdit* edit, int32_t n)
{
    for (int32_t side = 0; side < 4; ++side)
        SetPx(edit, TOVA_STYLE_NAME_PADDING_TOP + side, n);
}

// The value kept in the depot as the page's background image; false only
// when memory ran out.
bool SetBackgroundImage(THTMLPageMaker* maker, TElementStyleEdit* edit, const char* value, int32_t length)
{
    // An empty value or a maker without a depot is no failure: the page simply gets no image from
    // this attribute.
    if (length <= 0 || !maker->fDepot) return true;
    // Relative addresses resolve against the document's base, or against the content's own URL
    // when there is no base.
    const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
    TFixedString url{};
    const int32_t rc = TPageDepot_ResolveURL(maker->fDepot, base, value, length, &url);
    // Running out of memory is the one result passed up, and it makes the callers give up the
    // element's style. An address that fails to resolve for another reason just leaves the image
    // unset.
    if (rc == TOVA_E_NOMEM) return false;
    if (rc == TOVA_E_OK && url) TElementStyle_SetURL(edit, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, kAnon, url.fId);
    return true;
}

// Interns the family name in the depot and stores its id. False means there was no depot or no
// string came back. MonospaceStyle turns that into a failed style, while TextAreaStyle and
// PreStyle ignore it and keep the font family they have.
bool SetMonospace(THTMLPageMaker* maker, TElementStyleEdit* edit)
{
    const TFixedString mono = maker->fDepot ? TPageDepot_InternString(maker->fDepot, "monospace", 9) : TFixedString{};
    if (!mono) return false;
    TElementStyle_SetString(edit, TOVA_STYLE_NAME_FONT_FAMILY, 0, kAnon, mono.fId);
    return true;
}

// Takes left, right and center. Another word, such as "justify", answers NONE and leaves
// text-align unchanged.
void BlockAlign(TElementStyleEdit* edit, const char* value, int32_t length)
{
    const int32_t h = THTMLAttr_HorizontalAlign(value, length);
    if (h != TOVA_STYLE_ENUM_NONE) SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, h);
}

void CellAlign(TElementStyleEdit* edit, const char* value, int32_t length)
{
    // The horizontal words are tried first and end the reading. The vertical table is consulted
    // only for what they don't cover.
    const int32_t h = THTMLAttr_HorizontalAlign(value, length);
    if (h != TOVA_STYLE_ENUM_NONE) {
        SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, h);
        return;
    }
    const int32_t v = THTMLAttr_VerticalAlign(value, length);
    // Cells accept "middle" as another word for center; "absmiddle" ends here too, since both map
    // to the same keyword.
    if (v == TOVA_STYLE_ENUM_MIDDLE)
        SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    else if (v != TOVA_STYLE_ENUM_NONE)
        SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, v);
}

void Valign(TElementStyleEdit* edit, const char* value, int32_t length)
{
    // Of the vertical words just four count for valign. "texttop" and "absbottom" map to keywords
    // outside this list and are ignored, while "absmiddle" passes because it reads as middle.
    const int32_t v = THTMLAttr_VerticalAlign(value, length);
    if (v == TOVA_STYLE_ENUM_BASELINE || v == TOVA_STYLE_ENUM_BOTTOM || v == TOVA_STYLE_ENUM_MIDDLE ||
        v == TOVA_STYLE_ENUM_TOP)
        TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, v, 0);
}

// IFRAME, IMG and INPUT; answers the float side set (NONE without).
int32_t ObjectAlign(TElementStyleEdit* edit, const char* value, int32_t length)
{
    // The align attribute of these objects means two things: left and right make the object float,
    // the other words place it vertically in its line. "center" has no float side and is taken as
    // vertical middle.
    const int32_t h = THTMLAttr_HorizontalAlign(value, length);
    if (h == TOVA_STYLE_ENUM_CENTER) {
        TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, TOVA_STYLE_ENUM_MIDDLE, 0);
        return TOVA_STYLE_ENUM_NONE;
    }
    if (h == TOVA_STYLE_ENUM_LEFT || h == TOVA_STYLE_ENUM_RIGHT) {
        SetEnum(edit, TOVA_STYLE_NAME_FLOAT, h);
        return h;
    }
    const int32_t v = THTMLAttr_VerticalAlign(value, length);
    // "bottom" sets the object on the baseline, not on the bottom of the line. "absbottom" maps to
    // the text-bottom keyword and goes through the next branch unchanged.
    if (v == TOVA_STYLE_ENUM_BOTTOM)
        TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, TOVA_STYLE_ENUM_BASELINE, 0);
    else if (v != TOVA_STYLE_ENUM_NONE)
        TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, v, 0);
    // NONE tells the caller that nothing floats, so FloatGap adds no margin.
    return TOVA_STYLE_ENUM_NONE;
}

// Leaves 3 px between a floating object and the text beside it, on the side facing the text: a
// left float gets a right margin, a right float a left one. With NONE it does nothing.
void FloatGap(TElementStyleEdit* edit, int32_t side)
{
    if (side == TOVA_STYLE_ENUM_LEFT) SetPx(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, 3);
    if (side == TOVA_STYLE_ENUM_RIGHT) SetPx(edit, TOVA_STYLE_NAME_MARGIN_LEFT, 3);
}

// One number sets two opposite margins: hspace="5" gives 5 px left and right, vspace="5" gives 5
// px above and below. The else branch takes any id that isn't hspace, so callers must filter for
// these two attributes first.
void Spaces(TElementStyleEdit* edit, int32_t id, const char* value, int32_t length)
{
    int32_t n = 0;
    if (!ReadNumber(value, length, &n)) return;
    if (id == kAttrHspace) {
        SetPx(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, n);
        SetPx(edit, TOVA_STYLE_NAME_MARGIN_LEFT, n);
    } else {
        SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, n);
        SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, n);
    }
}

// Reads the type attribute of lists and list items. The element isn't checked, so a ul may ask for
// numbers and an ol for discs.
int32_t ListType(const char* value, int32_t length)
{
    struct Word {
        const char* fText;
        // Set for the one-character words, which must match in case: "a" and "A" are different
        // numberings, as are "i" and "I". The bullet names match in either case, so "DISC" works.
        bool fExact;
        int32_t fEnum;
    };
    static constexpr Word kWords[] = {
        {"square", false, TOVA_STYLE_ENUM_SQUARE},    {"circle", false, TOVA_STYLE_ENUM_CIRCLE},
        {"disc", false, TOVA_STYLE_ENUM_DISC},        {"1", true, TOVA_STYLE_ENUM_DECIMAL},
        {"a", true, TOVA_STYLE_ENUM_LOWER_ALPHA},     {"A", true, TOVA_STYLE_ENUM_UPPER_ALPHA},
        {"i", true, TOVA_STYLE_ENUM_LOWER_ROMAN},     {"I", true, TOVA_STYLE_ENUM_UPPER_ROMAN},
    };
    for (const Word& w : kWords) {
        const int32_t n = int32_t(tova_strlen(w.fText));
        if (w.fExact ? tova_ss_equal_ss(value, length, w.fText, n) : tova_ss_iequal_ss(value, length, w.fText, n))
            return w.fEnum;
    }
    // NONE tells ListAttributes to keep the type it already has.
    return TOVA_STYLE_ENUM_NONE;
}

// ---- Default styles ---------------------------------------------------------------------

int32_t CaptionStyle(STYLE_ARGS)
{
    // This and the procedures below answer 1 when the style is made and 0 when it could not be
    // made. A procedure that finds nothing to do must still answer 1.
    Block(edit);
    SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    return 1;
}
int32_t WrapperStyle(STYLE_ARGS)
{
    Block(edit);
    // Sets left alignment explicitly, since text-align is inherited and a centred surrounding
    // would otherwise reach into these elements.
    SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_LEFT);
    return 1;
}
int32_t ItalicStyle(STYLE_ARGS)
{
    SetEnum(edit, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_ITALIC);
    return 1;
}
// The only property set here is the font family, so failing to store it fails the whole style.
int32_t MonospaceStyle(STYLE_ARGS) { return SetMonospace(maker, edit) ? 1 : 0; }
int32_t ColumnStyle(STYLE_ARGS)
{
    Block(edit);
    // Neither property is inherited by itself in CSS. Asking for it lets a colgroup's valign and
    // bgcolor reach its columns, and the column's own attributes can still replace the tuples.
    SetInherit(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN);
    SetInherit(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    return 1;
}
int32_t BlockStyle(STYLE_ARGS)
{
    Block(edit);
    return 1;
}
int32_t LineThroughStyle(STYLE_ARGS)
{
    TElementStyle_SetBitflag(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_LINETHROUGH, tova_true);
    return 1;
}
int32_t UnderlineStyle(STYLE_ARGS)
{
    TElementStyle_SetBitflag(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_true);
    return 1;
}
// Words 15 and 16 of the class's layout values are the space above and below a list, so a class
// with other values changes lists and definition lists together.
void ListMargins(THTMLPageMaker* maker, TElementStyleEdit* edit)
{
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, THTMLPageMaker_LayoutValue(maker, 15));
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, THTMLPageMaker_LayoutValue(maker, 16));
}
int32_t ListStyle(STYLE_ARGS)
{
    Block(edit);
    // The depth counts the list itself, so an outermost list has depth 1. Only that one gets
    // vertical margins; nested lists sit tight inside their item.
    const int32_t depth = THTMLStyle_ListDepth(data->fTree, data->fElement);
    if (depth == 1) ListMargins(maker, edit);
    // An ol is decimal at any depth. The others change their bullet as they nest: disc at depth 1,
    // circle at 2, square from 3 on. A ul inside an ol is at depth 2 and gets circles, because
    // lists of both kinds are counted.
    const int32_t type = ElementId(data) == TOVA_TOKEN_HTEL_ol ? TOVA_STYLE_ENUM_DECIMAL
                         : depth <= 1                          ? TOVA_STYLE_ENUM_DISC
                         : depth == 2                          ? TOVA_STYLE_ENUM_CIRCLE
                                                               : TOVA_STYLE_ENUM_SQUARE;
    SetEnum(edit, TOVA_STYLE_NAME_LIST_STYLE_TYPE, type);
    return 1;
}
int32_t DefinitionListStyle(STYLE_ARGS)
{
    Block(edit);
    ListMargins(maker, edit);
    return 1;
}
int32_t EmbedStyle(STYLE_ARGS)
{
    // The size used when the page gives none; width and height attributes replace it one at a
    // time, so an embed with only width="400" becomes 400 by 200.
    SetPx(edit, TOVA_STYLE_NAME_WIDTH, 200);
    SetPx(edit, TOVA_STYLE_NAME_HEIGHT, 200);
    return 1;
}
int32_t FieldsetStyle(STYLE_ARGS)
{
    Block(edit);
    SetBuiltInBorder(edit, TOVA_STYLE_ENUM_INSET, 1);
    return 1;
}
int32_t FontStyle(STYLE_ARGS)
{
    // Text-decoration is not inherited by itself in CSS, so the font element takes over its
    // parent's explicitly.
    TElementStyle_SetBits(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_ENUM_INHERIT, 0);
    return 1;
}
int32_t HiddenStyle(STYLE_ARGS)
{
    THTMLStyle_HideElement(edit);
    return 1;
}
int32_t HeadingStyle(STYLE_ARGS)
{
    // Font sizes stored as negative steps, on the scale FontAttributes uses (size minus 8, and -8
    // for size 1). So h1 at -2 matches font size 6, h4 at -5 size 3, and h6 at -8 size 1.
    static constexpr int32_t kSizes[6] = {-2, -3, -4, -5, -6, -8};
    // Needs the ids of h1 to h6 to follow one another. An id outside that run is left without a
    // change instead of reading past kSizes.
    const int32_t level = ElementId(data) - TOVA_TOKEN_HTEL_h1;
    if (level < 0 || level > 5) return 1;
    Block(edit);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, kAnon, kSizes[level]);
    // Each heading level has two layout words, the margin above and the one below. h1 uses words
    // 19 and 20, h3 (level 2) words 23 and 24, and h6 words 29 and 30, just before the dd margin
    // in word 31.
    const int32_t word = 19 + 2 * level;
    TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_MARGIN_TOP, 0, kAnon, THTMLPageMaker_LayoutValue(maker, word));
    TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, 0, kAnon,
                           THTMLPageMaker_LayoutValue(maker, word + 1));
    SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_700);
    return 1;
}
int32_t RuleStyle(STYLE_ARGS)
{
    Block(edit);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT, kAnon, 100);
    // With no height of its own the rule is seen through its 1 px inset border. A size attribute
    // later gives it a real height.
    SetPx(edit, TOVA_STYLE_NAME_HEIGHT, 0);
    SetBuiltInBorder(edit, TOVA_STYLE_ENUM_INSET, 1);
    // TableStyle writes line heights with 256 standing for 1; on that scale 128 is half an em.
    TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_EM, kAnon, 128);
    TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_UNIT_EM, kAnon, 128);
    return 1;
}
int32_t RootStyle(STYLE_ARGS)
{
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, kHiddenFlag, TOVA_STYLE_ENUM_BLOCK);
    return 1;
}
int32_t InlineFrameStyle(STYLE_ARGS)
{
    // The size of an iframe whose page gives none, 300 by 150 px; either side can be replaced
    // alone by its attribute.
    SetPx(edit, TOVA_STYLE_NAME_WIDTH, 300);
    SetPx(edit, TOVA_STYLE_NAME_HEIGHT, 150);
    return 1;
}
int32_t ControlStyle(STYLE_ARGS)
{
    // Resets background and font so that a control doesn't take on the look of the text around it,
    // for instance inside a bold heading. The size step -6 is that of font size 2.
    SetColor(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NO_COLOR);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, kAnon, -6);
    SetEnum(edit, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_NORMAL);
    SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_400);
    TElementStyle_SetString(edit, TOVA_STYLE_NAME_FONT_FAMILY, 0, kAnon, 0);
    return 1;
}
int32_t TextAreaStyle(STYLE_ARGS)
{
    // The control style must come first: it sets the font family to 0, which would wipe out the
    // monospace set after it.
    ControlStyle(STYLE_PASS);
    (void)SetMonospace(maker, edit);
    return 1;
}
int32_t ListItemStyle(STYLE_ARGS)
{
    SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM);
    // An item outside any list has depth 0. Its marker goes inside the item's box, since no list
    // around it sets aside room for one.
    if (THTMLStyle_ListDepth(data->fTree, data->fElement) == 0)
        SetEnum(edit, TOVA_STYLE_NAME_LIST_STYLE_POSITION, TOVA_STYLE_ENUM_INSIDE);
    return 1;
}
int32_t MarqueeStyle(STYLE_ARGS)
{
    SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE);
    // An integer tuple with the keyword: a loop attribute replaces it with its count.
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 0, TOVA_STYLE_ENUM_INFINITE, 0);
    return 1;
}
int32_t NoEmbedStyle(STYLE_ARGS)
{
    // The content stands in for an embed, so it is hidden as long as the pane shows embeds and
    // appears once setting 0x10 turns them off.
    if (!(maker->fPaneSettings & 0x10)) THTMLStyle_HideElement(edit);
    return 1;
}
int32_t NoFramesStyle(STYLE_ARGS)
{
    // As for noembed, with setting 0x20: the content appears when the pane shows no frames.
    if (!(maker->fPaneSettings & 0x20)) THTMLStyle_HideElement(edit);
    return 1;
}
int32_t NoScriptStyle(STYLE_ARGS)
{
    // This class flag decides before the script settings are looked at: the element is then not
    // hidden, whatever they say.
    if (maker->fClass && (maker->fClass->fFlags & TOVA_PAGEMAKER_CLASS_NO_SCRIPTS))
        return 1;
    // Hidden while scripts can run, which takes the browser's preference on and the pane's 0x200
    // bit clear. Setting 0x1000 hides it in either case. With the preference on, 0x200 set and
    // 0x1000 clear, the content shows.
    if ((maker->fScriptsOn && !(maker->fPaneScriptBits & 0x200)) || (maker->fPaneSettingsB & 0x1000))
        THTMLStyle_HideElement(edit);
    return 1;
}
int32_t OptionStyle(STYLE_ARGS)
{
    // An option makes no box of its own in the page. The flag argument is 0 here, unlike the
    // hidden elements that go through THTMLStyle_HideElement.
    SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE);
    return 1;
}
int32_t ParagraphStyle(STYLE_ARGS)
{
    Block(edit);
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, 19);
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, 19);
    return 1;
}
int32_t PreStyle(STYLE_ARGS)
{
    Block(edit);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_WHITE_SPACE, kHiddenFlag, TOVA_STYLE_ENUM_PRE);
    (void)SetMonospace(maker, edit);
    return 1;
}
int32_t ScriptStyle(STYLE_ARGS)
{
    // Writes the same tuple as THTMLStyle_HideElement, including the flag.
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, kHiddenFlag, TOVA_STYLE_ENUM_NONE);
    return 1;
}
int32_t SmallStyle(STYLE_ARGS)
{
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, TOVA_STYLE_ENUM_SMALLER, 0);
    return 1;
}
int32_t SubSupStyle(STYLE_ARGS)
{
    const int32_t v = ElementId(data) == TOVA_TOKEN_HTEL_sub ? TOVA_STYLE_ENUM_SUB : TOVA_STYLE_ENUM_SUPER;
    // Sub and sup differ only in the direction they move off the baseline; both take the next
    // smaller font size, relative to the parent.
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, v, 0);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, TOVA_STYLE_ENUM_SMALLER, 0);
    return 1;
}
int32_t TableStyle(STYLE_ARGS)
{
    // Uses the style store's defaults when the edit has them, so that browser-wide font settings
    // apply in tables as well, and the built-in ones otherwise.
    const TElementStyleDefaults* base =
        edit->fStore && edit->fStore->fDefaults ? edit->fStore->fDefaults : TElementStyle_BuiltInDefaults();
    Block(edit);
    // The text properties inherited from around the table are set back to page values: text inside
    // a table in a large bold font starts again at the normal size, weight, style and colour.
    SetColor(edit, TOVA_STYLE_NAME_COLOR, maker->fTextColor);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, kAnon, base->fFontSize);
    SetEnum(edit, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_NORMAL);
    SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_400);
    SetEnum(edit, TOVA_STYLE_NAME_WHITE_SPACE, int32_t(base->fWhiteSpace));
    // Turns a percentage into the fixed-point form where 256 means 1: 100 percent gives 256, and
    // 120 percent gives 307 after the integer division drops the fraction.
    TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_LINE_HEIGHT, 0x5, kAnon, base->fLineHeightPercent * 256 / 100);
    // In this table mode the table takes its parent's background colour explicitly; a bgcolor
    // attribute can still replace it.
    if (maker->fTableMode == 1) SetInherit(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    return 1;
}
int32_t CellStyle(STYLE_ARGS)
{
    Block(edit);
    // Sets the colour without a border style or width. It takes effect once something else gives
    // the cell a border.
    SetBorderColors(edit, kBuiltInBorderColor);
    SetPadding(edit, 1);
    // These don't pass from row to cell by themselves in CSS. The inherit tuples let a tr's
    // height, bgcolor, background and valign act on its cells, until the cell's own attributes
    // replace them.
    for (int32_t id : {TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NAME_VERTICAL_ALIGN,
                       TOVA_STYLE_NAME_BACKGROUND_IMAGE})
        SetInherit(edit, id);
    SetEnum(edit, TOVA_STYLE_NAME_EMPTY_CELLS, TOVA_STYLE_ENUM_HIDE);
    return 1;
}
int32_t HeaderCellStyle(STYLE_ARGS)
{
    // CellStyle doesn't touch weight or alignment, so the bold, centred text set here survives the
    // call. This centring is also why CellAttributes has to copy the align of the row and its
    // group for th.
    SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_700);
    SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    return CellStyle(STYLE_PASS);
}
int32_t RowStyle(STYLE_ARGS)
{
    Block(edit);
    // Like the cells, a row asks for these explicitly, which lets the values of its tbody, thead
    // or tfoot come down through the row into the cells.
    for (int32_t id : {TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NAME_BACKGROUND_IMAGE,
                       TOVA_STYLE_NAME_VERTICAL_ALIGN})
        SetInherit(edit, id);
    return 1;
}
int32_t NoChange(STYLE_ARGS) { return 1; }

// ---- Presentational attributes ----------------------------------------------------------

int32_t CaptionAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id != kAttrAlign) return true;
        // One align attribute covers two properties: "top" and "bottom" choose the caption's side
        // of the table, while "middle", left, right and center align its text.
        const int32_t v = THTMLAttr_VerticalAlign(value, length);
        if (v == TOVA_STYLE_ENUM_BOTTOM || v == TOVA_STYLE_ENUM_TOP)
            SetEnum(edit, TOVA_STYLE_NAME_CAPTION_SIDE, v);
        else if (v == TOVA_STYLE_ENUM_MIDDLE)
            SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
        else
            BlockAlign(edit, value, length);
        return true;
    });
    return 1;
}
int32_t BlockAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrAlign) BlockAlign(edit, value, length);
        return true;
    });
    return 1;
}
// COL and COLGROUP: a "*" after the width's number is ignored, as is the
// "%" only where it is not right after the number.
void ColumnAttribute(TElementStyleEdit* edit, int32_t id, const char* value, int32_t length)
{
    switch (id) {
    case kAttrAlign: BlockAlign(edit, value, length); break;
    case kAttrBgcolor: SetColorAttr(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, value, length); break;
    case kAttrValign: Valign(edit, value, length); break;
    case kAttrWidth: (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length); break;
    default: break;
    }
}
int32_t ColumnAttributes(STYLE_ARGS)
{
    bool width = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        // Noted even if the value can't be read: a col with width="abc" counts as having a width
        // and does not fall back on its colgroup.
        width = width || id == kAttrWidth;
        ColumnAttribute(edit, id, value, length);
        return true;
    });
    // Only a col without a width attribute goes on to look at its parent.
    if (width || ElementId(data) != TOVA_TOKEN_HTEL_col) return 1;
    const tova_pix parent = TTree_Parent(&data->fTree->fTree, data->fElement);
    if (!parent || TPageOutline_KindOf(data->fTree, parent) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        TOutlineItem_GetHTMLElementInfo(data->fTree, parent)->fToken.fID != TOVA_TOKEN_HTEL_colgroup)
        return 1;
    // Width is not inherited, so the colgroup's is applied to the col by hand. In a colgroup with
    // width="80", a plain col gets 80 px and a col with width="20" keeps 20.
    THTMLAttr_Each(data->fTree, parent, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrWidth) ColumnAttribute(edit, id, value, length);
        return true;
    });
    return 1;
}
int32_t ColumnGroupAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        // Unlike for a col, align on a colgroup is skipped; the other column attributes are
        // applied in the same way.
        if (id != kAttrAlign) ColumnAttribute(edit, id, value, length);
        return true;
    });
    return 1;
}
int32_t ListAttributes(STYLE_ARGS)
{
    // The type is gathered first and written once after the walk, so an unknown word leaves the
    // type given by ListStyle in place.
    int32_t type = TOVA_STYLE_ENUM_NONE;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrType) {
            const int32_t t = ListType(value, length);
            if (t != TOVA_STYLE_ENUM_NONE) type = t;
        }
        return true;
    });
    if (type != TOVA_STYLE_ENUM_NONE) SetEnum(edit, TOVA_STYLE_NAME_LIST_STYLE_TYPE, type);
    return 1;
}
int32_t EmbedAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrHeight) (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length);
        if (id == kAttrWidth) (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length);
        if (id == kAttrHspace || id == kAttrVspace) Spaces(edit, id, value, length);
        return true;
    });
    return 1;
}
int32_t FontAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrColor) SetColorAttr(edit, TOVA_STYLE_NAME_COLOR, value, length);
        if (id != kAttrSize) return true;
        const char* text = value;
        int32_t n = length;
        // Strips local copies of the pointer and length. The sign test below looks at the first
        // byte and would miss it behind a space.
        tova_ss_strip(&text, &n);
        int32_t size = 0;
        // A leading sign makes the size relative to the page's base font size; without one it is
        // absolute.
        if (n > 0 && (text[0] == '+' || text[0] == '-')) {
            const char* rest = nullptr;
            int32_t rest_length = 0;
            const int16_t delta = tova_ss_parse_short(text, n, &rest, &rest_length);
            // A digit must follow the sign directly, so "+", "-" and "+ 1" are ignored and the
            // font keeps its size.
            if (rest == text || n < 2 || text[1] < '0' || text[1] > '9') return true;
            size = maker->fBaseFontSize + delta;
        } else if (!ReadNumber(text, n, &size)) {
            return true;
        }
        // Maps sizes 1 to 7 to the stored steps and clamps what lies outside. Size 3 gives -5,
        // size 1 or less gives -8, size 7 or more gives -1. With a base size of 3, "+1" becomes 4
        // and gives -4, and "+9" becomes 12 and gives -1.
        const int32_t step = size <= 1 ? -8 : size >= 7 ? -1 : size - 8;
        TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, kAnon, step);
        return true;
    });
    return 1;
}
int32_t RuleAttributes(STYLE_ARGS)
{
    // These three are gathered during the walk and used after it, so the order in which the
    // attributes stand doesn't matter.
    bool aligned = false;
    bool solid = false;
    uint32_t colour = kBuiltInBorderColor;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrAlign: {
            const int32_t h = THTMLAttr_HorizontalAlign(value, length);
            if (h == TOVA_STYLE_ENUM_LEFT) {
                // An auto margin on the right takes up the free space and pushes the rule to the
                // left; align="right" does the reverse.
                SetEnum(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
                aligned = true;
            } else if (h == TOVA_STYLE_ENUM_RIGHT) {
                SetEnum(edit, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
                aligned = true;
            }
            break;
        }
        case kAttrSize: (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length); break;
        case kAttrWidth: (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length); break;
        case kAttrColor: {
            const uint32_t c = WWWUtil_ColorFromText(value, length);
            if (c != TOVA_STYLE_NO_COLOR) colour = c;
            // A color attribute makes the rule solid even if its value can't be read; the colour
            // is then the built-in grey, as with a plain noshade.
            solid = true;
            break;
        }
        case kAttrNoshade: solid = true; break;
        default: break;
        }
        return true;
    });
    // Without left or right, and so also for align="center", two auto margins centre the rule.
    // This shows once its width is below the 100 percent of RuleStyle.
    if (!aligned) {
        SetEnum(edit, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
        SetEnum(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
    }
    // A solid rule is filled and its inset border becomes solid in the same colour, so that no
    // shaded edge remains. The border widths stay as they are.
    if (solid) {
        SetColor(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, colour);
        SetBorderColors(edit, colour);
        for (int32_t side = 0; side < 4; ++side)
            SetEnum(edit, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, TOVA_STYLE_ENUM_SOLID);
    }
    return 1;
}
int32_t InlineFrameAttributes(STYLE_ARGS)
{
    int32_t side = TOVA_STYLE_ENUM_NONE;
    // An iframe has a border unless frameborder says otherwise: a value that doesn't read as 1
    // leaves it without one.
    bool border = true;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrAlign) side = ObjectAlign(edit, value, length);
        if (id == kAttrFrameborder) border = WWWUtil_YesNoOrNumber(value, length) == 1;
        if (id == kAttrHeight) (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length);
        if (id == kAttrWidth) (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length);
        return true;
    });
    if (border) SetBuiltInBorder(edit, TOVA_STYLE_ENUM_INSET, 1);
    // Comes after the walk because the gap belongs to the side that align chose.
    FloatGap(edit, side);
    return 1;
}
int32_t ImageAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        switch (id) {
        // The float side is dropped on purpose here: pictures get no automatic gap, and their
        // margins come from hspace and vspace.
        case kAttrAlign: (void)ObjectAlign(edit, value, length); break;
        case kAttrBorder:
            // A border without a readable number is ignored, unlike the table's, which then counts
            // as 1. No colour is written, so it comes from elsewhere in the style.
            if (ReadNumber(value, length, &n)) THTMLStyle_SetBorders(edit, TOVA_STYLE_ENUM_SOLID, n, n, n, n);
            break;
        case kAttrHeight: (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length); break;
        case kAttrWidth: (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length); break;
        case kAttrHspace:
        case kAttrVspace: Spaces(edit, id, value, length); break;
        default: break;
        }
        return true;
    });
    return 1;
}
int32_t InputAttributes(STYLE_ARGS)
{
    // The type has to be known before the other attributes can be read, as it may stand after them
    // in the tag. Hence a walk of its own.
    bool image = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrType) image = WWWUtil_InputTypeFromName(value, length) == 8;
        return true;
    });
    // Input type 8 is styled like a picture, with width, height, border and spacing. The other
    // types take just align and the gap beside a float.
    if (image) return ImageAttributes(STYLE_PASS);
    int32_t side = TOVA_STYLE_ENUM_NONE;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrAlign) side = ObjectAlign(edit, value, length);
        return true;
    });
    FloatGap(edit, side);
    return 1;
}
int32_t MarqueeAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        switch (id) {
        case kAttrBehavior:
            // These three words also set the loop count to 1, replacing the endless loop of
            // MarqueeStyle. "alternate" changes the style and leaves the count alone.
            if (tova_ss_iequal_ss(value, length, "slide", 5) || tova_ss_iequal_ss(value, length, "x-slide", 7) ||
                tova_ss_iequal_ss(value, length, "x-scroll", 8)) {
                const int32_t style = tova_ss_iequal_ss(value, length, "slide", 5)     ? TOVA_STYLE_ENUM_SLIDE
                                      : tova_ss_iequal_ss(value, length, "x-slide", 7) ? TOVA_STYLE_ENUM_X_SLIDE
                                                                                       : TOVA_STYLE_ENUM_X_SCROLL;
                SetEnum(edit, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, style);
                TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 0, kAnon, 1);
            } else if (tova_ss_iequal_ss(value, length, "alternate", 9)) {
                SetEnum(edit, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, TOVA_STYLE_ENUM_ALTERNATE);
            }
            break;
        case kAttrBgcolor: SetColorAttr(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, value, length); break;
        case kAttrHeight: (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length); break;
        case kAttrWidth: (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length); break;
        case kAttrHspace:
        case kAttrVspace: Spaces(edit, id, value, length); break;
        case kAttrDirection:
            // The direction is where the text moves to, so "right" becomes left-to-right. "left"
            // isn't listed and, like an unknown word, leaves the property alone.
            if (tova_ss_iequal_ss(value, length, "right", 5))
                SetEnum(edit, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_LTR);
            else if (tova_ss_iequal_ss(value, length, "down", 4))
                SetEnum(edit, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_DOWN);
            else if (tova_ss_iequal_ss(value, length, "up", 2))
                SetEnum(edit, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_UP);
            break;
        case kAttrLoop:
            // A count below 1 is ignored, so loop="0" leaves the loop as it was.
            if (ReadNumber(value, length, &n) && n >= 1)
                TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 0, kAnon, n);
            break;
        case kAttrScrolldelay:
            if (ReadNumber(value, length, &n) && n >= 1)
                TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, 0, kAnon, n);
            break;
        default: break;
        }
        return true;
    });
    return 1;
}
int32_t TableAttributes(STYLE_ARGS)
{
    // Remembers that a border attribute was present, even border="0", so that the frame attribute
    // in the second walk doesn't add a border against the page's wish.
    bool border = false;
    bool out_of_memory = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        switch (id) {
        case kAttrAlign: {
            const int32_t h = THTMLAttr_HorizontalAlign(value, length);
            // Left and right make the table float. "center" is not a float side and is ignored
            // here.
            if (h == TOVA_STYLE_ENUM_LEFT || h == TOVA_STYLE_ENUM_RIGHT) SetEnum(edit, TOVA_STYLE_NAME_FLOAT, h);
            break;
        }
        case kAttrBackground:
            if (!SetBackgroundImage(maker, edit, value, length)) out_of_memory = true;
            break;
        case kAttrBgcolor: SetColorAttr(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, value, length); break;
        case kAttrBorder:
            // A bare border attribute, or one without a number, means a border of 1 px.
            if (!ReadNumber(value, length, &n)) n = 1;
            SetBuiltInBorder(edit, TOVA_STYLE_ENUM_OUTSET, n);
            border = true;
            break;
        case kAttrCellspacing:
            if (ReadNumber(value, length, &n))
                TElementStyle_SetPair(edit, TOVA_STYLE_NAME_BORDER_SPACING, 0, kAnon, n, n, 0, 0);
            break;
        // The lower limit of 1 makes height="0" and, below, width="0" count as not given.
        case kAttrHeight: (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length, 1); break;
        case kAttrWidth: (void)SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length, 1); break;
        default: break;
        }
        // Ends the walk at once when memory ran out; the result 0 then fails the whole style.
        return !out_of_memory;
    });
    if (out_of_memory) return 0;
    // A second walk, since both attributes here depend on border: it writes the built-in grey over
    // the border colours, and frame must know whether a border exists. This makes their place in
    // the tag before or after border irrelevant.
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrBordercolor) {
            const uint32_t c = WWWUtil_ColorFromText(value, length);
            if (c != TOVA_STYLE_NO_COLOR) SetBorderColors(edit, c);
        } else if (id == kAttrFrame) {
            // A frame attribute alone already calls for a border, so a 1 px one is made first and
            // the sides not wanted are cleared below.
            if (!border) SetBuiltInBorder(edit, TOVA_STYLE_ENUM_OUTSET, 1);
            struct Sides {
                const char* fName;
                // The sides to keep as bits: 1 top, 2 right, 4 bottom, 8 left. "hsides" is 5 (1 +
                // 4), "vsides" 10 (2 + 8) and "void" 0.
                uint32_t fKeep;
            };
            static constexpr Sides kSides[] = {{"void", 0},  {"above", 1}, {"below", 4},   {"hsides", 5},
                                               {"lhs", 8},   {"rhs", 2},   {"vsides", 10}};
            // A word not in the table, such as "box", clears nothing, so the four sides stay.
            for (const Sides& s : kSides)
                if (tova_ss_iequal_ss(value, length, s.fName, int32_t(tova_strlen(s.fName))))
                    THTMLStyle_ClearBorderSides(edit, s.fKeep);
        }
        return true;
    });
    return 1;
}
int32_t RowGroupAttributes(STYLE_ARGS)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrAlign) CellAlign(edit, value, length);
        if (id == kAttrBgcolor) SetColorAttr(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, value, length);
        if (id == kAttrHeight) (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length);
        if (id == kAttrValign) Valign(edit, value, length);
        return true;
    });
    return 1;
}
int32_t RowAttributes(STYLE_ARGS)
{
    bool out_of_memory = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        // Background is the one attribute a row has beyond those of a row group, and the one that
        // can fail. It is read first, and the shared reading follows only if memory held.
        if (id == kAttrBackground && !SetBackgroundImage(maker, edit, value, length)) out_of_memory = true;
        return !out_of_memory;
    });
    if (out_of_memory) return 0;
    return RowGroupAttributes(STYLE_PASS);
}

// The nearest ancestor element of one of the kinds, nil when none.
tova_pix Ancestor(TPageOutline* tree, tova_pix element, std::initializer_list<int32_t> ids)
{
    // Starts at the parent, so the element itself can't be the answer, and passes over items that
    // aren't elements.
    for (tova_pix p = TTree_Parent(&tree->fTree, element); p; p = TTree_Parent(&tree->fTree, p)) {
        if (TPageOutline_KindOf(tree, p) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t id = TOutlineItem_GetHTMLElementInfo(tree, p)->fToken.fID;
        for (int32_t want : ids)
            if (id == want) return p;
    }
    return tova_pix_nil;
}

int32_t CellAttributes(STYLE_ARGS)
{
    TPageOutline* tree = data->fTree;
    // Any of the three may be nil, as when a cell stands in a row without a tbody; the walks below
    // are skipped for a missing one.
    const tova_pix table = Ancestor(tree, data->fElement, {TOVA_TOKEN_HTEL_table});
    const tova_pix row = Ancestor(tree, data->fElement, {TOVA_TOKEN_HTEL_tr, TOVA_TOKEN_HTEL_x_tr});
    const tova_pix group =
        Ancestor(tree, data->fElement, {TOVA_TOKEN_HTEL_tbody, TOVA_TOKEN_HTEL_thead, TOVA_TOKEN_HTEL_tfoot});
    // From here on the sources go from the outside in, and a later write replaces an earlier one.
    // A bordercolor on the table yields to the row's, and that to the cell's own.
    if (table)
        THTMLAttr_Each(tree, table, [&](int32_t id, const char* value, int32_t length) {
            int32_t n = 0;
            if (id == kAttrBordercolor) {
                const uint32_t c = WWWUtil_ColorFromText(value, length);
                if (c != TOVA_STYLE_NO_COLOR) SetBorderColors(edit, c);
            } else if (id == kAttrCellpadding && ReadNumber(value, length, &n)) {
                // Cellpadding stands on the table but acts on the cells, so it is fetched here and
                // replaces the 1 px of CellStyle.
                SetPadding(edit, n);
            }
            return true;
        });
    // A td gets the row's alignment by inheritance, but HeaderCellStyle has set center on the th
    // itself, which hides it. So align is copied from the group and then from the row, the row
    // winning.
    if (ElementId(data) == TOVA_TOKEN_HTEL_th)
        for (tova_pix holder : {group, row})
            if (holder)
                THTMLAttr_Each(tree, holder, [&](int32_t id, const char* value, int32_t length) {
                    if (id == kAttrAlign) CellAlign(edit, value, length);
                    return true;
                });
    if (row)
        THTMLAttr_Each(tree, row, [&](int32_t id, const char* value, int32_t length) {
            if (id == kAttrBordercolor) {
                const uint32_t c = WWWUtil_ColorFromText(value, length);
                if (c != TOVA_STYLE_NO_COLOR) SetBorderColors(edit, c);
            }
            return true;
        });
    bool out_of_memory = false;
    // Tells whether the cell has a usable width in pixels; nowrap is weighed against it after the
    // walk, whichever of the two comes first.
    bool pixel_width = false;
    bool nowrap = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t unit = 0;
        switch (id) {
        case kAttrAlign: CellAlign(edit, value, length); break;
        case kAttrBackground:
            if (!SetBackgroundImage(maker, edit, value, length)) out_of_memory = true;
            break;
        case kAttrBgcolor: SetColorAttr(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, value, length); break;
        case kAttrBordercolor: {
            const uint32_t c = WWWUtil_ColorFromText(value, length);
            if (c != TOVA_STYLE_NO_COLOR) SetBorderColors(edit, c);
            break;
        }
        case kAttrHeight: (void)SetLength(edit, TOVA_STYLE_NAME_HEIGHT, value, length, 1); break;
        case kAttrWidth:
            // Percentages don't count: width="50%" is stored but leaves pixel_width false.
            if (SetLength(edit, TOVA_STYLE_NAME_WIDTH, value, length, 1, &unit) && unit == TOVA_STYLE_UNIT_PX)
                pixel_width = true;
            break;
        case kAttrValign: Valign(edit, value, length); break;
        case kAttrNowrap: nowrap = true; break;
        default: break;
        }
        return !out_of_memory;
    });
    if (out_of_memory) return 0;
    // A pixel width beats nowrap: width="100" nowrap still wraps its text, while width="50%"
    // nowrap does not.
    if (nowrap && !pixel_width) SetEnum(edit, TOVA_STYLE_NAME_WHITE_SPACE, TOVA_STYLE_ENUM_NOWRAP);
    return 1;
}

// The 30.212 procedures of a to button, as the entries of these tables.
int32_t Earlier(STYLE_ARGS)
{
    // The table entry alone doesn't say which element is meant, so the id is looked up again to
    // find the procedure. An id without one leaves the style as it is and succeeds.
    const Proc proc = THTMLPageMaker_DefaultStyleProc(ElementId(data));
    return proc ? proc(STYLE_PASS) : 1;
}
int32_t EarlierAttributes(STYLE_ARGS)
{
    const Proc proc = THTMLPageMaker_AttributeStyleProc(ElementId(data));
    return proc ? proc(STYLE_PASS) : 1;
}

// Both arrays are indexed by element id. A nil entry means the element has nothing to do at that
// stage, and THTMLStyle_Dispatch answers success for it.
struct Tables {
    Proc fDefault[TOVA_HTML_ELEMENT_COUNT];
    Proc fAttributes[TOVA_HTML_ELEMENT_COUNT];
};

// Fills the tables at compile time. An id outside TOVA_HTML_ELEMENT_COUNT would thus stop the
// build instead of writing past the arrays. If an id were listed twice for one table, the later
// entry would win.
constexpr Tables LayOutTables()
{
    // The empty braces set the entries to nil, which elements left out below, such as img among
    // the defaults, depend on.
    Tables t{};
    auto d = [&t](std::initializer_list<int32_t> ids, Proc proc) {
        for (int32_t id : ids)
            t.fDefault[id] = proc;
    };
    auto a = [&t](std::initializer_list<int32_t> ids, Proc proc) {
        for (int32_t id : ids)
            t.fAttributes[id] = proc;
    };
    d({TOVA_TOKEN_HTEL_caption}, CaptionStyle);
    d({TOVA_TOKEN_HTEL_x_caption, TOVA_TOKEN_HTEL_x_td, TOVA_TOKEN_HTEL_x_tr}, WrapperStyle);
    // The center element needs exactly what a caption gets: a block with centred text.
    d({TOVA_TOKEN_HTEL_center}, CaptionStyle);
    d({TOVA_TOKEN_HTEL_cite, TOVA_TOKEN_HTEL_dfn, TOVA_TOKEN_HTEL_em, TOVA_TOKEN_HTEL_i, TOVA_TOKEN_HTEL_var},
      ItalicStyle);
    d({TOVA_TOKEN_HTEL_code, TOVA_TOKEN_HTEL_kbd, TOVA_TOKEN_HTEL_samp, TOVA_TOKEN_HTEL_tt}, MonospaceStyle);
    d({TOVA_TOKEN_HTEL_col}, ColumnStyle);
    d({TOVA_TOKEN_HTEL_colgroup, TOVA_TOKEN_HTEL_dd, TOVA_TOKEN_HTEL_div, TOVA_TOKEN_HTEL_dt, TOVA_TOKEN_HTEL_form,
       TOVA_TOKEN_HTEL_tbody, TOVA_TOKEN_HTEL_tfoot, TOVA_TOKEN_HTEL_thead},
      BlockStyle);
    d({TOVA_TOKEN_HTEL_del, TOVA_TOKEN_HTEL_s, TOVA_TOKEN_HTEL_strike}, LineThroughStyle);
    d({TOVA_TOKEN_HTEL_ins, TOVA_TOKEN_HTEL_u}, UnderlineStyle);
    d({TOVA_TOKEN_HTEL_dir, TOVA_TOKEN_HTEL_menu, TOVA_TOKEN_HTEL_ol, TOVA_TOKEN_HTEL_ul}, ListStyle);
    d({TOVA_TOKEN_HTEL_dl}, DefinitionListStyle);
    d({TOVA_TOKEN_HTEL_embed}, EmbedStyle);
    d({TOVA_TOKEN_HTEL_fieldset}, FieldsetStyle);
    d({TOVA_TOKEN_HTEL_font}, FontStyle);
    d({TOVA_TOKEN_HTEL_frameset, TOVA_TOKEN_HTEL_head}, HiddenStyle);
    d({TOVA_TOKEN_HTEL_h1, TOVA_TOKEN_HTEL_h2, TOVA_TOKEN_HTEL_h3, TOVA_TOKEN_HTEL_h4, TOVA_TOKEN_HTEL_h5,
       TOVA_TOKEN_HTEL_h6},
      HeadingStyle);
    d({TOVA_TOKEN_HTEL_hr}, RuleStyle);
    d({TOVA_TOKEN_HTEL_html}, RootStyle);
    d({TOVA_TOKEN_HTEL_iframe}, InlineFrameStyle);
    d({TOVA_TOKEN_HTEL_input, TOVA_TOKEN_HTEL_select}, ControlStyle);
    d({TOVA_TOKEN_HTEL_textarea}, TextAreaStyle);
    d({TOVA_TOKEN_HTEL_li}, ListItemStyle);
    d({TOVA_TOKEN_HTEL_marquee}, MarqueeStyle);
    d({TOVA_TOKEN_HTEL_noembed}, NoEmbedStyle);
    d({TOVA_TOKEN_HTEL_noframes}, NoFramesStyle);
    d({TOVA_TOKEN_HTEL_noscript}, NoScriptStyle);
    d({TOVA_TOKEN_HTEL_option}, OptionStyle);
    d({TOVA_TOKEN_HTEL_p}, ParagraphStyle);
    d({TOVA_TOKEN_HTEL_plaintext, TOVA_TOKEN_HTEL_pre, TOVA_TOKEN_HTEL_xmp}, PreStyle);
    d({TOVA_TOKEN_HTEL_script, TOVA_TOKEN_HTEL_style}, ScriptStyle);
    d({TOVA_TOKEN_HTEL_small}, SmallStyle);
    d({TOVA_TOKEN_HTEL_sub, TOVA_TOKEN_HTEL_sup}, SubSupStyle);
    d({TOVA_TOKEN_HTEL_table}, TableStyle);
    d({TOVA_TOKEN_HTEL_td}, CellStyle);
    d({TOVA_TOKEN_HTEL_th}, HeaderCellStyle);
    d({TOVA_TOKEN_HTEL_tr}, RowStyle);
    d({TOVA_TOKEN_HTEL_a, TOVA_TOKEN_HTEL_address, TOVA_TOKEN_HTEL_b, TOVA_TOKEN_HTEL_strong, TOVA_TOKEN_HTEL_big,
       TOVA_TOKEN_HTEL_blink, TOVA_TOKEN_HTEL_blockquote, TOVA_TOKEN_HTEL_body, TOVA_TOKEN_HTEL_br,
       TOVA_TOKEN_HTEL_button},
      Earlier);
    // These are listed to show that they have no default style. A nil entry would have the same
    // effect.
    d({TOVA_TOKEN_HTEL_abbr, TOVA_TOKEN_HTEL_acronym, TOVA_TOKEN_HTEL_applet, TOVA_TOKEN_HTEL_area,
       TOVA_TOKEN_HTEL_base, TOVA_TOKEN_HTEL_bdo, TOVA_TOKEN_HTEL_bgsound, TOVA_TOKEN_HTEL_end_form,
       TOVA_TOKEN_HTEL_frame, TOVA_TOKEN_HTEL_isindex, TOVA_TOKEN_HTEL_label, TOVA_TOKEN_HTEL_legend,
       TOVA_TOKEN_HTEL_link, TOVA_TOKEN_HTEL_map, TOVA_TOKEN_HTEL_meta, TOVA_TOKEN_HTEL_nobr,
       TOVA_TOKEN_HTEL_optgroup, TOVA_TOKEN_HTEL_param, TOVA_TOKEN_HTEL_q, TOVA_TOKEN_HTEL_span,
       TOVA_TOKEN_HTEL_title, TOVA_TOKEN_HTEL_wbr},
      NoChange);

    a({TOVA_TOKEN_HTEL_caption}, CaptionAttributes);
    a({TOVA_TOKEN_HTEL_div, TOVA_TOKEN_HTEL_p, TOVA_TOKEN_HTEL_h1, TOVA_TOKEN_HTEL_h2, TOVA_TOKEN_HTEL_h3,
       TOVA_TOKEN_HTEL_h4, TOVA_TOKEN_HTEL_h5, TOVA_TOKEN_HTEL_h6},
      BlockAttributes);
    a({TOVA_TOKEN_HTEL_col}, ColumnAttributes);
    a({TOVA_TOKEN_HTEL_colgroup}, ColumnGroupAttributes);
    // A type attribute may stand on a single li, where it sets the marker of that item.
    a({TOVA_TOKEN_HTEL_dir, TOVA_TOKEN_HTEL_menu, TOVA_TOKEN_HTEL_ol, TOVA_TOKEN_HTEL_ul, TOVA_TOKEN_HTEL_li},
      ListAttributes);
    a({TOVA_TOKEN_HTEL_embed}, EmbedAttributes);
    a({TOVA_TOKEN_HTEL_font}, FontAttributes);
    a({TOVA_TOKEN_HTEL_hr}, RuleAttributes);
    a({TOVA_TOKEN_HTEL_iframe}, InlineFrameAttributes);
    // Object shares the attribute reading of pictures; neither has an entry in the default table.
    a({TOVA_TOKEN_HTEL_img, TOVA_TOKEN_HTEL_object}, ImageAttributes);
    a({TOVA_TOKEN_HTEL_input}, InputAttributes);
    a({TOVA_TOKEN_HTEL_marquee}, MarqueeAttributes);
    a({TOVA_TOKEN_HTEL_table}, TableAttributes);
    a({TOVA_TOKEN_HTEL_tbody, TOVA_TOKEN_HTEL_tfoot, TOVA_TOKEN_HTEL_thead}, RowGroupAttributes);
    a({TOVA_TOKEN_HTEL_td, TOVA_TOKEN_HTEL_th}, CellAttributes);
    a({TOVA_TOKEN_HTEL_tr}, RowAttributes);
    a({TOVA_TOKEN_HTEL_applet, TOVA_TOKEN_HTEL_basefont, TOVA_TOKEN_HTEL_body, TOVA_TOKEN_HTEL_button},
      EarlierAttributes);
    return t;
}
constexpr Tables kTables = LayOutTables();

}  // namespace

// ---- Shared operations ------------------------------------------------------------------

void THTMLStyle_HideElement(TElementStyleEdit* edit)
{
    // The shared way to take an element out of the display, used for head and frameset and for the
    // fallback content of noembed, noframes and noscript.
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, kHiddenFlag, TOVA_STYLE_ENUM_NONE);
}

void THTMLStyle_SetBorders(TElementStyleEdit* edit, int32_t style, int32_t top, int32_t right, int32_t bottom,
                           int32_t left)
{
    // Top, right, bottom, left must match the numbering of the width and style properties, which
    // are reached by adding `side` to the id of the top one.
    const int32_t widths[4] = {top, right, bottom, left};
    for (int32_t side = 0; side < 4; ++side) {
        SetPx(edit, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, widths[side]);
        SetEnum(edit, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, style);
    }
}

void THTMLStyle_ClearBorderSides(TElementStyleEdit* edit, uint32_t keep)
{
    for (int32_t side = 0; side < 4; ++side) {
        // Bit n of `keep` stands for side n, counted from the top clockwise. With keep 5 (bits 0
        // and 2), top and bottom stay and right and left lose width and style.
        if (keep & (1u << side)) continue;
        SetPx(edit, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, 0);
        SetEnum(edit, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, TOVA_STYLE_ENUM_NONE);
    }
}

// Counts the lists from the element up to the root, the element included. An li directly in one ul
// has depth 1, as has that ul; a ul nested in it has 2. Definition lists aren't counted.
int32_t THTMLStyle_ListDepth(TPageOutline* tree, tova_pix element)
{
    int32_t depth = 0;
    for (tova_pix p = element; p; p = TTree_Parent(&tree->fTree, p)) {
        if (TPageOutline_KindOf(tree, p) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        switch (TOutlineItem_GetHTMLElementInfo(tree, p)->fToken.fID) {
        case TOVA_TOKEN_HTEL_ul:
        case TOVA_TOKEN_HTEL_ol:
        case TOVA_TOKEN_HTEL_dir:
        case TOVA_TOKEN_HTEL_menu: ++depth; break;
        default: break;
        }
    }
    return depth;
}

int32_t THTMLStyle_Dispatch(const TPageMakerStyleProc* table, int32_t element_id, THTMLPageMaker* maker,
                            const THTMLElementData* data, const THTMLElementMake* make, TElementStyleEdit* edit)
{
    // An id outside the table and an empty entry both count as success with nothing changed, so
    // the callers need no check of their own.
    if (element_id < 0 || element_id >= TOVA_HTML_ELEMENT_COUNT || !table[element_id]) return 1;
    return table[element_id](maker, data, make, edit);
}

int32_t THTMLStyle_DefaultStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                TElementStyleEdit* edit)
{
    // The first stage of an element's style. Attribute values are meant to be written over these,
    // so it has to run before THTMLStyle_PresentationalStyle on the same edit.
    return THTMLStyle_Dispatch(kTables.fDefault, ElementId(data), maker, data, make, edit);
}

int32_t THTMLStyle_PresentationalStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                       const THTMLElementMake* make, TElementStyleEdit* edit)
{
    // Writes only what the element's attributes give, and in places the defaults that hang on
    // them, such as the centring of a rule or the border of an iframe.
    return THTMLStyle_Dispatch(kTables.fAttributes, ElementId(data), maker, data, make, edit);
}

// ---- Attribute readings -----------------------------------------------------------------

bool THTMLAttr_Copy(TPageOutline* tree, tova_pix element, int32_t id, char* out, int32_t room, int32_t* out_length)
{
    bool found = false;
    THTMLAttr_Each(tree, element, [&](int32_t attr, const char* value, int32_t length) {
        if (attr != id) return true;
        found = true;
        // Keeps a byte for the terminator: a value of 10 bytes with room 8 is cut to 7. `room`
        // must be at least 1, since the terminator is written in any case.
        const int32_t n = length < room - 1 ? length : room - 1;
        for (int32_t i = 0; i < n; ++i)
            out[i] = value[i];
        out[n > 0 ? n : 0] = '\0';
        // Reports the length after cutting, so a caller can't tell from it that the value was
        // longer.
        if (out_length) *out_length = n;
        // Stops at the first match. When there is none, `out` and `out_length` stay untouched and
        // the caller must go by the result.
        return false;
    });
    return found;
}

// Matches the whole value in either case, so "LEFT" counts. "middle" is left to
// THTMLAttr_VerticalAlign, which is why the callers that accept it try both.
int32_t THTMLAttr_HorizontalAlign(const char* text, int32_t length)
{
    if (tova_ss_iequal_ss(text, length, "left", 4)) return TOVA_STYLE_ENUM_LEFT;
    if (tova_ss_iequal_ss(text, length, "right", 5)) return TOVA_STYLE_ENUM_RIGHT;
    if (tova_ss_iequal_ss(text, length, "center", 6)) return TOVA_STYLE_ENUM_CENTER;
    return TOVA_STYLE_ENUM_NONE;
}

int32_t THTMLAttr_VerticalAlign(const char* text, int32_t length)
{
    struct Word {
        const char* fText;
        int32_t fEnum;
    };
    // Two pairs need care: "absmiddle" is the same as "middle", but "absbottom" and "bottom" give
    // different keywords, which ObjectAlign relies on to send only "bottom" to the baseline.
    static constexpr Word kWords[] = {
        {"middle", TOVA_STYLE_ENUM_MIDDLE},  {"absmiddle", TOVA_STYLE_ENUM_MIDDLE},
        {"top", TOVA_STYLE_ENUM_TOP},        {"texttop", TOVA_STYLE_ENUM_TEXT_TOP},
        {"bottom", TOVA_STYLE_ENUM_BOTTOM},  {"absbottom", TOVA_STYLE_ENUM_TEXT_BOTTOM},
        {"baseline", TOVA_STYLE_ENUM_BASELINE},
    };
    for (const Word& w : kWords)
        if (tova_ss_iequal_ss(text, length, w.fText, int32_t(tova_strlen(w.fText)))) return w.fEnum;
    return TOVA_STYLE_ENUM_NONE;
}

}  // namespace tova2
