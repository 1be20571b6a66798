// Packed data: the stored format of saved module state, its writer and reader,
// and the serializer and deserializer that drive them.
//
// The format is byte-exact and little-endian; every item carries the Adler-32
// of its data. Work is resumable: any step may answer TOVA_E_WOULDBLOCK and be
// called again, so every state change leaves the records consistent.
#pragma once

#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/tova_charset_ids.h"

// ---- Adler-32 ----------------------------------------------------------------------------
uint32_t tova_adler32_init();
uint32_t tova_adler32_update(uint32_t in_adler, const void* in_data, int32_t in_len);

// ---- Format constants ----------------------------------------------------------------------
enum : int32_t {
    TOVA_PACKEDDATA_HEADER_LEN = 16,
    TOVA_PACKEDDATA_ITEM_HEADER_LEN = 16,
    TOVA_PACKEDDATA_VER_MAJOR = 1,
    TOVA_PACKEDDATA_VER_MINOR = 0,
    TOVA_PACKEDDATA_VER_PATCH = 0,
    TOVA_PACKEDDATA_STREAM_ITEM_MAX = 1024,  // header included
    TOVA_SRLZVERINFO_MAX_MODULE_LEN = 35,
};
enum : uint32_t {
    TOVA_PACKEDDATA_ITEM_IDMASK = 0xFFFF0000u,
    TOVA_PACKEDDATA_ITEM_VERINFO = 0x00000u,
    TOVA_PACKEDDATA_ITEM_UNIT = 0x10000u,
    TOVA_PACKEDDATA_ITEM_STREAM = 0x20000u,
    TOVA_PACKEDDATA_ITEM_START = 1u,
    TOVA_PACKEDDATA_ITEM_END = 2u,
    TOVA_PACKEDDATA_ITEM_ABORTED = 4u,
};

// Value types of the write and read value operations.
enum : int32_t {
    TOVA_SRLZ_TYPE_INT = 0,
    TOVA_SRLZ_TYPE_BOOL = 1,
    TOVA_SRLZ_TYPE_BYTES = 2,
    TOVA_SRLZ_TYPE_TEXT = 3,
};
// Unit control codes and mark codes.
enum : int32_t {
    TOVA_SRLZ_UNIT_BEGIN = 0,
    TOVA_SRLZ_UNIT_END = 1,
    TOVA_SRLZ_UNIT_ABANDON = 2,
    TOVA_SRLZ_MARK_SAVE = 0,
    TOVA_SRLZ_MARK_SAVE2 = 1,
    TOVA_SRLZ_MARK_ROLLBACK = 2,
};

// ---- Records ---------------------------------------------------------------------------------
struct TPackedData {
    TGrowBlock fBuffer;  // over a vhandle
    int32_t fTotalLen;   // produced or taken in since the start, dropped bytes included
    int32_t fCurLen;     // bytes held
    int32_t fStartOff;   // current item's header
    int32_t fCurOff;     // read or write position
    int32_t fEndOff;     // end of the current item's data
};
inline int32_t TPackedData_RestDataLen(const TPackedData* self) { return self->fEndOff - self->fCurOff; }

struct TSrlzVerInfo {
    const char* fModuleName;
    int32_t fMajor;
    int32_t fMinor;
    int32_t fPatch;
    char fNameBuf[TOVA_SRLZVERINFO_MAX_MODULE_LEN + 1];
};
void TSrlzVerInfo_Copy(TSrlzVerInfo* out_copy, const TSrlzVerInfo* in_info);

struct TSerializerValue {
    const void* fPointer;  // bytes or text; unused for integers
    int32_t fInt;          // integer or truth value
    int32_t fLength;
    int32_t fCharSet;
};

// Output: hand on up to in_len bytes, report how many were taken.
using TPackedDataOutputProc = int32_t (*)(void* user, const void* in_data, int32_t in_len, int32_t* out_written);
// Input: fill up to in_room bytes, report how many; TOVA_E_EOF at the end of input.
using TPackedDataInputProc = int32_t (*)(void* user, void* out_buf, int32_t in_room, int32_t* out_read);

// What a code line gives the codec: the memory of the working buffer and the
// id that UTF-8 has among its character sets. Texts are stored in UTF-8; a
// line that converts texts in other sets first says so (the converter is the
// one its strings register), one that does not stores a text's bytes as given.
// A hold limit above 0 refuses data writes while the buffer holds more bytes
// than that: TOVA_E_WOULDBLOCK when complete items wait to be flushed,
// TOVA_E_NOMEM when the open item alone is that large.
struct TPackedDataLine {
    tova_bool (*fMakeBuffer)(TGrowBlock* out_block, int32_t in_size);
    void (*fFreeBuffer)(TGrowBlock* io_block);
    int32_t fUTF8;
    tova_bool fConvertsTexts;
    int32_t fHoldLimit;
};

