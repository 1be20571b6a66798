// What the mail data module uses of the operator MIME generator, which is
// not built for this kernel yet: the generator over the library's standard
// one, with the operator header writer (parameters on the header's line,
// "charset" unquoted), and its generate-all.
#pragma once

#include "package/tova/package/mime/tova_mime_gen.h"

namespace tova2 {

[[nodiscard]] TMIMEGenerator TBREKMIMEGenerator_New();
// 0 and the whole text in a new handle; -1 without memory for the result
// or when the generator fails, -6 when the output stream cannot get its buffer.
int32_t TBREKMIMEGenerator_GenerateAll(TMIMEGenerator generator, tova_vhandle* out_handle, int32_t* out_length);

}  // namespace tova2
