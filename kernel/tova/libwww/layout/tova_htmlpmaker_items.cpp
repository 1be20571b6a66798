// HTML page maker: what each element becomes in the layout tree (body and the
// canvas style, links, labels, marquees, lists and their numbering, the text
// suppression of head, title and script), the style walk's per-element work
// and the late defaults.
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
bool Has(THTMLPageMaker* self, uint32_t bit) { return (State(self)->fStateFlag & bit) != 0; }
void Set(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag |= bit; }
void Clear(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag &= ~bit; }

TPageOutline* Outline(THTMLPageMaker* self) { return THTMLPageMaker_Outline(self); }
TTree* Tree(THTMLPageMaker* self) { return &Outline(self)->fTree; }
int32_t Token(THTMLPageMaker* self, tova_pix item) { return TPageOutline_HTMLToken(Outline(self), item); }

const THTMLLayoutOps* Ops(THTMLPageMaker* self) { return self->fLayout; }
TPageEditor* Editor(THTMLPageMaker* self) { return THTMLPageMaker_Editor(self); }
TPageDepot* Depot(THTMLPageMaker* self) { return THTMLPageMaker_Depot(self); }

uint32_t PaneOptions(THTMLPageMaker* self, int32_t word)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    return pane ? pane->fOptionWords[word] : 0;
}

constexpr uint32_t kPluginsOff = 0x10;       // option word 2
constexpr uint32_t kInlineFramesOff = 0x40;  // option word 2

// The layout item an element's items go under: its parent's, the tree's top when it has none.
tova_pix EditorParent(TPageEditor* editor, tova_pix parent_layout)
{
    if (parent_layout != tova_pix_nil)
        return parent_layout;
    return editor->fElementRoot ? editor->fElementRoot : TTree_Root(&editor->fTree);
}

// What is appended while the page is made marks its formatting context for
// formatting: the mark is asked before each append.
TPageEditor* Appending(TPageEditor* editor)
{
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
    if (const THTMLLayoutOps* ops = Ops(self))
        return ops->fStyleOf ? ops->fStyleOf(ops->fUser, layout) : 0;
    TPageEditor* editor = Editor(self);
    if (editor == nullptr || !IsEditorElement(editor, layout))
        return 0;
    const TElementStyleRef computed = TPageEditor_Read(editor, layout, &TEditorElement::fComputedStyle);
    return computed ? computed : TPageEditor_Read(editor, layout, &TEditorElement::fDeclaredStyle);
}

// The element's style, built on the style of the layout item it goes under.
struct BuiltStyle {
    THTMLPageMaker* fMaker;
    TElementStyleRef fRef = 0;
    explicit BuiltStyle(THTMLPageMaker* maker) : fMaker(maker) {}
    BuiltStyle(const BuiltStyle&) = delete;
    BuiltStyle& operator=(const BuiltStyle&) = delete;
    ~BuiltStyle() { Drop(); }
    void Drop()
    {
        if (fRef && fMaker->fStore)
            TElementStyleRef_Release(&fRef, fMaker->fStore);
    }
    bool Build(tova_pix element, tova_pix parent_layout)
    {
        Drop();
        return fMaker->fStore == nullptr ||
               TPageMaker_BuildElementStyle(fMaker, element, StyleOf(fMaker, parent_layout), &fRef);
    }
};

// Table display mode 1: a pane that lays out no tables shows their parts
// as the blocks and inlines they hold (a hidden part stays hidden).
bool TablesAsPlainBoxes(THTMLPageMaker* self)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    return pane && pane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] == 1;
}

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
    } else {
        return true;
    }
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
    int32_t words[3] = {0, 0, 0};
    int32_t count = 2;
    if (token == TOVA_HTML_TAG_TABLE) {
        THTMLPageMaker_TableFrameRules(Outline(self), element, &words[0], &words[1]);
    } else if (token == TOVA_HTML_TAG_TD || token == TOVA_HTML_TAG_TH) {
        THTMLPageMaker_CellAttributes(Outline(self), element, self->fFlag, &words[0], &words[1], &words[2]);
        count = 3;
    } else {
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
    if (e == nullptr || layout == tova_pix_nil || !IsEditorElement(e, layout)) return tova_false;
    *out_width = *out_height = -1;
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (store == nullptr) return tova_true;
    const TElementStyleRef computed = TPageEditor_Read(e, layout, &TEditorElement::fComputedStyle);
    TStyleReader reader;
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
    const bool analysis = pane && (pane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] == 2 ||
                                   (pane->fOptionWords[0] & TOVA_PANE_FIT_TO_WIDTH));
    const THTMLLayoutOps* ops = Ops(self);
    const uint32_t flags = THTMLPageMaker_CellContentFlags(Outline(self), element, analysis ? tova_true : tova_false,
                                                           ops ? nullptr : CellImageSize, self);
    if (ops) {
        if (ops->fSetCellContent)
            ops->fSetCellContent(ops->fUser, layout, flags);
        return;
    }
    TPageEditor* e = Editor(self);
    if (e == nullptr || !IsEditorElement(e, layout) || TPageEditor_ElementBindType(e, layout) != TOVA_EDITOR_BIND_TCELL)
        return;
    const tova_pix box = TPageEditor_ElementBoxPix(e, layout);
    const tova_pix cell = box ? TTree_Parent(&e->fTree, TTree_Parent(&e->fTree, box)) : tova_pix_nil;
    if (cell == tova_pix_nil || TPageEditor_ItemTypeID(e, cell) != TOVA_EDITOR_TYPEID_TCELL)
        return;
    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD,
                            int32_t(uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD)) | flags));
}

bool CloseBox(THTMLPageMaker* self, tova_pix element)
{
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (layout == tova_pix_nil)
        return true;
    if (const THTMLLayoutOps* ops = Ops(self))
        return ops->fCloseElement == nullptr || ops->fCloseElement(ops->fUser, layout);
    TPageEditor* e = Editor(self);
    TPageEditorInsertRef place;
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

tova_pix EnclosingList(THTMLPageMaker* self, tova_pix item)
{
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

int32_t THTMLPageMaker_StartListCounter(THTMLPageMaker* self, tova_pix list)
{
    int32_t first = 1;
    if (Token(self, list) == TOVA_HTML_TAG_OL)
        (void)UnsignedAttr(self, list, "start", &first);
    THTMLPageMaker_SetElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber), uintptr_t(uint32_t(first)));
    return first;
}

int32_t THTMLPageMaker_NextListOrdinal(THTMLPageMaker* self, tova_pix list, tova_pix item)
{
    int32_t number = 0;
    if (!UnsignedAttr(self, item, "value", &number))
        number = int32_t(uint32_t(THTMLPageMaker_ElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber))));
    if (number < 1)
        number = 0;
    const int32_t next = number < INT32_MAX ? number + 1 : 0;
    THTMLPageMaker_SetElementWord(self, list, TOVA_HTML_WORD(uListElement.fNextNumber),
                                  uintptr_t(uint32_t(next > 0 ? next : 0)));
    return number;
}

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
    if (list == tova_pix_nil || (ops && ops->fAppendListItem == nullptr) || (ops == nullptr && editor == nullptr))
        return AppendBox(self, element, parent_layout, style);
    // The list counts the item even when making its box fails: the page is failed then anyway.
    const int32_t number = THTMLPageMaker_NextListOrdinal(self, list, element);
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
    TPageEditor* e = Editor(self);
    const tova_pix box = BoxOf(self, body);
    if (e == nullptr || box == tova_pix_nil || TPageEditor_ItemTypeID(e, box) != TOVA_EDITOR_TYPEID_BLOCK)
        return;
    constexpr uint32_t kMarks = TOVA_BODYBOX_BACKGROUND_FROM_BODY | TOVA_BODYBOX_OVERFLOW_FROM_BODY;
    TPageEditor_EditAs<TEditorBlock>(e, box, [&](TEditorBlock* b) { b->fBlockFlag = (b->fBlockFlag & ~kMarks) | flags; });
}


tova_bool THTMLPageMaker_AppendBody(THTMLPageMaker* self, tova_pix body, tova_pix parent_layout, TElementStyleRef body_style)
{
    const THTMLLayoutOps* ops = Ops(self);
    TPageEditor* editor = ops ? nullptr : Editor(self);
    const tova_pix html = TTree_Parent(Tree(self), body);
    BuiltStyle html_style(self);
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
    if (canvas)
        TElementStyleRef_Release(&canvas, self->fStore);
    if (!ok)
        return false;
    if (layout != tova_pix_nil) {
        if (editor)
            TPageEditor_EditAs<TEditorElement>(editor, layout, [&](TEditorElement* el) { el->fDocNode = body; });
        TPageMaker_RecordElementInfo(self, body, layout);
        THTMLPageMaker_SetBodyBoxFlags(self, body, flags);
    }
    Clear(self, TOVA_HTMLSTATE_NO_TEXT);
    return true;
}

namespace htmlitems {

bool IsUnder(THTMLPageMaker* self, tova_pix item, int32_t token)
{
    return Token(self, TTree_Parent(Tree(self), item)) == token;
}

constexpr int32_t kPseudoHover = 3;
constexpr int32_t kPseudoActive = 4;
constexpr int32_t kPseudoFocus = 5;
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
    int32_t key = THTMLPageMaker_StyleAccessKey(self, style);
    if (key < 0)
        key = THTMLPageMaker_AttributeAccessKey(self, element);
    TPageDepot* depot = Depot(self);
    if (key < 0 || depot == nullptr)
        return;
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    record.fReserved = key;
    TPageDepot_WriteEventTarget(depot, target, record);
}

constexpr uint32_t kLinkState = 0x02;
constexpr uint32_t kVisitedState = 0x04;
constexpr uint32_t kHoverState = 0x08;
constexpr uint32_t kActiveState = 0x10;
constexpr uint32_t kFocusState = 0x20;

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

TURLString BaseURL(const TNetDoc* doc)
{
    return doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent) : tova_handle_nil);
}

// The link URL of an anchor's href; nil without one or when it does not resolve.
bool LinkURL(THTMLPageMaker* self, tova_pix element, TURLString* out_url)
{
    *out_url = tova_handle_nil;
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
    if (*out_url && cls->fLinkFilter && !cls->fLinkFilter(self, element, *out_url)) {
        TFixedString_AddRefCount(*out_url, -1);
        *out_url = tova_handle_nil;
    }
    return true;
}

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
    const bool visited = url && cls->fLinkVisited && cls->fLinkVisited(self, url);
    uint32_t state = url ? (visited ? kVisitedState : kLinkState) : 0;
    TPageDepot* depot = Depot(self);
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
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
    struct Release {
        TURLString* fURL;
        ~Release()
        {
            if (*fURL)
                TFixedString_AddRefCount(*fURL, -1);
        }
    } release{&url};
    uint32_t state = AnchorState(self, element, url);
    const bool visited = (state & kVisitedState) != 0;
    // The link's style with its state, so that :link, :visited and the
    // dynamic states match; the focused style decides a marquee link.
    BuiltStyle style(self), focused(self);
    State(self)->fLinkState = kFocusState;
    if (!focused.Build(element, parent_layout))
        return false;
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
    return BindAnchor(self, element, url, visited, &style.fRef);
}

namespace htmlitems {

// The anchor's link as its target's listener and flags; without a style the access key stays.
bool BindAnchor(THTMLPageMaker* self, tova_pix element, TURLString url, bool visited, const TElementStyleRef* style)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    const tova_pix target = TargetOf(self, element);
    if (target == tova_pix_nil || depot == nullptr)
        return true;
    if (url) {
        const AttrText name(self, element, "target");
        TFixedString target_name = tova_handle_nil;
        if (name.NonEmpty()) {
            target_name = FixedString_NewSS(name.fText, name.fLength);
            if (!target_name)
                return false;
        } else if (const TNetDoc* doc = THTMLPageMaker_NetDoc(self); doc && doc->fBaseTarget) {
            target_name = FixedString_NewFS(doc->fBaseTarget);
        }
        const tova_pix link = TPageDepot_SetAnchor(depot, target, url, target_name);
        if (target_name)
            TFixedString_AddRefCount(target_name, -1);
        if (link == tova_pix_nil)
            return false;
    }
    if (style)
        SetAccessKey(self, element, *style, target);
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    // A link bound again (its href changed, its page laid out again) is counted once.
    const bool counted = record.fTabIndex > 0;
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
    TPageEditor_EditAs<TEditorElement>(editor, THTMLPageMaker_LayoutItemOf(self, element), [&](TEditorElement* el) {
        constexpr uint32_t kLinkMarks = TOVA_EDITOR_ELEM_FLAG_UNVISITED | TOVA_EDITOR_ELEM_FLAG_VISITED;
        el->fElementFlag = uint16_t((el->fElementFlag & ~kLinkMarks) | marks);
    });
    // Hover and active restyles need the pointer's events over the link.
    const THTMLStyleOps* ops = self->fStyles;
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
    SetAccessKey(self, element, style, target);
    if (TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL) != tova_pix_nil)
        return true;
    const AttrText target_id(self, element, "for");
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
    if (box != tova_pix_nil && TPageEditor_ItemTypeID(e, box) == TOVA_EDITOR_TYPEID_BLOCK)
        TPageEditor_EditAs<TEditorBlock>(e, box, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_TEXTBLOCK; });
    return true;
}

