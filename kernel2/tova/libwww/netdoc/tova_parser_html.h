// The lenient HTML parser: turns the token stream of one HTML or XHTML
// content into the document tree. It never rejects a page: it implies html,
// head and body, closes what cannot nest, repairs tables with implied rows,
// cells and captions, turns frame sets into frames or a table, switches the
// tokenizer into its text modes, runs scripts (waiting, without blocking,
// while a script file loads) and starts again from the first byte when a
// meta or XML declaration names another character set.
#pragma once

#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_parser_html_neighbours.h"

namespace tova2 {

enum : uint32_t {
    TOVA_HTML_PARSER_FLAG_INBODY = 0x1,
    TOVA_HTML_PARSER_FLAG_INCELL = 0x2,
    TOVA_HTML_PARSER_FLAG_INSELECT = 0x4,
    TOVA_HTML_PARSER_FLAG_INIFRAME = 0x8,
    TOVA_HTML_PARSER_FLAG_INAPPLET = 0x10,
    TOVA_HTML_PARSER_FLAG_INMAP = 0x20,
    TOVA_HTML_PARSER_FLAG_FRAME = 0x40,
    TOVA_HTML_PARSER_FLAG_VISUALCONTENT = 0x80,
    TOVA_HTML_PARSER_FLAG_RESTART = 0x100,
    TOVA_HTML_PARSER_FLAG_YIELD = 0x200,
    TOVA_HTML_PARSER_FLAG_STOPREADABLE = 0x400,
    TOVA_HTML_PARSER_FLAG_CHARSETSEEN = 0x800,
    TOVA_HTML_PARSER_FLAG_BASESEEN = 0x1000,
    TOVA_HTML_PARSER_FLAG_SKIPSPACE = 0x2000,
    TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND = 0x4000,
    TOVA_HTML_PARSER_FLAG_SKIPNEWLINE = 0x8000,
    TOVA_HTML_PARSER_FLAG_CHANGED = 0x10000,
    TOVA_HTML_PARSER_FLAG_XHTML = 0x20000,
    TOVA_HTML_PARSER_FLAG_NAMESPACES = 0x40000,
    TOVA_HTML_PARSER_FLAG_SCRIPTPENDING = 0x80000,
    TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME = 0x100000,
};

// Results of a continuation.
enum : int32_t {
    TOVA_HTML_CONTINUE_MORE = 0,
    TOVA_HTML_CONTINUE_DONE = 1,
    TOVA_HTML_CONTINUE_FAIL = 3,
    TOVA_HTML_CONTINUE_RESTART = 4,  // feed the content again from its first byte
};

// ---- Attribute collector ---------------------------------------------------------------
struct TAttrCollectorEntry {
    TAttrName fName;
    const char* fValue;  // into the input; nil written without a value
    int32_t fLength;
};
struct TTextHTMLParser;
struct TAttrCollector {
    const void* fProcs;
    tova_bool fHasTextNames;
    TAttrCollectorEntry* fEntries;
    int32_t fCount;
    int32_t fRoom;
    uint32_t fSeen[1024 / 32];
    const TXXMLSchemaEntry* fSchema;
    TTextHTMLParser* fParser;
};
void TAttrCollector_Init(TAttrCollector* collector, const void* procs, const TXXMLSchemaEntry* schema,
                         TTextHTMLParser* parser);
// A token (name nil) or a name: the entry index; -1 for a known name already
// collected; -6 out of memory.
int32_t TAttrCollector_Add(TAttrCollector* collector, const char* name, int32_t length_or_token, const char* value,
                           int32_t value_length);
// By a name (its length in `token`) or, with a nil name, by token: the
// index; -2 not found; -1 for a token that was not collected.
int32_t TAttrCollector_Find(TAttrCollector* collector, const char* name, int32_t token, const char** out_value,
                            int32_t* out_length);
void TAttrCollector_RemoveAt(TAttrCollector* collector, int32_t index);
// The tag's attributes; unknown names only for applet, embed and object. 0 out of memory.
tova_bool TAttrCollector_Scan(TAttrCollector* collector, const TElementInfo* element, const char* text,
                              int32_t length, int32_t charset);
// A list of the collected entries (nil when none); 0 out of memory.
tova_bool TAttrCollector_ToList(TAttrCollector* collector, TPageOutline* outline, tova_pix* out_list);
void TAttrCollector_Clear(TAttrCollector* collector, tova_bool keep_array);

// ---- Class and instance ----------------------------------------------------------------
using TTextHTMLParserTokenProc = int32_t (*)(TTextHTMLParser* self, const TXXMLToken* token);
using TTextHTMLParserHook = void (*)(TTextHTMLParser* self);
using TTextHTMLParserAttrHook = void (*)(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs);

enum : uint32_t {
    TOVA_HTML_CLASS_XHTML = 0x1,       // XHTML rules for XHTML content types
    TOVA_HTML_CLASS_NAMESPACES = 0x2,  // namespace declarations are honoured
    // The handsets without scripts or browsing modes: a frameset start tag
    // makes a frame page at once, noscript content is ordinary content, and
    // an open pre keeps text preformatted in the tables opened inside it.
    TOVA_HTML_CLASS_NO_SCRIPTS = 0x4,
};

// One slot per token kind, from the error token (-1) to the document type (8).
inline constexpr int32_t TOVA_HTML_HANDLER_SLOTS = TOVA_XXML_TOKEN_DOCTYPE + 2;

struct TTextHTMLParserClass {
    tova_bool (*fBegin)(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                        TContent* content, tova_bool restart);
    int32_t (*fStep)(TTextHTMLParser* self, const char* data, int32_t length, tova_bool end);
    void (*fReset)(TTextHTMLParser* self);
    int32_t (*fResume)(TTextHTMLParser* self);
    void (*fFinish)(TTextHTMLParser* self);
    int32_t (*fMakeElement)(TTextHTMLParser* self, const char* name, int32_t length, int32_t word, tova_pix* out);
    void (*fClear)(TTextHTMLParser* self);
    void (*fAdjust)(TTextHTMLParser* self);
    const TXXMLSchemaEntry* (*fSchema)(TXXMLSchema* registry);
    uint32_t fClassFlags;
    TTextHTMLParserHook fHook;            // at the end of a begin, when set
    TTextHTMLParserAttrHook fAttrHook;    // after the attribute defaults, when set
    TTextHTMLParserTokenProc fHandlers[TOVA_HTML_HANDLER_SLOTS];  // by token kind + 1; nil: the parser's own
    TXXMLRecogniserClass fRecogniser;
    uint32_t fWrapperWord;  // media wrapper: bit 0, do not load the content itself
};

// One namespace declaration of a start tag, in force below its scope.
struct TNamespaceDecl {
    TString fPrefix;  // nil for the default namespace
    TString fName;
    tova_pix fScope;  // nil until bound
};

struct TTextHTMLParser {
    const TTextHTMLParserClass* fClass;
    TNetworkDocument* fDoc;
    TContent* fContent;
    TPageOutline* fOutline;
    int32_t fScriptFeed;  // non-zero while fed from script output
    uint32_t fFlag;
    tova_pix fWriterPix;
    int32_t fRawElement;
    int16_t fTableNests;
    int16_t fPreNests;
    tova_pix fForm;
    tova_pix fInclusion;  // the script file under way in the page depot, nil none
    TXXMLTokenizer fTokenizer;
    TXXMLInput fInput;
    int32_t fInputOffset;  // bytes of the current input already read
    TAttrCollector fAttrs;
    int32_t fScriptLine;
    TXXMLSchemaEntry fSchema;
    TRefExpander fRefs;
    const char* fContentStart;  // the content's first byte, for script lines
    TString fWrapperText;
    int32_t fWrapperParsed;
    // Namespace mode: the declarations, the latest last.
    TNamespaceDecl* fNamespaces;
    int32_t fNamespaceCount;
    int32_t fNamespaceRoom;
    const TXXMLSchemaEntry* fCurrentSchema;  // in force for the current token
};

void TextHTMLParser_SetupClass(TTextHTMLParserClass* cls);
void MediaWrapperParser_SetupClass(TTextHTMLParserClass* cls);

tova_bool TTextHTMLParser_Begin(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                                TContent* content, tova_bool restart);
// Bytes consumed, or -1 when the reader failed; 0 while a script file loads.
int32_t TTextHTMLParser_Step(TTextHTMLParser* self, const char* data, int32_t length, tova_bool end);
int32_t TTextHTMLParser_Continue(TTextHTMLParser* self, const char* data, int32_t* io_length, tova_bool end);
int32_t TTextHTMLParser_Resume(TTextHTMLParser* self);
void TTextHTMLParser_Finish(TTextHTMLParser* self);
int32_t TTextHTMLParser_MakeElement(TTextHTMLParser* self, const char* name, int32_t length, int32_t word,
                                    tova_pix* out_item);
void TTextHTMLParser_Clear(TTextHTMLParser* self);
void TTextHTMLParser_Reset(TTextHTMLParser* self);
void TTextHTMLParser_HTMLReferences(TTextHTMLParser* self);
const TXXMLSchemaEntry* TTextHTMLParser_HTMLSchema(TXXMLSchema* registry);
const TElementInfo* TTextHTMLParser_ElementInfo(TTextHTMLParser* self);
tova_bool TTextHTMLParser_PeekNext(TTextHTMLParser* self, TXXMLToken* out_token);
int32_t TTextHTMLParser_OnToken(TTextHTMLParser* self, const TXXMLToken* token);
// A start or end tag as the parser itself handles it, past the class's handlers.
int32_t TTextHTMLParser_OnStartTag(TTextHTMLParser* self, const TXXMLToken* token);
int32_t TTextHTMLParser_OnEndTag(TTextHTMLParser* self, const TXXMLToken* token);
void TTextHTMLParser_EndDocument(TTextHTMLParser* self);

// The media wrapper's page text for a content type and address: a new string, nil out of memory.
TString MediaWrapperParser_MakeText(tova_bool image, const char* mime, int32_t mime_length, const char* url,
                                    int32_t url_length);
tova_bool MediaWrapperParser_Begin(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                                   TContent* content, tova_bool restart);

}  // namespace tova2
