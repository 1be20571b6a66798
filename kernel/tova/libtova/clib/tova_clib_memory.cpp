// Byte-range routines, word-wise over aligned stretches.
#include "tova/libtova/clib/tova_clib_memory.h"

#include "tova/libtova/clib/tova_clib_ctype.h"

namespace {

// Word access through a byte copy: the compiler makes it one load or store,
// and no object is read through a type it does not have.
inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t w;
    __builtin_memcpy(&w, p, 4);
    return w;
}
inline void StoreWord(uint8_t* p, uint32_t w) { __builtin_memcpy(p, &w, 4); }
inline bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }
// Non-zero when some byte of w is zero.
inline uint32_t HasZeroByte(uint32_t w) { return (w - 0x01010101u) & ~w & 0x80808080u; }

}  // namespace

void* tova_memchr(const void* range, uint8_t byte, int32_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(range);
    while (length > 0 && !Aligned(p)) {
        if (*p == byte)
            return const_cast<uint8_t*>(p);
        ++p;
        --length;
    }
    const uint32_t pattern = byte * 0x01010101u;
    while (length >= 4 && !HasZeroByte(LoadWord(p) ^ pattern)) {
        p += 4;
        length -= 4;
    }
    for (; length > 0; ++p, --length)
        if (*p == byte)
            return const_cast<uint8_t*>(p);
    return nullptr;
}

void* tova_memcasechr(const void* range, uint8_t byte, int32_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(range);
    const uint8_t wanted = tova_tolower_table[byte];
    for (; length > 0; ++p, --length)
        if (tova_tolower_table[*p] == wanted)
            return const_cast<uint8_t*>(p);
    return nullptr;
}

int32_t tova_memcmp(const void* a, const void* b, int32_t length)
{
    const uint8_t* pa = static_cast<const uint8_t*>(a);
    const uint8_t* pb = static_cast<const uint8_t*>(b);
    if (length > 4 && Aligned(pa) && Aligned(pb)) {
        while (length >= 4 && LoadWord(pa) == LoadWord(pb)) {
            pa += 4;
            pb += 4;
            length -= 4;
        }
    }
    for (; length > 0; ++pa, ++pb, --length)
        if (*pa != *pb)
            return *pa < *pb ? -1 : 1;
    return 0;
}

void* tova_memcpy(void* destination, const void* source, int32_t length)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (length > 0 && !Aligned(d)) {
        *d++ = *s++;
        --length;
    }
    if (length >= 16 && Aligned(s)) {
        for (; length >= 16; d += 16, s += 16, length -= 16) {
            StoreWord(d, LoadWord(s));
            StoreWord(d + 4, LoadWord(s + 4));
            StoreWord(d + 8, LoadWord(s + 8));
            StoreWord(d + 12, LoadWord(s + 12));
        }
    }
    for (; length >= 4; d += 4, s += 4, length -= 4)
        StoreWord(d, LoadWord(s));
    for (; length > 0; --length)
        *d++ = *s++;
    return destination;
}

void* tova_memmove(void* destination, const void* source, int32_t length)
{
    const uintptr_t d = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t s = reinterpret_cast<uintptr_t>(source);
    if (length <= 0 || d == s)
        return destination;
    // Forwards is safe unless the destination starts inside the source above it.
    if (d < s || d >= s + static_cast<uintptr_t>(length)) {
        uint8_t* pd = static_cast<uint8_t*>(destination);
        const uint8_t* ps = static_cast<const uint8_t*>(source);
        if (d < s && d + 4 > s) {
            for (; length > 0; --length)   // word steps would overrun the bytes still to read
                *pd++ = *ps++;
            return destination;
        }
        return tova_memcpy(destination, source, length);
    }
    uint8_t* pd = static_cast<uint8_t*>(destination) + length;
    const uint8_t* ps = static_cast<const uint8_t*>(source) + length;
    if (d - s >= 4) {
        while (length > 0 && !Aligned(pd)) {
            *--pd = *--ps;
            --length;
        }
        for (; length >= 4; length -= 4) {
            pd -= 4;
            ps -= 4;
            StoreWord(pd, LoadWord(ps));
        }
    }
    while (length-- > 0)
        *--pd = *--ps;
    return destination;
}

void* tova_memset(void* destination, uint8_t byte, int32_t length)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (length >= 5) {
        while (!Aligned(d)) {
            *d++ = byte;
            --length;
        }
        const uint32_t w = byte * 0x01010101u;
        for (; length >= 4; d += 4, length -= 4)
            StoreWord(d, w);
    }
    for (; length > 0; --length)
        *d++ = byte;
    return destination;
}