namespace htmlitems {

// An access key text: one byte, white space around it aside, of the single-byte range.
// The image use of an img (its page image in the depot), made by the scan.
tova_pix ImageUse(THTMLPageMaker* self, tova_pix element, int32_t word)
{
    return tova_pix(THTMLPageMaker_ElementWord(self, element, word));
}

// An image whose size the page does not give holds layout until its header
// is read (or it has failed or has nothing to load), so that its line is
// wrapped once, at its size.
bool ImageSettled(THTMLPageMaker* self, tova_pix element, int32_t word)
{
    TPageDepot* depot = Depot(self);
    const tova_pix use = ImageUse(self, element, word);
    if (depot == nullptr || use == tova_pix_nil || depot->fImageSettings.fImagesOff)
        return true;
    const AttrText width(self, element, "width");
    const AttrText height(self, element, "height");
    if (width.NonEmpty() && height.NonEmpty())
        return true;
    return TPageDepot_ImageDone(depot, TTree_Parent(&depot->fTree, use)) != 0;
}

// The next item after `item` in document order inside `top`'s subtree; nil past its end.
tova_pix NextInside(TTree* tree, tova_pix item, tova_pix top)
{
    if (const tova_pix child = TTree_FirstChild(tree, item))
        return child;
    for (tova_pix at = item; at != tova_pix_nil && at != top; at = TTree_Parent(tree, at))
        if (const tova_pix next = TTree_Next(tree, at))
            return next;
    return tova_pix_nil;
}

// A server-side map: the image inside a link sends the click point to the
// link's URL, through an ISMAP listener that refers to the anchor's.
}  // namespace htmlitems

tova_bool THTMLPageMaker_BindIsmapLink(THTMLPageMaker* self, tova_pix element)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr || !AttrText(self, element, "ismap").fPresent)
        return true;
    tova_pix anchor = TTree_Parent(Tree(self), element);
    while (anchor != tova_pix_nil && Token(self, anchor) != TOVA_HTML_TAG_A)
        anchor = TTree_Parent(Tree(self), anchor);
    const tova_pix image_target = TargetOf(self, element);
    const tova_pix anchor_target = anchor != tova_pix_nil ? TargetOf(self, anchor) : tova_pix_nil;
    if (image_target == tova_pix_nil || anchor_target == tova_pix_nil)
        return true;
    const tova_pix link =
        TPageDepot_FindListener(depot, anchor_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    if (link == tova_pix_nil ||
        TPageDepot_FindListener(depot, image_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP) != tova_pix_nil)
        return true;
    const tova_pix ismap = TPageDepot_NewIsmapListener(depot, link);
    if (ismap == tova_pix_nil)
        return false;
    TPageDepot_AddListener(depot, image_target, ismap);
    return true;
}

namespace htmlitems {

// The areas of a map: from its a elements when one of them has a shape or
// coordinates, else from its area elements.
bool IsMapLinkWithShape(THTMLPageMaker* self, tova_pix item)
{
    return Token(self, item) == TOVA_HTML_TAG_A &&
           (AttrText(self, item, "shape").fPresent || AttrText(self, item, "coords").fPresent);
}

bool AddMapAreas(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, tova_pix map)
{
    TTree* tree = Tree(self);
    bool from_links = false;
    for (tova_pix at = TTree_FirstChild(tree, element); at && !from_links;
         at = NextInside(tree, at, element))
        from_links = IsMapLinkWithShape(self, at);
    const int32_t wanted = from_links ? TOVA_HTML_TAG_A : TOVA_HTML_TAG_AREA;
    for (tova_pix at = TTree_FirstChild(tree, element); at; at = NextInside(tree, at, element)) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT || Token(self, at) != wanted)
            continue;
        const AttrText shape(self, at, "shape");
        const AttrText coords(self, at, "coords");
        const bool has_link = AttrText(self, at, "href").fPresent;
        const bool no_link = AttrText(self, at, "nohref").fPresent;
        if (TPageDepot_NewMapArea(depot, map, uintptr_t(THTMLPageMaker_LayoutItemOf(self, at)), shape.fText,
                                  shape.fLength, coords.fText, coords.fLength, has_link, no_link) == tova_pix_nil)
            return false;
    }
    return true;
}

}  // namespace htmlitems

tova_bool THTMLPageMaker_CloseMap(THTMLPageMaker* self, tova_pix element)
{
    if (!CloseBox(self, element))
        return false;
    TPageDepot* depot = Depot(self);
    return depot == nullptr || BindMap(self, depot, element);
}

bool htmlitems::BindMap(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    const AttrText name(self, element, "name");
    const AttrText id(self, element, "id");
    const AttrText& named = name.NonEmpty() ? name : id;
    if (!named.NonEmpty())
        return true;
    const tova_pix map =
        TPageDepot_SetMap(depot, named.fText, named.fLength, uintptr_t(THTMLPageMaker_LayoutItemOf(self, element)));
    if (map == tova_pix_nil)
        return false;
    TPageDepot_ClearMapAreas(depot, map);
    return AddMapAreas(self, depot, element, map);
}

namespace htmlitems {

// The element's alternative text given to its page image, its character
// references decoded (one that does not decode is kept as it stands).
// False without memory.
bool SetAltText(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, tova_pix use)
{
    const AttrText alt(self, element, "alt");
    if (!alt.fFound)
        return true;
    // The value is as the page sent it; the picture's text is drawn in the internal set.
    const TString decoded = alt.fLength > 0 ? WWWUtil_DecodeToString(alt.fText, alt.fLength, nullptr,
                                                                     TPageDepot_DocumentCharset(depot, 1),
                                                                     TPageDepot_DocumentCharset(depot, 0), 5)
                                            : TString{};
    if (decoded) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(decoded));
        TPageDepot_SetImageAltText(depot, use, text, TString_Length(decoded));
        tova_std_vhandle_unlock(decoded);
        tova_std_vhandle_free(decoded);
    } else {
        TPageDepot_SetImageAltText(depot, use, alt.fText, alt.fLength);
    }
    return alt.fLength <= 0 || TPageDepot_ReadPageImage(depot, use).fAltText;
}

// An image is laid out only from the use its scan made; its layout item
// becomes the page image's element, so that the depot finds where it is drawn.
}  // namespace htmlitems

tova_bool THTMLPageMaker_AppendImage(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style,
                 tova_pix use)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr || use == tova_pix_nil)
        return true;
    if (!SetAltText(self, depot, element, use))
        return false;
    if (!Place(self, element, parent_layout, style, Box::kImage, nullptr, nullptr, use))
        return false;
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (layout != tova_pix_nil)
        (void)TPageDepot_AddPageImage(depot, TTree_Parent(&depot->fTree, use), uintptr_t(layout), uintptr_t(element),
                                      tova_false);
    if (BoxOf(self, element) == tova_pix_nil)
        return true;
    // Every shown picture is a target the pointer of the image-select mode
    // can pick (not one of the keys); without memory it is only never picked.
    (void)TargetOf(self, element);
    return THTMLPageMaker_BindImageMap(self, element, layout) && THTMLPageMaker_BindIsmapLink(self, element);
}

namespace htmlitems {

int32_t ParseAccessKey(const char* text, int32_t length)
{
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
    if (e == nullptr || ops == nullptr || ops->fApplyByLevel == nullptr || self->fStore == nullptr || match == 0 ||
        BoxOf(self, element) == tova_pix_nil || TakesNoGeneratedContent(Token(self, element)))
        return true;
    // Only the rules of the pseudo-element match its state bit.
    TElementStyleRef style = 0;
    const TElementStyleRef parent = StyleOf(self, layout);
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, self->fStore, &style, &parent, TOVA_STYLE_ORIGIN_CODE))
        return false;
    writer.fUser = 1u << pseudo;
    if (!ops->fApplyByLevel(ops->fUser, &writer, match, 0, 255)) {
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
        ok = TPageOutline_StoreString(Outline(self), text, size, TOVA_OUTLINE_STORE_KEEPSPACE, &offset, &length);
        tova_std_handle_unlock(content);
        tova_pix generated = tova_pix_nil, text_node = tova_pix_nil;
        ok = ok && TPageEditor_AppendGeneratedBox(Appending(e), layout, nullptr, &style, pseudo, &generated);
        if (ok && generated != tova_pix_nil)
            ok = TPageEditor_AppendTextNodeBox(Appending(e), generated, nullptr, offset, length, &text_node) &&
                 TPageEditor_CloseElementBox(e, nullptr, generated);
        if (ok)
            TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) {
                el->fElementFlag |= pseudo == kPseudoBefore ? TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE
                                                            : TOVA_EDITOR_ELEM_FLAG_HAS_AFTER;
            });
    }
    TElementStyleRef_Release(&style, self->fStore);
    return ok;
}


tova_bool THTMLPageMaker_UpdateHref(THTMLPageMaker* self, tova_pix element)
{
    TURLString url = tova_handle_nil;
    if (!LinkURL(self, element, &url))
        return tova_false;
    const uint32_t state = AnchorState(self, element, url);
    const bool bound = BindAnchor(self, element, url, (state & kVisitedState) != 0, nullptr);
    if (url)
        TFixedString_AddRefCount(url, -1);
    return bound ? tova_true : tova_false;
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
    if (length > 0 && name[0] == '#') {
        ++name;
        --length;
    }
    if (length <= 0)
        return tova_true;
    const tova_pix target = TPageEditor_ElementEventTarget(e, layout, element);
    return target == tova_pix_nil || TPageDepot_SetUsemap(depot, target, name, length) != tova_pix_nil;
}

int32_t THTMLPageMaker_ParseAccessKey(THTMLPageMaker*, const char* text, int32_t length)
{
    return text ? ParseAccessKey(text, length) : 0;
}

int32_t THTMLPageMaker_AttributeAccessKey(THTMLPageMaker* self, tova_pix element)
{
    const AttrText key(self, element, "accesskey");
    return key.NonEmpty() ? ParseAccessKey(key.fText, key.fLength) : -1;
}

int32_t THTMLPageMaker_StyleAccessKey(THTMLPageMaker* self, TElementStyleRef style)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (cls == nullptr || !(cls->fMakerFlag & TOVA_HTMLPMAKER_WAP_ACCESSKEY) || style == 0 || self->fStore == nullptr)
        return -1;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    TFixedString text = tova_handle_nil;
    int32_t key = -1;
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
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(Tree(self), at))
        if (Token(self, at) == TOVA_HTML_TAG_HEAD)
            return tova_true;
    return tova_false;
}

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

// A plug-in that takes keys (a tabbable one that is not hidden) is a focus
// target, where the depot class lets plug-ins take the focus; in no-focus
// mode it is a target the focus passes over.
void FocusablePlugin(THTMLPageMaker* self, tova_pix element, const TPluginParams& params)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr || depot->fClass == nullptr || !(depot->fClass->fFlag & TOVA_DEPOTCLASS_FOCUSABLE_PLUGINS) ||
        params.fHidden || !AttrText(self, element, "tabbable").fPresent)
        return;
    const tova_pix target = TargetOf(self, element);
    if (target == tova_pix_nil)
        return;
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    record.fFlag |= TOVA_EVENTTARGET_EMBED | TOVA_EVENTTARGET_SILENT | TOVA_EVENTTARGET_HASBOX |
                    TOVA_EVENTTARGET_FOCUSABLE | ((depot->fFlag & TOVA_DEPOT_NO_FOCUS) ? TOVA_EVENTTARGET_NOTFOCUSABLE : 0u);
    TPageDepot_WriteEventTarget(depot, target, record);
    TPageDepot_AddAcceptEvents(depot, target, 0x600u, 0);
}

// An embedded object's item: its depot record learns the item, the item its
// record. An embed element's item comes with its parameters; an object's and
// an applet's get theirs at their end, once their param elements are read.
bool AppendEmbed(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style,
                 tova_pix embed, const THTMLParamsRecipe* recipe)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    TPageDepot* depot = Depot(self);
    if (e == nullptr || depot == nullptr || embed == tova_pix_nil)
        return AppendBox(self, element, parent_layout, style);
    depot->fFlag |= TOVA_DEPOT_HAS_PLUGINS;
    if (PaneOptions(self, 2) & kPluginsOff)
        return AppendBox(self, element, parent_layout, style);
    TPluginParams params;
    THTMLPageMaker_ClearParams(&params);
    if (recipe && !THTMLPageMaker_BuildParams(self, element, recipe, &params))
        return false;
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    tova_pix item = tova_pix_nil;
    const tova_bool made = TPageEditor_AppendEmbed(e, EditorParent(Appending(e), parent_layout), nullptr, embed,
                                                   &style, recipe ? &params : nullptr, &layout, &item);
    if (!made) {
        THTMLPageMaker_FreeParams(&params);
        return false;
    }
    if (layout)
        TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
    TPageMaker_RecordElementInfo(self, element, layout);
    if (item)
        TPageDepot_SetEmbedLayoutItem(depot, embed, item);
    // An object's or applet's plug-in becomes focusable at its end, with its parameters.
    if (recipe)
        FocusablePlugin(self, element, params);
    THTMLPageMaker_FreeParams(&params);
    return true;
}

// At the end of an object shown by a plug-in or an applet: the parameters,
// param elements included, go to its plug-in.
bool CloseEmbed(THTMLPageMaker* self, tova_pix element, tova_pix embed, const THTMLParamsRecipe* recipe)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    TPageDepot* depot = Depot(self);
    if (e == nullptr || depot == nullptr || embed == tova_pix_nil)
        return true;
    const tova_pix item = TPageDepot_EmbedLayoutItem(depot, embed);
    if (item == tova_pix_nil)
        return true;
    TPluginParams params;
    if (!THTMLPageMaker_BuildParams(self, element, recipe, &params))
        return false;
    TPageEditor_SetEmbedParams(e, item, embed, &params);
    if (Token(self, element) == TOVA_HTML_TAG_OBJECT)
        FocusablePlugin(self, element, params);
    THTMLPageMaker_FreeParams(&params);
    return true;
}

