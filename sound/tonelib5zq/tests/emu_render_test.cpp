// The emulated tone generator renders a melody of our own, as notes, as a
// melody file and as standard MIDI files played by the sequencers, through
// the synthesizer module: each note at its pitch and at its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "sound/modules/tests/front_window.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/tests/melody_expect.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/zap_driver.h"

namespace {

// The sound-output module opens streams only for the window in front when
// it loaded; every suite of this program that plays finds one.
::testing::Environment* const kFront = ::testing::AddGlobalTestEnvironment(new sound_test::FrontWindowEnvironment);

class EmuRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_EmuInit(NX_BIN_DIR "/Conf/");
        ASSERT_TRUE(zap_EmuOutputReady()) << "the synthesizer and sound-output modules were not bound";
    }
    void TearDown() override { zap_EmuQuit(); }
};

TEST_F(EmuRenderTest, MelodySoundsEachNoteAtItsPitchAndTime)
{
    ExpectNotes(RenderMelody(MelodyStream(kLine), 2500), kLine, 2400);
}

std::vector<uint8_t> ReadFile(const char* path)
{
    std::vector<uint8_t> file;
    if (std::FILE* f = std::fopen(path, "rb")) {
        file.resize(65536);
        file.resize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
    }
    return file;
}

// A melody file played by the Qto sequencer through the channel state into
// the MIDI handler's ring: the command stream the device receives.
std::vector<uint8_t> QtoFileStream(const std::vector<uint8_t>& file)
{
    static QtoMelody melody;
    static QtoPlayContext context;
    static MidiEncoder encoder;
    static MidiState state;
    melody = {};
    if (Qto_Parse(file.data(), uint32_t(file.size()), &melody, nullptr) != 1)
        return {};
    MidiEnc_Init(encoder);
    MidiState_Init(state, kMidiTypeMelody, &encoder);
    context = {};
    context.channelState = &state;
    context.output = &encoder.ring;
    Qto_Load(context, melody);
    Qto_Prepare(context, 0);
    int32_t status = 0;
    std::vector<uint8_t> stream = RunToEnd(encoder, [] { return Qto_Fill(context); }, &status);
    return status == kQtoEnded ? stream : std::vector<uint8_t>{};
}

std::vector<uint8_t> SmfStream(const std::vector<uint8_t>& file)
{
    static SmfPlayContext context;
    static MidiEncoder encoder;
    static MidiState state;
    MidiEnc_Init(encoder);
    MidiState_Init(state, 2, &encoder);
    context = {};
    context.channelState = &state;
    context.output = &encoder.ring;
    if (!Smf_Load(context, file.data(), uint32_t(file.size())))
        return {};
    Smf_Prepare(context, 0);
    int32_t status = 0;
    std::vector<uint8_t> stream = RunToEnd(encoder, [] { return Smf_Fill(context); }, &status);
    return status == kSmfEnded ? stream : std::vector<uint8_t>{};
}

TEST_F(EmuRenderTest, AMelodyFileOfOurOwnSoundsItsNotes)
{
    const std::vector<uint8_t> file = ReadFile(NX_TONELIB_TEST_DATA "/line.qto");
    ASSERT_FALSE(file.empty()) << "the melody file is missing";
    const std::vector<uint8_t> stream = QtoFileStream(file);
    ASSERT_FALSE(stream.empty()) << "the sequencer played the file to its end";
    ExpectNotes(RenderMelody(stream, 2500, 0x90), kLine, 2400);
}

TEST_F(EmuRenderTest, StandardMidiFilesOfBothFormatsSoundTheirNotes)
{
    for (const SmfLineFile& row : SmfLineFiles()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Smf_Validate(row.file.data(), uint32_t(row.file.size())), 1);
        const std::vector<uint8_t> stream = SmfStream(row.file);
        ASSERT_FALSE(stream.empty()) << "the sequencer played the file to its end";
        ExpectNotes(RenderMelody(stream, 2500), kLine, 2400);
        Emu_WriteRegister(16 + 1, 0);
    }
}

TEST_F(EmuRenderTest, TimeScaleRegisterStretchesTheWait)
{
    // One note 400 ms in; at scale 50 it sounds at 200 ms, at 250 (scale
    // 400) at 1600 ms.
    const std::vector<MelodyNote> melody = {{0, 69, 400, 300}};
    struct Row {
        uint8_t scale;
        double onsetMs;
    } rows[] = {{100, 400}, {50, 200}, {250, 1600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "scale register " << int(row.scale));
        Emu_WriteRegister(1, 0x80);
        Emu_WriteRegister(16 + 11, row.scale);
        const std::vector<uint8_t> stream = MelodyStream(melody);
        Emu_WriteFifo(16 + 5, stream.data(), uint32_t(stream.size()));
        Emu_WriteRegister(16 + 1, 0x10);
        int32_t buffers[kEmuBuffers][kEmuBufferSamples];
        int32_t* pointers[kEmuBuffers];
        for (int b = 0; b < kEmuBuffers; ++b)
            pointers[b] = buffers[b];
        double onset = -1;
        for (int block = 0; block < 600 && onset < 0; ++block) {
            Emu_RenderBlock(pointers, kEmuBlockFrames);
            for (int i = 0; i < kEmuBlockFrames && onset < 0; ++i)
                if (std::abs(buffers[0][2 * i] / 0x4000) > 100)
                    onset = (block * kEmuBlockFrames + i) * 1000.0 / kRate;
        }
        EXPECT_NEAR(onset, row.onsetMs, 10.0);
        Emu_WriteRegister(16 + 1, 0);
    }
}

TEST_F(EmuRenderTest, OutputStreamPullsTheRenderCallbackAndTakesPositions)
{
    setenv("NEXASIM_AUDIO", "null", 1);
    const uint32_t before = EmuState().clock;
    zap_EmuOpenOutput({0, 0, 0, 1.0f, 1.0f});
    EXPECT_EQ(zap_EmuLastSinkResult(), 0) << "the stream started";
    for (int i = 0; i < 100 && EmuState().clock - before < 40; ++i)
        usleep(10000);
    EXPECT_GE(EmuState().clock - before, 40u) << "the sound output's thread renders blocks";
    const double position[3] = {1.0, 2.0, 3.0};
    Emu_Command(3, 16, reinterpret_cast<const uint8_t*>(position), int32_t(sizeof position));
    EXPECT_EQ(zap_EmuLastSinkResult(), 0) << "source 1's position reached the stream's 3D object";
    Emu_Command(3, 24, reinterpret_cast<const uint8_t*>(position), int32_t(sizeof position));
    zap_EmuCloseOutput();
    const uint32_t after = EmuState().clock;
    usleep(30000);
    EXPECT_EQ(EmuState().clock, after) << "no block after the close";
}

}  // namespace
