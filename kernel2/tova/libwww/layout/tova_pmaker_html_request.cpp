// Page-maker sub-resource requests: what the load pass asks the depot for
// right behind the parser, and what the prepare pass decides and waits for
// before the layout pass may go on.
#include "tova/libwww/layout/tova_pmaker_html_request.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

namespace tova2 {

namespace {

// These bits belong to different words, so equal values do not clash: 0x40 is tested in the pane's
// flags here and set in the depot's flags as kDepotWrapper, and 0x1 is both a bit of the second
// settings word and one of the pane's flags.
constexpr uint32_t kPaneNoInlineFrames = 0x40;
constexpr uint32_t kPaneNoExternalSheets = 0x20;  // of the pane's second flag word
constexpr uint32_t kPaneNoImages = 0x1;            // of the pane's second flag word
constexpr uint32_t kPaneNoPlugins = 0x10;          // of the pane's settings
constexpr uint32_t kPaneContentConsumed = 0x1;
constexpr uint32_t kDepotWrapper = 0x40;
// Two bits, tested together with a plain AND: an inclusion counts as loading while either of them
// is set.
constexpr uint32_t kInclusionLoading = 0x18;
// The values an object or applet word can take. None of them is 0, because PrepareLeave reads 0 as
// "shown by its fallback content".
constexpr int32_t kAppletByPlugin = 1;
constexpr int32_t kObjectAsEmbed = 32;
constexpr int32_t kObjectAsInlineFrame = 49;
constexpr int32_t kObjectAsImage = 51;
constexpr const char kJavaType[] = "application/x-java";

// The base for resolving the page's relative addresses: the explicit base URL when there is one,
// else the URL of the content itself.
TURLString BaseURL(const THTMLPageMaker* maker) { return maker->fBaseURL ? maker->fBaseURL : maker->fContentURL; }

// The element info is dereferenced unchecked, so the item must be an HTML element; a caller that
// may hold some other item tests its kind first.
int32_t ElementId(THTMLPageMaker* maker, tova_pix element)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID;
}

// An attribute written without a value counts as present too, since only the lookup's result
// matters and the offsets are dropped.
bool HasAttr(THTMLPageMaker* maker, tova_pix element, int32_t id)
{
    int32_t offset = 0, length = 0;
    return THTMLPageMaker_ElementAttr(maker, element, id, &offset, &length);
}

// The text of an attribute, copied out of the tree's buffer (which moves as
// the tree grows).
struct AttrText {
    char fText[256];
    int32_t fLength = -1;  // -1: absent
    bool Read(THTMLPageMaker* maker, tova_pix element, int32_t id)
    {
        // Reset first, so that a reader used twice does not keep the length of the earlier
        // attribute. Absent (-1) and present but empty (0) stay distinct for the callers.
        fLength = -1;
        return THTMLAttr_Copy(maker->fOutline, element, id, fText, int32_t(sizeof fText), &fLength);
    }
};

// The element's image request from its source attribute (src, or data for
// OBJECT) into the word; -6 when none can be made, -2 while the layout
// must wait for the image's size.
int32_t ImageRequest(THTMLPageMaker* maker, tova_pix element, int32_t source, int32_t word)
{
    if (!maker->fDepot) return 0;
    // The word doubles as a cache: an IMG already got its inclusion in the load pass, and a
    // repeated call after a wait finds the one stored below, so the depot is asked once per
    // element.
    tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(maker, element, word));
    if (!inclusion) {
        AttrText src;
        const bool has = src.Read(maker, element, source);
        // A missing source is passed as null with length -1 and still has to yield an inclusion;
        // nil is taken as out of memory.
        inclusion = TPageDepot_RequestImageText(maker->fDepot, BaseURL(maker), has ? src.fText : nullptr,
                                                has ? src.fLength : -1, 0);
        if (!inclusion) return TOVA_PAGEMAKER_PASS_NOMEM;
        THTMLPageMaker_SetElementWord(maker, element, word, int32_t(inclusion));
    }
    // Tested after the request, so the element has its inclusion in any case; with images off the
    // layout just does not wait for it.
    if (maker->fPaneSettingsB & kPaneNoImages) return 0;
    // The wait is only for the size. With both width and height present the box can be laid out
    // before the image arrives; with width alone the height is still open and the pass waits. Only
    // presence is tested here, not the values.
    if (!TPageImageInclusion_IsSettled(maker->fDepot, inclusion) &&
        (!HasAttr(maker, element, kAttrWidth) || !HasAttr(maker, element, kAttrHeight)))
        return TOVA_PAGEMAKER_PASS_WAIT;
    return 0;
}

