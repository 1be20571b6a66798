// Page threads of javascript: URLs: what of the URL runs, and in what case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

class SchemeScriptTest : public TovaTankTest {};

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

// Short of memory for the text or the copy of its origin, a request queues
// nothing and keeps nothing.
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
            EXPECT_EQ(thread->fOrigin->fKind, 3);
            TPageDepot_FreePageThread(&context, thread);
            return true;
        },
        [&] { EXPECT_EQ(context.fQueue, nullptr); });
    TPageScriptContext_Finalize(&context);
}

}  // namespace
