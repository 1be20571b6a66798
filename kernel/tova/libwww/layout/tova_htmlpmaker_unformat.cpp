// HTML page maker: taking down the layout of one range of the document
// tree while the rest of the page keeps its boxes, so that a script's change
// makes again only what it touched.
//
// The walk takes each element and text node down as it leaves it, children
// before their parent, so that by the time an element's box goes the boxes
// of what it holds are gone. An element keeps its layout item (a script
// holds its event target and listeners; placing the element again places the
// same item), out of the layout tree and without a box; a text node's item
// goes with its box, as it is made again with the text.
#include "tova/libtova/tova_base.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_takedown.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

TPageEditor* EditorOf(THTMLPageMaker* self) { return self->fLayout ? nullptr : THTMLPageMaker_Editor(self); }
TTree* Doc(THTMLPageMaker* self) { return &THTMLPageMaker_Outline(self)->fTree; }
bool IsText(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_TEXT || type == TOVA_OUTLINE_TYPEID_CDATASECTION;
}

// Elements whose layout takes more than their own boxes and the records the
// unformat gives back, in them or around them (list numbers and what table
// cells hold, the forms of the controls after a form or its end mark, and
// the areas of image maps are put right afterwards; the sheet of a style
// element or link follows it in and out of the page, which is restyled with
// it): frame sets and their frames, which divide the pane, the head's kinds,
// which the walks before the layout's read for the whole page (titles,
// metas, bases), and the page's own structure.
bool TakesMoreThanItsBoxes(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_FRAMESET: case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_HTML: case TOVA_HTML_TAG_HEAD: case TOVA_HTML_TAG_BODY: case TOVA_HTML_TAG_TITLE:
    case TOVA_HTML_TAG_META: case TOVA_HTML_TAG_BASE:
        return true;
    default:
        return false;
    }
}

// Places new content cannot be made into in place: those above, and the
// controls whose content is their value or caption. A form and a select
// are: what is added joins them as it is laid out, and the select is
// measured again afterwards.
bool PlaceTakesMore(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_FORM: case TOVA_HTML_TAG_SELECT: return false;
    case TOVA_HTML_TAG_TEXTAREA: case TOVA_HTML_TAG_BUTTON: case TOVA_HTML_TAG_OPTION: case TOVA_HTML_TAG_OPTGROUP:
    case TOVA_HTML_TAG_INPUT:
        return true;
    default: return TakesMoreThanItsBoxes(token);
    }
}

// The element's layout item, when it is one the removal takes apart (its
// generated content goes before its box).
bool Removable(THTMLPageMaker* self, TPageEditor* editor, tova_pix element)
{
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    return layout == tova_pix_nil || TPageEditor_CanRemoveBoxKind(editor, layout);
}

// Whether nothing else changes the layout now: no range is coming down or being made again.
bool Quiet(THTMLPageMaker* self)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    return self->fCurrentState == state && state->fUnformatStartPix == tova_pix_nil &&
           self->fPartialState.fPartialStartPix == tova_pix_nil;
}

}  // namespace

tova_pix THTMLPageMaker_EditorItem(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (item == tova_pix_nil || outline == nullptr)
        return tova_pix_nil;
    if (TPageOutline_ItemTypeID(outline, item) == TOVA_OUTLINE_TYPEID_ELEMENT)
        return THTMLPageMaker_LayoutItemOf(self, item);
    return IsText(outline, item) ? tova_pix(THTMLPageMaker_ElementWord(self, item, 0)) : tova_pix_nil;
}

