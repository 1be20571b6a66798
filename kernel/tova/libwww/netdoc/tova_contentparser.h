// Content parser: the common part of every parser instance, the class record
// of procedures that a parser kind fills, and the dispatch over it.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/netdoc/tova_outline.h"

struct TContentParser;
struct TContentParserClass;

enum : uint32_t { TOVA_CONTENTPARSER_BOUND = 0x1, TOVA_CONTENTPARSER_SUSPENDED = 0x2 };

struct TContentParserClass {
    int32_t fKind;
    int32_t* fLangSetPref;
    void* fMIMEInfo;
    void* fURLModule;
    int32_t* fTimeSlicePref;
    tova_bool (*fStart)(TContentParser* self, const TContentParserClass* cls, void* content, void* netdoc,
                        TPageOutline* outline, tova_bool restart);
    void (*fReset)(TContentParser* self);
    int32_t (*fParse)(TContentParser* self, const char* data, int32_t length, int32_t charset, tova_bool range,
                      int32_t* out_consumed);
    void (*fUnbind)(TContentParser* self);
    int32_t (*fProgress)(TContentParser* self);
    void (*fStop)(TContentParser* self);
    void (*fSuspend)(TContentParser* self);
    int32_t (*fRewind)(TContentParser* self);
    const void* fFormatterClass;
    void (*fPreStart)(TContentParser* self);
    const void* fSnifferConfig;
    const TxxMLSchema* fSchema;
    const TxxMLSchemaEntry* (*fMLInfo)(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry);
    int32_t (*fBeginRange)(TContentParser* self, tova_pix parent, uint32_t flags);
    void (*fEndRange)(TContentParser* self, int32_t result, tova_pix* out_last);
    int32_t (*fCreateElement)(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                              tova_pix* out_item);
    int32_t (*fScriptSource)(TContentParser* self, void* script, TString* out_text, void** out_thread);
};

struct TContentParser {
    const TContentParserClass* fClass;
    uint32_t fBindFlag;
    void* fContent;
    int32_t fContentMIMEType;
    void* fNetDoc;
    TPageOutline* fOutline;
    TCharSetState fCharSetState;
    void* fFormatter;
    void* fSniffer;
    const TxxMLSchemaEntry* fDefaultMLInfo;
    int32_t fExternalParsingContents;
    const char* fInternalStart;
    void* fContentReader;
};

void TContentParserClass_Init(TContentParserClass* cls, void* url_module, const void* formatter_class,
                              const void* sniffer_config, const TxxMLSchema* schema, int32_t* time_slice_pref);
int32_t TContentParser_Progress(TContentParser* self);
void TContentParser_Stop(TContentParser* self);
int32_t TContentParser_Rewind(TContentParser* self);
int32_t TContentParser_BeginRange(TContentParser* self, tova_pix parent, uint32_t flags);
void TContentParser_EndRange(TContentParser* self, int32_t result, tova_pix* out_last);
int32_t TContentParser_ScriptSource(TContentParser* self, void* script, TString* out_text, void** out_thread);
int32_t TContentParser_SourceOffset(TContentParser* self, const char* at);
tova_bool TContentParser_ChangeCharSet(TContentParser* self, int32_t charset);
void TContentParser_SetCharSetState(TContentParser* self, const TCharSetState* state);
const TxxMLInfo* TContentParser_MLInfo(TContentParser* self, int32_t ml);
tova_bool TContentParser_DetectML(TContentParser* self, const char* text, int32_t length, tova_bool by_namespace,
                                  const TxxMLInfo** out_info);
int32_t TContentParser_CreateElement(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                                     tova_pix* out_item);
void TContentParser_SetOutputMode(TContentParser* self, int32_t mode, int32_t default_mode);
void TContentParser_ApplyCharSet(TContentParser* self);
int32_t TContentParser_Parse(TContentParser* self, const char* data, int32_t length, const char* internal_start,
                             int32_t charset, tova_bool range, int32_t* out_consumed);
const void* TContentParser_ElementInfo(TContentParser* self, const TxxMLInfo* owner, const char* name, int32_t length);
const void* TContentParser_AttributeInfo(TContentParser* self, const TxxMLInfo* owner, const char* element,
                                         int32_t element_length, const char* name, int32_t length);
