// The compact-mode HTML parser: the HTML parser over the "TinyHTML"
// vocabulary, with the sub-resource scanner running ahead of it.
#include "tova/libwww/netdoc/tova_parser_tinyhtml.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

namespace tova2 {

const TXXMLLanguage cTova_LangTinyHTML = {"TinyHTML", TOVA_XXML_LANG_NOCASE | TOVA_XXML_LANG_TABLE};

namespace {

constexpr int32_t kResultOK = 0;
constexpr int32_t kResultNoMem = 3;
constexpr int32_t kResultFail = 4;

constexpr int32_t kTextLimit = 26;

// The elements of the compact vocabulary; every other tag is left out.
constexpr int32_t kElements[] = {
    TOVA_TOKEN_HTEL_a,        TOVA_TOKEN_HTEL_b,        TOVA_TOKEN_HTEL_base,     TOVA_TOKEN_HTEL_body,
    TOVA_TOKEN_HTEL_br,       TOVA_TOKEN_HTEL_button,   TOVA_TOKEN_HTEL_x_caption, TOVA_TOKEN_HTEL_center,
    TOVA_TOKEN_HTEL_dd,       TOVA_TOKEN_HTEL_dir,      TOVA_TOKEN_HTEL_div,      TOVA_TOKEN_HTEL_dl,
    TOVA_TOKEN_HTEL_dt,       TOVA_TOKEN_HTEL_fieldset, TOVA_TOKEN_HTEL_font,     TOVA_TOKEN_HTEL_form,
    TOVA_TOKEN_HTEL_end_form, TOVA_TOKEN_HTEL_frame,    TOVA_TOKEN_HTEL_frameset, TOVA_TOKEN_HTEL_h1,
    TOVA_TOKEN_HTEL_h2,       TOVA_TOKEN_HTEL_h3,       TOVA_TOKEN_HTEL_h4,       TOVA_TOKEN_HTEL_h5,
    TOVA_TOKEN_HTEL_h6,       TOVA_TOKEN_HTEL_head,     TOVA_TOKEN_HTEL_hr,       TOVA_TOKEN_HTEL_html,
    TOVA_TOKEN_HTEL_i,        TOVA_TOKEN_HTEL_iframe,   TOVA_TOKEN_HTEL_image,    TOVA_TOKEN_HTEL_img,
    TOVA_TOKEN_HTEL_input,    TOVA_TOKEN_HTEL_label,    TOVA_TOKEN_HTEL_li,       TOVA_TOKEN_HTEL_link,
    TOVA_TOKEN_HTEL_menu,     TOVA_TOKEN_HTEL_meta,     TOVA_TOKEN_HTEL_nobr,     TOVA_TOKEN_HTEL_noembed,
    TOVA_TOKEN_HTEL_noframes, TOVA_TOKEN_HTEL_noscript, TOVA_TOKEN_HTEL_ol,       TOVA_TOKEN_HTEL_optgroup,
    TOVA_TOKEN_HTEL_option,   TOVA_TOKEN_HTEL_p,        TOVA_TOKEN_HTEL_q,        TOVA_TOKEN_HTEL_s,
    TOVA_TOKEN_HTEL_script,   TOVA_TOKEN_HTEL_select,   TOVA_TOKEN_HTEL_style,    TOVA_TOKEN_HTEL_td,
    TOVA_TOKEN_HTEL_x_td,     TOVA_TOKEN_HTEL_textarea, TOVA_TOKEN_HTEL_th,       TOVA_TOKEN_HTEL_title,
    TOVA_TOKEN_HTEL_tr,       TOVA_TOKEN_HTEL_ul,
};

// The 48 attributes of the compact vocabulary, by name (the table's spelling).
constexpr const char* kAttributes[] = {
    "accept-charset", "accept",   "accesskey",    "action",      "alt",       "border",    "bordercolor",
    "charset",        "checked",  "cols",         "content",     "dir",       "disabled",  "enctype",
    "for",            "frameborder", "height",    "hidden",      "href",      "http-equiv", "id",
    "label",          "lang",     "language",     "marginheight", "marginwidth", "maxlength", "media",
    "method",         "multiple", "name",         "noresize",    "readonly",  "rel",       "rows",
    "scrolling",      "selected", "size",         "src",         "start",     "tabbable",  "tabindex",
    "target",         "title",    "type",         "value",       "width",     "wrap",
};

bool CompactElement(const TToken* entry)
{
    if (!entry)
        return false;
    for (int32_t id : kElements)
        if (entry->fID == id)
            return true;
    return false;
}

bool CompactAttribute(const TToken* entry)
{
    if (!entry || !entry->fName)
        return false;
    const int32_t length = int32_t(tova_strlen(entry->fName));
    for (const char* name : kAttributes)
        if (tova_ss_iequal_ss(entry->fName, length, name, int32_t(tova_strlen(name))))
            return true;
    return false;
}

bool Named(const tova_slice& text, const char* name)
{
    return tova_ss_iequal_ss(text.s, text.len, name, int32_t(tova_strlen(name)));
}

TTinyHTMLParser* Self(TTextHTMLParser* parser) { return reinterpret_cast<TTinyHTMLParser*>(parser); }
const TTinyHTMLParserClass* ClassOf(const TTinyHTMLParser* self)
{
    return reinterpret_cast<const TTinyHTMLParserClass*>(self->fBase.fClass);
}

int32_t ModeOf(const TTinyHTMLParser* self) { return self->fPane ? self->fPane->fBrowsingMode : -1; }

// The window's settings switch image loading off: the image depot's test.
bool WindowImagesOff(const TBrowserPane* pane)
{
    const TBrowserWindowSettings& s = pane->fWindow ? pane->fWindow->fSettings : pane->fSettings;
    return (s.fFlagB & TOVA_SETTINGS_NO_IMAGES) || s.fImageLoadBound != -1;
}
uint32_t WindowOptions(const TBrowserPane* pane)
{
    return pane->fWindow ? pane->fWindow->fSettings.fFlagB : pane->fSettings.fFlagB;
}

// ---- Attributes of a tag -------------------------------------------------------------------

// The attributes of a start tag as the full HTML table knows them.
struct TagAttributes {
    TAttrCollector fCollector;
    explicit TagAttributes(TTextHTMLParser* parser) { TAttrCollector_Init(&fCollector, nullptr, nullptr, parser); }
    ~TagAttributes() { TAttrCollector_Clear(&fCollector, tova_false); }
    TagAttributes(const TagAttributes&) = delete;
    TagAttributes& operator=(const TagAttributes&) = delete;
    bool Scan(const TElementInfo* info, const TXXMLToken* token, int32_t charset)
    {
        return TAttrCollector_Scan(&fCollector, info, token->fData.s, token->fData.len, charset) != 0;
    }
    // Present (possibly empty); the value in *out.
    bool Get(const char* name, tova_slice* out)
    {
        const char* value = nullptr;
        int32_t length = 0;
        *out = tova_slice{};
        if (TAttrCollector_Find(&fCollector, name, int32_t(tova_strlen(name)), &value, &length) < 0)
            return false;
        *out = tova_slice{value, value ? length : 0};
        return true;
    }
    bool NonEmpty(const char* name, tova_slice* out) { return Get(name, out) && out->len > 0; }
};

// ---- Image text ----------------------------------------------------------------------------

// At most `limit` bytes of whole characters, "..." after them when some were left.
int32_t AppendCut(char* out, const char* text, int32_t length, int32_t limit, int32_t charset)
{
    if (length <= limit) {
        memcpy(out, text, size_t(length));
        return length;
    }
    // A character cut in two would show as garbage: only whole ones are kept.
    int32_t kept = 0;
    while (kept < limit) {
        int32_t size = CharSet_CharSize(text + kept, length - kept, charset);
        if (size < 0)
            size = -size;
        if (size <= 0 || kept + size > limit)
            break;
        kept += size;
    }
    memcpy(out, text, size_t(kept));
    memcpy(out + kept, "...", 3);
    return kept + 3;
}

// The file name of a URL's path without its last extension; empty without one.
tova_slice FileTitle(const char* src, int32_t length)
{
    int32_t start = length;
    while (start > 0 && src[start - 1] != '/')
        --start;
    int32_t dot = length;
    while (dot > start && src[dot - 1] != '.')
        --dot;
    if (dot == start)
        return tova_slice{src + start, 0};
    return tova_slice{src + start, dot - 1 - start};
}

bool InsideLink(TTinyHTMLParser* self)
{
    const tova_pix writer = TTinyHTMLParser_WriterPix(self);
    TOVA_ASSERT_MSG(writer != tova_pix_nil, "TTinyHTMLParser_WriterPix(self) != tova_pix_nil");
    TPageOutline* outline = self->fBase.fOutline;
    const tova_pix root = outline->fTree.fRootPix;
    for (tova_pix pix = writer; pix && pix != root; pix = TTree_Parent(&outline->fTree, pix)) {
        const bool element = TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT;
        TOVA_ASSERT_MSG(element, "item->uObject.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT");
        if (!element)
            return false;
        const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(outline, pix);
        if (info && info->fToken.fID == TOVA_TOKEN_HTEL_a)
            return true;
    }
    return false;
}

int32_t WriteImageText(TTinyHTMLParser* self, const TElementInfo* info, const TXXMLToken* token)
{
    TTextHTMLParser* parser = &self->fBase;
    // A frame-set document writes no body text.
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_FRAME)
        return kResultOK;
    TagAttributes attrs(parser);
    if (!attrs.Scan(info, token, parser->fDoc->fCharSet))
        return kResultNoMem;
    tova_slice alt{};
    tova_slice src{};
    const bool has_alt = attrs.NonEmpty("alt", &alt);
    const bool has_src = attrs.NonEmpty("src", &src);
    const TTinyHTMLParserClass* cls = ClassOf(self);
    const int32_t limit = cls->fAltMax > cls->fFileNameMax ? cls->fAltMax : cls->fFileNameMax;
    char stack[2 * kTextLimit + 8];
    char* text = stack;
    if (limit > kTextLimit) {
        text = static_cast<char*>(tova_std_memory_alloc(size_t(2 * limit + 8)));
        if (!text)
            return kResultNoMem;
    }
    const tova_bool in_link = !has_alt && has_src && InsideLink(self) ? tova_true : tova_false;
    int32_t length = 0;
    if (has_alt)
        length = TTinyHTMLParser_ImageText(alt.s, alt.len, nullptr, 0, tova_false, cls->fAltMax,
                                           parser->fDoc->fCharSet, text);
    else
        length = TTinyHTMLParser_ImageText(nullptr, 0, src.s, src.len, in_link, cls->fFileNameMax,
                                           parser->fDoc->fCharSet, text);
    TXXMLToken made = *token;
    made.fKind = TOVA_XXML_TOKEN_TEXT;
    made.fName = tova_slice{text, length};
    const int32_t result = TTextHTMLParser_OnToken(parser, &made);
    if (text != stack)
        tova_std_memory_free(text);
    return result == kResultNoMem ? kResultNoMem : kResultOK;
}

// ---- Tags ----------------------------------------------------------------------------------

// The name a recognised tag is made as: cells become spans, rows divs.
tova_slice MadeName(int32_t id, tova_slice name)
{
    if (id == TOVA_TOKEN_HTEL_td || id == TOVA_TOKEN_HTEL_th)
        return tova_slice{"span", 4};
    if (id == TOVA_TOKEN_HTEL_tr)
        return tova_slice{"div", 3};
    return name;
}

// The element of a tag in the compact vocabulary, nil when it is left out.
const TElementInfo* CompactInfo(TTinyHTMLParser* self, const TXXMLToken* token)
{
    const TToken* entry = self->fBase.fSchema.fElementLookup
                              ? self->fBase.fSchema.fElementLookup(token->fName.s, token->fName.len)
                              : TinyHTMLDictionary_ElementLookup(token->fName.s, token->fName.len);
    if (!entry)
        return nullptr;
    const TElementInfo* info = HTMLElementInfo_Find(nullptr, entry->fID);
    if (!info)
        return nullptr;
    // Without tables the table parts are left out too, script excepted.
    if (self->fPane && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_NO_TABLES) &&
        (info->fFlags & TOVA_HTEL_FLAG_TABLE) && entry->fID != TOVA_TOKEN_HTEL_script)
        return nullptr;
    return info;
}

