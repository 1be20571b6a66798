// Helper applications: the registered entries, their streams and the step
// that tells each entry about its streams.
#include "tova/libwww/browser/tova_helperapp.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_visit.h"

namespace {

// Nothing here stops the caller, so THelperApp_Register and THelperApp_FindStream test the same
// conditions again and refuse bad input themselves.
void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

// The six fields every entry has, and room for what callers append.
constexpr uint32_t kEntry_MinSize = uint32_t(sizeof(THelperEntry));
// Register refuses anything larger, which is what lets every entry fit into a TEntryCopy.
constexpr uint32_t kEntry_MaxSize = THELPERENTRY_MAX_SIZE;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool Separator(char c) { return c == ' ' || c == ',' || c == '|' || c == '\t' || c == '\r' || c == '\n'; }

// The host part of a URL: after the scheme's "//" and any user part, up to
// the port, path, query or fragment.
void HostOf(const char* url, int32_t length, const char** outHost, int32_t* outLength)
{
    int32_t at = 0;
    // The search gives up at the first slash, question mark or hash, so a "://" further on, in a
    // path or query, is not taken for the scheme.
    for (int32_t i = 0; i + 2 < length; ++i) {
        if (url[i] == ':' && url[i + 1] == '/' && url[i + 2] == '/') {
            at = i + 3;
            break;
        }
        if (url[i] == '/' || url[i] == '?' || url[i] == '#')
            break;
    }
    int32_t end = at;
    while (end < length && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    // The user part has to go before the port is cut, since it may hold a colon of its own;
    // searching backwards cuts at the last "@".
    for (int32_t i = end - 1; i >= at; --i)
        if (url[i] == '@') {
            at = i + 1;
            break;
        }
    int32_t stop = at;
    while (stop < end && url[stop] != ':')
        ++stop;
    *outHost = url + at;
    *outLength = stop - at;
}

// The host is the suffix, or ends with it after a dot (a suffix written
// with its leading dot matches only below it).
bool HostEndsWith(const char* host, int32_t hostLength, const char* suffix, int32_t suffixLength)
{
    // A suffix longer than the host would make `tail` point before the text.
    if (suffixLength <= 0 || suffixLength > hostLength)
        return false;
    const char* tail = host + hostLength - suffixLength;
    for (int32_t i = 0; i < suffixLength; ++i)
        if (Lower(tail[i]) != Lower(suffix[i]))
            return false;
    // With host "shop.example" and suffix "example" (12 and 7 bytes) `tail` starts at 5 and the
    // byte before it is a dot, so it matches; "myexample" has a "y" there and does not. tail[-1]
    // is read only when the suffix is shorter than the host.
    return suffixLength == hostLength || suffix[0] == '.' || tail[-1] == '.';
}

}  // namespace

// A nil pattern takes nothing, but a pattern that is empty or holds only separators takes every
// URL, even a null one. Otherwise one matching suffix is enough: for "a.example, b.example" the
// scan tests the two in turn and ends at the first match.
tova_bool THelperApp_SuffixesTake(TString pattern, const char* url, int32_t length)
{
    if (!pattern)
        return tova_false;
    if (url && length < 0)
        length = int32_t(std::strlen(url));
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(pattern));
    const int32_t size = TString_Length(pattern);
    bool blank = true, takes = false;
    const char* host = nullptr;
    int32_t hostLength = 0;
    if (url)
        HostOf(url, length, &host, &hostLength);
    for (int32_t i = 0; i < size && !takes;) {
        while (i < size && Separator(text[i]))
            ++i;
        int32_t end = i;
        while (end < size && !Separator(text[end]))
            ++end;
        if (end > i) {
            blank = false;
            takes = host && HostEndsWith(host, hostLength, text + i, end - i);
        }
        i = end;
    }
    tova_std_vhandle_unlock(pattern);
    return takes || blank ? tova_true : tova_false;
}


