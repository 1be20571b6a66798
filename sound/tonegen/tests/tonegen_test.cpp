// The first synthesizer: its entry block, instruments, voices, melody
// rendering and the user area.
#include <climits>
#include <cmath>

#include "sound/modules/tests/peak_frequency.h"
#include "sound/tonegen/tests/tonegen_fixture.h"
#include "sound/tonegenzq/zq_tables.h"

namespace {

constexpr int32_t kRefused = int32_t(0x80000000u);

double Semitones(double hz, double reference) { return 12 * std::log2(hz / reference); }
double KeyHz(int key) { return 440.0 * std::exp2((key - 69) / 12.0); }

TEST_F(TonegenTest, EntryBlockAndRefusals)
{
    auto entry = m.library.function<SynthModuleEntryProc>("SynthModuleEntry");
    EXPECT_EQ(entry(), entry());
    EXPECT_EQ(m.api->size, 128u);
    EXPECT_EQ(m.api->SynthReserved(h, 0, nullptr, 0), 0);

    EXPECT_EQ(m.api->SynthNoteOn(nullptr, 0, 0, 60, 100), kRefused);
    EXPECT_EQ(m.api->SynthRender(nullptr, nullptr), kRefused);
    EXPECT_EQ(m.api->SynthSoundOff(nullptr, 0, 0), -1);
    EXPECT_EQ(m.api->SynthNotesOff(nullptr, 0, 0), -1);
    EXPECT_EQ(m.api->SynthOpenPart(h, 3, 0), kRefused);
    EXPECT_EQ(m.api->SynthOpenPart(h, 0, 0), kRefused) << "already open";
    EXPECT_EQ(m.api->SynthClosePart(h, 1), kRefused) << "not open";
    EXPECT_EQ(m.api->SynthNoteOn(h, 3, 0, 60, 100), kRefused);
    EXPECT_EQ(m.api->SynthNoteOn(h, 0, 16, 60, 100), kRefused);

    const SynthGlobalRecord badRate{5, 44100, 0}, goodRate{5, 22050, 0};
    EXPECT_EQ(m.api->SynthSetGlobal(h, &badRate), kRefused);
    EXPECT_EQ(In().outputRate, 32000);
    EXPECT_EQ(m.api->SynthSetGlobal(h, &goodRate), 0);
    EXPECT_EQ(In().rates->outputRate, 22050);
    const SynthGlobalRecord bank2{6, 2, 0}, bank5{6, 5, 0};
    EXPECT_EQ(m.api->SynthSetGlobal(h, &bank2), 0);
    EXPECT_EQ(m.api->SynthSetGlobal(h, &bank5), kRefused);
    EXPECT_EQ(In().bank, 2);
    EXPECT_EQ(tg::BuiltInBank(2).data.size(), 48u << 10);
    EXPECT_EQ(tg::BuiltInBank(1).data.size(), 256u << 10);

    // A closed part still answers channel calls.
    EXPECT_EQ(m.api->SynthClosePart(h, 0), 0);
    EXPECT_EQ(m.api->SynthNoteOn(h, 0, 0, 60, 100), 0);
    EXPECT_EQ(Sounding(), 1);
}

TEST(TonegenInstruments, NumberFromBankProgramAndKey)
{
    struct Row {
        int msb, program, key, instrument;
    } rows[] = {
        {121, 5, 60, 5},    {120, 25, 36, 208}, {120, 25, 37, 130}, {120, 25, 38, 209}, {120, 25, 50, 221},
        {120, 0, 35, 128},  {120, 0, 81, 174},  {120, 0, 82, 255},  {20, 0, 35, 175},   {20, 0, 66, 206},
        {20, 0, 67, 255},   {125, 5, 60, 227},  {125, 6, 60, 255},  {17, 15, 60, 243},  {17, 16, 60, 255},
        {0, 0, 60, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.msb << "/" << r.program << "/" << r.key);
        EXPECT_EQ(tg::InstrumentNumber(r.msb, r.program, r.key), r.instrument);
    }
}

TEST_F(TonegenTest, RenderWithoutVoicesLeavesTheBuffersAlone) { ExpectSilentRenderKeeps(2); }

// A melody on a melodic and on the drum channel: every note sounds at its
// key's pitch while it is held, and the part falls silent after the last
// release.
TEST_F(TonegenTest, MelodyRendersAtItsPitches)
{
    struct Note {
        int key, program;
    } melody[] = {{60, 16}, {64, 16}, {67, 16}, {72, 16}, {57, 40}, {69, 80}};
    for (const Note& n : melody) {
        SCOPED_TRACE(testing::Message() << "key " << n.key << " program " << n.program);
        m.api->SynthProgram(h, 0, 0, 121, 0, n.program, 0);
        m.api->SynthNoteOn(h, 0, 0, n.key, 110);
        Left(10);
        const std::vector<int32_t> held = Left(50);
        m.api->SynthNoteOff(h, 0, 0, n.key);
        EXPECT_NEAR(Semitones(sound_test::PeakFrequency(held, 0, held.size(), 32000.0), KeyHz(n.key)), 0.0, 0.3);
        Left(300);
        EXPECT_EQ(Sounding(), 0) << "the released note ended";
    }
    // The drum channel plays without a program: bank 0 falls back on the
    // drum bank.
    m.api->SynthNoteOn(h, 0, 9, 38, 120);
    TgBuses b;
    Render(b, 4);
    EXPECT_GT(b.Energy(0), 0);
    EXPECT_TRUE(In().voices[0].drum);
    Render(b, 400);
    EXPECT_EQ(Sounding(), 0) << "a drum sound ends without a note-off";
}

// The highest and lowest keys at full velocity drive each filtered tone to
// the ends of its cutoff range, where the filter's products grow largest.
TEST_F(TonegenTest, TheFilterKeepsItsArithmeticAtTheEndsOfTheKeyboard)
{
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        m.api->SynthProgram(h, 0, 0, 121, 0, program, 0);
        m.api->SynthNoteOn(h, 0, 0, 127, 127);
        m.api->SynthNoteOn(h, 0, 0, 0, 127);
        Left(20);
        m.api->SynthSoundOff(h, 0, 0);
        Left(2);
    }
}

