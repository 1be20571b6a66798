// Internet utilities: the date of a header field.
#include "tova/libinet/util/tova_inet_header_date.h"

#include "tova/libinet/util/tova_inet_util.h"

// Looks up one header field with the scanner of the internet utilities and converts its value in
// two steps, from text to a TTime and from that to UTC calendar fields.
int32_t tova_inet_header_date(const char* header, int32_t length, const char* name, int32_t name_length,
                              TDate* out_date)
{
    // A null name is refused here because the finder would take name_length for a header id.
    if (!header || length <= 0 || !name) return TOVA_E_NOTFOUND;
    TInetHeaderScan scan{{header, length}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, name, name_length)) return TOVA_E_NOTFOUND;
    TTime time{};
    if (!tova_time_parse(scan.fValue.s, scan.fValue.len, TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC,
                         &time))
        return TOVA_E_INVAL;
    if (out_date) tova_time_utcdate(&time, out_date);
    return TOVA_E_OK;
}
