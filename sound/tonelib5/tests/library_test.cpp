// The earlier sound library loaded by file name from folders laid out as
// installed, binding the plug-in its ini file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>


#include "sound/tonelib5/tl5_library.h"
#include "sound/tonelib5/tests/install.h"

namespace {

// Whether a plug-in was bound shows in the table: the library file itself loads in every row, but
// its entry gives null when the plug-in is not found.
TEST(Tonelib5, PluginFoundWhereTheIniSays)
{
    // The third column is where the plug-in file is really put, and the last says whether the
    // library should find it there. Together the rows show that ".dll" in the ini stands for a
    // ".so" file, that a backslash separates folders, that the case of section and key does not
    // matter, and that a folder named in the ini is not backed up by a search of the install
    // folder.
    struct Row {
        const char* name;
        const char* ini;
        const char* plugin;
        bool bound;
    } rows[] = {
        {"default", nullptr, "test.so", true},
        {"plugindir", "[SOUNDLIB]\nPLUGINDIR=Conf\\\nPLUGIN=toneplug5.dll\n", "Conf/toneplug5.so", true},
        {"named", "[soundlib]\nplugin = other.dll\n", "other.so", true},
        {"missing", "[SOUNDLIB]\nPLUGINDIR=Conf\\\n", "test.so", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Made inside the loop, so each row unloads its library and removes its folder before the
        // next one starts.
        Install in(r.name, r.ini, r.plugin);
        ASSERT_TRUE(in.library.loaded()) << in.library.error();
        EXPECT_EQ(in.api != nullptr, r.bound);
        if (in.api) {
            // The four blocks take 44 + 20 + 64 + 52 = 180 bytes, four less than the whole table.
            EXPECT_EQ(in.api->size, 184u);
            EXPECT_EQ(in.api->mediaResource.size, 44u);
            EXPECT_EQ(in.api->info.size, 20u);
            EXPECT_EQ(in.api->player.size, 64u);
            EXPECT_EQ(in.api->audio3d.size, 52u);
        }
    }
}

// The variables are set before the install, since the plug-in is asked for its limits while the
// library loads, and unset afterwards so that later tests in the process bind normally. Without
// them the plug-in reports 4096.
TEST(Tonelib5, PluginMustRenderBlocksOf4096)
{
    ::setenv("TL5_FAKE_LARGEST", "2048", 1);
    {
        Install in("small", nullptr, "test.so");
        EXPECT_EQ(in.api, nullptr);
    }
    ::unsetenv("TL5_FAKE_LARGEST");
    ::setenv("TL5_FAKE_PROPERTY_FAILS", "-2", 1);
    {
        Install in("failing", nullptr, "test.so");
        EXPECT_EQ(in.api, nullptr);
    }
    ::unsetenv("TL5_FAKE_PROPERTY_FAILS");
}

// A library let go is gone with its plug-in, so loading it again reads its
// ini file anew: here the plug-in it could not find at first is there the
// second time. The first library a process loads is the one that could
// stay behind, so this runs in a process of its own.
TEST(Tonelib5, LoadedAgainAfterUnloadBindsThePluginAnew)
{
    // The flag is global to the test program, so the old value is put back at the end. In the
    // "threadsafe" style the child runs the test program afresh and has not loaded the library
    // before.
    const std::string style = ::testing::GTEST_FLAG(death_test_style);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // In the child the first install looks in Conf while the plug-in lies in the install folder,
    // so it binds nothing and is unloaded at its closing brace. The second has no ini and should
    // find the plug-in; exit code 0 reports that it did.
    EXPECT_EXIT(
        {
            { Install in("again", "[SOUNDLIB]\nPLUGINDIR=Conf\\\n", "test.so"); }
            Install in("again", nullptr, "test.so");
            std::_Exit(in.api ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::GTEST_FLAG(death_test_style) = style;
}

TEST(Tonelib5, CapabilitiesAndMediaResources)
{
    Install in("media", nullptr, "test.so");
    ASSERT_NE(in.api, nullptr);
    // The caller fills in the first word with the record's size, here six words of four bytes.
    int32_t caps[6] = {24};
    ASSERT_EQ(in.api->info.GetCaps(caps), 0);
    const int32_t expected[6] = {24, 1, 4, 4, 8, 128};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(caps[i], expected[i]) << i;
    int32_t wrong[6] = {20};
    EXPECT_EQ(in.api->info.GetCaps(wrong), -3);
    // A record of another size is refused from its size word alone.
    const auto sizeOnly = std::make_unique<int32_t[]>(1);
    // The allocation ends right after the size word, so a read of anything behind it would be out
    // of bounds.
    sizeOnly[0] = 4;
    EXPECT_EQ(in.api->info.GetCaps(sizeOnly.get()), -3);
    EXPECT_EQ(in.api->player.Create(sizeOnly.get(), 0), nullptr);

    // The version resource's texts, and the output devices the driver offers.
    std::vector<char> version(1032, 0);
    // 1032 is 0x408, stored as the bytes 8 and 4, low byte first. The texts then follow at 4, 260,
    // 516 and 772, each in 256 bytes.
    version[0] = char(1032 & 0xFF), version[1] = char(1032 >> 8);
    ASSERT_EQ(in.api->info.GetVersion(version.data()), 0);
    EXPECT_STREQ(version.data() + 4, "1.0.0.0");
    EXPECT_STREQ(version.data() + 260, "Earlier melody sound library");
    EXPECT_STREQ(version.data() + 516, "Earlier melody sound library 1.0.0.0");
    EXPECT_STRNE(version.data() + 772, "");
    // The low byte 9 turns the size word into 0x409, that is 1033, which is refused.
    version[0] = 9;
    EXPECT_EQ(in.api->info.GetVersion(version.data()), -3);
    std::vector<char> devices(1308, 0);
    devices[0] = char(1308 & 0xFF), devices[1] = char(1308 >> 8);
    ASSERT_EQ(in.api->info.GetOutputDevices(devices.data()), 0);
    // The count is the last word of the 1308 bytes. It depends on the machine, so just its range
    // is checked.
    int32_t count = -1;
    std::memcpy(&count, devices.data() + 1304, 4);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, 5);
    // The version buffer's size word still says 1033, not 1308.
    EXPECT_EQ(in.api->info.GetOutputDevices(version.data()), -3);

    const MediaResourceAPI& media = in.api->mediaResource;
    const char melody[] = "melo....";
    TlHandle m = media.CreateFromMemory(melody, 8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(media.GetLastError(), 0);
    // The plug-in gives ten units a byte, so eight bytes last 80.
    EXPECT_EQ(media.GetDuration(m), 80);
    int32_t value = 0;
    // Items 0 and 7 are the 7 and the 3 that the plug-in's Parse writes; item 1 is a text, which
    // GetInfo refuses and GetText reads.
    EXPECT_EQ(media.GetInfo(m, 0, &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(media.GetInfo(m, 7, &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(media.GetInfo(m, 1, &value), -3);
    char text[256];
    EXPECT_EQ(media.GetText(m, 1, text), 0);
    EXPECT_STREQ(text, "Title");
    EXPECT_EQ(media.Free(m), 0);

    EXPECT_EQ(media.CreateFromMemory("MThd", 4), nullptr) << "the plug-in refuses it";
    // The plug-in's -6 becomes media code 8, which is reported here as -25.
    EXPECT_EQ(media.GetLastError(), -25);

    TlHandle buffer = media.CreateBuffer(8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(media.LoadMemory(buffer, "melo and more", 13), -22) << "longer than the capacity";
    EXPECT_EQ(media.GetDuration(buffer), 0);
    EXPECT_EQ(media.LoadMemory(buffer, melody, 8), 0);
    EXPECT_EQ(media.GetDuration(buffer), 80);
    EXPECT_EQ(media.LoadMemory(buffer, "none", 4), -22);
    EXPECT_EQ(media.GetInfo(buffer, 0, &value), 0);
    EXPECT_EQ(value, 0) << "a failed parse leaves the resource empty";
    media.Free(buffer);

    // The players of this build are not made.
    EXPECT_EQ(in.api->player.Create(nullptr, 0), nullptr);
    EXPECT_EQ(in.api->player.Play(nullptr), -2);
}

TEST(Tonelib5, Audio3DThroughTheBlock)
{
    Install in("audio3d", nullptr, "test.so");
    ASSERT_NE(in.api, nullptr);
    const Audio3DAPI& a = in.api->audio3d;
    // Both objects draw on one pool of eight sources: after the first takes five, a request for
    // four fails and takes nothing.
    TlHandle first = a.Create(), second = a.Create();
    EXPECT_EQ(a.Enable(first, 1, 5), 0);
    EXPECT_EQ(a.Enable(second, 1, 4), -14);
    EXPECT_EQ(a.GetFreeSources(), 3);
    EXPECT_EQ(a.GetUsedSources(), 5);
    EXPECT_EQ(a.IsEnabled(first), 1);
    EXPECT_EQ(a.Reserved1(first, 0, 0), -3);
    EXPECT_EQ(a.Enable(nullptr, 1, 1), -2);
    EXPECT_EQ(a.Free(first), 0);
    EXPECT_EQ(a.GetFreeSources(), 8);
    EXPECT_EQ(a.Enable(second, 1, 8), 0);
    EXPECT_EQ(a.Disable(second), 0) << "the whole pool given back";
    EXPECT_EQ(a.GetFreeSources(), 8);
    a.Free(second);
}

TEST(Tonelib5Codes, PluginCodeTranslations)
{
    // One plug-in code and what each of three translations makes of it. A code outside the
    // plug-in's range, such as 5, is treated like -12.
    struct Row {
        int32_t plugin, capability, player, media;
    } rows[] = {{0, 0, 0, 0},        {-1, -1, 6, 5},     {-2, -14, 7, 6},   {-3, -3, 1, 1},   {-4, -4, 5, 2},
                {-5, -5, 8, 7},      {-6, -6, 9, 8},     {-7, -7, 10, 9},   {-8, -8, 11, 10}, {-9, -14, 12, 11},
                {-10, -10, 13, 12},  {-11, -12, 14, 13}, {-12, -14, 15, 14}, {5, -14, 15, 14}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plugin);
        EXPECT_EQ(tl5::CapabilityResult(r.plugin), r.capability);
        EXPECT_EQ(tl5::PlayerCode(r.plugin), r.player);
        EXPECT_EQ(tl5::MediaCode(r.plugin), r.media);
    }
    // These take media codes, not plug-in codes: the plug-in's -11 is media code 13, which comes
    // back as -12.
    EXPECT_EQ(tl5::LastMediaResult(2), -22);
    EXPECT_EQ(tl5::LastMediaResult(4), -24);
    EXPECT_EQ(tl5::LastMediaResult(8), -25);
    EXPECT_EQ(tl5::MediaResult(13), -12);
    EXPECT_EQ(tl5::MediaResult(9), -7);
    EXPECT_EQ(tl5::MediaResult(3), -14);
}

}  // namespace
