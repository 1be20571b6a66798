// Kernel callbacks become events: the DISPID, the arguments, and the answers that go back.
#include "control/tests/control_fixture.h"
#include "platform/com/address_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sk3atx {
namespace {

using test::SeenArg;

SeenArg B(std::u16string text)
{
    SeenArg a;
    a.vt = plat::VT_BSTR;
    a.text = std::move(text);
    return a;
}

// A null BSTR, kept apart from B(u""): the slot test compares nullText as well as the text, so an
// event that sends an empty string for a null pointer fails.
SeenArg NullText()
{
    SeenArg a;
    a.vt = plat::VT_BSTR;
    a.nullText = true;
    return a;
}

SeenArg L(int32_t value)
{
    SeenArg a;
    a.vt = plat::VT_I4;
    a.value = value;
    return a;
}

// The call member receives the callback table and the user value the fake kernel was given, and
// invokes one slot. args lists the expected arguments in the order in which the sink records them.
struct SlotRow {
    const char* name;
    std::function<int32_t(const TCallbackProcs&, TCallbackUser)> call;
    plat::DispId dispid;
    std::vector<SeenArg> args;
    // Found by GoogleTest through argument-dependent lookup; without it a failing row would be
    // printed as raw bytes.
    friend void PrintTo(const SlotRow& row, std::ostream* os) { *os << row.name; }
};

class SlotTable : public test::ControlTest, public testing::WithParamInterface<SlotRow> {};

TEST_P(SlotTable, FiresItsEventWithItsArguments)
{
    LoadAndStart();
    const SlotRow& row = GetParam();
    row.call(FakeKernel().procs, FakeKernel().user);
    ASSERT_EQ(sink->events.size(), 1u);
    const test::SeenEvent& e = sink->events[0];
    EXPECT_EQ(e.dispid, row.dispid);
    ASSERT_EQ(e.args.size(), row.args.size());
    for (size_t i = 0; i < row.args.size(); ++i) {
        EXPECT_EQ(e.args[i].vt, row.args[i].vt) << i;
        EXPECT_EQ(e.args[i].value, row.args[i].value) << i;
        EXPECT_EQ(e.args[i].nullText, row.args[i].nullText) << i;
        EXPECT_EQ(e.args[i].text, row.args[i].text) << i;
    }
    // The event table is the yardstick: an event listed with answer None must be fired without
    // asking for a result, and any other must ask for one.
    EXPECT_EQ(e.wantedResult, Sk3FindEvent(row.dispid)->answer != Sk3EventAnswer::None);
}

// The slot's position in the callback table does not give the DISPID, so several rows pin pairs
// that are easily swapped: slot 14 fires 15 and slot 15 fires 14. The cp932 row uses a character
// whose second byte, 5C, equals an ASCII backslash, so a byte-by-byte conversion would fail it.
// The null URL row expects a null text, the new_window row expects empty ones. Row names become
// test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotTable,
    testing::Values(
        SlotRow{"message_box", [](auto& p, auto u) { return p.NotifyShowMessageBox(u, "msg", "title", 0x24); }, 1,
                {B(u"msg"), B(u"title"), L(0x24)}},
        SlotRow{"page_title_is_17", [](auto& p, auto u) { return p.NotifyPageTitle(u, "Title"); }, 17, {B(u"Title")}},
        SlotRow{"current_url_cp932", [](auto& p, auto u) { return p.NotifyCurrentURL(u, "http://\x83\x5C/"); }, 7,
                {B(u"http://\u30BD/")}},
        SlotRow{"browser_error_null_url", [](auto& p, auto u) { return p.NotifyBrowserError(u, 2, 5, nullptr); }, 10,
                {L(2), L(5), NullText()}},
        SlotRow{"mail_to", [](auto& p, auto u) { return p.NotifyMailTo(u, "t", "c", "s", "b"); }, 13,
                {B(u"t"), B(u"c"), B(u"s"), B(u"b")}},
        SlotRow{"slot_14_is_15", [](auto& p, auto u) { return p.NotifyAdjustCommOverloadEnd(u, 3); }, 15, {L(3)}},
        SlotRow{"slot_15_is_14", [](auto& p, auto u) { return p.NotifyServerCertificationConfirm(u, 77); }, 14, {L(77)}},
        SlotRow{"anchor", [](auto& p, auto u) { return p.NXHTMLExt_NotifyAnchorEvent(u, 1, "p"); }, 26, {L(1), B(u"p")}},
        SlotRow{"flash_input", [](auto& p, auto u) { return p.NXHTMLExt_NotifyStartFlashInputText(u, "ab", 2, 10, 1); },
                29, {B(u"ab"), L(2), L(10), L(1)}},
        SlotRow{"flash_error", [](auto& p, auto u) { return p.NXHTMLExt_NotifyFlashError(u, 5, 2); }, 28, {L(5), L(2)}},
        SlotRow{"pdf_search", [](auto& p, auto u) { return p.PDF_NotifySearchResult(u, 1); }, 30, {L(1)}},
        SlotRow{"pdf_display", [](auto& p, auto u) { return p.PDF_NotifyDispStateChanged(u); }, 31, {}},
        SlotRow{"feedback_key", [](auto& p, auto u) { return p.NXHTMLExt_NotifyFeedbackKeyEvent(u, -1, 0); }, 38,
                {L(-1), L(0)}},
        SlotRow{"new_window", [](auto& p, auto u) { return p.NXHTMLExt_NotifyAddNewWindow(u, 9, "", ""); }, 39,
                {L(9), B(u""), B(u"")}},
        SlotRow{"default_window", [](auto& p, auto u) { return p.NXHTMLExt_NotifyDefaultWindow(u); }, 46, {}},
        SlotRow{"coordinate", [](auto& p, auto u) { return p.NXHTMLExt_NotifyBrowserCordinate(u, 240, 320, 0); }, 47,
                {L(240), L(320), L(0)}}),
    [](const auto& row) { return std::string(row.param.name); });

