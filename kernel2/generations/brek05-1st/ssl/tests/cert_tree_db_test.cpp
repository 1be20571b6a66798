// The BREK05-1st certificate tree database over a root, an intermediate and
// a server certificate the system's openssl made: where certificates hang,
// placeholders for issuers not yet known, full stores, uses, look-ups and
// the certificate lists over it.
#include "generations/brek05-1st/ssl/cert_tree_db.h"

#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tova2::brek051 {
namespace {

using namespace cert_fixtures;

using Bytes = std::vector<uint8_t>;

// Exercises the certificate tree database over a fresh pair of stores for each test. SetUp leaves
// the database open for exclusive use, so tests can add and remove at once, and the Add helpers
// fill in the arguments most tests do not care about. The tests then check the tree's links,
// depths and category counts directly in the entries, and compare the lists, look-ups and stored
// bytes with the fixture certificates. TearDown takes the database down before the stores it reads
// from.
class CertTreeDBTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TRomCertStore_Initialize(&fRom, TOVA_ROMCERTSTORE_SLOTS));
        ASSERT_TRUE(TMemCertStore_Initialize(&fMem, TOVA_MEMCERTSTORE_SLOTS));
        ASSERT_TRUE(TCertTreeDB_Initialize(&fDB));
        TCertTreeDB_SetStore(&fDB, TOVA_CERTTREE_SLOT_ROM, &fRom.fStore);
        TCertTreeDB_SetStore(&fDB, TOVA_CERTTREE_SLOT_MEMORY, &fMem.fStore);
        ASSERT_TRUE(TCertTreeDB_BeginUse(&fDB, tova_true));
    }
    void TearDown() override
    {
        TCertTreeDB_Finalize(&fDB);
        TMemCertStore_Finalize(&fMem);
        TRomCertStore_Finalize(&fRom);
        Tova2MemoryTest::TearDown();
    }
    // Adds with flags 1 and no key. The flag value matters to the chain test, which asks for flags
    // that do and do not share that bit.
    int32_t Add(const uint8_t* der, size_t length, int32_t category, TCertTreeEntry** out = nullptr,
                int32_t slot = TOVA_CERTTREE_SLOT_MEMORY, tova_bool replace = tova_false)
    {
        return TCertTreeDB_AddCert(&fDB, "label", der, int32_t(length), nullptr, 0, category, 1, slot, replace, out);
    }
    int32_t Add(const Bytes& der, int32_t category, TCertTreeEntry** out = nullptr,
                int32_t slot = TOVA_CERTTREE_SLOT_MEMORY)
    {
        return Add(der.data(), der.size(), category, out, slot);
    }
    // The server certificate with its subject's first letter changed: a
    // certificate of its own, issued by the same intermediate.
    static Bytes LeafNamed(int n)
    {
        Bytes der(kLeaf, kLeaf + sizeof kLeaf);
        TCert cert{};
        EXPECT_EQ(TCert_Decode(&cert, kLeaf, sizeof kLeaf), 0u);
        const size_t from = size_t(cert.fSubject.fData - kLeaf);
        const std::string www = "www.";
        auto at = std::search(der.begin() + long(from), der.begin() + long(from + cert.fSubject.fLength), www.begin(),
                              www.end());
        EXPECT_NE(at, der.begin() + long(from + cert.fSubject.fLength));
        // Two letters are overwritten and no length changes, so the DER still decodes. n = 0 gives
        // "aa" and n = 27 gives "bb", which makes all 33 names used below different.
        at[0] = uint8_t('a' + n % 26);
        at[1] = uint8_t('a' + n / 26);
        return der;
    }

    TRomCertStore fRom{};
    TMemCertStore fMem{};
    TCertTreeDB fDB{};
};

