/*
 * Matches data against a pattern database and gives a linked list of hits. The first open library
 * record loads database and configuration from their store files into gShared, and closing the
 * last one frees them. ScanLib_ScanData checks the request and the configuration switch, then
 * ScanLib_RunScan reads the source piece by piece, marks the patterns whose anchor bytes occur,
 * and builds a hit from each marked pattern's items. Patterns, anchors and detection texts are
 * pointers into the one loaded data block, while hits hold copies. Failure codes go to gLastError,
 * which all records share.
 */
#include "scanlib.h"

#include <cstdlib>
#include <cstring>

#include "kernel/generations/brek06-2nd/zyn/zyn_file.h"
#include "platform/sys/files.h"

namespace tova2 {

namespace {

constexpr uint8_t kStoreMagic[4] = {'Z', 'Y', 'S', 'B'};
// A store file starts with the four magic bytes, a 32-bit word that must not be 0 and the 32-bit
// data length; the data follows at byte 12.
constexpr uint32_t kStoreHeader = 12;
// The lock of the store set-up does nothing here, but callers test its
// handle, so it is a constant that is not empty.
int gLockToken = 0;
void* const kLockHandle = &gLockToken;

// Success does not clear it, so it tells something only right after a call has reported failure.
uint32_t gLastError = 0;
int32_t gSocketUsers = 0;
int32_t gLibraryUsers = 0;
ScanLibShared gShared{};

// Little-endian and read byte by byte, so the address needs no alignment: 34 12 reads as 0x1234.
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

void Fail(uint32_t code) { gLastError = code; }

}  // namespace

struct ScanLibStoreFile {
    plat::FileHandle fHandle;
    int32_t fMode;
    uint32_t fLength;
};

struct ScanLibConfig {
    char* fText;
    uint32_t fLength;
};

// fItems and fAnchor point into ScanLibPatterns::fData and last as long as that block. A null
// fAnchor means the pattern cannot become a candidate.
struct ScanLibPattern {
    const uint8_t* fItems;
    uint32_t fLength;
    const uint8_t* fAnchor;
    uint32_t fAnchorLength;
    uint32_t fSets;  // bit n: pattern set n
};

struct ScanLibPatterns {
    uint8_t* fData;
    uint32_t fCount;
    uint32_t fLongestAnchor;
    ScanLibPattern* fPatterns;
};

// ---- Memory and platform ------------------------------------------------------------------
static int32_t gAllocationLimit = -1;
static int32_t gBlocksHeld = 0;

void* ScanLib_Alloc(uint32_t size)
{
    void* block = nullptr;
    // A negative limit means none, 0 refuses, and a positive one counts down: after a limit of 2,
    // two calls may go through and the third fails.
    if (gAllocationLimit != 0) {
        // A size of 0 still takes a byte, so null means failure alone; an empty store file and an
        // empty pattern table rely on this.
        block = std::malloc(size ? size : 1);
        if (gAllocationLimit > 0)
            --gAllocationLimit;
    }
    if (!block) {
        Fail(SCANLIB_E_NO_MEMORY);
        return nullptr;
    }
    ++gBlocksHeld;
    return block;
}

void ScanLib_Free(void* block)
{
    if (!block)
        return;
    --gBlocksHeld;
    std::free(block);
}

void ScanLib_SetAllocationLimit(int32_t blocks) { gAllocationLimit = blocks; }

int32_t ScanLib_BlocksHeld() { return gBlocksHeld; }

// Sockets need no start on this platform; the count keeps each open and
// close paired with one start and one stop, as the library expects.
int32_t ScanLib_StartPlatform()
{
    ++gSocketUsers;
    return 0;
}

void ScanLib_StopPlatform()
{
    if (gSocketUsers > 0)
        --gSocketUsers;
}

int32_t ScanLib_SocketLayerUsers() { return gSocketUsers; }

// ---- Store files ---------------------------------------------------------------------------
ScanLibStoreFile* ScanLib_OpenStoreFile(const char* name, int32_t mode)
{
    if (mode != SCANLIB_STORE_READ && mode != SCANLIB_STORE_REWRITE && mode != SCANLIB_STORE_UPDATE) {
        Fail(SCANLIB_E_FILE_MODE);
        return nullptr;
    }
    char path[520];
    const bool mapped = name && ZynStorePath(name, path, sizeof path);
    const plat::FileHandle handle =
        !mapped ? plat::kNoFile
        : mode == SCANLIB_STORE_READ
            ? plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read)
            : plat::FileOpen(path, plat::FileAccess::ReadWrite, plat::FileCreation::OpenAlways, plat::FileShare::None);
    if (handle == plat::kNoFile) {
        Fail(SCANLIB_E_FILE_OPEN);
        return nullptr;
    }
    uint8_t header[kStoreHeader];
    if (plat::FileRead(handle, header, sizeof header) != int64_t(sizeof header) ||
        std::memcmp(header, kStoreMagic, 4) != 0 || Get32(header + 4) == 0) {
        plat::FileClose(handle);
        Fail(SCANLIB_E_FILE_HEADER);
        return nullptr;
    }
    auto* file = static_cast<ScanLibStoreFile*>(ScanLib_Alloc(sizeof(ScanLibStoreFile)));
    if (!file) {
        plat::FileClose(handle);
        return nullptr;
    }
    file->fHandle = handle;
    file->fMode = mode;
    file->fLength = mode == SCANLIB_STORE_REWRITE ? 0 : Get32(header + 8);
    return file;
}

