// The earlier melody sound library's entry block and its attach and detach
// as the loader maps and unmaps it. Melody work goes to the plug-in bound at
// attach; the block is offered only while one is bound.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/com/server.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "sound/tonelib5/tl5_audio3d.h"
#include "sound/tonelib5/tl5_library.h"
#include "sound/tonelib5/tl5_player.h"
#include "sound/tonelib5zq/tl_api.h"
#include "sound/tonelib5zq/tl_objects.h"

namespace {

using tl5::TheLibrary;

// Offers the library as a table of plain functions that turn handles into objects, call them and
// translate internal codes into the interface's results. Loading runs LibraryAttach, which tries
// to bind the plug-in and records the outcome in bound; the entry function hands out kApi only
// while that is set. Media, player and 3D calls then work on objects the create functions made,
// sharing the state in TheLibrary(). Detach undoes the binding once, whether process exit or
// unloading comes first.
const char kModuleMarker = 0;
bool bound;

// The casts check nothing: a handle must come from the create function of the same kind and must
// not have been freed.
tl5::MediaResource* M(TlHandle h) { return static_cast<tl5::MediaResource*>(h); }
tl5::Audio3D* A3(TlHandle h) { return static_cast<tl5::Audio3D*>(h); }

TlHandle MediaCreateFromMemory(const void* data, int32_t length) { return tl5::CreateFromMemory(data, length); }

TlHandle MediaCreateFromFile(const char* path)
{
    const auto bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes) {
        // The reason is kept for the whole library, not for one resource, and a later failure can
        // replace it before MediaGetLastError reads it.
        TheLibrary().lastMedia = 3;
        return nullptr;
    }
    // The file's bytes are released on return, so the new resource must not point into them.
    return tl5::CreateFromMemory(bytes->data(), int32_t(bytes->size()));
}

int32_t MediaFree(TlHandle h)
{
    // Media functions answer a null handle with -3, player and 3D functions with -2.
    if (!h)
        return -3;
    delete M(h);
    return 0;
}

int32_t MediaGetInfo(TlHandle h, int32_t selector, void* out)
{
    return h ? tl5::MediaResult(tl5::ReadValue(*M(h), selector, static_cast<int32_t*>(out))) : -3;
}

int32_t MediaGetText(TlHandle h, int32_t type, void* out)
{
    return h ? tl5::MediaResult(tl5::ReadText(*M(h), type, static_cast<char*>(out))) : -3;
}

int32_t MediaGetLastError() { return tl5::LastMediaResult(TheLibrary().lastMedia); }
int32_t MediaGetDuration(TlHandle h) { return h ? M(h)->playLength : 0; }
TlHandle MediaCreateBuffer(int32_t capacity) { return tl5::CreateEmpty(capacity); }

// A refused data set is reported as one result whatever its cause; the
// cause is in the last media result.
int32_t MediaLoadMemory(TlHandle h, const void* data, int32_t length)
{
    // A null handle ends the test before M(h) is dereferenced and gives the same -22.
    return h && tl5::SetData(*M(h), data, length) == 0 ? 0 : -22;
}

int32_t MediaLoadFile(TlHandle h, const char* path)
{
    const auto bytes = path ? plat::ReadWholeFile(path) : std::nullopt;
    if (!bytes)
        return -22;
    return MediaLoadMemory(h, bytes->data(), int32_t(bytes->size()));
}

int32_t InfoCapabilities(void* record) { return tl5::Capabilities(record); }

// The earlier build's own version resource.
constexpr uint16_t kFileVersion[4] = {1, 0, 0, 0};
int32_t InfoVersion(void* record)
{
    return Tl_FillVersion(record, kFileVersion, "Earlier melody sound library",
                          "Melody sound library for the operator's handset series");
}

// The handle has to be made from a StreamPlayer pointer, as PlayerCreate does. The class has two
// bases, and a pointer to one of them can hold another address, which this cast would not correct.
tl5::StreamPlayer* P(TlHandle h) { return static_cast<tl5::StreamPlayer*>(h); }

