// The viewer-content page maker (see tova_pmaker_viewer.h).
#include "tova/libwww/layout/tova_pmaker_viewer.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/memory/tova_memory.h"

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_form.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace tova2 {

namespace {

constexpr int32_t kNoSection = -1;
constexpr int32_t kDefaultSizeStep = 4;
constexpr int32_t kSizeStepBase = 9;  // step n is the font-size integer n - 9

TViewerPageMaker* ViewerOf(THTMLPageMaker* maker) { return reinterpret_cast<TViewerPageMaker*>(maker); }

TOutlineElement ReadElement(TPageOutline* outline, tova_pix element)
{
    TOutlineElement record;
    std::memcpy(&record, TTree_LockItem(&outline->fTree, element), sizeof record);
    TTree_UnlockItem(&outline->fTree, element);
    return record;
}

bool IsSectionId(int32_t id) { return id == TOVA_TOKEN_HTEL_ViewerSystem || id == TOVA_TOKEN_HTEL_ViewerUser; }

int32_t HTMLId(THTMLPageMaker* maker, tova_pix item)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, item)->fToken.fID;
}

// The item's flag word in the page's viewer content; 0 without one.
uint32_t ItemFlags(THTMLPageMaker* maker, tova_pix element)
{
    const int32_t index = TViewerPageMaker_ItemIndex(maker, element);
    TContent* content = maker->fNetDoc ? maker->fNetDoc->fContent : nullptr;
    return index >= 0 && content ? TViewerContent_SetGetClearFlag(content, index, 0, 0) : 0;
}

void SetSection(THTMLPageMaker* maker, int32_t pass, int32_t id) { ViewerOf(maker)->fSection[pass] = id; }

TPageDepot* DepotOf(THTMLPageMaker* maker) { return maker->fDepot ? maker->fDepot : maker->fEditor->fPageDepot; }

// The background colour of a computed style; TOVA_STYLE_NO_COLOR unset.
uint32_t StyleBackground(THTMLPageMaker* maker, tova_pix style)
{
    uint32_t colour = TOVA_STYLE_NO_COLOR;
    if (!style)
        return colour;
    tova_pix ref = style;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, maker->fEditor->fElementStyles);
    if (const TStyleTuple* tuple = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_COLOR))
        colour = tuple->uObject.fColor;
    TElementStyle_CloseView(&view);
    return colour;
}

uint32_t BoxBackground(THTMLPageMaker* maker, tova_pix box)
{
    TEditorElementItem record;
    std::memcpy(&record, TTree_LockItem(&maker->fEditor->fTree, box), sizeof record);
    TTree_UnlockItem(&maker->fEditor->fTree, box);
    return StyleBackground(maker, record.fComputedStyle);
}

tova_pix BodyOf(THTMLPageMaker* maker)
{
    TTree* tree = &maker->fOutline->fTree;
    const tova_pix top = tree->fRootPix ? TTree_FirstChild(tree, tree->fRootPix) : tova_pix_nil;
    const tova_pix head = top ? TTree_FirstChild(tree, top) : tova_pix_nil;
    return head ? TTree_Next(tree, head) : tova_pix_nil;
}

// A last section coloured unlike the canvas colours the canvas too, so that
// the page below it does not end in another colour.
bool BodyCanvasRule(THTMLPageMaker* maker, tova_pix body)
{
    TTree* tree = &maker->fOutline->fTree;
    const tova_pix last = TTree_LastChild(tree, body);
    TOVA_ASSERT_MSG(last != tova_pix_nil, "last_pix != tova_pix_nil");
    if (!last)
        return true;
    const bool element = TPageOutline_KindOf(maker->fOutline, last) == TOVA_OUTLINE_TYPEID_ELEMENT;
    TOVA_ASSERT_MSG(element, "last_box->fBase.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT");
    const tova_pix box = element ? THTMLPageMaker_ElementBox(maker, last) : tova_pix_nil;
    TOVA_ASSERT_MSG(!element || box != tova_pix_nil, "last_box->fBase.fEditorElement != tova_pix_nil");
    if (!box)
        return true;
    const uint32_t colour = BoxBackground(maker, box);
    if (colour == TViewerPageMaker_CanvasColor(maker))
        return true;
    const tova_pix root = THTMLPageMaker_ElementBox(maker, TTree_Parent(tree, body));
    TOVA_ASSERT_MSG(root != tova_pix_nil, "root_pix != tova_pix_nil");
    if (!root)
        return true;
    TStyleTuple tuple{};
    tuple.fName = uint8_t(TOVA_STYLE_NAME_BACKGROUND_COLOR);
    tuple.fType = TOVA_STYLE_TUPLE_COLOR;
    tuple.fEnum = uint8_t(TOVA_STYLE_ENUM_ANON);
    tuple.uObject.fColor = colour;
    return TPageEditor_ChangeStyle(maker->fEditor, root, &tuple) != 0;
}