namespace {

// False after a failed Initialize and again after Finalize, as both leave fRoot nil; walks over
// the streams then visit nothing.
bool Ready(const THelperApp* app) { return app && app->fTree && app->fRoot; }

THelperStream ReadStream(THelperApp* app, tova_pix stream) { return TTree_ReadItem<THelperStream>(app->fTree, stream); }

void WriteStream(THelperApp* app, tova_pix stream, const THelperStream& record)
{
    TTree_WriteItem(app->fTree, stream, record);
}

// Streams of every entry, entries in order and streams oldest first; the visit
// may remove the stream it is given.
template <typename Visit>
void EachStream(THelperApp* app, Visit visit)
{
    if (!Ready(app))
        return;
    TTree* tree = app->fTree;
    for (tova_pix entry = TTree_FirstChild(tree, app->fRoot); entry; entry = TTree_Next(tree, entry)) {
        for (tova_pix stream = TTree_FirstChild(tree, entry); stream;) {
            // Taken before the visit, since THelperApp_Progress removes a deleted stream from
            // inside it.
            const tova_pix next = TTree_Next(tree, stream);
            if (!visit(entry, stream))
                return;
            stream = next;
        }
    }
}

// A stream the host names by its id must be one of ours: ids of removed
// streams are checked against the live ones, never read as items.
tova_pix LiveStream(THelperApp* app, tova_pix id)
{
    tova_pix found = tova_pix_nil;
    if (id)
        EachStream(app, [&](tova_pix, tova_pix stream) {
            // The walk must end on a match, else the next stream would set `found` back to nil.
            found = stream == id ? stream : tova_pix_nil;
            return !found;
        });
    return found;
}

// The tree keeps its items on 4-byte bounds: procedures get an aligned copy.
struct TEntryCopy {
    alignas(8) unsigned char fBytes[kEntry_MaxSize];
    THelperEntry* Entry() { return reinterpret_cast<THelperEntry*>(fBytes); }
};

// Copies an entry together with the bytes its caller appended. Only fSize bytes of the buffer are
// filled, and nothing is written back, so what a procedure changes in its record ends with the
// call.
void CopyEntry(THelperApp* app, tova_pix entry, TEntryCopy* out)
{
    const THelperEntry head = TTree_ReadItem<THelperEntry>(app->fTree, entry);
    const uint32_t size = head.fSize <= kEntry_MaxSize ? head.fSize : uint32_t(sizeof(THelperEntry));
    std::memcpy(out->fBytes, TTree_LockItem(app->fTree, entry), size);
    TTree_UnlockItem(app->fTree, entry);
}

// Calls one of the entry's stream procedures.
int32_t CallEntry(THelperApp* app, tova_pix entry, tova_pix stream, bool execute)
{
    TEntryCopy copy;
    CopyEntry(app, entry, &copy);
    THelperEntry* record = copy.Entry();
    // An entry may have just one of the two procedures; for a missing one the stream goes on as
    // after a call that answered 0.
    const THelperStreamProc proc = execute ? record->fExecuteProc : record->fTypeAvailProc;
    return proc ? proc(record, app, stream) : 0;
}

void RecordVisit(THelperApp* app, const TStreamContent* content)
{
    // The content is nil here when the execute procedure deleted its own stream; no visit is
    // recorded then.
    const TURLString url = content ? TStreamContent_URL(content) : tova_handle_nil;
    if (!url || !app->fBrowser)
        return;
    const TBrowserVisitInfo info{0x1u, url, nullptr, 0, -1, {}, 0};
    (void)TBrowserVisit_Record(&app->fBrowser->fBrowserWindowClass.fVisits, &info);
}

uint32_t SpecFlags(const TStreamContent* content)
{
    return content && content->fContentSpec ? content->fContentSpec->fFlag : 0u;
}

int32_t CurrentLength(const TStreamContent* content)
{
    const TContentSpec* spec = content ? content->fContentSpec : nullptr;
    return spec && spec->fCoreSpec ? spec->fCoreSpec->fCurrentLength : 0;
}

// One step of a stream: the delay it asks for, INT32_MAX for none.
int32_t StreamProgress(THelperApp* app, tova_pix entry, tova_pix stream)
{
    // This is a copy of the stored record. Each state change is written back before a procedure is
    // called, because the procedure may look up or delete the same stream by its id, and the
    // record is read again afterwards.
    THelperStream record = ReadStream(app, stream);
    switch (record.fState) {
    case THELPERSTREAM_WAITTYPE: {
        if (!(SpecFlags(record.fStreamContent) & (TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_COMPLETE)))
            return INT32_MAX;
        record.fState = THELPERSTREAM_RECEIVING;
        WriteStream(app, stream, record);
        if (CallEntry(app, entry, stream, false) != 0) {
            // The procedure may have deleted the stream itself.
            record = ReadStream(app, stream);
            // Only a stream still in the state set above is marked. One that became DELETED must
            // keep that state, by which THelperApp_Progress knows to remove it. A marked stream is
            // deleted in a later step.
            if (record.fState == THELPERSTREAM_RECEIVING) {
                record.fState = THELPERSTREAM_TODELETE;
                WriteStream(app, stream, record);
            }
            return INT32_MAX;
        }
        // What already came is seen at once: a content complete by now
        // would otherwise wait for a step nothing asks for.
        return 0;
    }
    case THELPERSTREAM_RECEIVING: {
        const int32_t current = CurrentLength(record.fStreamContent);
        // Progress is posted only when the length grew: with 0 seen and 4096 there, one post is
        // made and 4096 is kept, and a step that finds the same length posts nothing.
        if (current > record.fLengthSeen) {
            const int32_t total = TStreamContent_ContentLength(record.fStreamContent);
            // A refused post leaves fLengthSeen alone and asks for a step at once, which tries
            // again; until it goes through, the execute procedure is not reached.
            if (!TBrowser_PostHelperProgress(app->fBrowser, int32_t(stream), current, total))
                return 0;
            record.fLengthSeen = current;
            WriteStream(app, stream, record);
        }
        if (!(SpecFlags(record.fStreamContent) & TOVA_CONTENTSPEC_FLAG_COMPLETE))
            return INT32_MAX;
        // Set before the call so that the execute procedure runs once for a stream: later steps
        // find EXECUTED and fall to the default case.
        record.fState = THELPERSTREAM_EXECUTED;
        WriteStream(app, stream, record);
        if (CallEntry(app, entry, stream, true) != 0)
            return 0;
        record = ReadStream(app, stream);
        RecordVisit(app, record.fStreamContent);
        return INT32_MAX;
    }
    case THELPERSTREAM_TODELETE:
        THelperApp_DeleteStream(app, stream);
        return INT32_MAX;
    default:
        return INT32_MAX;
    }
}

// Ends what a stream holds: its reading and the host's writing side.
void ReleaseStream(THelperStream* record)
{
    // Each pointer is cleared after its release, so a second call finds nothing left to do.
    if (record->fStreamContent) {
        TStreamContent_Abort(record->fStreamContent);
        TStreamContent_Delete(record->fStreamContent);
        record->fStreamContent = nullptr;
    }
    if (TContent* writer = record->fWriter) {
        // THelperApp_StreamFinish may have ended the writing already.
        if (TContentSpec_IsWriteOpen(writer->fContentSpec))
            TContent_EndWrite(writer);
        TContent_Delete(writer);
        record->fWriter = nullptr;
    }
}

tova_pix StartFor(THelperApp* app, TContent* content)
{
    const tova_pix entry = THelperApp_FindEntry(app, content);
    return entry ? THelperApp_NewStream(app, entry, content) : tova_pix_nil;
}

}  // namespace

