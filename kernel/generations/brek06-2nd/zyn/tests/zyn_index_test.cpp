// The signature index and the candidate prefilter over databases laid out
// as a writer would.
#include "kernel/generations/brek06-2nd/zyn/zyn_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Get32;
using zyn::test::Item;
using zyn::test::StoreFile;
using zyn::test::Text;
using zyn::test::TestDatabase;

// A record of the given scan types and anchors, with a name to tell it by.
Bytes Record(const std::vector<uint8_t>& types, const std::vector<std::string>& anchors, size_t nameLength = 4)
{
    Bytes typeList{static_cast<uint8_t>(types.size())};
    typeList.insert(typeList.end(), types.begin(), types.end());
    Bytes r = Item(kZynItemTypes, typeList);
    for (const std::string& anchor : anchors) {
        const Bytes a = Item(kZynItemAnchor, Text(anchor));
        r.insert(r.end(), a.begin(), a.end());
    }
    const Bytes name = Item(kZynItemName, Bytes(nameLength, 'n'));
    r.insert(r.end(), name.begin(), name.end());
    return r;
}

// What the library's heap holds of its budget.
uint32_t HeapHeld() { return zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset); }

class ZynIndexTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        CreateStore();
        ref_ = ZynFileRef_New("zyn.sdb");
        ASSERT_NE(ref_, nullptr);
        db_.blockSize = 64;
        db_.blockCount = 1;
        db_.capacity = 1;
    }
    void TearDown() override
    {
        ZynPrefilter_Delete(prefilter_);
        ZynSigIndex_Free(index_);
        if (handle_) {
            ZynSigDB_Close(handle_);
            ZynPoolFree(handle_);
        }
        ref_->release(ref_);
        ZynStoreTest::TearDown();
        db_ = {};
        prefilter_ = nullptr;
        index_ = handle_ = 0;
    }
    uint32_t freeBytes() const { return Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset); }

    // Loads the database, opens it as the initialisation does and builds.
    void build(Bytes payload = {})
    {
        writeFile("zyn.sdb", StoreFile(payload.empty() ? db_.payload() : payload));
        handle_ = ZynSigDB_Load(ref_);
        ASSERT_NE(handle_, 0u) << std::hex << ZynGetError();
        ASSERT_EQ(ZynSigDB_BindFile(handle_, ref_), 0);
        ASSERT_EQ(ZynSigDB_Open(handle_, kZynSigDBWrite), 0);
        index_ = ZynSigIndex_Build(handle_);
        ASSERT_NE(index_, 0u) << std::hex << ZynGetError();
    }
    // The record numbers a scan of `data` of `type` hands out, in order.
    std::vector<uint32_t> candidates(uint32_t type, const std::vector<std::string>& pieces)
    {
        ZynPrefilter_Delete(prefilter_);
        prefilter_ = ZynPrefilter_New(index_, type);
        EXPECT_NE(prefilter_, nullptr);
        for (const std::string& piece : pieces)
            EXPECT_EQ(ZynPrefilter_Feed(prefilter_, reinterpret_cast<const uint8_t*>(piece.data()),
                                        static_cast<uint32_t>(piece.size())),
                      0);
        std::vector<uint32_t> numbers;
        const uint8_t* record = nullptr;
        uint32_t length = 0;
        uint32_t number = 0;
        for (int more = ZynPrefilter_First(prefilter_, &record, &length, &number); more;
             more = ZynPrefilter_Next(prefilter_, &record, &length, &number)) {
            numbers.push_back(number);
            const TestRecord* r = find(number);
            EXPECT_EQ(Bytes(record, record + length), r ? r->content : Bytes{}) << number;
        }
        return numbers;
    }
    const zyn::test::TestRecord* find(uint32_t number) const
    {
        for (const auto& r : db_.records) {
            if (r.number == number)
                return &r;
        }
        return nullptr;
    }
    const ZynSigIndex* index() const { return static_cast<const ZynSigIndex*>(ZynPoolPointer(index_)); }

    using TestRecord = zyn::test::TestRecord;
    TestDatabase db_;
    ZynFileRef* ref_ = nullptr;
    ZynHandle handle_ = 0;
    ZynHandle index_ = 0;
    ZynPrefilter* prefilter_ = nullptr;
};

