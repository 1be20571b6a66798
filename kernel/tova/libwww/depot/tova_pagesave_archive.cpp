// Saved-page archive: the writer and reader state machines over the archive's bytes.
#include "tova/libwww/depot/tova_pagesave_archive.h"

#include "kernel/tova/libwww/depot/tova_pagesave_record.h"

#include <cstddef>
#include <cstring>

#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Writes and reads a saved-page archive piece by piece, so that neither side needs the whole
// archive in memory at once. Serialize and Deserialize wrap the two state machines Write and Read,
// which keep their place in the info's context between calls: a header, then for each item a
// record of lengths followed by its blocks. Reading builds the item array as records arrive,
// gathers split blocks, fills the alias table and tells the info's procedures of finished items. A
// caller repeats the call until it gets 0 or a failure. The alias table in the second half ties an
// item's URL to its other addresses, and the writer takes the alias block from it.
constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr char kMagic[] = "SK32PS00";
constexpr char kOldMagic[] = "SK30PS00";
constexpr int32_t kMagicBytes = 8;
// The version sits in the high half of the format word, the archive type in bits of its own. The
// old version is 0, so a format word without version bits counts as old; "unknown" marks a context
// whose format has not been set.
constexpr uint32_t kVersionMask = 0xFFFF0000u, kVersionUnknown = 0xFFFF0000u, kVersionCurrent = 0x10000u,
                   kVersionOld = 0u;
constexpr int32_t kMimeUncertain = -2;
constexpr int32_t kVirusCheckerFailed = -14;  // a checker's own failure

// The order is the order of the blocks in the archive. The code counts on it: the writer steps
// with fState + 1 and both the writer and ArchiveSize treat kURL to kCerts as one unbroken range.
enum : int32_t { kStart = 0, kRecord = 1, kURL = 2, kAlias = 3, kHeader = 4, kBody = 5, kCerts = 6, kEnd = 7 };

// Every change of state goes with a fresh block offset. An offset left over from the previous
// block would make the next one start in its middle.
void SetState(TBrowserPageSaveInfo* info, int32_t state)
{
    info->fCtx.fState = state;
    info->fCtx.fCurOff = 0;
}

// The item is complete (or the archive, with nil): said in the debug output,
// told to the item procedure, and the item offsets are reset.
void NotifyItem(TBrowserPageSaveInfo* info, TBrowserPageSaveItem* item)
{
    if (item && item->fURL) {
        // The item's time told by its own fields, without a zone's shift.
        TDate date{};
        tova_time_utcdate(&item->fTime, &date);
        char visited[128];
        if (tova_time_format(visited, int32_t(sizeof visited), "%a, %d %b %Y %H:%M:%S %Z", &date) <= 0)
            visited[0] = 0;
        TovaLocked<const char, TFixedString> url(item->fURL);
        tovaDebugPrintfPeer("URL: %s, len: %d, visit time: %s\n", url.get() + TOVA_FIXEDSTRING_TEXT,
                            item->fContentLength, visited);
        tovaDebugPrintfPeer("file offset: %d - %d\n", info->fCtx.fItemStart, info->fCtx.fItemEnd);
    }
    if (info->fItemProc)
        info->fItemProc(info, item);
    // -1 stands for "not set". The writer tests for it before noting the start of the next item,
    // so without this reset that item would keep the old start.
    info->fCtx.fItemStart = info->fCtx.fItemEnd = -1;
}

// Reports an alias to the debug output and the alias procedure. The strings are locked in an inner
// scope, so they are unlocked again before the procedure runs.
void NotifyAlias(TBrowserPageSaveInfo* info, TFixedString url, TFixedString alias, int32_t type)
{
    {
        TovaLocked<const char, TFixedString> primary(url);
        TovaLocked<const char, TFixedString> other(alias);
        tovaDebugPrintfPeer("URL: %s, Alias URL: %s, alias type: %d\n", primary.get() + TOVA_FIXEDSTRING_TEXT,
                            other.get() + TOVA_FIXEDSTRING_TEXT, int(type));
    }
    if (info->fAliasProc)
        info->fAliasProc(info, url, alias, type);
    info->fCtx.fItemStart = info->fCtx.fItemEnd = -1;
}

// Size of a record in the archive being read. A format other than the old one, an unknown one
// included, gets the current size.
int32_t RecordBytes(const TBrowserPageSaveInfo* info)
{
    return (info->fCtx.fFormat & kVersionMask) == kVersionOld ? kPageSave_OldRecordBytes : kPageSave_RecordBytes;
}

// ---- Blocks of an item --------------------------------------------------------------------

// The alias block of an item: its first original URL, nil none.
TFixedString AliasOf(const TBrowserPageSaveInfo* info, const TBrowserPageSaveItem* item)
{
    return TAliasURLTable_FirstOriginal(const_cast<TAliasURLTable*>(&info->fAliases), item->fURL);
}

// The one source of block lengths for the record, the size count and the block copy, so the three
// agree. A block without a handle counts as 0 even when the item's length field says otherwise, as
// with an unset body of length -1.
int32_t BlockLength(const TBrowserPageSaveInfo* info, const TBrowserPageSaveItem* item, int32_t state)
{
    switch (state) {
    case kURL: return item->fURLLength;
    case kAlias: {
        const TFixedString alias = item->fURL ? AliasOf(info, item) : tova_handle_nil;
        return alias ? TFixedString_Length(alias) : 0;
    }
    case kHeader: return item->fHeader ? item->fHeaderLength : 0;
    case kBody: return item->fContent ? item->fContentLength : 0;
    case kCerts: return item->fCerts ? item->fCertLength : 0;
    default: return 0;
    }
}

// Copies n bytes of the block from the offset. The caller has to keep offset + n within
// BlockLength, which also ensures that the handle locked here exists.
void CopyBlock(const TBrowserPageSaveInfo* info, const TBrowserPageSaveItem* item, int32_t state, int32_t offset,
               uint8_t* to, int32_t n)
{
    switch (state) {
    case kURL:
    case kAlias: {
        TovaLocked<const char, TFixedString> text(state == kURL ? item->fURL : AliasOf(info, item));
        std::memcpy(to, text.get() + TOVA_FIXEDSTRING_TEXT + offset, size_t(n));
        break;
    }
    case kHeader: {
        TovaLocked<const uint8_t, TString> text(item->fHeader);
        std::memcpy(to, text.get() + offset, size_t(n));
        break;
    }
    case kBody: {
        TovaLocked<const uint8_t, tova_vhandle> body(item->fContent);
        std::memcpy(to, body.get() + offset, size_t(n));
        break;
    }
    case kCerts: {
        TovaLocked<const uint8_t, tova_handle> certs(item->fCerts);
        std::memcpy(to, certs.get() + offset, size_t(n));
        break;
    }
    default: break;
    }
}

