// Test aids of the operator mail: a header's value and the body as strings.
#pragma once

#include <string>

#include "package/brek/package/mail/tova_brek_mail.h"

namespace mailtest {

// "<none>" when the mail lacks the header or the body.
inline std::string Value(TMail mail, int32_t id)
{
    int32_t length = 0;
    const char* text = TBREKMail_RefHeader(mail, id, 0, &length);
    if (text == nullptr) return "<none>";
    std::string s(text, size_t(length));
    TBREKMail_UnrefHeader(mail, id, 0);
    return s;
}

inline std::string Body(TMail mail)
{
    int32_t length = 0;
    const char* bytes = TBREKMail_RefBody(mail, 0, &length);
    if (bytes == nullptr) return "<none>";
    std::string s(bytes, size_t(length));
    TBREKMail_UnrefBody(mail, 0);
    return s;
}

}  // namespace mailtest