tova_bool THelperApp_Initialize(THelperApp* app, TBrowser* browser)
{
    *app = THelperApp{browser, 0u, TBrowser_ItemTree(browser), tova_pix_nil};
    if (!app->fTree)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // The root only serves as the parent of the entries; without it Ready stays false.
    app->fRoot = TTree_NewZeroItem(app->fTree, 4);
    return app->fRoot ? tova_true : tova_false;
}

void THelperApp_Finalize(THelperApp* app)
{
    if (!Ready(app))
        return;
    TTree* tree = app->fTree;
    // An entry's streams let go of their contents before its tidy procedure runs, so that
    // procedure finds stream records without content.
    for (tova_pix entry = TTree_FirstChild(tree, app->fRoot); entry; entry = TTree_Next(tree, entry)) {
        for (tova_pix stream = TTree_FirstChild(tree, entry); stream; stream = TTree_Next(tree, stream)) {
            THelperStream record = ReadStream(app, stream);
            ReleaseStream(&record);
            WriteStream(app, stream, record);
        }
        TEntryCopy copy;
        CopyEntry(app, entry, &copy);
        if (copy.Entry()->fTidyProc)
            copy.Entry()->fTidyProc(copy.Entry(), app);
    }
    // The items go with the tree.
    app->fRoot = tova_pix_nil;
}