enum : uint32_t {
    TOVA_PKDDATWRITER_FLAG_HEADER_DONE = 1,
    TOVA_PKDDATWRITER_FLAG_VERINFO_DONE = 2,
    TOVA_PKDDATWRITER_FLAG_END = 4,
    TOVA_PKDDATWRITER_FLAG_VERINFO_BEGUN = 8,
};

struct PackedDataWriter {
    uint32_t fFlag;
    const TPackedDataLine* fLine;
    TPackedData fData;
    int32_t fWritableLen;
    uint32_t fAdler;
    void* fUser;
    TPackedDataOutputProc fOutput;
    TSrlzVerInfo fVerInfo;
    int32_t fMarkOff;
    uint32_t fMarkAdler;
};

enum : uint32_t {
    TOVA_PKDDATREADER_FLAG_HEADER_DONE = 1,
    TOVA_PKDDATREADER_FLAG_VERINFO_DONE = 2,
    TOVA_PKDDATREADER_FLAG_EOF = 4,
    TOVA_PKDDATREADER_FLAG_VERIFIED = 8,
    TOVA_PKDDATREADER_FLAG_VERINFO_ITEM = 0x10,
    TOVA_PKDDATREADER_FLAG_HEADER_PENDING = 0x20,
};

struct PackedDataReader {
    uint32_t fFlag;
    const TPackedDataLine* fLine;
    TPackedData fData;
    int32_t fConsumedLen;
    void* fUser;
    TPackedDataInputProc fInput;
    uint8_t* fLockedBuf;  // the buffer while a unit is open, nil otherwise
    TSrlzVerInfo fVerInfo;
    int32_t fMarkOff;     // header offset of the item a roll-back returns to
};

// ---- Operation records -----------------------------------------------------------------------
struct TPackedDataWriterOps {
    void* fWriter;
    int32_t (*fSetVerInfo)(TPackedDataWriterOps* self, const TSrlzVerInfo* in_info);
    int32_t (*fUnitControl)(TPackedDataWriterOps* self, int32_t in_code);
    int32_t (*fMark)(TPackedDataWriterOps* self, int32_t in_code);
    int32_t (*fWriteValue)(TPackedDataWriterOps* self, int32_t in_type, const TSerializerValue* in_value);
    int32_t (*fWriteStream)(TPackedDataWriterOps* self, const void* in_data, int32_t in_len, tova_bool in_last,
                            int32_t* out_written);
    int32_t (*fSetEnd)(TPackedDataWriterOps* self);
    int32_t (*fFlush)(TPackedDataWriterOps* self);
};

struct TPackedDataReaderOps {
    void* fReader;
    int32_t (*fGetVerInfo)(TPackedDataReaderOps* self, TSrlzVerInfo* out_info);
    int32_t (*fBeginUnit)(TPackedDataReaderOps* self);
    int32_t (*fUnitControl)(TPackedDataReaderOps* self, int32_t in_code);
    int32_t (*fReadValue)(TPackedDataReaderOps* self, int32_t in_type, TSerializerValue* out_value);
    int32_t (*fReadStream)(TPackedDataReaderOps* self, void* out_buf, int32_t in_len, int32_t* out_read);
    int32_t (*fFill)(TPackedDataReaderOps* self);
};

struct TSerializerSource {
    void* fSource;
    tova_bool (*fGetVerInfo)(TSerializerSource* self, TSrlzVerInfo* out_info);
    int32_t (*fNextUnit)(TSerializerSource* self, void** out_unit);
    void (*fFreeUnit)(TSerializerSource* self, void* in_unit);
    int32_t (*fWriteUnit)(TSerializerSource* self, void* in_unit, TPackedDataWriterOps* in_writer);
};

enum : int32_t { TOVA_DESERIALIZER_END_ALL = 1, TOVA_DESERIALIZER_END_ABANDONED = 2 };

struct TDeserializerSink {
    void* fSink;
    tova_bool (*fNewUnit)(TDeserializerSink* self, void** out_unit);
    int32_t (*fReadUnit)(TDeserializerSink* self, void* in_unit, TPackedDataReaderOps* in_reader);
    void (*fEndUnit)(TDeserializerSink* self, void* in_unit, int32_t in_code);  // may be nil
};

// ---- Writer --------------------------------------------------------------------------------
tova_bool PackedDataWriter_Initialize(PackedDataWriter* self, TPackedDataOutputProc in_output, void* in_user);
// The same over another code line's memory and character sets.
tova_bool PackedDataWriter_InitializeFor(PackedDataWriter* self, const TPackedDataLine* in_line,
                                         TPackedDataOutputProc in_output, void* in_user);
