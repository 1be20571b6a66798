// Viewer-content page maker: the HTML page maker's walks with the viewer
// items' blocks, colours and font sizes.
#include "tova/libwww/layout/tova_viewerpmaker.h"

#include <cstring>

#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_viewer.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlstyle;
using htmlitems::AttrText;
using htmlitems::BaseURL;
using htmlitems::State;
using htmlitems::StyleOf;
using htmlitems::TargetOf;
using htmlitems::UnsignedAttr;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

int32_t TokenOf(THTMLPageMaker* self, tova_pix item) { return TPageOutline_HTMLToken(Outline(self), item); }

bool IsItemElement(int32_t token)
{
    return token == TOVA_HTML_TAG_VIEWER_SYSTEM || token == TOVA_HTML_TAG_VIEWER_USER;
}

// Null unless the page's content is viewer content. The class type is tested before the cast, as
// any other kind of multi content must not be read as a TViewerContent; callers take null as no
// viewer.
TViewerContent* ViewerData(THTMLPageMaker* self)
{
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    TMultiContent* multi = doc && doc->fContent ? TContent_MultiContent(doc->fContent) : nullptr;
    return multi && multi->fClass && multi->fClass->fType == TOVA_MULTICONTENT_VIEWER
               ? reinterpret_cast<TViewerContent*>(multi)
               : nullptr;
}

// The flag word of the viewer item an element belongs to, 0 outside any.
uint32_t ItemFlags(THTMLPageMaker* self, tova_pix item)
{
    TViewerContent* viewer = ViewerData(self);
    const int32_t index = TPageMaker_ViewerItemIndex(self, item);
    return viewer && index >= 0 ? TViewerContent_SetGetClearFlag(viewer, index, 0, TOVA_VIEWERFLAG_GET) : 0;
}

TPageLayout* LayoutOf(THTMLPageMaker* self)
{
    return TBrowserPane_PageLayout(static_cast<const TBrowserPane*>(self->fBase.fPane));
}

uint32_t CanvasColor(THTMLPageMaker* self)
{
    const TPageLayout* layout = LayoutOf(self);
    return layout && layout->fCanvasColor != TOVA_STYLE_COLOR_TRANSPARENT ? layout->fCanvasColor : kWhite;
}

void ColorFrom(THTMLPageMaker* self, tova_pix element, const char* attribute, int32_t name, TStyleWriter* w)
{
    const AttrText text(self, element, attribute);
    // A missing attribute and one that is no colour both write nothing, so a colour the caller
    // wrote before still stands.
    const uint32_t rgb = text.fFound ? WWWUtil_ParseColor(text.fText, text.fLength) : TOVA_NO_COLOR;
    if (rgb != TOVA_NO_COLOR)
        Color(w, name, rgb);
}

}  // namespace

tova_bool ViewerContentPageMaker_Start(TPageMaker* base)
{
    if (!THTMLPageMaker_Start(base))
        return tova_false;
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    for (int32_t& kind : self->fViewerItemKind)
        kind = -1;
    return tova_true;
}

int32_t TPageMaker_ViewerItemIndex(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = Outline(self);
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(&outline->fTree, at)) {
        if (!IsItemElement(TPageOutline_HTMLToken(outline, at)))
            continue;
        // The nearest item element decides even when its index is missing or unreadable; the
        // search does not go on to an element further out.
        int32_t value = -1;
        return UnsignedAttr(self, at, "VwrContentIdx", &value) ? value : -1;
    }
    return -1;
}

