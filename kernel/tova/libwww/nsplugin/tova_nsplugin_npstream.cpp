// Plug-in streams of registry instances: each progress pass of the page
// depot moves a stream from its content's header through `newstream`,
// `writeready`/`write`, `destroystream` to the URL notification.
//
// Every call into the plug-in may re-enter the host (a plug-in ends its own
// stream from `write`): the stream record is read again after each call and
// only the fields the step owns are written back.
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

using Record = TPageInclusion_NPStream;

// Stands in wherever the content has no type id or its id has no name. The same text serves both
// the class lookup in Open and the type argument of `newstream`, so a class registered for it can
// take such streams.
constexpr const char kUnknownType[] = "application/x-unknown-content-type";
// The MIME registry's flag of a type whose stream is named by its data.
constexpr uint32_t kGuessedFromData = 0x20;

Record Read(TPageDepot* depot, tova_pix pix) { return TTree_ReadItem<Record>(&depot->fTree, pix); }

// The record is read fresh, edited and written back whole, so the edit must stay short and must
// not call a plug-in: whatever a re-entrant call stored in between would be overwritten by the
// older copy.
template <typename Edit>
void Update(TPageDepot* depot, tova_pix pix, Edit edit)
{
    Record r = Read(depot, pix);
    edit(r);
    TTree_WriteItem(&depot->fTree, pix, r);
}

void SetState(TPageDepot* depot, tova_pix pix, int32_t state)
{
    Update(depot, pix, [&](Record& r) { r.fState = state; });
}

// Only the common TPageInclusion part is read at first. Both the kind the item was allocated as
// and the type it has now must be NPSTREAM before the other functions may read it as a Record.
bool IsStream(TPageDepot* depot, tova_pix pix)
{
    if (!depot || !pix)
        return false;
    const TPageInclusion r = TTree_ReadItem<TPageInclusion>(&depot->fTree, pix);
    return r.fAllocKind == TOVA_PAGEINCL_TYPE_NPSTREAM && r.fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM;
}

// Null when the depot is nil, has no pane or its pane has no browser. Callers take that as having
// no plug-in to work for and return early.
TNSPlugin* RegistryOf(TPageDepot* depot)
{
    TBrowser* browser = depot && depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    return browser ? &browser->fPlugins : nullptr;
}

// An instance under the uncertain class has no plug-in behind it yet, and a dead one may not be
// called any more. Lock relies on this test before each call into a plug-in here.
bool Started(TNSPlugin* registry, tova_pix instance)
{
    const tova_pix cls = TNSPlugin_InstanceClass(registry, instance);
    return cls && cls != TNSPlugin_UncertainClass(registry) &&
           !(TNSPlugin_ReadInstance(registry, instance).fFlags & TOVA_NSPI_DEAD);
}

// The reason a content ended with: 2 cancelled without an error, else 1.
int32_t BrokenOrFailed(const TContent* content)
{
    return content && TContent_IsAbort(content) && !TContent_IsError(content) ? TOVA_NPREASON_BREAK
                                                                               : TOVA_NPREASON_NETWORK;
}

// The plug-in wants no more of the stream's data: its load stops. A
// full-page plug-in's own data is the pane's document, which nothing else
// reads: once the plug-in lets it go (to read it by ranges, or refusing a
// write), so does the pane, and its load ends.
void LetContentGo(TPageDepot* depot, tova_pix pix)
{
    const Record r = Read(depot, pix);
    if (!r.fBase.fContent)
        return;
    TContent_Abort(r.fBase.fContent);
    TContent* document = depot->fPane ? depot->fPane->fPageContent : nullptr;
    // All conditions must hold before the pane's document is aborted. A stream the plug-in
    // requested itself carries no SOURCE flag, so ending one on a full-page plug-in's page leaves
    // the document loading.
    if ((r.fFlags & TOVA_NPSTREAMINC_SOURCE) && (depot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN) && document &&
        TContent_ContentSpec(document) == TContent_ContentSpec(r.fBase.fContent))
        TContent_Abort(document);
}

// The reason `destroystream` is given.
int32_t CloseReason(const TContent* content, TStreamContent* streamContent)
{
    if (streamContent) {
        if (TStreamContent_IsAbort(streamContent))
            return TOVA_NPREASON_BREAK;
        if (TStreamContent_IsError(streamContent))
            return TOVA_NPREASON_NETWORK;
        // Closing before the end, say after a failed `write`, finds neither abort nor error but an
        // unfinished body. The plug-in must not be told DONE for that, so it gets the network
        // reason.
        if (!TStreamContent_IsComplete(streamContent)) {
            TStreamContent_Abort(streamContent);
            return TOVA_NPREASON_NETWORK;
        }
        return TOVA_NPREASON_DONE;
    }
    if (!content)
        return TOVA_NPREASON_NETWORK;
    if (TContent_IsAbort(content) && !TContent_IsError(content))
        return TOVA_NPREASON_BREAK;
    // DONE needs the done bit without the failed bit and without an error, so a body that merely
    // stopped growing is reported as a network failure.
    const uint32_t done = TContent_CheckDone(content);
    if (!(done & TOVA_CONTENT_DONE) || (done & TOVA_CONTENT_FAILED) || TContent_IsError(content))
        return TOVA_NPREASON_NETWORK;
    return TOVA_NPREASON_DONE;
}

