// MIME library: messages held as trees of parts, headers, parameters and bodies.
//
// Every item lives in the variable bag of one MIMEData class; an item's data
// is reached only between a locate and an unlocate, so no address into an
// item is ever kept across a call. Texts are fragments: ranges of the
// message's source or digest, owned or borrowed blocks, strings, or the fixed
// texts of the id registries.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

inline constexpr int32_t TOVA_INT_MAX = 2147483647;

// ---- Fragments, digest and item records -------------------------------------------
enum : int32_t {
    TOVA_MIMEFRAG_EMPTY = 0,
    TOVA_MIMEFRAG_MEMORY = 1,
    TOVA_MIMEFRAG_STREAM = 2,
    TOVA_MIMEFRAG_SOURCE = 3,
    TOVA_MIMEFRAG_DIGEST = 4,
    TOVA_MIMEFRAG_VHANDLE = 5,
    TOVA_MIMEFRAG_STRING = 6,
    TOVA_MIMEFRAG_SPECID = 7,
};
inline constexpr uint32_t TOVA_MIMEFRAG_BORROWED = 0x80000000u;
inline constexpr uint32_t TOVA_MIMEFRAG_LENGTH_MASK = 0x0FFFFFFFu;

// The data slot is pointer-wide: a block address (type 1), a handle id
// (types 2, 3, 4, 5, 6) or two 16-bit numbers (type 7).
struct TMIMEFragment {
    uint32_t fWord;
    int32_t fOffset;
    uintptr_t fData;
};

inline int32_t TMIMEFragment_Type(const TMIMEFragment* self) { return int32_t((self->fWord >> 28) & 7); }
inline int32_t TMIMEFragment_Length(const TMIMEFragment* self) { return int32_t(self->fWord & TOVA_MIMEFRAG_LENGTH_MASK); }
inline tova_bool TMIMEFragment_IsBorrowed(const TMIMEFragment* self) { return (self->fWord & TOVA_MIMEFRAG_BORROWED) != 0; }
inline uintptr_t TMIMEFragment_SpecIDData(int16_t registry, int16_t index)
{
    return (uintptr_t(uint16_t(registry)) << 16) | uint16_t(index);
}

void TMIMEFragment_Initialize(TMIMEFragment* self);
void TMIMEFragment_Set(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed);
void TMIMEFragment_Reset(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed);
[[nodiscard]] tova_bool TMIMEFragment_SetSS(TMIMEFragment* self, const char* text, int32_t length);
void TMIMEFragment_Finalize(TMIMEFragment* self);
const char* TMIMEFragment_Ref(const TMIMEFragment* self, int32_t offset, int32_t length, int32_t mode,
                              int32_t* out_length);
void TMIMEFragment_Unref(const TMIMEFragment* self, int32_t mode);
tova_bool TMIMEFragment_Enlarge(TMIMEFragment* self, int32_t extra);

struct TMIMEDigest {
    tova_vhandle fString;
    int32_t fUsed;
};
inline tova_vhandle TMIMEDigest_String(const TMIMEDigest* self) { return self->fString; }
tova_bool TMIMEDigest_Initialize(TMIMEDigest* self);
void TMIMEDigest_Finalize(TMIMEDigest* self);
char* TMIMEDigest_Ref(TMIMEDigest* self, int32_t mode, int32_t* out_used);
void TMIMEDigest_Unref(TMIMEDigest* self, int32_t mode);
char* TMIMEDigest_Reserve(TMIMEDigest* self, int32_t mode, int32_t length, int32_t* out_offset);
int32_t TMIMEDigest_Append(TMIMEDigest* self, const void* bytes, int32_t length);

struct TMIMEHeader {
    TMIMEFragment fName;
    TMIMEFragment fValue;
    int32_t fCharset;
};
inline int32_t TMIMEHeader_Charset(const TMIMEHeader* self) { return self->fCharset; }
void TMIMEHeader_Initialize(TMIMEHeader* self);
void TMIMEHeader_Finalize(TMIMEHeader* self);
TMIMEFragment* TMIMEHeader_Fragment(TMIMEHeader* self, int32_t which);
const char* TMIMEHeader_RefSrc(TMIMEHeader* self, int32_t which, int32_t mode, int32_t* out_length,
                               int32_t* out_charset);
