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
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

namespace tova2 {

namespace {

constexpr uint32_t kPaneNoInlineFrames = 0x40;
constexpr uint32_t kPaneNoExternalSheets = 0x20;  // of the pane's second flag word
constexpr uint32_t kPaneNoImages = 0x1;            // of the pane's second flag word
constexpr int32_t kObjectAsInlineFrame = 49;
constexpr int32_t kObjectAsImage = 51;

TURLString BaseURL(const THTMLPageMaker* maker) { return maker->fBaseURL ? maker->fBaseURL : maker->fContentURL; }

int32_t ElementId(THTMLPageMaker* maker, tova_pix element)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID;
}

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
    tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(maker, element, word));
    if (!inclusion) {
        AttrText src;
        const bool has = src.Read(maker, element, source);
        inclusion = TPageDepot_RequestImageText(maker->fDepot, BaseURL(maker), has ? src.fText : nullptr,
                                                has ? src.fLength : -1, 0);
        if (!inclusion) return TOVA_PAGEMAKER_PASS_NOMEM;
        THTMLPageMaker_SetElementWord(maker, element, word, int32_t(inclusion));
    }
    if (maker->fPaneSettingsB & kPaneNoImages) return 0;
    if (!TPageImageInclusion_IsSettled(maker->fDepot, inclusion) &&
        (!HasAttr(maker, element, kAttrWidth) || !HasAttr(maker, element, kAttrHeight)))
        return TOVA_PAGEMAKER_PASS_WAIT;
    return 0;
}

int32_t MimeId(const char* text, int32_t length)
{
    const int32_t id = MIMEInfo_BuiltinByName(text, length);
    return id < 0 ? 0 : id;
}

// The object decision: how an OBJECT is shown, by its type (or the type of
// its data once known).
int32_t ObjectDecision(THTMLPageMaker* maker, tova_pix element)
{
    AttrText type;
    if (!type.Read(maker, element, kAttrType)) return 0;  // the type of the data is not known before it loads
    const char* text = type.fText;
    int32_t length = type.fLength;
    tova_ss_strip(&text, &length);
    const int32_t mime = MimeId(text, length);
    if (TPageDepot_HasImageDecoder(maker->fDepot, mime)) {
        maker->fDepot->fFlag |= TOVA_DEPOT_USES_IMAGE;
        if (maker->fPaneSettingsB & kPaneNoImages) return 0;
        const int32_t result = ImageRequest(maker, element, kAttrData, TOVA_PMAKER_WORD_PAGE_IMAGE);
        if (result != 0) return result;
        THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT, kObjectAsImage);
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
        return 0;
    }
    if (mime == 0 && !(maker->fPagePane && (maker->fPagePane->fPaneFlag & kPaneNoInlineFrames))) {
        THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT, kObjectAsInlineFrame);
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
    }
    // A known type without plug-in keeps its fallback content: no plug-in
    // class is registered, and nothing sets the class bit that would open
    // it as a sub-document.
    return 0;
}

int32_t Result(int32_t rc) { return rc == TOVA_E_NOMEM ? TOVA_PAGEMAKER_PASS_NOMEM : 0; }

}  // namespace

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
    while (!found && TAttrListReader_Next(&reader, &name, &value, &length)) {
        if (TAttrName_IsSet(name) && TAttrName_AttributeInfo(name)->fID == attribute) {
            found = true;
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

tova_bool THTMLPageMaker_MatchRules(THTMLPageMaker* maker, tova_pix element, tova_pix attributes, tova_pix* out_rules)
{
    TPageDepot_MatchStyleRules(maker->fDepot, maker->fOutline, element, attributes, out_rules);
    return tova_true;
}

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
    TTreeTraverse_Next(&walk, &tree->fTree, &pix, &direction);
    for (;;) {
        TTreeTraverse_Next(&walk, &tree->fTree, &pix, &direction);
        if (pix == object) break;
        if (direction != TOVA_DOWN || TPageOutline_KindOf(tree, pix) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t id = TOutlineItem_GetHTMLElementInfo(tree, pix)->fToken.fID;
        if (id == TOVA_TOKEN_HTEL_object || id == TOVA_TOKEN_HTEL_applet) {
            TTreeTraverse_SkipSubtree(&walk);
        } else if (id == TOVA_TOKEN_HTEL_param && !TOutlineNodeList_Append(list, pix)) {
            TOutlineNodeList_Delete(list);
            return nullptr;
        }
    }
    return list;
}

int32_t THTMLPageMaker_StyleLink(THTMLPageMaker* maker, tova_pix element, tova_bool apply)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot) return 0;
    TURLString url{};
    bool sheet = false, alternate = false, css = true, out_of_memory = false;
    uint32_t media = 0;
    bool media_given = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrHref: {
            TOVA_ASSERT_MSG(!url, "url == tova_nil");
            if (url) break;
            const int32_t rc = TPageDepot_ResolveURL(depot, BaseURL(maker), value, length, &url);
            if (rc == TOVA_E_NOMEM) out_of_memory = true;
            if (rc != TOVA_E_OK) url = TURLString{};
            break;
        }
        case kAttrMedia:
            if (length > 0) {
                media = TPageDepot_MediaMask(depot, value, length);
                media_given = true;
            }
            break;
        case kAttrRel:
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
    depot->fFlag |= TOVA_DEPOT_LOADS_STYLESHEET;
    if (maker->fPaneSettingsB & kPaneNoExternalSheets) return 0;
    tova_pix inclusion = tova_pix_nil;
    const int32_t rc = TPageDepot_RequestStyleSheet(depot, url, &inclusion);
    return rc == -8 ? 0 : rc;
}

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
        if (rc == TOVA_E_OK) THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, int32_t(inclusion));
        return Result(rc);
    }
    case TOVA_TOKEN_HTEL_img: {
        AttrText src;
        const bool has = src.Read(maker, item, kAttrSrc);
        const tova_pix inclusion =
            TPageDepot_RequestImageText(depot, BaseURL(maker), has ? src.fText : nullptr, has ? src.fLength : -1, 0);
        if (!inclusion) return TOVA_PAGEMAKER_PASS_NOMEM;
        THTMLPageMaker_SetElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT, int32_t(inclusion));
        ++maker->fPendingLoads;
        return 0;
    }
    case TOVA_TOKEN_HTEL_link: {
        const int32_t rc = THTMLPageMaker_StyleLink(maker, item, tova_false);
        return rc == TOVA_PAGEMAKER_PASS_NOMEM ? rc : 0;
    }
    default: return 0;
    }
}

