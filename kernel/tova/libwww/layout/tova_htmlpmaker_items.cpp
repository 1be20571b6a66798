// HTML page maker: what each element becomes in the layout tree (body, links,
// labels, marquees, lists and their numbering, generated content, the text
// suppression of head, title and script); images, maps, embeds, objects and
// frames are in tova_htmlpmaker_replaced.cpp.
//
// The items go into the pane's layout editor; a page maker given its own
// layout operations (THTMLLayoutOps) hands them there instead.
#include <climits>
#include <cstring>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_depot_actions.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_framepane.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_mimehandler.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_rule.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_style_change.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_tablepmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlitems;

namespace htmlitems {

THTMLPageMakerState* State(THTMLPageMaker* self) { return self->fCurrentState; }
// True when one or more of the given bits is set, not when all of them are.
// THTMLPageMaker_LayoutText relies on this when it passes TOVA_HTMLSTATE_NO_TEXT and
// TOVA_HTMLSTATE_SKIP_CONTENT together: either one alone keeps the text out.
bool Has(THTMLPageMaker* self, uint32_t bit) { return (State(self)->fStateFlag & bit) != 0; }
void Set(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag |= bit; }
void Clear(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag &= ~bit; }

TPageOutline* Outline(THTMLPageMaker* self) { return THTMLPageMaker_Outline(self); }
TTree* Tree(THTMLPageMaker* self) { return &Outline(self)->fTree; }
int32_t Token(THTMLPageMaker* self, tova_pix item) { return TPageOutline_HTMLToken(Outline(self), item); }

// Null means the items go into the pane's editor. Most helpers below test this first and treat the
// editor as absent when it is set, so the two targets are not mixed for one page maker.
const THTMLLayoutOps* Ops(THTMLPageMaker* self) { return self->fLayout; }
TPageEditor* Editor(THTMLPageMaker* self) { return THTMLPageMaker_Editor(self); }
TPageDepot* Depot(THTMLPageMaker* self) { return THTMLPageMaker_Depot(self); }

// One of the pane's option words. A page maker without a pane reads 0, as if no option bit were
// set. The index is not checked, so the caller must pass a valid one.
uint32_t PaneOptions(THTMLPageMaker* self, int32_t word)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    return pane ? pane->fOptionWords[word] : 0;
}


// The layout item an element's items go under: its parent's, the tree's top when it has none.
tova_pix EditorParent(TPageEditor* editor, tova_pix parent_layout)
{
    if (parent_layout != tova_pix_nil)
        return parent_layout;
    // The editor's element root is preferred over the tree's own root, so an element without a
    // laid-out ancestor still lands under the element root once there is one.
    return editor->fElementRoot ? editor->fElementRoot : TTree_Root(&editor->fTree);
}

// What is appended while the page is made marks its formatting context for
// formatting: the mark is asked before each append.
TPageEditor* Appending(TPageEditor* editor)
{
    // The bit is set here and not taken away again in this function, so calling it before each
    // append is harmless. Callers wrap the editor argument in it, which makes the mark precede the
    // append itself.
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
    return editor;
}

bool IsEditorElement(TPageEditor* editor, tova_pix layout)
{
    return layout != tova_pix_nil && TPageEditor_ItemTypeID(editor, layout) == TOVA_EDITOR_TYPEID_ELEMENT;
}

// The style a layout item's children inherit from.
TElementStyleRef StyleOf(THTMLPageMaker* self, tova_pix layout)
{
    if (layout == tova_pix_nil)
        return 0;
    // With its own layout operations the page maker must not read the item as an editor element,
    // since the handle belongs to those operations. Without an fStyleOf operation children inherit
    // from nothing (0).
    if (const THTMLLayoutOps* ops = Ops(self))
        return ops->fStyleOf ? ops->fStyleOf(ops->fUser, layout) : 0;
    TPageEditor* editor = Editor(self);
    if (editor == nullptr || !IsEditorElement(editor, layout))
        return 0;
    // The computed style is preferred. An item that has none yet gives its declared style, so its
    // children still have something to inherit from.
    const TElementStyleRef computed = TPageEditor_Read(editor, layout, &TEditorElement::fComputedStyle);
    return computed ? computed : TPageEditor_Read(editor, layout, &TEditorElement::fDeclaredStyle);
}


// Table display mode 1: a pane that lays out no tables shows their parts
// as the blocks and inlines they hold (a hidden part stays hidden).
bool TablesAsPlainBoxes(THTMLPageMaker* self)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    return pane && pane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] == TOVA_PANE_TABLES_PLAIN;
}

// Rewrites the display of a table part for a pane that shows tables plainly. Tables, captions and
// row groups become blocks; rows and cells become inlines, so the cells of a row run on one after
// the other. Other tokens are left as they are, COL and COLGROUP among them:
// THTMLPageMaker_AppendElement makes no box for those in this mode.
void ShowTablePartPlainly(TStyleWriter* writer, int32_t token)
{
    int32_t display;
    switch (token) {
    case TOVA_HTML_TAG_TABLE:
    case TOVA_HTML_TAG_CAPTION:
    case TOVA_HTML_TAG_X_CAPTION:
    case TOVA_HTML_TAG_THEAD:
    case TOVA_HTML_TAG_TBODY:
    case TOVA_HTML_TAG_TFOOT: display = TOVA_STYLE_ENUM_BLOCK; break;
    case TOVA_HTML_TAG_TR:
    case TOVA_HTML_TAG_X_TR:
    case TOVA_HTML_TAG_TD:
    case TOVA_HTML_TAG_X_TD:
    case TOVA_HTML_TAG_TH: display = TOVA_STYLE_ENUM_INLINE; break;
    default: return;
    }
    // This must look at the tuple before it is overwritten. A part whose rules say display none
    // keeps that value; setting block or inline over it would bring the hidden part into view.
    const TStyleTuple* shown = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_DISPLAY);
    if (shown && shown->fEnum == TOVA_STYLE_ENUM_NONE) return;
    TStyleWriter_SetEnum(writer, TOVA_STYLE_NAME_DISPLAY, 0, display);
}

// The place the layout walk's insertion names, nil to append at the end.
const TPageEditorInsertRef* InsertRef(THTMLPageMaker* self, TPageEditorInsertRef* ref)
{
    if (self->fInsertion.fContainer == tova_pix_nil)
        return nullptr;
    *ref = TPageEditorInsertRef{self->fInsertion.fContainer, self->fInsertion.fBefore};
    return ref;
}


// An element that scripts reached before it was laid out already has an
// item in the layout tree: that item is placed, so that what the scripts
// hold of it (its event target, its listeners) stays.
bool Place(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style, Box how,
           const TEditorMarqueeRecord* marquee, const TPageEditorBoxParams* params, tova_pix page_image)
{
    // The variable goes in and out: it starts as the item the element already has, or nil, and the
    // append call writes the item that was used. Starting it at nil would drop the item that
    // scripts hold.
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (const THTMLLayoutOps* ops = Ops(self)) {
        if (how == Box::kImage && ops->fAppendImage) {
            if (!ops->fAppendImage(ops->fUser, parent_layout, element, style, page_image, &layout))
                return false;
        } else if (ops->fAppendElementBox == nullptr) {
            return true;
        } else if (!ops->fAppendElementBox(ops->fUser, parent_layout, element, style, &layout)) {
            return false;
        }
    } else if (TPageEditor* e = Editor(self)) {
        const tova_pix parent = EditorParent(Appending(e), parent_layout);
        TPageEditorInsertRef place;
        const TPageEditorInsertRef* at = InsertRef(self, &place);
        tova_bool made = tova_false;
        switch (how) {
        case Box::kForm:
            made = TPageEditor_AppendFormElementBox(e, parent, at, element, &style, &layout);
            // The line break and replaced box calls take no element, unlike the other kinds. The
            // link back from the layout item to the document node is therefore written by hand in
            // those two cases.
            break;
        case Box::kLineBreak:
            made = TPageEditor_AppendLineBreak(e, parent, at, &style, &layout);
            if (made && layout)
                TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
            break;
        case Box::kMarquee:
            made = TPageEditor_AppendMarqueeBox(e, parent, at, element, &style, marquee, &layout);
            break;
        case Box::kElement:
            made = TPageEditor_AppendElementBoxEx(e, parent, at, element, &style, &layout, params);
            break;
        case Box::kRule:
            made = TPageEditor_AppendRule(e, parent, at, element, &style, &layout);
            break;
        case Box::kWordBreak:
            made = TPageEditor_AppendWordBreak(e, parent, at, element, &style, &layout);
            break;
        case Box::kImage:
            made = TPageEditor_AppendReplacedBox(e, parent, at, &style, page_image, &layout);
            if (made && layout)
                TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
            break;
        }
        if (!made)
            return false;
        // Debug output names an item by its element: the end-of-page check reports an open paragraph's.
        const char* name = nullptr;
        if (layout && HTMLElement_TokenName(Token(self, element), &name, nullptr))
            TPageEditor_SetElementLabel(e, layout, name);
    } else {
        // Neither operations nor an editor: there is nowhere to lay out to. That is a success
        // without a record, so later lookups find no item and closing has nothing to do.
        return true;
    }
    // From here on the item can be found from the element. CloseBox, BoxOf and the binding of
    // targets and content start from that lookup, so they must come after a successful Place.
    TPageMaker_RecordElementInfo(self, element, layout);
    return true;
}

bool AppendBox(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    return Place(self, element, parent_layout, style, Box::kElement);
}