void ViewerContentPageMaker_TrackItem(THTMLPageMaker* self, tova_pix item, tova_bool enter, int32_t phase)
{
    // The phase less 1 serves as an index, so any value outside the walks that have a slot must be
    // turned away first.
    if (phase < TOVA_HTMLPHASE_SCAN || phase > TOVA_HTMLPHASE_LAYOUT)
        return;
    // Leaving stores -1, not the kind of an item further out, so the slot tells of one open item
    // at a time.
    self->fViewerItemKind[phase - 1] = enter ? TokenOf(self, item) : -1;
    // Only the layout walk touches the depot. The flag is on from the start of a no-focus item to
    // its end, so what is made in between is made under it. Entering and leaving both read the
    // item's flags, and an item without the bit changes nothing.
    if (phase != TOVA_HTMLPHASE_LAYOUT || !(ItemFlags(self, item) & TOVA_VIEWERITEM_NO_FOCUS))
        return;
    if (TPageDepot* depot = THTMLPageMaker_Depot(self)) {
        if (enter)
            depot->fFlag |= TOVA_DEPOT_NO_FOCUS;
        else
            depot->fFlag &= ~uint32_t(TOVA_DEPOT_NO_FOCUS);
    }
}

tova_bool ViewerContentPageMaker_ItemStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    ColorFrom(self, element, "bgcolor", TOVA_STYLE_NAME_BACKGROUND_COLOR, w);
    // An item's page brings its body's picture (a card's face) to its block.
    const AttrText background(self, element, "background");
    // Without the attribute the picture step is skipped; when it fails the whole style fails,
    // before the text colour and font size are written.
    if (background.fFound && !HTMLPageMaker_BackgroundImageStyle(self, w, background.fText, background.fLength))
        return tova_false;
    ColorFrom(self, element, "text", TOVA_STYLE_NAME_COLOR, w);
    // Level 4, the medium size, is the store's size step -5.
    int32_t level = int32_t((ItemFlags(self, element) & TOVA_VIEWERITEM_FONT_LEVEL) >> 8);
    // A level of 0 is treated as 4. The size step is the level less 9, so 0 and 4 both give -5 and
    // 2 gives -7.
    if (level == 0)
        level = 4;
    Px(w, TOVA_STYLE_NAME_FONT_SIZE, level - 9);
    return tova_true;
}

tova_bool ViewerContentPageMaker_ElementStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    const int32_t token = TokenOf(self, element);
    if (token == TOVA_HTML_TAG_VIEWER_ROOT)
        return tova_true;
    if (!IsItemElement(token))
        return THTMLPageMaker_ElementStyle(self, element, w);
    Block(w);
    Enum(w, TOVA_STYLE_NAME_CLEAR, TOVA_STYLE_ENUM_BOTH);
    // The canvas colour goes in before the item's own attributes, so a readable bgcolor comes
    // after it and a missing one leaves the item in the canvas colour.
    Color(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, CanvasColor(self));
    return ViewerContentPageMaker_ItemStyle(self, element, w);
}

tova_bool ViewerContentPageMaker_LinkColors(THTMLPageMaker* self, tova_pix item)
{
    return HTMLPageMaker_LinkColorRules(self, item);
}

// Carries the background of the last item on to the canvas when the body ends. Only the body's
// last child counts: a text or another element after the items leaves the canvas as it is.
int32_t ViewerContentPageMaker_CloseBody(THTMLPageMaker* self, tova_pix body)
{
    TPageLayout* layout = LayoutOf(self);
    const tova_pix last = TTree_LastChild(&Outline(self)->fTree, body);
    const tova_pix box = last ? THTMLPageMaker_LayoutItemOf(self, last) : tova_pix_nil;
    if (!layout || box == tova_pix_nil || !IsItemElement(TokenOf(self, last)))
        return 0;
    const TElementStyleRef style = StyleOf(self, box);
    if (!style || !self->fStore)
        return 0;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    const uint32_t color = TStyleReader_BackgroundColor(&reader);
    TStyleReader_Close(&reader);
    // A transparent item has nothing to pass on, and one in the canvas colour would change
    // nothing. The canvas keeps the background image it has.
    if (color != TOVA_STYLE_COLOR_TRANSPARENT && color != CanvasColor(self))
        TPageLayout_SetCanvasBackground(layout, color, layout->fCanvasBackgroundImage);
    return 0;
}

