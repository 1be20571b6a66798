// The DLS reader through SynthExtended kind 9: collections built here,
// chunk by chunk.
#include <cmath>
#include <string>
#include <utility>

#include "sound/modules/tests/peak_frequency.h"
#include "sound/tonegen/tests/tonegen_fixture.h"

namespace {

// What Load gives when a collection is refused as a whole. It is INT32_MIN, so it can't be taken
// for the small negative counts that report skipped regions.
constexpr int32_t kRefused = int32_t(0x80000000u);
using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF stores its numbers; the bits above the low 16 are dropped.
void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// The size field counts the body alone, without the eight header bytes or the pad byte that keeps
// the next chunk on an even offset. A 35-byte body is stored with size 35 and takes 8 + 35 + 1 =
// 44 bytes. The id must have four characters, so short names are padded with spaces.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}

// The type's four bytes belong to the body and count in its size: a list without children has size
// 4 and takes 12 bytes.
Bytes List(const char* id, const char* type, const std::vector<Bytes>& children)
{
    Bytes body(type, type + 4);
    for (const Bytes& c : children)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk(id, body);
}

struct Wave {
    uint16_t channels = 1, bits = 8;
    // A cycle of 32 samples played at 32 × 440 = 14080 Hz sounds 440 Hz, the pitch of the unity
    // key 69.
    uint32_t rate = 32 * 440;
    Bytes data;
    uint16_t unity = 69;
    bool loop = true;
    uint32_t loopStart = 0, loopLength = 0;  // 0: the whole wave
    int32_t attenuation = 0;                  // centibels x 65536
};

// A 32-sample sine cycle, looped whole.
Wave Sine(uint16_t bits = 8)
{
    Wave w;
    w.bits = bits;
    for (int i = 0; i < 32; ++i) {
        // 8-bit wave data is unsigned around 128, here 28 to 228; 16-bit data is signed around 0.
        const double v = std::sin(2 * M_PI * i / 32);
        if (bits == 8)
            w.data.push_back(uint8_t(128 + std::lround(100 * v)));
        else
            Put16(w.data, uint16_t(int16_t(std::lround(25000 * v))));
    }
    return w;
}

Bytes Wsmp(const Wave& w, uint32_t frames)
{
    Bytes b;
    // The leading 20 is the size of this fixed part, and the last value the number of loop records
    // that follow, 0 or 1.
    Put32(b, 20), Put16(b, w.unity), Put16(b, 0), Put32(b, uint32_t(w.attenuation)), Put32(b, 0), Put32(b, w.loop ? 1 : 0);
    // The loop record is 16 bytes long: its size, type 0 (forward), start and length. Start and
    // length count sample frames, not bytes, so the caller passes the wave's frame count for a
    // loop over the whole wave.
    if (w.loop)
        Put32(b, 16), Put32(b, 0), Put32(b, w.loopStart), Put32(b, w.loopLength ? w.loopLength : frames);
    return Chunk("wsmp", b);
}

Bytes WaveList(const Wave& w)
{
    Bytes fmt;
    const uint32_t width = w.bits / 8u;
    Put16(fmt, 1), Put16(fmt, w.channels), Put32(fmt, w.rate), Put32(fmt, w.rate * w.channels * width);
    Put16(fmt, uint16_t(w.channels * width)), Put16(fmt, w.bits);
    // Frames are bytes over width over channels: the 64 bytes of Sine(16) make 32 frames in mono,
    // 16 when marked stereo.
    return List("LIST", "wave", {Chunk("fmt ", fmt), Wsmp(w, uint32_t(w.data.size() / width / w.channels)),
                                 Chunk("data", w.data)});
}

struct Instrument {
    uint32_t bank, program;
    int regions;
    Bytes articulation;  // an "art1" chunk for the instrument, or none
    Bytes regionArticulation = {};  // one for each of its regions, or none
};

// One connection block without source, control or transform, so the scale is a constant applied to
// the destination.
Bytes Art1(uint16_t destination, int32_t scale)
{
    Bytes b;
    Put32(b, 8), Put32(b, 1), Put16(b, 0), Put16(b, 0), Put16(b, destination), Put16(b, 0), Put32(b, uint32_t(scale));
    return Chunk("art1", b);
}

// One instrument list after another; region r of the whole collection
// links wave r % waves.size(), over keys 0..127.
Bytes Collection(const std::vector<Instrument>& instruments, const std::vector<Wave>& waves)
{
    std::vector<Bytes> ins;
    // Not reset between instruments: with 12 and 8 regions over two waves, the second instrument's
    // first region is link 12 and takes wave 0.
    uint32_t link = 0;
    for (const Instrument& i : instruments) {
        Bytes insh;
        Put32(insh, uint32_t(i.regions)), Put32(insh, i.bank), Put32(insh, i.program);
        std::vector<Bytes> regions;
        for (int r = 0; r < i.regions; ++r, ++link) {
            Bytes rgnh, wlnk;
            // Keys 0 to 127, velocities 0 to 127, then no options and no key group.
            Put16(rgnh, 0), Put16(rgnh, 127), Put16(rgnh, 0), Put16(rgnh, 127), Put16(rgnh, 0), Put16(rgnh, 0);
            Put16(wlnk, 0), Put16(wlnk, 0), Put32(wlnk, 1), Put32(wlnk, uint32_t(link % waves.size()));
            std::vector<Bytes> chunks = {Chunk("rgnh", rgnh), Chunk("wlnk", wlnk)};
            if (!i.regionArticulation.empty())
                chunks.push_back(List("LIST", "lart", {i.regionArticulation}));
            regions.push_back(List("LIST", "rgn ", chunks));
        }
        std::vector<Bytes> children = {Chunk("insh", insh), List("LIST", "lrgn", regions)};
        if (!i.articulation.empty())
            children.push_back(List("LIST", "lart", {i.articulation}));
        ins.push_back(List("LIST", "ins ", children));
    }
    Bytes ptbl;
    Put32(ptbl, 8), Put32(ptbl, uint32_t(waves.size()));
    std::vector<Bytes> pool;
    uint32_t offset = 0;
    for (const Wave& w : waves) {
        // Offsets count from the first wave list in the pool, so the first is 0. Each later one
        // adds the whole size of the list before it, header and padding included.
        Put32(ptbl, offset);
        pool.push_back(WaveList(w));
        offset += uint32_t(pool.back().size());
    }
    return List("RIFF", "DLS ", {List("LIST", "lins", ins), Chunk("ptbl", ptbl), List("LIST", "wvpl", pool)});
}

class DlsTest : public TonegenTest {
protected:
    // Gives the number of regions converted, negated when others were skipped: 2 for two good
    // ones, -1 when one of two is left out. Loads add up within a test, as the instance keeps its
    // earlier entries.
    int32_t Load(const Bytes& dls, uint32_t flags = 0)
    {
        const SynthExtendedRecord r{9, int32_t(dls.size()), 0, dls.data(), int32_t(flags)};
        return m.api->SynthExtended(h, 0, &r);
    }
};

TEST_F(DlsTest, DlsInstrumentSoundsAtItsPitch)
{
    // Bank 0x0100 carries 1 in its second byte, which becomes bankMsb.
    ASSERT_EQ(Load(Collection({{0x0100, 5, 1, {}}}, {Sine()})), 1);
    const tg::DlsEntry& e = In().user.dls[0][0];
    EXPECT_EQ(e.bankMsb, 1);
    EXPECT_EQ(e.program, 5);
    EXPECT_EQ(e.keyHigh, 127);
    m.api->SynthProgram(h, 0, 0, 1, 0, 5, 0);
    // Key 81 is an octave above the wave's unity key 69, hence 880 Hz below.
    m.api->SynthNoteOn(h, 0, 0, 81, 110);
    // The onset is rendered and dropped, so that the peak is measured on the held tone.
    Left(10);
    const auto pcm = Left(50);
    EXPECT_NEAR(12 * std::log2(sound_test::PeakFrequency(pcm, 0, pcm.size(), 32000.0) / 880.0), 0.0, 0.3);
    // With flag bit 0 every instrument lands in bank 121; the same keys
    // replace the earlier entry.
    ASSERT_EQ(Load(Collection({{0x0100, 5, 1, {}}}, {Sine()}), 1), 1);
    // The entry in bank 1 stays, since bank 121 makes a different key.
    EXPECT_EQ(In().user.dlsCount[0], 2);
    EXPECT_EQ(In().user.dls[0][1].bankMsb, 121);
    ASSERT_EQ(Load(Collection({{0x0100, 5, 1, {}}}, {Sine()}), 1), 1);
    EXPECT_EQ(In().user.dlsCount[0], 2);
}

TEST_F(DlsTest, TwentyRegionsConvertTheFirstSixteen)
{
    EXPECT_EQ(Load(Collection({{0, 1, 12, {}}, {0, 2, 8, {}}}, {Sine(), Sine(16)})), -16);
    EXPECT_EQ(In().user.dlsCount[0], 2) << "one entry per bank, program and key range";
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(In().user.usable[i]);
    // Region 15 links wave 15 % 2 = 1, yet its sample is 192 + 15: samples are numbered by
    // converted region, not by wave.
    EXPECT_EQ(In().user.records[15 * 32 + tg::region::kSample], 192 + 15);
}

// A bank of many small instruments, as a drum kit of one region a key
// brings: the parse tree of 48 regions fits the work area.
TEST_F(DlsTest, ABankOfManyRegionsConvertsItsFirstSixteen)
{
    EXPECT_EQ(Load(Collection({{0, 1, 16, {}}, {0, 2, 16, {}}, {0, 3, 16, {}}}, {Sine()})), -16);
    // The first instrument's 16 regions use up the records, so the other two get no entry.
    EXPECT_EQ(In().user.dlsCount[0], 1);
}

TEST_F(DlsTest, SampleFormats)
{
    // 16-bit data keeps the high byte; 8-bit data loses its offset of 128.
    Wave wide = Sine(16), narrow = Sine(8), stereo = Sine(16);
    // Only the channel count changes; the data stays that of the mono wave.
    stereo.channels = 2;
    ASSERT_EQ(Load(Collection({{0, 0, 2, {}}}, {wide, narrow})), 2);
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(In().user.samples[i], int8_t(wide.data[size_t(2 * i + 1)])) << i;
        // The second sample starts at 36: 32 samples and four guard bytes come before it.
        ASSERT_EQ(In().user.samples[36 + i], int8_t(narrow.data[size_t(i)] - 128)) << i;
    }
    // The guard bytes repeat the loop start.
    EXPECT_EQ(In().user.samples[32], In().user.samples[0]);
    EXPECT_EQ(In().user.samples[34], In().user.samples[2]);
    EXPECT_EQ(Load(Collection({{0, 0, 2, {}}}, {stereo, narrow})), -1) << "the stereo wave is skipped";
    Wave odd = Sine(8);
    odd.rate = 22050;
    odd.bits = 24;
    // The only region is skipped, so the count is 0 and carries no sign.
    EXPECT_EQ(Load(Collection({{0, 0, 1, {}}}, {odd})), 0);
}