// The table parts get the words their attributes give: through the table
// operation of a page maker with its own layout operations, else with the
// box parameters of the layout tree.
bool AppendTablePart(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style, int32_t token)
{
    // What the words mean depends on the token: frame and rules for a table, three cell words for
    // TD and TH, two column words for COL and COLGROUP. The count of 2 or 3 goes to the table
    // operation with them, and a later test of count == 3 stands for "this is a cell".
    int32_t words[3] = {0, 0, 0};
    int32_t count = 2;
    if (token == TOVA_HTML_TAG_TABLE) {
        THTMLPageMaker_TableFrameRules(Outline(self), element, &words[0], &words[1]);
    } else if (token == TOVA_HTML_TAG_TD || token == TOVA_HTML_TAG_TH) {
        THTMLPageMaker_CellAttributes(Outline(self), element, self->fFlag, &words[0], &words[1], &words[2]);
        count = 3;
    } else {
        // A COL directly inside a COLGROUP passes its group on, so that the attributes of the
        // group can be taken into account for the column. A COL elsewhere, and a COLGROUP itself,
        // passes nil.
        const tova_pix parent = TTree_Parent(Tree(self), element);
        const tova_pix group = token == TOVA_HTML_TAG_COL && Token(self, parent) == TOVA_HTML_TAG_COLGROUP ? parent : tova_pix_nil;
        THTMLPageMaker_ColumnAttributes(Outline(self), element, group, &words[0], &words[1]);
    }
    const THTMLLayoutOps* ops = Ops(self);
    if (ops && ops->fAppendTablePart) {
        tova_pix layout = tova_pix_nil;
        if (!ops->fAppendTablePart(ops->fUser, parent_layout, element, style, words, count, &layout))
            return false;
        TPageMaker_RecordElementInfo(self, element, layout);
        return true;
    }
    // All three records are filled from the same words, but just the one that fits the token is
    // linked into params. The others hold meaningless values and are not pointed to. The records
    // are locals, so params is good for the length of the Place call and no longer.
    const TPageEditorTableParams table{{words[0], words[1]}};
    const TPageEditorCellParams cell{words[0], words[1], words[2]};
    const TEditorColumnRecord column{tova_pix_nil, words[0], -1, TOVA_STYLE_UNIT_PX, words[1]};
    TPageEditorBoxParams params{};
    if (token == TOVA_HTML_TAG_TABLE)
        params.fTable = &table;
    else if (count == 3)
        params.fCell = &cell;
    else if (token == TOVA_HTML_TAG_COLGROUP)
        params.fColumnGroup = &column;
    else
        params.fColumn = &column;
    return Place(self, element, parent_layout, style, Box::kElement, nullptr, &params);
}

// An IMG's style width and height for the cell analysis: false when the
// image has no layout element; a length with a unit other than px counts
// as larger than any small image.
tova_bool CellImageSize(void* user, tova_pix image, int32_t* out_width, int32_t* out_height)
{
    auto* self = static_cast<THTMLPageMaker*>(user);
    TPageEditor* e = Editor(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, image);
    // False tells the analysis that there is nothing to measure, which differs from true with -1
    // in both sizes: an image that is laid out but whose style gives no size.
    if (e == nullptr || layout == tova_pix_nil || !IsEditorElement(e, layout)) return tova_false;
    *out_width = *out_height = -1;
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (store == nullptr) return tova_true;
    const TElementStyleRef computed = TPageEditor_Read(e, layout, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    // Reads the size the style gives, not the size of the picture. With a width of 40 px and a
    // height of 50 percent the results are 40 and INT_MAX; a negative reading is handed on as -1.
    // The unit is set back to px before the height is read, so the width's unit does not carry
    // over.
    TStyleReader_Open(&reader, &computed, store);
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t w = TStyleReader_WidthValue(&reader, &unit);
    *out_width = w < 0 ? -1 : (unit == TOVA_STYLE_UNIT_PX ? w : INT_MAX);
    unit = TOVA_STYLE_UNIT_PX;
    const int32_t h = TStyleReader_HeightValue(&reader, &unit);
    *out_height = h < 0 ? -1 : (unit == TOVA_STYLE_UNIT_PX ? h : INT_MAX);
    TStyleReader_Close(&reader);
    return tova_true;
}

// What a cell holds, for the table layout: on its TCELL (the grandparent of
// the element's box), or through the page maker's own layout operations
// (which count no images: they keep the layout elements themselves).
void SetCellContent(THTMLPageMaker* self, tova_pix element)
{
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (layout == tova_pix_nil)
        return;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    // The closer look at the content is asked for when the table option word is 2 or when the pane
    // fits pages to its width. Otherwise the flag functions are called with the analysis turned
    // off.
    const bool analysis = pane && (pane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] == 2 ||
                                   (pane->fOptionWords[0] & TOVA_PANE_FIT_TO_WIDTH));
    const THTMLLayoutOps* ops = Ops(self);
    TPageDepot* depot = Depot(self);
    // The depot's class chooses between two ways of deriving the flags. Both take the same
    // arguments, so the choice is a plain selection of the function to call; without a depot or a
    // class the second one is used.
    const bool older = depot && depot->fClass && depot->fClass->fCellImagesOlder;
    const uint32_t flags = (older ? THTMLPageMaker_EndTableCellFlags : THTMLPageMaker_CellContentFlags)(
        Outline(self), element, analysis ? tova_true : tova_false, ops ? nullptr : CellImageSize, self);
    if (ops) {
        if (ops->fSetCellContent)
            ops->fSetCellContent(ops->fUser, layout, flags);
        return;
    }
    // Only an item bound as a table cell has a TCELL above its box. A TD that a style turned into
    // a block or inline fails this test and keeps no content flags.
    TPageEditor* e = Editor(self);
    if (e == nullptr || !IsEditorElement(e, layout) || TPageEditor_ElementBindType(e, layout) != TOVA_EDITOR_BIND_TCELL)
        return;
    // The climb goes from the box to its parent and then to that one's parent. The type is checked
    // before writing, because the cell words of an item of another type must not be touched.
    const tova_pix box = TPageEditor_ElementBoxPix(e, layout);
    const tova_pix cell = box ? TTree_Parent(&e->fTree, TTree_Parent(&e->fTree, box)) : tova_pix_nil;
    if (cell == tova_pix_nil || TPageEditor_ItemTypeID(e, cell) != TOVA_EDITOR_TYPEID_TCELL)
        return;
    // Told again when what the cell holds changed after the make.
    constexpr uint32_t kContentBits = TOVA_EDITOR_TCELL_FLAG_EMPTY | TOVA_EDITOR_TCELL_FLAG_TEXT |
                                      TOVA_EDITOR_TCELL_FLAG_IMAGE | TOVA_EDITOR_TCELL_FLAG_LARGEIMAGE;
    // The old content bits are removed before the new ones go in. A cell that was marked empty and
    // now holds text would otherwise carry both marks; the bits of the flag word that do not
    // describe content are kept.
    const uint32_t kept = uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD)) & ~kContentBits;
    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(kept | flags));
}

bool CloseBox(THTMLPageMaker* self, tova_pix element)
{
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    // An element that got no layout item has nothing to close, and that counts as success. This is
    // what lets THTMLPageMaker_CloseElement send most tokens here without asking first whether
    // they made a box.
    if (layout == tova_pix_nil)
        return true;
    if (const THTMLLayoutOps* ops = Ops(self))
        return ops->fCloseElement == nullptr || ops->fCloseElement(ops->fUser, layout);
    TPageEditor* e = Editor(self);
    TPageEditorInsertRef place;
    // The insertion place is given on closing as well, so that what closing adds lands where a
    // partial re-make puts its range and not at the end of the container.
    return e == nullptr || !IsEditorElement(e, layout) || TPageEditor_CloseElementBox(e, InsertRef(self, &place), layout);
}

// The box of an element's layout item; nil when it has none (or the layout is not the editor).
tova_pix BoxOf(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    return e && IsEditorElement(e, layout) ? TPageEditor_ElementBoxPix(e, layout) : tova_pix_nil;
}

// An attribute's decimal value: unsigned (a sign other than + reads nothing) or
// signed; false when no digit was read. Values beyond 32 bits give the largest.
bool DecimalAttr(THTMLPageMaker* self, tova_pix element, const char* name, bool is_signed, int32_t* out_value)
{
    // Leading bytes up to 0x20 are skipped, then one sign is taken, then digits up to the first
    // other character: " 12px" gives 12. On false the output is not written, so callers can set a
    // default beforehand and ignore the result, as THTMLPageMaker_StartListCounter does.
    const AttrText attr(self, element, name);
    if (!attr.fFound)
        return false;
    const char* p = attr.fText;
    const char* end = p + attr.fLength;
    while (p < end && uint8_t(*p) <= 0x20)
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || (is_signed && *p == '-'))) {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    bool digits = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        value = value * 10 + (*p - '0');
        // The clamp is applied at each digit, which keeps the 64-bit value far from overflowing
        // however long the text is. "99999999999" ends at 2147483647, and with a minus sign at
        // -2147483647, so the negation fits into 32 bits as well.
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    if (digits)
        *out_value = negative ? -int32_t(value) : int32_t(value);
    return digits;
}

bool UnsignedAttr(THTMLPageMaker* self, tova_pix element, const char* name, int32_t* out_value)
{
    return DecimalAttr(self, element, name, false, out_value);
}

bool IsList(int32_t token)
{
    return token == TOVA_HTML_TAG_UL || token == TOVA_HTML_TAG_OL || token == TOVA_HTML_TAG_DIR ||
           token == TOVA_HTML_TAG_MENU;
}

