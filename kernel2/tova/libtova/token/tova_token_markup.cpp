// The markup and style-sheet token tables: names of HTML attributes and
// elements, style-sheet properties and media types.
#include "tova/libtova/token/tova_token_tables.h"

namespace tova2 {

namespace {

constexpr const char* kHTMLAttrNames[] = {
    "abbr", "accept-charset", "accept", "accesskey", "action", "align", "alink", "alt", "archive", "axis",
    "background", "balance", "bgcolor", "bgproperties", "border", "bordercolor", "bottommargin", "cellpadding",
    "cellspacing", "char", "charoff", "charset", "checked", "cite", "class", "classid", "clear", "code", "codebase",
    "codetype", "color", "cols", "colspan", "compact", "content", "coords", "data", "datetime", "declare", "defer",
    "dir", "disabled", "enctype", "face", "for", "frame", "frameborder", "headers", "height", "hidden", "href",
    "hreflang", "hspace", "http-equiv", "id", "ismap", "label", "lang", "language", "leftmargin", "link",
    "longdesc", "lowsrc", "marginheight", "marginwidth", "maxlength", "media", "method", "multiple", "name",
    "nohref", "noresize", "noshade", "nowrap", "object", "onabort", "onblur", "onchange", "onclick",
    "oncontextmenu", "ondblclick", "onerror", "onfocus", "onkeydown", "onkeypress", "onkeyup", "onload",
    "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onmousewheel", "onreset", "onselect",
    "onsubmit", "onunload", "profile", "prompt", "readonly", "rel", "rev", "rightmargin", "rows", "rowspan",
    "rules", "scheme", "scope", "scroll", "scrolling", "selected", "shape", "size", "span", "src", "standby",
    "start", "style", "summary", "tabbable", "tabindex", "target", "text", "title", "topmargin", "type", "usemap",
    "valign", "value", "valuetype", "version", "vlink", "volume", "vspace", "width", "wrap", "behavior",
    "direction", "loop"
};

constexpr const char* kHTMLElementNames[] = {
    "a", "abbr", "acronym", "address", "applet", "area", "b", "base", "basefont", "bdo", "bgsound", "big", "blink",
    "blockquote", "body", "br", "button", "caption", "center", "cite", "code", "col", "colgroup", "dd", "del",
    "dfn", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "font", "form", "frame", "frameset", "h1", "h2",
    "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "iframe", "image", "img", "input", "ins", "isindex", "kbd",
    "label", "legend", "li", "link", "listing", "map", "marquee", "menu", "meta", "nextid", "nobr", "noembed",
    "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "param", "plaintext", "pre", "q", "s",
    "samp", "script", "select", "small", "spacer", "span", "strike", "strong", "style", "sub", "sup", "table",
    "tbody", "td", "textarea", "tfoot", "th", "thead", "title", "tr", "tt", "u", "ul", "var", "wbr", "xml", "xmp"
};

constexpr const char* kCSSPropertyNames[] = {
    "background", "background-attachment", "background-color", "background-image", "background-position",
    "background-repeat", "border", "border-bottom", "border-bottom-width", "border-color", "border-left",
    "border-left-width", "border-right", "border-right-width", "border-style", "border-top", "border-top-width",
    "border-width", "color", "font", "font-family", "font-size", "font-style", "font-variant", "font-weight",
    "height", "list-style", "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom",
    "margin-left", "margin-right", "margin-top", "padding", "padding-bottom", "padding-left", "padding-right",
    "padding-top", "text-align", "text-decoration", "text-indent", "text-transform", "vertical-align",
    "white-space", "width", "display", "clear", "float", "letter-spacing", "line-height", "word-spacing",
    "border-bottom-color", "border-bottom-style", "border-left-color", "border-left-style", "border-right-color",
    "border-right-style", "border-top-color", "border-top-style", "font-size-adjust", "font-stretch",
    "-wap-marquee-style", "-wap-marquee-loop", "-wap-marquee-dir", "-wap-marquee-speed", "-wap-accesskey",
    "-wap-input-format", "-wap-input-required", "bottom", "clip", "left", "overflow", "position", "right", "top",
    "visibility", "z-index", "border-collapse", "border-spacing", "caption-side", "direction", "empty-cells",
    "marker-offset", "max-height", "max-width", "min-height", "min-width", "quotes", "table-layout", "text-shadow",
    "unicode-bidi", "cursor", "outline", "outline-color", "outline-style", "outline-width", "marks", "orphans",
    "page", "page-break-after", "page-break-before", "page-break-inside", "size", "widows", "content",
    "counter-increment", "counter-reset"
};

constexpr const char* kCSSMediaNames[] = {
    "all", "aural", "braille", "embossed", "handheld", "print", "projection", "screen", "tty", "tv",
};

// The owners' entry sizes in the 32-bit build.
static_assert(sizeof(void*) != 4 || (sizeof(TTokenEntry<12>) == 24 && sizeof(TTokenEntry<44>) == 56 &&
                                     sizeof(TTokenEntry<4>) == 16));

constexpr auto kHTMLAttrData = TTokenTable_LayOut<128, true, TToken>(kHTMLAttrNames);
constexpr auto kHTMLElementData = TTokenTable_LayOut<128, true, TTokenEntry<12>>(kHTMLElementNames);
constexpr auto kCSSPropertyData = TTokenTable_LayOut<128, true, TTokenEntry<44>>(kCSSPropertyNames);
constexpr auto kCSSMediaData = TTokenTable_LayOut<16, true, TTokenEntry<4>>(kCSSMediaNames);

}  // namespace

constexpr TTokenTable cTova_HTMLAttrTokens = TTokenTable_Of(kHTMLAttrData);
constexpr TTokenTable cTova_HTMLElementTokens = TTokenTable_Of(kHTMLElementData);
constexpr TTokenTable cTova_CSSPropertyTokens = TTokenTable_Of(kCSSPropertyData);
constexpr TTokenTable cTova_CSSMediaTokens = TTokenTable_Of(kCSSMediaData);

const TToken* HTMLAttr_LookupName(const char* name, int32_t length)
{
    return TToken_LookupICS(&cTova_HTMLAttrTokens, name, length);
}

const TToken* HTMLElement_LookupName(const char* name, int32_t length)
{
    return TToken_LookupICS(&cTova_HTMLElementTokens, name, length);
}

const TToken* CSSProperty_LookupName(const char* name, int32_t length)
{
    return TToken_LookupICS(&cTova_CSSPropertyTokens, name, length);
}

const TToken* CSSMedia_LookupName(const char* name, int32_t length)
{
    return TToken_LookupICS(&cTova_CSSMediaTokens, name, length);
}

}  // namespace tova2