int32_t THTMLPageMaker_LayoutOrder(THTMLPageMaker* self, tova_pix item, int32_t side)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    if (!Quiet(self) || item == tova_pix_nil)
        return TOVA_HTMLLAYOUT_NEITHER;
    if (state->fStateFlag & TOVA_HTMLSTATE_DONE)
        return TOVA_HTMLLAYOUT_BEHIND;
    TTree* tree = Doc(self);
    if (THTMLPageMaker_WalkPassed(tree, &state->fLayoutWalk, item, side))
        return TOVA_HTMLLAYOUT_BEHIND;
    tova_pix laid = tova_pix_nil;
    int32_t laid_side = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &laid, &laid_side);
    return laid != tova_pix_nil && TTree_CompareOrder(tree, laid, laid_side, item, side) == TOVA_TREE_ORDER_FIRST
               ? TOVA_HTMLLAYOUT_AHEAD
               : TOVA_HTMLLAYOUT_NEITHER;
}

namespace {

// Whether the place is in the body and in nothing that makes its content
// otherwise than by boxes of its own (a control has made it already).
bool PlaceInBody(THTMLPageMaker* self, TPageOutline* outline, tova_pix parent)
{
    // One walk up to the body: a place under none, or under one that takes
    // more on the way, is not.
    const tova_pix body = TPageOutline_BodyElement(outline);
    if (body == tova_pix_nil)
        return false;
    TTree* tree = Doc(self);
    const auto& mark = self->fBodyMark;
    bool in_body = false;
    for (tova_pix at = parent; at != tova_pix_nil; at = TTree_Parent(tree, at)) {
        if (at == mark.fItem && mark.fBody == body && TTree_AncestorsHold(tree, at, mark.fWhen)) {
            in_body = mark.fInBody;
            break;
        }
        if (at == body) {
            in_body = true;
            break;
        }
        if (PlaceTakesMore(TPageOutline_HTMLToken(outline, at)))
            break;
    }
    if (parent != tova_pix_nil)
        self->fBodyMark = {parent, body, in_body, TTree_Ancestry(tree)};
    return in_body;
}

// Whether the place has a box to add to that the layout tree takes apart one by one.
bool PlaceHasBoxes(THTMLPageMaker* self, tova_pix parent, tova_pix before)
{
    TPageEditor* editor = EditorOf(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || outline == nullptr || parent == tova_pix_nil || !PlaceInBody(self, outline, parent))
        return false;
    if (before != tova_pix_nil && TTree_Parent(Doc(self), before) != parent)
        return false;
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, parent);
    if (layout == tova_pix_nil || !TPageEditor_ElementBoxPix(editor, layout) || !TTree_IsChained(&editor->fTree, layout))
        return false;
    return TPageEditor_CanRemoveBoxKind(editor, layout);
}

// Whether the layout walk has left the item and stands on another: what it
// holds may go without taking the walk's place with it.
bool WalkGonePast(THTMLPageMaker* self, tova_pix item)
{
    if (THTMLPageMaker_LayoutOrder(self, item, TOVA_UP) != TOVA_HTMLLAYOUT_BEHIND)
        return false;
    const THTMLPageMakerState* state = &self->fPrimaryState;
    if (state->fStateFlag & TOVA_HTMLSTATE_DONE)
        return true;
    tova_pix laid = tova_pix_nil;
    int32_t side = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &laid, &side);
    return laid != item;
}

}  // namespace

tova_bool THTMLPageMaker_CanFormatPartially(THTMLPageMaker* self, tova_pix parent, tova_pix before)
{
    // The place is whole: on a page still being made, the layout walk has left it.
    return parent != tova_pix_nil && THTMLPageMaker_LayoutOrder(self, parent, TOVA_UP) == TOVA_HTMLLAYOUT_BEHIND &&
                   PlaceHasBoxes(self, parent, before)
               ? tova_true
               : tova_false;
}

tova_bool THTMLPageMaker_LaidOutOnTheWay(THTMLPageMaker* self, tova_pix parent, tova_pix before)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (EditorOf(self) == nullptr || outline == nullptr || parent == tova_pix_nil)
        return tova_false;
    const bool at_before = before != tova_pix_nil && TTree_Parent(Doc(self), before) == parent;
    return THTMLPageMaker_LayoutOrder(self, at_before ? before : parent, at_before ? TOVA_DOWN : TOVA_UP) ==
                       TOVA_HTMLLAYOUT_AHEAD &&
                   PlaceInBody(self, outline, parent)
               ? tova_true
               : tova_false;
}

