// The control's members: gates, results, the last result, outputs and preferences.
#include "control/tests/control_fixture.h"
#include "platform/com/address_table.h"
#include "platform/com/class_registry.h"
#include "platform/loop/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace sk3atx {
namespace {

using namespace test;
using Members = test::ControlTest;

// Calls the control's members through IDispatch against the fake kernel and compares three things:
// the value a call returns, the last result that GetLastError reports, and the calls or events
// recorded on the far side. A test plants a handler under a kernel function's name, makes the
// call, then reads the outputs. LoadAndStart empties the recorded calls and events, so later
// counts leave out loading and the first start. Reading the last result leaves it as it was, which
// lets one check build on an earlier one.
TEST_F(Members, GatesWithoutKernelAndWithoutBrowser)
{
    EXPECT_EQ(Call(control, "StartBrowser"), SK3ATX_ERROR_DLL_NOT_INITIALIZED);
    EXPECT_EQ(LastError(), SK3ATX_ERROR_DLL_NOT_INITIALIZED);
    // Ending a browser that was not started counts as success and replaces the recorded error, so
    // the put below starts from a last result of S_OK.
    EXPECT_EQ(Call(control, "EndBrowser"), SK3ATX_S_OK);
    EXPECT_EQ(LastError(), SK3ATX_S_OK);
    // A put has no result value to return and the dispatch itself answers S_OK, so the refusal can
    // be seen only in the last result.
    Put(control, "PrefHeapSize", Long(5));
    EXPECT_EQ(LastError(), SK3ATX_ERROR_DLL_NOT_INITIALIZED);

    ASSERT_EQ(Load(), SK3ATX_S_OK);
    // Loading has already sent the default preferences to the kernel; without this the check for
    // no calls at all would fail.
    FakeKernel().calls.clear();
    // No history count is negative, so -7 afterwards proves that nothing was written.
    plat::Variant back = Long(-7), forward = Long(-7);
    EXPECT_EQ(Call(control, "GetHistoryCount", {plat::VariantRef(&back), plat::VariantRef(&forward)}),
              SK3ATX_ERROR_BROWSER_NOT_STARTED);
    EXPECT_EQ(back.lVal, -7) << "untouched";
    EXPECT_EQ(LastError(), SK3ATX_ERROR_BROWSER_NOT_STARTED);
    EXPECT_EQ(Call(control, "NXHTMLExt_EndFlashInputText", {Text(u"x"), Long(1)}), SK3ATX_ERROR_BROWSER_NOT_STARTED);
    EXPECT_TRUE(sink->events.empty()) << "nothing fired behind the gate";
    EXPECT_EQ(Call(control, "PDF_GetPagesNum", {plat::VariantRef(&back)}), SK3ATX_ERROR_BROWSER_NOT_STARTED);
    EXPECT_TRUE(FakeKernel().calls.empty());

    // Ungated members reach a loaded kernel before its browser starts.
    EXPECT_EQ(Call(control, "NXHTMLExt_SetZoomRate", {Long(4)}), SK3ATX_S_OK);
    EXPECT_EQ(Call(control, "PDF_SetScrollbarSize", {Long(12)}), SK3ATX_S_OK);
    // Exactly two calls: each ungated member made one kernel call, and the gated ones above left
    // none.
    ASSERT_EQ(FakeKernel().calls.size(), 2u);
    EXPECT_EQ(FakeKernel().calls[0].name, "SetZoomRate");
    EXPECT_EQ(FakeKernel().calls[0].args[0].Int(), 4);
}

TEST_F(Members, ResultsAndRecordingRules)
{
    LoadAndStart();
    // A status member reports 0 whatever the kernel function returned; a
    // value member reports the kernel's own result.
    FakeKernel().handlers["SetCharcode"] = [](FakeKernelCall&) { return 7; };
    FakeKernel().handlers["JumpHistory"] = [](FakeKernelCall&) { return SK3ATX_ERROR_HISTORY_NOT_FOUND; };
    EXPECT_EQ(Call(control, "SetCharcode", {Long(2)}), SK3ATX_S_OK);
    EXPECT_EQ(Call(control, "JumpHistory", {Long(-3)}), SK3ATX_ERROR_HISTORY_NOT_FOUND);
    // This recorded error also serves as the marker for the PDF checks below, which must leave it
    // in place on success.
    EXPECT_EQ(LastError(), SK3ATX_ERROR_HISTORY_NOT_FOUND);

    // PDF getters record only failures.
    FakeKernel().handlers["PDF_GetPagesNum"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 12;
        return 0;
    };
    // The kernel writes to a plain integer, and the control turns that into a VT_I4 value.
    // Starting from -1 tells a filled output (12) from an untouched one.
    plat::Variant pages = Long(-1);
    EXPECT_EQ(Call(control, "PDF_GetPagesNum", {plat::VariantRef(&pages)}), SK3ATX_S_OK);
    EXPECT_EQ(pages.vt, plat::VT_I4);
    EXPECT_EQ(pages.lVal, 12);
    EXPECT_EQ(LastError(), SK3ATX_ERROR_HISTORY_NOT_FOUND) << "a success leaves the last result";
    FakeKernel().handlers["PDF_GetPagesNum"] = [](FakeKernelCall&) { return 3; };
    pages = Long(-1);
    EXPECT_EQ(Call(control, "PDF_GetPagesNum", {plat::VariantRef(&pages)}), 3);
    EXPECT_EQ(pages.lVal, -1) << "a failure leaves the output";
    EXPECT_EQ(LastError(), 3);

    FakeKernel().handlers["PDF_GetRedistributionFlag"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 1;
        return 4;
    };
    // Starts as VT_EMPTY, so VT_I4 afterwards shows that the control stored the flag although the
    // kernel returned 4.
    plat::Variant flag;
    EXPECT_EQ(Call(control, "PDF_GetRedistributionFlag", {plat::VariantRef(&flag)}), 4);
    EXPECT_EQ(flag.vt, plat::VT_I4) << "filled whatever the result";
    EXPECT_EQ(LastError(), 3) << "records nothing";

    // No lResult: the outcome shows only in the last result.
    plat::DispatchArgs dir{Text(u"C:\\data")};
    plat::Variant none;
    // Invoked directly by number because Call turns a result that is not VT_I4 into -1000, which
    // would hide that the result stays empty.
    EXPECT_EQ(dir.invokeMethod(control, 22, &none), plat::S_OK);
    EXPECT_EQ(none.vt, plat::VT_EMPTY);
    // The last result was 3 until here, so S_OK shows that this member does record its success.
    EXPECT_EQ(LastError(), SK3ATX_S_OK);
    EXPECT_EQ(FakeKernel().Last("SetBrowserDataSaveDirectory")->args[0].text, "C:\\data");
}

TEST_F(Members, OutputsAreFilledAsTheirTypesSay)
{
    LoadAndStart();
    FakeKernel().handlers["GetHistoryCount"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 2;
        *c.args[1].As<int32_t>() = 1;
        return 99;  // not used: a status export
    };
    plat::Variant back, forward;
    EXPECT_EQ(Call(control, "GetHistoryCount", {plat::VariantRef(&back), plat::VariantRef(&forward)}), 0);
    EXPECT_EQ(back.lVal, 2);
    EXPECT_EQ(forward.lVal, 1);

    // Only slots 0 and 4 are written. The three between must come out as 0, so they depend on the
    // control giving the kernel zeroed integers.
    FakeKernel().handlers["GetKeyIndicatorState"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 5;  // up
        *c.args[4].As<int32_t>() = -1;  // enter
        return 0;
    };
    plat::Variant ind[5];
    Call(control, "GetKeyIndicatorState",
         {plat::VariantRef(&ind[0]), plat::VariantRef(&ind[1]), plat::VariantRef(&ind[2]), plat::VariantRef(&ind[3]),
          plat::VariantRef(&ind[4])});
    // Nonzero becomes 1, whatever its size or sign: 5 gives 1 and -1 gives 1. True is therefore
    // not the -1 customary for VT_BOOL.
    const int16_t expected[5] = {1, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ind[i].vt, plat::VT_BOOL);
        EXPECT_EQ(ind[i].boolVal, expected[i]) << i;
    }