constexpr THTMLParamsRecipe kEmbedParams = {"src", nullptr, false, false, false};
constexpr THTMLParamsRecipe kObjectParams = {"src", nullptr, true, true, true};
constexpr THTMLParamsRecipe kAppletParams = {"src", "application/x-java", false, true, false};

// The layout element made for a document element stands for it.
void LinkLayout(TPageEditor* e, tova_pix element, tova_pix layout)
{
    if (layout)
        TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
}

// An inline frame's start tag (an iframe, a frame object, or a frame shown
// in its frameset's cell in frames-inline mode): the frame in its box, or
// in its cell, and the element's target.
bool THTMLPageMaker_BeginInlineFrame(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style, tova_pix frame)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    if (e == nullptr || frame == tova_pix_nil)
        return AppendBox(self, element, parent_layout, style);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    const bool ok = Token(self, element) == TOVA_HTML_TAG_FRAME
                        ? TPageEditor_AppendFlattenedFrame(Appending(e), EditorParent(e, parent_layout), &style, frame,
                                                           &layout)
                        : TPageEditor_AppendInlineFrame(Appending(e), EditorParent(e, parent_layout), &style, frame,
                                                        &layout);
    if (!ok)
        return false;
    LinkLayout(e, element, layout);
    TPageEditor_BindFrameTarget(e, element, layout, frame);
    TPageMaker_RecordElementInfo(self, element, layout);
    return true;
}

// The record a frameset or frame keeps; nil without a depot that keeps records.
tova_pix FrameSetPartRecord(THTMLPageMaker* self, tova_pix element)
{
    const TPageDepot* depot = Depot(self);
    return depot && depot->fClass
               ? tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uFrameElement.fPageFrame)))
               : tova_pix_nil;
}

// In frames-inline mode a frameset is a table: the outermost one is the
// page's body, a nested one a table in its parent's cell; either gets its
// columns, rows and cells.
bool BeginFrameSetTable(THTMLPageMaker* self, TPageEditor* e, tova_pix element, tova_pix parent_layout,
                        TElementStyleRef style, tova_pix record)
{
    const bool outermost = IsUnder(self, element, TOVA_HTML_TAG_HTML);
    if (outermost) {
        if (!THTMLPageMaker_AppendBody(self, element, parent_layout, style))
            return false;
    } else {
        tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
        if (!TPageEditor_AppendFlattenedFrameSet(Appending(e), EditorParent(e, parent_layout), &style, record, &layout))
            return false;
        if (layout)
            TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
        TPageMaker_RecordElementInfo(self, element, layout);
    }
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    return layout == tova_pix_nil ||
           TPageEditor_BuildFrameSetTable(Appending(e), layout, record, outermost ? tova_pix_nil : parent_layout);
}

// A frameset's start tag: the outermost gets the page's root frameset, a
// nested one a FRAMESET under its parent's, and the page's panes wait until
// the page is made. Without a record (a layout of the maker's own, no
// depot) the frameset is a plain box.
bool THTMLPageMaker_BeginFrameSet(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                  TElementStyleRef style)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const tova_pix record = FrameSetPartRecord(self, element);
    if (e == nullptr || record == tova_pix_nil)
        return AppendBox(self, element, parent_layout, style);
    if (TPageEditor_FramesInline(static_cast<const TBrowserPane*>(self->fBase.fPane)))
        return BeginFrameSetTable(self, e, element, parent_layout, style, record);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    bool ok;
    if (IsUnder(self, element, TOVA_HTML_TAG_HTML)) {
        BuiltStyle html_style(self);
        ok = html_style.Build(TTree_Parent(Tree(self), element), tova_pix_nil) &&
             TPageEditor_AppendRootFrameSet(Appending(e), record, &html_style.fRef, &style, &layout);
    } else {
        ok = TPageEditor_AppendFrameSet(Appending(e), EditorParent(e, parent_layout), &style, record, &layout);
    }
    if (!ok)
        return false;
    LinkLayout(e, element, layout);
    TPageMaker_RecordElementInfo(self, element, layout);
    // The panes are bound once the page is made.
    e->fEditorFlag |= TOVA_EDITOR_FRAMESCHANGED;
    return true;
}

bool THTMLPageMaker_BeginFrame(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const tova_pix record = FrameSetPartRecord(self, element);
    TOVA_ASSERT_MSG(e == nullptr || record != tova_pix_nil || !Depot(self) || !Depot(self)->fClass,
                    "in_box->uFrameElement.fPageFrame != tova_pix_nil");
    if (e == nullptr || record == tova_pix_nil)
        return AppendBox(self, element, parent_layout, style);
    if (TPageEditor_FramesInline(static_cast<const TBrowserPane*>(self->fBase.fPane)))
        return THTMLPageMaker_BeginInlineFrame(self, element, parent_layout, style, record);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (!TPageEditor_AppendFrame(Appending(e), EditorParent(e, parent_layout), &style, record, &layout))
        return false;
    LinkLayout(e, element, layout);
    TPageMaker_RecordElementInfo(self, element, layout);
    return true;
}

// A frameset's end closes its box; the end of the outermost one ends the
// page's body as a body's end does: nothing after it is laid out.
bool THTMLPageMaker_EndFrameSet(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (e && layout && IsEditorElement(e, layout) &&
        TPageEditor_FramesInline(static_cast<const TBrowserPane*>(self->fBase.fPane)))
        TPageEditor_CloseFrameSetTable(e, layout);
    if (!CloseBox(self, element))
        return false;
    if (IsUnder(self, element, TOVA_HTML_TAG_HTML)) {
        Clear(self, TOVA_HTMLSTATE_IN_BODY);
        Set(self, TOVA_HTMLSTATE_NO_TEXT);
    }
    return true;
}

// An object shown otherwise lays out none of its fallback content.
bool AppendObject(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    const int32_t kind = int32_t(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fShownAs)));
    const tova_pix second =
        tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fPageEmbed)));
    bool ok;
    switch (kind) {
    case TOVA_HTMLOBJECT_IMAGE: ok = THTMLPageMaker_AppendImage(self, element, parent_layout, style, second); break;
    case TOVA_HTMLOBJECT_FRAME: ok = THTMLPageMaker_BeginInlineFrame(self, element, parent_layout, style, second); break;
    case TOVA_HTMLOBJECT_EMBED: ok = AppendEmbed(self, element, parent_layout, style, second, nullptr); break;
    // The child document shows in the object's own box, whoever opened it draws there.
    case TOVA_HTMLOBJECT_DOCUMENT: ok = AppendBox(self, element, parent_layout, style); break;
    default: return AppendBox(self, element, parent_layout, style);
    }
    Set(self, TOVA_HTMLSTATE_SKIP_CONTENT);
    State(self)->fSkipRoot = element;
    return ok;
}

// An applet shows only in a plug-in; without one it is a box with its content.
bool AppendApplet(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    if (!THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uAppletElement.fHasPlugin)))
        return AppendBox(self, element, parent_layout, style);
    const bool ok = AppendEmbed(
        self, element, parent_layout, style,
        tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uAppletElement.fPageEmbed))), nullptr);
    Set(self, TOVA_HTMLSTATE_SKIP_CONTENT);
    State(self)->fSkipRoot = element;
    return ok;
}

// An option or option group inside the select whose content is not laid
// out as the page's: the select's control shows it.
bool IsOptionOfSkippedSelect(THTMLPageMaker* self, int32_t token)
{
    if (token != TOVA_HTML_TAG_OPTION && token != TOVA_HTML_TAG_OPTGROUP) return false;
    const tova_pix root = State(self)->fSkipRoot;
    return Has(self, TOVA_HTMLSTATE_SKIP_CONTENT) && root && Token(self, root) == TOVA_HTML_TAG_SELECT;
}

// The end of an object or applet whose content was skipped.
bool CloseSkipped(THTMLPageMaker* self, tova_pix element)
{
    Clear(self, TOVA_HTMLSTATE_SKIP_CONTENT);
    State(self)->fSkipRoot = tova_pix_nil;
    const int32_t token = Token(self, element);
    if (token == TOVA_HTML_TAG_SELECT)
        return THTMLPageMaker_CloseSelect(self, element) != 0;
    if (token == TOVA_HTML_TAG_TEXTAREA)
        return THTMLPageMaker_CloseTextarea(self, element) != 0;
    if (token == TOVA_HTML_TAG_APPLET)
        return CloseEmbed(
            self, element,
            tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uAppletElement.fPageEmbed))),
            &kAppletParams);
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
    if (TPageOutline_ItemTypeID(Outline(self), element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return;
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(Tree(self), element));
    data->uElement.fEditorElement = layout;
    TTree_UnlockItem(Tree(self), element);
}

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
    return THTMLPageMaker_AppendScript(self, element, parent_layout, style);
}

tova_bool THTMLPageMaker_AppendScript(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                      TElementStyleRef style)
{
    Set(self, TOVA_HTMLSTATE_NO_TEXT);
    return AppendBox(self, element, parent_layout, style) ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_CloseTitle(THTMLPageMaker* self, tova_pix element)
{
    Clear(self, TOVA_HTMLSTATE_NO_TEXT);
    return CloseBox(self, element) ? tova_true : tova_false;
}

int32_t THTMLPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item)
{
    const tova_pix parent = TTree_Parent(Tree(self), item);
    if (parent == tova_pix_nil)
        return TOVA_E_GENERIC;
    THTMLPageMaker_SetInsertion(self, item);
    return THTMLPageMaker_AppendElement(self, item) ? 0 : TOVA_E_NOMEM;
}

tova_bool THTMLPageMaker_AppendElement(THTMLPageMaker* self, tova_pix item)
{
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
    const tova_pix parent_layout = THTMLPageMaker_AncestorBox(self, item);
    BuiltStyle style(self);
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
    if (ok && Has(self, TOVA_HTMLSTATE_IN_BODY))
        ok = THTMLPageMaker_GenerateContent(self, item, kPseudoBefore);
    return ok;
}

int32_t THTMLPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item)
{
    THTMLPageMaker_SetInsertion(self, item);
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

tova_bool THTMLPageMaker_CloseElement(THTMLPageMaker* self, tova_pix item)
{
    const int32_t token = Token(self, item);
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_FRAMESET)
        return tova_true;
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY)) {
        if (token == TOVA_HTML_TAG_TITLE)
            return THTMLPageMaker_CloseTitle(self, item);
        return tova_true;
    }
    if (!THTMLPageMaker_GenerateContent(self, item, kPseudoAfter))
        return tova_false;
    switch (token) {
    case TOVA_HTML_TAG_BODY:
        if (!CloseBox(self, item))
            return tova_false;
        if (IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            // Nothing after the body is laid out.
            Clear(self, TOVA_HTMLSTATE_IN_BODY);
            Set(self, TOVA_HTMLSTATE_NO_TEXT);
        }
        return tova_true;
    case TOVA_HTML_TAG_A:
    case TOVA_HTML_TAG_AREA:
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
        if (!Has(self, TOVA_HTMLSTATE_KEEP_NO_TEXT))
            Clear(self, TOVA_HTMLSTATE_NO_TEXT);
        return CloseBox(self, item);
    case TOVA_HTML_TAG_TITLE:
        return THTMLPageMaker_CloseTitle(self, item);
    case TOVA_HTML_TAG_BR:
    case TOVA_HTML_TAG_COL:
    case TOVA_HTML_TAG_COLGROUP:
    case TOVA_HTML_TAG_EMBED:
    case TOVA_HTML_TAG_END_FORM:
    case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_HR:
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_IFRAME:
    case TOVA_HTML_TAG_IMG:
    case TOVA_HTML_TAG_INPUT:
    case TOVA_HTML_TAG_OPTION:
    case TOVA_HTML_TAG_OPTGROUP:
    case TOVA_HTML_TAG_WBR:
        return tova_true;
    case TOVA_HTML_TAG_TD:
    case TOVA_HTML_TAG_TH: {
        if (!CloseBox(self, item))
            return tova_false;
        SetCellContent(self, item);
        return tova_true;
    }
    default:
        return CloseBox(self, item);
    }
}

int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* self, tova_pix item)
{
    if (Has(self, TOVA_HTMLSTATE_NO_TEXT | TOVA_HTMLSTATE_SKIP_CONTENT))
        return 0;
    const THTMLLayoutOps* ops = Ops(self);
    TPageEditor* editor = ops ? nullptr : Editor(self);
    if (ops ? ops->fAppendText == nullptr : editor == nullptr)
        return 0;
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(Outline(self), item, &offset, &length))
        return 0;
    const uint32_t variant =
        TPageOutline_ItemVariant(Outline(self), item) & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY);
    THTMLPageMaker_SetInsertion(self, item);
    const tova_pix parent = THTMLPageMaker_AncestorBox(self, item);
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
    THTMLPageMaker_SetElementWord(self, item, 0, uintptr_t(text));
    return 0;
}

namespace {

// Requested as soon as the element is seen, ahead of layout, into the
// element's word `word`. Without a source, or with one that makes no URL,
// the image still gets a use, so that it is laid out (as a placeholder).
int32_t RequestPageImage(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, const char* attribute,
                         int32_t word, tova_bool image_button = tova_false)
{
    if (tova_pix(THTMLPageMaker_ElementWord(self, item, word)) != tova_pix_nil)
        return 0;
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    const AttrText src(self, item, attribute);
    const TURLString base = doc ? BaseURL(doc) : tova_handle_nil;
    tova_pix inclusion = tova_pix_nil;
    if (src.fFound)
        inclusion = TPageDepot_RequestImageText(depot, base, src.fText, src.fLength, TOVA_DEPOT_REQIMG_SHARE);
    if (inclusion == tova_pix_nil)
        inclusion = TPageDepot_RequestImageText(depot, base, nullptr, -1, TOVA_DEPOT_REQIMG_SHARE);
    if (inclusion == tova_pix_nil)
        return TOVA_E_NOMEM;
    const tova_pix use = TPageDepot_AddPageImage(depot, inclusion, 0, uintptr_t(item), image_button);
    if (use == tova_pix_nil)
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, word, use);
    return 0;
}

