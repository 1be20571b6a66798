// The desktop's sounds a program asks for by the box icon's kind.
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/system_beep.h"
#include "platform/sys/tests/scratch_folder.h"

namespace {

// The samples a WAV sink wrote, its header skipped.
std::vector<int16_t> Samples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// Without a hook of its own, a program's beep is a tone of the sound output
// (the information sound after a bookmark is added, the warning one when a
// command cannot run): one the user hears.
TEST(MessageBeep, WithoutAHookTheSoundOutputPlaysATone)
{
    const plat::test::ScratchFolder scratch("message_beep_test");
    ASSERT_FALSE(scratch.native().empty());
    for (const uint32_t type : {plat::ui::mb::IconInformation, plat::ui::mb::IconExclamation}) {
        SCOPED_TRACE(type);
        const std::string path = scratch.native() + "/beep" + std::to_string(type) + ".wav";
        setenv("NEXASIM_AUDIO", ("wav:" + path).c_str(), 1);
        plat::ui::MessageBeep(type);
        for (int i = 0; i < 2000 && plat::SystemBeepPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        plat::SystemBeepClose();
        unsetenv("NEXASIM_AUDIO");
        int32_t loud = 0;
        for (const int16_t s : Samples(path))
            loud = std::max<int32_t>(loud, std::abs(s));
        EXPECT_GT(loud, 1000) << "a tone, not silence";
    }
}

}  // namespace
