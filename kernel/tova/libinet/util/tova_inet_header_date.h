// Internet utilities: the date of a header field as calendar fields.
#pragma once

#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tova_base.h"

// Finds the named field of a header block (a final ':' of the name is not
// compared) and reads its value as an HTTP date in UTC fields: TOVA_E_OK,
// TOVA_E_NOTFOUND without the field, TOVA_E_INVAL when the value is no date.
// The output is written only on success.
int32_t tova_inet_header_date(const char* header, int32_t length, const char* name, int32_t name_length,
                              TDate* out_date);