// A loop whose length runs past the wave, however far, ends with it; one
// that starts at the wave's end leaves the wave one-shot.
TEST_F(DlsTest, ALoopRunningPastTheWaveEndsAtItsLastSample)
{
    struct Row {
        uint32_t loopStart, loopLength, start, end;
    } rows[] = {{8, 100, 8, 32}, {8, 0xFFFFFFFC, 8, 32}, {32, 4, 32, 32}};
    // In 32 bits 8 + 0xFFFFFFFC wraps to 4, which looks as if it lay inside the wave; the second
    // row catches an end computed that way.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.loopStart << " " << row.loopLength);
        Wave w = Sine();
        w.loopStart = row.loopStart, w.loopLength = row.loopLength;
        ASSERT_EQ(Load(Collection({{0, 0, 1, {}}}, {w})), 1);
        const uint8_t* header = In().user.headers;
        EXPECT_EQ(uint32_t(header[2] | header[3] << 8), row.start);
        // The end is exclusive: 32 for a wave of samples 0 to 31.
        EXPECT_EQ(uint32_t(header[4] | header[5] << 8), row.end);
        // The guard bytes repeat the loop start, or the last sample.
        const int8_t guard = row.start < 32 ? In().user.samples[row.start] : In().user.samples[31];
        EXPECT_EQ(In().user.samples[32], guard);
    }
}

