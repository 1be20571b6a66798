// Windows: classes, handles, the tree, destruction, properties, registered names.
#include "platform/loop/window.h"

#include <gtest/gtest.h>

#include <string>

#include "loop_test_support.h"
#include "platform/loop/loop.h"
#include "platform/sys/thread.h"

namespace {

using looptest::Event;
using looptest::TheRecorder;
namespace msg = plat::msg;

// Follows windows from creation to destruction, with their properties, painting and owning thread,
// and checks the numbers given to registered message names. The window tests read the shared
// recorder: take() before a step discards earlier traffic, and the events after it are compared in
// exact order. Some tests set a hook that answers a message in place of the default procedure.
// Those hooks refer to the test's local variables, so the fixture clears the hook before it
// destroys leftover windows.
class WindowTest : public looptest::LoopTest {};

TEST_F(WindowTest, DestroyGoesTopDownAndFreesBottomUp)
{
    const plat::WindowHandle parent = make();
    const plat::WindowHandle first = make(parent);
    const plat::WindowHandle grandchild = make(first);
    const plat::WindowHandle second = make(parent);
    ASSERT_NE(second, plat::kNoWindow);
    EXPECT_EQ(plat::WindowChildren(parent), (std::vector{first, second}));
    EXPECT_EQ(plat::WindowParent(grandchild), first);

    // A timer and a posted message are left pending on descendants, so that the idle run after the
    // destruction can show that they went with their windows.
    ASSERT_TRUE(plat::WindowTimerSet(first, 1, 0));
    ASSERT_TRUE(plat::MessagePost(grandchild, msg::User, 0, 0));
    std::vector<size_t> childrenSeen;
    // The number of children during destruction can only be seen from inside the procedure. The
    // hook gives no answer, so the default handling still runs.
    TheRecorder().hook = [&](plat::WindowHandle w, plat::MessageId m, plat::WParam, plat::LParam)
        -> std::optional<plat::LResult> {
        if (w == parent && (m == msg::Destroy || m == msg::NcDestroy))
            childrenSeen.push_back(plat::WindowChildren(parent).size());
        return std::nullopt;
    };
    TheRecorder().take();
    EXPECT_TRUE(plat::WindowDestroy(parent));

    // Destroy visits a window before its children and finishes one branch before the next sibling.
    // NcDestroy runs the other way, children before their parent, so the parent comes last.
    const std::vector<Event> expected = {
        {parent, msg::Destroy, 0},  {first, msg::Destroy, 0},    {grandchild, msg::Destroy, 0},
        {second, msg::Destroy, 0},  {grandchild, msg::NcDestroy, 0}, {first, msg::NcDestroy, 0},
        {second, msg::NcDestroy, 0}, {parent, msg::NcDestroy, 0},
    };
    EXPECT_EQ(TheRecorder().take(), expected);
    EXPECT_EQ(childrenSeen, (std::vector<size_t>{2, 0})) << "children stand during Destroy, are gone at NcDestroy";
    for (plat::WindowHandle w : {parent, first, grandchild, second})
        EXPECT_FALSE(plat::WindowExists(w));
    EXPECT_FALSE(plat::WindowDestroy(parent));

    EXPECT_EQ(plat::LoopRunUntilIdle(1000), plat::RunResult::Idle) << "no timer or post survives its window";
    EXPECT_TRUE(TheRecorder().take().empty());

    // The slot comes back with a handle of its own: the old one names nothing.
    const plat::WindowHandle reused = make();
    EXPECT_NE(reused, parent);
    EXPECT_FALSE(plat::WindowExists(parent));
    EXPECT_FALSE(plat::MessagePost(parent, msg::User, 0, 0));
}

TEST_F(WindowTest, CreateCarriesItsInfoAndMayBeRefused)
{
    int param = 0;
    // The lParam of Create points to the creation info. Storing createParam as user data here lets
    // the test see that it arrived, and an answer of -1 refuses the window where 0 accepts it.
    TheRecorder().hook = [&](plat::WindowHandle w, plat::MessageId m, plat::WParam, plat::LParam l)
        -> std::optional<plat::LResult> {
        if (m != msg::Create)
            return std::nullopt;
        const auto* info = reinterpret_cast<const plat::CreateInfo*>(l);
        plat::WindowSetUserData(w, info->createParam);
        return info->text == "refuse" ? -1 : 0;
    };
    plat::CreateInfo info;
    info.className = "recordingwindow";  // class names ignore ASCII case
    info.text = "kept";
    info.rect = {10, 20, 110, 70};
    info.visible = true;
    info.createParam = reinterpret_cast<uintptr_t>(&param);
    const plat::WindowHandle window = plat::WindowCreate(info);
    ASSERT_NE(window, plat::kNoWindow);
    EXPECT_EQ(plat::WindowGetUserData(window), reinterpret_cast<uintptr_t>(&param));
    // Show follows Create because the info asks for a visible window; its wParam of 1 means shown.
    EXPECT_EQ(TheRecorder().take(), (std::vector<Event>{{window, msg::Create, 0}, {window, msg::Show, 1}}));
    EXPECT_TRUE(plat::WindowIsVisible(window));
    EXPECT_EQ(plat::WindowGetText(window), "kept");
    EXPECT_EQ(plat::WindowClassOf(window), looptest::kClass);

    info.text = "refuse";
    EXPECT_EQ(plat::WindowCreate(info), plat::kNoWindow);
    // A refused window has already heard Create, so it is torn down with messages too, starting
    // with Destroy, and no Show comes in between. The handle in the first event is the only way to
    // learn which window it was.
    const auto refused = TheRecorder().take();
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[1].message, msg::Destroy);
    EXPECT_FALSE(plat::WindowExists(refused[0].window));