// The part's key shift moves the keys of melodic channels, within the
// keyboard, and leaves the drum channel's keys alone.
TEST_F(TonegenTest, TheKeyShiftMovesMelodicKeysOnly)
{
    const SynthExtendedRecord shift{10, 12, 0, nullptr, 0};
    ASSERT_EQ(m.api->SynthExtended(h, 0, &shift), 0);
    m.api->SynthProgram(h, 0, 0, 121, 0, 16, 0);
    struct Row {
        int channel, key, sounds;
    } rows[] = {{0, 60, 72}, {0, 120, 127}, {9, 38, 38}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "channel " << row.channel << " key " << row.key);
        m.api->SynthNoteOn(h, 0, row.channel, row.key, 110);
        EXPECT_EQ(Sounding(row.sounds), 1);
        m.api->SynthSoundOff(h, 0, row.channel);
        Left(4);
    }
}

// A note-off ends the note its note-on started, also when the part's key
// shift or the drum-kit map made it sound on another key.
TEST_F(TonegenTest, ANoteOffEndsTheNoteWhateverKeyItSoundsOn)
{
    struct Row {
        const char* name;
        int keyShift, msb, program;
    } rows[] = {{"key shift", 12, 121, 16}, {"bank 17 through the drum-kit map", 0, 17, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SynthExtendedRecord shift{10, row.keyShift, 0, nullptr, 0};
        ASSERT_EQ(m.api->SynthExtended(h, 0, &shift), 0);
        m.api->SynthProgram(h, 0, 0, row.msb, 0, row.program, 0);
        m.api->SynthNoteOn(h, 0, 0, 60, 110);
        Left(10);
        ASSERT_GT(Sounding(), 0);
        m.api->SynthNoteOff(h, 0, 0, 60);
        Left(300);
        EXPECT_EQ(Sounding(), 0) << "the released note ended";
        m.api->SynthSoundOff(h, 0, 0);
    }
}

TEST_F(TonegenTest, BendAndTuningMoveTheSoundingNote)
{
    m.api->SynthProgram(h, 0, 0, 121, 0, 16, 0);
    m.api->SynthNoteOn(h, 0, 0, 69, 110);
    Left(10);
    auto peak = [&] {
        Left(4);
        const auto pcm = Left(50);
        return Semitones(sound_test::PeakFrequency(pcm, 0, pcm.size(), 32000.0), 440.0);
    };
    const uint32_t centred = In().voices[0].layers[0].baseStep;
    m.api->SynthMasterFineTune(h, 0, 8192);
    m.api->SynthFineTune(h, 0, 0, 8192);
    EXPECT_EQ(In().voices[0].layers[0].baseStep, centred);
    m.api->SynthPitchBend(h, 0, 0, 16383);
    EXPECT_NEAR(peak(), 2.0, 0.3);
    m.api->SynthBendRange(h, 0, 0, 12);
    m.api->SynthPitchBend(h, 0, 0, 0);
    EXPECT_NEAR(peak(), -12.0, 0.3);
    m.api->SynthPitchBend(h, 0, 0, 8192);
    m.api->SynthCoarseTune(h, 0, 0, 64 + 5);
    m.api->SynthMasterCoarseTune(h, 0, 64 - 2);
    EXPECT_NEAR(peak(), 3.0, 0.3);
}

TEST_F(TonegenTest, DrumNotesCutTheirGroup)
{
    for (int key : {44, 38})
        m.api->SynthNoteOn(h, 0, 9, key, 100);
    m.api->SynthNoteOn(h, 0, 9, 42, 100);
    EXPECT_EQ(Sounding(44), 0);
    EXPECT_EQ(Sounding(38), 1);
    EXPECT_EQ(Sounding(42), 1);
    m.api->SynthNoteOn(h, 0, 9, 46, 100);
    EXPECT_EQ(Sounding(42), 0);
    // 46 cuts its own key; 38 does not.
    m.api->SynthNoteOn(h, 0, 9, 46, 100);
    m.api->SynthNoteOn(h, 0, 9, 38, 100);
    EXPECT_EQ(Sounding(46), 1);
    EXPECT_EQ(Sounding(38), 2);
    // Another part's drums are left alone.
    m.api->SynthNoteOn(h, 1, 9, 44, 100);
    EXPECT_EQ(Sounding(46), 1);
}

TEST_F(TonegenTest, StealingSparesChannelsZeroAndNine)
{
    // Channel 9 holds voice 0; the other 63 voices sound on channel 1.
    m.api->SynthNoteOn(h, 0, 9, 38, 100);
    for (int i = 0; i < 63; ++i)
        m.api->SynthNoteOn(h, 0, 1, 30 + i % 60, 100);
    ASSERT_EQ(Sounding(), 64);
    auto& voices = In().voices;
    for (int i = 1; i < 64; ++i)
        voices[i].level = 20000;
    voices[5].level = 18000;
    voices[0].level = 10000;  // 18192 with the bonus: above 18000
    m.api->SynthNoteOn(h, 0, 2, 100, 100);
    EXPECT_EQ(voices[5].channel, 2);
    EXPECT_EQ(voices[0].channel, 9);
    voices[0].level = 9000;  // 17192: now the lowest
    m.api->SynthNoteOn(h, 0, 2, 101, 100);
    EXPECT_EQ(voices[0].channel, 2);
}

TEST_F(TonegenTest, HoldKeepsReleasedNotesUntilThePedalRises)
{
    m.api->SynthSustain(h, 0, 0, 127);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    m.api->SynthNoteOff(h, 0, 0, 60);
    m.api->SynthNotesOff(h, 0, 0);
    EXPECT_EQ(In().voices[0].flags & (tg::kReleased | tg::kReleasedWhileHeld), tg::kReleasedWhileHeld);
    m.api->SynthSustain(h, 0, 0, 0);
    EXPECT_TRUE(In().voices[0].flags & tg::kReleased);
    m.api->SynthNoteOn(h, 0, 0, 62, 100);
    m.api->SynthSoundOff(h, 0, 0);
    EXPECT_EQ(Sounding(62), 0);
}

TEST_F(TonegenTest, MonoBusTakes128ValuesStereoBus256)
{
    const SynthGlobalRecord mono{0, kSynthBusMono, 4};
    ASSERT_EQ(m.api->SynthSetGlobal(h, &mono), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectMonoAndStereoBusLengths());
    const SynthExtendedRecord outside{0, 1, 10, nullptr, 0};
    EXPECT_EQ(m.api->SynthExtended(h, 0, &outside), kRefused);
    const SynthGlobalRecord outsideMode{0, 1, 10};
    EXPECT_EQ(m.api->SynthSetGlobal(h, &outsideMode), kRefused);
}

TEST_F(TonegenTest, PanAndVolumesShapeTheGains)
{
    m.api->SynthNoteOn(h, 0, 0, 60, 127);
    const tg::Layer& l = In().voices[0].layers[0];
    EXPECT_EQ(l.gainLeft, l.gainRight);
    // Velocity, the first global volume (64), channel volume (100) and
    // the unity volumes, then the centre pan, the flat velocity curve and
    // the region's unity gain.
    int32_t g = zq::V(127);
    for (int x : {64, 127, 127, 127, 100, 127})
        g = int32_t(int64_t(g) * zq::V(x) / 32768);
    g = int32_t(int64_t(g) * zq::P(0) / 32768);
    EXPECT_EQ(l.gainLeft, int32_t(int64_t(g) * (32767 * 32766 / 32768) / 32768));
    const int32_t start = l.gainLeft;
    m.api->SynthExpression(h, 0, 0, 127);
    EXPECT_EQ(l.gainLeft, start);
    m.api->SynthPan(h, 0, 0, 127);
    EXPECT_LT(l.gainLeft, l.gainRight / 100);
    m.api->SynthPan(h, 0, 0, 64);
    const int32_t before = l.gainLeft;
    m.api->SynthVolume(h, 0, 0, 50);
    EXPECT_LT(l.gainLeft, before / 4);
    m.api->SynthMasterPan(h, 0, 127);
    EXPECT_LT(l.gainLeft, l.gainRight / 100) << "master pan moves the part";
    m.api->SynthMasterPan(h, 0, 64);
    // Modulation and pressure add to the region's LFO depth code.
    m.api->SynthModulation(h, 0, 0, 20);
    m.api->SynthPressure(h, 0, 0, 127);
    EXPECT_EQ(l.lfoPitch, 127 * 4) << "at most 127";
    m.api->SynthPressure(h, 0, 0, 30);
    EXPECT_EQ(l.lfoPitch, 50 * 4);
    const SynthGlobalRecord silent{1, 0, 0};
    m.api->SynthSetGlobal(h, &silent);
    EXPECT_EQ(l.gainLeft, 0);
}

int32_t Transfer(const SynthModuleAPI* api, SynthInstance h, uint32_t command, const std::vector<uint8_t>& bytes,
                 int32_t length = -1)
{
    const SynthExtendedRecord r{4, int32_t(command), 0, bytes.data(), length < 0 ? int32_t(bytes.size()) : length};
    return api->SynthExtended(h, 0, &r);
}

// A user instrument made of a 32-sample cycle, played through the part's
// map as program 3 of bank 121.
TEST_F(TonegenTest, UserInstrumentSoundsThroughThePartsMap)
{
    std::vector<uint8_t> cycle(36);
    for (int i = 0; i < 36; ++i)
        cycle[size_t(i)] = uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * (i % 32) / 32.0))));
    ASSERT_EQ(Transfer(m.api, h, 2u << 24 | 64, cycle), 0);
    const uint32_t rate = 32 * 440;  // the cycle sounds A4 at its root key 69
    const std::vector<uint8_t> header = {0, 16, 0, 0, 0, 32, uint8_t(rate >> 24), uint8_t(rate >> 16),
                                         uint8_t(rate >> 8), uint8_t(rate)};
    ASSERT_EQ(Transfer(m.api, h, 1u << 24 | 20, header), 0);
    std::vector<uint8_t> record(32);
    record[tg::region::kUpperKey] = 0x80 | 127;
    record[tg::region::kSample] = 194;
    record[tg::region::kRootKey] = 69;
    record[tg::region::kAttack] = 127;
    record[tg::region::kSustain] = 127;
    record[tg::region::kReleaseRate] = 100;
    record[tg::region::kGain] = 127;
    for (int e : {tg::region::kFilterEnvelope, tg::region::kPitchEnvelope})
        record[size_t(e)] = record[size_t(e + 1)] = record[size_t(e + 4)] = 64;
    ASSERT_EQ(Transfer(m.api, h, 0u << 24 | 5 * 32, record), 0);
    EXPECT_TRUE(In().user.usable[5]);
    ASSERT_EQ(Transfer(m.api, h, 3u << 24 | 3 << 8 | 121, {}, 5), 0);
    EXPECT_EQ(In().parts[0].map[3], 3) << "the map changes at the next program or note";
    m.api->SynthProgram(h, 0, 0, 121, 0, 3, 0);
    EXPECT_EQ(In().parts[0].map[3], 233);
    m.api->SynthNoteOn(h, 0, 0, 81, 110);
    Left(4);
    const auto pcm = Left(50);
    EXPECT_NEAR(Semitones(sound_test::PeakFrequency(pcm, 0, pcm.size(), 32000.0), 880.0), 0.0, 0.3);

    // Command 4 sends the maps back to identity.
    ASSERT_EQ(Transfer(m.api, h, 4u << 24, {}), 0);
    EXPECT_EQ(In().parts[0].map[3], 3);
}