// Looks at ancestors only; the item itself is not considered, so a list nested in a list finds the
// outer one. The public THTMLPageMaker_EnclosingList starts with the item itself instead.
tova_pix EnclosingList(THTMLPageMaker* self, tova_pix item)
{
    // A page that cannot hold one of the four list tags is answered at once, without climbing the
    // tree for each LI on it.
    if (!TPageOutline_MayHoldHTML(THTMLPageMaker_Outline(self),
                                  {TOVA_HTML_TAG_UL, TOVA_HTML_TAG_OL, TOVA_HTML_TAG_DIR, TOVA_HTML_TAG_MENU}))
        return tova_pix_nil;
    for (tova_pix at = TTree_Parent(Tree(self), item); at != tova_pix_nil; at = TTree_Parent(Tree(self), at))
        if (IsList(Token(self, at)))
            return at;
    return tova_pix_nil;
}

}  // namespace htmlitems

tova_bool THTMLPageMaker_IsList(THTMLPageMaker* self, tova_pix element)
{
    return element != tova_pix_nil && IsList(Token(self, element)) ? tova_true : tova_false;
}

// Sets the number that the first item of the list will take. An OL with start "5" numbers its
// items 5, 6, 7; a start that does not read as an unsigned number, such as "-3", leaves it at 1.
// The other list kinds begin at 1 and their start attribute is not read.
int32_t THTMLPageMaker_StartListCounter(THTMLPageMaker* self, tova_pix list)
{
    int32_t first = 1;
    if (Token(self, list) == TOVA_HTML_TAG_OL)
        (void)UnsignedAttr(self, list, "start", &first);
    THTMLPageMaker_SetElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber), uintptr_t(uint32_t(first)));
    return first;
}

// Gives the item its number and moves the list's counter past it, so it has to be called once for
// each item and in document order. With the counter at 4, an item with value "7" gets 7 and leaves
// 8 for the next one; an item without a value gets 4 and leaves 5.
int32_t THTMLPageMaker_NextListOrdinal(THTMLPageMaker* self, tova_pix list, tova_pix item)
{
    int32_t number = 0;
    if (!UnsignedAttr(self, item, "value", &number))
        number = int32_t(uint32_t(THTMLPageMaker_ElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber))));
    // Numbers below 1 are brought to 0. The list then goes on with 1, as next is computed from the
    // corrected number.
    if (number < 1)
        number = 0;
    // The largest number has no successor in 32 bits: the counter goes back to 0 there instead of
    // overflowing.
    const int32_t next = number < INT32_MAX ? number + 1 : 0;
    THTMLPageMaker_SetElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber),
                                  uintptr_t(uint32_t(next > 0 ? next : 0)));
    return number;
}

// The counter has to be started before the first item is laid out, since the items read it from
// the list's element. Laying out the list again starts the count anew.
tova_bool THTMLPageMaker_AppendList(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    (void)THTMLPageMaker_StartListCounter(self, element);
    return AppendBox(self, element, parent_layout, style);
}


tova_bool THTMLPageMaker_AppendListItem(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    const tova_pix list = EnclosingList(self, element);
    const THTMLLayoutOps* ops = Ops(self);
    TPageEditor* editor = ops ? nullptr : Editor(self);
    // An item outside a list, or one whose layout target cannot make list items, becomes an
    // ordinary box. This is decided before a number is drawn, so the list's counter does not move
    // for it.
    if (list == tova_pix_nil || (ops && ops->fAppendListItem == nullptr) || (ops == nullptr && editor == nullptr))
        return AppendBox(self, element, parent_layout, style);
    // The list counts the item even when making its box fails: the page is failed then anyway.
    const int32_t number = THTMLPageMaker_NextListOrdinal(self, list, element);
    // As in Place, the existing item goes in and the one used comes out, which keeps what scripts
    // hold on to when the item is made again.
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    // An item made again in place goes where the partial re-make puts its range.
    TPageEditorInsertRef place;
    const bool made = ops ? ops->fAppendListItem(ops->fUser, parent_layout, element, style, number, &layout)
                          : TPageEditor_AppendListItemBox(Appending(editor), EditorParent(editor, parent_layout),
                                                          InsertRef(self, &place), element, &style, &layout, number);
    if (!made)
        return false;
    TPageMaker_RecordElementInfo(self, element, layout);
    return true;
}

namespace htmlitems {

// The overflow a style asks for, or visible when there is no style, no style store or no such
// property. The default stays in place because the result of the find is not needed: it writes the
// variable only on a hit.
int32_t OverflowOf(THTMLPageMaker* self, TElementStyleRef style)
{
    int32_t overflow = TOVA_STYLE_ENUM_VISIBLE;
    if (style == 0 || self->fStore == nullptr)
        return overflow;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    (void)TStyleReader_FindEnum(&reader, TOVA_STYLE_NAME_OVERFLOW, &overflow);
    TStyleReader_Close(&reader);
    return overflow;
}

// The body box's marks of what the canvas took from the body.
}  // namespace htmlitems

void THTMLPageMaker_SetBodyBoxFlags(THTMLPageMaker* self, tova_pix body, uint32_t flags)
{
    if (const THTMLLayoutOps* ops = Ops(self)) {
        if (ops->fSetBodyBoxFlags)
            ops->fSetBodyBoxFlags(ops->fUser, THTMLPageMaker_LayoutItemOf(self, body), flags);
        return;
    }
    // BoxOf finds no box when the layout is not the editor's or the body has no item yet, so the
    // body's item must be recorded before the marks can be set.
    TPageEditor* e = Editor(self);
    const tova_pix box = BoxOf(self, body);
    if (e == nullptr || box == tova_pix_nil || TPageEditor_ItemTypeID(e, box) != TOVA_EDITOR_TYPEID_BLOCK)
        return;
    constexpr uint32_t kMarks = TOVA_BODYBOX_BACKGROUND_FROM_BODY | TOVA_BODYBOX_OVERFLOW_FROM_BODY;
    // Both marks are cleared first and then set from the new flags. A body whose background went
    // to the canvas before and stays with the body now thereby loses the old mark; other block
    // flags are untouched.
    TPageEditor_EditAs<TEditorBlock>(e, box, [&](TEditorBlock* b) { b->fBlockFlag = (b->fBlockFlag & ~kMarks) | flags; });
}


// Lays out the body together with the canvas behind it. The styles of HTML and BODY are merged
// into a canvas style, the page's scrolling is set from that, then the body element is made, and
// last the body's box is told what the canvas took over. HTML gets no box of its own in
// THTMLPageMaker_AppendElement; its style takes effect here.
tova_bool THTMLPageMaker_AppendBody(THTMLPageMaker* self, tova_pix body, tova_pix parent_layout, TElementStyleRef body_style)
{
    const THTMLLayoutOps* ops = Ops(self);
    TPageEditor* editor = ops ? nullptr : Editor(self);
    const tova_pix html = TTree_Parent(Tree(self), body);
    BuiltStyle html_style(self);
    // Built without a parent layout item, as the root has nothing to inherit from. The built style
    // is needed for the merge below and is given up when the function returns.
    if (!html_style.Build(html, tova_pix_nil))
        return false;
    TElementStyleRef canvas = 0;
    uint32_t flags = 0;
    if (self->fStore && !THTMLPageMaker_MergeRootStyles(self, html_style.fRef, body_style, &canvas, &flags))
        return false;
    if (editor && editor->fPageLayout)
        TPageLayout_SetScrolling(editor->fPageLayout, OverflowOf(self, canvas));
    bool ok = true;
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, body);
    if (ops && ops->fAppendBody)
        ok = ops->fAppendBody(ops->fUser, body, canvas, body_style, &layout);
    else if (editor)
        ok = TPageEditor_AppendBodyElement(Appending(editor), &canvas, &body_style, &layout);
    else
        ok = AppendBox(self, body, parent_layout, body_style), layout = THTMLPageMaker_LayoutItemOf(self, body);
    // Released before the result is tested, so a failed make does not keep the canvas style alive.
    if (canvas)
        TElementStyleRef_Release(&canvas, self->fStore);
    if (!ok)
        return false;
    if (layout != tova_pix_nil) {
        if (editor)
            TPageEditor_EditAs<TEditorElement>(editor, layout, [&](TEditorElement* el) { el->fDocNode = body; });
        // Recorded before the flags are set: SetBodyBoxFlags finds the box by way of the body's
        // layout item.
        TPageMaker_RecordElementInfo(self, body, layout);
        THTMLPageMaker_SetBodyBoxFlags(self, body, flags);
    }
    // From here on text is laid out. THTMLPageMaker_CloseElement sets the bit again when the
    // page's body ends.
    Clear(self, TOVA_HTMLSTATE_NO_TEXT);
    return true;
}

