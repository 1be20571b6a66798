// Stream implementation records: what a handle stream keeps behind its
// handle. Each record begins with its kind's class, the table of procedures
// that reads, writes, lends buffers and seeks for that kind, and four words
// the kind fills after set-up (the first is its flag word); the kind's own
// fields follow.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// One static table per kind. The handle stream calls every slot but the
// third, which no caller uses; tidying calls only the last, which may be
// empty.
struct TStreamImplClass {
    int32_t (*fRead)(void* impl, void* buffer, int32_t length, int32_t* out_count);
    int32_t (*fWrite)(void* impl, const void* bytes, int32_t length, tova_bool final, int32_t* out_count);
    int32_t (*fReserved)(void* impl);
    int32_t (*fLockBuf)(void* impl, void** out_ptr, int32_t* out_length, tova_bool* out_final, int32_t side);
    int32_t (*fUnlockBuf)(void* impl, int32_t side, void* ptr, int32_t length, tova_bool final);
    int32_t (*fSeek)(void* impl, int32_t offset, int32_t type, int32_t* out_position, int32_t side);
    int32_t (*fLength)(void* impl);
    void (*fTidy)(void* impl);
};

inline constexpr int TSTREAMIMPL_HEAD_WORDS = 4;

struct TStreamImpl {
    const TStreamImplClass* fClass;  // empty after tidying
    uint32_t fWords[TSTREAMIMPL_HEAD_WORDS];
};

// Stores the class and clears the four head words; nothing after the head
// is touched.
void TStreamImpl_Init(void* record, const TStreamImplClass* klass);
// Runs the class's tidy procedure, when it has one, then empties the class
// word. A record without a class (never set up, or tidied already) is left
// alone: there is no kind to tidy.
void TStreamImpl_Tidy(void* record);

}  // namespace tova2