void PackedDataWriter_GetOps(PackedDataWriter* self, TPackedDataWriterOps* out_ops);
int32_t PackedDataWriter_TotalLength(const PackedDataWriter* self);
void PackedDataWriter_Finalize(PackedDataWriter* self);

// ---- Reader --------------------------------------------------------------------------------
tova_bool PackedDataReader_Initialize(PackedDataReader* self, TPackedDataInputProc in_input, void* in_user);
tova_bool PackedDataReader_InitializeFor(PackedDataReader* self, const TPackedDataLine* in_line,
                                         TPackedDataInputProc in_input, void* in_user);
void PackedDataReader_GetOps(PackedDataReader* self, TPackedDataReaderOps* out_ops);
int32_t PackedDataReader_TotalLength(const PackedDataReader* self);
void PackedDataReader_Finalize(PackedDataReader* self);
tova_bool PackedDataReader_IsPackedData(const void* in_buf, int32_t in_len);

// ---- Serializer ----------------------------------------------------------------------------
enum : uint32_t {
    TOVA_SERIALIZER_ST_DONE = 1,
    TOVA_SERIALIZER_ST_NEXT_UNIT = 2,
    TOVA_SERIALIZER_ST_BEGIN_UNIT = 3,
    TOVA_SERIALIZER_ST_WRITE_UNIT = 4,
    TOVA_SERIALIZER_ST_END_UNIT = 5,
    TOVA_SERIALIZER_ST_FLUSH_WRITE = 6,
    TOVA_SERIALIZER_ST_FLUSH_BEGIN = 7,
    TOVA_SERIALIZER_ST_FLUSH_END = 8,
    TOVA_SERIALIZER_ST_MASK = 0x0F,
    TOVA_SERIALIZER_HAS_EOF = 0x10,
};

struct TSerializer {
    uint32_t fFlag;
    TSerializerSource* fSource;
    TPackedDataWriterOps* fWriter;
    void* fUnit;
};
inline uint32_t TSerializer_State(const TSerializer* self) { return self->fFlag & TOVA_SERIALIZER_ST_MASK; }

tova_bool TSerializer_Initialize(TSerializer* self, TSerializerSource* in_source, TPackedDataWriterOps* in_writer);
int32_t TSerializer_Run(TSerializer* self, int32_t in_time_limit_ms);
void TSerializer_Terminate(TSerializer* self);
void TSerializer_Finalize(TSerializer* self);

int32_t TSerializer_WriteInt(TPackedDataWriterOps* in_writer, int32_t in_value);
int32_t TSerializer_WriteBool(TPackedDataWriterOps* in_writer, tova_bool in_value);
int32_t TSerializer_WriteBytes(TPackedDataWriterOps* in_writer, const void* in_bytes, int32_t in_len);
int32_t TSerializer_WriteText(TPackedDataWriterOps* in_writer, const char* in_text, int32_t in_len,
                              int32_t in_charset);

// ---- Deserializer --------------------------------------------------------------------------
enum : uint32_t {
    TOVA_DESERIALIZER_ST_DONE = 1,
    TOVA_DESERIALIZER_ST_NEXT_UNIT = 2,
    TOVA_DESERIALIZER_ST_READ_UNIT = 3,
    TOVA_DESERIALIZER_ST_FILL_NEXT = 4,
    TOVA_DESERIALIZER_ST_FILL_READ = 5,
    TOVA_DESERIALIZER_ST_MASK = 0x0F,
    TOVA_DESERIALIZER_FLAG_EOF = 0x10,
};

struct TDeserializer {
    uint32_t fFlag;
    TDeserializerSink* fSink;
    TPackedDataReaderOps* fReader;
    void* fUnit;
};

tova_bool TDeserializer_Initialize(TDeserializer* self, TDeserializerSink* in_sink, TPackedDataReaderOps* in_reader);
int32_t TDeserializer_Run(TDeserializer* self, int32_t in_time_limit_ms);
void TDeserializer_Finalize(TDeserializer* self);

// Bytes and texts point into the reader's locked buffer, valid until unit control 1 or 2.
int32_t TDeserializer_ReadInt(TPackedDataReaderOps* in_reader, int32_t* out_value);
int32_t TDeserializer_ReadBool(TPackedDataReaderOps* in_reader, tova_bool* out_value);
int32_t TDeserializer_ReadBytes(TPackedDataReaderOps* in_reader, const uint8_t** out_bytes, int32_t* out_len);
int32_t TDeserializer_ReadText(TPackedDataReaderOps* in_reader, const char** out_text, int32_t* out_len);
