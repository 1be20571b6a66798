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
#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/tests/melody_expect.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/tests/qto_playback.h"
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
// the MIDI handler's ring: the command stream the device receives. With
// `instruments` the melody's own instruments go to a DLS handler writing
// into the same ring, and the setup scan reads them first.
std::vector<uint8_t> QtoFileStream(const std::vector<uint8_t>& file, bool instruments = false)
{
    static QtoPlayback p;
    if (!p.Open(file.data(), uint32_t(file.size()), instruments))
        return {};
    p.encoder.longDlsParameter = EmuState().profile->longDlsParameter;
    Qto_Load(p.context, p.melody);
    Qto_Prepare(p.context, 0);
    int32_t status = 0;
    std::vector<uint8_t> stream = RunToEnd(p.encoder, [] { return Qto_SetupScan(p.context); }, &status);
    if (status != kQtoDone)
        return {};
    const std::vector<uint8_t> played = RunToEnd(p.encoder, [] { return Qto_Fill(p.context); }, &status);
    stream.insert(stream.end(), played.begin(), played.end());
    return status == kQtoEnded ? stream : std::vector<uint8_t>{};
}

std::vector<uint8_t> SmfStream(const std::vector<uint8_t>& file)
{
    static SmfPlayContext context;
    static MidiEncoder encoder;
    static MidiState state;
    PlayIntoEncoder(context, state, encoder, 2);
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

// A DLS bank of our own, as the DLS handler writes it into the MIDI
// handler's ring: one wave, a square of 32 samples a cycle looped whole,
// given to channel 0 with its root at key 60 (one sample a frame: 1000 Hz).
std::vector<uint8_t> SquareBankStream(uint8_t bits, bool longBlock)
{
    constexpr uint32_t kSamples = 256;
    static std::vector<uint8_t> data;
    data.clear();
    for (uint32_t i = 0; i < kSamples; ++i) {
        const int16_t level = i % 32 < 16 ? 100 : -100;
        if (bits > 8)
            data.insert(data.end(), {0, uint8_t(level)});
        else
            data.push_back(uint8_t(level));
    }
    static MidiEncoder encoder;
    static DlsHandler dls;
    MidiEnc_Init(encoder);
    encoder.longDlsParameter = EmuState().profile->longDlsParameter;
    Dls_Open(dls, &encoder, 0);
    if (Dls_DefineWave(dls, {7, bits, 1, 1, uint32_t(data.size()), 0, kSamples, data.data()}) != 1 ||
        Dls_WaveData(dls, 7, 0, 0, uint32_t(data.size())) != 1)
        return {};
    Dls_ResetEdit(dls);
    Dls_SelectWave(dls, 7);
    Dls_SetPitch(dls, 60, 0);
    if (longBlock)
        dls.edit.bytes[30] |= kBlockLong;
    Dls_CommitChannel(dls, 0, true);
    std::vector<uint8_t> stream = DrainRing(encoder.ring);
    for (int guard = 0; guard < 10; ++guard) {
        const int32_t done = Dls_SendWaves(dls);
        const std::vector<uint8_t> part = DrainRing(encoder.ring);
        stream.insert(stream.end(), part.begin(), part.end());
        if (done)
            return stream;
    }
    return {};
}

TEST_F(EmuRenderTest, ADlsBanksWaveSoundsForItsChannelsNotes)
{
    const size_t from = 200 * 32, count = 400 * 32;
    struct Row {
        uint8_t bits;
        bool longBlock;
        int key;
    } rows[] = {{8, false, 60}, {8, false, 72}, {16, false, 60}, {8, true, 48}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << int(row.bits) << "-bit wave, key " << row.key
                                          << (row.longBlock ? ", long block" : ""));
        const std::vector<uint8_t> melody = SmfStream(SmfFile(0, 500, {SmfTrackOf({{0, row.key, 100, 600}})}));
        ASSERT_FALSE(melody.empty()) << "the sequencer played the file to its end";
        std::vector<uint8_t> stream = SquareBankStream(row.bits, row.longBlock);
        ASSERT_FALSE(stream.empty()) << "the handler wrote the whole bank";
        stream.insert(stream.end(), melody.begin(), melody.end());

        const std::vector<int16_t> pcm = RenderMelody(stream, 900);
        const double expected = 1000.0 * std::pow(2.0, (row.key - 60) / 12.0);
        const double frequency = PeakFrequency(pcm, from, count);
        EXPECT_LT(std::fabs(12.0 * std::log2(frequency / expected)), 0.2) << "peak at " << frequency << " Hz";
        EXPECT_GT(ShareNearPeak(pcm, from, count), 0.7) << "the wave keeps its square shape";
        Emu_WriteRegister(16 + 1, 0);

        // Without the bank the same melody plays the channel's program.
        const std::vector<int16_t> plain = RenderMelody(melody, 900);
        const double programFrequency = PeakFrequency(plain, from, count);
        EXPECT_LT(std::fabs(12.0 * std::log2(programFrequency / KeyFrequency(row.key))), 0.5)
            << "peak at " << programFrequency << " Hz";
        EXPECT_LT(ShareNearPeak(plain, from, count), 0.6);
        Emu_WriteRegister(16 + 1, 0);
    }
}

TEST_F(EmuRenderTest, AMelodysOwnWaveSoundsForItsChannelsNote)
{
    const size_t from = 200 * 32, count = 400 * 32;
    const std::vector<uint8_t> stream = QtoFileStream(SquareVoiceMelody(true), true);
    ASSERT_FALSE(stream.empty()) << "the sequencer played the file to its end";
    const std::vector<int16_t> pcm = RenderMelody(stream, 900, 0x90);
    const double frequency = PeakFrequency(pcm, from, count);
    EXPECT_LT(std::fabs(12.0 * std::log2(frequency / 2000.0)), 0.2) << "peak at " << frequency << " Hz";
    EXPECT_GT(ShareNearPeak(pcm, from, count), 0.7) << "the wave keeps its square shape";
    Emu_WriteRegister(16 + 1, 0);

    const std::vector<uint8_t> plain = QtoFileStream(SquareVoiceMelody(false), true);
    ASSERT_FALSE(plain.empty());
    const std::vector<int16_t> programPcm = RenderMelody(plain, 900, 0x90);
    const double programFrequency = PeakFrequency(programPcm, from, count);
    EXPECT_LT(std::fabs(12.0 * std::log2(programFrequency / KeyFrequency(72))), 0.5)
        << "peak at " << programFrequency << " Hz";
    EXPECT_LT(ShareNearPeak(programPcm, from, count), 0.6);
    Emu_WriteRegister(16 + 1, 0);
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
        // The note's onset: its attack about halfway up its swing.
        double onset = -1;
        for (int block = 0; block < 600 && onset < 0; ++block) {
            Emu_RenderBlock(pointers, kEmuBlockFrames);
            for (int i = 0; i < kEmuBlockFrames && onset < 0; ++i)
                if (std::abs(buffers[0][2 * i] / 0x4000) > 10)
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
    // Ten blocks are 40 ms of sound, but a loaded machine may hold the
    // output's thread back for seconds.
    for (int i = 0; i < 3000 && EmuState().clock - before < 40; ++i)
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
