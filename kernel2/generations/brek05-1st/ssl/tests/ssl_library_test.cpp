// The master's connections over the BREK05-1st certificate database: a
// handshake's shared use against editing, and server chains completed with
// a root of the database.
#include "generations/brek05-1st/ssl/ssl_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

namespace tova2::brek051 {
namespace {

using namespace cert_fixtures;

// Runs connections and chain checks against the certificate database that SSL_SetUpBrek051
// attaches to fClass. SetUp prepares the connection fixture first, sets the test clock to 0, then
// sets up the library and keeps its database in fDB. Certificates get in by opening the database
// as a list, importing and closing again. That open list and a running handshake shut each other
// out, so a list left open would stall a later handshake. Several tests end by checking that the
// use and borrow counts in the database are back at 0.
class SSLLibraryTest : public SSLConnectionTest {
protected:
    void SetUp() override
    {
        SSLConnectionTest::SetUp();
        TovaTestClock::Set(0);
        ASSERT_TRUE(SSL_SetUpBrek051(&fClass));
        fDB = SSL_Brek051CertDB(&fClass);
        ASSERT_NE(fDB, nullptr);
    }
    // `kind` is the category the certificate is filed under: the tests pass 0 for kRoot and 1 for
    // kInter. The database is closed again before returning, so a test can open it or start a
    // handshake right afterwards.
    void Import(const uint8_t* der, size_t length, int32_t kind)
    {
        TCertList* list = nullptr;
        // A failed ASSERT leaves just this helper. The calling test is marked as failed but runs
        // on, with nothing imported.
        ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
        const tova2::TCertImportInfo info{TOVA_CERTTREE_SLOT_MEMORY, kind, 1, "c", der, int32_t(length), nullptr, 0};
        EXPECT_GE(tova2::TCertList_ImportCert(list, &info, tova_false), 0);
        EXPECT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    }
    TCertTreeDB* fDB = nullptr;
};

TEST_F(SSLLibraryTest, EditingWaitsForHandshakesAndHandshakesWaitForEditing)
{
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "host.example", 443);
    TSSL_SetFd(ssl, 0);
    // At most 10 steps, so a handshake that gets stuck ends in the ASSERT below instead of looping
    // for ever. The loop stops at the first state past TOVA_SSL_ST_INITIALIZED, the point from
    // which the connection holds the database.
    for (int step = 0; step < 10 && TSSL_State(ssl) <= TOVA_SSL_ST_INITIALIZED; ++step)
        (void)TSSL_ConnectProgress(ssl);
    ASSERT_GT(TSSL_State(ssl), TOVA_SSL_ST_INITIALIZED) << "the hello went out";
    TCertList* list = nullptr;
    EXPECT_EQ(SSL_OpenCertDB(&fClass, &list), TOVA_E_WOULDBLOCK) << "a handshake reads the database";
    EXPECT_EQ(list, nullptr);
    // Deleting the unfinished connection gives its use of the database back. Without this the open
    // that follows would be refused as well.
    TSSL_Delete(ssl);

    ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TCertList_Type(list), TOVA_CERTLIST_TYPE_BROWSER);
    ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "host.example", 443);
    TSSL_SetFd(ssl, 0);
    // The wait can be repeated: each step returns TOVA_E_WOULDBLOCK and leaves the state where it
    // was. The same connection then moves on with the first step after the list is closed.
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TSSL_State(ssl), TOVA_SSL_ST_INITIALIZED) << "the hello waits while the database is edited";
    EXPECT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    (void)TSSL_ConnectProgress(ssl);
    EXPECT_GT(TSSL_State(ssl), TOVA_SSL_ST_INITIALIZED);
    TSSL_Delete(ssl);
    EXPECT_EQ(fDB->fUses, 0);
}

TEST_F(SSLLibraryTest, AServerChainEndsInARootOfTheDatabase)
{
    const std::vector<uint8_t> root(kRoot, kRoot + sizeof kRoot), inter(kInter, kInter + sizeof kInter),
        leaf(kLeaf, kLeaf + sizeof kLeaf);
    std::vector<uint8_t> forged = inter;
    // A DER certificate ends with its signature bits, so a change three bytes from the end leaves
    // the structure and its lengths readable while the signature no longer matches. XOR with a
    // nonzero value is sure to change the byte.
    forged[forged.size() - 3] ^= 0x55;  // in the signature
    const TCertCheck check{TOVA_CERTLIST_TYPE_SERVER, 0, nullptr, nullptr, 0, -1, nullptr};
    struct Case {
        const char* fName;
        bool fRootKnown;
        std::vector<std::vector<uint8_t>> fChain;
        // All bits of fHas must be set in the result and all bits of fLacks clear. Bits named in
        // neither are not judged.
        uint32_t fHas, fLacks;
        // The chain's length after completion, with the added root counted: {leaf, inter} grows
        // from 2 to 3 once the root is known, while {inter, root} stays at 2 because its root is
        // already there.
        int32_t fLength;
    };
    // The forged case shows that the root is matched before the signature counts: the chain still
    // grows from 1 to 2 and the database bit stays clear, but the signature bit is set.
    const Case cases[] = {
        {"root unknown", false, {leaf, inter}, TOVA_CERT_STATUS_DATABASE, 0, 2},
        {"root known", true, {leaf, inter}, 0, TOVA_CERT_STATUS_DATABASE | TOVA_CERT_STATUS_SIGNATURE, 3},
        {"end not signed by the root", true, {forged}, TOVA_CERT_STATUS_SIGNATURE, TOVA_CERT_STATUS_DATABASE, 2},
        {"the root sent along", true, {inter, root}, 0, TOVA_CERT_STATUS_DATABASE | TOVA_CERT_STATUS_SIGNATURE, 2},
    };
    // In order: the root is imported for the first case that knows it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        if (c.fRootKnown && TCertTreeDB_Count(fDB, 0) == 0)
            Import(kRoot, sizeof kRoot, 0);
        TCertList* chain = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
        for (const auto& der : c.fChain)
            ASSERT_GE(TCertList_AddDER(chain, der.data(), int32_t(der.size()), 0), 0);
        const uint32_t result = TCertTreeDB_CompleteChain(fDB, chain, &check);
        EXPECT_EQ(result & c.fHas, c.fHas) << std::hex << result;
        EXPECT_EQ(result & c.fLacks, 0u) << std::hex << result;
        EXPECT_EQ(TCertList_Length(chain), c.fLength);
        // Just the "root known" case has length 3. Index 2 is then the certificate that completion
        // added, and its DER length is compared with that of kRoot.
        if (c.fLength == 3) {
            TCert* cert = nullptr;
            ASSERT_EQ(TCertList_BeginDecode(chain, 2, &cert), 0u);
            EXPECT_EQ(cert->fDERLen, uint32_t(sizeof kRoot));
            TCertList_EndDecode(chain, cert);
        }
        TCertList_Delete(chain);
    }
    // The completed chains borrowed the root's entry. With all of them deleted, the borrow count
    // must be back at 0.
    EXPECT_EQ(fDB->fCategories[0].fFirst->fBorrow, 0);
}

