// SAX XML reader: the event handlers its users supply, the attribute list and
// reader input it hands over, and the reader that turns XML text arriving in
// pieces into those events.
//
// Every text an event carries is a range into the reader input's buffer or
// into a short-lived buffer of the reader, valid only during the call: a
// handler that keeps a name or a value copies it. Handlers are called from
// within a reader step and may allocate, so the reader keeps no pointer into
// a tank block across a handler call.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_cdata.h"

// ---- Handler results -------------------------------------------------------------------
// 0 and 1 go on; 2 pauses the reader; 3 out of memory; 6 fatal; anything else an error.
enum : int32_t {
    TOVA_SAX_OK = 0,
    TOVA_SAX_CONTINUE = 1,
    TOVA_SAX_PAUSE = 2,
    TOVA_SAX_NOMEM = 3,
    TOVA_SAX_FATAL = 6,
};

struct TXMLAttributes;
struct TXMLLocator;
struct TSAXParseException;
struct TXMLContentHandler;
struct TXMLLexicalHandler;
struct TXMLErrorHandler;

// ---- Content handler -------------------------------------------------------------------
struct TXMLContentHandlerProcs {
    void (*fTidy)(TXMLContentHandler* self);
    int32_t (*fStartDocument)(TXMLContentHandler* self);
    int32_t (*fEndDocument)(TXMLContentHandler* self);
    // The URI is nil and 0 when the name's prefix is not declared.
    int32_t (*fStartElement)(TXMLContentHandler* self, const char* uri, int32_t uri_length, const char* local,
                             int32_t local_length, const char* qname, int32_t qname_length, TXMLAttributes* attrs);
    int32_t (*fEndElement)(TXMLContentHandler* self, const char* uri, int32_t uri_length, const char* local,
                           int32_t local_length, const char* qname, int32_t qname_length);
    int32_t (*fCharacters)(TXMLContentHandler* self, const char* text, int32_t start, int32_t length);
    int32_t (*fIgnorableWhitespace)(TXMLContentHandler* self, const char* text, int32_t start, int32_t length);
    int32_t (*fProcessingInstruction)(TXMLContentHandler* self, const char* target, int32_t target_length,
                                      const char* data, int32_t data_length);
    int32_t (*fSkippedEntity)(TXMLContentHandler* self, const char* name, int32_t length);
    int32_t (*fStartPrefixMapping)(TXMLContentHandler* self, const char* prefix, int32_t prefix_length,
                                   const char* uri, int32_t uri_length, tova_bool exact);
    int32_t (*fEndPrefixMapping)(TXMLContentHandler* self, const char* prefix, int32_t prefix_length);
    int32_t (*fSetDocumentLocator)(TXMLContentHandler* self, const TXMLLocator* locator);
};

struct TXMLContentHandler {
    const TXMLContentHandlerProcs* fProcs;
    void* fUserData;
};

// ---- Lexical handler -------------------------------------------------------------------
struct TXMLLexicalHandlerProcs {
    void (*fTidy)(TXMLLexicalHandler* self);
    int32_t (*fComment)(TXMLLexicalHandler* self, const char* text, int32_t start, int32_t length);
    int32_t (*fStartCDATA)(TXMLLexicalHandler* self);
    int32_t (*fEndCDATA)(TXMLLexicalHandler* self);
    // Each identifier empty when absent.
    int32_t (*fStartDTD)(TXMLLexicalHandler* self, const char* name, int32_t name_length, const char* public_id,
                         int32_t public_length, const char* system_id, int32_t system_length);
    int32_t (*fEndDTD)(TXMLLexicalHandler* self);
    int32_t (*fStartEntity)(TXMLLexicalHandler* self, const char* name, int32_t length);
    int32_t (*fEndEntity)(TXMLLexicalHandler* self, const char* name, int32_t length);
};

struct TXMLLexicalHandler {
    const TXMLLexicalHandlerProcs* fProcs;
    void* fUserData;
};

// ---- Error handler ---------------------------------------------------------------------
// The readers of this kernel report every problem through fatalError.
struct TXMLErrorHandlerProcs {
    void (*fTidy)(TXMLErrorHandler* self);
    int32_t (*fWarning)(TXMLErrorHandler* self, const TSAXParseException* exception);
    int32_t (*fError)(TXMLErrorHandler* self, const TSAXParseException* exception);
    int32_t (*fFatalError)(TXMLErrorHandler* self, const TSAXParseException* exception);
};

struct TXMLErrorHandler {
    const TXMLErrorHandlerProcs* fProcs;
    void* fUserData;
};