// A fixed string's text as a new C string; nil for none or without memory.
char* TextOf(TFixedString fixed)
{
    if (!fixed)
        return nullptr;
    const TURLStringText text(fixed);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(text.Length() + 1));
    if (copy) {
        std::memcpy(copy, text.Text(), size_t(text.Length()));
        copy[text.Length()] = '\0';
    }
    return copy;
}

// What a viewer link target keeps after its listener's fields.
struct ViewerLink {
    uint32_t fURL;     // fixed strings, held
    uint32_t fTarget;  // 0 none
    tova_pix fElement;
    int32_t fSection;
};

ViewerLink ReadLink(TPageDepot* depot, tova_pix handle)
{
    ViewerLink link{};
    const auto* bytes = static_cast<const char*>(TTree_LockItem(&depot->fTree, handle));
    std::memcpy(&link, bytes + sizeof(TDepotListener), sizeof link);
    TTree_UnlockItem(&depot->fTree, handle);
    return link;
}

void ViewerLinkActivate(TPageDepot* depot, tova_pix handle, TDepotListener*, void*)
{
    const ViewerLink link = ReadLink(depot, handle);
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
    if (!browser)
        return;
    char* name = TextOf(TFixedString{link.fTarget});
    if (link.fTarget && !name)
        return;
    (void)TBrowser_PostDeferredLocation(browser, 0, pane, TFixedString{link.fURL}, name, intptr_t(link.fElement),
                                        nullptr, 0, link.fSection == TOVA_TOKEN_HTEL_ViewerSystem ? 1 : 0);
    if (name)
        tova_std_memory_free(name);
}

void ViewerLinkRelease(TPageDepot* depot, tova_pix handle, TDepotListener*)
{
    const ViewerLink link = ReadLink(depot, handle);
    for (uint32_t id : {link.fURL, link.fTarget})
        if (id)
            TFixedString_Delete(TFixedString{id});
}

// The anchor's link listener becomes a viewer link target, which hands the
// link to the browser with the section it was followed from.
bool ViewerLinkRule(THTMLPageMaker* maker, tova_pix element)
{
    TPageDepot* depot = maker->fDepot;
    const tova_pix box = depot ? THTMLPageMaker_ElementBox(maker, element) : tova_pix_nil;
    if (!box)
        return true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    if (!target)
        return false;
    const tova_pix followed =
        TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    if (!followed)
        return true;
    TDepotListener old = TPageDepot_ReadListener(depot, followed);
    const tova_pix viewer = TPageDepot_NewCallbackListener(depot, old.fAccepted, old.fListenerFlag, ViewerLinkActivate,
                                                           ViewerLinkRelease,
                                                           int32_t(sizeof(TDepotListener) + sizeof(ViewerLink)));
    if (!viewer)
        return false;
    // The new target takes over the old one's references.
    const ViewerLink link{uint32_t(old.fValue1), uint32_t(old.fValue2), element,
                          ViewerOf(maker)->fSection[TOVA_VIEWERPM_LAYOUT]};
    auto* bytes = static_cast<char*>(TTree_LockItem(&depot->fTree, viewer));
    std::memcpy(bytes + sizeof(TDepotListener), &link, sizeof link);
    TTree_UnlockItem(&depot->fTree, viewer);
    TPageDepot_ChainEventTarget(depot, target, viewer);
    old.fValue1 = old.fValue2 = 0;
    TPageDepot_TidyListener(depot, followed, &old);
    TTree_Remove(&depot->fTree, followed);
    return true;
}