// The values are given by position, so their order has to follow the fields of the record. The
// lengths describe exactly the blocks that Write sends afterwards; if the two differed, a reader
// would lose its place in the archive.
void WriteRecord(const TBrowserPageSaveInfo* info, const TBrowserPageSaveItem* item, uint8_t* at)
{
    PageSaveRecord_Put(at, {item->fType, item->fURLLength, BlockLength(info, item, kAlias),
                            BlockLength(info, item, kHeader), BlockLength(info, item, kBody), item->fEntityLength,
                            BlockLength(info, item, kCerts), item->fTime.day, item->fTime.msec,
                            item->fContentFlags & kPageSave_ContentFlagMask, item->fExpiryKind,
                            item->fExpiryTime.day, item->fExpiryTime.msec});
}

// Size of the whole archive without writing it. The sum is kept in 64 bits, so that large items
// cannot wrap it, and a total that does not fit a signed 32-bit length gives -1.
int32_t ArchiveSize(const TBrowserPageSaveInfo* info)
{
    int64_t size = kPageSave_HeaderBytes;
    for (int32_t i = 0; i < info->fItems; ++i) {
        const TBrowserPageSaveItem* item = &info->fItem[i];
        size += kPageSave_RecordBytes;
        for (int32_t state = kURL; state <= kCerts; ++state)
            size += BlockLength(info, item, state);
    }
    return size > 0x7FFFFFFF ? -1 : int32_t(size);
}

// Fills the buffer with the next stretch of the archive and returns the bytes written, 0 at the
// end or -1 when the header or a record does not fit. Without a buffer it returns the total size
// and leaves the state alone.
int32_t Write(TBrowserPageSaveInfo* info, uint8_t* buffer, int32_t length)
{
    if (!buffer)
        return ArchiveSize(info);
    TBrowserPageSaveCtx& ctx = info->fCtx;
    int32_t written = 0;
    // fPosition stays at the start of this call until done runs. That is why offsets taken on the
    // way are fPosition + written.
    auto done = [&](int32_t result) {
        ctx.fPosition += written;
        return result;
    };
    if (ctx.fState == kStart) {
        TOVA_ASSERT_MSG(ctx.fPosition == 0, "base_pos == 0");
        if (length < kPageSave_HeaderBytes)
            return -1;
        std::memcpy(buffer, kMagic, kMagicBytes);
        tova_put_le32(buffer + kMagicBytes, uint32_t(info->fItems));
        written = kPageSave_HeaderBytes;
        SetState(info, info->fItems > 0 ? kRecord : kEnd);
    }
    for (;;) {
        if (ctx.fState == kRecord) {
            // A record goes out in one piece, unlike the blocks. If something has been written
            // already, that is returned and the record waits for the next call; a buffer too small
            // from the start would never make progress, hence the failure.
            if (length - written < kPageSave_RecordBytes)
                return done(written > 0 ? written : -1);
            if (ctx.fItemStart < 0)
                ctx.fItemStart = ctx.fPosition + written;
            WriteRecord(info, &info->fItem[ctx.fCurItem], buffer + written);
            written += kPageSave_RecordBytes;
            SetState(info, kURL);
            return done(written);
        }
        if (ctx.fState >= kURL && ctx.fState <= kCerts) {
            TBrowserPageSaveItem* item = &info->fItem[ctx.fCurItem];
            const int32_t block = BlockLength(info, item, ctx.fState);
            // The smaller of what the block still has and what the buffer still holds. With a
            // 5000-byte body and 4096 bytes free, 4096 go out and fCurOff becomes 4096; the next
            // call, with as much room, writes the remaining 904 and goes on to the certificates.
            const int32_t n = block - ctx.fCurOff < length - written ? block - ctx.fCurOff : length - written;
            if (n > 0)
                CopyBlock(info, item, ctx.fState, ctx.fCurOff, buffer + written, n);
            ctx.fCurOff += n;
            written += n;
            // The buffer is full in the middle of the block. State and offset stay as they are, so
            // the next call continues at this byte.
            if (ctx.fCurOff < block)
                return done(written);
            if (ctx.fState < kCerts) {
                SetState(info, ctx.fState + 1);
                continue;
            }
            ctx.fItemEnd = ctx.fPosition + written;
            NotifyItem(info, item);
            ++ctx.fCurItem;
            SetState(info, ctx.fCurItem < info->fItems ? kRecord : kEnd);
            // 0 means the end of the archive to the caller. An item that finished without a byte
            // in this call, such as one with empty blocks after its record, therefore goes
            // straight on to the next instead of returning.
            if (written > 0)
                return done(written);
            continue;
        }
        // The end: every item is out.
        TOVA_ASSERT_MSG(ctx.fCurItem >= info->fItems, "self->fCtx.fCurItem >= self->fItems");
        NotifyItem(info, nullptr);
        SetState(info, kStart);
        return done(0);
    }
}

// ---- Reading ------------------------------------------------------------------------------

// The length a block gathering `need` bytes holds once `have` bytes are
// there: what has come, at least doubled, never past the block. A length
// word of a damaged archive asks for no more memory than its bytes bring.
int32_t GatherLength(int32_t held, int32_t have, int32_t need)
{
    // With need 1000, a first piece of 100 bytes gives 100; 50 more bytes give 200, as doubling
    // beats the 150 needed; a later step from 800 stops at 1000. Doubling keeps the number of
    // moves low when the pieces are small, and 64 bits keep it from overflowing.
    const int64_t doubled = int64_t(held) * 2;
    const int64_t wanted = have > doubled ? have : doubled;
    return wanted < need ? int32_t(wanted) : need;
}