int32_t StartHandler(TTextHTMLParser* parser, const TXXMLToken* token)
{
    return TTinyHTMLParser_ElementStart(Self(parser), token);
}

int32_t EndHandler(TTextHTMLParser* parser, const TXXMLToken* token)
{
    return TTinyHTMLParser_ElementEnd(Self(parser), token);
}

// ---- Scanner -------------------------------------------------------------------------------

bool RelIsStyleSheet(tova_slice rel)
{
    bool sheet = false;
    bool alternate = false;
    int32_t i = 0;
    while (i < rel.len) {
        while (i < rel.len && uint8_t(rel.s[i]) <= 0x20)
            ++i;
        const int32_t start = i;
        while (i < rel.len && uint8_t(rel.s[i]) > 0x20)
            ++i;
        const tova_slice word{rel.s + start, i - start};
        if (word.len > 0) {
            sheet = sheet || Named(word, "stylesheet");
            alternate = alternate || Named(word, "alternate");
        }
    }
    return sheet && !alternate;
}

bool ImageMIMEType(tova_slice type)
{
    const int32_t id = MIMEInfo_BuiltinByName(type.s, type.len);
    return id >= 0 && MIMEInfo_IDFlags(static_cast<const MIMEInfo*>(nullptr), id, TOVA_MIMEFLAG_IMAGE) != 0;
}