    // 65537 is 0x10001, whose low 16 bits are 0x0001, hence the 1 expected below.
    FakeKernel().handlers["GetCommOverloadMode"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 65537;
        return 0;
    };
    plat::Variant mode;
    Call(control, "GetCommOverloadMode", {plat::VariantRef(&mode)});
    EXPECT_EQ(mode.vt, plat::VT_BOOL);
    EXPECT_EQ(mode.boolVal, 1) << "the low 16 bits";

    // Here the kernel receives the caller's whole value instead of an integer to convert
    // afterwards. It sets both the type and the text, and the text it allocates then belongs to
    // the caller.
    FakeKernel().handlers["GetContentSourceText"] = [](FakeKernelCall& c) {
        auto* v = c.args[0].As<TAbiVariant>();
        v->fVt = TABI_VT_BSTR;
        v->fBstr = plat::BstrAlloc(u"<html>");
        return 0;
    };
    plat::ScopedVariant source;
    EXPECT_EQ(Call(control, "GetContentSourceText", {plat::VariantRef(&source.get())}), 0);
    EXPECT_EQ(plat::BstrView(source->bstrVal), u"<html>") << "the kernel fills the caller's value";

    int32_t tabs = 0;
    FakeKernel().handlers["GetMaxTabsCount"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 5;
        return 0;
    };
    // This output is a reference to a bare 32-bit integer, not to a variant, so the number lands
    // in the variable itself and no type is set.
    EXPECT_EQ(Call(control, "NXHTMLExt_GetMaxTabsCount", {plat::VariantLongRef(&tabs)}), 0);
    EXPECT_EQ(tabs, 5);

