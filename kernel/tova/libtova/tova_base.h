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

// ---- Assertions ------------------------------------------------------------------
// A failed check is reported and execution goes on, as on the handset.
extern "C" void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void* reserved,
                                        const char* message);
extern "C" int tovaDebugPrintfPeer(const char* format, ...) __attribute__((format(printf, 1, 2)));
extern "C" int tovaDebugPrintfWPeer(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
