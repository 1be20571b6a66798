// MIME library: messages held as trees of parts, header lists, headers with
// their parameters, and bodies.
//
// All nodes of the messages of one class live in the class's tree. A node's
// data sits in a variable-bag item (4-byte aligned), so records that hold
// pointers are copied in and out, never read in place. Texts are fragments:
// ranges of the message's source or digest, owned or borrowed blocks and
// strings, or the fixed texts of the token registries.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// ---- Fragments ----------------------------------------------------------------------
enum : int32_t {
    TOVA_MIMEFRAG_EMPTY = 0,
    TOVA_MIMEFRAG_MEMORY = 1,
    TOVA_MIMEFRAG_STREAM = 2,
    TOVA_MIMEFRAG_SOURCE = 3,
    TOVA_MIMEFRAG_DIGEST = 4,
    TOVA_MIMEFRAG_VHANDLE = 5,
    TOVA_MIMEFRAG_STRING = 6,
    TOVA_MIMEFRAG_TOKEN = 7,
};
inline constexpr uint32_t TOVA_MIMEFRAG_BORROWED = 0x80000000u;
inline constexpr uint32_t TOVA_MIMEFRAG_LENGTH_MASK = 0x0FFFFFFFu;

// The data word is pointer-wide: a block address (type 1), a handle id
// (types 2 to 6) or a registry number and an index (type 7, 16 bits each).
struct TMIMEFragment {
    uint32_t fWord;
    int32_t fOffset;
    uintptr_t fData;
};

inline int32_t TMIMEFragment_Type(const TMIMEFragment* self) { return int32_t((self->fWord >> 28) & 7u); }
inline int32_t TMIMEFragment_Length(const TMIMEFragment* self)
{
    return int32_t(self->fWord & TOVA_MIMEFRAG_LENGTH_MASK);
}
inline tova_bool TMIMEFragment_IsBorrowed(const TMIMEFragment* self)
{
    return (self->fWord & TOVA_MIMEFRAG_BORROWED) != 0 ? tova_true : tova_false;
}
inline uintptr_t TMIMEFragment_TokenData(int32_t registry, int32_t index)
{
    return (uintptr_t(uint16_t(registry)) << 16) | uint16_t(index);
}

void TMIMEFragment_Set(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed);
void TMIMEFragment_Reset(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed);
[[nodiscard]] tova_bool TMIMEFragment_SetCopy(TMIMEFragment* self, const char* text, int32_t length);
void TMIMEFragment_Finalize(TMIMEFragment* self);
// Every reference that answers bytes is undone by one TMIMEFragment_Unref.
const char* TMIMEFragment_Ref(const TMIMEFragment* self, int32_t mode, int32_t* out_length);
void TMIMEFragment_Unref(const TMIMEFragment* self, int32_t mode);

// ---- Digest: an append-only text store; appended text never moves ---------------------
struct TMIMEDigest {
    tova_vhandle fStore;
    int32_t fUsed;
};

// ---- Node records -------------------------------------------------------------------
struct TMIMEPart {
    tova_pix fHeaderList;
    tova_pix fBody;  // nil: no body
};

// The tag: the character set of a value decoded from an encoded word, -1 for
// none, or the builder's value.
struct TMIMEHeader {
    TMIMEFragment fName;
    TMIMEFragment fValue;
    int32_t fTag;
};

// The coding word: bits 0-7 the part's character set, bits 8-15 the transfer
// encoding of the stored bytes.
struct TMIMEBody {
    uint32_t fCoding;
    TMIMEFragment fBody;
};
inline int32_t TMIMEBody_Charset(const TMIMEBody* self) { return int32_t(self->fCoding & 0xFFu); }
inline int32_t TMIMEBody_Encoding(const TMIMEBody* self) { return int32_t((self->fCoding >> 8) & 0xFFu); }

TMIMEFragment* TMIMEHeader_Fragment(TMIMEHeader* self, int32_t which);

