// Fuzz targets of the style sheets: what the lexer's and the parser's targets share.
//
// fuzz_css_standins.cpp stands in for the URL maker (a URL is its text) and
// for the markup utilities the lexer's sources bring along but never call.
#pragma once

#include <cstdint>

#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"

// Starts the tank over the targets' area and the fixed strings, once; false
// when the tank cannot start.
bool CSSFuzz_Start();
// The character set that bits 6-7 of an option byte choose: US-ASCII, Shift_JIS, UTF-8.
int32_t CSSFuzz_CharSet(uint8_t options);
// Aborts with the text when `ok` is false.
void CSSFuzz_Check(bool ok, const char* target, const char* what);
TTankUsage CSSFuzz_Usage();
// Aborts when the tank is not as it was: something leaked or was freed twice.
void CSSFuzz_CheckUsage(const TTankUsage& before);
// The declarations of a style attribute read from the text, as the style
// lookup reads them (fuzz_css_attribute.cpp); aborts when the reading leaves
// the text.
tova_pix CSSFuzz_ReadAttribute(TCSSParser* parser, const char* text, int32_t length);
// Initialises a parser of the page depot's class for a screen document whose
// owner reads in `charset`, strict or lenient; false when it cannot start.
// Inline: the lexer's target has no parser to start.
inline bool CSSFuzz_StartParser(TCSSParser* parser, TCSSParserClass* klass, TCSSParserOwner* owner,
                                int32_t charset, bool lenient)
{
    TCSSParserClass_InitializeForDepot(klass, nullptr);
    owner->fMediaTypes = 1u << 7;  // screen
    owner->fMediaGroups = CSSMedia_GroupsOfTypes(owner->fMediaTypes);
    owner->fDocumentCharset = charset;
    owner->fOwnParser = parser;
    if (!TCSSParser_Initialize(parser, klass, owner)) return false;
    TCSSParser_SelectLeniency(parser, lenient ? tova_true : tova_false);
    return true;
}
