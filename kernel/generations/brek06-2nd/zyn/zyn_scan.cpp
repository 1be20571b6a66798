// The pattern-scan library's handle, scan sessions and the scan itself.
#include "zyn_scan.h"

#include "zyn_bytes.h"
#include "zyn_config.h"
#include "zyn_index.h"
#include "zyn_sigdb.h"
#include "zyn_system.h"
#include "zyn_text.h"

namespace {

// Runs signature programs over a caller's data and lists what they detect. ZynScanData takes the
// store lock and feeds the data in pieces to the prefilter; the session's machine then runs the
// programs of the candidate records and reads the data again through Tell, Seek, Read and Write.
// The session holds the current source, list and position, so it serves one scan at a time. The
// store lock is held from Lock to Unlock, and the source's read, write and result callbacks run
// inside that span.
constexpr uint32_t kFeedPiece = 1024;

int Fail(uint32_t code)
{
    ZynSetError(code);
    return -1;
}

// Machine errors arrive negative and keep their magnitude in the low bits: -20 becomes 0x04000000
// + 20, which is 0x04000014.
int MachineFailure(int error) { return Fail(kZynErrorMachine + static_cast<uint32_t>(-error)); }

// ---- The data window's operations over the source --------------------------------------

ZynScanSession* SessionOf(void* user) { return static_cast<ZynScanSession*>(user); }

int32_t Tell(void* user) { return static_cast<int32_t>(SessionOf(user)->position); }

// The offset counts from the start for whence 0, the position for 1 and the end for 2; another
// whence gives base -1 and is refused. The sum is 64-bit, so it cannot wrap. With length 100 and
// whence 2, offset -10 gives 90, offset 0 the end itself, and offset 1 is refused with the
// position unchanged.
int32_t Seek(void* user, int32_t offset, int whence)
{
    ZynScanSession* s = SessionOf(user);
    const int64_t base = whence == 0 ? 0 : whence == 1 ? s->position : whence == 2 ? s->length : -1;
    const int64_t target = base + offset;
    if (base < 0 || target < 0 || target > s->length)
        return -1;
    s->position = static_cast<uint32_t>(target);
    return static_cast<int32_t>(target);
}

int32_t Read(void* user, void* buffer, uint32_t count)
{
    ZynScanSession* s = SessionOf(user);
    if (!s->source->read)
        return -1;
    const uint32_t left = s->length - s->position;
    // A request past the end is cut short, not refused: with 10 bytes left, a count of 64 asks the
    // source for 10.
    const uint32_t asked = count < left ? count : left;
    const int32_t n = s->source->read(s->source->user, s->position, buffer, asked);
    // A source that claims more than it was asked for cannot have given it.
    if (n < 0 || static_cast<uint32_t>(n) > asked)
        return -1;
    s->position += static_cast<uint32_t>(n);
    return n;
}

int32_t Write(void* user, const void* buffer, uint32_t count)
{
    ZynScanSession* s = SessionOf(user);
    if (!s->source->write)
        return -1;
    const int32_t n = s->source->write(s->source->user, s->position, buffer, count);
    if (n < 0)
        return -1;
    s->position += static_cast<uint32_t>(n);
    return n;
}

// ---- Results -----------------------------------------------------------------------------

void FreeResult(ZynResult* r)
{
    if (!r)
        return;
    ZynFree(r->recordName);
    ZynFree(r->detectionName);
    ZynFree(r->firstText);
    ZynFree(r->secondText);
    ZynFree(r);
}

void ReleaseResults(ZynResultList* list)
{
    if (!list)
        return;
    for (ZynResult* r = list->first; r;) {
        // The link is read first, because FreeResult gives back the memory that holds it.
        ZynResult* next = r->next;
        FreeResult(r);
        r = next;
    }
    // The list itself stays the caller's. Emptied here, it can be released a second time without
    // touching freed results.
    list->first = nullptr;
    list->count = 0;
}

// A terminated copy of at most `limit` bytes.
char* CopyText(const uint8_t* bytes, uint32_t length, uint32_t limit)
{
    const uint32_t n = length < limit ? length : limit;
    char* text = ZynTextAlloc(n);
    if (text) {
        // An empty text is made with null bytes and length 0, so nothing is copied and only the
        // terminator is written.
        if (n > 0)
            ZynMemMove(text, bytes, n);
        text[n] = 0;
    }
    return text;
}

uint32_t ValueOf(const uint8_t* record, uint32_t length, uint16_t tag)
{
    ZynRecordItem item;
    // An absent item and one shorter than 4 bytes both read as 0. The item is filled only when the
    // find succeeds, so its length is tested second.
    return ZynRecordItem_Find(record, length, tag, &item) && item.length >= 4 ? ZynGet32(item.data) : 0;
}

// The first text item of `kind`, or an empty text.
char* TextOf(const uint8_t* record, uint32_t length, uint16_t kind)
{
    ZynRecordItem item;
    for (bool more = ZynRecordItem_Begin(record, length, &item); more;
         more = ZynRecordItem_Next(record, length, &item)) {
        // A text item starts with its 16-bit kind: an item of 12 bytes holds 2 of kind and 10 of
        // text.
        if (item.tag == kZynItemText && item.length >= 2 && ZynGet16(item.data) == kind)
            return CopyText(item.data + 2, item.length - 2u, kZynResultTextSize);
    }
    // A missing text is an empty string, so null from here can only mean that memory ran out;
    // MakeResult relies on that.
    return CopyText(nullptr, 0, 0);
}

// The result of a detection by the record, or null without memory.
ZynResult* MakeResult(const uint8_t* record, uint32_t length, const char* detectionName)
{
    auto* r = static_cast<ZynResult*>(ZynAlloc(sizeof(ZynResult)));
    if (!r)
        return nullptr;
    *r = {};
    ZynRecordItem item;
    if (ZynRecordItem_Find(record, length, kZynItemName, &item))
        r->recordName = CopyText(item.data, item.length, kZynDetectionNameSize);
    else
        r->recordName = CopyText(nullptr, 0, 0);
    r->detectionName = ZynTextDuplicate(detectionName);
    r->firstText = TextOf(record, length, 1);
    r->secondText = TextOf(record, length, 2);
    r->valueA = ValueOf(record, length, kZynItemValueA);
    r->valueB = ValueOf(record, length, kZynItemValueB);
    if (!r->recordName || !r->detectionName || !r->firstText || !r->secondText) {
        FreeResult(r);
        ZynSetError(kZynErrorNoMemory);
        return nullptr;
    }
    return r;
}

// ---- The scan ----------------------------------------------------------------------------

int FeedAll(ZynScanSession* s, ZynPrefilter* prefilter)
{
    uint8_t piece[kFeedPiece];
    const ZynDataSource* source = s->source;
    // Data of 2500 bytes goes in as 1024, 1024 and 452; empty data feeds nothing and succeeds.
    for (uint32_t offset = 0; offset < s->length;) {
        const uint32_t left = s->length - offset;
        const uint32_t n = left < kFeedPiece ? left : kFeedPiece;
        // Here a short read is a failure, unlike in Read: the prefilter would otherwise be fed
        // stale bytes of the piece.
        if (!source->read || source->read(source->user, offset, piece, n) != static_cast<int32_t>(n) ||
            ZynPrefilter_Feed(prefilter, piece, n) != 0) {
            return Fail(kZynErrorSource);
        }
        offset += n;
    }
    return 0;
}

// Runs every candidate's program; a result refused or no memory ends it.
int RunCandidates(ZynScanSession* s, ZynPrefilter* prefilter)
{
    ZynMachine* machine = s->machine;
    const uint8_t* record = nullptr;
    uint32_t length = 0;
    uint32_t number = 0;
    int more = ZynPrefilter_First(prefilter, &record, &length, &number);
    // Without a candidate the machine is never attached to the data, so there is nothing to detach
    // either.
    if (!more)
        return 0;
    if (const int e = ZynMachine_AttachData(machine, &s->ops); e != 0)
        return MachineFailure(e);
    int result = 0;
    // Once the data is attached, the loop is left by break and not by return, so that the detach
    // below it runs.
    for (; more && result == 0; more = ZynPrefilter_Next(prefilter, &record, &length, &number)) {
        ZynRecordItem program;
        if (!ZynRecordItem_Find(record, length, kZynItemProgram, &program))
            continue;
        // A program that fails does not end the scan. Its reason stays in the error word, so a
        // scan can return 0 with that word set.
        if (const int e = ZynMachine_Run(machine, nullptr, program.data, program.length); e != 0) {
            (void)MachineFailure(e);
            continue;
        }
        if (!ZynMachine_Detected(machine))
            continue;
        char name[kZynDetectionNameSize + 1];
        (void)ZynMachine_Name(machine, name, sizeof name);
        ZynResult* r = MakeResult(record, length, name);
        if (!r) {
            result = -1;
            break;
        }
        const ZynDataSource* source = s->source;
        // A negative answer refuses the result and ends the scan. The result is not in the list
        // yet, so it is freed here; those linked earlier stay for the caller.
        if (source->result && source->result(source->user, 1, r) < 0) {
            FreeResult(r);
            result = Fail(kZynErrorSource);
            break;
        }
        r->next = s->results->first;
        s->results->first = r;
        ++s->results->count;
    }
    (void)ZynMachine_DetachData(machine);
    return result;
}

int Scan(ZynScanSession* s, ZynPrefilter* prefilter)
{
    // The whole source goes through the prefilter before the first candidate is asked for.
    if (FeedAll(s, prefilter) != 0)
        return -1;
    const ZynSystemRecord* system = ZynStoreSystem();
    int slot = -1;
    if (system->moduleImage != 0) {
        const auto* image = static_cast<const uint8_t*>(ZynPoolPointer(system->moduleImage));
        if (const int e = ZynMachine_AttachModule(s->machine, image, ZynPoolBlockBytes(system->moduleImage)); e != 0)
            return MachineFailure(e);
        // The image's word at 20 is its slot, which ZynModuleImage_Check limits to 0 to 15. It is
        // kept for the detach; -1 means that no module was attached.
        slot = static_cast<int>(ZynGet32(image + 20));
    }
    const int result = RunCandidates(s, prefilter);
    if (slot >= 0)
        (void)ZynMachine_DetachModule(s->machine, static_cast<uint32_t>(slot));
    return result;
}

// The store lock with the configuration and the database bound and open.
int Lock(ZynLibrary* library, ZynSystemRecord* system)
{
    // The records in the shared pool take pointers to this process's file objects, which mean
    // nothing in another process. They may be bound only while the lock is held, so each failure
    // below unbinds what it bound before the release.
    if (ZynSemaphoreWait(library->lock) != 0)
        return -1;
    ZynConfig_BindFile(system->configuration, library->configuration);
    // A store that the initialisation did not fill has no database to open.
    if (system->signatureDatabase == 0) {
        ZynSetError(kZynErrorNotOpen);
    } else if (ZynSigDB_BindFile(system->signatureDatabase, library->database) == 0) {
        if (ZynSigDB_Open(system->signatureDatabase, kZynSigDBRead) == 0)
            return 0;
        (void)ZynSigDB_BindFile(system->signatureDatabase, nullptr);
    }
    ZynConfig_BindFile(system->configuration, nullptr);
    (void)ZynSemaphoreRelease(library->lock);
    return -1;
}

void Unlock(ZynLibrary* library, ZynSystemRecord* system)
{
    // The order matters: ZynSigDB_BindFile refuses a database that is still open, so the close
    // comes first, and the lock goes last, when no pointer of this process is left in the pool.
    ZynSigDB_Close(system->signatureDatabase);
    (void)ZynSigDB_BindFile(system->signatureDatabase, nullptr);
    ZynConfig_BindFile(system->configuration, nullptr);
    (void)ZynSemaphoreRelease(library->lock);
}

// The user field stays null in this shared constant; ZynScanOpen sets it in each session's own
// copy.
constexpr ZynDataOps kSessionOps = {nullptr, Tell, Seek, Read, Write};

}  // namespace

