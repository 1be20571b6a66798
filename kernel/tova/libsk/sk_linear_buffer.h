// A stream buffer used as a linear area: the unread bytes lie between a
// start and an end offset, the room after the end takes writes, and the
// unread bytes move to the front when the room runs short (the buffer is
// compacted, never wrapped). The steps of both kernel lines' buffer streams,
// over whatever record and memory manager keeps the offsets and the bytes.
#pragma once

#include <algorithm>
#include <cstring>

#include "kernel/tova/libtova/tova_base.h"

// Moves the unread bytes to the front of the buffer.
inline void LinearBuffer_Compact(uint8_t* base, int32_t* start, int32_t* end)
{
    if (*start == 0)
        return;
    std::memmove(base, base + *start, size_t(*end - *start));
    *end -= *start;
    *start = 0;
}

// Takes n unread bytes; an emptied buffer starts again at its front.
inline void LinearBuffer_Take(int32_t* start, int32_t* end, int32_t n)
{
    *start += n;
    if (*start == *end)
        *start = *end = 0;
}

// Copies up to `length` bytes (none copied when nil, the room taken all the
// same) after the end, compacting first when the room is short; the count.
inline int32_t LinearBuffer_Put(uint8_t* base, int32_t* start, int32_t* end, int32_t capacity, const void* bytes,
                                int32_t length)
{
    if (capacity - *end < length)
        LinearBuffer_Compact(base, start, end);
    const int32_t n = std::max(0, std::min(length, capacity - *end));
    if (n > 0 && bytes)
        std::memcpy(base + *end, bytes, size_t(n));
    *end += n;
    return n;
}

// The line a seek of a type no buffer stream knows prints.
inline void LinearBuffer_ReportIllegalSeek(int32_t type) { tovaDebugPrintfPeer("THStream_Seek : illegal type %d", type); }

// What a seek answers before it moves: 0 for the one move the buffer
// streams make (relative, forward), 5 (not supported) for moves from the
// start or the end and backwards ones, 6 after reporting any other type.
inline int32_t LinearBuffer_SeekCheck(int32_t offset, int32_t type)
{
    if (type == 0 || type == 2 || (type == 1 && offset < 0))
        return 5;
    if (type != 1) {
        LinearBuffer_ReportIllegalSeek(type);
        return 6;
    }
    return 0;
}