void ScanLib_CloseStoreFile(ScanLibStoreFile* file)
{
    if (!file)
        return;
    plat::FileClose(file->fHandle);
    ScanLib_Free(file);
}

uint32_t ScanLib_StoreFileLength(const ScanLibStoreFile* file) { return file ? file->fLength : 0; }

int32_t ScanLib_ReadStoreFile(ScanLibStoreFile* file, uint32_t offset, void* buffer, uint32_t length)
{
    if (!file || offset > file->fLength) {
        Fail(SCANLIB_E_NULL_ARGUMENT);
        return -1;
    }
    // Offsets count from the end of the header, and one equal to the length reads 0 bytes. With
    // 100 bytes of data, a read of 20 at offset 90 is cut to 10.
    if (length > file->fLength - offset)
        length = file->fLength - offset;
    if (plat::FileSeek(file->fHandle, int64_t(kStoreHeader) + offset, plat::SeekOrigin::Begin) < 0) {
        Fail(SCANLIB_E_FILE_HEADER);
        return -1;
    }
    const int64_t got = plat::FileRead(file->fHandle, buffer, length);
    return got < 0 ? -1 : int32_t(got);
}

namespace {

// The whole data of a store file in one heap block; none when it cannot be
// had or the file holds less than its header says (a damaged store).
uint8_t* ReadWhole(ScanLibStoreFile* file, uint32_t* out_length)
{
    const uint32_t length = ScanLib_StoreFileLength(file);
    auto* data = static_cast<uint8_t*>(ScanLib_Alloc(length));
    if (!data)
        return nullptr;
    if (ScanLib_ReadStoreFile(file, 0, data, length) != int32_t(length)) {
        ScanLib_Free(data);
        Fail(SCANLIB_E_BAD_DATABASE);
        return nullptr;
    }
    *out_length = length;
    return data;
}

// ---- Information items ---------------------------------------------------------------------
struct Item {
    // In the list an item is a 16-bit length, a 16-bit kind, then the value, padded to a multiple
    // of 4. fValue points into the list.
    uint32_t fKind;
    const uint8_t* fValue;
    uint32_t fLength;
};

// Steps to the next item of the list at *offset; false at its end (a length
// of 0xFFFF or an item longer than what remains).
bool NextItem(const uint8_t* items, uint32_t length, uint32_t* offset, Item* out)
{
    if (*offset > length || length - *offset < 4)
        return false;
    const uint8_t* head = items + *offset;
    const uint32_t item_length = Get16(head);
    if (item_length == 0xFFFF || item_length > length - *offset - 4)
        return false;
    *out = {Get16(head + 2), head + 4, item_length};
    // A 5-byte value takes 4 + 8 = 12 bytes. The last item may lack its padding: with 9 bytes left
    // it is still accepted, and the offset goes to the end of the list, not past it.
    const uint32_t step = 4 + ((item_length + 3) & ~3u);
    *offset = step > length - *offset ? length : *offset + step;
    return true;
}

// Gives the first item of the kind. The output is overwritten by each item passed on the way, so
// it holds the answer only when the result is true.
bool FindItem(const uint8_t* items, uint32_t length, uint32_t kind, Item* out)
{
    uint32_t offset = 0;
    while (NextItem(items, length, &offset, out))
        if (out->fKind == kind)
            return true;
    return false;
}

// ---- The pattern database ------------------------------------------------------------------
void FreePatterns(ScanLibPatterns* patterns)
{
    if (!patterns)
        return;
    ScanLib_Free(patterns->fPatterns);
    ScanLib_Free(patterns->fData);
    ScanLib_Free(patterns);
}

// The patterns of the database data, which the record takes over; none
// (and the data freed) when it is damaged or memory runs out.
ScanLibPatterns* LoadPatterns(uint8_t* data, uint32_t length)
{
    // The data is a row of records, each a 32-bit length and that many bytes of items. This pass
    // counts and checks them all, which lets the second pass go without bounds tests. With 10
    // bytes left a length of 6 fits and 7 is damage.
    uint32_t count = 0;
    for (uint32_t at = 0; at < length;) {
        if (length - at < 4 || Get32(data + at) > length - at - 4) {
            ScanLib_Free(data);
            Fail(SCANLIB_E_BAD_DATABASE);
            return nullptr;
        }
        at += 4 + Get32(data + at);
        ++count;
    }
    auto* patterns = static_cast<ScanLibPatterns*>(ScanLib_Alloc(sizeof(ScanLibPatterns)));
    auto* table = static_cast<ScanLibPattern*>(ScanLib_Alloc(uint32_t(sizeof(ScanLibPattern)) * count));
    if (!patterns || !table) {
        ScanLib_Free(patterns);
        ScanLib_Free(table);
        ScanLib_Free(data);
        return nullptr;
    }
    *patterns = {data, count, 0, table};
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ScanLibPattern& p = table[i];
        p = {data + at + 4, Get32(data + at), nullptr, 0, 0};
        at += 4 + p.fLength;
        Item item{};
        // Kind 4 holds the anchor, the bytes searched for. An empty one is skipped, as Contains
        // reads its first byte; the longest sets how much Match keeps between pieces.
        if (FindItem(p.fItems, p.fLength, 4, &item) && item.fLength > 0) {
            p.fAnchor = item.fValue;
            p.fAnchorLength = item.fLength;
            if (item.fLength > patterns->fLongestAnchor)
                patterns->fLongestAnchor = item.fLength;
        }
        if (FindItem(p.fItems, p.fLength, 1, &item) && item.fLength > 0) {
            // Kind 1 is a count byte and that many set numbers, the count cut to the bytes
            // present: 02 00 03 sets bits 0 and 3, so fSets is 9, given that both are below
            // SCANLIB_PATTERN_SETS. Larger numbers are left out before the shift.
            const uint32_t n = item.fValue[0] < item.fLength - 1 ? item.fValue[0] : item.fLength - 1;
            for (uint32_t k = 0; k < n; ++k)
                if (item.fValue[1 + k] < SCANLIB_PATTERN_SETS)
                    p.fSets |= 1u << item.fValue[1 + k];
        } else {
            // Without the item a pattern belongs to every set; an item with a count of 0 puts it
            // in none.
            p.fSets = ~0u;
        }
    }
    return patterns;
}