tova_bool THTMLPageMaker_RangeOfOwnBoxes(THTMLPageMaker* self, tova_pix start, tova_pix end)
{
    TPageEditor* editor = EditorOf(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || start == tova_pix_nil || end == tova_pix_nil)
        return tova_false;
    TTree* tree = Doc(self);
    if (TTree_Parent(tree, end) != TTree_Parent(tree, start))
        return tova_false;
    for (tova_pix sibling = start;; sibling = TTree_Next(tree, sibling)) {
        if (sibling == tova_pix_nil)
            return tova_false;
        for (tova_pix at = sibling; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, sibling)) {
            if (IsText(outline, at))
                continue;
            if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
                return tova_false;
            if (TakesMoreThanItsBoxes(TPageOutline_HTMLToken(outline, at)) || !Removable(self, editor, at))
                return tova_false;
        }
        if (sibling == end)
            return tova_true;
    }
}

tova_bool THTMLPageMaker_CanUnformat(THTMLPageMaker* self, tova_pix start, tova_pix end)
{
    // A range the layout walk has passed comes down while the walk goes on in its parent.
    if (start == tova_pix_nil || end == tova_pix_nil)
        return tova_false;
    return WalkGonePast(self, end) && PlaceHasBoxes(self, TTree_Parent(Doc(self), start), tova_pix_nil) &&
                   THTMLPageMaker_RangeOfOwnBoxes(self, start, end)
               ? tova_true
               : tova_false;
}

tova_bool THTMLPageMaker_BeginUnformat(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix context_parent,
                                       tova_pix start, tova_pix end)
{
    TTree* tree = Doc(self);
    if (state->fUnformatStartPix != tova_pix_nil || start == tova_pix_nil ||
        TTree_Parent(tree, start) != TTree_Parent(tree, end)) {
        TOVA_ASSERT_MSG(state->fUnformatStartPix == tova_pix_nil, "an unformat begun while another runs");
        return tova_false;
    }
    TTreeTraverse_Initialize(&state->fUnformatWalk, start, TOVA_DOWN);
    state->fUnformatStartPix = start;
    state->fUnformatEndPix = end;
    state->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_OPTIONS_OUT);
    // Between the slices of a long unformat the layout tree is half taken
    // down: nothing is formatted until it is whole again.
    if (TPageEditor* editor = EditorOf(self)) {
        // A context whose walk stood in the boxes about to go starts it again.
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, context_parent);
        TPageEditor_ResetElementContexts(editor, layout ? layout : editor->fElementRoot);
        editor->fEditorFlag |= TOVA_EDITOR_FORMAT_BLOCKED;
    }
    return tova_true;
}

int32_t THTMLPageMaker_UnformatStep(THTMLPageMaker* self, THTMLPageMakerState* state, int32_t slice)
{
    if (state->fUnformatStartPix == tova_pix_nil)
        return TOVA_E_OK;
    TTree* tree = Doc(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const uint32_t began = tovaGetTickCountPeer();
    for (;;) {
        tova_pix at = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        (void)TTreeTraverse_Next(&state->fUnformatWalk, tree, &at, &direction);
        if (at == tova_pix_nil)
            break;
        if (direction != TOVA_UP)
            continue;
        if (IsText(outline, at)) {
            THTMLPageMaker_UnformatText(self, at);
        } else if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT) {
            THTMLPageMaker_UnformatElementContent(self, at);
            THTMLPageMaker_UnformatElement(self, at);
        }
        if (at == state->fUnformatEndPix)
            break;
        if (slice >= 0 && int32_t(tovaGetTickCountPeer() - began) >= slice)
            return TOVA_E_WOULDBLOCK;
    }
    THTMLPageMaker_AbortUnformat(self, state);
    return TOVA_E_OK;
}