// An image input's picture, kept before its page input.
int32_t RequestInputImage(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    const AttrText type(self, item, "type");
    if (!type.fFound || WWWUtil_InputTypeID(type.fText, type.fLength) != TOVA_PAGEINPUT_IMAGE)
        return 0;
    return RequestPageImage(self, depot, item, "src", TOVA_HTML_WORD(uInputElement.fPageImage), tova_true);
}

int32_t HoldsContent(TPageDepot* depot, tova_pix pix, TPageInclusion* inclusion, void* user)
{
    (void)depot;
    (void)pix;
    return inclusion->fContent == static_cast<TContent*>(user) ? 1 : 0;
}

constexpr uint32_t kPaneNoImageObjects = 0x01;  // pane flag

int32_t RequestPluginStream(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, tova_pix embed,
                            int32_t type_id, const char* attribute);
int32_t MakeEmbed(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t word);
void ShowObjectAs(THTMLPageMaker* self, tova_pix item, int32_t kind);

int32_t HoldsStreamOf(TPageDepot* depot, tova_pix pix, TPageInclusion* inclusion, void* user)
{
    return inclusion->fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM ? HoldsContent(depot, pix, inclusion, user) : 0;
}

// The embed record of an object a plug-in shows, in the object's second
// word: nil with plug-ins off for the pane (answer 0) or without memory (-6).
int32_t PluginObjectEmbed(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, tova_pix* out_embed)
{
    *out_embed = tova_pix_nil;
    depot->fFlag |= TOVA_DEPOT_HAS_PLUGINS;
    if (PaneOptions(self, 2) & kPluginsOff)
        return 0;
    const int32_t made = MakeEmbed(self, depot, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    if (made == 0)
        *out_embed = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)));
    return made;
}

// A page that wraps a content a plug-in shows: the object's plug-in stream is
// fed from a clone of the pane's content, as a picture's is.
int32_t AttachPluginContent(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, const char* attribute)
{
    tova_pix embed = tova_pix_nil;
    const int32_t made = PluginObjectEmbed(self, depot, item, &embed);
    if (embed == tova_pix_nil)
        return made;
    TContent* content = self->fDocumentContent;
    if (TPageDepot_FindInclusion(depot, tova_pix_nil, HoldsStreamOf, content) != tova_pix_nil) {
        const int32_t opened =
            RequestPluginStream(self, depot, item, embed, TContent_ContentType(content), attribute);
        if (opened != 0)
            return opened;
    } else {
        TContent* clone = TContent_Clone(content);
        if (clone == nullptr)
            return TOVA_E_NOMEM;
        if (TNSPlugin_NewStreamInclusion(depot, TContent_URL(content).fId, clone, uint32_t(embed)) == tova_pix_nil) {
            TContent_Delete(clone);
            return TOVA_E_NOMEM;
        }
    }
    ShowObjectAs(self, item, TOVA_HTMLOBJECT_EMBED);
    return 0;
}

// The page wraps the pane's own content: its picture (or plug-in stream) is
// made from a clone of that content, so a content that cannot be fetched
// again (posted, written by a program) still shows.
int32_t AttachDocumentContent(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, const char* attribute,
                              int32_t word)
{
    depot->fFlag |= TOVA_DEPOT_MEDIA_DOCUMENT;
    const AttrText src(self, item, attribute);
    if (!src.fFound || tova_pix(THTMLPageMaker_ElementWord(self, item, word)) != tova_pix_nil)
        return 0;
    TContent* content = self->fDocumentContent;
    const TPageDepotDecoderEntry* decoder = ImageDecoderTable_Find(depot->fClass, TContent_ContentType(content));
    if (!decoder || !decoder->fDecoderClass)
        return AttachPluginContent(self, depot, item, attribute);
    depot->fFlag |= TOVA_DEPOT_HAS_IMAGES;
    if (TPageDepot_FindInclusion(depot, tova_pix_nil, HoldsContent, content) != tova_pix_nil)
        return RequestPageImage(self, depot, item, attribute, word);
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    TContent* clone = nullptr;
    if (!(pane && (pane->fPage.fFlags & kPaneNoImageObjects)) && (clone = TContent_Clone(content)) == nullptr)
        return TOVA_E_NOMEM;
    const tova_pix inclusion = TPageDepot_NewImageInclusion(depot, TContent_URL(content), clone, 0);
    if (inclusion == tova_pix_nil) {
        if (clone)
            TContent_Delete(clone);
        return TOVA_E_NOMEM;
    }
    const tova_pix use = TPageDepot_AddPageImage(depot, inclusion, 0, uintptr_t(item), tova_false);
    if (use == tova_pix_nil) {
        TPageDepot_TidyInclusionPix(depot, inclusion);
        TTree_Remove(&depot->fTree, inclusion);
        return TOVA_E_NOMEM;
    }
    THTMLPageMaker_SetElementWord(self, item, word, use);
    return 0;
}

// A page that wraps the pane's content takes its picture from that content.
int32_t RequestImage(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, const char* attribute, int32_t word)
{
    if (self->fDocumentContent)
        return AttachDocumentContent(self, depot, item, attribute, word);
    return RequestPageImage(self, depot, item, attribute, word);
}



// The MIME type id of the element's type attribute, -1 none or unknown.
int32_t TypeID(THTMLPageMaker* self, tova_pix item, const char* name, int32_t length)
{
    const TMIMEInfo* info = MIMEInfoOf(self);
    if (info == nullptr)
        return -1;
    if (name)
        return MIMEInfo_IDFindByX(info, name, length, TOVA_MIMEFIND_NAME);
    const AttrText type(self, item, "type");
    return type.fLength > 0 ? MIMEInfo_IDFindByX(info, type.fText, type.fLength, TOVA_MIMEFIND_NAME) : -1;
}

// The depot record of an embed, an applet or an object shown by a plug-in.
int32_t MakeEmbed(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t word)
{
    if (THTMLPageMaker_ElementWord(self, item, word))
        return 0;
    const tova_pix embed = TPageDepot_NewEmbed(depot, tova_pix_nil);
    if (embed == tova_pix_nil)
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, word, embed);
    return 0;
}

// The stream of an embed, asked for once; no plug-in taking it is no failure.
int32_t RequestPluginStream(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, tova_pix embed,
                            int32_t type_id, const char* attribute)
{
    const AttrText src(self, item, attribute);
    if (!src.fFound || src.fLength == 0)
        return 0;
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    uint32_t inclusion = 0;
    const int32_t answer = TNSPlugin_OpenEmbedStream(depot, doc ? BaseURL(doc).fId : 0, src.fText, src.fLength,
                                                     type_id, uint32_t(embed), &inclusion);
    return answer == TOVA_E_INVAL ? 0 : answer;
}

int32_t ScanEmbed(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    if (PaneOptions(self, 2) & kPluginsOff)
        return 0;
    const int32_t made = MakeEmbed(self, depot, item, TOVA_HTML_WORD(uEmbedElement.fPageEmbed));
    if (made != 0)
        return made;
    return RequestPluginStream(
        self, depot, item, tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uEmbedElement.fPageEmbed))),
        TypeID(self, item, nullptr, 0), "src");
}

// A record joined the page's frame tree: the frame layout finishes again at
// the page's end.
void FramesChanged(THTMLPageMaker* self)
{
    if (TPageEditor* e = Ops(self) ? nullptr : Editor(self))
        e->fEditorFlag |= TOVA_EDITOR_FRAMESCHANGED;
}

// The record of the nearest enclosing frameset, nil outside any.
tova_pix THTMLPageMaker_ParentPageFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    TTree* tree = Tree(self);
    for (tova_pix at = TTree_Parent(tree, item); at != tova_pix_nil; at = TTree_Parent(tree, at))
        if (Token(self, at) == TOVA_HTML_TAG_FRAMESET)
            return TPageDepot_FindFrameOfElement(depot, at);
    return tova_pix_nil;
}

// The record before which the element's record goes under `parent` (the frame
// root when nil), nil for the end: sibling records keep the document order of
// their elements even when a script opens an element before ones already
// scanned. The cells a frame takes follow from that order.
tova_pix FrameInsertionSibling(THTMLPageMaker* self, TPageDepot* depot, tova_pix parent, tova_pix item)
{
    const tova_pix under = parent ? parent : depot->fFrameRoot;
    tova_pix sibling = tova_pix_nil;
    for (tova_pix at = under ? TTree_LastChild(&depot->fTree, under) : tova_pix_nil; at;
         at = TTree_Prev(&depot->fTree, at)) {
        const tova_pix element = TPageDepot_ReadFrame(depot, at).fFrameElement;
        if (element == item ||
            TTree_CompareOrder(Tree(self), element, TOVA_DOWN, item, TOVA_DOWN) != TOVA_TREE_ORDER_SECOND)
            break;
        sibling = at;
    }
    return sibling;
}

// A frame may show neither its own page nor one that holds it.
bool THTMLPageMaker_FrameURLAllowed(THTMLPageMaker* self, TURLString url)
{
    constexpr uint32_t kWholeURL = 63;
    for (const TBrowserPane* pane = static_cast<const TBrowserPane*>(self->fBase.fPane); pane;
         pane = pane->fPage.fParent) {
        const TContent* content = pane->fPageContent;
        if (content && TURLString_CompareUS(TContent_URL(content), url, kWholeURL) != 0)
            return false;
    }
    return true;
}

void ReleaseText(TFixedString text)
{
    if (text)
        TFixedString_AddRefCount(text, -1);
}

// What the frame's attributes say: its name and URL, its margins (-1 none)
// and scrolling (2 yes, 4 no, 0 auto), a frame's border colour.
int32_t THTMLPageMaker_ReadFrameAttributes(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, tova_pix frame, int32_t token)
{
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    auto text = [&](const char* name, const char** out, int32_t* length) {
        int32_t offset = 0;
        if (!TPageOutline_GetAttribute(Outline(self), item, name, int32_t(strlen(name)), -1, &offset, length) ||
            offset < 0)
            return false;
        *out = TPageOutline_LockContent(Outline(self)) + offset;
        tova_ss_trim(out, length);
        return true;
    };
    const char* at = nullptr;
    int32_t length = 0;
    TFixedString name = tova_handle_nil;
    if (text("name", &at, &length)) {
        name = length > 0 ? FixedString_NewSS(at, length) : tova_handle_nil;
        TPageOutline_UnlockContent(Outline(self));
        if (length > 0 && !name)
            return TOVA_E_NOMEM;
    }
    TURLString url = tova_handle_nil;
    if (text(token == TOVA_HTML_TAG_OBJECT ? "data" : "src", &at, &length)) {
        const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
        int32_t charset = -1;
        const int32_t made =
            length > 0 && doc ? WWWUtil_MakeURLFromText(&url, at, length, doc->fOutline.fCharSet, BaseURL(doc),
                                                        static_cast<const TBrowserPane*>(self->fBase.fPane), nullptr,
                                                        &charset)
                              : TOVA_E_INVAL;
        TPageOutline_UnlockContent(Outline(self));
        if (made == TOVA_E_NOMEM) {
            ReleaseText(name);
            return TOVA_E_NOMEM;
        }
        if (made != TOVA_E_OK || (url && !THTMLPageMaker_FrameURLAllowed(self, url))) {
            ReleaseText(url);
            url = tova_handle_nil;
        }
    }
    int32_t margin[2] = {-1, -1};
    const char* const kMargins[2] = {"marginwidth", "marginheight"};
    for (int32_t i = 0; i < 2; ++i)
        (void)UnsignedAttr(self, item, kMargins[i], &margin[i]);
    int32_t scrolling = 0;
    if (text("scrolling", &at, &length)) {
        scrolling = tova_ss_istreq_cs(at, length, "yes") ? 2 : tova_ss_istreq_cs(at, length, "no") ? 4 : 0;
        TPageOutline_UnlockContent(Outline(self));
    }
    if (token == TOVA_HTML_TAG_FRAME) {
        const AttrText color(self, item, "bordercolor");
        const uint32_t rgb = color.fFound ? WWWUtil_ParseColor(color.fText, color.fLength) : TOVA_NO_COLOR;
        if (rgb != TOVA_NO_COLOR)
            record.fBorderColor = rgb;
        if (const AttrText border(self, item, "frameborder"); border.fFound)
            record.fFrameFlag = WWWUtil_ParseBool(border.fText, border.fLength)
                                    ? record.fFrameFlag | TOVA_PAGEFRAME_FLAG_FRAMEBORDER
                                    : record.fFrameFlag & ~uint32_t(TOVA_PAGEFRAME_FLAG_FRAMEBORDER);
        record.fFrameFlag = AttrText(self, item, "noresize").fPresent
                                ? record.fFrameFlag | TOVA_PAGEFRAME_FLAG_NORESIZE
                                : record.fFrameFlag & ~uint32_t(TOVA_PAGEFRAME_FLAG_NORESIZE);
    }
    // Parsed again (a re-parse of the element): the old texts go.
    ReleaseText(record.fFrameName);
    ReleaseText(record.fFrameURL);
    record.fFrameName = name;
    record.fFrameURL = url;
    record.fFrameWords[0] = margin[0];
    record.fFrameWords[1] = margin[1];
    record.fFrameWord = scrolling;
    // With screen-fit lines a frame that does not scroll may grow to its
    // content's height but not shrink below its own.
    if (scrolling == 4 && (PaneOptions(self, 1) & TOVA_PANE_OPT1_SCREEN_FIT))
        record.fFrameFlag = (record.fFrameFlag | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT) &
                            ~uint32_t(TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT);
    TPageDepot_WriteFrame(depot, frame, record);
    return 0;
}