// Folds the negative "not found" result into 0, the value that DecideByType treats as an unknown
// type.
int32_t MimeId(const char* text, int32_t length)
{
    const int32_t id = MIMEInfo_BuiltinByName(text, length);
    return id < 0 ? 0 : id;
}

// The mode word of an image inclusion's fields.
int32_t ImageMode(TPageDepot* depot, tova_pix image)
{
    // The image fields lie directly behind the common inclusion header in the same tree item,
    // hence the offset of header size plus field offset. The value is copied out before the unlock
    // because the pointer is only good while the item is locked.
    int32_t mode = 0;
    const auto* bytes = static_cast<const char*>(TTree_LockItem(&depot->fTree, image));
    std::memcpy(&mode, bytes + sizeof(TPageInclusion) + offsetof(TPageImageFields, fMode), sizeof mode);
    TTree_UnlockItem(&depot->fTree, image);
    return mode;
}

bool PluginsOff(const THTMLPageMaker* maker) { return (maker->fPaneSettings & kPaneNoPlugins) != 0; }

// A plug-in class (an enabled one) takes the MIME type.
bool PluginAccepts(THTMLPageMaker* maker, const char* type, int32_t length)
{
    TNSPlugin* registry = TBrowserPane_PluginRegistry(maker->fPagePane);
    if (!registry || !type || length <= 0) return false;
    const tova_pix entry = TNSPlugin_FindClassByMIMEType(registry, type, length);
    // A registry entry alone is not enough: it must also lead to a class.
    return entry && TNSPlugin_EntryClass(registry, entry);
}

// Word and flag must be set together. The flag keeps the fallback content from being prepared, and
// PrepareLeave clears it only for an element whose word is not 0; a flag set without the word
// would stay on for the rest of the page.
void ShowObjectAs(THTMLPageMaker* maker, tova_pix element, int32_t word)
{
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT, word);
    maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
}

// The object shown as an image once the image is there: the fallback while
// the image inclusion has no content to show.
int32_t ObjectAsImage(THTMLPageMaker* maker, tova_pix element)
{
    // Lack of memory ends this at once, but a wait is held back until the inclusion has been
    // looked at, since an image that ended without content should give way to the fallback
    // instead.
    int32_t result = ImageRequest(maker, element, kAttrData, TOVA_PMAKER_WORD_PAGE_IMAGE);
    if (result == TOVA_PAGEMAKER_PASS_NOMEM) return result;
    const tova_pix image = tova_pix(THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_PAGE_IMAGE));
    TOVA_ASSERT_MSG(image != tova_pix_nil, "in_box->uObjectElement.fPageImage");
    if (!image) return 0;
    TPageInclusion record;
    if (TPageDepot_ReadInclusion(maker->fDepot, image, &record) && record.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE) {
        // Stricter than ImageRequest: even with width and height given the pass waits here,
        // because the choice between image and fallback depends on how the load ends.
        if (record.fFlag & kInclusionLoading) return TOVA_PAGEMAKER_PASS_WAIT;
        // The object word stays 0 on this path, so the children are prepared as fallback, although
        // the image inclusion remains in the element's second word.
        if (!TPageImageInclusion_HasContent(maker->fDepot, image) && ImageMode(maker->fDepot, image) != 1) return 0;
    }
    if (result == TOVA_PAGEMAKER_PASS_WAIT) return result;
    ShowObjectAs(maker, element, kObjectAsImage);
    return 0;
}

// The object shown by a plug-in once its data stream is there; the
// fallback while the stream has no content.
int32_t ObjectAsEmbed(THTMLPageMaker* maker, tova_pix element, int32_t mime_id)
{
    // Looked up before anything is requested, so that a call repeated after a wait finds the
    // stream it started earlier instead of loading the data again.
    tova_pix stream = TPageDepot_EmbedStreamInclusion(maker->fDepot, element);
    if (!stream) {
        AttrText data;
        const bool has = data.Read(maker, element, kAttrData);
        const int32_t rc = TNSPlugin_LoadEmbedSource(maker->fDepot, BaseURL(maker), has ? data.fText : nullptr,
                                                     has ? data.fLength : 0, mime_id, element);
        if (rc == TOVA_E_NOMEM) return TOVA_PAGEMAKER_PASS_NOMEM;
        // Failures other than lack of memory are not returned; they show up as a missing stream in
        // this second lookup.
        stream = TPageDepot_EmbedStreamInclusion(maker->fDepot, element);
    }
    // Without a stream there is nothing to wait for, and the object still goes to the plug-in.
    // Only a stream that has finished loading with no content leads to the fallback.
    if (stream) {
        TPageInclusion record;
        if (!TPageDepot_ReadInclusion(maker->fDepot, stream, &record)) return 0;
        if (record.fFlag & kInclusionLoading) return TOVA_PAGEMAKER_PASS_WAIT;
        if (!record.fContent) return 0;
    }
    ShowObjectAs(maker, element, kObjectAsEmbed);
    return 0;
}

