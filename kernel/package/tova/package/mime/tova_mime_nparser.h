// MIME stream parser: bytes that arrive piece by piece become a message, one
// bounded step at a time. Its tokenizer reads lines, headers, parameters,
// boundary lines and bodies; its maker stores the texts, decoding encoded
// words and transfer encodings while it copies.
#pragma once

#include "package/tova/package/mime/tova_mime_parser.h"

// Step results of the reading steps.
enum : int32_t {
    TOVA_MIMETOKEN_CONSUMED = 65536,
    TOVA_MIMETOKEN_HEADER_END = 65537,
    TOVA_MIMETOKEN_SUBHEADER = 65538,
};

struct TMIMEBuffer {
    tova_vhandle fHandle;
    int32_t fCapacity;
    int32_t fHead;
    int32_t fLength;
    tova_bool fEndOfData;
};
inline int32_t TMIMEBuffer_Length(const TMIMEBuffer* self) { return self->fLength; }
tova_bool TMIMEBuffer_Initialize(TMIMEBuffer* self);
tova_bool TMIMEBuffer_PushData(TMIMEBuffer* self, const void* data, int32_t length, tova_bool end_of_data);
const char* TMIMEBuffer_Lock(TMIMEBuffer* self, int32_t* out_length);
void TMIMEBuffer_Consume(TMIMEBuffer* self, int32_t count);
void TMIMEBuffer_Finalize(TMIMEBuffer* self);

using TNmlMIMENotifyProc = int32_t (*)(void* user, const char* text, int32_t length);

struct TNmlMIMEParserRecord {
    TMIMEParserRecord fBase;
    TNmlMIMENotifyProc fNotify;
    void* fNotifyUser;
    TMIMEBuffer fBuffer;
};

struct TNmlMIMETokenizerRecord {
    TMIMETokenizerRecord fBase;
    TString fBoundary;
    // Set by a delimiter line until the next line is read: an empty line
    // right after a delimiter begins a part that has no headers.
    tova_bool fAfterDelimiter;
    // The line a read left undecided, as offsets into the next read's bytes:
    // where it begins and how far it holds no line end. Bytes a read leaves
    // unconsumed come again at the head of the next one, so the scan goes on
    // from there instead of from the line's start, which made a long line
    // arriving in pieces cost the square of its length.
    int32_t fLineStart;
    int32_t fLineScanned;
};

extern const TMIMEMakerClass cTova_NmlMIMEMakerClass;
extern const TMIMETokenizerClass cTova_NmlMIMETokenizerClass;
extern const TMIMEParserClass cTova_NmlMIMEParserClass;

[[nodiscard]] TMIMEParser TNmlMIMEParser_New(MIMEData* tree, uint32_t flags);
void TNmlMIMEParser_SetNotify(TMIMEParser self, TNmlMIMENotifyProc proc, void* user);
tova_bool TNmlMIMEParser_PushData(TMIMEParser self, const void* data, int32_t length, tova_bool end_of_data);
tova_bool TNmlMIMEParser_SetSource(TMIMEParser self, const void* bytes, int32_t length, tova_bool end_of_data);
int32_t TNmlMIMEParser_Step(TMIMEParser self, int32_t* out_room);
int32_t TNmlMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                    int32_t* out_consumed);

int32_t MIME_BoundaryLineKind(const char* line, int32_t length, const char* boundary, int32_t boundary_length);
// Splits at the first separator outside double quotes (a backslash inside
// quotes protects the next byte); the rest starts after the separator.
// True when a separator was found.
tova_bool MIME_SplitOutsideQuotes(const char* text, int32_t length, char separator, int32_t* out_before,
                                  const char** out_rest, int32_t* out_rest_length);

int32_t MIME_DecodeEncodedWord(const char* text, int32_t length, char* buffer, int32_t size, int32_t* out_charset);
int32_t MIME_EncodeEncodedWord(char* buffer, int32_t line_length, const char* text, int32_t text_length,
                               int32_t encoding, int32_t charset, const char* line_end, int32_t* out_consumed);