TEST_F(SSLLibraryTest, ACertificateRemovedFromTheEditedListLeavesTheDatabase)
{
    Import(kRoot, sizeof kRoot, 0);
    TCertList* list = nullptr;
    ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
    ASSERT_EQ(TCertList_Length(list), 1);
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(list, 0, &cert), 0u);
    // Between BeginDecode and EndDecode the certificate is in the caller's hands, so Remove
    // refuses with 0. After EndDecode the same call returns 1.
    EXPECT_EQ(TCertList_Remove(list, 0), 0) << "read by the caller";
    TCertList_EndDecode(list, cert);
    EXPECT_EQ(TCertList_Remove(list, 0), 1);
    EXPECT_EQ(TCertTreeDB_Count(fDB, 0), 0);
    // A removed certificate keeps its index in the list and is marked there, so a second Remove at
    // index 0 finds nothing left to do.
    EXPECT_TRUE(TCertList_Flag(list, 0) & TOVA_CERTLIST_FLAG_REMOVED);
    EXPECT_EQ(TCertList_Remove(list, 0), 0) << "once";
    EXPECT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    Import(kInter, sizeof kInter, 1);
    // The low byte of the flag is the category, here the 1 that kInter was imported with. Index 0
    // held the removed root before.
    EXPECT_EQ(TCertList_Flag(list, 0) & 0xFF, 1u) << "the freed place is taken again";
}

TEST_F(SSLLibraryTest, ASetUpWithoutMemoryLeavesTheMastersWays)
{
    // A library of its own, because SetUp has already set up fClass.
    TSSLLibrary library{};
    ASSERT_TRUE(SSL_Initialize(&library, 2));
    const int runs = Tova2FailEachAllocation([&] { return SSL_SetUpBrek051(&library) != 0; },
                                             [&] {
                                                 // After a set-up that failed part way, neither table
                                                 // of procedures may stay installed.
                                                 EXPECT_EQ(library.fOwnCertDBProcs, nullptr);
                                                 EXPECT_EQ(library.fOwnCacheProcs, nullptr);
                                             });
    EXPECT_GE(runs, 4) << "the record, both stores, the database and its list";
    EXPECT_NE(SSL_Brek051CertDB(&library), nullptr);
    SSL_Finalize(&library);
}

TEST_F(SSLLibraryTest, OnlyADatabaseChainFindsItsKey)
{
    const tova2::TCertImportInfo identity{TOVA_CERTTREE_SLOT_MEMORY, TOVA_CERTTREE_CATEGORY_CLIENT,
                                          TOVA_CERTTREE_FLAG_PRIVATE_KEY, "me", kLeaf, int32_t(sizeof kLeaf),
                                          kLeafKey, int32_t(sizeof kLeafKey)};
    TCertList* list = nullptr;
    ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
    ASSERT_GE(tova2::TCertList_ImportCert(list, &identity, tova_false), 0);
    ASSERT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    TClientCertList* clients = TCertTreeDB_MakeClientCertList(fDB);
    ASSERT_EQ(TClientCertList_Length(clients), 1);
    TCertList* chain = TClientCertList_CertPath(clients, 0);
    TCertList* copy = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
    ASSERT_GE(TCertList_AddDER(copy, kLeaf, int32_t(sizeof kLeaf), TOVA_CERTTREE_CATEGORY_CLIENT), 0);
    // Both chains hold the same leaf bytes. The key is found for the one that refers to the
    // database entry, so equal certificate bytes are not enough.
    for (TCertList* c : {chain, copy}) {
        const uint8_t* key = nullptr;
        int32_t length = 0;
        tova_bool local = tova_false;
        void* hold = nullptr;
        const bool found = fClass.fOwnCertDBProcs->fFindKey(fClass.fOwnCertDB, c, &key, &length, &local, &hold);
        EXPECT_EQ(found, c == chain);
        if (found) {
            EXPECT_EQ(length, int32_t(sizeof kLeafKey));
            EXPECT_TRUE(local);
            // `hold` comes from fFindKey and must go back through fReleaseKey, which is due just
            // when a key was found.
            fClass.fOwnCertDBProcs->fReleaseKey(fClass.fOwnCertDB, hold);
        }
    }
    TCertList_Delete(copy);
    TClientCertList_Delete(clients);
}

}  // namespace
}  // namespace tova2::brek051