using Callbacks = test::ControlTest;

TEST_F(Callbacks, TheLastOfTwoSinksAnswers)
{
    LoadAndStart();
    // Holds the test's own reference, given up by the Release at the end; Unadvise drops the
    // connection's.
    auto* second = new test::RecordingSink;
    uint32_t cookie2 = 0;
    ASSERT_EQ(plat::ConnectionAdvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, second, &cookie2),
              plat::S_OK);
    // The answers differ so that the result shows whose was used: the expected YES is the 2 from
    // the sink connected last.
    sink->answers[1] = [](plat::Variant& r, const auto&) { r = plat::VariantLong(3); };
    second->answers[1] = [](plat::Variant& r, const auto&) { r = plat::VariantLong(2); };
    const TCallbackProcs& p = FakeKernel().procs;
    EXPECT_EQ(p.NotifyShowMessageBox(FakeKernel().user, "m", "t", 4), SK3ATX_ANSWER_YES);
    ASSERT_EQ(sink->events.size(), 1u);
    ASSERT_EQ(second->events.size(), 1u);

    // A sink that fails is passed over; a last sink that answers nothing gives 0.
    sink->fail = true;
    second->answers.erase(1);
    EXPECT_EQ(p.NotifyShowMessageBox(FakeKernel().user, "m", "t", 4), 0);
    EXPECT_EQ(second->events.size(), 2u);

    // The host's sink answers the cookie question with VT_BOOL.
    second->answers[5] = [](plat::Variant& r, const auto&) { r = plat::VariantBoolean(true); };
    // True in a VT_BOOL is the 16-bit value -1, and it reaches the kernel zero-extended, as 65535
    // and not as -1.
    EXPECT_EQ(p.NotifyCookieRecieveConfirm(FakeKernel().user, "http://c/"), 65535);
    second->answers[5] = [](plat::Variant& r, const auto&) { r = plat::VariantBoolean(false); };
    EXPECT_EQ(p.NotifyCookieRecieveConfirm(FakeKernel().user, "http://c/"), 0);

    plat::ConnectionUnadvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, cookie2);
    second->Release();
}