TEST_F(CertTreeDBTest, AnIntermediateAddedBeforeItsRootWaitsUnderAPlaceholder)
{
    TCertTreeEntry *inter = nullptr, *root = nullptr, *leaf = nullptr;
    ASSERT_EQ(Add(kInter, sizeof kInter, TOVA_CERTTREE_CATEGORY_CA, &inter), 0);
    EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 1);
    ASSERT_NE(inter->fIssuer, nullptr);
    EXPECT_EQ(inter->fIssuer->fCategory, TOVA_CERTTREE_CATEGORY_PLACEHOLDER);
    // An entry directly under a placeholder has depth 1, just as one directly under the top entry
    // has.
    EXPECT_EQ(inter->fDepth, 1);
    ASSERT_EQ(Add(kLeaf, sizeof kLeaf, 2, &leaf), 0);
    EXPECT_EQ(leaf->fIssuer, inter);
    EXPECT_EQ(leaf->fDepth, 2);

    ASSERT_EQ(Add(kRoot, sizeof kRoot, TOVA_CERTTREE_CATEGORY_ROOT, &root), 0);
    EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 0) << "the placeholder has gone";
    EXPECT_EQ(root->fIssuer, fDB.fTop) << "a self-issued certificate hangs under the top";
    // The root took over the placeholder's child. It sits at depth 1 itself, so the intermediate
    // goes from 1 to 2 and the leaf from 2 to 3.
    EXPECT_EQ(inter->fIssuer, root);
    EXPECT_EQ(root->fDepth, 1);
    EXPECT_EQ(inter->fDepth, 2);
    EXPECT_EQ(leaf->fDepth, 3) << "the depth of what hangs below follows";

    // The list runs from the leaf up to the root. The entries were added with flags 1, which
    // shares a bit with the 1 asked for here.
    TCertList* chain = TCertTreeDB_MakeChainList(&fDB, leaf, 1);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(TCertList_Length(chain), 3);
    const TCertTreeEntry* expected[] = {leaf, inter, root};
    for (int32_t i = 0; i < 3; ++i) {
        TCertListItem item;
        ASSERT_TRUE(TCertList_GetItem(chain, i, &item));
        // A database item's data is the entry's address, and the low byte of its flags is the
        // category: 2, 1 and 0 along this chain.
        EXPECT_EQ(item.fData, intptr_t(expected[i]));
        EXPECT_EQ(item.fFlag & 0xFF, uint32_t(expected[i]->fCategory));
        EXPECT_TRUE(item.fFlag & TOVA_CERTLIST_FLAG_DATABASE);
        EXPECT_FALSE(item.fFlag & TOVA_CERTLIST_FLAG_NOT_TRUSTED);
    }
    TCertList_Delete(chain);
    // 1 & 2 is 0, so the same chain now comes out marked.
    chain = TCertTreeDB_MakeChainList(&fDB, leaf, 2);
    EXPECT_TRUE(TCertList_Flag(chain, 0) & TOVA_CERTLIST_FLAG_NOT_TRUSTED) << "flags sharing no bit";
    TCertList_Delete(chain);
}

TEST_F(CertTreeDBTest, AFullStoreRefusesTheNextCertificate)
{
    struct Case {
        int32_t fSlot;
        int32_t fRoom;
    };
    const Case cases[] = {{TOVA_CERTTREE_SLOT_ROM, 16}, {TOVA_CERTTREE_SLOT_MEMORY, 32}};
    std::vector<Bytes> ders;  // the ROM store keeps the caller's bytes
    // One more than the larger store holds, so that there is a certificate left to be refused.
    for (int n = 0; n < 33; ++n)
        ders.push_back(LeafNamed(n));
    for (const Case& c : cases) {
        // All these certificates name the same issuer, which is not in the database, so a
        // placeholder exists from the first add on. It takes no store slot: 16 certificates still
        // fit into the 16 slots.
        for (int n = 0; n < c.fRoom; ++n)
            ASSERT_EQ(Add(ders[size_t(n)], 2, nullptr, c.fSlot), 0) << c.fSlot << " " << n;
        EXPECT_EQ(Add(ders[size_t(c.fRoom)], 2, nullptr, c.fSlot), TOVA_CERTTREE_E_FULL) << c.fSlot;
        EXPECT_EQ(TCertTreeDB_Count(&fDB, 2), c.fRoom);
        // Empty the database for the next store.
        TCertList* all = TCertTreeDB_MakeBrowserList(&fDB, 1u << 2);
        // The entries are removed from the database directly and not through the list, so the list
        // keeps its length while the loop runs. Each entry pointer is used once, before its entry
        // goes.
        for (int32_t i = 0; i < TCertList_Length(all); ++i) {
            TCertListItem item;
            ASSERT_TRUE(TCertList_GetItem(all, i, &item));
            ASSERT_EQ(TCertTreeDB_Remove(&fDB, reinterpret_cast<TCertTreeEntry*>(item.fData)), 0);
        }
        TCertList_Delete(all);
        EXPECT_EQ(TCertTreeDB_Count(&fDB, 2), 0);
        // The placeholder went with the last certificate under it.
        EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 0);
    }
}

