// The form encoding is the one both lines' gateways read.
#include "package/brek2/package/mail/tova_mail_proc.h"

#include "kernel/package/brek/package/mail/tova_mail_form.h"

namespace tova2 {

int32_t TMailProc_FormEncode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_end_mode,
                             int32_t* out_taken)
{
    return tova_mail_form_encode(buffer, room, bytes, count, line_end_mode, out_taken);
}

}  // namespace tova2
