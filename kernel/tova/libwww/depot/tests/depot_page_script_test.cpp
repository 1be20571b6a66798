// Page threads of javascript: URLs: what of the URL runs, and in what case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"

namespace {

class SchemeScriptTest : public TovaTankTest {
protected:
    // Two threads of text, then a script element's thread: before the
    // second, or at the end.
    static void QueueTwoAndAnElement(TPageScriptContext* context, TPageThread** first, TPageThread** second,
                                     TPageThread** element, bool element_before_second)
    {
        static int element_item = 0;
        ASSERT_EQ(TPageDepot_QueueScriptSource(context, "a()", 3, 0, TOVA_CHARSET_UTF_8, nullptr, first), TOVA_E_OK);
        ASSERT_EQ(TPageDepot_QueueScriptSource(context, "b()", 3, 0, TOVA_CHARSET_UTF_8, nullptr, second), TOVA_E_OK);
        ASSERT_EQ(TPageDepot_QueueScript(context, 0, &element_item, element_before_second ? *second : nullptr, element),
                  TOVA_E_OK);
    }
};

TEST_F(SchemeScriptTest, TheScriptAfterTheSchemeRunsPercentDecoded)
{
    struct Row {
        const char* fName;
        const char* fURL;
        int32_t fResult;
        const char* fSource;  // what the thread runs
    };
    const Row rows[] = {
        {"plain", "javascript:f()", TOVA_E_OK, "f()"},
        {"the scheme in any case", "JavaScript:f()", TOVA_E_OK, "f()"},
        {"escaped quotes", "javascript:f(%22a%27b%22)", TOVA_E_OK, "f(\"a'b\")"},
        {"hex digits in either case", "javascript:%2a%2A", TOVA_E_OK, "**"},
        {"a percent sign without two hex digits stays", "javascript:a%2g%%4", TOVA_E_OK, "a%2g%%4"},
        {"a percent sign at the end stays", "javascript:a%4", TOVA_E_OK, "a%4"},
        {"nothing after the scheme", "javascript:", TOVA_E_OK, ""},
        {"another scheme", "http://h/", TOVA_E_INVAL, nullptr},
        {"shorter than the scheme", "javas", TOVA_E_INVAL, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageScriptContext context;
        TPageScriptContext_Initialize(&context);
        TPageThread* thread = nullptr;
        EXPECT_EQ(TPageDepot_RunSchemeScript(&context, row.fURL, int32_t(strlen(row.fURL)), 0, TOVA_CHARSET_UTF_8,
                                             nullptr, &thread),
                  row.fResult);
        if (row.fSource) {
            ASSERT_NE(thread, nullptr);
            EXPECT_EQ(std::string(thread->fSource, size_t(thread->fSourceLength)), row.fSource);
        } else {
            EXPECT_EQ(thread, nullptr);
            EXPECT_EQ(context.fQueue, nullptr);
        }
        TPageScriptContext_Finalize(&context);
    }
}

TEST_F(SchemeScriptTest, ScriptsOffRunNothing)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    context.fScriptsOff = tova_true;
    TPageThread* thread = nullptr;
    EXPECT_EQ(TPageDepot_RunSchemeScript(&context, "javascript:f()", 14, 0, TOVA_CHARSET_UTF_8, nullptr, &thread),
              TOVA_E_GENERIC);
    EXPECT_EQ(context.fQueue, nullptr);
    TPageScriptContext_Finalize(&context);
}

TEST_F(SchemeScriptTest, AQueuedScriptRunsAtItsStepAndLeavesTheQueue)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    TPageThread* thread = nullptr;
    const char url[] = "javascript:var x = 6 * 7; if (x != 42) nothing();";
    ASSERT_EQ(TPageDepot_RunSchemeScript(&context, url, int32_t(sizeof url - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                         &thread),
              TOVA_E_OK);
    int32_t wake = INT32_MAX;
    TPageDepot_StepPageThread(&context, thread, &wake);
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&context, thread));
    EXPECT_EQ(context.fErrors, 0) << (context.fLastError ? context.fLastError : "");
    EXPECT_EQ(context.fSourcesRun, 1);
    TPageDepot_FreePageThread(&context, thread);
    EXPECT_EQ(context.fQueue, nullptr);
    TPageScriptContext_Finalize(&context);
}

