// The snippet cards' text rules; they allocate nothing.
#include "package/brek/clipatext/brek_clipa_text.h"

#include <cstring>

#include "package/brek/escape/brek_escape.h"

namespace {

bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

int32_t BREKUtil_ClipaClean(const uint8_t* in, int32_t length, int32_t limit, int32_t mode, char* out)
{
    int32_t used = 0, n = 0;
    auto put = [&](const char* bytes, int32_t count) {
        if (out)
            std::memcpy(out + n, bytes, size_t(count));
        n += count;
    };
    for (int32_t i = 0; i < length && used < limit;) {
        const bool two = limit - used >= 2;
        if (two && in[i] == '\r' && i + 1 < length && in[i + 1] == '\n') {
            if (mode == 0) {
                put(" ", 1);
                used += 1;
            } else if (mode == 1) {
                put("<BR>", 4);
                used += 2;
            } else {
                put("\r\n", 2);
                used += 2;
            }
            i += 2;
        } else if (two && IsLead(in[i]) && i + 1 < length && IsTrail(in[i + 1])) {
            put(reinterpret_cast<const char*>(in + i), 2);
            used += 2;
            i += 2;
        } else if ((in[i] >= 0x21 && in[i] <= 0x7E) || (in[i] >= 0xA1 && in[i] <= 0xDF)) {
            put(reinterpret_cast<const char*>(in + i), 1);
            ++used;
            ++i;
        } else {
            put(" ", 1);
            ++used;
            // A pair that no longer fits is one space.
            i += (in[i] == '\r' && i + 1 < length && in[i + 1] == '\n') || (IsLead(in[i]) && i + 1 < length && IsTrail(in[i + 1])) ? 2 : 1;
        }
    }
    return n;
}

int32_t BREKUtil_ClipaEscape(const char* text, int32_t length, bool pre, char* out, bool* changed)
{
    int32_t n = 0;
    if (pre) {
        std::memcpy(out, "<PRE>", 5);
        n = 5;
    }
    const int32_t escaped = BREKUtil_EscapeHTMLText(out + n, text, length);
    *changed = escaped != length;
    for (int32_t i = 0; pre && !*changed && i + 1 < length; ++i)
        *changed = (text[i] == ' ' && text[i + 1] == ' ') || (text[i] == '\t' && text[i + 1] == '\t');
    n += escaped;
    if (pre) {
        std::memcpy(out + n, "</PRE>", 6);
        n += 6;
    }
    out[n] = 0;
    return n;
}

char BREKUtil_ClipaWideDialChar(const uint8_t* at, const uint8_t* end)
{
    if (end - at < 2)
        return 0;
    if (at[0] == 0x82 && at[1] >= 0x4F && at[1] <= 0x58)
        return char('0' + at[1] - 0x4F);
    if (at[0] != 0x81)
        return 0;
    switch (at[1]) {
    case 0x94: return '#';
    case 0x96: return '*';
    case 0x7B: return '+';
    case 0x7C: return '-';
    case 0x69: return '(';
    case 0x6A: return ')';
    case 0x44: return '.';
    case 0x40: return ' ';
    default: return 0;
    }
}

// A double-byte character that the end of the first line would split
// starts the second one.
int32_t BREKUtil_ClipaFitTwoLines(const char* text, int32_t length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t i = 0;
    while (i < 20) {
        const bool two = IsLead(p[i]) && i + 1 < length && IsTrail(p[i + 1]);
        if (two && i == 19) {
            int32_t k = 19;
            while (k < 38) {
                k += IsLead(p[k]) && k + 1 < length && IsTrail(p[k + 1]) ? 2 : 1;
            }
            return k == 38 && IsLead(p[38]) && 39 < length && IsTrail(p[39]) ? 38 : 39;
        }
        i += two ? 2 : 1;
    }
    return length;
}


bool BREKUtil_ClipaReadLine(const char** at, int32_t* remaining, TBREKClipaLine* line)
{
    const char* start = *at;
    int32_t end = -1;
    for (int32_t i = 0; i + 1 < *remaining; ++i) {
        if (start[i] == '\r' && start[i + 1] == '\n') {
            end = i;
            break;
        }
    }
    if (end < 0)
        return false;
    *line = TBREKClipaLine{start, end, nullptr, 0};
    for (int32_t i = 0; i + 1 < end; ++i) {
        if (start[i] == ':' && start[i + 1] == ' ') {
            line->fNameLength = i;
            line->fValue = start + i + 2;
            line->fValueLength = end - i - 2;
            break;
        }
    }
    *at = start + end + 2;
    *remaining -= end + 2;
    return true;
}
