// The page maker's reading of table attributes and of what a cell holds.
#include "tova/libwww/layout/tova_tablepmaker.h"

#include <climits>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_table_keywords.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// An attribute's text; false when the element does not have it.
struct AttrText : TOutlineAttrText {
    using TOutlineAttrText::TOutlineAttrText;
    bool Is(const char* word) const { return fText && tova_ss_istreq_cs(fText, fLength, word); }
    // The leading number after white space; false when the text does not start with one.
    bool Number(int64_t* out_value, const char** out_end = nullptr) const
    {
        const char* p = fText;
        const char* end = fText ? fText + fLength : nullptr;
        while (p && p < end && uint8_t(*p) <= 0x20) ++p;
        // A plus sign is passed over but a minus is not, so "+4" reads as 4 while "-3" has no
        // leading digits and counts as no number.
        if (p && p < end && *p == '+') ++p;
        int64_t value = 0;
        bool digits = false;
        for (; p && p < end && *p >= '0' && *p <= '9'; ++p) {
            digits = true;
            value = value * 10 + (*p - '0');
            // Cutting back after each digit keeps the next value * 10 + 9 well inside 64 bits,
            // however many digits follow; "99999999999" ends as INT_MAX.
            if (value > INT_MAX) value = INT_MAX;
        }
        // The value is written only when digits were found, so the caller's preset default
        // survives a failure; the end is given either way.
        if (digits) *out_value = value;
        if (out_end) *out_end = p;
        return digits;
    }
};

int32_t FrameOf(const AttrText& a) { return TovaTable_FrameBits(a.fText, a.fLength); }
int32_t RulesOf(const AttrText& a) { return TovaTable_RulesBits(a.fText, a.fLength); }

// A missing or non-numeric span is 1, but a written 0 comes back as 0 for the caller to judge;
// only the upper side is cut, to the limit.
int32_t SpanOf(TPageOutline* outline, tova_pix element, const char* name, int32_t limit)
{
    const AttrText a(outline, element, name);
    int64_t value = 1;
    if (!a.Number(&value)) return 1;
    return int32_t(value > limit ? limit : value);
}

// The n of an "n*" width (1 for a bare asterisk); -1 for any other width.
int32_t RelativeOf(const AttrText& a)
{
    const char* end = nullptr;
    int64_t value = 1;
    const bool number = a.Number(&value, &end);
    // For "3*" the number ends at the asterisk and 3 is returned; for "*" there is no number, so
    // the search starts at the text itself and gives 1; "50%" stops at the percent sign and gives
    // -1.
    const char* p = number ? end : a.fText;
    const char* stop = a.fText ? a.fText + a.fLength : nullptr;
    while (p && p < stop && uint8_t(*p) <= 0x20) ++p;
    if (!p || p >= stop || *p != '*') return -1;
    return int32_t(number ? value : 1);
}

}  // namespace

// A "frame" or "rules" attribute that is present decides alone, even when its keyword is unknown
// and gives 0. Otherwise "border" draws all or nothing: border="" or border="2" gives 120 and 6,
// border="0" gives 0 and 0.
void THTMLPageMaker_TableFrameRules(TPageOutline* outline, tova_pix element, int32_t* out_frame, int32_t* out_rules)
{
    const AttrText frame(outline, element, "frame");
    const AttrText rules(outline, element, "rules");
    const AttrText border(outline, element, "border");
    int64_t number = 0;
    // Present and not 0: without a number at all, or with one above 0.
    const bool bordered = border.fPresent && (!border.Number(&number) || number > 0);
    *out_frame = frame.fPresent ? FrameOf(frame) : (bordered ? 120 : 0);
    *out_rules = rules.fPresent ? RulesOf(rules) : (bordered ? 6 : 0);
}

void THTMLPageMaker_CellAttributes(TPageOutline* outline, tova_pix element, uint32_t maker_flags, int32_t* out_rowspan,
                                   int32_t* out_colspan, int32_t* out_nowrap)
{
    // A hostile page cannot make the grid as large as it likes.
    int32_t rowspan = SpanOf(outline, element, "rowspan", TOVA_TABLE_MAX_ROWSPAN);
    int32_t colspan = SpanOf(outline, element, "colspan", TOVA_TABLE_MAX_COLSPAN);
    // A single 0 is kept as it stands, but a cell with 0 in both directions gets a column span of
    // 1. With the maker flag set, no 0 gets through at all.
    if (rowspan == 0 && colspan == 0) colspan = 1;
    if (maker_flags & TOVA_HTMLPMAKER_SPANS_AT_LEAST_ONE) {
        if (rowspan < 1) rowspan = 1;
        if (colspan < 1) colspan = 1;
    }
    *out_rowspan = rowspan;
    *out_colspan = colspan;
    const AttrText nowrap(outline, element, "nowrap");
    const AttrText width(outline, element, "width");
    int64_t value = 0;
    const char* end = nullptr;
    // The number must be read first, as that sets end. "100" and "100px" count as pixels; "50%"
    // and "0" do not, and a number that ends the text is not read past.
    const bool pixels = width.Number(&value, &end) && value > 0 && !(end < width.fText + width.fLength && *end == '%');
    *out_nowrap = nowrap.fPresent && pixels ? 1 : 0;
}