// The NPStream the plug-in is handed, with a copy of the stream's URL that
// lives as long as it: the plug-in may keep the text while it holds the stream.
NPStream* NewNPStream(TPageDepot* depot, tova_pix pix, const Record& r)
{
    TovaLocked<const char, TFixedString> url(r.fBase.fURL);
    const char* text = url.get() ? url.get() + TOVA_FIXEDSTRING_TEXT : "";
    const int32_t length = url.get() ? TFixedString_Length(r.fBase.fURL) : 0;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
    // Struct and URL text share one block: for a URL of 20 characters it is the struct's size plus
    // 21 bytes, the text starting right behind the struct. One free in FreeNPStream therefore
    // releases both, and the url pointer must not be freed by itself.
    auto* stream = static_cast<NPStream*>(tova_std_memory_zeroalloc(int32_t(sizeof(NPStream)) + length + 1));
    if (!stream)
        return nullptr;
    char* copy = reinterpret_cast<char*>(stream + 1);
    std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    stream->ndata = stream;
    stream->url = copy;
    const int32_t size = r.fBase.fContent ? TContent_ContentLength(r.fBase.fContent) : 0;
    // A length that is unknown or zero is given as 0, so the plug-in cannot tell an empty body
    // from one of unknown size by this field.
    stream->end = size > 0 ? uint32_t(size) : 0;
    stream->notifyData = r.fNotifyData;
    // These two fields are the way back from the plug-in's pointer to the record:
    // TNSPlugin_DestroyNPStream has nothing else to find the stream by.
    stream->fDepot = depot;
    stream->fStreamPix = uint32_t(pix);
    return stream;
}

// The field is cleared before the memory goes, so the record does not name a freed block. Calling
// it again, or for a stream that was not opened, does nothing.
void FreeNPStream(TPageDepot* depot, tova_pix pix)
{
    void* stream = Read(depot, pix).fNPStream;
    Update(depot, pix, [](Record& r) { r.fNPStream = nullptr; });
    if (stream)
        tova_std_memory_free(stream);
}

// The file an NP_ASFILE stream is written to, named by the host.
struct TOVA_NSPLUGIN_RECORD TmpFile {
    // Nil once CloseTmpFile has closed the file, which keeps DeleteTmpFile from closing it a
    // second time.
    tova_file fFD;
    TString fPath;      // the host's name in the kernel's path form
    char* fNPFilename;  // the host's name as it gave it, handed to `asfile`
};
using TempNameProc = char* (*)(void* hostData);
using FreeNameProc = void (*)(void* hostData, char* name);

void* HostDataOf(TPageDepot* depot) { return depot->fPane ? depot->fPane->fHostPane : nullptr; }
const TAWSEmbedInterface* EmbedInterfaceOf(TPageDepot* depot)
{
    return depot->fPane ? TBrowserWindow_EmbedInterface(TBrowserPane_Window(depot->fPane)) : nullptr;
}

// The name is the host's memory, so it goes back through the host's own procedure and not through
// the tank. Without that procedure nothing is done.
void GiveNameBack(TPageDepot* depot, char* name)
{
    if (const auto free = TAWSEmbedInterface_Slot<FreeNameProc>(EmbedInterfaceOf(depot), kAWSEmbed_Word16))
        free(HostDataOf(depot), name);
}

// Makes the record item first, then asks the host for a name and opens the file under it. The item
// is linked into the stream only when all of it worked, so on failure the stream still has no file
// and everything taken so far is handed back here.
int32_t CreateTmpFile(TPageDepot* depot, tova_pix pix)
{
    TOVA_ASSERT(!Read(depot, pix).fTmpFile);
    tova_pix item;
    {
        TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
        item = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TmpFile)));
    }
    if (!item)
        return TOVA_E_NOMEM;
    const auto name_proc = TAWSEmbedInterface_Slot<TempNameProc>(EmbedInterfaceOf(depot), kAWSEmbed_Word15);
    char* name = name_proc ? name_proc(HostDataOf(depot)) : nullptr;
    TString path = name ? String_NewCS(name) : tova_vhandle_nil;
    int32_t result = name && path ? TOVA_E_OK : TOVA_E_NOMEM;
    tova_file fd = tova_file_nil;
    if (result == TOVA_E_OK) {
        auto* text = static_cast<char*>(tova_std_vhandle_lock(path));
        // The opener wants the kernel's path form, so the copy is rewritten in place: C:\tmp\a.dat
        // becomes C|/tmp/a.dat. The length stays the same, and the host's own string is left as it
        // was for `asfile`.
        for (char* c = text; *c; ++c)
            *c = *c == '\\' ? '/' : *c == ':' ? '|' : *c;
        // EXCLUSIVE makes the open fail when a file of that name already exists, so another file
        // is not overwritten, nor later removed by DeleteTmpFile.
        fd = tovaFileOpenPeer(text, TOVA_FILE_MODE_WRITE | TOVA_FILE_MODE_CREATE | TOVA_FILE_MODE_EXCLUSIVE);
        tova_std_vhandle_unlock(path);
        result = fd == tova_file_nil ? TOVA_E_GENERIC : TOVA_E_OK;
    }
    if (result != TOVA_E_OK) {
        if (path)
            tova_std_vhandle_free(path);
        if (name)
            GiveNameBack(depot, name);
        TTree_Remove(&depot->fTree, item);
        return result;
    }
    TTree_WriteItem(&depot->fTree, item, TmpFile{fd, path, name});
    Update(depot, pix, [&](Record& r) { r.fTmpFile = item; });
    return TOVA_E_OK;
}

