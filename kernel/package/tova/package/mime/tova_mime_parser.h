// MIME parser classes: a parser is a tokenizer, a parser and a maker, each an
// instance of a class record; dispatch goes through the records, and one
// step locks all three for its duration. Also the quoted-printable codec.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"

// Splits MIME parsing among three objects that hold pointers to one another. Source bytes enter
// the tokenizer's fRead, the parser takes events such as a new header or the end of a part, and
// the maker adds parts, headers and bodies to the MIMEData tree. Each object is a handle to a
// record whose fClass table supplies its behaviour. Functions that take a handle are for use from
// outside a step, while those that take a record pointer work on records already locked. The
// parser's record carries the state, the position in the tree and the error from one step to the
// next.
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
    // Flags are separate bits and can be combined: with fFlags 0x500 both are set, and
    // iTMIMEParser_RefSrc finds 0x400 and answers true; with 0x100 alone it answers false.
    TOVA_MIMEParser_FLAG_COPY = 0x100,
    TOVA_MIMEParser_FLAG_REFSRC = 0x400,
};

// Declared ahead because the records refer to each other: the maker's and tokenizer's records
// point to the parser's, which is defined last and points back to both.
struct TMIMEParserRecord;
struct TMIMEMakerRecord;
struct TMIMETokenizerRecord;

using TMIMEParser = tova_handle;
using TMIMEMaker = tova_handle;
using TMIMETokenizer = tova_handle;

struct TMIMEMakerClass {
    int32_t fSize;
    tova_bool (*fInitialize)(TMIMEMakerRecord* self, MIMEData* tree);
    void (*fFinalize)(TMIMEMakerRecord* self);
    // This entry and the next two have the same function type, so a class table filled by position
    // with two of them swapped still compiles and builds the wrong kind of node. Keep the order
    // here and in such tables in step.
    tova_pix (*fNewChildPart)(TMIMEMakerRecord* self, tova_pix parent);
    tova_pix (*fNewHeader)(TMIMEMakerRecord* self, tova_pix part);
    tova_pix (*fNewSubHeader)(TMIMEMakerRecord* self, tova_pix header);
    tova_pix (*fNewBody)(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec);
    tova_bool (*fSetHeaderSrcSS)(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                 int32_t length);
    tova_bool (*fSetHeaderSrcSpecID)(TMIMEMakerRecord* self, tova_pix header, int32_t which, int16_t registry,
                                     int16_t index);
    int32_t (*fAppendHeaderValue)(TMIMEMakerRecord* self, tova_pix target, const char* text, int32_t length);
    // The codec comes with each piece of content as well as with fNewBody, so an implementation
    // has it at hand without looking it up in the body.
    int32_t (*fAppendContent)(TMIMEMakerRecord* self, tova_pix body, const char* data, int32_t length, int32_t codec);
};

struct TMIMEMakerRecord {
    const TMIMEMakerClass* fClass;
    MIMEData* fTree;
    TMIMEParser fParser;
    // Direct pointer to the parser's record beside the handle in fParser. It is tied to the lock
    // on that record, so code that runs outside a step should start from the handle.
    TMIMEParserRecord* fDirector;
};

struct TMIMETokenizerClass {
    int32_t fSize;
    // Takes no tree, unlike the maker's and the parser's: a tokenizer's record holds none, and it
    // reaches the document through its parser.
    tova_bool (*fInitialize)(TMIMETokenizerRecord* self);
    void (*fFinalize)(TMIMETokenizerRecord* self);
    // Input can arrive in pieces that stop in the middle of a line or token; end_of_data tells the
    // tokenizer that nothing follows, so that an unfinished token need not wait for more.
    int32_t (*fRead)(TMIMETokenizerRecord* self, int32_t state, const char* data, int32_t length,
                     tova_bool end_of_data);
};

struct TMIMETokenizerRecord {
    const TMIMETokenizerClass* fClass;
    TMIMEParser fParser;
    TMIMEParserRecord* fDirector;
};

// What fEndHeader and fEndCurrentPart receive.
struct TMIMEBoundaryInfo {
    // For the boundary abc, the line --abc is kind 1 and another part follows; --abc-- is kind 2
    // and ends the multipart.
    int32_t fKind;  // 1 delimiter line, 2 closing delimiter line
    int32_t fReserved;
    TString* fBoundary;
};
struct TMIMEHeaderEndInfo {
    TString* fBoundary;
};

