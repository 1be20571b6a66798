// JPEG decoder over libjpeg: suspending source, tank memory manager, state steps.
//
// libjpeg leaves through longjmp on every error. RunSteps holds the setjmp;
// nothing from there down to libjpeg's calls owns a C++ object with a
// destructor, and the frame lock taken inside is recorded in the decoder so
// that the caller releases it whichever way RunSteps returns.
//
// Memory: the library's own manager allocates from the system heap, so right
// after the decompression object is made its manager is replaced by one that
// takes every later block from the tank. Only the two small blocks that
// creating the object makes (the library manager and its first pool) stay with
// the library; they are handed back at destruction.
#include "tova/libcodec/tova_decoder_ijgjpeg.h"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

struct jvirt_sarray_control {
    JSAMPARRAY fMem;
    JDIMENSION fRows, fColumns;
    boolean fPreZero;
    jvirt_sarray_control* fNext;
};

struct jvirt_barray_control {
    JBLOCKARRAY fMem;
    JDIMENSION fRows, fColumns;
    boolean fPreZero;
    jvirt_barray_control* fNext;
};

namespace {

constexpr int32_t kBufferBytes = 4096;
constexpr int32_t kError = TOVA_POLL_DONE | TOVA_POLL_ERROR;
constexpr int32_t kFailedState = 9;
constexpr size_t kAlign = 32;  // the library's SIMD routines expect this
constexpr int kMsgNoMemory = 54;
constexpr JDIMENSION kRowSkew = 4;
constexpr size_t kFrameSkew = 4;

enum : int32_t {
    kFlagPastEnd = 2,
    kFlagOnePass = 4,
    kFlagBuffered = 8,
};

// ---- Tank memory manager --------------------------------------------------------------

struct TJPEGAlloc {
    TJPEGAlloc* fNext;
};
constexpr size_t kHeader = (sizeof(TJPEGAlloc) + kAlign - 1) / kAlign * kAlign;

struct TJPEGMemory {
    jpeg_memory_mgr fPub;
    jpeg_memory_mgr* fLibrary;
    TJPEGAlloc* fPools[JPOOL_NUMPOOLS];
    jvirt_sarray_control* fVirtS;
    jvirt_barray_control* fVirtB;
};

TJPEGMemory* Mem(j_common_ptr cinfo) { return reinterpret_cast<TJPEGMemory*>(cinfo->mem); }

void* TankAlloc(j_common_ptr cinfo, int pool, size_t bytes)
{
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    if (bytes > 0x7FFFFF00u - kHeader - kAlign)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    tova_memory_push_from(TOVA_MEMFROM_JPEG);
    void* block = tova_std_memory_alloc(static_cast<int32_t>(bytes + kHeader + kAlign));
    tova_memory_pop_from();
    if (!block)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    // The header sits just before the aligned start.
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHeader + kAlign - 1) & ~(uintptr_t{kAlign} - 1);
    auto* head = reinterpret_cast<TJPEGAlloc*>(start - sizeof(TJPEGAlloc));
    // Free needs the block start: keep it in the word before the header.
    TJPEGMemory* m = Mem(cinfo);
    head->fNext = m->fPools[pool];
    m->fPools[pool] = head;
    reinterpret_cast<void**>(head)[-1] = block;
    return reinterpret_cast<void*>(start);
}

void* AllocSmall(j_common_ptr cinfo, int pool, size_t bytes) { return TankAlloc(cinfo, pool, bytes); }

// `rows` rows of `rowBytes` each in one block, after the aligned row pointers.
template <class Row>
Row* AllocRows(j_common_ptr cinfo, int pool, size_t rowBytes, JDIMENSION rows, int which)
{
    const size_t pointers = (size_t{rows} * sizeof(Row) + kAlign - 1) / kAlign * kAlign;
    if (rows != 0 && rowBytes > (0x7F000000u - pointers) / rows)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, which);
    auto* base = static_cast<uint8_t*>(TankAlloc(cinfo, pool, pointers + rowBytes * rows));
    auto* array = reinterpret_cast<Row*>(base);
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = reinterpret_cast<Row>(base + pointers + rowBytes * r);
    return array;
}

// A virtual array's record, put first on its kind's list; the array itself
// is made when the arrays are realized.
template <class Control>
Control* RequestVirt(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION width, JDIMENSION rows,
                     Control** list)
{
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    auto* v = static_cast<Control*>(TankAlloc(cinfo, pool, sizeof(Control)));
    *v = Control{nullptr, rows, width, preZero, *list};
    *list = v;
    return v;
}

JSAMPARRAY AllocSArray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows)
{
    // Rows are padded as the library pads them: its vector code may write past the width.
    const size_t rowBytes = (size_t{samples} * sizeof(JSAMPLE) + 2 * kAlign - 1) / (2 * kAlign) * (2 * kAlign);
    return AllocRows<JSAMPROW>(cinfo, pool, rowBytes, rows, 3);
}