void FreeConfig(ScanLibConfig* config)
{
    if (!config)
        return;
    ScanLib_Free(config->fText);
    ScanLib_Free(config);
}

ScanLibConfig* LoadConfig(ScanLibStoreFile* file)
{
    uint32_t length = 0;
    uint8_t* text = ReadWhole(file, &length);
    if (!text)
        return nullptr;
    auto* config = static_cast<ScanLibConfig*>(ScanLib_Alloc(sizeof(ScanLibConfig)));
    if (!config) {
        ScanLib_Free(text);
        return nullptr;
    }
    *config = {reinterpret_cast<char*>(text), length};
    return config;
}

// Fills the shared state from the library's store files. What cannot be
// read stays empty, and scans then fail with the library's code.
void SetUpShared(ScanLibrary* library)
{
    uint32_t length = 0;
    if (uint8_t* data = ReadWhole(library->fDatabase, &length)) {
        gShared.fReader = LoadPatterns(data, length);
        // Both fields name one record, so TearDownShared frees it through fReader alone.
        // LoadPatterns owns the data from the call on, even if it fails.
        gShared.fPatternSets = gShared.fReader;
    }
    gShared.fConfig = LoadConfig(library->fConfigFile);
}

void TearDownShared()
{
    FreePatterns(gShared.fReader);
    FreeConfig(gShared.fConfig);
    gShared = {};
}

}  // namespace