void TMIMEHeader_UnrefSrc(TMIMEHeader* self, int32_t which, int32_t mode);
tova_bool TMIMEHeader_NameIs(TMIMEHeader* self, const char* name, int32_t length);

enum : uint32_t {
    TOVA_MIMEBODY_CHARSET_MASK = 0xFF,
    TOVA_MIMEBODY_CODEC_SHIFT = 8,
};
struct TMIMEBody {
    uint32_t fFlags;
    TMIMEFragment fContent;
};
inline int32_t TMIMEBody_Charset(const TMIMEBody* self) { return int32_t(self->fFlags & 0xFF); }
inline int32_t TMIMEBody_Codec(const TMIMEBody* self) { return int32_t((self->fFlags >> 8) & 0xFF); }
void TMIMEBody_Initialize(TMIMEBody* self);
tova_bool TMIMEBody_NewBuffer(TMIMEBody* self, int32_t charset);
void TMIMEBody_Finalize(TMIMEBody* self);
const char* TMIMEBody_Ref(TMIMEBody* self, int32_t mode, int32_t* out_length, int32_t* out_charset,
                          int32_t* out_codec);
void TMIMEBody_Unref(TMIMEBody* self, int32_t mode);
char* TMIMEBody_Enlarge(TMIMEBody* self, int32_t extra);

// ---- Id registries -----------------------------------------------------------------
enum : int16_t {
    TOVA_MIMEREG_NAME = 2,
    TOVA_MIMEREG_MEDIATYPE = 3,
    TOVA_MIMEREG_ENCODING = 4,
    TOVA_MIMEREG_CHARSET = 5,
};
enum : int16_t {
    TOVA_MIMEHDR_MIME_VERSION = 0,
    TOVA_MIMEHDR_CONTENT_TYPE = 1,
    TOVA_MIMEHDR_CONTENT_TRANSFER_ENCODING = 2,
    TOVA_MIMEHDR_CONTENT_DISPOSITION = 7,
    TOVA_MIMEHDR_CHARSET = 8,
    TOVA_MIMEHDR_TYPE = 9,
    TOVA_MIMEHDR_BOUNDARY = 11,
    TOVA_MIMEHDR_NAME = 19,
};
enum : int32_t {
    TOVA_MIMECODEC_7BIT = 0,
    TOVA_MIMECODEC_8BIT = 1,
    TOVA_MIMECODEC_BINARY = 2,
    TOVA_MIMECODEC_QP = 3,
    TOVA_MIMECODEC_BASE64 = 4,
};

const char* TMIMESpecID_String(int32_t registry, int32_t index, int32_t* out_length);
// Each gives the table index of the text, ignoring ASCII case, or -1.
int32_t MIME_FindHeaderNameToken(const char* text, int32_t length);
int32_t MIME_FindEncodingToken(const char* text, int32_t length);
int32_t MIME_FindMediaTypeToken(const char* text, int32_t length);
int32_t MIME_FindDispositionToken(const char* text, int32_t length);

// ---- Classes and messages -----------------------------------------------------------
struct MIMEData {
    TTree fTree;
};

using TMIMEData = tova_handle;

struct TMIMEDataRecord {
    MIMEData* fClass;
    tova_pix fRoot;
    TMIMEDigest fDigest;
    TMIMEFragment fSource;
    uint32_t fFlags;
};
inline constexpr uint32_t TOVA_MIMEDATA_SOURCE_COMPLETE = 0x80000000u;

tova_bool MIMEData_Initialize(MIMEData* self);
void MIMEData_Finalize(MIMEData* self);
[[nodiscard]] TMIMEData MIMEData_New(MIMEData* self);
void TMIMEData_Delete(TMIMEData self);
void TMIMEData_Clear(TMIMEData self);
MIMEData* TMIMEData_MIMETree(TMIMEData self);
tova_pix TMIMEData_Root(TMIMEData self);
void TMIMEData_SetSource(TMIMEData self, const void* bytes, int32_t length, tova_bool end_of_data);
const char* TMIMEData_RefSource(TMIMEData self, int32_t mode, int32_t* out_length, uint32_t* out_end_of_data);
void TMIMEData_UnrefSource(TMIMEData self, int32_t mode);
const char* TMIMEData_SourceText(TMIMEData self, int32_t* out_length);
uint32_t TMIMEData_IsSourceComplete(TMIMEData self);
int32_t TMIMEData_AppendDigest(TMIMEData self, const void* bytes, int32_t length);
char* TMIMEData_ReserveDigest(TMIMEData self, int32_t mode, int32_t length, int32_t* out_offset);
char* TMIMEData_RefDigest(TMIMEData self, int32_t mode, int32_t* out_used);
void TMIMEData_UnrefDigest(TMIMEData self, int32_t mode);
const char* TMIMEData_DigestText(TMIMEData self);