JBLOCKARRAY AllocBArray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows)
{
    const size_t rowBytes = size_t{blocks} * sizeof(JBLOCK);
    return AllocRows<JBLOCKROW>(cinfo, pool, rowBytes, rows, 4);
}

jvirt_sarray_ptr RequestVirtSArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samples,
                                   JDIMENSION rows, JDIMENSION)
{
    return RequestVirt(cinfo, pool, preZero, samples, rows, &Mem(cinfo)->fVirtS);
}

jvirt_barray_ptr RequestVirtBArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocks,
                                   JDIMENSION rows, JDIMENSION)
{
    return RequestVirt(cinfo, pool, preZero, blocks, rows, &Mem(cinfo)->fVirtB);
}

// Makes each array of a list not made yet, cleared where it was asked for.
template <class Control, class Array>
void Realize(j_common_ptr cinfo, Control* list, Array (*alloc)(j_common_ptr, int, JDIMENSION, JDIMENSION),
             size_t unit)
{
    for (Control* v = list; v; v = v->fNext) {
        if (v->fMem)
            continue;
        v->fMem = alloc(cinfo, JPOOL_IMAGE, v->fColumns, v->fRows);
        if (v->fPreZero)
            for (JDIMENSION r = 0; r < v->fRows; ++r)
                std::memset(v->fMem[r], 0, size_t{v->fColumns} * unit);
    }
}

// Every virtual array is held whole in memory: no backing store is ever needed.
void RealizeVirtArrays(j_common_ptr cinfo)
{
    Realize(cinfo, Mem(cinfo)->fVirtS, AllocSArray, sizeof(JSAMPLE));
    Realize(cinfo, Mem(cinfo)->fVirtB, AllocBArray, sizeof(JBLOCK));
}

JSAMPARRAY AccessVirtSArray(j_common_ptr cinfo, jvirt_sarray_ptr v, JDIMENSION start, JDIMENSION rows, boolean)
{
    if (!v->fMem || start > v->fRows || rows > v->fRows - start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return v->fMem + start;
}

JBLOCKARRAY AccessVirtBArray(j_common_ptr cinfo, jvirt_barray_ptr v, JDIMENSION start, JDIMENSION rows, boolean)
{
    if (!v->fMem || start > v->fRows || rows > v->fRows - start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return v->fMem + start;
}

void FreePool(j_common_ptr cinfo, int pool)
{
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    TJPEGMemory* m = Mem(cinfo);
    if (pool == JPOOL_IMAGE) {
        m->fVirtS = nullptr;
        m->fVirtB = nullptr;
    }
    TJPEGAlloc* a = m->fPools[pool];
    m->fPools[pool] = nullptr;
    while (a) {
        TJPEGAlloc* next = a->fNext;
        tova_std_memory_free(reinterpret_cast<void**>(a)[-1]);
        a = next;
    }
}

void SelfDestruct(j_common_ptr cinfo)
{
    for (int pool = JPOOL_NUMPOOLS - 1; pool >= JPOOL_PERMANENT; --pool)
        FreePool(cinfo, pool);
    TJPEGMemory* m = Mem(cinfo);
    jpeg_memory_mgr* library = m->fLibrary;
    tova_std_memory_free(m);
    cinfo->mem = library;
    (*library->self_destruct)(cinfo);
}

// Replaces the library's manager; on failure the library's one stays.
void InstallTankMemory(j_common_ptr cinfo)
{
    tova_memory_push_from(TOVA_MEMFROM_JPEG);
    auto* m = static_cast<TJPEGMemory*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(TJPEGMemory))));
    tova_memory_pop_from();
    if (!m)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    m->fPub.alloc_small = AllocSmall;
    m->fPub.alloc_large = AllocSmall;
    m->fPub.alloc_sarray = AllocSArray;
    m->fPub.alloc_barray = AllocBArray;
    m->fPub.request_virt_sarray = RequestVirtSArray;
    m->fPub.request_virt_barray = RequestVirtBArray;
    m->fPub.realize_virt_arrays = RealizeVirtArrays;
    m->fPub.access_virt_sarray = AccessVirtSArray;
    m->fPub.access_virt_barray = AccessVirtBArray;
    m->fPub.free_pool = FreePool;
    m->fPub.self_destruct = SelfDestruct;
    m->fPub.max_memory_to_use = cinfo->mem->max_memory_to_use;
    m->fPub.max_alloc_chunk = cinfo->mem->max_alloc_chunk;
    m->fLibrary = cinfo->mem;
    cinfo->mem = &m->fPub;
}

// ---- Records --------------------------------------------------------------------------

struct TJPEGBlock {
    jpeg_decompress_struct fInfo;  // first: the error exit finds the block from it
    jpeg_error_mgr fErr;
    jmp_buf fJump;
};

struct TIJGJPEGDecoderRecord;

struct TJPEGSource {
    jpeg_source_mgr fPub;
    TIJGJPEGDecoderRecord* fDecoder;
    JOCTET fBuffer[kBufferBytes];
};

