// Operator package brek2: its set-up over the package's, its numeric
// references, its style subset, its content limits and its small hooks.
#include "package/brek/tova_browser_brek2.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline_item.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// ---- Numeric character references ----------------------------------------------------------------

int32_t TBrowser_BREK2_NumericCharRef(TCDataFormatter* formatter, char* out, const char* name, int32_t length,
                                      tova_bool terminated, int32_t charset, uint32_t flags)
{
    const int32_t value = TBrowser_BREK2_DecimalReference(name, length);
    if (value < 0) {
        uint32_t code = 0;
        if (!TCDataFormatter_ResolveReference(formatter, name, length, terminated, &code, flags))
            return -1;
        return TCDataFormatter_FormatChar(formatter, out, code, charset, flags);
    }
    if (charset == TOVA_CHARSET_SHIFT_JIS)
        return tova_put_char_code(reinterpret_cast<uint8_t*>(out), TBrowser_BREK2_ShiftJISReference(value));
    constexpr uint32_t kIdeographicSpace = 0x3000;
    return TCDataFormatter_FormatChar(formatter, out, kIdeographicSpace, charset, flags);
}

namespace {

void PreStart(TContentParser* self)
{
    TextHTMLParser_PreStart(self);
    self->fFormatter.fFormatHook = TBrowser_BREK2_NumericCharRef;
}

}  // namespace

// ---- Animation objects --------------------------------------------------------------------------

tova_bool TBrowser_BREK2_ObjectHeightTooLarge(const char* value, int32_t length, int32_t displayHeight)
{
    if (!value || length <= 0 || !std::isdigit(uint8_t(value[0])) || displayHeight <= 0)
        return tova_false;
    // Counted wide: any number of digits must not wrap into a small height.
    int64_t height = 0;
    int32_t at = 0;
    for (; at < length && std::isdigit(uint8_t(value[at])); ++at)
        height = std::min<int64_t>(height * 10 + (value[at] - '0'), INT32_MAX);
    if (at < length && value[at] == '%')
        height = height * displayHeight / 100;
    return height > 3 * int64_t(displayHeight) ? tova_true : tova_false;
}

int32_t TBrowser_BREK2_DisplayHeight(const TBrowserPane* pane)
{
    const TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window)
        return 0;
    const int32_t height = window->fRootPane.fViewRect.fHeight;
    return height > 0 ? height : std::max(0, window->fDisplayHeight);
}

namespace {

bool IsAnimationType(const TMarkupTag* tag)
{
    constexpr char kAnimationType[] = "application/x-shockwave-flash";
    constexpr auto kLength = int32_t(sizeof kAnimationType - 1);
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (entry.fAttr && entry.fAttr->fToken.fID == TOVA_HTML_ATTR_TYPE && entry.fValue &&
            entry.fValueLength == kLength && tova_strnicmp(entry.fValue, kAnimationType, kLength) == 0)
            return true;
    }
    return false;
}

}  // namespace

tova_bool TBrowser_BREK2_HoldObjectHeight(TTextHTMLParser* parser, const THTMLElementInfo* element, TMarkupTag* tag)
{
    if (!element || element->fToken.fID != TOVA_HTML_TAG_OBJECT || !tag || !IsAnimationType(tag))
        return tova_true;
    const int32_t display = TBrowser_BREK2_DisplayHeight(parser ? TextHTMLParser_Pane(parser) : nullptr);
    for (int32_t i = 0; i < tag->fCount; ++i) {
        TMarkupTagEntry& entry = tag->fEntries[i];
        if (!entry.fAttr || entry.fAttr->fToken.fID != TOVA_HTML_ATTR_HEIGHT ||
            !TBrowser_BREK2_ObjectHeightTooLarge(entry.fValue, entry.fValueLength, display))
            continue;
        // The tag's values are copied when its element is made: a constant
        // outlives that.
        entry.fValue = kBrek2_HeightLimitValue;
        entry.fValueLength = int32_t(sizeof kBrek2_HeightLimitValue - 1);
    }
    return tova_true;
}

int32_t TBrowser_BREK2_ResetObjectCount(TBrowser* browser, TBrowserPane* pane)
{
    if (!browser || !pane)
        return 0;
    TBrowserPane* page = pane->fWindow ? &pane->fWindow->fRootPane : pane;
    return TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, 0) ? 1 : 0;
}

