// Saved blocks of packed data: the serializer into a growing vhandle, the
// deserializer over bytes the host hands back.
#include "tova/libwww/browser/tova_browser_packedblock.h"

#include <cstring>

namespace {

// The vhandle is owned by iTBrowser_SaveBlock, which frees it on failure. fLength counts the bytes
// appended so far and is also the offset of the next append.
struct BlockOutput {
    tova_vhandle fBlock;
    int32_t fLength;
};

// Takes a piece whole or not at all: with 100 bytes held, a piece of 40 grows the block to 140 and
// is copied to offset 100. On failure fLength and the written count show nothing added.
int32_t AppendToBlock(void* user, const void* data, int32_t length, int32_t* written)
{
    auto* out = static_cast<BlockOutput*>(user);
    *written = 0;
    // Compared by subtraction, because the sum itself could overflow int32_t.
    if (length > INT32_MAX - out->fLength)
        return TOVA_E_NOMEM;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
        if (!tova_std_vhandle_realloc(out->fBlock, out->fLength + length))
            return TOVA_E_NOMEM;
    }
    // Locked only after the block has grown, since growing may move its bytes.
    TovaLocked<uint8_t, tova_vhandle> block(out->fBlock);
    std::memcpy(block.get() + out->fLength, data, size_t(length));
    out->fLength += length;
    *written = length;
    return TOVA_E_OK;
}

struct BlockInput {
    const uint8_t* fBytes;
    int32_t fLength;
    int32_t fAt;
};

// Hands out the bytes in pieces of at most the room given: 10 bytes with room for 4 go out as 4, 4
// and 2, and the next call answers TOVA_E_EOF.
int32_t ReadFromBytes(void* user, void* buffer, int32_t room, int32_t* read)
{
    auto* in = static_cast<BlockInput*>(user);
    *read = 0;
    if (in->fAt >= in->fLength)
        return TOVA_E_EOF;
    const int32_t n = room < in->fLength - in->fAt ? room : in->fLength - in->fAt;
    std::memcpy(buffer, in->fBytes + in->fAt, size_t(n));
    in->fAt += n;
    *read = n;
    return TOVA_E_OK;
}

}  // namespace

int32_t iTBrowser_SaveBlock(TSerializerSource* source, tova_vhandle* out_block, int32_t* out_length)
{
    *out_block = tova_vhandle_nil;
    *out_length = 0;
    BlockOutput out{tova_vhandle_nil, 0};
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
        // An empty block gives AppendToBlock a handle to grow from its first call.
        out.fBlock = tova_std_vhandle_alloc(0);
    }
    if (!out.fBlock)
        return TOVA_E_NOMEM;
    PackedDataWriter writer;
    if (!PackedDataWriter_Initialize(&writer, AppendToBlock, &out)) {
        tova_std_vhandle_free(out.fBlock);
        return TOVA_E_NOMEM;
    }
    TPackedDataWriterOps ops;
    PackedDataWriter_GetOps(&writer, &ops);
    TSerializer serializer;
    int32_t result = TOVA_E_GENERIC;
    if (TSerializer_Initialize(&serializer, source, &ops)) {
        // The output always takes everything, so a run only stops when it is done or failed.
        result = TSerializer_Run(&serializer, -1);
        // Ended before the writer, whose ops it was set up with.
        TSerializer_Finalize(&serializer);
    }
    PackedDataWriter_Finalize(&writer);
    if (result != TOVA_E_OK) {
        tova_std_vhandle_free(out.fBlock);
        return result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
    }
    *out_block = out.fBlock;
    *out_length = out.fLength;
    return TOVA_E_OK;
}

// Nothing here takes back what the sink received before a failure, so the caller must cope with a
// partly filled sink.
int32_t iTBrowser_LoadBlock(TDeserializerSink* sink, const void* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return TOVA_E_GENERIC;
    BlockInput in{static_cast<const uint8_t*>(bytes), length, 0};
    PackedDataReader reader;
    if (!PackedDataReader_Initialize(&reader, ReadFromBytes, &in))
        return TOVA_E_NOMEM;
    TPackedDataReaderOps ops;
    PackedDataReader_GetOps(&reader, &ops);
    TDeserializer deserializer;
    (void)TDeserializer_Initialize(&deserializer, sink, &ops);
    int32_t result = TDeserializer_Run(&deserializer, -1);
    // All the input is at hand: a unit still waiting for more was cut off.
    for (int32_t turns = 0; result == TOVA_E_WOULDBLOCK && turns < 1000000; ++turns)
        result = TDeserializer_Run(&deserializer, -1);
    TDeserializer_Finalize(&deserializer);
    PackedDataReader_Finalize(&reader);
    if (result == TOVA_E_OK)
        return TOVA_E_OK;
    // A run still blocked after the last turn ends here as TOVA_E_GENERIC, like damaged data.
    return result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
}