// Gathers `need` bytes of a block into the item's content handle across
// pieces; true once all are there. False with *out_err set when no memory.
bool Gather(TBrowserPageSaveInfo* info, TBrowserPageSaveItem* item, int32_t need, const uint8_t* data, int32_t length,
            int32_t* inout_used, bool keep, int32_t* out_err)
{
    TBrowserPageSaveCtx& ctx = info->fCtx;
    // Takes no more than the block still lacks, so bytes of the next block stay unread in the
    // piece.
    const int32_t n = need - ctx.fCurOff < length - *inout_used ? need - ctx.fCurOff : length - *inout_used;
    if (keep && need > 0 && n > 0) {
        const int32_t held = item->fContent ? tova_std_vhandle_size(item->fContent) : 0;
        if (ctx.fCurOff + n > held) {
            TovaMemoryFromScope from(kMemoryFrom_Browser);
            const int32_t size = GatherLength(held, ctx.fCurOff + n, need);
            const bool grown = item->fContent ? tova_std_vhandle_realloc(item->fContent, size) != tova_false
                                              : (item->fContent = tova_std_vhandle_alloc(size)) != tova_vhandle_nil;
            if (!grown) {
                *out_err = TOVA_E_NOMEM;
                return false;
            }
        }
    }
    // Without keep the bytes are counted and passed over, so the reader stays in step with the
    // archive while nothing is stored.
    if (n > 0 && keep) {
        TovaLocked<uint8_t, tova_vhandle> to(item->fContent);
        std::memcpy(to.get() + ctx.fCurOff, data + *inout_used, size_t(n));
    }
    ctx.fCurOff += n > 0 ? n : 0;
    *inout_used += n > 0 ? n : 0;
    // A block of length 0 is complete at once, without a handle having been made.
    return ctx.fCurOff >= need;
}

// Makes room for `have` bytes of the item's certificate block (a handle
// does not grow in place: the bytes so far move to a larger one).
bool GrowCerts(TBrowserPageSaveItem* item, int32_t have)
{
    const int32_t held = item->fCerts ? tova_std_handle_size(item->fCerts) : 0;
    if (have <= held)
        return true;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    // The old block stays in the item until the copy is done, so a failed allocation leaves the
    // bytes gathered so far intact and still owned by the item.
    const tova_handle grown = tova_std_handle_alloc(GatherLength(held, have, item->fCertLength));
    if (!grown)
        return false;
    if (item->fCerts) {
        TovaLocked<const uint8_t, tova_handle> from_bytes(item->fCerts);
        TovaLocked<uint8_t, tova_handle> to(grown);
        std::memcpy(to.get(), from_bytes.get(), size_t(held));
    }
    if (item->fCerts)
        tova_std_handle_free(item->fCerts);
    item->fCerts = grown;
    return true;
}

// Makes room for the record of item `index`: the items are made as their
// records come, so that a damaged count asks for no more than the archive holds.
bool HaveItem(TBrowserPageSaveInfo* info, int32_t index)
{
    if (index < info->fItems)
        return true;
    // The array grows like a gathered block: for 5 declared items it holds 1, 2, 4 and then 5.
    // While reading goes on, fItems can thus count blank items whose records have not come yet.
    const int32_t count = GatherLength(info->fItems, index + 1, info->fCtx.fDeclaredItems);
    const int64_t bytes = int64_t(sizeof(TBrowserPageSaveItem)) * count;
    if (bytes > 0x7FFFFFFF)
        return false;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    void* grown = info->fItem ? tova_std_memory_realloc(info->fItem, int32_t(bytes))
                              : tova_std_memory_alloc(int32_t(bytes));
    if (!grown)
        return false;
    info->fItem = static_cast<TBrowserPageSaveItem*>(grown);
    // The new memory holds no valid handles yet, so the items are reset without freeing anything.
    // fItems is raised only afterwards, which keeps DropItems on initialized items.
    for (int32_t i = info->fItems; i < count; ++i)
        TBrowserPageSaveItem_Tidy(&info->fItem[i], tova_false, tova_true);
    info->fItems = count;
    return true;
}

// The gathered block as a new fixed string or string; the gathering handle goes.
bool TakeText(TBrowserPageSaveItem* item, int32_t length, bool fixed)
{
    bool ok = false;
    {
        TovaLocked<const char, tova_vhandle> text(item->fContent);
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (fixed)
            ok = static_cast<bool>(item->fURL = FixedString_NewSS(text.get(), length));
        else
            ok = static_cast<bool>(item->fHeader = String_NewSS(text.get(), length));
    }
    tova_std_vhandle_free(item->fContent);
    item->fContent = tova_vhandle_nil;
    return ok;
}

// The alias block gathered in the item's body: an original URL of the item's own.
bool TakeAlias(TBrowserPageSaveInfo* info, TBrowserPageSaveItem* item, int32_t length)
{
    TFixedString alias = tova_handle_nil;
    {
        TovaLocked<const char, tova_vhandle> text(item->fContent);
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        alias = FixedString_NewSS(text.get(), length);
    }
    tova_std_vhandle_free(item->fContent);
    item->fContent = tova_vhandle_nil;
    // Without an alias table the add reports success and lists nothing, so an archive with aliases
    // can still be read; the alias procedure is told in that case too.
    const bool added = alias && item->fURL && TAliasURLTable_Add(&info->fAliases, item->fURL, alias,
                                                                 TOVA_ALIAS_URL_TYPE_ORIGINAL);
    if (added)
        NotifyAlias(info, item->fURL, alias, TOVA_ALIAS_URL_TYPE_ORIGINAL);
    // The table has taken its own reference if it listed the alias, so the one from making the
    // string is given back on success and failure alike.
    if (alias)
        (void)TFixedString_Delete(alias);
    return added;
}

