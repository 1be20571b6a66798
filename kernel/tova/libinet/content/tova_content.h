// Network contents in the least form that the markup code reads: a body that
// grows as data arrives, its completion state and the response's content spec.
//
// A content is fixed memory; its body is a vhandle, so callers lock it around
// every read and never keep its address across an allocating call.
#pragma once

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_base.h"

// Content-spec flags.
enum : uint32_t {
    TOVA_CONTENTSPEC_EXAMINE_WHILE_LOADING = 0x8,  // the data may be sniffed before the content is complete
    TOVA_CONTENTSPEC_WRITING = 0x80,               // open for writing
};

// Where a content came from; the sniffer reads the data as text when nothing is declared
// for every source but the opaque kind, and for a local file only when its source says text.
enum : int32_t {
    TOVA_CONTENT_SOURCE_NETWORK = 0,
    TOVA_CONTENT_SOURCE_LOCAL_FILE = 1,
    TOVA_CONTENT_SOURCE_OPAQUE = 2,
};

// Completion bits of TContent_CheckDone.
enum : uint32_t { TOVA_CONTENT_DONE = 0x1, TOVA_CONTENT_FAILED = 0x2 };

enum : uint32_t { TOVA_CONTENT_FLAG_PROGRAM_WRITTEN = 0x100000 };

struct TContentSpec {
    uint32_t fFlag;
    int32_t fHeaderType;     // the Content-Type header's type id, -1 absent or unknown
    int32_t fHeaderCharSet;  // the Content-Type header's charset id, -1 absent or unknown
    int32_t fNameType;       // suggested by the file name (header, else URL), -1 none
    int32_t fSource;         // TOVA_CONTENT_SOURCE_*
    tova_bool fSourceIsText; // a local file's source flags say text
};

// A zero-filled record reads as an empty content of type 0.
struct TContent {
    int32_t fType;    // the MIME type id of the content spec
    int32_t fLength;  // bytes written into the body
    TContentSpec fSpec;
    uint32_t fFlag;
    int32_t fRequestedType;     // the type the request asked for, -1 none
    int32_t fRequestedCharSet;  // the charset the request asked for, -1 none
    uint32_t fDone;             // TOVA_CONTENT_DONE / TOVA_CONTENT_FAILED
    int32_t fReadable;          // the readable length of the body, -1 no limit
    tova_vhandle fBody;
    char fURL[128];             // the request's URL (cut to fit)
    int32_t fURLLength;
};

// A program-written content for the URL and type (content-spec flag 0x80 set); nil when
// memory runs out.
TContent* Content_NewForWriting(const char* url, int32_t url_length, int32_t type, uint32_t flags);
void TContent_Delete(TContent* content);

// False when memory runs out (the content is then marked failed).
tova_bool TContent_WriteData(TContent* content, const void* bytes, int32_t length);
void TContent_EndWrite(TContent* content);
// Raises the readable length (negative: no limit) and, when asked, marks it complete.
void TContent_SetCheckDone(TContent* content, int32_t readable, tova_bool complete);

// The content spec's type; -1 without a content.
int32_t TContent_ContentType(const TContent* content);
// With `own` 0 sets the content spec's type, else only the content's requested type.
void TContent_SetContentType(TContent* content, int32_t type, tova_bool own);
uint32_t TContent_CheckDone(const TContent* content);
int32_t TContent_CurrentLength(const TContent* content);
tova_vhandle TContent_Content(const TContent* content);
inline TContentSpec* TContent_Spec(TContent* content) { return &content->fSpec; }
inline const TContentSpec* TContent_Spec(const TContent* content) { return &content->fSpec; }
// Whether the data of a content without a declared type is read as text.
tova_bool TContent_SourceSuggestsText(const TContent* content);

int32_t TContentSpec_HeaderType(const TContentSpec* spec);
int32_t TContentSpec_HeaderCharSet(const TContentSpec* spec);
int32_t TContentSpec_NameType(const TContent* content);