// ---- Item operations ----------------------------------------------------------------
// An item's record copied out or in under one locate, so that no address into
// the bag outlives the call.
template <typename T>
T TMIMETree_ReadItem(MIMEData* self, tova_pix pix)
{
    return TTree_ReadItem<T>(&self->fTree, pix);
}
template <typename T>
void TMIMETree_WriteItem(MIMEData* self, tova_pix pix, const T& value)
{
    TTree_WriteItem<T>(&self->fTree, pix, value);
}

tova_pix TMIMETree_NewPart(MIMEData* self);
tova_pix TMIMETree_NewBody(MIMEData* self);
void TMIMETree_AppendHeader(MIMEData* self, tova_pix part, tova_pix header);
void TMIMETree_SetBody(MIMEData* self, tova_pix part, tova_pix body);
tova_pix TMIMETree_HeaderRoot(MIMEData* self, tova_pix part);
tova_pix TMIMETree_FirstHeader(MIMEData* self, tova_pix part);
tova_pix TMIMETree_Body(MIMEData* self, tova_pix part);
tova_pix TMIMETree_FindHeader(MIMEData* self, tova_pix parent, const char* name, int32_t length);
tova_pix TMIMETree_FindHeaderSpecID(MIMEData* self, tova_pix parent, int32_t registry, int32_t index);
tova_pix TMIMETree_FindHeaderI(MIMEData* self, tova_pix parent, int32_t registry, int32_t index);
tova_pix TMIMETree_FindPartHeader(MIMEData* self, tova_pix part, const char* name, int32_t length);
tova_pix TMIMETree_FindPartHeaderI(MIMEData* self, tova_pix part, int32_t registry, int32_t index);
tova_pix TMIMETree_FindPartParam(MIMEData* self, tova_pix part, const char* hname, int32_t hlen, const char* pname,
                                 int32_t plen);
tova_pix TMIMETree_FindPartParamIS(MIMEData* self, tova_pix part, int32_t registry, int32_t index, const char* pname,
                                   int32_t plen);
tova_pix TMIMETree_FindPartParamII(MIMEData* self, tova_pix part, int32_t registry, int32_t index,
                                   int32_t pregistry, int32_t pindex);
const char* TMIMETree_RefHeaderSrc(MIMEData* self, tova_pix header, int32_t which, int32_t mode, int32_t* out_length,
                                   int32_t* out_charset);
void TMIMETree_UnrefHeaderSrc(MIMEData* self, tova_pix header, int32_t which, int32_t mode);
tova_bool TMIMETree_GetHeaderSpecID(MIMEData* self, tova_pix header, int32_t which, int16_t* out_registry,
                                    int16_t* out_index);
int16_t TMIMETree_GetContentTypeID(MIMEData* self, tova_pix part);
int16_t TMIMETree_GetCharsetID(MIMEData* self, tova_pix part);
int16_t TMIMETree_GetTransferEncodingID(MIMEData* self, tova_pix part);
// Whether the part's Content-Type value begins "multipart/", ignoring case.
tova_bool TMIMETree_IsMultipart(MIMEData* self, tova_pix part);
tova_pix TMIMETree_FindBoundary(MIMEData* self, tova_pix part);
const char* TMIMETree_RefBoundary(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length);
void TMIMETree_UnrefBoundary(MIMEData* self, tova_pix part, int32_t mode);
const char* TMIMETree_RefBodyByPart(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length,
                                    int32_t* out_charset, int32_t* out_codec);