TEST_F(TonegenTest, TransfersRefuseWhatLiesOutsideTheirAreas)
{
    const std::vector<uint8_t> four(4), two(2), odd(3), none;
    struct Row {
        const char* name;
        uint32_t command;
        const std::vector<uint8_t>* bytes;
        int32_t result;
    } rows[] = {
        {"records fit", 0u << 24 | 508, &four, 0},   {"records overflow", 0u << 24 | 509, &four, -1},
        {"headers fit", 1u << 24 | 158, &two, 0},    {"headers none", 1u << 24 | 160, &none, 0},    {"headers overflow", 1u << 24 | 160, &two, -1},
        {"headers odd offset", 1u << 24 | 3, &two, -1}, {"headers odd length", 1u << 24 | 0, &odd, -1},
        {"samples fit", 2u << 24 | 8188, &four, 0},  {"samples overflow", 2u << 24 | 8192, &four, -1},
        {"samples unaligned", 2u << 24 | 2, &four, -1}, {"unknown command", 7u << 24, &four, -1},
    };
    // Command 3 names a user instrument 0..15, or 255 for none, of a bank,
    // program and key that have an instrument number.
    EXPECT_EQ(Transfer(m.api, h, 3u << 24 | 3 << 8 | 121, {}, 16), -1);
    EXPECT_EQ(Transfer(m.api, h, 3u << 24 | 3 << 8 | 0, {}, 5), -1);
    EXPECT_EQ(Transfer(m.api, h, 3u << 24 | 3 << 8 | 121, {}, 255), 0);
    // Records are usable only where bytes arrived.
    std::vector<uint8_t> record(32);
    record[tg::region::kSample] = 3;
    ASSERT_EQ(Transfer(m.api, h, 0u << 24 | 0, record), 0);
    EXPECT_TRUE(In().user.usable[0]);
    EXPECT_FALSE(In().user.usable[1]);
    record[tg::region::kSample] = 180;
    ASSERT_EQ(Transfer(m.api, h, 0u << 24 | 64, record), 0);
    EXPECT_FALSE(In().user.usable[2]) << "sample 180 is neither built in nor a user sample";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Transfer(m.api, h, r.command, *r.bytes), r.result);
    }
    // An offset and a length whose sum passes the 32-bit range lie outside too.
    for (uint32_t op : {0u, 1u, 2u})
        EXPECT_EQ(Transfer(m.api, h, op << 24 | 0xFFFFF0, four, INT32_MAX - 1), -1) << op;
    // Header values arrive most significant byte first.
    ASSERT_EQ(Transfer(m.api, h, 1u << 24 | 0, {0x12, 0x34}), 0);
    EXPECT_EQ(In().user.headers[0], 0x34);
    EXPECT_EQ(In().user.headers[1], 0x12);
}