void THTMLPageMaker_AbortUnformat(THTMLPageMaker* self, THTMLPageMakerState* state)
{
    TOVA_ASSERT_MSG(state->fUnformatStartPix != tova_pix_nil, "an unformat aborted that does not run");
    state->fUnformatStartPix = state->fUnformatEndPix = tova_pix_nil;
    if (TPageEditor* editor = EditorOf(self))
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_FORMAT_BLOCKED);
}

void THTMLPageMaker_UnformatElementContent(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* editor = EditorOf(self);
    const tova_pix layout = editor ? THTMLPageMaker_LayoutItemOf(self, element) : tova_pix_nil;
    if (layout == tova_pix_nil)
        return;
    TPageEditor_ReopenElementBox(editor, layout);
    // An applet a plug-in shows holds only fallback: its box is the plug-in's, not its content's.
    if (TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), element) == TOVA_HTML_TAG_APPLET &&
        THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uAppletElement.fHasPlugin)))
        TPageEditor_RemoveElementBox(editor, layout);
    THTMLPageMaker_RemoveGeneratedContent(self, layout, tova_false);
}

void THTMLPageMaker_RemoveGeneratedContent(THTMLPageMaker* self, tova_pix layout, tova_bool before)
{
    TPageEditor* editor = EditorOf(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || outline == nullptr || layout == tova_pix_nil)
        return;
    const uint16_t flag = before ? TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE : TOVA_EDITOR_ELEM_FLAG_HAS_AFTER;
    bool had = false;
    TPageEditor_EditAs<TEditorElement>(editor, layout, [&](TEditorElement* el) {
        had = (el->fElementFlag & flag) != 0;
        el->fElementFlag = uint16_t(el->fElementFlag & ~flag);
    });
    if (!had)
        return;
    const uint32_t variant = before ? TOVA_EDITOR_ELEMVARIANT_BEFORE : TOVA_EDITOR_ELEMVARIANT_AFTER;
    TTree* tree = &editor->fTree;
    for (tova_pix child = TTree_FirstChild(tree, layout), next; child != tova_pix_nil; child = next) {
        next = TTree_Next(tree, child);
        if (TPageEditor_ItemTypeID(editor, child) != TOVA_EDITOR_TYPEID_ELEMENT ||
            !(TPageEditor_ItemVariantFlag(editor, child) & variant))
            continue;
        const tova_pix node = TTree_FirstChild(tree, child);
        TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(editor, node) == TOVA_EDITOR_TYPEID_TEXTNODE,
                        "generated content without its text node");
        if (TPageEditor_ItemTypeID(editor, node) == TOVA_EDITOR_TYPEID_TEXTNODE) {
            // Its text was stored in the document's text for it alone.
            const tova_pix text = TPageEditor_Read(editor, node, &TEditorTextNode::fBox);
            if (TPageEditor_ItemTypeID(editor, text) == TOVA_EDITOR_TYPEID_TEXT) {
                const TEditorText t = TPageEditor_CopyOf<TEditorText>(editor, text);
                TPageOutline_FreeString(outline, t.fStart, t.fLength);
            }
            TPageEditor_RemoveTextBox(editor, node);
            TPageEditor_RemoveTextNodeItem(editor, node);
        }
        TPageEditor_ReopenElementBox(editor, child);
        TPageEditor_RemoveElementBox(editor, child);
        TPageEditor_ReleaseEventTarget(editor, child);
        TPageEditor_FreeItem(editor, child);
    }
}