// The viewer-content item whose content has the URL; -1 none.
int32_t ItemOfURL(TContent* viewer, TURLString url)
{
    for (int32_t n = 0; viewer && TViewerContent_ItemIndex(viewer, n) >= 0; ++n) {
        TContent* content = nullptr;
        if (TViewerContent_ItemContent(viewer, n, &content) != TOVA_E_OK)
            continue;
        const bool same = TContent_URL(content) == url;  // interned
        TContent_Release(content);
        if (same)
            return n;
    }
    return -1;
}

// An image inclusion over the item's content (none: an image that cannot be
// shown), which takes the reference given. The content is complete: its
// load is not counted in the window's progress.
tova_pix ImageOver(TPageDepot* depot, TURLString url, TContent* content, uint32_t image_flags, bool mode_two)
{
    tova_pix pix = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, content, TOVA_PAGEINCL_FLAG_END_COUNTED, &pix) !=
            TOVA_E_OK ||
        !pix) {
        if (content)
            TContent_Release(content);
        return tova_pix_nil;
    }
    (void)TPageDepot_BindInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_IMAGE);
    TPageImageInclusion record;
    TPageImageInclusion_Initialize(depot, &record, image_flags);
    if (!record.fImage) {
        TPageDepot_TidyInclusion(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return tova_pix_nil;
    }
    TPageImageInclusion_Write(depot, pix, &record);
    if (mode_two) {
        auto* bytes = static_cast<char*>(TTree_LockItem(&depot->fTree, pix));
        const int32_t mode = 2;
        std::memcpy(bytes + sizeof(TPageInclusion) + offsetof(TPageImageFields, fMode), &mode, sizeof mode);
        TTree_UnlockItem(&depot->fTree, pix);
    }
    return pix;
}

// The image of an IMG comes from the viewer content, never the network; an
// item that is missing or may not be shown is a missing image the host is
// asked for.
int32_t ViewerImageRule(THTMLPageMaker* maker, tova_pix item)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot)
        return 0;
    char text[512];
    int32_t length = -1;
    if (!THTMLAttr_Copy(maker->fOutline, item, kAttrSrc, text, int32_t(sizeof text), &length) || length < 1)
        return 0;
    const char* src = text;
    tova_ss_strip(&src, &length);
    if (length < 1)
        return 0;
    TURLString url = tova_handle_nil;  // the depot keeps it until tidy
    const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
    const int32_t resolved = TPageDepot_ResolveURL(depot, base, src, length, &url);
    if (resolved == TOVA_E_NOMEM)
        return TOVA_PAGEMAKER_PASS_NOMEM;
    if (resolved != TOVA_E_OK || !url)
        return 0;
    THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, 0);
    const bool system = ViewerOf(maker)->fSection[TOVA_VIEWERPM_LOAD] == TOVA_TOKEN_HTEL_ViewerSystem;
    tova_pix inclusion = TPageDepot_FindImageInclusion(depot, url, tova_true, tova_false);
    if (inclusion) {
        TPageInclusion found{};
        TPageDepot_ReadInclusion(depot, inclusion, &found);
        if (!found.fContent)
            inclusion = tova_pix_nil;
    }
    if (!inclusion) {
        TContent* viewer = maker->fNetDoc ? maker->fNetDoc->fContent : nullptr;
        const int32_t index = ItemOfURL(viewer, url);
        const uint32_t flags = index >= 0 ? TViewerContent_SetGetClearFlag(viewer, index, 0, 0) : 0;
        int32_t usable = index < 0 ? TOVA_E_NOTFOUND : TOVA_E_OK;
        if (usable == TOVA_E_OK && (flags & TOVA_VIEWERPM_ITEM_SKIPPED))
            usable = TOVA_E_INVAL;
        if (usable == TOVA_E_OK && (flags & TOVA_VIEWERPM_ITEM_NO_URL) && !system)
            usable = TOVA_E_INVAL;
        TContent* content = nullptr;
        if (usable == TOVA_E_OK && TViewerContent_ItemContent(viewer, index, &content) != TOVA_E_OK)
            usable = TOVA_E_NOTFOUND;
        if (usable == TOVA_E_OK) {
            const bool mode_two = (flags & TOVA_VIEWERPM_ITEM_INCLUSION_TYPE2) != 0;
            const TURLString own = (flags & TOVA_VIEWERPM_ITEM_NO_URL) ? tova_handle_nil : url;
            inclusion = ImageOver(depot, own, content, mode_two ? uint32_t(TOVA_IMAGEINC_NOSELECT) : 0u, mode_two);
        } else {
            inclusion = ImageOver(depot, url, nullptr,
                                  usable == TOVA_E_NOTFOUND ? uint32_t(TOVA_IMAGEINC_ERROR)
                                                            : uint32_t(TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE),
                                  false);
            TBrowserPane* pane = maker->fPagePane;
            TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
            if (inclusion && browser && !(pane->fPaneFlag & 0x1))
                (void)TBrowser_PostViewerReference(browser, 0, pane, url);
        }
    }
    if (!inclusion)
        return TOVA_PAGEMAKER_PASS_NOMEM;
    THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, int32_t(inclusion));
    ++maker->fPendingLoads;
    return 0;
}