namespace htmlitems {

bool IsUnder(THTMLPageMaker* self, tova_pix item, int32_t token)
{
    return Token(self, TTree_Parent(Tree(self), item)) == token;
}

// These values do double duty: they are handed to the style and editor calls as the
// pseudo-element's token, and GenerateContent shifts a bit by them to choose the rules that match.
constexpr int32_t kPseudoAfter = 7;
constexpr int32_t kPseudoBefore = 8;

// ---- Links, labels and marquees --------------------------------------------------------------

// The event target of an element's layout item, made when it has none; nil
// when the element has no box or the page has no depot.
tova_pix TargetOf(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    if (e == nullptr || BoxOf(self, element) == tova_pix_nil)
        return tova_pix_nil;
    return TPageEditor_ElementEventTarget(e, THTMLPageMaker_LayoutItemOf(self, element), element);
}

// The access key of the element's target: its style's, else its attribute's.
void SetAccessKey(THTMLPageMaker* self, tova_pix element, TElementStyleRef style, tova_pix target)
{
    // A key of 0 and a negative one differ. Negative means nothing was said, so the attribute is
    // asked next and, failing that, the target keeps what it has. 0 is an answer of its own: it
    // stops the search at the style and is written over an earlier key.
    int32_t key = THTMLPageMaker_StyleAccessKey(self, style);
    if (key < 0)
        key = THTMLPageMaker_AttributeAccessKey(self, element);
    TPageDepot* depot = Depot(self);
    if (key < 0 || depot == nullptr)
        return;
    // The record is read, changed in one field and written back whole, so that the flags and the
    // tab index of the target are preserved.
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    record.fReserved = key;
    TPageDepot_WriteEventTarget(depot, target, record);
}


// Translates the marks on a layout element into the state bits that rules are matched with.
// AnchorState does the same from the flags of an event target; the two sets of flags have
// different values and may not be swapped.
uint32_t DynamicState(uint16_t element_flags)
{
    return (element_flags & TOVA_EDITOR_ELEM_FLAG_HOVER ? kHoverState : 0u) |
           (element_flags & TOVA_EDITOR_ELEM_FLAG_ACTIVE ? kActiveState : 0u) |
           (element_flags & TOVA_EDITOR_ELEM_FLAG_FOCUS ? kFocusState : 0u);
}

const TMIMEInfo* MIMEInfoOf(THTMLPageMaker* self)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    return browser ? &browser->fMIMEInfo : nullptr;
}

// The page's own base URL comes first, then the URL of its content; nil if it has neither.
TURLString BaseURL(const TNetDoc* doc)
{
    return doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent) : tova_handle_nil);
}

// The link URL of an anchor's href; nil without one or when it does not resolve.
bool LinkURL(THTMLPageMaker* self, tova_pix element, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    // An anchor without href is still an anchor: the result is true with a nil URL, and its box is
    // made without a link. A missing, unresolvable or refused URL is reported by the nil handle
    // and not by the return value. On a URL the caller owns one reference and has to release it.
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    const AttrText href(self, element, "href");
    if (!href.fFound || doc == nullptr)
        return true;
    const TURLString base = BaseURL(doc);
    int32_t charset = -1;
    const int32_t made = WWWUtil_MakeURLFromText(out_url, href.fText, href.fLength, doc->fOutline.fCharSet, base,
                                                 static_cast<const TBrowserPane*>(self->fBase.fPane), nullptr,
                                                 &charset);
    // A value too long for the tank (a link of megabytes) costs the link, not
    // the page: the anchor's content is still made, only without a target.
    if (made == TOVA_E_NOMEM)
        tovaDebugPrintfPeer("HTMLPageMaker: no memory for a link of %d bytes; it is shown without its target.\n",
                            int(href.fLength));
    if (made != 0)
        *out_url = tova_handle_nil;
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    // The class may refuse a link. Its reference is dropped here because the caller sees nil and
    // would have nothing to release.
    if (*out_url && cls->fLinkFilter && !cls->fLinkFilter(self, element, *out_url)) {
        TFixedString_AddRefCount(*out_url, -1);
        *out_url = tova_handle_nil;
    }
    return true;
}

// Asks the built style and not the token, so an anchor whose rules give it the marquee display
// becomes a marquee though its tag says nothing of it.
bool IsMarqueeDisplay(THTMLPageMaker* self, TElementStyleRef style)
{
    if (style == 0 || self->fStore == nullptr)
        return false;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    const bool marquee = TStyleReader_Display(&reader) == TOVA_STYLE_ENUM_WAP_MARQUEE;
    TStyleReader_Close(&reader);
    return marquee;
}

TEditorMarqueeRecord DefaultMarquee(THTMLPageMaker* self)
{
    // The record is zeroed and then gets the editor class's default amount, so a page maker
    // without an editor works with an amount of 0.
    TEditorMarqueeRecord marquee{};
    TPageEditor* e = Editor(self);
    if (e && e->fClass)
        marquee.fWords[TOVA_EDITOR_MARQUEE_AMOUNT] = e->fClass->fMarqueeDefault;
    return marquee;
}

// The state an anchor's rules (and its content's) match with: link or
// visited, and the pointer's and focus's states of a laid-out one.
uint32_t AnchorState(THTMLPageMaker* self, tova_pix element, TURLString url)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    // Without a URL the state is 0, pointer and focus included: an anchor that leads nowhere
    // matches neither the link rules nor the dynamic ones. A visited link under the pointer gives
    // kVisitedState | kHoverState, and kLinkState is then not set, as the two exclude each other.
    const bool visited = url && cls->fLinkVisited && cls->fLinkVisited(self, url);
    uint32_t state = url ? (visited ? kVisitedState : kLinkState) : 0;
    TPageDepot* depot = Depot(self);
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    // Pointer and focus states can exist only for an anchor that was laid out before, so they are
    // read from the item it kept. The target is looked up and not created here; with none the
    // flags count as 0.
    if (const tova_pix kept = THTMLPageMaker_LayoutItemOf(self, element); url && kept && depot && editor) {
        const tova_pix target = TPageEditor_FindElementEventTarget(editor, kept);
        const uint32_t flags = target ? TPageDepot_ReadEventTarget(depot, target).fFlag : 0;
        state |= (flags & TOVA_EVENTTARGET_HOVER ? kHoverState : 0u) |
                 (flags & TOVA_EVENTTARGET_ACTIVE ? kActiveState : 0u) |
                 (flags & TOVA_EVENTTARGET_FOCUS ? kFocusState : 0u);
    }
    return state;
}

bool BindAnchor(THTMLPageMaker* self, tova_pix element, TURLString url, bool visited, const TElementStyleRef* style);

}  // namespace htmlitems

tova_bool THTMLPageMaker_AppendAnchor(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout)
{
    TURLString url = tova_handle_nil;
    if (!LinkURL(self, element, &url))
        return false;
    // Gives the URL's reference back on each way out of the function, the failing ones included.
    // It holds the address of the variable, so it sees the value LinkURL wrote.
    struct Release {
        TURLString* fURL;
        ~Release()
        {
            if (*fURL)
                TFixedString_AddRefCount(*fURL, -1);
        }
    } release{&url};
    // Taken before the box is made again, while the element's kept item and target still tell
    // whether the pointer or the focus is on the link.
    uint32_t state = AnchorState(self, element, url);
    const bool visited = (state & kVisitedState) != 0;
    // The link's style with its state, so that :link, :visited and the
    // dynamic states match; the focused style decides a marquee link.
    BuiltStyle style(self), focused(self);
    // The build matches its rules with fLinkState, so it has to be set before each Build. This
    // first style answers just one question, whether the link is a marquee when focused; the box
    // is made with the second one.
    State(self)->fLinkState = kFocusState;
    if (!focused.Build(element, parent_layout))
        return false;
    // Now with the real state. For a visited link under the pointer this is kVisitedState |
    // kHoverState, and after the build the content is left with kVisitedState alone.
    State(self)->fLinkState = state;
    if (!style.Build(element, parent_layout))
        return false;
    // The link's content is styled in its link state, not in its pointer's and
    // focus's: a rule naming those of the link is matched against the link itself.
    State(self)->fLinkState = state & (kLinkState | kVisitedState);
    if (IsMarqueeDisplay(self, focused.fRef)) {
        const TEditorMarqueeRecord marquee = DefaultMarquee(self);
        if (!Place(self, element, parent_layout, style.fRef, Box::kMarquee, &marquee))
            return false;
    } else if (!AppendBox(self, element, parent_layout, style.fRef)) {
        return false;
    }
    // Comes last because the binding needs the box: without one TargetOf gives nil and the link
    // would get no listener.
    return BindAnchor(self, element, url, visited, &style.fRef);
}