TEST_F(CertTreeDBTest, TheSameCertificateTwiceIsPresentAndReplacedOnlyWhenAsked)
{
    TCertTreeEntry *first = nullptr, *again = nullptr;
    ASSERT_EQ(Add(kRoot, sizeof kRoot, 0, &first, TOVA_CERTTREE_SLOT_ROM), 0);
    // The slot asked for differs, but the certificate alone decides that it is present. The
    // existing entry is still handed back.
    EXPECT_EQ(Add(kRoot, sizeof kRoot, 0, &again, TOVA_CERTTREE_SLOT_MEMORY), TOVA_CERTTREE_E_PRESENT);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->fSlot, TOVA_CERTTREE_SLOT_ROM) << "left as it was";
    EXPECT_EQ(TCertTreeDB_Count(&fDB, 0), 1);
    // Replacing also answers PRESENT, so the result alone does not tell whether the stored item
    // changed; the slot does, moving from 0 to 1. The entry keeps its address, so pointers to it
    // stay valid.
    EXPECT_EQ(Add(kRoot, sizeof kRoot, 0, &again, TOVA_CERTTREE_SLOT_MEMORY, tova_true), TOVA_CERTTREE_E_PRESENT);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->fSlot, TOVA_CERTTREE_SLOT_MEMORY) << "the stored item replaced";
    EXPECT_EQ(TCertTreeDB_Count(&fDB, 0), 1);
    TCertStoreItem item;
    ASSERT_EQ(TCertTreeDB_ReadEntry(&fDB, first, &item), 0);
    EXPECT_EQ(item.fDERLen, int32_t(sizeof kRoot));
    EXPECT_NE(item.fDER, kRoot) << "the memory store's copy";
    TCertTreeDB_ReleaseEntry(&fDB, first);
}