struct Found {
    int32_t fKindBit;
    int32_t fKind;  // what the procedure is told
    int32_t fAttribute;
    tova_slice fURL;
};

// Which kind the tag is and where its URL stands, when its conditions hold.
bool Classify(TSubResourceScanner* self, const TElementInfo* info, TagAttributes& attrs, TPageDepot* depot,
              Found* out)
{
    tova_slice value{};
    switch (info->fToken.fID) {
    case TOVA_TOKEN_HTEL_base:
        *out = Found{TOVA_SUBRES_KIND_BASE, -1, TOVA_TOKEN_HTAT_href, {}};
        return attrs.NonEmpty("href", &out->fURL);
    case TOVA_TOKEN_HTEL_img:
    case TOVA_TOKEN_HTEL_image:
        *out = Found{TOVA_SUBRES_KIND_IMG, TOVA_SUBRES_IMAGE, TOVA_TOKEN_HTAT_src, {}};
        return attrs.NonEmpty("src", &out->fURL);
    case TOVA_TOKEN_HTEL_input:
        *out = Found{TOVA_SUBRES_KIND_INPUT, TOVA_SUBRES_IMAGE, TOVA_TOKEN_HTAT_src, {}};
        return attrs.Get("type", &value) && Named(value, "image") && attrs.NonEmpty("src", &out->fURL);
    case TOVA_TOKEN_HTEL_link: {
        *out = Found{TOVA_SUBRES_KIND_LINK, TOVA_SUBRES_STYLESHEET, TOVA_TOKEN_HTAT_href, {}};
        if (!attrs.Get("rel", &value) || !RelIsStyleSheet(value))
            return false;
        tova_slice media{};
        if (!attrs.Get("media", &media))
            media = tova_slice{"screen", 6};
        if (!depot || !TPageDepot_MediaMatches(depot, TPageDepot_MediaMask(depot, media.s, media.len)))
            return false;
        if (attrs.Get("type", &value) && !Named(value, "text/css"))
            return false;
        return attrs.NonEmpty("href", &out->fURL);
    }
    case TOVA_TOKEN_HTEL_object:
        *out = Found{TOVA_SUBRES_KIND_OBJECT, TOVA_SUBRES_IMAGE, TOVA_TOKEN_HTAT_data, {}};
        return attrs.Get("type", &value) && ImageMIMEType(value) && attrs.NonEmpty("data", &out->fURL);
    case TOVA_TOKEN_HTEL_script:
        *out = Found{TOVA_SUBRES_KIND_SCRIPT, TOVA_SUBRES_SCRIPT, TOVA_TOKEN_HTAT_src, {}};
        if (!attrs.NonEmpty("src", &out->fURL))
            return false;
        if (attrs.NonEmpty("type", &value))
            return WWWUtil_IsScriptType(value.s, value.len, tova_true) != 0;
        if (attrs.NonEmpty("language", &value))
            return WWWUtil_IsScriptType(value.s, value.len, tova_false) != 0;
        return true;
    default:
        (void)self;
        return false;
    }
}