void TMIMETree_UnrefBodyByPart(MIMEData* self, tova_pix part, int32_t mode);
int32_t TMIMETree_CountChildren(MIMEData* self, tova_pix item, tova_bool deep);
tova_pix TMIMETree_NextNth(MIMEData* self, tova_pix item, int32_t n);
tova_pix TMIMETree_PrevNth(MIMEData* self, tova_pix item, int32_t n);
tova_pix TMIMETree_NthChild(MIMEData* self, tova_pix parent, int32_t n);
tova_pix TMIMETree_NthLastChild(MIMEData* self, tova_pix parent, int32_t n);
using TMIMETravProc = tova_pix (*)(MIMEData* self, tova_pix item);
tova_pix TMIMETree_Traverse(MIMEData* self, tova_pix item, int32_t count, TMIMETravProc proc);
void TMIMETree_ReleaseHeader(MIMEData* self, tova_pix header);
void TMIMETree_RemoveHeaderRoot(MIMEData* self, tova_pix header_root);
void TMIMETree_ReleasePart(MIMEData* self, tova_pix part);
void TMIMETree_RemoveRoot(MIMEData* self, tova_pix root);

// The part item's record.
struct TMIMEPart {
    tova_pix fHeaderRoot;
    tova_pix fBody;
};

// ---- Views --------------------------------------------------------------------------
struct TMIMEOpaque {
    MIMEData* fTree;
    tova_pix fRoot;
};
using TMIMEParts = TMIMEOpaque;
using TMIMEHeaders = TMIMEOpaque;
inline tova_pix TMIMEOpaque_Root(const TMIMEOpaque* self) { return self->fRoot; }
inline MIMEData* TMIMEParts_MIMETree(const TMIMEParts* self) { return self->fTree; }

int32_t TMIMEOpaque_Initialize(MIMEData* tree, tova_pix root, TMIMEOpaque* out_view);
int32_t TMIMEOpaque_Length(const TMIMEOpaque* self);
tova_pix TMIMEOpaque_Item(const TMIMEOpaque* self, int32_t index);
inline int32_t TMIMEParts_Length(const TMIMEParts* self) { return TMIMEOpaque_Length(self); }
inline int32_t TMIMEHeaders_Length(const TMIMEHeaders* self) { return TMIMEOpaque_Length(self); }
int32_t TMIMEData_GetMIMEParts(TMIMEData data, TMIMEParts* out_parts);
int32_t TMIMEParts_GetMIMEParts(const TMIMEParts* self, int32_t index, TMIMEParts* out_parts);
int32_t TMIMEParts_GetMIMEHeaders(const TMIMEParts* self, int32_t index, TMIMEHeaders* out_headers);
const char* TMIMEParts_RefBody(const TMIMEParts* self, int32_t index, int32_t mode, int32_t* out_length,
                               int32_t* out_charset, int32_t* out_codec);
void TMIMEParts_UnrefBody(const TMIMEParts* self, int32_t index, int32_t mode);
const char* TMIMEHeaders_RefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode,
                                int32_t* out_length, int32_t* out_charset);
void TMIMEHeaders_UnrefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode);
tova_bool TMIMEHeaders_GetSpecID(const TMIMEHeaders* self, int32_t index, int32_t which, int16_t* out_registry,
                                 int16_t* out_index);
int32_t TMIMEHeaders_GetMIMEParams(const TMIMEHeaders* self, int32_t index, TMIMEHeaders* out_params);
int32_t TMIMEHeaders_FindHeaderIdxWithCaseNth(const TMIMEHeaders* self, int32_t which, const char* text,
                                              int32_t length, tova_bool with_case, int32_t nth);
int32_t TMIMEHeaders_FindHeaderIdxINth(const TMIMEHeaders* self, int32_t which, int32_t registry, int32_t index,
                                       int32_t nth);

// ---- Iterator -----------------------------------------------------------------------
enum : int32_t {
    TOVA_MIMEITER_SELF = 1,
    TOVA_MIMEITER_PARENT = 2,
    TOVA_MIMEITER_PREV = 3,
    TOVA_MIMEITER_NEXT = 4,
    TOVA_MIMEITER_FIRST_CHILD = 5,
    TOVA_MIMEITER_LAST_CHILD = 6,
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

// ---- Random numbers -----------------------------------------------------------------
// A non-cryptographic generator: never a source of keys or secrets.
void MIME_RandomSeed(uint32_t seed);
uint32_t MIME_Random();
uint32_t MIME_RandomBelow(uint32_t n);
int32_t MIME_Log2(uint32_t value);
int32_t MIME_LogBase(int32_t value, int32_t base);
