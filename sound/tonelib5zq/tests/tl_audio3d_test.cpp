// 3D audio objects and their source pool, the positions callers give, and
// the library information records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/tests/library_fixture.h"
#include "sound/tonelib5zq/tl_audio3d.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/zap_lock.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

// Both members are references into the tables the library's entry returns, so each test calls
// through the same function pointers a host would.
class TlAudio3DTest : public AttachedLibraryTest {
protected:
    const Audio3DAPI& audio = SoundLibraryQto5Entry()->audio3d;
    const SoundLibraryInfoAPI& info = SoundLibraryQto5Entry()->info;
};

// Builds the 52-byte record field by field: its size at 0, the mode at 4, the form at 8, three
// doubles from 16 to 39 and the extra word at 40. Bytes 12 to 15 and 44 to 51 stay zero. The
// copies go through memcpy because a byte vector promises no type to write through.
std::vector<uint8_t> PositionRecord(int32_t mode, int32_t form, double a, double b, double c, int32_t extra = 0)
{
    std::vector<uint8_t> record(52, 0);
    const int32_t size = 52;
    const double v[3] = {a, b, c};
    std::memcpy(record.data(), &size, 4);
    std::memcpy(record.data() + 4, &mode, 4);
    std::memcpy(record.data() + 8, &form, 4);
    std::memcpy(record.data() + 16, v, sizeof v);
    std::memcpy(record.data() + 40, &extra, 4);
    return record;
}

TEST_F(TlAudio3DTest, SourcesComeFromAPoolOfSeven)
{
    TlHandle a = audio.Create();
    TlHandle b = audio.Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(audio.GetFreeSources(), 7);
    // Eight is one more than the pool holds. The refusal must take nothing, which the unchanged
    // count of 7 on the next line shows.
    EXPECT_EQ(audio.Enable(a, 2, 8), -14) << "more than the pool";
    EXPECT_EQ(audio.GetFreeSources(), 7);
    EXPECT_EQ(audio.Enable(a, 3, 1), -3) << "kind 3";
    EXPECT_EQ(audio.Enable(a, 2, -1), -14) << "a negative count";
    ASSERT_EQ(audio.Enable(a, 2, 3), 0);
    EXPECT_EQ(audio.IsEnabled(a), 1);
    EXPECT_EQ(audio.Enable(a, 2, 1), -14) << "enabled twice";
    // The object a holds 3 of the 7, so 4 are left and a request for 5 is refused whole rather
    // than met in part.
    EXPECT_EQ(audio.Enable(b, 2, 5), -14) << "four are left";
    EXPECT_EQ(audio.GetUsedSources() + audio.GetFreeSources(), 7);
    EXPECT_EQ(audio.GetUsedSources(), 3);
    EXPECT_EQ(audio.Reserved1(a, 0, 0), -3) << "no playing player";
    EXPECT_EQ(audio.Reserved2, audio.Reserved1);
    EXPECT_EQ(audio.Disable(a), 0);
    EXPECT_EQ(audio.Disable(a), 0) << "a disabled object";
    EXPECT_EQ(audio.GetFreeSources(), 7);
    EXPECT_EQ(audio.IsEnabled(a), 0);
    // Freeing b while its 4 sources are still taken tests that Free returns them without a Disable
    // before it.
    ASSERT_EQ(audio.Enable(b, 2, 4), 0);
    EXPECT_EQ(audio.Free(a), 0);
    EXPECT_EQ(audio.Free(b), 0);
    EXPECT_EQ(audio.GetFreeSources(), 7) << "a freed enabled object gives its sources back";
    EXPECT_EQ(audio.Free(nullptr), -2);
    EXPECT_EQ(audio.IsEnabled(nullptr), 0);
}

