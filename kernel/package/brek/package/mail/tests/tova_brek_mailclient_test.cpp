// The older handsets' virus check of received mails through the kernel's
// checker interface, with checkers of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/brek/package/mail/tests/fake_checkers.h"
#include "package/brek/package/mail/tova_brek_mailclient.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using mailtest::FakeCheckers;

// Drives the mail client's check with mail events and watches what it asks of its host. The
// fixture plays the host: its callbacks record the notices, hand out the fake factory and count
// how often one is made and destroyed. A find or a failed check travels from the fake checker to a
// notice, and the host's answer becomes the result of the event, either at once or when the same
// event is asked again. Checks of single addresses take a shorter way and raise no notice.
class BrekMailClientTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // The list is static, so kinds noted by an earlier test would still be in it.
        FakeCheckers::sKinds.clear();
        TBREKMailClient_InitializeCheck(
            &fGlue, this,
            [](void* host, TBREKMailClientCheck* glue, const TBREKMailNotice* event) {
                auto* self = static_cast<BrekMailClientTest*>(host);
                // Copied, because the tests read the notices after the callback has returned.
                self->fEvents.push_back(*event);
                // A negative value leaves the notice unanswered; 0 or more answers it from inside
                // the callback.
                if (self->fAnswerAtOnce >= 0) TBREKMailClient_AnswerNotice(glue, self->fAnswerAtOnce);
            },
            [](void* host) -> TVirusCheckerFactory* {
                auto* self = static_cast<BrekMailClientTest*>(host);
                // Counts the attempt even when no factory is handed out.
                ++self->fMade;
                return self->fCanMake ? &self->fCheckers.fFactory : nullptr;
            },
            [](void* host, TVirusCheckerFactory*) { ++static_cast<BrekMailClientTest*>(host)->fDestroyed; });
    }
    void TearDown() override
    {
        TBREKMailClient_FinalizeCheck(&fGlue);
        // Compared after the finalizing, which gives back a factory still held. A refused attempt
        // has nothing to destroy, so one is taken off; that fits a single attempt in a test that
        // sets fCanMake to false.
        EXPECT_EQ(fMade - (fCanMake ? 0 : 1), fDestroyed);
        TovaTankTest::TearDown();
    }
    int32_t On(int32_t event, const char* value)
    {
        return TBREKMailClient_OnMail(&fGlue, event, value, value ? int32_t(std::strlen(value)) : 0);
    }
    FakeCheckers fCheckers;
    TBREKMailClientCheck fGlue{};
    std::vector<TBREKMailNotice> fEvents;
    int32_t fAnswerAtOnce = -1;
    bool fCanMake = true;
    int fMade = 0, fDestroyed = 0;
};

TEST_F(BrekMailClientTest, CheckingOffAcceptsEverythingWithoutANotice)
{
    // The text would trip both fake checkers, so a result of 0 shows that neither was asked.
    for (int32_t event = 0; event <= 4; ++event) EXPECT_EQ(On(event, "VIRUS http://bad/"), 0) << event;
    EXPECT_TRUE(fEvents.empty());
    EXPECT_EQ(fMade, 0);
}

TEST_F(BrekMailClientTest, FoundSomethingAsksTheHostAndAsksAgainUntilAnswered)
{
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), 0);
    // Set after the switch, since a switch made while a request runs would have to wait. The
    // notice must carry this number.
    fGlue.fRequest = 77;
    EXPECT_EQ(On(1, "plain text"), 0);
    EXPECT_EQ(On(3, "http://good/a.gif"), 0);
    EXPECT_TRUE(fEvents.empty());
    // Not answered inside the event: the deserializer is told to ask again.
    EXPECT_EQ(On(3, "http://bad/a.gif"), TOVA_E_IOSLEEP);
    ASSERT_EQ(fEvents.size(), 1u);
    const TBREKMailNotice& notice = fEvents[0];
    EXPECT_EQ(notice.fWord[0], BREK_MAIL_EVENT_VIRUS);
    EXPECT_EQ(notice.fWord[1], 77);
    // This word is 0 for a find, although the checker itself returned 2; it holds the checker's
    // result only when the check failed.
    EXPECT_EQ(notice.fWord[2], 0);
    EXPECT_EQ(notice.fWord[3], BREK_MAIL_VIRUS_IMAGE);
    EXPECT_NE(notice.fWord[4], 0);
    TBREKMailClient_AnswerNotice(&fGlue, 3);
    EXPECT_EQ(fGlue.fNoticeLog, nullptr);
    // The answer given in between is handed over here: 3 refuses the address with -1.
    EXPECT_EQ(On(3, "http://bad/a.gif"), -1);
    // Answered at once: the answer is the callback's result.
    for (const auto& [answer, result] : {std::pair{0, 0}, std::pair{3, -1}}) {
        fAnswerAtOnce = answer;
        EXPECT_EQ(On(2, "<p>VIRUS</p>"), result) << answer;
        EXPECT_EQ(fEvents.back().fWord[3], BREK_MAIL_VIRUS_HTML);
    }
    // Event 1 was checked as type 12 and the two rounds of event 2 as type 10. Addresses go to the
    // other checker and add nothing.
    EXPECT_EQ(FakeCheckers::sKinds, (std::vector<int32_t>{12, 10, 10}));
    // A check that failed is told with its result.
    EXPECT_EQ(On(3, "http://broken/"), -1);
    // The -1 above is the host's answer, as fAnswerAtOnce is still 3 from the loop; the checker's
    // own -5 is found in the notice.
    EXPECT_EQ(fEvents.back().fWord[2], -5);
    EXPECT_EQ(fEvents.back().fWord[3], BREK_MAIL_VIRUS_IMAGE);
}