// Queued texts run in the order they were queued: a later one stepped
// first waits its turn. A thread still running is not finished; the same
// question after its script ended is answered yes.
TEST_F(SchemeScriptTest, QueuedTextsRunInOrderAndFinishOnlyOnceTheirScriptEnds)
{
    // Each read of the tick is a millisecond later: the loop takes slices.
    TovaTestClock::Set(1);
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    context.fSliceMs = 50;
    const char first[] = "var n = 0; while (n < 200000) n = n + 1;";
    const char second[] = "var m = 1;";
    TPageThread* threads[2] = {};
    ASSERT_EQ(TPageDepot_QueueScriptSource(&context, first, int32_t(sizeof first - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                           &threads[0]),
              TOVA_E_OK);
    ASSERT_EQ(TPageDepot_QueueScriptSource(&context, second, int32_t(sizeof second - 1), 0, TOVA_CHARSET_UTF_8,
                                           nullptr, &threads[1]),
              TOVA_E_OK);
    int32_t wake = INT32_MAX;
    TPageDepot_StepPageThread(&context, threads[1], &wake);
    EXPECT_FALSE(TPageDepot_IsPageThreadDone(&context, threads[1])) << "the second waits for the first";
    EXPECT_EQ(context.fSourcesRun, 0);
    TPageDepot_StepPageThread(&context, threads[0], &wake);
    EXPECT_FALSE(TPageDepot_IsPageThreadDone(&context, threads[0])) << "its loop runs on past one slice";
    int32_t steps = 1;
    while (!TPageDepot_IsPageThreadDone(&context, threads[0]) && steps < 100000) {
        TPageDepot_StepPageThread(&context, threads[0], &wake);
        ++steps;
    }
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&context, threads[0]));
    EXPECT_EQ(context.fErrors, 0) << (context.fLastError ? context.fLastError : "");
    TPageDepot_FreePageThread(&context, threads[0]);
    TPageDepot_StepPageThread(&context, threads[1], &wake);
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&context, threads[1]));
    EXPECT_EQ(context.fSourcesRun, 2);
    TPageDepot_FreePageThread(&context, threads[1]);
    EXPECT_EQ(context.fQueue, nullptr);
    TPageScriptContext_Finalize(&context);
    TovaTestClock::Set(0);
}

// While the threads ahead of it wait for the parser, a script element's
// thread has its turn (the parser goes on only once it ends); any other
// thread keeps waiting for the head.
TEST_F(SchemeScriptTest, AThreadWaitingForTheParserLetsOnlyScriptElementsPass)
{
    static std::vector<const TPageThread*> stepped;
    stepped.clear();
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    context.fStepProc = [](TPageScriptContext*, TPageThread* thread, int32_t*) { stepped.push_back(thread); };
    TPageThread* timer = nullptr;
    TPageThread* request = nullptr;
    TPageThread* element = nullptr;
    ASSERT_NO_FATAL_FAILURE(QueueTwoAndAnElement(&context, &timer, &request, &element, true));
    const auto step_all = [&] {
        stepped.clear();
        for (TPageThread* thread : {timer, element, request})
            TPageDepot_StepPageThread(&context, thread, nullptr);
        return stepped;
    };
    using Steps = std::vector<const TPageThread*>;
    EXPECT_EQ(step_all(), Steps{timer});
    // The head's state waits for the parser: the element behind it runs, the
    // request after the element still waits.
    int state_word = 0;
    TJSThread* state = reinterpret_cast<TJSThread*>(&state_word);
    timer->fInterp = state;
    TPageDepot_ScriptWaitsForParser(&context, state);
    timer->fInterp = nullptr;
    EXPECT_EQ(step_all(), (Steps{timer, element}));
    EXPECT_TRUE(TPageDepot_HasTurn(&context, element));
    EXPECT_FALSE(TPageDepot_HasTurn(&context, request));
    TPageDepot_FreePageThread(&context, element);
    TPageDepot_FreePageThread(&context, request);
    TPageDepot_FreePageThread(&context, timer);
    TPageScriptContext_Finalize(&context);
}