// How an OBJECT of a MIME type is shown: as an image, by a plug-in, as an
// inline frame for a type the registry does not know, or by its fallback.
int32_t DecideByType(THTMLPageMaker* maker, tova_pix element, const char* type, int32_t length, int32_t mime,
                     int32_t embed_mime)
{
    // Image decoders come before plug-ins, so a type that both could handle is shown as an image.
    // With images turned off it goes straight to the fallback, with no try at a plug-in.
    if (TPageDepot_HasImageDecoder(maker->fDepot, mime)) {
        // Noted before the settings are tested: the depot records that the page uses images even
        // when the pane does not show them. The plug-in branch below does the same with its own
        // flag.
        maker->fDepot->fFlag |= TOVA_DEPOT_USES_IMAGE;
        if (maker->fPaneSettingsB & kPaneNoImages) return 0;
        return ObjectAsImage(maker, element);
    }
    if (mime != 0 && PluginAccepts(maker, type, length)) {
        maker->fDepot->fFlag |= TOVA_DEPOT_USES_NSP_STREAM;
        return PluginsOff(maker) ? 0 : ObjectAsEmbed(maker, element, embed_mime);
    }
    // Without a pane there is no flag to forbid inline frames, so the frame is chosen.
    if (mime == 0 && !(maker->fPagePane && (maker->fPagePane->fPaneFlag & kPaneNoInlineFrames)))
        ShowObjectAs(maker, element, kObjectAsInlineFrame);
    // A known type without plug-in keeps its fallback content: opening it
    // as a sub-document is a class bit that nothing sets.
    return 0;
}

// The object decision: how an OBJECT is shown, by its type or, without
// one, by the type of its data once that is known.
int32_t ObjectDecision(THTMLPageMaker* maker, tova_pix element)
{
    AttrText type;
    // A type attribute settles the matter without fetching the data for its type.
    if (type.Read(maker, element, kAttrType)) {
        const char* text = type.fText;
        int32_t length = type.fLength;
        // Stripping moves the pointer and shortens the length within the copied text, so the
        // buffer has to outlive the call below.
        tova_ss_strip(&text, &length);
        const int32_t mime = MimeId(text, length);
        return DecideByType(maker, element, text, length, mime, mime);
    }
    AttrText data;
    // With neither type nor data the word stays 0 and the fallback content is used.
    if (!data.Read(maker, element, kAttrData)) return 0;
    tova_pix inclusion = tova_pix_nil;
    const int32_t rc = TPageDepot_RequestObject(maker->fDepot, BaseURL(maker), data.fText, data.fLength, &inclusion);
    if (rc == TOVA_E_NOMEM) return TOVA_PAGEMAKER_PASS_NOMEM;
    TPageInclusion record;
    if (rc != TOVA_E_OK || !TPageDepot_ReadInclusion(maker->fDepot, inclusion, &record)) return 0;
    // No content yet: wait while the load is running, else it has ended with nothing and the
    // fallback is shown.
    if (!record.fContent) return (record.fFlag & kInclusionLoading) ? TOVA_PAGEMAKER_PASS_WAIT : 0;
    const int32_t mime = TContent_ContentType(record.fContent);
    // A negative type means not yet known. More data may settle it, so the pass waits until the
    // content is done; a finished content still without a type gets the fallback.
    if (mime < 0) return TContent_CheckDone(record.fContent) ? 0 : TOVA_PAGEMAKER_PASS_WAIT;
    const char* name = MIMEInfo_IDToCS(nullptr, mime);
    // The type came from the data and not from an attribute, so -1 is handed on as the plug-in
    // stream's type. A missing name gives length 0, which PluginAccepts refuses.
    return DecideByType(maker, element, name, name ? int32_t(tova_strlen(name)) : 0, mime, -1);
}