TEST_F(BrekMailClientTest, SwitchWaitsForTheRunningRequest)
{
    // A number other than 0 stands for a running request, so the switch is only noted until the
    // request is over and the change is applied.
    fGlue.fRequest = 5;
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), 0);
    EXPECT_EQ(On(3, "http://bad/"), 0);  // the running request stays unchecked
    // Switched off and on again while waiting: one factory is all it made.
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 0), 0);
    // Switching off destroys the factory that was waiting and never came into use.
    EXPECT_EQ(fDestroyed, 1);
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), 0);
    // Both steps are needed: the request ends, then the waiting switch is applied, and only then
    // is the address checked.
    fGlue.fRequest = 0;
    TBREKMailClient_ApplyVirusCheck(&fGlue);
    EXPECT_EQ(On(3, "http://bad/"), TOVA_E_IOSLEEP);
    // Each switching on made one; applying the switch makes none.
    EXPECT_EQ(fMade, 2);
}

TEST_F(BrekMailClientTest, FactoryThatCannotBeMadeChangesNothing)
{
    fCanMake = false;
    EXPECT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), TOVA_E_NOMEM);
    // Neither the factory in use nor the waiting one may be set after the failure, and checking
    // stays off.
    EXPECT_EQ(fGlue.fVirusFactory, nullptr);
    EXPECT_EQ(fGlue.fWantedVirusFactory, nullptr);
    EXPECT_EQ(On(3, "http://bad/"), 0);
}

// The deserializer asks again while the notice waits: the host is not asked
// a second time, and the answer reaches the next ask.
TEST_F(BrekMailClientTest, AskedAgainBeforeTheAnswerRaisesNoSecondNotice)
{
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), 0);
    EXPECT_EQ(On(3, "http://bad/a.gif"), TOVA_E_IOSLEEP);
    EXPECT_EQ(On(3, "http://bad/a.gif"), TOVA_E_IOSLEEP);
    EXPECT_EQ(fEvents.size(), 1u);
    TBREKMailClient_AnswerNotice(&fGlue, 3);
    EXPECT_EQ(fGlue.fNoticeLog, nullptr);
    // The stored answer serves one ask only.
    EXPECT_EQ(On(3, "http://bad/a.gif"), -1);
    // Answered, the next address is checked anew.
    EXPECT_EQ(On(3, "http://bad/b.gif"), TOVA_E_IOSLEEP);
    EXPECT_EQ(fEvents.size(), 2u);
}

TEST_F(BrekMailClientTest, AddressesAboutToBeFetchedAreCheckedWithTheirLog)
{
    EXPECT_EQ(TBREKMailClient_CheckURLText(&fGlue, "http://bad/", 11), 0);  // checking off
    ASSERT_EQ(TBREKMailClient_SetVirusCheck(&fGlue, 1), 0);
    const struct {
        const char* url;
        int32_t result;
    } cases[] = {{"http://good/", 0}, {"http://bad/", 2}, {"http://broken/", -5}};
    // The checker's result comes back unchanged, 2 or -5, and the log stays open until the notice
    // is ended. Ending it after a result of 0, when there is no log, does nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(TBREKMailClient_CheckURLText(&fGlue, c.url, int32_t(std::strlen(c.url))), c.result) << c.url;
        EXPECT_EQ(fGlue.fNoticeLog != nullptr, c.result != 0) << c.url;
        TBREKMailClient_EndNotice(&fGlue);
        EXPECT_EQ(fGlue.fNoticeLog, nullptr);
    }
    EXPECT_TRUE(fEvents.empty());
}

}  // namespace
