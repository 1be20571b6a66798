// Page-maker element layout: the layout pass's element and text procedures.
#include "tova/libwww/layout/tova_pmaker_html_layout.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/meta/tova_meta.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"
#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_embed.h"
#include "tova/libwww/layout/tova_pmaker_html_form.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"
#include "tova/libwww/layout/tova_pmaker_html_table.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

namespace tova2 {

namespace {

// Lays out an outline tree of HTML elements into editor boxes, one outline item at a time.
// LayoutEnter computes an element's style and hands it to ElementRule, whose rule builds the box
// and records it in the element. Children entered later find that box through ParentBox, and
// LayoutText puts text into it. LayoutLeave then closes the box and undoes the state the enter
// step left in the page maker, such as the link state and the no-text and skip flags. Links,
// scripts, labels and image maps are chained as listeners to the event targets of the boxes, so a
// rule has to make the box before it attaches behaviour. RestyleBody repeats the body's style and
// handler work on boxes that exist already.
constexpr int32_t kAnon = TOVA_STYLE_ENUM_ANON;
// The object word's value for an OBJECT run as an embedded object. ElementRule starts the embed on
// it and LayoutLeave runs the parameter rule on it, so both must test the same value.
constexpr int32_t kObjectAsEmbed = 32;
// Used when a marquee has no SCROLLAMOUNT, and for anchors whose style asks for a marquee.
constexpr int32_t kMarqueeScrollAmount = 6;
// The words of a marquee's parameter record: 0 the depot's entry, 1 the
// scroll amount.
constexpr int32_t kMarqueeScrollWord = 1;
// Anchor kinds of named focus anchors.
constexpr uint32_t kAnchorElement = 6;
// RegisterAnchors gives this kind to BUTTON and INPUT; the other elements it registers get
// kAnchorElement.
constexpr uint32_t kAnchorControl = 22;
// Only BreakRule uses this kind, because RegisterAnchors passes BR by.
constexpr uint32_t kAnchorBreak = 38;
// The page layout's scroll mode bits.
constexpr uint32_t kScrollMask = 0x18;
// The block flag of a paragraph's own block.
constexpr uint32_t kBlockOwnMargins = 0x1000;

// Returns a snapshot of the element's record. The item is unlocked before the return, so callers
// can go on to change the tree without holding a pointer into it. Changes to the copy don't reach
// the tree: they have to be written back under a new lock, as SetElementBox does for its one
// field.
TOutlineElement ReadElement(THTMLPageMaker* maker, tova_pix element)
{
    TOutlineElement record;
    TTree* tree = &maker->fOutline->fTree;
    std::memcpy(&record, TTree_LockItem(tree, element), sizeof record);
    TTree_UnlockItem(tree, element);
    return record;
}

// Expects an element item. The tree walks here test IsElement first, since a parent or sibling may
// be of another kind.
int32_t ElementId(THTMLPageMaker* maker, tova_pix element)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID;
}

// Nil gives false, so the result of a parent or sibling lookup can be passed in unchecked.
bool IsElement(THTMLPageMaker* maker, tova_pix pix)
{
    return pix && TPageOutline_KindOf(maker->fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT;
}

// The box of the nearest ancestor element that has one.
tova_pix ParentBox(THTMLPageMaker* maker, tova_pix item)
{
    // Starts at the parent, so the item's own box is not considered. Ancestors without a box are
    // stepped over: with DIV > MAP > text and no box on MAP, the text lands in DIV's box.
    for (tova_pix p = TTree_Parent(&maker->fOutline->fTree, item); p; p = TTree_Parent(&maker->fOutline->fTree, p))
        if (IsElement(maker, p)) {
            const tova_pix box = THTMLPageMaker_ElementBox(maker, p);
            if (box) return box;
        }
    return tova_pix_nil;
}

// The computed style that a new element inherits from, read from the box ParentBox finds. Nil
// means there is no box above, as for BODY on its first layout, because HTML gets its box only in
// BodyRule. No reference is taken here, so callers pass the result on and don't release it.
tova_pix ParentStyle(THTMLPageMaker* maker, tova_pix item)
{
    const tova_pix box = ParentBox(maker, item);
    if (!box) return tova_pix_nil;
    TEditorElementItem record;
    std::memcpy(&record, TTree_LockItem(&maker->fEditor->fTree, box), sizeof record);
    TTree_UnlockItem(&maker->fEditor->fTree, box);
    return record.fComputedStyle;
}

// The nearest ancestor element of one of the ids, nil when none.
tova_pix Ancestor(THTMLPageMaker* maker, tova_pix element, std::initializer_list<int32_t> ids)
{
    for (tova_pix p = TTree_Parent(&maker->fOutline->fTree, element); p; p = TTree_Parent(&maker->fOutline->fTree, p)) {
        // The walk can pass items that are not elements, and these have no HTML id to compare.
        if (!IsElement(maker, p)) continue;
        const int32_t id = ElementId(maker, p);
        for (int32_t want : ids)
            if (id == want) return p;
    }
    return tova_pix_nil;
}

// Finds the first attribute with the id and hands out its text in place, not as a copy. The
// pointer is good only while the outline's storage stays put, so use it or copy it before anything
// that may move the tree. On false both outputs keep what the caller had in them.
bool Attr(THTMLPageMaker* maker, tova_pix element, int32_t id, const char** out_value, int32_t* out_length)
{
    bool found = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t attr, const char* value, int32_t length) {
        // In these callbacks true means go on to the next attribute and false means stop, which is
        // the reverse of "found".
        if (attr != id) return true;
        found = true;
        *out_value = value;
        *out_length = length;
        return false;
    });
    return found;
}

// A positive whole number of an attribute; false when absent or no number.
bool AttrNumber(THTMLPageMaker* maker, tova_pix element, int32_t id, int32_t* out)
{
    bool got = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t attr, const char* value, int32_t length) {
        if (attr != id) return true;
        // The walk ends at the first attribute with the id even if its text is no number. After
        // false, callers put in their own default and don't rely on the output.
        got = THTMLAttr_LeadingNumber(value, length, out);
        return false;
    });
    return got;
}

// Reads one enumerated property of a computed style, giving the fallback when the style has no
// such value.
int32_t StyleEnum(THTMLPageMaker* maker, tova_pix style, int32_t id, int32_t fallback)
{
    TElementStyleView view;
    TElementStyle_OpenView(&view, &style, maker->fEditor->fElementStyles);
    int32_t e = fallback;
    // The fallback is set again on failure, so the result doesn't depend on what the lookup left
    // in e.
    if (!TElementStyle_TupleEnum(&view, id, &e)) e = fallback;
    TElementStyle_CloseView(&view);
    return e;
}

// ---- Event handlers -------------------------------------------------------------------

struct EventAttribute {
    uint32_t fMask;
    int32_t fAttribute;
};
// Pairs of listener mask and attribute id, read by RegisterEvents to chain scripts and by
// RestyleBody to see which events have one already. The load event, 0x200, is in the table but
// unload, 0x400, is not, so BodyRule and RestyleBody handle that pair in loops of their own.
constexpr EventAttribute kEventAttributes[17] = {
    {0x200, 84},     {0x1000, 79},    {0x8, 77},       {0x10, 85},     {0x20, 89},      {0x40, 88},
    {0x80, 86},      {0x100, 87},     {0x20000, 80},   {0x40000, 75},  {0x800000, 82},  {0x1000000, 81},
    {0x2000000, 83}, {0x8000, 92},    {0x10000, 90},   {0x2000, 91},   {0x4000, 74},
};
// The two table rows with these masks count on FORM elements only; RegisterEvents skips them
// elsewhere.
constexpr uint32_t kSubmitResetMasks = 0x8000 | 0x10000;

