// HTTP credentials: text setters, keep bits, flags, deletion and out-of-memory.
#include <string>

#include "tova/libtova/custom/tova_contentauth.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class ContentAuthTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        fAuth = ContentAuth_New(TOVA_HTTP_AUTH_TYPE_DIGEST, TOVA_HTTP_AUTH_TARGET_PROXY);
        ASSERT_TRUE(fAuth);
    }
    void TearDown() override
    {
        TContentAuth_Delete(fAuth);
        TovaTankTest::TearDown();
    }
    TContentAuthData Data()
    {
        TContentAuthData copy = *static_cast<TContentAuthData*>(tova_std_handle_lock(fAuth));
        tova_std_handle_unlock(fAuth);
        return copy;
    }
    // "nil", or the text in brackets.
    static std::string Text(TString s)
    {
        if (!s)
            return "nil";
        std::string text(static_cast<const char*>(tova_std_vhandle_lock(s)), TString_Length(s));
        tova_std_vhandle_unlock(s);
        return "[" + text + "]";
    }
    TContentAuth fAuth{};
};

TEST_F(ContentAuthTest, NewRecord)
{
    TContentAuthData d = Data();
    EXPECT_EQ(d.fFlags, 0u);
    EXPECT_EQ(d.fType, TOVA_HTTP_AUTH_TYPE_DIGEST);
    EXPECT_EQ(d.fTarget, TOVA_HTTP_AUTH_TARGET_PROXY);
    EXPECT_FALSE(d.fChallenge || d.fRealm || d.fUser || d.fPassword || d.fHost);
    EXPECT_EQ(d.fPort, 0);
}

TEST_F(ContentAuthTest, Setters)
{
    enum Field { kRealm, kChallenge, kUser, kPass };
    struct Row {
        const char* name;
        Field field;
        const char* text;
        int32_t length;
        tova_bool keep;
        const char* stored;
        uint32_t flags;  // after the call, starting from 0
    };
    const Row rows[] = {
        {"realm empty is a string", kRealm, "", 0, 0, "[]", 0},
        {"realm text", kRealm, "r@x", 3, 0, "[r@x]", 0},
        {"realm nil clears", kRealm, nullptr, 5, 0, "nil", 0},
        {"challenge empty stays nil", kChallenge, "", 0, 0, "nil", 0},
        {"challenge text", kChallenge, "nonce=\"1\"", 9, 0, "[nonce=\"1\"]", 0},
        {"user empty kept", kUser, "", 0, 1, "[]", TOVA_CONTENTAUTH_KEEP_USER},
        {"user takes exactly length bytes", kUser, "bob:x", 3, 0, "[bob]", 0},
        {"user nil still sets keep", kUser, nullptr, 0, 1, "nil", TOVA_CONTENTAUTH_KEEP_USER},
        {"pass kept", kPass, "pw", 2, 1, "[pw]", TOVA_CONTENTAUTH_KEEP_PASS},
        {"pass negative length clears", kPass, "pw", -1, 0, "nil", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContentAuth_SetFlag(fAuth, 7, tova_false);
        tova_bool ok = 0;
        TString* field = nullptr;
        TContentAuthData d{};
        switch (r.field) {
        case kRealm: ok = TContentAuth_SetRealm(fAuth, r.text, r.length); break;
        case kChallenge: ok = TContentAuth_SetChallenge(fAuth, r.text, r.length); break;
        case kUser: ok = TContentAuth_SetUser(fAuth, r.text, r.length, r.keep); break;
        case kPass: ok = TContentAuth_SetPass(fAuth, r.text, r.length, r.keep); break;
        }
        EXPECT_TRUE(ok);
        d = Data();
        field = r.field == kRealm ? &d.fRealm : r.field == kChallenge ? &d.fChallenge
                                            : r.field == kUser        ? &d.fUser
                                                                      : &d.fPassword;
        EXPECT_EQ(Text(*field), r.stored);
        EXPECT_EQ(d.fFlags, r.flags);
    }
}

TEST_F(ContentAuthTest, FlagsAndHost)
{
    TContentAuth_SetFlag(fAuth, TOVA_CONTENTAUTH_COMPLETE | TOVA_CONTENTAUTH_KEEP_PASS, tova_true);
    TContentAuth_SetFlag(fAuth, TOVA_CONTENTAUTH_COMPLETE, tova_true);
    EXPECT_EQ(Data().fFlags, 5u);
    TContentAuth_SetFlag(fAuth, TOVA_CONTENTAUTH_KEEP_PASS, tova_false);
    EXPECT_EQ(Data().fFlags, 1u);

    TFixedString host = FixedString_NewCS("proxy.example");
    ASSERT_TRUE(host);
    TContentAuth_SetHost(fAuth, host, 8080);
    EXPECT_EQ(Data().fHost, host);
    EXPECT_EQ(Data().fPort, 8080);
    // Deleting gives back exactly the record's reference.
    TContentAuth other = ContentAuth_New(0, 0);
    ASSERT_TRUE(other);
    TContentAuth_SetHost(other, host, 1);
    TContentAuth_Delete(other);
    EXPECT_EQ(TFixedString_AddRefCount(host, 0), 2);
    TFixedString_AddRefCount(host, -1);
}

TEST_F(ContentAuthTest, FailedCopyChangesNothing)
{
    ASSERT_TRUE(TContentAuth_SetUser(fAuth, "old", 3, tova_true));
    TovaFailEachAllocation(
        [&] { return TContentAuth_SetUser(fAuth, "newer", 5, tova_false) != 0; },
        [&] {
            EXPECT_EQ(Text(Data().fUser), "[old]");
            EXPECT_EQ(Data().fFlags, TOVA_CONTENTAUTH_KEEP_USER);
        });
    EXPECT_EQ(Text(Data().fUser), "[newer]");

    TovaFailEachAllocation(
        [&] {
            TContentAuth a = ContentAuth_New(0, 0);
            if (!a)
                return false;
            TContentAuth_Delete(a);
            return true;
        },
        [] {});
}

}  // namespace
