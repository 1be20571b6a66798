// The depot's bounded tables of item-release listeners and page observers.
#include <gtest/gtest.h>

#include "tova/libwww/depot/tova_depot_script.h"

namespace {

tova_bool Refuses(void* user, TNetDoc*, uint32_t)
{
    ++*static_cast<int*>(user);
    return tova_false;
}

void Hears(void* user, int32_t, void*, uint32_t) { ++*static_cast<int*>(user); }

// A null procedure taken in would be called the next time the table is asked;
// a full table takes no more, and those it holds still answer.
TEST(DepotProcTablesTest, ANullProcedureOrAFullTableIsRefused)
{
    {
        TPageItemReleaseTable table{};
        EXPECT_FALSE(TPageItemReleaseTable_Add(&table, nullptr, nullptr));
        tova_bool answer = tova_false;
        TPageDepot_AskItemRelease(&table, nullptr, 1, &answer);
        EXPECT_TRUE(answer);
        int asked = 0;
        for (int32_t i = 0; i < TOVA_PAGEDEPOT_RELEASE_LISTENERS; ++i)
            ASSERT_TRUE(TPageItemReleaseTable_Add(&table, Refuses, &asked));
        EXPECT_FALSE(TPageItemReleaseTable_Add(&table, Refuses, &asked));
        TPageDepot_AskItemRelease(&table, nullptr, 1, &answer);
        EXPECT_FALSE(answer);
        EXPECT_EQ(asked, 1);  // the first no ends the question
    }
    {
        TPageObserverTable table{};
        EXPECT_FALSE(TPageObserverTable_Add(&table, nullptr, nullptr));
        int heard = 0;
        for (int32_t i = 0; i < TOVA_PAGEDEPOT_OBSERVERS; ++i)
            ASSERT_TRUE(TPageObserverTable_Add(&table, Hears, &heard));
        EXPECT_FALSE(TPageObserverTable_Add(&table, Hears, &heard));
        TPageDepot_NotifySpeculation(&table, nullptr, 1, nullptr);
        EXPECT_EQ(heard, TOVA_PAGEDEPOT_OBSERVERS);
    }
}

}  // namespace
