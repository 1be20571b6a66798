// Output mixer routes: the sub-register sequence per source type, stereo
// routes, the scale and the scrambled-block mix.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/output_mixer.h"
#include "sound/tonelib5zq/port_smf_reader.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint8_t>>;
void Keep(void* user, uint32_t reg, uint8_t value) { static_cast<Writes*>(user)->push_back({reg, value}); }

// The data values in sub-register order 0, 1, 6, 7, 3, 4, 5 for one output.
std::vector<uint8_t> Values(const Writes& w, uint32_t output, size_t from = 0)
{
    std::vector<uint8_t> out;
    // Writes come in pairs, a select and then its data, so `from` must point at a select. Stopping
    // at seven values keeps out a later route written to the same output, such as the master's
    // after Mixer_Start.
    for (size_t i = from; i + 1 < w.size() && out.size() < 7; i += 2)
        if (w[i].first == 8 * output + 86) {
            EXPECT_EQ(w[i + 1].first, 8 * output + 87);
            out.push_back(w[i + 1].second);
        }
    return out;
}

TEST(OutputMixerTest, RoutesWriteTheirSourceTypesValues)
{
    // Level 100 and pan 64 land in different sub-registers by type: 0 and 1 for type 1, 3 and 4
    // for type 5, while type 14 puts the level in 5 and drops the pan. Types 19 and 11 still write
    // all seven, as zeros.
    struct Row {
        uint8_t type;
        std::vector<uint8_t> values;
    } rows[] = {
        {1, {100, 64, 0, 0, 0, 0, 0}},
        {5, {0, 0, 2, 0x22, 100, 64, 0}},
        {14, {0, 0, 0, 0x02, 0, 0, 100}},
        {12, {0, 0, 0, 0x02, 0, 0, 100}},
        {18, {0, 0, 0, 0x06, 0, 0, 100}},
        {19, {0, 0, 0, 0, 0, 0, 0}},
        {11, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        Writes w;
        Mixer_WriteRoute(2, MixerRoute{row.type, 100, 64, false}, Keep, &w);
        ASSERT_EQ(w.size(), 14u);
        // Output 2 selects through register 8 * 2 + 86 = 102. Even indexes hold the selects, so
        // w[0], w[2], w[4] and w[12] show sub-registers 0, 1, 6 and 5.
        EXPECT_EQ(w[0], (std::pair<uint32_t, uint8_t>{102, 0}));
        EXPECT_EQ(w[2].second, 1);
        EXPECT_EQ(w[4].second, 6) << "sub-registers 0, 1, 6, 7, 3, 4, 5";
        EXPECT_EQ(w[12].second, 5);
        EXPECT_EQ(Values(w, 2), row.values) << "type " << int(row.type);
    }
    Writes stereo;
    // The odd level shows the rounding: 101 is split into 50 for output 1 and 50 for output 2.
    // Sub-register 7 follows the output, 1 and then 2.
    Mixer_WriteRoute(1, MixerRoute{3, 101, 20, true}, Keep, &stereo);
    ASSERT_EQ(stereo.size(), 28u);
    EXPECT_EQ(Values(stereo, 1), (std::vector<uint8_t>{0, 0, 0, 0x01, 50, 20, 0}));
    EXPECT_EQ(Values(stereo, 2), (std::vector<uint8_t>{0, 0, 0, 0x02, 50, 0, 0})) << "the second half, pan 0";
    Writes master;
    // Unlike a stereo route, the master is not halved: both outputs get the full 90 and the same
    // pan.
    Mixer_WriteMaster(MixerRoute{1, 90, 7, true}, Keep, &master);
    EXPECT_EQ(Values(master, 0), (std::vector<uint8_t>{90, 7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Values(master, 1), (std::vector<uint8_t>{90, 7, 0, 0, 0, 0, 0}));
    Writes last;
    Mixer_WriteRoute(3, MixerRoute{1, 90, 7, true}, Keep, &last);
    EXPECT_EQ(last.size(), 14u) << "output 3 has no neighbour";
    Writes none;
    Mixer_WriteRoute(4, MixerRoute{1, 90, 7, false}, Keep, &none);
    EXPECT_TRUE(none.empty());
}

TEST(OutputMixerTest, StartSetsTheMixerUpAndWritesEveryRouteOnce)
{
    MixerState mixer{};
    // A level other than the default, so that the 127 expected below must come from Mixer_Start.
    mixer.channels[3][19].level = 5;
    Writes w;
    Mixer_Start(mixer, Keep, &w);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[0], (std::pair<uint32_t, uint8_t>{12, 32}));
    EXPECT_EQ(w[1], (std::pair<uint32_t, uint8_t>{14, 255}));
    EXPECT_EQ(w[2], (std::pair<uint32_t, uint8_t>{116, 15}));
    EXPECT_EQ(w.size(), 3u + 4 * 14 + 2 * 14) << "four outputs, then the master on outputs 0 and 1";
    // Index 3 skips the three set-up writes, which are not select and data pairs.
    EXPECT_EQ(Values(w, 0, 3), (std::vector<uint8_t>(7, 0)));
    EXPECT_EQ(mixer.channels[3][19].level, 127);
    // The channels stay marked after the start, yet Mixer_WriteChanged below writes nothing: their
    // marks are for Mixer_RouteChannels, which clears them.
    EXPECT_TRUE(mixer.channels[0][0].changed);
    EXPECT_EQ(mixer.master.route.type, 1);
    w.clear();
    Mixer_WriteChanged(mixer, Keep, &w);
    EXPECT_TRUE(w.empty()) << "nothing changed since";
    mixer.outputs[3].route = MixerRoute{14, 80, 0, false};
    mixer.outputs[3].changed = true;
    Mixer_WriteChanged(mixer, Keep, &w);
    EXPECT_EQ(Values(w, 3), (std::vector<uint8_t>{0, 0, 0, 0x03 | 0x02, 0, 0, 80}));
}

TEST(OutputMixerTest, ScaleClampAndScrambledMix)
{
    // Each selector from 0 to 2 doubles the one before, with fractions cut off: 321 halves to 160
    // and again to 80. Selector 7 gives the same as 1.
    EXPECT_EQ(Mixer_Scale(32767, 0), 80);
    EXPECT_EQ(Mixer_Scale(32767, 1), 160);
    EXPECT_EQ(Mixer_Scale(32767, 2), 321);
    EXPECT_EQ(Mixer_Scale(32767, 7), 160);
    EXPECT_EQ(Mixer_Clamp16(40000), 32767);
    EXPECT_EQ(Mixer_Clamp16(-40000), -32768);
    EXPECT_EQ(Mixer_Clamp16(-5), -5);

    // A sample as the mixer stores it: XORed with the key's mask, high byte first.
    auto scrambled = [](int16_t v, int32_t key) {
        const uint16_t s = uint16_t(v) ^ Mixer_ScrambleMask(key);
        return std::vector<uint8_t>{uint8_t(s >> 8), uint8_t(s)};
    };
    // Keys 0 and 64 have a mask of 0, as checked at the end, so those rounds mix plain samples.
    for (int32_t key : {0, 7, 63, 64}) {
        std::vector<uint8_t> first = scrambled(20000, key);
        const std::vector<uint8_t> second = scrambled(30000, key);
        // Gains count in 256ths: 20000 * 128 / 256 + 30000 * 128 / 256 = 10000 + 15000. The result
        // replaces the first buffer, which is why it is built anew for the next mix.
        Mixer_MixScrambled(first.data(), second.data(), 1, 128, 128, key);
        EXPECT_EQ(first, scrambled(25000, key)) << "key " << key;
        first = scrambled(30000, key);
        // Each side gives 30000 * 255 >> 8 = 29882, and their sum of 59764 is over the 16-bit
        // limit.
        Mixer_MixScrambled(first.data(), second.data(), 1, 255, 255, key);
        EXPECT_EQ(first, scrambled(32767, key)) << "limited, key " << key;
    }
    std::vector<uint8_t> pair = scrambled(100, 9);
    std::vector<uint8_t> more = scrambled(300, 9);
    pair.insert(pair.end(), more.begin(), more.end());
    std::vector<uint8_t> other = scrambled(0, 9);
    more = scrambled(-500, 9);
    other.insert(other.end(), more.begin(), more.end());
    // Gain 0 silences the first buffer, so the result is the second one's 0 and -500 scaled. The
    // shift rounds down: -127500 >> 8 is -499, where a division would give -498.
    Mixer_MixScrambled(pair.data(), other.data(), 2, 0, 256 - 1, 9);
    std::vector<uint8_t> expected = scrambled(0, 9);
    more = scrambled(int16_t(-500 * 255 >> 8), 9);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(pair, expected) << "each sample with its own partner";
    EXPECT_EQ(Mixer_ScrambleMask(0), 0);
    EXPECT_EQ(Mixer_ScrambleMask(64), 0);
    EXPECT_NE(Mixer_ScrambleMask(1), 0);
}

}  // namespace

namespace {

TEST(EffectRegistersTest, ImagesGoThroughTheIndirectPairAndResetWritesEveryAddress)
{
    EffectRegisters effect{};
    effect.state = EffectState{true, 5, 0xA5, 0x3C, 0x81};
    EffectRegs_Compute(effect);
    EXPECT_TRUE(EffectRegs_Valid(effect));
    Writes w;
    EffectRegs_Apply(effect, Keep, &w);
    // Register 114 takes the address and 115 the data. 0x0B is 5 << 1 | 1, the number above the
    // flag; the last two members swap places, 0x81 going to address 2 and 0x3C to 3.
    EXPECT_EQ(w, (Writes{{114, 0}, {115, 0x0B}, {114, 1}, {115, 0xA5}, {114, 2}, {115, 0x81}, {114, 3}, {115, 0x3C}}));

    w.clear();
    EffectRegs_Reset(effect, Keep, &w);
    // These defaults stay in the struct: the loop below finds 0 as the data of every write.
    EXPECT_EQ(std::vector<uint8_t>(effect.values, effect.values + 6), (std::vector<uint8_t>{7, 3, 1, 7, 3, 1}));
    EXPECT_EQ(effect.images[0], 0u) << "the state is neutral again";
    std::vector<uint8_t> addresses;
    for (size_t i = 0; i + 1 < w.size(); i += 2) {
        EXPECT_EQ(w[i].first, 114u);
        EXPECT_EQ(w[i + 1], (std::pair<uint32_t, uint8_t>{115, 0}));
        addresses.push_back(w[i].second);
    }
    EXPECT_EQ(addresses, (std::vector<uint8_t>{0, 1, 2, 16, 17, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72,
                                               74, 76, 78, 80}));
}

TEST(OutputMixerTest, ChannelRoutesTakeTheirRouteTypesLevelCommand)
{
    struct Row {
        uint8_t type, command;
    } rows[] = {{2, 3}, {3, 14}, {10, 126}, {11, 3}, {12, 6}, {18, 102}, {19, 3}, {0, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(Mixer_LevelCommand(row.type), row.command) << int(row.type);
    MixerState mixer{};
    // The only marked channel, so the eight bytes expected below are all its own: two 0xF2
    // commands at delta 0, the second with type 12's level command 6 and the level 90.
    mixer.channels[3][2] = MixerChannel{true, 12, 90, true};
    MidiEncoder encoder;
    MidiEnc_Init(encoder);
    Mixer_RouteChannels(mixer, 4, encoder);
    Mixer_RouteChannels(mixer, -1, encoder);
    EXPECT_EQ(MidiRing_State(encoder.ring), 0) << "four players";
    Mixer_RouteChannels(mixer, 3, encoder);
    EXPECT_EQ(DrainRing(encoder.ring), (std::vector<uint8_t>{0, 0xF2, 15, 0, 0, 0xF2, 6, 90}));
    EXPECT_FALSE(mixer.channels[3][2].changed);
    EXPECT_EQ(EffectRegs_Instance(), nullptr) << "no engine";
}

TEST(EngineRoutinesTest, ReadersAreFoundByNameInAnyCase)
{
    // One track with a name event (0xFF 0x03, four bytes) and the end of track, each at delta 0.
    const std::vector<uint8_t> file =
        SmfFile(0, 480, {{0, 0xFF, 0x03, 4, 'S', 'o', 'n', 'g', 0, 0xFF, 0x2F, 0}});
    struct Row {
        const char* name;
        int32_t result;
    } rows[] = {{"mid", 0}, {"MiD", 0}, {"midi", -1}, {"", -1}, {nullptr, -1}};
    for (const Row& row : rows) {
        // A new scan for each row, so an empty name after a failed lookup shows that nothing was
        // read.
        SmfTextScan scan{};
        EXPECT_EQ(Engine_ReadByName(row.name, file.data(), uint32_t(file.size()), scan), row.result)
            << (row.name ? row.name : "none");
        EXPECT_STREQ(scan.trackName, row.result == 0 ? "Song" : "");
    }
}

TEST(EngineRoutinesTest, TheDefaultProfileIsTheFirstOfClassC6)
{
    // Two records of class 0xC6 with different contents; comparing addresses below tells which one
    // was found.
    DeviceProfileRecord table[3] = {{0xC4, {}}, {0xC6, {1}}, {0xC6, {2}}};
    EXPECT_EQ(Engine_DefaultProfile(table, 3), &table[1]);
    EXPECT_EQ(Engine_DefaultProfileIndex(), 1);
    // A count of 1 hides both 0xC6 records. The index then still names the earlier find, so only
    // the returned pointer tells whether this search succeeded.
    EXPECT_EQ(Engine_DefaultProfile(table, 1), nullptr);
    EXPECT_EQ(Engine_DefaultProfileIndex(), 1) << "kept from the last one found";
    const DeviceProfileRecord* builtIn = Engine_DefaultProfile();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->deviceClass, 0xC6);
    EXPECT_EQ(Engine_DefaultProfileIndex(), 0);
}

}  // namespace
