// Second-line markup services: the least form of the internet-message tokenizer.
#include "tova/libtova/util/tova_tokenizer_inetmsg.h"

namespace tova2 {

namespace {

// Header fields and their parameters are split in place: names and values point into the cursor's
// text, so that text must outlive them. Each successful read of a field line or parameter moves
// fText and fLength past it, ready for the next call. A part without its colon or equals sign is
// stepped over too, but reported as not a field. When a field may still be incomplete the cursor
// stays untouched, so the call can be repeated with more data.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// The bytes of the line break at p (CR LF is one), 0 when there is none.
int32_t BreakLength(const char* p, const char* end)
{
    if (p >= end || !IsBreak(*p))
        return 0;
    return *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
}

void Trim(const char** io_text, int32_t* io_length)
{
    while (*io_length > 0 && IsBlank(**io_text))
        ++*io_text, --*io_length;
    while (*io_length > 0 && IsBlank((*io_text)[*io_length - 1]))
        --*io_length;
}

void SetEmpty(TInetHeaderCursor* c, const char* at)
{
    c->fName = c->fValue = at;
    c->fNameLength = c->fValueLength = 0;
}

// The first semicolon from p outside double quotes, or end.
const char* NextSemicolon(const char* p, const char* end)
{
    // In a="x\";y";b the escaped quote leaves the text quoted, so the semicolon before y is passed
    // and the one before b is found.
    bool quoted = false;
    for (; p < end; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (*p == '\\' && quoted && p + 1 < end)
            ++p;
        else if (*p == ';' && !quoted)
            return p;
    }
    return end;
}

}  // namespace

int32_t tova_tokenizer_inetmsg_read_field(TInetHeaderCursor* cursor, tova_bool end_of_data, int32_t)
{
    const char* p = cursor->fText;
    const char* end = p + (cursor->fLength > 0 ? cursor->fLength : 0);
    if (p >= end)
        return TOVA_INETMSG_NO_FIELD;
    // An empty line is reported as a field with empty name and value and is not consumed, so a
    // caller that loops must stop or step over it itself.
    if (IsBreak(*p)) {
        SetEmpty(cursor, p);
        return TOVA_INETMSG_READ;
    }
    // The unfolded line: a break followed by a blank continues it.
    const char* line_end = p;
    int32_t break_length = 0;
    for (;;) {
        while (line_end < end && !IsBreak(*line_end))
            ++line_end;
        break_length = BreakLength(line_end, end);
        if (break_length == 0) {
            if (!end_of_data)
                return TOVA_INETMSG_NO_FIELD;
            break;
        }
        // The fold's break and blank stay inside the value; the bytes are not joined up.
        if (line_end + break_length < end && IsBlank(line_end[break_length])) {
            line_end += break_length;
            continue;
        }
        if (line_end + break_length >= end && !end_of_data)
            return TOVA_INETMSG_NO_FIELD;  // the next line may still fold into this one
        break;
    }
    const char* colon = p;
    while (colon < line_end && *colon != ':')
        ++colon;
    // The line is consumed before the colon is judged, so a line without one cannot hold up the
    // next call.
    cursor->fText = line_end + break_length;
    cursor->fLength = int32_t(end - cursor->fText);
    if (colon >= line_end) {
        SetEmpty(cursor, cursor->fText);
        return TOVA_INETMSG_NOT_FIELD;
    }
    cursor->fName = p;
    cursor->fNameLength = int32_t(colon - p);
    // Blanks before the colon are cut, those after it are kept: "A : b" gives the name "A" and the
    // value " b".
    while (cursor->fNameLength > 0 && IsBlank(p[cursor->fNameLength - 1]))
        --cursor->fNameLength;
    cursor->fValue = colon + 1;
    cursor->fValueLength = int32_t(line_end - (colon + 1));
    return TOVA_INETMSG_READ;
}

int32_t tova_tokenizer_inetmsg_read_param(TInetHeaderCursor* cursor, tova_bool, int32_t)
{
    const char* p = cursor->fText;
    const char* end = p + (cursor->fLength > 0 ? cursor->fLength : 0);
    // Whatever precedes the first semicolon is skipped, such as a field's main value on the first
    // call.
    const char* semicolon = NextSemicolon(p, end);
    if (semicolon >= end) {
        cursor->fText = end;
        cursor->fLength = 0;
        SetEmpty(cursor, end);
        return TOVA_INETMSG_NO_FIELD;
    }
    const char* start = semicolon + 1;
    const char* stop = NextSemicolon(start, end);
    // The cursor rests on the next semicolon, not behind it, because the next call searches for
    // one to begin at.
    cursor->fText = stop;
    cursor->fLength = int32_t(end - stop);
    const char* equals = start;
    while (equals < stop && *equals != '=')
        ++equals;
    const char* name = start;
    int32_t name_length = int32_t(equals - start);
    Trim(&name, &name_length);
    // Both "flag" and "=x" end here, while "name=" is read with an empty value.
    if (equals >= stop || name_length == 0) {
        SetEmpty(cursor, stop);
        return TOVA_INETMSG_NOT_FIELD;
    }
    const char* value = equals + 1;
    int32_t value_length = int32_t(stop - value);
    Trim(&value, &value_length);
    cursor->fName = name;
    cursor->fNameLength = name_length;
    cursor->fValue = value;
    cursor->fValueLength = value_length;
    return TOVA_INETMSG_READ;
}

}  // namespace tova2