// The wrapper rule: the one image or plug-in content a generated wrapper
// page shows is the pane's own content, not a new load.
int32_t WrapperRule(THTMLPageMaker* maker, tova_pix element, int32_t source, int32_t word)
{
    TPageDepot* depot = maker->fDepot;
    // Set before any of the early returns, so the depot is marked even when the element has no
    // usable source.
    depot->fFlag |= kDepotWrapper;
    AttrText src;
    // Stays null when the source is absent or empty; the image branch then makes an inclusion
    // without looking for an existing one, and the plug-in branch does nothing.
    TFixedString url{};
    if (src.Read(maker, element, source) && src.fLength > 0) {
        const char* text = src.fText;
        int32_t length = src.fLength;
        tova_ss_strip(&text, &length);
        const int32_t rc = TPageDepot_ResolveURL(depot, BaseURL(maker), text, length, &url);
        if (rc == TOVA_E_NOMEM) return TOVA_PAGEMAKER_PASS_NOMEM;
        if (rc != TOVA_E_OK) return 0;
    }
    TBrowserPane* pane = maker->fPagePane;
    TContent* content = pane ? pane->fContent : nullptr;
    // Without a pane or content the type is -1.
    const int32_t mime = content ? TContent_ContentType(content) : -1;
    const bool consumed = pane && (pane->fPaneFlag & kPaneContentConsumed);
    if (TPageDepot_HasImageDecoder(depot, mime)) {
        depot->fFlag |= TOVA_DEPOT_USES_IMAGE;
        tova_pix inclusion = url ? TPageDepot_FindImageInclusion(depot, url, tova_true, tova_true) : tova_pix_nil;
        if (!inclusion) {
            // The inclusion gets its own duplicate of the pane's content. A null copy is intended
            // when the content is consumed or missing; the next line tells that apart from a
            // duplicate that failed.
            TContent* copy = consumed || !content ? nullptr : TBrowserContent_Duplicate(content);
            if (!consumed && content && !copy) return TOVA_PAGEMAKER_PASS_NOMEM;
            // The pane counts its own content's progress: the copy is not counted again.
            if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, copy, TOVA_PAGEINCL_FLAG_END_COUNTED,
                                        &inclusion) != TOVA_E_OK) {
                // The copy belongs to this function until the inclusion is made, so the failure
                // path has to release it.
                if (copy) TContent_Release(copy);
                return TOVA_PAGEMAKER_PASS_NOMEM;
            }
            (void)TPageDepot_BindInclusionType(depot, inclusion, TOVA_PAGEINCL_TYPE_IMAGE);
        }
        THTMLPageMaker_SetElementWord(maker, element, word, int32_t(inclusion));
        // Counted as a pending load like an ordinary IMG in LoadElement, whether the inclusion was
        // found or newly made.
        ++maker->fPendingLoads;
        return 0;
    }
    // Whatever no image decoder takes is treated as plug-in content.
    depot->fFlag |= TOVA_DEPOT_USES_NSP_STREAM;
    if (PluginsOff(maker) || !url) return 0;
    // The depot already has a stream for this URL, so the element goes through the ordinary embed
    // load instead of bringing in another copy. A non-null url also means that src was read above,
    // so its text is valid here.
    if (TPageDepot_FindInclusionByURL(depot, TOVA_PAGEINCL_TYPE_NSP_STREAM, url, tova_false)) {
        const int32_t rc = TNSPlugin_LoadEmbedSource(depot, BaseURL(maker), src.fText, src.fLength, mime, element);
        return rc == TOVA_E_NOMEM ? TOVA_PAGEMAKER_PASS_NOMEM : 0;
    }
    TContent* copy = content ? TBrowserContent_Duplicate(content) : nullptr;
    if (content && !copy) return TOVA_PAGEMAKER_PASS_NOMEM;
    if (TNSPlugin_NewEmbedInclusion(depot, url, copy, element) != TOVA_E_OK) {
        if (copy) TContent_Release(copy);
        return TOVA_PAGEMAKER_PASS_NOMEM;
    }
    return 0;
}

