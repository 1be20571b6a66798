// Operator MIME parser: the stream parser's grammar made tolerant of the
// operator's header lines (raw "X-" values and continuations, 8bit bodies
// when no encoding is named).
#pragma once

#include "package/tova/package/mime/tova_mime_nparser.h"

using TBREKMIMEParserRecord = TNmlMIMEParserRecord;
using TBREKMIMETokenizerRecord = TNmlMIMETokenizerRecord;

extern const TMIMEMakerClass cTova_BREKMIMEMakerClass;
extern const TMIMETokenizerClass cTova_BREKMIMETokenizerClass;
extern const TMIMEParserClass cTova_BREKMIMEParserClass;

[[nodiscard]] TMIMEParser TBREKMIMEParser_New(MIMEData* tree, uint32_t flags);
void TBREKMIMEParser_SetNotify(TMIMEParser self, TNmlMIMENotifyProc proc, void* user);
tova_bool TBREKMIMEParser_PushData(TMIMEParser self, const void* data, int32_t length, tova_bool end_of_data);
tova_bool TBREKMIMEParser_SetSource(TMIMEParser self, const void* bytes, int32_t length, tova_bool end_of_data);
int32_t TBREKMIMEParser_Step(TMIMEParser self, int32_t* out_room);
int32_t TBREKMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                     int32_t* out_consumed);
TMIMEData TBREKMIMEParser_DetachMIMEData(TMIMEParser self);
void TBREKMIMEParser_Delete(TMIMEParser self);
