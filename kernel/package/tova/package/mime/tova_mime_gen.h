// MIME generator: a message written back as bytes in small pieces. The
// generator owns a scriptor (the writer with the output stream) and a
// reciter (the position in the message); each run writes what fits and asks
// to be called again once the stream has been drained.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libsk/sk_hstream.h"

struct TMIMEScriptorRecord;
struct TMIMEReciterRecord;
struct TMIMEGeneratorRecord;
using TMIMEGenerator = tova_handle;
using TMIMEScriptor = tova_handle;
using TMIMEReciter = tova_handle;

// What fEndHeader takes: the boundary (passing to the scriptor) and the codecs.
struct TMIMEHeaderEndRecord {
    TString fBoundary;
    int32_t fCodec;
    int32_t fStoredCodec;
};
// The numbers start at 4, above the header kinds 1 to 3 declared further down, so a kind value
// tells header pieces and boundary lines apart even where both travel as a plain int32_t. Keep the
// two ranges apart when adding a kind.
enum : int32_t {
    TOVA_MIMEBOUNDARY_DELIMITER = 4,
    TOVA_MIMEBOUNDARY_DELIMITER_ALONE = 5,
    TOVA_MIMEBOUNDARY_CLOSE = 6,
    TOVA_MIMEBOUNDARY_CLOSE_NESTED = 7,
    TOVA_MIMEBOUNDARY_CLOSE_AFTER_BREAK = 8,
};
// Passed by pointer to the fReciteBoundary slots. fBoundary is itself a pointer to a TString
// handle, so the callee sees the handle as it stands in its owner at the time of the call, not a
// copy taken when the record was filled.
struct TMIMEBoundaryRecord {
    int32_t fKind;
    tova_bool fLeadingBreak;
    TString* fBoundary;
};
enum : int32_t {
    TOVA_MIMEHEADER_LINE = 1,
    TOVA_MIMEHEADER_PARAM = 2,
    TOVA_MIMEHEADER_BARE = 3,
};

using TMIMEQuoteParamProc = tova_bool (*)(const char* name, int32_t name_length, const char* value,
                                          int32_t value_length, int32_t charset);