struct TIJGJPEGDecoderRecord {
    TIJGJPEGDecoderClass* fClass;
    TWWWImage fImage;
    int32_t fState;
    int32_t fFlags;
    const uint8_t* fData;
    int32_t fTotal;
    int32_t fAvail;
    int32_t fConsumed;
    int32_t fPendingSkip;
    tova_bool fWanted;  // libjpeg suspended for want of bytes since the last feed
    int32_t fPixelType;
    TJPEGBlock* fBlock;
    JSAMPARRAY fRowBuf;
    int32_t fRowBufRows;
    int32_t fReqWidth, fReqHeight;  // of the current call
    TWWWPixelMap* fFrame;           // locked while a call runs
    uint8_t* fFramePixels;
};

TJPEGSource* Source(TJPEGBlock* b) { return reinterpret_cast<TJPEGSource*>(b->fInfo.src); }

void ErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    tovaDebugPrintfPeer("JPEG Error : %s\n", text);
    longjmp(reinterpret_cast<TJPEGBlock*>(cinfo)->fJump, 1);
}

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    tovaDebugPrintfPeer("JPEG Warning : %s\n", text);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

bool MoreToCome(const TIJGJPEGDecoderRecord* d) { return d->fTotal == -1 || d->fTotal > d->fAvail; }

// Whether an arithmetic-coded picture, which is decoded only whole, has all
// its data: the total says so, or, when the caller has no total, the data
// ends with the end-of-image marker (after the header it stands nowhere
// else), so that a picture without a content length is decoded at all.
bool ArithmeticDataHere(const TIJGJPEGDecoderRecord* d)
{
    if (!MoreToCome(d))
        return true;
    return d->fTotal == -1 && d->fAvail >= 2 && d->fData[d->fAvail - 2] == 0xFF && d->fData[d->fAvail - 1] == 0xD9;
}

// Whether libjpeg may be handed every byte left and never suspend: all the
// content is here, so that a suspension can only be the end of the data,
// fatal either way, and the bytes a refill drops are never read again.
bool AllHere(j_decompress_ptr cinfo, const TIJGJPEGDecoderRecord* d)
{
    return cinfo->arith_code ? ArithmeticDataHere(d) : !MoreToCome(d);
}

// Every byte libjpeg has not yet used, straight from the caller's data, in
// place of the ones it has: they lie just before d->fConsumed, wherever
// they are held. False when none are left.
bool HandRest(TJPEGSource* src, TIJGJPEGDecoderRecord* d, size_t unused)
{
    d->fConsumed -= static_cast<int32_t>(unused);
    if (d->fPendingSkip) {
        if (int64_t{d->fConsumed} + d->fPendingSkip >= d->fAvail)
            return false;
        d->fConsumed += d->fPendingSkip;
        d->fPendingSkip = 0;
    }
    if (d->fConsumed >= d->fAvail)
        return false;
    src->fPub.next_input_byte = d->fData + d->fConsumed;
    src->fPub.bytes_in_buffer = static_cast<size_t>(d->fAvail - d->fConsumed);
    d->fConsumed = d->fAvail;
    return true;
}

// The caller's data is good for one call only: the bytes libjpeg holds of
// it go back to be handed again on the next.
void LetGoOfData(TIJGJPEGDecoderRecord* d)
{
    if (!d->fBlock || !d->fBlock->fInfo.src)
        return;
    TJPEGSource* src = Source(d->fBlock);
    const auto at = reinterpret_cast<uintptr_t>(src->fPub.next_input_byte);
    const auto buffer = reinterpret_cast<uintptr_t>(src->fBuffer);
    if (at >= buffer && at <= buffer + kBufferBytes)
        return;
    d->fConsumed -= static_cast<int32_t>(src->fPub.bytes_in_buffer);
    src->fPub.next_input_byte = src->fBuffer;
    src->fPub.bytes_in_buffer = 0;
}