// ---- Library records -----------------------------------------------------------------------
ScanLibrary* ScanLib_Open()
{
    if (ScanLib_StartPlatform() != 0)
        return nullptr;
    auto* library = static_cast<ScanLibrary*>(ScanLib_Alloc(sizeof(ScanLibrary)));
    if (library) {
        *library = {&gShared, kLockHandle, nullptr, nullptr};
        library->fDatabase = ScanLib_OpenStoreFile(SCANLIB_DATABASE_FILE, SCANLIB_STORE_READ);
        if (library->fDatabase)
            library->fConfigFile = ScanLib_OpenStoreFile(SCANLIB_CONFIG_FILE, SCANLIB_STORE_READ);
    }
    // One exit for three failures. The configuration file is opened only after the database, so a
    // null fConfigFile covers both, and ScanLib_CloseStoreFile accepts the null handle.
    if (!library || !library->fConfigFile) {
        if (library)
            ScanLib_CloseStoreFile(library->fDatabase);
        ScanLib_Free(library);
        ScanLib_StopPlatform();
        return nullptr;
    }
    // Only the first record loads the shared state. A database or configuration that fails to load
    // does not fail the open; the scans report it.
    if (gLibraryUsers++ == 0)
        SetUpShared(library);
    return library;
}

int32_t ScanLib_Close(ScanLibrary* library)
{
    if (!library) {
        Fail(SCANLIB_E_NULL_ARGUMENT);
        return -1;
    }
    // Scans opened on this record still point to it, so they must be out of use before the close.
    ScanLib_CloseStoreFile(library->fDatabase);
    ScanLib_CloseStoreFile(library->fConfigFile);
    ScanLib_Free(library);
    if (--gLibraryUsers == 0)
        TearDownShared();
    ScanLib_StopPlatform();
    return 0;
}

uint32_t ScanLib_LastError(const ScanLibrary*) { return gLastError; }

ScanLibScan* ScanLib_ScanOpen(ScanLibrary* library)
{
    if (!library) {
        Fail(SCANLIB_E_NULL_ARGUMENT);
        return nullptr;
    }
    auto* scan = static_cast<ScanLibScan*>(ScanLib_Alloc(sizeof(ScanLibScan)));
    if (scan)
        *scan = {library, nullptr, nullptr, 0};
    return scan;
}

int32_t ScanLib_ScanClose(ScanLibScan* scan)
{
    if (!scan) {
        Fail(SCANLIB_E_NULL_ARGUMENT);
        return -1;
    }
    ScanLib_Free(scan);
    return 0;
}