namespace htmlitems {

// The anchor's link as its target's listener and flags; without a style the access key stays.
bool BindAnchor(THTMLPageMaker* self, tova_pix element, TURLString url, bool visited, const TElementStyleRef* style)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    // An element without a box has no target, and a page without a depot cannot follow links. Both
    // are successes: the content is shown, just not as a link.
    const tova_pix target = TargetOf(self, element);
    if (target == tova_pix_nil || depot == nullptr)
        return true;
    if (url) {
        // The anchor's own target attribute wins over the one the page's base gives. If neither is
        // there the name stays nil and is passed on as such.
        const AttrText name(self, element, "target");
        TFixedString target_name = tova_handle_nil;
        if (name.NonEmpty()) {
            target_name = FixedString_NewSS(name.fText, name.fLength);
            if (!target_name)
                return false;
        } else if (const TNetDoc* doc = THTMLPageMaker_NetDoc(self); doc && doc->fBaseTarget) {
            target_name = FixedString_NewFS(doc->fBaseTarget);
        }
        // The name's reference is dropped right after the call, whether or not it worked, so that
        // the failure return below leaves nothing behind.
        const tova_pix link = TPageDepot_SetAnchor(depot, target, url, target_name);
        if (target_name)
            TFixedString_AddRefCount(target_name, -1);
        if (link == tova_pix_nil)
            return false;
    }
    if (style)
        SetAccessKey(self, element, *style, target);
    // Read after the calls above on purpose. SetAccessKey writes the same record, and a copy taken
    // earlier would put the old key back when it is written below.
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    // A link bound again (its href changed, its page laid out again) is counted once.
    const bool counted = record.fTabIndex > 0;
    // Negative values are read too, so "-1" is stored as -1. Without a readable attribute the
    // record keeps its tab index. The count goes up for an index above 0, and only if the record
    // had none above 0 before: binding a link with tabindex "3" twice adds one.
    int32_t tab_index = 0;
    if (AttrText(self, element, "tabindex").NonEmpty() && DecimalAttr(self, element, "tabindex", true, &tab_index))
        record.fTabIndex = tab_index;
    if (tab_index > 0 && !counted)
        ++depot->fPositiveTabIndexes;
    record.fFlag &= ~uint32_t(0xC01);
    uint16_t marks = 0;
    if (url) {
        record.fFlag |= TOVA_EVENTTARGET_FOCUSABLE | (visited ? TOVA_EVENTTARGET_VISITED : TOVA_EVENTTARGET_LINK);
        marks = visited ? TOVA_EDITOR_ELEM_FLAG_VISITED : TOVA_EDITOR_ELEM_FLAG_UNVISITED;
    }
    TPageDepot_WriteEventTarget(depot, target, record);
    // The layout element carries the link's state as well as the target does. Both marks are
    // cleared first, so a link that became visited does not keep the unvisited one, and an anchor
    // without a URL ends with neither.
    TPageEditor_EditAs<TEditorElement>(editor, THTMLPageMaker_LayoutItemOf(self, element), [&](TEditorElement* el) {
        constexpr uint32_t kLinkMarks = TOVA_EDITOR_ELEM_FLAG_UNVISITED | TOVA_EDITOR_ELEM_FLAG_VISITED;
        el->fElementFlag = uint16_t((el->fElementFlag & ~kLinkMarks) | marks);
    });
    // Hover and active restyles need the pointer's events over the link.
    const THTMLStyleOps* ops = self->fStyles;
    // The element's matched rules, where 0 means that there are none to ask about. Pointer events
    // for hover and active are requested only if those rules use the state, which spares other
    // links the restyles; the fixed bits are requested for each target that gets this far.
    const uint32_t match = uint32_t(THTMLPageMaker_ElementWord(self, element, 0));
    const auto uses = [&](int32_t pseudo) {
        return ops && ops->fUsesState && match && ops->fUsesState(ops->fUser, match, pseudo);
    };
    const uint32_t pointer = (uses(kPseudoHover) ? 0xA000u : 0u) | (uses(kPseudoActive) ? 0x4000u : 0u);
    TPageDepot_AddAcceptEvents(depot, target, 0x600u | pointer, 0);
    return true;
}

}  // namespace htmlitems

tova_bool THTMLPageMaker_AppendLabel(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    if (!AppendBox(self, element, parent_layout, style))
        return false;
    const tova_pix target = TargetOf(self, element);
    TPageDepot* depot = Depot(self);
    if (target == tova_pix_nil || depot == nullptr)
        return true;
    // Done before the test for a listener, so a label that is laid out again takes up a changed
    // access key although its listener stays.
    SetAccessKey(self, element, style, target);
    // A label bound earlier has its listener already. Leaving here keeps a second one from being
    // added to the same target.
    if (TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL) != tova_pix_nil)
        return true;
    const AttrText target_id(self, element, "for");
    // The name is handed over when there is one; a null name makes a listener that is to be joined
    // to a control later. The state bit set below tells the controls that follow that a label is
    // waiting, and the label's end clears it.
    const bool named = target_id.NonEmpty();
    const tova_pix listener =
        TPageDepot_NewLabelListener(depot, named ? target_id.fText : nullptr, named ? target_id.fLength : 0);
    if (listener == tova_pix_nil)
        return false;
    TPageDepot_AddListener(depot, target, listener);
    // A label that names no control binds the next one inside it.
    if (named)
        Clear(self, TOVA_HTMLSTATE_IN_LABEL);
    else
        Set(self, TOVA_HTMLSTATE_IN_LABEL);
    return true;
}


tova_bool THTMLPageMaker_AppendMarquee(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    TEditorMarqueeRecord marquee = DefaultMarquee(self);
    int32_t step = 0;
    // A scrollamount that cannot be read, such as "-5" or a word, keeps the default amount; "0" is
    // a number and replaces it.
    if (UnsignedAttr(self, element, "scrollamount", &step))
        marquee.fWords[TOVA_EDITOR_MARQUEE_AMOUNT] = step;
    return Place(self, element, parent_layout, style, Box::kMarquee, &marquee);
}


tova_bool THTMLPageMaker_AppendBlockText(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    if (!AppendBox(self, element, parent_layout, style))
        return false;
    const tova_pix box = BoxOf(self, element);
    TPageEditor* e = Editor(self);
    // BoxOf gives nil when there is no editor or the layout is not the editor's, so the editor
    // pointer is used only where it is known to be set. A style may have made the element
    // something other than a block, whose record has no block flags, hence the type test.
    if (box != tova_pix_nil && TPageEditor_ItemTypeID(e, box) == TOVA_EDITOR_TYPEID_BLOCK)
        TPageEditor_EditAs<TEditorBlock>(e, box, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_TEXTBLOCK; });
    return true;
}

namespace htmlitems {

// An access key text: one byte, white space around it aside, of the single-byte range.
int32_t ParseAccessKey(const char* text, int32_t length)
{
    // " 5 " gives the code of the character 5, which is 53. An empty text, one with more than one
    // byte left such as "10", and a byte of 0x80 or more give 0, no key.
    int32_t start = 0, end = length;
    while (start < end && uint8_t(text[start]) <= 0x20)
        ++start;
    while (end > start && uint8_t(text[end - 1]) <= 0x20)
        --end;
    return end - start == 1 && uint8_t(text[start]) < 0x80 ? uint8_t(text[start]) : 0;
}

// ---- Generated content --------------------------------------------------------------------------

bool TakesNoGeneratedContent(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_APPLET: case TOVA_HTML_TAG_BASE: case TOVA_HTML_TAG_BUTTON: case TOVA_HTML_TAG_EMBED:
    case TOVA_HTML_TAG_FRAME: case TOVA_HTML_TAG_FRAMESET: case TOVA_HTML_TAG_HEAD: case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_IFRAME: case TOVA_HTML_TAG_IMG: case TOVA_HTML_TAG_INPUT: case TOVA_HTML_TAG_LINK:
    case TOVA_HTML_TAG_META: case TOVA_HTML_TAG_OBJECT: case TOVA_HTML_TAG_OPTGROUP: case TOVA_HTML_TAG_OPTION:
    case TOVA_HTML_TAG_PARAM: case TOVA_HTML_TAG_SCRIPT: case TOVA_HTML_TAG_SELECT: case TOVA_HTML_TAG_STYLE:
    case TOVA_HTML_TAG_TEXTAREA: case TOVA_HTML_TAG_TITLE:
        return true;
    default:
        return false;
    }
}

// The element's content before or after (pseudo token 8 or 7) from the page's
// rules of that pseudo-element: a generated item first or last in the element's
// layout item with the content text. False only when memory ran out.
}  // namespace htmlitems

tova_bool THTMLPageMaker_GenerateContent(THTMLPageMaker* self, tova_pix element, int32_t pseudo)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const THTMLStyleOps* ops = self->fStyles;
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    const uint32_t match = uint32_t(THTMLPageMaker_ElementWord(self, element, 0));
    // Nothing to generate into, or no rules to generate from, is a success. The cheap tests stand
    // in front of the style work because this runs twice for nearly each element of a page, at its
    // start and at its end.
    if (e == nullptr || ops == nullptr || ops->fApplyByLevel == nullptr || self->fStore == nullptr || match == 0 ||
        BoxOf(self, element) == tova_pix_nil || TakesNoGeneratedContent(Token(self, element)))
        return true;
    // Only the rules of the pseudo-element match its state bit.
    TElementStyleRef style = 0;
    // The generated item lies inside the element, so it inherits from the element's own style and
    // not from the parent's.
    const TElementStyleRef parent = StyleOf(self, layout);
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, self->fStore, &style, &parent, TOVA_STYLE_ORIGIN_CODE))
        return false;
    // The bit that the rules are matched with: 1 << 8, or 256, for the content before and 1 << 7,
    // or 128, for the content after.
    writer.fUser = 1u << pseudo;
    if (!ops->fApplyByLevel(ops->fUser, &writer, match, 0, 255)) {
        // A writer that was begun has to be ended or aborted; this path must not leave it open.
        TStyleWriter_Abort(&writer);
        return false;
    }
    if (!TStyleWriter_End(&writer))
        return false;
    TFixedString content = tova_handle_nil;
    {
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, self->fStore);
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_CONTENT);
        // Only a string makes text. Another kind of value, or no content property, leaves the
        // handle nil, and the element gets no generated item. The handle is taken without a
        // reference of its own, so the style is released after the text has been used.
        if (tuple && tuple->fType == TOVA_STYLE_TUPLE_STRING)
            content = TFixedString{uint32_t(TStyleTuple_Word(tuple, 0))};
        TStyleReader_Close(&reader);
    }
    bool ok = true;
    if (content) {
        // The text joins the document's text, where the layout's text items read it.
        int32_t offset = 0, length = 0;
        const int32_t size = TFixedString_Length(content);
        const char* text = static_cast<const char*>(tova_std_handle_lock(content)) + TOVA_FIXEDSTRING_TEXT;
        // The item is made from an offset and a length in the outline's text, not from a pointer.
        // So the string is stored first, and the handle can be unlocked before the boxes are made.
        ok = TPageOutline_StoreString(Outline(self), text, size, TOVA_OUTLINE_STORE_KEEPSPACE, &offset, &length);
        tova_std_handle_unlock(content);
        tova_pix generated = tova_pix_nil, text_node = tova_pix_nil;
        // Appended at the end of the element's item, without an insertion place. The order comes
        // from when this is called: for the content before, right after the box was made and is
        // still empty; for the content after, when the element's children are in and its box is
        // not closed yet.
        ok = ok && TPageEditor_AppendGeneratedBox(Appending(e), layout, nullptr, &style, pseudo, &generated);
        if (ok && generated != tova_pix_nil)
            ok = TPageEditor_AppendTextNodeBox(Appending(e), generated, nullptr, offset, length, &text_node) &&
                 TPageEditor_CloseElementBox(e, nullptr, generated);
        // A rule and a word break are closed as they are made: the paragraph
        // their content opened is closed again with them.
        if (ok && (Token(self, element) == TOVA_HTML_TAG_HR || Token(self, element) == TOVA_HTML_TAG_WBR))
            TPageEditor_CloseBoxAgain(e, layout);
        // The mark is set only when the content was made, so it can be relied on to say that a
        // generated item is there.
        if (ok)
            TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) {
                el->fElementFlag |= pseudo == kPseudoBefore ? TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE
                                                            : TOVA_EDITOR_ELEM_FLAG_HAS_AFTER;
            });
    }
    TElementStyleRef_Release(&style, self->fStore);
    return ok;
}