int32_t TBrowser_BREK2_CheckAnimationContent(TContent* content)
{
    if (!content)
        return 0;
    const int32_t length = TContent_CurrentLength(content);
    const tova_vhandle body = TContent_Content(content);
    const auto* bytes = body ? static_cast<const char*>(tova_std_vhandle_lock(body)) : nullptr;
    int32_t error = 0;
    if (!bytes || length <= 2 || (std::memcmp(bytes, "FWS", 3) != 0 && std::memcmp(bytes, "CWS", 3) != 0))
        error = kBrek2_E_AnimationData;
    else if (length > 3 && (uint8_t(bytes[3]) < 1 || uint8_t(bytes[3]) > 8))
        error = kBrek_E_AnimationVersion;
    if (bytes)
        tova_std_vhandle_unlock(body);
    if (!error)
        return 1;
    TContent_Abort(content);
    TContentSpec_SetErrorCode(TContent_Spec(content), error);
    return 0;
}

int32_t TBrowser_BREK2_CheckContentSize(TContent* content)
{
    if (!content)
        return 0;
    constexpr int32_t kPDFLimit = 2097152;
    constexpr int32_t kOperatorLimit = 102400;
    const int32_t type = TContent_ContentType(content);
    bool over = false;
    if (type == TOVA_MIMEID_PDF)
        over = TBrowser_BREK_ContentExpectedLength(content) > kPDFLimit;
    else if (type == TOVA_MIMEID_FLASH)
        over = TContent_CurrentLength(content) > TBrowser_BREK2_ContentSizeLimit(TOVA_MIMEID_FLASH);
    else if (type == kBrekMIME_PDFViewer1)
        over = TContent_CurrentLength(content) > kOperatorLimit;
    if (!over)
        return 1;
    TContent_Abort(content);
    TContentSpec_SetErrorCode(TContent_Spec(content), kBrek2_E_ContentTooLarge);
    return 0;
}

// ---- Style subset -------------------------------------------------------------------------------

