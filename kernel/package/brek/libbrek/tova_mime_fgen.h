// Operator MIME generator: the standard generator with parameters on the
// header's own line, the charset value unquoted; writes a whole message into
// one block. Also the element names of the descriptor files.
#pragma once

#include "package/tova/package/mime/tova_mime_gen.h"
#include "tova/libtova/coll/tova_coll_hash.h"

extern const TMIMEScriptorClass cTova_BREKScriptorClass;
extern const TMIMEGeneratorClass cTova_BREKGeneratorClass;

[[nodiscard]] TMIMEGenerator TBREKGenerator_New();
inline constexpr auto& TBREKGenerator_Delete = TMIMEGenerator_Delete;
inline constexpr auto& TBREKGenerator_SetData = TMIMEGenerator_SetData;
inline constexpr auto& TBREKGenerator_SetStream = TMIMEGenerator_SetStream;
inline constexpr auto& TBREKGenerator_Total = TMIMEGenerator_Total;
inline constexpr auto& TBREKGenerator_Run = TMIMEGenerator_Run;
// The whole message in a new vhandle that the caller owns; the outputs are
// written only on success.
int32_t TBREKGenerator_MakeText(TMIMEGenerator self, tova_vhandle* out_block, int32_t* out_length);
tova_bool TBREKScriptor_QuoteParam(const char* name, int32_t name_length, const char* value, int32_t value_length,
                                   int32_t charset);

inline constexpr int32_t TOVA_TOKEN_PDEELEM_ENUMS = 45;
const TToken* PDEElem_FindToken(const char* name, int32_t length);