// The first list-style image of the LI's matched rules, requested; the
// layout waits for it like for an image without its size.
int32_t ListStyleImage(THTMLPageMaker* maker, tova_pix element)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot || !depot->fCSSParser) return 0;
    char url[256];
    int32_t length = -1;
    TCSSLookUpReader reader;
    if (!TPageDepot_BeginRuleLookup(depot, maker->fOutline, element, 0, &reader)) return 0;
    while (const TStyleTuple* tuple = TCSSLookUpReader_NextValue(&reader, tova_false, -1)) {
        // Tuples that inherit, are not URLs or have an empty handle are passed over, and the
        // search goes on to the next value.
        if (tuple->fName == TOVA_STYLE_NAME_LIST_STYLE_IMAGE && tuple->fEnum != TOVA_STYLE_ENUM_INHERIT &&
            tuple->fType == TOVA_STYLE_TUPLE_URL && tuple->uObject.fHandle) {
            const TFixedString text{tuple->uObject.fHandle};
            length = TFixedString_Length(text);
            // The buffer needs room for the terminator: 255 characters fit, while 256 set the
            // length back to -1 and the loop looks at the following tuple.
            if (length < int32_t(sizeof url)) tova_format_fixed_string(url, text);
            else length = -1;
        }
        // Done for each value, also for the one that ends the loop; the URL has been copied into
        // the local buffer by then.
        TCSSLookUpReader_Unlocate(&reader);
        if (length >= 0) break;
    }
    // Closes the lookup on the found and the not-found path alike, before the depot is asked for
    // the image.
    TPageDepot_EndRuleLookup(depot, &reader);
    if (length < 0) return 0;
    const tova_pix inclusion = TPageDepot_RequestImageText(depot, BaseURL(maker), url, length, 0);
    if (!inclusion) return TOVA_PAGEMAKER_PASS_NOMEM;
    // As in ImageRequest, the image is requested even when images are off, but then it is not
    // waited for. An LI has no width and height test to cut the wait short.
    if (maker->fPaneSettingsB & kPaneNoImages) return 0;
    return TPageImageInclusion_IsSettled(depot, inclusion) ? 0 : TOVA_PAGEMAKER_PASS_WAIT;
}

// The wrapper document: its parser is the browser's wrapper parser.
bool IsWrapper(const THTMLPageMaker* maker) { return maker->fWrapperDocument != 0; }

// Only lack of memory stops the pass. Any other failure, such as a URL that does not resolve,
// becomes 0 and the page goes on without the resource.
int32_t Result(int32_t rc) { return rc == TOVA_E_NOMEM ? TOVA_PAGEMAKER_PASS_NOMEM : 0; }

}  // namespace

// Gives the value as an offset into the outline's text, which stays right when that buffer moves.
// An attribute without a value returns true with offset -1 and length 0; when nothing is found the
// outputs are left untouched. Elements outside the HTML, XHTML and anonymous languages have no
// attributes here.
tova_bool THTMLPageMaker_ElementAttr(THTMLPageMaker* maker, tova_pix element, int32_t attribute, int32_t* out_offset,
                                     int32_t* out_length)
{
    if (TPageOutline_KindOf(maker->fOutline, element) != TOVA_OUTLINE_TYPEID_ELEMENT) return tova_false;
    const auto* item = static_cast<const TOutlineElement*>(TTree_LockItem(&maker->fOutline->fTree, element));
    const TXXMLLanguage* language = item->fName.fLanguage;
    TTree_UnlockItem(&maker->fOutline->fTree, element);
    if (language != cTova_LangHTML && language != cTova_LangXHTML && language != cTova_LangAnonymous)
        return tova_false;
    bool found = false;
    int32_t index = 0;
    TAttrListReader reader;
    if (!TAttrListReader_Begin(&reader, maker->fOutline, TPageOutline_AttrListOf(maker->fOutline, element)))
        return tova_false;
    const TAttrName* name = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    // Testing found first keeps the reader from stepping past the match, so of two attributes with
    // the same id the first one wins.
    while (!found && TAttrListReader_Next(&reader, &name, &value, &length)) {
        // Names that are not set are skipped before their info is dereferenced.
        if (TAttrName_IsSet(name) && TAttrName_AttributeInfo(name)->fID == attribute) {
            found = true;
            // The text is locked just to get its start: a value 24 bytes behind it yields offset
            // 24.
            const char* text = TPageOutline_LockText(maker->fOutline);
            *out_offset = value ? int32_t(value - text) : -1;
            TPageOutline_UnlockText(maker->fOutline);
            *out_length = value ? length : 0;
        }
        ++index;
    }
    TAttrListReader_End(&reader);
    return found ? tova_true : tova_false;
}

// The return value is true whatever was matched; the outcome is in out_rules.
tova_bool THTMLPageMaker_MatchRules(THTMLPageMaker* maker, tova_pix element, tova_pix attributes, tova_pix* out_rules)
{
    TPageDepot_MatchStyleRules(maker->fDepot, maker->fOutline, element, attributes, out_rules);
    return tova_true;
}

