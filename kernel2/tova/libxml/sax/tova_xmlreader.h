// The event-based XML reader: the document is reported as handler calls
// (document, elements with attributes and namespace mappings, characters,
// ignorable white space, processing instructions, comments, CDATA sections,
// document type, entities), every well-formedness error as one fatal error
// with a parse exception whose message id names the broken rule.
//
// The text reader reads through the markup recogniser in strict XML mode and
// may be fed in slices: a token that runs over the slice waits for the next.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

// ---- Locator, exceptions ---------------------------------------------------------------
struct TXMLLocator {
    int32_t fLine;    // from 1
    int32_t fColumn;  // from 1
    TFixedString fPublicID;
    TFixedString fSystemID;
};

struct TSAXParseException {
    TString fMessage;  // the message id
    TXMLLocator fLocator;
};

tova_bool TSAXParseException_Initialize(TSAXParseException* exception, const char* message, int32_t length,
                                        const TXMLLocator* locator);
void TSAXParseException_Finalize(TSAXParseException* exception);

// ---- Attributes ------------------------------------------------------------------------
struct TXMLAttribute {
    TFixedString fURI;  // nil: no namespace
    int32_t fLocalOffset;
    int32_t fLocalLength;
    int32_t fQNameOffset;
    int32_t fQNameLength;
    int32_t fValueOffset;
    int32_t fValueLength;
};

struct TXMLAttributes {
    TXMLAttribute* fEntries;
    int32_t fCount;
    TString fText;  // every name and value
    const char* fLocked;
};

enum : int32_t {
    TOVA_XMLATTR_QNAME = 0,
    TOVA_XMLATTR_LOCAL = 1,
    TOVA_XMLATTR_VALUE = 2,
};

int32_t TXMLAttributes_GetLength(const TXMLAttributes* attributes);
void TXMLAttributes_StartRead(TXMLAttributes* attributes);
void TXMLAttributes_EndRead(TXMLAttributes* attributes);
TFixedString TXMLAttributes_GetURI(const TXMLAttributes* attributes, int32_t index);
tova_bool TXMLAttributes_GetPart(const TXMLAttributes* attributes, int32_t index, const char** out_text,
                                 int32_t* out_length, int32_t part);
// By qualified name (`by_qname`, `uri` unused) or by namespace and local name.
int32_t TXMLAttributes_IndexOf(TXMLAttributes* attributes, TFixedString uri, const char* name, int32_t length,
                               tova_bool by_qname);

// ---- Handlers --------------------------------------------------------------------------
// Every procedure takes the handler's user word first and answers 0 or 1 to
// go on, 2 to pause the parse, 3 out of memory, 6 to stop as malformed.
// Names and texts are (pointer, length) pairs valid during the call only.
struct TXMLContentHandlerClass {
    void (*fTidy)(void* user);
    int32_t (*fStartDocument)(void* user);
    int32_t (*fEndDocument)(void* user);
    int32_t (*fStartElement)(void* user, TFixedString uri, const char* local, int32_t local_length,
                             const char* qname, int32_t qname_length, TXMLAttributes* attributes);
    int32_t (*fEndElement)(void* user, TFixedString uri, const char* local, int32_t local_length, const char* qname,
                           int32_t qname_length);
    int32_t (*fCharacters)(void* user, const char* text, int32_t start, int32_t length);
    int32_t (*fIgnorableWhitespace)(void* user, const char* text, int32_t start, int32_t length);
    int32_t (*fProcessingInstruction)(void* user, const char* target, int32_t target_length, const char* data,
                                      int32_t data_length);
    void* fUnused;
    int32_t (*fStartPrefixMapping)(void* user, const char* prefix, int32_t prefix_length, const char* uri,
                                   int32_t uri_length);
    int32_t (*fEndPrefixMapping)(void* user, const char* prefix, int32_t prefix_length);
    int32_t (*fSetDocumentLocator)(void* user, const TXMLLocator* locator);
};

struct TXMLErrorHandlerClass {
    void (*fTidy)(void* user);
    int32_t (*fWarning)(void* user, const TSAXParseException* exception);
    int32_t (*fError)(void* user, const TSAXParseException* exception);
    int32_t (*fFatalError)(void* user, const TSAXParseException* exception);
};