// What a viewer submit target keeps after its listener's fields.
struct ViewerSubmit {
    tova_pix fForm;
    uint32_t fAction;  // the resolved action, kept by the depot until tidy
    tova_pix fElement;
    int32_t fSection;
};
constexpr int16_t kFormPost = 3;  // the form record's method word for POST
constexpr uint32_t kSubmitEvent = 0x8000;

ViewerSubmit ReadSubmit(TPageDepot* depot, tova_pix handle)
{
    ViewerSubmit submit{};
    const auto* bytes = static_cast<const char*>(TTree_LockItem(&depot->fTree, handle));
    std::memcpy(&submit, bytes + sizeof(TDepotListener), sizeof submit);
    TTree_UnlockItem(&depot->fTree, handle);
    return submit;
}

// The form's submission is handed to the browser instead of being loaded:
// a GET's data in the URL's query, a POST's beside it.
void ViewerSubmitActivate(TPageDepot* depot, tova_pix handle, TDepotListener*, void*)
{
    const ViewerSubmit submit = ReadSubmit(depot, handle);
    TPageForm form{};
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
    if (!browser || !submit.fAction || !TPageDepot_ReadForm(depot, submit.fForm, &form))
        return;
    const TString boundary = form.fEncType == TOVA_PAGEFORM_ENC_MULTIPART ? TPageDepot_NewFormBoundary(depot) : tova_vhandle_nil;
    // The older handsets send nothing without their own boundary.
    if (!boundary && form.fEncType == TOVA_PAGEFORM_ENC_MULTIPART && TPageDepot_OlderRules(depot))
        return;
    int32_t length = 0;
    const TString data = TPageForm_BuildData(depot, submit.fForm, tova_pix_nil, form.fEncType, boundary, tova_false,
                                             0, 0, &length);
    if (boundary)
        tova_std_vhandle_free(boundary);
    if (!data)
        return;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(data));
    const bool post = form.fMethod == kFormPost;
    const TURLString action{submit.fAction};
    const TURLString url = post ? FixedString_NewFS(action) : URLString_MakeURLWithQuery(action, bytes, length);
    char* body = nullptr;
    if (post && (body = static_cast<char*>(tova_std_memory_alloc(length + 1))) != nullptr) {
        std::memcpy(body, bytes, size_t(length));
        body[length] = '\0';
    }
    tova_std_vhandle_unlock(data);
    tova_std_vhandle_free(data);
    char* name = TextOf(form.fTarget);
    if (url && (!post || body) && (name || !form.fTarget))
        (void)TBrowser_PostDeferredLocation(browser, 1, pane, url, name, intptr_t(submit.fElement), body, 0,
                                            submit.fSection == TOVA_TOKEN_HTEL_ViewerSystem ? 1 : 0);
    if (url)
        TFixedString_Delete(url);
    for (char* text : {name, body})
        if (text)
            tova_std_memory_free(text);
}