TPageDepot* DepotOf(TSubResourceScanner* self)
{
    auto* parser = static_cast<TTinyHTMLParser*>(self->fUserData);
    return parser ? parser->fBase.fDoc->fDepot : nullptr;
}

// The compact parser's procedure: the depot loads what was found.
int32_t RegisterSubResource(TSubResourceScanner* self, TFixedString url, const TElementInfo*, int32_t, int32_t kind)
{
    TPageDepot* depot = DepotOf(self);
    if (!depot)
        return TOVA_E_INVAL;
    tova_pix inclusion = tova_pix_nil;
    int32_t result = TOVA_E_OK;
    switch (kind) {
    case TOVA_SUBRES_IMAGE:
        result = TPageDepot_RequestImage(depot, url, self->fCharSet, TOVA_DEPOT_REQIMG_SHARE, &inclusion);
        break;
    case TOVA_SUBRES_STYLESHEET:
        result = TPageDepot_RequestStyleSheet(depot, url, &inclusion);
        break;
    default:
        result = TPageDepot_RequestScript(depot, url, &inclusion);
        break;
    }
    if (result == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    // A load the depot does not take is no failure of the scan.
    return TOVA_E_OK;
}

int32_t ScanProc(TSubResourceScanner* self, const TXXMLToken* token)
{
    return TSubResourceScanner_Token(self, token);
}

}  // namespace

// ---- Dictionary ----------------------------------------------------------------------------

const TToken* TinyHTMLDictionary_ElementLookup(const char* text, int32_t length)
{
    const TToken* entry = HTMLSchema_ElementLookup(text, length);
    return CompactElement(entry) ? entry : nullptr;
}

const TToken* TinyHTMLDictionary_AttrLookup(void* user, int32_t element, const char* text, int32_t length)
{
    const TToken* entry = HTMLSchema_AttrLookup(user, element, text, length);
    return CompactAttribute(entry) ? entry : nullptr;
}

void TinyHTMLDictionary_Initialize(TXXMLSchemaEntry* dictionary)
{
    TXXMLSchema_InitEntry(dictionary, &cTova_LangTinyHTML, TinyHTMLDictionary_ElementLookup,
                          TinyHTMLDictionary_AttrLookup, nullptr, nullptr);
}