TEST(ZynAnchorKey, FoldsCapitalsAndPutsTheFirstByteLowest)
{
    const uint8_t upper[] = {'A', 'b', 'C', 'd'};
    EXPECT_EQ(ZynAnchorKey(upper), 0x64636261u);
    const uint8_t other[] = {'@', '[', 0xC1, 'Z'};
    EXPECT_EQ(ZynAnchorKey(other), 0x7AC15B40u) << "only A to Z fold";
}

TEST(ZynSigIndexTableSize, IsTheSmallestPrimeNotBelowTheCount)
{
    const uint32_t cases[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {8, 11}, {9, 11}, {24, 29}, {25, 29}, {49, 53}};
    for (const auto& c : cases)
        EXPECT_EQ(ZynSigIndex_TableSize(c[0]), c[1]) << c[0];
}

TEST_F(ZynIndexTest, AnchorCountsOfATypeSizeItsTable)
{
    db_.add(Record({1}, {"aaaa", "bbbb", "cccc", "dddd"}));
    db_.add(Record({2, 31}, {"aaaa", "bbbb", "cccc", "dddd", "eeee"}));
    db_.add(Record({2}, {"ffff", "gggg", "hhhh", "iiii"}));
    db_.add(Record({3}, {}));
    build();
    const auto size = [&](uint32_t type) { return Get32(static_cast<uint8_t*>(ZynPoolPointer(index()->table[type]))); };
    EXPECT_EQ(size(1), 5u);
    EXPECT_EQ(size(2), 11u);
    EXPECT_EQ(size(31), 5u);
    EXPECT_EQ(index()->table[3], 0u) << "a type without anchors has no table";
    EXPECT_NE(index()->list[3], 0u);
    EXPECT_EQ(index()->list[1], 0u);
}

TEST_F(ZynIndexTest, AnAnchorHitsDataOfEitherCaseAcrossPieces)
{
    const uint32_t anchored = db_.add(Record({1}, {"ABCD", "wxyz"}));
    build();
    const struct {
        std::vector<std::string> pieces;
        bool hit;
    } cases[] = {
        {{"abcd"}, true},      {{"..AbCd.."}, true}, {{"xA", "bC", "d"}, true}, {{"abc"}, false},
        {{"abdc", "ABC"}, false}, {{"WXYZ"}, true},  {{}, false},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> want = c.hit ? std::vector<uint32_t>{anchored} : std::vector<uint32_t>{};
        EXPECT_EQ(candidates(1, c.pieces), want) << (c.pieces.empty() ? "" : c.pieces[0]);
    }
    EXPECT_EQ(candidates(2, {"abcd"}), std::vector<uint32_t>{}) << "another scan type";
}

TEST_F(ZynIndexTest, CandidatesComeInOrderFoundThenTheRecordsWithoutAnchors)
{
    const uint32_t commonBare = db_.add(Record({31}, {}));
    const uint32_t bare = db_.add(Record({1}, {}, 1500));  // longer than the first record buffer
    const uint32_t late = db_.add(Record({1}, {"zzzz"}));
    const uint32_t both = db_.add(Record({1, 31}, {"abcd"}));
    const uint32_t common = db_.add(Record({31}, {"efgh"}));
    db_.add(Record({2}, {}));
    const uint32_t bare2 = db_.add(Record({1}, {}));
    build();
    EXPECT_EQ(candidates(1, {"efgh abcd zzzz abcd"}),
              (std::vector<uint32_t>{common, both, late, bare, bare2, commonBare}));
    EXPECT_EQ(candidates(1, {"ab"}), (std::vector<uint32_t>{bare, bare2, commonBare})) << "no window is whole";
    EXPECT_EQ(candidates(31, {"abcd"}), (std::vector<uint32_t>{both, commonBare})) << "one run, not two";
}

