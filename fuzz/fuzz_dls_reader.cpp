// Fuzz target of tonegen's reader of downloadable sound collections over
// data a page or a melody brings: the collection is read into melody part 0's
// user instruments, and every instrument it gave is played and rendered, so that
// hostile loops, sample headers and articulation reach the voices too.
//
// Input: the collection. The reader answers a count or its refusal and
// nothing reads outside the data, the work area or the user area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/modules/synth_module_api.h"
#include "sound/tonegen/tg_dls.h"
#include "sound/tonegen/tg_synth.h"

namespace {

int32_t buffers[kSynthBufferCount][kSynthBufferSamples + 8];

void Render(tg::Instance& in, int blocks)
{
    int32_t* pointers[kSynthBufferCount];
    for (int b = 0; b < kSynthBufferCount; ++b)
        pointers[b] = buffers[b];
    for (int i = 0; i < blocks; ++i)
        tg::Render(in, pointers);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tg::Instance* in = tg::CreateInstance();
    if (!in)
        return 0;
    // The last byte picks the flags; the rest is the collection.
    const uint32_t flags = size ? data[size - 1] & 1 : 0;
    const int32_t answer = tg::ReadDls(*in, 0, data, int32_t(size), flags);
    if (answer != tg::kRefused && (answer < -16 || answer > 16))
        std::abort();
    const int count = in->user.dlsCount[0];
    for (int i = 0; i < count; ++i) {
        const tg::DlsEntry e = in->user.dls[0][i];
        const int channel = i % tg::kChannels;
        tg::Program(*in, 0, channel, e.bankMsb, e.bankLsb, e.program);
        tg::NoteOn(*in, 0, channel, e.keyLow, 100);
        tg::NoteOn(*in, 0, channel, e.keyHigh, 127);
    }
    Render(*in, 8);
    for (int c = 0; c < tg::kChannels; ++c)
        tg::SoundOff(*in, 0, c);
    Render(*in, 2);
    // The next input starts from an empty DLS list.
    tg::TransferSoundData(*in, 0, 4u << 24, nullptr, 0);
    return 0;
}
