// Compact HTML parser: start and end tags of pages parsed in a compact browsing mode.
#include "tova/libwww/netdoc/tova_tinyhtml_parser.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// The browsing modes the parser serves (the browser's own numbers).
enum : int32_t { kModeCompact = 1, kModeAuto = 2, kModeImages = 3 };

// The elements compact markup has; a tag of any other is left out, and its
// content joins the flow around it.
constexpr const char* kCompactElements[] = {
    "a",        "b",        "base",     "body",     "br",     "button",   "center",   "dd",     "dir",
    "div",      "dl",       "dt",       "fieldset", "font",   "form",     "frame",    "frameset", "h1",
    "h2",       "h3",       "h4",       "h5",       "h6",     "head",     "hr",       "html",   "i",
    "iframe",   "image",    "img",      "input",    "label",  "li",       "link",     "menu",   "meta",
    "nobr",     "noembed",  "noframes", "noscript", "ol",     "optgroup", "option",   "p",      "q",
    "s",        "script",   "select",   "style",    "td",     "textarea", "th",       "title",  "tr",
    "ul",
};

// The attributes compact markup has; the others, the operator's included, are
// dropped from the elements it makes.
constexpr int16_t kCompactAttributes[] = {
    TOVA_HTML_ATTR_ACCEPT_CHARSET, TOVA_HTML_ATTR_ACCEPT,     TOVA_HTML_ATTR_ACCESSKEY,    TOVA_HTML_ATTR_ACTION,
    TOVA_HTML_ATTR_ALT,            TOVA_HTML_ATTR_BORDER,     TOVA_HTML_ATTR_BORDERCOLOR,  TOVA_HTML_ATTR_CHARSET,
    TOVA_HTML_ATTR_CHECKED,        TOVA_HTML_ATTR_COLS,       TOVA_HTML_ATTR_CONTENT,      TOVA_HTML_ATTR_DIR,
    TOVA_HTML_ATTR_DISABLED,       TOVA_HTML_ATTR_ENCTYPE,    TOVA_HTML_ATTR_FOR,          TOVA_HTML_ATTR_FRAMEBORDER,
    TOVA_HTML_ATTR_HEIGHT,         TOVA_HTML_ATTR_HIDDEN,     TOVA_HTML_ATTR_HREF,         TOVA_HTML_ATTR_HTTP_EQUIV,
    TOVA_HTML_ATTR_ID,             TOVA_HTML_ATTR_LABEL,      TOVA_HTML_ATTR_LANG,         TOVA_HTML_ATTR_LANGUAGE,
    TOVA_HTML_ATTR_MARGINHEIGHT,   TOVA_HTML_ATTR_MARGINWIDTH, TOVA_HTML_ATTR_MAXLENGTH,   TOVA_HTML_ATTR_MEDIA,
    TOVA_HTML_ATTR_METHOD,         TOVA_HTML_ATTR_MULTIPLE,   TOVA_HTML_ATTR_NAME,         TOVA_HTML_ATTR_NORESIZE,
    TOVA_HTML_ATTR_READONLY,       TOVA_HTML_ATTR_REL,        TOVA_HTML_ATTR_ROWS,         TOVA_HTML_ATTR_SCROLLING,
    TOVA_HTML_ATTR_SELECTED,       TOVA_HTML_ATTR_SIZE,       TOVA_HTML_ATTR_SRC,          TOVA_HTML_ATTR_START,
    TOVA_HTML_ATTR_STYLE,          TOVA_HTML_ATTR_TABBABLE,   TOVA_HTML_ATTR_TABINDEX,     TOVA_HTML_ATTR_TARGET,
    TOVA_HTML_ATTR_TITLE,          TOVA_HTML_ATTR_TYPE,       TOVA_HTML_ATTR_VALUE,        TOVA_HTML_ATTR_WIDTH,
    TOVA_HTML_ATTR_WRAP,           TOVA_HTML_ATTR_XMLNS,
};

bool CompactAttribute(const TMarkupTagEntry& entry)
{
    const int32_t token = entry.fAttr->fToken.fID;
    for (int16_t known : kCompactAttributes)
        if (token == known)
            return true;
    return false;
}

bool Named(const TTextSlice& name, const char* text)
{
    const int32_t length = int32_t(strlen(text));
    return name.len == length && tova_strnicmp(name.s, text, length) == 0;
}