// ---- Shared by the operator parser --------------------------------------------------
// The parts of the stream parser a second parser of the same grammar reuses:
// its maker procedures, parser procedures and tokenizer steps with their
// debug names, so that each class differs only where its grammar does.
struct TMIMEGrammar {
    const char* fParserName;     // "iTNmlMIMEParser"
    const char* fTokenizerName;  // "iTNmlMIMETokenizer"
    const char* fMakerName;      // "iTNmlMIMEMaker"
    // The operator grammar: raw "X-" values and continuations, no carried
    // header across blocks, and 8bit for a part without a known encoding.
    tova_bool fOperator;
};
extern const TMIMEGrammar kTova_NmlMIMEGrammar;

int32_t iTMIMEGrammar_Read(TMIMETokenizerRecord* self, const TMIMEGrammar* grammar, int32_t state, const char* data,
                           int32_t length, tova_bool end_of_data);
int32_t iTMIMEGrammar_ProgressData(TMIMEParser self, const TMIMEGrammar* grammar, const char* data, int32_t length,
                                   tova_bool end_of_data, int32_t* out_consumed);
int32_t iTMIMEGrammar_Progress(TMIMEParserRecord* self, const TMIMEGrammar* grammar);
int32_t iTMIMEGrammar_ProgressBytes(TMIMEParserRecord* self, const TMIMEGrammar* grammar, const char* data,
                                    int32_t length, tova_bool end_of_data, int32_t* out_consumed);
tova_bool iTMIMEGrammar_InitializeParser(TMIMEParserRecord* self, MIMEData* tree, const TMIMEMakerClass* maker,
                                         const TMIMETokenizerClass* tokenizer);
void iTMIMEGrammar_FinalizeParser(TMIMEParserRecord* self);
tova_bool iTMIMEGrammar_InitializeTokenizer(TMIMETokenizerRecord* self);
void iTMIMEGrammar_FinalizeTokenizer(TMIMETokenizerRecord* self);
int32_t iTMIMEGrammar_NewHeader(TMIMEParserRecord* self, const TMIMEGrammar* grammar, const char* name,
                                int32_t name_length, int16_t registry, int16_t index, const char* value,
                                int32_t value_length, int16_t value_registry, int16_t value_index);
int32_t iTMIMEGrammar_EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info, const TMIMEGrammar* grammar);
int32_t iTMIMEGrammar_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t iTMIMEGrammar_FoundHeader(TMIMEParserRecord* self);
int32_t iTMIMEGrammar_NotMIMEData(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t iTMIMEGrammar_NotifyVersion(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t iTMIMEGrammar_EndCurrentHeader(TMIMEParserRecord* self);
int32_t iTMIMEGrammar_AppendBody(TMIMEParserRecord* self, const char* data, int32_t length);
int32_t iTMIMEGrammar_EndCurrentPart(TMIMEParserRecord* self, TMIMEBoundaryInfo* info);
int32_t iTMIMEGrammar_Hook(TMIMEParserRecord* self);

tova_pix iTMIMEGrammar_NewChildPart(TMIMEMakerRecord* self, tova_pix parent);
tova_pix iTMIMEGrammar_NewHeaderItem(TMIMEMakerRecord* self, tova_pix part);
tova_pix iTMIMEGrammar_NewSubHeader(TMIMEMakerRecord* self, tova_pix header);
tova_pix iTMIMEGrammar_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec,
                               const TMIMEGrammar* grammar);
tova_bool iTMIMEGrammar_SetHeaderSrcSS(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                       int32_t length);
tova_bool iTMIMEGrammar_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which,
                                           int16_t registry, int16_t index, const TMIMEGrammar* grammar);
int32_t iTMIMEGrammar_MakerAppendHeaderValue(TMIMEMakerRecord* self, tova_pix target, const char* text,
                                             int32_t length);
int32_t iTMIMEGrammar_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* data, int32_t length,
                                    int32_t codec);

