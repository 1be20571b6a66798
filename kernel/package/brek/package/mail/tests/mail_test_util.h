// Test aids of the operator mail: a header's value and the body as strings,
// and a fixture holding one mail of the operator mail class.
#pragma once

#include <string>

#include "package/brek/package/mail/tova_brek_mail.h"
#include "tova/libtova/testing/tova_testing.h"

namespace mailtest {

class MailTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TBREKMailClass_Initialize(&klass));
        mail = TMail_New(&klass);
        ASSERT_TRUE(mail);
    }
    void TearDown() override
    {
        TBREKMail_Delete(mail);
        TBREKMailClass_Finalize(&klass);
        TovaTankTest::TearDown();
    }
    TMailClass klass{};
    TMail mail{};
};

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