// The wave's attenuation becomes the region's gain: 6 dB halves it.
TEST_F(DlsTest, TheWavesAttenuationBecomesTheRegionsGain)
{
    // 60 centibels are 6 dB, a factor of about 0.501, and 127 × 0.501 rounds to 64.
    for (const auto& [centibels, gain] : {std::pair{0, 127}, std::pair{60, 64}}) {
        SCOPED_TRACE(centibels);
        Wave w = Sine();
        w.attenuation = centibels * 65536;
        ASSERT_EQ(Load(Collection({{0, 0, 1, {}}}, {w})), 1);
        EXPECT_EQ(In().user.records[tg::region::kGain], gain);
    }
}

TEST_F(DlsTest, SampleAreaOverflowSkipsRegions)
{
    Wave big = Sine(8);
    big.data.assign(5000, 128);
    // Both regions link the same wave, but each stores its own copy. One copy of 5000 samples fits
    // the area of 8192 bytes, two do not.
    EXPECT_EQ(Load(Collection({{0, 0, 2, {}}}, {big})), -1);
}

TEST_F(DlsTest, InstrumentArticulationShapesTheRecord)
{
    ASSERT_EQ(Load(Collection({{0, 0, 1, {}}}, {Sine()})), 1);
    // Copied by value, because the next Load writes the same record again.
    const uint8_t defaultRelease = In().user.records[tg::region::kReleaseRate];
    const int32_t oneSecond = 0;  // time cents of one second
    ASSERT_EQ(Load(Collection({{0, 0, 1, Art1(0x209, oneSecond)}}, {Sine()})), 1);
    const uint8_t slow = In().user.records[tg::region::kReleaseRate];
    EXPECT_LT(slow, defaultRelease) << "a slower release";
    // 1200 time cents are a factor of two, so -1200 is half a second; the scale holds them times
    // 65536. A shorter release gives a higher rate, which puts this one between one second and the
    // default.
    const int32_t halfSecond = -1200 * 65536;
    ASSERT_EQ(Load(Collection({{0, 0, 1, Art1(0x209, halfSecond)}}, {Sine()})), 1);
    EXPECT_GT(In().user.records[tg::region::kReleaseRate], slow);
    EXPECT_LT(In().user.records[tg::region::kReleaseRate], defaultRelease);
}