// Collects the PARAM elements that belong to this object, at any depth but not those of nested
// objects or applets. The caller gets the list to delete; null means either an item that is not an
// HTML element or no memory.
TOutlineNodeList* THTMLPageMaker_ObjectParams(TPageOutline* tree, tova_pix object)
{
    if (TPageOutline_KindOf(tree, object) != TOVA_OUTLINE_TYPEID_ELEMENT) return nullptr;
    const auto* item = static_cast<const TOutlineElement*>(TTree_LockItem(&tree->fTree, object));
    const TXXMLLanguage* language = item->fName.fLanguage;
    TTree_UnlockItem(&tree->fTree, object);
    if (language != cTova_LangHTML && language != cTova_LangXHTML && language != cTova_LangAnonymous) return nullptr;
    TOutlineNodeList* list = TOutlineNodeList_New(tree);
    if (!list) return nullptr;
    TTreeTraverse walk{object, TOVA_DOWN, 0};
    tova_pix pix = tova_pix_nil;
    int32_t direction = 0;
    // The first step only enters the object itself. It is taken outside the loop, because the loop
    // ends when the walk comes back to the object.
    TTreeTraverse_Next(&walk, &tree->fTree, &pix, &direction);
    for (;;) {
        TTreeTraverse_Next(&walk, &tree->fTree, &pix, &direction);
        if (pix == object) break;
        // Only steps downward count, so an item met again on the way back up is not listed twice.
        if (direction != TOVA_DOWN || TPageOutline_KindOf(tree, pix) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t id = TOutlineItem_GetHTMLElementInfo(tree, pix)->fToken.fID;
        if (id == TOVA_TOKEN_HTEL_object || id == TOVA_TOKEN_HTEL_applet) {
            // For an OBJECT holding PARAM a and an inner OBJECT with PARAM b, the list is just a:
            // the inner one's parameters are its own.
            TTreeTraverse_SkipSubtree(&walk);
        } else if (id == TOVA_TOKEN_HTEL_param && !TOutlineNodeList_Append(list, pix)) {
            // A partly filled list is dropped, so a caller does not mistake it for the full set of
            // parameters.
            TOutlineNodeList_Delete(list);
            return nullptr;
        }
    }
    return list;
}

// Runs twice for a LINK: from the load pass to request the sheet, and on leaving the element in
// the prepare pass to apply it. Both runs go through the same attribute tests and so agree on
// which links are style sheets.
int32_t THTMLPageMaker_StyleLink(THTMLPageMaker* maker, tova_pix element, tova_bool apply)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot) return 0;
    TURLString url{};
    // css starts out true, so a link without a type attribute is taken as CSS; only a differing
    // type rules it out.
    bool sheet = false, alternate = false, css = true, out_of_memory = false;
    uint32_t media = 0;
    bool media_given = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrHref: {
            TOVA_ASSERT_MSG(!url, "url == tova_nil");
            // With a repeated href the first one that resolved is kept.
            if (url) break;
            const int32_t rc = TPageDepot_ResolveURL(depot, BaseURL(maker), value, length, &url);
            if (rc == TOVA_E_NOMEM) out_of_memory = true;
            // A URL that cannot be resolved is put back to null, and the test after the loop then
            // ignores the link.
            if (rc != TOVA_E_OK) url = TURLString{};
            break;
        }
        case kAttrMedia:
            // An empty media value counts as not given, and the sheet applies to every medium.
            if (length > 0) {
                media = TPageDepot_MediaMask(depot, value, length);
                media_given = true;
            }
            break;
        case kAttrRel:
            // Splits the value into words. In "alternate stylesheet" the first word covers 0 to 9
            // and the second 10 to 20; both flags get set, and the alternate one keeps the sheet
            // from being loaded. White space at the end yields an empty word that matches neither.
            for (int32_t i = 0; i < length;) {
                while (i < length && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n')) ++i;
                const int32_t start = i;
                while (i < length && value[i] != ' ' && value[i] != '\t' && value[i] != '\n') ++i;
                if (tova_ss_iequal_ss(value + start, i - start, "stylesheet", 10)) sheet = true;
                if (tova_ss_iequal_ss(value + start, i - start, "alternate", 9)) alternate = true;
            }
            break;
        case kAttrType: css = tova_ss_iequal_ss(value, length, "text/css", 8) != 0; break;
        default: break;
        }
        return !out_of_memory;
    });
    if (out_of_memory) return TOVA_PAGEMAKER_PASS_NOMEM;
    // The depot keeps the resolved URL until it is tidied.
    const bool applies = media_given ? TPageDepot_MediaMatches(depot, media) != 0 : true;
    if (!url || !sheet || alternate || !applies || !css) return 0;
    if (apply) return TPageDepot_ApplyLinkedSheet(depot, url);
    // Recorded before the pane's setting is tested, so the depot knows of the sheet even when
    // external sheets are not loaded.
    depot->fFlag |= TOVA_DEPOT_LOADS_STYLESHEET;
    if (maker->fPaneSettingsB & kPaneNoExternalSheets) return 0;
    tova_pix inclusion = tova_pix_nil;
    const int32_t rc = TPageDepot_RequestStyleSheet(depot, url, &inclusion);
    // The code -8 is not passed on as a failure; the page goes on without the sheet.
    return rc == -8 ? 0 : rc;
}