// A call of one procedure of a handler (`&TXMLContentHandlerProcs::fCharacters`,
// say) as the readers make it: a missing handler or procedure answers 0.
template <typename Handler, typename Proc, typename... Args>
int32_t TXMLHandler_Call(Handler* handler, Proc proc, Args... args)
{
    if (!handler || !handler->fProcs || !(handler->fProcs->*proc))
        return 0;
    return (handler->fProcs->*proc)(handler, args...);
}

void XMLContentHandler_Initialize(TXMLContentHandlerProcs* procs);
void XMLContentHandler_Finalize(TXMLContentHandlerProcs* procs);
void XMLLexicalHandler_Initialize(TXMLLexicalHandlerProcs* procs);
void XMLLexicalHandler_Finalize(TXMLLexicalHandlerProcs* procs);
void XMLErrorHandler_Initialize(TXMLErrorHandlerProcs* procs);
void XMLErrorHandler_Finalize(TXMLErrorHandlerProcs* procs);

void TXMLContentHandler_Init(TXMLContentHandler* self, const TXMLContentHandlerProcs* procs, void* user_data);
void TXMLLexicalHandler_Init(TXMLLexicalHandler* self, const TXMLLexicalHandlerProcs* procs, void* user_data);
void TXMLErrorHandler_Init(TXMLErrorHandler* self, const TXMLErrorHandlerProcs* procs, void* user_data);
void TXMLContentHandler_Tidy(TXMLContentHandler* self);
void TXMLLexicalHandler_Tidy(TXMLLexicalHandler* self);
void TXMLErrorHandler_Tidy(TXMLErrorHandler* self);
// 0 without a handler or a procedure.
int32_t TXMLErrorHandler_Warning(TXMLErrorHandler* self, const TSAXParseException* exception);
int32_t TXMLErrorHandler_Error(TXMLErrorHandler* self, const TSAXParseException* exception);
int32_t TXMLErrorHandler_FatalError(TXMLErrorHandler* self, const TSAXParseException* exception);

// ---- Attribute list --------------------------------------------------------------------
// Names and values of all entries live in one text buffer; an entry's URI is a
// fixed-string reference shared with the namespace binding that gave it.
struct TXMLAttributeEntry {
    TFixedString fURI;  // nil: no namespace
    int32_t fQNameOffset;
    int32_t fQNameLength;
    int32_t fLocalOffset;
    int32_t fLocalLength;
    int32_t fValueOffset;
    int32_t fValueLength;
};

struct TXMLAttributeIndex;
struct TXMLAttributes {
    TFastArray fEntries;
    int32_t fCount;
    TString fBuffer;
    const char* fLocked;  // the buffer's address between StartRead and EndRead, nil otherwise
    // The simulator's own index of the entries by namespace and local name,
    // in the host's memory, made once a tag has many attributes (nil before).
    TXMLAttributeIndex* fIndex;
};

enum : int32_t {
    TOVA_XMLATTRS_DUPLICATE = -2,
    TOVA_XMLATTRS_NONAME = -3,
    TOVA_XMLATTRS_NOMEM = -4,
};
enum : int32_t { TOVA_XMLATTRS_QNAME = 0, TOVA_XMLATTRS_LOCAL = 1, TOVA_XMLATTRS_VALUE = 2 };

[[nodiscard]] tova_bool TXMLAttributes_Init(TXMLAttributes* self);
void TXMLAttributes_Tidy(TXMLAttributes* self);
// The index of the new entry, or TOVA_XMLATTRS_*; the URI reference is taken
// (a new reference to the same string), nothing changes on failure.
int32_t TXMLAttributes_Add(TXMLAttributes* self, TFixedString uri, const char* local, int32_t local_length,
                           const char* qname, int32_t qname_length, const char* value, int32_t value_length);
int32_t TXMLAttributes_GetLength(const TXMLAttributes* self);
tova_bool TXMLAttributes_StartRead(TXMLAttributes* self);
void TXMLAttributes_EndRead(TXMLAttributes* self);
// Only between StartRead and EndRead; `which` is TOVA_XMLATTRS_QNAME, _LOCAL or _VALUE.
tova_bool TXMLAttributes_GetX(TXMLAttributes* self, int32_t index, const char** out_text, int32_t* out_length,
                              int32_t which);