// A region's own articulation wins over its instrument's, even one without
// connections, which leaves the region at the defaults.
TEST_F(DlsTest, ARegionsOwnArticulationWinsOverItsInstruments)
{
    ASSERT_EQ(Load(Collection({{0, 0, 1, {}}}, {Sine()})), 1);
    const uint8_t defaultRelease = In().user.records[tg::region::kReleaseRate];
    const Bytes slow = Art1(0x209, 0), fast = Art1(0x209, -1200 * 65536);
    Bytes none;
    // A header that announces no connections. Unlike empty Bytes, which Collection leaves out,
    // this puts an articulation list in the region.
    Put32(none, 8), Put32(none, 0);
    ASSERT_EQ(Load(Collection({{0, 0, 1, slow, fast}}, {Sine()})), 1);
    // Slow on the instrument and fast on the region; it must equal the rate that fast gives when
    // it stands on the instrument alone.
    const uint8_t regions = In().user.records[tg::region::kReleaseRate];
    ASSERT_EQ(Load(Collection({{0, 0, 1, fast}}, {Sine()})), 1);
    EXPECT_EQ(regions, In().user.records[tg::region::kReleaseRate]);
    ASSERT_EQ(Load(Collection({{0, 0, 1, slow, Chunk("art1", none)}}, {Sine()})), 1);
    EXPECT_EQ(In().user.records[tg::region::kReleaseRate], defaultRelease);
}

TEST_F(DlsTest, MalformedCollectionsFailWhole)
{
    const Bytes good = Collection({{0, 0, 1, {}}}, {Sine()});
    Bytes truncated = good;
    // The RIFF size still claims the four bytes cut off.
    truncated.resize(truncated.size() - 4);
    Bytes overlong = good;
    // Byte 17 is the second byte of the list's size, after the 12-byte RIFF header and the "LIST"
    // id. Raising it adds 256, while only 152 bytes follow the list.
    overlong[17] += 1;  // the "lins" list runs past the collection
    Bytes deep = List("LIST", "x   ", {});
    for (int i = 0; i < 10; ++i)
        deep = List("LIST", "x   ", {deep});
    deep = List("RIFF", "DLS ", {deep});
    const Bytes notRiff = Chunk("LIST", Bytes(8));
    struct Row {
        const char* name;
        const Bytes* bytes;
    } rows[] = {{"truncated", &truncated}, {"overlong chunk", &overlong}, {"ten lists deep", &deep},
                {"no RIFF header", &notRiff}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Load(*r.bytes), kRefused);
    }
    // No refused collection left an entry behind, and the instance still takes a good one.
    EXPECT_EQ(In().user.dlsCount[0], 0);
    EXPECT_EQ(Load(good), 1);
}

}  // namespace
