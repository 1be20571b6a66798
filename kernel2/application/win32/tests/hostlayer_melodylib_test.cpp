// The second-line kernel's melody player over a stand-in library, and its
// library file found by the kernel's relative names.
#include "application/win32/hostlayer_MelodyLib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "sound/melodyhost/tests/fake_melody_library.h"

namespace {

using namespace tova2;

// All the Play calls in these tests pass these same bytes, so where the answers differ the cause
// is a setting in gFake or whether a library is in use, not the data.
const uint8_t kMelody[] = {'m', 'e', 'l', 'o', 0, 0, 0, 8};

class MelodyLibTest : public ::testing::Test {
protected:
    // The fake's counters are cleared before MelodyLib_UseEntry because that call already makes
    // the player; created would otherwise include players of earlier tests. The block is a member,
    // so the address handed over stays valid until the test is over.
    void SetUp() override
    {
        gFake = FakeSound{};
        fApi = FakeApi();
        ASSERT_TRUE(MelodyLib_UseEntry(&fApi));
    }
    // Unload may come with nothing loaded: one test has unloaded already and another ends with a
    // refused block.
    void TearDown() override { MelodyLib_Unload(); }
    SoundLibraryQto5API fApi;
};

TEST_F(MelodyLibTest, ThePlayerIsMadeOnceFromTheLibrarysCapabilities)
{
    EXPECT_EQ(gFake.created, 1);
    EXPECT_EQ(gFake.index, -1);
    EXPECT_EQ(gFake.callbacks, 1) << "no event record given after creation";
    const uint32_t* w = gFake.block;
    // 168 is the length in bytes of the words checked here: 6 leading words, 16 pairs, 2 words and
    // 2 floats make 42 words of 4 bytes. The last pair is w[36] and w[37], so w[38] is the first
    // word after them.
    EXPECT_EQ(w[0], 168u);
    EXPECT_EQ(w[1], 2u);
    EXPECT_EQ(w[2], 3u);
    EXPECT_EQ(w[3], 5u);
    EXPECT_EQ(w[4], 0u);
    EXPECT_EQ(w[5], 0u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(w[6 + 2 * i], 0xFFFFFFFFu) << i;
        EXPECT_EQ(w[7 + 2 * i], 0u) << i;
    }
    EXPECT_EQ(w[38], 4u);
    EXPECT_EQ(w[39], 200u);
    float gains[2];
    std::memcpy(gains, w + 40, sizeof gains);
    EXPECT_EQ(gains[0], 1.0f);
    EXPECT_EQ(gains[1], 1.0f);
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 1);
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 1);
    EXPECT_EQ(gFake.created, 1) << "every melody plays on the one player";
}

TEST_F(MelodyLibTest, EachMelodyReplacesTheOneBeforeIt)
{
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 1);
    EXPECT_EQ(gFake.loopValue, 0) << "played once";
    EXPECT_EQ(gFake.volume, 100);
    EXPECT_EQ(gFake.plays, 1);
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 0), 1);
    EXPECT_EQ(gFake.stops, 1) << "the first stopped before the second is made";
    EXPECT_EQ(gFake.freedMedia, 1);
    EXPECT_EQ(gFake.madeMedia, 2);
    EXPECT_EQ(gFake.loopValue, -1) << "repeated without end";
    EXPECT_EQ(MelodyLib_Stop(), 1);
    EXPECT_EQ(gFake.stops, 2);
    EXPECT_EQ(gFake.freedMedia, 2);
    // Stop answers whether there is a library, not whether something was playing: 1 with no melody
    // attached, 0 after the unload below.
    EXPECT_EQ(MelodyLib_Stop(), 1) << "nothing attached: still a library";
    EXPECT_EQ(gFake.stops, 2) << "a player that is not playing is not stopped";
    MelodyLib_Unload();
    EXPECT_EQ(gFake.freedPlayers, 1);
    EXPECT_EQ(MelodyLib_Stop(), 0);
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 0);
}

