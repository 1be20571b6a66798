// HTML page maker: the scan walk's per-element work: what an element asks for
// before it is laid out (pictures, plug-in streams, frames, objects and their
// child documents) and what closing it tells its frame records.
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
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_xml_names.h"
#include "tova/libwww/depot/tova_depot_script.h"

using namespace htmlitems;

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
        if (TNSPlugin_NewSourceStream(depot, TContent_URL(content).fId, clone, uint32_t(embed)) == tova_pix_nil) {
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
    const int32_t answer = TNSPlugin_LoadEmbedSource(depot, doc ? BaseURL(doc).fId : 0, src.fText, src.fLength,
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

// The record of the nearest enclosing frameset, nil outside any. The
// frameset keeps it in its element: a search of the depot's records for
// every frame would make a page of many frames take time in their square.
tova_pix THTMLPageMaker_ParentPageFrame(THTMLPageMaker* self, TPageDepot*, tova_pix item)
{
    TTree* tree = Tree(self);
    for (tova_pix at = TTree_Parent(tree, item); at != tova_pix_nil; at = TTree_Parent(tree, at))
        if (Token(self, at) == TOVA_HTML_TAG_FRAMESET)
            return tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uFrameElement.fPageFrame)));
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

// How many of the frame's own page and the pages that hold it show `url`.
int32_t FrameURLRepeats(THTMLPageMaker* self, TURLString url)
{
    constexpr uint32_t kWholeURL = 63;
    int32_t repeats = 0;
    for (const TBrowserPane* pane = static_cast<const TBrowserPane*>(self->fBase.fPane); pane;
         pane = pane->fPage.fParent) {
        const TContent* content = pane->fPageContent;
        if (content && TURLString_CompareUS(TContent_URL(content), url, kWholeURL) != 0)
            ++repeats;
    }
    return repeats;
}

// A frame may show neither its own page nor one that holds it. The
// BREK08-2nd handsets show such a frame; it is stopped only once its page
// holds itself TOVA_FRAME_REPEAT_LIMIT deep, or a page framing itself
// would nest until the panes ran out, loading itself at every level.
bool THTMLPageMaker_FrameURLAllowed(THTMLPageMaker* self, TPageDepot* depot, TURLString url)
{
    const bool older = depot->fClass && depot->fClass->fFramesOlder;
    return FrameURLRepeats(self, url) < (older ? TOVA_FRAME_REPEAT_LIMIT : 1);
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
        if (made != TOVA_E_OK || (url && !THTMLPageMaker_FrameURLAllowed(self, depot, url))) {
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
    // Not on the BREK08-2nd handsets, whose settings give frames no display bits.
    if (scrolling == 4 && (PaneOptions(self, 1) & TOVA_PANE_OPT1_SCREEN_FIT) &&
        !(depot->fClass && depot->fClass->fFramesOlder))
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
uint32_t FrameDisplayBits(THTMLPageMaker* self, TPageDepot* depot, uint32_t flags, bool inline_frame)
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
    // The BREK08-2nd handsets size an inline frame by its style alone: the
    // settings give it no way to grow, shrink or follow its content.
    if (depot->fClass && depot->fClass->fFramesOlder)
        return flags;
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
    record.fFrameFlag = FrameDisplayBits(self, depot, record.fFrameFlag, inline_frame);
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
    uintptr_t plugin = 0;
    bool by_class_id = false;
    if (classid.NonEmpty()) {
        plugin = TNSPlugin_FindClass(BrowserOf(self), -1, classid.fText, classid.fLength, nullptr, 0);
        by_class_id = plugin != 0;
    }
    // A class named by its identifier shows the object with or without a
    // type (its movie may come from a parameter, not the object's data).
    if (!type.NonEmpty() && !by_class_id)
        return ScanUntypedObject(self, depot, item, classid);
    const int32_t type_id = TypeID(self, item, nullptr, 0);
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

int32_t THTMLPageMaker_ScanScript(THTMLPageMaker* self, tova_pix item)
{
    const int32_t flags_word = TOVA_HTML_WORD(uScriptElement.fFlags);
    const uintptr_t flags = THTMLPageMaker_ElementWord(self, item, flags_word);
    // The parser set up and ran the scripts of the page it read; those of a
    // fragment it holds back for this, as it does none a script made.
    const bool held = (flags & TOVA_HTML_SCRIPT_FROM_RANGE) != 0;
    if ((flags & TOVA_HTML_SCRIPT_HAS_RECORD) && !held)
        return 0;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    TPageScriptContext* scripts = pane ? pane->fScriptContext : nullptr;
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    if (doc == nullptr || TPageDepot_ScriptsUsable(scripts) != 0)
        return 0;
    auto* script =
        held ? reinterpret_cast<TPageScript*>(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uScriptElement.fScript)))
             : TPageDepot_NewPageScript(scripts, uint32_t(item));
    if (script == nullptr)
        return held ? 0 : TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uScriptElement.fScript), reinterpret_cast<uintptr_t>(script));
    THTMLPageMaker_SetElementWord(self, item, flags_word,
                                  (flags | TOVA_HTML_SCRIPT_HAS_RECORD) & ~uintptr_t(TOVA_HTML_SCRIPT_FROM_RANGE));
    // One that names no script language stays as it is: not run.
    if (!TPageOutline_IsRunnableScript(THTMLPageMaker_Outline(self), item))
        return 0;
    TURLString url = tova_handle_nil;
    int32_t source_charset = -1;
    bool external = false;
    {
        const AttrText src(self, item, "src");
        external = src.NonEmpty();
        int32_t charset = -1;
        if (external &&
            WWWUtil_MakeURLFromText(&url, src.fText, src.fLength, doc->fOutline.fCharSet, BaseURL(doc), pane, nullptr,
                                    &charset) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        const AttrText named(self, item, "charset");
        if (const TCharSetInfo* info = named.NonEmpty() ? CharSetInfo_FindByName(named.fText, named.fLength) : nullptr)
            source_charset = TCharSetInfo_ID(info);
    }
    if (external) {
        // A source that makes no URL, or that may not be fetched, runs nothing.
        if (!url)
            return 0;
        void* inclusion = nullptr;
        int32_t requested;
        {
            TURLStringText text(url);
            requested = TPageDepot_RequestScript(scripts, text.Text(), text.Length(), &inclusion);
        }
        TFixedString_AddRefCount(url, -1);
        if (requested != 0)
            return requested == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
        TPageDepot_SetPageScriptKind(scripts, script, 2, inclusion);
        script->fSourceCharset = source_charset;
    } else {
        TPageDepot_SetPageScriptKind(scripts, script, 1, nullptr);
    }
    // It runs as the page's deferred scripts do: its text read through the
    // document's parser once its turn in the page's script queue comes.
    TPageThread* thread = nullptr;
    if (TPageDepot_RunScriptElement(scripts, 0, script, nullptr, &thread) == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (thread)
        thread->fNetDoc = doc;
    return 0;
}

int32_t THTMLPageMaker_ScanElementStart(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = Depot(self);
    // A depot without its class has no image machinery to ask.
    if (depot == nullptr || depot->fClass == nullptr)
        return 0;
    const int32_t token = Token(self, item);
    // Inside content shown otherwise only scripts are still scanned.
    if (token == TOVA_HTML_TAG_SCRIPT)
        return THTMLPageMaker_ScanScript(self, item);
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

namespace htmlitems {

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

}  // namespace htmlitems

namespace {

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

int32_t THTMLPageMaker_UpdateFrameSrc(THTMLPageMaker* self, tova_pix element)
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