TEST_F(Callbacks, TextAnswersPassToTheKernelUnchanged)
{
    LoadAndStart();
    const TCallbackProcs& p = FakeKernel().procs;
    const TCallbackUser u = FakeKernel().user;
    plat::BSTR given = nullptr;
    sink->answers[4] = [&](plat::Variant& r, const auto&) {
        given = plat::BstrAlloc(u"typed");
        r = plat::VariantAdoptText(given);
    };
    TAbiBstr answer = nullptr;
    EXPECT_EQ(p.NotifyJavaScriptPrompt(u, "q", "default", &answer), SK3ATX_ANSWER_OK);
    EXPECT_EQ(answer, given) << "the very text, neither copied nor freed";
    plat::BstrFree(answer);  // as the kernel does

    // With no handler the sink answers nothing, which for the prompt means cancel and leaves the
    // out text null.
    sink->answers.erase(4);
    answer = nullptr;
    EXPECT_EQ(p.NotifyJavaScriptPrompt(u, "q", "default", &answer), SK3ATX_ANSWER_CANCEL);
    EXPECT_EQ(answer, nullptr);

    sink->answers[20] = [](plat::Variant& r, const auto&) { r = plat::VariantText(u"C:\\save\\f.txt"); };
    TAbiBstr path = nullptr;
    EXPECT_NE(p.NotifyFileDownload(u, "f.txt", &path), 0);
    EXPECT_EQ(plat::BstrView(path), u"C:\\save\\f.txt");
    plat::BstrFree(path);

    // An answer of the wrong type is no text: nothing reaches the kernel.
    sink->answers[20] = [](plat::Variant& r, const auto&) { r = plat::VariantLong(0x1234); };
    // Reset because the text was freed above; the null check below would otherwise look at the
    // stale pointer.
    path = nullptr;
    EXPECT_EQ(p.NotifyFileDownload(u, "f.txt", &path), 0);
    EXPECT_EQ(path, nullptr);
    // A text where a number is asked for is no number.
    sink->answers[14] = [](plat::Variant& r, const auto&) { r = plat::VariantText(u"yes"); };
    EXPECT_EQ(p.NotifyServerCertificationConfirm(u, 1), 0);
}

// The out pointers arrive at the sink as VT_I4 ids. AddressResolveAs turns an id back into the
// kernel's slot, and what the sink stores there becomes the kernel's to free, a part the test
// plays here.
TEST_F(Callbacks, OutStringsAreWrittenThroughAddressIds)
{
    LoadAndStart();
    const TCallbackProcs& p = FakeKernel().procs;
    const TCallbackUser u = FakeKernel().user;
    // Kept past the event so that an id can be tried again once it is over.
    int32_t seenIds[2] = {};
    sink->answers[18] = [&](plat::Variant& r, const test::SeenEvent& e) {
        ASSERT_EQ(e.args.size(), 2u);
        EXPECT_EQ(e.args[0].vt, plat::VT_I4);
        seenIds[0] = e.args[0].value;
        seenIds[1] = e.args[1].value;
        *plat::AddressResolveAs<plat::BSTR>(e.args[0].value) = plat::BstrAlloc(u"user");
        *plat::AddressResolveAs<plat::BSTR>(e.args[1].value) = plat::BstrAlloc(u"secret");
        r = plat::VariantLong(SK3ATX_ANSWER_OK);
    };
    TAbiBstr user = nullptr, password = nullptr;
    EXPECT_EQ(p.NotifyHTTPAuthentication(u, &user, &password), SK3ATX_ANSWER_OK);
    EXPECT_EQ(plat::BstrView(user), u"user");
    EXPECT_EQ(plat::BstrView(password), u"secret");
    plat::BstrFree(user);
    plat::BstrFree(password);
    EXPECT_EQ(plat::AddressResolve(seenIds[0]), nullptr) << "ids end with the event";

    // The local PDF extension: the kernel's slot holds the current path, the
    // sink may replace it.
    sink->answers[37] = [](plat::Variant& r, const test::SeenEvent& e) {
        EXPECT_EQ(e.args[0].text, u"a.ddf");
        auto* slot = plat::AddressResolveAs<plat::BSTR>(e.args[1].value);
        EXPECT_EQ(plat::BstrView(*slot), u"old.pdf");
        // The slot owns the old text, so it is freed before the pointer is replaced; otherwise it
        // would leak.
        plat::BstrFree(*slot);
        *slot = plat::BstrAlloc(u"new.pdf");
        r = plat::VariantBoolean(true);
    };
    TAbiBstr pdf = plat::BstrAlloc(u"old.pdf");
    EXPECT_EQ(p.PDF_NotifyLoadLocalDDF(u, "a.ddf", &pdf), 65535);
    EXPECT_EQ(plat::BstrView(pdf), u"new.pdf");
    plat::BstrFree(pdf);

    // The starting values differ from the 1 and 9 the sink writes, so each check proves a write.
    // Here the ids lead to int32_t slots, not to texts.
    int32_t action = -2, window = 0;
    sink->answers[42] = [](plat::Variant&, const test::SeenEvent& e) {
        *plat::AddressResolveAs<int32_t>(e.args[0].value) = 1;
        *plat::AddressResolveAs<int32_t>(e.args[1].value) = 9;
    };
    p.NXHTMLExt_NotifyWindowCountOver(u, &action, &window);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(window, 9);

    std::string seenUtf8;
    sink->answers[48] = [&](plat::Variant&, const test::SeenEvent& e) {
        // Copied with the length from the second argument and inside the handler, because the id
        // is no longer valid after the event.
        seenUtf8.assign(plat::AddressResolveAs<const char>(e.args[0].value), static_cast<size_t>(e.args[1].value));
    };
    sink->events.clear();
    const char utf8[] = "\xE3\x82\xBD";
    p.NXHTMLExt_NotifyStartFlashInputTextUTF8(u, utf8, 3, 20, 0);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_FALSE(sink->events[0].wantedResult);
    EXPECT_EQ(seenUtf8, utf8) << "the kernel's UTF-8 bytes, reached through their id";
}