bool InCompactMarkup(const TTextSlice& name)
{
    for (const char* element : kCompactElements)
        if (Named(name, element))
            return true;
    return false;
}

int32_t PaneMode(const TTextHTMLParser* parser)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane ? pane->fBrowsingMode : 0;
}

bool ImagesAsText(int32_t mode) { return mode == kModeCompact || mode == kModeAuto; }

// The token as the element it is made as: rows are blocks, cells spans.
TXXMLToken Renamed(const TXXMLToken* token)
{
    TXXMLToken made = *token;
    if (Named(token->fName, "td") || Named(token->fName, "th"))
        made.fName = TTextSlice{"span", 4};
    else if (Named(token->fName, "tr"))
        made.fName = TTextSlice{"div", 3};
    return made;
}

// The value of a collected attribute, false when it is absent or empty.
bool Value(const TMarkupTag* tag, const char* name, const char** out_value, int32_t* out_length)
{
    const int32_t at = TMarkupTag_FindAttribute(tag, name, int32_t(strlen(name)));
    if (at < 0)
        return false;
    const TMarkupTagEntry& entry = tag->fEntries[at];
    *out_value = entry.fValue;
    *out_length = entry.fValueLength;
    return entry.fValue != nullptr && entry.fValueLength > 0;
}

bool InLink(TTextHTMLParser* parser)
{
    const THTMLElementInfo* found = nullptr;
    const THTMLElementInfo* a = HTMLElement_Find(nullptr, TOVA_HTML_TAG_A);
    return a && TTextHTMLParser_Search(parser, TOVA_HTML_SEARCH_EXACT, a, 0, &found, nullptr) > 0 && found == a;
}

// Appends at most `limit` bytes of whole characters, and "..." when some were left.
int32_t AppendCut(char* out, const char* text, int32_t length, int32_t charset)
{
    if (length <= TOVA_TINYHTML_TEXT_LIMIT) {
        memcpy(out, text, size_t(length));
        return length;
    }
    int32_t chars = 0;
    int32_t kept = CharSet_BoundaryLength(text, TOVA_TINYHTML_TEXT_LIMIT, &chars, charset);
    if (kept < 0 || kept > TOVA_TINYHTML_TEXT_LIMIT)
        kept = TOVA_TINYHTML_TEXT_LIMIT;
    memcpy(out, text, size_t(kept));
    memcpy(out + kept, "...", 3);
    return kept + 3;
}

// The file name of a URL's path, without its extension.
TTextSlice FileTitle(const char* src, int32_t length)
{
    int32_t end = 0;
    while (end < length && src[end] != '?' && src[end] != '#')
        ++end;
    int32_t start = end;
    while (start > 0 && src[start - 1] != '/')
        --start;
    int32_t stop = end;
    while (stop > start && src[stop - 1] != '.')
        --stop;
    if (stop > start)
        end = stop - 1;
    return TTextSlice{src + start, end - start};
}

// Writes the image's text where the parser writes, as a text of the page would be.
bool WriteImageText(TTextHTMLParser* parser, const THTMLElementInfo* element, const TXXMLToken* token)
{
    // A state that shows no text (a frameset's) shows no image text either.
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_FRAME)
        return true;
    if (!TextHTMLParser_CollectAttributes(parser, element, token->fData.s, token->fData.len)) {
        TMarkupTag_Reset(&parser->fTag);
        return false;
    }
    const char* alt = nullptr;
    const char* src = nullptr;
    int32_t alt_length = 0, src_length = 0;
    if (!Value(&parser->fTag, "alt", &alt, &alt_length))
        alt_length = 0;
    if (!Value(&parser->fTag, "src", &src, &src_length))
        src_length = 0;
    char text[2 * TOVA_TINYHTML_TEXT_LIMIT + 8];
    const int32_t length = TinyHTMLParser_ImageText(alt, alt_length, src, src_length, src_length > 0 && InLink(parser),
                                                    TextHTMLParser_CharSet(parser), text);
    TMarkupTag_Reset(&parser->fTag);
    TXXMLToken made = *token;
    made.fBase.fType = TOVA_XXML_TOKEN_TEXT;
    made.fName = TTextSlice{text, length};
    return TextHTMLParser_DefaultText(parser, &made) != tova_false;
}