// Bytes for the file; -1 without one or for a short write.
int32_t WriteTmpFile(TPageDepot* depot, tova_pix pix, const char* data, int32_t count)
{
    const tova_pix item = Read(depot, pix).fTmpFile;
    if (!item)
        return -1;
    const TmpFile file = TTree_ReadItem<TmpFile>(&depot->fTree, item);
    const int32_t written = file.fFD == tova_file_nil ? -1 : tovaFileWritePeer(file.fFD, data, count);
    TOVA_ASSERT(written == count || written == -1);
    return written == count ? count : -1;
}

// The name `asfile` hands over once the file is whole.
char* CloseTmpFile(TPageDepot* depot, tova_pix pix)
{
    const tova_pix item = Read(depot, pix).fTmpFile;
    if (!item)
        return nullptr;
    TmpFile file = TTree_ReadItem<TmpFile>(&depot->fTree, item);
    TOVA_ASSERT(file.fFD != tova_file_nil && file.fNPFilename);
    if (file.fFD != tova_file_nil)
        (void)tovaFileClosePeer(file.fFD);
    file.fFD = tova_file_nil;
    TTree_WriteItem(&depot->fTree, item, file);
    return file.fNPFilename;
}

// Closes the file if it is still open, deletes it, and only then returns the name to the host,
// which could otherwise give out the name again while the file exists. With no file it does
// nothing, so the several ending paths can each call it.
void DeleteTmpFile(TPageDepot* depot, tova_pix pix)
{
    const tova_pix item = Read(depot, pix).fTmpFile;
    if (!item)
        return;
    const TmpFile file = TTree_ReadItem<TmpFile>(&depot->fTree, item);
    if (file.fFD != tova_file_nil)
        (void)tovaFileClosePeer(file.fFD);
    if (file.fPath) {
        (void)tovaFileDeletePeer(static_cast<const char*>(tova_std_vhandle_lock(file.fPath)));
        tova_std_vhandle_unlock(file.fPath);
        tova_std_vhandle_free(file.fPath);
    }
    if (file.fNPFilename)
        GiveNameBack(depot, file.fNPFilename);
    TTree_Remove(&depot->fTree, item);
    Update(depot, pix, [](Record& r) { r.fTmpFile = tova_pix_nil; });
}

bool ToFile(uint16_t type) { return type == NP_ASFILE || type == NP_ASFILEONLY; }

// The view of the stream's instance, with its NPStream; false when the
// instance is not one a plug-in runs for.
bool Lock(TNSPlugin* registry, TPageDepot* depot, tova_pix pix, TNSPlugin_LockView* view)
{
    const Record r = Read(depot, pix);
    if (!r.fNPInstancePix || !Started(registry, r.fNPInstancePix))
        return false;
    return TNSPlugin_LockInstance(registry, r.fNPInstancePix, pix, view) ? true : false;
}

// The instance is read again from the record, not remembered from Lock, as the plug-in call in
// between may have changed the record.
void Unlock(TNSPlugin* registry, TPageDepot* depot, tova_pix pix, TNSPlugin_LockView* view)
{
    TNSPlugin_UnlockInstance(registry, Read(depot, pix).fNPInstancePix, pix, view);
}

// Nothing reads the stream content once the plug-in no longer holds the stream.
void DropStreamContent(TPageDepot* depot, tova_pix pix)
{
    TStreamContent* streamContent = Read(depot, pix).fStreamContent;
    if (!streamContent)
        return;
    // The record lets go of the pointer before the abort and delete, so whatever these set off
    // finds no stream content in it. Deliver compares this field after `write` to learn whether
    // its own pointer still lives.
    Update(depot, pix, [](Record& r) { r.fStreamContent = nullptr; });
    TStreamContent_Abort(streamContent);
    TStreamContent_Delete(streamContent);
}

// State 3 of a file stream: the file is whole, the plug-in reads it.
void HandFile(TNSPlugin* registry, TPageDepot* depot, tova_pix pix)
{
    // The file is closed before the lock is tried, so the bytes are on their way to disk when
    // `asfile` runs. If the instance can no longer be locked, the file simply waits for
    // DeleteTmpFile.
    char* name = CloseTmpFile(depot, pix);
    TNSPlugin_LockView view{};
    if (!name || !Lock(registry, depot, pix, &view))
        return;
    if (view.fClass->fNPPFuncs.asfile)
        view.fClass->fNPPFuncs.asfile(view.fNPP, view.fNPStream, name);
    Unlock(registry, depot, pix, &view);
}

// State 4: the plug-in is told the stream is over.
void Close(TNSPlugin* registry, TPageDepot* depot, tova_pix pix)
{
    // The state moves on before the plug-in is called. If `destroystream` re-enters and ends the
    // stream, TNSPlugin_EndStream sees a state past CLOSING and does not call `destroystream` a
    // second time.
    SetState(depot, pix, TOVA_NPSTREAMINC_DESTROYED);
    const Record r = Read(depot, pix);
    // The reason is worked out before the lock and while the stream content still exists, since
    // Finish drops it.
    const int32_t reason = CloseReason(r.fBase.fContent, r.fStreamContent);
    TNSPlugin_LockView view{};
    if (!Lock(registry, depot, pix, &view))
        return;
    if (view.fClass->fNPPFuncs.destroystream && view.fNPStream)
        (void)view.fClass->fNPPFuncs.destroystream(view.fNPP, view.fNPStream, NPError(reason));
    Unlock(registry, depot, pix, &view);
}