// The class tables of a grammar. The class procedures take no grammar, so
// each procedure here binds the one it is built for; the parser class names
// the grammar's maker and tokenizer classes, which its records are made of.
template <const TMIMEGrammar& G>
struct TMIMEGrammarProcs {
    static tova_pix NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec)
    {
        return iTMIMEGrammar_NewBody(self, part, charset, codec, &G);
    }
    static tova_bool SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which, int16_t registry,
                                        int16_t index)
    {
        return iTMIMEGrammar_SetHeaderSrcSpecID(self, header, which, registry, index, &G);
    }
    static int32_t Read(TMIMETokenizerRecord* self, int32_t state, const char* data, int32_t length,
                        tova_bool end_of_data)
    {
        return iTMIMEGrammar_Read(self, &G, state, data, length, end_of_data);
    }
    static int32_t NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                               int32_t value_length)
    {
        return iTMIMEGrammar_NewHeader(self, &G, name, name_length, 0, 0, value, value_length, 0, 0);
    }
    static int32_t NewHeaderIS(TMIMEParserRecord* self, int16_t registry, int16_t index, const char* value,
                               int32_t value_length)
    {
        return iTMIMEGrammar_NewHeader(self, &G, nullptr, 0, registry, index, value, value_length, 0, 0);
    }
    static int32_t NewHeaderII(TMIMEParserRecord* self, int16_t registry, int16_t index, int16_t value_registry,
                               int16_t value_index)
    {
        return iTMIMEGrammar_NewHeader(self, &G, nullptr, 0, registry, index, nullptr, 0, value_registry,
                                       value_index);
    }
    static int32_t EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info)
    {
        return iTMIMEGrammar_EndHeader(self, info, &G);
    }
    static int32_t Progress(TMIMEParserRecord* self) { return iTMIMEGrammar_Progress(self, &G); }
};

template <const TMIMEGrammar& G>
constexpr TMIMEMakerClass TMIMEGrammar_MakerClass()
{
    return {
        .fSize = int32_t(sizeof(TMIMEMakerRecord)),
        .fInitialize = nullptr,
        .fFinalize = nullptr,
        .fNewChildPart = iTMIMEGrammar_NewChildPart,
        .fNewHeader = iTMIMEGrammar_NewHeaderItem,
        .fNewSubHeader = iTMIMEGrammar_NewSubHeader,
        .fNewBody = TMIMEGrammarProcs<G>::NewBody,
        .fSetHeaderSrcSS = iTMIMEGrammar_SetHeaderSrcSS,
        .fSetHeaderSrcSpecID = TMIMEGrammarProcs<G>::SetHeaderSrcSpecID,
        .fAppendHeaderValue = iTMIMEGrammar_MakerAppendHeaderValue,
        .fAppendContent = iTMIMEGrammar_AppendContent,
    };
}

template <const TMIMEGrammar& G>
constexpr TMIMETokenizerClass TMIMEGrammar_TokenizerClass()
{
    return {
        .fSize = int32_t(sizeof(TNmlMIMETokenizerRecord)),
        .fInitialize = iTMIMEGrammar_InitializeTokenizer,
        .fFinalize = iTMIMEGrammar_FinalizeTokenizer,
        .fRead = TMIMEGrammarProcs<G>::Read,
    };
}

template <const TMIMEGrammar& G, const TMIMEMakerClass& Maker, const TMIMETokenizerClass& Tokenizer>
constexpr TMIMEParserClass TMIMEGrammar_ParserClass()
{
    return {
        .fSize = int32_t(sizeof(TNmlMIMEParserRecord)),
        .fInitialize = [](TMIMEParserRecord* self, MIMEData* tree) -> tova_bool {
            return iTMIMEGrammar_InitializeParser(self, tree, &Maker, &Tokenizer);
        },
        .fFinalize = iTMIMEGrammar_FinalizeParser,
        .fNotMIMEData = iTMIMEGrammar_NotMIMEData,
        .fNotifyVersion = iTMIMEGrammar_NotifyVersion,
        .fFoundHeader = iTMIMEGrammar_FoundHeader,
        .fNewHeaderSS = TMIMEGrammarProcs<G>::NewHeaderSS,
        .fNewHeaderIS = TMIMEGrammarProcs<G>::NewHeaderIS,
        .fNewHeaderII = TMIMEGrammarProcs<G>::NewHeaderII,
        .fAppendHeaderValue = iTMIMEGrammar_AppendHeaderValue,
        .fEndCurrentHeader = iTMIMEGrammar_EndCurrentHeader,
        .fEndHeader = TMIMEGrammarProcs<G>::EndHeader,
        .fAppendBody = iTMIMEGrammar_AppendBody,
        .fEndCurrentPart = iTMIMEGrammar_EndCurrentPart,
        .fHookEndHeader = iTMIMEGrammar_Hook,
        .fHookEndPart = iTMIMEGrammar_Hook,
        .fProgress = TMIMEGrammarProcs<G>::Progress,
    };
}
