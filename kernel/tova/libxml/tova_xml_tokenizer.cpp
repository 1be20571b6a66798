// XML tokenizer: the attribute reader.
#include "tova/libxml/tova_xml_tokenizer.h"

#include "tova/libtova/clib/tova_clib_ctype.h"

// Splits a tag's attribute text into name and value spans, one attribute per call. The spans point
// into the caller's text, with entities left as they are, so that text has to outlive them. The
// cursor carries the position between calls: for a="1" b> the first call gives a and 1, the second
// gives b with a nil value, and the third returns 1 at the '>'.
static inline bool XMLAttr_IsWhite(char c) { return tova_iswhite(static_cast<uint8_t>(c)); }

int32_t XMLTokenizer_ReadAttr(TXMLAttrCursor* io_cursor, tova_bool /*attribute_mode*/, int32_t /*flags*/,
                              int32_t* out_word0, int32_t* out_word1)
{
    const char* p = io_cursor->fRest;
    const char* end = p + (io_cursor->fRestLength > 0 ? io_cursor->fRestLength : 0);
    if (out_word0)
        *out_word0 = 0;
    if (out_word1)
        *out_word1 = 0;
    if (p == nullptr)
        return 1;
    while (p < end && XMLAttr_IsWhite(*p))
        ++p;
    // A lone '/' before '>' closes an empty tag and is no attribute.
    if (p < end && *p == '/' && (p + 1 == end || p[1] == '>'))
        ++p;
    if (p >= end || *p == '>') {
        io_cursor->fRest = p;
        io_cursor->fRestLength = static_cast<int32_t>(end - p);
        return 1;
    }
    const char* name = p;
    while (p < end && !XMLAttr_IsWhite(*p) && *p != '=' && *p != '>') {
        if (*p == '/' && p + 1 < end && p[1] == '>')
            break;
        ++p;
    }
    io_cursor->fName = name;
    io_cursor->fNameLength = static_cast<int32_t>(p - name);
    io_cursor->fValue = nullptr;
    io_cursor->fValueLength = 0;

    // A second pointer looks ahead for the '=', so in a b="1" the search past a leaves p where it
    // was and b is read by the next call.
    const char* q = p;
    while (q < end && XMLAttr_IsWhite(*q))
        ++q;
    if (q < end && *q == '=') {
        ++q;
        while (q < end && XMLAttr_IsWhite(*q))
            ++q;
        if (q < end && (*q == '"' || *q == '\'')) {
            char quote = *q++;
            const char* value = q;
            // Without a closing quote the value runs to the end of the text.
            while (q < end && *q != quote)
                ++q;
            io_cursor->fValue = value;
            io_cursor->fValueLength = static_cast<int32_t>(q - value);
            if (q < end)
                ++q;
            if (out_word0)
                *out_word0 = TOVA_XMLATTR_QUOTED;
            if (out_word1)
                *out_word1 = static_cast<uint8_t>(quote);
        } else {
            const char* value = q;
            // A '/' does not end an unquoted value, so a path such as /x/y stays in one piece.
            while (q < end && !XMLAttr_IsWhite(*q) && *q != '>')
                ++q;
            io_cursor->fValue = value;
            io_cursor->fValueLength = static_cast<int32_t>(q - value);
        }
        p = q;
    }
    while (p < end && XMLAttr_IsWhite(*p))
        ++p;
    io_cursor->fRest = p;
    io_cursor->fRestLength = static_cast<int32_t>(end - p);
    return 0;
}