// State 6: the owed notification, then nothing is left of the delivery.
void Finish(TPageDepot* depot, tova_pix pix)
{
    // The notification comes first because the lock it takes hands out the record's NPStream,
    // which is freed just below. If Open has already notified, the NOTIFY flag is clear and only
    // the end bits are added.
    TNSPlugin_StreamEnded(depot, pix, BrokenOrFailed(Read(depot, pix).fBase.fContent));
    SetState(depot, pix, TOVA_NPSTREAMINC_END);
    FreeNPStream(depot, pix);
    DropStreamContent(depot, pix);
}

// State 0: the content's type picks the class of a classless instance and
// opens the stream. False while it waits.
bool Open(TNSPlugin* registry, TPageDepot* depot, tova_pix pix)
{
    const Record r = Read(depot, pix);
    TContent* content = r.fBase.fContent;
    const tova_pix instance = r.fNPInstancePix;
    if (!instance)
        return false;
    // A refused or dead instance gets no `newstream`. Returning true lets the step loop go
    // straight on to ENDING and Finish in the same pass.
    if (TNSPlugin_ReadInstance(registry, instance).fFlags & (TOVA_NSPI_REFUSED | TOVA_NSPI_DEAD)) {
        SetState(depot, pix, TOVA_NPSTREAMINC_ENDING);
        return true;
    }
    int32_t type = TContent_ContentType(content);
    // A type the registry marks as named by its data is read from the data first.
    if (type >= 0 && registry->fBrowser &&
        MIMEInfo_IDTestFlags(&registry->fBrowser->fMIMEInfo, type, kGuessedFromData)) {
        const int32_t guessed = TContent_GuessTypeFromData(content);
        if (guessed == TOVA_E_WOULDBLOCK)
            return false;
        if (guessed != TOVA_E_OK) {
            SetState(depot, pix, TOVA_NPSTREAMINC_ENDING);
            return true;
        }
        type = TContent_ContentType(content);
    }
    // Three cases: below -1 there is no type to go by yet, -1 goes on and is named kUnknownType,
    // and 0 or more is an id of the MIME registry.
    if (type < -1) {
        // No header yet: a content that ended without one ends the stream.
        if (!(TContent_CheckDone(content) & TOVA_CONTENT_DONE))
            return false;
        // No NPStream exists yet and `newstream` was not called, so there is nothing to free or
        // destroy: the end is reported and the state jumps directly to END.
        TNSPlugin_StreamEnded(depot, pix, BrokenOrFailed(content));
        SetState(depot, pix, TOVA_NPSTREAMINC_END);
        return true;
    }
    const char* named = type >= 0 && registry->fBrowser ? MIMEInfo_IDToCS(&registry->fBrowser->fMIMEInfo, type) : nullptr;
    const char* text = named ? named : kUnknownType;
    if (TNSPlugin_InstanceClass(registry, instance) == TNSPlugin_UncertainClass(registry)) {
        tova_pix entry = tova_pix_nil;
        const tova_pix cls = TNSPlugin_FindClass(registry, text, -1, nullptr, 0, nullptr, 0, &entry);
        const int32_t attached = cls ? TNSPlugin_AttachInstance(registry, cls, entry, nullptr, instance) : TOVA_E_INVAL;
        // The state is still WAITING here, so a later step runs Open again from the top.
        // Everything above this line must therefore bear being repeated, and the NPStream is made
        // only below it.
        if (attached == TOVA_E_WOULDBLOCK)
            return false;
        // No class for the type, or a failed attach, ends the stream without any plug-in having
        // seen it.
        if (attached != TOVA_E_OK) {
            SetState(depot, pix, TOVA_NPSTREAMINC_ENDING);
            return true;
        }
        TNSPlugin_InvalidateInstance(registry, instance);
    }
    NPStream* stream = NewNPStream(depot, pix, r);
    if (!stream) {
        SetState(depot, pix, TOVA_NPSTREAMINC_ENDING);
        return true;
    }
    // The NPStream and the new state must be stored before the plug-in is called. Lock hands out
    // what the record holds, and a TNSPlugin_DestroyNPStream from inside `newstream` would take a
    // stream still WAITING straight to END, which skips Finish.
    Update(depot, pix, [&](Record& w) {
        w.fNPStream = stream;
        w.fState = TOVA_NPSTREAMINC_OPENED;
    });
    // A request's notification comes as soon as it is answered, before its stream opens.
    TNSPlugin_StreamEnded(depot, pix, TOVA_NPREASON_DONE);
    TNSPlugin_LockView view{};
    if (!Lock(registry, depot, pix, &view)) {
        // ENDING and not CLOSING: the plug-in was not offered the stream through `newstream`, so
        // no `destroystream` is owed.
        SetState(depot, pix, TOVA_NPSTREAMINC_ENDING);
        return true;
    }
    // Preset so that a plug-in that leaves the type untouched gets plain delivery. A class without
    // `newstream` is treated as having refused the stream.
    uint16_t chosen = NP_NORMAL;
    const auto newstream = view.fClass->fNPPFuncs.newstream;
    const NPError made = newstream ? newstream(view.fNPP, const_cast<char*>(text), stream, 0, &chosen)
                                   : NPError(NPERR_GENERIC_ERROR);
    Unlock(registry, depot, pix, &view);
    TOVA_ASSERT(made != NPERR_NO_ERROR || chosen == NP_NORMAL || chosen == NP_ASFILE || chosen == NP_ASFILEONLY);
    Update(depot, pix, [&](Record& w) {
        if (w.fState != TOVA_NPSTREAMINC_OPENED)
            return;  // the plug-in ended the stream itself
        // A refusal also skips CLOSING, as a stream the plug-in did not accept is not destroyed
        // through it. Finish still frees the NPStream.
        if (made != NPERR_NO_ERROR) {
            w.fState = TOVA_NPSTREAMINC_ENDING;
            return;
        }
        w.fStreamType = chosen == NP_ASFILE || chosen == NP_ASFILEONLY ? chosen : uint16_t(NP_NORMAL);
    });
    // An instance in stream-content mode reads what is consumed as it goes, not the whole body;
    // a full-page instance's own data is the pane's content and is read whole.
    const bool fullPageSource = (r.fFlags & TOVA_NPSTREAMINC_SOURCE) && (depot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN);
    // The state is read again because `newstream` may have ended the stream, and a stream content
    // made then would serve no delivery.
    if (Read(depot, pix).fState == TOVA_NPSTREAMINC_OPENED && !fullPageSource &&
        (TNSPlugin_ReadInstance(registry, instance).fFlags & TOVA_NSPI_STREAMCONTENT)) {
        TStreamContent* streamContent = nullptr;
        // The plug-in has accepted the stream by now, so a failure here goes through CLOSING and
        // it still gets its `destroystream`.
        if (TContent_NewStreamContent(nullptr, content, &streamContent) != TOVA_E_OK || !streamContent)
            SetState(depot, pix, TOVA_NPSTREAMINC_CLOSING);
        else
            Update(depot, pix, [&](Record& w) { w.fStreamContent = streamContent; });
    }
    return true;
}