// How a frame is shown. A frame in a pane of its own has none of the bits
// of an inline frame; an inline frame (an iframe, a frame object, or a frame
// shown in its cell in frames-inline mode) takes its width bits from the
// pane's first inline-frame setting, or frame setting for a frame (1 it may
// grow, 2 sized by its content), and its height bits from the second (1 it
// may grow and shrink, 2 grow).
uint32_t FrameDisplayBits(THTMLPageMaker* self, uint32_t flags, bool inline_frame)
{
    const bool flattened = !inline_frame && TPageEditor_FramesInline(static_cast<const TBrowserPane*>(self->fBase.fPane));
    const int32_t settings = flattened ? TOVA_PANE_FRAME_SETTING_WORD : TOVA_PANE_IFRAME_SETTING_WORD;
    inline_frame = inline_frame || flattened;
    constexpr uint32_t kDisplayBits = TOVA_PAGEFRAME_FLAG_IFRAME | TOVA_PAGEFRAME_FLAG_FLATTENED |
                                      TOVA_PAGEFRAME_FLAG_CONTENT_SIZED | TOVA_PAGEFRAME_FLAG_GROW_WIDTH |
                                      TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT |
                                      TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT;
    flags &= ~kDisplayBits;
    if (!inline_frame)
        return flags;
    flags |= TOVA_PAGEFRAME_FLAG_IFRAME | (flattened ? uint32_t(TOVA_PAGEFRAME_FLAG_FLATTENED) : 0u);
    switch (PaneOptions(self, settings)) {
    case 1: flags |= TOVA_PAGEFRAME_FLAG_GROW_WIDTH; break;
    case 2: flags |= TOVA_PAGEFRAME_FLAG_CONTENT_SIZED; break;
    default: break;
    }
    switch (PaneOptions(self, settings + 1)) {
    case 1: flags |= TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT; break;
    case 2: flags |= TOVA_PAGEFRAME_FLAG_GROW_HEIGHT; break;
    default: break;
    }
    return flags;
}

// The record of a frame, an inline frame or an object shown in a frame, in
// the element's word `word`, chained under its frameset.
int32_t THTMLPageMaker_SetUpFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t word, bool inline_frame)
{
    tova_pix frame = tova_pix(THTMLPageMaker_ElementWord(self, item, word));
    const bool made = frame == tova_pix_nil;
    if (made) {
        frame = TPageDepot_NewFrameItem(depot, item);
        if (frame == tova_pix_nil)
            return TOVA_E_NOMEM;
    }
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    const tova_pix parent = THTMLPageMaker_ParentPageFrame(self, depot, item);
    if (parent) {
        const TPageFrame p = TPageDepot_ReadFrame(depot, parent);
        record.fBorderColor = p.fBorderColor;
        record.fFrameFlag = (record.fFrameFlag & ~uint32_t(TOVA_PAGEFRAME_FLAG_FRAMEBORDER)) |
                            (p.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMEBORDER);
    }
    record.fFrameFlag &= ~uint32_t(TOVA_PAGEFRAME_FLAG_COMPLETE);
    record.fFrameFlag = FrameDisplayBits(self, record.fFrameFlag, inline_frame);
    TPageDepot_WriteFrame(depot, frame, record);
    if (made) {
        TPageDepot_ChainFrameItem(depot, parent, FrameInsertionSibling(self, depot, parent, item), frame);
        THTMLPageMaker_SetElementWord(self, item, word, frame);
        FramesChanged(self);
    }
    return THTMLPageMaker_ReadFrameAttributes(self, depot, item, frame, Token(self, item));
}

int32_t ScanInlineFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t word)
{
    return THTMLPageMaker_SetUpFrame(self, depot, item, word, true);
}

// The rows or columns text of a frameset, "*" when the attribute is absent
// or empty; none without memory.
TFixedString FrameSetLengths(THTMLPageMaker* self, tova_pix item, const char* name)
{
    const AttrText text(self, item, name);
    const char* at = text.fText;
    int32_t length = text.fLength;
    if (text.fFound)
        tova_ss_trim(&at, &length);
    return length > 0 ? FixedString_NewSS(at, length) : FixedString_NewSS("*", 1);
}

// A frameset's record under the frameset that holds it. A nested frameset
// takes its parent's border (width, colour, frame border) and ignores its
// own border attribute; the outermost one is shown in the page's own pane.
int32_t THTMLPageMaker_SetUpFrameSet(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    tova_pix frameset = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uFrameElement.fPageFrame)));
    const bool made = frameset == tova_pix_nil;
    if (made) {
        frameset = TPageDepot_NewFrameSetItem(depot, item);
        if (frameset == tova_pix_nil)
            return TOVA_E_NOMEM;
    }
    const tova_pix parent = THTMLPageMaker_ParentPageFrame(self, depot, item);
    int32_t border = -1;
    bool frameborder = true;
    uint32_t color = TOVA_PAGEFRAME_BORDER_COLOR;
    if (parent) {
        const TPageFrame p = TPageDepot_ReadFrame(depot, parent);
        color = p.fBorderColor;
        border = p.fFrameSet.fBorder;
        frameborder = (p.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMEBORDER) != 0;
    } else {
        (void)UnsignedAttr(self, item, "border", &border);
    }
    if (const AttrText text(self, item, "bordercolor"); text.fFound) {
        const uint32_t rgb = WWWUtil_ParseColor(text.fText, text.fLength);
        if (rgb != TOVA_NO_COLOR)
            color = rgb;
    }
    if (const AttrText text(self, item, "frameborder"); text.fFound)
        frameborder = WWWUtil_ParseBool(text.fText, text.fLength) != 0;
    if (border < 0)
        border = frameborder ? 6 : 2;
    TFrameSetSpec spec{};
    spec.fRowsStr = FrameSetLengths(self, item, "rows");
    spec.fColsStr = FrameSetLengths(self, item, "cols");
    if (spec.fRowsStr && spec.fColsStr) {
        const TURLStringText rows(spec.fRowsStr), cols(spec.fColsStr);
        spec.fRows = WWWUtil_ParseMultiLength(rows.Text(), rows.Length(), nullptr, nullptr);
        spec.fCols = WWWUtil_ParseMultiLength(cols.Text(), cols.Length(), nullptr, nullptr);
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        spec.fEntries = tova_std_handle_zeroalloc(int32_t(sizeof(TFrameSetSpecEntry)) * (spec.fRows + spec.fCols));
    }
    if (!spec.fRowsStr || !spec.fColsStr || !spec.fEntries) {
        TFrameSetSpec_Clear(&spec, tova_false);
        if (made)
            TTree_Remove(&depot->fTree, frameset);
        return TOVA_E_NOMEM;
    }
    spec.fBorder = border;
    // A magnified page shares its frames' pixel lengths magnified, as it
    // sizes its inline frames.
    if (const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
        pane && (pane->fPage.fMagFlags & 1) && pane->fPage.fMagFactor[0] > 0) {
        spec.fScaleNumerator = pane->fPage.fMagFactor[0];
        spec.fScaleDenominator = 256;
    }
    TPageFrame record = TPageDepot_ReadFrame(depot, frameset);
    record.fFrameFlag &= ~uint32_t(TOVA_PAGEFRAME_FLAG_COMPLETE);
    record.fFrameFlag = frameborder ? record.fFrameFlag | TOVA_PAGEFRAME_FLAG_FRAMEBORDER
                                    : record.fFrameFlag & ~uint32_t(TOVA_PAGEFRAME_FLAG_FRAMEBORDER);
    if (color != TOVA_NO_COLOR)
        record.fBorderColor = color;
    TFrameSetSpec_Move(&record.fFrameSet, &spec);
    TPageDepot_WriteFrame(depot, frameset, record);
    if (made) {
        TPageDepot_ChainFrameItem(depot, parent, FrameInsertionSibling(self, depot, parent, item), frameset);
        THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uFrameElement.fPageFrame), frameset);
        FramesChanged(self);
    }
    return 0;
}

constexpr uint32_t kNoImageObjects = 0x01;  // pane flag
constexpr uint32_t kStylesAsSent = 0x200;   // pane option: no wait for a sheet at its element's end
constexpr uint32_t kNoUntypedObjects = 0x1000;  // option word 0
constexpr uint32_t kInclusionPending = TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE;
constexpr int32_t kJavaType = 49;  // the built-in MIME id of application/x-java

TBrowser* BrowserOf(THTMLPageMaker* self)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    return pane ? TBrowserPane_Browser(pane) : nullptr;
}

uint32_t InclusionFlag(TPageDepot* depot, tova_pix inclusion)
{
    return inclusion ? TTree_ReadItem<TPageInclusion>(&depot->fTree, inclusion).fInclusionFlag : 0;
}

// Shows an object as the element whose behaviour it takes: the scan skips
// its content from here on, and so do the walks after it.
void ShowObjectAs(THTMLPageMaker* self, tova_pix item, int32_t kind)
{
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs), uintptr_t(kind));
    Set(self, TOVA_HTMLSTATE_SCAN_SKIP);
}

// An image object waits while its image's request is queued or shared. The
// kind is kept while it waits, so that the visit after the wait goes on with
// the same image.
int32_t ShowObjectAsImage(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs),
                                  uintptr_t(TOVA_HTMLOBJECT_IMAGE));
    const int32_t requested = RequestImage(self, depot, item, "data", TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    if (requested != 0)
        return requested;
    const tova_pix use = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)));
    const tova_pix inclusion = use ? TTree_Parent(&depot->fTree, use) : tova_pix_nil;
    if (InclusionFlag(depot, inclusion) & kInclusionPending)
        return TOVA_E_WOULDBLOCK;
    // An image the depot loads later (or not at all) still shows as an image,
    // as an img of it would: its content may come after the decision.
    ShowObjectAs(self, item, TOVA_HTMLOBJECT_IMAGE);
    return 0;
}

int32_t ShowObjectAsFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    if (PaneOptions(self, 2) & kInlineFramesOff)
        return 0;
    const int32_t answer = ScanInlineFrame(self, depot, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    if (answer == 0)
        ShowObjectAs(self, item, TOVA_HTMLOBJECT_FRAME);
    return answer;
}

int32_t ShowObjectByPlugin(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t type_id)
{
    tova_pix embed = tova_pix_nil;
    const int32_t made = PluginObjectEmbed(self, depot, item, &embed);
    if (embed == tova_pix_nil)
        return made;
    const int32_t answer = RequestPluginStream(self, depot, item, embed, type_id, "data");
    if (answer == 0)
        ShowObjectAs(self, item, TOVA_HTMLOBJECT_EMBED);
    return answer;
}

// What a known type makes of an object: an image the page decodes, an HTML
// document in a frame, else what a plug-in class shows. -1 when none applies.
int32_t ShowObjectOfType(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, int32_t type_id, uintptr_t plugin,
                         bool plugin_by_class_id)
{
    if (type_id >= 0 && !plugin_by_class_id) {
        const TPageDepotDecoderEntry* decoder = ImageDecoderTable_Find(depot->fClass, type_id);
        if (decoder && decoder->fDecoderClass) {
            depot->fFlag |= TOVA_DEPOT_HAS_IMAGES;
            const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
            if (pane && (pane->fPage.fFlags & kNoImageObjects))
                return 0;
            return ShowObjectAsImage(self, depot, item);
        }
        if (type_id == TypeID(self, item, "text/html", 9)) {
            return ShowObjectAsFrame(self, depot, item);
        }
    }
    if (plugin) {
        return ShowObjectByPlugin(self, depot, item, type_id);
    }
    return -1;
}

// An object without a type: its data is fetched first, and the decision
// waits for the type the content arrives with.
int32_t ScanUntypedObject(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, const AttrText& classid)
{
    if (PaneOptions(self, 0) & kNoUntypedObjects)
        return 0;
    tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)));
    if (inclusion == tova_pix_nil) {
        const AttrText data(self, item, "data");
        if (!data.NonEmpty())
            return 0;
        const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
        const int32_t requested = TPageDepot_RequestObjectData(depot, doc ? BaseURL(doc) : tova_handle_nil,
                                                               data.fText, data.fLength, &inclusion);
        if (requested == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (requested != TOVA_E_OK || inclusion == tova_pix_nil)
            return 0;
        THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed), inclusion);
    }
    TContent* content = TPageDepot_InclusionContent(depot, inclusion);
    const uint32_t pending = InclusionFlag(depot, inclusion) & kInclusionPending;
    if (content == nullptr) {
        if (pending)
            return TOVA_E_WOULDBLOCK;
        THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed), 0);
        return 0;
    }
    const int32_t type_id = TContent_ContentType(content);
    const bool known = type_id >= 0 || type_id == -1 || TContent_IsComplete(content) || TContent_IsError(content);
    if (pending || !known)
        return TOVA_E_WOULDBLOCK;
    // The data inclusion only told the type; what shows the object asks for its own.
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed), 0);
    if (type_id < 0)
        return 0;
    const AttrText data(self, item, "data");
    const uintptr_t plugin = TNSPlugin_FindClass(BrowserOf(self), type_id, classid.fText, classid.fLength,
                                                 data.fText, data.fLength);
    const int32_t answer = ShowObjectOfType(self, depot, item, type_id, plugin, false);
    return answer < 0 ? 0 : answer;
}

