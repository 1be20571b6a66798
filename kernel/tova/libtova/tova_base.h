// Core library base: result codes, handle types, assertions.
//
// Everything in the kernel includes this first. Handles, vhandles and pix are
// 32-bit values, never pointers: records that hold them are compared and
// hashed byte by byte and keep the sizes of the handset kernel on the 64-bit
// build. Fixed memory is reached by native addresses.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Result codes of the core library and the peers --------------------------
enum : int32_t {
    TOVA_E_OK = 0,
    TOVA_E_GENERIC = -1,
    TOVA_E_WOULDBLOCK = -2,
    TOVA_E_IOSLEEP = -3,
    TOVA_E_TIMEOUT = -4,  // the name resolver's timed-out request
    TOVA_E_NOTFOUND = -5,
    TOVA_E_NOMEM = -6,
    TOVA_E_INVAL = -8,
    TOVA_E_EOF = -9,
    TOVA_E_NOTSUPPORTED = -10,
    TOVA_E_EXCEPTION = -12,
};

using tova_bool = int32_t;  // 0 false, anything else true
enum : tova_bool { tova_false = 0, tova_true = 1 };

// ---- Relocatable handles ---------------------------------------------------------
// A handle names a master pointer of the memory tank; its block may move at any
// allocating call while it is unlocked. The three kinds are distinct types so
// that one cannot be passed for another; 0 is nil for all of them.
template <typename Tag>
struct TTovaId {
    uint32_t fId;
    constexpr explicit operator bool() const { return fId != 0; }
    friend constexpr bool operator==(TTovaId a, TTovaId b) { return a.fId == b.fId; }
};

struct TTovaHandleTag;
struct TTovaVHandleTag;
using tova_handle = TTovaId<TTovaHandleTag>;
using tova_vhandle = TTovaId<TTovaVHandleTag>;
inline constexpr tova_handle tova_handle_nil{0};
inline constexpr tova_vhandle tova_vhandle_nil{0};
static_assert(sizeof(tova_handle) == 4 && sizeof(tova_vhandle) == 4);

// The address of an item in a collection's memory node: page = pix >> 10,
// offset = pix & 0x3FF; 0 is none.
using tova_pix = uint32_t;
inline constexpr tova_pix tova_pix_nil = 0;

// ---- Platform peers ----------------------------------------------------------------
// The core reaches the platform only through these functions, which the host
// layer implements and exports under the same plain names.
#if defined(__GNUC__)
#define TOVA_PEER extern "C" __attribute__((visibility("default")))
#else
#define TOVA_PEER extern "C"
#endif

// Debug output. The print peers format like printf (a text is cut at 32,767
// bytes) and hand the text to the procedures the host installed.
TOVA_PEER int tovaDebugPrintfPeer(const char* format, ...) __attribute__((format(printf, 1, 2)));
TOVA_PEER int tovaDebugPrintfWPeer(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Files. A file handle is a 32-bit value, -1 for none. Paths are kernel paths
// in the ANSI code page: "/" separators, an optional leading "/", and "|" for
// the drive colon ("/C|/dir/file.txt").
enum : int32_t {
    TOVA_FILE_MODE_READ = 1,
    TOVA_FILE_MODE_WRITE = 2,
    TOVA_FILE_MODE_CREATE = 4,
    TOVA_FILE_MODE_TRUNCATE = 8,
    TOVA_FILE_MODE_EXCLUSIVE = 16,
};
using tova_file = int32_t;
inline constexpr tova_file tova_file_nil = -1;
TOVA_PEER tova_file tovaFileOpenPeer(const char* path, int32_t mode);
TOVA_PEER int32_t tovaFileClosePeer(tova_file file);                      // non-zero when closed
TOVA_PEER int32_t tovaFileReadPeer(tova_file file, void* buffer, int32_t count);          // bytes, 0 at the end, -1
TOVA_PEER int32_t tovaFileWritePeer(tova_file file, const void* data, int32_t count);     // bytes or -1
TOVA_PEER int32_t tovaFileSeekPeer(tova_file file, int32_t offset, int32_t origin);  // 1 current, 2 end, else start
TOVA_PEER int32_t tovaFileDeletePeer(const char* path);                   // 0 or -1
// Gives the file the other name, replacing a file of that name; 0 or -1.
TOVA_PEER int32_t tovaFileRenamePeer(const char* from, const char* to);

// Time. The tick is milliseconds since the machine started, wrapping at 2^32,
// minus the base that tovaSystemInitializePeer resets.
TOVA_PEER void tovaSystemInitializePeer();
TOVA_PEER uint32_t tovaGetTickCountPeer();
// Local time: full year, month 0-11, day 1-31, hour, minute, second, and 0.
TOVA_PEER int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                         int32_t* second, int32_t* subsecond);
// Minutes that added to local standard time give UTC (daylight saving left out); 0 when unknown.
TOVA_PEER int32_t tovaGetTZOffsetPeer();

// Pixel maps: converts `height` rows of `width` 32-bit pixels in place for the
// display. Type 1: swap the lowest and third byte, clear the highest; type 2:
// the same, storing each highest byte in `alpha` when it is given; other types
// change nothing. The reserved word and the target type are not read; the
// result carries no meaning.
TOVA_PEER int32_t tovaPixelMapOptimizePeer(int32_t in_src_type, int32_t in_width, int32_t in_height, void* io_pixels,
                                           uint8_t* out_mask, int32_t in_reserved, int32_t in_to_type);

// ---- Assertions ------------------------------------------------------------------
// A failed check is reported and execution goes on, as on the handset. The
// report reads "file(line): expression -- assertion failed.\n\tmessage\n".
TOVA_PEER void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void* reserved,
                                       const char* message);

#define TOVA_ASSERT(expr)                                                           \
    do {                                                                            \
        if (!(expr))                                                                \
            tovaDebugAssertFailPeer(#expr, __FILE__, __LINE__, nullptr, nullptr);   \
    } while (0)
#define TOVA_ASSERT_MSG(expr, msg)                                                  \
    do {                                                                            \
        if (!(expr))                                                                \
            tovaDebugAssertFailPeer(#expr, __FILE__, __LINE__, nullptr, (msg));     \
    } while (0)
// "a implies b"
#define TOVA_IF_THEN(a, b) TOVA_ASSERT(!(a) || (b))