boolean FillInput(j_decompress_ptr cinfo)
{
    TJPEGSource* src = reinterpret_cast<TJPEGSource*>(cinfo->src);
    TIJGJPEGDecoderRecord* d = src->fDecoder;
    // Arithmetic decoding cannot suspend: such a picture is decoded only once
    // all of it is there (state 2 waits). Any picture whose data is all
    // here is handed the rest without suspending, sparing libjpeg the step
    // back to the start of its unit at every refill. What libjpeg held
    // when it asked is used up.
    if (AllHere(cinfo, d) && HandRest(src, d, 0))
        return TRUE;
    d->fWanted = tova_true;
    // All the data was here (an arithmetic-coded picture without a total
    // counts so once its end marker has come) and libjpeg wants more: the
    // data ended short, and handing the same bytes again would go round
    // for ever.
    if (d->fPendingSkip == 0 && d->fConsumed >= d->fAvail && (d->fTotal == d->fAvail || AllHere(cinfo, d)))
        d->fFlags |= kFlagPastEnd;
    return FALSE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    TJPEGSource* src = reinterpret_cast<TJPEGSource*>(cinfo->src);
    if (static_cast<size_t>(count) <= src->fPub.bytes_in_buffer) {
        src->fPub.next_input_byte += count;
        src->fPub.bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    TIJGJPEGDecoderRecord* d = src->fDecoder;
    long rest = count - static_cast<long>(src->fPub.bytes_in_buffer);
    src->fPub.next_input_byte = src->fBuffer;
    src->fPub.bytes_in_buffer = 0;
    if (rest > 0x7FFFFFFF)
        rest = 0x7FFFFFFF;
    d->fPendingSkip = static_cast<int32_t>(rest);
}

// Hands libjpeg the next bytes: 0 to go on, else the code to return.
int32_t Feed(TIJGJPEGDecoderRecord* d)
{
    if (d->fFlags & kFlagPastEnd)
        return kError;
    if (d->fPendingSkip) {
        if (int64_t{d->fConsumed} + d->fPendingSkip >= d->fAvail)
            return MoreToCome(d) ? TOVA_POLL_WAIT : kError;
        d->fConsumed += d->fPendingSkip;
        d->fPendingSkip = 0;
    }
    TJPEGSource* src = Source(d->fBlock);
    const size_t unused = src->fPub.bytes_in_buffer;
    // Bytes libjpeg has not asked beyond yet are worth a try first; so is
    // the work left when everything is consumed and libjpeg asked for
    // nothing more (the end marker read, a total of -1 never says so).
    if (!d->fWanted && (unused > 0 || d->fConsumed >= d->fAvail))
        return 0;
    if (d->fConsumed >= d->fAvail && MoreToCome(d))
        return TOVA_POLL_WAIT;
    if (AllHere(&d->fBlock->fInfo, d)) {
        // With nothing left (then nothing is held either) libjpeg's next
        // want is the end of the data.
        HandRest(src, d, unused);
        d->fWanted = tova_false;
        return 0;
    }
    if (unused && src->fPub.next_input_byte != src->fBuffer)
        std::memmove(src->fBuffer, src->fPub.next_input_byte, unused);
    const int32_t room = kBufferBytes - static_cast<int32_t>(unused);
    if (room <= 0)
        return kError;
    int32_t take = d->fAvail - d->fConsumed;
    if (take > room)
        take = room;
    if (take > 0)
        std::memcpy(src->fBuffer + unused, d->fData + d->fConsumed, static_cast<size_t>(take));
    d->fConsumed += take;
    src->fPub.next_input_byte = src->fBuffer;
    src->fPub.bytes_in_buffer = unused + static_cast<size_t>(take);
    d->fWanted = tova_false;
    return 0;
}

void DestroyBlock(TIJGJPEGDecoderRecord* d)
{
    if (!d->fBlock)
        return;
    if (d->fBlock->fInfo.src)
        Source(d->fBlock)->fDecoder = d;
    jpeg_destroy_decompress(&d->fBlock->fInfo);
    tova_std_memory_free(d->fBlock);
    d->fBlock = nullptr;
    d->fRowBuf = nullptr;
}

// One routine per frame type, chosen once per pass: the type is not looked
// at again for every pixel.
using TRowWriter = void (*)(uint8_t* row, const JSAMPLE* s, int32_t width);

void WriteRowRGB16(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, s += 3) {
        const uint16_t v = static_cast<uint16_t>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3));
        std::memcpy(row + 2 * x, &v, 2);
    }
}

void WriteRowARGB16(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, s += 3) {
        const uint16_t v = static_cast<uint16_t>(((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3));
        std::memcpy(row + 2 * x, &v, 2);
    }
}

#ifdef JCS_EXTENSIONS
// For a 32-bit frame libjpeg writes blue, green, red and a filler byte: the
// frame's little-endian words once the filler is cleared, two at a time.
static_assert(std::endian::native == std::endian::little, "frame words are little-endian in memory");
constexpr J_COLOR_SPACE kWordSpace = JCS_EXT_BGRX;
constexpr int kWordComponents = 4;

