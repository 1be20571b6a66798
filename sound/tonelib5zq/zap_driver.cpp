// Tone-generator driver selection, the binding of the synthesizer and
// sound-output modules, and the sound output stream.
#include "sound/tonelib5zq/zap_driver.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/library.h"
#include "platform/ui/message_box.h"
#include "sound/modules/soundsink_api.h"
#include "sound/modules/synth_module_api.h"
#include "sound/tonelib5zq/emu.h"

namespace {

// Routes register access through a table of driver functions to an emulated tone generator, and
// connects that emulation to two modules loaded at run time, one for synthesis and one for sound
// output. A single shared state holds the selected driver, both module tables and the output
// stream. zap_EmuInit selects the driver, loads the modules and hands the synthesizer to the
// emulation; only then can zap_EmuOpenOutput start a stream. The stream gets its audio through a
// render callback into the emulation, and 3D positions reach it through a hook that is installed
// only while it is open. zap_EmuQuit undoes all of this and closes a stream still open.
constexpr int32_t kControlSelectOutput = 20;
// The position records this library sends are the output module's own:
// a record of another size would be refused and no source ever placed.
constexpr uint32_t kPositionRecordSent = sizeof(SoundsinkPositionRecord);
constexpr int32_t kPositionReset = 0, kPositionSetAtOnce = 1;

int32_t RenderForSink(int32_t, int32_t* const* channels, int32_t frames)
{
    Emu_RenderBlock(channels, frames);
    return 0;
}

// The interrupt period is ignored, and the answer is 1 in every case, so zap_DriverSelect never
// takes its refusal branch with this driver.
int32_t EmuDriverInitialise(int32_t chipType, int32_t)
{
    Emu_SelectProfile(chipType);
    return 1;
}
int32_t EmuDriverControl(int32_t, int32_t, int32_t) { return 0; }
int32_t EmuDriverCommand(int32_t type, int32_t code, const uint8_t* data, int32_t value)
{
    return Emu_Command(type, code, data, value);
}

// With terminate and open left null, callers must test a slot before calling through it.
constexpr ZapDriverOps kEmulationDriver = {
    .initialise = EmuDriverInitialise,
    .terminate = nullptr,
    .open = nullptr,
    .control = EmuDriverControl,
    .interruptPending = Emu_Poll,
    .readRegister = Emu_ReadRegister,
    .writeRegister = Emu_WriteRegister,
    .unused7 = {},
    .writeRun = Emu_WriteFifo,
    .deviceControl = EmuDriverCommand,
    .unused14 = {},
};

// The stream number means something only while streamOpen is set. The synth and sink tables come
// from the loaded libraries, so they are cleared before those are unloaded.
struct ZapModules {
    const ZapDriverOps* driver = nullptr;
    plat::Library synthLibrary;
    plat::Library sinkLibrary;
    const SynthModuleAPI* synth = nullptr;
    const SoundsinkAPI* sink = nullptr;
    bool outputSetUp = false;
    int32_t stream = -1;
    bool streamOpen = false;
    int32_t lastSinkResult = 0;
};

ZapModules& Modules()
{
    // Built on the first call, so it is ready even if another file's static initialisation reaches
    // it early.
    static ZapModules modules;
    return modules;
}

void ShowError(const char* text, const char* title) { plat::ui::MessageBox(plat::kNoWindow, text, title, plat::ui::mb::OK); }

// Binds one module from the configuration folder; false (after its message
// box) when the library or its entry cannot be found.
bool LoadModule(plat::Library& library, const char* folder, const char* file, const char* entry, const void** block,
                const char* failure)
{
    char path[kZapModulePathBytes];
    // No separator is put between the two parts, so the folder must bring its own; a null folder
    // leaves the bare file name. snprintf returns the full length without the terminator: 255
    // characters still fit the 256 bytes, 256 do not.
    const int length = std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", file);
    using EntryProc = const void* (*)();
    EntryProc proc = nullptr;
    // A path that does not fit the buffer is not cut short into another
    // file's name: the load fails as a missing module.
    if (length > 0 && size_t(length) < sizeof path && library.load(path))
        proc = library.function<EntryProc>(entry);
    if (!proc) {
        library.unload();
        ShowError(failure, "DLL Error");
        return false;
    }
    *block = proc();
    return true;
}

// A module never loaded counts as unloaded.
bool UnloadModule(plat::Library& library, const char* failure, const char* log)
{
    if (library.unload())
        return true;
    ShowError(failure, "DLL Error");
    std::fputs(log, stdout);
    return false;
}

// The emulation's 3D positions go to the output stream as source records.
void ForwardPosition(int32_t identifier, double x, double y, double z)
{
    ZapModules& m = Modules();
    if (!m.sink || !m.streamOpen)
        return;
    SoundsinkPositionRecord record{};
    record.size = kPositionRecordSent;
    record.source = identifier;
    record.mode = kPositionSetAtOnce;
    record.x = x;
    record.y = y;
    record.z = z;
    m.lastSinkResult = m.sink->set3DPosition(m.stream, &record);
}

void SetUpSynthOutput()
{
    ZapModules& m = Modules();
    Emu_SetupSynthOutput(m.synth);
    // Tells zap_EmuQuit that there is a setup to release.
    m.outputSetUp = true;
}

}  // namespace