// Makes the item a full copy of an earlier one. The URL is shared through its reference count,
// while header, body and certificates are duplicated, because Tidy frees those for each item
// separately.
int32_t CopyItem(TBrowserPageSaveItem* item, const TBrowserPageSaveItem* from)
{
    // Reset only: the item is still blank at this point, with nothing to free.
    TBrowserPageSaveItem_Tidy(item, tova_true, tova_true);
    item->fType = from->fType;
    item->fCharsetName = from->fCharsetName;
    item->fURLLength = from->fURLLength;
    item->fHeaderLength = from->fHeaderLength;
    item->fContentLength = from->fContentLength;
    item->fEntityLength = from->fEntityLength;
    item->fCertLength = from->fCertLength;
    item->fTime = from->fTime;
    item->fContentFlags = from->fContentFlags;
    item->fExpiryTime = from->fExpiryTime;
    item->fExpiryKind = from->fExpiryKind;
    item->fURL = from->fURL;
    (void)TFixedString_AddRefCount(item->fURL, 1);
    TovaMemoryFromScope scope(kMemoryFrom_Browser);
    bool ok = true;
    if (from->fHeader) {
        TovaLocked<const char, TString> text(from->fHeader);
        ok = static_cast<bool>(item->fHeader = String_NewSS(text.get(), TString_Length(from->fHeader)));
        item->fHeaderAllocated = item->fHeader ? tova_true : tova_false;
    }
    // The allocation is part of the condition. When it fails, or an earlier step has, control
    // reaches the else branch, which tests only whether there was a body to copy and then marks
    // the copy as failed.
    if (ok && from->fContent && from->fContentLength > 0 && (item->fContent = tova_std_vhandle_alloc(from->fContentLength))) {
        TovaLocked<const uint8_t, tova_vhandle> body(from->fContent);
        TovaLocked<uint8_t, tova_vhandle> to(item->fContent);
        std::memcpy(to.get(), body.get(), size_t(from->fContentLength));
    } else if (from->fContent && from->fContentLength > 0) {
        ok = false;
    }
    if (ok && from->fCerts && from->fCertLength > 0 && (item->fCerts = tova_std_handle_alloc(from->fCertLength))) {
        TovaLocked<const uint8_t, tova_handle> certs(from->fCerts);
        TovaLocked<uint8_t, tova_handle> to(item->fCerts);
        std::memcpy(to.get(), certs.get(), size_t(from->fCertLength));
    } else if (from->fCerts && from->fCertLength > 0) {
        ok = false;
    }
    // A copy is whole or not there: what was made so far is freed and the item is blank again.
    if (!ok) {
        TBrowserPageSaveItem_Tidy(item, tova_true, tova_false);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

// Decodes a complete record into the item; a reference record copies the
// item it names. TOVA_E_OK, or the failure.
int32_t TakeRecord(TBrowserPageSaveInfo* info, TBrowserPageSaveItem* item, bool* out_reference)
{
    const TPageSaveRecord r = PageSaveRecord_Get(info->fRecord, RecordBytes(info) == kPageSave_RecordBytes);
    // -1 says that this is an ordinary record. Another negative value is a reference that cannot
    // be followed, and 0 or more is the index of the item to copy.
    const int32_t copied = PageSaveRecord_DuplicateOf(r, info->fCtx.fCurItem);
    *out_reference = copied != -1;
    if (*out_reference) {
        // Only an earlier item can be named.
        if (copied < 0)
            return -1;
        // When data is skipped, the item of a reference stays blank. It still counts as an item
        // and is still reported.
        return info->fSkipData ? TOVA_E_OK : CopyItem(item, &info->fItem[copied]);
    }
    item->fType = r.fKind;
    item->fURLLength = r.fURLLength;
    // The alias length is kept in the context, not the item, since it is needed only until the
    // alias block has been read.
    info->fCtx.fAliasLength = r.fAliasLength;
    item->fHeaderLength = r.fHeaderLength;
    item->fContentLength = r.fContentLength;
    item->fEntityLength = r.fDeclaredLength;
    item->fCertLength = r.fCertLength;
    item->fTime = TTime{r.fVisitDay, r.fVisitMsec};
    item->fContentFlags = r.fContentFlags & kPageSave_ContentFlagMask;
    item->fExpiryKind = r.fExpiryKind;
    item->fExpiryTime = TTime{r.fExpiryDay, r.fExpiryMsec};
    // The fields are filled in before this test, but a failure stops the reader while it is still
    // in the record state, so no block is read by the lengths of a refused record.
    return PageSaveRecord_IsValid(r) ? TOVA_E_OK : -1;
}

// Takes in as much of the piece as it can and returns the bytes used, TOVA_E_WOULDBLOCK when it
// needs more, 0 once the archive has ended, or a failure. Apart from the header, a part may be
// split anywhere between calls.
int32_t Read(TBrowserPageSaveInfo* info, const uint8_t* data, int32_t length)
{
    TBrowserPageSaveCtx& ctx = info->fCtx;
    int32_t used = 0;
    auto stop = [&](int32_t result) {
        ctx.fPosition += used;
        return result;
    };
    // Progress is reported before a lack of data: a piece of 30 bytes that ends inside a block
    // returns 30, and would-block comes only from a call that could use nothing.
    auto ran_out = [&] { return stop(used > 0 ? used : TOVA_E_WOULDBLOCK); };
    if (ctx.fState == kStart) {
        TOVA_ASSERT_MSG(ctx.fPosition == 0, "base_pos == 0");
        // The header is not gathered across calls. Nothing is consumed here, so the caller has to
        // offer the same bytes again together with more.
        if (length < kPageSave_HeaderBytes)
            return TOVA_E_WOULDBLOCK;
        // The magic decides the version whatever the caller's format said; the type bits are kept.
        if (std::memcmp(data, kMagic, kMagicBytes) == 0)
            ctx.fFormat = (ctx.fFormat & TOVA_PAGESAVE_TYPE_MASK) | kVersionCurrent;
        else if (std::memcmp(data, kOldMagic, kMagicBytes) == 0)
            ctx.fFormat = (ctx.fFormat & TOVA_PAGESAVE_TYPE_MASK) | kVersionOld;
        else
            return -1;
        // The unsigned word is read as signed, so 0xFFFFFFFF becomes -1 and is answered like an
        // empty archive, with TOVA_E_NOTFOUND.
        const int32_t count = int32_t(tova_get_le32(data + kMagicBytes));
        if (count <= 0)
            return TOVA_E_NOTFOUND;
        // The count comes from outside: more items than a 32-bit archive has
        // room for records is no archive.
        if (count > (0x7FFFFFFF - kPageSave_HeaderBytes) / RecordBytes(info))
            return -1;
        ctx.fDeclaredItems = count;
        // From here on the items hold strings and handles made by the reader, and DropItems has to
        // free them.
        info->fItemsOwned = tova_true;
        ctx.fCurItem = 0;
        used = kPageSave_HeaderBytes;
        SetState(info, kRecord);
    }
    int32_t err = TOVA_E_OK;
    while (ctx.fState != kEnd) {
        if (ctx.fState == kRecord && !HaveItem(info, ctx.fCurItem))
            return stop(TOVA_E_NOMEM);
        // Taken only after HaveItem, which may have moved the array.
        TBrowserPageSaveItem* item = &info->fItem[ctx.fCurItem];
        if (ctx.fState == kRecord) {
            if (ctx.fCurOff == 0)
                ctx.fItemStart = ctx.fPosition + used;
            const int32_t need = RecordBytes(info);
            const int32_t n = need - ctx.fCurOff < length - used ? need - ctx.fCurOff : length - used;
            // The record is collected in the info's own buffer, so one that arrives in several
            // pieces can be decoded in a single step.
            if (n > 0)
                std::memcpy(info->fRecord + ctx.fCurOff, data + used, size_t(n));
            ctx.fCurOff += n > 0 ? n : 0;
            used += n > 0 ? n : 0;
            if (ctx.fCurOff < need)
                return ran_out();
            bool reference = false;
            if ((err = TakeRecord(info, item, &reference)) != TOVA_E_OK)
                return stop(err);
            if (!reference) {
                SetState(info, kURL);
                continue;
            }
            // A reference record has no blocks of its own. Going to the last state with no item
            // skips the gathering and shares the code that ends an item.
            SetState(info, kCerts);
            item = nullptr;  // the copy is complete: no blocks follow
        }
        // The steps below fall through from one block to the next within a piece. When a later
        // call resumes inside a block, the earlier steps are passed over by their state tests.
        if (ctx.fState == kURL) {
            if (!Gather(info, item, item->fURLLength, data, length, &used, true, &err))
                return err != TOVA_E_OK ? stop(err) : ran_out();
            if (!TakeText(item, item->fURLLength, true))
                return stop(TOVA_E_NOMEM);
            // Old archives have no alias block, so their URL is followed directly by the header.
            SetState(info, RecordBytes(info) == kPageSave_RecordBytes ? kAlias : kHeader);
        }
        if (ctx.fState == kAlias) {
            if (ctx.fAliasLength > 0) {
                if (!Gather(info, item, ctx.fAliasLength, data, length, &used, true, &err))
                    return err != TOVA_E_OK ? stop(err) : ran_out();
                if (!TakeAlias(info, item, ctx.fAliasLength))
                    return stop(TOVA_E_NOMEM);
            }
            SetState(info, kHeader);
        }
        if (ctx.fState == kHeader) {
            if (item->fHeaderLength > 0) {
                if (!Gather(info, item, item->fHeaderLength, data, length, &used, true, &err))
                    return err != TOVA_E_OK ? stop(err) : ran_out();
                if (!TakeText(item, item->fHeaderLength, false))
                    return stop(TOVA_E_NOMEM);
                // Tidy frees a header only when this flag is set.
                item->fHeaderAllocated = tova_true;
            }
            SetState(info, kBody);
        }
        if (ctx.fState == kBody) {
            // The body is the one block that stays in the handle it was gathered in. With
            // fSkipData its bytes are passed over and the item keeps no body.
            if (!Gather(info, item, item->fContentLength, data, length, &used, !info->fSkipData, &err))
                return err != TOVA_E_OK ? stop(err) : ran_out();
            SetState(info, kCerts);
        }
        if (ctx.fState == kCerts) {
            if (item && item->fCertLength > 0) {
                const int32_t n =
                    item->fCertLength - ctx.fCurOff < length - used ? item->fCertLength - ctx.fCurOff : length - used;
                // Certificates are gathered here rather than in Gather, because they live in
                // another kind of handle and the item's body handle is already taken by the body.
                if (n > 0 && !info->fSkipData && !GrowCerts(item, ctx.fCurOff + n))
                    return stop(TOVA_E_NOMEM);
                if (n > 0 && !info->fSkipData) {
                    TovaLocked<uint8_t, tova_handle> to(item->fCerts);
                    std::memcpy(to.get() + ctx.fCurOff, data + used, size_t(n));
                }
                ctx.fCurOff += n > 0 ? n : 0;
                used += n > 0 ? n : 0;
                if (ctx.fCurOff < item->fCertLength)
                    return ran_out();
            }
            ctx.fItemEnd = ctx.fPosition + used;
            // Looked up by index, since the item pointer is nil for a reference record.
            NotifyItem(info, &info->fItem[ctx.fCurItem]);
            ++ctx.fCurItem;
            if (ctx.fCurItem < ctx.fDeclaredItems) {
                SetState(info, kRecord);
                continue;
            }
            SetState(info, kEnd);
            // The end is not announced together with the last bytes. The caller learns of it from
            // one more call, which may bring no data and returns 0.
            return stop(used > 0 ? used : TOVA_E_WOULDBLOCK);
        }
    }
    TOVA_ASSERT_MSG(ctx.fCurItem >= info->fItems, "self->fCtx.fCurItem >= self->fItems");
    NotifyItem(info, nullptr);
    SetState(info, kStart);
    return stop(0);
}

// The first item read, checked whole: 0 clean (or nothing to check), the
// two virus results otherwise, another failure of the checker as it is.
int32_t CheckFirstItem(TBrowserPageSaveInfo* info)
{
    // Runs once reading has ended. Without a checker, or without items, the result stays 0.
    TVirusChecker* checker = info->fVirusChecker;
    if (!checker || info->fItems <= 0 || !info->fItem)
        return 0;
    const TBrowserPageSaveItem& item = info->fItem[0];
    TVirusChecker_SetType(checker, item.fType);
    // Its second setting: the set the page is in, 0 when no guess holds.
    const int32_t charset = TBrowserPageSaveInfo_GuessCharSet(info, 0, -1);
    TVirusChecker_SetLength(checker, charset < 0 ? 0 : charset);
    // The block may be larger than the body: only the body's bytes are checked.
    const int32_t held = item.fContent ? tova_std_vhandle_size(item.fContent) : 0;
    // An unset length of -1 falls back to the size of the block; otherwise the smaller of the two
    // is used, so the check does not run past the handle.
    const int32_t length = item.fContentLength >= 0 && item.fContentLength < held ? item.fContentLength : held;
    int32_t information = 0;
    int32_t verdict = 0;
    if (length > 0) {
        TovaLocked<const uint8_t, tova_vhandle> body(item.fContent);
        verdict = TVirusChecker_Check(checker, body.get(), length, tova_true, &information);
    } else {
        // An empty or missing body is still handed to the checker, as zero bytes, so that it gives
        // a verdict on this item too.
        verdict = TVirusChecker_Check(checker, "", 0, tova_true, &information);
    }
    if (verdict == kVirusCheckerFailed)
        return kPageSave_VirusCheckFailed;
    // Positive verdicts become the one "found" result; 0 and the remaining negative values pass
    // through unchanged.
    return verdict > 0 ? kPageSave_VirusFound : verdict;
}

}  // namespace

// Brings an item back to its blank state. With reset_only nothing is freed, which is meant for raw
// memory or an item known to hold nothing. Otherwise `owned` decides about the URL and the body,
// while the header goes by its own flag.
void TBrowserPageSaveItem_Tidy(TBrowserPageSaveItem* item, tova_bool owned, tova_bool reset_only)
{
    if (!reset_only) {
        if (owned && item->fURL)
            (void)TFixedString_Delete(item->fURL);
        if (owned && item->fContent)
            tova_std_vhandle_free(item->fContent);
        if (item->fHeaderAllocated && item->fHeader)
            tova_std_vhandle_free(item->fHeader);
        // Certificates are freed even when the items are not owned, so an item must not carry a
        // certificate handle that belongs to someone else.
        if (item->fCerts)
            tova_std_handle_free(item->fCerts);
    }
    *item = TBrowserPageSaveItem{};
    // The blank state is not all zeros: -2 marks a type that is not known and -1 a length that is
    // not known, which keeps both apart from a real empty body.
    item->fType = kMimeUncertain;
    item->fContentLength = -1;
    item->fEntityLength = -1;
}

void TBrowserPageSaveInfo_InitializeWithProcs(TBrowserPageSaveInfo* info, const TPageSaveProcs* procs)
{
    *info = TBrowserPageSaveInfo{};
    info->fProcs = procs;
    // The alias table needs both the URL schemes and the tree from the procedures. Without them it
    // stays empty and adding to it does nothing.
    TAliasURLTable_Initialize(&info->fAliases, procs ? procs->fURLs : nullptr, procs ? procs->fTree : nullptr);
    info->fCtx.fItemStart = info->fCtx.fItemEnd = -1;
    // Lets the first Deserialize call take over the caller's format.
    info->fCtx.fFormat = kVersionUnknown;
}

void TBrowserPageSaveInfo_Initialize(TBrowserPageSaveInfo* info) { TBrowserPageSaveInfo_InitializeWithProcs(info, nullptr); }

void TBrowserPageSaveInfo_Finalize(TBrowserPageSaveInfo* info)
{
    // The record's owner lets go of what its make kept first.
    if (info->fProcs && info->fProcs->fFinalizeProc)
        info->fProcs->fFinalizeProc(info);
    if (info->fVirusChecker)
        TVirusChecker_Delete(info->fVirusChecker);
    info->fVirusChecker = nullptr;
    (void)TBrowserPageSaveInfo_SetText(info, nullptr, 0);
    // The table holds its own references to the URLs, so it does not matter that the items are
    // dropped after it.
    TAliasURLTable_Clear(&info->fAliases);
    iTBrowserPageSaveInfo_DropItems(info);
}

// Frees the item array and what its items own. The array is freed with tova_std_memory_free
// whether or not the items are owned, so it has to come from that allocator. Calling this twice
// does no harm, as the pointer and count are cleared.
void iTBrowserPageSaveInfo_DropItems(TBrowserPageSaveInfo* info)
{
    for (int32_t i = 0; info->fItem && i < info->fItems; ++i)
        TBrowserPageSaveItem_Tidy(&info->fItem[i], info->fItemsOwned, tova_false);
    if (info->fItem)
        tova_std_memory_free(info->fItem);
    info->fItem = nullptr;
    info->fItems = 0;
}

int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* info, uint32_t format, void* buffer, int32_t length)
{
    info->fCtx.fMode = 1;
    info->fCtx.fFormat = format;
    // The type bits have to be 0; another archive type is refused before the state machine is
    // touched.
    if ((format & TOVA_PAGESAVE_TYPE_MASK) != 0)
        return -1;
    const int32_t result = Write(info, static_cast<uint8_t*>(buffer), buffer ? length : 0);
    if (result > 0) {
        info->fCtx.fCurrentOffset += result;
    } else if (result != TOVA_E_WOULDBLOCK) {
        info->fCtx.fCurrentOffset += length;
        info->fCtx.fEnded = tova_true;
    }
    return result;
}