ZynLibrary* ZynLibraryOpen()
{
    if (ZynStoreAttach() != 0)
        return nullptr;
    auto* library = static_cast<ZynLibrary*>(ZynAlloc(sizeof(ZynLibrary)));
    if (library) {
        *library = {ZynStoreSystem(), nullptr, nullptr, ZynSemaphoreOpen(kZynStoreLockName)};
        if (library->lock) {
            library->database = ZynFileRef_New("zyn.sdb");
            library->configuration = ZynFileRef_New("zyn.cfg");
            // The signature engine needs no start.
            if (library->database && library->configuration)
                return library;
        }
        // Both references are still null when the semaphore did not open, and one may be when its
        // creation failed, so each is tested before its release.
        if (library->database)
            library->database->release(library->database);
        if (library->configuration)
            library->configuration->release(library->configuration);
        ZynSemaphoreClose(library->lock);
        ZynFree(library);
    }
    ZynStoreDetach();
    return nullptr;
}

// Sessions keep a pointer to the library and ZynScanData follows it, so no scan may run on them
// after this call.
int ZynLibraryClose(ZynLibrary* library)
{
    if (!library)
        return Fail(kZynErrorNullArgument);
    library->database->release(library->database);
    library->configuration->release(library->configuration);
    ZynSemaphoreClose(library->lock);
    ZynFree(library);
    ZynStoreDetach();
    return 0;
}