// State 2: what has come and the plug-in is ready for. The step's answer.
int32_t Deliver(TNSPlugin* registry, TPageDepot* depot, tova_pix pix)
{
    const Record r = Read(depot, pix);
    TContent* content = r.fBase.fContent;
    TStreamContent* streamContent = r.fStreamContent;
    // A stream content drops what is consumed, so its available length is already the rest. A
    // plain content keeps the whole body, and fDelivered has to be taken off: 5000 bytes come and
    // 4096 delivered leave 904.
    const int32_t available = streamContent ? TStreamContent_AvailLength(streamContent)
                                            : TContent_CurrentLength(content) - r.fDelivered;
    if (available <= 0) {
        const bool done = streamContent ? TStreamContent_CheckDone(streamContent)
                                        : (TContent_CheckDone(content) & TOVA_CONTENT_DONE) != 0;
        if (!done)
            return INT32_MAX;
        SetState(depot, pix, TOVA_NPSTREAMINC_COMPLETE);
        return -1;
    }
    TNSPlugin_LockView view{};
    if (!Lock(registry, depot, pix, &view)) {
        // Reached only for an opened stream. CLOSING makes Close try the lock again, and if that
        // fails too the stream still moves on to DESTROYED.
        SetState(depot, pix, TOVA_NPSTREAMINC_CLOSING);
        return -1;
    }
    int32_t count = available;
    const NPPluginFuncs& funcs = view.fClass->fNPPFuncs;
    // With 5000 bytes available and a `writeready` of 4096, 4096 are offered now and the other 904
    // on a later step. A file-only stream is not asked, as its data goes to the file alone. A
    // `writeready` of 0 skips the write and leaves the offset as it is.
    if (r.fStreamType != NP_ASFILEONLY && funcs.writeready) {
        const int32_t ready = funcs.writeready(view.fNPP, view.fNPStream);
        count = ready < count ? ready : count;
    }
    int32_t taken = 0;
    if (count > 0) {
        const tova_vhandle body = streamContent ? tova_vhandle_nil : TContent_Content(content);
        auto* data = streamContent ? const_cast<char*>(TStreamContent_LockData(streamContent))
                     : body        ? static_cast<char*>(tova_std_vhandle_lock(body))
                                   : nullptr;
        if (data) {
            // The locked stream content starts at the first unread byte, whereas the body starts
            // at byte 0 and needs the offset added. The offset told to `write` is fDelivered in
            // both cases.
            const char* from = streamContent ? data : data + r.fDelivered;
            taken = r.fStreamType == NP_ASFILEONLY || !funcs.write
                        ? count
                        : funcs.write(view.fNPP, view.fNPStream, r.fDelivered, count, const_cast<char*>(from));
            // An NP_ASFILE stream goes to both, and the file gets just the bytes the plug-in took.
            // If it takes 1000 of 4096, then 1000 are written and the next piece starts at 1000,
            // so the file has neither gaps nor repeats.
            if (ToFile(r.fStreamType) && taken >= 0)
                taken = WriteTmpFile(depot, pix, from, taken < count ? taken : count);
            // Exactly what was locked above is unlocked, and before the record is updated. A lock
            // that gave no data leaves taken at 0, so the same bytes are tried again.
            if (streamContent)
                TStreamContent_UnlockData(streamContent);
            else
                tova_std_vhandle_unlock(body);
        }
    }
    Unlock(registry, depot, pix, &view);
    Update(depot, pix, [&](Record& w) {
        // If the plug-in ended the stream from inside `write`, the state is already ENDING and
        // must stay so; writing CLOSING here would lead to a `destroystream` for a stream it has
        // ended itself.
        if (w.fState != TOVA_NPSTREAMINC_DELIVERING)
            return;
        if (taken < 0)
            w.fState = TOVA_NPSTREAMINC_CLOSING;
        else
            w.fDelivered += taken < count ? taken : count;
    });
    if (taken < 0 && Read(depot, pix).fState == TOVA_NPSTREAMINC_CLOSING) {
        // The reason is read while the content still says how far it came.
        Close(registry, depot, pix);
        LetContentGo(depot, pix);
        return -1;
    }
    // The pointer is from before the call, so it is used only if the record still holds the same
    // one: DropStreamContent may have deleted it meanwhile.
    if (streamContent && taken > 0 && Read(depot, pix).fStreamContent == streamContent)
        (void)TStreamContent_Consume(streamContent, taken < count ? taken : count);
    return 0;
}

}  // namespace

