// MIDI transport machines and the patch upload's RAM-write framing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/tonelib5zq/midi_transport.h"

namespace {

// The handle given to each callback; one string collects their letters, so a test can compare the
// exact order of calls. `machine` and `table` are read by Reenter alone.
struct Trace {
    std::string calls;
    int32_t stepAnswer = 1;
    XportMachine* machine = nullptr;
    const XportState* table = nullptr;
};
Trace& T(void* h) { return *static_cast<Trace*>(h); }
// A template gives every letter its own plain function for the tables: lower case for a state's
// entry, upper case for its exit, 't' for a transition's action.
template <char C>
int32_t Mark(void* h)
{
    T(h).calls += C;
    return 0;
}
int32_t Step(void* h)
{
    T(h).calls += 's';
    return T(h).stepAnswer;
}
// Runs the machine from inside its own step. A refused inner run answers 0, which becomes 1, the
// answer of a completed step; anything else becomes 9.
int32_t Reenter(void* h)
{
    T(h).calls += 'r';
    return MidiXport_Run(*T(h).machine, T(h).table, 3, h) == 0 ? 1 : 9;
}

// Taken while state 1 is requested; with 0 requested the runs below pass it over and stay in state
// 0.
constexpr XportTransition kIdle[] = {{Mark<'t'>, kXportAtOnce, 1, 1}, {nullptr, kXportEnd, 0, 0}};
constexpr XportTransition kPlaying[] = {{nullptr, kXportOnCompletion, 2, 1}, {nullptr, kXportEnd, 0, 0}};
constexpr XportTransition kDone[] = {{nullptr, kXportWait, 0, 1}, {nullptr, kXportEnd, 0, 0}};
// A row is entry, step, exit and transitions: in "tAbs" below, leaving 0 calls its third member,
// arriving in 1 its first and then its second.
constexpr XportState kTable[] = {
    {Mark<'a'>, nullptr, Mark<'A'>, kIdle},
    {Mark<'b'>, Step, Mark<'B'>, kPlaying},
    {Mark<'c'>, nullptr, Mark<'C'>, kDone},
};

TEST(MidiTransportTest, RunsMoveOnAtOnceAfterStepsAndStopToWait)
{
    Trace trace;
    XportMachine nested{2, 2, kXportRunning, nullptr, nullptr};
    XportMachine machine{0, 0, 0, nullptr, &nested};
    nested.parent = &machine;
    MidiXport_Request(machine, 1);
    trace.stepAnswer = 2;
    EXPECT_EQ(MidiXport_Run(machine, kTable, 3, &trace), 2);
    EXPECT_EQ(trace.calls, "tAbs") << "transition, exit, entry, then the step asks to wait";
    EXPECT_EQ(machine.current, 1);
    EXPECT_EQ(machine.flags & kXportModes, kXportWaiting);
    EXPECT_EQ(nested.current, 0) << "a move resets the nested machines";
    EXPECT_EQ(nested.flags & kXportModes, 0);

    // Asked again for the same state, it resumes; the completed step moves
    // on to state 2, whose wait transition stops the machine.
    trace.calls.clear();
    trace.stepAnswer = 1;
    MidiXport_Request(machine, 1);
    EXPECT_EQ(MidiXport_Run(machine, kTable, 3, &trace), 2);
    // No 'b', as state 1 was already entered in the earlier run. The step now answers 1, so the
    // completion row leads to 2, and its null action adds no letter.
    EXPECT_EQ(trace.calls, "sBc");
    EXPECT_EQ(machine.current, 2);

    // A different state re-arms a waiting machine there.
    trace.calls.clear();
    MidiXport_Request(machine, 0);
    EXPECT_EQ(machine.current, 0);
    EXPECT_EQ(MidiXport_Run(machine, kTable, 3, &trace), 1) << "state 0 has no step: it completes in place";
    EXPECT_EQ(machine.flags & kXportModes, 0) << "the run mode is cleared at the end";
    EXPECT_EQ(MidiXport_Run(machine, kTable, 3, &trace), 0) << "not asked to run";

    // Out-of-range requests become 0; a step that runs the machine again
    // is refused by the busy mark.
    machine = XportMachine{1, 0, 0, nullptr, nullptr};
    trace.machine = &machine;
    trace.table = kTable;
    // With null entry and exit, 'r' is the only letter state 1 can add; a second one would mean
    // the inner run reached the step.
    const XportState reentering[] = {kTable[0], {nullptr, Reenter, nullptr, kPlaying}, kTable[2]};
    trace.table = reentering;
    MidiXport_Request(machine, 7);
    trace.calls.clear();
    EXPECT_EQ(MidiXport_Run(machine, reentering, 3, &trace), 1);
    EXPECT_EQ(trace.calls, "r");
    EXPECT_EQ(machine.requested, 0);
    EXPECT_EQ(machine.flags & kXportBusy, 0);
}

// State 0 moves to itself at once, so without a limit inside the run the call would not return.
// Giving up answers 0, neither 1 for completed nor 2 for waiting.
TEST(MidiTransportTest, EndlessMovesEndTheRun)
{
    constexpr XportTransition kLoop[] = {{nullptr, kXportAtOnce, 0, 0}, {nullptr, kXportEnd, 0, 0}};
    const XportState table[] = {{nullptr, nullptr, nullptr, kLoop}};
    Trace trace;
    XportMachine machine{};
    MidiXport_Request(machine, 0);
    EXPECT_EQ(MidiXport_Run(machine, table, 1, &trace), 0);
    EXPECT_EQ(machine.flags, 0);
}

std::vector<uint8_t> Drain(MidiRing& ring)
{
    std::vector<uint8_t> out(kMidiRingSize);
    out.resize(MidiRing_Take(ring, out.data(), kMidiRingSize));
    return out;
}

TEST(MidiTransportTest, PatchWordsBecomeRamWritesFramedByAddressMode)
{
    const PatchDevice devices[] = {
        {0xC634, true, 0, 0, {0x100, 1}, {0x200, 1}},
        {0xC432, true, 1, 0, {0x100, 4}, {0, 0}},
        {0xC221, false, 1, 0, {0x100, 4}, {0, 0}},
    };
    const PatchRecord records[] = {
        {0xC634, 0x0102, "ABCDEF123456"},
        {0xC432, 0x0010, "123456654321"},
        {0xC634, 0x0300, "00000G"},
        {0xC634, 0x0400, "000001"},
        {0xC221, 0x0010, "123456"},
    };
    MidiRing ring;
    MidiRing_Init(ring, kMidiRingSize, kMidiRingThreshold);
    // Mode 0: one addressed write, then the device's own address counting.
    EXPECT_EQ(MidiXport_UploadPatch(ring, 0xC634, devices, 3, records, 5), 2)
        << "two ranges of one record: the bad digit ends the second, the fourth record finds no room";
    // "ABCDEF" goes out as 0x0ABC and 0x0DEF, two bytes each. The address is doubled to count
    // bytes, 0x0102 giving 02 04, and only the 0xCF write carries it.
    EXPECT_EQ(Drain(ring), (std::vector<uint8_t>{0, 0xCF, 0x02, 0x04, 0x0A, 0xBC, 0, 0xCD, 0x0D, 0xEF,  //
                                                 0, 0xCD, 0x01, 0x23, 0, 0xCD, 0x04, 0x56}));
    // Other modes address every word.
    EXPECT_EQ(MidiXport_UploadPatch(ring, 0xC432, devices, 3, records, 5), 2);
    const std::vector<uint8_t> addressed = Drain(ring);
    // Ten bytes a word, six for the addressed half and four for the other, put the second word's
    // command at index 11.
    ASSERT_EQ(addressed.size(), 20u);
    EXPECT_EQ(addressed[1], 0xCF);
    EXPECT_EQ(addressed[11], 0xCF);
    EXPECT_EQ(addressed[12], 0x00);
    EXPECT_EQ(addressed[13], 0x22) << "word 0x11 at byte address 0x22";
    // This device has a record, so its false flag alone causes the refusal; 0xC111 below has no
    // device row.
    EXPECT_EQ(MidiXport_UploadPatch(ring, 0xC221, devices, 3, records, 5), 0) << "patching not enabled";
    EXPECT_EQ(MidiXport_UploadPatch(ring, 0xC111, devices, 3, records, 5), 0);
    EXPECT_TRUE(Drain(ring).empty());
}

}  // namespace