namespace {

tova_pix Word(THTMLPageMaker* self, tova_pix element, int32_t word)
{
    return tova_pix(THTMLPageMaker_ElementWord(self, element, word));
}

// A plug-in's window is no longer placed on the page: it has no box to follow.
void DetachEmbedWindow(TPageDepot* depot, tova_pix embed)
{
    if (embed) TPageDepot_SetEmbedLayoutItem(depot, embed, tova_pix_nil);
}

// A picture whose item is not laid out sends its events to no element.
void UnlinkPageImage(TPageDepot* depot, tova_pix page_image)
{
    if (page_image) TPageDepot_SetPageImageElement(depot, page_image, 0);
}

// Whether the element lies in the range being taken down (so that a select
// there goes whole, its options with it).
bool InUnformatRange(THTMLPageMaker* self, tova_pix element)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    TTree* tree = Doc(self);
    for (tova_pix sibling = state->fUnformatStartPix; sibling; sibling = TTree_Next(tree, sibling)) {
        if (TPageOutline_IsAncestorOf(THTMLPageMaker_Outline(self), sibling, element)) return true;
        if (sibling == state->fUnformatEndPix) break;
    }
    return false;
}

// What an element of each kind holds beside its boxes goes back as its layout goes.
struct UnformatKind {
    int32_t fToken;
    void (*fUnformat)(THTMLPageMaker* self, TPageDepot* depot, tova_pix element);
};

void UnformatPlugin(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    DetachEmbedWindow(depot, Word(self, element, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)));
}

void UnformatBody(THTMLPageMaker* self, TPageDepot* depot, tova_pix)
{
    depot->fFlag &= ~uint32_t(TOVA_DEPOT_FORCE_STYLE_CHANGES);
    if (TPageEditor* editor = EditorOf(self)) editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_ROOTBOXCREATED);
}

void UnformatControl(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    if (TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), element) == TOVA_HTML_TAG_INPUT)
        UnlinkPageImage(depot, Word(self, element, TOVA_HTML_WORD(uInputElement.fPageImage)));
    THTMLPageMaker_TakeOutControl(self, element, tova_false);
}

void UnformatInlineFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    if (const tova_pix frame = Word(self, element, TOVA_HTML_WORD(uFrameElement.fPageFrame)))
        TPageDepot_HideFramePane(depot, frame);
}

bool FramesInline(THTMLPageMaker* self)
{
    return TPageEditor_FramesInline(static_cast<const TBrowserPane*>(self->fBase.fPane)) != 0;
}

void UnformatFrame(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    if (FramesInline(self)) UnformatInlineFrame(self, depot, element);
}

void UnformatFrameSet(THTMLPageMaker* self, TPageDepot*, tova_pix element)
{
    TPageEditor* editor = EditorOf(self);
    if (editor && FramesInline(self))
        if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element))
            TPageEditor_RemoveFrameSetTable(editor, layout);
    // The page is a frameset page no more once its root frameset goes.
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const tova_pix parent = TTree_Parent(Doc(self), element);
    if (parent && TPageOutline_HTMLToken(outline, parent) == TOVA_HTML_TAG_HTML) self->fFlag &= ~TOVA_HTMLPMAKER_FRAMESET;
}

void UnformatImage(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    UnlinkPageImage(depot, Word(self, element, TOVA_HTML_WORD(uImageElement.fImageUse)));
}

void UnformatObject(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    const tova_pix shown = Word(self, element, TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    switch (int32_t(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fShownAs)))) {
    case TOVA_HTMLOBJECT_EMBED: DetachEmbedWindow(depot, shown); return;
    case TOVA_HTMLOBJECT_FRAME:
        if (shown) TPageDepot_HideFramePane(depot, shown);
        return;
    case TOVA_HTMLOBJECT_IMAGE: UnlinkPageImage(depot, shown); return;
    default: return;
    }
}

// An option or group taken out of a select that stays leaves the select to be
// put right afterwards; one of a select that goes whole goes with it.
void UnformatOption(THTMLPageMaker* self, TPageDepot*, tova_pix element)
{
    const tova_pix select = THTMLPageMaker_EnclosingSelect(self, element, nullptr);
    const bool stays = select && !InUnformatRange(self, select);
    if (stays) self->fCurrentState->fStateFlag |= TOVA_HTMLSTATE_OPTIONS_OUT;
    THTMLPageMaker_TakeOutControl(self, element, stays ? tova_true : tova_false);
}