TEST_F(CertTreeDBTest, RemovingAnAuthorityKeepsWhatItIssuedUnderAPlaceholder)
{
    TCertTreeEntry *root = nullptr, *inter = nullptr, *leaf = nullptr;
    ASSERT_EQ(Add(kRoot, sizeof kRoot, 0, &root), 0);
    ASSERT_EQ(Add(kInter, sizeof kInter, 1, &inter), 0);
    ASSERT_EQ(Add(kLeaf, sizeof kLeaf, 2, &leaf), 0);

    ASSERT_EQ(TCertTreeDB_Remove(&fDB, root), 0);
    EXPECT_EQ(TCertTreeDB_Count(&fDB, 0), 0);
    EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 1);
    ASSERT_NE(inter->fIssuer, nullptr);
    EXPECT_EQ(inter->fIssuer->fCategory, TOVA_CERTTREE_CATEGORY_PLACEHOLDER);
    // Without the root each depth below drops by one: the intermediate from 2 to 1, the leaf from
    // 3 to 2.
    EXPECT_EQ(inter->fDepth, 1);
    EXPECT_EQ(leaf->fDepth, 2);
    // The placeholder is found by the name it stands for.
    TCert cert{};
    ASSERT_EQ(TCert_Decode(&cert, kRoot, sizeof kRoot), 0u);
    // The mask has one bit per category, here 1 << 5, so real certificates are left out of the
    // search. The key points into kRoot and stays valid after the decode.
    const TCertTreeFind by_name{1u << TOVA_CERTTREE_CATEGORY_PLACEHOLDER, TOVA_CERTTREE_FIND_SUBJECT,
                                cert.fSubject.fData, int32_t(cert.fSubject.fLength)};
    EXPECT_EQ(TCertTreeDB_Find(&fDB, &by_name), inter->fIssuer);

    // Its last child gone, the placeholder goes; the intermediate's node now keeps the leaf.
    ASSERT_EQ(TCertTreeDB_Remove(&fDB, inter), 0);
    EXPECT_EQ(TCertTreeDB_Find(&fDB, &by_name), nullptr);
    // Still one, but a different one: the placeholder for the root's name is gone and one for the
    // intermediate's name holds the leaf.
    EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 1);
    EXPECT_EQ(leaf->fIssuer->fCategory, TOVA_CERTTREE_CATEGORY_PLACEHOLDER);
    EXPECT_EQ(leaf->fDepth, 1);

    // The root comes back: the intermediate's placeholder is not its to take.
    ASSERT_EQ(Add(kRoot, sizeof kRoot, 0, &root), 0);
    // A placeholder is taken over only by a certificate whose subject is the name it stands for.
    // The root's subject is not the intermediate's, so the leaf stays where it is.
    EXPECT_EQ(leaf->fIssuer->fCategory, TOVA_CERTTREE_CATEGORY_PLACEHOLDER);
    ASSERT_EQ(Add(kInter, sizeof kInter, 1, &inter), 0);
    EXPECT_EQ(leaf->fIssuer, inter);
    // The intermediate goes under the returned root at depth 2 and takes the leaf along, whose
    // depth jumps from 1 to 3.
    EXPECT_EQ(leaf->fDepth, 3);
    EXPECT_EQ(TCertTreeDB_Count(&fDB, TOVA_CERTTREE_CATEGORY_PLACEHOLDER), 0);
}

TEST_F(CertTreeDBTest, UsesAreSharedOrExclusiveAndEditingNeedsTheExclusiveOne)
{
    TCertTreeEntry* root = nullptr;
    ASSERT_EQ(Add(kRoot, sizeof kRoot, 0, &root), 0);
    EXPECT_FALSE(TCertTreeDB_BeginUse(&fDB, tova_false)) << "a shared use while editing";
    // Ends the exclusive use that SetUp began, so that shared ones can start.
    TCertTreeDB_EndUse(&fDB);

    ASSERT_TRUE(TCertTreeDB_BeginUse(&fDB, tova_false));
    ASSERT_TRUE(TCertTreeDB_BeginUse(&fDB, tova_false)) << "two connections";
    EXPECT_FALSE(TCertTreeDB_BeginUse(&fDB, tova_true));
    // A shared use allows reading but no change to the tree, even when the arguments are good.
    EXPECT_EQ(Add(kInter, sizeof kInter, 1), TOVA_CERTTREE_E_NOT_OPEN);
    EXPECT_EQ(TCertTreeDB_Remove(&fDB, root), TOVA_CERTTREE_E_NOT_OPEN);
    TCertTreeDB_EndUse(&fDB);
    // Each BeginUse needs its own EndUse: two shared uses less one leaves one, which still blocks
    // the exclusive use.
    EXPECT_FALSE(TCertTreeDB_BeginUse(&fDB, tova_true)) << "one connection is left";
    TCertTreeDB_EndUse(&fDB);

    ASSERT_TRUE(TCertTreeDB_BeginUse(&fDB, tova_true));
    TCertStoreItem item;
    ASSERT_EQ(TCertTreeDB_ReadEntry(&fDB, root, &item), 0);
    // The exclusive use does not override a borrow. The item just read may still be in use, so the
    // entry can go only after ReleaseEntry.
    EXPECT_EQ(TCertTreeDB_Remove(&fDB, root), TOVA_CERTTREE_E_BORROWED);
    TCertTreeDB_ReleaseEntry(&fDB, root);
    EXPECT_EQ(TCertTreeDB_Remove(&fDB, root), 0);
}