TEST_F(TlAudio3DTest, RecordsAreCheckedBeforeUse)
{
    TlHandle a = audio.Create();
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> position = PositionRecord(1, 1, 1, 2, 3);
    EXPECT_EQ(audio.SetPosition(a, position.data()), -14) << "a disabled object";
    // Changes the low byte of the size from 52 to 51. The object is still disabled, yet the answer
    // turns from -14 to -3, so the record is checked before the object's state.
    position[0] = 51;
    EXPECT_EQ(audio.SetPosition(a, position.data()), -3);
    EXPECT_EQ(audio.SetPosition(a, nullptr), -3);
    uint8_t back[32] = {31};
    EXPECT_EQ(audio.GetPosition(a, back), -3);
    ASSERT_EQ(audio.Enable(a, 2, 1), 0);
    // The two values just outside the modes 0, 1 and 2 that the position records use elsewhere.
    for (int32_t mode : {-1, 3}) {
        const std::vector<uint8_t> odd = PositionRecord(mode, 1, 1, 2, 3);
        EXPECT_EQ(audio.SetPosition(a, odd.data()), -10) << "mode " << mode;
    }
    const std::vector<uint8_t> place = PositionRecord(1, 1, 1, -2, 3);
    ASSERT_EQ(audio.SetPosition(a, place.data()), 0);
    // The record read back is shorter than the one written: size at 0, form at 4 and three doubles
    // from 8 to 31. The size must be filled in before the call, and the values come back in
    // hundredths, so 1 reads as 100.
    uint8_t read[32] = {};
    const int32_t readSize = 32;
    std::memcpy(read, &readSize, 4);
    ASSERT_EQ(audio.GetPosition(a, read), 0);
    int32_t form = 0;
    double xyz[3] = {};
    std::memcpy(&form, read + 4, 4);
    std::memcpy(xyz, read + 8, sizeof xyz);
    EXPECT_EQ(form, 1);
    EXPECT_EQ(xyz[0], 100);
    EXPECT_EQ(xyz[1], -200);
    EXPECT_EQ(xyz[2], 300);
    EXPECT_EQ(audio.Disable(a), 0);
    // Disabling puts the node's source back in the centre.
    int32_t node[7] = {5};
    const uint8_t id = Tl_Audio3DNode(static_cast<const TlAudio3D*>(a));
    ASSERT_EQ(ZapApiCall([&] { return zap_Get3D(id, node); }), 0);
    int16_t centre[3];
    // The three coordinates are 16-bit values packed from word 2 on, six bytes that fill word 2
    // and half of word 3; hence the copy instead of reading words.
    std::memcpy(centre, &node[2], sizeof centre);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(node[1], 1) << "a set position";
    EXPECT_EQ(node[4], 1) << "its value, as mode 0 gives it";
    const int32_t callback[4] = {13, 0, 0, 0};
    EXPECT_EQ(audio.SetCallback(a, callback), -3);
    EXPECT_EQ(audio.SetCallback(a, nullptr), 0);
    audio.Free(a);

    // An object of kind 1 takes no positions, the centre neither.
    TlHandle still = audio.Create();
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(audio.Enable(still, 1, 1), 0);
    const uint8_t stillId = Tl_Audio3DNode(static_cast<const TlAudio3D*>(still));
    // Places the source directly on the node, past the object, with the same packing of the
    // coordinates. Disable must then leave all seven words as they are, which the comparison of
    // the whole array checks.
    int32_t placed[7] = {5, 1, 0, 0, 1};
    const int16_t at[3] = {100, 200, 300};
    std::memcpy(&placed[2], at, sizeof at);
    ASSERT_EQ(ZapApiCall([&] { return zap_Set3D(stillId, placed); }), 0);
    EXPECT_EQ(audio.Disable(still), 0);
    int32_t kept[7] = {5};
    ASSERT_EQ(ZapApiCall([&] { return zap_Get3D(stillId, kept); }), 0);
    EXPECT_EQ(std::memcmp(kept, placed, sizeof kept), 0);
    audio.Free(still);
}

// Counts code 1 alone; the user value carries the address of the counter, which must outlive the
// registration.
void CountCallback(int32_t code, intptr_t user)
{
    if (code == 1)
        ++*reinterpret_cast<int32_t*>(user);
}

// The size given in this record is 12, three words of four bytes, and not sizeof, which is 24
// where pointers take eight bytes.
struct CallbackRecord {
    int32_t size;
    void (*callback)(int32_t, intptr_t);
    intptr_t user;
};

TEST_F(TlAudio3DTest, NodeEventsSetTheStatusOrCallTheNodesCallback)
{
    const auto* graph = static_cast<const SoundGraph*>(Component_DataOfKind(17));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->sink, &Audio3D_NodeEvent) << "the graph reports to the 3D objects";
    TlHandle a = audio.Create();
    ASSERT_NE(a, nullptr);
    const int32_t node = Tl_Audio3DNode(static_cast<const TlAudio3D*>(a));
    int32_t calls = 0;
    const CallbackRecord record{12, CountCallback, reinterpret_cast<intptr_t>(&calls)};
    ASSERT_EQ(audio.SetCallback(a, &record), 0);
    // The rows build on each other and must stay in this order: type 2 expects the 208 that type 0
    // set, and the calls are a running total. Types 5 to 8 reach the callback, type 9 changes
    // nothing.
    const struct {
        int32_t type;
        int32_t status;  // the last status after the event
        int32_t calls;   // the callback's calls so far
    } rows[] = {{0, 208, 0}, {2, 208, 0}, {1, 209, 0}, {4, 209, 0}, {3, 210, 0},
                {5, 210, 1}, {6, 210, 2}, {7, 210, 3}, {8, 210, 4}, {9, 210, 4}};
    for (const auto& row : rows) {
        Audio3D_NodeEvent(row.type, node);
        EXPECT_EQ(Audio3D_LastStatus(), row.status) << row.type;
        EXPECT_EQ(calls, row.calls) << row.type;
    }
    Audio3D_NodeEvent(5, node + 1);
    EXPECT_EQ(calls, 4) << "another node's event";
    ASSERT_EQ(audio.SetCallback(a, nullptr), 0);
    Audio3D_NodeEvent(5, node);
    EXPECT_EQ(calls, 4) << "cleared";
    // The callback is registered again so that the silence after Free comes from the freeing and
    // not from the clearing above.
    ASSERT_EQ(audio.SetCallback(a, &record), 0);
    audio.Free(a);
    Audio3D_NodeEvent(5, node);
    EXPECT_EQ(calls, 4) << "a freed object's node";
}