// Brings a laid-out link in line with its changed href without making its box again: bind the new
// URL, drop the old one if there is none, then restyle, put the focus order right and redraw.
// False means a step failed.
tova_bool THTMLPageMaker_UpdateHref(THTMLPageMaker* self, tova_pix element)
{
    TURLString url = tova_handle_nil;
    if (!LinkURL(self, element, &url))
        return tova_false;
    TPageDepot* depot = Depot(self);
    const tova_pix target = depot ? TargetOf(self, element) : tova_pix_nil;
    // Kept from before the binding, which rewrites the flags. The steps at the end compare it with
    // the new flags to see what has to be done.
    const uint32_t was = target ? TPageDepot_ReadEventTarget(depot, target).fFlag : 0;
    const uint32_t state = AnchorState(self, element, url);
    // No style is passed, so the access key stays as it was: a new href does not change it.
    bool bound = BindAnchor(self, element, url, (state & kVisitedState) != 0, nullptr);
    // A link whose new href is gone or refused must not follow the old one.
    if (!url && target != tova_pix_nil &&
        TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC) != tova_pix_nil)
        bound = bound && TPageDepot_SetAnchor(depot, target, tova_handle_nil, tova_handle_nil) != tova_pix_nil;
    // The last use of the URL's reference is over; from here on the handle only answers whether
    // there is a link.
    if (url)
        TFixedString_AddRefCount(url, -1);
    if (!bound || target == tova_pix_nil)
        return bound ? tova_true : tova_false;
    // Nothing is left to follow from it: the focus may not stay there.
    if (!url)
        TPageDepot_DropFocusOn(depot, target);
    // The link shows its new state: its :link and :visited rules, its place
    // among the targets the focus moves over, and its outline.
    const uint32_t now = TPageDepot_ReadEventTarget(depot, target).fFlag;
    // Only a target that observes its state has rules that depend on it. Others skip the restyle,
    // which keeps a script that changes many links cheap.
    if (TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE) != tova_pix_nil &&
        !TPageDepot_RestyleForState(depot, element, TPageDepot_PseudoClassBits(now)))
        return tova_false;
    // A target that stopped being a link has no bounds to give, which is no failure.
    if (((was ^ now) & TOVA_EVENTTARGET_FOCUSABLE) &&
        TPageDepot_UpdateTargetBounds(depot, target) != TOVA_E_WOULDBLOCK)
        TPageDepot_BuildFocusOrders(depot, depot->fFocusOrderMode, depot->fTabIndexOrder, nullptr);
    // Flags that did not change look the same, so the redraw is left out. Otherwise the bounds are
    // asked for with the focus ring, so that the ring's pixels are redrawn too.
    if (was != now) {
        TRect bounds{};
        int32_t width = 0;
        if (TPageDepot_FocusTargetBoundsPix(depot, target, &bounds, &width, TOVA_FOCUSBOUNDS_RING))
            TPageDepot_RedrawTarget(depot, &bounds, tova_true);
    }
    return tova_true;
}


tova_bool THTMLPageMaker_BindImageMap(THTMLPageMaker* self, tova_pix element, tova_pix layout)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    if (depot == nullptr || e == nullptr || !IsEditorElement(e, layout))
        return tova_true;
    const AttrText usemap(self, element, "usemap");
    if (!usemap.fFound)
        return tova_true;
    const char* name = usemap.fText;
    int32_t length = usemap.fLength;
    // The attribute may be written as a reference: "#nav" and "nav" name the same map. A lone "#"
    // or an empty value names none and binds nothing, which is no failure.
    if (length > 0 && name[0] == '#') {
        ++name;
        --length;
    }
    if (length <= 0)
        return tova_true;
    const tova_pix target = TPageEditor_ElementEventTarget(e, layout, element);
    // An element without a target has nothing to bind to and counts as done; with one, the result
    // says whether the map name could be stored.
    return target == tova_pix_nil || TPageDepot_SetUsemap(depot, target, name, length) != tova_pix_nil;
}

int32_t THTMLPageMaker_ParseAccessKey(THTMLPageMaker*, const char* text, int32_t length)
{
    return text ? ParseAccessKey(text, length) : 0;
}

int32_t THTMLPageMaker_AttributeAccessKey(THTMLPageMaker* self, tova_pix element)
{
    const AttrText key(self, element, "accesskey");
    // -1 means that there is no key text at all, while a text that is not a valid key gives 0.
    // SetAccessKey ignores the first and stores the second.
    return key.NonEmpty() ? ParseAccessKey(key.fText, key.fLength) : -1;
}

int32_t THTMLPageMaker_StyleAccessKey(THTMLPageMaker* self, TElementStyleRef style)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    // The style's access key counts only for a class that turned it on. Otherwise -1 sends
    // SetAccessKey on to the attribute.
    if (cls == nullptr || !(cls->fMakerFlag & TOVA_HTMLPMAKER_WAP_ACCESSKEY) || style == 0 || self->fStore == nullptr)
        return -1;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    TFixedString text = tova_handle_nil;
    int32_t key = -1;
    // Four outcomes: no property gives -1, a property without a text gives 0 (no key, and the
    // attribute is not asked), an empty text gives -1, and another text gives what ParseAccessKey
    // makes of it.
    if (TStyleReader_AccessKey(&reader, &text)) {
        key = 0;  // none
        if (text) {
            const int32_t length = TFixedString_Length(text);
            const char* bytes = static_cast<const char*>(tova_std_handle_lock(text)) + TOVA_FIXEDSTRING_TEXT;
            key = length > 0 ? ParseAccessKey(bytes, length) : -1;
            tova_std_handle_unlock(text);
        }
    }
    TStyleReader_Close(&reader);
    return key;
}

tova_bool THTMLPageMaker_IsInHead(THTMLPageMaker* self, tova_pix item)
{
    // The search starts at the item itself, so the HEAD element counts as being in the head.
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(Tree(self), at))
        if (Token(self, at) == TOVA_HTML_TAG_HEAD)
            return tova_true;
    return tova_false;
}

// Counts the lists around an item, the item itself included if it is one: for an LI in a UL inside
// an OL the result is 2. Definition lists are counted apart, and only if the caller gives a place
// for them.
int32_t THTMLPageMaker_ListDepth(THTMLPageMaker* self, tova_pix item, int32_t* out_dl_count)
{
    int32_t lists = 0, dls = 0;
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(Tree(self), at)) {
        const int32_t token = Token(self, at);
        lists += IsList(token) ? 1 : 0;
        dls += token == TOVA_HTML_TAG_DL ? 1 : 0;
    }
    if (out_dl_count)
        *out_dl_count = dls;
    return lists;
}

tova_pix THTMLPageMaker_EnclosingList(THTMLPageMaker* self, tova_pix item)
{
    return IsList(Token(self, item)) ? item : EnclosingList(self, item);
}

namespace {

// An option or option group inside the select whose content is not laid
// out as the page's: the select's control shows it.
bool IsOptionOfSkippedSelect(THTMLPageMaker* self, int32_t token)
{
    if (token != TOVA_HTML_TAG_OPTION && token != TOVA_HTML_TAG_OPTGROUP) return false;
    // Skipping is also used for objects, applets and text areas, so the bit alone is not enough:
    // the element that started it must be a select.
    const tova_pix root = State(self)->fSkipRoot;
    return Has(self, TOVA_HTMLSTATE_SKIP_CONTENT) && root && Token(self, root) == TOVA_HTML_TAG_SELECT;
}

// The end of an object or applet whose content was skipped.
bool CloseSkipped(THTMLPageMaker* self, tova_pix element)
{
    // The skipping ends before the close functions run, and its root is forgotten with it, so what
    // they do already happens in the state of the page around the element.
    Clear(self, TOVA_HTMLSTATE_SKIP_CONTENT);
    State(self)->fSkipRoot = tova_pix_nil;
    const int32_t token = Token(self, element);
    // A walk that went back inside the control has its place's bits: past
    // its end the page's text is laid out again.
    if (token == TOVA_HTML_TAG_SELECT || token == TOVA_HTML_TAG_TEXTAREA)
        Clear(self, TOVA_HTMLSTATE_NO_TEXT | TOVA_HTMLSTATE_KEEP_NO_TEXT);
    if (token == TOVA_HTML_TAG_SELECT)
        return THTMLPageMaker_CloseSelect(self, element) != 0;
    if (token == TOVA_HTML_TAG_TEXTAREA)
        return THTMLPageMaker_CloseTextarea(self, element) != 0;
    if (token == TOVA_HTML_TAG_APPLET)
        return CloseEmbed(
            self, element,
            tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uAppletElement.fPageEmbed))),
            &kAppletParams);
    // What the object was shown as was noted on its element when it began. An embed and a child
    // document each have something to close; for another kind the end is just the end of the
    // skipping.
    const int32_t kind = int32_t(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fShownAs)));
    if (kind == TOVA_HTMLOBJECT_EMBED)
        return CloseEmbed(
            self, element,
            tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fPageEmbed))),
            &kObjectParams);
    // A child document's box is the object's element box, which holds nothing of the page.
    if (kind == TOVA_HTMLOBJECT_DOCUMENT)
        return CloseBox(self, element);
    return true;
}

}  // namespace