tova_bool THelperApp_Register(THelperApp* app, const THelperEntry* entry)
{
    Assert(entry && entry->fSize >= kEntry_MinSize, "in_entry->fSize >= sizeof(THelperEntry)", __LINE__);
    Assert(entry && (entry->fExecuteProc || entry->fTypeAvailProc),
           "in_entry->fExecuteProc != tova_nil || in_entry->fTypeAvailProc != tova_nil", __LINE__);
    if (!Ready(app) || !entry || entry->fSize < kEntry_MinSize || entry->fSize > kEntry_MaxSize ||
        (!entry->fExecuteProc && !entry->fTypeAvailProc))
        return tova_false;
    tova_pix item;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        // The item is as large as the entry says, so what the caller appended after the common
        // fields is stored too.
        item = TTree_NewZeroItem(app->fTree, int32_t(entry->fSize));
    }
    if (!item)
        return tova_false;
    std::memcpy(TTree_LockItem(app->fTree, item), entry, entry->fSize);
    TTree_UnlockItem(app->fTree, item);
    // With nil for the sibling to come before, the entry goes to the end, and FindEntry lets the
    // earlier ones win.
    TTree_ChainChildBefore(app->fTree, app->fRoot, tova_pix_nil, item);
    return tova_true;
}

tova_pix THelperApp_LastEntry(THelperApp* app)
{
    return Ready(app) ? TTree_LastChild(app->fTree, app->fRoot) : tova_pix_nil;
}

tova_pix THelperApp_FindEntry(THelperApp* app, TContent* content)
{
    if (!Ready(app) || !content)
        return tova_pix_nil;
    TTree* tree = app->fTree;
    // There are two passes: a matching type in any entry beats a matching host, and hosts are
    // compared only when no type fitted. If the first entry takes the host and the second the
    // type, the second is chosen.
    const int32_t type = TContent_ContentType(content);
    for (tova_pix entry = TTree_FirstChild(tree, app->fRoot); entry; entry = TTree_Next(tree, entry)) {
        const int32_t taken = TTree_ReadItem<THelperEntry>(tree, entry).fMIMEType;
        // An entry of uncertain type never matches here, not even a content of uncertain type; it
        // can win only by its host suffixes.
        if (taken != TOVA_MIME_UNCERTAIN && taken == type)
            return entry;
    }
    const TURLString url = TContent_URL(content);
    const char* text = nullptr;
    int32_t length = 0;
    if (url) {
        text = static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT;
        length = TFixedString_Length(url);
    }
    tova_pix found = tova_pix_nil;
    for (tova_pix entry = TTree_FirstChild(tree, app->fRoot); entry && !found; entry = TTree_Next(tree, entry)) {
        // A content without a URL passes null and can still go to an entry whose pattern is blank.
        if (THelperApp_SuffixesTake(TTree_ReadItem<THelperEntry>(tree, entry).fHostSuffixes, text, length))
            found = entry;
    }
    if (url)
        tova_std_handle_unlock(url);
    return found;
}

tova_pix THelperApp_NewStream(THelperApp* app, tova_pix entry, TContent* content)
{
    Assert(TContent_ContentType(content) != TOVA_MIME_UNCERTAIN,
           "TContent_ContentType(in_content) != TOVA_MIME_UNCERTAIN", __LINE__);
    if (!Ready(app) || !entry || !content)
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    const tova_pix item = TTree_NewZeroItem(app->fTree, int32_t(sizeof(THelperStream)));
    if (!item)
        return tova_pix_nil;
    TStreamContent* reading = nullptr;
    if (TContent_NewStreamContent(nullptr, content, &reading) != TOVA_E_OK) {
        TTree_Remove(app->fTree, item);
        return tova_pix_nil;
    }
    const THelperEntry taker = TTree_ReadItem<THelperEntry>(app->fTree, entry);
    // fWriter starts nil; the form of THelperApp_NewStream that takes a browser fills it in for
    // content the host writes.
    WriteStream(app, item,
                THelperStream{THELPERSTREAM_WAITTYPE, reading, 0, taker.fMIMEType, taker.fHostSuffixes, nullptr});
    // Chained last, when the record is complete, so a walk never meets a half-made stream. That is
    // also why the failure above can simply remove the loose item.
    TTree_ChainChildBefore(app->fTree, entry, tova_pix_nil, item);
    return item;
}

