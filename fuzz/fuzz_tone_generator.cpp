// Fuzz target of the emulated tone generator driven through its registers
// as the driver drives it: the command bytes a melody becomes reach the
// sequencer FIFOs, sampled sound the stream FIFOs, and the immediate port
// and the alternate bank take whatever the engine writes, with render
// blocks between them through the real synthesizer module.
//
// Input: a sequence of operations, one byte and its arguments each. No
// write, read or render may touch memory outside the chip's own, nor hang.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/fuzz_input.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_3d.h"

extern "C" const SynthModuleAPI* SynthModuleEntry();

// Stand-ins for the engine's 3D handler, which owns the alternate bank's
// register map: one map for every device class.
int32_t ThreeD_DeviceClass(uint8_t) { return 0; }
const ThreeDRegisterMap& ThreeD_RegisterMap(int32_t)
{
    static constexpr ThreeDRegisterMap map{176, 3, 216, false};
    return map;
}

namespace {

int32_t buffers[kEmuBuffers][kEmuBufferSamples];

// The data ports: four sequencers, four streams, the immediate port.
constexpr uint8_t kPorts[] = {21, 37, 53, 69, 85, 93, 101, 109, 7};

void Render(int blocks)
{
    int32_t* pointers[kEmuBuffers];
    for (int b = 0; b < kEmuBuffers; ++b)
        pointers[b] = buffers[b];
    for (int i = 0; i < blocks; ++i)
        Emu_RenderBlock(pointers, kEmuBlockFrames);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in{data, size};
    Emu_SelectProfile(in.Byte() % 16);
    Emu_SetupSynthOutput(SynthModuleEntry());
    Emu_WriteRegister(1, 0x80);
    // Starts every sequencer in one of its modes and every stream channel.
    const uint8_t modes = in.Byte();
    for (int n = 0; n < kEmuSequencers; ++n) {
        Emu_WriteRegister(16 * (n + 1) + 11, 100);
        Emu_WriteRegister(16 * (n + 1) + 1, uint8_t(0x10 | ((modes >> (2 * n)) & 3) << 6));
    }
    int operations = 0;
    while (in.More() && ++operations < 400) {
        const uint8_t op = in.Byte();
        switch (op % 5) {
        case 0: {
            const uint8_t reg = in.Byte();
            Emu_WriteRegister(reg, in.Byte());
            break;
        }
        case 1: (void)Emu_ReadRegister(in.Byte()); break;
        case 2: {
            const uint8_t port = kPorts[(op / 5) % std::size(kPorts)];
            int32_t length = 0;
            const uint8_t* bytes = in.Bytes(in.Byte() + 1, &length);
            Emu_WriteFifo(port, bytes, uint32_t(length));
            break;
        }
        case 3: Render(1 + op / 5 % 8); break;
        default: {
            int32_t length = 0;
            const uint8_t* bytes = in.Bytes(32, &length);
            (void)Emu_Command(in.Byte() % 4, in.Byte() % 24, bytes, length);
            (void)Emu_Poll();
            break;
        }
        }
    }
    Render(4);
    Emu_WriteRegister(1, 0);
    Emu_ReleaseSynthOutput();
    return 0;
}