// The depot's queue runs its entries in turn: a thread under an entry
// behind one whose thread waits for the parser waits with it, so a script
// element's thread behind both has its turn; a thread of no entry, or one
// whose entry comes first, may still run and keeps it waiting.
TEST_F(SchemeScriptTest, AThreadHeldBehindAnEntryWaitingForTheParserWaitsWithIt)
{
    const struct {
        const char* name;
        uint32_t first_entry;
        bool first_waits;
        uint32_t second_entry;
        bool element_has_turn;
    } rows[] = {
        {"second entry behind a waiting entry", 1, true, 2, true},
        {"the second under the waiting thread's own entry", 1, true, 1, true},
        {"the waiting thread under no entry", 0, true, 2, false},
        {"the second under no entry", 1, true, 0, false},
        {"the first entry not waiting", 1, false, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TPageScriptContext context;
        TPageScriptContext_Initialize(&context);
        TPageThread* first = nullptr;
        TPageThread* second = nullptr;
        TPageThread* element = nullptr;
        ASSERT_NO_FATAL_FAILURE(QueueTwoAndAnElement(&context, &first, &second, &element, false));
        first->fEventEntry = row.first_entry;
        first->fWaitsForParser = row.first_waits ? tova_true : tova_false;
        second->fEventEntry = row.second_entry;
        EXPECT_EQ(TPageDepot_HasTurn(&context, element) != 0, row.element_has_turn);
        for (TPageThread* thread : {element, second, first}) {
            thread->fEventEntry = 0;
            TPageDepot_FreePageThread(&context, thread);
        }
        TPageScriptContext_Finalize(&context);
    }
}

// Short of memory for the text, a request queues nothing and keeps nothing.
TEST_F(SchemeScriptTest, OutOfMemoryQueuesNothing)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    TRequestOrigin origin;
    TRequestOrigin_Clear(&origin);
    origin.fKind = 3;
    TovaFailEachAllocation(
        [&] {
            TPageThread* thread = nullptr;
            const int32_t queued =
                TPageDepot_QueueScriptSource(&context, "f()", 3, 0, TOVA_CHARSET_UTF_8, &origin, &thread);
            if (queued != TOVA_E_OK) {
                EXPECT_EQ(queued, TOVA_E_NOMEM);
                EXPECT_EQ(thread, nullptr);
                return false;
            }
            TPageDepot_FreePageThread(&context, thread);
            return true;
        },
        [&] { EXPECT_EQ(context.fQueue, nullptr); });
    TPageScriptContext_Finalize(&context);
}

// A page script lives while its maker or one of its element threads uses it:
// two threads and the maker, released in any order, free it only at the
// last; each finished thread marks it ended.
TEST_F(SchemeScriptTest, APageScriptGoesWithItsLastUse)
{
    const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};  // 2: the maker
    for (const auto& order : orders) {
        TPageScriptContext context;
        TPageScriptContext_Initialize(&context);
        TPageScript* script = TPageDepot_NewPageScript(&context, 7);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->fUseCount, 1);
        TPageDepot_SetPageScriptKind(&context, script, 1, nullptr);
        TPageThread* threads[2] = {};
        for (TPageThread*& thread : threads)
            ASSERT_EQ(TPageDepot_RunScriptElement(&context, 0, script, nullptr, &thread), TOVA_E_OK);
        EXPECT_EQ(script->fUseCount, 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(context.fScripts, script) << "released too early, at " << i;
            if (order[i] == 2) {
                TPageDepot_ReleasePageScript(&context, script, 0);
            } else {
                TPageDepot_FinalizePageThread(&context, threads[order[i]]);
                if (i < 2) {
                    EXPECT_TRUE(script->fState & TOVA_PAGESCRIPT_ENDED);
                }
            }
        }
        EXPECT_EQ(context.fScripts, nullptr);
        // Freeing a finished thread does not reach its script again.
        TPageDepot_FreePageThread(&context, threads[0]);
        TPageDepot_VisitPageScripts(&context);
        TPageScriptContext_Finalize(&context);
    }
}