TEST_F(Callbacks, WithoutASinkOrAStartedBrowserTheFixedAnswers)
{
    LoadAndStart();
    // A copy, so the slots can still be called after EndBrowser, whatever happens to the fake
    // kernel's own table.
    const TCallbackProcs p = FakeKernel().procs;
    const TCallbackUser u = FakeKernel().user;
    plat::ConnectionUnadvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, cookie);
    TAbiBstr answer = nullptr;
    // Started but without a sink, the certificate question gives 0; after EndBrowser below the
    // same question gives 3. The two states have separate fixed answers.
    EXPECT_EQ(p.NotifyServerCertificationConfirm(u, 5), 0);
    EXPECT_EQ(p.NotifyJavaScriptPrompt(u, "q", "d", &answer), SK3ATX_ANSWER_CANCEL);
    EXPECT_EQ(p.NotifyFileDownload(u, "f", &answer), 0);
    EXPECT_EQ(answer, nullptr);
    ASSERT_EQ(plat::ConnectionAdvise(static_cast<plat::IDispatch*>(control), kEventInterfaceId, sink, &cookie),
              plat::S_OK);

    ASSERT_EQ(test::Call(control, "EndBrowser"), SK3ATX_S_OK);
    sink->events.clear();
    EXPECT_EQ(p.NotifyServerCertificationConfirm(u, 5), 3);
    EXPECT_EQ(p.NotifyShowMessageBox(u, "m", "t", 0), 1);
    EXPECT_EQ(p.PDF_NotifyPDFPassword(u, &answer), 1);
    EXPECT_EQ(p.NotifyJavaScriptAlert(u, "a"), 0);
    // The user value here is the address of a local variable, not of a control. It gets the same
    // fixed answer, so it must be checked before it is used as a control.
    EXPECT_EQ(p.NotifyShowMessageBox(reinterpret_cast<TCallbackUser>(&answer), "m", "t", 0), 1);
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(Callbacks, ADestroyedControlIsNoLongerServed)
{
    LoadAndStart();
    const TCallbackProcs p = FakeKernel().procs;
    const TCallbackUser u = FakeKernel().user;
    auto* other = new CSK3ATXControl;
    // Loading the same kernel into a second control and starting it, then
    // releasing that control without EndBrowser.
    ASSERT_EQ(test::Call(other, "LoadKernel", {test::Text(u"fake_kernel_172.dll"), test::Long(172)}), SK3ATX_S_OK);
    ASSERT_EQ(test::Call(other, "StartBrowser"), SK3ATX_S_OK);
    // Read after the second start, so it names the second control, while u still names the first.
    const TCallbackUser gone = FakeKernel().user;
    // Drops the one reference from new, so the control is destroyed while still started. From here
    // on gone is a number to look up and must not be dereferenced.
    other->Release();
    EXPECT_EQ(IsStartedControl(reinterpret_cast<void*>(gone)), 0);
    EXPECT_EQ(FakeKernel().procs.NotifyShowMessageBox(gone, "m", "t", 0), 1) << "the fixed answer, no event";
    EXPECT_EQ(IsStartedControl(reinterpret_cast<void*>(u)), 1);
    sink->events.clear();
    p.NotifySSLState(u, 0);
    // The first control still fires its event: the end of one control does not affect the other.
    EXPECT_EQ(sink->events.size(), 1u);
}

}  // namespace
}  // namespace sk3atx