// ---- Token registries ----------------------------------------------------------------
enum : int32_t {
    TOVA_MIMEREG_NAME = 2,
    TOVA_MIMEREG_TYPE = 3,
    TOVA_MIMEREG_ENCODING = 4,
    TOVA_MIMEREG_CHARSET = 5,
};
enum : int32_t {
    TOVA_MIMENAME_MIME_VERSION = 0,
    TOVA_MIMENAME_CONTENT_TYPE = 1,
    TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING = 2,
    TOVA_MIMENAME_CONTENT_DISPOSITION = 7,
    TOVA_MIMENAME_CHARSET = 8,
    TOVA_MIMENAME_TYPE = 9,
    TOVA_MIMENAME_BOUNDARY = 11,
};
enum : int32_t {
    TOVA_MIMECODING_7BIT = 0,
    TOVA_MIMECODING_8BIT = 1,
    TOVA_MIMECODING_BINARY = 2,
    TOVA_MIMECODING_QP = 3,
    TOVA_MIMECODING_BASE64 = 4,
};

// ---- Classes and messages -------------------------------------------------------------
// The class flags (0: the newest handsets' library).
enum : uint32_t {
    // The reading library of the first BREK05 handsets: header lookups take
    // the first match, a failed parameter lookup leaves the caller's view
    // as it was, the file parser reads by its older line rules, and nothing
    // is written to the debug output.
    TOVA_MIMECLASS_OLDER_READER = 0x1,
};

struct MIMEData {
    TTree fTree;
    uint32_t fFlags;  // TOVA_MIMECLASS_*, set by the class's owner after MIMEData_Initialize
};

inline bool MIMEData_IsOlderReader(const MIMEData* self)
{
    return self != nullptr && (self->fFlags & TOVA_MIMECLASS_OLDER_READER) != 0;
}

using TMIMEData = tova_handle;

inline constexpr uint32_t TOVA_MIMEDATA_SRC_COMPLETE = 0x80000000u;
struct TMIMEDataRecord {
    MIMEData* fClass;
    tova_pix fRoot;
    TMIMEDigest fDigest;
    TMIMEFragment fSource;  // type 1, borrowed
    uint32_t fFlags;
};

tova_bool MIMEData_Initialize(MIMEData* self);
void MIMEData_Finalize(MIMEData* self);
[[nodiscard]] TMIMEData MIMEData_New(MIMEData* self);
void TMIMEData_Delete(TMIMEData self);
MIMEData* TMIMEData_Tree(TMIMEData self);
tova_pix TMIMEData_Root(TMIMEData self);
void TMIMEData_SetSrc(TMIMEData self, const char* bytes, int32_t length, tova_bool complete);
const char* TMIMEData_RefSrc(TMIMEData self, int32_t mode, int32_t* out_length, tova_bool* out_complete);
void TMIMEData_UnrefSrc(TMIMEData self, int32_t mode);
tova_bool TMIMEData_SrcComplete(TMIMEData self);
int32_t TMIMEData_AppendDigest(TMIMEData self, const void* bytes, int32_t length);
// The digest stays locked: TMIMEData_UnlockDigest releases it.
char* TMIMEData_ExtendDigest(TMIMEData self, int32_t mode, int32_t length, int32_t* out_offset);
char* TMIMEData_LockDigest(TMIMEData self, int32_t mode, int32_t* out_length);
void TMIMEData_UnlockDigest(TMIMEData self, int32_t mode);

// ---- Node operations ------------------------------------------------------------------
template <typename T>
T TMIMETree_Read(MIMEData* self, tova_pix pix)
{
    T value{};
    const void* p = TTree_LockItem(&self->fTree, pix);
    __builtin_memcpy(&value, p, sizeof(T));
    TTree_UnlockItem(&self->fTree, pix);
    return value;
}
template <typename T>
void TMIMETree_Write(MIMEData* self, tova_pix pix, const T& value)
{
    void* p = TTree_LockItem(&self->fTree, pix);
    __builtin_memcpy(p, &value, sizeof(T));
    TTree_UnlockItem(&self->fTree, pix);
}

tova_pix TMIMETree_NewPart(MIMEData* self);
tova_pix TMIMETree_NewBody(MIMEData* self);
void TMIMETree_AppendHeader(MIMEData* self, tova_pix part, tova_pix header);
void TMIMETree_SetBody(MIMEData* self, tova_pix part, tova_pix body);
tova_pix TMIMETree_PartBody(MIMEData* self, tova_pix part);
tova_pix TMIMETree_PartHeaderList(MIMEData* self, tova_pix part);
tova_pix TMIMETree_FindHeaderByID(MIMEData* self, tova_pix list, int32_t registry, int32_t index);
tova_pix TMIMETree_FindHeader(MIMEData* self, tova_pix list, const char* name, int32_t length);
tova_pix TMIMETree_FindHeaderByToken(MIMEData* self, tova_pix list, int32_t registry, int32_t index);
tova_pix TMIMETree_FindPartHeader(MIMEData* self, tova_pix part, int32_t registry, int32_t index);
tova_pix TMIMETree_FindPartParam(MIMEData* self, tova_pix part, int32_t registry, int32_t index,
                                 int32_t param_registry, int32_t param_index);
