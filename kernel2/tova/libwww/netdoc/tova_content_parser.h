// Content parsers: every parser that turns a content into a document tree is
// an instance embedded in its network document and driven through a class
// record of procedures; this is what the network document and the parsers
// call on any of them. Beside them: the pane's document holder, which keeps
// the chain of network documents of one pane, and the history's small state
// objects of documents.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libinet/content/tova_content_guess.h"
#include "tova/libwww/netdoc/tova_netdoc_neighbours.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TContentParser;
struct TNetDoc;
struct TNetDocPool;
struct TBrowserPane;

// ---- Classes ---------------------------------------------------------------------------
using TContentParserInitializeProc = tova_bool (*)(TContentParser* parser, TContent* content, TNetDoc* netdoc,
                                                   TPageOutline* outline);
// Bytes consumed, negative on error.
using TContentParserWriteProc = int32_t (*)(TContentParser* parser, const char* data, int32_t length,
                                            int32_t charset, tova_bool eof);
using TContentParserProc = void (*)(TContentParser* parser);
// 0 more to do, 1 finished, 3 failed.
using TContentParserStepProc = int32_t (*)(TContentParser* parser);
// 0, TOVA_E_INVAL for a name the dictionary lacks, TOVA_E_NOMEM.
using TContentParserCreateElementProc = int32_t (*)(TContentParser* parser, const char* name, int32_t length,
                                                    int32_t flags, tova_pix* out_item);
using TContentParserDictionaryProc = const TXXMLSchemaEntry* (*)(TContentParser* parser);

// Every procedure may be nil; classes append their own fields.
struct TContentParserClass {
    int32_t fZero;
    uint32_t fLanguageFlags;     // the language entry's second word
    const char* fLanguageName;   // and its first
    int32_t fValue1;
    TContentParserInitializeProc fInitialize;
    TContentParserWriteProc fWrite;
    TContentParserProc fEnd;  // releases what the parser holds; the document stays
    TContentParserStepProc fStep;
    TContentParserProc fStop;  // stops early and completes the document built so far
    TContentParserCreateElementProc fCreateElement;
    TContentParserProc fReset;  // prepares to start again on the same content
    int32_t fValue2;
    TContentParserProc fPrepare;  // before fInitialize when the class is chosen at run time
    const TXXMLLanguage* fLanguage;
    TXXMLSchema* fRegistry;  // the browser's markup dictionaries, by name
    TContentParserDictionaryProc fDictionary;
};

void ContentParserClass_Setup(TContentParserClass* cls, int32_t value1, int32_t value2, const TXXMLLanguage* ml_entry,
                              TXXMLSchema* registry);

// ---- Instances -------------------------------------------------------------------------
// The outline's bit 0: the document's character sets are set.
inline constexpr uint32_t TOVA_OUTLINE_CHARSETS_SET = 0x1;

// The preset character sets of the guesser are its explicit ones.
struct TContentParser {
    const TContentParserClass* fClass;
    TContent* fContent;
    TNetDoc* fNetDoc;
    TPageOutline* fOutline;
    TCharSetContext fCharSetState;  // fCurrent: the parser's character set, -1 none
    TContentGuess fGuesser;
    const TXXMLSchemaEntry* fDictionary;  // nil none
    int32_t fExternalParsingContents;     // script-written texts being parsed: positions are not counted
    TContentReader fReader;
    TRefExpander* fEntities;  // the parser's character references, nil: the default ones
};

void TContentParser_End(TContentParser* parser);
void TContentParser_Reset(TContentParser* parser);
int32_t TContentParser_Step(TContentParser* parser);
void TContentParser_Stop(TContentParser* parser);
int32_t TContentParser_CreateElement(TContentParser* parser, const char* name, int32_t length, int32_t flags,
                                     tova_pix* out_item);
void TContentParser_SetInputSettings(TContentParser* parser, const TCharSetContext* settings);
void TContentParser_SetDocumentCharSets(TContentParser* parser);
int32_t TContentParser_Write(TContentParser* parser, const char* data, int32_t length, int32_t charset,
                             tova_bool eof);
// A declaration or a script asks for another character set: true when taken.
tova_bool TContentParser_ChangeCharSet(TContentParser* parser, int32_t charset);
// From the registry's dictionary of that name, or the parser's own without a
// name; nil when there is no such dictionary or entry.
const TToken* TContentParser_ElementInfo(TContentParser* parser, const char* dictionary_name, const char* name,
                                         int32_t length);
const TToken* TContentParser_AttributeInfo(TContentParser* parser, const char* dictionary_name, int32_t element,
                                           const char* name, int32_t length, void* user);
tova_bool TContentParser_IsEntity(TContentParser* parser, const char* text, int32_t length, tova_bool terminated,
                                  uint32_t* out_code, uint32_t flags);
int32_t TContentParser_ResolveEntity(TContentParser* parser, char* out, const char* text, int32_t length,
                                     tova_bool terminated, int32_t charset, uint32_t flags);
// With a nil parser the default references, made for the call.
int32_t ContentParser_ExpandReferences(TContentParser* parser, char* out, const char* text, int32_t length,
                                       int32_t source, int32_t target, uint32_t flags);

// ---- Document holder -------------------------------------------------------------------
struct TDocHolder;

// ---- History state objects -------------------------------------------------------------
struct THistoryState;
using THistoryStateEqualsProc = tova_bool (*)(const THistoryState* a, const THistoryState* b);
using THistoryStateRestoreProc = int32_t (*)(THistoryState* state, void* out);

struct THistoryStateClass {
    void* fEntries[2];
    THistoryStateEqualsProc fEquals;
    THistoryStateRestoreProc fRestore;
};

// The first fields of a relocatable block; the class's words follow.
struct THistoryState {
    const THistoryStateClass* fClass;
    int32_t fVersion;
};

void THistoryState_Init(THistoryState* state, const THistoryStateClass* cls);
int32_t THistoryState_Restore(tova_handle state, void* out);
tova_bool THistoryState_Equals(tova_handle a, tova_handle b);

}  // namespace tova2