TEST_F(CertTreeDBTest, FindMatchesByKindAndMovesTheEntryToTheFront)
{
    TCertTreeEntry *root = nullptr, *inter = nullptr;
    // Both go into category 1, the root too, so that they share one list and their order in it can
    // be seen.
    ASSERT_EQ(TCertTreeDB_AddCert(&fDB, "root", kRoot, sizeof kRoot, nullptr, 0, 1, 0, 1, tova_false, &root), 0);
    ASSERT_EQ(TCertTreeDB_AddCert(&fDB, "inter", kInter, sizeof kInter, nullptr, 0, 1, 0, 1, tova_false, &inter), 0);
    TCert leaf{}, intercert{};
    ASSERT_EQ(TCert_Decode(&leaf, kLeaf, sizeof kLeaf), 0u);
    ASSERT_EQ(TCert_Decode(&intercert, kInter, sizeof kInter), 0u);
    struct Case {
        int32_t fKind;
        const void* fKey;
        int32_t fKeyLen;
        TCertTreeEntry* fFound;
    };
    // In order: each entry found moves to the front, where the next look-up begins.
    const Case cases[] = {
        {TOVA_CERTTREE_FIND_LABEL, "root", 4, root},
        {TOVA_CERTTREE_FIND_LABEL, "roo", 3, nullptr},
        {TOVA_CERTTREE_FIND_ISSUER, intercert.fIssuer.fData, int32_t(intercert.fIssuer.fLength), root},
        {TOVA_CERTTREE_FIND_SUBJECT, leaf.fIssuer.fData, int32_t(leaf.fIssuer.fLength), inter},
        {TOVA_CERTTREE_FIND_ISSUER, intercert.fIssuer.fData, int32_t(intercert.fIssuer.fLength), inter},
        {TOVA_CERTTREE_FIND_CRL_ISSUER, leaf.fIssuer.fData, int32_t(leaf.fIssuer.fLength), nullptr},
        {TOVA_CERTTREE_FIND_CERT, &intercert, 0, inter},
        {TOVA_CERTTREE_FIND_CERT, &leaf, 0, nullptr},
        {TOVA_CERTTREE_FIND_DER, kInter, int32_t(sizeof kInter), inter},
        {TOVA_CERTTREE_FIND_DER2, kRoot, int32_t(sizeof kRoot), root},
        {TOVA_CERTTREE_FIND_DER, kRoot, 0, nullptr},
        {7, kRoot, int32_t(sizeof kRoot), nullptr},
    };
    // The order of the cases matters. Both certificates carry the root's name as issuer: the first
    // issuer search finds the root, which the label search moved to the front. The subject search
    // then brings the intermediate forward, and the same issuer search now finds that one.
    for (const Case& c : cases) {
        const TCertTreeFind find{1u << 1, c.fKind, c.fKey, c.fKeyLen};
        TCertTreeEntry* found = TCertTreeDB_Find(&fDB, &find);
        EXPECT_EQ(found, c.fFound) << "kind " << c.fKind;
        if (found) {
            EXPECT_EQ(fDB.fCategories[1].fFirst, found) << "kind " << c.fKind;
        }
    }
    // Both entries are in category 1, so a mask for category 0 finds neither, though the label
    // exists.
    const TCertTreeFind other_category{1u << 0, TOVA_CERTTREE_FIND_LABEL, "root", 4};
    EXPECT_EQ(TCertTreeDB_Find(&fDB, &other_category), nullptr);
}

