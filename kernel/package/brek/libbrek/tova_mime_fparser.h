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
// The buffer, the source, the step and the handle are the stream parser's;
// only the reading of raw bytes takes the operator grammar.
inline constexpr auto& TBREKMIMEParser_SetNotify = TNmlMIMEParser_SetNotify;
inline constexpr auto& TBREKMIMEParser_PushData = TNmlMIMEParser_PushData;
inline constexpr auto& TBREKMIMEParser_SetSource = TNmlMIMEParser_SetSource;
inline constexpr auto& TBREKMIMEParser_Step = TNmlMIMEParser_Step;
int32_t TBREKMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                     int32_t* out_consumed);
inline constexpr auto& TBREKMIMEParser_DetachMIMEData = TMIMEParser_DetachMIMEData;
inline constexpr auto& TBREKMIMEParser_Delete = TMIMEParser_Delete;
