// HTML page maker: the replaced items: images with their maps, embedded
// objects, objects and applets, frame sets, frames and inline frames, each
// with its depot record and its layout item.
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

tova_bool THTMLPageMaker_RebindMaps(THTMLPageMaker* self)
{
    TPageDepot* depot = Depot(self);
    TPageOutline* outline = Outline(self);
    if (depot == nullptr || outline == nullptr)
        return tova_true;
    TTree* tree = Tree(self);
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(tree, at, root)) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT || Token(self, at) != TOVA_HTML_TAG_MAP)
            continue;
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at);
        if (layout == tova_pix_nil)
            continue;
        // Pictures resolved to the map look it up again, with its areas as they are now.
        TPageDepot_RemoveMapsOf(depot, uintptr_t(layout));
        if (!BindMap(self, depot, at))
            return tova_false;
    }
    TPageDepot_UpdateAllBounds(depot);
    return tova_true;
}

void THTMLPageMaker_ForgetMapsIn(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr || first == tova_pix_nil)
        return;
    TTree* tree = Tree(self);
    for (tova_pix sibling = first; sibling; sibling = sibling == last ? tova_pix_nil : TTree_Next(tree, sibling))
        for (tova_pix at = sibling; at; at = THTMLPageMaker_NextInDocument(tree, at, sibling))
            if (TPageOutline_ItemTypeID(Outline(self), at) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                Token(self, at) == TOVA_HTML_TAG_MAP)
                if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at))
                    TPageDepot_RemoveMapsOf(depot, uintptr_t(layout));
}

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
    // The value is as the parser read the page; the picture's text is drawn in the internal set.
    const TString decoded = alt.fLength > 0 ? WWWUtil_DecodeToString(alt.fText, alt.fLength, nullptr,
                                                                     TPageDepot_DocumentCharset(depot, 1),
                                                                     CharSet_ReadAs(TPageDepot_DocumentCharset(depot, 0)), 5)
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

// The layout element made for a document element stands for it.
void LinkLayout(TPageEditor* e, tova_pix element, tova_pix layout)
{
    if (layout)
        TPageEditor_EditAs<TEditorElement>(e, layout, [&](TEditorElement* el) { el->fDocNode = element; });
}

// The editor that lays out an embedded object with its plug-in: nil
// without a depot's record or with plug-ins off, where it is a plain box.
TPageEditor* PluginEditor(THTMLPageMaker* self, tova_pix embed)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    if (e == nullptr || Depot(self) == nullptr || embed == tova_pix_nil)
        return nullptr;
    return (PaneOptions(self, 2) & kPluginsOff) ? nullptr : e;
}

// An embedded object's item once made: its depot record learns the item,
// the item its record; an embed's or object's plug-in may take the focus.
void BindEmbedItem(THTMLPageMaker* self, tova_pix element, tova_pix embed, tova_pix item, const TPluginParams& params)
{
    if (item)
        TPageDepot_SetEmbedLayoutItem(Depot(self), embed, item);
    if (Token(self, element) != TOVA_HTML_TAG_APPLET)
        FocusablePlugin(self, element, params);
}

// An embed element's item comes with its parameters; an object's and an
// applet's element item is all there is until their end, once their param
// elements are read.
bool AppendEmbed(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style,
                 tova_pix embed, const THTMLParamsRecipe* recipe)
{
    if (Depot(self) && embed != tova_pix_nil)
        Depot(self)->fFlag |= TOVA_DEPOT_HAS_PLUGINS;
    TPageEditor* e = PluginEditor(self, embed);
    if (e == nullptr)
        return AppendBox(self, element, parent_layout, style);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    TPluginParams params;
    THTMLPageMaker_ClearParams(&params);
    if (recipe && !THTMLPageMaker_BuildParams(self, element, recipe, &params))
        return false;
    tova_pix item = tova_pix_nil;
    const tova_pix parent = EditorParent(Appending(e), parent_layout);
    const bool ok = recipe ? TPageEditor_AppendEmbed(e, parent, nullptr, embed, &style, &params, &layout, &item)
                           : TPageEditor_AppendEmbedElement(e, parent, &style, &layout);
    if (ok) {
        LinkLayout(e, element, layout);
        TPageMaker_RecordElementInfo(self, element, layout);
        if (recipe)
            BindEmbedItem(self, element, embed, item, params);
    }
    THTMLPageMaker_FreeParams(&params);
    return ok;
}

// At the end of an object shown by a plug-in or an applet: its box in the
// place it stands (its content laid nothing out), with the instance made
// from its parameters, param elements included.
bool CloseEmbed(THTMLPageMaker* self, tova_pix element, tova_pix embed, const THTMLParamsRecipe* recipe)
{
    TPageEditor* e = PluginEditor(self, embed);
    const tova_pix layout = e ? THTMLPageMaker_LayoutItemOf(self, element) : tova_pix_nil;
    if (layout == tova_pix_nil || !IsEditorElement(e, layout))
        return true;
    TPluginParams params;
    if (!THTMLPageMaker_BuildParams(self, element, recipe, &params))
        return false;
    tova_pix item = tova_pix_nil;
    const bool ok = TPageEditor_AppendEmbedBox(e, EditorParent(Appending(e), THTMLPageMaker_AncestorBox(self, element)),
                                               nullptr, layout, embed, &params, &item);
    if (ok)
        BindEmbedItem(self, element, embed, item, params);
    THTMLPageMaker_FreeParams(&params);
    return ok;
}

bool THTMLPageMaker_FrameShownAsBox(THTMLPageMaker* self, tova_pix frame)
{
    return Ops(self) || Editor(self) == nullptr || frame == tova_pix_nil;
}

// An inline frame's start tag (an iframe, a frame object, or a frame shown
// in its frameset's cell in frames-inline mode): the frame in its box, or
// in its cell, and the element's target.
bool THTMLPageMaker_BeginInlineFrame(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style, tova_pix frame)
{
    if (THTMLPageMaker_FrameShownAsBox(self, frame))
        return AppendBox(self, element, parent_layout, style);
    TPageEditor* e = Editor(self);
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

}  // namespace htmlitems
