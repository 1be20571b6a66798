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

}  // namespace
