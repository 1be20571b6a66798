// The SSL class and the connection's first and last states.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

class SSLClassTest : public SSLConnectionTest {};

TEST_F(SSLClassTest, WithoutVersionsTheFirstStepFails)
{
    SSL_SetFlag(&fClass, TOVA_SSL_FLAG_VERSIONS, tova_false);
    TSSL* ssl = SSL_New(&fClass, 0, "a.example", 443);
    ASSERT_NE(ssl, nullptr);
    EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_SSL_NO_VERSION);
}

}  // namespace
