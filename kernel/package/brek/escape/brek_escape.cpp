// The operator packages' reference escaping; it allocates nothing.
#include "package/brek/escape/brek_escape.h"

#include <climits>
#include <cstring>

namespace {

struct TEscape {
    char fChar;
    const char* fReference;
};

int32_t Escape(char* out, const char* text, int32_t length, const TEscape* table, int32_t count)
{
    int32_t written = 0;
    for (int32_t i = 0; text && i < length; ++i) {
        const char* reference = nullptr;
        for (int32_t k = 0; k < count && !reference; ++k)
            if (text[i] == table[k].fChar)
                reference = table[k].fReference;
        const int32_t n = reference ? int32_t(std::strlen(reference)) : 1;
        if (out)
            std::memcpy(out + written, reference ? reference : text + i, size_t(n));
        written += n;
    }
    return written;
}

constexpr TEscape kHTMLEscapes[] = {{'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&#39;"},
                                    {'<', "&lt;"},   {'=', "&#61;"}, {'>', "&gt;"}};
constexpr TEscape kXMLEscapes[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};

}  // namespace

int32_t BREKUtil_EscapeHTMLText(char* out, const char* text, int32_t length)
{
    return Escape(out, text, length, kHTMLEscapes, int32_t(sizeof(kHTMLEscapes) / sizeof(kHTMLEscapes[0])));
}

int32_t BREKUtil_EscapeXMLText(char* out, const char* text, int32_t length)
{
    return Escape(out, text, length, kXMLEscapes, int32_t(sizeof(kXMLEscapes) / sizeof(kXMLEscapes[0])));
}