// An object's data opened as a child document: the pane sets the request up
// (the document's character set, the pane's document as referrer) and the
// browser's opener of the type takes it. 0 opened (the object shows it in
// place of its fallback content), -6 without memory, else not opened.
int32_t OpenChildDocument(THTMLPageMaker* self, tova_pix item, int32_t type_id)
{
    auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
    TBrowser* browser = BrowserOf(self);
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    const AttrText data(self, item, "data");
    if (pane == nullptr || browser == nullptr || browser->fMIMEHandlers == nullptr || doc == nullptr ||
        !data.NonEmpty())
        return TOVA_E_INVAL;
    constexpr uint32_t kChildDocument = 0x1000;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(browser), uint32_t(TBrowserPane_DocContentBy(pane)) | kChildDocument,
        TOVA_CONTENT_METHOD_GET, TURLString{TBrowserPane_DocURL(pane)}, BaseURL(doc), data.fText, data.fLength,
        TPageDepot_DocumentCharset(Depot(self), 1), nullptr);
    if (made != TOVA_E_OK)
        return made;
    TBrowserPane_SetupContentRequest(pane, &request);
    const int32_t opened = TDocOpenerTable_Dispatch(browser->fMIMEHandlers, browser, &request, type_id);
    TContentRequest_Tidy(&request);
    if (opened == TOVA_E_OK)
        ShowObjectAs(self, item, TOVA_HTMLOBJECT_DOCUMENT);
    return opened;
}

// How an object is shown: by its declared type or class id, else by the
// type its data arrives with. Nothing that shows it leaves its fallback content.
int32_t ScanObject(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    const int32_t kind = int32_t(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs)));
    if (kind != TOVA_HTMLOBJECT_FALLBACK) {
        // Visited again after a wait: the image is asked for, its load may not have started.
        return kind == TOVA_HTMLOBJECT_IMAGE ? ShowObjectAsImage(self, depot, item) : 0;
    }
    if (self->fDocumentContent)
        return AttachDocumentContent(self, depot, item, "data", TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    const AttrText classid(self, item, "classid");
    const AttrText type(self, item, "type");
    if (!type.NonEmpty())
        return ScanUntypedObject(self, depot, item, classid);
    const int32_t type_id = TypeID(self, item, nullptr, 0);
    uintptr_t plugin = 0;
    bool by_class_id = false;
    if (classid.NonEmpty()) {
        plugin = TNSPlugin_FindClass(BrowserOf(self), -1, classid.fText, classid.fLength, nullptr, 0);
        by_class_id = plugin != 0;
    }
    if (!plugin)
        plugin = TNSPlugin_FindClass(BrowserOf(self), type_id, nullptr, 0, nullptr, 0);
    const int32_t answer = ShowObjectOfType(self, depot, item, type_id, plugin, by_class_id);
    if (answer >= 0)
        return answer;
    // A type nothing here shows may open as a document of its own, where the
    // class allows it and the browser has an opener for the type.
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (!(cls->fMakerFlag & TOVA_HTMLPMAKER_OBJECT_DOCUMENTS))
        return 0;
    const int32_t opened = OpenChildDocument(self, item, type_id);
    return opened == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
}

// A background sound is fetched as the page's data; the host plays it.
int32_t ScanBGSound(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (!(cls->fMakerFlag & TOVA_HTMLPMAKER_BGSOUND) ||
        THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uSoundElement.fInclusion)))
        return 0;
    const AttrText src(self, item, "src");
    if (!src.NonEmpty())
        return 0;
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    tova_pix inclusion = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestObjectData(depot, doc ? BaseURL(doc) : tova_handle_nil, src.fText,
                                                           src.fLength, &inclusion);
    if (requested == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uSoundElement.fInclusion), inclusion);
    return 0;
}

// An applet runs only in a plug-in class of its own type.
int32_t ScanApplet(THTMLPageMaker* self, TPageDepot* depot, tova_pix item)
{
    const int32_t made = MakeEmbed(self, depot, item, TOVA_HTML_WORD(uAppletElement.fPageEmbed));
    if (made != 0)
        return made;
    if (!TNSPlugin_FindClass(BrowserOf(self), kJavaType, nullptr, 0, nullptr, 0))
        return 0;
    depot->fFlag |= TOVA_DEPOT_HAS_PLUGINS;
    if (PaneOptions(self, 2) & kPluginsOff)
        return 0;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uAppletElement.fHasPlugin), 1);
    Set(self, TOVA_HTMLSTATE_SCAN_SKIP);
    return 0;
}

}  // namespace

int32_t THTMLPageMaker_ScanElementStart(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = Depot(self);
    // A depot without its class has no image machinery to ask.
    if (depot == nullptr || depot->fClass == nullptr)
        return 0;
    const int32_t token = Token(self, item);
    if (Has(self, TOVA_HTMLSTATE_SCAN_SKIP))
        return 0;
    switch (token) {
    case TOVA_HTML_TAG_APPLET: return ScanApplet(self, depot, item);
    case TOVA_HTML_TAG_BGSOUND: return ScanBGSound(self, depot, item);
    case TOVA_HTML_TAG_IMG:
        return RequestImage(self, depot, item, "src", TOVA_HTML_WORD(uImageElement.fImageUse));
    case TOVA_HTML_TAG_INPUT: return RequestInputImage(self, depot, item);
    case TOVA_HTML_TAG_EMBED: return ScanEmbed(self, depot, item);
    case TOVA_HTML_TAG_IFRAME:
        return (PaneOptions(self, 2) & kInlineFramesOff)
                   ? 0
                   : ScanInlineFrame(self, depot, item, TOVA_HTML_WORD(uFrameElement.fPageFrame));
    case TOVA_HTML_TAG_FRAME:
        return THTMLPageMaker_SetUpFrame(self, depot, item, TOVA_HTML_WORD(uFrameElement.fPageFrame), false);
    case TOVA_HTML_TAG_FRAMESET: return THTMLPageMaker_SetUpFrameSet(self, depot, item);
    case TOVA_HTML_TAG_OBJECT: return ScanObject(self, depot, item);
    default: return 0;
    }
}

namespace {

// The frame record a frameset, frame, inline frame or frame object keeps, nil for any other element.
tova_pix FrameRecordOf(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr || depot->fClass == nullptr)
        return tova_pix_nil;
    switch (Token(self, item)) {
    case TOVA_HTML_TAG_FRAMESET:
    case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_IFRAME:
        return tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uFrameElement.fPageFrame)));
    case TOVA_HTML_TAG_OBJECT:
        return THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs)) == TOVA_HTMLOBJECT_FRAME
                   ? tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)))
                   : tova_pix_nil;
    default: return tova_pix_nil;
    }
}

// An object or applet shown otherwise than by its content: a kind, or a plug-in.
bool ShownOtherwise(THTMLPageMaker* self, tova_pix item, int32_t token)
{
    if (token == TOVA_HTML_TAG_OBJECT)
        return THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs)) !=
               TOVA_HTMLOBJECT_FALLBACK;
    return token == TOVA_HTML_TAG_APPLET &&
           THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uAppletElement.fHasPlugin)) != 0;
}

// The element's end has been scanned: its whole content is in.
void MarkFrameRecordClosed(THTMLPageMaker* self, tova_pix record)
{
    TPageDepot* depot = Depot(self);
    TPageFrame r = TPageDepot_ReadFrame(depot, record);
    r.fFrameFlag |= TOVA_PAGEFRAME_FLAG_COMPLETE;
    TPageDepot_WriteFrame(depot, record, r);
}

}  // namespace

void THTMLPageMaker_FrameSetClosed(THTMLPageMaker* self, tova_pix element, tova_pix record)
{
    (void)element;
    MarkFrameRecordClosed(self, record);
}

void THTMLPageMaker_FrameClosed(THTMLPageMaker* self, tova_pix element, tova_pix record)
{
    (void)element;
    MarkFrameRecordClosed(self, record);
}

int32_t THTMLPageMaker_FrameSetReady(THTMLPageMaker* self, tova_pix element, tova_pix record)
{
    (void)element;
    // A frameset is laid out whole: its cells are given in the order of all
    // its frames, so it waits until its end has been scanned.
    return record == tova_pix_nil || (TPageDepot_ReadFrame(Depot(self), record).fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE)
               ? 0
               : TOVA_E_WOULDBLOCK;
}

int32_t THTMLPageMaker_ChangeFrameSource(THTMLPageMaker* self, tova_pix element)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const int32_t token = Token(self, element);
    const tova_pix frame = token == TOVA_HTML_TAG_FRAMESET ? tova_pix_nil : FrameRecordOf(self, element);
    if (depot == nullptr || e == nullptr || frame == tova_pix_nil)
        return TOVA_E_OK;
    if (const int32_t read = THTMLPageMaker_ReadFrameAttributes(self, depot, element, frame, token); read != 0)
        return read;
    // A frame whose pane is not made yet loads the new source when it is.
    return TPageEditor_LoadFrameSource(e, frame) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t THTMLPageMaker_ScanElementEnd(THTMLPageMaker* self, tova_pix item)
{
    if (const tova_pix frame = FrameRecordOf(self, item); frame != tova_pix_nil) {
        if (Token(self, item) == TOVA_HTML_TAG_FRAMESET)
            THTMLPageMaker_FrameSetClosed(self, item, frame);
        else
            THTMLPageMaker_FrameClosed(self, item, frame);
    }
    // A nested object inside skipped content was never scanned: it has no
    // kind, so only the object that set the skip ends it.
    if (Has(self, TOVA_HTMLSTATE_SCAN_SKIP) && ShownOtherwise(self, item, Token(self, item)))
        Clear(self, TOVA_HTMLSTATE_SCAN_SKIP);
    return 0;
}

