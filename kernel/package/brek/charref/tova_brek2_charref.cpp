// The values of the brek2 dialect's numeric character references, which the
// page parsers' and the HTML-mail filters' procedures of both lines share.
#include <cctype>

#include "package/brek/charref/tova_brek2_charref.h"

int32_t TBrowser_BREK2_ShiftJISReference(int32_t value)
{
    return (value >= 63921 && value <= 63996) || value == 63871 ? kBrek2_FullWidthSpaceSJIS : value;
}

int32_t TBrowser_BREK2_DecimalReference(const char* name, int32_t length)
{
    if (!name || length < 2 || name[0] != '#')
        return -1;
    int32_t value = 0;
    for (int32_t i = 1; i < length; ++i) {
        if (!std::isdigit(uint8_t(name[i])))
            return -1;
        value = value * 10 + (name[i] - '0');
        // Past two bytes it is no code: the formatter's own reading stands.
        if (value > 0xFFFF)
            return -1;
    }
    return value > 0xFF ? value : -1;
}