// Feeds one piece of the archive to Read. After a positive result the caller goes on from the
// bytes not yet used; after would-block it has to come back with more data, and both numbers are
// kept for CurrentOffset and PendingLength.
int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* info, uint32_t format, const void* data,
                                         int32_t length)
{
    info->fCtx.fMode = 2;
    // Only the first call sets the format. Read later replaces its version bits with what the
    // magic says, and taking the caller's format again would lose that.
    if ((info->fCtx.fFormat & kVersionMask) == kVersionUnknown)
        info->fCtx.fFormat = format;
    TOVA_ASSERT_MSG((info->fCtx.fFormat & TOVA_PAGESAVE_TYPE_MASK) == (format & TOVA_PAGESAVE_TYPE_MASK),
                    "the archive's type");
    if ((format & TOVA_PAGESAVE_TYPE_MASK) != 0)
        return -1;
    // A call without data is would-block in the middle of an archive. After the last item it is
    // what brings out the final 0.
    int32_t result = data && length > 0 ? Read(info, static_cast<const uint8_t*>(data), length)
                                        : (info->fCtx.fState == kEnd ? Read(info, nullptr, 0) : TOVA_E_WOULDBLOCK);
    // The check waits for the end of the archive, and its result takes the place of the 0. The
    // caller thus sees a verdict instead of a plain end.
    if (result == 0)
        result = CheckFirstItem(info);
    if (result > 0) {
        info->fCtx.fCurrentOffset += result;
        info->fCtx.fPendingLength = 0;
    } else if (result == TOVA_E_WOULDBLOCK) {
        // Nothing was consumed, so the whole piece is still pending.
        info->fCtx.fPendingLength = length;
    } else {
        // At the end, or on a failure, the whole piece counts as passed, and the archive is marked
        // as ended.
        info->fCtx.fCurrentOffset += length;
        info->fCtx.fPendingLength = 0;
        info->fCtx.fEnded = tova_true;
    }
    return result;
}