namespace {

// The scan and style walks know which item they are in, then walk on as on an HTML page.
int32_t Tracked(THTMLPageMaker* self, tova_pix item, tova_bool enter, int32_t phase, THTMLPageMakerHook html)
{
    // The slot is updated before the HTML hook runs, both ways: at an item's start the hook runs
    // with the new kind in place, at its end with -1.
    if (IsItemElement(TokenOf(self, item)))
        ViewerContentPageMaker_TrackItem(self, item, enter, phase);
    return html(self, item);
}

}  // namespace

namespace {

// Viewer item flags of its pictures: 0x02 it has no URL of its own (a
// system item's only), 0x08 its data is not there.
constexpr uint32_t kItemNoURL = 0x02;
constexpr uint32_t kItemRetained = 0x04;
constexpr uint32_t kItemUnavailable = 0x08;

// Reads the scan walk's slot, so the answer holds only while that walk is inside the item.
bool InSystemItem(THTMLPageMaker* self) { return self->fViewerItemKind[0] == TOVA_HTML_TAG_VIEWER_SYSTEM; }

// Compares the URL of the inclusion's content, not the one the inclusion was made with:
// ItemInclusion may enter a picture under another URL than the page asks by, and a second IMG must
// still find the first one's.
int32_t ContentHasURL(TPageDepot*, tova_pix, TPageInclusion* inclusion, void* user)
{
    return inclusion->fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE && inclusion->fContent &&
                   TContent_URL(inclusion->fContent) == *static_cast<const TURLString*>(user)
               ? 1
               : 0;
}

}  // namespace

int32_t ViewerContentPageMaker_ItemInclusion(THTMLPageMaker* self, TURLString url, tova_pix* out_inclusion)
{
    *out_inclusion = tova_pix_nil;
    TViewerContent* viewer = ViewerData(self);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    const TURLStringText text(url);
    // Without viewer content the index is -1, so this case and an unknown URL share one answer,
    // TOVA_E_NOTFOUND. RequestImage treats that code apart from the others.
    const int32_t index = viewer ? TViewerContent_GetIndex(viewer, text.Text(), text.Length()) : -1;
    if (index < 0 || !depot)
        return TOVA_E_NOTFOUND;
    const uint32_t flags = TViewerContent_SetGetClearFlag(viewer, index, 0, TOVA_VIEWERFLAG_GET);
    // An item whose data is not there is refused everywhere, one without a URL of its own only
    // outside a system item.
    if ((flags & kItemUnavailable) || ((flags & kItemNoURL) && !InSystemItem(self)))
        return TOVA_E_INVAL;
    TContent* content = nullptr;
    const int32_t opened = TViewerContent_OpenItem(viewer, index, &content);
    // Success without a content counts as out of memory, so below this point the content is there
    // and belongs to this function until an inclusion takes it.
    if (opened != TOVA_E_OK || !content)
        return opened != TOVA_E_OK ? opened : TOVA_E_NOMEM;
    // An item without a URL of its own is known to the page by none.
    const TURLString own = (flags & kItemNoURL) ? FixedString_NewCS("") : TViewerContent_GetURL(viewer, index);
    // A retained picture is the viewer's, not one the user picks from the page.
    const uint32_t picture = (flags & kItemRetained) ? uint32_t(TOVA_IMAGEINC_NOTSELECTABLE) : 0u;
    // A failed URL leaves the inclusion nil too, so both failures meet in the branch below, which
    // deletes the content. After a success the content stays with the inclusion. The URL is given
    // back in either case.
    const tova_pix inclusion = own ? TPageDepot_NewImageInclusion(depot, own, content, picture) : tova_pix_nil;
    if (own)
        (void)TFixedString_Delete(own);
    if (inclusion == tova_pix_nil) {
        TContent_Delete(content);
        return TOVA_E_NOMEM;
    }
    *out_inclusion = inclusion;
    return TOVA_E_OK;
}