    info.className = "NoSuchClass";
    EXPECT_EQ(plat::WindowCreate(info), plat::kNoWindow);
    info.className = looptest::kClass;
    info.parent = 0x12345;
    EXPECT_EQ(plat::WindowCreate(info), plat::kNoWindow) << "parent is not a window";
}

TEST_F(WindowTest, ClassesAreUniqueAndOutliveTheirWindows)
{
    // The fixture has already registered this name in another case, and class names are compared
    // without regard to ASCII case.
    EXPECT_FALSE(plat::WindowClassAdd("RECORDINGWINDOW", looptest::RecordingProcedure));
    EXPECT_FALSE(plat::WindowClassAdd("", looptest::RecordingProcedure));
    EXPECT_FALSE(plat::WindowClassAdd("NoProcedure", nullptr));
    const plat::WindowHandle window = make();
    // The refusal must leave the class registered, since the fixture's teardown expects to remove
    // it successfully.
    EXPECT_FALSE(plat::WindowClassRemove(looptest::kClass)) << "a window of it exists";
    plat::WindowDestroy(window);
    EXPECT_FALSE(plat::WindowClassRemove("NoSuchClass"));
}

// Answers User with 77, a value that shows which procedure handled a send. All other messages get
// 0 and never reach the default procedure.
plat::LResult Replacement(plat::WindowHandle, plat::MessageId message, plat::WParam, plat::LParam)
{
    return message == plat::msg::User ? 77 : 0;
}

TEST_F(WindowTest, PropertiesAndTheirMessages)
{
    const plat::WindowHandle parent = make(plat::kNoWindow, "CWhoAreYou");
    const plat::WindowHandle child = make(parent, "child");
    TheRecorder().take();

    // The call answers with the previous value, which is 0 for a new window.
    EXPECT_EQ(plat::WindowSetUserData(child, 5), 0u);
    EXPECT_EQ(plat::WindowSetUserData(child, UINTPTR_MAX), 5u) << "the word is pointer-sized";
    EXPECT_EQ(plat::WindowGetUserData(child), UINTPTR_MAX);

    // Text is handled as bytes: those above 0x7F must come back unchanged, and must match in
    // WindowFind below.
    EXPECT_TRUE(plat::WindowSetText(child, "\x83\x65\x83\x58\x83\x67"));
    EXPECT_EQ(plat::WindowGetText(child), "\x83\x65\x83\x58\x83\x67");

    // The first call changes both position and size and sends Move and Size. The second keeps left
    // and top and only widens the window from 100 to 200, so it sends Size alone.
    ASSERT_TRUE(plat::WindowSetRect(child, {5, 6, 105, 56}));
    ASSERT_TRUE(plat::WindowSetRect(child, {5, 6, 205, 56}));  // size only
    EXPECT_EQ(plat::WindowGetRect(child), (plat::Rect{5, 6, 205, 56}));
    EXPECT_EQ(plat::WindowClientRect(child), (plat::Rect{0, 0, 200, 50}));
    const std::vector<Event> moves = {
        {child, msg::Move, 0}, {child, msg::Size, 0}, {child, msg::Size, 0}};
    EXPECT_EQ(TheRecorder().take(), moves);

    // The answer is the window's own earlier flag, not whether it could be seen. The child's flag
    // is therefore true at the third call although the parent was hidden when it was set, and that
    // call sends no Show.
    EXPECT_FALSE(plat::WindowShow(child, true));
    EXPECT_FALSE(plat::WindowIsVisible(child)) << "its parent is hidden";
    EXPECT_FALSE(plat::WindowShow(parent, true));
    EXPECT_TRUE(plat::WindowIsVisible(child));
    EXPECT_TRUE(plat::WindowShow(child, true));
    EXPECT_EQ(TheRecorder().only({msg::Show}), (std::vector<Event>{{child, msg::Show, 1}, {parent, msg::Show, 1}}))
        << "only changes are told";

    EXPECT_EQ(plat::WindowFind("", "CWhoAreYou"), parent);
    // The match is a child window, so the search is not limited to the top level.
    EXPECT_EQ(plat::WindowFind(looptest::kClass, "\x83\x65\x83\x58\x83\x67"), child);
    EXPECT_EQ(plat::WindowFind(looptest::kClass, ""), parent) << "first in creation order";
    EXPECT_EQ(plat::WindowFind("NoSuchClass", ""), plat::kNoWindow);

    EXPECT_EQ(plat::WindowSetProcedure(child, Replacement), looptest::RecordingProcedure);
    EXPECT_EQ(plat::MessageSend(child, msg::User, 0, 0), 77);
    // The recording procedure must be back before Close is sent below: Replacement would answer it
    // with 0 and the child would not be destroyed.
    EXPECT_EQ(plat::WindowSetProcedure(child, looptest::RecordingProcedure), Replacement);
    EXPECT_EQ(plat::WindowOwnerThread(child), plat::CurrentThreadId());

    // The default procedure destroys on Close.
    TheRecorder().take();
    plat::MessageSend(child, msg::Close, 0, 0);
    EXPECT_FALSE(plat::WindowExists(child));
    EXPECT_TRUE(plat::WindowChildren(parent).empty());

    // On a destroyed window the setters fail without effect. Here 0 is also what a new window
    // gives, so this answer alone does not tell whether the window exists.
    EXPECT_EQ(plat::WindowSetUserData(child, 1), 0u);
    EXPECT_FALSE(plat::WindowSetText(child, "x"));
    EXPECT_FALSE(plat::WindowSetRect(child, {}));
}