namespace {

// How a property's value is limited: none, to enumerations, or to a flag mask.
enum class Allow : uint8_t { Any, Enums, Mask, FontSize };

struct TStyleRule {
    int32_t fProperty;
    Allow fAllow;
    uint8_t fValues[6];  // enumerations, 0-ended; or the mask in [0]
};

struct TElementEntry {
    const char* fNames;  // the elements of the entry, space-separated
    TStyleRule fRules[16];
};

#define ANY(p) {TOVA_TKID_CSSP_##p, Allow::Any, {}}
#define CLEAR {TOVA_TKID_CSSP_clear, Allow::Enums, {TOVA_STYLE_ENUM_BOTH, TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_RIGHT}}
#define ALIGN {TOVA_TKID_CSSP_text_align, Allow::Enums, {TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_CENTER, TOVA_STYLE_ENUM_RIGHT}}
#define VALIGN {TOVA_TKID_CSSP_vertical_align, Allow::Enums, {TOVA_STYLE_ENUM_TOP, TOVA_STYLE_ENUM_MIDDLE, TOVA_STYLE_ENUM_BOTTOM}}
#define CELL_VALIGN                                                                                        \
    {TOVA_TKID_CSSP_vertical_align, Allow::Enums,                                                          \
     {TOVA_STYLE_ENUM_TOP, TOVA_STYLE_ENUM_MIDDLE, TOVA_STYLE_ENUM_BOTTOM, TOVA_STYLE_ENUM_BASELINE}}
#define FLOAT {TOVA_TKID_CSSP_float, Allow::Enums, {TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_RIGHT}}
#define EDGE_COLORS ANY(border_top_color), ANY(border_bottom_color), ANY(border_left_color), ANY(border_right_color)
#define MARQUEE                                                                                            \
    ANY(_wap_marquee_style),                                                                               \
        {TOVA_TKID_CSSP__wap_marquee_dir, Allow::Enums, {TOVA_STYLE_ENUM_RTL, TOVA_STYLE_ENUM_LTR}},       \
        ANY(_wap_marquee_loop)
#define INLINE_TEXT                                                                                        \
    ANY(background_color), CLEAR, ANY(color), {TOVA_TKID_CSSP_font_size, Allow::FontSize, {}},             \
        {TOVA_TKID_CSSP_text_decoration, Allow::Mask, {TOVA_STYLE_TEXTDECOR_BLINK}}, MARQUEE,                                       \
        {TOVA_TKID_CSSP_display, Allow::Enums, {TOVA_STYLE_ENUM_WAP_MARQUEE}}

// The handsets' subset: which element may be styled by which property.
// Each element has one entry at most.
const TElementEntry kElementEntries[] = {
    {"a", {VALIGN}},
    {"blockquote dl form pre", {CLEAR}},
    {"body", {ANY(background_image), ANY(background_color), ANY(color)}},
    {"div", {INLINE_TEXT, ALIGN}},
    {"h1 h2 h3 h4 h5 h6 p", {CLEAR, ALIGN}},
    {"hr",
     {{TOVA_TKID_CSSP_border_top_style, Allow::Enums, {TOVA_STYLE_ENUM_SOLID}},
      {TOVA_TKID_CSSP_border_bottom_style, Allow::Enums, {TOVA_STYLE_ENUM_SOLID}},
      {TOVA_TKID_CSSP_border_left_style, Allow::Enums, {TOVA_STYLE_ENUM_SOLID}},
      {TOVA_TKID_CSSP_border_right_style, Allow::Enums, {TOVA_STYLE_ENUM_SOLID}}, CLEAR, EDGE_COLORS, ANY(height),
      ANY(width), ANY(background_color), FLOAT}},
    {"img", {FLOAT, ANY(margin_bottom), ANY(margin_left), ANY(margin_right), ANY(margin_top), VALIGN}},
    {"input textarea", {VALIGN, ANY(_wap_input_format)}},
    {"li",
     {{TOVA_TKID_CSSP_list_style_type, Allow::Enums,
       {TOVA_STYLE_ENUM_DISC, TOVA_STYLE_ENUM_CIRCLE, TOVA_STYLE_ENUM_SQUARE, TOVA_STYLE_ENUM_DECIMAL,
        TOVA_STYLE_ENUM_LOWER_ALPHA, TOVA_STYLE_ENUM_UPPER_ALPHA}}}},
    {"ol",
     {CLEAR,
      {TOVA_TKID_CSSP_list_style_type, Allow::Enums,
       {TOVA_STYLE_ENUM_DECIMAL, TOVA_STYLE_ENUM_LOWER_ALPHA, TOVA_STYLE_ENUM_UPPER_ALPHA}}}},
    {"select", {VALIGN}},
    {"span", {INLINE_TEXT, VALIGN}},
    {"table", {ANY(background_color), EDGE_COLORS, ANY(height), ANY(width)}},
    {"td th", {ANY(background_color), EDGE_COLORS, ANY(height), ALIGN, CELL_VALIGN, ANY(width)}},
    {"tr", {ANY(background_color), EDGE_COLORS, ALIGN, CELL_VALIGN}},
    {"ul",
     {CLEAR,
      {TOVA_TKID_CSSP_list_style_type, Allow::Enums,
       {TOVA_STYLE_ENUM_DISC, TOVA_STYLE_ENUM_CIRCLE, TOVA_STYLE_ENUM_SQUARE}}}},
};

#undef ANY
#undef CLEAR
#undef ALIGN
#undef VALIGN
#undef CELL_VALIGN
#undef FLOAT
#undef EDGE_COLORS
#undef MARQUEE
#undef INLINE_TEXT

// The entry's unused slots are zero: property 0 is the "background"
// shorthand, which no entry names (its parts are declared one by one).
bool IsEmptySlot(const TStyleRule& rule) { return rule.fProperty == TOVA_TKID_CSSP_background; }

bool NamesHold(const char* names, const char* name, int32_t length)
{
    for (const char* at = names; *at;) {
        const char* end = std::strchr(at, ' ');
        const auto n = int32_t(end ? end - at : int32_t(std::strlen(at)));
        if (n == length && tova_strnicmp(at, name, n) == 0)
            return true;
        if (!end)
            break;
        at = end + 1;
    }
    return false;
}

const TElementEntry* FindEntry(const char* name, int32_t length)
{
    for (const TElementEntry& entry : kElementEntries)
        if (NamesHold(entry.fNames, name, length))
            return &entry;
    return nullptr;
}

bool FontSizeAllowed(const TStyleTuple* value)
{
    // The size keywords are kept as the negative steps of their scale; the
    // relative keywords as enumerations. A length of any unit is refused.
    if (value->fEnum == TOVA_STYLE_ENUM_LARGER || value->fEnum == TOVA_STYLE_ENUM_SMALLER)
        return true;
    return value->fEnum == TOVA_STYLE_ENUM_ANON && value->fType == TOVA_STYLE_TUPLE_INTEGER &&
           (value->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PX && TStyleTuple_Word(value, 0) < 0;
}

bool ValueAllowed(const TStyleRule& rule, const TStyleTuple* value)
{
    if (value->fEnum == TOVA_STYLE_ENUM_INHERIT)
        return false;
    switch (rule.fAllow) {
    case Allow::Any:
        return true;
    case Allow::FontSize:
        return FontSizeAllowed(value);
    case Allow::Mask:
        return value->fType == TOVA_STYLE_TUPLE_BITFLAG && (TStyleTuple_Word(value, 0) & rule.fValues[0]) != 0;
    case Allow::Enums:
        for (const uint8_t allowed : rule.fValues)
            if (allowed && value->fEnum == allowed)
                return true;
        return false;
    }
    return false;
}

}  // namespace

tova_bool TBrowser_BREK2_AcceptDeclaration(const char* element, int32_t length, int32_t property,
                                           const TStyleTuple* value, tova_bool fromAttribute)
{
    const TElementEntry* entry = element ? FindEntry(element, length) : nullptr;
    if (!entry)
        return tova_false;
    for (const TStyleRule& rule : entry->fRules) {
        if (rule.fProperty != property || IsEmptySlot(rule))
            continue;
        return fromAttribute || !value || ValueAllowed(rule, value) ? tova_true : tova_false;
    }
    return tova_false;
}

tova_bool TBrowser_BREK2_FilterDeclaration(TCSSDict* dict, tova_pix decl, uint32_t state_mask, TPageOutline* tree,
                                           tova_pix item)
{
    if (!TCSSParserClass_DepotRuleFilter(dict, decl, state_mask, tree, item))
        return tova_false;
    TCSSDecl d;
    TCSSDict_Read(dict, decl, &d, int32_t(sizeof(d)));
    const uint32_t origin = (d.fSpecificity >> 24) & 15;
    if (origin != TOVA_CSS_STYLE_TYPE_AUTHOR && origin != TOVA_CSS_STYLE_TYPE_STYLEATTR)
        return tova_true;
    if (!tree || !item || !TOutline_IsElementID(TPageOutline_ItemTypeID(tree, item)))
        return tova_true;
    TStyleTuple value{};
    const bool hasValue = d.fValue && !(d.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT);
    if (hasValue) {
        TCSSValue v;
        TCSSDict_Read(dict, d.fValue, &v, int32_t(sizeof(v)));
        value = v.fTuple;
    }
    const TOutlineItem copy = TPageOutline_CopyItem(tree, item);
    const char* name = nullptr;
    int32_t length = 0;
    if (!TMarkupName_LockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &name, &length))
        return tova_true;
    // A presentational attribute's rules lie below every sheet's in order.
    const tova_bool fromAttribute = d.fOrder < 0 ? tova_true : tova_false;
    const tova_bool kept =
        TBrowser_BREK2_AcceptDeclaration(name, length, int32_t(d.fPropId), hasValue ? &value : nullptr, fromAttribute);
    TMarkupName_UnlockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
    return kept;
}