TEST_F(MelodyLibTest, ARestrictedMelodyIsRefusedUntilOneThatMayPlay)
{
    // The medium is made first and then found restricted, so it has to be freed without a play.
    // The load state tells this case by -2; a later attempt puts it back to -1 whether it fails or
    // plays, so success is told by what Play returns.
    gFake.sources = 1;
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 0);
    EXPECT_EQ(MelodyLib_LoadState(), -2);
    EXPECT_EQ(gFake.freedMedia, 1);
    EXPECT_EQ(gFake.plays, 0);
    gFake.sources = 0;
    gFake.refuseMedia = true;
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 0) << "data the library cannot read";
    EXPECT_EQ(MelodyLib_LoadState(), -1);
    gFake.refuseMedia = false;
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 1);
    EXPECT_EQ(MelodyLib_LoadState(), -1);
}

TEST_F(MelodyLibTest, ALibraryThatGivesNoPlayerIsLetGo)
{
    const struct {
        const char* name;
        bool capsFail, refusePlayer, badSize;
    } rows[] = {
        {"capabilities not told", true, false, false},
        {"no player", false, true, false},
        {"an entry block of another size", false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gFake = FakeSound{};
        gFake.capsFail = row.capsFail;
        gFake.refusePlayer = row.refusePlayer;
        SoundLibraryQto5API api = FakeApi();
        if (row.badSize) api.player.size = 60;
        EXPECT_FALSE(MelodyLib_UseEntry(&api));
        // In the first round the player made in SetUp is still there when the block is refused; 0
        // from both calls shows that the refusal leaves no earlier library behind.
        EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 0);
        EXPECT_EQ(MelodyLib_Stop(), 0);
    }
    EXPECT_FALSE(MelodyLib_UseEntry(nullptr)) << "an entry that returns no block";
}

// The earlier melody library installed under the kernel's folder with the
// plug-in its ini file names, writing what it plays to a wave file.
TEST(MelodyLibLoad, TheKernelsNamesFindTheLibraryUnderTheCurrentFolderOnly)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("k2_melody_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Lib");
    fs::create_directories(root / "Plug");
    fs::copy_file(NX_BIN_DIR "/Lib/tonelib5.so", root / "Lib" / "tonelib5.so");
    // The stream is a temporary, closed at the end of the statement, so the ini is complete before
    // the library reads it. It names a .dll while the copied file ends in .so, so the load works
    // only if the name is translated.
    std::ofstream(root / "Lib" / "tonelib5.ini") << "[SOUNDLIB]\nPLUGINDIR=Plug\nPLUGIN=toneplug5.dll\n";
    fs::copy_file(NX_BIN_DIR "/Lib/toneplug5.so", root / "Plug" / "toneplug5.so");
    fs::create_symlink(NX_BIN_DIR "/Conf/tonegen.so", root / "Plug" / "tonegen.so");
    std::ofstream(root / "Plug" / "toneplug5.ini") << "[PLUGIN]\nSYNTH=tonegen.dll\n";
    ::setenv("NEXASIM_AUDIO", ("wav:" + (root / "out.wav").string()).c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(root);
    MelodyLib_Load(0);
    EXPECT_EQ(MelodyLib_Stop(), 1) << "Lib\\tonelib5.dll, its player made";
    // This load takes the place of the one before it. Its folder was never made, and the library
    // that answered 1 above must be gone as well.
    MelodyLib_Load(1);
    EXPECT_EQ(MelodyLib_Stop(), 0) << "no Qto5Lib folder: no sound";
    EXPECT_EQ(MelodyLib_Play(kMelody, sizeof kMelody, 1), 0);
    fs::current_path(fs::temp_directory_path());
    MelodyLib_Load(0);
    EXPECT_EQ(MelodyLib_Stop(), 0) << "not under this folder";
    MelodyLib_Unload();
    fs::current_path(before);
    ::unsetenv("NEXASIM_AUDIO");
    fs::remove_all(root);
}

}  // namespace