TlHandle PlayerCreate(const void* parameters, int32_t index)
{
    tl5::PlayerParameters p;
    // index has to lie in -1 to 3; anything else is refused before the parameters are read.
    if (!parameters || index < -1 || index > 3)
        return nullptr;
    // The size word first: a block of another size may be shorter.
    std::memcpy(&p.size, parameters, sizeof p.size);
    if (p.size != sizeof p)
        return nullptr;
    // Copying puts no demand on the alignment of the caller's block, and the player keeps its own
    // parameters afterwards.
    std::memcpy(&p, parameters, sizeof p);
    // The player stores a reference to the plug-in's table, not a copy, so the table must stay in
    // place as long as any player exists.
    auto* player = new (std::nothrow) tl5::StreamPlayer(*TheLibrary().table, p, TheLibrary().property.sampleRate);
    // A player without its plug-in part is deleted again. Its error text goes with it, and the
    // caller sees only the null handle.
    if (player && !player->Create()) {
        delete player;
        return nullptr;
    }
    return player;
}

int32_t PlayerFree(TlHandle h)
{
    if (!h)
        return -2;
    // The destructor waits for the sound thread, so this call can take as long as the block being
    // rendered.
    delete P(h);
    return 0;
}

// Takes the member function as a template argument, so one body serves the calls that return an
// internal code. Attaching a null 3D object, for example, yields kNoAudio3D, 3, which PlayerResult
// turns into -2, the same as for a null player. Calls that return a value instead of a code must
// not go through here, or the value would be translated.
template <auto Operation, typename... Args>
int32_t OnPlayer(TlHandle h, Args... args)
{
    return h ? tl5::PlayerResult((P(h)->*Operation)(args...)) : -2;
}

int32_t PlayerSetParameter(TlHandle h, int32_t type, int32_t value)
{
    return OnPlayer<&tl5::StreamPlayer::SetParameter>(h, type, value);
}
int32_t PlayerGetParameter(TlHandle h, int32_t type, int32_t* out)
{
    return OnPlayer<&tl5::StreamPlayer::GetParameter>(h, type, out);
}
int32_t PlayerSetData(TlHandle h, TlHandle media) { return OnPlayer<&tl5::StreamPlayer::SetData>(h, M(media)); }
int32_t PlayerPlay(TlHandle h) { return OnPlayer<&tl5::StreamPlayer::Play>(h); }
int32_t PlayerStop(TlHandle h) { return OnPlayer<&tl5::StreamPlayer::Stop>(h); }
int32_t PlayerSeek(TlHandle h, int32_t at) { return OnPlayer<&tl5::StreamPlayer::Seek>(h, at); }
int32_t PlayerCurrentTime(TlHandle h) { return h ? P(h)->CurrentTime() : 0; }
// A null handle gives 0, which is also the state of a player whose rendering failed.
int32_t PlayerState(TlHandle h) { return h ? P(h)->GetState() : 0; }
const char* PlayerErrorText(TlHandle h) { return h ? P(h)->ErrorText() : nullptr; }
int32_t PlayerSetEventCallback(TlHandle h, const void* r)
{
    return OnPlayer<&tl5::StreamPlayer::SetEventCallback>(h, static_cast<const tl5::PlayerEventRecord*>(r));
}
int32_t PlayerSetSyncNote(TlHandle h, const void* r)
{
    return OnPlayer<&tl5::StreamPlayer::SetSyncNote>(h, static_cast<const PluginSyncRecord*>(r));
}
int32_t PlayerAttach(TlHandle h, TlHandle a3d) { return OnPlayer<&tl5::StreamPlayer::Attach>(h, A3(a3d)); }
int32_t PlayerDetach(TlHandle h) { return OnPlayer<&tl5::StreamPlayer::Detach>(h); }

TlHandle Audio3DCreate()
{
    return new (std::nothrow) tl5::Audio3D(TheLibrary().pool, TheLibrary().property.sampleRate);
}

int32_t Audio3DFree(TlHandle h)
{
    if (!h)
        return -2;
    delete A3(h);
    return 0;
}

