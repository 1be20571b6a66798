// The HTML page maker's tables and frames (see the header).
#include "tova/libwww/layout/tova_pmaker_html_table.h"

#include <cstring>
#include <initializer_list>

#include "kernel/tova/libwww/layout/tova_table_keywords.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"

namespace tova2 {

namespace {

// Attribute ids of the HTML attribute table beyond the page maker's own.
enum : int32_t {
    kAttrCols = 30, kAttrColspan = 31, kAttrNoresize = 70, kAttrRows = 100, kAttrRowspan = 101, kAttrRules = 102,
    kAttrScrolling = 106, kAttrSpan = 110,
};

// The four outer sides together, by the bits the header gives: 8 + 16 + 32 + 64 = 120.
constexpr int32_t kFrameAll = 120;
// Rows (2) plus columns (4). The groups bit (1) stays out, as lines between all rows and columns
// are already asked for.
constexpr int32_t kRulesAll = 6;
constexpr uint32_t kDefaultBorderColor = 0xC0C0C0;
// Set in the editor's flags by StartFrameSet once the frame set has its box.
constexpr uint32_t kEditorFramePage = 0x400;
constexpr uint32_t kIFrameTarget = 0x201;
constexpr uint32_t kTargetReadOnlyPage = 0x20000;
constexpr uint32_t kListenerMask = 0x60000;
constexpr uint32_t kLoadMask = 512;
constexpr uint32_t kUnloadMask = 1024;
// Values of the maker's fTableMode. Flat replaces the table boxes by plain ones; compact makes
// EndCell look further into a cell for text and large images.
constexpr int32_t kBrowsingFlat = 1;
constexpr int32_t kBrowsingCompact = 2;
// In pixels, and both sides have to reach it: see EndCell.
constexpr int32_t kLargeImage = 10;
// The spans a cell can ask for: a page cannot make its table grid as large
// as it likes (the first line's page maker keeps the same bounds).
constexpr int32_t kMaxColSpan = 1000;
// Like the column bound, applied after the attribute is parsed, so a larger number is cut down and
// not rejected.
constexpr int32_t kMaxRowSpan = 65534;

// Both lengths are passed along, so the attribute value needs no terminating zero.
bool Fits(const char* value, int32_t length, const char* word)
{
    return tova_ss_iequal_ss(value, length, word, int32_t(tova_strlen(word))) != 0;
}

// The item has to be an element: nothing here checks it. Callers pass the element they are
// handling or test the item's kind first.
int32_t ElementId(THTMLPageMaker* maker, tova_pix element)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID;
}

// Nil gives false, so the result of TTree_Parent can be passed straight in.
bool IsElement(THTMLPageMaker* maker, tova_pix pix)
{
    return pix && TPageOutline_KindOf(maker->fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT;
}

// The box the builder made becomes the element's.
tova_bool Made(THTMLPageMaker* maker, tova_pix element, tova_pix box)
{
    // A nil box is how the builders report failure. The element is then left without a box and the
    // start procedure returns 0.
    if (!box) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    return tova_true;
}

// Asked first by each table start procedure. In a flat table the table, caption and row groups
// become blocks, rows and cells become inlines, and columns get no box at all.
bool Flat(const THTMLPageMaker* maker) { return maker->fTableMode == kBrowsingFlat; }

// The n of an "n*" width (1 for an asterisk alone), -1 for any other width.
int32_t RelativeWidth(const char* value, int32_t length)
{
    // Worked cases: "3*" reads 3, stops at the asterisk and gives 3; "*" has no number and gives
    // 1; "50%" stops at the percent sign and gives -1.
    int32_t n = 1;
    int32_t end = 0;
    if (!THTMLAttr_LeadingNumber(value, length, &n, &end)) {
        // Set again so that a lone asterisk counts as 1 whatever the failed read left in n.
        n = 1;
        while (end < length && (value[end] == ' ' || value[end] == '\t')) ++end;
    }
    // The length test comes first: a value that is empty, or that ends with its number such as
    // "20", has no character left to look at and gives -1.
    return end < length && value[end] == '*' ? n : -1;
}

// The attribute's text position with the white space around it left out.
bool TrimmedPosition(THTMLPageMaker* maker, tova_pix element, int32_t id, int32_t* out_offset, int32_t* out_length)
{
    // Without the attribute the outputs stay as they were, so the caller's zeros serve as the
    // defaults.
    int32_t offset = 0, length = 0;
    if (!THTMLPageMaker_ElementAttr(maker, element, id, &offset, &length)) return false;
    // The result is an offset into the page text and not a pointer, because the text is unlocked
    // again before returning. With offset 100 and length 7, " a.htm " becomes offset 101 and
    // length 5.
    const char* text = TPageOutline_LockText(maker->fOutline);
    const char* start = text + offset;
    int32_t n = length;
    tova_ss_strip(&start, &n);
    *out_offset = offset + int32_t(start - (text + offset));
    *out_length = n;
    // Only after the offset has been worked out, since start and text both point into the locked
    // text.
    TPageOutline_UnlockText(maker->fOutline);
    return true;
}

bool ChainScript(THTMLPageMaker* maker, tova_pix target, uint32_t mask, int32_t offset, int32_t length)
{
    // The script is passed as its position in the page text. If no listener can be made, nothing
    // is chained and the target stays as it was.
    const tova_pix listener = TPageDepot_MakeScriptListener(maker->fDepot, mask, offset, length, 0);
    if (!listener) return false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, listener);
    return true;
}

}  // namespace