void TPageMaker_RecordElementInfo(THTMLPageMaker* self, tova_pix element, tova_pix layout)
{
    // Only element items have the field that is written here. For text or other items the same
    // bytes mean something else, so the type is tested before the lock.
    if (TPageOutline_ItemTypeID(Outline(self), element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return;
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(Tree(self), element));
    data->uElement.fEditorElement = layout;
    TTree_UnlockItem(Tree(self), element);
}

// Finds an attribute by its token and gives its place in the outline's text. Both outputs are 0 on
// false. An element of unknown tag has no attributes here, and a negative offset is treated as not
// found.
tova_bool TPageMaker_HTMLAttribute(THTMLPageMaker* self, tova_pix element, int32_t attribute, int32_t* out_offset,
                                   int32_t* out_length)
{
    *out_offset = *out_length = 0;
    const char* name = nullptr;
    int32_t name_length = 0;
    if (TPageOutline_ItemTypeID(Outline(self), element) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        Token(self, element) == TOVA_HTML_TAG_UNKNOWN || !HTMLAttr_TokenName(attribute, &name, &name_length))
        return tova_false;
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(Outline(self), element, name, name_length, -1, &offset, &length) || offset < 0)
        return tova_false;
    *out_offset = offset;
    *out_length = length;
    return tova_true;
}