// Sets up an info without procedures, which therefore lists no aliases, and gives it a checker for
// Deserialize to use at the end. Without a factory it succeeds and nothing is checked.
int32_t TBrowserPageSaveInfo_InitializeVirusCheck(TBrowserPageSaveInfo* info, const TVirusCheckerFactory* factory)
{
    TBrowserPageSaveInfo_Initialize(info);
    if (!factory)
        return 0;
    const int32_t made = TVirusCheckerFactory_NewChecker(factory, TOVA_VIRUSCHECKER_DATA, &info->fVirusChecker);
    if (made != 0)
        info->fVirusChecker = nullptr;
    return made == kVirusCheckerFailed ? kPageSave_VirusCheckFailed : made;
}

TVirusCheckLog* TBrowserPageSaveInfo_VirusCheckLog(TBrowserPageSaveInfo* info)
{
    TVirusCheckLog* log = nullptr;
    if (!info->fVirusChecker || TVirusChecker_MakeLog(info->fVirusChecker, &log) != 0)
        return nullptr;
    return log;
}

// Replaces the info's text; nil clears it. The change procedure sees the old and the new string
// first and can refuse, in which case the old text stays and the result is false.
tova_bool TBrowserPageSaveInfo_SetText(TBrowserPageSaveInfo* info, const char* text, int32_t length)
{
    TFixedString next = tova_handle_nil;
    if (text) {
        next = FixedString_NewSS(text, length);
        if (!next)
            return tova_false;
    }
    // Interned: the same text is the same string.
    if (next == info->fText) {
        // Making the string added a reference even though it is the one already held, so that
        // extra reference is given back.
        if (next)
            (void)TFixedString_Delete(next);
        return tova_true;
    }
    if (info->fTextChangeProc && !info->fTextChangeProc(info, info->fText, next)) {
        if (next)
            (void)TFixedString_Delete(next);
        return tova_false;
    }
    if (info->fText)
        (void)TFixedString_Delete(info->fText);
    info->fText = next;
    return tova_true;
}

