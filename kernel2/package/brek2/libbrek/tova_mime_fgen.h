// The operator MIME writer: the standard generator whose header writer puts
// each parameter on its header's line ("; " name "=" value), quoting every
// value but a charset's.
#pragma once

#include "package/tova/package/mime/tova_mime_gen.h"

namespace tova2 {

extern const TMIMEGeneratorClass iTBREKMIMEGenerator;
extern const TMIMEScriptorClass iTBREKMIMEScriptor;

[[nodiscard]] TMIMEGenerator TBREKMIMEGenerator_New();
void TBREKMIMEGenerator_Delete(TMIMEGenerator generator);
tova_bool TBREKMIMEGenerator_SetMIMEData(TMIMEGenerator generator, TMIMEData data);
tova_bool TBREKMIMEGenerator_SetStream(TMIMEGenerator generator, THStream out);
int32_t TBREKMIMEGenerator_Progress(TMIMEGenerator generator);
// The whole text of the generator's MIME data in a new handle: 0; -1 when
// the text's handle cannot be had; -6 when the output stream cannot; the
// generator's own error, with no text, when it fails.
int32_t TBREKMIMEGenerator_GenerateAll(TMIMEGenerator generator, tova_vhandle* out_text, int32_t* out_length);

}  // namespace tova2