// One script listener of an attribute's text chained to the target.
bool ChainScript(THTMLPageMaker* maker, tova_pix target, uint32_t mask, int32_t offset, int32_t length)
{
    // The listener is given the place of the script text as offset and length, not the text
    // itself. A nil listener is reported as false, which the layout procedures turn into the
    // out-of-memory result.
    const tova_pix listener = TPageDepot_MakeScriptListener(maker->fDepot, mask, offset, length, 0);
    if (!listener) return false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, listener);
    return true;
}

// ---- Element rules --------------------------------------------------------------------

// The element's access key: its one character, -1 for none.
int32_t AccessKey(THTMLPageMaker* maker, tova_pix element)
{
    const char* value = nullptr;
    int32_t length = 0;
    // A key of -1 is distinct from 0, so LabelRule can test for "has a key" with key >= 0.
    return Attr(maker, element, kAttrAccesskey, &value, &length) ? THTMLPageMaker_AccessKey(value, length) : -1;
}

// The anchor's link: a link listener of the URL and the target name on the
// box's focus target, with its tab index, link flag and the restyling of
// its state changes.
bool LinkTarget(THTMLPageMaker* maker, tova_pix element, TFixedString url)
{
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    // Without a box there is nothing to click, so this counts as success and not as a failure of
    // the pass.
    if (!box) return true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    if (!target) return false;
    const char* name = nullptr;
    int32_t length = 0;
    TFixedString frame{};
    // The element's own TARGET wins if it isn't empty. Otherwise the document's base target is
    // used, and with neither the frame name stays empty. TARGET="" therefore falls back to the
    // base target too.
    if (Attr(maker, element, kAttrTarget, &name, &length) && length > 0) {
        frame = FixedString_NewSS(name, length);
        if (!frame) return false;
    } else if (maker->fNetDoc && maker->fNetDoc->fBaseTarget) {
        frame = FixedString_NewFS(maker->fNetDoc->fBaseTarget);
    }
    const tova_pix link = TPageDepot_NewLinkListener(maker->fDepot, url, frame);
    // The frame name belongs to this function, so it is released before the listener is checked
    // and goes on both outcomes.
    if (frame) TFixedString_Delete(frame);
    if (!link) return false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, link);
    int32_t tab = 0;
    // A missing, unreadable or negative TABINDEX becomes 0.
    if (!AttrNumber(maker, element, kAttrTabindex, &tab) || tab < 0) tab = 0;
    TPageDepot_SetTargetFocus(maker->fDepot, uint32_t(target), AccessKey(maker, element), tab,
                              maker->fLinkState == 4 ? TOVA_EVENTTARGET_VISITED_LINK : TOVA_EVENTTARGET_LINK);
    // The events whose state changes restyle the link. Bits are added only if a rule matched on
    // the element depends on that state: a hover rule adds 0x140, giving 0x60140, and an active
    // rule adds 0x4, so both together give 0x60144. The hover step assigns and the active step
    // ORs, so their order matters.
    uint32_t events = 0x60000;
    if (maker->fParser) {
        const TOutlineElement item = ReadElement(maker, element);
        if (item.fStyleResult && TCSSLookUpResult_HasPseudo(maker->fParser, item.fStyleResult, TOVA_CSS_PSEUDO_HOVER))
            events = 0x60140;
        if (item.fStyleResult && TCSSLookUpResult_HasPseudo(maker->fParser, item.fStyleResult, TOVA_CSS_PSEUDO_ACTIVE))
            events |= 0x4;
    }
    const tova_pix restyle = TPageDepot_NewObserveStateListener(maker->fDepot, events, 0);
    if (!restyle) return false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, restyle);
    return true;
}

// Handles A and AREA: resolves the link, restyles the element by its link state, builds the box
// and then attaches the link. An element with no usable URL still gets its box, just without link
// style or listener. The style comes in by pointer because the edit may replace the caller's
// reference.
bool AnchorRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix* style)
{
    const char* href = nullptr;
    int32_t length = 0;
    TFixedString url{};
    if (maker->fDepot && Attr(maker, element, kAttrHref, &href, &length)) {
        const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
        char text[512];
        // Longer references are cut to 511 bytes: a length of 600 gives n = 511, one of 20 gives
        // 20.
        const int32_t n = length < int32_t(sizeof text) ? length : int32_t(sizeof text) - 1;
        std::memcpy(text, href, size_t(n));  // the tree's buffer may move while the URL is made
        const int32_t rc = TPageDepot_ResolveURL(maker->fDepot, base, text, n, &url);
        // Running out of memory fails the pass, while any other error only means that the element
        // is no link.
        if (rc == TOVA_E_NOMEM) return false;
        if (rc != TOVA_E_OK) url = TFixedString{};
    }
    const TPageMakerLinkFilterProc filter = maker->fClass ? maker->fClass->fLinkFilterProc : nullptr;
    // The page maker's class can refuse a link. The URL is emptied then, and the steps below treat
    // the element as a plain anchor.
    if (url && filter && !filter(maker, element, nullptr, url)) url = TFixedString{};
    // Reset first, so an anchor without a link doesn't carry the state of an earlier one. The
    // value is 2 for a link and 4 for a visited one, LinkTarget reads it to choose the target
    // flag, and LayoutLeave sets it back to 0.
    maker->fLinkState = 0;
    if (url) {
        maker->fLinkState = TDepotCSSDict_LinkVisited(maker->fDepot, url) ? 4 : 2;
        TElementStyleEdit edit{};
        if (!TElementStyle_BeginEdit(&edit, maker->fEditor->fElementStyles, style, ParentStyle(maker, element)))
            return false;
        edit.fContext = maker->fLinkState;
        THTMLPageMaker_ApplyLinkStyle(maker, &edit);
        // The edit has to end before the display value is read below, since that lookup goes
        // through the style reference.
        if (!TElementStyle_EndEdit(&edit)) return false;
    }
    if (StyleEnum(maker, *style, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE) == TOVA_STYLE_ENUM_WAP_MARQUEE) {
        int32_t params[10] = {};
        params[kMarqueeScrollWord] = kMarqueeScrollAmount;
        const tova_pix box = TPageEditor_BuildMarquee(maker->fEditor, parent_box, nullptr, *style, params);
        if (!box) return false;
        THTMLPageMaker_SetElementBox(maker, element, box);
        // The label step does nothing for an element without a recorded box, so it follows
        // SetElementBox. The other rules keep the same order.
        THTMLPageMaker_ElementLabel(maker, element);
    } else if (!THTMLPageMaker_GenericBox(maker, element, parent_box, *style)) {
        return false;
    }
    // The link is attached last because it needs the focus target of the box just recorded.
    return !url || LinkTarget(maker, element, url);
}