tova_bool TBrowser_BREK2_IsColorValue(const char* value, int32_t length)
{
    if (!value)
        return tova_false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (length > 0 && blank(value[0])) {
        ++value;
        --length;
    }
    while (length > 0 && blank(value[length - 1]))
        --length;
    if (length == 7 && value[0] == '#') {
        for (int32_t i = 1; i < 7; ++i)
            if (!std::isxdigit(uint8_t(value[i])))
                return tova_false;
        return tova_true;
    }
    return length > 0 && CSSColorName_Lookup(value, length) ? tova_true : tova_false;
}

// ---- Content size limits ------------------------------------------------------------------------

namespace {

struct TSizeLimit {
    int32_t fFirst;
    int32_t fLast;
    int32_t fBytes;
};

// The handsets' limits, whatever the browser mode.
constexpr TSizeLimit kSizeLimits[] = {
    {10, 12, 102400},       {14, 15, 102400},       {45, 45, 102400},       {50, 50, 102400},
    {10007, 10007, 102400}, {10009, 10010, 102400}, {10012, 10012, 102400}, {10015, 10015, 102400},
    {10020, 10020, 102400}, {10028, 10028, 102400}, {10003, 10004, 10240},  {10008, 10008, 204800},
    {10016, 10016, 204800}, {10018, 10019, 30720},  {10022, 10026, 2048},   {10027, 10027, 51200},
    {68, 68, 10485760},     {70, 70, 10485760},     {10017, 10017, 5242880}, {10021, 10021, 5242880},
    {10034, 10034, 1048576},
};

}  // namespace