TEST_F(CertTreeDBTest, AKeyIsKeptOnlyWhenItDecodesToTheCertificatesLength)
{
    // The key without its last 8 bytes, so it no longer decodes.
    Bytes cut(kLeafKey, kLeafKey + sizeof kLeafKey - 8);
    TCertTreeEntry* leaf = nullptr;
    EXPECT_EQ(TCertTreeDB_AddCert(&fDB, "me", kLeaf, sizeof kLeaf, cut.data(), int32_t(cut.size()), 3, 8, 1,
                                  tova_false, &leaf),
              TOVA_CERTTREE_E_DECODE);
    // The answer is 0 and not PRESENT, which shows that the refused add left no entry behind.
    ASSERT_EQ(TCertTreeDB_AddCert(&fDB, "me", kLeaf, sizeof kLeaf, kLeafKey, sizeof kLeafKey, 3, 8, 1, tova_false,
                                  &leaf),
              0);
    TCertStoreItem item;
    ASSERT_EQ(TCertTreeDB_ReadEntry(&fDB, leaf, &item), 0);
    EXPECT_EQ(item.fKeyLen, int32_t(sizeof kLeafKey));
    EXPECT_EQ(item.fFlags & TOVA_CERTTREE_FLAG_PRIVATE_KEY, 8u);
    EXPECT_EQ(item.fCategory, 3);
    EXPECT_EQ(std::string(item.fLabel), "me");
    TCertTreeDB_ReleaseEntry(&fDB, leaf);
    TClientCertList* clients = TCertTreeDB_MakeClientCertList(&fDB);
    ASSERT_NE(clients, nullptr);
    // The leaf was added in category 3, the clients' category, and makes the one entry here.
    EXPECT_EQ(TClientCertList_Length(clients), 1);
    TClientCertList_Delete(clients);
    // Bytes that are not a certificate get the same result as a bad key.
    EXPECT_EQ(Add(Bytes{0x30, 0x03, 0x02, 0x01, 0x01}, 1), TOVA_CERTTREE_E_DECODE);
}

TEST_F(CertTreeDBTest, ABrowserListImportsDecodesAndPacksDatabaseItems)
{
    ASSERT_EQ(Add(kRoot, sizeof kRoot, 0), 0);
    // Mask 0x3 takes categories 0 and 1, so the intermediate imported below belongs in this list.
    TCertList* list = TCertTreeDB_MakeBrowserList(&fDB, 0x3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TCertList_Length(list), 1);
    const TCertImportInfo inter{1, 1, 0, "inter", kInter, int32_t(sizeof kInter), nullptr, 0};
    // The answer is the item's index: the root is at 0, so the new one is at 1. Asking again
    // without replacing gives -4, and with replacing gives the same index 1, not a second item.
    EXPECT_EQ(tova2::TCertList_ImportCert(list, &inter, tova_false), 1);
    EXPECT_EQ(tova2::TCertList_ImportCert(list, &inter, tova_false), -4);
    EXPECT_EQ(tova2::TCertList_ImportCert(list, &inter, tova_true), 1);
    const uint8_t junk[] = {0x30, 0x01, 0x00};
    const TCertImportInfo bad{1, 1, 0, "bad", junk, 3, nullptr, 0};
    EXPECT_EQ(tova2::TCertList_ImportCert(list, &bad, tova_false), -5);

    TCert* cert = nullptr;
    ASSERT_EQ(tova2::TCertList_BeginDecode(list, 1, &cert), 0u);
    EXPECT_EQ(cert->fDERLen, uint32_t(sizeof kInter));
    auto* entry = static_cast<TCertTreeEntry*>(cert->fRecord);
    // BeginDecode reads the entry from the database and holds it, so until EndDecode the entry
    // could not be removed.
    EXPECT_EQ(entry->fBorrow, 1) << "read while decoded";
    tova2::TCertList_EndDecode(list, cert);
    EXPECT_EQ(entry->fBorrow, 0);
    // Index 2 lies past the end of the two-item list and fails like a certificate that does not
    // decode.
    EXPECT_EQ(tova2::TCertList_BeginDecode(list, 2, &cert), TOVA_CERT_STATUS_DECODE);

    tova_handle packed{};
    int32_t length = 0;
    ASSERT_EQ(TCertList_Pack(list, &packed, &length), 0);
    // 4 bytes for the list, 12 for each of the two items, then both certificates in full.
    EXPECT_EQ(length, int32_t(4 + 2 * 12 + sizeof kRoot + sizeof kInter));
    TCertList* copy = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    // The pointer is good only while the handle is locked, so both unpacking steps come before the
    // unlock below.
    const auto* bytes = static_cast<const uint8_t*>(tova2::tova_std_handle_lock(packed));
    EXPECT_EQ(TCertList_Unpack(copy, bytes, length), length);
    ASSERT_EQ(TCertList_Length(copy), 2);
    ASSERT_EQ(tova2::TCertList_BeginDecode(copy, 1, &cert), 0u);
    EXPECT_EQ(std::memcmp(cert->fDER, kInter, sizeof kInter), 0) << "the DER read from the database";
    tova2::TCertList_EndDecode(copy, cert);
    TCertList* spoiled = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    Bytes wrong(bytes, bytes + length);
    // The list's own 4 bytes come first, so offsets 6 and 7 fall inside the first item.
    wrong[6] = 0;
    wrong[7] = 0;  // the first item's flags without the mark
    EXPECT_EQ(TCertList_Unpack(spoiled, wrong.data(), length), -1);
    // A refused unpack leaves the list empty, with no items read before the failure.
    EXPECT_EQ(TCertList_Length(spoiled), 0);
    tova2::tova_std_handle_unlock(packed);
    tova2::tova_std_handle_free(packed);
    TCertList_Delete(spoiled);
    TCertList_Delete(copy);
    TCertList_Delete(list);
}