// The entry's URI (no new reference), nil for none or an index out of range.
TFixedString TXMLAttributes_GetURI(TXMLAttributes* self, int32_t index);
// The first entry with that qualified name, or with that URI (the same string,
// or both nil) and local name; -1 when there is none.
int32_t TXMLAttributes_GetIndexByX(TXMLAttributes* self, TFixedString uri, const char* name, int32_t length,
                                   tova_bool by_qname);

// ---- Reader input ----------------------------------------------------------------------
struct TXMLReaderInput {
    TReaderInput fInput;  // fCharSet is the document's encoding
    TFixedString fPublicID;
    TFixedString fSystemID;
};

void TXMLReaderInput_Initialize(TXMLReaderInput* self, const void* text, int32_t length, int32_t charset,
                                tova_bool eof);
void TXMLReaderInput_Finalize(TXMLReaderInput* self);
void TXMLReaderInput_Update(TXMLReaderInput* self, const void* text, int32_t length, tova_bool eof);
void TXMLReaderInput_SetEncoding(TXMLReaderInput* self, int32_t charset);
int32_t TXMLReaderInput_GetEncoding(const TXMLReaderInput* self);
[[nodiscard]] tova_bool TXMLReaderInput_SetPublicID(TXMLReaderInput* self, const char* text, int32_t length);
[[nodiscard]] tova_bool TXMLReaderInput_SetSystemID(TXMLReaderInput* self, const char* text, int32_t length);

// ---- Locator ---------------------------------------------------------------------------
struct TXMLLocator {
    int32_t fLine;    // from 1
    int32_t fColumn;  // from 1, in characters of the input's character set
    TFixedString fPublicID;
    TFixedString fSystemID;
    tova_bool fAfterCR;  // the last byte advanced over was a CR: a LF first is the same break
};

// Negative line or column become 0; the identifiers' references are taken.
void TXMLLocator_Init(TXMLLocator* self, int32_t line, int32_t column, TFixedString public_id,
                      TFixedString system_id);
void TXMLLocator_Tidy(TXMLLocator* self);
// Line 1, column 1, advanced over what was read of the input; its identifiers.
void TXMLLocator_SetFromInput(TXMLLocator* self, const TXMLReaderInput* input);
// Over `length` bytes of `charset`: CR, LF and CR LF each count one line.
void TXMLLocator_Advance(TXMLLocator* self, const char* text, int32_t length, int32_t charset);

// ---- Parse exception -------------------------------------------------------------------
enum : int32_t {
    TOVA_SAXEXC_GRAMMAR = 0,
    TOVA_SAXEXC_WFC = 1,
    TOVA_SAXEXC_VC = 2,
};

struct TSAXParseException {
    TString fMessage;  // the exception identifier: the rule or constraint broken
    int32_t fKind;
    TXMLLocator fLocator;
};

[[nodiscard]] tova_bool TSAXParseException_Initialize(TSAXParseException* self, const char* text, int32_t length,
                                                      int32_t kind, const TXMLLocator* locator);
void TSAXParseException_Finalize(TSAXParseException* self);
// The heap form the readers use: nil when memory runs out.
TSAXParseException* TSAXParseException_New(const char* text, int32_t length, int32_t kind,
                                           const TXMLLocator* locator);
void TSAXParseException_Delete(TSAXParseException* self);

// ---- Reader ----------------------------------------------------------------------------
// Step results.
enum : int32_t {
    TOVA_XMLREADER_MORE = 1,   // more input needed, the slice ended, or a handler paused
    TOVA_XMLREADER_DONE = 2,   // endDocument delivered
    TOVA_XMLREADER_NOMEM = 3,
    TOVA_XMLREADER_ERROR = 4,
    TOVA_XMLREADER_STEP = 7,   // one step done (inside TXMLReader_Parse only)
    TOVA_XMLREADER_FATAL = 10, // a fatal error was reported; the parse is over
};

// Feature and property calls.
enum : int32_t {
    TOVA_XMLREADER_NOT_RECOGNIZED = 8,
    TOVA_XMLREADER_NOT_SUPPORTED = 9,
};

inline constexpr int32_t TOVA_XMLREADER_RESOLVE_REF_BUF_LEN = 24;

// Parse states.
enum : int32_t {
    TOVA_XMLREADER_STATE_START = 0,
    TOVA_XMLREADER_STATE_PROLOG = 1,
    TOVA_XMLREADER_STATE_STARTTAG = 2,
    TOVA_XMLREADER_STATE_ENDTAG = 4,
    TOVA_XMLREADER_STATE_TEXT = 8,
    TOVA_XMLREADER_STATE_EPILOG = 16,
    TOVA_XMLREADER_STATE_END = 32,
};