// ---- Configuration -------------------------------------------------------------------------
int32_t ScanLib_GetConfigValue(const ScanLibConfig* config, const char* section, const char* key,
                               const char** out_value, uint32_t* out_length)
{
    // On success the value points into the loaded text, without terminator, and lasts until the
    // configuration is freed. On failure both outputs keep the caller's values, which
    // ScanLib_IsScanEnabled uses for its default.
    const size_t section_length = std::strlen(section);
    const size_t key_length = std::strlen(key);
    bool found_section = false;
    bool in_section = false;
    const char* text = config ? config->fText : nullptr;
    const uint32_t length = config ? config->fLength : 0;
    for (uint32_t at = 0; at < length;) {
        uint32_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        uint32_t line_end = end;
        if (line_end > at && text[line_end - 1] == '\r')
            --line_end;
        const char* line = text + at;
        const uint32_t n = line_end - at;
        if (n >= 2 && line[0] == '[' && line[n - 1] == ']') {
            // Only the first section of the name counts.
            if (found_section)
                break;
            in_section = n - 2 == section_length && std::memcmp(line + 1, section, section_length) == 0;
            found_section = in_section;
        } else if (in_section && n > key_length && line[key_length] == '=' &&
                   std::memcmp(line, key, key_length) == 0) {
            *out_value = line + key_length + 1;
            *out_length = n - uint32_t(key_length) - 1;
            return 0;
        }
        at = end + 1;
    }
    Fail(found_section ? SCANLIB_E_NO_KEY : SCANLIB_E_NO_SECTION);
    return -1;
}

int32_t ScanLib_IsScanEnabled(const ScanLibScan* scan)
{
    const char* value = "1";
    uint32_t length = 1;
    const uint32_t saved = gLastError;
    // A missing key or section reads as "1", and is no error of the scan.
    if (ScanLib_GetConfigValue(scan->fLibrary->fShared->fConfig, "default", "ScanEnable", &value, &length) != 0)
        gLastError = saved;
    // Reads the value as a number with an optional sign and asks whether it is other than 0,
    // without building it, so a long one cannot overflow: "-007" gives 1, while "00", "yes" and an
    // empty value give 0.
    uint32_t at = 0;
    if (at < length && (value[at] == '-' || value[at] == '+'))
        ++at;
    for (; at < length && value[at] >= '0' && value[at] <= '9'; ++at)
        if (value[at] != '0')
            return 1;
    return 0;
}

// ---- Pattern information and hits ----------------------------------------------------------
int32_t ScanLib_ReadPatternInfo(const uint8_t* items, uint32_t length, ScanLibPatternInfo* out)
{
    std::memset(out, 0, sizeof *out);
    uint32_t offset = 0;
    Item item{};
    // Unlike FindItem this goes through the whole list, so of two usable items of one kind the
    // later counts.
    while (NextItem(items, length, &offset, &item)) {
        switch (item.fKind) {
        case 2: {
            const uint32_t n = item.fLength < SCANLIB_NAME_MAX ? item.fLength : SCANLIB_NAME_MAX;
            std::memcpy(out->fName, item.fValue, n);
            out->fName[n] = '\0';
            break;
        }
        case 5:
            if (item.fLength >= 2)
                out->fValueA = Get16(item.fValue);
            break;
        case 6:
            // The second byte is the severity ScanAdapter_HitLevel reads: 00 03 gives 0x0300 and
            // so severity 3.
            if (item.fLength >= 2)
                out->fValueB = Get16(item.fValue);
            break;
        case 1:
            if (item.fLength >= 1) {
                uint32_t n = item.fValue[0];
                if (n > item.fLength - 1)
                    n = item.fLength - 1;
                if (n > SCANLIB_COUNTED_MAX)
                    n = SCANLIB_COUNTED_MAX;
                std::memcpy(out->fCounted, item.fValue + 1, n);
                out->fCountedLength = n;
            }
            break;
        default:  // kinds 3, 4, 7 and unknown ones
            break;
        }
    }
    return 0;
}

