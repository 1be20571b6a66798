// The instance table: registration, searches by name and detail, stale slots, the URL message's bits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/instance.h"
#include "app/shell/tests/shell_fixture.h"
#include "platform/loop/loop.h"

namespace {

class InstanceTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A runtime folder of the test's own: a table no other copy shares.
        setenv("XDG_RUNTIME_DIR", native_.c_str(), 1);
        plat::QueueEnsure();
    }
};

TEST_F(InstanceTest, ACopyFindsTheOtherByNameAndDetailAndStaleSlotsGo)
{
    sk3::CWhoAreYou running;
    sk3::CWhoAreYou starting;
    const uint32_t frame = running.GetGlobalWindow();  // any published window stands for a frame
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(running.Register(frame, "Sim v2", "first"));
    EXPECT_TRUE(running.Register(frame, "Sim v2", "first"));  // the same registration once
    EXPECT_FALSE(running.Register(frame, std::string(256, 'n'), ""));
    EXPECT_FALSE(running.Register(0, "Sim v2", ""));

    const struct {
        int kind;
        const char* text;
        int found;
    } searches[] = {
        {sk3::SEARCH_EXACT_NAME, "Sim v2", 1}, {sk3::SEARCH_EXACT_NAME, "Sim", 0},
        {sk3::SEARCH_NAME_PREFIX, "Sim", 1},   {sk3::SEARCH_NAME_PREFIX, "Sim v2 and more", 0},
        {sk3::SEARCH_EXACT_DETAIL, "first", 1}, {sk3::SEARCH_DETAIL_PREFIX, "fi", 1},
        {sk3::SEARCH_DETAIL_PREFIX, "x", 0},   {0, "", 1},
    };
    for (const auto& s : searches) {
        sk3::CWhoAreYouEntryArray found;
        EXPECT_EQ(starting.Search(s.kind, found, s.text), static_cast<size_t>(s.found)) << s.kind << s.text;
        if (s.found == 1) {
            EXPECT_EQ(found.GetAt(0).value, frame);
            EXPECT_EQ(found.GetAt(0).name, "Sim v2");
            EXPECT_EQ(found.GetAt(0).detail, "first");
        }
    }

    // A copy whose window is gone answers no more; its slot is cleared.
    {
        sk3::CWhoAreYou crashed;
        ASSERT_TRUE(crashed.Register(crashed.GetGlobalWindow(), "Gone", ""));
        crashed.DestroyWindow();
        sk3::CWhoAreYouEntryArray found;
        EXPECT_EQ(starting.FindByName(found, "Gone"), 0u);
    }
    sk3::CWhoAreYouEntryArray found;
    EXPECT_EQ(starting.FindByName(found, ""), 0u);
    running.UnregisterAll();
    EXPECT_EQ(starting.FindByName(found, "Sim v2"), 0u);
}

TEST(URLMessage, TheStartValuesTravelInTheBitsOfLParam)
{
    const struct {
        size_t length;
        int32_t preview, mode, flash;
        uint32_t bits;
    } cases[] = {
        {17, 1, 3, 0, 0x80310011u},  {0, 0, 0, -1, 0u},      {5, 0, 255, 2, 0x0FF30005u},
        {5, 0, 256, 15, 0x00000005u}, {70000, 0, 1, -1, 0x00101170u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sk3::MakeURLMessageParam(c.length, c.preview, c.mode, c.flash), c.bits) << c.length;
}

}  // namespace