// Starts loads but does not wait for them: the result is 0 or out of memory, and waiting is left
// to the prepare pass.
int32_t THTMLPageMaker_LoadElement(THTMLPageMaker* maker, tova_pix item, void*)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot) return 0;
    switch (ElementId(maker, item)) {
    case TOVA_TOKEN_HTEL_bgsound: {
        if (!(maker->fClass->fFlags & TOVA_PAGEMAKER_CLASS_BGSOUND)) return 0;
        AttrText src;
        if (!src.Read(maker, item, kAttrSrc)) return 0;
        tova_pix inclusion = tova_pix_nil;
        const int32_t rc = TPageDepot_RequestObject(depot, BaseURL(maker), src.fText, src.fLength, &inclusion);
        // The word is where TBrowser_PaneGetBGSoundContent later finds the sound's inclusion.
        if (rc == TOVA_E_OK) THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, int32_t(inclusion));
        return Result(rc);
    }
    case TOVA_TOKEN_HTEL_embed: {
        if (IsWrapper(maker)) return WrapperRule(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
        AttrText type;
        int32_t mime = 0;
        // A missing or unknown type gives 0, and the embed is requested all the same.
        if (type.Read(maker, item, kAttrType)) mime = MimeId(type.fText, type.fLength);
        AttrText src;
        if (!src.Read(maker, item, kAttrSrc)) return 0;
        const int32_t rc = TNSPlugin_LoadEmbedSource(depot, BaseURL(maker), src.fText, src.fLength, mime, item);
        return rc == TOVA_E_NOMEM ? TOVA_PAGEMAKER_PASS_NOMEM : 0;
    }
    case TOVA_TOKEN_HTEL_object:
        // An ordinary OBJECT is left to ObjectDecision in the prepare pass. The wrapper's
        // inclusion goes into the image word, since the object word holds how an OBJECT is shown.
        return IsWrapper(maker) ? WrapperRule(maker, item, kAttrData, TOVA_PMAKER_WORD_PAGE_IMAGE) : 0;
    case TOVA_TOKEN_HTEL_img: {
        if (IsWrapper(maker)) return WrapperRule(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
        AttrText src;
        const bool has = src.Read(maker, item, kAttrSrc);
        const tova_pix inclusion =
            TPageDepot_RequestImageText(depot, BaseURL(maker), has ? src.fText : nullptr, has ? src.fLength : -1, 0);
        if (!inclusion) return TOVA_PAGEMAKER_PASS_NOMEM;
        // ImageRequest reads this word in the prepare pass and so does not request the image
        // again.
        THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, int32_t(inclusion));
        ++maker->fPendingLoads;
        return 0;
    }
    case TOVA_TOKEN_HTEL_link: {
        const int32_t rc = THTMLPageMaker_StyleLink(maker, item, tova_false);
        // StyleLink can return other codes as well; just the memory failure is let through here.
        return rc == TOVA_PAGEMAKER_PASS_NOMEM ? rc : 0;
    }
    default: return 0;
    }
}