struct TMIMEParserClass {
    int32_t fSize;
    tova_bool (*fInitialize)(TMIMEParserRecord* self, MIMEData* tree);
    void (*fFinalize)(TMIMEParserRecord* self);
    // Several events share this type (fNotifyVersion, fAppendHeaderValue and fAppendBody too), so
    // the compiler does not notice when two of them trade places in a table.
    int32_t (*fNotMIMEData)(TMIMEParserRecord* self, const char* text, int32_t length);
    int32_t (*fNotifyVersion)(TMIMEParserRecord* self, const char* text, int32_t length);
    int32_t (*fFoundHeader)(TMIMEParserRecord* self);
    // The suffix tells how name and value are given: SS has both as text, IS has the name as a
    // registry and index pair and the value as text, II has both as such pairs.
    int32_t (*fNewHeaderSS)(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                            int32_t value_length);
    int32_t (*fNewHeaderIS)(TMIMEParserRecord* self, int16_t registry, int16_t index, const char* value,
                            int32_t value_length);
    int32_t (*fNewHeaderII)(TMIMEParserRecord* self, int16_t registry, int16_t index, int16_t value_registry,
                            int16_t value_index);
    int32_t (*fAppendHeaderValue)(TMIMEParserRecord* self, const char* text, int32_t length);
    int32_t (*fEndCurrentHeader)(TMIMEParserRecord* self);
    int32_t (*fEndHeader)(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info);
    int32_t (*fAppendBody)(TMIMEParserRecord* self, const char* data, int32_t length);
    int32_t (*fEndCurrentPart)(TMIMEParserRecord* self, TMIMEBoundaryInfo* info);
    // Neither hook gets the boundary info that fEndHeader and fEndCurrentPart receive; an
    // implementation has just the parser's record to go by.
    int32_t (*fHookEndHeader)(TMIMEParserRecord* self);
    int32_t (*fHookEndPart)(TMIMEParserRecord* self);
    int32_t (*fProgress)(TMIMEParserRecord* self);
};

struct TMIMEParserRecord {
    const TMIMEParserClass* fClass;
    MIMEData* fTree;
    TMIMEData fMessage;
    TMIMEMaker fMaker;
    TMIMETokenizer fTokenizer;
    // Record pointers for the handles in fMaker and fTokenizer, for use while a step keeps both
    // locked. Don't keep a copy past the step.
    TMIMEMakerRecord* fMakerRecord;
    TMIMETokenizerRecord* fTokenizerRecord;
    // The parser's events name no part or header, whereas the maker's functions need a tova_pix;
    // this field and fCurrent carry that position between events.
    tova_pix fCurrentPart;
    tova_pix fCurrent;  // header or body
    int32_t fState;
    uint32_t fFlags;
    int32_t fSourcePosition;
    // Being 16 bits wide, it can count no more than 32767 nested levels.
    int16_t fCounter;  // the stream parser's multipart depth
    int16_t fMediaType;
    int16_t fCodec;
    int16_t fCharset;
    tova_bool fSkipBody;
    // Holds the first failure: iTMIMEParser_Fail does nothing once the state is ERROR, so a later
    // error that follows from the first does not hide it.
    int32_t fError;
};

// Reads the record directly, without a null check, so self must point to a locked record;
// TMIMEParser_State is the counterpart for a handle.
inline int32_t iTMIMEParser_State(const TMIMEParserRecord* self) { return self->fState; }
inline tova_bool iTMIMEParser_RefSrc(const TMIMEParserRecord* self)
{
    return (self->fFlags & TOVA_MIMEParser_FLAG_REFSRC) != 0;
}
// Enters the error state with the code unless already in it.
void iTMIMEParser_Fail(TMIMEParserRecord* self, int32_t code);