// Steps 1 to 5 of the canvas background propagation over the two styles.
bool PropagateCanvas(THTMLPageMaker* maker, tova_pix* html_ref, tova_pix* body_ref)
{
    TElementStyleStore* store = maker->fEditor->fElementStyles;
    TElementStyleEdit html{};
    TElementStyleEdit body{};
    // Both styles are edited side by side so that values can move from BODY to HTML. The body's
    // edit takes the HTML style as its parent. If the second edit can't start, the first is
    // aborted so that it isn't left open.
    if (!TElementStyle_BeginEdit(&html, store, html_ref, tova_pix_nil)) return false;
    if (!TElementStyle_BeginEdit(&body, store, body_ref, *html_ref)) {
        TElementStyle_AbortEdit(&html);
        return false;
    }
    {
        TElementStyleView view;
        TElementStyle_OpenView(&view, body_ref, store);
        // The page's text colour is taken from BODY's computed style, so RestyleBody refreshes it
        // as well by coming through here.
        maker->fTextColor = TElementStyle_Color(&view);
        TElementStyle_CloseView(&view);
    }
    // A background counts as unset if it has no tuple or is an explicit "no colour". "inherit" is
    // neither, and is handled as a case of its own below.
    auto unset_colour = [](const TStyleTuple* t) {
        return !t || (t->fType == TOVA_STYLE_TUPLE_COLOR && t->fEnum == kAnon && t->uObject.fColor == TOVA_STYLE_NO_COLOR);
    };
    const TStyleTuple* html_bg = TElementStyle_FindEditTuple(&html, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    // BODY's colour moves up only if HTML has none. With a body colour of 0x00FF00 and none on
    // HTML, HTML gets 0x00FF00 and BODY becomes "no colour". If HTML has a colour, both stay as
    // they are.
    if (unset_colour(html_bg)) {
        TStyleTuple* body_bg = TElementStyle_FindEditTuple(&body, TOVA_STYLE_NAME_BACKGROUND_COLOR);
        if (unset_colour(body_bg)) {
            // Neither element sets a colour, so the canvas is painted white.
            TElementStyle_SetColor(&html, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, kAnon, 0xFFFFFF);
        } else if (body_bg->fEnum == TOVA_STYLE_ENUM_INHERIT) {
            // A BODY that inherits from an HTML without a colour has nothing to move up, so both
            // are made white.
            TElementStyle_SetColor(&html, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, kAnon, 0xFFFFFF);
            TElementStyle_SetColor(&body, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, kAnon, 0xFFFFFF);
        } else {
            // Copied by value, since BODY's tuple is overwritten two lines on.
            const TStyleTuple moved = *body_bg;
            TElementStyle_PutTuple(&html, &moved);
            TElementStyle_SetColor(&body, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, kAnon, TOVA_STYLE_NO_COLOR);
        }
    }
    const TStyleTuple* html_image = TElementStyle_FindEditTuple(&html, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
    const TStyleTuple* body_image = TElementStyle_FindEditTuple(&body, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
    // A null URL handle counts as no image, the same as a tuple of another type.
    const bool html_has = html_image && html_image->fType == TOVA_STYLE_TUPLE_URL && html_image->uObject.fHandle;
    const bool body_has = body_image && body_image->fType == TOVA_STYLE_TUPLE_URL && body_image->uObject.fHandle;
    // The image is decided apart from the colour: an HTML with its own colour and no image still
    // takes BODY's image, while BODY keeps its colour.
    if (!html_has && body_has) {
        const TStyleTuple image = *body_image;
        TElementStyle_PutTuple(&html, &image);
        for (int32_t id : {TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, TOVA_STYLE_NAME_BACKGROUND_REPEAT,
                           TOVA_STYLE_NAME_BACKGROUND_POSITION}) {
            const TStyleTuple* t = TElementStyle_FindEditTuple(&body, id);
            // Placement values BODY lacks or inherits are not copied, and HTML keeps what it has
            // for them.
            if (!t || t->fEnum == TOVA_STYLE_ENUM_INHERIT) continue;
            const TStyleTuple copy = *t;
            TElementStyle_PutTuple(&html, &copy);
        }
        // The image and its placement now belong to HTML. BODY goes back to the initial values, or
        // the image would be drawn a second time over the body's own area.
        TElementStyle_SetURL(&body, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_NONE, 0);
        TElementStyle_SetPair(&body, TOVA_STYLE_NAME_BACKGROUND_POSITION, 0, kAnon, 0, 0, 0, 0);
        TElementStyle_SetEnum(&body, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, 0, TOVA_STYLE_ENUM_SCROLL);
        TElementStyle_SetEnum(&body, TOVA_STYLE_NAME_BACKGROUND_REPEAT, 0, TOVA_STYLE_ENUM_REPEAT);
    }
    const TStyleTuple* display = TElementStyle_FindEditTuple(&body, TOVA_STYLE_NAME_DISPLAY);
    const bool hidden = display && display->fEnum == TOVA_STYLE_ENUM_NONE;
    // BODY is laid out as a block whatever its display says, except that "none" is kept: inline or
    // table becomes block.
    TElementStyle_SetEnum(&body, TOVA_STYLE_NAME_DISPLAY, 0x10, hidden ? TOVA_STYLE_ENUM_NONE : TOVA_STYLE_ENUM_BLOCK);
    // Both edits are ended before either result is looked at, so a failure of the first doesn't
    // leave the second open.
    const bool html_ok = TElementStyle_EndEdit(&html);
    const bool body_ok = TElementStyle_EndEdit(&body);
    return html_ok && body_ok;
}

// Turns BODY's SCROLL attribute into the layout's two scroll bits. Without the attribute or a
// layout the bits are left alone.
void ScrollMode(THTMLPageMaker* maker, tova_pix body)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!maker->fLayout || !Attr(maker, body, kAttrScroll, &value, &length)) return;
    tova_ss_strip(&value, &length);
    // The compare ignores case and outer blanks, and any word but yes and no, such as auto, gives
    // 0x08.
    const uint32_t mode = tova_ss_iequal_ss(value, length, "yes", 3)  ? 0x10u
                          : tova_ss_iequal_ss(value, length, "no", 2) ? 0x18u
                                                                      : 0x08u;
    // The old mode is cleared before the new one is set: a flag word of 0x19 with SCROLL=yes
    // becomes 0x01 and then 0x11. Without the clearing, a change from "no" to "yes" would leave
    // 0x18 in place.
    maker->fLayout->fFlag = (maker->fLayout->fFlag & ~kScrollMask) | mode;
}

// Builds the boxes of HTML and BODY together. ElementRule makes none for HTML, because the canvas
// background can only be settled once BODY's style is known.
bool BodyRule(THTMLPageMaker* maker, tova_pix body, tova_pix* body_ref)
{
    const tova_pix html = TTree_Parent(&maker->fOutline->fTree, body);
    tova_pix html_ref = tova_pix_nil;
    // HTML's style is computed a second time here, with no parent style. If BODY's parent is no
    // element, the reference stays nil and the editing starts from that.
    if (IsElement(maker, html) && !THTMLPageMaker_ComputeStyle(maker, html, tova_pix_nil, &html_ref)) return false;
    bool ok = PropagateCanvas(maker, &html_ref, body_ref);
    ScrollMode(maker, body);
    tova_pix box = tova_pix_nil;
    if (ok) {
        box = TPageEditor_AppendBody(maker->fEditor, html_ref, *body_ref);
        ok = box != tova_pix_nil;
    }
    // Only the HTML reference is owned here, and it is released on success and failure alike. The
    // body's belongs to LayoutEnter, which releases it after the rule.
    TElementStyle_Release(&html_ref, maker->fEditor->fElementStyles);
    if (!ok) return false;
    THTMLPageMaker_SetElementBox(maker, body, box);
    // From here on the outline's HTML element stands for the editor's root element.
    if (IsElement(maker, html)) THTMLPageMaker_SetElementBox(maker, html, maker->fEditor->fElementRoot);
    THTMLPageMaker_ElementLabel(maker, body);
    if (maker->fDepot) {
        // The page's load and unload handlers go to the layout root's target.
        uint32_t target = 0;
        for (const EventAttribute& e : {EventAttribute{0x200, kAttrOnload}, EventAttribute{0x400, kAttrOnunload}}) {
            int32_t offset = 0, length = 0;
            if (!THTMLPageMaker_ElementAttr(maker, body, e.fAttribute, &offset, &length)) continue;
            // The target is fetched when the first of the two handlers is found, so a page with
            // neither asks for none here.
            if (!target) target = TPageEditor_ElementFocusTarget(maker->fEditor, maker->fEditor->fElementRoot, nullptr);
            if (!target || !ChainScript(maker, target, e.fMask, offset, length)) return false;
        }
        // The rest of BODY's handlers go to the root as well. Excluding 0x600 (0x200 and 0x400)
        // keeps load and unload from being chained twice. LayoutEnter leaves BODY out of its own
        // registration for the same reason.
        if (!THTMLPageMaker_RegisterEvents(maker, body, maker->fEditor->fElementRoot, 0x600)) return false;
    }
    // Text is taken in from here on; LayoutText drops it while the flag is set.
    maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_NO_TEXT;
    return true;
}

bool BreakRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    // A hidden BR makes no break and no anchor, and that is no failure.
    if (StyleEnum(maker, style, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE) == TOVA_STYLE_ENUM_NONE) return true;
    const char* value = nullptr;
    int32_t length = 0;
    const bool has = Attr(maker, element, kAttrClear, &value, &length);
    const int32_t clear = THTMLPageMaker_BreakClear(
        StyleEnum(maker, style, TOVA_STYLE_NAME_CLEAR, TOVA_STYLE_ENUM_NONE), value, length, has);
    const tova_pix box = TPageEditor_BuildLineBreak(maker->fEditor, parent_box, clear, nullptr);
    if (!box) return false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    const char* id = nullptr;
    int32_t id_length = 0;
    // The ID is registered here and not in RegisterAnchors. No depot, no ID or an empty one is
    // success; only a failed registration is an error.
    return !maker->fDepot || !Attr(maker, element, kAttrId, &id, &id_length) || id_length <= 0 ||
           TPageDepot_AddAnchor(maker->fDepot, id, id_length, kAnchorBreak, box) != tova_pix_nil;
}