int32_t TBrowserPageSaveInfo_CurrentOffset(const TBrowserPageSaveInfo* info) { return info->fCtx.fCurrentOffset; }
int32_t TBrowserPageSaveInfo_PendingLength(const TBrowserPageSaveInfo* info) { return info->fCtx.fPendingLength; }

// ---- The alias table ----------------------------------------------------------------------

namespace {

// A primary entry begins with its key: its URL and that URL's hash under the
// comparison. A lookup's key is the same pair.
struct AliasPrimary {
    // The table's tree has three levels: a root, below it one primary per URL, and below each
    // primary its aliases in the order they were added. The hash index finds the primaries and
    // chains them through fLink.
    TFixedString fURL;
    uint32_t fHash;
    THashEntry fLink;  // the next primary of its bucket
};
struct AliasKey {
    TFixedString fURL;
    uint32_t fHash;
};
struct AliasEntry {
    TFixedString fAlias;
    int32_t fType;
};

// Hash and comparison use the same parts of the URL. With different sets, two URLs that compare
// equal could have different hashes and would not be found.
constexpr uint32_t kAllParts = 0x7F;

// One address however it is written (the case of its scheme and host, its
// scheme's own port given or not).
bool SameURL(const URLSchemeInfo* urls, TFixedString a, TFixedString b)
{
    // Identical strings need no comparison; this also makes two nil strings equal, while nil and a
    // real URL are not.
    if (a.fId == b.fId)
        return true;
    return a && b && TURLString_CompareUU(urls, a, b, kAllParts) != 0;
}

bool SameURL(const TAliasURLTable* table, TFixedString a, TFixedString b) { return SameURL(table->fURLs, a, b); }

// A located primary serves as its own key, because its first two fields are laid out like
// AliasKey.
const void* PrimaryKey(const void* located) { return located; }
uint32_t KeyHash(const void* key) { return static_cast<const AliasKey*>(key)->fHash; }
// The hash is read from the entry, not computed again from its URL.
uint32_t StoredHash(void*, const void* key) { return KeyHash(key); }
// Equal URLs hash alike, so one of another hash is passed over unread; the
// comparison itself decides among those left.
tova_bool SameKey(void* urls, const void* stored, const void* key, uint32_t hash)
{
    const auto* a = static_cast<const AliasKey*>(stored);
    const auto* b = static_cast<const AliasKey*>(key);
    return a->fHash == hash && SameURL(static_cast<const URLSchemeInfo*>(urls), a->fURL, b->fURL) ? tova_true
                                                                                                   : tova_false;
}
// The index knows its entries by their tree item numbers, so an item is locked while the index
// looks at it and unlocked afterwards.
void* LockPrimary(void* tree, THashEntry entry) { return TTree_LockItem(static_cast<TTree*>(tree), tova_pix(entry)); }
void UnlockPrimary(void* tree, THashEntry entry) { TTree_UnlockItem(static_cast<TTree*>(tree), tova_pix(entry)); }

// Sets up an empty index over the table's own buckets. The tree is the context for locking and the
// URL schemes are the context for comparing, so both fields have to be set before this is called.
void InitIndex(TAliasURLTable* table)
{
    THashTable_Initialize(&table->fIndex, TOVA_ALIAS_URL_INDEX_BUCKETS, int32_t(offsetof(AliasPrimary, fLink)),
                          table->fTree, table->fURLs, PrimaryKey, StoredHash, KeyHash, SameKey, LockPrimary,
                          UnlockPrimary, table->fBuckets);
}

// PrimaryKey passes an AliasPrimary off as an AliasKey; this stops the build if a change of either
// struct breaks that.
static_assert(offsetof(AliasPrimary, fURL) == offsetof(AliasKey, fURL) &&
              offsetof(AliasPrimary, fHash) == offsetof(AliasKey, fHash));

AliasKey KeyOf(const TAliasURLTable* table, TFixedString url)
{
    return AliasKey{url, TURLString_HashUU(table->fURLs, url, kAllParts)};
}

tova_pix PrimaryOfKey(TAliasURLTable* table, const AliasKey& key)
{
    return tova_pix(THashTable_Find(&table->fIndex, &key, nullptr));
}

tova_pix PrimaryOf(TAliasURLTable* table, TFixedString url)
{
    // An index over no tree or no root has nothing to look up, so the search ends before the URL
    // is hashed.
    if (!table->fTree || table->fRootPix == tova_pix_nil || !url)
        return tova_pix_nil;
    return PrimaryOfKey(table, KeyOf(table, url));
}

// A new item of the record as the last child of the parent; nil without memory.
template <typename T>
tova_pix AddChild(TTree* tree, tova_pix parent, const T& record)
{
    const tova_pix item = TTree_NewZeroItem(tree, int32_t(sizeof(T)));
    if (item == tova_pix_nil)
        return tova_pix_nil;
    TTree_WriteItem(tree, item, record);
    // Adding at the end keeps the order of arrival, and so the first original alias of a URL is
    // the one that was added first.
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), item);
    return item;
}

}  // namespace