// A tag of another markup language (an XHTML page's namespaces) or one read
// as raw text is the HTML parser's to handle.
bool Compact(const TTextHTMLParser* parser, const TXXMLToken* token)
{
    const TxxMLInfo* info = parser->fCurrentMLInfo;
    return token->fName.len > 0 && info && (info->fFlag & TOVA_xxMLINFO_FLAG_TOKENS) &&
           TextHTMLParser_RawKind(parser) == 0;
}

tova_bool TinyStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (!Compact(parser, token))
        return TextHTMLParser_DefaultStartTag(parser, token);
    if (!InCompactMarkup(token->fName)) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_SEENSTARTTAG;
        return tova_true;
    }
    const int32_t mode = PaneMode(parser);
    if (mode != kModeCompact && mode != kModeAuto && mode != kModeImages) {
        tovaDebugAssertFailPeer("browsing mode 1 to 3", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    // Without tables the HTML parser leaves the table parts out itself.
    TXXMLToken made = (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_TABLES_OFF) ? *token : Renamed(token);
    if (ImagesAsText(mode) && (Named(token->fName, "img") || Named(token->fName, "image"))) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_SEENSTARTTAG;
        return WriteImageText(parser, HTMLElement_Find(token->fName.s, token->fName.len), token) ? tova_true
                                                                                                : tova_false;
    }
    return TextHTMLParser_DefaultStartTag(parser, &made);
}

// End tags close what their start tags made: a cell's end closes its span, a
// row's its block, so that the cells of a long table stand side by side and
// do not nest one inside the other.
tova_bool TinyEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (!Compact(parser, token))
        return TextHTMLParser_DefaultEndTag(parser, token);
    if (!InCompactMarkup(token->fName))
        return tova_true;
    TXXMLToken made = (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_TABLES_OFF) ? *token : Renamed(token);
    return TextHTMLParser_DefaultEndTag(parser, &made);
}

// Compact markup keeps only its own attributes. An image button is a submit
// button labelled with its alt text where images are shown as text.
tova_bool TinyAttrFilter(TTextHTMLParser* parser, const THTMLElementInfo* element, TMarkupTag* tag)
{
    for (int32_t at = 0; at < tag->fCount; ++at)
        if (tag->fEntries[at].fAttr && !CompactAttribute(tag->fEntries[at]))
            TMarkupTag_Remove(tag, at);
    if (!element || element->fToken.fID != TOVA_HTML_TAG_INPUT || !ImagesAsText(PaneMode(parser)))
        return tova_true;
    const int32_t type = TMarkupTag_FindAttribute(tag, "type", 4);
    if (type < 0)
        return tova_true;
    TMarkupTagEntry& entry = tag->fEntries[type];
    if (entry.fValue == nullptr || entry.fValueLength != 5 || tova_strnicmp(entry.fValue, "image", 5) != 0)
        return tova_true;
    entry.fValue = "submit";
    entry.fValueLength = 6;
    const char* alt = nullptr;
    int32_t alt_length = 0;
    if (!Value(tag, "alt", &alt, &alt_length))
        return tova_true;
    const int32_t value = TMarkupTag_FindAttribute(tag, "value", 5);
    if (value >= 0)
        TMarkupTag_Remove(tag, value);
    const int32_t added = TMarkupTag_Add(tag, HTMLAttribute_Find("value", 5), nullptr, 0, alt, alt_length);
    return added == TOVA_E_NOMEM ? tova_false : tova_true;
}

}  // namespace

int32_t TinyHTMLParser_ImageText(const char* alt, int32_t alt_length, const char* src, int32_t src_length,
                                 bool in_link, int32_t charset, char* out)
{
    int32_t length = 0;
    if (alt && alt_length > 0) {
        out[length++] = ' ';
        length += AppendCut(out + length, alt, alt_length, charset);
        out[length++] = ' ';
    } else if (src && src_length > 0 && in_link) {
        const TTextSlice title = FileTitle(src, src_length);
        out[length++] = '[';
        length += AppendCut(out + length, title.s, title.len, charset);
        out[length++] = ']';
    } else {
        out[length++] = ' ';
    }
    return length;
}

void TinyHTMLParser_Install(THTMLParserClass* cls)
{
    cls->fStartTag = TinyStartTag;
    cls->fEndTag = TinyEndTag;
    cls->fAttrFilter = TinyAttrFilter;
}

void TinyHTMLParser_Initialize(THTMLParserClass* cls, const THTMLParserClass* html_class)
{
    *cls = *html_class;
    TinyHTMLParser_Install(cls);
}
