// Packed data over the second line's memory manager.
#include "tova/libtova/util/tova_packeddata.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The working buffer is one variable-size handle; the codec reaches it only
// between lock and unlock, so the manager may move it at any other time.
void* LockBuffer(void* owner, tova_bool lock)
{
    const tova_vhandle h = static_cast<TGrowBlock*>(owner)->fBlock.fVHandle;
    if (lock)
        return tova_std_vhandle_lock(h);
    tova_std_vhandle_unlock(h);
    return nullptr;
}

tova_bool ResizeBuffer(void* owner, int32_t size)
{
    return tova_std_vhandle_realloc(static_cast<TGrowBlock*>(owner)->fBlock.fVHandle, size);
}

tova_bool MakeBuffer(TGrowBlock* out_block, int32_t size)
{
    out_block->fKind = TOVA_GROWBLOCK_VHANDLE;
    out_block->fBlock.fVHandle = tova_std_vhandle_alloc(size);
    if (!out_block->fBlock.fVHandle)
        return tova_false;
    return TGrowBuffer_Initialize(&out_block->fGrow, out_block, LockBuffer, ResizeBuffer, size, size);
}

void FreeBuffer(TGrowBlock* io_block)
{
    if (io_block->fKind == TOVA_GROWBLOCK_VHANDLE && io_block->fBlock.fVHandle)
        tova_std_vhandle_free(io_block->fBlock.fVHandle);
    io_block->fBlock.fVHandle = tova_vhandle_nil;
}

// Texts are stored as given: the second line's strings register no converter.
// Writing stops at 4096 held bytes, so memory stays bounded whatever is saved.
constexpr TPackedDataLine kSecondLine = {MakeBuffer, FreeBuffer, TOVA_PACKEDDATA_TEXT_CHARSET, tova_false,
                                         TOVA_PACKEDDATA_HOLD_LIMIT};

}  // namespace

char* TPackedData_TextInUTF8(const char* text, int32_t length, int32_t charset, int32_t* out_length,
                             int32_t* out_err)
{
    *out_err = TOVA_E_OK;
    const bool as_given = charset < 0 || charset == TOVA_PACKEDDATA_TEXT_CHARSET;
    int32_t consumed = length;
    const int32_t need =
        as_given ? length : CharSet_TranscodeSS(nullptr, text, &consumed, TOVA_PACKEDDATA_TEXT_CHARSET, charset);
    const bool convertible = need >= 0 && consumed == length;
    char* out = convertible ? static_cast<char*>(tova_std_memory_alloc(need + 1)) : nullptr;
    if (convertible && !out)
        *out_err = TOVA_E_NOMEM;
    if (!out)
        return nullptr;
    consumed = length;
    // The measure may be a bound: the length is what the conversion wrote.
    *out_length = as_given ? (tova_mem_copy(out, text, length), length)
                           : CharSet_TranscodeSS(out, text, &consumed, TOVA_PACKEDDATA_TEXT_CHARSET, charset);
    if (*out_length < 0) {
        tova_std_memory_free(out);
        return nullptr;
    }
    return out;
}

tova_bool TPackedDataWriter_Init(TPackedDataWriter* writer, TPackedDataOutputProc sink, void* user)
{
    return ::PackedDataWriter_InitializeFor(writer, &kSecondLine, sink, user);
}

void TPackedDataWriter_Done(TPackedDataWriter* writer) { ::PackedDataWriter_Finalize(writer); }

void TPackedDataWriter_GetTable(TPackedDataWriter* writer, TPackedDataWriterOps* out_table)
{
    ::PackedDataWriter_GetOps(writer, out_table);
}

tova_bool TPackedDataReader_Init(TPackedDataReader* reader, TPackedDataInputProc source, void* user)
{
    return ::PackedDataReader_InitializeFor(reader, &kSecondLine, source, user);
}

void TPackedDataReader_Done(TPackedDataReader* reader) { ::PackedDataReader_Finalize(reader); }

void TPackedDataReader_GetTable(TPackedDataReader* reader, TPackedDataReaderOps* out_table)
{
    ::PackedDataReader_GetOps(reader, out_table);
}

}  // namespace tova2