int32_t ViewerContentPageMaker_RequestImage(THTMLPageMaker* self, tova_pix img)
{
    const int32_t word = TOVA_HTML_WORD(uImageElement.fImageUse);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    // The image word is filled at the end of this function, so an IMG that already has its use is
    // not requested again when the scan meets it once more.
    if (!depot || !depot->fClass || !doc || tova_pix(THTMLPageMaker_ElementWord(self, img, word)) != tova_pix_nil)
        return 0;
    TURLString url = tova_handle_nil;
    {
        const AttrText src(self, img, "src");
        const char* text = src.fText;
        // Length 0 for a missing attribute keeps both trimming loops from reading the text. A
        // source of nothing but white space trims to 0 and is treated the same.
        int32_t length = src.fFound ? src.fLength : 0;
        while (length > 0 && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')) {
            ++text;
            --length;
        }
        while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\n' ||
                              text[length - 1] == '\r'))
            --length;
        // Without a source the page's own request gives the image its use with no URL.
        if (length == 0)
            return 0;
        int32_t charset = -1;
        const int32_t made = WWWUtil_MakeURLFromText(&url, text, length, doc->fOutline.fCharSet, BaseURL(doc),
                                                     static_cast<const TBrowserPane*>(self->fBase.fPane), nullptr,
                                                     &charset);
        // Only a lack of memory stops the scan. A source that makes no URL returns 0 with the
        // image word still nil.
        if (made == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (made != TOVA_E_OK || !url)
            return 0;
    }
    // In a system item the picture is looked for by its content's URL, elsewhere by the URL the
    // image inclusion has. A picture found is shared, and the viewer is not asked again.
    tova_pix inclusion = InSystemItem(self) ? TPageDepot_FindInclusion(depot, tova_pix_nil, ContentHasURL, &url)
                                            : TPageDepot_FindInclusionByURL(depot, TOVA_PAGEINCL_TYPE_IMAGE, url,
                                                                            tova_false);
    int32_t result = TOVA_E_OK;
    if (inclusion == tova_pix_nil) {
        // TOVA_E_NOTFOUND leads to an inclusion marked failed, TOVA_E_INVAL to one marked failed
        // and without source. A lack of memory makes neither: the inclusion stays nil, and the
        // check after TPageDepot_AddPageImage returns TOVA_E_NOMEM.
        result = ViewerContentPageMaker_ItemInclusion(self, url, &inclusion);
        // A picture the viewer cannot give shows as one without content.
        if (result != TOVA_E_OK && result != TOVA_E_NOMEM) {
            inclusion = TPageDepot_NewImageInclusion(depot, url, nullptr,
                                                     TOVA_IMAGEINC_FAILED |
                                                         (result == TOVA_E_NOTFOUND ? 0u : uint32_t(TOVA_IMAGEINC_NOSOURCE)));
            // The host may have the data the viewer content lacks.
            auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
            if (inclusion && pane && !(pane->fPage.fFlags & TOVA_PANE_FREE))
                (void)TBrowser_PostViewerDataRequest(TBrowserPane_Browser(pane), pane, url);
        }
    }
    (void)TFixedString_Delete(url);
    const tova_pix use =
        inclusion ? TPageDepot_AddPageImage(depot, inclusion, 0, uintptr_t(img), tova_false) : tova_pix_nil;
    if (use == tova_pix_nil)
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, img, word, use);
    return 0;
}

int32_t ViewerContentPageMaker_ScanElementStart(THTMLPageMaker* self, tova_pix item)
{
    // A viewer that asked for the browser's way of loading has its pictures
    // fetched as any page's.
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const TBrowserWindow* window = pane ? TBrowserPane_Window(pane) : nullptr;
    // The class address is compared before the cast: only a window of the viewer class has a
    // viewer flag to read.
    const bool own_loads = window && window->fBrowser && window->fClass == &window->fBrowser->fViewerWindowClass &&
                           (reinterpret_cast<const TViewerWindow*>(window)->fViewerFlag & 0x1);
    // The request comes before the HTML scan hook, so an image the viewer supplies already has its
    // use by the time that hook gets the element.
    if (!own_loads && TokenOf(self, item) == TOVA_HTML_TAG_IMG)
        if (const int32_t requested = ViewerContentPageMaker_RequestImage(self, item); requested != 0)
            return requested;
    return Tracked(self, item, tova_true, TOVA_HTMLPHASE_SCAN, THTMLPageMaker_ScanElementStart);
}