// What a compile hands the engine: the page's option value for a page's
// script, the options' for a compile with options (the other value, and
// kind 1, for their word 87); only the extension of id 21 compiles.
TEST_F(SchemeScriptTest, ACompileHandsTheEngineItsKindAndOptionValue)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    TJSThread* page = TPageDepot_ScriptCompile(&context, "1", 1, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fOptionValue, TOVA_SCRIPT_OPTION_PAGE);
    context.fEngine->fFlags &= ~kTJSClass_CollectionWanted;
    TPageDepot_ScriptDisposeThread(&context, page);
    EXPECT_TRUE(context.fEngine->fFlags & kTJSClass_CollectionWanted) << "a collection is asked for";
    struct Row {
        TPageScriptOptions fOptions;
        int32_t fKind;
        int32_t fOption;
    } const rows[] = {
        {{0, 0}, 0, TOVA_SCRIPT_OPTION_OPTIONS},
        {{3, 86}, 3, TOVA_SCRIPT_OPTION_OPTIONS},
        {{3, 87}, 1, TOVA_SCRIPT_OPTION_WORD87},
    };
    for (const Row& row : rows) {
        TJSThread* state = nullptr;
        ASSERT_EQ(TPageDepot_ScriptCompileWithOptions(&context, "2", 1, &row.fOptions, &state), TOVA_E_OK);
        EXPECT_EQ(state->fCompileKind, row.fKind);
        EXPECT_EQ(state->fOptionValue, row.fOption);
        TPageDepot_ScriptDisposeThread(&context, state);
    }
    // Tidying ends the binding's work; the context and its engine stay.
    ASSERT_NE(context.fDOMBind, nullptr);
    TPageDepot_ScriptTidyBinding(&context);
    EXPECT_EQ(context.fDOMBind, nullptr);
    EXPECT_NE(context.fJSContext, nullptr);
    TJSThread* state = nullptr;
    EXPECT_EQ(TPageDepot_ScriptCompileWithOptions(&context, "(", 1, &rows[0].fOptions, &state), TOVA_E_INVAL);
    EXPECT_EQ(state, nullptr);

    const TPageScriptHost* host = nullptr;
    EXPECT_EQ(TPageDepot_ScriptExtensionCompile(&context, "3", 1, 0, 20, &host, &state), TOVA_E_INVAL);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(TPageDepot_ScriptExtensionCompileWithOptions(&context, "3", 1, 0, 20, &host, &state), TOVA_E_INVAL);
    for (auto compile : {TPageDepot_ScriptExtensionCompile, TPageDepot_ScriptExtensionCompileWithOptions}) {
        ASSERT_EQ(compile(&context, "4", 1, 0, TOVA_SCRIPT_EXTENSION_ID, &host, &state), TOVA_E_OK);
        EXPECT_EQ(host, TPageDepot_ScriptHostOf(&context));
        ASSERT_NE(state, nullptr);
        host->fDisposeThread(&context, state);
        EXPECT_EQ(compile(&context, ")", 1, 0, TOVA_SCRIPT_EXTENSION_ID, &host, &state), TOVA_E_INVAL);
    }
    TPageScriptContext_Finalize(&context);
}

}  // namespace