namespace {

char* CopyText(const char* text, uint32_t length, bool* failed)
{
    if (!text)
        return nullptr;
    auto* copy = static_cast<char*>(ScanLib_Alloc(length + 1));
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

ScanLibHit* ScanLib_NewHit(const char* name, uint32_t name_length, const char* text, uint32_t text_length,
                           uint32_t value_a, uint32_t value_b)
{
    auto* hit = static_cast<ScanLibHit*>(ScanLib_Alloc(sizeof(ScanLibHit)));
    if (!hit)
        return nullptr;
    bool failed = false;
    *hit = {nullptr, CopyText(name, name_length, &failed), nullptr, value_a, value_b};
    // fText is still null if the name could not be copied, so ScanLib_DeleteHit frees just what
    // was made.
    if (!failed)
        hit->fText = CopyText(text, text_length, &failed);
    if (failed) {
        ScanLib_DeleteHit(hit);
        return nullptr;
    }
    return hit;
}

void ScanLib_DeleteHit(ScanLibHit* hit)
{
    if (!hit)
        return;
    ScanLib_Free(hit->fName);
    ScanLib_Free(hit->fText);
    ScanLib_Free(hit);
}

void ScanLib_FreeHits(ScanLibResult* result)
{
    // Frees the hits but leaves fFirst and fCount as they were, so the record must be dropped or
    // reset next, as FreeResult drops it.
    for (ScanLibHit* hit = result ? result->fFirst : nullptr; hit;) {
        ScanLibHit* next = hit->fNext;
        ScanLib_DeleteHit(hit);
        hit = next;
    }
}

// ---- Scanning ------------------------------------------------------------------------------
namespace {

bool Contains(const uint8_t* hay, uint32_t hay_length, const uint8_t* needle, uint32_t needle_length)
{
    if (needle_length > hay_length)
        return false;
    for (uint32_t i = 0; i + needle_length <= hay_length; ++i)
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, needle_length) == 0)
            return true;
    return false;
}

// The detection a candidate's signature program gives: 0 with its text, or
// the program's error code.
int32_t RunProgram(const ScanLibPattern& p, const uint8_t** out_text, uint32_t* out_length)
{
    Item program{};
    if (!FindItem(p.fItems, p.fLength, 3, &program) || program.fLength < 1)
        return SCANLIB_PROGRAM_NONE;
    // Kind 3 is a length byte and the text: 03 and three more bytes pass, while 05 and three more
    // give SCANLIB_PROGRAM_TEXT_OUTSIDE. The text is cut to SCANLIB_TEXT_MAX, not copied, and
    // points into the database.
    const uint32_t n = program.fValue[0];
    if (n > program.fLength - 1)
        return SCANLIB_PROGRAM_TEXT_OUTSIDE;
    *out_text = program.fValue + 1;
    *out_length = n < SCANLIB_TEXT_MAX ? n : SCANLIB_TEXT_MAX;
    return 0;
}

// Marks in `candidates` every pattern of the set whose bytes occur in the
// data, read in pieces; the tail of each piece is kept so that bytes split
// over two pieces still match.
int32_t Match(ScanLibScan* scan, const ScanLibPatterns* patterns, uint32_t set_bit, uint8_t* candidates)
{
    // One byte less than the longest anchor is enough: with a longest of 4, an anchor split over
    // two pieces has at most 3 bytes in the first, and those 3 are kept. The buffer holds this
    // tail and a full piece.
    const uint32_t keep = patterns->fLongestAnchor > 1 ? patterns->fLongestAnchor - 1 : 0;
    auto* work = static_cast<uint8_t*>(ScanLib_Alloc(keep + SCANLIB_PIECE));
    if (!work)
        return -1;
    uint32_t held = 0;
    const ScanLibDataDesc* desc = scan->fDesc;
    for (uint32_t offset = 0; offset < scan->fLength;) {
        const uint32_t want = scan->fLength - offset < SCANLIB_PIECE ? scan->fLength - offset : SCANLIB_PIECE;
        const int32_t got = desc->fRead(desc->fUser, offset, work + held, want);
        // The source must give all it was asked for, so an fSize greater than the real data fails
        // the scan.
        if (got != int32_t(want)) {
            ScanLib_Free(work);
            Fail(SCANLIB_E_SOURCE);
            return -1;
        }
        offset += want;
        const uint32_t filled = held + want;
        for (uint32_t i = 0; i < patterns->fCount; ++i) {
            const ScanLibPattern& p = patterns->fPatterns[i];
            if (!candidates[i] && p.fAnchor && (p.fSets & set_bit) &&
                Contains(work, filled, p.fAnchor, p.fAnchorLength))
                candidates[i] = 1;
        }
        held = filled < keep ? filled : keep;
        std::memmove(work, work + filled - held, held);
    }
    ScanLib_Free(work);
    return 0;
}

}  // namespace

