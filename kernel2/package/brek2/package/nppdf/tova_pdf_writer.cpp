// The PDF package's output pipeline over this line's memory manager.
#include "tova_pdf_writer.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Four callbacks give writer buffers their vhandle memory, and kMemory bundles them for the shared
// writer code. A buffer knows its block by an opaque owner word, the vhandle's id cast to a
// pointer, from which the lock and resize callbacks rebuild the handle. The public functions check
// their arguments and forward to their global-namespace counterparts.
tova_vhandle Memory_Alloc(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return tova_std_vhandle_alloc(size);
}

void Memory_Free(tova_vhandle handle) { tova_std_vhandle_free(handle); }

// The owner word carries the vhandle's id.
tova_vhandle OwnerHandle(void* owner) { return tova_vhandle{uint32_t(reinterpret_cast<uintptr_t>(owner))}; }

void* Memory_Lock(void* owner, tova_bool lock)
{
    // Locking answers the block's address; unlocking has no address to give, so the nil below is
    // no failure.
    if (lock) return tova_std_vhandle_lock(OwnerHandle(owner));
    tova_std_vhandle_unlock(OwnerHandle(owner));
    return nullptr;
}

tova_bool Memory_Resize(void* owner, int32_t new_size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return tova_std_vhandle_realloc(OwnerHandle(owner), new_size);
}

constexpr ::TWriterMemory kMemory{Memory_Alloc, Memory_Free, Memory_Lock, Memory_Resize};

}  // namespace

int32_t TRingBuffer_Seek(int32_t in_head, int32_t in_tail, int32_t* inout_cur_off, int32_t in_delta, int32_t in_mode)
{
    TOVA_ASSERT(in_head >= 0);
    TOVA_ASSERT(in_head <= in_tail);
    TOVA_ASSERT(in_head <= *inout_cur_off && *inout_cur_off <= in_tail);
    // The offset is moved and kept inside head..tail, while target is where it would have landed.
    // With head 0, tail 100 and an offset of 40, a delta of 90 in mode 1 leaves the offset at 100
    // and answers 130.
    const int64_t target = ::TRingBuffer_SeekWithin(inout_cur_off, in_head, in_tail, in_delta, in_mode);
    if (target > INT32_MAX) return INT32_MAX;
    if (target < INT32_MIN) return INT32_MIN;
    return int32_t(target);
}

tova_bool TGrowBuffer_InitHandle(TGrowBuffer* gb, tova_vhandle handle, int32_t granularity)
{
    if (!handle) return tova_false;
    return ::TGrowBuffer_Initialize(gb, reinterpret_cast<void*>(uintptr_t(handle.fId)), Memory_Lock, Memory_Resize,
                                    tova_std_vhandle_size(handle), granularity);
}

tova_bool TWriterBuffer_Init(TWriterBuffer* wb, int32_t size) { return ::TWriterBuffer_InitIn(wb, size, &kMemory); }

void TWriterBuffer_SetGranularity(::TWriterBuffer* wb, int32_t granularity)
{
    // Zero or a negative value leaves the present block size as it is.
    if (granularity <= 0) return;
    // Rounds up to a multiple of 32: 1 gives 32, 32 stays, 33 gives 64.
    wb->fGrow.fBlockSize = int32_t((int64_t(granularity) + 31) / 32 * 32);
}

tova_bool TWriterGenerator_Init(TWriterGenerator* gen, void* user, TWriterGenerateProc in_generate,
                                TWriterLockProc in_lockunlock)
{
    TOVA_ASSERT(in_generate && in_lockunlock);
    return ::TWriterGenerator_Init(gen, user, in_generate, in_lockunlock);
}

tova_bool TWriterFormatter_Init(TWriterFormatter* fmt, const TWriterFormatClass* in_class)
{
    TOVA_ASSERT(in_class);
    return ::TWriterFormatter_Init(fmt, in_class);
}

tova_bool TWriterFormatClass_Init(TWriterFormatClass* cls, TWriterFormatProc in_format, TWriterFormatterTidyProc del)
{
    TOVA_ASSERT(in_format);
    return ::TWriterFormatterClass_Init(cls, in_format, del);
}

tova_bool TWriter_Init(TWriter* w, TWriterGenerator* in_generator, TWriterFormatter* in_formatter)
{
    TOVA_ASSERT(in_generator && in_formatter);
    return ::TWriter_InitIn(w, in_generator, in_formatter, &kMemory);
}

}  // namespace tova2