// ---- Attribute readers -----------------------------------------------------------------------

void THTMLPageMaker_ReadTableAttributes(THTMLPageMaker* maker, tova_pix element, THTMLTableAttributes* out)
{
    *out = THTMLTableAttributes{TOVA_STYLE_ENUM_NONE, 0, 0};
    // An explicit frame or rules attribute outranks what border implies. These two flags make that
    // hold in either order: border after frame leaves fFrame alone, and frame after border
    // overwrites it.
    bool frame_given = false;
    bool rules_given = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrAlign:
            // Any other alignment leaves TOVA_STYLE_ENUM_NONE in place.
            if (Fits(value, length, "center")) out->fAlign = TOVA_STYLE_ENUM_CENTER;
            break;
        case kAttrBorder: {
            int32_t n = 0;
            // A border without a readable number still means lines: a bare border and border=2
            // both give frame 120 and rules 6, while border=0 gives 0 for both.
            const bool drawn = !THTMLAttr_LeadingNumber(value, length, &n) || n != 0;
            if (!rules_given) out->fRules = drawn ? kRulesAll : 0;
            if (!frame_given) out->fFrame = drawn ? kFrameAll : 0;
            break;
        }
        case kAttrFrame:
            out->fFrame = TovaTable_FrameBits(value, length);
            frame_given = true;
            break;
        case kAttrRules:
            out->fRules = TovaTable_RulesBits(value, length);
            rules_given = true;
            break;
        default: break;
        }
        return true;
    });
}

void THTMLPageMaker_ReadCellAttributes(THTMLPageMaker* maker, tova_pix element, THTMLCellAttributes* out)
{
    *out = THTMLCellAttributes{1, 1, 0};
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        // A span that does not start with a number leaves the default of 1.
        int32_t n = 0;
        if (id == kAttrRowspan && THTMLAttr_LeadingNumber(value, length, &n)) out->fRowSpan = n;
        if (id == kAttrColspan && THTMLAttr_LeadingNumber(value, length, &n)) out->fColSpan = n;
        if (id == kAttrNowrap) out->fNoWrap = 1;
        return true;
    });
    // The bounds are applied after all attributes are read: rowspan=0 becomes 1, colspan=5000
    // becomes 1000.
    if (out->fRowSpan < 1) out->fRowSpan = 1;
    if (out->fColSpan < 1) out->fColSpan = 1;
    if (out->fRowSpan > kMaxRowSpan) out->fRowSpan = kMaxRowSpan;
    if (out->fColSpan > kMaxColSpan) out->fColSpan = kMaxColSpan;
}

void THTMLPageMaker_ReadColumnGroupAttributes(THTMLPageMaker* maker, tova_pix element, THTMLColumnAttributes* out)
{
    *out = THTMLColumnAttributes{1, -1};
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        if (id == kAttrSpan && THTMLAttr_LeadingNumber(value, length, &n)) out->fSpan = n;
        // A width that is not of the "n*" kind leaves -1 here, so the layout is told of no
        // relative width.
        if (id == kAttrWidth) out->fRelative = RelativeWidth(value, length);
        return true;
    });
}

