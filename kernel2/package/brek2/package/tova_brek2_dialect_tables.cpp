// The operator's three markup vocabularies: what each element may carry and
// of which kind its values are.
#include "package/brek2/package/tova_brek2_dialect.h"

namespace tova2 {

namespace {

using A = TBrek2DialectAttr;
using E = TBrek2DialectElement;

// Holds the constant tables that say which elements each of the three dialects has, which
// attributes an element may carry and what kind of value each attribute takes. A reader goes
// downwards: TBrowser_BREK2_Dialect picks a dialect record, which points at its element array,
// each element at its attribute array, and length and keyword attributes at a nil-terminated word
// list. Several attribute arrays serve more than one element or dialect, so one edit can change
// several vocabularies. The data is constant and static, so pointers into it stay valid for the
// whole run and nobody frees them.
constexpr int32_t FLAG = TOVA_BREK2_VALUE_FLAG, KEY = TOVA_BREK2_VALUE_KEY, TEXT = TOVA_BREK2_VALUE_TEXT,
                  URL = TOVA_BREK2_VALUE_URL, NAME = TOVA_BREK2_VALUE_NAME, NUM = TOVA_BREK2_VALUE_NUMBER,
                  LEN = TOVA_BREK2_VALUE_LENGTH, KW = TOVA_BREK2_VALUE_KEYWORD, COLOR = TOVA_BREK2_VALUE_COLOR;

// Word lists carry no count, so the closing nullptr is what marks their end; without it a reader
// would run past the last word. Headings, paragraphs, rules, tables, rows and cells share this
// list.
constexpr const char* kAlign3[] = {"left", "center", "right", nullptr};
// Unlike kAlign3 this has no center, but it has the two sides above and below the table.
constexpr const char* kCaptionAlign[] = {"bottom", "left", "right", "top", nullptr};
constexpr const char* kBullets[] = {"disc", "circle", "square", nullptr};
constexpr const char* kClear[] = {"left", "right", "all", nullptr};
constexpr const char* kMethod[] = {"get", "post", nullptr};
constexpr const char* kPercentPx[] = {"%", "px", nullptr};
// Used for the size of an hr alone, so % is a unit for its width but not for its size.
constexpr const char* kPx[] = {"px", nullptr};
constexpr const char* kImgAlign[] = {"left", "right", "center", "top", "middle", "bottom", nullptr};
// Shared by the input element of nxHTML and nxXHTML; file, button and image are not among the
// seven words.
constexpr const char* kInputType[] = {"checkbox", "password", "radio", "text", "reset", "submit", "hidden", nullptr};
// An li can stand in a numbered or a bulleted list, so this joins the two words of kOlType with
// the three of kBullets. A word added to either of those has to be added here too if items are to
// take it.
constexpr const char* kLiType[] = {"1", "A", "disc", "circle", "square", nullptr};
constexpr const char* kBehavior[] = {"scroll", "slide", "alternate", nullptr};
// The marquee of nxMHTML differs from the one of nxHTML in having no slide.
constexpr const char* kMailBehavior[] = {"scroll", "alternate", nullptr};
constexpr const char* kDirection[] = {"left", "right", nullptr};
// The one http-equiv a meta may name in the three dialects; refresh, for example, is not in the
// list.
constexpr const char* kHttpEquiv[] = {"content-type", nullptr};
constexpr const char* kOlType[] = {"1", "A", nullptr};
constexpr const char* kVAlign[] = {"baseline", "bottom", "middle", "top", nullptr};
constexpr const char* kMedia[] = {"handheld", "all", nullptr};
constexpr const char* kStyleType[] = {"text/css", nullptr};

// The count comes from sizeof, so attrs must be the array itself: given a pointer, the division
// would yield a number unrelated to the list. kAlign, with its single row, gives 1.
#define BREK2_ELEMENT(name, attrs) E{name, attrs, int32_t(sizeof(attrs) / sizeof(attrs[0]))}
// An element that is allowed but has no attributes of its own. Its list is nil, so readers must go
// by the count of 0 before they touch the pointer.
#define BREK2_BARE(name) E{name, nullptr, 0}

// ---- nxHTML ----
constexpr A kHtmlA[] = {{"accesskey", KEY, nullptr}, {"cti", TEXT, nullptr},     {"email", TEXT, nullptr},
                        {"nxlet", TEXT, nullptr},    {"nxrst", TEXT, nullptr},   {"nxswf", TEXT, nullptr},
                        {"href", URL, nullptr},      {"nxjam", TEXT, nullptr},   {"nxsta", TEXT, nullptr},
                        {"kana", TEXT, nullptr},     {"name", NAME, nullptr},    {"telbook", TEXT, nullptr},
                        {"ruv", FLAG, nullptr},      {"nxchrg", FLAG, nullptr}};
// Serves base in nxHTML and nxXHTML and also the a of nxMHTML, so a row added here for base would
// widen mail links as well.
constexpr A kHref[] = {{"href", URL, nullptr}};
// Page colours and background are attributes only here: the nxXHTML body has just style, and the
// nxMHTML body just bgcolor.
constexpr A kHtmlBody[] = {{"alink", COLOR, nullptr}, {"bgcolor", COLOR, nullptr}, {"link", COLOR, nullptr},
                           {"text", COLOR, nullptr},  {"vlink", COLOR, nullptr},   {"background", URL, nullptr}};
constexpr A kHtmlBr[] = {{"clear", KW, kClear}};
constexpr A kCaption[] = {{"align", KW, kCaptionAlign}};
// One list for dir, menu and ul.
constexpr A kBulletType[] = {{"type", KW, kBullets}};
// Used by div, p and h1 to h6 of nxHTML and by the div of nxMHTML.
constexpr A kAlign[] = {{"align", KW, kAlign3}};
constexpr A kFont[] = {{"color", COLOR, nullptr}, {"size", NUM, nullptr}};
// ruv and nxchrg appear on a and form only, in nxHTML and nxXHTML alike, so a change to one of
// them touches four lists.
constexpr A kHtmlForm[] = {{"action", URL, nullptr}, {"method", KW, kMethod}, {"ruv", FLAG, nullptr},
                           {"nxchrg", FLAG, nullptr}};
constexpr A kHtmlHr[] = {{"align", KW, kAlign3}, {"color", COLOR, nullptr}, {"noshade", FLAG, nullptr},
                         {"size", LEN, kPx},     {"width", LEN, kPercentPx}};
constexpr A kHtmlHtml[] = {{"version", TEXT, nullptr}};
constexpr A kHtmlImg[] = {{"align", KW, kImgAlign},     {"alt", TEXT, nullptr},      {"height", LEN, kPercentPx},
                          {"hspace", LEN, kPercentPx},  {"src", URL, nullptr},       {"vspace", LEN, kPercentPx},
                          {"width", LEN, kPercentPx}};
// nxstyle is plain text here, so the table does not limit it to the digits 1 to 4;
// TBrowser_BREK2_InputMode does that by reading anything else as mode 1.
constexpr A kHtmlInput[] = {{"accesskey", KEY, nullptr}, {"checked", FLAG, nullptr}, {"nxstyle", TEXT, nullptr},
                            {"maxlength", NUM, nullptr}, {"name", TEXT, nullptr},    {"size", NUM, nullptr},
                            {"type", KW, kInputType},    {"value", TEXT, nullptr}};
constexpr A kHtmlLi[] = {{"type", KW, kLiType}, {"value", NUM, nullptr}};
constexpr A kHtmlMarquee[] = {{"behavior", KW, kBehavior}, {"bgcolor", COLOR, nullptr},
                              {"direction", KW, kDirection}, {"loop", NUM, nullptr}};
// Shared by the three dialects.
constexpr A kMeta[] = {{"content", TEXT, nullptr}, {"http-equiv", KW, kHttpEquiv}};
// type, declare and data are the attributes that TBrek2ObjectFacts describes, so without them in
// this list the object rules would have nothing to go by. id is of the name kind, while the name
// of a param or a form control is free text.
constexpr A kObject[] = {{"data", URL, nullptr}, {"declare", FLAG, nullptr}, {"height", LEN, kPercentPx},
                         {"id", NAME, nullptr},  {"type", TEXT, nullptr},    {"width", LEN, kPercentPx}};
constexpr A kHtmlOl[] = {{"start", NUM, nullptr}, {"type", KW, kOlType}};
constexpr A kOption[] = {{"selected", FLAG, nullptr}, {"value", TEXT, nullptr}};
constexpr A kParam[] = {{"name", TEXT, nullptr}, {"value", TEXT, nullptr}, {"valuetype", TEXT, nullptr}};
constexpr A kHtmlSelect[] = {{"multiple", FLAG, nullptr}, {"name", TEXT, nullptr}, {"size", NUM, nullptr}};
// Attribute lists are not in name order (bordercolor follows height here), so a lookup has to walk
// them and cannot halve them.
constexpr A kHtmlTable[] = {{"align", KW, kAlign3},          {"bgcolor", COLOR, nullptr}, {"border", NUM, nullptr},
                            {"height", LEN, kPercentPx},     {"bordercolor", COLOR, nullptr},
                            {"width", LEN, kPercentPx}};
// td and th share this list.
constexpr A kHtmlCell[] = {{"align", KW, kAlign3},      {"bgcolor", COLOR, nullptr}, {"bordercolor", COLOR, nullptr},
                           {"colspan", NUM, nullptr},   {"height", LEN, kPercentPx}, {"rowspan", NUM, nullptr},
                           {"valign", KW, kVAlign},     {"width", LEN, kPercentPx}};
constexpr A kHtmlTextarea[] = {{"accesskey", KEY, nullptr}, {"cols", NUM, nullptr}, {"nxstyle", TEXT, nullptr},
                               {"name", TEXT, nullptr},     {"rows", NUM, nullptr}};
constexpr A kHtmlTr[] = {{"align", KW, kAlign3}, {"bgcolor", COLOR, nullptr}, {"bordercolor", COLOR, nullptr},
                         {"valign", KW, kVAlign}};

// Seven of these elements are missing from nxXHTML: blink, center, dir, font, marquee, menu and
// plaintext. With span and style added there, 45 - 7 + 2 gives its 40.
constexpr E kNXHTML[] = {
    BREK2_ELEMENT("a", kHtmlA),       BREK2_ELEMENT("base", kHref),         BREK2_BARE("blink"),
    BREK2_BARE("blockquote"),         BREK2_ELEMENT("body", kHtmlBody),     BREK2_ELEMENT("br", kHtmlBr),
    BREK2_ELEMENT("caption", kCaption), BREK2_BARE("center"),               BREK2_BARE("dd"),
    BREK2_ELEMENT("dir", kBulletType), BREK2_ELEMENT("div", kAlign),        BREK2_BARE("dl"),
    BREK2_BARE("dt"),                 BREK2_ELEMENT("font", kFont),         BREK2_ELEMENT("form", kHtmlForm),
    BREK2_ELEMENT("h1", kAlign),      BREK2_ELEMENT("h2", kAlign),          BREK2_ELEMENT("h3", kAlign),
    BREK2_ELEMENT("h4", kAlign),      BREK2_ELEMENT("h5", kAlign),          BREK2_ELEMENT("h6", kAlign),
    BREK2_BARE("head"),               BREK2_ELEMENT("hr", kHtmlHr),         BREK2_ELEMENT("html", kHtmlHtml),
    BREK2_ELEMENT("img", kHtmlImg),   BREK2_ELEMENT("input", kHtmlInput),   BREK2_ELEMENT("li", kHtmlLi),
    BREK2_ELEMENT("marquee", kHtmlMarquee), BREK2_ELEMENT("menu", kBulletType), BREK2_ELEMENT("meta", kMeta),
    BREK2_ELEMENT("object", kObject), BREK2_ELEMENT("ol", kHtmlOl),         BREK2_ELEMENT("option", kOption),
    BREK2_ELEMENT("p", kAlign),       BREK2_ELEMENT("param", kParam),       BREK2_BARE("plaintext"),
    BREK2_BARE("pre"),                BREK2_ELEMENT("select", kHtmlSelect), BREK2_ELEMENT("table", kHtmlTable),
    BREK2_ELEMENT("td", kHtmlCell),   BREK2_ELEMENT("textarea", kHtmlTextarea), BREK2_ELEMENT("th", kHtmlCell),
    BREK2_BARE("title"),              BREK2_ELEMENT("tr", kHtmlTr),         BREK2_ELEMENT("ul", kBulletType),
};
// Stops the build when a row is lost or added without the number being changed too. It checks only
// the count: one element listed twice in place of another would still pass.
static_assert(sizeof(kNXHTML) / sizeof(kNXHTML[0]) == 45);

// ---- nxXHTML ----
constexpr A kXA[] = {{"accesskey", KEY, nullptr}, {"email", TEXT, nullptr}, {"nxlet", TEXT, nullptr},
                     {"nxrst", TEXT, nullptr},    {"nxswf", TEXT, nullptr}, {"href", URL, nullptr},
                     {"id", NAME, nullptr},       {"nxjam", TEXT, nullptr}, {"nxsta", TEXT, nullptr},
                     {"kana", TEXT, nullptr},     {"style", TEXT, nullptr}, {"telbook", TEXT, nullptr},
                     {"ruv", FLAG, nullptr},      {"nxchrg", FLAG, nullptr}};
// The whole attribute list of fifteen nxXHTML elements, among them body, p, hr and the headings.
// Their look comes through style alone, so align on a p belongs to nxHTML but not to nxXHTML.
constexpr A kStyle[] = {{"style", TEXT, nullptr}};
constexpr A kXForm[] = {{"action", URL, nullptr}, {"method", KW, kMethod}, {"style", TEXT, nullptr},
                        {"ruv", FLAG, nullptr},   {"nxchrg", FLAG, nullptr}};
constexpr A kXHtml[] = {{"xmlns", TEXT, nullptr}};
// Against the nxHTML img, align, hspace and vspace are gone and style is new: 7 - 3 + 1 = 5 rows.
constexpr A kXImg[] = {{"alt", TEXT, nullptr}, {"height", LEN, kPercentPx}, {"src", URL, nullptr},
                       {"style", TEXT, nullptr}, {"width", LEN, kPercentPx}};
// Has style where the nxHTML input has nxstyle; the other seven rows are the same.
constexpr A kXInput[] = {{"accesskey", KEY, nullptr}, {"checked", FLAG, nullptr}, {"maxlength", NUM, nullptr},
                         {"name", TEXT, nullptr},     {"size", NUM, nullptr},     {"style", TEXT, nullptr},
                         {"type", KW, kInputType},    {"value", TEXT, nullptr}};
// type is missing here and in kXOl, so the marker of a list is not an attribute in nxXHTML.
constexpr A kXLi[] = {{"style", TEXT, nullptr}, {"value", NUM, nullptr}};
constexpr A kXOl[] = {{"start", NUM, nullptr}, {"style", TEXT, nullptr}};
constexpr A kXSelect[] = {{"multiple", FLAG, nullptr}, {"name", TEXT, nullptr}, {"size", NUM, nullptr},
                          {"style", TEXT, nullptr}};
constexpr A kXStyle[] = {{"media", KW, kMedia}, {"type", KW, kStyleType}};
// Tables, rows and cells are the exception in nxXHTML: they keep their nxHTML attributes and gain
// style, so this list is the six rows of kHtmlTable plus one.
constexpr A kXTable[] = {{"align", KW, kAlign3},      {"bgcolor", COLOR, nullptr}, {"border", NUM, nullptr},
                         {"bordercolor", COLOR, nullptr}, {"height", LEN, kPercentPx}, {"style", TEXT, nullptr},
                         {"width", LEN, kPercentPx}};
constexpr A kXCell[] = {{"align", KW, kAlign3},    {"bgcolor", COLOR, nullptr}, {"bordercolor", COLOR, nullptr},
                        {"colspan", NUM, nullptr}, {"height", LEN, kPercentPx}, {"rowspan", NUM, nullptr},
                        {"style", TEXT, nullptr},  {"valign", KW, kVAlign},     {"width", LEN, kPercentPx}};
constexpr A kXTextarea[] = {{"accesskey", KEY, nullptr}, {"cols", NUM, nullptr}, {"name", TEXT, nullptr},
                            {"rows", NUM, nullptr},      {"style", TEXT, nullptr}};
constexpr A kXTr[] = {{"align", KW, kAlign3}, {"bgcolor", COLOR, nullptr}, {"bordercolor", COLOR, nullptr},
                      {"style", TEXT, nullptr}, {"valign", KW, kVAlign}};

// span and style exist in this dialect alone.
constexpr E kNXXHTML[] = {
    BREK2_ELEMENT("a", kXA),         BREK2_ELEMENT("base", kHref),        BREK2_ELEMENT("blockquote", kStyle),
    BREK2_ELEMENT("body", kStyle),   BREK2_BARE("br"),                    BREK2_ELEMENT("caption", kCaption),
    BREK2_BARE("dd"),                BREK2_ELEMENT("div", kStyle),        BREK2_ELEMENT("dl", kStyle),
    BREK2_BARE("dt"),                BREK2_ELEMENT("form", kXForm),       BREK2_ELEMENT("h1", kStyle),
    BREK2_ELEMENT("h2", kStyle),     BREK2_ELEMENT("h3", kStyle),         BREK2_ELEMENT("h4", kStyle),
    BREK2_ELEMENT("h5", kStyle),     BREK2_ELEMENT("h6", kStyle),         BREK2_BARE("head"),
    BREK2_ELEMENT("hr", kStyle),     BREK2_ELEMENT("html", kXHtml),       BREK2_ELEMENT("img", kXImg),
    BREK2_ELEMENT("input", kXInput), BREK2_ELEMENT("li", kXLi),           BREK2_ELEMENT("meta", kMeta),
    BREK2_ELEMENT("object", kObject), BREK2_ELEMENT("ol", kXOl),          BREK2_ELEMENT("option", kOption),
    BREK2_ELEMENT("p", kStyle),      BREK2_ELEMENT("param", kParam),      BREK2_ELEMENT("pre", kStyle),
    BREK2_ELEMENT("select", kXSelect), BREK2_ELEMENT("span", kStyle),     BREK2_ELEMENT("style", kXStyle),
    BREK2_ELEMENT("table", kXTable), BREK2_ELEMENT("td", kXCell),         BREK2_ELEMENT("textarea", kXTextarea),
    BREK2_ELEMENT("th", kXCell),     BREK2_BARE("title"),                 BREK2_ELEMENT("tr", kXTr),
    BREK2_ELEMENT("ul", kStyle),
};
static_assert(sizeof(kNXXHTML) / sizeof(kNXXHTML[0]) == 40);

// ---- nxMHTML ----
constexpr A kMBody[] = {{"bgcolor", COLOR, nullptr}};
// Same rows as kFont but an array of its own, so a change to the nxHTML font does not reach mail.
constexpr A kMFont[] = {{"color", COLOR, nullptr}, {"size", NUM, nullptr}};
constexpr A kMHr[] = {{"color", COLOR, nullptr}};
// An image in mail has its source only: no size, no alignment and no alternative text.
constexpr A kMImg[] = {{"src", URL, nullptr}};
constexpr A kMMarquee[] = {{"behavior", KW, kMailBehavior}};

// The thirteen elements are all in nxHTML too, but there are no tables, lists, forms or objects.
constexpr E kNXMHTML[] = {
    BREK2_ELEMENT("a", kHref),   BREK2_BARE("blink"),         BREK2_ELEMENT("body", kMBody), BREK2_BARE("br"),
    BREK2_ELEMENT("div", kAlign), BREK2_ELEMENT("font", kMFont), BREK2_BARE("head"),          BREK2_ELEMENT("hr", kMHr),
    BREK2_BARE("html"),          BREK2_ELEMENT("img", kMImg), BREK2_ELEMENT("marquee", kMMarquee),
    BREK2_ELEMENT("meta", kMeta), BREK2_BARE("title"),
};
static_assert(sizeof(kNXMHTML) / sizeof(kNXMHTML[0]) == 13);

#undef BREK2_ELEMENT
#undef BREK2_BARE

// Indexed by the TOVA_BREK2_DIALECT_ values, so the rows must keep that order. One row too many
// fails to compile, but one too few would leave a zeroed record at the end.
constexpr TBrek2Dialect kDialects[TOVA_BREK2_DIALECT_COUNT] = {
    {"nxHTML", kNXHTML, int32_t(sizeof(kNXHTML) / sizeof(kNXHTML[0]))},
    {"nxXHTML", kNXXHTML, int32_t(sizeof(kNXXHTML) / sizeof(kNXXHTML[0]))},
    {"nxMHTML", kNXMHTML, int32_t(sizeof(kNXMHTML) / sizeof(kNXMHTML[0]))},
};

}  // namespace

// Answers a pointer into the static table, or nil for a number outside 0 to 2, so callers with an
// unchecked number must test the result.
const TBrek2Dialect* TBrowser_BREK2_Dialect(int32_t which)
{
    return which >= 0 && which < TOVA_BREK2_DIALECT_COUNT ? &kDialects[which] : nullptr;
}

}  // namespace tova2
