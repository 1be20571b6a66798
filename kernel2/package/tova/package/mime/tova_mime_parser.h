// MIME parser framework: the parser, which owns the state and builds through
// the maker; the maker, which makes nodes and stores text; the tokenizer,
// which cuts the input into lines and drives the parser's procedures. Each
// is a relocatable handle whose first word is its class record.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"

namespace tova2 {

enum : int32_t {
    TOVA_MIMEParser_STATE_UNREADY = 0,
    TOVA_MIMEParser_STATE_READY = 1,
    TOVA_MIMEParser_STATE_FINDVERSION = 2,
    TOVA_MIMEParser_STATE_FINDHEADER = 3,
    TOVA_MIMEParser_STATE_HEADER = 4,
    TOVA_MIMEParser_STATE_HEADER_SUB = 5,
    TOVA_MIMEParser_STATE_BODY = 6,
    TOVA_MIMEParser_STATE_FINISHED = 7,
    TOVA_MIMEParser_STATE_ERROR = 8,
};
enum : uint32_t {
    TOVA_MIMEParser_OPTION_DECODE = 0x100,
    TOVA_MIMEParser_OPTION_REFERENCE = 0x400,
};

using TMIMEParser = tova_handle;
using TMIMEMaker = tova_handle;
using TMIMETokenizer = tova_handle;

// The input of buffer mode; its owner writes bytes, capacity and the flag.
struct TMIMEBuffer {
    tova_vhandle fStore;
    int32_t fCapacity;
    int32_t fOffset;
    int32_t fLength;
    tova_bool fEndOfData;
};
tova_bool TMIMEBuffer_Initialize(TMIMEBuffer* self);
const char* TMIMEBuffer_Buffer(TMIMEBuffer* self, int32_t* out_length);
void TMIMEBuffer_Consume(TMIMEBuffer* self, int32_t count);
void TMIMEBuffer_Finalize(TMIMEBuffer* self);

struct TMIMEParserRecord;
struct TMIMEMakerRecord;
struct TMIMETokenizerRecord;

struct TMIMEDelimiterInfo {
    int32_t fKind;  // 1 delimiter line, 2 close-delimiter line
    TString* fBoundary;
};

using TMIMENotMIMEProc = int32_t (*)(void* user, const char* line, int32_t length);

struct TMIMEParserClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TMIMEParserRecord* self, MIMEData* tree);
    void (*fFinalize)(TMIMEParserRecord* self);
    int32_t (*fNotMIMEData)(TMIMEParserRecord* self, const char* line, int32_t length);
    int32_t (*fNotifyVersion)(TMIMEParserRecord* self, const char* value, int32_t length);
    int32_t (*fFoundHeader)(TMIMEParserRecord* self);
    int32_t (*fNewHeaderSS)(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                            int32_t value_length);
    int32_t (*fNewHeaderIS)(TMIMEParserRecord* self, int32_t registry, int32_t index, const char* value,
                            int32_t value_length);
    int32_t (*fNewHeaderII)(TMIMEParserRecord* self, int32_t registry, int32_t index, int32_t value_registry,
                            int32_t value_index);
    int32_t (*fAppendHeaderValue)(TMIMEParserRecord* self, const char* text, int32_t length);
    int32_t (*fEndCurrentHeader)(TMIMEParserRecord* self);
    int32_t (*fEndHeader)(TMIMEParserRecord* self, TString* boundary);
    int32_t (*fAppendBody)(TMIMEParserRecord* self, const char* bytes, int32_t length);
    int32_t (*fEndCurrentPart)(TMIMEParserRecord* self, TMIMEDelimiterInfo* info);
    int32_t (*fEndHeaderHook)(TMIMEParserRecord* self);
    int32_t (*fEndPartHook)(TMIMEParserRecord* self);
    int32_t (*fRun)(TMIMEParserRecord* self);
};

struct TMIMEMakerClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TMIMEMakerRecord* self, MIMEData* tree);
    void (*fFinalize)(TMIMEMakerRecord* self);
    tova_pix (*fNewChildPart)(TMIMEMakerRecord* self, tova_pix parent);
    tova_pix (*fNewHeader)(TMIMEMakerRecord* self, tova_pix part);
    tova_pix (*fNewParam)(TMIMEMakerRecord* self, tova_pix header);
    tova_pix (*fNewBody)(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t encoding);
    tova_bool (*fSetHeaderSrc)(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                               int32_t length);
    tova_bool (*fSetHeaderSrcSpecID)(TMIMEMakerRecord* self, tova_pix header, int32_t which, int32_t registry,
                                     int32_t index);
    int32_t (*fAppendHeaderValue)(TMIMEMakerRecord* self, tova_pix header, const char* text, int32_t length);
    int32_t (*fAppendContent)(TMIMEMakerRecord* self, tova_pix body, const char* bytes, int32_t length,
                              int32_t encoding);
};