int32_t THTMLPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void*)
{
    const int32_t id = ElementId(maker, item);
    if (id == TOVA_TOKEN_HTEL_body && !THTMLPageMaker_BodyColorRules(maker, maker->fOutline, item))
        return TOVA_PAGEMAKER_PASS_NOMEM;
    switch (id) {
    case TOVA_TOKEN_HTEL_basefont: {
        AttrText color;
        if (color.Read(maker, item, kAttrColor)) maker->fBaseFontColor = WWWUtil_ColorFromText(color.fText, color.fLength);
        return 0;
    }
    case TOVA_TOKEN_HTEL_input: {
        AttrText type;
        if (!type.Read(maker, item, kAttrType) || WWWUtil_InputTypeFromName(type.fText, type.fLength) != 8) return 0;
        return ImageRequest(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
    }
    case TOVA_TOKEN_HTEL_img: return ImageRequest(maker, item, kAttrSrc, TOVA_PMAKER_WORD_OBJECT);
    case TOVA_TOKEN_HTEL_object: return ObjectDecision(maker, item);
    default: return 0;
    }
}

int32_t THTMLPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void*)
{
    switch (ElementId(maker, item)) {
    case TOVA_TOKEN_HTEL_applet:
    case TOVA_TOKEN_HTEL_object:
        if (THTMLPageMaker_ElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT))
            maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
        return 0;
    case TOVA_TOKEN_HTEL_link: return THTMLPageMaker_StyleLink(maker, item, tova_true);
    case TOVA_TOKEN_HTEL_style: {
        if (!maker->fDepot) return 0;
        AttrText media;
        if (media.Read(maker, item, kAttrMedia) && media.fLength > 0 &&
            !TPageDepot_MediaMatches(maker->fDepot, TPageDepot_MediaMask(maker->fDepot, media.fText, media.fLength)))
            return 0;
        AttrText type;
        if (type.Read(maker, item, kAttrType) && !tova_ss_iequal_ss(type.fText, type.fLength, "text/css", 8)) return 0;
        const tova_pix text = TTree_FirstChild(&maker->fOutline->fTree, item);
        if (!text) return 0;
        TOVA_ASSERT_MSG(TPageOutline_KindOf(maker->fOutline, text) == TOVA_OUTLINE_TYPEID_TEXT,
                        "text->fBase.fType->fID == TOVA_OUTLINE_TYPEID_TEXT");
        if (TPageOutline_KindOf(maker->fOutline, text) != TOVA_OUTLINE_TYPEID_TEXT) return 0;
        TOutlineText record;
        std::memcpy(&record, TTree_LockItem(&maker->fOutline->fTree, text), sizeof record);
        TTree_UnlockItem(&maker->fOutline->fTree, text);
        const char* bytes = TPageOutline_LockText(maker->fOutline);
        const int32_t rc = TPageDepot_ApplyStyleText(maker->fDepot, bytes + record.fOffset, record.fLength,
                                                     BaseURL(maker));
        TPageOutline_UnlockText(maker->fOutline);
        return rc;
    }
    default: return 0;
    }
}

TContent* TBrowser_PaneGetBGSoundContent(void*, THTMLPageMaker* maker, tova_pix item)
{
    if (!maker || !item || !maker->fOutline || !maker->fDepot) return nullptr;
    if (TPageOutline_KindOf(maker->fOutline, item) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        ElementId(maker, item) != TOVA_TOKEN_HTEL_bgsound)
        return nullptr;
    const tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(maker, item, TOVA_PMAKER_WORD_OBJECT));
    TPageInclusion record;
    if (!inclusion || !TPageDepot_ReadInclusion(maker->fDepot, inclusion, &record)) return nullptr;
    return record.fContent;
}

}  // namespace tova2