    // The certificate's handle and the field id reach the kernel in order; it fills both texts.
    plat::ScopedVariant fieldName, fieldValue;
    Call(control, "GetCertFieldInfo",
         {plat::VariantLong(11), plat::VariantLong(7), plat::VariantRef(&fieldName.get()), plat::VariantRef(&fieldValue.get())});
    const FakeKernelCall* field = FakeKernel().Last("GetCertFieldInfo");
    // Last gives null when no such call was recorded; stopping here keeps the lines below from
    // reading through it.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->args[0].Int(), 11);
    EXPECT_EQ(field->args[1].Int(), 7);

    // The numbers are too large for a signed 16-bit integer: 40000 would turn into -25536, and
    // 0x1C0001 would shrink to 1. Both must arrive at full width.
    Call(control, "SendKeyEvent", {plat::VariantLong(40000), plat::VariantLong(1), plat::VariantLong(0x1C0001)});
    const FakeKernelCall* key = FakeKernel().Last("NotifyKeyDown");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->args[0].Int(), 40000);
    EXPECT_EQ(key->args[2].Int(), 0x1C0001);

    // The bitmap handle crosses as the address id of the host's variable.
    int32_t bitmap = 0;
    // A pointer may not fit into a 32-bit argument, so the variable is entered in a table and its
    // id is passed instead. The entry has to stay alive during the call that uses the id.
    plat::ScopedAddress bitmapId(&bitmap);
    FakeKernel().handlers["GetContentsCapture"] = [](FakeKernelCall& c) {
        *c.args[0].As<int32_t>() = 77;
        *c.args[2].As<int32_t>() = 3;
        return 0;
    };
    plat::Variant task;
    EXPECT_EQ(Call(control, "GetContentsCapture", {Long(bitmapId.id()), Text(u"http://x/"), plat::VariantRef(&task)}), 0);
    EXPECT_EQ(bitmap, 77);
    EXPECT_EQ(task.lVal, 3);
    EXPECT_EQ(Call(control, "GetContentsCapture", {Long(123456), Text(u"http://x/"), plat::VariantRef(&task)}),
              SK3ATX_ERROR_UNKNOWN)
        << "an id that names no variable is not handed on as an address";
}

TEST_F(Members, TextsReachTheKernelAsAnsi)
{
    LoadAndStart();
    // The length 5 counts the NUL and the two letters after it. Text takes no length, so the value
    // is built from a counted view here.
    Call(control, "SetLocation", {plat::VariantAdoptText(plat::BstrAlloc(std::u16string_view(u"ab\0cd", 5)))});
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "ab") << "cut at the NUL";
    Call(control, "SetLocation", {plat::VariantAdoptText(nullptr)});
    EXPECT_FALSE(FakeKernel().Last("SetLocation")->args[0].nullText);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "") << "the null text arrives empty";
    // U+30BD becomes the two Shift_JIS bytes 83 5C, and U+00E9, which that code page lacks,
    // becomes a question mark. The second byte equals a backslash, so code that scans these texts
    // byte by byte can mistake it for one.
    Call(control, "SetLocation", {Text(u"\u30BD\u00E9")});
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "\x83\x5C?");
    // The length is the host's, not recounted from the converted text.
    Call(control, "NXHTMLExt_EndFlashInputText", {Text(u"\u30BD"), Long(1)});
    // The converted text is two bytes long, yet the 1 given by the host arrives unchanged.
    EXPECT_EQ(FakeKernel().Last("EndFlashInputText")->args[1].Int(), 1);
    EXPECT_EQ(FakeKernel().Last("EndFlashInputText")->args[0].text, "\x83\x5C");
}

