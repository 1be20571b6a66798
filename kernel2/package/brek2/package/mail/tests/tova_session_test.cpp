// The server record: a host name set, replaced, cleared by no bytes, and
// kept when a new one cannot be had.
#include "package/brek2/package/mail/tova_session.h"

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

class MailServerTest : public Tova2MemoryTest {};

TEST_F(MailServerTest, TheHostNameIsReplacedClearedAndKeptShortOfMemory)
{
    TMailServer server{tova_handle_nil, 8080};
    ASSERT_TRUE(TMailServer_SetHostName(&server, "gw.example.jp", 13));
    EXPECT_TRUE(TFixedString_EqualsSS(server.fHostName, "gw.example.jp", 13));
    Tova2FailEachAllocation(
        [&] {
            const tova_bool set = TMailServer_SetHostName(&server, "other.example.jp", 16);
            if (!set) {
                EXPECT_TRUE(TFixedString_EqualsSS(server.fHostName, "gw.example.jp", 13)) << "the old name stays";
            }
            return set != 0;
        },
        [] {});
    EXPECT_TRUE(TFixedString_EqualsSS(server.fHostName, "other.example.jp", 16));
    ASSERT_TRUE(TMailServer_SetHostName(&server, nullptr, 0));
    EXPECT_EQ(server.fHostName, tova_handle_nil);
    ASSERT_TRUE(TMailServer_SetHostName(&server, "a", 1));
    TMailServer_Finalize(&server);
    EXPECT_EQ(server.fHostName, tova_handle_nil);
    EXPECT_EQ(server.fPort, 0);
}

}  // namespace
}  // namespace tova2
