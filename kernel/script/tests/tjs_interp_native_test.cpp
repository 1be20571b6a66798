// The native surface across entries: a routine's state slot, released once
// with its frame however the call ends, and the resumption test.
#include "script/tests/tjs_run_support.h"
#include "script/tjs_builtin.h"

namespace {

struct Slot {
    int fReleases = 0;
};
Slot gSlot;
std::string gSeen;

void ReleaseSlot(TJSThread*, void* state) { ++static_cast<Slot*>(state)->fReleases; }

// Keeps a slot, waits once, then ends as its argument says: "return",
// "throw", or "wait" for ever.
int32_t Keeps(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    gSeen += TJSThread_IsResumed(thr) ? "R" : "F";
    if (!TJSThread_IsResumed(thr)) {
        TJSThread_SetCallState(thr, &gSlot, ReleaseSlot);
        TJSThread_RequestBreak(thr);
        return 0;
    }
    EXPECT_EQ(TJSThread_CallState(thr), &gSlot);
    const TJSString how = TJSRegArray_GetResolved(thr, regs, 0);
    if (TJSString_EqualsCS(how, "throw")) {
        TJSThread_ThrowInternalError(thr, kTJSError_Error);
        return -1;
    }
    if (TJSString_EqualsCS(how, "wait")) {
        TJSThread_RequestBreak(thr);
        return 0;
    }
    return TJSThread_ResultInt(thr, 1) ? 0 : -1;
}

class NativeSurfaceTest : public RunTest {};

TEST_F(NativeSurfaceTest, StateSlotIsReleasedOnceHoweverTheCallEnds)
{
    DefineNative("keeps", Keeps, 1);
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"keeps('return')", "1"},
        {"try { keeps('throw') } catch (e) { 'caught' }", "caught"},
        {"function f() { return keeps('return') + 1 } f()", "2"},
    };
    for (const auto& c : cases) {
        gSlot = Slot{};
        gSeen.clear();
        EXPECT_EQ(Run(c.source), c.result) << c.source;
        EXPECT_EQ(gSlot.fReleases, 1) << c.source;
        EXPECT_EQ(gSeen, "FR") << c.source;
    }
    // Stopped while it waits: released with the frame.
    gSlot = Slot{};
    TJSThread* thr = Start("keeps('wait')");
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(TJSThread_RunSlice(thr, 100), kTJSSlice_WouldBlock);
    EXPECT_EQ(TJSThread_RunSlice(thr, 100), kTJSSlice_WouldBlock);
    EXPECT_EQ(gSlot.fReleases, 0);
    TJSThread_Finalize(thr);
    EXPECT_EQ(gSlot.fReleases, 1);
}

// Answers a new string "made" by the answer operation its argument names.
int32_t AnswerMade(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    TJSValue how;
    TJSRegArray_Get(regs, 0, &how);
    if (how.fWord1 == 2)
        return TJSThread_ReturnText(thr, "made", 4) ? 0 : -1;
    TJSValue v;
    TJSValue_SetString(&v, TJSString_New("made", 4), 4);
    if (how.fWord1 == 3)
        return TJSBuiltin_Answer(thr, &v);
    const bool ok = how.fWord1 == 1 ? TJSThread_ResultTaken(thr, &v) : TJSThread_ResultValue(thr, &v);
    TJSValue_Release(&v);
    return ok ? 0 : -1;
}

// A string answer is counted once wherever it goes: kept as the completion
// value at the bottom, moved into the caller's register above it, or dropped
// with that register (the fixture's leak check sees a count left over).
TEST_F(NativeSurfaceTest, AStringAnswerKeepsOneReferenceWhereverItGoes)
{
    DefineNative("made", AnswerMade, 1);
    for (int32_t how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        const std::string k = std::to_string(how);
        EXPECT_EQ(Run("made(" + k + ")"), "made");
        EXPECT_EQ(Run("function f() { return made(" + k + ") + '|' + made(" + k + ") } f()"), "made|made");
        EXPECT_EQ(Run("made(" + k + "); made(" + k + "); 1"), "1");
    }
}

// The sum of its integer arguments.
int32_t SumOf(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < TJSThread_ArgCount(thr); ++i) {
        TJSValue v;
        TJSRegArray_Get(regs, i, &v);
        sum += int32_t(v.fWord1);
    }
    return TJSThread_ResultInt(thr, sum) ? 0 : -1;
}

// Refused memory at any allocation of a run that makes native calls at
// several depths (some of their frames start a new frame page): the run
// answers or ends with the memory error, and nothing is left over (the
// fixture's leak check; the function keeps its collector locks).
TEST_F(NativeSurfaceTest, RefusedMemoryAnywhereInANativeCallLosesNothing)
{
    const TJSObject sum = TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, SumOf, 0, nullptr, 0, nullptr, 0, "sum");
    ASSERT_NE(sum, 0u);
    TJSValue function;
    TJSValue_SetObject(&function, fThread.fClass, sum);
    ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, "sum", &function));
    const int32_t locks = TJSObject_AddGCLock(fThread.fClass, sum, 0);
    std::string args;
    for (int32_t i = 0; i < 70; ++i)
        args += (i ? "," : "") + std::to_string(i);
    const std::string source = "function f(d) { return d ? f(d - 1) + sum(d) : sum(" + args +
                               ") }"
                               "var r = ''; for (var d = 0; d < 7; d++) r += f(d) + ' '; r";
    const std::string answer = "2415 2416 2418 2421 2425 2430 2436 ";
    ASSERT_EQ(Run(source), answer);
    int32_t refused = 0;
    for (int32_t at = 1;; ++at) {
        TJSThread* thr = Start(source);
        ASSERT_NE(thr, nullptr);
        TovaFailAllocationAt(at);
        int32_t r;
        do
            r = TJSThread_RunSlice(thr, 1000000);
        while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep);
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        const std::string out = Finish(thr, r);
        if (!delivered) {
            EXPECT_EQ(out, answer);
            break;
        }
        ++refused;
        EXPECT_TRUE(out == answer || out == "memory error") << at << ": " << out;
        EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, sum, 0), locks) << at;
    }
    EXPECT_GT(refused, 10);
    TJSObject_AddGCLock(fThread.fClass, sum, -1);
}

}  // namespace