// Turns an inclusion into a stream that waits for an instance. The pointers are overwritten
// without being released, so it must not be run on a stream that still holds an NPStream, a file
// or a stream content. Of the flags only SOURCE is kept; TNSPlugin_RequestStream sets NOTIFY
// afterwards.
tova_bool TNSPlugin_InitStream(TPageDepot* depot, tova_pix inclusion, tova_pix pageEmbed, uint32_t flags)
{
    if (!depot || !inclusion)
        return tova_false;
    (void)TPageDepot_SetInclusionType(depot, inclusion, TOVA_PAGEINCL_TYPE_NPSTREAM);
    if (!IsStream(depot, inclusion))
        return tova_false;
    Update(depot, inclusion, [&](Record& r) {
        r.fFlags = flags & TOVA_NPSTREAMINC_SOURCE;
        r.fState = TOVA_NPSTREAMINC_WAITING;
        r.fStreamType = NP_NORMAL;
        r.fNPInstancePix = tova_pix_nil;
        r.fNPStream = nullptr;
        r.fDelivered = 0;
        r.fNotifyData = nullptr;
        r.fTmpFile = tova_pix_nil;
        r.fStreamContent = nullptr;
        r.fPageEmbedPix = pageEmbed;
    });
    return tova_true;
}

// A bound stream always counts. An unbound one counts only if it is its embed's own source and
// that embed has an instance; a requested stream that has lost its instance does not.
tova_bool TNSPlugin_IsRegistryStream(TPageDepot* depot, tova_pix stream)
{
    if (!IsStream(depot, stream))
        return tova_false;
    const Record r = Read(depot, stream);
    if (r.fNPInstancePix)
        return tova_true;
    if (!(r.fFlags & TOVA_NPSTREAMINC_SOURCE) || !r.fPageEmbedPix)
        return tova_false;
    return TPageDepot_ReadEmbed(depot, r.fPageEmbedPix).fPluginPix ? tova_true : tova_false;
}

// Only the link is set and the state is left alone. A WAITING stream can be opened by the next
// step once it is bound; nil takes the link away again.
void TNSPlugin_BindStream(TPageDepot* depot, tova_pix stream, tova_pix instance)
{
    if (IsStream(depot, stream))
        Update(depot, stream, [&](Record& r) { r.fNPInstancePix = instance; });
}

// Cuts the stream off from its instance without a single plug-in call: no `destroystream`, and
// with NOTIFY cleared no `urlnotify` later. The NPStream is freed here, so the plug-in must not be
// using it any more.
void TNSPlugin_OrphanStream(TPageDepot* depot, tova_pix stream)
{
    if (!IsStream(depot, stream))
        return;
    FreeNPStream(depot, stream);
    DeleteTmpFile(depot, stream);
    DropStreamContent(depot, stream);
    Update(depot, stream, [](Record& r) {
        r.fNPInstancePix = tova_pix_nil;
        r.fState = TOVA_NPSTREAMINC_END;
        r.fFlags &= ~uint32_t(TOVA_NPSTREAMINC_NOTIFY);
    });
}

// With all data there, one call goes from WAITING through OPENED to DELIVERING, offers a piece and
// returns 0. Further calls offer the rest. The one that finds nothing left and the content done
// runs COMPLETE and CLOSING in a row and stops at DESTROYED.
int32_t TNSPlugin_RegistryStreamStep(TPageDepot* depot, tova_pix pix)
{
    TNSPlugin* registry = RegistryOf(depot);
    if (!registry || !IsStream(depot, pix) || !Read(depot, pix).fBase.fContent)
        return INT32_MAX;
    // Each state leads to a later one, so the loop ends within the states' count.
    for (int32_t pass = 0; pass <= TOVA_NPSTREAMINC_END; ++pass) {
        switch (Read(depot, pix).fState) {
        case TOVA_NPSTREAMINC_WAITING:
            if (!Open(registry, depot, pix))
                return INT32_MAX;
            break;
        case TOVA_NPSTREAMINC_OPENED:
            // The state is set first so that a failed file can replace it with CLOSING. The
            // plug-in has accepted the stream, so it must hear of the failure through
            // `destroystream`.
            SetState(depot, pix, TOVA_NPSTREAMINC_DELIVERING);
            if (ToFile(Read(depot, pix).fStreamType) && CreateTmpFile(depot, pix) != TOVA_E_OK)
                SetState(depot, pix, TOVA_NPSTREAMINC_CLOSING);
            break;
        case TOVA_NPSTREAMINC_DELIVERING: {
            const int32_t wait = Deliver(registry, depot, pix);
            if (wait >= 0)
                return wait;
            break;
        }
        case TOVA_NPSTREAMINC_COMPLETE:
            // Moved on before `asfile` is called: a plug-in that ends the stream from there sets
            // ENDING, which a later write of CLOSING would undo.
            SetState(depot, pix, TOVA_NPSTREAMINC_CLOSING);
            if (ToFile(Read(depot, pix).fStreamType))
                HandFile(registry, depot, pix);
            break;
        case TOVA_NPSTREAMINC_CLOSING:
            Close(registry, depot, pix);
            break;
        case TOVA_NPSTREAMINC_ENDING:
            Finish(depot, pix);
            break;
        // DESTROYED stops here as well as END. The final Finish of a destroyed stream is run by
        // TNSPlugin_EndStream, not by this loop.
        default:
            return INT32_MAX;
        }
    }
    return INT32_MAX;
}

