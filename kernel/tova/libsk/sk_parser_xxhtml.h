// Composer parser: a markup parser class that walks HTML text and turns every
// token into a call of one of its class procedures, without building a tree.
//
// A user derives a class by calling TComposerParserClass_Initialize and then
// replacing procedure slots; an empty slot means the default behaviour noted
// at the slot. Text goes through the reader framework and the HTML-mode
// tokenizer in time slices (TComposerParser_Step answers -2 until it is done).
// Elements are found through an element resolver, a schema entry whose
// element lookup turns a tag name into the HTML tables' element record; the
// base class sets none, so a derived class supplies the resolver slot.
//
// The input text lives in a tank handle that is locked only while a step
// runs; tokens and the attributes handed to the procedures point into it and
// are valid only during the call.
#pragma once

#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_xxml.h"

struct TComposerParser;
struct TComposerParserClass;

// Text flags (fTextFlags).
enum : uint32_t {
    TOVA_COMPOSER_SKIP_SPACE_START = 0x2,    // drop leading white space after a start tag
    TOVA_COMPOSER_SKIP_SPACE_END = 0x4,      // the same after an end tag
    TOVA_COMPOSER_SKIP_NEWLINE = 0x8,        // drop one line break after a start tag
    TOVA_COMPOSER_ACCEPTED = 0x10,           // the last element was accepted
    TOVA_COMPOSER_PORTION_LINE_END = 0x10000,  // the portion fed last ends with a line break
};

// Run states (fState).
enum : int32_t {
    TOVA_COMPOSER_STATE_INPUT = 0,
    TOVA_COMPOSER_STATE_RUNNING = 1,
    TOVA_COMPOSER_STATE_ENDED = 2,
    TOVA_COMPOSER_STATE_FAILED = 3,
};

// The token-procedure answer that stops the reader with a failure.
inline constexpr int32_t TOVA_COMPOSER_E_FAILED = TOVA_HANDLER_NOMEM;
// A reference whose character takes more bytes than this is passed on as written.
inline constexpr int32_t TOVA_COMPOSER_ENTITY_BYTES = 32;
inline constexpr int32_t TOVA_COMPOSER_TIME_SLICE = 0x7FFFFFFF;

using TComposerFilterProc = const THTMLElementInfo* (*)(TComposerParser* parser, const THTMLElementInfo* element);
// `attributes` holds the start tag's attributes (empty for an end tag).
using TComposerNotifyProc = tova_bool (*)(TComposerParser* parser, const THTMLElementInfo* element,
                                          const TMarkupTag* attributes, tova_bool is_start);
using TComposerTextOutProc = tova_bool (*)(TComposerParser* parser, const TXXMLToken* token);
using TComposerTagProc = int32_t (*)(TComposerParser* parser, const TXXMLToken* token,
                                     const THTMLElementInfo* element);
using TComposerTokenProc = int32_t (*)(TComposerParser* parser, const TXXMLToken* token);
using TComposerCreateProc = TComposerParser* (*)(const TComposerParserClass* cls);
using TComposerInstanceProc = void (*)(TComposerParser* parser);
using TComposerInitProc = tova_bool (*)(TComposerParser* parser, void* user);
using TComposerRunProc = int32_t (*)(TComposerParser* parser);
using TComposerResolverProc = const TxxMLSchemaEntry* (*)(TComposerParser* parser, int32_t selector, int32_t flag);

struct TComposerParserClass {
    TXXMLTokenizerClass fTokenizerClass;
    TReaderHandlerClass fHandlerClass;
    const TxxMLSchema* fSchemaRef;
    TCDataFormatterClass fFormatterClass;
    TxxMLSchema fSchema;
    TComposerFilterProc fFilter;         // none: every element passes
    TComposerNotifyProc fNotify;         // none: accepted
    TComposerTextOutProc fTextOut;       // none: text is dropped
    TComposerTagProc fStartTag;          // none: the standard start handling
    TComposerTagProc fEndTag;            // none: the standard end handling
    TComposerTokenProc fComment;         // token kind 6; none: ignored
    TComposerTokenProc fCData;           // kind 7
    TComposerTokenProc fDoctype;         // kind 8
    TComposerTokenProc fPI;              // kind 5
    TComposerTokenProc fEntity;          // kind 4
    TComposerTokenProc fText;            // text and every other kind
    TComposerCreateProc fCreate;
    TComposerInstanceProc fDelete;
    TComposerInitProc fInitialize;
    TComposerInstanceProc fTidy;
    TComposerRunProc fRun;
    TComposerInstanceProc fBeforeInput;  // none
    TComposerInstanceProc fAtEnd;        // none
    TComposerResolverProc fResolver;     // none: no resolver, so no element is found
    int32_t fTimeSlice;                  // ms of parsing per step
};