void TAliasURLTable_Initialize(TAliasURLTable* table, URLSchemeInfo* urls, TTree* tree)
{
    table->fURLs = urls;
    table->fTree = tree;
    table->fRootPix = tova_pix_nil;
    InitIndex(table);
}

// Gives back the references the entries hold, then removes the tree items. The URL schemes and
// tree stay set, so the table can be filled again.
void TAliasURLTable_Clear(TAliasURLTable* table)
{
    if (!table->fTree || table->fRootPix == tova_pix_nil)
        return;
    TTree* tree = table->fTree;
    for (tova_pix p = TTree_FirstChild(tree, table->fRootPix); p; p = TTree_Next(tree, p)) {
        for (tova_pix a = TTree_FirstChild(tree, p); a; a = TTree_Next(tree, a))
            (void)TFixedString_Delete(TTree_ReadItem<AliasEntry>(tree, a).fAlias);
        (void)TFixedString_Delete(TTree_ReadItem<AliasPrimary>(tree, p).fURL);
    }
    // Removing the root takes its subtree with it.
    TTree_Remove(tree, table->fRootPix);
    table->fRootPix = tova_pix_nil;
    // The old index still names the removed items, so it has to start afresh.
    InitIndex(table);
}

// Lists the alias under the URL, making the root and the URL's primary when they are missing. True
// also covers an alias that is already listed or that needs no listing; false means a nil string,
// the "all" type or no memory. The table adds its own references, and the caller keeps its own.
tova_bool TAliasURLTable_Add(TAliasURLTable* table, TFixedString url, TFixedString alias, int32_t type)
{
    if (!table->fTree || !table->fURLs)
        return tova_true;
    TOVA_ASSERT_MSG(type != TOVA_ALIAS_URL_TYPE_ALL, "in_type != TOVA_ALIAS_URL_TYPE_ALL");
    if (!url || !alias || type == TOVA_ALIAS_URL_TYPE_ALL)
        return tova_false;
    // An address is no other address of itself; listed, it would lead the
    // walks over a URL's aliases, which start again at the URL, round for ever.
    if (SameURL(table, alias, url))
        return tova_true;
    TTree* tree = table->fTree;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    if (table->fRootPix == tova_pix_nil && (table->fRootPix = TTree_NewZeroItem(tree, int32_t(sizeof(int32_t)))) == tova_pix_nil)
        return tova_false;
    // The key's hash is used for the lookup and then stored in a new primary, so the URL is hashed
    // once.
    const AliasKey key = KeyOf(table, url);
    tova_pix primary = PrimaryOfKey(table, key);
    if (primary == tova_pix_nil) {
        primary = AddChild(tree, table->fRootPix, AliasPrimary{url, key.fHash, 0});
        if (primary == tova_pix_nil)
            return tova_false;
        // Not found above, so it goes in as the only one of its URL.
        (void)THashTable_Insert(&table->fIndex, THashEntry(primary), nullptr, 0);
        (void)TFixedString_AddRefCount(url, 1);
    }
    for (tova_pix a = TTree_FirstChild(tree, primary); a; a = TTree_Next(tree, a)) {
        const AliasEntry entry = TTree_ReadItem<AliasEntry>(tree, a);
        // The type is part of the match, so the same address can be listed once under each type.
        if (entry.fType == type && SameURL(table, entry.fAlias, alias))
            return tova_true;
    }
    // If this fails, a primary just made stays behind without aliases. Lookups pass over it, and a
    // later add for the same URL uses it again.
    if (AddChild(tree, primary, AliasEntry{alias, type}) == tova_pix_nil)
        return tova_false;
    (void)TFixedString_AddRefCount(alias, 1);
    return tova_true;
}

// Steps through the aliases of a URL: nil as `previous` gives the first, and the alias returned
// gives the one after it. With A and B listed, nil gives A, A gives B, and B gives nil. The result
// carries no added reference, so a caller that keeps it has to add one.
TFixedString TAliasURLTable_FindAlias(TAliasURLTable* table, TFixedString url, TFixedString previous, int32_t* type)
{
    const tova_pix primary = PrimaryOf(table, url);
    bool passed = !previous;
    for (tova_pix a = primary ? TTree_FirstChild(table->fTree, primary) : tova_pix_nil; a;
         a = TTree_Next(table->fTree, a)) {
        const AliasEntry entry = TTree_ReadItem<AliasEntry>(table->fTree, a);
        const bool wanted = !type || *type == TOVA_ALIAS_URL_TYPE_ALL || entry.fType == *type;
        if (wanted && passed) {
            // `type` goes in as a filter and comes out as the type found. A caller stepping
            // through aliases of all types has to set it back to "all" before the next call.
            if (type)
                *type = entry.fType;
            return entry.fAlias;
        }
        // Tested after the return above, so the previous alias opens the way for the next entry
        // without being returned again itself.
        if (wanted && SameURL(table, entry.fAlias, previous))
            passed = true;
    }
    return tova_handle_nil;
}

// The alias the writer saves with an item. Further originals, and aliases of other types, are not
// written to the archive.
TFixedString TAliasURLTable_FirstOriginal(TAliasURLTable* table, TFixedString url)
{
    int32_t type = TOVA_ALIAS_URL_TYPE_ORIGINAL;
    return TAliasURLTable_FindAlias(table, url, tova_handle_nil, &type);
}

// The reverse lookup: the URL under which an alias is listed. The index covers primaries only, so
// this walks the whole tree, and its cost grows with the number of aliases. If several URLs list
// the alias, the one added first is returned, without an added reference.
TFixedString TAliasURLTable_FindPrimary(TAliasURLTable* table, TFixedString alias, int32_t* type)
{
    if (!table->fTree || table->fRootPix == tova_pix_nil || !alias)
        return tova_handle_nil;
    TTree* tree = table->fTree;
    for (tova_pix p = TTree_FirstChild(tree, table->fRootPix); p; p = TTree_Next(tree, p))
        for (tova_pix a = TTree_FirstChild(tree, p); a; a = TTree_Next(tree, a)) {
            const AliasEntry entry = TTree_ReadItem<AliasEntry>(tree, a);
            if (SameURL(table, entry.fAlias, alias)) {
                if (type)
                    *type = entry.fType;
                return TTree_ReadItem<AliasPrimary>(tree, p).fURL;
            }
        }
    return tova_handle_nil;
}