void UnformatSelect(THTMLPageMaker* self, TPageDepot*, tova_pix element)
{
    self->fCurrentState->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_OPTIONS_OUT);
    THTMLPageMaker_TakeOutControl(self, element, tova_false);
}

constexpr UnformatKind kUnformatKinds[] = {
    {TOVA_HTML_TAG_APPLET, UnformatPlugin},       {TOVA_HTML_TAG_EMBED, UnformatPlugin},
    {TOVA_HTML_TAG_BODY, UnformatBody},           {TOVA_HTML_TAG_BUTTON, UnformatControl},
    {TOVA_HTML_TAG_INPUT, UnformatControl},       {TOVA_HTML_TAG_TEXTAREA, UnformatControl},
    {TOVA_HTML_TAG_FRAME, UnformatFrame},         {TOVA_HTML_TAG_IFRAME, UnformatInlineFrame},
    {TOVA_HTML_TAG_FRAMESET, UnformatFrameSet},   {TOVA_HTML_TAG_IMG, UnformatImage},
    {TOVA_HTML_TAG_OBJECT, UnformatObject},       {TOVA_HTML_TAG_OPTGROUP, UnformatOption},
    {TOVA_HTML_TAG_OPTION, UnformatOption},       {TOVA_HTML_TAG_SELECT, UnformatSelect},
};

}  // namespace

void THTMLPageMaker_UnformatElement(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* editor = EditorOf(self);
    if (TPageDepot* depot = editor ? THTMLPageMaker_Depot(self) : nullptr) {
        const int32_t token = TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), element);
        for (const UnformatKind& kind : kUnformatKinds)
            if (kind.fToken == token) kind.fUnformat(self, depot, element);
    }
    const tova_pix layout = editor ? THTMLPageMaker_LayoutItemOf(self, element) : tova_pix_nil;
    if (layout == tova_pix_nil)
        return;
    THTMLPageMaker_RemoveGeneratedContent(self, layout, tova_true);
    TPageEditor_RemoveElementBox(editor, layout);
    TPageEditor_DetachEventTarget(editor, layout);
    // What is still under the item is no element of the document's.
    while (const tova_pix child = TTree_FirstChild(&editor->fTree, layout))
        TPageEditor_FreeItem(editor, child);
    TPageEditor_KeepElementItem(editor, layout);
}

void THTMLPageMaker_UnformatText(THTMLPageMaker* self, tova_pix item)
{
    TPageEditor* editor = EditorOf(self);
    const tova_pix node = tova_pix(THTMLPageMaker_ElementWord(self, item, 0));
    THTMLPageMaker_SetElementWord(self, item, 0, 0);
    if (editor == nullptr || node == tova_pix_nil || TPageEditor_ItemTypeID(editor, node) != TOVA_EDITOR_TYPEID_TEXTNODE)
        return;
    // Only the text's own node: it stands under its element's item, or, for
    // an element laid out without one (an option out of any list), under
    // the item of the nearest element that has one.
    tova_pix owner = tova_pix_nil;
    for (tova_pix up = TTree_Parent(Doc(self), item); up != tova_pix_nil && owner == tova_pix_nil;
         up = TTree_Parent(Doc(self), up))
        owner = THTMLPageMaker_LayoutItemOf(self, up);
    if (owner == tova_pix_nil || TTree_Parent(&editor->fTree, node) != owner) {
        TOVA_ASSERT_MSG(false, "a text's layout word names another text's node");
        return;
    }
    TPageEditor_RemoveTextBox(editor, node);
    TPageEditor_RemoveTextNodeItem(editor, node);
}