// The words from x on, eight bytes a step.
void ClearFillersFrom(uint8_t* row, const JSAMPLE* s, int32_t x, int32_t width)
{
    for (; x + 2 <= width; x += 2) {
        uint64_t v;
        std::memcpy(&v, s + 4 * x, 8);
        v &= 0x00FFFFFF00FFFFFFu;
        std::memcpy(row + 4 * x, &v, 8);
    }
    if (x < width) {
        uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        v &= 0x00FFFFFFu;
        std::memcpy(row + 4 * x, &v, 4);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The copy is bound by the number of its instructions, not by memory: the
// widest words the processor has, picked once. The frame, written through
// the cache, is where the page's drawing reads it next.
// Two vectors of the target's own width a step, loaded and stored as such:
// a wider vector, or a copy of several at once, goes through the stack in
// pieces.
#define TOVA_JPEG_WORDS_LOOP(TVector, Load, Store, And, Splat)                                \
    constexpr int32_t kWords = static_cast<int32_t>(sizeof(TVector) / 4);                     \
    const TVector mask = Splat(0x00FFFFFF);                                                   \
    int32_t x = 0;                                                                            \
    for (; x + 2 * kWords <= width; x += 2 * kWords) {                                        \
        const TVector a = And(Load(reinterpret_cast<const TVector*>(s + 4 * x)), mask);        \
        const TVector b = And(Load(reinterpret_cast<const TVector*>(s + 4 * (x + kWords))), mask); \
        Store(reinterpret_cast<TVector*>(row + 4 * x), a);                                    \
        Store(reinterpret_cast<TVector*>(row + 4 * (x + kWords)), b);                         \
    }                                                                                         \
    ClearFillersFrom(row, s, x, width)

__attribute__((target("avx512f"))) void WriteRowWords64(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    TOVA_JPEG_WORDS_LOOP(__m512i, _mm512_loadu_si512, _mm512_storeu_si512, _mm512_and_si512, _mm512_set1_epi32);
}
__attribute__((target("avx2"))) void WriteRowWords32(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    TOVA_JPEG_WORDS_LOOP(__m256i, _mm256_loadu_si256, _mm256_storeu_si256, _mm256_and_si256, _mm256_set1_epi32);
}
void WriteRowWords16(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    TOVA_JPEG_WORDS_LOOP(__m128i, _mm_loadu_si128, _mm_storeu_si128, _mm_and_si128, _mm_set1_epi32);
}
#undef TOVA_JPEG_WORDS_LOOP

using TWordsWriter = void (*)(uint8_t*, const JSAMPLE*, int32_t);

TWordsWriter PickWordsWriter()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return WriteRowWords64;
    if (__builtin_cpu_supports("avx2"))
        return WriteRowWords32;
    return WriteRowWords16;
}

void WriteRowWords(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    static const TWordsWriter write = PickWordsWriter();
    write(row, s, width);
}
#else
void WriteRowWords(uint8_t* row, const JSAMPLE* s, int32_t width) { ClearFillersFrom(row, s, 0, width); }
#endif
#else
constexpr J_COLOR_SPACE kWordSpace = JCS_RGB;
constexpr int kWordComponents = 3;

void WriteRowWords(uint8_t* row, const JSAMPLE* s, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, s += 3) {
        const uint32_t v = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
        std::memcpy(row + 4 * x, &v, 4);
    }
}
#endif

// libjpeg's output for a frame type, and the routine that finishes its rows.
J_COLOR_SPACE OutputSpace(int32_t pixelType) { return pixelType == TOVA_WWWPIXMAP_RGB32 ? kWordSpace : JCS_RGB; }
int OutputComponents(int32_t pixelType) { return pixelType == TOVA_WWWPIXMAP_RGB32 ? kWordComponents : 3; }

TRowWriter RowWriter(int32_t pixelType)
{
    if (pixelType == TOVA_WWWPIXMAP_RGB16)
        return WriteRowRGB16;
    if (pixelType == TOVA_WWWPIXMAP_ARGB16)
        return WriteRowARGB16;
    return WriteRowWords;
}

// 0 when done with every row of the pass, 1 when suspended.
int32_t ReadScanlines(TIJGJPEGDecoderRecord* d)
{
    j_decompress_ptr cinfo = &d->fBlock->fInfo;
    TWWWPixelMap* f = d->fFrame;
    const int32_t height = static_cast<int32_t>(cinfo->output_height);
    const int32_t width = static_cast<int32_t>(cinfo->output_width) < f->fWidth ? static_cast<int32_t>(cinfo->output_width)
                                                                                 : f->fWidth;
    const TRowWriter write = RowWriter(d->fPixelType);
    uint8_t* const pixels = d->fFramePixels;
    const size_t rowBytes = static_cast<size_t>(f->fRowBytes);
    // The band grows row by row: an error exit leaves from inside the loop,
    // and the rows written until then stay visible.
    // As many rows as libjpeg makes at once (two for merged upsampling),
    // so that it keeps none back to copy out on the next call.
    const JDIMENSION batch = static_cast<JDIMENSION>(d->fRowBufRows);
    const bool intoFrame = kWordComponents == 4 && d->fPixelType == TOVA_WWWPIXMAP_RGB32 && !cinfo->buffered_image &&
                           static_cast<int32_t>(cinfo->output_width) == width &&
                           rowBytes >= static_cast<size_t>(width) * 4 && batch <= 4;
    JSAMPROW target[4];
    while (static_cast<int32_t>(cinfo->output_scanline) < height) {
        const int32_t top = static_cast<int32_t>(cinfo->output_scanline);
        JSAMPARRAY out = d->fRowBuf;
        if (intoFrame) {
            // libjpeg writes a row one word past its place in the frame, off
            // the vector width, so through the cache, and the row writer moves
            // it back while it is there: no copy of the row. Its last word
            // lands on the next row's first, and an error exit may leave a
            // row half written: only rows that hold nothing yet are used so.
            for (JDIMENSION i = 0; i < batch; ++i) {
                const int32_t y = top + static_cast<int32_t>(i);
                target[i] = y + 1 < f->fHeight && y >= f->fValidRows
                                ? pixels + static_cast<size_t>(y) * rowBytes + kFrameSkew
                                : d->fRowBuf[i];
            }
            out = target;
        }
        const int32_t rows = static_cast<int32_t>(jpeg_read_scanlines(cinfo, out, batch));
        if (rows == 0)
            return 1;
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = top + i;
            if (y >= f->fHeight)
                break;
            write(pixels + static_cast<size_t>(y) * rowBytes, out[i], width);
            // A new output pass starts again from the top, below a band a
            // consumer may not have taken yet.
            ImageDecoder_AddUpdateRows(f, y, y + 1);
            if (y + 1 > f->fValidRows)
                f->fValidRows = y + 1;
        }
    }
    return 0;
}