int32_t ViewerContentPageMaker_ScanElementEnd(THTMLPageMaker* self, tova_pix item)
{
    return Tracked(self, item, tova_false, TOVA_HTMLPHASE_SCAN, THTMLPageMaker_ScanElementEnd);
}

int32_t ViewerContentPageMaker_StyleElementStart(THTMLPageMaker* self, tova_pix item)
{
    if (IsItemElement(TokenOf(self, item)) && !ViewerContentPageMaker_LinkColors(self, item))
        return TOVA_E_NOMEM;
    return Tracked(self, item, tova_true, TOVA_HTMLPHASE_STYLE, THTMLPageMaker_StyleElementStart);
}

int32_t ViewerContentPageMaker_StyleElementEnd(THTMLPageMaker* self, tova_pix item)
{
    return Tracked(self, item, tova_false, TOVA_HTMLPHASE_STYLE, THTMLPageMaker_StyleElementEnd);
}

// A viewer window hands its loads to the host before any is vetted; what
// still reaches its pane's page maker is turned down.
int32_t ViewerContentPageMaker_Navigate(TPageMaker*, void*, TContentRequest*, const TRequestOrigin*,
                                        tova_bool* out_approved)
{
    *out_approved = tova_false;
    return TOVA_E_INVAL;
}