// Starts a list's numbering. The list's object word holds the number of its next item, and START
// sets it for OL alone: START=5 stores 5, while START=0, START=-2 or a UL store 1.
bool ListRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    int32_t counter = 1;
    int32_t start = 0;
    if (ElementId(maker, element) == TOVA_TOKEN_HTEL_ol && AttrNumber(maker, element, kAttrStart, &start) &&
        start >= 1)
        counter = start;
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT, counter);
    return THTMLPageMaker_GenericBox(maker, element, parent_box, style);
}

// Numbers an item from its VALUE or the list's counter, then moves the counter on. In an OL with
// START=5 the first two items get 5 and 6; if the third has VALUE=10 it gets 10, and the fourth
// gets 11.
bool ListItemRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const tova_pix list =
        Ancestor(maker, element, {TOVA_TOKEN_HTEL_dir, TOVA_TOKEN_HTEL_menu, TOVA_TOKEN_HTEL_ol, TOVA_TOKEN_HTEL_ul});
    // An LI outside a list is laid out as an ordinary element without a number.
    if (!list) return THTMLPageMaker_GenericBox(maker, element, parent_box, style);
    int32_t number = 0;
    if (!AttrNumber(maker, element, kAttrValue, &number) || number < 1)
        number = THTMLPageMaker_ElementWord(maker, list, TOVA_PMAKER_WORD_OBJECT);
    // Also covers a list element whose record has no such word, since ElementWord reads that as 0.
    if (number < 1) number = 1;
    const tova_pix box = TPageEditor_BuildListElement(maker->fEditor, parent_box, style, number);
    if (!box) return false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    // Counted from the number just used and not from the old counter, so a VALUE shifts the items
    // after it. It is stored once the box exists, so a failed item leaves the counter alone.
    THTMLPageMaker_SetElementWord(maker, list, TOVA_PMAKER_WORD_OBJECT, number + 1);
    return true;
}

bool MarqueeRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    int32_t params[10] = {};
    params[kMarqueeScrollWord] = kMarqueeScrollAmount;
    int32_t amount = 0;
    if (AttrNumber(maker, element, kAttrScrollamount, &amount)) params[kMarqueeScrollWord] = amount;
    const tova_pix box = TPageEditor_BuildMarquee(maker->fEditor, parent_box, nullptr, style, params);
    if (!box) return false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    return true;
}

// IMG, and OBJECT shown as an image.
bool ImageRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const int32_t id = ElementId(maker, element);
    TOVA_ASSERT_MSG(id == TOVA_TOKEN_HTEL_img || id == TOVA_TOKEN_HTEL_object,
                    "info->fBase.fID == TOVA_TOKEN_HTEL_object");
    // For OBJECT the object word already says which form the object takes, so its image is kept in
    // the page-image word. IMG has no such choice and keeps the image in the object word.
    const int32_t word = id == TOVA_TOKEN_HTEL_object ? TOVA_PMAKER_WORD_PAGE_IMAGE : TOVA_PMAKER_WORD_OBJECT;
    const uint32_t inclusion = uint32_t(THTMLPageMaker_ElementWord(maker, element, word));
    // An element without an image gets no box, and layout goes on.
    if (!inclusion) return true;
    const tova_pix box = TPageEditor_BuildImage(maker->fEditor, parent_box, style, inclusion);
    if (!box) return false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    char alt[256];
    int32_t length = 0;
    // An absent or empty ALT is passed over; only a failure to hand over a text that is there
    // fails the rule.
    if (THTMLAttr_Copy(maker->fOutline, element, kAttrAlt, alt, int32_t(sizeof alt), &length) && length > 0 &&
        !THTMLPageMaker_GiveAltText(maker, alt, length, tova_pix(inclusion), box, intptr_t(element)))
        return false;
    return THTMLPageMaker_BindImageMap(maker, element, box) != 0;
}

// Lays out a LABEL and attaches a listener that knows the id of the control it names. Without FOR
// the listener gets an empty id, and the flag set here stays on until LayoutLeave leaves the
// label, so it covers the label's content.
bool LabelRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (!THTMLPageMaker_GenericBox(maker, element, parent_box, style)) return false;
    char id[128];
    int32_t length = 0;
    if (!THTMLAttr_Copy(maker->fOutline, element, kAttrFor, id, int32_t(sizeof id), &length) || length <= 0) {
        // The length alone marks the id as empty, so it is set to 0 even if the copy failed and
        // left something else in it.
        length = 0;
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR;
    }
    if (!maker->fDepot) return true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, THTMLPageMaker_ElementBox(maker, element),
                                                           nullptr);
    // A missing target and a failed listener come out the same, as nil, and both fail the rule.
    const tova_pix label = target ? TPageDepot_NewLabelListener(maker->fDepot, id, length) : tova_pix_nil;
    if (!label) return false;
    const int32_t key = AccessKey(maker, element);
    if (key >= 0) TPageDepot_SetTargetFocus(maker->fDepot, uint32_t(target), key, 0, 0);
    TPageDepot_ChainEventTarget(maker->fDepot, target, label);
    return true;
}

// A paragraph laid out as a block of its own keeps its margins from those
// of the blocks around it.
bool ParagraphRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (!THTMLPageMaker_GenericBox(maker, element, parent_box, style)) return false;
    TTree* tree = &maker->fEditor->fTree;
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    TEditorElementItem item;
    std::memcpy(&item, TTree_LockItem(tree, box), sizeof item);
    TTree_UnlockItem(tree, box);
    // Not each paragraph has a block of its own. If its box item is missing or of another type,
    // there is no block flag to set and the paragraph stays as built.
    if (!item.fBox || TPageEditor_ItemTypeID(maker->fEditor, item.fBox) != TOVA_EDITOR_TYPEID_BLOCK) return true;
    TEditorBlockItem block;
    auto* bytes = TTree_LockItem(tree, item.fBox);
    std::memcpy(&block, bytes, sizeof block);
    // Read, change and write back happen under one lock, so the item's bytes stay in place between
    // the two copies.
    block.fBlockFlag |= kBlockOwnMargins;
    std::memcpy(bytes, &block, sizeof block);
    TTree_UnlockItem(tree, item.fBox);
    return true;
}

