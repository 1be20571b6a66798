// HTML parser: what its files share inside the parser.
#pragma once

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

namespace tova_html_parser {

// Signed on purpose: sizeof yields an unsigned size_t, which would turn a negative int32_t operand
// into a huge value. It is 8 where pointers take 64 bits and 4 where they take 32.
inline constexpr int32_t kWord = int32_t(sizeof(uintptr_t));

// The uint8_t parameter keeps the table index within 0 to 255, also for a byte from 0x80 up that
// came from a signed char.
inline bool IsSpace(uint8_t c)
{
    return (tova_ctype_table[c] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)) != 0;
}
// Narrower than IsSpace: a space or a tab fails here. Each half of a CR LF pair matches by itself.
inline bool IsLineBreak(uint8_t c) { return c == '\n' || c == '\r'; }

inline bool AllSpace(const char* text, int32_t length)
{
    // A length of zero skips the loop, so an empty run counts as all space and text is not read.
    for (int32_t i = 0; i < length; ++i)
        if (!IsSpace(uint8_t(text[i])))
            return false;
    return true;
}

inline const THTMLElementInfo* ElementOf(int32_t token) { return HTMLElement_Find(nullptr, token); }

inline TPageOutline* Outline(TTextHTMLParser* parser) { return parser->fBase.fOutline; }

// Tested as a count, not a flag: going from 2 to 1 still leaves it true.
inline bool External(const TTextHTMLParser* parser) { return parser->fBase.fExternalParsingContents > 0; }

// Item and direction form one position and must change together. TOVA_DOWN places it just before
// the item, TOVA_UP at the end of the item's content, as ItemRemoved does with a next sibling or,
// failing that, the parent.
inline void SetProgressPosition(TTextHTMLParser* parser, tova_pix item, int32_t direction)
{
    TPageOutline* outline = Outline(parser);
    outline->fUnreadablePix = item;
    outline->fUnreadableDir = direction;
    // Or-ed in, because the same word holds unrelated outline marks such as TOVA_OUTLINE_FRAMESET.
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
}

// Attributes and element names (tova_html_attributes.cpp).
bool IsXmlnsName(const char* name, int32_t length);
const TxxMLSchemaEntry* DerivedNaming(TTextHTMLParser* parser);
const THTMLElementInfo* LookupElement(TTextHTMLParser* parser, const char* name, int32_t length);

// Token kinds but tags (tova_html_text.cpp).
bool HandleText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset);
bool HandleReference(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset);
bool HandleComment(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset);
bool HandleCDATA(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset);
bool HandlePI(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset);

// Opens html and head before any tag asks for them (tova_html_builder.cpp).
bool OpenHTMLAndHead(TTextHTMLParser* parser);

// DOCTYPE modes and namespace declarations (tova_html_doctype.cpp).
bool HandleDoctype(TTextHTMLParser* parser, const TXXMLToken* token);
void ApplyDocMode(TTextHTMLParser* parser, int32_t mode);
void DropOwnedDeclarations(TTextHTMLParser* parser, tova_pix owner);
void DropAllDeclarations(TTextHTMLParser* parser);
bool RecordDeclarations(TTextHTMLParser* parser, const TXXMLToken* token);
void OwnDeclarations(TTextHTMLParser* parser, tova_pix owner);
const TxxMLInfo* ResolvePrefix(TTextHTMLParser* parser, const char* name, int32_t length);

}  // namespace tova_html_parser