TEST_F(CertTreeDBTest, TheMemoryStoreKeepsCopiesAndItsLabelsChange)
{
    Bytes der(kRoot, kRoot + sizeof kRoot);
    TCertTreeEntry* root = nullptr;
    ASSERT_EQ(Add(der, 0, &root), 0);
    // Overwrites the caller's buffer in place, so the comparison further down can only succeed on
    // bytes the store copied.
    der.assign(der.size(), 0);  // the caller's bytes may go
    TCertStore* store = &fMem.fStore;
    for (const char* label : {"renamed", ""}) {
        // Labels are changed through the store's own procedures, which go by the item id and not
        // by the tree entry.
        ASSERT_EQ(store->fProcs->fSetLabel(store, root->fItemId, label), 0);
        TCertStoreItem item;
        ASSERT_EQ(TCertTreeDB_ReadEntry(&fDB, root, &item), 0);
        if (label[0]) {
            ASSERT_NE(item.fLabel, nullptr);
            EXPECT_EQ(std::string(item.fLabel), label);
        } else {
            EXPECT_EQ(item.fLabel, nullptr) << "an empty label removes it";
        }
        EXPECT_EQ(std::memcmp(item.fDER, kRoot, sizeof kRoot), 0);
        TCert cert{};
        ASSERT_EQ(TCert_Decode(&cert, kRoot, sizeof kRoot), 0u);
        // The name ranges are kept as offsets into the copy, so they must still give the subject
        // after the label has changed.
        EXPECT_EQ(item.fSubjectLen, int32_t(cert.fSubject.fLength));
        EXPECT_EQ(std::memcmp(item.fSubject, cert.fSubject.fData, cert.fSubject.fLength), 0);
        TCertTreeDB_ReleaseEntry(&fDB, root);
    }
    // The root went into the memory store, so the ROM store is empty here and id 0 names no item.
    EXPECT_EQ(fRom.fStore.fProcs->fSetLabel(&fRom.fStore, 0, "x"), 0) << "the ROM store keeps no labels";
}

TEST_F(CertTreeDBTest, AddingWithoutMemoryLeavesTheDatabaseAsItWas)
{
    // The intermediate goes in first, so that adding the root has a placeholder to take over and
    // not just an entry to make.
    ASSERT_EQ(Add(kInter, sizeof kInter, 1), 0);
    TCertTreeEntry* root = nullptr;
    // The first lambda reports whether the add succeeded; the second states what a failed add must
    // leave: no root and the one placeholder still in place.
    const int runs = Tova2FailEachAllocation([&] { return Add(kRoot, sizeof kRoot, 0, &root) == 0; },
                                             [&] {
                                                 EXPECT_EQ(TCertTreeDB_Count(&fDB, 0), 0);
                                                 EXPECT_EQ(TCertTreeDB_Count(&fDB, 5), 1);
                                             });
    EXPECT_GT(runs, 0);
    // Once the add has succeeded, the placeholder is gone and the intermediate hangs under the
    // root.
    EXPECT_EQ(TCertTreeDB_Count(&fDB, 5), 0);
    ASSERT_EQ(TCertTreeDB_Remove(&fDB, root), 0);
}

}  // namespace
}  // namespace tova2::brek051
