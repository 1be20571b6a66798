// A challenge's parameters: the named one is found past items whose quoted
// values hold commas and escaped quotes; quoted values come back without
// their quotes, others trimmed; names match in any case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libinet/http/tova_httpauth.h"

namespace {

struct ParamCase {
    const char* text;
    const char* name;
    bool found;
    const char* value;
};

TEST(AuthParamsTest, TheNamedParameterIsFoundPastTheOthers)
{
    const ParamCase cases[] = {
        {"realm=\"a, b\", nonce=\"n1\"", "nonce=", true, "n1"},
        {"realm=\"say \\\"hi, there\\\"\", nonce=abc ", "nonce=", true, "abc"},
        {"Realm=x,  NONCE= \"v\"", "nonce=", true, "v"},
        {"opaque=\"o\", qop=\"auth,auth-int\"", "qop=", true, "auth,auth-int"},
        {"realm=\"nonce=fake\", stale=true", "nonce=", false, ""},
        {"realm=\"unterminated, nonce=x", "nonce=", false, ""},
        {"algorithm=MD5-sess , nonce=z", "algorithm=", true, "MD5-sess"},
        {"realm=\"a,b\",nonce=n2", "nonce=", true, "n2"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* value = nullptr;
        int32_t length = -1;
        const bool found = THTTPAuth_FindParam(c.text, int32_t(strlen(c.text)), c.name, &value, &length) != 0;
        ASSERT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(std::string(value, size_t(length)), c.value);
        }
    }
}

}  // namespace
