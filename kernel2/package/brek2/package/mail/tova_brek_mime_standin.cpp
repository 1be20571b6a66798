// The operator MIME parser's stand-in.
#include "package/brek2/package/mail/tova_brek_mime_standin.h"

#include "package/tova/package/mime/tova_mime_nparser.h"

namespace tova2 {

TMIMEParser TBREKMIMEParser_New(TMailClass* mail_class, uint32_t options)
{
    return TMIMEParser_New(&iTNmlMIMEParser, &mail_class->fArena, options);
}

}  // namespace tova2
