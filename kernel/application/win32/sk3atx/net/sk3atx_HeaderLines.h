// Host layer: the lines of a received HTTP header block, as the communication
// logs of both kernel lines read it.
#pragma once

#include <cstdint>

// Calls `line(text, length)` for every line of the block in order: CR and LF
// end lines and empty lines vanish. The walk stops when `line` answers false.
template <typename LineProc>
void HeaderLines_ForEach(const char* header, int32_t length, LineProc line)
{
    if (!header)
        return;
    int32_t i = 0;
    while (i < length) {
        while (i < length && (header[i] == '\r' || header[i] == '\n'))
            ++i;
        const int32_t start = i;
        while (i < length && header[i] != '\r' && header[i] != '\n')
            ++i;
        if (i > start && !line(header + start, i - start))
            return;
    }
}
