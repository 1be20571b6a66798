// HTML page maker: the style walk's per-element work, the canvas style, the
// page matched and restyled again (also for an element's dynamic state) and
// the late defaults.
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
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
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

// The content of an object that the scan passed over while the object stood
// for its picture is scanned now, as the scan would have, so that what it
// asks for is asked for. 0, -2 while a nested element waits, or -6.
int32_t ScanFallbackContent(THTMLPageMaker* self, tova_pix object)
{
    TTree* tree = Tree(self);
    const THTMLHookTable* scan = &THTMLPageMaker_Class(self)->fScan;
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, object, TOVA_DOWN);
    tova_pix at = tova_pix_nil;
    int32_t direction = TOVA_DOWN;
    (void)TTreeTraverse_Next(&walk, tree, &at, &direction);  // the object itself
    for (;;) {
        (void)TTreeTraverse_Next(&walk, tree, &at, &direction);
        if (at == object || at == tova_pix_nil)
            return 0;
        // A nested element that waits has the walk begin again next time:
        // the elements keep what the scan did for them. The skip a nested
        // object set is not left behind for the page's own scan.
        if (const int32_t answer = THTMLPageMaker_CallHook(self, scan, at, direction); answer != 0) {
            Clear(self, TOVA_HTMLSTATE_SCAN_SKIP);
            return answer;
        }
    }
}

// An object whose data came and turned out to be no picture (an error answer,
// data no decoder reads) cannot be shown: it keeps its fallback content rather
// than standing as a broken picture. One whose data is yet to come stays a
// picture: the depot may load it later. 0, -2 while its content is scanned, -6.
int32_t KeepFallbackOfFailedPicture(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = Depot(self);
    const tova_pix use = ImageUse(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    if (depot == nullptr || use == tova_pix_nil)
        return 0;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, use);
    if (inclusion == tova_pix_nil || TPageDepot_InclusionContent(depot, inclusion) == nullptr ||
        !(TPageDepot_ImageFlags(depot, inclusion) & TOVA_IMAGEINC_FAILED))
        return 0;
    if (const int32_t scanned = ScanFallbackContent(self, item); scanned != 0)
        return scanned;
    TPageDepot_RemovePageImage(depot, use);
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed), 0);
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs),
                                  uintptr_t(TOVA_HTMLOBJECT_FALLBACK));
    return 0;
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
        // The html element was matched before the head's sheets were read:
        // the canvas takes its style from what they give it.
        if (const tova_pix html = TTree_Parent(Tree(self), item); IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            uint32_t html_match = 0;
            if (THTMLPageMaker_ElementStyleMatch(self, html, &html_match) == TOVA_E_NOMEM)
                return TOVA_E_NOMEM;
            THTMLPageMaker_SetElementWord(self, html, 0, html_match);
        }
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
                TOVA_HTMLOBJECT_IMAGE) {
            if (!ImageSettled(self, item, TOVA_HTML_WORD(uObjectElement.fPageEmbed)))
                return TOVA_E_WOULDBLOCK;
            if (const int32_t kept = KeepFallbackOfFailedPicture(self, item); kept != 0)
                return kept;
        }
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

uint32_t THTMLPageMaker_ElementLinkState(THTMLPageMaker* self, TPageOutline* tree, tova_pix element)
{
    if (tree != Outline(self))
        return 0;
    // What an anchor holds is styled in the anchor's state.
    tova_pix anchor = element;
    while (anchor != tova_pix_nil && TPageOutline_HTMLToken(tree, anchor) != TOVA_HTML_TAG_A)
        anchor = TTree_Parent(&tree->fTree, anchor);
    if (anchor == tova_pix_nil)
        return 0;
    TURLString url = tova_handle_nil;
    (void)LinkURL(self, anchor, &url);
    if (!url)
        return 0;
    const uint32_t state = AnchorState(self, anchor, url) & (kLinkState | kVisitedState);
    TFixedString_AddRefCount(url, -1);
    return state;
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
            // Right of centre moves it right; a right-to-left page starts there anyway.
            right = rtl || x > ((flag & TOVA_STYLE_SCALARPAIR_FLOAT) ? 50000 : 50);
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

// The pane's layout option for the narrow screen's paddings; with the page
// flag of the maximum side margins list items and backgrounds take none.
constexpr uint32_t kNarrowScreen = 0x02;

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
    const bool narrow_padding_off = (htmlstyle::PageFlags(self) & htmlstyle::kPageMaxSides) != 0;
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
