// Global atoms and published windows (the other process's side is the main program's hand-over test).
#include <gtest/gtest.h>

#include <string>

#include "platform/loop/cross_process.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"

namespace {

// Counts the references of a global atom through adds and deletes, then follows one window from
// publishing to withdrawal. Both ends of each send and post are in this process. Messages go by
// name, and Answer looks the name up again to recognise its query.
TEST(GlobalAtoms, TextsAreCountedAndNamedWithoutCase)
{
    const plat::GlobalAtom a = plat::GlobalAtomAdd("http://Example.test/");
    ASSERT_GE(a, 0xC000);
    // The second add gives the same atom in spite of the case and takes a second reference, so two
    // deletes are needed before the name is gone.
    EXPECT_EQ(plat::GlobalAtomAdd("HTTP://example.TEST/"), a);
    EXPECT_EQ(plat::GlobalAtomName(a), "http://Example.test/");
    plat::GlobalAtomDelete(a);
    EXPECT_EQ(plat::GlobalAtomName(a), "http://Example.test/");  // one reference is left
    plat::GlobalAtomDelete(a);
    EXPECT_EQ(plat::GlobalAtomName(a), "");
    EXPECT_EQ(plat::GlobalAtomAdd(""), 0);
    // 255 characters is the longest text accepted; 256 is refused with 0.
    EXPECT_EQ(plat::GlobalAtomAdd(std::string(256, 'x')), 0);
    const plat::GlobalAtom longest = plat::GlobalAtomAdd(std::string(255, 'x'));
    EXPECT_NE(longest, 0);
    plat::GlobalAtomDelete(longest);
}

plat::LResult Answer(plat::WindowHandle, plat::MessageId message, plat::WParam wParam, plat::LParam)
{
    // Registered numbers are handed out at run time, so the query is compared by looking up its
    // name, not with a constant.
    if (message == plat::MessageNameRegister("CrossTestQuery"))
        return static_cast<plat::LResult>(wParam) + 1;
    return 0;
}

TEST(GlobalWindows, APublishedWindowIsReachedByItsIdUntilItEnds)
{
    plat::QueueEnsure();
    ASSERT_TRUE(plat::WindowClassAdd("CrossTestWindow", Answer));
    plat::CreateInfo info;
    info.className = "CrossTestWindow";
    const plat::WindowHandle window = plat::WindowCreate(info);
    const plat::GlobalWindow id = plat::GlobalWindowPublish(window);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(plat::GlobalWindowPublish(window), id);
    EXPECT_EQ(plat::GlobalWindowLocal(id), window);
    EXPECT_TRUE(plat::GlobalWindowAlive(id));
    // Answer returns wParam + 1, so 41 comes back as 42.
    EXPECT_EQ(plat::GlobalWindowSend(id, "CrossTestQuery", 41, 0, 1000), std::optional<plat::LResult>(42));
    EXPECT_TRUE(plat::GlobalWindowPost(id, "CrossTestQuery", 1, 2));
    plat::Message m;
    ASSERT_TRUE(plat::MessagePeek(m));
    EXPECT_EQ(m.message, plat::MessageNameRegister("CrossTestQuery"));
    EXPECT_EQ(m.lParam, 2);

    plat::WindowDestroy(window);
    // The id is dead as soon as the window is, even before it is withdrawn.
    EXPECT_FALSE(plat::GlobalWindowAlive(id));
    plat::GlobalWindowWithdraw(window);
    EXPECT_EQ(plat::GlobalWindowLocal(id), plat::kNoWindow);
    EXPECT_FALSE(plat::GlobalWindowPost(id, "CrossTestQuery", 0, 0));
    EXPECT_FALSE(plat::GlobalWindowSend(id, "CrossTestQuery", 0, 0, 100).has_value());
    plat::WindowClassRemove("CrossTestWindow");
}

}  // namespace