TEST_F(ZynIndexTest, RecordsThatCannotBeIndexedAreLeftOut)
{
    Bytes noTypes = Item(kZynItemAnchor, Text("abcd"));
    db_.add(noTypes);
    db_.add(Record({1}, std::vector<std::string>(33, "abcd")));
    const uint32_t partly = db_.add(Record({1, 32, 2}, {"abcd"}));
    std::vector<uint8_t> types(33, 3);
    types[0] = 1;
    types[32] = 4;  // past the 32 types that count
    const uint32_t many = db_.add(Record(types, {"abcd"}));
    const uint32_t full = db_.add(Record({1}, std::vector<std::string>(32, "abcd")));
    build();
    EXPECT_EQ(ZynGetError(), kZynErrorRecordType) << std::hex << ZynGetError();
    EXPECT_EQ(candidates(1, {"abcd"}), (std::vector<uint32_t>{partly, many, full}));
    EXPECT_EQ(candidates(2, {"abcd"}), std::vector<uint32_t>{}) << "types after one above 31 are dropped";
    EXPECT_EQ(candidates(3, {"abcd"}), std::vector<uint32_t>{many});
    EXPECT_EQ(candidates(4, {"abcd"}), std::vector<uint32_t>{});

    const struct {
        Bytes record;
        uint32_t error;
    } errors[] = {{noTypes, kZynErrorNoTypeList},
                  {Record({1}, std::vector<std::string>(33, "abcd")), kZynErrorTooManyAnchors}};
    for (const auto& e : errors) {
        TearDown();
        SetUp();
        db_.add(e.record);
        build();
        EXPECT_EQ(ZynGetError(), e.error) << std::hex << ZynGetError();
        EXPECT_EQ(index()->table[1], 0u);
    }
}

TEST_F(ZynIndexTest, TheCandidateAfter2048IsRefused)
{
    for (const uint32_t count : {2048u, 2049u}) {
        TearDown();
        SetUp();
        db_.blockSize = 16;
        for (uint32_t i = 0; i < count; ++i)
            db_.add(Record({1}, {"abcd"}, 0));
        build();
        prefilter_ = ZynPrefilter_New(index_, 1);
        ASSERT_NE(prefilter_, nullptr);
        const int fed = ZynPrefilter_Feed(prefilter_, reinterpret_cast<const uint8_t*>("abcd"), 4);
        if (count == 2048) {
            EXPECT_EQ(fed, 0);
            EXPECT_EQ(candidates(1, {"abcd"}).size(), 2048u);
        } else {
            EXPECT_EQ(fed, -1);
            EXPECT_EQ(ZynGetError(), kZynErrorTooManyCandidates) << std::hex << ZynGetError();
        }
    }
}

TEST_F(ZynIndexTest, ABareRecordTooManyFailsTheFirstCandidate)
{
    db_.blockSize = 16;
    for (uint32_t i = 0; i < 2048; ++i)
        db_.add(Record({1}, {"abcd"}, 0));
    db_.add(Record({1}, {}, 0));
    build();
    prefilter_ = ZynPrefilter_New(index_, 1);
    ASSERT_EQ(ZynPrefilter_Feed(prefilter_, reinterpret_cast<const uint8_t*>("abcd"), 4), 0);
    const uint8_t* record = nullptr;
    uint32_t length = 0;
    uint32_t number = 0;
    EXPECT_EQ(ZynPrefilter_First(prefilter_, &record, &length, &number), 0);
    EXPECT_EQ(ZynGetError(), kZynErrorTooManyCandidates) << std::hex << ZynGetError();
}

TEST_F(ZynIndexTest, AScanTypeOf32HasNoPrefilter)
{
    db_.add(Record({1}, {"abcd"}));
    build();
    EXPECT_EQ(ZynPrefilter_New(index_, 32), nullptr);
    EXPECT_EQ(ZynGetError(), kZynErrorScanType);
    prefilter_ = ZynPrefilter_New(index_, 31);
    EXPECT_NE(prefilter_, nullptr) << "the common type may be scanned for";
}

TEST_F(ZynIndexTest, AFreedIndexGivesThePoolBack)
{
    db_.add(Record({1}, {"abcd", "efgh"}));
    db_.add(Record({2, 31}, {}));
    writeFile("zyn.sdb", StoreFile(db_.payload()));
    handle_ = ZynSigDB_Load(ref_);
    ASSERT_EQ(ZynSigDB_BindFile(handle_, ref_), 0);
    ASSERT_EQ(ZynSigDB_Open(handle_, kZynSigDBWrite), 0);
    const uint32_t before = freeBytes();
    const ZynHandle built = ZynSigIndex_Build(handle_);
    ASSERT_NE(built, 0u);
    EXPECT_LT(freeBytes(), before);
    ZynSigIndex_Free(built);
    EXPECT_EQ(freeBytes(), before);
}