// An item that is no stream counts as finished, so nobody waits for it. ENDED_DONE is left out of
// the bits on purpose of meaning: Open sets it when the request is answered, before any data is
// delivered.
tova_bool TNSPlugin_RegistryStreamFinished(TPageDepot* depot, tova_pix stream)
{
    if (!IsStream(depot, stream))
        return tova_true;
    const Record r = Read(depot, stream);
    const uint32_t ended = TOVA_NPSTREAMINC_ENDED_NETWORK | TOVA_NPSTREAMINC_ENDED_BREAK;
    return r.fState >= TOVA_NPSTREAMINC_DESTROYED || (!r.fBase.fContent && (r.fFlags & ended)) ? tova_true
                                                                                               : tova_false;
}

void TNSPlugin_StreamEnded(TPageDepot* depot, tova_pix stream, int32_t reason)
{
    if (!IsStream(depot, stream))
        return;
    TOVA_ASSERT(reason >= TOVA_NPREASON_DONE && reason <= TOVA_NPREASON_BREAK);
    // Indexed by the reason itself, so the order must follow the values: 0 done, 1 network, 2
    // break. The range check below guards the index where the assertion is compiled out.
    static constexpr uint32_t kEndBits[3] = {TOVA_NPSTREAMINC_ENDED_DONE, TOVA_NPSTREAMINC_ENDED_NETWORK,
                                             TOVA_NPSTREAMINC_ENDED_BREAK};
    if (reason < TOVA_NPREASON_DONE || reason > TOVA_NPREASON_BREAK)
        return;
    // The bits add up. A stream marked done when it opened can get a second bit when it finishes,
    // so one end bit does not rule out the others.
    Update(depot, stream, [&](Record& r) { r.fFlags |= kEndBits[reason]; });
    TNSPlugin* registry = RegistryOf(depot);
    const Record r = Read(depot, stream);
    if (!registry || !r.fNPInstancePix)
        return;
    // A source that fails before its instance was started or asked about leaves nothing to start.
    const uint32_t flags = TNSPlugin_ReadInstance(registry, r.fNPInstancePix).fFlags;
    // DEAD also makes Started false, so the lock below then fails and no plug-in is called. An
    // instance whose `newp` has run, or about which the host was asked, is left as it is.
    if ((r.fFlags & TOVA_NPSTREAMINC_SOURCE) && reason != TOVA_NPREASON_DONE &&
        !(flags & (TOVA_NSPI_NEWP_CALLED | TOVA_NSPI_ASKED)))
        TNSPlugin_SetInstanceFlags(registry, r.fNPInstancePix, TOVA_NSPI_DEAD);
    if (!(r.fFlags & TOVA_NPSTREAMINC_NOTIFY))
        return;
    // Cleared before the call, so `urlnotify` runs at most once per request, even when it
    // re-enters here. If the lock then fails, the notification is given up and not tried later.
    Update(depot, stream, [](Record& w) { w.fFlags &= ~uint32_t(TOVA_NPSTREAMINC_NOTIFY); });
    TNSPlugin_LockView view{};
    if (!Lock(registry, depot, stream, &view))
        return;
    if (view.fClass->fNPPFuncs.urlnotify) {
        TovaLocked<const char, TFixedString> url(r.fBase.fURL);
        view.fClass->fNPPFuncs.urlnotify(view.fNPP, url.get() ? url.get() + TOVA_FIXEDSTRING_TEXT : "",
                                         NPError(reason), r.fNotifyData);
    }
    Unlock(registry, depot, stream, &view);
}

// Records the reason and sends an owed notification only. The stream's state does not change, so
// ending it is still up to the caller; the same goes for the network error below.
void TNSPlugin_StreamUserBreak(TPageDepot* depot, tova_pix stream)
{
    TNSPlugin_StreamEnded(depot, stream, TOVA_NPREASON_BREAK);
}

void TNSPlugin_StreamNetworkError(TPageDepot* depot, tova_pix stream)
{
    TNSPlugin_StreamEnded(depot, stream, TOVA_NPREASON_NETWORK);
}

// Runs the rest of the stream's life at once, without waiting for data. An OPENED one gets
// `destroystream`, then the notification and the frees; a WAITING one goes straight to Finish, as
// the plug-in has not seen it; one at END only loses its file.
int32_t TNSPlugin_EndStream(TPageDepot* depot, tova_pix stream)
{
    TNSPlugin* registry = RegistryOf(depot);
    if (!registry || !IsStream(depot, stream))
        return 0;
    const int32_t state = Read(depot, stream).fState;
    if (state >= TOVA_NPSTREAMINC_OPENED && state <= TOVA_NPSTREAMINC_CLOSING)
        Close(registry, depot, stream);
    if (Read(depot, stream).fState <= TOVA_NPSTREAMINC_ENDING)
        Finish(depot, stream);
    // Deleted last, after `destroystream` and the notification, so that a plug-in still reading
    // the file it got through `asfile` has it until then.
    DeleteTmpFile(depot, stream);
    const Record r = Read(depot, stream);
    TOVA_ASSERT(r.fState == TOVA_NPSTREAMINC_END || !r.fBase.fContent);
    return 0;
}

void TNSPlugin_EndStreamIfPlugin(TPageDepot* depot, tova_pix inclusion)
{
    if (IsStream(depot, inclusion))
        (void)TNSPlugin_EndStream(depot, inclusion);
}