void UnlockFrame(TIJGJPEGDecoderRecord* d)
{
    if (!d->fFrame)
        return;
    if (d->fFramePixels)
        TWWWPixelMap_UnlockPixel(d->fFrame);
    TWWWImage_UnlockPixelMap(d->fImage, 0);
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
}

// Makes or reuses frame 0 at libjpeg's output size and locks it.
bool TakeFrame(TIJGJPEGDecoderRecord* d, int32_t w, int32_t h)
{
    TWWWImage image = d->fImage;
    UnlockFrame(d);
    if (TWWWImage_Frames(image) > 0) {
        // A start-over meets the frame its first attempt made.
        TWWWPixelMap* f = TWWWImage_LockPixelMap(image, 0);
        const bool same = f->fWidth == w && f->fHeight == h && f->fPixelMapType == d->fPixelType &&
                          (f->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA;
        TWWWImage_UnlockPixelMap(image, 0);
        if (!same) {
            TWWWImage_TidyFrame(image, 0);
            if (!TWWWImage_AppendFirstFrame(image, d->fPixelType, w, h))
                return false;
        }
    } else if (!TWWWImage_AppendFirstFrame(image, d->fPixelType, w, h)) {
        return false;
    }
    TWWWImageRecord* img = TWWWImage_Lock(image);
    img->fLoops = -2;
    TWWWImage_Unlock(image);
    d->fFrame = TWWWImage_LockPixelMap(image, 0);
    d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    if (!d->fFramePixels) {
        TWWWImage_UnlockPixelMap(image, 0);
        d->fFrame = nullptr;
        return false;
    }
    return true;
}

void StartOver(TIJGJPEGDecoderRecord* d)
{
    d->fState = 0;
    d->fConsumed = 0;
    d->fPendingSkip = 0;
    d->fWanted = tova_false;
    d->fFlags = kFlagOnePass | kFlagBuffered;
}

constexpr int32_t kLoopAgain = -100;

// The jump region. Returns a progress code, or kLoopAgain to run the loop on.
int32_t RunSteps(TIJGJPEGDecoderRecord* d)
{
    TJPEGBlock* block = d->fBlock;
    if (setjmp(block->fJump)) {
        const int code = block->fErr.msg_code;
        DestroyBlock(d);
        const bool onePass = (d->fFlags & kFlagOnePass) && !(d->fFlags & kFlagBuffered);
        if (code != kMsgNoMemory && onePass) {
            StartOver(d);
            return kLoopAgain;
        }
        d->fState = kFailedState;
        return kError;
    }
    j_decompress_ptr cinfo = &block->fInfo;
    for (;;) {
        switch (d->fState) {
        case 0: {
            cinfo->err = jpeg_std_error(&block->fErr);
            block->fErr.error_exit = ErrorExit;
            block->fErr.output_message = OutputMessage;
            jpeg_create_decompress(cinfo);
            InstallTankMemory(reinterpret_cast<j_common_ptr>(cinfo));
            auto* src = static_cast<TJPEGSource*>(
                (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(TJPEGSource)));
            src->fPub.init_source = InitSource;
            src->fPub.fill_input_buffer = FillInput;
            src->fPub.skip_input_data = SkipInput;
            src->fPub.resync_to_restart = jpeg_resync_to_restart;
            src->fPub.term_source = TermSource;
            src->fPub.next_input_byte = src->fBuffer;
            src->fPub.bytes_in_buffer = 0;
            src->fDecoder = d;
            cinfo->src = &src->fPub;
            // The row conversion writes these three types only; any other
            // would size the frame for pixels the rows do not fit.
            d->fPixelType = d->fClass->fPixelType;
            if (d->fPixelType != TOVA_WWWPIXMAP_RGB16 && d->fPixelType != TOVA_WWWPIXMAP_ARGB16)
                d->fPixelType = TOVA_WWWPIXMAP_RGB32;
            d->fState = 1;
            return kLoopAgain;
        }
        case 1: {
            const int r = jpeg_read_header(cinfo, TRUE);
            if (r == JPEG_SUSPENDED)
                return TOVA_POLL_CONTINUE;
            if (r != JPEG_HEADER_OK)
                ERREXIT(cinfo, JERR_NO_IMAGE);
            cinfo->out_color_space = OutputSpace(d->fPixelType);
            cinfo->dct_method = d->fClass->fFastDCT == 1 ? JDCT_IFAST : JDCT_ISLOW;
            cinfo->do_fancy_upsampling = d->fClass->fFancyUpsampling ? TRUE : FALSE;
            if (jpeg_has_multiple_scans(cinfo)) {
                // An arithmetic-coded picture waits for all its data: one pass.
                if ((d->fFlags & kFlagBuffered) || (MoreToCome(d) && !cinfo->arith_code))
                    d->fFlags |= kFlagBuffered;
                else
                    d->fFlags |= kFlagOnePass;
            }
            cinfo->buffered_image = (d->fFlags & kFlagBuffered) ? TRUE : FALSE;
            d->fState = 2;
            return kLoopAgain;
        }
        case 2: {
            if (cinfo->arith_code && !ArithmeticDataHere(d))
                return TOVA_POLL_WAIT;
            cinfo->scale_num = 1;
            cinfo->scale_denom = static_cast<unsigned>(IJGJPEGDecoder_ScaleDenominator(
                d->fReqWidth, d->fReqHeight, static_cast<int32_t>(cinfo->image_width),
                static_cast<int32_t>(cinfo->image_height)));
            if (!jpeg_start_decompress(cinfo))
                return TOVA_POLL_CONTINUE;
            if (cinfo->output_components != OutputComponents(d->fPixelType))
                ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
            if (!TakeFrame(d, static_cast<int32_t>(cinfo->output_width), static_cast<int32_t>(cinfo->output_height)))
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
            // The row starts off the vector width: libjpeg writes rows at
            // such a start through the cache, where the row writer reads
            // them next, and aligned rows past it straight to memory.
            d->fRowBufRows = cinfo->rec_outbuf_height > 0 && cinfo->rec_outbuf_height <= 4 ? cinfo->rec_outbuf_height : 1;
            d->fRowBuf = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                     cinfo->output_width * cinfo->output_components + kRowSkew,
                                                     static_cast<JDIMENSION>(d->fRowBufRows));
            for (int32_t i = 0; i < d->fRowBufRows; ++i)
                d->fRowBuf[i] += kRowSkew;
            d->fState = cinfo->buffered_image ? 6 : 3;
            return kLoopAgain;
        }
        case 6:
            if (!jpeg_start_output(cinfo, cinfo->input_scan_number))
                return TOVA_POLL_CONTINUE;
            d->fState = 7;
            return kLoopAgain;
        case 3:
        case 7:
            if (ReadScanlines(d))
                return TOVA_POLL_CONTINUE;
            d->fState = d->fState == 3 ? 4 : 8;
            return kLoopAgain;
        case 8:
            if (!jpeg_finish_output(cinfo))
                return TOVA_POLL_CONTINUE;
            d->fState = jpeg_input_complete(cinfo) ? 4 : 6;
            return kLoopAgain;
        case 4:
            if (!jpeg_finish_decompress(cinfo))
                return TOVA_POLL_CONTINUE;
            d->fState = 5;
            return kLoopAgain;
        case 5:
            DestroyBlock(d);
            return TOVA_POLL_DONE | TOVA_POLL_FRAME;
        default:
            ERREXIT(cinfo, JERR_BAD_STATE);
        }
    }
}