TEST_F(ZynIndexTest, ARecordThatCannotBeReadFailsTheBuildAndLeavesNothing)
{
    db_.add(Record({1}, {"abcd"}));
    db_.add(Record({2}, {}));
    Bytes payload = db_.payload();
    payload.resize(payload.size() - db_.blockSize);  // the last record's block is gone
    writeFile("zyn.sdb", StoreFile(payload));
    handle_ = ZynSigDB_Load(ref_);
    ASSERT_NE(handle_, 0u) << std::hex << ZynGetError();
    ASSERT_EQ(ZynSigDB_BindFile(handle_, ref_), 0);
    ASSERT_EQ(ZynSigDB_Open(handle_, kZynSigDBWrite), 0);
    const uint32_t before = freeBytes();
    EXPECT_EQ(ZynSigIndex_Build(handle_), 0u);
    EXPECT_EQ(freeBytes(), before);
}

TEST_F(ZynIndexTest, AClosedDatabaseBuildsNoIndex)
{
    db_.add(Record({1}, {"abcd"}));
    writeFile("zyn.sdb", StoreFile(db_.payload()));
    handle_ = ZynSigDB_Load(ref_);
    ASSERT_NE(handle_, 0u);
    const uint32_t before = freeBytes();
    EXPECT_EQ(ZynSigIndex_Build(handle_), 0u);
    EXPECT_EQ(ZynGetError(), kZynErrorNotOpen);
    EXPECT_EQ(freeBytes(), before);
}

TEST_F(ZynIndexTest, ABuildShortOfPoolMemoryFailsAndLeavesNothing)
{
    db_.add(Record({1, 31}, {"abcd", "efgh", "ijkl"}));
    db_.add(Record({2}, {}));
    db_.add(Record({2, 1}, {"mnop"}));
    db_.add(Record({31}, {}));
    writeFile("zyn.sdb", StoreFile(db_.payload()));
    handle_ = ZynSigDB_Load(ref_);
    ASSERT_EQ(ZynSigDB_BindFile(handle_, ref_), 0);
    ASSERT_EQ(ZynSigDB_Open(handle_, kZynSigDBWrite), 0);
    const uint32_t all = freeBytes();
    for (uint32_t room = 0; room < 4096; room += 4) {
        const ZynHandle blocker = ZynPoolAlloc(all - room - 8);  // leaves `room` bytes
        ASSERT_NE(blocker, 0u);
        const uint32_t before = freeBytes();
        index_ = ZynSigIndex_Build(handle_);
        if (index_ != 0) {
            EXPECT_EQ(candidates(1, {"mnop"}), (std::vector<uint32_t>{3u, 4u}));
            ZynPoolFree(blocker);
            return;
        }
        EXPECT_EQ(ZynGetError(), kZynErrorNoMemory) << room;
        EXPECT_EQ(freeBytes(), before) << room;
        ZynPoolFree(blocker);
    }
    FAIL() << "never built";
}

TEST_F(ZynIndexTest, APrefilterShortOfMemoryFailsAndGivesItAllBack)
{
    for (int i = 0; i < 70; ++i)
        db_.add(Record({1}, {"abcd"}));
    db_.add(Record({31}, {}, 1100));
    build();
    for (uint32_t room = 0; room < 8192; room += 8) {
        const uint32_t held = HeapHeld();
        void* blocker = ZynAlloc(kZynAllocBudget - held - room);
        ASSERT_NE(blocker, nullptr);
        const uint32_t before = HeapHeld();
        ZynPrefilter* p = ZynPrefilter_New(index_, 1);
        bool whole = false;
        if (p && ZynPrefilter_Feed(p, reinterpret_cast<const uint8_t*>("abcd"), 4) == 0) {
            const uint8_t* record = nullptr;
            uint32_t length = 0;
            uint32_t number = 0;
            uint32_t count = 0;
            for (int more = ZynPrefilter_First(p, &record, &length, &number); more;
                 more = ZynPrefilter_Next(p, &record, &length, &number))
                ++count;
            whole = count == 71;
        }
        ZynPrefilter_Delete(p);
        EXPECT_EQ(HeapHeld(), before) << room;
        ZynFree(blocker);
        if (whole)
            return;
    }
    FAIL() << "never whole";
}

}  // namespace
