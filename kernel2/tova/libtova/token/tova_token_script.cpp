// The script objects' token tables: property and method names.
#include "tova/libtova/token/tova_token_tables.h"

namespace tova2 {

namespace {

constexpr const char* kDOMPropertyNames[] = {
    "appCodeName", "appName", "appVersion", "action", "alinkColor", "anchors", "applets", "bgColor", "body",
    "checked", "className", "closed", "cookie", "defaultChecked", "defaultSelected", "defaultStatus",
    "defaultValue", "disabled", "document", "domain", "elements", "encoding", "fgColor", "forms", "frames", "hash",
    "height", "history", "host", "hostname", "href", "id", "images", "innerHTML", "lastModified", "length",
    "linkColor", "links", "location", "method", "name", "navigator", "opener", "options", "parent", "pathname",
    "platform", "port", "protocol", "referrer", "search", "selected", "selectedIndex", "self", "src", "status",
    "tagName", "target", "text", "title", "top", "type", "URL", "userAgent", "value", "vlinkColor", "width",
    "window"
};

constexpr const char* kDOMMethodNames[] = {
    "alert", "back", "blur", "clearInterval", "clearTimeout", "click", "close", "confirm", "focus", "forward",
    "getAttribute", "getElementById", "getElementsByTagName", "go", "home", "item", "javaEnabled", "moveBy",
    "moveTo", "namedItem", "open", "print", "prompt", "reload", "replace", "reset", "resizeBy", "resizeTo",
    "scroll", "scrollBy", "scrollTo", "select", "setInterval", "setTimeout", "stop", "submit", "toString", "valueOf"
};

// The owners' entry sizes in the 32-bit build.
static_assert(sizeof(void*) != 4 || (sizeof(TTokenEntry<16>) == 28 && sizeof(TTokenEntry<12>) == 24));

constexpr auto kDOMPropertyData = TTokenTable_LayOut<47, false, TTokenEntry<16>>(kDOMPropertyNames);
constexpr auto kDOMMethodData = TTokenTable_LayOut<37, false, TTokenEntry<12>>(kDOMMethodNames);

}  // namespace

constexpr TTokenTable cTova_DOMPropertyTokens = TTokenTable_Of(kDOMPropertyData);
constexpr TTokenTable cTova_DOMMethodTokens = TTokenTable_Of(kDOMMethodData);

const TToken* DOMProperty_LookupName(const char* name, int32_t length)
{
    return TToken_LookupSS(&cTova_DOMPropertyTokens, name, length);
}

const TToken* DOMMethod_LookupName(const char* name, int32_t length)
{
    return TToken_LookupSS(&cTova_DOMMethodTokens, name, length);
}

}  // namespace tova2