struct TXMLLexicalHandlerClass {
    void (*fTidy)(void* user);
    int32_t (*fComment)(void* user, const char* text, int32_t start, int32_t length);
    int32_t (*fStartCDATA)(void* user);
    int32_t (*fEndCDATA)(void* user);
    int32_t (*fStartDTD)(void* user, const char* name, int32_t name_length, const char* public_id,
                         int32_t public_length, const char* system_id, int32_t system_length);
    int32_t (*fEndDTD)(void* user);
    int32_t (*fStartEntity)(void* user, const char* name, int32_t length);
    int32_t (*fEndEntity)(void* user, const char* name, int32_t length);
};

struct TXMLContentHandler {
    const TXMLContentHandlerClass* fClass;
    void* fUser;
};
struct TXMLErrorHandler {
    const TXMLErrorHandlerClass* fClass;
    void* fUser;
};
struct TXMLLexicalHandler {
    const TXMLLexicalHandlerClass* fClass;
    void* fUser;
};

void XMLContentHandler_Initialize(TXMLContentHandlerClass* cls);
void XMLErrorHandler_Initialize(TXMLErrorHandlerClass* cls);
void XMLLexicalHandler_Initialize(TXMLLexicalHandlerClass* cls);
void TXMLContentHandler_Init(TXMLContentHandler* handler, const TXMLContentHandlerClass* cls, void* user);
void TXMLErrorHandler_Init(TXMLErrorHandler* handler, const TXMLErrorHandlerClass* cls, void* user);
void TXMLLexicalHandler_Init(TXMLLexicalHandler* handler, const TXMLLexicalHandlerClass* cls, void* user);
void TXMLContentHandler_Tidy(TXMLContentHandler* handler);
void TXMLErrorHandler_Tidy(TXMLErrorHandler* handler);
void TXMLLexicalHandler_Tidy(TXMLLexicalHandler* handler);
int32_t TXMLErrorHandler_Warning(TXMLErrorHandler* handler, const TSAXParseException* exception);
int32_t TXMLErrorHandler_Error(TXMLErrorHandler* handler, const TSAXParseException* exception);
int32_t TXMLErrorHandler_FatalError(TXMLErrorHandler* handler, const TSAXParseException* exception);

// ---- Input -----------------------------------------------------------------------------
struct TXMLReaderInput {
    const char* fData;
    int32_t fLength;
    int32_t fPosition;  // bytes read
    uint32_t fMode;
    tova_bool fEnd;    // no byte follows fData's
    int32_t fCharSet;  // columns are counted in it; UTF-8 at first
    TFixedString fPublicID;
    TFixedString fSystemID;
};

int32_t TXMLReaderInput_Initialize(TXMLReaderInput* input, const char* data, int32_t length, uint32_t mode,
                                   tova_bool end);
tova_bool TXMLReaderInput_SetPublicID(TXMLReaderInput* input, const char* text, int32_t length);
tova_bool TXMLReaderInput_SetSystemID(TXMLReaderInput* input, const char* text, int32_t length);
void TXMLReaderInput_Finalize(TXMLReaderInput* input);

// ---- Reader ----------------------------------------------------------------------------
// Parse results.
enum : int32_t {
    TOVA_XMLREADER_MORE = 1,   // more input is needed, or a handler paused
    TOVA_XMLREADER_ENDED = 2,
    TOVA_XMLREADER_NOMEM = 3,
    TOVA_XMLREADER_FAILED = 4,
    TOVA_XMLREADER_MALFORMED = 8,  // reported through fatalError
};

// Parse states.
enum : int32_t {
    TOVA_XMLSTATE_NONE = 0,
    TOVA_XMLSTATE_PROLOG = 1,
    TOVA_XMLSTATE_STARTED = 2,  // just after a start tag
    TOVA_XMLSTATE_ENDED = 4,    // just after an end tag
    TOVA_XMLSTATE_TEXT = 8,
    TOVA_XMLSTATE_EPILOG = 0x10,
    TOVA_XMLSTATE_DONE = 0x20,
};

// Feature and property results.
enum : int32_t {
    TOVA_XMLFEATURE_OK = 0,
    TOVA_XMLFEATURE_UNKNOWN_NAMESPACE = 6,
    TOVA_XMLFEATURE_UNKNOWN_NAME = 7,
};

struct TXMLReader;
struct TXMLReaderInput;
using TXMLReaderParseProc = int32_t (*)(TXMLReader* reader, TXMLReaderInput* input, int32_t limit);
using TXMLReaderTidyProc = void (*)(TXMLReader* reader);
using TXMLReaderFeatureProc = int32_t (*)(TXMLReader* reader, const char* uri, int32_t length, int32_t* io_value);
using TXMLReaderPropertyProc = int32_t (*)(TXMLReader* reader, const char* uri, int32_t length, void** io_value);