// The entry has no plain driver, so selecting it without emulation answers 0 and leaves no driver
// selected.
const ZapDriverEntry kZapDriverTable[1] = {{nullptr, &kEmulationDriver, 3, "Emulation"}};

int32_t zap_DriverSelect(const ZapDriverEntry* table, int32_t index, int32_t interruptPeriod, bool emulation)
{
    ZapModules& m = Modules();
    // A bad index or a null table leaves the earlier selection in place.
    if (index != 0 || !table)
        return 0;
    const ZapDriverEntry& entry = table[index];
    m.driver = emulation ? entry.emulation : entry.plain;
    if (!m.driver)
        return 0;
    // The output command goes out before the driver is initialised, and only under emulation.
    if (emulation && m.driver->control)
        m.driver->control(kControlSelectOutput, 0, 0);
    if (!m.driver->initialise)
        return 0;
    if (m.driver->initialise(entry.chipType, interruptPeriod) == 0) {
        // The handset's driver ends the process here; a library must not
        // take its host down, so the selection fails and the library stays
        // without a device.
        ShowError("Driver Load Error\n\n\x83\x66\x83\x6F\x83\x43\x83\x58\x82\xC6\x82\xCC\x90\xDA\x91\xB1\x82\xF0"
                  "\x8A\x6D\x94\x46\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
                  "Error Message");
        // Without a driver the zap_Driver calls do nothing or answer 0.
        m.driver = nullptr;
        return 0;
    }
    return 1;
}

// A read without a driver gives 0, which the caller cannot tell from a register that holds 0.
uint8_t zap_DriverRead(uint32_t reg)
{
    const ZapDriverOps* d = Modules().driver;
    return d && d->readRegister ? d->readRegister(reg) : 0;
}

void zap_DriverWrite(uint32_t reg, uint8_t value)
{
    const ZapDriverOps* d = Modules().driver;
    if (d && d->writeRegister)
        d->writeRegister(reg, value);
}

void zap_DriverWriteRun(uint32_t reg, const uint8_t* data, uint32_t length)
{
    const ZapDriverOps* d = Modules().driver;
    if (d && d->writeRun)
        d->writeRun(reg, data, length);
}

int32_t zap_DriverDeviceControl(int32_t type, int32_t code, const uint8_t* data, int32_t value)
{
    const ZapDriverOps* d = Modules().driver;
    return d && d->deviceControl ? d->deviceControl(type, code, data, value) : 0;
}

int32_t zap_DriverInterruptPending()
{
    const ZapDriverOps* d = Modules().driver;
    return d && d->interruptPending ? d->interruptPending() : 0;
}

int32_t zap_DriverControl(int32_t command, int32_t value, int32_t extra)
{
    const ZapDriverOps* d = Modules().driver;
    return d && d->control ? d->control(command, value, extra) : 0;
}