int32_t Loop(TIJGJPEGDecoderRecord* d)
{
    for (;;) {
        if (d->fState != 0 && !d->fBlock)
            return d->fState == 5 ? TOVA_POLL_DONE : kError;
        if (d->fState != 0) {
            const int32_t fed = Feed(d);
            if (fed == kError) {
                DestroyBlock(d);
                if ((d->fFlags & kFlagOnePass) && !(d->fFlags & kFlagBuffered)) {
                    StartOver(d);
                    continue;
                }
                d->fState = kFailedState;
                return kError;
            }
            if (fed == TOVA_POLL_WAIT)
                return TOVA_POLL_WAIT;
        } else {
            tova_memory_push_from(TOVA_MEMFROM_JPEG);
            d->fBlock = static_cast<TJPEGBlock*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(TJPEGBlock))));
            tova_memory_pop_from();
            if (!d->fBlock) {
                d->fState = kFailedState;
                return kError;
            }
        }
        const int32_t code = RunSteps(d);
        if (code != kLoopAgain)
            return code;
    }
}

// ---- Class slots ----------------------------------------------------------------------

int32_t GetSize(const uint8_t* data, int32_t avail, int32_t total, int32_t max_w, int32_t max_h, int32_t* out_w,
                int32_t* out_h)
{
    const int32_t more = avail == total ? TOVA_IMAGESIZE_BAD : TOVA_IMAGESIZE_NEEDDATA;
    if (avail < 2)
        return more;
    if (data[0] != 0xFF || data[1] != 0xD8)
        return TOVA_IMAGESIZE_BAD;
    int32_t w = 0, h = 0;
    int32_t i = 2;
    for (;;) {
        while (i < avail && data[i] != 0xFF)
            ++i;
        while (i < avail && data[i] == 0xFF)
            ++i;
        if (i >= avail)
            return more;
        const uint8_t marker = data[i++];
        // FF 00 is a stuffed zero, no marker: libjpeg passes over it as over
        // any stray byte, so a length read behind it would size another picture.
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01 || marker == 0x00)
            continue;
        if (marker == 0xD9 || marker == 0xDA)
            break;
        if (avail - i < 2)
            return more;
        const int32_t len = (data[i] << 8) | data[i + 1];
        if (avail - i < len)
            return more;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
            if (len < 8)
                return TOVA_IMAGESIZE_BAD;
            h = (data[i + 3] << 8) | data[i + 4];
            w = (data[i + 5] << 8) | data[i + 6];
        }
        i += len;
    }
    if (w <= 0 || h <= 0)
        return TOVA_IMAGESIZE_BAD;
    const int32_t den = IJGJPEGDecoder_ScaleDenominator(max_w, max_h, w, h);
    *out_w = (w + den - 1) / den;
    *out_h = (h + den - 1) / den;
    return TOVA_IMAGESIZE_KNOWN;
}