// The URIs of features and properties: a standard or engine prefix and a name.
#define TOVA_SAX_FEATURES "http://xml.org/sax/features/"
#define TOVA_SAX_PROPERTIES "http://xml.org/sax/properties/"
#define TOVA_SAX_ENGINE "http://kernel.tova.invalid"
#define TOVA_SAX_ENGINE_FEATURES TOVA_SAX_ENGINE "/sax/features/"
#define TOVA_SAX_ENGINE_PROPERTIES TOVA_SAX_ENGINE "/sax/properties/"
#define TOVA_SAX_EXCEPTION "http://xml.org/sax/exception/"

struct TXMLReader;
struct TXMLReaderCallbacks {
    void* fReserved;
    void (*fCharSet)(TXMLReaderCallbacks* self, int32_t charset);
    int32_t (*fEmptyElementCheck)(TXMLReaderCallbacks* self, TXMLReader* reader);
    // Replaces the reader's handling of a reference: an event result.
    int32_t (*fReference)(TXMLReaderCallbacks* self, char* buffer, const char* name, int32_t length, int32_t charset,
                          int32_t mode);
};

using TXMLReaderParseOneProc = int32_t (*)(TXMLReader* reader, TXMLReaderInput* input);
using TXMLReaderTidyProc = void (*)(TXMLReader* reader);
using TXMLReaderURIProc = int32_t (*)(TXMLReader* reader, const char* uri, int32_t length, void* value);

struct TXMLReaderClass {
    TXMLReaderParseOneProc fParseOne;
    TXMLReaderTidyProc fTidy;
    TXMLReaderURIProc fGetFeature;
    TXMLReaderURIProc fSetFeature;
    TXMLReaderURIProc fGetProperty;
    TXMLReaderURIProc fSetProperty;
    const TCDataFormatterClass* fFormatterClass;
    const TTokenizerClass* fTokenizerClass;
};

// The token procedure gets every token of a step; the content parser puts its
// own in front of the reader's.
using TXMLReaderTokenProc = int32_t (*)(TXMLReader* reader, TXXMLToken* token, TXMLReaderInput* input);
using TXMLReaderErrorTokenProc = int32_t (*)(TXMLReader* reader, TXXMLTokenizer* tokenizer);

struct TXMLReaderTokenBinding {
    TXMLReader* fReader;
    TXXMLTokenizer* fTokenizer;
    TXMLReaderTokenProc fToken;
    TXMLReaderErrorTokenProc fErrorToken;
};

constexpr int32_t TOVA_XMLREADER_PREFIX_BUCKETS = 64;

struct TXMLReader {
    const TXMLReaderClass* fClass;
    // The open elements' scopes, innermost last, and the namespace bindings
    // they declared in declaration order: the visible binding of a prefix is
    // the last one with that prefix.
    TFastArray fScopes;
    TFastArray fBindings;
    // The visible bindings chained by their prefix's hash, each head a binding
    // index plus one (0: none), so that a name is resolved without a walk over
    // every binding of a deeply nested document.
    int32_t fPrefixHeads[TOVA_XMLREADER_PREFIX_BUCKETS];
    int32_t fDepth;
    TFixedString fEmptyURI;  // the empty namespace, which unbound names without a prefix take
    TFixedString fXMLURI;    // the namespace the prefix xml is bound to
    void* fUserData;
    int32_t fState;
    TXMLLocator fLocator;
    TSAXParseException* fException;
    TXMLContentHandler* fContentHandler;
    TXMLErrorHandler* fErrorHandler;
    TXMLLexicalHandler* fLexicalHandler;
    TString fDocumentVersion;
    int32_t fIsStandalone;
    int32_t fParameterEntities;
    int32_t fNamespaces;
    int32_t fNamespacePrefixes;
    int32_t fValidation;
    TXMLReaderCallbacks* fCallbacks;
    TCDataFormatter* fCDataFormatter;
    TString fDocumentEncoding;
    int32_t fWBXML;
    int32_t fIgnoreGrammerError;
    int32_t fPermitInvalidReference;
    TCDataFormatter fDefaultFormatter;
    TXMLReaderTokenBinding fBinding;
};

struct TTextXMLReader {
    TXMLReader fReader;
    TXXMLTokenizer fTokenizer;
};
static_assert(offsetof(TTextXMLReader, fReader) == 0);

