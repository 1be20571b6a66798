// The gateway's form encoding, one unit at a time.
#include "kernel/package/brek/package/mail/tova_mail_form.h"

int32_t tova_mail_form_encode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_mode,
                              int32_t* out_taken)
{
    static const char kHex[] = "0123456789ABCDEF";
    int32_t written = 0;
    int32_t i = 0;
    while (i < count) {
        const uint8_t c = uint8_t(bytes[i]);
        char unit[6];
        int32_t size = 0;
        int32_t used = 1;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            unit[size++] = char(c);
        } else if (line_mode && c == ' ') {
            unit[size++] = '+';
        } else if (line_mode && (c == '\r' || c == '\n')) {
            __builtin_memcpy(unit, "%0D%0A", 6);
            size = 6;
            if (c == '\r' && i + 1 < count && bytes[i + 1] == '\n')
                used = 2;
        } else {
            unit[0] = '%';
            unit[1] = kHex[c >> 4];
            unit[2] = kHex[c & 15];
            size = 3;
        }
        if (written + size > room)
            break;
        if (buffer)
            __builtin_memcpy(buffer + written, unit, size_t(size));
        written += size;
        i += used;
    }
    if (out_taken)
        *out_taken = i;
    return written;
}