struct TMIMETokenizerClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TMIMETokenizerRecord* self);
    void (*fFinalize)(TMIMETokenizerRecord* self);
    int32_t (*fRead)(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                     tova_bool end_of_data);
};

struct TMIMEParserRecord {
    const TMIMEParserClass* fClass;
    MIMEData* fTree;
    TMIMEData fData;
    TMIMEMaker fMaker;
    TMIMETokenizer fTokenizer;
    TMIMEMakerRecord* fMakerPtr;
    TMIMETokenizerRecord* fTokenizerPtr;
    tova_pix fPart;
    tova_pix fHeader;  // or, in the body state, the body
    int32_t fState;
    uint32_t fOptions;
    int32_t fReadPosition;
    uint16_t fDepth;
    int16_t fContentType;
    int16_t fEncoding;
    int16_t fCharset;
    tova_bool fSkipBody;
    int32_t fError;
    TMIMENotMIMEProc fNotMIME;
    void* fNotMIMEUser;
    TMIMEBuffer fBuffer;
    tova_bool fNeedMore;  // the tokenizer's last handler asked for more input
};

struct TMIMEMakerRecord {
    const TMIMEMakerClass* fClass;
    MIMEData* fTree;
    TMIMEParser fParser;
    TMIMEParserRecord* fParserPtr;
};

struct TMIMETokenizerRecord {
    const TMIMETokenizerClass* fClass;
    TMIMEParser fParser;
    TMIMEParserRecord* fParserPtr;
    TString fBoundary;
    // The older reader's parameter lines: a quoted value still open at the
    // end of the last line, and a parameter list that began inside a header
    // line (its first line is the header line's rest).
    tova_bool fValueContinues;
    tova_bool fParamsMidLine;
};

[[nodiscard]] TMIMEParser TMIMEParser_New(const TMIMEParserClass* cls, MIMEData* tree, uint32_t options);
void TMIMEParser_Delete(TMIMEParser self);
tova_bool TMIMEParser_SetSrc(TMIMEParser self, const char* bytes, int32_t length, tova_bool complete);
int32_t TMIMEParser_Progress(TMIMEParser self);
int32_t TMIMEParser_State(TMIMEParser self);
TMIMEData TMIMEParser_Result(TMIMEParser self);
TMIMEData TMIMEParser_TakeMIMEData(TMIMEParser self);
tova_bool TMIMEParser_IsMultipart(TMIMEParserRecord* self);

[[nodiscard]] TMIMEMaker TMIMEMaker_New(const TMIMEMakerClass* cls, MIMEData* tree);
void TMIMEMaker_Delete(TMIMEMaker self);
void TMIMEMaker_SetParser(TMIMEMaker self, TMIMEParser parser);
[[nodiscard]] TMIMETokenizer TMIMETokenizer_New(const TMIMETokenizerClass* cls);
void TMIMETokenizer_Delete(TMIMETokenizer self);
void TMIMETokenizer_SetParser(TMIMETokenizer self, TMIMEParser parser);
int32_t TMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                            tova_bool end_of_data);

int32_t TMIMEParser_NotMIMEData(TMIMEParserRecord* self, const char* line, int32_t length);
int32_t TMIMEParser_NotifyVersion(TMIMEParserRecord* self, const char* value, int32_t length);
int32_t TMIMEParser_FoundHeader(TMIMEParserRecord* self);
int32_t TMIMEParser_NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                                int32_t value_length);
int32_t TMIMEParser_NewHeaderIS(TMIMEParserRecord* self, int32_t registry, int32_t index, const char* value,
                                int32_t value_length);
int32_t TMIMEParser_NewHeaderII(TMIMEParserRecord* self, int32_t registry, int32_t index, int32_t value_registry,
                                int32_t value_index);
int32_t TMIMEParser_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t TMIMEParser_EndCurrentHeader(TMIMEParserRecord* self);
int32_t TMIMEParser_EndHeader(TMIMEParserRecord* self, TString* boundary);
int32_t TMIMEParser_AppendBody(TMIMEParserRecord* self, const char* bytes, int32_t length);
int32_t TMIMEParser_EndCurrentPart(TMIMEParserRecord* self, TMIMEDelimiterInfo* info);

tova_pix TMIMEMaker_NewChildPart(TMIMEMakerRecord* self, tova_pix parent);
tova_pix TMIMEMaker_NewHeader(TMIMEMakerRecord* self, tova_pix part);
tova_pix TMIMEMaker_NewParam(TMIMEMakerRecord* self, tova_pix header);
tova_pix TMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t encoding);
int32_t TMIMEMaker_AppendHeaderValue(TMIMEMakerRecord* self, tova_pix header, const char* text, int32_t length);
int32_t TMIMEMaker_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* bytes, int32_t length,
                                 int32_t encoding);

}  // namespace tova2
