// POST data: the body of a POST request, either form fields held as items and
// encoded only when the body is sent, or bytes sent as they are; and the
// reader that encodes it chunk by chunk, so that a body with file contents
// never has to exist in memory as a whole.
//
// One object is shared by reference (request, spec, cache key, history); it
// is filled only while its creator is its only owner.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

enum : uint32_t {
    TOVA_POSTDATA_TYPE_ONDEMAND = 1,
    TOVA_POSTDATA_TYPE_ACTUAL = 2,
    TOVA_POSTDATA_TYPE_MASK = 3,
    TOVA_POSTDATA_HAS_FILES = 4,         // a file item with a path or contents, or a special file
    TOVA_POSTDATA_HAS_SPECIALFILES = 8,
};

enum : int32_t {
    TOVA_CONTENT_POST_URLENCODED = 1,
    TOVA_CONTENT_POST_PLAINTEXT = 2,
    TOVA_CONTENT_POST_MULTIPART = 4,
    TOVA_CONTENT_POST_RAW = 8,
};

enum : uint8_t {
    TOVA_POSTDATA_IS_VALUE = 1,
    TOVA_POSTDATA_IS_FILE = 2,
    TOVA_POSTDATA_IS_SPECIALFILE = 3,
    // A file part whose bytes the item holds: what a form's file control gave,
    // sent as it was given however often the body is read.
    TOVA_POSTDATA_IS_FILECONTENTS = 4,
};

inline constexpr int32_t TOVA_POSTDATA_CHUNK_SIZE = 1460;
inline constexpr int32_t TOVA_POSTDATA_MIN_CHUNK_SIZE = 64;

// Special files: mode 1 fills the buffer with the next bytes and reports how
// many (0 at the end); mode 0 reports the total size (buffer size 0).
using TPostDataFetchProc = tova_bool (*)(uint32_t token, void* buffer, int32_t size, int32_t* out_count,
                                         int32_t mode);
using TPostDataDeleteProc = void (*)(uint32_t token);

// A secret item: where it starts, its name's length, where it ends.
struct TPostDataSecret {
    int32_t fAt;
    int32_t fNameLength;
    int32_t fEnd;
};

struct TPostData {
    uint32_t fType;          // type plus the HAS_ bits
    int32_t fEncoding;
    int32_t fDataLength;     // bytes used in fData
    int32_t fRefCount;
    tova_vhandle fData;      // on-demand: the items; actual: the raw body
    TPostDataFetchProc fFetchSpecialFileProc;
    TPostDataDeleteProc fDeleteSpecialFileProc;
    // The items whose values are secrets (a form's passwords), in order, as
    // TPostDataSecret records: a copy for the eyes hides their values.
    tova_vhandle fSecrets;
    int32_t fSecretCount;
};

struct TPostDataOfflen {
    int32_t off;
    int32_t len;
};

struct TPostDataReader {
    int32_t fState;          // 0 start, 1 writing, 26 done
    TPostData* fPostData;    // one reference
    int32_t fReadOffset;     // data-block offset of the item being written
    char* fBuffer;           // the chunk
    int32_t fBufferSize;
    TPostDataOfflen fOfflen; // encoded bytes waiting in the chunk
    int32_t fExtraLength;
    TString fBoundary;       // multipart only
    int32_t fType;           // kind of the item being written
    tova_file fOpenFile;     // the file being copied, -1 none
    int32_t fPiece;          // piece of the item being written
    int32_t fRemaining;      // bytes of that piece already written
};

TPostData* PostData_New(uint32_t type, int32_t encoding);
TPostData* TPostData_Ref(TPostData* self);
void TPostData_Delete(TPostData* self);
tova_bool TPostData_IsEqual(const TPostData* a, const TPostData* b);
inline int32_t TPostData_Encoding(const TPostData* self) { return self->fEncoding; }
inline uint32_t TPostData_Type(const TPostData* self) { return self->fType & TOVA_POSTDATA_TYPE_MASK; }

int32_t TPostData_AppendData(TPostData* self, const char* name, int32_t name_length, const char* value,
                             int32_t value_length);
int32_t TPostData_AppendFileData(TPostData* self, const char* name, int32_t name_length, const char* file_name,
                                 int32_t file_name_length, const char* content_type, int32_t content_type_length,
                                 const char* path, int32_t path_length);
// A file part with its bytes: name, file name, content type, contents
// (length 0 sends an empty part); only multipart and raw data take it.
int32_t TPostData_AppendFileContents(TPostData* self, const char* name, int32_t name_length, const char* file_name,
                                     int32_t file_name_length, const char* content_type, int32_t content_type_length,
                                     const char* contents, int32_t contents_length);
int32_t TPostData_AppendSpecialFileData(TPostData* self, const char* name, int32_t name_length,
                                        const char* file_name, int32_t file_name_length, const char* content_type,
                                        int32_t content_type_length, uint32_t token, TPostDataFetchProc fetch,
                                        TPostDataDeleteProc del);
int32_t TPostData_SetActualData(TPostData* self, const char* bytes, int32_t length);
// Both on-demand, the other without files: its items (and their secrets)
// after this body's. -8 for other bodies, -6 with nothing changed.
int32_t TPostData_AppendItems(TPostData* self, const TPostData* other);
// This body becomes actual data of these bytes, in its encoding; its items
// and secrets go. -6 with nothing changed.
int32_t TPostData_ReplaceWithActual(TPostData* self, const char* bytes, int32_t length);
// 0 with a new vhandle holding the whole body and its length.
int32_t TPostData_MakeData(TPostData* self, tova_vhandle* out_data, int32_t* out_length);
// A pair whose value is a secret (a password): sent as it is, shown masked.
int32_t TPostData_AppendSecretData(TPostData* self, const char* name, int32_t name_length, const char* value,
                                   int32_t value_length);
// What the body's secret values are shown as.
inline constexpr char TOVA_POSTDATA_SECRET_MASK[] = "********";
// A new copy whose secret values are the mask; nil without memory.
TPostData* TPostData_NewShownCopy(TPostData* self);
// A new copy with the secret pairs left out, for bodies kept where secrets
// must not lie (a history written to a file); nil without memory.
TPostData* TPostData_NewCopyWithoutSecrets(TPostData* self);
// As TPostData_MakeData, but each secret value made the mask: the body as a
// log may show it. The body sent is never this one.
int32_t TPostData_MakeShownData(TPostData* self, tova_vhandle* out_data, int32_t* out_length);

TPostDataReader* PostDataReader_New(TPostData* data, int32_t chunk_size);
// 0 the body is complete; -2 the chunk is full and more follows; -1 or -8.
int32_t TPostDataReader_Fill(TPostDataReader* self);
void TPostDataReader_Consume(TPostDataReader* self, int32_t count);
int32_t TPostDataReader_TotalLength(TPostDataReader* self);
void TPostDataReader_Rewind(TPostDataReader* self);
void TPostDataReader_Delete(TPostDataReader* self);
// The waiting bytes.
inline const char* TPostDataReader_Waiting(const TPostDataReader* self) { return self->fBuffer + self->fOfflen.off; }
inline int32_t TPostDataReader_WaitingLength(const TPostDataReader* self) { return self->fOfflen.len; }