tova_bool THTMLPageMaker_RefreshAround(THTMLPageMaker* self, tova_pix item, tova_bool sync_selects, tova_pix from,
                                       tova_bool from_only)
{
    TPageEditor* editor = EditorOf(self);
    if (editor == nullptr || item == tova_pix_nil)
        return tova_true;
    if (sync_selects && !THTMLPageMaker_SyncSelectAround(self, item))
        return tova_false;
    // The table lays out a cell by what it holds.
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = Doc(self);
    const auto& mark = self->fCellMark;
    tova_pix cell = tova_pix_nil;
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(tree, at)) {
        if (at == mark.fItem && TTree_AncestorsHold(tree, at, mark.fWhen)) {
            cell = mark.fCell;
            break;
        }
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_TD || token == TOVA_HTML_TAG_TH) {
            cell = at;
            break;
        }
        if (token == TOVA_HTML_TAG_TABLE)
            break;
    }
    self->fCellMark = {item, cell, TTree_Ancestry(tree)};
    if (cell != tova_pix_nil)
        THTMLPageMaker_SetCellContent(self, cell);
    tova_pix layout = tova_pix_nil;
    for (tova_pix at = item; at != tova_pix_nil && layout == tova_pix_nil; at = TTree_Parent(Doc(self), at))
        layout = THTMLPageMaker_LayoutItemOf(self, at);
    if (layout == tova_pix_nil)
        layout = editor->fElementRoot;
    if (layout == tova_pix_nil)
        return tova_true;
    // Only what lies from the change on is laid out anew: resetting the whole
    // subtree after each row added to a long table made the table quadratic.
    const tova_pix first = from != tova_pix_nil ? THTMLPageMaker_LayoutItemOf(self, from) : tova_pix_nil;
    if (first != tova_pix_nil)
        TPageEditor_ResetFloatBaseStatesFrom(editor, layout, first, from_only);
    else
        TPageEditor_ResetFloatBaseStates(editor, layout);
    (void)TPageEditor_InvalidateElementContext(editor, layout);
    return tova_true;
}

namespace {

// Whether the layout walk has made the item (entered it): 1 made, 0 not yet,
// -1 not comparable (the item left the document).
int32_t MadeByLayoutWalk(THTMLPageMaker* self, tova_pix item)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    if (state->fStateFlag & TOVA_HTMLSTATE_DONE)
        return 1;
    tova_pix laid = tova_pix_nil;
    int32_t side = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &laid, &side);
    if (laid == tova_pix_nil)
        return 0;
    switch (TTree_CompareOrder(Doc(self), item, TOVA_DOWN, laid, side)) {
    case TOVA_TREE_ORDER_FIRST:
    case TOVA_TREE_ORDER_SAME: return 1;
    case TOVA_TREE_ORDER_SECOND: return 0;
    default: return -1;
    }
}

}  // namespace

void THTMLPageMaker_RenumberLists(THTMLPageMaker* self, tova_pix item, tova_bool all)
{
    TPageEditor* editor = EditorOf(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || outline == nullptr || item == tova_pix_nil)
        return;
    TTree* tree = Doc(self);
    for (tova_pix list = THTMLPageMaker_EnclosingList(self, item); list != tova_pix_nil;
         list = all ? THTMLPageMaker_EnclosingList(self, TTree_Parent(tree, list)) : tova_pix_nil) {
        const int32_t made = MadeByLayoutWalk(self, list);
        if (made < 0)
            return;
        if (made == 0)
            continue;
        (void)THTMLPageMaker_StartListCounter(self, list);
        for (tova_pix at = TTree_FirstChild(tree, list); at != tova_pix_nil && MadeByLayoutWalk(self, at) == 1;) {
            // A nested list numbers its own items.
            if (THTMLPageMaker_IsList(self, at)) {
                at = THTMLPageMaker_NextPastChildren(tree, at, list);
                continue;
            }
            if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_LI)
                if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at)) {
                    const int32_t ordinal = THTMLPageMaker_NextListOrdinal(self, list, at);
                    if (TPageEditor_SetMarkerOrdinal(editor, layout, ordinal))
                        (void)TPageEditor_InvalidateElementContext(editor, layout);
                }
            at = THTMLPageMaker_NextInDocument(tree, at, list);
        }
    }
}