namespace {

// What a viewer link listener holds beyond its listener record: the link's
// URL and target (its own references), its element and the kind of item it
// is in. A viewer form listener holds the kind alone.
struct ViewerLinkData {
    TFixedString fURL;
    TFixedString fTarget;
    tova_pix fElement;
    int32_t fItemKind;
};
// Each size must agree with the type ListenerData is asked for on that listener: ViewerLinkData
// for links, a lone int32_t for forms.
constexpr int32_t kLinkListenerSize = int32_t(sizeof(TPageListener) + sizeof(ViewerLinkData));
constexpr int32_t kFormListenerSize = int32_t(sizeof(TPageListener) + sizeof(int32_t));

// Copies the data that lies straight after the listener record. The copy can be used once the item
// is unlocked, but it holds no references of its own. A failed lock gives zeroes, which the link
// callback sees as no URL.
template <typename T>
T ListenerData(TPageDepot* depot, tova_pix listener)
{
    T data{};
    if (auto* at = static_cast<const char*>(TTree_LockItem(&depot->fTree, listener))) {
        std::memcpy(&data, at + sizeof(TPageListener), sizeof(T));
        TTree_UnlockItem(&depot->fTree, listener);
    }
    return data;
}

// Overwrites what is there without giving back any reference in it, so it is for a new listener or
// one whose references were just dropped.
template <typename T>
void SetListenerData(TPageDepot* depot, tova_pix listener, const T& data)
{
    if (auto* at = static_cast<char*>(TTree_LockItem(&depot->fTree, listener))) {
        std::memcpy(at + sizeof(TPageListener), &data, sizeof(T));
        TTree_UnlockItem(&depot->fTree, listener);
    }
}

TFixedString NewReference(TFixedString text)
{
    if (text)
        TFixedString_AddRefCount(text, 1);
    return text;
}

// The host loads what the viewer's page asks for (a deferred set-location):
// the pane itself never follows a link or sends a form.
void PostToHost(TPageDepot* depot, int32_t value, TBrowserSetLocation* record)
{
    TBrowser* browser = record->fPane ? TBrowserPane_Browser(record->fPane) : nullptr;
    if (!browser || !TBrowser_PostSetLocation(browser, value, record))
        tovaDebugPrintfPeer("ViewerPageMaker: the host could not be asked to load a %s.\n", value ? "form" : "link");
    (void)depot;
}

void ViewerLinkChosen(TPageDepot* depot, tova_pix listener, TPageListener* record, TPageEventRecord* event)
{
    const ViewerLinkData data = ListenerData<ViewerLinkData>(depot, listener);
    // A link without a URL leaves both flags alone, so the event is not stopped here.
    if (!data.fURL)
        return;
    record->fFlags |= TOVA_PAGELISTENER_STOP;
    event->fFlags |= TOVA_PAGEEVENT_STOPPED;
    TBrowserSetLocation host{};
    host.fPane = depot->fPane;
    // The record gets references of its own, as the listener keeps its two until ViewerLinkTidy.
    host.fURL = NewReference(data.fURL);
    host.fURL2 = NewReference(data.fTarget);
    host.fValue = TOVA_CONTENT_METHOD_GET;
    host.fValue2 = data.fItemKind == TOVA_HTML_TAG_VIEWER_SYSTEM ? 1 : 0;
    PostToHost(depot, 0, &host);
}

void ViewerLinkTidy(TPageDepot* depot, tova_pix listener)
{
    ViewerLinkData data = ListenerData<ViewerLinkData>(depot, listener);
    for (TFixedString* held : {&data.fURL, &data.fTarget})
        if (*held)
            TFixedString_AddRefCount(*held, -1);
    // Zeroes replace the handles just given back, so tidying a second time would release nothing.
    SetListenerData(depot, listener, ViewerLinkData{});
}

void ViewerFormSubmitted(TPageDepot* depot, tova_pix listener, TPageListener* record, TPageEventRecord* event)
{
    // The page never sends the form itself, whichever control sent it.
    record->fFlags |= TOVA_PAGELISTENER_PREVENT;
    // Set ahead of the checks below, so a submit that is dropped there, say from a disabled
    // button, is not left to the page either.
    event->fFlags |= TOVA_PAGEEVENT_PREVENTED;
    const tova_pix input = tova_pix(uint32_t(event->fWords[0]));
    if (!depot->fPane || !TPageDepot_IsPageInput(depot, input))
        return;
    const TPageInput control = TPageDepot_ReadInput(depot, input);
    // Only a submit control that is enabled and belongs to a form goes on to the host; other
    // inputs end here with nothing allocated.
    if (control.fInputType != TOVA_PAGEINPUT_SUBMIT || (control.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ||
        !control.fForm)
        return;
    const TPageForm form = TPageDepot_ReadForm(depot, control.fForm);
    TURLString action = tova_handle_nil;
    int32_t charset = 0;
    if (TPageDepot_FormActionURL(depot, control.fForm, &action, &charset) != TOVA_E_OK || !action)
        return;
    TPostData* post = TPageDepot_BuildFormData(depot, control.fForm, input, form.fEncoding, tova_false, 0, 0);
    if (!post) {
        // Until the record is filled the action URL belongs to this function, so it is given back
        // when the form data cannot be built. After that the action and the post data both travel
        // in the record.
        TFixedString_AddRefCount(action, -1);
        return;
    }
    TBrowserSetLocation host{};
    host.fPane = depot->fPane;
    host.fURL = action;
    host.fURL2 = NewReference(form.fTarget);
    host.fValue = form.fMethod == TOVA_FORM_METHOD_POST ? TOVA_CONTENT_METHOD_POST : TOVA_CONTENT_METHOD_GET;
    host.fPost = post;
    host.fValue2 = ListenerData<int32_t>(depot, listener) == TOVA_HTML_TAG_VIEWER_SYSTEM ? 1 : 0;
    PostToHost(depot, 1, &host);
}

// A page laid out again keeps one viewer listener of each kind on a target.
void RemoveViewerListener(TPageDepot* depot, tova_pix target, TPageListenerProc proc)
{
    for (tova_pix at = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK);
         at;) {
        // The callback's address tells the viewer's listeners from others on the same target,
        // which stay. The walk ends at the first match, as a removed listener can no longer lead
        // to the next.
        if (TPageDepot_ReadListener(depot, at).fValue == reinterpret_cast<uintptr_t>(proc)) {
            TPageDepot_RemoveListener(depot, at);
            return;
        }
        // A search from no listener starts again at the first: after the
        // last one there is none left.
        const tova_pix next = TTree_Next(&depot->fTree, at);
        at = next ? TPageDepot_FindListener(depot, target, next, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK) : tova_pix_nil;
    }
}

}  // namespace