void THTMLPageMaker_ReadColumnAttributes(THTMLPageMaker* maker, tova_pix element, THTMLColumnAttributes* out)
{
    // A column takes the same two attributes as a group, so the group's reader fills in the
    // column's own values first.
    THTMLPageMaker_ReadColumnGroupAttributes(maker, element, out);
    const THTMLElementData data{maker->fOutline, element};
    // The column's own width settles the matter even when it is not relative: width=20 keeps -1
    // and does not fall back to the parent's "2*".
    if (HasAttribute(&data, kAttrWidth)) return;
    const tova_pix parent = TTree_Parent(&maker->fOutline->fTree, element);
    if (!IsElement(maker, parent)) return;
    // Just the width is inherited. The parent's span is left alone, as it counts columns for the
    // group and not for this element.
    THTMLAttr_Each(maker->fOutline, parent, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrWidth) out->fRelative = RelativeWidth(value, length);
        return true;
    });
}

void THTMLPageMaker_ReadFrameAttributes(THTMLPageMaker* maker, tova_pix element, int32_t token,
                                        THTMLFrameAttributes* out)
{
    *out = THTMLFrameAttributes{0, 0, 0, -1, -1, 0, 0, 0};
    (void)TrimmedPosition(maker, element, kAttrName, &out->fNameOffset, &out->fNameLength);
    // The token decides nothing but where the address is found: an object element names its
    // document in data, the others in src. Name and source are kept as trimmed positions in the
    // page text.
    const int32_t source = token == TOVA_TOKEN_HTEL_object ? kAttrData : kAttrSrc;
    (void)TrimmedPosition(maker, element, source, &out->fSrcOffset, &out->fSrcLength);
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        // A margin that cannot be read as a number stays -1, the same as one not given.
        if (id == kAttrMarginheight && THTMLAttr_LeadingNumber(value, length, &n)) out->fMarginHeight = n;
        if (id == kAttrMarginwidth && THTMLAttr_LeadingNumber(value, length, &n)) out->fMarginWidth = n;
        if (id == kAttrScrolling) out->fScrolling = WWWUtil_YesNo(value, length);
        return true;
    });
}

// ---- Tables --------------------------------------------------------------------------------------

tova_bool THTMLPageMaker_StartTable(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    // Decided before the attributes are read: alignment, frame and rules play no part in a flat
    // table.
    if (Flat(maker)) return THTMLPageMaker_StartPlainBlock(maker, element, parent_box, style);
    THTMLTableAttributes a;
    THTMLPageMaker_ReadTableAttributes(maker, element, &a);
    // A bare array, so the order alone tells the builder which word is which: alignment, outer
    // sides, inner rules.
    const int32_t params[3] = {a.fAlign, a.fFrame, a.fRules};
    return Made(maker, element, TPageEditor_BuildTable(maker->fEditor, parent_box, style, params));
}

tova_bool THTMLPageMaker_StartCaption(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (Flat(maker)) return THTMLPageMaker_StartPlainBlock(maker, element, parent_box, style);
    return Made(maker, element, TPageEditor_BuildCaption(maker->fEditor, parent_box, style));
}

tova_bool THTMLPageMaker_StartRowGroup(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (Flat(maker)) return THTMLPageMaker_StartPlainBlock(maker, element, parent_box, style);
    // The layout's row-group kinds as used here: 2 for thead, 3 for tbody, 4 for tfoot. The
    // default asserts and otherwise goes on as a body.
    int32_t kind = 3;
    switch (ElementId(maker, element)) {
    case TOVA_TOKEN_HTEL_tbody: break;
    case TOVA_TOKEN_HTEL_tfoot: kind = 4; break;
    case TOVA_TOKEN_HTEL_thead: kind = 2; break;
    default: TOVA_ASSERT_MSG(false, "tova_false"); break;
    }
    return Made(maker, element, TPageEditor_BuildRowGroup(maker->fEditor, parent_box, style, kind));
}

tova_bool THTMLPageMaker_StartRow(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (Flat(maker)) return THTMLPageMaker_StartPlainInline(maker, element, parent_box, style);
    return Made(maker, element, TPageEditor_BuildRow(maker->fEditor, parent_box, style));
}