// Returns 0 to go on, the wait code while a resource must arrive first, or the memory code. What
// is decided here for an object also settles whether its children are prepared.
int32_t THTMLPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void*)
{
    const int32_t id = ElementId(maker, item);
    if (id == TOVA_TOKEN_HTEL_body && !THTMLPageMaker_BodyColorRules(maker, maker->fOutline, item))
        return TOVA_PAGEMAKER_PASS_NOMEM;
    switch (id) {
    case TOVA_TOKEN_HTEL_basefont: {
        AttrText color;
        // One colour for the whole page maker: a later BASEFONT with a color attribute replaces
        // it, and one without leaves it alone.
        if (color.Read(maker, item, kAttrColor)) maker->fBaseFontColor = WWWUtil_ColorFromText(color.fText, color.fLength);
        return 0;
    }
    case TOVA_TOKEN_HTEL_input: {
        AttrText type;
        // An INPUT without a type attribute, or of a type other than the one tested, requests
        // nothing.
        if (!type.Read(maker, item, kAttrType) || WWWUtil_InputTypeFromName(type.fText, type.fLength) != 8) return 0;
        return ImageRequest(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
    }
    case TOVA_TOKEN_HTEL_img: return ImageRequest(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
    case TOVA_TOKEN_HTEL_li: return ListStyleImage(maker, item);
    case TOVA_TOKEN_HTEL_object: return ObjectDecision(maker, item);
    case TOVA_TOKEN_HTEL_applet:
        // The array's size includes the terminator, so 19 less 1 gives the 18 characters of the
        // type.
        if (!PluginAccepts(maker, kJavaType, int32_t(sizeof kJavaType) - 1)) return 0;
        maker->fDepot->fFlag |= TOVA_DEPOT_USES_NSP_STREAM;
        // With plug-ins off the word stays 0 and the applet's content is prepared as its fallback.
        if (!PluginsOff(maker)) ShowObjectAs(maker, item, kAppletByPlugin);
        return 0;
    default: return 0;
    }
}

int32_t THTMLPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void*)
{
    switch (ElementId(maker, item)) {
    case TOVA_TOKEN_HTEL_applet:
    case TOVA_TOKEN_HTEL_object:
        // A word other than 0 means that this element turned its content off in ShowObjectAs, so
        // preparing is turned on again for what follows it. An element shown by its fallback never
        // set the flag.
        if (THTMLPageMaker_ElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT))
            maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
        return 0;
    case TOVA_TOKEN_HTEL_link: return THTMLPageMaker_StyleLink(maker, item, tova_true);
    case TOVA_TOKEN_HTEL_style: {
        if (!maker->fDepot) return 0;
        AttrText media;
        // An absent or empty media attribute applies to every medium, as for a LINK.
        if (media.Read(maker, item, kAttrMedia) && media.fLength > 0 &&
            !TPageDepot_MediaMatches(maker->fDepot, TPageDepot_MediaMask(maker->fDepot, media.fText, media.fLength)))
            return 0;
        AttrText type;
        if (type.Read(maker, item, kAttrType) && !tova_ss_iequal_ss(type.fText, type.fLength, "text/css", 8)) return 0;
        // The sheet is read from the first child alone; a STYLE without content has none and adds
        // no rules.
        const tova_pix text = TTree_FirstChild(&maker->fOutline->fTree, item);
        if (!text) return 0;
        TOVA_ASSERT_MSG(TPageOutline_KindOf(maker->fOutline, text) == TOVA_OUTLINE_TYPEID_TEXT,
                        "text->fBase.fType->fID == TOVA_OUTLINE_TYPEID_TEXT");
        if (TPageOutline_KindOf(maker->fOutline, text) != TOVA_OUTLINE_TYPEID_TEXT) return 0;
        TOutlineText record;
        // The record is copied so that the tree item can be unlocked before the text buffer is
        // locked; it holds an offset into that buffer, not a pointer.
        std::memcpy(&record, TTree_LockItem(&maker->fOutline->fTree, text), sizeof record);
        TTree_UnlockItem(&maker->fOutline->fTree, text);
        // The buffer stays locked while the sheet is applied, because the text is handed over in
        // place. The result is kept until after the unlock and returned as it is.
        const char* bytes = TPageOutline_LockText(maker->fOutline);
        const int32_t rc = TPageDepot_ApplyStyleText(maker->fDepot, bytes + record.fOffset, record.fLength,
                                                     BaseURL(maker));
        TPageOutline_UnlockText(maker->fOutline);
        return rc;
    }
    default: return 0;
    }
}

// Null when the item is not a BGSOUND element, when nothing was requested for it or when its
// inclusion has no content yet. The pointer comes straight from the inclusion's record and no
// reference is added here.
TContent* TBrowser_PaneGetBGSoundContent(void*, THTMLPageMaker* maker, tova_pix item)
{
    if (!maker || !item || !maker->fOutline || !maker->fDepot) return nullptr;
    // The kind is tested first, since ElementId may only be asked about an element.
    if (TPageOutline_KindOf(maker->fOutline, item) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        ElementId(maker, item) != TOVA_TOKEN_HTEL_bgsound)
        return nullptr;
    const tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT));
    TPageInclusion record;
    if (!inclusion || !TPageDepot_ReadInclusion(maker->fDepot, inclusion, &record)) return nullptr;
    return record.fContent;
}

}  // namespace tova2