// Tells two failures apart: no matcher at all (TOVA_E_NOTFOUND), which leaves a page without
// rules, and a matcher that ran out of memory. The match is 0 in both, which the rest of the code
// reads as no rules.
int32_t THTMLPageMaker_ElementStyleMatch(THTMLPageMaker* self, tova_pix element, uint32_t* out_match)
{
    *out_match = 0;
    const THTMLStyleOps* ops = self->fStyles;
    if (ops == nullptr || ops->fMatch == nullptr)
        return TOVA_E_NOTFOUND;
    if (!ops->fMatch(ops->fUser, element, out_match)) {
        *out_match = 0;
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

tova_bool THTMLPageMaker_AppendMeta(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                    TElementStyleRef style)
{
    // The meta's effects are applied wherever it stands, head or body, and before a box is thought
    // of. Only inside the body does it get a box.
    if (!TPageMaker_HandleRobotsMeta(&self->fBase, element) || !TPageMaker_HandleHTTPEquiv(&self->fBase, element))
        return tova_false;
    return !Has(self, TOVA_HTMLSTATE_IN_BODY) || AppendBox(self, element, parent_layout, style) ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_AppendTitle(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style)
{
    // In the head the title is the page's name, not its content: nothing to lay out.
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY))
        return tova_true;
    // A title in the body is treated like a script: it gets a box, and its text is kept out until
    // CloseTitle lets text in again.
    return THTMLPageMaker_AppendScript(self, element, parent_layout, style);
}

tova_bool THTMLPageMaker_AppendScript(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                      TElementStyleRef style)
{
    // Keeps the text inside the element out of the layout. It is taken back when the element is
    // closed, so a start and its end must be paired.
    Set(self, TOVA_HTMLSTATE_NO_TEXT);
    return AppendBox(self, element, parent_layout, style) ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_CloseTitle(THTMLPageMaker* self, tova_pix element)
{
    Clear(self, TOVA_HTMLSTATE_NO_TEXT);
    return CloseBox(self, element) ? tova_true : tova_false;
}

namespace {

// Whether an element that holds no content stands between the item and the
// ancestor whose box it would go in (that one included): a control keeps
// no layout item of its own, so what lies under it finds the box beyond.
bool UnderContentless(THTMLPageMaker* self, tova_pix item, tova_pix owner)
{
    // Starts at the item's parent and tests the owner before stopping at it. With a nil owner the
    // climb runs to the top of the tree.
    for (tova_pix at = TTree_Parent(Tree(self), item); at != tova_pix_nil; at = TTree_Parent(Tree(self), at)) {
        if (THTMLPageMaker_HoldsNoContent(self, at))
            return true;
        if (at == owner)
            break;
    }
    return false;
}

}  // namespace

int32_t THTMLPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item)
{
    const tova_pix parent = TTree_Parent(Tree(self), item);
    if (parent == tova_pix_nil)
        return TOVA_E_GENERIC;
    // The place is worked out before the element is made, since the append calls read it through
    // InsertRef. An item without a parent is the tree's root, which is no element to lay out.
    THTMLPageMaker_SetInsertion(self, item);
    return THTMLPageMaker_AppendElement(self, item) ? 0 : TOVA_E_NOMEM;
}

tova_bool THTMLPageMaker_AppendElement(THTMLPageMaker* self, tova_pix item)
{
    // Decides what an element becomes. Three gates come first (skipped content, frameset pages,
    // outside the body), then the layout parent and the style are found, then the tag selects the
    // function, and last the event target is refreshed and the content before is generated. True
    // with no box made is a normal result.
    const int32_t token = Token(self, item);
    // Inside a select only its options and option groups are made.
    if (Has(self, TOVA_HTMLSTATE_SKIP_CONTENT) && !IsOptionOfSkippedSelect(self, token))
        return tova_true;
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_FRAMESET)
        return tova_true;
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY)) {
        if (token == TOVA_HTML_TAG_META)
            return THTMLPageMaker_AppendMeta(self, item, tova_pix_nil, TElementStyleRef{});
        if (token == TOVA_HTML_TAG_TITLE)
            return THTMLPageMaker_AppendTitle(self, item, tova_pix_nil, TElementStyleRef{});
        // Only a BODY or FRAMESET directly under HTML opens the page's content; the element then
        // goes on below and is made itself. Until that moment other elements get nothing. Once a
        // frameset has opened it, the gate above lets only frames and framesets through.
        if (token == TOVA_HTML_TAG_BODY && IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            Set(self, TOVA_HTMLSTATE_IN_BODY);
        } else if (token == TOVA_HTML_TAG_FRAMESET && IsUnder(self, item, TOVA_HTML_TAG_HTML) &&
                   (Outline(self)->fFlag & TOVA_OUTLINE_FRAMESET)) {
            Set(self, TOVA_HTMLSTATE_IN_BODY);
            self->fFlag |= TOVA_HTMLPMAKER_FRAMESET;
        } else {
            return tova_true;
        }
    }
    tova_pix owner = tova_pix_nil;
    const tova_pix parent_layout = THTMLPageMaker_AncestorBox(self, item, &owner);
    // What lies under an element that holds no content must not be made: its nearest box belongs
    // to an element further out, and it would appear there.
    if (UnderContentless(self, item, owner))
        return tova_true;
    BuiltStyle style(self);
    // Links are left out because AppendAnchor builds their style itself, twice and with the link's
    // state. Built here, the :link and :visited rules would be matched without it.
    if (token != TOVA_HTML_TAG_A && token != TOVA_HTML_TAG_AREA && !style.Build(item, parent_layout))
        return tova_false;
    bool ok = true;
    switch (token) {
    case TOVA_HTML_TAG_A:
    case TOVA_HTML_TAG_AREA:
        ok = THTMLPageMaker_AppendAnchor(self, item, parent_layout);
        break;
    case TOVA_HTML_TAG_BODY:
        ok = THTMLPageMaker_AppendBody(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_UL:
    case TOVA_HTML_TAG_OL:
    case TOVA_HTML_TAG_DIR:
    case TOVA_HTML_TAG_MENU:
        ok = THTMLPageMaker_AppendList(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_LI:
        ok = THTMLPageMaker_AppendListItem(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_BR:
        ok = Place(self, item, parent_layout, style.fRef, Box::kLineBreak);
        break;
    case TOVA_HTML_TAG_HR:
        ok = Place(self, item, parent_layout, style.fRef, Box::kRule);
        break;
    case TOVA_HTML_TAG_WBR:
        ok = Place(self, item, parent_layout, style.fRef, Box::kWordBreak);
        break;
    case TOVA_HTML_TAG_BUTTON:
        ok = THTMLPageMaker_AppendButton(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_INPUT:
        ok = THTMLPageMaker_AppendInput(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_SELECT:
        ok = THTMLPageMaker_AppendSelect(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_TEXTAREA:
        ok = THTMLPageMaker_AppendTextarea(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_FORM:
        ok = THTMLPageMaker_AppendForm(self, item, parent_layout, style.fRef) != 0;
        break;
    // Outside a select, options and option groups get nothing.
    case TOVA_HTML_TAG_OPTION:
        // These return at once: an option has no box of the page, so there is no target to refresh
        // and nothing to generate into.
        if (IsOptionOfSkippedSelect(self, token))
            return THTMLPageMaker_AppendOption(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_OPTGROUP:
        if (IsOptionOfSkippedSelect(self, token))
            return THTMLPageMaker_AppendOptionGroup(self, item, parent_layout, style.fRef) != 0;
        break;
    case TOVA_HTML_TAG_LABEL:
        ok = THTMLPageMaker_AppendLabel(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_MARQUEE:
        ok = THTMLPageMaker_AppendMarquee(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_P:
    case TOVA_HTML_TAG_PLAINTEXT:
    case TOVA_HTML_TAG_PRE:
    case TOVA_HTML_TAG_XMP:
        ok = THTMLPageMaker_AppendBlockText(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_IMG:
        ok = THTMLPageMaker_AppendImage(self, item, parent_layout, style.fRef, ImageUse(self, item));
        break;
    case TOVA_HTML_TAG_EMBED:
        ok = AppendEmbed(self, item, parent_layout, style.fRef,
                         tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uEmbedElement.fPageEmbed))),
                         &kEmbedParams);
        break;
    case TOVA_HTML_TAG_IFRAME:
        ok = THTMLPageMaker_BeginInlineFrame(
            self, item, parent_layout, style.fRef,
            tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uFrameElement.fPageFrame))));
        break;
    case TOVA_HTML_TAG_FRAMESET:
        ok = THTMLPageMaker_BeginFrameSet(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_FRAME:
        ok = THTMLPageMaker_BeginFrame(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_OBJECT:
        ok = AppendObject(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_APPLET:
        ok = AppendApplet(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_TITLE:
        ok = THTMLPageMaker_AppendTitle(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_SCRIPT:
        ok = THTMLPageMaker_AppendScript(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_META:
        ok = THTMLPageMaker_AppendMeta(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_END_FORM:
        break;
    case TOVA_HTML_TAG_COL:
    case TOVA_HTML_TAG_COLGROUP:
        // Shown plainly, columns have no box, as they hold nothing to show. The other table parts
        // then go through AppendBox below, without their table words.
        if (TablesAsPlainBoxes(self))
            break;
        [[fallthrough]];
    case TOVA_HTML_TAG_TABLE:
    case TOVA_HTML_TAG_TD:
    case TOVA_HTML_TAG_TH:
        ok = TablesAsPlainBoxes(self) ? AppendBox(self, item, parent_layout, style.fRef)
                                      : AppendTablePart(self, item, parent_layout, style.fRef, token);
        break;
    default:
        ok = AppendBox(self, item, parent_layout, style.fRef);
        break;
    }
    // A target made before the element had its box (a script reached it
    // first) learns what box it got: block or inline, with content or none.
    if (ok && !Ops(self) && Editor(self))
        if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, item))
            TPageEditor_RefreshEventTarget(Editor(self), layout);
    if (ok && Has(self, TOVA_HTMLSTATE_IN_BODY))
        ok = THTMLPageMaker_GenerateContent(self, item, kPseudoBefore);
    return ok;
}

int32_t THTMLPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item)
{
    THTMLPageMaker_SetInsertion(self, item);
    // Elements inside skipped content got no box at their start, so their end has nothing to
    // close. The exception is an option of a select, which is completed here. Reaching the root
    // itself ends the skipping.
    if (Has(self, TOVA_HTMLSTATE_SKIP_CONTENT)) {
        if (item != State(self)->fSkipRoot) {
            if (Token(self, item) == TOVA_HTML_TAG_OPTION && IsOptionOfSkippedSelect(self, TOVA_HTML_TAG_OPTION))
                return THTMLPageMaker_CloseOption(self, item) != 0 ? 0 : TOVA_E_NOMEM;
            return 0;
        }
        // The object's own box is an atomic item, or a child document's box that is closed here.
        if (!CloseSkipped(self, item))
            return TOVA_E_NOMEM;
        return THTMLPageMaker_GenerateContent(self, item, kPseudoAfter) ? 0 : TOVA_E_NOMEM;
    }
    return THTMLPageMaker_CloseElement(self, item) ? 0 : TOVA_E_NOMEM;
}

// The counterpart of AppendElement, with the same gates in front, so that an element whose start
// was passed over is passed over at its end too.
tova_bool THTMLPageMaker_CloseElement(THTMLPageMaker* self, tova_pix item)
{
    const int32_t token = Token(self, item);
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_FRAMESET)
        return tova_true;
    // Outside the body a title made no box and took no text away: the head's
    // texts stay unlaid after it.
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY))
        return tova_true;
    // The content after has to go in while the box is still open; once closed, the element would
    // no longer take it as its last part.
    if (!THTMLPageMaker_GenerateContent(self, item, kPseudoAfter))
        return tova_false;
    switch (token) {
    case TOVA_HTML_TAG_BODY:
        if (!CloseBox(self, item))
            return tova_false;
        // A BODY nested in something else closes its own box and does not end the page.
        if (IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            // Nothing after the body is laid out.
            Clear(self, TOVA_HTMLSTATE_IN_BODY);
            Set(self, TOVA_HTMLSTATE_NO_TEXT);
        }
        return tova_true;
    case TOVA_HTML_TAG_A:
    case TOVA_HTML_TAG_AREA:
        // Text and elements after the link must not be matched as if they stood in it.
        State(self)->fLinkState = 0;
        return CloseBox(self, item);
    case TOVA_HTML_TAG_FRAMESET:
        return THTMLPageMaker_EndFrameSet(self, item);
    case TOVA_HTML_TAG_LABEL:
        Clear(self, TOVA_HTMLSTATE_IN_LABEL);
        return CloseBox(self, item);
    case TOVA_HTML_TAG_MAP:
        return THTMLPageMaker_CloseMap(self, item);
    case TOVA_HTML_TAG_SCRIPT:
        // The keep bit says that text was already being kept out around the script, so the
        // script's end must not let it in again.
        if (!Has(self, TOVA_HTMLSTATE_KEEP_NO_TEXT))
            Clear(self, TOVA_HTMLSTATE_NO_TEXT);
        return CloseBox(self, item);
    case TOVA_HTML_TAG_TITLE:
        return THTMLPageMaker_CloseTitle(self, item);
    // A column or group that a style made a block or an inline is closed
    // like any box, or the next column would open inside it.
    case TOVA_HTML_TAG_COL:
    case TOVA_HTML_TAG_COLGROUP:
        return CloseBox(self, item);
    case TOVA_HTML_TAG_BR:
    case TOVA_HTML_TAG_EMBED:
    case TOVA_HTML_TAG_END_FORM:
    case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_HR:
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_IMG:
    case TOVA_HTML_TAG_INPUT:
    case TOVA_HTML_TAG_OPTION:
    case TOVA_HTML_TAG_OPTGROUP:
    case TOVA_HTML_TAG_WBR:
        return tova_true;
    // A frame's box is its atomic inline, which holds nothing to close.
    case TOVA_HTML_TAG_IFRAME:
        // A frame that is shown as a box has a real box to close; for another one the end does
        // nothing.
        return !THTMLPageMaker_FrameShownAsBox(
                   self, tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uFrameElement.fPageFrame)))) ||
               CloseBox(self, item);
    case TOVA_HTML_TAG_TD:
    case TOVA_HTML_TAG_TH: {
        if (!CloseBox(self, item))
            return tova_false;
        // What a cell holds is known only when its content has been laid out, so the flags are set
        // after the box is closed and not at the cell's start.
        SetCellContent(self, item);
        return tova_true;
    }
    default:
        return CloseBox(self, item);
    }
}

int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* self, tova_pix item)
{
    // Either bit keeps the text out: it stands in a title, a script or outside the body, or inside
    // content that another item shows.
    if (Has(self, TOVA_HTMLSTATE_NO_TEXT | TOVA_HTMLSTATE_SKIP_CONTENT))
        return 0;
    const THTMLLayoutOps* ops = Ops(self);
    TPageEditor* editor = ops ? nullptr : Editor(self);
    if (ops ? ops->fAppendText == nullptr : editor == nullptr)
        return 0;
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(Outline(self), item, &offset, &length))
        return 0;
    // Of the item's variants only the ones for no-break spaces and soft hyphens matter here. In
    // the editor branch below a text with both takes the first; own layout operations get both
    // bits and decide for themselves.
    const uint32_t variant =
        TPageOutline_ItemVariant(Outline(self), item) & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY);
    // As for elements, the place must be set before InsertRef reads it below.
    THTMLPageMaker_SetInsertion(self, item);
    tova_pix owner = tova_pix_nil;
    const tova_pix parent = THTMLPageMaker_AncestorBox(self, item, &owner);
    if (UnderContentless(self, item, owner))
        return 0;
    tova_pix text = tova_pix_nil;
    if (ops) {
        if (!ops->fAppendText(ops->fUser, parent, variant, offset, length, &text))
            return TOVA_E_NOMEM;
    } else {
        const tova_pix under = EditorParent(Appending(editor), parent);
        TPageEditorInsertRef place;
        const TPageEditorInsertRef* at = InsertRef(self, &place);
        const tova_bool made =
            variant & TOVA_OUTLINE_VARIANT_NBSP
                ? TPageEditor_AppendTextNodeBoxVariant1(editor, under, at, offset, length, &text)
            : variant & TOVA_OUTLINE_VARIANT_SHY
                ? TPageEditor_AppendTextNodeBoxVariant2(editor, under, at, offset, length, &text)
                : TPageEditor_AppendTextNodeBox(editor, under, at, offset, length, &text);
        if (!made)
            return TOVA_E_NOMEM;
    }
    // For a text item word 0 holds its layout item. For an element the same word holds its matched
    // rules, so the two must not be read for one another.
    THTMLPageMaker_SetElementWord(self, item, 0, uintptr_t(text));
    return 0;
}

void THTMLPageMaker_SetCellContent(THTMLPageMaker* self, tova_pix element) { htmlitems::SetCellContent(self, element); }