// A dispatch table: the procedures get the record they work on as their first argument, and the
// strings and fQuoteParam at the end hold what can differ between dialects. Records point at their
// class through fClass, so a table must outlive the scriptors made from it.
struct TMIMEScriptorClass {
    // Byte size of the record that goes with the class. TNmlScriptorClass_With puts
    // sizeof(TMIMEScriptorRecord) here.
    int32_t fSize;
    tova_bool (*fInitialize)(TMIMEScriptorRecord* self);
    void (*fFinalize)(TMIMEScriptorRecord* self);
    int32_t (*fReciteVersion)(TMIMEScriptorRecord* self, int32_t reserved);
    // The three header slots differ in how name and value arrive. Here the name is a bare index
    // and the value a registry number plus index; fReciteHeaderIS takes the value as text with its
    // length and charset, and fReciteHeaderSS takes the name as text too.
    int32_t (*fReciteHeaderII)(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, int32_t value_registry,
                               int32_t value_index);
    int32_t (*fReciteHeaderIS)(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                               int32_t value_length, int32_t charset);
    int32_t (*fReciteHeaderSS)(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                               const char* value, int32_t value_length, int32_t charset);
    int32_t (*fEndHeader)(TMIMEScriptorRecord* self, TMIMEHeaderEndRecord* record);
    // A body can take several calls: offset says where in the body this one starts, and the callee
    // reports through out_consumed, separately from its int32_t result, how far it came.
    int32_t (*fReciteBody)(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
    int32_t (*fReciteBoundary)(TMIMEScriptorRecord* self, TMIMEBoundaryRecord* record);
    // Plain pointers that the table does not own. With "; " here, ": " in fNameSeparator and "="
    // in fValueSeparator, the pieces of a header join as in Content-Type: text/plain;
    // charset=utf-8.
    const char* fParamSeparator;
    const char* fNameSeparator;
    const char* fValueSeparator;
    TMIMEQuoteParamProc fQuoteParam;
};

// What a scriptor keeps from one call to the next. fBoundary, fCodec and fStoredCodec repeat the
// fields of TMIMEHeaderEndRecord, since that record comes with the end of the header while the
// body and the boundary lines are written by later calls.
struct TMIMEScriptorRecord {
    const TMIMEScriptorClass* fClass;
    THStream fStream;
    int32_t fCount;
    int32_t fRoom;
    TString fBoundary;
    int32_t fCodec;
    int32_t fStoredCodec;
    // The length at which encoded lines fold, held per scriptor and set through
    // TNmlScriptor_SetLineLength. TMIMENGen_InitInstance leaves it unset, and the default applies.
    int32_t fLineLength;
};

// Repeats the scriptor's recite slots with the generator record in front, and adds fRun. The
// reciter record points at the generator and the generator record at the scriptor, so a piece of
// the message can pass from reciter to generator to scriptor, and a class can step in at either
// table. A recite slot added to one of the two tables usually needs its twin in the other.
struct TMIMEGeneratorClass {
    int32_t fSize;
    tova_bool (*fInitialize)(TMIMEGeneratorRecord* self);
    void (*fFinalize)(TMIMEGeneratorRecord* self);
    int32_t (*fRun)(TMIMEGeneratorRecord* self);
    int32_t (*fReciteVersion)(TMIMEGeneratorRecord* self, int32_t reserved);
    int32_t (*fReciteHeaderII)(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, int32_t value_registry,
                               int32_t value_index);
    int32_t (*fReciteHeaderIS)(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                               int32_t value_length, int32_t charset);
    int32_t (*fReciteHeaderSS)(TMIMEGeneratorRecord* self, int32_t kind, const char* name, int32_t name_length,
                               const char* value, int32_t value_length, int32_t charset);
    int32_t (*fEndHeader)(TMIMEGeneratorRecord* self, TMIMEHeaderEndRecord* record);
    int32_t (*fReciteBody)(TMIMEGeneratorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
    int32_t (*fReciteBoundary)(TMIMEGeneratorRecord* self, TMIMEBoundaryRecord* record);
};

struct TMIMEReciterClass {
    int32_t fSize;
    tova_bool (*fInitialize)(TMIMEReciterRecord* self);
    void (*fFinalize)(TMIMEReciterRecord* self);
    int32_t (*fStep)(TMIMEReciterRecord* self);
};

// Holds scriptor and reciter twice, as a handle for the handle functions and as a pointer to the
// same object's record for direct calls. The two must change together: a replaced or deleted
// handle leaves the pointer beside it stale.
struct TMIMEGeneratorRecord {
    const TMIMEGeneratorClass* fClass;
    // Chosen by the class's fInitialize, which is how a dialect brings its own reciter and
    // scriptor: TMIMEReciter_New and TMIMEScriptor_New each need a class to start from.
    const TMIMEReciterClass* fReciterClass;
    const TMIMEScriptorClass* fScriptorClass;
    TMIMEScriptor fScriptor;
    TMIMEScriptorRecord* fScriptorRecord;
    TMIMEReciter fReciter;
    TMIMEReciterRecord* fReciterRecord;
};

enum : int32_t {
    TOVA_MIME_RECITER_MODE_ITERATE = 0,
    TOVA_MIME_RECITER_MODE_OPEN = 1,
    TOVA_MIME_RECITER_MODE_NEXT = 2,
    TOVA_MIME_RECITER_MODE_CLOSE = 3,
};

// The reading position, kept in the record and not on the stack, because a run can end in the
// middle of a part when the stream has no more room, and the next run must go on from the same
// place.
struct TMIMEReciterRecord {
    const TMIMEReciterClass* fClass;
    TMIMEGenerator fGenerator;
    TMIMEGeneratorRecord* fGeneratorRecord;
    TMIMEData fMessage;
    TMIMEIterator fIterator;
    int32_t fPhase;
    int32_t fMode;
    int32_t fState;
    int32_t fHeaderLevel;
    int32_t fDepth;
    // Moves together with fHeaderItem, as fParamIndex does with fParamItem: the number and the
    // tree item describe one position. Going back to 0 here makes the header item be taken afresh
    // from the header root.
    int32_t fIndex;
    int32_t fParamIndex;
    // An empty multipart's two lines go out in one step: set once the first is written.
    tova_bool fFirstLineWritten;
    // The tree item of parameter fParamIndex of the current header (nil: none
    // left), so that each parameter is reached from the one before it, not
    // counted from the first.
    tova_pix fParamItem;
    // The tree item of header fIndex of the current part (nil: none left),
    // taken from the header root when fIndex is 0 and stepped to the next
    // header after, for the same reason.
    tova_pix fHeaderItem;
};
inline int32_t iTMIMEReciter_Mode(const TMIMEReciterRecord* self) { return self->fMode; }

// ---- Generator ----------------------------------------------------------------------
[[nodiscard]] TMIMEGenerator TMIMEGenerator_New(const TMIMEGeneratorClass* cls);
void TMIMEGenerator_Delete(TMIMEGenerator self);
tova_bool TMIMEGenerator_SetData(TMIMEGenerator self, TMIMEData message);
tova_bool TMIMEGenerator_SetStream(TMIMEGenerator self, THStream stream);
int32_t TMIMEGenerator_Total(TMIMEGenerator self);
int32_t TMIMEGenerator_Run(TMIMEGenerator self);
int32_t TMIMEGenerator_ReciteVersion(TMIMEGeneratorRecord* self, int32_t reserved);
int32_t TMIMEGenerator_ReciteHeaderII(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index,
                                      int32_t value_registry, int32_t value_index);
int32_t TMIMEGenerator_ReciteHeaderIS(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                      int32_t value_length, int32_t charset);
int32_t TMIMEGenerator_ReciteHeaderSS(TMIMEGeneratorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                      const char* value, int32_t value_length, int32_t charset);
int32_t TMIMEGenerator_EndHeader(TMIMEGeneratorRecord* self, TMIMEHeaderEndRecord* record);
int32_t TMIMEGenerator_ReciteBody(TMIMEGeneratorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
int32_t TMIMEGenerator_ReciteBoundary(TMIMEGeneratorRecord* self, TMIMEBoundaryRecord* record);

// ---- Scriptor -----------------------------------------------------------------------
[[nodiscard]] TMIMEScriptor TMIMEScriptor_New(const TMIMEScriptorClass* cls);
void TMIMEScriptor_Delete(TMIMEScriptor self);
tova_bool TMIMEScriptor_SetStream(TMIMEScriptor self, THStream stream);
int32_t TMIMEScriptor_Total(TMIMEScriptor self);
int32_t TMIMEScriptor_Prepare(TMIMEScriptorRecord* self);
int32_t TMIMEScriptor_ReciteVersion(TMIMEScriptorRecord* self, int32_t reserved);
int32_t TMIMEScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t charset);
int32_t TMIMEScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEHeaderEndRecord* record);
int32_t TMIMEScriptor_ReciteBody(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
int32_t TMIMEScriptor_ReciteBoundary(TMIMEScriptorRecord* self, TMIMEBoundaryRecord* record);

// ---- Reciter ------------------------------------------------------------------------
[[nodiscard]] TMIMEReciter TMIMEReciter_New(const TMIMEReciterClass* cls, TMIMEGenerator generator);
void TMIMEReciter_Delete(TMIMEReciter self);
void TMIMEReciter_SetGenerator(TMIMEReciter self, TMIMEGenerator generator);
tova_bool TMIMEReciter_SetData(TMIMEReciter self, TMIMEData message);
int32_t TMIMEReciter_Iterate(TMIMEReciterRecord* self);

// ---- The standard classes ----------------------------------------------------------
extern const TMIMEScriptorClass cTova_NmlScriptorClass;
extern const TMIMEReciterClass cTova_NmlReciterClass;
extern const TMIMEGeneratorClass cTova_NmlGeneratorClass;

void TNmlScriptor_SetLineLength(TMIMEScriptor self, int32_t length);
[[nodiscard]] TMIMEGenerator TNmlGenerator_New();
// A generator's handle operations do not depend on its class.
inline constexpr auto& TNmlGenerator_Delete = TMIMEGenerator_Delete;
// These are references to functions, not wrappers: both names reach the same code at the same
// address, so a change to the TMIMEGenerator function shows under both.
inline constexpr auto& TNmlGenerator_SetData = TMIMEGenerator_SetData;
inline constexpr auto& TNmlGenerator_SetStream = TMIMEGenerator_SetStream;
inline constexpr auto& TNmlGenerator_Total = TMIMEGenerator_Total;
inline constexpr auto& TNmlGenerator_Run = TMIMEGenerator_Run;

// The standard procedures, for generator and scriptor classes built on them.
tova_bool iTNmlGenerator_Initialize(TMIMEGeneratorRecord* self);
void iTNmlGenerator_Finalize(TMIMEGeneratorRecord* self);
int32_t iTNmlGenerator_Run(TMIMEGeneratorRecord* self);
int32_t iTmlGenerator_ReciteHeaderII(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index);
int32_t iTmlGenerator_ReciteHeaderIS(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                     int32_t value_length, int32_t charset);
int32_t iTNmlGenerator_ReciteVersion(TMIMEGeneratorRecord* self, int32_t reserved);
int32_t iTNmlGenerator_ReciteHeaderSS(TMIMEGeneratorRecord* self, int32_t kind, const char* name,
                                      int32_t name_length, const char* value, int32_t value_length, int32_t charset);
int32_t iTNmlGenerator_EndHeader(TMIMEGeneratorRecord* self, TMIMEHeaderEndRecord* record);
int32_t iTNmlGenerator_ReciteBody(TMIMEGeneratorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
int32_t iTNmlGenerator_ReciteBoundary(TMIMEGeneratorRecord* self, TMIMEBoundaryRecord* record);
tova_bool iTNmlScriptor_Initialize(TMIMEScriptorRecord* self);
// The instance set-up of builds whose generator sets no line length: checks
// the record and answers 1; encoded lines then fold at the default.
tova_bool TMIMENGen_InitInstance(TMIMEScriptorRecord* self);
// Whether new scriptors set their line length (on unless a build's set-up
// turns it off).
void TNmlScriptor_SetInstanceSetsLineLength(tova_bool sets);
void iTNmlScriptor_Finalize(TMIMEScriptorRecord* self);
int32_t iTNmlScriptor_ReciteVersion(TMIMEScriptorRecord* self, int32_t reserved);
int32_t iTNmlScriptor_ReciteHeaderII(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index);
int32_t iTNmlScriptor_ReciteHeaderIS(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                     int32_t value_length, int32_t charset);
int32_t iTNmlScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t charset);
int32_t iTNmlScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEHeaderEndRecord* record);
int32_t iTNmlScriptor_Body(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed);
int32_t iTNmlScriptor_ReciteBoundary(TMIMEScriptorRecord* self, TMIMEBoundaryRecord* record);

// The standard classes with a dialect's differences: a generator class sets
// its own scriptor and reciter classes up; a scriptor class separates and
// quotes its parameters its own way.
constexpr TMIMEGeneratorClass TNmlGeneratorClass_With(tova_bool (*initialize)(TMIMEGeneratorRecord* self))
{
    // Designated initialisers must follow the order of the members, and a member left out becomes
    // null without an error. A slot added to TMIMEGeneratorClass therefore needs a line here, or a
    // call through it in a class built with this helper goes to a null pointer.
    return {
        .fSize = int32_t(sizeof(TMIMEGeneratorRecord)),
        .fInitialize = initialize,
        .fFinalize = iTNmlGenerator_Finalize,
        .fRun = iTNmlGenerator_Run,
        .fReciteVersion = iTNmlGenerator_ReciteVersion,
        .fReciteHeaderII = iTmlGenerator_ReciteHeaderII,
        .fReciteHeaderIS = iTmlGenerator_ReciteHeaderIS,
        .fReciteHeaderSS = iTNmlGenerator_ReciteHeaderSS,
        .fEndHeader = iTNmlGenerator_EndHeader,
        .fReciteBody = iTNmlGenerator_ReciteBody,
        .fReciteBoundary = iTNmlGenerator_ReciteBoundary,
    };
}
// The table keeps the two arguments as they are given. The separator is a pointer and not a copy,
// so pass a string literal or other text that lives as long as the table; a literal also lets the
// result be a compile-time constant.
constexpr TMIMEScriptorClass TNmlScriptorClass_With(const char* param_separator, TMIMEQuoteParamProc quote_param)
{
    return {
        .fSize = int32_t(sizeof(TMIMEScriptorRecord)),
        .fInitialize = iTNmlScriptor_Initialize,
        .fFinalize = iTNmlScriptor_Finalize,
        .fReciteVersion = iTNmlScriptor_ReciteVersion,
        .fReciteHeaderII = iTNmlScriptor_ReciteHeaderII,
        .fReciteHeaderIS = iTNmlScriptor_ReciteHeaderIS,
        .fReciteHeaderSS = iTNmlScriptor_ReciteHeaderSS,
        .fEndHeader = iTNmlScriptor_EndHeader,
        .fReciteBody = iTNmlScriptor_Body,
        .fReciteBoundary = iTNmlScriptor_ReciteBoundary,
        .fParamSeparator = param_separator,
        .fNameSeparator = ": ",
        .fValueSeparator = "=",
        .fQuoteParam = quote_param,
    };
}