// ---- Scanner -------------------------------------------------------------------------------

tova_bool TSubResourceScanner_Setup(TSubResourceScanner* self, const TSubResourceScanClass* scan_class,
                                    TTextHTMLParser* parser, TBrowserPane* pane, TSubResourceProc proc,
                                    void* user_data)
{
    *self = TSubResourceScanner{};
    TOVA_ASSERT_MSG(scan_class != nullptr, "in_class != tova_nil");
    TOVA_ASSERT_MSG(parser != nullptr, "in_parser != tova_nil");
    TOVA_ASSERT_MSG(proc != nullptr, "in_proc != tova_nil");
    TContent* content = parser ? parser->fContent : nullptr;
    TOVA_ASSERT_MSG(content != nullptr, "content != tova_nil");
    if (!scan_class || !parser || !proc || !content)
        return tova_false;
    self->fScanClass = scan_class;
    self->fKinds = scan_class->fKinds;
    self->fTimeSlice = parser->fDoc->fLoopTime;
    self->fPane = pane;
    self->fCharSet = parser->fDoc->fCharSet;
    self->fContent = content;
    self->fProc = proc;
    self->fUserData = user_data;
    const TFixedString url = TContent_URL(content);
    if (url) {
        if (TFixedString_ChangeRefCount(url, 1) <= 0)
            return tova_false;
        self->fBaseURL = url;
    }
    TXXMLTokenizer_Bind(&self->fTokenizer, scan_class->fTokenizerClass);
    self->fBound = tova_true;
    return tova_true;
}

namespace {

// One scanning step over the bytes the content has so far.
int32_t ScanStep(TSubResourceScanner* self, const char* data, int32_t length, tova_bool end)
{
    const uint32_t started = tovaGetTickCountPeer();
    while (self->fReadOffset < length) {
        if (self->fTimeSlice > 0 && int32_t(tovaGetTickCountPeer() - started) >= self->fTimeSlice)
            return 0;
        TXXMLInput rest{data + self->fReadOffset, length - self->fReadOffset, end};
        const int32_t r = TXXMLTokenizer_Next(&self->fTokenizer, &rest);
        if (r == TOVA_XXML_MORE)
            break;
        const TXXMLToken token = self->fTokenizer.fToken;
        if ((r != TOVA_XXML_OK && r != TOVA_XXML_ERROR) || token.fWhole.len <= 0) {
            self->fDone |= TOVA_SUBRES_DONE_FAILED;
            return 3;
        }
        const int32_t handled = self->fScanClass->fTokenProc ? self->fScanClass->fTokenProc(self, &token) : 0;
        if (handled != 0) {
            self->fDone |= TOVA_SUBRES_DONE_FAILED;
            return 3;
        }
        self->fReadOffset += token.fWhole.len;
    }
    if (end && self->fReadOffset >= length) {
        self->fDone |= TOVA_SUBRES_DONE_FINISHED;
        return 1;
    }
    return 0;
}

}  // namespace

int32_t TSubResourceScanner_Step(TSubResourceScanner* self)
{
    if (self->fDone & TOVA_SUBRES_DONE_FAILED)
        return 3;
    if (self->fDone & TOVA_SUBRES_DONE_FINISHED)
        return 1;
    TContent* content = self->fContent;
    const tova_bool end = TContent_CheckDone(content);
    TContentCoreSpec* core = content->fSpec->fCore;
    const char* data = nullptr;
    int32_t length = 0;
    // The body stays locked while the scanner reads it.
    if (!TContentCoreSpec_LockBody(core, &data, &length))
        return ScanStep(self, nullptr, 0, end);
    const int32_t result = ScanStep(self, data, length, end);
    TContentCoreSpec_UnlockBody(core);
    return result;
}

