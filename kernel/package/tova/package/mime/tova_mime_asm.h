// MIME tree assembly: building and editing a message's parts, headers,
// parameters and bodies directly, by index on the library's views.
#pragma once

#include "tova/libsk/sk_hstream.h"
#include "package/tova/package/mime/tova_mime_lib.h"

// A message without parts needs this call once before parts can be added below; a second call
// answers false.
tova_bool TMIMEData_AddRoot(TMIMEData data);
// Adds at the end and answers the index of the new part, or -1 on failure.
int32_t TMIMEParts_AddPart(const TMIMEParts* self);
// Indexes above the removed one shift down, so start from the highest when removing several.
void TMIMEParts_RemovePart(const TMIMEParts* self, int32_t index);
tova_bool TMIMEParts_MovePart(const TMIMEParts* self, int32_t from, int32_t to);

int32_t TMIMEHeaders_AddHeaderSS(const TMIMEHeaders* self, const char* name, int32_t name_length, const char* value,
                                 int32_t value_length, int32_t charset);
int32_t TMIMEHeaders_AddHeaderIS(const TMIMEHeaders* self, int32_t registry, int32_t index, const char* value,
                                 int32_t value_length, int32_t charset);
int32_t TMIMEHeaders_AddHeaderII(const TMIMEHeaders* self, int32_t registry, int32_t index, int32_t value_registry,
                                 int32_t value_index);
tova_bool TMIMEHeaders_SetValueSS(const TMIMEHeaders* self, int32_t index, const char* value, int32_t value_length,
                                  int32_t charset);
tova_bool TMIMEHeaders_SetValueII(const TMIMEHeaders* self, int32_t index, int32_t registry, int32_t value_index);
void TMIMEHeaders_RemoveHeader(const TMIMEHeaders* self, int32_t index);
// self has to be a view of one header's parameters here, not of a part's headers.
void TMIMEHeaders_RemoveParam(const TMIMEHeaders* self, int32_t index);

// With borrowed true the caller must keep the data alive as long as the body uses it; false hands
// it over, but only if the call answers true.
tova_bool TMIMEParts_SetBodyData(const TMIMEParts* self, int32_t index, int32_t type, uintptr_t data, int32_t length,
                                 int32_t codec, tova_bool borrowed);
tova_bool TMIMEParts_NewBodySS(const TMIMEParts* self, int32_t index, const char* text, int32_t length, int32_t codec,
                               tova_bool copy);
tova_bool TMIMEParts_NewBodyPtr(const TMIMEParts* self, int32_t index, void* block, int32_t length, int32_t codec,
                                tova_bool borrowed);
tova_bool TMIMEParts_NewBodyV(const TMIMEParts* self, int32_t index, tova_vhandle handle, int32_t length,
                              int32_t codec, tova_bool borrowed);
tova_bool TMIMEParts_NewBodyString(const TMIMEParts* self, int32_t index, TString string, int32_t codec,
                                   tova_bool borrowed);
// Takes no length, because it is read from the stream during the call.
tova_bool TMIMEParts_NewBodyStream(const TMIMEParts* self, int32_t index, THStream stream, int32_t codec,
                                   tova_bool borrowed);
tova_bool TMIMEParts_SetBodyFragment(const TMIMEParts* self, int32_t index, TMIMEFragment* fragment, tova_bool keep);
void TMIMEParts_RemoveBody(const TMIMEParts* self, int32_t index);
int32_t TMIMEParts_GetBodyEncode(const TMIMEParts* self, int32_t index);
THStream TMIMEParts_GetBodyStream(const TMIMEParts* self, int32_t index);
