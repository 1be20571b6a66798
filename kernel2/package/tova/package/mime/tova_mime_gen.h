// MIME generator: writes a MIME tree as text into an output handle stream,
// one piece per step, so that the caller can drain the stream between steps.
// The generator owns the scriptor, which writes pieces within the room left
// in the stream, and the reciter, which walks the tree and tells the
// scriptor what to write. Each is a relocatable handle whose first word is
// its class record.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libsk/sk_hstream.h"

namespace tova2 {

using TMIMEGenerator = tova_handle;

enum : int32_t {
    TOVA_MIME_RECITER_MODE_ITERATE = 0,
    TOVA_MIME_RECITER_MODE_ENTER = 1,
    TOVA_MIME_RECITER_MODE_NEXT = 2,
    TOVA_MIME_RECITER_MODE_LEAVE = 3,
};
enum : int32_t {
    TOVA_MIME_HEADER_KIND_HEADER = 1,
    TOVA_MIME_HEADER_KIND_PARAM = 2,
    TOVA_MIME_HEADER_KIND_BARE = 3,
};
inline constexpr int32_t TOVA_MIME_LINE_LENGTH = 76;

struct TMIMEGeneratorRecord;
struct TMIMEScriptorRecord;
struct TMIMEReciterRecord;

// Ownership of the boundary string passes to the scriptor on success.
struct TMIMEEndHeaderInfo {
    TString fBoundary;
    int32_t fTargetEncoding;
    int32_t fStoredEncoding;
    int32_t fCharset;      // of the "charset" parameter, -1 without one
    int32_t fBodyCharset;  // recorded in the body
};

struct TMIMEBoundaryInfo {
    int32_t fKind;  // 4-8
    tova_bool fAfterBody;
    TString* fBoundary;
};

struct TMIMEScriptorClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TMIMEScriptorRecord* self);
    void (*fFinalize)(TMIMEScriptorRecord* self);
    int32_t (*fVersion)(TMIMEScriptorRecord* self);
    int32_t (*fHeaderII)(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, int32_t value_registry,
                         int32_t value_index, int32_t tag);
    int32_t (*fHeaderIS)(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                         int32_t value_length, int32_t tag);
    int32_t (*fHeaderSS)(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                         const char* value, int32_t value_length, int32_t tag);
    int32_t (*fEndHeader)(TMIMEScriptorRecord* self, TMIMEEndHeaderInfo* info);
    int32_t (*fBody)(TMIMEScriptorRecord* self, THStream body, int32_t written, int32_t* out_consumed);
    int32_t (*fBoundary)(TMIMEScriptorRecord* self, TMIMEBoundaryInfo* info);
    const char* fParamPrefix;
    const char* fHeaderSeparator;
    const char* fParamSeparator;
    // 0: write the value without quotes.
    int32_t (*fQuote)(TMIMEScriptorRecord* self, const char* name, int32_t name_length, const char* value,
                      int32_t value_length, int32_t tag);
};

struct TMIMEScriptorRecord {
    const TMIMEScriptorClass* fClass;
    THStream fOut;  // nil: measure only
    int32_t fRoom;
    TString fBoundary;
    int32_t fTargetEncoding;
    int32_t fStoredEncoding;
    int32_t fLineLength;
};

struct TMIMEReciterClass {
    int32_t fInstanceSize;
    int32_t (*fPartStep)(TMIMEReciterRecord* self);
};

struct TMIMEReciterRecord {
    const TMIMEReciterClass* fClass;
    TMIMEGenerator fGenerator;
    TMIMEGeneratorRecord* fGeneratorPtr;
    TMIMEData fData;
    TMIMEIterator fIterator;
    int32_t fNextMove;  // 1 subparts first, 3 siblings and parents
    int32_t fMode;
    int32_t fState;     // 0-7
    int32_t fPhase;     // 0 headers, 1 parameters of the current header
    int32_t fDepth;
    int32_t fHeaderIndex;
    int32_t fParamIndex;
    int32_t fBodyOffset;
    int32_t fTailPhase;        // boundary lines of a multipart without subparts written
    tova_bool fDepthCounted;   // the depth change of the boundary line being written
    tova_bool fSkipPartStep;   // back on a parent: only the moves are left
};

struct TMIMEGeneratorClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TMIMEGeneratorRecord* self);
    void (*fFinalize)(TMIMEGeneratorRecord* self);
    int32_t (*fRun)(TMIMEGeneratorRecord* self);
    int32_t (*fReciteVersion)(TMIMEGeneratorRecord* self);
    int32_t (*fReciteHeaderII)(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, int32_t value_registry,
                               int32_t value_index, int32_t tag);
    int32_t (*fReciteHeaderIS)(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                               int32_t value_length, int32_t tag);
    int32_t (*fReciteHeaderSS)(TMIMEGeneratorRecord* self, int32_t kind, const char* name, int32_t name_length,
                               const char* value, int32_t value_length, int32_t tag);
    int32_t (*fEndHeader)(TMIMEGeneratorRecord* self, TMIMEEndHeaderInfo* info);
    int32_t (*fBody)(TMIMEGeneratorRecord* self, THStream body, int32_t written, int32_t* out_consumed);
    int32_t (*fBoundary)(TMIMEGeneratorRecord* self, TMIMEBoundaryInfo* info);
};

struct TMIMEGeneratorRecord {
    const TMIMEGeneratorClass* fClass;
    const TMIMEReciterClass* fReciterClass;
    const TMIMEScriptorClass* fScriptorClass;
    tova_handle fScriptor;
    TMIMEScriptorRecord* fScriptorPtr;
    tova_handle fReciter;
    TMIMEReciterRecord* fReciterPtr;
};

[[nodiscard]] TMIMEGenerator TMIMEGenerator_New(const TMIMEGeneratorClass* cls);
void TMIMEGenerator_Delete(TMIMEGenerator self);
tova_bool TMIMEGenerator_SetMIMEData(TMIMEGenerator self, TMIMEData data);
tova_bool TMIMEGenerator_SetStream(TMIMEGenerator self, THStream out);
int32_t TMIMEGenerator_Progress(TMIMEGenerator self);

int32_t TMIMEReciter_Iterate(TMIMEReciterRecord* self);

// The standard classes.
extern const TMIMEGeneratorClass iTmlGenerator;
extern const TMIMEScriptorClass iTNmlScriptor;
extern const TMIMEReciterClass iTNmlReciter;

int32_t iTNmlScriptor_ReciteVersion(TMIMEScriptorRecord* self);
int32_t iTNmlScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t tag);
int32_t iTNmlScriptor_ReciteHeaderII(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index, int32_t tag);
int32_t iTNmlScriptor_ReciteHeaderIS(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                     int32_t value_length, int32_t tag);
int32_t iTNmlScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEEndHeaderInfo* info);
int32_t iTNmlScriptor_Body(TMIMEScriptorRecord* self, THStream body, int32_t written, int32_t* out_consumed);
int32_t iTNmlScriptor_Boundary(TMIMEScriptorRecord* self, TMIMEBoundaryInfo* info);

}  // namespace tova2