TEST_F(WindowTest, APaintThatIsNotHandledReachesTheShownChildrenTopmostLast)
{
    const plat::WindowHandle parent = make();
    const plat::WindowHandle lower = make(parent);
    const plat::WindowHandle grandchild = make(lower);
    const plat::WindowHandle hidden = make(parent);
    const plat::WindowHandle upper = make(parent);
    // The window called hidden is left out, so it stays hidden and must not appear among the
    // paints.
    for (plat::WindowHandle w : {parent, lower, grandchild, upper})
        (void)plat::WindowShow(w, true);
    ASSERT_TRUE(plat::WindowBringToTop(upper));
    TheRecorder().take();
    // Nothing answers the Paint, so the default procedure passes it on. Each branch is finished
    // before the next sibling: lower, its grandchild, then upper, whose drawing thus lands over
    // both.
    plat::MessageSend(parent, msg::Paint, 0, 0);
    const std::vector<Event> expected = {
        {parent, msg::Paint, 0}, {lower, msg::Paint, 0}, {grandchild, msg::Paint, 0}, {upper, msg::Paint, 0}};
    EXPECT_EQ(TheRecorder().only({msg::Paint}), expected);
    (void)hidden;
}

TEST_F(WindowTest, OnlyTheOwningThreadDestroys)
{
    const plat::WindowHandle window = make();
    // Starts as true, so a false afterwards can only come from the call on the other thread. The
    // join makes that write complete before it is read.
    bool destroyed = true;
    plat::Thread other;
    ASSERT_TRUE(other.start([&] { destroyed = plat::WindowDestroy(window); }));
    other.join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(plat::WindowExists(window));
}

// Registered names belong to no window, so this test runs without the fixture.
TEST(MessageNameTest, SameNameSameNumberAcrossThreads)
{
    const plat::MessageId skin = plat::MessageNameRegister("SK3PagescopeSkinMessage");
    const plat::MessageId url = plat::MessageNameRegister("SK3PagescopeSendURLMessage");
    EXPECT_GE(skin, plat::msg::RegisteredFirst);
    EXPECT_LE(skin, plat::msg::RegisteredLast);
    EXPECT_GE(url, plat::msg::RegisteredFirst);
    EXPECT_NE(skin, url);
    EXPECT_EQ(plat::MessageNameRegister("sk3pagescopeskinmessage"), skin) << "ASCII case is ignored";
    EXPECT_EQ(plat::MessageNameRegister(""), 0u);

    plat::MessageId fromOther = 0;
    plat::Thread other;
    // The name was registered on the first thread, so an equal number here shows that the table
    // serves the whole process and not one thread.
    ASSERT_TRUE(other.start([&] { fromOther = plat::MessageNameRegister("SK3PagescopeSendURLMessage"); }));
    other.join();
    EXPECT_EQ(fromOther, url);
}

}  // namespace