TEST_F(Members, StartTwiceListsTwiceAndOneEndRemovesBoth)
{
    LoadAndStart();
    EXPECT_EQ(StartedControlEntries(), 1u);
    EXPECT_EQ(Call(control, "StartBrowser"), SK3ATX_S_OK);
    // LoadAndStart cleared the calls of the first start, so this 1 belongs to the second: a
    // repeated start goes through to the kernel again and hands over the callbacks anew.
    EXPECT_EQ(FakeKernel().Count("SetCallbackProcs"), 1);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    // The list keeps duplicates, one entry per start. The single EndBrowser below must take out
    // both, since an entry left behind would still name this control as started.
    EXPECT_EQ(StartedControlEntries(), 2u);
    EXPECT_EQ(Call(control, "EndBrowser"), SK3ATX_S_OK);
    EXPECT_EQ(FakeKernel().Count("EndBrowser"), 1);
    EXPECT_EQ(StartedControlEntries(), 0u);
    EXPECT_FALSE(control->BrowserStarted());
}

TEST_F(Members, AFailedStartStillServesCallbacks)
{
    ASSERT_EQ(Load(), SK3ATX_S_OK);
    // Makes the kernel's own start report failure, which the control translates into its boot
    // error.
    FakeKernel().startResult = 1;
    EXPECT_EQ(Call(control, "StartBrowser"), SK3ATX_ERROR_BROWSER_BOOT_FAILED);
    EXPECT_FALSE(control->BrowserStarted());
    // Being listed and having a running browser are separate states: after a failed start the
    // control is listed although BrowserStarted is false.
    EXPECT_EQ(IsStartedControl(control), 1);
    sink->events.clear();
    // Calls back as the kernel would, through the procedures and user value it was given. They
    // were handed over before the start failed, and the control still turns the call into event
    // 11.
    FakeKernel().procs.NotifySSLState(FakeKernel().user, 1);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].dispid, 11);
}

TEST_F(Members, DefaultPreferencesReachANewKernelInTheirOrder)
{
    Put(control, "PrefCookieMode", Long(9));
    EXPECT_EQ(LastError(), SK3ATX_ERROR_DLL_NOT_INITIALIZED);
    EXPECT_NE(Get(control, "PrefCookieMode").lVal, 9) << "a put without kernel is not cached";

    ASSERT_EQ(Load(), SK3ATX_S_OK);
    std::vector<std::string> puts;
    // The calls are not cleared after Load, so they hold what loading sent. Comparing rfind from
    // position 0 with 0 accepts only names that begin with SetPref.
    for (const auto& c : FakeKernel().calls)
        if (c.name.rfind("SetPref", 0) == 0)
            puts.push_back(c.name);
    // An assertion that ends the test, because the fixed positions read below need a list of this
    // length. Adding or removing a default changes this count and may shift those positions.
    ASSERT_EQ(puts.size(), 70u);
    EXPECT_EQ(puts.front(), "SetPrefUseProxy");
    EXPECT_EQ(puts[60], "SetPrefUseUnderlinedFont");
    EXPECT_EQ(puts[62], "SetPrefEnableBlink");
    EXPECT_EQ(puts.back(), "SetPrefProxyHost");
    EXPECT_EQ(FakeKernel().Last("SetPrefUserAgent")->args[0].text, "Mozilla/4.0 (Standard; SK30SW/1.0) Skyloom/3.0");
    EXPECT_EQ(FakeKernel().Last("SetPrefDaysToExpireVisits")->args[0].Int(), -1);

    plat::ScopedVariant agent(Get(control, "PrefUserAgent"));
    EXPECT_EQ(plat::BstrView(agent->bstrVal), u"Mozilla/4.0 (Standard; SK30SW/1.0) Skyloom/3.0");
    EXPECT_EQ(Get(control, "PrefHeapSize").lVal, 8388608);
    EXPECT_EQ(Get(control, "EffPrefUserAgent").lVal, 1);
    // The flag is reported as a VT_I4 of 1, not as a VT_BOOL.
    EXPECT_EQ(Get(control, "EffPrefUserAgent").vt, plat::VT_I4);

    Put(control, "PrefProxyHost", Text(u"proxy\u00E9"));
    EXPECT_EQ(LastError(), SK3ATX_S_OK);
    EXPECT_EQ(FakeKernel().Last("SetPrefProxyHost")->args[0].text, "proxy?");
    plat::ScopedVariant host(Get(control, "PrefProxyHost"));
    EXPECT_EQ(plat::BstrView(host->bstrVal), u"proxy?") << "the get answers the converted text";
    plat::ScopedVariant empty(Get(control, "PrefNoProxyFor"));
    // The type is asserted first, since bstrVal means something only in a VT_BSTR value.
    ASSERT_EQ(empty->vt, plat::VT_BSTR);
    EXPECT_NE(empty->bstrVal, nullptr) << "an empty text, not the null text";

    Put(control, "NXHTMLExt_PrefFlashHeapSize", Long(4096));
    // A second load must not disturb a preference that is outside the defaults, so 4096 is still
    // there afterwards.
    ASSERT_EQ(Load(), SK3ATX_S_OK);
    EXPECT_EQ(Get(control, "NXHTMLExt_PrefFlashHeapSize").lVal, 4096) << "no default covers it";
}