tova_bool TMIMETree_GetHeaderToken(MIMEData* self, tova_pix header, int32_t which, int32_t* out_registry,
                                   int32_t* out_index);
int16_t TMIMETree_PartContentType(MIMEData* self, tova_pix part);
int16_t TMIMETree_PartCharset(MIMEData* self, tova_pix part);
int16_t TMIMETree_PartTransferEncoding(MIMEData* self, tova_pix part);
const char* TMIMETree_RefBoundary(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length);
void TMIMETree_UnrefBoundary(MIMEData* self, tova_pix part, int32_t mode);
const char* TMIMETree_RefBodyByPart(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length,
                                    int32_t* out_charset, int32_t* out_encoding);
void TMIMETree_UnrefBodyByPart(MIMEData* self, tova_pix part, int32_t mode);
int32_t TMIMETree_CountChildren(MIMEData* self, tova_pix node, tova_bool deep);
// Releases the texts of a header and of its parameters (the nodes stay).
void TMIMETree_ReleaseHeader(MIMEData* self, tova_pix header);
// Releases what a part and its subparts hold; the part nodes stay.
void TMIMETree_ReleasePart(MIMEData* self, tova_pix part);

// ---- Views --------------------------------------------------------------------------
struct TMIMEOpaque {
    MIMEData* fTree;
    tova_pix fRoot;
};
using TMIMEParts = TMIMEOpaque;
using TMIMEHeaders = TMIMEOpaque;

int32_t TMIMEOpaque_Length(const TMIMEOpaque* self);
tova_pix TMIMEOpaque_Item(const TMIMEOpaque* self, int32_t index);
int32_t TMIMEData_GetMIMEParts(TMIMEData data, TMIMEParts* out_parts);
int32_t TMIMEParts_GetMIMEParts(const TMIMEParts* self, int32_t index, TMIMEParts* out_parts);
int32_t TMIMEParts_GetMIMEHeaders(const TMIMEParts* self, int32_t index, TMIMEHeaders* out_headers);
int32_t TMIMEHeaders_GetMIMEParams(const TMIMEHeaders* self, int32_t index, TMIMEHeaders* out_params);
const char* TMIMEHeaders_RefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode,
                                int32_t* out_length, int32_t* out_tag);
void TMIMEHeaders_UnrefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode);
int32_t TMIMEHeaders_FindHeaderIdxWithCaseNth(const TMIMEHeaders* self, int32_t which, const char* text,
                                              int32_t length, tova_bool with_case, int32_t nth);
tova_bool TMIMEHeaders_GetToken(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t* out_registry,
                                int32_t* out_index);

// ---- Iterator -----------------------------------------------------------------------
enum : int32_t {
    TOVA_MIMEREL_SELF = 1,
    TOVA_MIMEREL_PARENT = 2,
    TOVA_MIMEREL_PREV = 3,
    TOVA_MIMEREL_NEXT = 4,
    TOVA_MIMEREL_FIRST_CHILD = 5,
    TOVA_MIMEREL_LAST_CHILD = 6,
};
struct TMIMEIterator {
    MIMEData* fTree;
    tova_pix fRoot;
    tova_pix fCurrent;
};
tova_bool TMIMEIterator_Initialize(TMIMEIterator* self, TMIMEData data);
void TMIMEIterator_Finalize(TMIMEIterator* self);
tova_pix TMIMEIterator_RelPart(const TMIMEIterator* self, int32_t relation);
tova_bool TMIMEIterator_Visit(TMIMEIterator* self, int32_t relation);
int32_t TMIMEIterator_GetMIMEHeaders(const TMIMEIterator* self, TMIMEHeaders* out_headers);
int32_t TMIMEIterator_GetBoundary(const TMIMEIterator* self, TString* out_string);
int32_t TMIMEIterator_GetAncestorBoundary(TMIMEIterator* self, TString* out_string, int32_t levels);

}  // namespace tova2
