// A content asks its handler class's answer procedure once and keeps the
// answer with the argument; without a procedure it keeps a fresh answer, on
// failure neither record.
#include <gtest/gtest.h>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_content_answer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks what a content keeps after its handler has been asked, by calling the ask directly on a
// content made for writing, with no channel or progress loop involved. A test registers Answer on
// the class together with a Handler on its own stack; Answer records the call there and fills the
// answer it is given. The tests then compare the code returned, the record handed out and the two
// records kept on the content, which decide whether a later ask calls the handler again.
class ContentAskTest : public ContentTest {
protected:
    // The caller owns the content and deletes it. The URL reference made here is dropped at once,
    // as the content does not depend on it.
    TContent* Written()
    {
        const TURLString url = URL("http://h/a");
        TContent* content = nullptr;
        EXPECT_EQ(Content_NewForWriting(&fClass, url, 12, -2, 0, &content), TOVA_E_OK);
        TFixedString_Delete(url);
        return content;
    }

    struct Handler {
        int32_t fResult = 3;
        int fCalls = 0;
        int32_t fArgument = 0;
        TContent* fContent = nullptr;
    };
    // Static, so it can be registered as a plain function; the test's Handler comes back through
    // data. The name and the word are filled in before the result is returned, even when that
    // result is a failure, so the tests can tell a discarded record from one kept half filled.
    static int32_t Answer(void* data, TContent* content, int32_t argument, TContentAnswer* answer)
    {
        auto* h = static_cast<Handler*>(data);
        ++h->fCalls;
        h->fArgument = argument;
        h->fContent = content;
        const TFixedString name = FixedString_NewSS("handler", 7);
        // A name that cannot be made is skipped and fResult still returned, so running out of
        // memory here does not turn the answer into a failure.
        if (name) {
            TContentAnswer_SetName(answer, name);
            // SetName took a reference of its own, so the one from the making is given back.
            TFixedString_Delete(name);
        }
        answer->fWords[0] = 9;
        return h->fResult;
    }
};

TEST_F(ContentAskTest, TheAnswerIsAskedOnceAndKeptWithItsArgument)
{
    Handler handler;
    TContentClass_SetAnswerProc(&fClass, Answer, &handler);
    TContent* content = Written();
    ASSERT_NE(content, nullptr);
    const TContentAnswer* answer = nullptr;
    EXPECT_EQ(TContent_AskHandler(content, 42, &answer), 3);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->fResult, 3);
    EXPECT_NE(answer->fName, tova_handle_nil);
    EXPECT_EQ(answer->fWords[0], 9);
    EXPECT_EQ(handler.fArgument, 42);
    EXPECT_EQ(handler.fContent, content);
    ASSERT_NE(content->fArgument, nullptr);
    EXPECT_EQ(content->fArgument->fValue, 42);
    // Asked again: the kept answer, the handler is not called.
    const TContentAnswer* again = nullptr;
    EXPECT_EQ(TContent_AskHandler(content, 7, &again), 3);
    EXPECT_EQ(again, answer);
    EXPECT_EQ(handler.fCalls, 1);
    TContent_Delete(content);  // the records go with it (the tank checks)
}

TEST_F(ContentAskTest, WithoutAProcedureAFreshAnswerIsKeptAndAFailureKeepsNothing)
{
    // One content goes through all three stages, each starting from the records the last one left:
    // no procedure, one that answers "none", one that fails.
    TContent* content = Written();
    ASSERT_NE(content, nullptr);
    const TContentAnswer* answer = nullptr;
    EXPECT_EQ(TContent_AskHandler(content, 1, &answer), TOVA_CONTENT_ANSWER_NO_PROC);
    EXPECT_EQ(answer, nullptr);
    ASSERT_NE(content->fAnswer, nullptr);
    EXPECT_EQ(content->fAnswer->fResult, TOVA_CONTENT_ANSWER_NOT_ASKED);
    EXPECT_EQ(content->fArgument, nullptr);

    // A procedure that answers "none" (-14) leaves no name behind either.
    Handler none;
    none.fResult = TOVA_CONTENT_ANSWER_NO_PROC;
    TContentClass_SetAnswerProc(&fClass, Answer, &none);
    EXPECT_EQ(TContent_AskHandler(content, 1, nullptr), TOVA_CONTENT_ANSWER_NO_PROC);
    EXPECT_EQ(none.fCalls, 1) << "asked again: no argument was kept";
    ASSERT_NE(content->fAnswer, nullptr);
    EXPECT_EQ(content->fAnswer->fName, tova_handle_nil);
    // Answer wrote 9 into this word, so the 0 shows that the kept record is a fresh one and not
    // the one the procedure filled.
    EXPECT_EQ(content->fAnswer->fWords[0], 0);

    Handler failing;
    failing.fResult = TOVA_E_GENERIC;
    TContentClass_SetAnswerProc(&fClass, Answer, &failing);
    EXPECT_EQ(TContent_AskHandler(content, 1, &answer), TOVA_E_GENERIC);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(content->fAnswer, nullptr);
    EXPECT_EQ(content->fArgument, nullptr);
    TContent_Delete(content);
}

TEST_F(ContentAskTest, NoMemoryKeepsNeitherRecord)
{
    Handler handler;
    TContentClass_SetAnswerProc(&fClass, Answer, &handler);
    TContent* content = Written();
    ASSERT_NE(content, nullptr);
    // The same content is asked on every try, so a failed try has to leave it without records.
    // Answer returns 3, which passes as success; a negative code counts as failure.
    TovaFailEachAllocation(
        [&] { return TContent_AskHandler(content, 5, nullptr) >= 0; },
        [&] {
            EXPECT_EQ(content->fAnswer, nullptr);
            EXPECT_EQ(content->fArgument, nullptr);
        },
        [&] {
            TContentAnswer_Delete(content->fAnswer);
            TContentArgument_Delete(content->fArgument);
            // Cleared because the content deletes the records it still points to, and these are
            // already gone.
            content->fAnswer = nullptr;
            content->fArgument = nullptr;
        });
    TContent_Delete(content);
}

}  // namespace