tova_bool THTMLPageMaker_StartCell(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (Flat(maker)) return THTMLPageMaker_StartPlainInline(maker, element, parent_box, style);
    THTMLCellAttributes a;
    THTMLPageMaker_ReadCellAttributes(maker, element, &a);
    // Row span comes before column span; swapping them would still compile and turn the cell's
    // spans around.
    const int32_t params[3] = {a.fRowSpan, a.fColSpan, a.fNoWrap};
    return Made(maker, element, TPageEditor_BuildCell(maker->fEditor, parent_box, style, params));
}

tova_bool THTMLPageMaker_StartColumnGroup(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style)
{
    // Success without a box. The element can still be ended, since closing copes with an element
    // that has none.
    if (Flat(maker)) return tova_true;
    THTMLColumnAttributes a;
    THTMLPageMaker_ReadColumnGroupAttributes(maker, element, &a);
    // Zeroed first, so that every field other than the two set below reaches the builder as 0.
    TEditorColGroupItem params{};
    params.fSpan = a.fSpan;
    params.fRelative = a.fRelative;
    return Made(maker, element, TPageEditor_BuildColumnGroup(maker->fEditor, parent_box, style, &params));
}

tova_bool THTMLPageMaker_StartColumn(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (Flat(maker)) return tova_true;
    THTMLColumnAttributes a;
    // Unlike the group, a column may get its relative width from its parent through this reader.
    THTMLPageMaker_ReadColumnAttributes(maker, element, &a);
    TEditorColItem params{};
    params.fSpan = a.fSpan;
    params.fRelative = a.fRelative;
    return Made(maker, element, TPageEditor_BuildColumn(maker->fEditor, parent_box, style, &params));
}

tova_bool THTMLPageMaker_StartPlainBlock(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    return Made(maker, element, TPageEditor_BuildBlockElement(maker->fEditor, parent_box, style));
}

tova_bool THTMLPageMaker_StartPlainInline(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style)
{
    return Made(maker, element, TPageEditor_BuildInlineElement(maker->fEditor, parent_box, style));
}

// ---- Cells that end ------------------------------------------------------------------------------