struct TComposerReaderHandler {
    TReaderHandler fBase;
};

struct TComposerParser {
    const TComposerParserClass* fClass;
    TXXMLTokenizer fTokenizer;  // its raw-text bits (TOVA_XXML_F_RAW_MASK) select plain-text mode
    TComposerReaderHandler fHandler;
    TMarkupTag fAttributes;     // the element stack: the attributes of the tag at hand
    TCDataFormatter fDecoder;   // entities, over the class's formatter
    TReader fReader;
    TReaderInput fInput;
    void* fUser;
    tova_handle fText;  // the input, with three spare bytes after fLength
    int32_t fLength;
    int32_t fFed;       // how much of the input the reader has been given
    uint32_t fTextFlags;
    int32_t fCharSet;
    int32_t fSelector;  // -1 by default, handed to the resolver slot
    int32_t fState;
    int32_t fResult;    // the answer of a failed run
    int32_t fTimeSlice;
    const TxxMLSchemaEntry* fResolver;
    tova_bool fReading;  // a step has the input locked and the reader in it
    // Asked for by a procedure while a step read: done once that step is over.
    tova_bool fTidyAfterStep;
    tova_bool fDeleteAfterStep;
};

void TComposerParserClass_Initialize(TComposerParserClass* cls);
void TComposerParserClass_Finalize(TComposerParserClass* cls);

// Through the class's slots: nil, false or -1 when the slot is empty.
[[nodiscard]] TComposerParser* TComposerParser_New(const TComposerParserClass* cls);
void TComposerParser_Delete(TComposerParser* parser);
tova_bool TComposerParser_Init(TComposerParser* parser, void* user);
void TComposerParser_Finish(TComposerParser* parser);
// 0 when done, -2 to be called again, another negative code on failure; -1
// for a step that a procedure of the class asks for inside a step (an
// initialisation asked for then is refused too). A finish or delete asked
// for inside a step is done when that step returns.
int32_t TComposerParser_Step(TComposerParser* parser);

// A copy of the text (nil: none) becomes the input; false when memory is out,
// and while a step reads the input (a procedure of the class called from it).
tova_bool TComposerParser_SetText(TComposerParser* parser, const char* text, int32_t length, int32_t charset);
// The handle becomes the input and the parser's to free; false for a nil
// handle or one too small for `length`, and while a step reads the input.
tova_bool TComposerParser_SetTextHandle(TComposerParser* parser, tova_handle text, int32_t length, int32_t charset);
void TComposerParser_SetSelector(TComposerParser* parser, int32_t selector);

// The class defaults, for derived classes that call them from their own.
TComposerParser* TComposerParser_Create(const TComposerParserClass* cls);
void TComposerParser_Destroy(TComposerParser* parser);
tova_bool TComposerParser_Initialize(TComposerParser* parser, void* user);
void TComposerParser_Tidy(TComposerParser* parser);
int32_t TComposerParser_Run(TComposerParser* parser);
int32_t TComposerParser_Dispatch(TReaderHandler* handler, TReaderToken* token, void* user);
int32_t TComposerParser_Text(TComposerParser* parser, const TXXMLToken* token);
// For a procedure of the class while a step reads: the token after the one
// being handled, which the step still delivers next; false when the input
// given so far holds no complete token after it.
tova_bool TComposerParser_PeekToken(TComposerParser* parser, TXXMLToken* token);
int32_t TComposerParser_Entity(TComposerParser* parser, const TXXMLToken* token);
