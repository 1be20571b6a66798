// tonelib5's binding of its plug-in, the capability query and the media
// resources. The plug-in's property and parser run on the caller's thread.
#include "sound/tonelib5/tl5_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sound/tonelib5/tl5_ini.h"

namespace tl5 {

namespace {

// Binds the plug-in that an ini file names, and uses it to answer the capability query and to
// parse melody data. AttachLibrary stores the plug-in's function table in the one shared Library,
// and Capabilities and the parsing of media call through it, so binding has to succeed first.
// Plug-in codes are translated by table into the codes of each API. CreateFromMemory and SetData
// also leave their outcome in the shared state, for LastMediaResult to translate.
constexpr int32_t kBlock = 4096;

// Results for plug-in codes 0, -1 ... -11; the last entry is any other code.
constexpr int32_t kCapability[13] = {0, -1, -14, -3, -4, -5, -6, -7, -8, -14, -10, -12, -14};
constexpr int32_t kPlayer[13] = {0, 6, 7, 1, 5, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int32_t kMedia[13] = {0, 5, 6, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14};

// The negated code is the index: -3 reads entry 3, while 5 or -12 reads the last entry.
int32_t Translate(const int32_t (&table)[13], int32_t plugin)
{
    return plugin <= 0 && plugin >= -11 ? table[-plugin] : table[12];
}

// Gives "a/b" for "a/b/lib.dll", and "." for a bare file name.
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Slashes(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The size word is written back after clearing, so the record handed to the plug-in states its
// size.
void ClearInfo(MediaResource& m)
{
    std::memset(m.info, 0, sizeof m.info);
    const uint32_t size = kMelodyInfoSize;
    std::memcpy(m.info, &size, 4);
    m.playLength = 0;
}

// Parses the resource's data through the plug-in; 0 or the media code.
int32_t Parse(MediaResource& m)
{
    Library& lib = TheLibrary();
    ClearInfo(m);
    const int32_t parsed = lib.table->parseData(m.data, m.length, m.info);
    if (parsed != 0) {
        // Drops whatever a failed parse wrote, so ReadValue and ReadText don't return parts of it.
        ClearInfo(m);
        return MediaCode(parsed);
    }
    m.playLength = lib.table->playLength(m.data, m.length);
    m.empty = false;
    return 0;
}

}  // namespace

Library& TheLibrary()
{
    static Library library;
    return library;
}

int32_t CapabilityResult(int32_t plugin) { return Translate(kCapability, plugin); }
int32_t PlayerCode(int32_t plugin) { return Translate(kPlayer, plugin); }
int32_t MediaCode(int32_t plugin) { return Translate(kMedia, plugin); }

// Together with MediaCode this gives the same results as CapabilityResult: plug-in code -3 becomes
// 1 and then -3 again, and -2 becomes 6 and then -14.
int32_t MediaResult(int32_t code)
{
    switch (code) {
    case 0: return 0;
    case 1: return -3;
    case 2: return -4;
    case 5: return -1;
    case 7: return -5;
    case 8: return -6;
    case 9: return -7;
    case 10: return -8;
    case 12: return -10;
    case 13: return -12;
    default: return -14;
    }
}

// Bad input, code 1, has no result of its own and falls to -25; a failed allocation, code 2, gives
// -22.
int32_t LastMediaResult(int32_t code)
{
    switch (code) {
    case 0: return 0;
    case 2: return -22;
    case 3: return -23;
    case 4: return -24;
    default: return -25;
    }
}

// For "/snd/bin/lib5.dll" it reads "/snd/bin/lib5.ini"; with PLUGINDIR=plug and PLUGIN=x.dll the
// result is "/snd/bin/../plug/x.dll".
std::string PluginPath(const std::string& libraryPath)
{
    std::string ini = libraryPath;
    const size_t dot = ini.find_last_of('.');
    // A dot counts as an extension only inside the file name and not as its first character, so
    // "a.b/lib" becomes "a.b/lib.ini". Without a slash, npos + 1 wraps to 0 and the test still
    // holds.
    if (dot != std::string::npos && dot > ini.find_last_of('/') + 1)
        ini.resize(dot);
    ini += ".ini";
    const std::string parent = Folder(libraryPath) + "/../";
    const std::string folder = Slashes(IniString(ini, "SOUNDLIB", "PLUGINDIR", "", 255));
    const std::string file = Slashes(IniString(ini, "SOUNDLIB", "PLUGIN", "test.dll", 255));
    return parent + folder + (folder.empty() || folder.back() == '/' ? "" : "/") + file;
}

Attach AttachLibrary(const std::string& libraryPath)
{
    Library& lib = TheLibrary();
    // Cleared first and set only after the last check, so a failed attach leaves no table bound.
    lib.table = nullptr;
    if (!lib.plugin.load(PluginPath(libraryPath)))
        return Attach::noPlugin;
    const auto entry = lib.plugin.function<SoundLibPluginEntryProc>("SoundLibPluginQto5Entry");
    const SoundLibPluginQto5API* table = entry ? entry() : nullptr;
    if (!table)
        return Attach::noPlugin;
    // The library renders in blocks of 4096 samples, which the plug-in's
    // frame limits must admit.
    PluginPropertyRecord property{sizeof(PluginPropertyRecord), 0, 0, 0, 0, 0, 0};
    if (!table->property || table->property(&property) != 0 || property.largestFrame < kBlock ||
        property.smallestFrame > kBlock)
        return Attach::refused;
    lib.property = property;
    lib.table = table;
    // AcquireDevice makes new devices only if a window was found here.
    lib.devices.window = ForegroundWindow();
    return Attach::bound;
}

void DetachLibrary()
{
    Library& lib = TheLibrary();
    // The table comes from the plug-in, so it is dropped before the plug-in is unloaded.
    lib.table = nullptr;
    (void)lib.plugin.unload();
}

int32_t Capabilities(void* record)
{
    int32_t size = 0;
    if (!record)
        return -3;
    // The record opens with its own size, which must be 24 before anything is written to it.
    std::memcpy(&size, record, sizeof size);
    if (size != 24)
        return -3;
    Library& lib = TheLibrary();
    PluginPropertyRecord property{sizeof(PluginPropertyRecord), 0, 0, 0, 0, 0, 0};
    if (const int32_t r = lib.table->property(&property); r != 0)
        return CapabilityResult(r);
    // Duration of a 4096-sample block in whole milliseconds: 92 at 44100 Hz. An unknown rate gives
    // 0, which is reported as 1.
    const int32_t blockMs = property.sampleRate > 0 ? 4096000 / property.sampleRate : 0;
    const int32_t filled[6] = {24, property.first, 4, 4, kSources, blockMs ? blockMs : 1};
    std::memcpy(record, filled, sizeof filled);
    return 0;
}

MediaResource::~MediaResource() { std::free(data); }

// The data is copied, so the caller may free its own at once. The caller owns the returned
// resource.
MediaResource* CreateFromMemory(const void* data, int32_t length)
{
    Library& lib = TheLibrary();
    if (!data || length <= 0) {
        lib.lastMedia = 1;
        return nullptr;
    }
    auto* m = new (std::nothrow) MediaResource;
    if (!m) {
        lib.lastMedia = 2;
        return nullptr;
    }
    // Let go before a failure deletes the resource with its lock.
    std::unique_lock hold(m->lock);
    m->data = static_cast<uint8_t*>(std::malloc(size_t(length)));
    if (!m->data) {
        lib.lastMedia = 2;
        hold.unlock();
        delete m;
        return nullptr;
    }
    std::memcpy(m->data, data, size_t(length));
    m->length = m->capacity = length;
    lib.lastMedia = Parse(*m);
    if (lib.lastMedia != 0) {
        std::free(m->data);
        // Cleared because the destructor frees this pointer as well.
        m->data = nullptr;
        hold.unlock();
        delete m;
        return nullptr;
    }
    return m;
}

// The resource stays marked empty until SetData parses something into it, and the shared media
// code is left alone.
MediaResource* CreateEmpty(int32_t capacity)
{
    if (capacity <= 0)
        return nullptr;
    auto* m = new (std::nothrow) MediaResource;
    if (!m)
        return nullptr;
    m->data = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
    if (!m->data) {
        delete m;
        return nullptr;
    }
    m->capacity = capacity;
    ClearInfo(*m);
    return m;
}

// The old melody's info is dropped before the arguments are checked, so even a refused call leaves
// the resource empty. The buffer never grows: data longer than the capacity is refused.
int32_t SetData(MediaResource& m, const void* data, int32_t length)
{
    std::lock_guard hold(m.lock);
    Library& lib = TheLibrary();
    ClearInfo(m);
    m.empty = true;
    if (!m.data || m.capacity <= 0 || !data || length <= 0 || length > m.capacity) {
        lib.lastMedia = 1;
        return 1;
    }
    std::memcpy(m.data, data, size_t(length));
    m.length = length;
    lib.lastMedia = Parse(m);
    return lib.lastMedia;
}

int32_t ReadValue(MediaResource& m, int32_t selector, int32_t* out)
{
    std::lock_guard hold(m.lock);
    if (!out || (selector != 0 && selector != 7))
        return 1;
    // Selector 0 reads the word just after the record's size, and selector 7 the one at
    // kMelodyInfoLastWord.
    std::memcpy(out, m.info + (selector == 0 ? 4 : kMelodyInfoLastWord), 4);
    return 0;
}

int32_t ReadText(MediaResource& m, int32_t type, char* out)
{
    std::lock_guard hold(m.lock);
    if (!out || type < 1 || type > 6)
        return 1;
    // Each text has a 256-byte slot, so type 3 starts 512 bytes into the texts. The caller's
    // buffer must hold 256 bytes, and its last one is overwritten so that a full slot still ends
    // in a zero.
    std::memcpy(out, m.info + kMelodyInfoTexts + (type - 1) * 256, 256);
    out[255] = 0;
    return 0;
}

}  // namespace tl5