// Dropping the returned handle would leave nothing to pass to TMIMEMaker_Delete, hence nodiscard
// here and on the other two New functions.
[[nodiscard]] TMIMEMaker TMIMEMaker_New(const TMIMEMakerClass* cls, MIMEData* tree);
void TMIMEMaker_Delete(TMIMEMaker self);
// The maker is created without a parser, so this link has to be made before any maker code relies
// on fParser or fDirector; the same goes for the tokenizer.
void TMIMEMaker_SetParser(TMIMEMaker self, TMIMEParser parser);
[[nodiscard]] TMIMETokenizer TMIMETokenizer_New(const TMIMETokenizerClass* cls);
void TMIMETokenizer_Delete(TMIMETokenizer self);
void TMIMETokenizer_SetParser(TMIMETokenizer self, TMIMEParser parser);
[[nodiscard]] TMIMEParser TMIMEParser_New(const TMIMEParserClass* cls, MIMEData* tree, uint32_t flags);
void TMIMEParser_Delete(TMIMEParser self);

// Nodes are made from the top down, since each call needs the position of an existing one: a part
// before its headers and body, a header before its subheaders.
tova_pix TMIMEMaker_NewChildPart(TMIMEMakerRecord* self, tova_pix parent);
tova_pix TMIMEMaker_NewHeader(TMIMEMakerRecord* self, tova_pix part);
tova_pix TMIMEMaker_NewSubHeader(TMIMEMakerRecord* self, tova_pix header);
tova_pix TMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec);
tova_bool TMIMEMaker_SetHeaderSrcSS(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                    int32_t length);
tova_bool TMIMEMaker_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which, int16_t registry,
                                        int16_t index);
int32_t TMIMEMaker_AppendHeaderValue(TMIMEMakerRecord* self, tova_pix target, const char* text, int32_t length);
int32_t TMIMEMaker_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* data, int32_t length,
                                 int32_t codec);

int32_t TMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* data, int32_t length,
                            tova_bool end_of_data);

int32_t TMIMEParser_NotMIMEData(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t TMIMEParser_NotifyVersion(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t TMIMEParser_FoundHeader(TMIMEParserRecord* self);
int32_t TMIMEParser_NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                                int32_t value_length);
int32_t TMIMEParser_NewHeaderIS(TMIMEParserRecord* self, int16_t registry, int16_t index, const char* value,
                                int32_t value_length);
int32_t TMIMEParser_NewHeaderII(TMIMEParserRecord* self, int16_t registry, int16_t index, int16_t value_registry,
                                int16_t value_index);
int32_t TMIMEParser_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length);
int32_t TMIMEParser_EndCurrentHeader(TMIMEParserRecord* self);
int32_t TMIMEParser_EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info);
int32_t TMIMEParser_AppendBody(TMIMEParserRecord* self, const char* data, int32_t length);
int32_t TMIMEParser_EndCurrentPart(TMIMEParserRecord* self, TMIMEBoundaryInfo* info);

// Takes the handle, unlike the events above, because the step itself does the locking; the
// fProgress it runs then gets the record.
int32_t TMIMEParser_Progress(TMIMEParser self);
int32_t TMIMEParser_State(TMIMEParser self);
TMIMEData TMIMEParser_MIMEData(TMIMEParser self);
TMIMEData TMIMEParser_DetachMIMEData(TMIMEParser self);
tova_bool TMIMEParser_IsMultipart(TMIMEParserRecord* self);

// Runs one step with maker and tokenizer locked, as TMIMEParser_Progress does,
// calling `step` in place of the class's fProgress.
int32_t TMIMEParser_RunLocked(TMIMEParser self, int32_t (*step)(TMIMEParserRecord* self, void* user), void* user);

// ---- Quoted-printable --------------------------------------------------------------
int32_t MIME_DecodeQuotedPrintable(const char* src, int32_t src_length, char* dst, int32_t dst_capacity);
// Makes one line per call; the caller moves src on by out_consumed and calls again for the rest.
// An escaped byte takes three characters, so 10 bytes with 2 escaped fill 8 + 6 = 14. There is no
// capacity argument as in the decoder: the caller sizes dst from line_length and eol.
int32_t MIME_EncodeQuotedPrintableLine(const char* src, int32_t src_length, char* dst, int32_t line_length,
                                       const char* eol, int32_t* out_consumed);
// The same; a line for an encoded word (`word` set) also escapes the space,
// the tab, the question mark and the underscore, which such a word may not
// hold as they are, and the double quote and the backslash, which would end
// or escape within the quoted parameter value that holds the word.
int32_t iMIME_EncodeQuotedPrintableLine(const char* src, int32_t src_length, char* dst, int32_t line_length,
                                        const char* eol, int32_t* out_consumed, tova_bool word);