int32_t TBrowser_BREK2_ContentSizeLimit(int32_t mime)
{
    for (const TSizeLimit& limit : kSizeLimits)
        if (mime >= limit.fFirst && mime <= limit.fLast)
            return limit.fBytes;
    return -1;
}

tova_bool TBrowser_BREK2_SetContentSizeLimits(TBrowser* browser)
{
    if (!browser)
        return tova_false;
    bool kept = true;
    for (const TSizeLimit& limit : kSizeLimits)
        for (int32_t mime = limit.fFirst; mime <= limit.fLast; ++mime)
            kept = TContentClass_SetSizeLimit(&browser->fContentClass, mime, limit.fBytes) && kept;
    return kept ? tova_true : tova_false;
}

// ---- Set-up -------------------------------------------------------------------------------------

int32_t TBrowser_BREK2_Initialize(TBrowser* browser)
{
    const int32_t ok = TBrowser_BREK_Initialize(browser);
    TBrowserPageClasses* classes = browser ? browser->fPageClasses : nullptr;
    if (!classes)
        return ok;
    classes->fHTMLParser.fBase.fPreStart = PreStart;
    classes->fCSSClass.RuleFilter = TBrowser_BREK2_FilterDeclaration;
    TBrowser_PageDepotClass(browser)->fLinksStayInWindow = tova_true;
    if (!TBrowser_BREK2_SetContentSizeLimits(browser)) {
        tovaDebugPrintfPeer("operator set-up: the content size limits could not all be kept\n");
        return 0;
    }
    return ok;
}

// ---- PDF viewer ---------------------------------------------------------------------------------

int32_t TPDFViewer_BREK2_EventStatus(int32_t eventClass, int32_t code)
{
    if (eventClass == 1)
        return code >= 17 && code <= 19 ? 32 + (code - 17) : 35;
    if (eventClass == 0) {
        if (code >= 1 && code <= 13)
            return 36 + (code - 1);
        return code >= 14 && code <= 16 ? 49 : 50;
    }
    return -1;
}

void TPDFViewer_BREK2_Event(TPDFUtil* viewer, int32_t eventClass, int32_t code)
{
    const int32_t status = TPDFViewer_BREK2_EventStatus(eventClass, code);
    if (viewer && status >= 0)
        (void)TPDFUtil_NotifyCode(viewer, status);
}

// ---- Image data ---------------------------------------------------------------------------------

namespace {

// The package's picture test: data that begins as a GIF or a JPEG and
// whose own structure says it is whole.
bool PictureDataDone(TContent* content)
{
    const TContentBody body(content);
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.Bytes());
    const int32_t length = body.Length();
    if (!bytes)
        return false;
    const bool gif = length >= 6 && (std::memcmp(bytes, "GIF89a", 6) == 0 || std::memcmp(bytes, "GIF87a", 6) == 0);
    const bool jpeg = length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (!gif && !jpeg)
        return false;
    return TBrowser_BREK_IsImageStructureComplete(gif ? TOVA_MIMEID_GIF : TOVA_MIMEID_JPEG, body.Bytes(), length);
}

bool FullyLoaded(const TContent* content)
{
    const int32_t announced = TContent_ContentLength(content);
    return announced >= 0 && TContent_CurrentLength(content) == announced;
}

}  // namespace

tova_bool TBrowser_BREK2_ImageDataDone(TContent* content)
{
    if (!content || !content->fContentSpec)
        return tova_false;
    const int32_t type = TContent_ContentType(content);
    switch (type) {
    case TOVA_MIMEID_GIF:
    case TOVA_MIMEID_JPEG:
    case kBrekMIME_Image:
        return FullyLoaded(content) || PictureDataDone(content) ? tova_true : tova_false;
    case TOVA_MIMEID_FLASH:
        return TContent_IsComplete(content) && TContent_CurrentLength(content) > 0 ? tova_true : tova_false;
    default: {
        const TContentSpec* spec = content->fContentSpec;
        const TMIMEInfo* mime = spec->fClass ? spec->fClass->fMIMEInfo : nullptr;
        return mime && MIMEInfo_IDTestFlags(mime, type, TOVA_MIMEFLAG_IMAGE) && PictureDataDone(content) ? tova_true
                                                                                                        : tova_false;
    }
    }
}