namespace {

// The positions from the layout walk's last one back to (item, side) (its
// start included), each
// handed to `visit` as it is passed; false when the walk never reaches it.
template <typename Visit>
bool EachPositionBack(THTMLPageMaker* self, const THTMLPageMakerState* state, tova_pix item, int32_t side, Visit visit)
{
    TTree* tree = Doc(self);
    tova_pix at = tova_pix_nil;
    int32_t dir = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &at, &dir);
    while (at != tova_pix_nil && !(at == item && dir == side)) {
        if (!visit(at, dir))
            return false;
        THTMLPageMaker_PositionBefore(tree, &at, &dir);
    }
    // The start of the first item to go was passed too: its box goes with it.
    return at == item && dir == side && (side != TOVA_DOWN || visit(at, dir));
}

}  // namespace

tova_bool THTMLPageMaker_UnformatBack(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix item, int32_t side)
{
    TPageEditor* editor = EditorOf(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || outline == nullptr || state != &self->fPrimaryState ||
        state->fUnformatStartPix != tova_pix_nil)
        return tova_false;
    const tova_pix body = TPageOutline_BodyElement(outline);
    // What the walk passed on the way back is all of a kind taken down one by
    // one: the elements it passes whole, and those whose ends it passes (the
    // place's ancestors), whose boxes open again to be added to.
    const bool fits = EachPositionBack(self, state, item, side, [&](tova_pix at, int32_t dir) {
        // Texts go one by one; the document's root, comments and the like have no layout.
        if (IsText(outline, at) || TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            return true;
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (dir == TOVA_UP && (at == body || token == TOVA_HTML_TAG_HTML))
            return true;
        if (TakesMoreThanItsBoxes(token))
            return false;
        return Removable(self, editor, at);
    });
    if (!fits || body == tova_pix_nil || !TPageOutline_IsAncestorOf(outline, body, item))
        return tova_false;
    (void)EachPositionBack(self, state, item, side, [&](tova_pix at, int32_t dir) {
        if (IsText(outline, at)) {
            if (dir == TOVA_DOWN)
                THTMLPageMaker_UnformatText(self, at);
        } else if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT) {
            return true;
        } else if (dir == TOVA_UP) {
            if (at != body && TPageOutline_HTMLToken(outline, at) != TOVA_HTML_TAG_HTML)
                THTMLPageMaker_UnformatElementContent(self, at);
            else if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at))
                // The body's last paragraph takes what the walk makes again.
                if (const tova_pix box = TPageEditor_ElementBoxPix(editor, layout))
                    if (const tova_pix last = TTree_LastChild(&editor->fTree, box);
                        TPageEditor_ItemTypeID(editor, last) == TOVA_EDITOR_TYPEID_PARAGRAPH)
                        TPageEditor_EditAs<TEditorParagraph>(editor, last, [](TEditorParagraph* p) {
                            p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_CLOSED);
                        });
        } else {
            // The paragraph a block closed goes on taking what the walk
            // makes again in the block's place.
            if (const tova_pix anchor =
                    TPageEditor_ElementAnchorItem(editor, THTMLPageMaker_LayoutItemOf(self, at));
                TPageEditor_ItemTypeID(editor, anchor) == TOVA_EDITOR_TYPEID_BLOCK)
                if (const tova_pix before =
                        TTree_FirstChild(&editor->fTree, TTree_Parent(&editor->fTree, anchor)) != anchor
                            ? TTree_Prev(&editor->fTree, anchor)
                            : tova_pix_nil;
                    TPageEditor_ItemTypeID(editor, before) == TOVA_EDITOR_TYPEID_PARAGRAPH)
                    TPageEditor_EditAs<TEditorParagraph>(editor, before, [](TEditorParagraph* p) {
                        p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_CLOSED);
                    });
            THTMLPageMaker_UnformatElement(self, at);
        }
        return true;
    });
    if (editor->fPageLayout)
        editor->fPageLayout->fFlags &= ~uint32_t(TOVA_LAYOUT_VIEW_CURRENT | TOVA_LAYOUT_TIMERS_BOUND);
    return tova_true;
}