bool MetaRule(THTMLPageMaker* maker, tova_pix meta)
{
    // The result depends on the HTTP-EQUIV step alone; the robots step reports nothing here.
    MetaRobots_Apply(maker, meta);
    return MetaHTTPEquiv_Apply(maker, meta);
}

// Each A (with `anchors`) or AREA element inside the map, in document
// order; false when `visit` says stop.
template <typename Visit>
bool EachMapElement(THTMLPageMaker* maker, tova_pix map, bool anchors, Visit visit)
{
    TTree* tree = &maker->fOutline->fTree;
    TTreeTraverse walk{map, TOVA_DOWN, 0};
    tova_pix pix = tova_pix_nil;
    int32_t direction = 0;
    // Takes the downward step onto the map itself, so that meeting the map again in the loop means
    // the walk has come back up and is done.
    TTreeTraverse_Next(&walk, tree, &pix, &direction);
    for (;;) {
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (pix == map || !pix) return true;
        // The traversal passes an element on the way down and again on the way up. Only the way
        // down counts, so each element is visited once and parents come before their children.
        if (direction != TOVA_DOWN || !IsElement(maker, pix)) continue;
        const int32_t id = ElementId(maker, pix);
        if (id == (anchors ? TOVA_TOKEN_HTEL_a : TOVA_TOKEN_HTEL_area) && !visit(pix)) return false;
    }
}

// The image-map rule of a MAP being left: a map target of its name with
// its areas, unless the page has a map of that name already.
bool ImageMapRule(THTMLPageMaker* maker, tova_pix map)
{
    // This runs on leaving MAP, when the elements inside have been entered and their boxes can be
    // looked up. The box is closed first, also for a map that turns out to have no name.
    if (!THTMLPageMaker_CloseBox(maker, map)) return false;
    if (!maker->fDepot) return true;
    const char* name = nullptr;
    int32_t length = 0;
    // NAME comes before ID, and an empty NAME falls back to ID. A map with neither can't be
    // referred to, so it gets no target.
    if ((!Attr(maker, map, kAttrName, &name, &length) || length <= 0) &&
        (!Attr(maker, map, kAttrId, &name, &length) || length <= 0))
        return true;
    // The first map of a name wins; a later one with the same name adds no areas.
    if (TPageDepot_FindAnchor(maker->fDepot, name, length, TOVA_DEPOT_ANCHOR_MAP)) return true;
    const tova_pix target =
        TPageDepot_AddAnchor(maker->fDepot, name, length, TOVA_DEPOT_ANCHOR_MAP, THTMLPageMaker_ElementBox(maker, map));
    if (!target) return false;
    // Anchors drawn with shapes make the map; otherwise its AREA elements do.
    const bool anchors = !EachMapElement(maker, map, true, [&](tova_pix a) {
        const char* value = nullptr;
        int32_t n = 0;
        return !Attr(maker, a, kAttrShape, &value, &n) && !Attr(maker, a, kAttrCoords, &value, &n);
    });
    return EachMapElement(maker, map, anchors, [&](tova_pix area) {
        const char* shape = nullptr;
        const char* coords = nullptr;
        const char* value = nullptr;
        int32_t shape_length = 0, coords_length = 0, n = 0;
        // A null pointer tells AddMapArea that the attribute is missing, which differs from one
        // that is present but empty.
        if (!Attr(maker, area, kAttrShape, &shape, &shape_length)) shape = nullptr;
        if (!Attr(maker, area, kAttrCoords, &coords, &coords_length)) coords = nullptr;
        const bool href = Attr(maker, area, kAttrHref, &value, &n);
        const bool nohref = Attr(maker, area, kAttrNohref, &value, &n);
        return TPageDepot_AddMapArea(maker->fDepot, target, THTMLPageMaker_ElementBox(maker, area), shape,
                                     shape_length, coords, coords_length, href ? tova_true : tova_false,
                                     nohref ? tova_true : tova_false) != tova_pix_nil;
    });
}

// The text of a TITLE outside the head must not show up in the page, so text is turned off until
// TitleLeave. In the head the flag is left alone; BodyRule is what clears it later.
void TitleEnter(THTMLPageMaker* maker)
{
    if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD)) maker->fFlags |= TOVA_PAGEMAKER_FLAG_NO_TEXT;
}

void TitleLeave(THTMLPageMaker* maker)
{
    if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD)) maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_NO_TEXT;
}