namespace {

// A list item whose own rules give its marker a picture asks for it now and
// waits until the picture's size is known, so that its marker is laid out
// once: 0 go on, -2 wait, -6 without memory.
int32_t ListStyleImageReady(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = self->fLayout ? nullptr : Depot(self);
    if (depot == nullptr || self->fStore == nullptr || (depot->fImageSettings.fImagesOff & 0x4))
        return 0;
    BuiltStyle style(self);
    if (!style.Build(item, tova_pix_nil))
        return TOVA_E_NOMEM;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style.fRef, self->fStore);
    const tova_handle url = TStyleReader_ListStyleImage(&reader);
    TStyleReader_Close(&reader);
    if (!url.fId)
        return 0;
    // The marker shares this inclusion when it is laid out; one the page may
    // not have is no reason to wait.
    tova_pix inclusion = tova_pix_nil;
    const int32_t asked = TPageDepot_RequestImage(depot, TURLString{url.fId}, TPageDepot_RequestCharset(depot),
                                                  TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_LISTSTYLE, &inclusion);
    if (asked == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (asked != TOVA_E_OK || inclusion == tova_pix_nil)
        return 0;
    return TPageDepot_ImageDone(depot, inclusion) ? 0 : TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t THTMLPageMaker_StyleElementStart(THTMLPageMaker* self, tova_pix item)
{
    const THTMLStyleOps* ops = self->fStyles;
    const int32_t token = Token(self, item);
    if (Has(self, TOVA_HTMLSTATE_STYLE_SKIP))
        return 0;
    if (token == TOVA_HTML_TAG_BODY) {
        // The body waits for the page's sub-resources, so that its first
        // layout has its sheets. A page whose sheets are to come later waits
        // for all of them and takes its sheets when they are all in; once that
        // wait is given up it is laid out without them, to be made again when
        // they come. Its link and text colours become rules before anything
        // of the body is matched.
        TPageDepot* depot = Depot(self);
        const bool pending = THTMLPageMaker_StylesPending(self);
        const int32_t ready = THTMLPageMaker_SubresourcesReady(self, pending ? tova_false : tova_true);
        if (ready == TOVA_E_WOULDBLOCK)
            return TOVA_E_WOULDBLOCK;
        if (pending && ready == 0 && depot && !(ops && ops->fStylesPending))
            depot->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLES_PENDING);
        if (!HTMLPageMaker_BodyLinkRules(self, item))
            return TOVA_E_NOMEM;
        if (depot)
            depot->fStyleFlag |= TOVA_DEPOT_STYLE_BODY_SEEN;
    }
    uint32_t match = 0;
    if (THTMLPageMaker_ElementStyleMatch(self, item, &match) == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, 0, match);
    switch (token) {
    case TOVA_HTML_TAG_HEAD:
        Set(self, TOVA_HTMLSTATE_IN_HEAD);
        return 0;
    case TOVA_HTML_TAG_IMG:
        return ImageSettled(self, item, TOVA_HTML_WORD(uImageElement.fImageUse)) ? 0 : TOVA_E_WOULDBLOCK;
    case TOVA_HTML_TAG_INPUT:
        // An image input is an image: its line waits for its size as well.
        if (const AttrText type(self, item, "type");
            type.fFound && WWWUtil_InputTypeID(type.fText, type.fLength) == TOVA_PAGEINPUT_IMAGE)
            return ImageSettled(self, item, TOVA_HTML_WORD(uInputElement.fPageImage)) ? 0 : TOVA_E_WOULDBLOCK;
        return 0;
    case TOVA_HTML_TAG_LI:
        return ListStyleImageReady(self, item);
    case TOVA_HTML_TAG_FRAMESET:
        return THTMLPageMaker_FrameSetReady(self, item, FrameRecordOf(self, item));
    case TOVA_HTML_TAG_OBJECT:
    case TOVA_HTML_TAG_APPLET:
        if (token == TOVA_HTML_TAG_OBJECT &&
            int32_t(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs))) ==
                TOVA_HTMLOBJECT_IMAGE &&
            !ImageSettled(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)))
            return TOVA_E_WOULDBLOCK;
        if (ShownOtherwise(self, item, token))
            Set(self, TOVA_HTMLSTATE_STYLE_SKIP);
        return 0;
    case TOVA_HTML_TAG_BASEFONT:
        // The last base font colour of the head colours the body's text.
        if (Has(self, TOVA_HTMLSTATE_IN_HEAD)) {
            const AttrText color(self, item, "color");
            const uint32_t rgb = color.fFound ? WWWUtil_ParseColor(color.fText, color.fLength) : TOVA_NO_COLOR;
            if (rgb != TOVA_NO_COLOR)
                State(self)->fBaseFontColor = rgb;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t THTMLPageMaker_ScanRootEnd(THTMLPageMaker* self, tova_pix)
{
    // Past the document's end nothing is held back any more.
    Set(self, TOVA_HTMLSTATE_SCAN_COMPLETE);
    State(self)->fScanHold = 0;
    return 0;
}

int32_t THTMLPageMaker_StyleRootEnd(THTMLPageMaker* self, tova_pix)
{
    State(self)->fStyleHold = 0;
    return 0;
}

int32_t THTMLPageMaker_LayoutRootEnd(THTMLPageMaker*, tova_pix) { return 0; }

int32_t THTMLPageMaker_StyleElementEnd(THTMLPageMaker* self, tova_pix item)
{
    const int32_t token = Token(self, item);
    if (Has(self, TOVA_HTMLSTATE_STYLE_SKIP)) {
        if (ShownOtherwise(self, item, token))
            Clear(self, TOVA_HTMLSTATE_STYLE_SKIP);
        return 0;
    }
    if (token == TOVA_HTML_TAG_HEAD)
        Clear(self, TOVA_HTMLSTATE_IN_HEAD);
    // What follows a sheet is styled by it: the walk waits until the sheet is
    // read, unless the pane takes the page's styles as they come.
    const THTMLStyleOps* ops = self->fStyles;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const bool as_they_come = pane && (TBrowserPane_Options(pane) & kStylesAsSent);
    if ((token == TOVA_HTML_TAG_LINK || token == TOVA_HTML_TAG_STYLE) && ops && !THTMLPageMaker_StylesPending(self) &&
        !as_they_come && ops->fElementSheetReady &&
        ops->fElementSheetReady(ops->fUser, item) == TOVA_E_WOULDBLOCK)
        return TOVA_E_WOULDBLOCK;
    return 0;
}

// ---- Canvas style ---------------------------------------------------------------------------------

tova_bool THTMLPageMaker_MergeRootStyles(THTMLPageMaker* self, TElementStyleRef html, TElementStyleRef body,
                                         TElementStyleRef* out_canvas, uint32_t* out_body_flags)
{
    *out_body_flags = 0;
    TElementStyleStore* store = self->fStore;
    TStyleReader html_read, body_read;
    TStyleReader_Open(&html_read, &html, store);
    TStyleReader_Open(&body_read, &body, store);
    const bool html_background = TStyleReader_FindTuple(&html_read, TOVA_STYLE_NAME_BACKGROUND_COLOR) != nullptr ||
                                 TStyleReader_FindTuple(&html_read, TOVA_STYLE_NAME_BACKGROUND_IMAGE) != nullptr;
    int32_t html_overflow = TOVA_STYLE_ENUM_VISIBLE;
    (void)TStyleReader_FindEnum(&html_read, TOVA_STYLE_NAME_OVERFLOW, &html_overflow);
    // The page's own text colour, where the tables that start their text afresh take it.
    const bool body_colour = TStyleReader_FindTuple(&body_read, TOVA_STYLE_NAME_COLOR) != nullptr &&
                             !TStyleReader_IsInherit(&body_read, TOVA_STYLE_NAME_COLOR);
    self->fCurrentState->fRootTextColor = TStyleReader_Color(body_colour ? &body_read : &html_read);
    TStyleWriter writer;
    const TElementStyleRef none = 0;
    bool ok = TStyleWriter_Begin(&writer, store, out_canvas, &none, TOVA_STYLE_ORIGIN_CODE);
    if (ok) {
        TStyleWriter_MergeStyle(&writer, &html);
        auto take = [&](int32_t name) {
            const TStyleTuple* tuple = TStyleReader_FindTuple(&body_read, name);
            if (tuple == nullptr || TStyleReader_IsInherit(&body_read, name))
                return false;
            TStyleWriter_TakeFrom(&writer, name, &body_read);
            return true;
        };
        if (!html_background) {
            bool taken = false;
            constexpr int32_t kBackground[] = {TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NAME_BACKGROUND_IMAGE,
                                               TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, TOVA_STYLE_NAME_BACKGROUND_REPEAT,
                                               TOVA_STYLE_NAME_BACKGROUND_POSITION};
            for (const int32_t name : kBackground)
                taken = take(name) || taken;
            if (taken)
                *out_body_flags |= TOVA_BODYBOX_BACKGROUND_FROM_BODY;
        }
        if (html_overflow == TOVA_STYLE_ENUM_VISIBLE && take(TOVA_STYLE_NAME_OVERFLOW))
            *out_body_flags |= TOVA_BODYBOX_OVERFLOW_FROM_BODY;
        ok = TStyleWriter_End(&writer);
    }
    TStyleReader_Close(&body_read);
    TStyleReader_Close(&html_read);
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_RestyleBody(THTMLPageMaker* self)
{
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    const tova_pix body = TPageOutline_BodyElement(Outline(self));
    const tova_pix body_layout = body ? THTMLPageMaker_LayoutItemOf(self, body) : tova_pix_nil;
    if (editor == nullptr || body_layout == tova_pix_nil || !IsUnder(self, body, TOVA_HTML_TAG_HTML))
        return tova_true;
    const tova_pix html = TTree_Parent(Tree(self), body);
    // The body's attributes changed after it was laid out: its matches and
    // link colours are read again before both styles are rebuilt.
    const tova_pix elements[] = {html, body};
    for (const tova_pix element : elements) {
        uint32_t match = 0;
        if (THTMLPageMaker_ElementStyleMatch(self, element, &match) == TOVA_E_NOMEM)
            return tova_false;
        THTMLPageMaker_SetElementWord(self, element, 0, match);
    }
    if (!HTMLPageMaker_BodyLinkRules(self, body))
        return tova_false;
    BuiltStyle html_style(self), body_style(self);
    if (!html_style.Build(html, tova_pix_nil) || !body_style.Build(body, THTMLPageMaker_AncestorBox(self, body)))
        return tova_false;
    TElementStyleRef canvas = 0;
    uint32_t flags = 0;
    if (self->fStore == nullptr ||
        !THTMLPageMaker_MergeRootStyles(self, html_style.fRef, body_style.fRef, &canvas, &flags))
        return tova_false;
    const tova_pix root = TTree_Parent(&editor->fTree, body_layout);
    bool ok = TPageEditor_ReplaceStyle(editor, body, body_layout, &body_style.fRef, tova_true);
    if (ok && root != tova_pix_nil && IsEditorElement(editor, root))
        ok = TPageEditor_ReplaceStyle(editor, html, root, &canvas, tova_true);
    if (ok && editor->fPageLayout)
        TPageLayout_SetScrolling(editor->fPageLayout, OverflowOf(self, canvas));
    TElementStyleRef_Release(&canvas, self->fStore);
    if (ok)
        THTMLPageMaker_SetBodyBoxFlags(self, body, flags);
    return ok ? tova_true : tova_false;
}

namespace {

int32_t DisplayOf(THTMLPageMaker* self, const TElementStyleRef* style)
{
    TStyleReader reader;
    TStyleReader_Open(&reader, style, self->fStore);
    const int32_t display = TStyleReader_Display(&reader);
    TStyleReader_Close(&reader);
    return display;
}

// The laid-out elements under the body (html and body go through RestyleBody),
// each visited with the link state the make built it with: its anchor's.
// With `top`, the walk starts at `top` itself and stays in its subtree; the
// link states still come from the anchors up to the body.
template <typename Visit>
bool EachLaidOutElement(THTMLPageMaker* self, tova_pix body, Visit visit, tova_pix top = tova_pix_nil,
                        bool whole = true)
{
    TTree* tree = Tree(self);
    TPageOutline* outline = Outline(self);
    const uint32_t kept = State(self)->fLinkState;
    bool ok = true;
    const tova_pix stay = top != tova_pix_nil ? top : body;
    const tova_pix first = top != tova_pix_nil ? top : TTree_FirstChild(tree, body);
    for (tova_pix at = first; ok && at != tova_pix_nil;
         at = whole ? THTMLPageMaker_NextInDocument(tree, at, stay) : tova_pix_nil) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at);
        if (!IsEditorElement(Editor(self), layout))
            continue;
        tova_pix anchor = at;
        while (anchor != tova_pix_nil && anchor != body && TPageOutline_HTMLToken(outline, anchor) != TOVA_HTML_TAG_A)
            anchor = TTree_Parent(tree, anchor);
        uint32_t state = 0;
        if (anchor != tova_pix_nil && anchor != body) {
            TURLString url = tova_handle_nil;
            if (!LinkURL(self, anchor, &url)) {
                ok = false;
                break;
            }
            state = AnchorState(self, anchor, url);
            if (url)
                TFixedString_AddRefCount(url, -1);
            if (anchor != at)
                state &= kLinkState | kVisitedState;
        }
        if (anchor != at)
            state |= DynamicState(TPageEditor_Read(Editor(self), layout, &TEditorElement::fElementFlag));
        State(self)->fLinkState = state;
        ok = visit(at, layout);
    }
    State(self)->fLinkState = kept;
    return ok;
}

}  // namespace

tova_bool THTMLPageMaker_MatchAgain(THTMLPageMaker* self)
{
    TTree* tree = Tree(self);
    TPageOutline* outline = Outline(self);
    const tova_pix top = TTree_Root(tree);
    bool ok = true;
    for (tova_pix at = top; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, top)) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        // After a failure the rest get no match rather than keep a handle into freed results.
        uint32_t match = 0;
        if (ok && THTMLPageMaker_ElementStyleMatch(self, at, &match) == TOVA_E_NOMEM)
            ok = false;
        THTMLPageMaker_SetElementWord(self, at, 0, match);
    }
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_CompareRestyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree, int32_t* io_level,
                                        uint32_t* io_bits, TRect* out_area)
{
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    const tova_pix body = TPageOutline_BodyElement(Outline(self));
    if (editor == nullptr || self->fStore == nullptr)
        return tova_true;
    TTree* tree = Tree(self);
    // What the element's attributes now say of its selectors' matches.
    for (tova_pix at = element; at != tova_pix_nil; at = subtree ? THTMLPageMaker_NextInDocument(tree, at, element) : tova_pix_nil) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        uint32_t match = 0;
        if (THTMLPageMaker_ElementStyleMatch(self, at, &match) == TOVA_E_NOMEM)
            return tova_false;
        THTMLPageMaker_SetElementWord(self, at, 0, match);
    }
    BuiltStyle style(self);
    bool first = true;
    return EachLaidOutElement(
               self, body,
               [&](tova_pix at, tova_pix layout) {
                   TRect scratch{};
                   const bool top = first;
                   first = false;
                   return style.Build(at, THTMLPageMaker_AncestorBox(self, at)) &&
                          TPageEditor_CompareReplaceStyle(editor, layout, &style.fRef, io_level, io_bits,
                                                          top ? out_area : &scratch);
               },
               element, subtree != tova_false)
               ? tova_true
               : tova_false;
}

int32_t THTMLPageMaker_RestyleInPlace(THTMLPageMaker* self)
{
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    const tova_pix body = TPageOutline_BodyElement(Outline(self));
    if (editor == nullptr || self->fStore == nullptr || body == tova_pix_nil ||
        THTMLPageMaker_LayoutItemOf(self, body) == tova_pix_nil)
        return 1;
    // The body's link colours are rules of the reset dictionary too: they go
    // in before the links are matched, as when the page was made.
    const bool rules = HTMLPageMaker_BodyLinkRules(self, body);
    if (!THTMLPageMaker_MatchAgain(self) || !rules)
        return TOVA_E_NOMEM;
    // A box that changes its display is built again, which only a new make does:
    // that is decided before anything is replaced. Display is not inherited, so
    // the parents' old styles give each element its new display.
    bool remake = false;
    BuiltStyle style(self);
    if (!EachLaidOutElement(self, body, [&](tova_pix element, tova_pix layout) {
            if (!style.Build(element, THTMLPageMaker_AncestorBox(self, element)))
                return false;
            const TElementStyleRef old = TPageEditor_Read(editor, layout, &TEditorElement::fDeclaredStyle);
            remake = DisplayOf(self, &old) != DisplayOf(self, &style.fRef);
            return !remake;
        }))
        return remake ? 1 : TOVA_E_NOMEM;
    if (!THTMLPageMaker_RestyleBody(self))
        return TOVA_E_NOMEM;
    const bool ok = EachLaidOutElement(self, body, [&](tova_pix element, tova_pix layout) {
        return style.Build(element, THTMLPageMaker_AncestorBox(self, element)) &&
               TPageEditor_ReplaceStyle(editor, element, layout, &style.fRef, tova_true);
    });
    return ok ? 0 : TOVA_E_NOMEM;
}

uint32_t THTMLPageMaker_ElementDynamicState(THTMLPageMaker* self, TPageOutline* tree, tova_pix element)
{
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    if (editor == nullptr || tree != Outline(self) || element == tova_pix_nil)
        return 0;
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (!IsEditorElement(editor, layout))
        return 0;
    const uint32_t state = DynamicState(TPageEditor_Read(editor, layout, &TEditorElement::fElementFlag));
    return element == self->fFocusHidden ? state & ~kFocusState : state;
}

