// What a kernel that plays melodies does with the melody sound library.
#include "sound/melodyhost/melody_library_host.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The target is a byte array with no promised 32-bit alignment, so the word is copied in, in the
// machine's own byte order.
void Put(uint8_t* record, int32_t at, uint32_t value) { std::memcpy(record + at, &value, 4); }

}  // namespace

bool MelodyLibrary_EntryFits(const SoundLibraryQto5API* entry)
{
    // The null test comes first, so the result of a failed entry call can be passed straight in.
    // Matching sizes say nothing about the slots, any of which may still be null.
    return entry && entry->size == kTlApiSize && entry->mediaResource.size == kTlMediaResourceApiSize &&
           entry->info.size == kTlInfoApiSize && entry->player.size == kTlPlayerApiSize;
}

const SoundLibraryQto5API* MelodyLibrary_Open(std::initializer_list<std::string_view> names,
                                              plat::Library* library)
{
    (void)library->unload();
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    if (std::filesystem::path current = std::filesystem::current_path(error); !error)
        folders.push_back(std::move(current));
    folders.emplace_back(plat::ProgramFolder());
    // Folders are the outer loop: with names A and B, a fitting B in the current folder wins over
    // an A in the program's folder.
    for (const std::filesystem::path& folder : folders) {
        for (const std::string_view name : names) {
            const std::filesystem::path file = folder / plat::LibraryFileName(name);
            if (name.empty() || !std::filesystem::exists(file, error))
                continue;
            // A fresh candidate for each file keeps `library` empty until a block fits. The
            // block's functions live in the loaded module, so the caller must hold `library` as
            // long as it uses them.
            plat::Library candidate;
            if (!candidate.load(file.string()))
                continue;
            const auto entry = candidate.function<const SoundLibraryQto5API* (*)()>(kMelodyLibraryEntryName);
            const SoundLibraryQto5API* block = entry ? entry() : nullptr;
            if (!MelodyLibrary_EntryFits(block))
                continue;
            *library = std::move(candidate);
            return block;
        }
    }
    return nullptr;
}

int32_t MelodyLibrary_ReadCapabilities(const SoundLibraryQto5API* entry, TMelodyCapabilities& caps)
{
    const uint32_t documented[] = {kMelodyCapabilityRecordSize, 1, 4, 4, 8, 128};
    // `caps` is a reference to an array, so its size here is the full 24 bytes.
    std::memcpy(caps, documented, sizeof caps);
    return entry && entry->info.GetCaps ? entry->info.GetCaps(caps) : -1;
}

void MelodyLibrary_FillCreationRecord(const TMelodyCapabilities& caps, bool channel_table,
                                      uint8_t (&record)[kMelodyCreationRecordSize])
{
    std::memset(record, 0, sizeof record);
    Put(record, 0, kMelodyCreationRecordSize);
    Put(record, 4, caps[2]);
    Put(record, 8, caps[3]);
    Put(record, 12, caps[4]);
    if (channel_table) {
        // The last pair starts at 24 + 8 * 15 = 144 and ends at 152, where the 4 follows.
        for (int32_t i = 0; i < 16; ++i)
            Put(record, 24 + 8 * i, 0xFFFFFFFFu);
        Put(record, 152, 4);
    }
    Put(record, 156, 2 * caps[5]);
    const float unit = 1.0f;
    // Copied as a float's bits; `Put` would convert 1.0 to the integer 1.
    std::memcpy(record + 160, &unit, 4);
    std::memcpy(record + 164, &unit, 4);
}