tova_bool THTMLPageMaker_EndCell(THTMLPageMaker* maker, tova_pix element)
{
    // Closes the cell, then walks its subtree in the outline and records in the cell's block
    // whether it is empty, holds text or holds a large image. By now the cell's content is
    // complete, which is why this cannot be done at the start.
    TPageEditor* editor = maker->fEditor;
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    const tova_pix block = box ? TPageEditor_ElementBoxPix(editor, box) : tova_pix_nil;
    // In a flat table a cell is an inline of its line.
    if (block && !Flat(maker) && TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK)
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(editor, block_pix) == TOVA_EDITOR_TYPEID_BLOCK", __FILE__,
                                __LINE__, nullptr, nullptr);
    // The result is kept and returned whatever the marking below does.
    const bool closed = THTMLPageMaker_EndElement(maker, element) != 0;
    // The marks are written through a TEditorBlockItem further down, so a cell without a box, or a
    // flat one whose box is an inline, has to leave here.
    if (!block || TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return closed;

    const bool compact = maker->fTableMode == kBrowsingCompact;
    TTree* tree = &maker->fOutline->fTree;
    bool content = false, text = false, large_image = false;
    tova_pix pix = TTree_FirstChild(tree, element);
    // The walk stops as soon as nothing more matters: at the first content in the other modes, at
    // the first text in compact mode. The large-image mark therefore speaks for images that come
    // before any text.
    while (pix && !(content && (!compact || text))) {
        bool skip_children = false;
        const int32_t kind = TPageOutline_KindOf(maker->fOutline, pix);
        if (kind == TOVA_OUTLINE_TYPEID_TEXT) {
            TOutlineText node;
            // Copied out so that the tree is unlocked again before the text is locked below.
            std::memcpy(&node, TTree_LockItem(tree, pix), sizeof node);
            TTree_UnlockItem(tree, pix);
            // Such an item counts as content without a look at its bytes and does not count as
            // text, so in compact mode the walk goes on past it.
            if (node.fType->fVariant & 1) {
                content = true;
            } else {
                const char* bytes = TPageOutline_LockText(maker->fOutline) + node.fOffset;
                // Newline, carriage return, tab and space are blank, any other byte is text. A
                // cell holding just " \n" thus stays empty, and the loop ends at the first byte
                // that is not blank.
                for (int32_t i = 0; i < node.fLength && !text; ++i)
                    text = bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\t' && bytes[i] != ' ';
                TPageOutline_UnlockText(maker->fOutline);
                content = content || text;
            }
        } else if (compact) {
            TOVA_ASSERT_MSG(kind == TOVA_OUTLINE_TYPEID_ELEMENT,
                            "outline_item->uObject.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT");
            // Any element makes the cell non-empty, even one that holds nothing itself.
            content = true;
            // An item of another kind gets -1, which matches neither case below, so ElementId is
            // not asked about something that is no element.
            const int32_t id = kind == TOVA_OUTLINE_TYPEID_ELEMENT ? ElementId(maker, pix) : -1;
            if (id == TOVA_TOKEN_HTEL_table) {
                // A nested table counts as text. With content set just above, this also ends the
                // walk, so the inner table's cells are not examined for the outer cell.
                text = true;
                skip_children = true;
            } else if (id == TOVA_TOKEN_HTEL_img && THTMLPageMaker_ElementBox(maker, pix)) {
                TEditorElementItem image;
                const tova_pix image_box = THTMLPageMaker_ElementBox(maker, pix);
                // The image's computed size is read from a copy of its layout item. An image
                // without a box has no such item and counts as plain content.
                std::memcpy(&image, TTree_LockItem(&editor->fTree, image_box), sizeof image);
                TTree_UnlockItem(&editor->fTree, image_box);
                TElementStyleView view;
                TElementStyle_OpenView(&view, &image.fComputedStyle, editor->fElementStyles);
                int32_t wunit = 0, hunit = 0;
                const int32_t w = TElementStyle_Width(&view, &wunit);
                const int32_t h = TElementStyle_Height(&view, &hunit);
                TElementStyle_CloseView(&view);
                // An image is large unless its size is known in pixels and one side is under 10.
                // So 12 by 12 px is large and 200 by 5 px is not, while a width of -1 or one in
                // another unit is taken as large. One large image is enough for the cell.
                large_image = large_image || w == -1 || h == -1 || wunit != TOVA_STYLE_UNIT_PX ||
                              hunit != TOVA_STYLE_UNIT_PX || (w >= kLargeImage && h >= kLargeImage);
            }
        } else {
            // Outside compact mode the first item that is not text ends the walk, as content is
            // all that is asked there.
            content = true;
        }
        // The next item in the cell's subtree, in document order.
        tova_pix next = skip_children ? tova_pix_nil : TTree_FirstChild(tree, pix);
        // Without a child to go to, climb until some ancestor has a next sibling. The climb stops
        // at the cell itself and does not take its sibling, or the walk would run on into the next
        // cell.
        for (tova_pix p = pix; !next && p && p != element; p = TTree_Parent(tree, p))
            if (p != element) next = TTree_Next(tree, p);
        pix = next;
    }
    TTree* layout = &editor->fTree;
    // The flags are added to those already there, under a single lock.
    auto* record = static_cast<TEditorBlockItem*>(TTree_LockItem(layout, block));
    // Excludes the text mark, because whatever sets text sets content as well.
    if (!content) record->fBlockFlag |= TOVA_PMAKER_CELL_EMPTY;
    // Complete in compact mode only. In the other modes text directly in the cell is marked, but
    // text inside an element is not, since the walk has ended at that element.
    if (text) record->fBlockFlag |= TOVA_PMAKER_CELL_TEXT;
    if (large_image) record->fBlockFlag |= TOVA_PMAKER_CELL_LARGE_IMAGE;
    TTree_UnlockItem(layout, block);
    return closed;
}

tova_bool THTMLPageMaker_EndElement(THTMLPageMaker* maker, tova_pix element)
{
    return THTMLPageMaker_CloseBox(maker, element);
}

// ---- Frames ------------------------------------------------------------------------------------

namespace {

// What loading a frame's document needs, from its attributes.
TEditorFrameInfo FrameInfo(const THTMLFrameAttributes& a)
{
    // Filled by position, so the order must follow TEditorFrameInfo, with margin width before
    // margin height. The leading null is the one value that does not come from the attributes.
    return TEditorFrameInfo{nullptr, a.fNameOffset, a.fNameLength, a.fMarginWidth, a.fMarginHeight, a.fScrolling,
                            a.fSrcOffset, a.fSrcLength};
}

}  // namespace