bool ViewerSubmitRule(THTMLPageMaker* maker, tova_pix element)
{
    TPageDepot* depot = maker->fDepot;
    const tova_pix box = depot ? THTMLPageMaker_ElementBox(maker, element) : tova_pix_nil;
    const tova_pix form = tova_pix(THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_FORM));
    TPageForm record{};
    if (!box || !form || !TPageDepot_ReadForm(depot, form, &record))
        return true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    if (!target)
        return false;
    TURLString action = tova_handle_nil;
    {
        const TURLStringText text(record.fAction);
        char copy[512];
        const int32_t n = text.Length() < int32_t(sizeof copy) ? text.Length() : int32_t(sizeof copy) - 1;
        std::memcpy(copy, text.Text(), size_t(n));
        const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
        const int32_t resolved = TPageDepot_ResolveURL(depot, base, copy, n, &action);
        if (resolved == TOVA_E_NOMEM)
            return false;
        if (resolved != TOVA_E_OK)
            action = tova_handle_nil;
    }
    const tova_pix viewer = TPageDepot_NewCallbackListener(depot, kSubmitEvent, 0, ViewerSubmitActivate, nullptr,
                                                           int32_t(sizeof(TDepotListener) + sizeof(ViewerSubmit)));
    if (!viewer)
        return false;
    const ViewerSubmit submit{form, action.fId, element, ViewerOf(maker)->fSection[TOVA_VIEWERPM_LAYOUT]};
    auto* bytes = static_cast<char*>(TTree_LockItem(&depot->fTree, viewer));
    std::memcpy(bytes + sizeof(TDepotListener), &submit, sizeof submit);
    TTree_UnlockItem(&depot->fTree, viewer);
    TPageDepot_ChainEventTarget(depot, target, viewer);
    return true;
}

// The window's viewer flag 0x1 lets its images load from the network.
bool ImagesFromNetwork(THTMLPageMaker* maker)
{
    const TBrowserWindow* window = maker->fPagePane ? maker->fPagePane->fWindow : nullptr;
    return window && (window->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER) &&
           (reinterpret_cast<const TBrowserViewerWindow*>(window)->fViewerDisplayFlags & 0x1);
}

}  // namespace

void TViewerPageMaker_InitClass(THTMLPageMakerClass* cls)
{
    THTMLPageMaker_InitClass(cls, nullptr);
    cls->fInitProc = TViewerPageMaker_InitInstance;
    cls->fProgressProc = THTMLPageMaker_Progress;
    cls->fElementStyleProc = TViewerPageMaker_ElementStyle;
    cls->fRequestFilterProc = TViewerPageMaker_RequestFilter;
    cls->fLoadPass.fElementEnter = TViewerPageMaker_LoadEnter;
    cls->fLoadPass.fElementLeave = TViewerPageMaker_LoadLeave;
    cls->fPreparePass.fElementEnter = TViewerPageMaker_PrepareEnter;
    cls->fPreparePass.fElementLeave = TViewerPageMaker_PrepareLeave;
    cls->fLayoutPass.fElementEnter = TViewerPageMaker_LayoutEnter;
    cls->fLayoutPass.fElementLeave = TViewerPageMaker_LayoutLeave;
}

THTMLPageMakerClass* TBrowser_ViewerPageMakerClass()
{
    static THTMLPageMakerClass cls = [] {
        THTMLPageMakerClass c;
        TViewerPageMaker_InitClass(&c);
        return c;
    }();
    return &cls;
}

tova_bool TViewerPageMaker_InitInstance(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                        TBrowserPane* pane)
{
    if (!THTMLPageMaker_InitInstance(maker, cls, netdoc, pane))
        return tova_false;
    for (int32_t& word : ViewerOf(maker)->fSection)
        word = kNoSection;
    return tova_true;
}