TEST(Audio3DPositionTest, PolarAndCartesianPositionsInHundredths)
{
    // Whole units are cut toward zero before scaling: -2.25 becomes -2 and then -200, where
    // rounding down would give -300. In the second polar row 2 times the sine of 30 degrees would
    // be 100 hundredths; the 99 expected is a product just short of that, cut and not rounded.
    struct Row {
        const char* what;
        std::vector<uint8_t> record;
        Tl3DPosition expected;
    } rows[] = {
        {"polar (90, 0, 1)", PositionRecord(1, 0, 90, 0, 1), {100, 0, 0, 0}},
        {"polar (0, 30, 2)", PositionRecord(1, 0, 0, 30, 2), {0, 99, 173, 0}},
        {"cartesian", PositionRecord(1, 1, 1.5, -2.25, 3), {150, -225, 300, 0}},
        {"whole units", PositionRecord(2, 1, 1.5, -2.25, 3, 7), {100, -200, 300, 7}},
        {"centre", PositionRecord(0, 1, 5, 5, 5), {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const Tl3DPosition p = Tl_Audio3DPositionOf(row.record.data());
        EXPECT_EQ(p.x, row.expected.x) << row.what;
        EXPECT_EQ(p.y, row.expected.y) << row.what;
        EXPECT_EQ(p.z, row.expected.z) << row.what;
        EXPECT_EQ(p.extra, row.expected.extra) << row.what;
    }
}

TEST_F(TlAudio3DTest, VersionCapabilitiesAndOutputDevices)
{
    // The 1,032 bytes hold the size, a text of 256 bytes at 4, a description of 256 at 260 and,
    // from 516, both joined by a space.
    std::vector<uint8_t> version(1032, 0);
    uint32_t size = 1032;
    std::memcpy(version.data(), &size, 4);
    ASSERT_EQ(info.GetVersion(version.data()), 0);
    const char* text = reinterpret_cast<const char*>(version.data() + 4);
    const char* description = reinterpret_cast<const char*>(version.data() + 260);
    EXPECT_STREQ(text, "1.0.8.0");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data() + 516)), std::string(description) + " 1.0.8.0");
    size = 1031;
    std::memcpy(version.data(), &size, 4);
    EXPECT_EQ(info.GetVersion(version.data()), -3);
    EXPECT_EQ(info.GetVersion(nullptr), -3);

    // The array has a word more than the record: 28, its full size, is refused, and 24 covers the
    // size word and the five values in words 1 to 5.
    uint32_t caps[7] = {28};
    EXPECT_EQ(info.GetCaps(caps), -3);
    caps[0] = 24;
    ASSERT_EQ(info.GetCaps(caps), 0);
    EXPECT_EQ(std::vector<uint32_t>(caps + 1, caps + 6), (std::vector<uint32_t>{1, 4, 4, 8, 128}));

    std::vector<uint8_t> devices(1308, 0);
    size = 1308;
    std::memcpy(devices.data(), &size, 4);
    EXPECT_EQ(info.GetOutputDevices(devices.data()), 0);
    // Seven names against five places, the third too long for its 256-byte slot: it is cut to 255
    // characters and a terminator, and the last two names are dropped.
    const std::vector<std::string> seven = {"a", "b", std::string(300, 'c'), "d", "e", "f", "g"};
    Tl_FillOutputDevices(devices.data(), seven);
    uint32_t count;
    std::memcpy(&count, devices.data() + 1304, 4);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(devices.data() + 4 + 2 * 256)), std::string(255, 'c'));
    // An empty list must overwrite the count of 5 left from the call before.
    Tl_FillOutputDevices(devices.data(), {});
    std::memcpy(&count, devices.data() + 1304, 4);
    EXPECT_EQ(count, 0u);
    size = 1307;
    std::memcpy(devices.data(), &size, 4);
    EXPECT_EQ(info.GetOutputDevices(devices.data()), -3);
}

}  // namespace