TEST_F(Members, DispatchRefusesWhatDoesNotFitTheTable)
{
    plat::DispatchArgs none;
    plat::Variant r;
    EXPECT_EQ(none.invokeMethod(control, 12, &r), plat::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(none.invokeMethod(control, 304, &r), plat::DISP_E_MEMBERNOTFOUND);
    // The member exists but needs one text, so an empty argument list fails on the count; the next
    // case has the right count and fails on the type.
    EXPECT_EQ(none.invokeMethod(control, Sk3DispIdOf("SetLocation"), &r), plat::DISP_E_BADPARAMCOUNT);
    plat::DispatchArgs wrong{Long(1)};
    EXPECT_EQ(wrong.invokeMethod(control, Sk3DispIdOf("SetLocation"), &r), plat::DISP_E_TYPEMISMATCH);
    // Two arguments are the right number, but this member writes its outputs, and plain numbers
    // give it nowhere to write.
    plat::DispatchArgs notByRef{Long(1), Long(2)};
    EXPECT_EQ(notByRef.invokeMethod(control, Sk3DispIdOf("GetHistoryCount"), &r), plat::DISP_E_TYPEMISMATCH);
    plat::DispatchArgs putGet{Long(1)};
    EXPECT_EQ(putGet.invokePut(control, Sk3DispIdOf("EffPrefUseProxy")), plat::DISP_E_MEMBERNOTFOUND);
    plat::DispId id = 0;
    // Names are matched without regard to case: the lower-case spelling still finds LoadKernel,
    // which is number 1.
    EXPECT_EQ(control->GetIDOfName(u"loadkernel", &id), plat::S_OK);
    EXPECT_EQ(id, 1);
}

TEST_F(Members, GetActiveXVersionInfoOfAnUnregisteredClassGivesTwenty)
{
    // Nothing is registered in this file, so the class lookup finds no entry for the control.
    const auto file = std::filesystem::path(test::kFolder) / ("none_" + std::to_string(::getpid()) + ".reg");
    plat::SetClassRegistryPath(file.string());
    plat::Variant v[6];
    for (auto& x : v)
        x = Long(-5);
    EXPECT_EQ(Call(control, "GetActiveXVersionInfo",
                   {plat::VariantRef(&v[0]), plat::VariantRef(&v[1]), plat::VariantRef(&v[2]), plat::VariantRef(&v[3]),
                    plat::VariantRef(&v[4]), plat::VariantRef(&v[5])}),
              SK3ATX_ERROR_UNKNOWN);
    EXPECT_EQ(v[0].lVal, -5) << "untouched";
    // The call returned an error, but the last result is still the S_OK of a new control.
    EXPECT_EQ(LastError(), SK3ATX_S_OK) << "records nothing";
    // The registry path is shared by the whole process, so it is put back for later tests. The
    // checks above do not end the test on failure, so this line is still reached.
    plat::SetClassRegistryPath({});
}

// Every member of the table, called with arguments of its declared types,
// runs and answers S_OK: the implementations read the arguments the table
// declares.
TEST_F(Members, EveryMemberRunsWithItsDeclaredArguments)
{
    LoadAndStart();
    for (const Sk3Member& m : kSk3Members) {
        // Kept for the end: without a running browser the gated members
        // would stop at their gate.
        if (m.dispid == 1 || m.dispid == 3)
            continue;
        // Sized in advance because the arguments hold references into both vectors; growing them
        // later would leave those references dangling. A member with more than eight parameters
        // would need larger ones.
        std::vector<plat::Variant> outs(8);
        std::vector<int32_t> longs(8);
        plat::DispatchArgs args;
        // A getter is called without arguments whatever its table entry says, while a put passes
        // its new value like a method argument.
        const size_t count = m.kind == Sk3MemberKind::PropertyGet ? 0 : std::strlen(m.params);
        for (size_t i = 0; i < count; ++i) {
            // The letter selects the argument: B is a text, V and W refer to a variant, P and Q to
            // a 32-bit integer, and the rest take the number 1. A new letter that needs something
            // else must get its own case.
            switch (m.params[i]) {
            case 'B': args.add(Text(u"x")); break;
            case 'V':
            case 'W': args.add(plat::VariantRef(&outs[i])); break;
            case 'P':
            case 'Q': args.add(plat::VariantLongRef(&longs[i])); break;
            default: args.add(Long(1)); break;
            }
        }
        plat::ScopedVariant result;
        plat::HResult hr;
        if (m.kind == Sk3MemberKind::Method)
            hr = args.invokeMethod(control, m.dispid, &result.get());
        else if (m.kind == Sk3MemberKind::PropertyGet)
            hr = args.invokeGet(control, m.dispid, &result.get());
        else
            hr = args.invokePut(control, m.dispid);
        // Only the dispatch is judged here; the member's own result may be an error, as the
        // arguments are arbitrary.
        EXPECT_EQ(hr, plat::S_OK) << m.name;
        // Outputs may hold texts by now, and the argument list only refers to them, so they are
        // released here for each member.
        for (auto& o : outs)
            plat::VariantClear(o);
    }
    // Had a member ended the browser on the way, the gated ones after it would have stopped at
    // their gate and still answered S_OK.
    EXPECT_TRUE(control->BrowserStarted());
    EXPECT_GT(FakeKernel().calls.size(), 200u) << "the members reached the kernel";
}

// The control's window has nothing to type into: the focus it is given goes
// on to the kernel's window inside it, which reads the keys.
TEST_F(Members, TheFocusGivenToTheControlsWindowGoesOnToTheKernelsWindow)
{
    // One class with default behaviour serves both the host's window and the inner window that
    // plays the kernel's.
    ASSERT_TRUE(plat::WindowClassAdd("FocusTestWindow", plat::WindowDefaultProcedure));
    plat::CreateInfo host;
    host.className = "FocusTestWindow";
    const plat::WindowHandle parent = plat::WindowCreate(host);
    ASSERT_NE(parent, plat::kNoWindow);
    ASSERT_EQ(control->ActivateInPlace(parent, 0, 0, 100, 100), plat::S_OK);
    uint32_t window = 0;
    ASSERT_EQ(control->GetControlWindow(&window), plat::S_OK);
    // Without a shown child the control's window keeps the focus.
    EXPECT_EQ(plat::WindowFocusSet(window), plat::kNoWindow);
    EXPECT_EQ(plat::WindowFocusGet(), window);
    // Takes the focus away first, so that giving it to the control's window again is a real
    // change.
    plat::WindowFocusSet(plat::kNoWindow);
    plat::CreateInfo inner;
    inner.className = "FocusTestWindow";
    inner.parent = window;
    const plat::WindowHandle kernel = plat::WindowCreate(inner);
    ASSERT_NE(kernel, plat::kNoWindow);
    // The inner window has to be shown, as the focus is passed on only to a shown child.
    plat::WindowShow(kernel, true);
    (void)plat::WindowFocusSet(window);
    // The focus was set on the control's window but is found on its child, so it was passed on
    // during the set.
    EXPECT_EQ(plat::WindowFocusGet(), kernel);
    plat::WindowFocusSet(plat::kNoWindow);
    // Undone from the inside out: the control leaves its parent before the parent is destroyed,
    // and the class goes last because the windows were made from it.
    control->DeactivateInPlace();
    plat::WindowDestroy(parent);
    plat::WindowClassRemove("FocusTestWindow");
}

}  // namespace
}  // namespace sk3atx