int32_t THelperApp_StartStream(THelperApp* app, TContent* content)
{
    // -5 tells that no entry takes the content, -6 that an entry was found but its stream could
    // not be made.
    const tova_pix entry = THelperApp_FindEntry(app, content);
    if (!entry)
        return -5;
    return THelperApp_NewStream(app, entry, content) ? 0 : -6;
}

int32_t THelperApp_Progress(THelperApp* app)
{
    // The smallest delay wins: 0 from one stream calls for another step at once, while INT32_MAX
    // remains when there are no streams or none asks for a step.
    int32_t wait = INT32_MAX;
    EachStream(app, [&](tova_pix entry, tova_pix stream) {
        const int32_t asked = StreamProgress(app, entry, stream);
        if (asked < wait)
            wait = asked;
        // Deleting only marks a stream; this is the one place where a chained stream's item leaves
        // the tree, so a procedure that deletes a stream does not pull the item away under the
        // walk.
        if (ReadStream(app, stream).fState == THELPERSTREAM_DELETED) {
            Assert(ReadStream(app, stream).fStreamContent == nullptr,
                   "TOVA_IF_THEN(tidied, stream->fStreamContent == tova_nil)", __LINE__);
            TTree_Remove(app->fTree, stream);
        }
        return true;
    });
    return wait;
}

void THelperApp_DeleteStream(THelperApp* app, tova_pix stream)
{
    // A stream marked DELETED but not yet removed still passes; its pointers are nil by then, so
    // only the cancelling is repeated.
    if (!LiveStream(app, stream))
        return;
    THelperStream record = ReadStream(app, stream);
    record.fState = THELPERSTREAM_DELETED;
    // The record is written first: aborting may call back into the table.
    THelperStream held = record;
    record.fStreamContent = nullptr;
    record.fWriter = nullptr;
    WriteStream(app, stream, record);
    // `held` still has the two pointers that the stored record gave up.
    ReleaseStream(&held);
    TBrowser_CancelHelperStreamCommands(app->fBrowser, int32_t(stream));
}

TStreamContent* THelperApp_StreamContent(THelperApp* app, tova_pix stream)
{
    // Nil for an unknown id, and also for a stream that is deleted but not yet removed.
    return LiveStream(app, stream) ? ReadStream(app, stream).fStreamContent : nullptr;
}

int32_t THelperApp_StreamState(THelperApp* app, tova_pix stream)
{
    return LiveStream(app, stream) ? ReadStream(app, stream).fState : 0;
}

int32_t THelperApp_StreamNum(THelperApp* app)
{
    // Deleted streams still count until THelperApp_Progress removes their items.
    int32_t count = 0;
    EachStream(app, [&](tova_pix, tova_pix) {
        ++count;
        return true;
    });
    return count;
}

tova_pix THelperApp_FindStream(THelperApp* app, const void* key, int32_t kind)
{
    Assert(kind >= THELPERAPP_KEY_URL && kind <= THELPERAPP_KEY_STREAMCONTENT, "0 <= in_kind && in_kind <= 2",
           __LINE__);
    // What `key` points to goes with the kind: a URL handle, a TContent or a TStreamContent. A nil
    // URL handle finds nothing.
    if (!key || (kind == THELPERAPP_KEY_URL && !*static_cast<const TURLString*>(key)) || kind < THELPERAPP_KEY_URL || kind > THELPERAPP_KEY_STREAMCONTENT)
        return tova_pix_nil;
    const TContentSpec* spec = nullptr;
    if (kind == THELPERAPP_KEY_CONTENT)
        spec = static_cast<const TContent*>(key)->fContentSpec;
    else if (kind == THELPERAPP_KEY_STREAMCONTENT)
        spec = static_cast<const TStreamContent*>(key)->fContentSpec;
    tova_pix found = tova_pix_nil;
    EachStream(app, [&](tova_pix, tova_pix stream) {
        const TStreamContent* reading = ReadStream(app, stream).fStreamContent;
        // A deleted stream has no content left to compare.
        if (!reading)
            return true;
        // For the two content kinds a stream matches when its reading side shares the key's
        // content spec; URL and type are not compared.
        const bool match = kind == THELPERAPP_KEY_URL
                               ? TStreamContent_URL(reading) == *static_cast<const TURLString*>(key)
                               : reading->fContentSpec == spec;
        found = match ? stream : tova_pix_nil;
        return !match;
    });
    return found;
}

