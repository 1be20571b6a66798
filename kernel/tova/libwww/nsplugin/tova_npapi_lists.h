// The "|"-separated lists of a plug-in class record (MIME types, suffix
// lists, file-dialog labels) as both code lines cut them.
#pragma once

#include <cstdint>

// The next part of a list, without the blanks around it; false past the
// end. `more` tells whether a "|" followed the part.
struct NPAPI_ListParts {
    const char* fAt;
    bool fDone = false;
    static bool Blank(char c) { return uint8_t(c) <= 0x20 || c == 0x7F; }
    bool Next(const char*& from, int32_t& length, bool& more)
    {
        if (fDone || !fAt)
            return false;
        const char* end = fAt;
        while (*end && *end != '|')
            ++end;
        const char* to = end;
        from = fAt;
        while (from < to && Blank(*from))
            ++from;
        while (to > from && Blank(to[-1]))
            --to;
        length = int32_t(to - from);
        more = *end == '|';
        fDone = !more;
        fAt = more ? end + 1 : end;
        return true;
    }
};
