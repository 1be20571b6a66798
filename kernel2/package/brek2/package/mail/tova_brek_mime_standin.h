// What the deserializer uses of the operator MIME reader, which is not built
// for this kernel yet: its parser, in the simplest form that does its job
// (the library's own parser over the mail class's tree).
#pragma once

#include "package/brek2/package/mail/tova_mail.h"
#include "package/tova/package/mime/tova_mime_parser.h"

namespace tova2 {

[[nodiscard]] TMIMEParser TBREKMIMEParser_New(TMailClass* mail_class, uint32_t options);

}  // namespace tova2
