// Packed data: the byte container of saved object state (the visit history's
// format, magic "SKPKDDAT"), its writer and reader, and the time-sliced
// serializer and deserializer that drive them.
//
// The format and the machines are the first line's to the byte: one codec
// serves both lines, this one with its own memory and its UTF-8 id (30).
// Work is resumable: a step may answer TOVA_E_WOULDBLOCK (or -3 waiting for
// input) and be called again; every state change leaves the records
// consistent.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/coll/tova_coll_packeddata.h"

namespace tova2 {

// UTF-8 among the second line's character sets: texts are reported in it.
inline constexpr int32_t TOVA_PACKEDDATA_TEXT_CHARSET = 30;
// A copy of the text in the set texts are reported in, for the caller to
// free; the text is copied as it is when its set is that one or none (-1).
// Nil when it has no form in that set (*out_err 0) or without memory
// (*out_err -6).
[[nodiscard]] char* TPackedData_TextInUTF8(const char* text, int32_t length, int32_t charset, int32_t* out_length,
                                           int32_t* out_err);
// Data writes are refused while the writer holds more bytes than this:
// TOVA_E_WOULDBLOCK (flush first) when complete items wait, TOVA_E_NOMEM when
// the open item alone is that large. Long runs belong in streams.
inline constexpr int32_t TOVA_PACKEDDATA_HOLD_LIMIT = 4096;

using TPackedData = ::TPackedData;
using TPackedDataWriter = ::PackedDataWriter;
using TPackedDataReader = ::PackedDataReader;
using TPackedDataWriterOps = ::TPackedDataWriterOps;
using TPackedDataReaderOps = ::TPackedDataReaderOps;
using TPackedDataOutputProc = ::TPackedDataOutputProc;
using TPackedDataInputProc = ::TPackedDataInputProc;
using TSrlzVerInfo = ::TSrlzVerInfo;
using TSerializerValue = ::TSerializerValue;
using TSerializerSource = ::TSerializerSource;
using TDeserializerSink = ::TDeserializerSink;
using TSerializer = ::TSerializer;
using TDeserializer = ::TDeserializer;

// False when the sink (source) is nil or the working buffer, a handle of
// 1024 bytes at first, cannot be made.
[[nodiscard]] tova_bool TPackedDataWriter_Init(TPackedDataWriter* writer, TPackedDataOutputProc sink, void* user);
void TPackedDataWriter_Done(TPackedDataWriter* writer);
// The writer's table of eight procedures for a serializer.
void TPackedDataWriter_GetTable(TPackedDataWriter* writer, TPackedDataWriterOps* out_table);

[[nodiscard]] tova_bool TPackedDataReader_Init(TPackedDataReader* reader, TPackedDataInputProc source, void* user);
void TPackedDataReader_Done(TPackedDataReader* reader);
void TPackedDataReader_GetTable(TPackedDataReader* reader, TPackedDataReaderOps* out_table);

// True for at least 16 bytes that begin with four zero bytes and the magic.
using ::PackedDataReader_IsPackedData;

// True when the writer accepted the source's version information.
inline tova_bool TSerializer_Init(TSerializer* serializer, TSerializerSource* source, TPackedDataWriterOps* writer)
{
    return ::TSerializer_Initialize(serializer, source, writer);
}
// Budget in milliseconds (negative: none). 0 when everything is written, -2 to
// be resumed, -6 or -1 on failure (the failed unit is written as abandoned).
inline int32_t TSerializer_Step(TSerializer* serializer, int32_t budget_ms)
{
    return ::TSerializer_Run(serializer, budget_ms);
}

inline tova_bool TDeserializer_Init(TDeserializer* deserializer, TDeserializerSink* consumer,
                                    TPackedDataReaderOps* reader)
{
    return ::TDeserializer_Initialize(deserializer, consumer, reader);
}
// 0 when everything is read, -2 or -3 to be resumed, -6 or -1 on failure.
inline int32_t TDeserializer_Step(TDeserializer* deserializer, int32_t budget_ms)
{
    return ::TDeserializer_Run(deserializer, budget_ms);
}

}  // namespace tova2