int32_t TViewerPageMaker_ElementId(TPageOutline* outline, tova_pix item)
{
    if (!item || TPageOutline_KindOf(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return -1;
    const TOutlineElement element = ReadElement(outline, item);
    const TAttrName* name = &element.fName;
    struct Known {
        const char* fText;
        int32_t fLength;
        int32_t fId;
    };
    static constexpr Known kKnown[] = {{"ViewerRoot", 10, TOVA_TOKEN_HTEL_ViewerRoot},
                                       {"ViewerSystem", 12, TOVA_TOKEN_HTEL_ViewerSystem},
                                       {"ViewerUser", 10, TOVA_TOKEN_HTEL_ViewerUser}};
    for (const Known& known : kKnown)
        if (TAttrName_Matches(name, known.fText, known.fLength, -1, name->fLanguage))
            return known.fId;
    return -1;
}

int32_t TViewerPageMaker_SectionIndex(TPageOutline* outline, tova_pix element)
{
    const TOutlineElement record = ReadElement(outline, element);
    int32_t offset = 0, length = 0;
    if (!TOutlineItem_FindAttr(outline, element, "VwrContentIdx", 13, -1, record.fName.fLanguage, &offset, &length) ||
        offset < 0 || length < 1)
        return -1;
    const char* text = TPageOutline_LockText(outline);
    int32_t value = -1, end = 0;
    if (!THTMLAttr_LeadingNumber(text + offset, length, &value, &end) || end != length)
        value = -1;
    TPageOutline_UnlockText(outline);
    return value;
}

int32_t TViewerPageMaker_ItemIndex(THTMLPageMaker* maker, tova_pix element)
{
    TTree* tree = &maker->fOutline->fTree;
    for (tova_pix p = element; p; p = TTree_Parent(tree, p))
        if (IsSectionId(TViewerPageMaker_ElementId(maker->fOutline, p)))
            return TViewerPageMaker_SectionIndex(maker->fOutline, p);
    return -1;
}

uint32_t TViewerPageMaker_CanvasColor(THTMLPageMaker* maker)
{
    // The canvas box holds BODY's box: the box of HTML, BODY's parent.
    const tova_pix body = BodyOf(maker);
    const uint32_t colour = body ? StyleBackground(maker, THTMLPageMaker_ParentStyle(maker, body)) : TOVA_STYLE_NO_COLOR;
    if (colour != TOVA_STYLE_NO_COLOR)
        return colour;
    TOVA_ASSERT_MSG(tova_false, "tova_false");
    return TOVA_VIEWERPM_CANVAS_DEFAULT;
}

int32_t TViewerPageMaker_ElementStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                      const THTMLElementMake* make, TElementStyleEdit* edit)
{
    const int32_t id = TViewerPageMaker_ElementId(data->fTree, data->fElement);
    if (id == TOVA_TOKEN_HTEL_ViewerRoot)
        return 1;
    if (!IsSectionId(id))
        return THTMLPageMaker_ElementStyle(maker, data, make, edit);
    THTMLPageMaker_SetDisplayBlock(maker, edit);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_CLEAR, 0, TOVA_STYLE_ENUM_BOTH);
    TElementStyle_SetColor(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON,
                           TViewerPageMaker_CanvasColor(maker));
    const TPageMakerStyleProc default_style = maker->fClass->fDefaultStyleProc;
    if (default_style && !default_style(maker, data, make, edit))
        return 0;
    EachAttribute(data, [&](int32_t attr, const char* value, int32_t length) {
        const int32_t property = attr == kAttrBgcolor ? TOVA_STYLE_NAME_BACKGROUND_COLOR
                                 : attr == kAttrText  ? TOVA_STYLE_NAME_COLOR
                                                      : -1;
        const uint32_t colour = property >= 0 ? WWWUtil_ColorFromText(value, length) : TOVA_STYLE_NO_COLOR;
        if (colour != TOVA_STYLE_NO_COLOR)
            TElementStyle_SetColor(edit, property, 0, TOVA_STYLE_ENUM_ANON, colour);
        return true;
    });
    int32_t step = int32_t((ItemFlags(maker, data->fElement) & 0x700u) >> 8);
    if (step < 1 || step > 7)
        step = kDefaultSizeStep;
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, TOVA_STYLE_ENUM_ANON, step - kSizeStepBase);
    return 1;
}

int32_t TViewerPageMaker_RequestFilter(THTMLPageMaker*, const TContentRequest*)
{
    // The viewer's window hands every request on; the page loads nothing itself.
    return 0;
}

int32_t TViewerPageMaker_LoadEnter(THTMLPageMaker* maker, tova_pix item, void* locked)
{
    const int32_t id = TViewerPageMaker_ElementId(maker->fOutline, item);
    if (IsSectionId(id))
        SetSection(maker, TOVA_VIEWERPM_LOAD, id);
    else if (HTMLId(maker, item) == TOVA_TOKEN_HTEL_img && !ImagesFromNetwork(maker))
        return ViewerImageRule(maker, item);
    return THTMLPageMaker_LoadElement(maker, item, locked);
}

int32_t TViewerPageMaker_LoadLeave(THTMLPageMaker* maker, tova_pix item, void*)
{
    if (IsSectionId(TViewerPageMaker_ElementId(maker->fOutline, item)))
        SetSection(maker, TOVA_VIEWERPM_LOAD, kNoSection);
    return 0;
}

