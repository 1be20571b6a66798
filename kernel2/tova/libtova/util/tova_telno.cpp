// Telephone-number texts: the first line's number shape, with this line's
// character sets for the 7-bit test.
#include "tova/libtova/util/tova_telno.h"

#include "kernel/tova/libtova/util/tova_telurl.h"
#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

// Number texts are split by the first line's parser, and its slices are then stored in this line's
// records. TelNo_Parse adds a test that number and dial suffix hold only 7-bit characters, made by
// a visitor that flags characters of other kinds. The two number parsers fill their records only
// on success; the dial split has no failure.
static_assert(sizeof(TTelNo) == sizeof(::TTelURL));

tova_bool TelNo_Parse(TTelNo* io_telno, int32_t charset, int32_t flags)
{
    ::TTelURL url{io_telno->fRest, {}, {}, {}};
    if (!::TelURL_ParseShape(&url))
        return tova_false;
    // One character of another kind in either slice refuses the whole text and leaves the record
    // as it came; the prefix and the rest are not tested.
    if (!(flags & TOVA_TELNO_ANY_CHARS) && (!tova_text_is_7bit(url.fNumber.s, url.fNumber.len, charset) ||
                                            !tova_text_is_7bit(url.fPostDial.s, url.fPostDial.len, charset)))
        return tova_false;
    io_telno->fRest = url.fRest;
    io_telno->fDial = url.fPostDial;
    io_telno->fNumber = url.fNumber;
    io_telno->fPrefix = url.fScheme;
    return tova_true;
}

tova_bool TelNo_ParseNumber(TTelNoNumber* io_number)
{
    // Locals take the result first, so a failed parse leaves the input in fRest intact.
    tova_slice prefix, number, rest;
    if (!::TelURL_ParseNumber(io_number->fRest, &prefix, &number, &rest))
        return tova_false;
    io_number->fPrefix = prefix;
    io_number->fNumber = number;
    io_number->fRest = rest;
    return tova_true;
}

tova_bool TelNo_ParseDial(TTelNoDial* io_dial)
{
    ::TelURL_ParsePostDial(io_dial->fRest, &io_dial->fJunk, &io_dial->fDial, &io_dial->fRest);
    return tova_true;
}

int32_t TelNo_CountDigits(const char* text, int32_t length) { return ::TelURL_CountDialChars(text, length); }

namespace {

int32_t StopAtOther(const TI18NChar* ch, void* seen_other)
{
    if (ch->fKind == TOVA_CHARKIND_CONTROL || ch->fKind == TOVA_CHARKIND_ASCII)
        return 0;
    *static_cast<bool*>(seen_other) = true;
    return 1;
}

}  // namespace

tova_bool tova_text_is_7bit(const char* text, int32_t length, int32_t charset)
{
    // An empty slice passes, so a number without a dial suffix is not refused for lacking one.
    if (text == nullptr || length <= 0)
        return tova_true;
    bool seen_other = false;
    TCharSetText t;
    TCharSetText_Initialize(&t, text, length, charset);
    TCharSetVisitor visitor{1, 0, 0, StopAtOther, &seen_other};
    CharSet_ForEachChar(&t, &visitor, tova_false);
    return !seen_other;
}

}  // namespace tova2
