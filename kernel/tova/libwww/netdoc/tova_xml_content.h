// XML content parser: the content parser that reads an XML document with the
// SAX XML reader and turns its events into the document tree.
//
// A base class: derived parsers (feeds, the frame-set schema) choose the
// default markup language and the document kind, set the entity options and
// may replace the element hooks. Names are resolved through the schema: a
// namespace URI selects a registered language whose tables give tokens;
// names no language knows are kept as strings.
//
// The reader runs over the parser's own copy of the content (UTF-16 made
// into UTF-8 on the way in), which stays locked for each parse slice: the
// handlers allocate, and the reader's tokens point into that copy.
#pragma once

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libxml/sax/tova_sax.h"

enum : uint32_t {
    TOVA_XMLCP_DONE = 0x01,
    TOVA_XMLCP_FATAL = 0x02,
    TOVA_XMLCP_NOMEM = 0x04,
    TOVA_XMLCP_ERROR = 0x08,
    TOVA_XMLCP_REFERENCE = 0x10,  // the characters being delivered come from a reference
    TOVA_XMLCP_CDATA = 0x20,
    TOVA_XMLCP_XMLTEXT = 0x40,  // foreign markup is being kept as text: events make no items
};

// fEntityMode: the named references resolved beyond XML's own.
enum : uint32_t {
    TOVA_XMLCP_ENTITY_HTML = 0x1,
    TOVA_XMLCP_ENTITY_NBSP = 0x2,
    TOVA_XMLCP_ENTITY_SHY = 0x4,
};

struct TXMLContentParser;

// Replaces the element creation of startElement: 0, or a handler result.
using TXMLContentParserMakeElementProc = int32_t (*)(TXMLContentParser* parser, tova_pix parent,
                                                     const TMarkupName* name, const char* uri, int32_t uri_length,
                                                     const char* prefix, int32_t prefix_length, tova_pix attrs,
                                                     int32_t serial);
// Replaces the return to the parent at endElement.
using TXMLContentParserEndElementProc = int32_t (*)(TXMLContentParser* parser, tova_pix parent, tova_pix element);

struct TXMLContentParserClass {
    TContentParserClass fBase;
    TXMLContentHandlerProcs fContentProcs;
    TXMLLexicalHandlerProcs fLexicalProcs;
    TXMLErrorHandlerProcs fErrorProcs;
    TXMLContentParserMakeElementProc fMakeElement;
    TXMLContentParserEndElementProc fEndElement;
    TXMLReaderTokenProc fReaderToken;  // the reader's own, which the parser's token hook passes tokens on to
    TXXMLTokenizerClass fTokenizerClass;
    TXMLReaderClass fReaderClass;
    // The BREK08-2nd handsets' rules (off: the newest's): an element whose
    // language does not know its name becomes the one unknown element,
    // without its name or attributes, and an attribute of an unknown name
    // goes; references to 160 and 173 always become their own items, and
    // texts stored back to back stay apart.
    bool fUnknownNamesDropped;
    bool fTextItemsApart;
};
static_assert(offsetof(TXMLContentParserClass, fBase) == 0);

struct TXMLContentParser {
    TContentParser fBase;
    uint32_t fParserFlag;
    uint32_t fEntityMode;
    TTextXMLReader fReader;
    TXMLReaderInput fReaderInput;
    TXMLContentHandler fContentHandler;
    TXMLErrorHandler fErrorHandler;
    TXMLLexicalHandler fLexicalHandler;
    TXMLReaderCallbacks fCallbacks;
    const TXXMLToken* fCurrentToken;
    tova_pix fCurrentElement;
    int32_t fElementsDepth;
    int32_t fXMLTextStart;       // source offset just after the start tag whose content is kept as text
    int32_t fXMLTextStartDepth;  // fElementsDepth when that start tag was met
    uint32_t fLastRefCode;
    const TxxMLSchemaEntry* fDefaultSchema;
    // The content as the reader reads it, and what of the raw content is not
    // decoded yet (an odd byte, half a surrogate pair,
    // an XML declaration not ended yet).
    tova_vhandle fSource;
    int32_t fSourceLength;
    uint8_t fHeld[128];
    int32_t fHeldLength;
    // A set that shifts through escapes decoded piece by piece.
    TCharSetPieces fWide;
    int32_t fSourceCharSet;     // -1 until the first bytes tell
    tova_bool fEncodingFixed;   // a byte-order mark or UTF-16 bytes told it
    tova_bool fBound;
};
static_assert(offsetof(TXMLContentParser, fBase) == 0);

inline TXMLContentParser* TXMLContentParser_From(TContentParser* parser)
{
    return reinterpret_cast<TXMLContentParser*>(parser);
}

void XMLContentParserClass_Initialize(TXMLContentParserClass* cls, void* url_module,
                                      const TCDataFormatterClass* formatter_class, const TxxMLSchema* schema,
                                      int32_t* time_slice_pref);
void XMLContentParserClass_Finalize(TXMLContentParserClass* cls);

// For the start procedure of derived classes: the default language of the
// key (-1: the schema's own), the handlers, the reader and its input.
[[nodiscard]] tova_bool TXMLContentParser_Start(TXMLContentParser* parser, const TXMLContentParserClass* cls,
                                                TContent* content, int32_t key);
[[nodiscard]] tova_bool TXMLContentParser_BeginDocument(TXMLContentParser* parser, int32_t doc_kind);
[[nodiscard]] tova_bool TXMLContentParser_Reset(TXMLContentParser* parser);
// For element hooks of derived classes: the element whose start tag the
// reader is handling keeps its whole content as markup text under the
// current element (the start tag rebuilt with the namespace bindings in
// force, so that the text stands on its own). 0, or 3 out of memory.
int32_t TXMLContentParser_BeginXMLText(TXMLContentParser* parser);
// For element hooks of derived classes: the element made under `parent` as
// the parser makes its own, and made the current one; 0, or 3 out of memory
// (the attribute lists then still the caller's).
int32_t TXMLContentParser_AddElement(TXMLContentParser* parser, tova_pix parent, const TMarkupName* name,
                                     const char* uri, int32_t uri_length, const char* prefix, int32_t prefix_length,
                                     tova_pix attrs, int32_t serial);
// For element hooks of derived classes: the element whose start tag the
// reader is handling made into markup text instead (TXMLContentParser_BeginXMLText),
// its attribute lists dropped.
int32_t TXMLContentParser_KeepAsText(TXMLContentParser* parser, tova_pix attrs);
// The set the tree's texts are in: the one the reader reads the content in
// (a declaration's), else the parser's; -1 while neither is known.
int32_t TXMLContentParser_TextCharSet(const TXMLContentParser* parser);

// Content bytes in the parser's character set (or UTF-16 or UTF-8 by their
// byte-order mark or first characters), appended and parsed for one slice.
// The parse procedure's results: TOVA_E_EOF when the document is finished,
// TOVA_E_WOULDBLOCK for more, TOVA_E_NOMEM or TOVA_E_GENERIC.
int32_t TXMLContentParser_Feed(TXMLContentParser* parser, const char* bytes, int32_t length, tova_bool eof);