// The answer is 0 even when a module is missing; zap_EmuOutputReady tells whether the binding
// worked.
int32_t zap_EmuInit(const char* configurationFolder)
{
    ZapModules& m = Modules();
    zap_DriverSelect(kZapDriverTable, 0, 900, true);
    if (m.driver && m.driver->open)
        m.driver->open();
    const void* sink = nullptr;
    const void* synth = nullptr;
    bool loaded = LoadModule(m.sinkLibrary, configurationFolder, "Soundsink.dll", "SoundsinkEntry", &sink,
                             "DirectSound Load NG");
    // The synthesizer is tried only after the sink has loaded, so a failed start shows at most one
    // module message.
    if (loaded)
        loaded = LoadModule(m.synthLibrary, configurationFolder, "tonegenzq.dll", "SynthModuleEntry", &synth,
                            "SynthModule Load NG");
    m.sink = static_cast<const SoundsinkAPI*>(sink);
    m.synth = static_cast<const SynthModuleAPI*>(synth);
    // An entry may return null, so the pointers are tested before the sizes are read. The sizes
    // must match exactly, since a table of another size would not have the layout this code calls
    // through.
    if (loaded && m.sink && m.synth && m.sink->size == kSoundsinkApiSize && m.synth->size == kSynthModuleApiSize) {
        SetUpSynthOutput();
    } else {
        // Only the tables are dropped here: a library that did load stays loaded until
        // zap_EmuQuit. The null sink keeps zap_EmuOpenOutput from doing anything.
        m.sink = nullptr;
        m.synth = nullptr;
        std::fputs("DLL Load Error in zap_EmuInit\n", stdout);
    }
    return 0;
}

int32_t zap_EmuQuit()
{
    ZapModules& m = Modules();
    if (m.outputSetUp) {
        // The stream closes before the synthesizer is released, because its render callback draws
        // on the emulation.
        zap_EmuCloseOutput();
        Emu_ReleaseSynthOutput();
        m.outputSetUp = false;
    }
    m.synth = nullptr;
    m.sink = nullptr;
    const bool synthFreed = UnloadModule(m.synthLibrary, "SynthModule Unload NG", "Error in zpEmu_UnloadSynth\n");
    // If the synthesizer library cannot be unloaded, the sink library is not tried, and the
    // driver's terminate is skipped as well.
    const bool sinkFreed = synthFreed && UnloadModule(m.sinkLibrary, "DirectSound Unload NG",
                                                      "Error in zpEmu_UnloadSoundsink(Soundsink)\n");
    if (synthFreed && sinkFreed) {
        if (m.driver && m.driver->terminate)
            m.driver->terminate();
    } else {
        std::fputs("DLL Unload Error in zap_EmuQuit\n", stdout);
    }
    return 0;
}

void zap_EmuOpenOutput(const ZapOutputParameters& p)
{
    ZapModules& m = Modules();
    if (!m.sink || m.streamOpen)
        return;
    SoundsinkInitRecord record{};
    record.size = kSoundsinkInitRecordSize;
    record.streamSlots = 1;
    record.channelPool = 8;
    // One block of 512 frames at 32000 frames per second lasts 16 ms.
    record.framesPerRender = kZapBlockLength;
    record.rate = kZapSampleRate;
    record.deviceKey = p.deviceKey;
    record.location = p.location;
    record.delayMs = p.delayMs;
    record.gainA = p.gainA;
    record.gainB = p.gainB;
    record.render = RenderForSink;
    m.lastSinkResult = m.sink->initialise(&record);
    // Fills in the stream number that the calls below and ForwardPosition pass on.
    m.lastSinkResult = m.sink->createStream(&m.stream);
    m.lastSinkResult = m.sink->enable3D(m.stream, 1, 8);
    // Sources count from 1. Each gets a reset record with zero coordinates before the stream
    // starts.
    for (int32_t n = 1; n <= 8; ++n) {
        SoundsinkPositionRecord source{};
        source.size = kPositionRecordSent;
        source.source = n;
        source.mode = kPositionReset;
        m.lastSinkResult = m.sink->set3DPosition(m.stream, &source);
    }
    m.lastSinkResult = m.sink->start(m.stream);
    m.streamOpen = true;
    // Installed last, as ForwardPosition drops positions until the stream is marked open.
    EmuState().positionSink = ForwardPosition;
}

void zap_EmuCloseOutput()
{
    ZapModules& m = Modules();
    if (!m.sink || !m.streamOpen)
        return;
    // Closing runs in reverse: the hook goes first, so no new position is sent to a stream being
    // stopped.
    EmuState().positionSink = nullptr;
    m.lastSinkResult = m.sink->stop(m.stream);
    m.lastSinkResult = m.sink->freeStream(m.stream);
    m.lastSinkResult = m.sink->terminate();
    m.stream = -1;
    m.streamOpen = false;
}

bool zap_EmuOutputReady() { return Modules().outputSetUp; }

// Each sink call overwrites the value, so right after opening it is the result of start, and after
// closing that of terminate.
int32_t zap_EmuLastSinkResult() { return Modules().lastSinkResult; }