int32_t ViewerContentPageMaker_AppendLinkOrForm(THTMLPageMaker* self, tova_pix element)
{
    // The HTML layout runs first, since the target and the source listener that TakeLink looks for
    // must be those it leaves behind.
    if (const int32_t laid = THTMLPageMaker_LayoutElementStart(self, element); laid != 0)
        return laid;
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    const tova_pix target = depot ? TargetOf(self, element) : tova_pix_nil;
    if (target == tova_pix_nil)
        return 0;
    const int32_t kind = self->fViewerItemKind[TOVA_HTMLPHASE_LAYOUT - 1];
    if (TokenOf(self, element) == TOVA_HTML_TAG_FORM) {
        RemoveViewerListener(depot, target, ViewerFormSubmitted);
        const tova_pix listener = TPageDepot_NewCallbackListener(depot, TOVA_PAGEEVENT_TYPEID_SUBMIT, 0,
                                                                 ViewerFormSubmitted, nullptr, kFormListenerSize);
        if (listener == tova_pix_nil)
            return TOVA_E_NOMEM;
        // The kind is stored before the listener is attached, so no submit can meet it unset.
        SetListenerData(depot, listener, kind);
        TPageDepot_AddListener(depot, target, listener);
        return 0;
    }
    return ViewerContentPageMaker_TakeLink(depot, target, element, kind);
}

// Puts a viewer callback in the place of the target's source listener, so that a chosen link goes
// to the host. A target without such a listener is left as it is, with 0 as success.
int32_t ViewerContentPageMaker_TakeLink(TPageDepot* depot, tova_pix target, tova_pix element, int32_t kind)
{
    const tova_pix link = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    if (link == tova_pix_nil)
        return 0;
    RemoveViewerListener(depot, target, ViewerLinkChosen);
    const tova_pix listener = TPageDepot_NewCallbackListener(depot, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, 0,
                                                             ViewerLinkChosen, ViewerLinkTidy, kLinkListenerSize);
    if (listener == tova_pix_nil)
        return TOVA_E_NOMEM;
    // Order matters: the record is read and new references are taken while the old listener still
    // exists; only then is it removed, and the new one is attached with its data already in place.
    const TPageListener anchor = TPageDepot_ReadListener(depot, link);
    SetListenerData(depot, listener,
                    ViewerLinkData{NewReference(TFixedString{uint32_t(anchor.fValue)}),
                                   NewReference(TFixedString{uint32_t(anchor.fValue2)}), element, kind});
    TPageDepot_RemoveListener(depot, link);
    TPageDepot_AddListener(depot, target, listener);
    return 0;
}

TFixedString ViewerContentPageMaker_LinkURL(TPageDepot* depot, tova_pix listener)
{
    const TPageListener l = TPageDepot_ReadListener(depot, listener);
    // The callback address must match before the data is read: a form listener has only an int32_t
    // behind its record, too little for a ViewerLinkData. The URL returned is the listener's own,
    // with no reference added for the caller.
    if (l.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK ||
        l.fValue != reinterpret_cast<uintptr_t>(&ViewerLinkChosen))
        return tova_handle_nil;
    return ListenerData<ViewerLinkData>(depot, listener).fURL;
}

int32_t ViewerContentPageMaker_AppendItem(THTMLPageMaker* self, tova_pix item)
{
    return THTMLPageMaker_LayoutElementStart(self, item);
}

tova_bool ViewerContentPageMaker_ElementDefaultStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* w)
{
    if (!HTMLPageMaker_ApplyDefaultStyle(self, element, w))
        return tova_false;
    if (TokenOf(self, element) != TOVA_HTML_TAG_TABLE)
        return tova_true;
    // A table starts its text afresh in some modes; in an item it starts
    // with the item's text colour, not the page's.
    TPageOutline* outline = Outline(self);
    tova_pix item = TTree_Parent(&outline->fTree, element);
    // The search starts at the parent and stops at the nearest item. A table outside any item, or
    // in one without a box, keeps the HTML defaults.
    while (item != tova_pix_nil && !IsItemElement(TokenOf(self, item)))
        item = TTree_Parent(&outline->fTree, item);
    const tova_pix box = item != tova_pix_nil ? THTMLPageMaker_LayoutItemOf(self, item) : tova_pix_nil;
    const TElementStyleRef style = box != tova_pix_nil ? StyleOf(self, box) : TElementStyleRef{};
    if (!style || !self->fStore)
        return tova_true;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    const uint32_t color = TStyleReader_Color(&reader);
    TStyleReader_Close(&reader);
    Color(w, TOVA_STYLE_NAME_COLOR, color);
    return tova_true;
}