namespace {

// A focused link's text-state bits (style property 95): the kernel's own
// focus colours show on it with TOVA_STYLE_TEXTDECOR_FOCUSED, and MARKED
// tells that the restyle decided so. They show unless the page's own rules
// give the focused link a style of its own.
constexpr uint32_t kOwnFocusShown = TOVA_STYLE_TEXTDECOR_MARKED | TOVA_STYLE_TEXTDECOR_FOCUSED;
constexpr uint32_t kPageFocusShown = TOVA_STYLE_TEXTDECOR_MARKED;

// The style again with its text-state bits; false without memory.
bool WithTextState(THTMLPageMaker* self, TElementStyleRef* io_ref, uint32_t bits)
{
    TElementStyleRef marked = 0;
    const TElementStyleRef none = 0;
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, self->fStore, &marked, &none, TOVA_STYLE_ORIGIN_CODE))
        return false;
    TStyleWriter_MergeStyle(&writer, io_ref);
    (void)TStyleWriter_SetBitFlagWord(&writer, TOVA_STYLE_NAME_X_TEXT_STATE, TOVA_STYLE_ORIGIN_CODE,
                                      TOVA_STYLE_ENUM_ANON, bits);
    if (!TStyleWriter_End(&writer))
        return false;
    if (*io_ref)
        TElementStyleRef_Release(io_ref, self->fStore);
    *io_ref = marked;
    return true;
}

// The style's text-state bits; false when it has none.
bool TextStateOf(THTMLPageMaker* self, const TElementStyleRef* ref, uint32_t* out_bits)
{
    *out_bits = 0;
    if (*ref == 0)
        return false;
    TStyleReader reader;
    TStyleReader_Open(&reader, ref, self->fStore);
    const bool has = TStyleReader_GetBitFlags(&reader, TOVA_STYLE_NAME_X_TEXT_STATE, out_bits) != tova_false;
    TStyleReader_Close(&reader);
    return has;
}

}  // namespace

tova_bool THTMLPageMaker_RestyleForState(THTMLPageMaker* self, tova_pix element, uint32_t pseudo)
{
    TPageEditor* editor = Ops(self) ? nullptr : Editor(self);
    const THTMLStyleOps* ops = self->fStyles;
    if (editor == nullptr || self->fStore == nullptr || element == tova_pix_nil ||
        !IsEditorElement(editor, THTMLPageMaker_LayoutItemOf(self, element)))
        return tova_true;
    // The element is restyled when its own rules name a dynamic state, and so
    // is each element its state may reach whose rules name another compound's
    // state (an ancestor's or a preceding sibling's): those are looked up
    // again (that element's state decides whether such a rule holds). Each is
    // styled in its own states, below its new parent style.
    TTree* tree = Tree(self);
    TPageOutline* outline = Outline(self);
    const auto uses = [&](tova_pix at, int32_t shift) {
        const uint32_t match = uint32_t(THTMLPageMaker_ElementWord(self, at, 0));
        const auto names = [&](int32_t pseudo_class) {
            return ops && ops->fUsesState && match && ops->fUsesState(ops->fUser, match, pseudo_class + shift);
        };
        return names(kPseudoHover) || names(kPseudoActive) || names(kPseudoFocus);
    };
    const auto restyles = [&](tova_pix at) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            return false;
        return at == element ? uses(at, 0) : uses(at, TOVA_CSS_STATE_ANCESTOR_SHIFT);
    };
    // A link is styled in its own link and visited states; false without memory for its address.
    const auto link_state = [&](tova_pix at, uint32_t* out) {
        *out = 0;
        if (Token(self, at) != TOVA_HTML_TAG_A)
            return true;
        TURLString url = tova_handle_nil;
        if (!LinkURL(self, at, &url))
            return false;
        *out = AnchorState(self, at, url) & (kLinkState | kVisitedState);
        if (url)
            TFixedString_AddRefCount(url, -1);
        return true;
    };
    // A box whose display the state would change keeps its style (that takes a new make).
    const uint32_t kept = State(self)->fLinkState;
    BuiltStyle style(self);
    BuiltStyle unfocused(self);
    // A focused link: whether the page's rules style it otherwise than
    // without the focus decides, node by node down from it, whether the
    // kernel's own focus colours show. Without rules for its states there is
    // nothing to compare; below a node found restyled the page's style holds.
    uint32_t own_link = 0;
    if (!link_state(element, &own_link))
        return tova_false;
    const bool focused_link = (own_link & kLinkState) && (pseudo & kFocusState);
    const bool no_rules = !uses(element, 0);
    tova_pix differs_at = tova_pix_nil;
    const auto restyle = [&](tova_pix at) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            return true;
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at);
        if (!IsEditorElement(editor, layout))
            return true;
        const bool own = at == element;
        if (!own && restyles(at)) {
            uint32_t match = 0;
            if (ops && ops->fMatch && !ops->fMatch(ops->fUser, at, &match))
                return false;
            THTMLPageMaker_SetElementWord(self, at, 0, match);
        }
        uint32_t link = 0;
        if (!link_state(at, &link))
            return false;
        // The changed element takes the state it is given; the others have theirs already.
        const uint32_t state = own ? pseudo & (kHoverState | kActiveState | kFocusState)
                                   : DynamicState(TPageEditor_Read(editor, layout, &TEditorElement::fElementFlag));
        State(self)->fLinkState = link | state;
        if (!style.Build(at, THTMLPageMaker_AncestorBox(self, at)))
            return false;
        const TElementStyleRef old = TPageEditor_Read(editor, layout, &TEditorElement::fDeclaredStyle);
        if (DisplayOf(self, &old) != DisplayOf(self, &style.fRef))
            return true;
        // What a focused link's own restyle decided stays through a restyle
        // that reaches it from elsewhere (an ancestor the pointer is over).
        const bool inside = TPageOutline_IsAncestorOf(outline, element, at) != tova_false;
        if (!inside || (!own && own_link == 0)) {
            uint32_t bits = 0;
            if (TextStateOf(self, &old, &bits) && bits != 0 && !WithTextState(self, &style.fRef, bits))
                return false;
        }
        if (focused_link && inside && self->fStore) {
            if (differs_at != tova_pix_nil && !TPageOutline_IsAncestorOf(outline, differs_at, at))
                differs_at = tova_pix_nil;  // the walk left the node found restyled
            // Only the link itself goes by its own rules' absence: what it
            // holds compares its own styles with and without the focus.
            const bool unruled = own && no_rules;
            if (differs_at == tova_pix_nil && !unruled) {
                bool built = false;
                if (own) {
                    State(self)->fLinkState = link | (state & ~kFocusState);
                    built = unfocused.Build(at, THTMLPageMaker_AncestorBox(self, at));
                } else {
                    // Its rules see the link without the focus; the match it has is put back after.
                    const uintptr_t match = THTMLPageMaker_ElementWord(self, at, 0);
                    self->fFocusHidden = element;
                    uint32_t unfocused_match = uint32_t(match);
                    built = (!restyles(at) || !ops || !ops->fMatch || ops->fMatch(ops->fUser, at, &unfocused_match));
                    if (built) {
                        THTMLPageMaker_SetElementWord(self, at, 0, unfocused_match);
                        built = unfocused.Build(at, THTMLPageMaker_AncestorBox(self, at));
                    }
                    self->fFocusHidden = tova_pix_nil;
                    THTMLPageMaker_SetElementWord(self, at, 0, match);
                }
                if (!built)
                    return false;
                if (!TElementStyle_IsEquivalent(&style.fRef, &unfocused.fRef, self->fStore))
                    differs_at = at;
            }
            if (!WithTextState(self, &style.fRef, unruled || differs_at == tova_pix_nil ? kOwnFocusShown
                                                                                         : kPageFocusShown))
                return false;
        }
        return TPageEditor_ReplaceStyle(editor, at, layout, &style.fRef, tova_true) != tova_false;
    };
    // The element's state reaches what it holds ("a:hover b") and, through
    // sibling selectors, the elements after it with what they hold
    // ("a:hover + b", "a:hover + b i"). A subtree with an element whose
    // rules name a state is looked up again, whole: the others in it are
    // styled below their new parent styles.
    // Without the depot class's descendant restyle only the element itself is.
    const TPageDepot* depot = Depot(self);
    const bool beyond = depot == nullptr || depot->fClass == nullptr ||
                        (depot->fClass->fFlag & TOVA_DEPOTCLASS_DESCENDANT_RESTYLE);
    bool ok = true;
    // A focused link always takes its text-state bits, rules or none.
    bool any_done = false;
    for (tova_pix top = element; ok && top != tova_pix_nil; top = beyond ? TTree_Next(tree, top) : tova_pix_nil) {
        bool any = false;
        for (tova_pix at = top; !any && at != tova_pix_nil; at = beyond ? THTMLPageMaker_NextInDocument(tree, at, top)
                                                                       : tova_pix_nil)
            any = restyles(at);
        any_done = any_done || (any && top == element);
        for (tova_pix at = top; any && ok && at != tova_pix_nil;
             at = beyond ? THTMLPageMaker_NextInDocument(tree, at, top) : tova_pix_nil)
            ok = restyle(at);
    }
    if (ok && focused_link && !any_done)
        ok = restyle(element);
    State(self)->fLinkState = kept;
    return ok ? tova_true : tova_false;
}

// ---- Late defaults --------------------------------------------------------------------------------

namespace {

constexpr uint8_t kRepeatX = 113;  // repeat_x, after repeat in the store's list
static_assert(kRepeatX == TOVA_STYLE_ENUM_REPEAT + 1);

// Whether a tuple was set by something else than the element's defaults, the default sheet or the user sheet.
bool SetByPage(const TStyleTuple* tuple)
{
    const uint8_t origin = tuple->fFlag & TOVA_STYLE_ORIGINMASK;
    return origin != TOVA_STYLE_ORIGIN_DEFAULT && origin != TOVA_STYLE_ORIGIN_USER;
}

// A page's own non-repeating background image keeps the narrow screen's text clear
// of it: 2 em on the start side, or on the right when the image sits right of centre.
void BackgroundPadding(TStyleWriter* writer, bool rtl)
{
    const TStyleTuple* image = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
    const TStyleTuple* repeat = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_REPEAT);
    if (image == nullptr || repeat == nullptr || !SetByPage(image) || !SetByPage(repeat) ||
        image->fEnum == TOVA_STYLE_ENUM_NONE || repeat->fEnum == TOVA_STYLE_ENUM_REPEAT ||
        repeat->fEnum == kRepeatX)
        return;
    bool right = rtl;
    if (const TStyleTuple* position = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_POSITION)) {
        const uint16_t flag = TStyleTuple_PairFlag(position, 0);
        if (position->fType == TOVA_STYLE_TUPLE_SCALARPAIR && (flag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
            const int32_t x = TStyleTuple_Word(position, 1);
            right = x > ((flag & TOVA_STYLE_SCALARPAIR_FLOAT) ? 50000 : 50);
        }
    }
    TStyleWriter_SetFloat(writer, right ? TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT : TOVA_STYLE_NAME_X_MAX_PADDING_LEFT,
                          TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
}

void SetUnlessSet(TStyleWriter* writer, int32_t name, const int32_t* constant)
{
    if (TStyleWriter_FindTuple(writer, name) == nullptr)
        THTMLPageMaker_WriteLength(writer, name, constant);
}

// Pane page options the late defaults read.
enum : uint32_t {
    kNarrowScreen = 0x02,  // layout option: the narrow-screen paddings apply
    kNoNarrowPadding = 0x02,  // page flag: not for list items and backgrounds
};

}  // namespace

void THTMLPageMaker_LateDefaults(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (cls == nullptr)
        return;
    const bool rtl = self->fStore && self->fStore->fDefaults.fDirection == TOVA_STYLE_ENUM_RTL;
    const int32_t start_margin = rtl ? TOVA_STYLE_NAME_MARGIN_RIGHT : TOVA_STYLE_NAME_MARGIN_LEFT;
    const int32_t start_padding = rtl ? TOVA_STYLE_NAME_PADDING_RIGHT : TOVA_STYLE_NAME_PADDING_LEFT;
    const int32_t narrow_margin = rtl ? TOVA_STYLE_NAME_X_MAX_MARGIN_RIGHT : TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT;
    const int32_t narrow_padding = rtl ? TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT : TOVA_STYLE_NAME_X_MAX_PADDING_LEFT;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const bool narrow = pane && (pane->fPage.fLayoutOptions & kNarrowScreen);
    const bool narrow_padding_off = pane && (pane->fPage.fFlags & kNoNarrowPadding);
    auto indents = [&](int32_t first, int32_t second) {
        SetUnlessSet(writer, start_margin, &cls->fLengths1[first]);
        SetUnlessSet(writer, start_padding, &cls->fLengths1[first + 3]);
        if (narrow) {
            THTMLPageMaker_WriteLength(writer, narrow_margin, &cls->fLengths2[second]);
            THTMLPageMaker_WriteLength(writer, narrow_padding, &cls->fLengths2[second + 3]);
        }
    };
    const int32_t token = TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), element);
    if (TablesAsPlainBoxes(self))
        ShowTablePartPlainly(writer, token);
    switch (token) {
    case TOVA_HTML_TAG_DD:
        indents(0, 6);
        return;
    case TOVA_HTML_TAG_DIR:
    case TOVA_HTML_TAG_MENU:
    case TOVA_HTML_TAG_OL:
    case TOVA_HTML_TAG_UL:
        indents(6, 12);
        return;
    case TOVA_HTML_TAG_LI:
        if (narrow && !narrow_padding_off)
            TStyleWriter_SetFloat(writer, narrow_padding, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
        return;
    case TOVA_HTML_TAG_TABLE:
        if (TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_TEXT_ALIGN) == nullptr)
            TStyleWriter_SetEnum(writer, TOVA_STYLE_NAME_TEXT_ALIGN, 0, rtl ? TOVA_STYLE_ENUM_RIGHT : TOVA_STYLE_ENUM_LEFT);
        return;
    default:
        if (narrow && !narrow_padding_off)
            BackgroundPadding(writer, rtl);
        return;
    }
}
