// What the operator mail tests read of a mail the same way.
#pragma once

#include <string>

#include "package/brek2/package/mail/tova_brek_mail.h"

namespace tova2 {

// A header's value as text, "(none)" when the mail has no such header.
inline std::string MailHeaderText(tova_handle mail, int32_t id)
{
    int32_t length = 0;
    const char* bytes = TBREKMail_RefHeader(mail, id, 0, &length);
    if (!bytes)
        return "(none)";
    std::string text(bytes, size_t(length));
    TBREKMail_UnrefHeader(mail, id, 0);
    return text;
}

}  // namespace tova2