tova_bool THTMLPageMaker_StartFrameSet(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix)
{
    TTree* tree = &maker->fOutline->fTree;
    const tova_pix parent = TTree_Parent(tree, element);
    // Just the direct parent counts: a frame set inherits from the frame set right around it.
    const bool nested = IsElement(maker, parent) && ElementId(maker, parent) == TOVA_TOKEN_HTEL_frameset;
    // -1 stands for "not given" until the width is settled below.
    int32_t border = -1;
    auto color = int32_t(kDefaultBorderColor);
    int32_t frameborder = 1;
    if (nested) {
        // The parent wrote these words when it was started, so it has to be started before its
        // children. Its border is already settled and does not come over as -1.
        border = THTMLPageMaker_ElementWord(maker, parent, TOVA_PMAKER_WORD_FRAMESET_BORDER);
        color = THTMLPageMaker_ElementWord(maker, parent, TOVA_PMAKER_WORD_FRAMESET_BORDER_COLOR);
        frameborder = THTMLPageMaker_ElementWord(maker, parent, TOVA_PMAKER_WORD_FRAMESET_FRAMEBORDER);
    }
    TEditorFrameSetItem params{};
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        // A nested frame set's own border is ignored: the outermost one sets the width for all
        // inside it. Colour and frameborder can be changed at each level.
        if (id == kAttrBorder && !nested && THTMLAttr_LeadingNumber(value, length, &n)) border = n;
        if (id == kAttrBordercolor) {
            const uint32_t c = WWWUtil_ColorFromText(value, length);
            // A colour that cannot be read keeps the inherited or default one.
            if (c != TOVA_STYLE_NO_COLOR) color = int32_t(c);
        }
        if (id == kAttrFrameborder) frameborder = WWWUtil_YesNoOrNumber(value, length);
        return true;
    });
    (void)THTMLPageMaker_ElementAttr(maker, element, kAttrRows, &params.fRowsOffset, &params.fRowsLength);
    (void)THTMLPageMaker_ElementAttr(maker, element, kAttrCols, &params.fColsOffset, &params.fColsLength);
    // Has to wait until all attributes are read, as frameborder may follow border. Without a
    // border, the outermost set gets 6, or 2 if frameborder is 0. A set nested in the latter keeps
    // 2 even if it turns its own frameborder on.
    if (border == -1) border = frameborder ? 6 : 2;
    // Left for the children: nested frame sets read all three words, frames the colour and the
    // frameborder.
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_FRAMESET_BORDER, border);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_FRAMESET_BORDER_COLOR, color);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_FRAMESET_FRAMEBORDER, frameborder);
    params.fBorderColor = uint32_t(color);
    params.fFrameBorder = frameborder;
    params.fBorderWidth = border;

    TPageEditor* editor = maker->fEditor;
    // A frame set directly under the html element takes the whole page; any other is appended to
    // its parent's box.
    const bool root = IsElement(maker, parent) && ElementId(maker, parent) == TOVA_TOKEN_HTEL_html;
    tova_pix box = tova_pix_nil;
    if (root) {
        // The root frame set divides the layout tree's own pane.
        params.fBrowserPane = editor->fPane;
        box = TPageEditor_BuildFramesetRoot(editor, &params);
    } else {
        box = TPageEditor_AppendFrameSetElement(editor, parent_box, tova_pix_nil, &params);
    }
    if (!Made(maker, element, box)) return tova_false;
    // The page is marked as a frame page only once the box exists, so a failed build leaves both
    // flags untouched.
    maker->fFlags |= TOVA_PAGEMAKER_FLAG_FRAMESET;
    editor->fEditorFlag |= kEditorFramePage;
    // Without a depot there are no event targets to hang handlers on, and the frame set is
    // complete as it is.
    if (!maker->fDepot) return tova_true;
    // The page's load and unload handlers go to the target of its root element.
    tova_pix page_root = box;
    // Climbs to the box directly below the layout tree's root; a box already there is its own
    // result.
    while (TTree_Parent(&editor->fTree, page_root) && TTree_Parent(&editor->fTree, page_root) != editor->fTree.fRootPix)
        page_root = TTree_Parent(&editor->fTree, page_root);
    tova_pix target = tova_pix_nil;
    struct Handler {
        uint32_t fMask;
        int32_t fAttribute;
    };
    for (const Handler& e : {Handler{kLoadMask, kAttrOnload}, Handler{kUnloadMask, kAttrOnunload}}) {
        int32_t offset = 0, length = 0;
        if (!THTMLPageMaker_ElementAttr(maker, element, e.fAttribute, &offset, &length)) continue;
        // Asked for at the first handler found and then shared by both, so a frame set without
        // handlers asks for no target.
        if (!target) target = TPageEditor_ElementFocusTarget(editor, page_root, nullptr);
        // The box stays the element's even though 0 is returned here.
        if (!target || !ChainScript(maker, target, e.fMask, offset, length)) return tova_false;
    }
    return tova_true;
}