int32_t Audio3DEnable(TlHandle h, int32_t kind, int32_t count)
{
    return h ? tl5::Audio3DResult(A3(h)->Enable(kind, count)) : -2;
}
int32_t Audio3DDisable(TlHandle h) { return h ? tl5::Audio3DResult(A3(h)->Disable()) : -2; }
// The two numbers are ignored; kApi uses this function for two neighbouring entries.
int32_t Audio3DReserved(TlHandle h, int32_t, int32_t) { return h ? tl5::Audio3DResult(A3(h)->Reserved()) : -2; }
int32_t Audio3DSetCallback(TlHandle h, const void* r)
{
    return h ? tl5::Audio3DResult(A3(h)->SetCallback(static_cast<const tl5::Callback3DRecord*>(r))) : -2;
}
int32_t Audio3DSetPosition(TlHandle h, const void* r)
{
    return h ? tl5::Audio3DResult(A3(h)->SetPosition(static_cast<const tl5::Position3DRecord*>(r))) : -2;
}
int32_t Audio3DGetPosition(TlHandle h, void* r)
{
    return h ? tl5::Audio3DResult(A3(h)->GetPosition(static_cast<tl5::Position3DResult*>(r))) : -2;
}
int32_t Audio3DUsed()
{
    // The count changes as 3D objects take and return sources, so it is read under the pool's
    // lock. Used and free counts from two calls need not add up to kSources if a source changed
    // hands in between.
    std::lock_guard hold(TheLibrary().pool.lock);
    return tl5::kSources - TheLibrary().pool.free;
}
int32_t Audio3DFreeCount()
{
    std::lock_guard hold(TheLibrary().pool.lock);
    return TheLibrary().pool.free;
}
int32_t Audio3DIsEnabled(TlHandle h) { return h && A3(h)->enabled() ? 1 : 0; }

// Inside each group the functions are listed by position and must follow the order of the
// interface's members. Neighbours of the same type, such as PlayerPlay and PlayerStop, could be
// swapped without an error from the compiler.
constexpr SoundLibraryQto5API kApi = {
    .size = kTlApiSize,
    .mediaResource = {kTlMediaResourceApiSize, MediaCreateFromFile, MediaCreateFromMemory, MediaFree, MediaGetInfo,
                      MediaGetText, MediaGetLastError, MediaGetDuration, MediaCreateBuffer, MediaLoadFile,
                      MediaLoadMemory},
    .info = {kTlInfoApiSize, InfoVersion, InfoCapabilities, SoundLibraryInfo_GetOutputDevices, nullptr},
    .player = {kTlPlayerApiSize, PlayerCreate, PlayerFree, PlayerSetParameter, PlayerGetParameter, PlayerSetData,
               PlayerPlay, PlayerStop, PlayerSeek, PlayerCurrentTime, PlayerState, PlayerErrorText,
               PlayerSetEventCallback, PlayerSetSyncNote, PlayerAttach, PlayerDetach},
    .audio3d = {kTlAudio3DApiSize, Audio3DCreate, Audio3DFree, Audio3DEnable, Audio3DDisable, Audio3DReserved,
                Audio3DReserved, Audio3DSetCallback, Audio3DSetPosition, Audio3DGetPosition, Audio3DUsed,
                Audio3DFreeCount, Audio3DIsEnabled},
};

void Detach()
{
    if (!bound)
        return;
    // Cleared first, so that the second of the two ways here, the exit handler and the destructor
    // function, finds nothing left to do.
    bound = false;
    tl5::DetachLibrary();
}

// The loader cannot refuse a library from here: a plug-in whose frame
// limits do not admit the library's block leaves the entry without a block,
// as a missing plug-in does, and says why in the debug output.
__attribute__((constructor)) void LibraryAttach()
{
    // The marker's address lies inside this library, which is how the module's own file name is
    // found; the marker has to stay defined in this module.
    const tl5::Attach result = tl5::AttachLibrary(plat::ModuleFileNameOf(&kModuleMarker));
    if (result == tl5::Attach::refused)
        plat::DebugPrintf("tonelib5: the sound-library plug-in does not render blocks of 4096 samples\n");
    // Exit handlers run in reverse order of registration, so Detach runs before the destruction of
    // static objects whose construction was complete by now.
    bound = result == tl5::Attach::bound;
    if (bound)
        std::atexit(Detach);
}

__attribute__((destructor)) void LibraryDetach() { Detach(); }

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name. The result is null unless a plug-in is bound.
extern "C" __attribute__((visibility("default"))) const SoundLibraryQto5API* SoundLibraryQto5Entry()
{
    return bound ? &kApi : nullptr;
}