TEST_F(TonegenTest, AssignmentMessagesFillTheUserToneList)
{
    auto assign = [&](int form, std::vector<uint8_t> bytes) {
        const SynthExtendedRecord r{3, form, 0, bytes.data(), int32_t(bytes.size())};
        return m.api->SynthExtended(h, 0, &r);
    };
    // Form 0: add melodic code 4 value 2 (bank 123) and drum code 52 value 3.
    assign(0, {18, 0, 0, 0, 0x80, 0, 4, 2});
    assign(0, {50, 0, 0, 0, 0x80, 1, 52, 3});
    EXPECT_TRUE(tg::InUserTones(In(), 123, 2, 10));
    EXPECT_TRUE(tg::InUserTones(In(), 20, 0, 38));
    assign(0, {18, 0, 0, 0, 0x00, 0, 4, 2});
    EXPECT_FALSE(tg::InUserTones(In(), 123, 2, 10)) << "removed";
    assign(0, {18, 0, 1, 0, 0x80, 0, 4, 2});
    EXPECT_FALSE(tg::InUserTones(In(), 123, 2, 10)) << "byte 2 must be 0";
    // Form 1: drum kind, code 4 (bank 120 via the bank-code table index 68),
    // key byte with octave bits 01.
    assign(1, {147, 0, 1, 4, 0, 0x40 | 5});
    EXPECT_TRUE(tg::InUserTones(In(), 120, 25, 5 + 12 + 35));
    const int tones = In().user.toneCount;
    assign(1, {147, 0, 0, 1, 9, 0});
    EXPECT_EQ(In().user.toneCount, tones) << "code 1 has no bank";
    // Form 2: one record of the 19-byte layout; melodic code 4 is bank 121.
    std::vector<uint8_t> bulk = {240, 4, 1};
    std::vector<uint8_t> record(20);
    record[1] = 4, record[2] = 7;
    bulk.insert(bulk.end(), record.begin(), record.end());
    record[1] = 0x80 | 9, record[2] = 1;
    bulk.insert(bulk.end(), record.begin(), record.end());
    assign(2, bulk);
    EXPECT_TRUE(tg::InUserTones(In(), 121, 7, 60));
    EXPECT_TRUE(tg::InUserTones(In(), 120, 3, 36)) << "the second record";
    // Codes 0 and 1 are bank 125; an odd code adds 64 to the program.
    assign(0, {18, 0, 0, 0, 0x80, 0, 1, 2});
    EXPECT_TRUE(tg::InUserTones(In(), 125, 66, 0));
    assign(2, {5, 0x80 | 2, 9});
    EXPECT_TRUE(tg::InUserTones(In(), 120, 0, 44));
}

TEST_F(TonegenTest, DrumMapRedirectsUserTones)
{
    struct Entry {
        int32_t kind, program;
    } table[] = {{121, 40}, {-1, 0}};
    const int32_t channels[] = {3, 4};
    ASSERT_EQ(m.api->SynthDrumMap(h, table, 2, channels), 0);
    // Bank 17 on channel 3 plays the mapped program 40 at key 75.
    m.api->SynthProgram(h, 0, 3, 17, 0, 0, 0);
    m.api->SynthNoteOn(h, 0, 3, 60, 100);
    ASSERT_EQ(Sounding(), 1);
    EXPECT_EQ(In().voices[0].key, 75);
    EXPECT_EQ(In().channels[3].bankMsb, 17) << "the channel keeps its own bank";
    // Channel 4 was skipped and keeps the default entry: bank 121, key 35.
    m.api->SynthProgram(h, 0, 4, 17, 0, 0, 0);
    m.api->SynthNoteOn(h, 0, 4, 60, 100);
    ASSERT_EQ(Sounding(), 2);
    EXPECT_EQ(In().voices[1].key, 35);
}

}  // namespace
