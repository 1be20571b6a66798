// Content parser: the common part of every parser instance, the class record
// of procedures that a parser kind fills, and the dispatch over it.
#pragma once

#include "tova/libinet/content/tova_content_reader.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

struct TContentParser;
struct TContentParserClass;

enum : uint32_t { TOVA_CONTENTPARSER_BOUND = 0x1, TOVA_CONTENTPARSER_SUSPENDED = 0x2 };

struct TContentParserClass {
    int32_t fKind;
    int32_t* fLangSetPref;
    const TMIMEInfo* fMIMEInfo;
    void* fURLModule;
    int32_t* fTimeSlicePref;
    tova_bool (*fStart)(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                        TPageOutline* outline, tova_bool restart);
    void (*fReset)(TContentParser* self);
    int32_t (*fParse)(TContentParser* self, const char* data, int32_t length, int32_t charset, tova_bool range,
                      int32_t* out_consumed);
    void (*fUnbind)(TContentParser* self);
    int32_t (*fProgress)(TContentParser* self);
    void (*fStop)(TContentParser* self);
    void (*fSuspend)(TContentParser* self);
    int32_t (*fRewind)(TContentParser* self);
    const TCDataFormatterClass* fFormatterClass;
    void (*fPreStart)(TContentParser* self);
    const TContentSnifferConfig* fSnifferConfig;
    const TxxMLSchema* fSchema;
    const TxxMLSchemaEntry* (*fMLInfo)(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry);
    int32_t (*fBeginRange)(TContentParser* self, tova_pix parent, uint32_t flags);
    void (*fEndRange)(TContentParser* self, int32_t result, tova_pix* out_last);
    int32_t (*fCreateElement)(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                              tova_pix* out_item);
    // What the network document's tree operations fall back on without a pane:
    // the parser validates and edits the tree itself. Items are of the outline.
    int32_t (*fNodesInserted)(TContentParser* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                              int32_t origin);
    int32_t (*fNodesReplaced)(TContentParser* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                              int32_t origin);
    int32_t (*fNodesRemoved)(TContentParser* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
    int32_t (*fRangeParsed)(TContentParser* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                            int32_t origin);
    int32_t (*fAdjacentInserted)(TContentParser* self, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                                 int32_t origin);
    // Asked before an item is taken out of its place; an error refuses the change.
    int32_t (*fQueryUnchain)(TContentParser* self, int32_t origin, tova_pix item);
    // Told before an item is moved or detached.
    void (*fDetach)(TContentParser* self, tova_pix item);
    // Whether the parser has still to close the item: what it parses next
    // may go inside it.
    tova_bool (*fIsItemRetained)(TContentParser* self, tova_pix item);
    int32_t (*fAttrWillChange)(TContentParser* self, tova_pix element, const TMarkupName* attribute,
                               uint32_t* out_category);
    int32_t (*fAttrChanged)(TContentParser* self, tova_pix element, const TMarkupName* attribute, const char* value,
                            int32_t length, int32_t origin);
    int32_t (*fScriptSource)(TContentParser* self, void* script, TString* out_text, void** out_thread);
};

struct TContentParser {
    const TContentParserClass* fClass;
    uint32_t fBindFlag;
    TContent* fContent;
    int32_t fContentMIMEType;
    void* fNetDoc;
    TPageOutline* fOutline;
    TCharSetState fCharSetState;
    TCDataFormatter fFormatter;
    TContentSniffer fSniffer;
    const TxxMLSchemaEntry* fDefaultMLInfo;
    int32_t fExternalParsingContents;
    const char* fInternalStart;
    TContentReader fContentReader;
};

void TContentParserClass_Init(TContentParserClass* cls, void* url_module, const TCDataFormatterClass* formatter_class,
                              const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                              int32_t* time_slice_pref);

// Binding: false leaves the instance unbound with everything it set up undone.
tova_bool TContentParser_Bind(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                              TPageOutline* outline);
// Restart of a suspended (or bound) parser; false leaves it unbound.
tova_bool TContentParser_Rebind(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                                TPageOutline* outline, tova_bool restart);
void TContentParser_Unbind(TContentParser* self);
void TContentParser_Suspend(TContentParser* self);
// Text inserted at the content reader's read position; false when memory runs out.
tova_bool TContentParser_InsertInput(TContentParser* self, const char* text, int32_t length);
int32_t TContentParser_Progress(TContentParser* self);
void TContentParser_Stop(TContentParser* self);
int32_t TContentParser_Rewind(TContentParser* self);
int32_t TContentParser_BeginRange(TContentParser* self, tova_pix parent, uint32_t flags);
void TContentParser_EndRange(TContentParser* self, int32_t result, tova_pix* out_last);
int32_t TContentParser_ScriptSource(TContentParser* self, void* script, TString* out_text, void** out_thread);
int32_t TContentParser_SourceOffset(TContentParser* self, const char* at);
// The browser of the network document the parser is bound to; nil for a parser of no document.
struct TBrowser* TContentParser_Browser(const TContentParser* self);
tova_bool TContentParser_ChangeCharSet(TContentParser* self, int32_t charset);
void TContentParser_SetCharSetState(TContentParser* self, const TCharSetState* state);
const TxxMLInfo* TContentParser_MLInfo(TContentParser* self, int32_t ml);
tova_bool TContentParser_DetectML(TContentParser* self, const char* text, int32_t length, tova_bool by_namespace,
                                  const TxxMLInfo** out_info);
int32_t TContentParser_CreateElement(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                                     tova_pix* out_item);
void TContentParser_SetOutputMode(TContentParser* self, int32_t mode, int32_t default_mode);
void TContentParser_ApplyCharSet(TContentParser* self);
// Decides the character set before the first byte is parsed, by the content
// sniffer (Shift_JIS when it finds none): false while it has to wait for more
// of the content, unless `exhausted` says no more will come.
tova_bool TContentParser_SniffCharSet(TContentParser* self, tova_bool exhausted);
// A set whose bytes are no ASCII (UTF-16 and UCS-4 in either order): its text
// is read as UTF-8, made from the bytes before any tokenizer sees them.
bool ContentParser_IsWideCharSet(int32_t charset);
// Editors save UTF-8 files with a byte-order mark; it is no character, and the
// converter to the archetype set takes it for a broken one. A text at the
// content's start in UTF-8 loses the mark (its offset moves past it).
void ContentParser_SkipByteOrderMark(int32_t charset, const char** io_text, int32_t* io_length, int32_t* io_offset);
// A text of `source`'s set made the archetype set's (the set the page's texts
// are kept in) into `stack` of TOVA_ARCHETYPE_STACK_BYTES when it fits, else
// into a block of the tank the caller frees (`out_block`); the text is left as
// it is when the sets agree. False when memory ran out. The converter measures
// first: a stateful source writes a replacement mark beside a character that
// does not fit its shift (a line break inside a two-byte run), so the target's
// longest character per source byte is no bound.
bool TContentParser_ArchetypeText(const TContentParser* self, int32_t source, const char** io_text, int32_t* io_length,
                                  char* stack, char** out_block);
int32_t TContentParser_Parse(TContentParser* self, const char* data, int32_t length, const char* internal_start,
                             int32_t charset, tova_bool range, int32_t* out_consumed);
const void* TContentParser_ElementInfo(TContentParser* self, const TxxMLInfo* owner, const char* name, int32_t length);
// The schema entry whose lookups name the elements and attributes of a
// language for this parser: the class's markup-info procedure may give a
// derived one; nil when there is none.
const TxxMLSchemaEntry* TContentParser_NamingEntry(TContentParser* self, const TxxMLInfo* owner);
const void* TContentParser_AttributeInfo(TContentParser* self, const TxxMLInfo* owner, const char* element,
                                         int32_t element_length, const char* name, int32_t length);

// Character data through the instance's formatter with the flags of one of its
// contexts (0 to 10); results as the formatter's.
int32_t TContentParser_FormatChar(TContentParser* self, char* out, uint32_t code, int32_t charset, int32_t context);
int32_t TContentParser_FormatReference(TContentParser* self, char* out, const char* name, int32_t length,
                                       tova_bool terminated, int32_t charset, int32_t context);
int32_t TContentParser_FormatText(TContentParser* self, char* out, const char* text, int32_t length,
                                  int32_t text_charset, int32_t charset, int32_t context);
// The same for callers without a parser, on a temporary formatter of the class.
int32_t TContentParser_FormatTextWith(const TCDataFormatterClass* cls, char* out, const char* text, int32_t length,
                                      int32_t text_charset, int32_t charset, int32_t context);