tova_bool THTMLPageMaker_StartFrame(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix)
{
    const tova_pix parent = TTree_Parent(&maker->fOutline->fTree, element);
    const bool in_frameset = IsElement(maker, parent) && ElementId(maker, parent) == TOVA_TOKEN_HTEL_frameset;
    // A frame outside any frame set gets the same defaults as an outermost frame set: the grey
    // colour and a frameborder of 1. Its own attributes then override either.
    auto color = in_frameset ? THTMLPageMaker_ElementWord(maker, parent, TOVA_PMAKER_WORD_FRAMESET_BORDER_COLOR)
                             : int32_t(kDefaultBorderColor);
    int32_t frameborder = in_frameset ? THTMLPageMaker_ElementWord(maker, parent, TOVA_PMAKER_WORD_FRAMESET_FRAMEBORDER)
                                      : 1;
    int32_t noresize = 0;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrBordercolor) {
            const uint32_t c = WWWUtil_ColorFromText(value, length);
            if (c != TOVA_STYLE_NO_COLOR) color = int32_t(c);
        }
        if (id == kAttrFrameborder) frameborder = WWWUtil_YesNoOrNumber(value, length);
        // The presence of the attribute is enough; its value is not looked at.
        if (id == kAttrNoresize) noresize = 1;
        return true;
    });
    TEditorFrameItem params{};
    THTMLFrameAttributes attributes;
    THTMLPageMaker_ReadFrameAttributes(maker, element, TOVA_TOKEN_HTEL_frame, &attributes);
    params.fFrame = FrameInfo(attributes);
    params.fBorderColor = uint32_t(color);
    params.fFrameBorder = frameborder;
    params.fNoResize = noresize;
    return Made(maker, element, TPageEditor_AppendFrameElement(maker->fEditor, parent_box, tova_pix_nil, &params));
}

tova_bool THTMLPageMaker_StartIFrame(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    THTMLFrameAttributes attributes;
    // The element's real id is passed, so an object element that is shown as an inline frame has
    // its data attribute read.
    THTMLPageMaker_ReadFrameAttributes(maker, element, ElementId(maker, element), &attributes);
    TEditorFrameInfo frame = FrameInfo(attributes);
    tova_pix box = tova_pix_nil;
    (void)TPageEditor_AppendIFrameElement(maker->fEditor, parent_box, style, &box, &frame);
    // The append call's own result is dropped: a box still nil is what tells of failure.
    if (!Made(maker, element, box)) return tova_false;
    if (!maker->fDepot) return tova_true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    if (!target) return tova_false;
    // FrameInfo left the pane null, so one found here was put there by the append call.
    if (frame.fPane) {
        // The record is a copy, changed here and written back; without the write the new flags
        // would be lost.
        TDepotEventTarget record = TPageDepot_ReadEventTarget(maker->fDepot, target);
        record.fEventTargetFlag |=
            kIFrameTarget | ((maker->fDepot->fFlag & TOVA_DEPOT_READONLY) ? kTargetReadOnlyPage : 0);
        TPageDepot_WriteEventTarget(maker->fDepot, target, &record);
    }
    // Chained whether or not the frame got a pane.
    const tova_pix listener = TPageDepot_NewObserveStateListener(maker->fDepot, kListenerMask, 0);
    if (!listener) return tova_false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, listener);
    return tova_true;
}

}  // namespace tova2