TImageDecoder New(TImageDecoderClass* cls)
{
    const tova_handle h = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(TIJGJPEGDecoderRecord)));
    if (!h)
        return h;
    auto* d = static_cast<TIJGJPEGDecoderRecord*>(tova_std_handle_lock(h));
    d->fClass = reinterpret_cast<TIJGJPEGDecoderClass*>(cls);
    tova_std_handle_unlock(h);
    return h;
}

void Delete(TImageDecoder self)
{
    auto* d = static_cast<TIJGJPEGDecoderRecord*>(tova_std_handle_lock(self));
    DestroyBlock(d);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

int32_t Progress(TImageDecoder self, TWWWImage image, const uint8_t* data, int32_t avail, int32_t total, int32_t out_w,
                 int32_t out_h)
{
    auto* d = static_cast<TIJGJPEGDecoderRecord*>(tova_std_handle_lock(self));
    d->fImage = image;
    d->fData = data;
    d->fTotal = total;
    d->fAvail = avail;
    d->fReqWidth = out_w;
    d->fReqHeight = out_h;
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    if (d->fBlock && d->fBlock->fInfo.src)
        Source(d->fBlock)->fDecoder = d;
    if (d->fState >= 3 && d->fBlock && TWWWImage_Frames(image) > 0) {
        d->fFrame = TWWWImage_LockPixelMap(image, 0);
        d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    }
    int32_t code = Loop(d);
    LetGoOfData(d);
    UnlockFrame(d);
    if (code & TOVA_POLL_DONE) {
        if (TWWWImage_Frames(image) > 0) {
            TWWWImageRecord* img = TWWWImage_Lock(image);
            TOVA_ASSERT(img->fFrames == 0 || img->fFrames == 1);
            img->fFirstFrame.fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
            TWWWImage_Unlock(image);
        }
    } else if (code == TOVA_POLL_CONTINUE && d->fConsumed >= avail && total > avail) {
        code = TOVA_POLL_WAIT;
    }
    tova_std_handle_unlock(self);
    return code;
}

int32_t SetClipRect(TImageDecoder, const TRect*) { return -1; }
void TidyFrame(TImageDecoder, TWWWImage image, int32_t frame) { TWWWImage_TidyFrame(image, frame); }

}  // namespace

int32_t IJGJPEGDecoder_ScaleDenominator(int32_t rw, int32_t rh, int32_t w, int32_t h)
{
    if (rw < 0 && rh < 0)
        return 1;
    const auto fits = [&](int32_t n) {
        return (rw < 0 || int64_t{w} + n - 1 >= int64_t{n} * rw) && (rh < 0 || int64_t{h} + n - 1 >= int64_t{n} * rh);
    };
    if (fits(8))
        return 8;
    if (fits(4))
        return 4;
    if (fits(2))
        return 2;
    return 1;
}

void IJGJPEGDecoder_Initialize(TIJGJPEGDecoderClass* cls)
{
    cls->fBase = TImageDecoderClass{GetSize, New, Delete, Progress, SetClipRect, TidyFrame};
    cls->fPixelType = TOVA_WWWPIXMAP_RGB32;
    cls->fFastDCT = 1;
    cls->fFancyUpsampling = 0;
}

void IJGJPEGDecoder_Finalize(TIJGJPEGDecoderClass*) {}
void IJGJPEGDecoder_SetFastDCT(TIJGJPEGDecoderClass* cls, int32_t value) { cls->fFastDCT = value; }
void IJGJPEGDecoder_SetFancyUpsampling(TIJGJPEGDecoderClass* cls, int32_t value) { cls->fFancyUpsampling = value; }