int32_t TBrowser_HelperAppStreamNum(TBrowser* browser)
{
    return browser ? THelperApp_StreamNum(&browser->fHelperApp) : 0;
}

int32_t TBrowser_HelperAppProgress(TBrowser* browser)
{
    return browser ? THelperApp_Progress(&browser->fHelperApp) : INT32_MAX;
}

// ---- The host's network side -----------------------------------------------------------------

int32_t THelperApp_NewStream(TBrowser* browser, int32_t type, const char* url, int32_t total)
{
    // An uncertain type is turned away here because the inner THelperApp_NewStream asserts against
    // it.
    if (!browser || total < 0 || type == TOVA_MIME_UNCERTAIN)
        return 0;
    THelperApp* app = &browser->fHelperApp;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    const TFixedString fixed = FixedString_NewCS(url ? url : "");
    TContent* content = nullptr;
    if (!fixed || Content_NewForWriting(nullptr, fixed, type, -2, 0, &content) != TOVA_E_OK) {
        if (fixed)
            TFixedString_Delete(fixed);
        return 0;
    }
    TFixedString_Delete(fixed);
    content->fContentSpec->fCoreSpec->fEntityLength = total;
    // The host names the type itself, so it is marked as known. That alone does not move the
    // stream on: StreamProgress waits for the data or the complete flag.
    content->fContentSpec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
    const tova_pix stream = StartFor(app, content);
    // Either no entry took the content or its stream could not be made. No record owns the writing
    // side yet, so it is closed and deleted here.
    if (!stream) {
        TContent_EndWrite(content);
        TContent_Delete(content);
        return 0;
    }
    THelperStream record = ReadStream(app, stream);
    // From here on the stream owns the writing side, and ReleaseStream ends and deletes it.
    record.fWriter = content;
    WriteStream(app, stream, record);
    return int32_t(stream);
}

tova_bool THelperApp_StreamReceive(TBrowser* browser, int32_t stream, const void* data, int32_t length)
{
    THelperApp* app = browser ? &browser->fHelperApp : nullptr;
    const tova_pix live = LiveStream(app, tova_pix(stream));
    TContent* writer = live ? ReadStream(app, live).fWriter : nullptr;
    // A stream begun through THelperApp_StartStream has no writer and takes no data from the host;
    // neither does one whose writing has ended.
    if (!writer || length < 0 || !TContentSpec_IsWriteOpen(writer->fContentSpec))
        return tova_false;
    return TContent_WriteData(writer, data, length);
}

void THelperApp_StreamFinish(TBrowser* browser, int32_t stream)
{
    THelperApp* app = browser ? &browser->fHelperApp : nullptr;
    const tova_pix live = LiveStream(app, tova_pix(stream));
    TContent* writer = live ? ReadStream(app, live).fWriter : nullptr;
    // Only the writing ends here. The writer object and the reading side stay with the stream
    // until it is deleted, and a second call finds the writing closed and does nothing.
    if (writer && TContentSpec_IsWriteOpen(writer->fContentSpec))
        TContent_EndWrite(writer);
}

TStreamContent* THelperApp_StreamContent(TBrowser* browser, int32_t stream)
{
    return browser ? THelperApp_StreamContent(&browser->fHelperApp, tova_pix(stream)) : nullptr;
}

void THelperApp_DeleteStream(TBrowser* browser, int32_t stream)
{
    if (browser)
        THelperApp_DeleteStream(&browser->fHelperApp, tova_pix(stream));
}