// Step 3 of the element rule; false without memory.
bool ElementRule(THTMLPageMaker* maker, tova_pix element, int32_t id, tova_pix parent_box, tova_pix* style)
{
    // Rules return true both for a box made and for a box deliberately not made. False makes
    // LayoutEnter end with the out-of-memory result, so ordinary bad markup should not give false.
    switch (id) {
    case TOVA_TOKEN_HTEL_a:
    case TOVA_TOKEN_HTEL_area: return AnchorRule(maker, element, parent_box, style);
    case TOVA_TOKEN_HTEL_applet:
        if (THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT)) {
            // LayoutLeave clears this flag, and it does so by testing the same object word. The
            // word must not change between entering and leaving, or the flag would stay set for
            // what follows.
            maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
            return THTMLPageMaker_StartEmbedObject(maker, element, parent_box, *style);
        }
        return THTMLPageMaker_GenericBox(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_body: return BodyRule(maker, element, style);
    case TOVA_TOKEN_HTEL_br: return BreakRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_button: return THTMLPageMaker_StartButton(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_form: return THTMLPageMaker_StartForm(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_optgroup: return THTMLPageMaker_StartOptGroup(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_option: return THTMLPageMaker_StartOption(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_select: return THTMLPageMaker_StartSelect(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_textarea: return THTMLPageMaker_StartTextArea(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_input: return THTMLPageMaker_StartInput(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_caption:
    case TOVA_TOKEN_HTEL_x_caption:
    case TOVA_TOKEN_HTEL_x_td:
    case TOVA_TOKEN_HTEL_x_tr: return THTMLPageMaker_StartCaption(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_table: return THTMLPageMaker_StartTable(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_tbody:
    case TOVA_TOKEN_HTEL_tfoot:
    case TOVA_TOKEN_HTEL_thead: return THTMLPageMaker_StartRowGroup(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_td:
    case TOVA_TOKEN_HTEL_th: return THTMLPageMaker_StartCell(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_tr: return THTMLPageMaker_StartRow(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_col: return THTMLPageMaker_StartColumn(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_colgroup: return THTMLPageMaker_StartColumnGroup(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_dir:
    case TOVA_TOKEN_HTEL_menu:
    case TOVA_TOKEN_HTEL_ol:
    case TOVA_TOKEN_HTEL_ul: return ListRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_frame: return THTMLPageMaker_StartFrame(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_frameset: return THTMLPageMaker_StartFrameSet(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_iframe: return THTMLPageMaker_StartIFrame(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_html:
    // HTML gets its box in BodyRule, and an end-of-form item has none.
    case TOVA_TOKEN_HTEL_end_form: return true;
    case TOVA_TOKEN_HTEL_img: return ImageRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_label: return LabelRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_li: return ListItemRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_marquee: return MarqueeRule(maker, element, parent_box, *style);
    case TOVA_TOKEN_HTEL_meta: return MetaRule(maker, element);
    case TOVA_TOKEN_HTEL_object:
        // The object word picks the form: 0 lays the content out as an ordinary element, and the
        // values with a case of their own show the object as an image, an inline frame or an
        // embed. Any other value makes no box, yet still sets the skip flag.
        switch (THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT)) {
        case 0: return THTMLPageMaker_GenericBox(maker, element, parent_box, *style);
        case 51: maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT; return ImageRule(maker, element, parent_box, *style);
        case 49:
            maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
            return THTMLPageMaker_StartIFrame(maker, element, parent_box, *style);
        case kObjectAsEmbed:
            maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
            return THTMLPageMaker_StartEmbedObject(maker, element, parent_box, *style);
        default: maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT; return true;
        }
    case TOVA_TOKEN_HTEL_p:
        // A paragraph must come here without a box; a second one would replace the first in the
        // record and leave it without an owner in the outline.
        TOVA_ASSERT_MSG(THTMLPageMaker_ElementBox(maker, element) == tova_pix_nil,
                        "in_box->uElement.fBase.fEditorElement == tova_pix_nil");
        return ParagraphRule(maker, element, parent_box, *style);
    // Keeps the script's source out of the page's text. LayoutLeave turns text on again unless the
    // keep flag is set.
    case TOVA_TOKEN_HTEL_script: maker->fFlags |= TOVA_PAGEMAKER_FLAG_NO_TEXT; return true;
    case TOVA_TOKEN_HTEL_title: TitleEnter(maker); return true;
    case TOVA_TOKEN_HTEL_embed: return THTMLPageMaker_EmbedRule(maker, element, parent_box, *style);
    default: return THTMLPageMaker_GenericBox(maker, element, parent_box, *style);
    }
}

}  // namespace

// ---- Element words and boxes --------------------------------------------------------------

int32_t THTMLPageMaker_ElementWord(THTMLPageMaker* maker, tova_pix element, int32_t index)
{
    const TOutlineElement record = ReadElement(maker, element);
    if (index < 0 || index >= THTMLPageMaker_ElementWordCount(&record.fName)) return 0;
    int32_t value = 0;
    TTree* tree = &maker->fOutline->fTree;
    std::memcpy(&value, static_cast<uint8_t*>(TTree_LockItem(tree, element)) + sizeof(TOutlineElement) + 4 * index,
                sizeof value);
    TTree_UnlockItem(tree, element);
    return value;
}

// The counterpart of ElementWord. A write outside the element's word count is dropped silently,
// because it would run over the end of the item.
void THTMLPageMaker_SetElementWord(THTMLPageMaker* maker, tova_pix element, int32_t index, int32_t value)
{
    const TOutlineElement record = ReadElement(maker, element);
    if (index < 0 || index >= THTMLPageMaker_ElementWordCount(&record.fName)) return;
    TTree* tree = &maker->fOutline->fTree;
    std::memcpy(static_cast<uint8_t*>(TTree_LockItem(tree, element)) + sizeof(TOutlineElement) + 4 * index, &value,
                sizeof value);
    TTree_UnlockItem(tree, element);
}

// The default rule, and the last step of several others. The box is recorded before the label is
// set, since ElementLabel looks it up in the element's record.
tova_bool THTMLPageMaker_GenericBox(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const tova_pix box = TPageEditor_BuildElement(maker->fEditor, parent_box, nullptr, style);
    if (!box) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    return tova_true;
}

tova_bool THTMLPageMaker_CloseBox(THTMLPageMaker* maker, tova_pix element)
{
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    // An element without a box counts as closed, so leave steps can call this without asking
    // whether the enter step made one.
    return !box || TPageEditor_CloseElement(maker->fEditor, box) ? tova_true : tova_false;
}

// Nil until a rule has recorded a box. ParentBox relies on that to step over the element.
tova_pix THTMLPageMaker_ElementBox(THTMLPageMaker* maker, tova_pix element)
{
    return ReadElement(maker, element).fEditorElement;
}

// Writes the one field in place and not the whole record, so other fields changed since an earlier
// ReadElement are kept.
void THTMLPageMaker_SetElementBox(THTMLPageMaker* maker, tova_pix element, tova_pix box)
{
    TTree* tree = &maker->fOutline->fTree;
    auto* bytes = static_cast<uint8_t*>(TTree_LockItem(tree, element));
    std::memcpy(bytes + offsetof(TOutlineElement, fEditorElement), &box, sizeof box);
    TTree_UnlockItem(tree, element);
}

void THTMLPageMaker_ElementLabel(THTMLPageMaker* maker, tova_pix element)
{
    const TOutlineElement record = ReadElement(maker, element);
    if (!record.fEditorElement) return;
    // Names from other markup languages get no label, because the name below comes from the HTML
    // element table.
    if (record.fName.fLanguage != cTova_LangHTML && record.fName.fLanguage != cTova_LangXHTML &&
        record.fName.fLanguage != cTova_LangAnonymous)
        return;
    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(maker->fOutline, element);
    TPageEditor_SetElementName(maker->fEditor, record.fEditorElement, info->fToken.fName);
}

// Settles which side a BR clears. A CLEAR property in the style beats the attribute: a style of
// left with CLEAR=right gives left. ALL and BOTH mean the same, case doesn't matter, and an
// unknown word clears nothing.
int32_t THTMLPageMaker_BreakClear(int32_t style_clear, const char* value, int32_t length, tova_bool has_attr)
{
    if (style_clear != TOVA_STYLE_ENUM_NONE) return style_clear;
    if (!has_attr) return TOVA_STYLE_ENUM_NONE;
    if (tova_ss_iequal_ss(value, length, "left", 4)) return TOVA_STYLE_ENUM_LEFT;
    if (tova_ss_iequal_ss(value, length, "right", 5)) return TOVA_STYLE_ENUM_RIGHT;
    if (tova_ss_iequal_ss(value, length, "all", 3) || tova_ss_iequal_ss(value, length, "both", 4))
        return TOVA_STYLE_ENUM_BOTH;
    return TOVA_STYLE_ENUM_NONE;
}

// ---- The pass procedures ------------------------------------------------------------------

int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* maker, tova_pix item, void*)
{
    // Set for scripts and for titles outside the head, and cleared when BODY is entered.
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_NO_TEXT) return 0;
    const tova_pix parent_box = ParentBox(maker, item);
    // Text with no box above it has nowhere to go and is dropped without an error.
    if (!parent_box) return 0;
    TOutlineText text;
    TTree* tree = &maker->fOutline->fTree;
    std::memcpy(&text, TTree_LockItem(tree, item), sizeof text);
    TTree_UnlockItem(tree, item);
    // The editor is told 1 for literal text, 2 for a soft hyphen and 0 for anything else.
    const int32_t variant = text.fType->fVariant == TOVA_OUTLINE_TEXT_LITERAL       ? 1
                            : text.fType->fVariant == TOVA_OUTLINE_TEXT_SOFT_HYPHEN ? 2
                                                                                    : 0;
    return TPageEditor_BuildText(maker->fEditor, parent_box, variant, text.fOffset, text.fLength)
               ? 0
               : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The way down: filters by page state, computes the style, runs the element's rule and then
// registers its event handlers.
int32_t THTMLPageMaker_LayoutEnter(THTMLPageMaker* maker, tova_pix item, void*)
{
    const tova_pix parent = TTree_Parent(&maker->fOutline->fTree, item);
    // An element always hangs below something in the outline. One without a parent is an error of
    // the pass, not a lack of memory.
    if (!parent) return TOVA_PAGEMAKER_PASS_FAIL;
    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(maker->fOutline, item);
    // Once the page is a frameset, only elements flagged as frame elements are laid out; the rest
    // are passed over without failing.
    if ((maker->fFlags & TOVA_PAGEMAKER_FLAG_FRAMESET) && !(info->fFlags & TOVA_HTEL_FLAG_FRAME)) return 0;
    const int32_t id = info->fToken.fID;
    // In the head no boxes or styles are made. META still has its effect, and the other elements
    // do nothing to the layout.
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD) {
        if (id == TOVA_TOKEN_HTEL_meta) return MetaRule(maker, item) ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
        if (id == TOVA_TOKEN_HTEL_title) TitleEnter(maker);
        return 0;
    }
    tova_pix style = tova_pix_nil;
    if (!THTMLPageMaker_ComputeStyle(maker, item, ParentStyle(maker, item), &style)) return TOVA_PAGEMAKER_PASS_NOMEM;
    // The rule gets the address of the style because AnchorRule and BodyRule edit it. The release
    // below therefore has to act on the reference as it stands afterwards, and it runs whether or
    // not the rule worked.
    bool ok = ElementRule(maker, item, id, ParentBox(maker, item), &style);
    TElementStyle_Release(&style, maker->fEditor->fElementStyles);
    // BODY's handlers were put on the root by BodyRule. An element that got no box passes through
    // here without effect, since RegisterEvents accepts a nil box.
    if (ok && id != TOVA_TOKEN_HTEL_body && id != TOVA_TOKEN_HTEL_frameset && id != TOVA_TOKEN_HTEL_input)
        ok = THTMLPageMaker_RegisterEvents(maker, item, THTMLPageMaker_ElementBox(maker, item), 0);
    return ok ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The way up: closes what the enter step opened and takes back the page maker's state. An element
// set apart in ElementRule usually needs a matching case here.
int32_t THTMLPageMaker_LayoutLeave(THTMLPageMaker* maker, tova_pix item, void*)
{
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_FRAMESET) return 0;
    const int32_t id = ElementId(maker, item);
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD) {
        // Leaving HEAD is what ends head mode, so the elements after it get boxes.
        if (id == TOVA_TOKEN_HTEL_head) maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_IN_HEAD;
        if (id == TOVA_TOKEN_HTEL_title) TitleLeave(maker);
        return 0;
    }
    bool ok = true;
    switch (id) {
    case TOVA_TOKEN_HTEL_a:
    case TOVA_TOKEN_HTEL_area:
        // Ends the link state AnchorRule set, so it doesn't reach content after the link.
        maker->fLinkState = 0;
        ok = THTMLPageMaker_CloseBox(maker, item);
        break;
    case TOVA_TOKEN_HTEL_applet:
    case TOVA_TOKEN_HTEL_object: {
        const int32_t word = THTMLPageMaker_ElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT);
        // A nonzero word means ElementRule set the skip flag, and this is where it ends. With 0
        // the element was laid out as an ordinary box and only needs closing.
        if (word) {
            maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
            // Parameters are handled on leaving, when the elements inside have been passed. APPLET
            // has just the embed form, while OBJECT may also be an image or a frame.
            if (id == TOVA_TOKEN_HTEL_applet || word == kObjectAsEmbed) ok = THTMLPageMaker_ObjectParamRule(maker, item);
        } else {
            ok = THTMLPageMaker_CloseBox(maker, item);
        }
        break;
    }
    case TOVA_TOKEN_HTEL_br:
    case TOVA_TOKEN_HTEL_col:
    case TOVA_TOKEN_HTEL_colgroup:
    case TOVA_TOKEN_HTEL_embed:
    case TOVA_TOKEN_HTEL_frame:
    case TOVA_TOKEN_HTEL_frameset:
    case TOVA_TOKEN_HTEL_hr:
    case TOVA_TOKEN_HTEL_html:
    case TOVA_TOKEN_HTEL_iframe:
    case TOVA_TOKEN_HTEL_img:
    case TOVA_TOKEN_HTEL_input:
    case TOVA_TOKEN_HTEL_meta:
    // These have nothing to close at this point. BODY is not among them and goes to the default
    // case.
    case TOVA_TOKEN_HTEL_end_form: break;
    case TOVA_TOKEN_HTEL_td:
    case TOVA_TOKEN_HTEL_th: ok = THTMLPageMaker_EndCell(maker, item); break;
    case TOVA_TOKEN_HTEL_label:
        maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR;
        ok = THTMLPageMaker_CloseBox(maker, item);
        break;
    // For the form elements the end step comes before the box is closed, and a failed end step
    // leaves the box unclosed because the pass reports failure anyway.
    case TOVA_TOKEN_HTEL_optgroup: ok = THTMLPageMaker_EndOptGroup(maker, item) && THTMLPageMaker_CloseBox(maker, item); break;
    case TOVA_TOKEN_HTEL_option: ok = THTMLPageMaker_EndOption(maker, item) && THTMLPageMaker_CloseBox(maker, item); break;
    case TOVA_TOKEN_HTEL_select: ok = THTMLPageMaker_EndSelect(maker, item) && THTMLPageMaker_CloseBox(maker, item); break;
    case TOVA_TOKEN_HTEL_textarea: ok = THTMLPageMaker_EndTextArea(maker, item) && THTMLPageMaker_CloseBox(maker, item); break;
    case TOVA_TOKEN_HTEL_script:
        // The keep flag lets text stay off after the script.
        if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_KEEP_NO_TEXT)) maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_NO_TEXT;
        break;
    case TOVA_TOKEN_HTEL_title: TitleLeave(maker); break;
    case TOVA_TOKEN_HTEL_map: ok = ImageMapRule(maker, item); break;
    default: ok = THTMLPageMaker_EndElement(maker, item); break;
    }
    return ok ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// Registers an element's ID, and for A, AREA and IMG also its NAME, as named anchors on its box.
// An A with NAME="x" and ID="y" gets two anchors; a DIV with the same attributes gets only "y".
tova_bool THTMLPageMaker_RegisterAnchors(THTMLPageMaker* maker, tova_pix element)
{
    if (!maker->fDepot) return tova_true;
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    const int32_t id = ElementId(maker, element);
    uint32_t kind = kAnchorElement;
    bool with_name = false;
    switch (id) {
    case TOVA_TOKEN_HTEL_a:
    case TOVA_TOKEN_HTEL_area:
    case TOVA_TOKEN_HTEL_img: with_name = true; break;
    case TOVA_TOKEN_HTEL_button:
    case TOVA_TOKEN_HTEL_input: kind = kAnchorControl; break;
    case TOVA_TOKEN_HTEL_br:
    case TOVA_TOKEN_HTEL_map:
    case TOVA_TOKEN_HTEL_optgroup:
    // BreakRule and ImageMapRule register anchors of their own for BR and MAP, so these are left
    // out here.
    case TOVA_TOKEN_HTEL_option: return tova_true;
    default: break;
    }
    bool ok = true;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t attr, const char* value, int32_t length) {
        if ((attr == kAttrId || (with_name && attr == kAttrName)) && length > 0 &&
            !TPageDepot_AddAnchor(maker->fDepot, value, length, kind, box))
            ok = false;
        // Returning ok ends the walk at the first failure.
        return ok;
    });
    return ok ? tova_true : tova_false;
}

// Chains a script listener for each event attribute the element has, leaving out the masks in
// `excluded`. Callers use that for events they have handled themselves.
tova_bool THTMLPageMaker_RegisterEvents(THTMLPageMaker* maker, tova_pix element, tova_pix box, uint32_t excluded)
{
    if (!maker->fDepot || !box) return tova_true;
    const bool form = ElementId(maker, element) == TOVA_TOKEN_HTEL_form;
    uint32_t target = 0;
    for (const EventAttribute& e : kEventAttributes) {
        if ((e.fMask & kSubmitResetMasks) && !form) continue;
        if (e.fMask & excluded) continue;
        int32_t offset = 0, length = 0;
        if (!THTMLPageMaker_ElementAttr(maker, element, e.fAttribute, &offset, &length)) continue;
        // Asked for at the first handler found and kept for the rest, so an element without
        // handlers needs no event target.
        if (!target) target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
        if (!target || !ChainScript(maker, target, e.fMask, offset, length)) return tova_false;
    }
    return tova_true;
}

// Connects an image to its map. USEMAP is looked at first and, if present, settles the matter:
// ISMAP is then ignored, even when the USEMAP name is empty.
tova_bool THTMLPageMaker_BindImageMap(THTMLPageMaker* maker, tova_pix element, tova_pix box)
{
    if (!maker->fDepot) return tova_true;
    char name[128];
    int32_t length = 0;
    if (THTMLAttr_Copy(maker->fOutline, element, kAttrUsemap, name, int32_t(sizeof name), &length)) {
        // The leading # is not part of the map's name: "#nav" with length 4 becomes "nav" with
        // length 3. A bare "#" leaves 0 and binds nothing.
        const char* map = name[0] == '#' ? name + 1 : name;
        const int32_t map_length = name[0] == '#' ? length - 1 : length;
        if (map_length <= 0) return tova_true;
        const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
        const tova_pix usemap = target ? TPageDepot_NewUsemapListener(maker->fDepot, map, map_length) : tova_pix_nil;
        if (!usemap) return tova_false;
        TPageDepot_ChainEventTarget(maker->fDepot, target, usemap);
        return tova_true;
    }
    const char* value = nullptr;
    if (!Attr(maker, element, kAttrIsmap, &value, &length)) return tova_true;
    // A server-side map answers through the link of the anchor around it.
    const tova_pix anchor = Ancestor(maker, element, {TOVA_TOKEN_HTEL_a});
    const tova_pix anchor_box = anchor ? THTMLPageMaker_ElementBox(maker, anchor) : tova_pix_nil;
    // Zeroed, so with no anchor or no anchor box the event target below reads as none.
    TEditorElementItem anchor_item{};
    if (anchor_box) {
        std::memcpy(&anchor_item, TTree_LockItem(&maker->fEditor->fTree, anchor_box), sizeof anchor_item);
        TTree_UnlockItem(&maker->fEditor->fTree, anchor_box);
    }
    // The anchor was entered before the image inside it, so its link listener is already on its
    // target.
    const tova_pix link = anchor_item.fEventTarget
                              ? TPageDepot_FirstListenerOfType(maker->fDepot, tova_pix(anchor_item.fEventTarget),
                                                               tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC)
                              : tova_pix_nil;
    // ISMAP without a working link around it does nothing, and the image stays an ordinary one.
    if (!link) return tova_true;
    const TDepotListener record = TPageDepot_ReadListener(maker->fDepot, link);
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    // The link's two stored values, its URL and target name, are passed on, so the map leads where
    // the anchor does.
    const tova_pix ismap = target ? TPageDepot_NewIsmapListener(maker->fDepot, TFixedString{uint32_t(record.fValue1)},
                                                                TFixedString{uint32_t(record.fValue2)})
                                  : tova_pix_nil;
    if (!ismap) return tova_false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, ismap);
    return tova_true;
}

tova_bool THTMLPageMaker_RestyleBody(THTMLPageMaker* maker)
{
    // The body is the element of HTML after its HEAD: a repeated BODY start
    // tag gave it attributes after its box was made.
    TTree* tree = &maker->fOutline->fTree;
    tova_pix html = tova_pix_nil;
    for (tova_pix p = TTree_FirstChild(tree, tree->fRootPix); p && !html; p = TTree_Next(tree, p))
        if (IsElement(maker, p) && ElementId(maker, p) == TOVA_TOKEN_HTEL_html) html = p;
    tova_pix body = tova_pix_nil;
    for (tova_pix p = html ? TTree_FirstChild(tree, html) : tova_pix_nil; p && !body; p = TTree_Next(tree, p))
        if (IsElement(maker, p) && ElementId(maker, p) != TOVA_TOKEN_HTEL_head) body = p;
    const tova_pix body_box = body ? THTMLPageMaker_ElementBox(maker, body) : tova_pix_nil;
    // If BODY has no box yet, its coming layout will use the new attributes, so there is nothing
    // to redo.
    if (!body_box || !maker->fEditor->fElementRoot) return tova_true;
    // The new attributes become BODY's rules, matched again.
    if (!THTMLPageMaker_BodyColorRules(maker, maker->fOutline, body)) return tova_false;
    if (maker->fDepot) {
        TOutlineElement item;
        std::memcpy(&item, TTree_LockItem(tree, body), sizeof item);
        TTree_UnlockItem(tree, body);
        tova_pix rules = tova_pix_nil;
        // The tree is not locked during the matching. The whole record is written back afterwards
        // from the copy, so nothing may change this element's record in between.
        TPageDepot_MatchStyleRules(maker->fDepot, maker->fOutline, body, item.fAttrList, &rules);
        item.fStyleResult = rules;
        std::memcpy(TTree_LockItem(tree, body), &item, sizeof item);
        TTree_UnlockItem(tree, body);
    }
    TElementStyleStore* store = maker->fEditor->fElementStyles;
    // Both start as nil, because the chain below can stop at any step and the two releases run in
    // each case.
    tova_pix html_ref = tova_pix_nil;
    tova_pix body_ref = tova_pix_nil;
    bool ok = THTMLPageMaker_ComputeStyle(maker, html, tova_pix_nil, &html_ref) &&
              THTMLPageMaker_ComputeStyle(maker, body, tova_pix_nil, &body_ref) &&
              PropagateCanvas(maker, &html_ref, &body_ref) &&
              TPageEditor_ReplaceStyle(maker->fEditor, maker->fEditor->fElementRoot, html_ref, tova_false) &&
              TPageEditor_ReplaceStyle(maker->fEditor, body_box, body_ref, tova_false);
    TElementStyle_Release(&html_ref, store);
    TElementStyle_Release(&body_ref, store);
    if (!ok || !maker->fDepot) return ok ? tova_true : tova_false;
    // The handlers go to the root's target but for the events it has already.
    const tova_pix root_target = TPageEditor_ElementFocusTarget(maker->fEditor, maker->fEditor->fElementRoot, nullptr);
    if (!root_target) return tova_false;
    // Collects the events the root already has a script for, so the first BODY tag's handlers stay
    // and a repeated tag only adds new ones. If 0x8 is there and the new tag has handlers for 0x8
    // and 0x10, only the one for 0x10 is chained.
    uint32_t chained = 0;
    for (const EventAttribute& e : kEventAttributes)
        if (TPageDepot_FindListenerByMask(maker->fDepot, root_target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, e.fMask))
            chained |= e.fMask;
    for (const EventAttribute& e : {EventAttribute{0x200, kAttrOnload}, EventAttribute{0x400, kAttrOnunload}}) {
        if (TPageDepot_FindListenerByMask(maker->fDepot, root_target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, e.fMask)) {
            chained |= e.fMask;
            continue;
        }
        int32_t offset = 0, length = 0;
        if (!THTMLPageMaker_ElementAttr(maker, body, e.fAttribute, &offset, &length)) continue;
        if (!ChainScript(maker, root_target, e.fMask, offset, length)) return tova_false;
        chained |= e.fMask;
    }
    // 0x600 is excluded in any case, because the loop above has dealt with load and unload.
    return THTMLPageMaker_RegisterEvents(maker, body, maker->fEditor->fElementRoot, chained | 0x600);
}

tova_pix THTMLPageMaker_ParentBox(THTMLPageMaker* maker, tova_pix item) { return ParentBox(maker, item); }

// As with the local function, the reference belongs to the parent's box and is not the caller's to
// release.
tova_pix THTMLPageMaker_ParentStyle(THTMLPageMaker* maker, tova_pix item) { return ParentStyle(maker, item); }

}  // namespace tova2