int32_t TNSPlugin_CloseStream(TPageDepot* depot, tova_pix stream, int32_t mode)
{
    if (!IsStream(depot, stream))
        return TOVA_E_INVAL;
    TNSPlugin_EndStreamIfPlugin(depot, stream);
    // The stream is over but still linked to its instance, so the item stays. A later call gets
    // past this point once TNSPlugin_BindStream with nil or TNSPlugin_OrphanStream has removed the
    // link.
    if (Read(depot, stream).fNPInstancePix)
        return TOVA_E_WOULDBLOCK;
    TNSPlugin_TidyStream(depot, stream, mode);
    return TOVA_E_OK;
}

// Expects a stream that has already ended, as the NPStream must be gone by now. No plug-in is
// called here.
void TNSPlugin_TidyStream(TPageDepot* depot, tova_pix stream, int32_t mode)
{
    if (!IsStream(depot, stream))
        return;
    DeleteTmpFile(depot, stream);
    const Record r = Read(depot, stream);
    TOVA_ASSERT(!r.fNPStream);
    (void)TPageDepot_SetInclusionType(depot, stream, TOVA_PAGEINCL_UNTYPED);
    // Outside mode 1 the inclusion always goes, and the depot's tidying
    // aborts its content on the way.
    if (r.fStreamContent || mode != 1 || (r.fBase.fURL && !r.fBase.fContent)) {
        DropStreamContent(depot, stream);
        TPageDepot_TidyInclusionPix(depot, stream);
        TTree_Remove(&depot->fTree, stream);
    }
}

void TNSPlugin_TidyAllStreams(TPageDepot* depot, int32_t mode)
{
    if (!depot || !depot->fInclusionRoot)
        return;
    tova_pix next = tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        // Fetched before the tidy, which may remove the item and its links with it. Children that
        // are no streams are passed over by TNSPlugin_TidyStream.
        next = TTree_Next(&depot->fTree, pix);
        TNSPlugin_TidyStream(depot, pix, mode);
    }
}

// Zero means the question is still open, or that there is no registry or instance to ask about.
// Otherwise the caller sees which of granted, refused and dead are set.
uint32_t TNSPlugin_StreamInstanceAnswered(TPageDepot* depot, tova_pix instance)
{
    TNSPlugin* registry = RegistryOf(depot);
    return registry && instance
               ? TNSPlugin_ReadInstance(registry, instance).fFlags & (TOVA_NSPI_GRANTED | TOVA_NSPI_REFUSED | TOVA_NSPI_DEAD)
               : 0;
}

// OK means only that the request is under way and bound to the instance. `newstream` and the
// notification come later, from the depot's steps through Open.
int32_t TNSPlugin_RequestStream(TPageDepot* depot, tova_pix instance, TContentRequest* request, tova_bool notify,
                                void* notifyData)
{
    TNSPlugin* registry = RegistryOf(depot);
    if (!registry || !instance || !request)
        return TOVA_E_INVAL;
    tova_pix pix = tova_pix_nil;
    // Sharing is off, so each request gets an inclusion of its own: instance, notify data and
    // offset belong to one stream and could not serve two.
    const int32_t asked = TPageDepot_RequestInclusion(depot, request, TOVA_PAGEINCL_TYPE_NPSTREAM, -1,
                                                      TOVA_DEPOT_REQINCL_SHARE_NONE, &pix);
    if (asked == -1)
        return TOVA_E_NOMEM;
    if (asked != 1 || !pix)
        return TOVA_E_GENERIC;
    if (!TNSPlugin_InitStream(depot, pix, TNSPlugin_ReadInstance(registry, instance).fPageEmbedPix, 0)) {
        // Nothing would ever end an inclusion that is no stream.
        TPageDepot_TidyInclusionPix(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return TOVA_E_GENERIC;
    }
    Update(depot, pix, [&](Record& r) {
        // Replaces the flags as a whole, so SOURCE is clear. A failure of this stream therefore
        // does not mark the instance dead in TNSPlugin_StreamEnded.
        r.fFlags = notify ? uint32_t(TOVA_NPSTREAMINC_NOTIFY) : 0u;
        r.fNPInstancePix = instance;
        r.fNotifyData = notifyData;
    });
    return TOVA_E_OK;
}

// The plug-in ends its own stream, possibly from inside `write` or `newstream`. Nothing is freed
// here, as callers further up still use the NPStream; ENDING leaves that to Finish. A null stream,
// or one whose item is no stream any more, is answered with no error.
NPError TNSPlugin_DestroyNPStream(NPStream* stream)
{
    auto* depot = stream ? static_cast<TPageDepot*>(stream->fDepot) : nullptr;
    const tova_pix pix = depot ? tova_pix(stream->fStreamPix) : tova_pix_nil;
    if (!IsStream(depot, pix))
        return NPERR_NO_ERROR;
    Update(depot, pix, [](Record& r) {
        TOVA_ASSERT_MSG(r.fState != TOVA_NPSTREAMINC_WAITING, "tova_false");
        if (r.fState == TOVA_NPSTREAMINC_WAITING)
            r.fState = TOVA_NPSTREAMINC_END;
        else if (r.fState <= TOVA_NPSTREAMINC_DESTROYED)
            r.fState = TOVA_NPSTREAMINC_ENDING;
        r.fFlags &= ~uint32_t(TOVA_NPSTREAMINC_NOTIFY);
    });
    LetContentGo(depot, pix);
    return NPERR_NO_ERROR;
}