int32_t TSubResourceScanner_Token(TSubResourceScanner* self, const TXXMLToken* token)
{
    if (token->fKind != TOVA_XXML_TOKEN_START_TAG && token->fKind != TOVA_XXML_TOKEN_EMPTY_TAG)
        return 0;
    if (self->fScanClass->fElementHook)
        return self->fScanClass->fElementHook(self, token);
    const TElementInfo* info = HTMLElementInfo_Find(token->fName.s, token->fName.len);
    if (!info)
        return 0;
    // A cheap test first: most tags are of no wanted kind.
    const int32_t id = info->fToken.fID;
    const int32_t bit = id == TOVA_TOKEN_HTEL_base                                 ? TOVA_SUBRES_KIND_BASE
                        : id == TOVA_TOKEN_HTEL_img || id == TOVA_TOKEN_HTEL_image ? TOVA_SUBRES_KIND_IMG
                        : id == TOVA_TOKEN_HTEL_input                              ? TOVA_SUBRES_KIND_INPUT
                        : id == TOVA_TOKEN_HTEL_link                               ? TOVA_SUBRES_KIND_LINK
                        : id == TOVA_TOKEN_HTEL_object                             ? TOVA_SUBRES_KIND_OBJECT
                        : id == TOVA_TOKEN_HTEL_script                             ? TOVA_SUBRES_KIND_SCRIPT
                                                                                   : 0;
    if (!(self->fKinds & bit))
        return 0;
    auto* parser = static_cast<TTinyHTMLParser*>(self->fUserData);
    TagAttributes attrs(parser ? &parser->fBase : nullptr);
    if (!attrs.Scan(info, token, self->fCharSet))
        return kResultNoMem;
    TPageDepot* depot = DepotOf(self);
    Found found{};
    if (!Classify(self, info, attrs, depot, &found) || !depot)
        return 0;
    TFixedString url = tova_handle_nil;
    const int32_t resolved = TPageDepot_ResolveURL(depot, self->fBaseURL, found.fURL.s, found.fURL.len, &url);
    if (resolved == TOVA_E_NOMEM)
        return kResultNoMem;
    if (resolved != TOVA_E_OK || !url)
        return 0;
    if (found.fKindBit == TOVA_SUBRES_KIND_BASE) {
        // The depot keeps its URL until it is tidied; the scanner holds its own reference.
        if (TFixedString_ChangeRefCount(url, 1) <= 0)
            return kResultNoMem;
        if (self->fBaseURL)
            TFixedString_Delete(self->fBaseURL);
        self->fBaseURL = url;
        self->fKinds &= ~TOVA_SUBRES_KIND_BASE;
        return 0;
    }
    const int32_t result = self->fProc(self, url, info, found.fAttribute, found.fKind);
    if (result == TOVA_E_NOMEM)
        return kResultNoMem;
    return result == TOVA_E_OK ? 0 : kResultFail;
}

void TSubResourceScanner_Tidy(TSubResourceScanner* self)
{
    if (!self->fScanClass)
        return;
    // The tokenizer holds nothing of its own to release.
    self->fBound = tova_false;
    if (self->fBaseURL)
        TFixedString_Delete(self->fBaseURL);
    *self = TSubResourceScanner{};
}

// ---- Compact parser ------------------------------------------------------------------------

int32_t TTinyHTMLParser_ImageText(const char* alt, int32_t alt_length, const char* src, int32_t src_length,
                                  tova_bool in_link, int32_t limit, int32_t charset, char* out)
{
    int32_t length = 0;
    if (alt && alt_length > 0) {
        out[length++] = ' ';
        length += AppendCut(out + length, alt, alt_length, limit, charset);
        out[length++] = ' ';
    } else if (src && src_length > 0 && in_link) {
        const tova_slice title = FileTitle(src, src_length);
        out[length++] = '[';
        length += AppendCut(out + length, title.s, title.len, limit, charset);
        out[length++] = ']';
    } else {
        out[length++] = ' ';
    }
    return length;
}

tova_pix TTinyHTMLParser_WriterPix(const TTinyHTMLParser* self) { return self->fBase.fWriterPix; }

int32_t TTinyHTMLParser_ElementStart(TTinyHTMLParser* self, const TXXMLToken* in_token)
{
    TOVA_ASSERT_MSG(in_token != nullptr, "in_token != tova_nil");
    if (!in_token)
        return kResultFail;
    TTextHTMLParser* parser = &self->fBase;
    const TElementInfo* info = CompactInfo(self, in_token);
    if (!info)
        return kResultOK;
    const int32_t id = info->fToken.fID;
    const int32_t mode = ModeOf(self);
    if (mode < 1 || mode > 3) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return kResultFail;
    }
    const bool image = id == TOVA_TOKEN_HTEL_img || id == TOVA_TOKEN_HTEL_image;
    if (mode != 3 && image)
        return WriteImageText(self, info, in_token);
    TXXMLToken made = *in_token;
    made.fName = MadeName(id, in_token->fName);
    TOVA_ASSERT_MSG(HTMLElementInfo_Find(made.fName.s, made.fName.len) != nullptr, "info != tova_nil");
    int32_t result = TTextHTMLParser_OnStartTag(parser, &made);
    if (result == kResultOK && in_token->fKind == TOVA_XXML_TOKEN_EMPTY_TAG &&
        (parser->fFlag & TOVA_HTML_PARSER_FLAG_XHTML))
        result = TTextHTMLParser_OnEndTag(parser, &made);
    return result;
}