struct TXMLReaderClass {
    TXMLReaderParseProc fParse;
    TXMLReaderTidyProc fTidy;
    TXMLReaderFeatureProc fGetFeature;
    TXMLReaderFeatureProc fSetFeature;
    TXMLReaderPropertyProc fGetProperty;
    TXMLReaderPropertyProc fSetProperty;
    TRefExpanderTemplate fTemplate;
    const TXXMLRecogniserClass* fRecogniser;
};

// The "callbacks" property: told each character-set change an XML
// declaration asks for.
struct TXMLReaderCallbacks {
    void* fReserved;
    void (*fCharSetChanged)(TXMLReader* reader, int32_t charset);
};

struct TXMLReader {
    const TXMLReaderClass* fClass;
    TTree fStack;  // root: the depth; children: open elements, innermost first; theirs: declarations
    TFixedString fXMLPrefix;
    TFixedString fXMLNamespace;
    void* fUser;
    int32_t fState;
    TXMLLocator fLocator;
    TSAXParseException fException;  // the last one reported
    tova_bool fHasException;
    TXMLContentHandler* fContent;
    TXMLErrorHandler* fErrorHandler;
    TXMLLexicalHandler* fLexical;
    int32_t fStandalone;
    int32_t fParameterEntities;
    int32_t fNamespaces;
    int32_t fNamespacePrefixes;
    int32_t fValidation;
    int32_t fWBXML;
    TXMLReaderCallbacks* fCallbacks;
    TRefExpander* fCDataFormatter;
    TRefExpander fExpander;
    TXXMLTokenizer fTokenizer;
    tova_bool fFailed;   // a fatal error was reported: nothing more is read
    tova_bool fAfterCR;  // the last byte the locator passed was a CR
};

void XMLReaderClass_Init(TXMLReaderClass* cls, TXMLReaderTidyProc tidy, TXMLReaderParseProc parse);
void TextXMLReader_Initialize(TXMLReaderClass* cls, const TXXMLRecogniserClass* recogniser);

tova_bool TXMLReader_InitBase(TXMLReader* reader, const TXMLReaderClass* cls, void* user);
tova_bool TTextXMLReader_Init(TXMLReader* reader, const TXMLReaderClass* cls, void* user);
int32_t TXMLReader_Parse(TXMLReader* reader, TXMLReaderInput* input, int32_t limit);
void TXMLReader_Tidy(TXMLReader* reader);
void TXMLReader_Finalize(TXMLReader* reader);

int32_t TXMLReader_SetFeature(TXMLReader* reader, const char* uri, int32_t length, int32_t value);
int32_t TXMLReader_GetFeature(TXMLReader* reader, const char* uri, int32_t length, int32_t* out_value);
int32_t TXMLReader_SetProperty(TXMLReader* reader, const char* uri, int32_t length, void* value);
int32_t TXMLReader_GetProperty(TXMLReader* reader, const char* uri, int32_t length, void** out_value);

// Message kinds of TXMLReader_FatalError.
enum : int32_t {
    TOVA_XMLERR_RULE = 0,  // "xml/rule-" and the production number
    TOVA_XMLERR_WFC = 1,   // "xml/wfc-" and the constraint
    TOVA_XMLERR_VC = 2,    // "xml/vc-" and the constraint
};
// Reports one fatal error with the current locator; TOVA_XMLREADER_MALFORMED.
int32_t TXMLReader_FatalError(TXMLReader* reader, int32_t kind, const char* name, int32_t number);
// Levels of TXMLReader_ReportError.
enum : int32_t {
    TOVA_XMLLEVEL_FATAL = 0,
    TOVA_XMLLEVEL_ERROR = 1,
    TOVA_XMLLEVEL_WARNING = 2,
};
// Reports one message at a level, with the current locator:
// TOVA_XMLREADER_MALFORMED for a fatal error (nothing more is read), else 0.
int32_t TXMLReader_ReportError(TXMLReader* reader, int32_t level, int32_t kind, const char* name, int32_t number);

// The namespaces of the SAX 2 names and of the engine's own.
extern const char cTova_SAXFeatures[];    // ".../sax/features/"
extern const char cTova_SAXProperties[];  // ".../sax/properties/"
extern const char cTova_SAXExceptions[];  // ".../sax/exception/"
extern const char cTova_EngineFeatures[];
extern const char cTova_EngineProperties[];

}  // namespace tova2