void THTMLPageMaker_ColumnAttributes(TPageOutline* outline, tova_pix element, tova_pix group, int32_t* out_span,
                                     int32_t* out_relative)
{
    const AttrText span(outline, element, "span");
    int64_t value = 1;
    if (!span.Number(&value)) value = 1;
    *out_span = int32_t(value > TOVA_TABLE_MAX_COLSPAN ? TOVA_TABLE_MAX_COLSPAN : value);
    const AttrText width(outline, element, "width");
    // A width of the element's own wins even when it is not relative: width="50" gives -1 although
    // the group has "2*".
    if (width.fPresent || !group) {
        *out_relative = RelativeOf(width);
        return;
    }
    const AttrText group_width(outline, group, "width");
    *out_relative = RelativeOf(group_width);
}

namespace {

// The walk over the cell's subtree; `older` takes the BREK08-2nd handsets' image rule.
uint32_t CellContent(TPageOutline* outline, tova_pix element, tova_bool analysis, THTMLImageSizeProc image_size,
                     void* user, bool older)
{
    bool content = false, text = false, image = false, large = false;
    TTree* tree = &outline->fTree;
    tova_pix pix = TTree_FirstChild(tree, element);
    // Any content is enough without the analysis; with it the walk goes on until text is found, so
    // an image after the first text is not seen: text and then an IMG gives 0x100 alone.
    while (pix && !(analysis ? content && text : content)) {
        bool skip = false;
        const int32_t type = TPageOutline_ItemTypeID(outline, pix);
        if (type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) {
            content = true;
            const int32_t token = TPageOutline_HTMLToken(outline, pix);
            if (analysis && token == TOVA_HTML_TAG_TABLE) {
                text = true;
                skip = true;
            } else if (analysis && token == TOVA_HTML_TAG_IMG && image_size) {
                int32_t w = -1, h = -1;
                if (image_size(user, pix, &w, &h)) {
                    image = !older;
                    // Unset sides are -1. A 12 by 12 image is large for the older rule and not for
                    // the newer; with one side unset and the other 5, again only the older calls
                    // it large.
                    if (older ? w == -1 || h == -1 || (w >= 10 && h >= 10)
                              : (w == -1 || w > 14) && (h == -1 || h > 14))
                        large = true;
                }
            }
        } else if (type == TOVA_OUTLINE_TYPEID_TEXT) {
            int32_t offset = 0, length = 0;
            // Text with variant bit 0x1 is content without being text, and its characters are not
            // read.
            if (TPageOutline_ItemVariant(outline, pix) & 0x1) {
                content = true;
            } else if (TPageOutline_TextRange(outline, pix, &offset, &length)) {
                const char* base = TPageOutline_LockContent(outline);
                for (int32_t k = 0; k < length; ++k) {
                    const char c = base[offset + k];
                    if (c != '\n' && c != '\r' && c != '\t' && c != ' ') {
                        content = text = true;
                        break;
                    }
                }
                TPageOutline_UnlockContent(outline);
            }
        }
        tova_pix next = skip ? tova_pix_nil : TTree_FirstChild(tree, pix);
        // Without a child or sibling the walk climbs until an ancestor has a next sibling.
        // Reaching the cell itself ends it before the cell's own sibling is asked for, so it stays
        // inside the subtree.
        while (!next && pix && pix != element) {
            next = TTree_Next(tree, pix);
            if (!next) pix = TTree_Parent(tree, pix);
        }
        pix = pix == element ? tova_pix_nil : next;
    }
    uint32_t flags = 0;
    if (!content) flags |= 0x80;
    if (text) flags |= 0x100;
    if (image) flags |= 0x200;
    if (large) flags |= 0x400;
    return flags;
}

}  // namespace

uint32_t THTMLPageMaker_CellContentFlags(TPageOutline* outline, tova_pix element, tova_bool analysis,
                                         THTMLImageSizeProc image_size, void* user)
{
    return CellContent(outline, element, analysis, image_size, user, false);
}

uint32_t THTMLPageMaker_EndTableCellFlags(TPageOutline* outline, tova_pix element, tova_bool analysis,
                                          THTMLImageSizeProc image_size, void* user)
{
    return CellContent(outline, element, analysis, image_size, user, true);
}