uint32_t ZynGetLastError(ZynLibrary* library)
{
    // The error word is not a field of the library. A null handle overwrites it, so an earlier
    // reason is lost.
    if (!library)
        ZynSetError(kZynErrorNullArgument);
    return ZynGetError();
}

ZynScanSession* ZynScanOpen(ZynLibrary* library)
{
    if (!library) {
        ZynSetError(kZynErrorNullArgument);
        return nullptr;
    }
    auto* s = static_cast<ZynScanSession*>(ZynAlloc(sizeof(ZynScanSession)));
    if (!s)
        return nullptr;
    *s = {library, nullptr, nullptr, 0, 0, ZynMachine_New(), kSessionOps};
    // The window callbacks find the session by this address, so a session must not be copied or
    // moved.
    s->ops.user = s;
    if (!s->machine) {
        ZynFree(s);
        return nullptr;
    }
    return s;
}

int ZynScanClose(ZynScanSession* session)
{
    if (!session)
        return Fail(kZynErrorNullArgument);
    ZynMachine_Delete(session->machine);
    ZynFree(session);
    return 0;
}

int ZynScanData(ZynScanSession* session, const ZynDataSource* source, ZynResultList* results)
{
    if (!session || !source || !results)
        return Fail(kZynErrorNullArgument);
    // The list is emptied without freeing, so results of an earlier scan must be released before
    // the list is passed in again.
    results->count = 0;
    results->first = nullptr;
    // Set ahead of the steps that can still fail, so that the caller can release the list after a
    // failed scan too.
    results->release = ReleaseResults;
    // A source without a length callback counts as one that failed. The length is asked for before
    // the lock is taken.
    const int32_t length = source->length ? source->length(source->user) : -1;
    if (length < 0)
        return Fail(kZynErrorSource);
    session->source = source;
    session->results = results;
    session->length = static_cast<uint32_t>(length);
    session->position = 0;

    ZynLibrary* library = session->library;
    ZynSystemRecord* system = ZynStoreSystem();
    if (!system)
        return Fail(kZynErrorNullArgument);
    if (Lock(library, system) != 0)
        return -1;
    int result = 0;
    // A scan type that the configuration turns off gives 0 and an empty list, and the data is
    // never read.
    if (ZynConfig_ScanEnabled(system->configuration, source->scanType)) {
        ZynPrefilter* prefilter = nullptr;
        if (system->signatureIndex == 0)
            result = Fail(kZynErrorNoIndex);
        else if (!(prefilter = ZynPrefilter_New(system->signatureIndex, source->scanType)))
            result = -1;
        else
            result = Scan(session, prefilter);
        ZynPrefilter_Delete(prefilter);
    }
    Unlock(library, system);
    return result;
}
