// The history keeps the newest multi-contents alive through their revivers,
// refreshing an equal one in its place and letting the oldest go.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace {

// fBase has to stay the first member: the history sees just a pointer to it, and SameId casts that
// pointer back to the whole struct.
struct IdReviver {
    TMultiContentReviver fBase;
    int fId;
};

// Installed as the class's fEquals. The casts hold because the revivers of fReviverClass are made
// by Reviver(), as IdReviver. Two different objects with the same fId count as equal.
tova_bool SameId(const TMultiContentReviver* a, const TMultiContentReviver* b)
{
    return reinterpret_cast<const IdReviver*>(a)->fId == reinterpret_cast<const IdReviver*>(b)->fId;
}

// The multi-contents here are zeroed memory with a class and a count, so their tidy step has
// nothing to release.
void NoTidy(TMultiContent*) {}

// Checks the history's reference counting. The fixture owns one reference to each object it makes,
// so a count of 2 means that the history holds it too, and 1 that it has let go.
class HistoryKeptTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // The class comes first because the history is initialized with a pointer to it; TearDown
        // ends them in the reverse order.
        BrowserHistoryClass_Initialize(&fClass);
        ASSERT_TRUE(TBrowserHistory_Initialize(&fHistory, &fClass, nullptr, nullptr));
        fMultiClass.fTidyProc = NoTidy;
        fReviverClass.fEquals = SameId;
    }
    void TearDown() override
    {
        // Ending the history drops its references, so this has to come before the counts are
        // checked. A test may already have finalized it, and the second call must then do no harm.
        TBrowserHistory_Finalize(&fHistory);
        for (TMultiContent* multi : fMultis) {
            EXPECT_EQ(multi->fRefCount, 1) << "the history let a reference go astray";
            TMultiContent_Delete(multi);
        }
        for (IdReviver* reviver : fRevivers) {
            EXPECT_EQ(reviver->fBase.fRefCount, 1);
            TMultiContentReviver_Delete(&reviver->fBase);
        }
        BrowserHistoryClass_Finalize(&fClass);
        TovaTankTest::TearDown();
    }
    // The test holds one reference to each.
    TMultiContent* Multi()
    {
        // Zeroed and filled by hand; the count of 1 is the reference that TearDown gives back.
        auto* multi = static_cast<TMultiContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultiContent))));
        multi->fClass = &fMultiClass;
        multi->fRefCount = 1;
        fMultis.push_back(multi);
        return multi;
    }
    TMultiContentReviver* Reviver(int id)
    {
        auto* reviver = static_cast<IdReviver*>(tova_std_memory_zeroalloc(int32_t(sizeof(IdReviver))));
        TMultiContentReviver_Initialize(&reviver->fBase, &fReviverClass);
        reviver->fId = id;
        fRevivers.push_back(reviver);
        return &reviver->fBase;
    }
    // The kept list, oldest first, as the multi-contents it holds.
    std::vector<TMultiContent*> Kept() const
    {
        std::vector<TMultiContent*> kept;
        // Follows the pix links from record to record. Each record is pinned for one turn, and
        // fNext is read before that pin ends.
        for (tova_pix k = fHistory.fKeptMultiContents; k;) {
            const THistoryPin<THistoryKeptMultiContent> record{&fHistory, k};
            kept.push_back(record->fMultiContent);
            k = record->fNext;
        }
        // The stored count has to match the length of the list whenever a test looks.
        EXPECT_EQ(int32_t(kept.size()), fHistory.fNumOfMultiContents);
        return kept;
    }

    TBrowserHistoryClass fClass{};
    TBrowserHistory fHistory{};
    TMultiContentClass fMultiClass{};
    TMultiContentReviverClass fReviverClass{};
    std::vector<TMultiContent*> fMultis;
    std::vector<IdReviver*> fRevivers;
};

TEST_F(HistoryKeptTest, TheOldestGoesPastTheMaximumAndAnEqualReviverRefreshesInPlace)
{
    // The steps below are laid out for a maximum of 2: a and b fit, and c pushes out a.
    ASSERT_EQ(fClass.fMaxMultiContents, 2);
    // b2 is a separate object that will come with b's id, 2.
    TMultiContent *a = Multi(), *b = Multi(), *c = Multi(), *b2 = Multi();
    TMultiContentReviver* ra = Reviver(1);
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, a, ra), 1);
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, b, Reviver(2)), 1);
    EXPECT_EQ(a->fRefCount, 2);
    EXPECT_EQ(ra->fRefCount, 2);
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, c, Reviver(3)), 1);
    EXPECT_EQ(Kept(), (std::vector<TMultiContent*>{b, c}));
    EXPECT_EQ(a->fRefCount, 1);
    EXPECT_EQ(ra->fRefCount, 1);
    // Another reviver of the same saved page keeps b's place.
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, b2, Reviver(2)), 1);
    // Had the refresh moved to the end, the list would read c, b2. Position decides who goes next,
    // so the place matters.
    EXPECT_EQ(Kept(), (std::vector<TMultiContent*>{b2, c}));
    EXPECT_EQ(b->fRefCount, 1);
    // The same one again changes nothing and loses no reference.
    TMultiContentReviver* kept = nullptr;
    {
        const THistoryPin<THistoryKeptMultiContent> first{&fHistory, fHistory.fKeptMultiContents};
        const THistoryPin<THistoryKeptMultiContent> second{&fHistory, first->fNext};
        kept = second->fReviver;
    }
    // Both the content and the reviver are the ones already in the record. The count of c must
    // stay 2, one for the test and one for the history.
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, c, kept), 1);
    EXPECT_EQ(Kept(), (std::vector<TMultiContent*>{b2, c}));
    EXPECT_EQ(c->fRefCount, 2);
}

TEST_F(HistoryKeptTest, ALowerMaximumLetsEveryOlderOneGoAndZeroKeepsNone)
{
    TMultiContent *a = Multi(), *b = Multi(), *c = Multi(), *d = Multi();
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, a, Reviver(1)), 1);
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, b, Reviver(2)), 1);
    // The limit is changed while a and b are held, and takes effect at the next keep: adding c
    // then has to drop two records, not one.
    fClass.fMaxMultiContents = 1;
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, c, Reviver(3)), 1);
    EXPECT_EQ(Kept(), (std::vector<TMultiContent*>{c}));
    fClass.fMaxMultiContents = 0;
    // Keeping still answers 1 at a maximum of zero, although d is let go at once along with c.
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, d, Reviver(4)), 1);
    EXPECT_EQ(Kept(), (std::vector<TMultiContent*>{}));
    EXPECT_EQ(c->fRefCount, 1);
    EXPECT_EQ(d->fRefCount, 1);
}

TEST_F(HistoryKeptTest, TheHistoryEndingLetsTheKeptOnesGo)
{
    TMultiContent* a = Multi();
    ASSERT_EQ(iTBrowserHistory_KeepMultiContent(&fHistory, a, Reviver(1)), 1);
    // Called directly to look at the emptied history; TearDown finalizes it once more.
    TBrowserHistory_Finalize(&fHistory);
    EXPECT_EQ(fHistory.fNumOfMultiContents, 0);
    EXPECT_EQ(fHistory.fKeptMultiContents, tova_pix_nil);
    EXPECT_EQ(a->fRefCount, 1);
}

}  // namespace