int32_t ScanLib_RunScan(ScanLibScan* scan)
{
    const ScanLibPatterns* patterns = scan->fLibrary->fShared->fPatternSets;
    auto* candidates = static_cast<uint8_t*>(ScanLib_Alloc(patterns->fCount));
    if (!candidates)
        return -1;
    std::memset(candidates, 0, patterns->fCount);
    // The data kind doubles as the number of the pattern set. ScanLib_ScanData has checked its
    // range, as a shift by 32 or more would be undefined.
    if (Match(scan, patterns, 1u << scan->fDesc->fKind, candidates) != 0) {
        ScanLib_Free(candidates);
        return -1;
    }
    int32_t result = 0;
    for (uint32_t i = 0; i < patterns->fCount && result == 0; ++i) {
        if (!candidates[i])
            continue;
        const ScanLibPattern& p = patterns->fPatterns[i];
        const uint8_t* text = nullptr;
        uint32_t text_length = 0;
        if (const int32_t code = RunProgram(p, &text, &text_length); code != 0) {
            // A pattern whose program fails is passed over and the scan goes on, so the code can
            // be set although the scan returns 0.
            Fail(SCANLIB_E_PROGRAM | uint32_t(code));
            continue;
        }
        ScanLibPatternInfo info;
        ScanLib_ReadPatternInfo(p.fItems, p.fLength, &info);
        ScanLibHit* hit = ScanLib_NewHit(info.fName, uint32_t(std::strlen(info.fName)),
                                         reinterpret_cast<const char*>(text), text_length, info.fValueA,
                                         info.fValueB);
        if (!hit) {
            result = -1;
            break;
        }
        // Asked before the hit is linked, so a negative answer can delete it without touching the
        // list. Hits found earlier stay in the result for its fFree.
        if (scan->fDesc->fHit && scan->fDesc->fHit(scan->fDesc->fUser, hit) < 0) {
            ScanLib_DeleteHit(hit);
            Fail(SCANLIB_E_SOURCE);
            result = -1;
            break;
        }
        // Hits go in at the front: patterns 2 and 5 of the database appear as 5, then 2.
        hit->fNext = scan->fResult->fFirst;
        scan->fResult->fFirst = hit;
        ++scan->fResult->fCount;
    }
    ScanLib_Free(candidates);
    return result;
}

int32_t ScanLib_ScanData(ScanLibScan* scan, const ScanLibDataDesc* desc, ScanLibResult* result)
{
    if (!scan || !desc || !result || !desc->fSize || !desc->fRead) {
        Fail(SCANLIB_E_NULL_ARGUMENT);
        return -1;
    }
    *result = {0, nullptr, ScanLib_FreeHits};
    // fFree is set by now, so the failures below leave a result the caller can free through it.
    const int32_t size = desc->fSize(desc->fUser);
    if (size < 0) {
        Fail(SCANLIB_E_SOURCE);
        return -1;
    }
    const ScanLibShared* shared = scan->fLibrary->fShared;
    if (!shared->fReader || !shared->fConfig) {
        Fail(SCANLIB_E_NO_PATTERN_SETS);
        return -1;
    }
    scan->fDesc = desc;
    scan->fResult = result;
    scan->fLength = uint32_t(size);
    // A switched-off scan looks like one with no hits: 0 and an empty result. The source's bytes
    // and the kind are not looked at in that case.
    if (!ScanLib_IsScanEnabled(scan))
        return 0;
    if (desc->fKind >= SCANLIB_PATTERN_SETS) {
        Fail(SCANLIB_E_SCAN_KIND);
        return -1;
    }
    if (!shared->fPatternSets) {
        Fail(SCANLIB_E_NO_PATTERN_SETS);
        return -1;
    }
    return ScanLib_RunScan(scan);
}

}  // namespace tova2