void TextXMLReader_Initialize(TXMLReaderClass* cls, const TTokenizerClass* tokenizer_class);
void TextXMLReader_Finalize(TXMLReaderClass* cls);
[[nodiscard]] tova_bool TTextXMLReader_Init(TTextXMLReader* self, const TXMLReaderClass* cls, void* user_data);
// Reads the whole of a UTF-8 text with a text reader of its own whose events
// go to `handler`, stepping while the slice (milliseconds, negative: none)
// lasts; the reader's last answer, TOVA_XMLREADER_NOMEM where no reader could
// be made.
int32_t TextXMLReader_ParseText(TXMLContentHandler* handler, const char* text, int32_t length, int32_t slice_ms);
// The text reader's own token and error-token procedures.
int32_t TTextXMLReader_HandleToken(TXMLReader* reader, TXXMLToken* token, TXMLReaderInput* input);
int32_t TTextXMLReader_ReportErrorToken(TXMLReader* reader, TXXMLTokenizer* tokenizer);

[[nodiscard]] tova_bool TXMLReader_Init(TXMLReader* self, const TXMLReaderClass* cls, void* user_data);
void TXMLReader_Tidy(TXMLReader* self);
// 0, TOVA_XMLREADER_NOT_RECOGNIZED or TOVA_XMLREADER_NOT_SUPPORTED.
int32_t TXMLReader_SetFeature(TXMLReader* self, const char* uri, int32_t length, int32_t value);
int32_t TXMLReader_GetFeature(TXMLReader* self, const char* uri, int32_t length, int32_t* out_value);
int32_t TXMLReader_SetProperty(TXMLReader* self, const char* uri, int32_t length, void* value);
// The read-only texts (version, encoding) are given as the address of the reader's TString.
int32_t TXMLReader_GetProperty(TXMLReader* self, const char* uri, int32_t length, void** out_value);
int32_t TXMLReader_ParseOne(TXMLReader* self, TXMLReaderInput* input);
// Steps while they go on and the slice (milliseconds, negative: none) lasts.
int32_t TXMLReader_Parse(TXMLReader* self, TXMLReaderInput* input, int32_t slice_ms);
int32_t TXMLReader_Step(TXMLReader* self, TXMLReaderInput* input);

// One step of a reader over any tokenizer: the document's start, one token
// to the token procedure (a token to skip to the skip procedure, which
// reports it), and the document's end once the input has ended. The wait
// procedure, when there is one, holds a complete token back until what
// follows it is known.
struct TXMLReaderStep;
struct TXMLReaderStep {
    TXMLReader* fReader;
    TTokenizer* fTokenizer;
    int32_t (*fToken)(TXMLReaderStep* step, TReaderToken* token, TXMLReaderInput* input);  // an event result
    int32_t (*fSkip)(TXMLReaderStep* step);  // an event result; the step then ends the parse
    bool (*fWaits)(TXMLReaderStep* step, TXMLReaderInput* input, const TReaderToken* token, int32_t consumed);
};
int32_t TXMLReader_RunStep(TXMLReaderStep* step, TXMLReaderInput* input);
// The open-element stack the readers share: an element's name pushed at its
// start, the innermost one's name (nil when none is open), and the pop at its end.
[[nodiscard]] tova_bool TXMLReader_PushElement(TXMLReader* self, const char* name, int32_t length);
TFixedString TXMLReader_InnermostElement(TXMLReader* self);
void TXMLReader_PopElement(TXMLReader* self);
// Reports a fatal error (kind TOVA_SAXEXC_*, a rule number or a constraint name)
// to the error handler; the event result that ends the parse: TOVA_SAX_FATAL,
// or TOVA_SAX_NOMEM when the handler answered that or the report could not be made.
int32_t TXMLReader_ReportFatal(TXMLReader* self, int32_t kind, int32_t rule, const char* constraint);
// The replacement text of a reference to `code`, for token procedures that
// resolve references of their own: the reader's text handling (ignorable
// white space split off, text outside the root refused) for white space and
// outside the root element, characters for anything else. An event result
// (0 or 1 go on, 6 fatal).
int32_t TXMLReader_HandleReplacement(TXMLReader* self, const char* text, int32_t length, uint32_t code,
                                     TXMLReaderInput* input);
// Whether a code point is a character an XML document may hold.
tova_bool TXMLReader_IsXMLChar(uint32_t code);
// The namespace bindings in force, innermost scope first, the built-in ones left out.
using TXMLReaderBindingProc = tova_bool (*)(void* user, TFixedString prefix, TFixedString uri);
tova_bool TXMLReader_ForEachBinding(TXMLReader* self, TXMLReaderBindingProc proc, void* user);
