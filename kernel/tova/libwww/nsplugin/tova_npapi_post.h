// The POST buffer of a plug-in's URL request with header lines, as both code
// lines read it: "name: value" lines (blanks around name and value dropped)
// up to the first empty line are request headers, what follows is the body;
// a buffer without any line end is all body.
#pragma once

#include <cstdint>
#include <cstring>

// `header(name, nameLength, value, valueLength)` answers 0 to go on or the
// code to stop with. The result: -8 for a header line without a colon, the
// header's code when it stopped, else 0 with the body's offset in *outBody.
template <class HeaderFn>
int32_t NPAPI_CutPostBuffer(const char* buffer, uint32_t length, HeaderFn&& header, uint32_t* outBody)
{
    const char* end = buffer + length;
    *outBody = 0;
    if (!length || !std::memchr(buffer, '\n', length))
        return 0;
    const auto trim = [](const char*& from, const char*& to) {
        while (from < to && (*from == ' ' || *from == '\t'))
            ++from;
        while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
            --to;
    };
    const char* line = buffer;
    while (line < end) {
        const char* stop = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* next = stop ? stop + 1 : end;
        const char* last = stop ? stop : end;
        if (last > line && last[-1] == '\r')
            --last;
        if (last == line) {
            line = next;
            break;
        }
        const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(last - line)));
        if (!colon)
            return -8;
        const char* name = line;
        const char* nameEnd = colon;
        const char* value = colon + 1;
        const char* valueEnd = last;
        trim(name, nameEnd);
        trim(value, valueEnd);
        if (const int32_t code = header(name, int32_t(nameEnd - name), value, int32_t(valueEnd - value)); code != 0)
            return code;
        line = next;
    }
    *outBody = uint32_t(line - buffer);
    return 0;
}