int32_t TViewerPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void* locked)
{
    const int32_t id = TViewerPageMaker_ElementId(maker->fOutline, item);
    if (IsSectionId(id)) {
        SetSection(maker, TOVA_VIEWERPM_PREPARE, id);
        // The section's link colours hold for the links of the whole page.
        if (!THTMLPageMaker_LinkColorRules(maker, maker->fOutline, item))
            return TOVA_PAGEMAKER_PASS_NOMEM;
    }
    return THTMLPageMaker_PrepareEnter(maker, item, locked);
}

int32_t TViewerPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void* locked)
{
    if (IsSectionId(TViewerPageMaker_ElementId(maker->fOutline, item)))
        SetSection(maker, TOVA_VIEWERPM_PREPARE, kNoSection);
    return THTMLPageMaker_PrepareLeave(maker, item, locked);
}

int32_t TViewerPageMaker_LayoutEnter(THTMLPageMaker* maker, tova_pix item, void* locked)
{
    const int32_t id = TViewerPageMaker_ElementId(maker->fOutline, item);
    if (id == TOVA_TOKEN_HTEL_ViewerRoot)
        return 0;
    if (IsSectionId(id)) {
        SetSection(maker, TOVA_VIEWERPM_LAYOUT, id);
        if (ItemFlags(maker, item) & TOVA_VIEWERPM_ITEM_FOCUS_EMBEDS)
            if (TPageDepot* depot = DepotOf(maker))
                depot->fFlag |= TOVA_DEPOT_VIEWER_FOCUS_EMBEDS;
        tova_pix style = tova_pix_nil;
        if (!THTMLPageMaker_ComputeStyle(maker, item, THTMLPageMaker_ParentStyle(maker, item), &style))
            return TOVA_PAGEMAKER_PASS_NOMEM;
        const tova_bool made = THTMLPageMaker_GenericBox(maker, item, THTMLPageMaker_ParentBox(maker, item), style);
        TElementStyle_Release(&style, maker->fEditor->fElementStyles);
        return made ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
    }
    switch (HTMLId(maker, item)) {
    case TOVA_TOKEN_HTEL_head:
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_IN_HEAD | TOVA_PAGEMAKER_FLAG_NO_TEXT;
        break;
    case TOVA_TOKEN_HTEL_meta:
        return 0;
    case TOVA_TOKEN_HTEL_a:
    case TOVA_TOKEN_HTEL_form: {
        const int32_t result = THTMLPageMaker_LayoutEnter(maker, item, locked);
        if (result != 0)
            return result;
        const bool made = HTMLId(maker, item) == TOVA_TOKEN_HTEL_a ? ViewerLinkRule(maker, item)
                                                                   : ViewerSubmitRule(maker, item);
        return made ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
    }
    default:
        break;
    }
    return THTMLPageMaker_LayoutEnter(maker, item, locked);
}

int32_t TViewerPageMaker_LayoutLeave(THTMLPageMaker* maker, tova_pix item, void* locked)
{
    const int32_t id = TViewerPageMaker_ElementId(maker->fOutline, item);
    if (id == TOVA_TOKEN_HTEL_ViewerRoot)
        return 0;
    if (IsSectionId(id)) {
        SetSection(maker, TOVA_VIEWERPM_LAYOUT, kNoSection);
        if (TPageDepot* depot = DepotOf(maker))
            depot->fFlag &= ~TOVA_DEPOT_VIEWER_FOCUS_EMBEDS;
    }
    const int32_t html_id = HTMLId(maker, item);
    if (html_id == TOVA_TOKEN_HTEL_body && !BodyCanvasRule(maker, item))
        return TOVA_PAGEMAKER_PASS_NOMEM;
    const tova_bool head = html_id == TOVA_TOKEN_HTEL_head;
    // The HTML rule ends the head's part itself while it is in it.
    const int32_t result = THTMLPageMaker_LayoutLeave(maker, item, locked);
    if (head)
        maker->fFlags &= ~(TOVA_PAGEMAKER_FLAG_IN_HEAD | TOVA_PAGEMAKER_FLAG_NO_TEXT);
    return result;
}

}  // namespace tova2