int32_t TTinyHTMLParser_ElementEnd(TTinyHTMLParser* self, const TXXMLToken* in_token)
{
    TTextHTMLParser* parser = &self->fBase;
    // Text elements end only at their own end tag, which the parser knows.
    if (parser->fTokenizer.fMode & TOVA_XXML_CONTENT_MODES)
        return TTextHTMLParser_OnEndTag(parser, in_token);
    const TElementInfo* info = CompactInfo(self, in_token);
    if (!info)
        return kResultOK;
    TXXMLToken made = *in_token;
    made.fName = MadeName(info->fToken.fID, in_token->fName);
    return TTextHTMLParser_OnEndTag(parser, &made);
}

void TTinyHTMLParser_StartTagAttributes(TTextHTMLParser* parser, const TElementInfo* info, TAttrCollector* attrs)
{
    TTinyHTMLParser* self = Self(parser);
    if (!info || info->fToken.fID != TOVA_TOKEN_HTEL_input || ModeOf(self) == 3)
        return;
    const char* type = nullptr;
    int32_t type_length = 0;
    const int32_t at = TAttrCollector_Find(attrs, nullptr, TOVA_TOKEN_HTAT_type, &type, &type_length);
    if (at < 0 || !type || !tova_ss_iequal_ss(type, type_length, "image", 5))
        return;
    TAttrCollector_RemoveAt(attrs, at);
    if (TAttrCollector_Add(attrs, nullptr, TOVA_TOKEN_HTAT_type, "submit", 6) == TOVA_E_NOMEM)
        return;
    const char* alt = nullptr;
    int32_t alt_length = 0;
    if (TAttrCollector_Find(attrs, "alt", 3, &alt, &alt_length) < 0 || !alt || alt_length <= 0)
        return;
    const int32_t value = TAttrCollector_Find(attrs, "value", 5, nullptr, nullptr);
    if (value >= 0)
        TAttrCollector_RemoveAt(attrs, value);
    const TToken* value_entry = HTMLAttributeInfo_Find("value", 5);
    if (value_entry)
        (void)TAttrCollector_Add(attrs, nullptr, value_entry->fID, alt, alt_length);
}

const TXXMLSchemaEntry* TTinyHTMLParser_Dictionary(TXXMLSchema* registry)
{
    if (registry)
        for (const TXXMLSchemaEntry& slot : registry->fSlots)
            if (slot.fLanguage && slot.fLanguage->fName &&
                tova_ss_equal_cs(slot.fLanguage->fName, int32_t(tova_strlen(slot.fLanguage->fName)), "TinyHTML"))
                return &slot;
    TOVA_ASSERT_MSG(false, "tova_false");
    return nullptr;
}

tova_bool TTinyHTMLParser_Begin(TTextHTMLParser* parser, const TTextHTMLParserClass* base_class,
                                TNetworkDocument* doc, TContent* content, tova_bool restart)
{
    TTinyHTMLParser* self = Self(parser);
    const auto* cls = reinterpret_cast<const TTinyHTMLParserClass*>(base_class);
    self->fPane = doc && doc->fDepot ? doc->fDepot->fPane : nullptr;
    self->fScanner = TSubResourceScanner{};
    self->fParsed = tova_false;
    if (!TTextHTMLParser_Begin(parser, base_class, doc, content, restart))
        return tova_false;
    const TXXMLSchemaEntry* dictionary = base_class->fSchema ? base_class->fSchema(doc->fSchemas) : nullptr;
    if (dictionary)
        parser->fSchema = *dictionary;
    else
        TinyHTMLDictionary_Initialize(&parser->fSchema);
    if (!TSubResourceScanner_Setup(&self->fScanner, &cls->fScanClass, parser, self->fPane, RegisterSubResource,
                                   self)) {
        TSubResourceScanner_Tidy(&self->fScanner);
        TTextHTMLParser_Finish(parser);
        TTextHTMLParser_Reset(parser);
        return tova_false;
    }
    const TBrowserPane* pane = self->fPane;
    switch (ModeOf(self)) {
    case 1:
    case 3:
        self->fScanner.fKinds = 0;
        break;
    case 2:
        if (WindowImagesOff(pane))
            self->fScanner.fKinds &= ~(TOVA_SUBRES_KIND_IMG | TOVA_SUBRES_KIND_INPUT | TOVA_SUBRES_KIND_OBJECT);
        if (WindowOptions(pane) & 0x20)
            self->fScanner.fKinds &= ~TOVA_SUBRES_KIND_LINK;
        if (WindowOptions(pane) & 0x400)
            self->fScanner.fKinds &= ~TOVA_SUBRES_KIND_SCRIPT;
        break;
    default:
        TOVA_ASSERT_MSG(false, "tova_false");
        TSubResourceScanner_Tidy(&self->fScanner);
        TTextHTMLParser_Finish(parser);
        TTextHTMLParser_Reset(parser);
        return tova_false;
    }
    return tova_true;
}

