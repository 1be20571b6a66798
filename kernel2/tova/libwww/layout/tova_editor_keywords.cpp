// The keyword look-ups over the style sheets' own tables.
#include "tova/libwww/layout/tova_editor_keywords.h"

#include "tova/libwww/css/tova_css_tables.h"

namespace tova2 {

// Each look-up hands its text and length unchanged to one shared table search and returns that
// search's result as it is. They differ only in the lexical class they name, which picks the group
// of names searched, so a caller must ask the class that fits the place where the word stood.
const TToken* TPageEditor_LookupFontDescriptor(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_FONT_DESCRIPTOR, text, length);
}

const TToken* TPageEditor_LookupAtRule(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_AT_KEYWORD, text, length);
}

const TToken* TPageEditor_LookupUnit(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_UNIT, text, length);
}

const TToken* TPageEditor_LookupSystemColour(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_SYSTEM_COLOR, text, length);
}

const TToken* TPageEditor_LookupFunction(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_FUNCTION, text, length);
}

const TToken* TPageEditor_LookupValueKeyword(const char* text, int32_t length)
{
    return TCSSTables_Lookup(TOVA_CSS_LEX_VALUE, text, length);
}

}  // namespace tova2