int32_t ViewerContentPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item)
{
    const int32_t token = TokenOf(self, item);
    switch (token) {
    case TOVA_HTML_TAG_A:
    case TOVA_HTML_TAG_FORM:
        return ViewerContentPageMaker_AppendLinkOrForm(self, item);
    case TOVA_HTML_TAG_HEAD:
        State(self)->fStateFlag |= TOVA_HTMLSTATE_NO_TEXT;
        break;
    case TOVA_HTML_TAG_META:
    case TOVA_HTML_TAG_VIEWER_ROOT:
        // These return before the HTML page maker sees them; for the root this fits
        // ViewerContentPageMaker_ElementStyle, which gives it no style.
        return 0;
    case TOVA_HTML_TAG_VIEWER_SYSTEM:
    case TOVA_HTML_TAG_VIEWER_USER:
        // Tracking comes before the item is laid out, so its box and the links and forms inside it
        // find the kind and the no-focus flag in place.
        ViewerContentPageMaker_TrackItem(self, item, tova_true, TOVA_HTMLPHASE_LAYOUT);
        return ViewerContentPageMaker_AppendItem(self, item);
    default:
        break;
    }
    return THTMLPageMaker_LayoutElementStart(self, item);
}

int32_t ViewerContentPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item)
{
    switch (TokenOf(self, item)) {
    case TOVA_HTML_TAG_BODY:
        if (const int32_t closed = ViewerContentPageMaker_CloseBody(self, item); closed != 0)
            return closed;
        break;
    case TOVA_HTML_TAG_HEAD:
        State(self)->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_NO_TEXT);
        break;
    case TOVA_HTML_TAG_VIEWER_SYSTEM:
    case TOVA_HTML_TAG_VIEWER_USER:
        // Undoes what the item's start set: the layout slot returns to -1 and the no-focus flag is
        // cleared before the HTML end hook runs.
        ViewerContentPageMaker_TrackItem(self, item, tova_false, TOVA_HTMLPHASE_LAYOUT);
        break;
    default:
        break;
    }
    return THTMLPageMaker_LayoutElementEnd(self, item);
}

void ViewerContentPageMaker_Initialize(THTMLPageMakerClass* cls)
{
    // The HTML initialization must come first: it fills the class, and the lines below replace
    // single entries. Run afterwards it would put the HTML hooks back; entries not named here stay
    // as it set them.
    HTMLPageMaker_Initialize(cls, nullptr);
    cls->fBase.fStart = ViewerContentPageMaker_Start;
    cls->fBase.fLoaderHook = ViewerContentPageMaker_Navigate;
    cls->fElementStyle = ViewerContentPageMaker_ElementStyle;
    cls->fElementDefaultStyle = ViewerContentPageMaker_ElementDefaultStyle;
    cls->fScan.fElementStart = ViewerContentPageMaker_ScanElementStart;
    cls->fScan.fElementEnd = ViewerContentPageMaker_ScanElementEnd;
    cls->fStyle.fElementStart = ViewerContentPageMaker_StyleElementStart;
    cls->fStyle.fElementEnd = ViewerContentPageMaker_StyleElementEnd;
    cls->fLayout.fElementStart = ViewerContentPageMaker_LayoutElementStart;
    cls->fLayout.fElementEnd = ViewerContentPageMaker_LayoutElementEnd;
}

void ViewerContentPageMaker_Finalize(THTMLPageMakerClass* cls) { HTMLPageMaker_Finalize(cls); }
