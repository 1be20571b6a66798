// Building MIME trees by program: the top part, subparts, headers and
// parameters as text or tokens, and bodies.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"

namespace tova2 {

tova_bool TMIMEData_AddRoot(TMIMEData data);
int32_t TMIMEParts_AddPart(const TMIMEParts* parts);
// A header view's root is a header list (headers) or a header (its parameters).
int32_t TMIMEHeaders_AddHeaderSS(const TMIMEHeaders* headers, const char* name, int32_t name_length,
                                 const char* value, int32_t value_length, int32_t tag);
int32_t TMIMEHeaders_AddHeaderIS(const TMIMEHeaders* headers, int32_t name_registry, int32_t name_index,
                                 const char* value, int32_t value_length, int32_t tag);
int32_t TMIMEHeaders_AddHeaderII(const TMIMEHeaders* headers, int32_t name_registry, int32_t name_index,
                                 int32_t value_registry, int32_t value_index);
tova_bool TMIMEParts_SetBodyFragment(const TMIMEParts* parts, int32_t index, int32_t type, uintptr_t data,
                                     int32_t length, int32_t encoding, tova_bool borrowed);
// Without the copy flag the bytes are borrowed and must outlive the message.
tova_bool TMIMEParts_NewBodySS(const TMIMEParts* parts, int32_t index, const char* bytes, int32_t length,
                               int32_t encoding, tova_bool copy);

}  // namespace tova2