namespace {

// The scanner reads ahead while it wants more than the base.
void StepScanner(TTinyHTMLParser* self)
{
    TSubResourceScanner* scanner = &self->fScanner;
    if (scanner->fScanClass && (scanner->fKinds & ~TOVA_SUBRES_KIND_BASE) &&
        !(scanner->fDone & (TOVA_SUBRES_DONE_FINISHED | TOVA_SUBRES_DONE_FAILED)))
        (void)TSubResourceScanner_Step(scanner);
}

bool ScannerWorking(const TTinyHTMLParser* self)
{
    const TSubResourceScanner* scanner = &self->fScanner;
    return scanner->fScanClass && (scanner->fKinds & ~TOVA_SUBRES_KIND_BASE) &&
           !(scanner->fDone & (TOVA_SUBRES_DONE_FINISHED | TOVA_SUBRES_DONE_FAILED));
}

int32_t CompactStep(TTextHTMLParser* parser, const char* data, int32_t length, tova_bool end)
{
    StepScanner(Self(parser));
    return TTextHTMLParser_Step(parser, data, length, end);
}

}  // namespace

int32_t TTinyHTMLParser_Continue(TTinyHTMLParser* self, const char* data, int32_t* io_length, tova_bool end)
{
    StepScanner(self);
    if (self->fParsed) {
        *io_length = 0;
        return ScannerWorking(self) ? TOVA_HTML_CONTINUE_MORE : TOVA_HTML_CONTINUE_DONE;
    }
    const int32_t result = TTextHTMLParser_Continue(&self->fBase, data, io_length, end);
    if (result != TOVA_HTML_CONTINUE_DONE)
        return result;
    self->fParsed = tova_true;
    return ScannerWorking(self) ? TOVA_HTML_CONTINUE_MORE : TOVA_HTML_CONTINUE_DONE;
}

int32_t TTinyHTMLParser_Resume(TTextHTMLParser* parser)
{
    TTinyHTMLParser* self = Self(parser);
    if (!parser->fContent)
        return TOVA_HTML_CONTINUE_MORE;
    const int32_t done = parser->fOutline->fConsumed;
    TContentCoreSpec* core = parser->fContent->fSpec->fCore;
    const char* bytes = nullptr;
    int32_t length = 0;
    // The body stays locked while the parser reads it.
    if (!TContentCoreSpec_LockBody(core, &bytes, &length))
        return TTinyHTMLParser_Continue(self, nullptr, &length, TContent_CheckDone(parser->fContent));
    length -= done;
    const int32_t result = TTinyHTMLParser_Continue(self, bytes + done, &length, TContent_CheckDone(parser->fContent));
    TContentCoreSpec_UnlockBody(core);
    return result;
}

void TTinyHTMLParser_Finish(TTextHTMLParser* parser)
{
    TSubResourceScanner_Tidy(&Self(parser)->fScanner);
    TTextHTMLParser_Finish(parser);
}

void TTinyHTMLParser_Reset(TTextHTMLParser* parser)
{
    TSubResourceScanner_Tidy(&Self(parser)->fScanner);
    Self(parser)->fParsed = tova_false;
    TTextHTMLParser_Reset(parser);
}

void TinyHTMLParser_Initialize(TTinyHTMLParserClass* cls)
{
    TextHTMLParser_SetupClass(&cls->fBase);
    cls->fAltMax = kTextLimit;
    cls->fFileNameMax = kTextLimit;
    cls->fScanClass = TSubResourceScanClass{TOVA_SUBRES_KIND_ALL, &cls->fBase.fRecogniser, ScanProc, nullptr};
    cls->fBase.fBegin = TTinyHTMLParser_Begin;
    cls->fBase.fStep = CompactStep;
    cls->fBase.fResume = TTinyHTMLParser_Resume;
    cls->fBase.fFinish = TTinyHTMLParser_Finish;
    cls->fBase.fReset = TTinyHTMLParser_Reset;
    cls->fBase.fSchema = TTinyHTMLParser_Dictionary;
    cls->fBase.fAttrHook = TTinyHTMLParser_StartTagAttributes;
    cls->fBase.fHandlers[TOVA_XXML_TOKEN_START_TAG + 1] = StartHandler;
    cls->fBase.fHandlers[TOVA_XXML_TOKEN_EMPTY_TAG + 1] = StartHandler;
    cls->fBase.fHandlers[TOVA_XXML_TOKEN_END_TAG + 1] = EndHandler;
}

void TinyHTMLParser_Finalize(TTinyHTMLParserClass* cls)
{
    cls->fScanClass.fTokenizerClass = nullptr;
    cls->fScanClass.fTokenProc = nullptr;
}

}  // namespace tova2
