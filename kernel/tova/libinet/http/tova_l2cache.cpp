// File level of the HTTP cache: entries, content files, the index file.
#include "tova/libinet/http/tova_l2cache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpcache_level.h"
#include "tova/libssl/tova_md5.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Stores HTTP responses as numbered content files, with the entries in memory and a checksummed
// index file that carries them from one run to the next. Start reads and checks the index, and End
// marks expired entries, writes the index and then unloads the list. Write estimates the growth on
// disk and has the base helper purge and call Insert, which writes the content file before linking
// the entry; Read rebuilds a spec from that file and leaves the entry in place. Changes set
// fDirty, which Sync clears by writing the index. Most operations do nothing unless the level is
// started.
constexpr uint8_t kMagic[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00};
constexpr int32_t kModeRead = 1;
constexpr int32_t kModeWrite = 6;
constexpr int32_t kModeRewrite = 14;
// What TidyEntry does with the content file. kResetOnly is for raw memory and frees nothing;
// kKeepFile frees the entry but leaves the file; kDeleteUnkept removes the file only if the index
// leaves the entry out; kDeleteFile removes it in any case.
enum FileMode { kResetOnly = 0, kKeepFile = 1, kDeleteUnkept = 2, kDeleteFile = 3 };

// Rounds up to a multiple of unit for n of zero or more: 1300 with unit 1024 gives 2048, and 1024
// stays 1024. The sum is taken in 32 bits, so n + unit - 1 has to fit.
int32_t RoundUp(int32_t n, int32_t unit) { return (n + unit - 1) / unit * unit; }

int32_t Length(TString s) { return s ? TString_Length(s) : 0; }

void Free(TString* s)
{
    if (*s)
        tova_std_vhandle_free(*s);
    *s = tova_vhandle_nil;
}

TString Copy(TString s) { return s ? String_NewTS(s) : tova_vhandle_nil; }

int32_t PostBlockLength(const TPostData* data) { return data ? data->fDataLength + 12 : 0; }

// Entries with POST data are kept for this run only: their bodies (form
// fields, passwords among them) are never written into the index.
bool Persisted(const THTTPL2CacheEntry* e)
{
    return !(e->fInfo.fCore.fFlag & (uint32_t(TOVA_CORESPEC_FLAG_NOCACHE) | uint32_t(TOVA_L2CACHE_FLAG_EXPIRED))) && !e->fBase.fKey.fPostData;
}

// The space the index takes on disk, counted in whole blocks. It covers every linked entry,
// including those Persisted leaves out, so it is an upper bound on the file Sync writes. Even an
// empty level counts the head.
int32_t IndexSize(const THTTPL2Cache* l2) { return RoundUp(l2->fTotalEntrySize + TOVA_L2CACHE_INDEX_HEAD, l2->fBlockSize); }

int32_t FileSize(const THTTPL2Cache* l2, const THTTPL2CacheEntry* e)
{
    return RoundUp(e->fFileDataSize + e->fContentLength, l2->fBlockSize);
}

// Uses the level's fixed file name length, not the entry's own name, so that Write can size a
// probe that has no name yet. Insert checks that the real name has that length. Variable parts
// that bring the sum to 141 give a record of 144 bytes.
int32_t RecordSize(const THTTPL2Cache* l2, const THTTPL2CacheEntry* e)
{
    return RoundUp(TOVA_L2CACHE_RECORD_HEAD + TFixedString_Length(e->fBase.fKey.fURL) +
                       PostBlockLength(e->fBase.fKey.fPostData) + Length(e->fInfo.fCore.fETag) +
                       Length(e->fInfo.fCore.fLastModified) + l2->fFileNameLength,
        4);
}

// dir "/" NNNNNNNN suffix, or only the digits and the suffix without a directory.
TString FileName(const THTTPL2Cache* l2, int32_t number)
{
    char digits[16];
    snprintf(digits, sizeof(digits), "%08d", number);
    TString name = String_NewSS("", 0);
    bool ok = name != tova_vhandle_nil;
    if (ok && Length(l2->fDir) > 0)
        ok = TString_AppendTS(name, l2->fDir) && TString_AppendSS(name, &l2->fSeparator, 1);
    ok = ok && TString_AppendCS(name, digits) && TString_AppendTS(name, l2->fSuffix);
    if (!ok)
        Free(&name);
    return name;
}

void DeleteFile(TString path)
{
    if (!path)
        return;
    TovaLocked<const char, TString> p(path);
    tovaFileDeletePeer(p.get());
}

tova_file Open(TString path, int32_t mode)
{
    TovaLocked<const char, TString> p(path);
    return tovaFileOpenPeer(p.get(), mode);
}

// Moves all `length` bytes through the peer, which may take fewer at a time;
// false when it moves none.
template <class Byte, class Peer>
bool MoveAll(tova_file f, Byte* p, int32_t length, Peer peer)
{
    while (length > 0) {
        const int32_t n = peer(f, p, length);
        if (n < 1)
            return false;
        p += n;
        length -= n;
    }
    return true;
}

bool WriteAll(tova_file f, const void* bytes, int32_t length)
{
    return MoveAll(f, static_cast<const uint8_t*>(bytes), length, tovaFileWritePeer);
}

// A file that ends before length bytes gives false, because the peer then moves nothing. A length
// of 0 succeeds without touching the file, so an empty header or body needs no special case in
// THTTPL2Cache_Read.
bool ReadAll(tova_file f, void* bytes, int32_t length)
{
    return MoveAll(f, static_cast<uint8_t*>(bytes), length, tovaFileReadPeer);
}

// The two strings are freed before the memset wipes their handles. The type goes back to -2, the
// value for which THTTPL2Cache_Write refuses a spec.
void TidyInfo(THTTPL2CacheInfo* info)
{
    Free(&info->fCore.fETag);
    Free(&info->fCore.fLastModified);
    memset(info, 0, sizeof(*info));
    info->fMimeType = -2;
}

void TidyEntry(THTTPL2CacheEntry* e, FileMode mode)
{
    // The memory may hold anything here, such as a fresh local variable, so it is cleared without
    // looking at the old handles. Freeing them would release garbage.
    if (mode == kResetOnly) {
        memset(e, 0, sizeof(*e));
        THTTPCacheKey_Tidy(&e->fBase.fKey, tova_true);
        e->fFileNumber = -1;
        e->fInfo.fMimeType = -2;
        return;
    }
    // Has to come before the frees below: the path is needed to delete the file, and Persisted
    // reads the flags and the key that are about to be cleared.
    if (mode == kDeleteFile || (mode == kDeleteUnkept && !Persisted(e)))
        DeleteFile(e->fFileName);
    Free(&e->fFileName);
    TidyInfo(&e->fInfo);
    THTTPCacheKey_Tidy(&e->fBase.fKey, tova_false);
    e->fSticky = 0;
    e->fFileNumber = -1;
}

// sign is +1 when an entry is linked and -1 when it leaves. The record size, content length and
// file data size must not change in between, or the totals drift; THTTPL2Cache_Update therefore
// touches only the type, the expiry and the flags. The totals are held at 0 or above.
void AddTotals(THTTPL2Cache* l2, const THTTPL2CacheEntry* e, int32_t sign)
{
    l2->fTotalEntrySize += sign * e->fRecordSize;
    l2->fTotalContentSize += sign * e->fContentLength;
    l2->fTotalFileSize += sign * FileSize(l2, e);
    if (l2->fTotalEntrySize < 0)
        l2->fTotalEntrySize = 0;
    if (l2->fTotalContentSize < 0)
        l2->fTotalContentSize = 0;
    if (l2->fTotalFileSize < 0)
        l2->fTotalFileSize = 0;
}

// Does nothing on a level that is not started, so a caller that loops until the list is empty must
// keep fStarted set. The item is deleted here and must not be used afterwards.
void Remove(THTTPL2Cache* l2, THTTPCacheItem* item, FileMode mode)
{
    if (!l2->fStarted)
        return;
    THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
    THTTPCacheBase_Unlink(&l2->fBase, item);
    AddTotals(l2, e, -1);
    TOVA_ASSERT_MSG(e->fSticky == 0, "THTTPL2CacheEntry_Sticky(entry) == 0");
    // Looked at before TidyEntry, which sets fSticky to 0 and would hide that the held totals
    // still contain this entry.
    if (e->fSticky) {
        l2->fTotalStickedFileSize -= FileSize(l2, e);
        l2->fTotalStickedContentSize -= e->fContentLength;
    }
    // The key, the strings and the file belong to the entry, so they are released before the item
    // that holds them. mode decides whether the file survives, as it must when End unloads an
    // entry the index still names.
    TidyEntry(e, mode);
    THTTPCacheBase_DeleteItem(&l2->fBase, item);
    l2->fDirty = 1;
    THTTPCacheBase_Notify(&l2->fBase, 1, nullptr);
}

// ---- Content files --------------------------------------------------------------------------------
int32_t WriteContentFile(const THTTPL2CacheEntry* e, TContentCoreSpec* spec)
{
    const tova_file f = Open(e->fFileName, kModeWrite);
    if (f == tova_file_nil)
        return TOVA_E_GENERIC;
    bool ok = true;
    if (e->fInfo.fHeaderLength > 0) {
        TovaLocked<const char, TString> header(spec->fHeader);
        ok = WriteAll(f, header.get(), e->fInfo.fHeaderLength);
    }
    if (ok && e->fContentLength > 0) {
        void* body = nullptr;
        int32_t length = 0;
        TContentCoreSpec_LockContent(spec, &body, &length);
        ok = body && WriteAll(f, body, e->fContentLength);
        TContentCoreSpec_UnlockContent(spec);
    }
    int32_t result = ok ? TOVA_E_OK : TOVA_E_GENERIC;
    if (ok && e->fInfo.fCertListSize > 0) {
        tova_handle certs = TCertList_Export(spec->fServerCertList);
        if (!certs) {
            result = TOVA_E_NOMEM;
        } else {
            TovaLocked<const uint8_t, tova_handle> bytes(certs);
            if (!WriteAll(f, bytes.get(), e->fInfo.fCertListSize))
                result = TOVA_E_GENERIC;
        }
        if (certs)
            tova_std_handle_free(certs);
    }
    tovaFileClosePeer(f);
    if (result != TOVA_E_OK)
        DeleteFile(e->fFileName);
    return result;
}

// ---- Index ----------------------------------------------------------------------------------------
void PutText(uint8_t** at, TString s)
{
    const int32_t n = Length(s);
    if (n > 0) {
        TovaLocked<const char, TString> text(s);
        memcpy(*at, text.get(), size_t(n));
    }
    *at += n;
}

// Writes one record; the bytes written (its record size).
int32_t PutRecord(uint8_t* out, const THTTPL2Cache* l2, const THTTPL2CacheEntry* e)
{
    const THTTPCacheKey& key = e->fBase.fKey;
    const THTTPL2CacheInfo& info = e->fInfo;
    const int32_t u = TFixedString_Length(key.fURL);
    const int32_t length = RecordSize(l2, e);
    const int32_t words[21] = {length, key.fMethod, key.fRequestID, info.fCore.fTime.day, info.fCore.fTime.msec,
                               info.fCore.fContentLength, info.fCore.fEntityLength, info.fHeaderLength, info.fMimeType,
                               (info.fCore.fFlag & TOVA_CORESPEC_FLAG_PARTIAL) ? 1 : 0,
                               (info.fCore.fFlag & TOVA_L2CACHE_FLAG_PROXY) ? 1 : 0, info.fCore.fExpires.day, info.fCore.fExpires.msec,
                               info.fCore.fExpiresType, e->fFileNumber, u, 0, Length(info.fCore.fETag),
                               Length(info.fCore.fLastModified), Length(e->fFileName), info.fCertListSize};
    // Clears the padding at the end too. A record of 141 bytes is stored as 144, and without this
    // the last 3 would carry leftover memory into the file and the digest.
    memset(out, 0, size_t(length));
    for (int32_t i = 0; i < 21; ++i)
        tova_put_le32(out + 4 * i, uint32_t(words[i]));
    uint8_t* at = out + TOVA_L2CACHE_RECORD_HEAD;
    {
        TovaLocked<const char, tova_handle> url(key.fURL);
        memcpy(at, url.get() + TOVA_FIXEDSTRING_TEXT, size_t(u));
    }
    at += u;
    PutText(&at, info.fCore.fETag);
    PutText(&at, info.fCore.fLastModified);
    PutText(&at, e->fFileName);
    return length;
}

void Digest(const uint8_t* records, int32_t length, uint8_t out[16])
{
    TMD5 md5;
    TMD5_Initialize(&md5);
    TMD5_Update(&md5, records, length);
    TMD5_Finish(&md5, out);
}

TString TextOf(const uint8_t* at, int32_t n) { return String_NewSS(reinterpret_cast<const char*>(at), n); }

// One record of the index; -1 bad, TOVA_E_NOMEM, or the record length.
int32_t ParseRecord(THTTPL2Cache* l2, const uint8_t* at, int32_t left, THTTPL2CacheEntry* e)
{
    if (left < TOVA_L2CACHE_RECORD_HEAD)
        return TOVA_E_GENERIC;
    int32_t w[21];
    for (int32_t i = 0; i < 21; ++i)
        w[i] = int32_t(tova_get_le32(at + 4 * i));
    const int32_t length = w[0], u = w[15], p = w[16], a = w[17], b = w[18], f = w[19];
    if (length < 0 || length > left || u < 0 || p < 0 || a < 0 || b < 0 || f <= 0 || w[5] < 0 || w[7] < 0 ||
        w[20] < 0)
        return TOVA_E_GENERIC;
    // Added in 64 bits because five lengths near the 32-bit limit would wrap. The record must be
    // exactly the sum rounded up to 4: a sum of 141 needs a length of 144, and both 140 and 148
    // are refused. This also makes each accepted record at least a head long, so ParseIndex moves
    // forward.
    const int64_t sum = int64_t(TOVA_L2CACHE_RECORD_HEAD) + u + p + a + b + f;
    if (sum > length || (sum + 3) / 4 * 4 != length)
        return TOVA_E_GENERIC;
    // Insert refuses numbers from the limit upward and counts from 1, so the index has no use for
    // anything outside that range.
    if (w[14] < 1 || w[14] >= TOVA_L2CACHE_NUMBER_LIMIT)
        return TOVA_E_GENERIC;
    // No content file of this cache is larger than its size can tell.
    if (int64_t(w[7]) + w[20] + w[5] > INT32_MAX)
        return TOVA_E_GENERIC;
    const uint8_t* text = at + TOVA_L2CACHE_RECORD_HEAD;
    e->fBase.fKey.fMethod = w[1];
    e->fBase.fKey.fRequestID = w[2];
    e->fBase.fKey.fURL = FixedString_NewSS(reinterpret_cast<const char*>(text), u);
    if (!e->fBase.fKey.fURL)
        return TOVA_E_NOMEM;
    text += u;
    if (p > 0) {
        // Written by no version of this cache: POST bodies stay out of the index.
        return TOVA_E_GENERIC;
    }
    THTTPL2CacheInfo& info = e->fInfo;
    info.fCore.fTime = TTime{w[3], w[4]};
    info.fCore.fContentLength = w[5];
    info.fCore.fEntityLength = w[6];
    info.fHeaderLength = w[7];
    info.fMimeType = w[8];
    info.fCore.fFlag = (w[9] ? uint32_t(TOVA_CORESPEC_FLAG_PARTIAL) : 0u) | (w[10] ? uint32_t(TOVA_L2CACHE_FLAG_PROXY) : 0u);
    info.fCore.fExpires = TTime{w[11], w[12]};
    info.fCore.fExpiresType = w[13];
    info.fCertListSize = w[20];
    e->fFileNumber = w[14];
    if (a > 0 && !(info.fCore.fETag = TextOf(text, a)))
        return TOVA_E_NOMEM;
    text += a;
    if (b > 0 && !(info.fCore.fLastModified = TextOf(text, b)))
        return TOVA_E_NOMEM;
    text += b;
    // The content file is only ever the one the entry's number names here.
    e->fFileName = FileName(l2, e->fFileNumber);
    if (!e->fFileName)
        return TOVA_E_NOMEM;
    {
        TovaLocked<const char, TString> expected(e->fFileName);
        // The lengths are compared first, so memcmp reads no further than the built name. An index
        // that names another directory fails here, since the stored name includes the directory.
        if (f != Length(e->fFileName) || memcmp(expected.get(), text, size_t(f)) != 0)
            return TOVA_E_GENERIC;
    }
    // These three are derived and not stored as such. They must be set before TotalsHold and
    // AddTotals look at the entry.
    e->fContentLength = info.fCore.fContentLength;
    e->fFileDataSize = info.fHeaderLength + info.fCertListSize;
    e->fRecordSize = RecordSize(l2, e);
    return length;
}

// Whether the level's total size, index and files, can count one more entry
// read from the index (a file is never smaller than its content, so the
// content total fits whenever this one does).
bool TotalsHold(const THTTPL2Cache* l2, const THTTPL2CacheEntry* e)
{
    const int64_t block = l2->fBlockSize;
    const auto round_up = [block](int64_t n) { return (n + block - 1) / block * block; };
    const int64_t index = round_up(int64_t(l2->fTotalEntrySize) + e->fRecordSize + TOVA_L2CACHE_INDEX_HEAD);
    const int64_t file = round_up(int64_t(e->fFileDataSize) + e->fContentLength);
    return index + l2->fTotalFileSize + file <= INT32_MAX;
}

// The head holds the 8 mark bytes and then a 16-byte digest over all that follows the head. An
// image that is only a valid head is an empty cache and gives TOVA_E_OK. Parsing stops at the
// first bad record, and entries linked before it stay in the list.
int32_t ParseIndex(THTTPL2Cache* l2, const uint8_t* image, int32_t length)
{
    if (length < TOVA_L2CACHE_INDEX_HEAD || memcmp(image, kMagic, 8) != 0)
        return TOVA_E_GENERIC;
    uint8_t digest[16];
    Digest(image + TOVA_L2CACHE_INDEX_HEAD, length - TOVA_L2CACHE_INDEX_HEAD, digest);
    if (memcmp(digest, image + 8, 16) != 0)
        return TOVA_E_GENERIC;
    int32_t at = TOVA_L2CACHE_INDEX_HEAD;
    while (at < length) {
        THTTPCacheItem* item = THTTPCacheBase_NewItem(&l2->fBase, tova_false);
        if (!item)
            return TOVA_E_NOMEM;
        THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
        // The item was not created cleared, so it is reset before ParseRecord can fail and leave
        // unset handles for the cleanup below.
        TidyEntry(e, kResetOnly);
        const int32_t used = ParseRecord(l2, image + at, length - at, e);
        // The order matters: after a failed parse the key may be missing and the sizes unset, so
        // the other two tests are skipped. A key that is already linked counts as a damaged index,
        // because the cache keeps one entry for each key.
        if (used < 0 || THTTPCacheBase_Find(&l2->fBase, &e->fBase.fKey) || !TotalsHold(l2, e)) {
            // The file is left alone: a rejected record is no ground to delete a file that an
            // entry accepted earlier may own.
            TidyEntry(e, kKeepFile);
            THTTPCacheBase_DeleteItem(&l2->fBase, item);
            return used < 0 ? used : TOVA_E_GENERIC;
        }
        AddTotals(l2, e, +1);
        THTTPCacheBase_Link(&l2->fBase, item);
        THTTPCacheBase_Notify(&l2->fBase, 0, item);
        at += used;
    }
    return TOVA_E_OK;
}

// A file that cannot be opened gives TOVA_E_NOTFOUND, which Start takes as an empty cache. A read
// error or bad contents give TOVA_E_GENERIC, for which Start calls the delete-all procedure.
int32_t ReadIndex(THTTPL2Cache* l2)
{
    const tova_file f = Open(l2->fIndexPath, kModeRead);
    if (f == tova_file_nil)
        return TOVA_E_NOTFOUND;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    int32_t capacity = 4096, used = 0;
    auto* image = static_cast<uint8_t*>(tova_std_memory_alloc(capacity));
    int32_t result = image ? TOVA_E_OK : TOVA_E_NOMEM;
    while (result == TOVA_E_OK) {
        const int32_t n = tovaFileReadPeer(f, image + used, capacity - used);
        if (n < 0) {
            result = TOVA_E_GENERIC;
        } else if (n == 0) {
            // Grows as soon as the buffer is full, so the next read has room; a read of 0 bytes
            // into a full buffer would look like the end of the file. An index of 5000 bytes is
            // read as 4096, the buffer grows to 8192, then 904 and 0 follow.
            break;
        } else if ((used += n) == capacity) {
            void* grown = tova_std_memory_realloc(image, capacity + 4096);
            // The old block is still valid when realloc fails, so image keeps it and the common
            // exit frees it.
            if (!grown)
                result = TOVA_E_NOMEM;
            else {
                image = static_cast<uint8_t*>(grown);
                capacity += 4096;
            }
        }
    }
    tovaFileClosePeer(f);
    if (result == TOVA_E_OK)
        result = ParseIndex(l2, image, used);
    if (image)
        tova_std_memory_free(image);
    return result;
}

// Deletes nothing. It fills the hook so that Start and Clear can call it without a null test until
// another procedure is set.
int32_t DefaultDeleteAll(THTTPL2Cache*) { return 0; }

}  // namespace

// ---- Life --------------------------------------------------------------------------------------------
tova_bool THTTPL2Cache_Initialize(THTTPL2Cache* l2, int32_t limit_entries, int32_t limit_total, int32_t limit_content)
{
    if (!THTTPCacheBase_InitializeLevel<THTTPL2CacheEntry>(l2, "L2", limit_entries, limit_total, limit_content))
        return tova_false;
    l2->fBlockSize = 1024;
    l2->fSeparator = '/';
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    l2->fSuffix = String_NewCS(".dcf");
    l2->fFileDeleteAllProc = DefaultDeleteAll;
    if (!l2->fSuffix) {
        THTTPCacheBase_Finalize(&l2->fBase);
        return tova_false;
    }
    return tova_true;
}

// Writes no index. THTTPL2Cache_End has to run before this, while the index path and the entries
// are still there.
void THTTPL2Cache_Finalize(THTTPL2Cache* l2)
{
    Free(&l2->fIndexPath);
    Free(&l2->fDir);
    Free(&l2->fSuffix);
    THTTPCacheBase_Finalize(&l2->fBase);
}

// Returns 0 only when memory ran out while reading the index; a missing or damaged index still
// gives 1. A second call on a started level changes nothing.
int32_t THTTPL2Cache_Start(THTTPL2Cache* l2)
{
    THTTPCacheBase_Log(&l2->fBase, nullptr, "[L2] Start");
    if (l2->fStarted)
        return 1;
    l2->fStarted = 1;
    l2->fTotalEntrySize = l2->fTotalFileSize = l2->fTotalContentSize = 0;
    l2->fTotalStickedFileSize = l2->fTotalStickedContentSize = 0;
    // The first start may come before a directory is known, as ChangeDir works only on a started
    // level. There is no index to read then.
    if (!l2->fDir || !l2->fIndexPath || !l2->fSuffix)
        return 1;
    // The directory and its separator, eight digits, and the suffix: "cache" with ".dcf" gives 5 +
    // 1 + 8 + 4 = 18. It must be set before ReadIndex, because parsing a record computes its size
    // from it.
    l2->fFileNameLength = (Length(l2->fDir) > 0 ? Length(l2->fDir) + 1 : 0) + 8 + Length(l2->fSuffix);
    const int32_t result = ReadIndex(l2);
    if (result == TOVA_E_GENERIC)
        l2->fFileDeleteAllProc(l2);
    return result == TOVA_E_NOMEM ? 0 : 1;
}

void THTTPL2Cache_End(THTTPL2Cache* l2)
{
    THTTPCacheBase_Log(&l2->fBase, nullptr, "[L2] End");
    if (!l2->fStarted)
        return;
    // Marking comes before Sync so that expired entries are left out of the index. Sync comes
    // before the loop, since an emptied list would write an empty index.
    THTTPL2Cache_PurgeByExpires(l2);
    THTTPL2Cache_Sync(l2);
    while (l2->fBase.fHead) {
        // Holds are dropped by force, or Remove would assert. The held totals need no care here,
        // as the next Start sets them to 0.
        THTTPL2Cache_Entry(l2->fBase.fHead)->fSticky = 0;
        // Files the index names stay for the next start; those of unlisted entries, such as ones
        // with POST data, are deleted, since nothing would refer to them later.
        Remove(l2, l2->fBase.fHead, kDeleteUnkept);
    }
    // Cleared only after the loop: Remove returns at once on a stopped level, and the loop would
    // never end.
    l2->fStarted = 0;
}

// Closes the level in the old directory and opens it in the new one, where "cache" gives the index
// "cache/cache.fat". Held entries give TOVA_E_WOULDBLOCK, because End would delete items that
// requests still point to.
int32_t THTTPL2Cache_ChangeDir(THTTPL2Cache* l2, const char* dir, int32_t dir_len)
{
    if (!l2 || !l2->fStarted || !dir || dir_len <= 0)
        return TOVA_E_GENERIC;
    for (THTTPCacheItem* item = l2->fBase.fHead; item; item = item->fNext)
        if (THTTPL2Cache_Entry(item)->fSticky)
            return TOVA_E_WOULDBLOCK;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    TString new_dir = String_NewSS(dir, dir_len);
    TString new_index = new_dir ? String_NewTS(new_dir) : tova_vhandle_nil;
    // Both strings are made before anything is closed, so a want of memory here leaves the level
    // running in its old directory.
    if (!new_index || !TString_AppendCS(new_index, "/cache.fat")) {
        Free(&new_dir);
        Free(&new_index);
        return TOVA_E_NOMEM;
    }
    // Runs while the old paths are in place, so the old entries are written to the old index.
    THTTPL2Cache_End(l2);
    Free(&l2->fDir);
    Free(&l2->fIndexPath);
    l2->fDir = new_dir;
    l2->fIndexPath = new_index;
    return THTTPL2Cache_Start(l2) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- Entries ------------------------------------------------------------------------------------------
THTTPCacheItem* THTTPL2Cache_Find(THTTPL2Cache* l2, const THTTPCacheKey* key)
{
    THTTPCacheBase_Log(&l2->fBase, key, "[L2] Find");
    return THTTPCacheBase_Find(&l2->fBase, key);
}

// One pass finds a number no linked entry uses. candidate is either still 1 or one above all
// numbers seen when it was last moved, so no earlier entry can have it. Numbers 3, 1, 2 in list
// order give 4; 5, 1 give 6, passing over the gap; a list without 1 gives 1.
int32_t THTTPL2Cache_NewFileNumber(THTTPL2Cache* l2)
{
    int32_t candidate = 1, highest = -1;
    for (THTTPCacheItem* item = l2->fBase.fHead; item; item = item->fNext) {
        const int32_t number = THTTPL2Cache_Entry(item)->fFileNumber;
        highest = number > highest ? number : highest;
        if (number == candidate)
            candidate = highest + 1;
    }
    return candidate;
}

namespace {

// Builds the entry in a local variable, writes the file, and only then makes and links a list
// item, so a failure at any step leaves the list and totals as they were.
bool Insert(THTTPL2Cache* l2, const THTTPCacheKey* key, TContentCoreSpec* spec)
{
    if (!l2->fStarted)
        return false;
    // Reports success without storing anything: such a response is not meant to be kept, which is
    // no failure of the write.
    if (spec->fFlag & TOVA_CORESPEC_FLAG_NOSTORE)
        return true;
    THTTPCacheBase_Log(&l2->fBase, nullptr, "[%s] \tL2Write", l2->fBase.fName);
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    THTTPL2CacheEntry e;
    TidyEntry(&e, kResetOnly);
    bool ok = THTTPCacheKey_Copy(&e.fBase.fKey, key) != 0;
    if (ok) {
        e.fFileNumber = THTTPL2Cache_NewFileNumber(l2);
        // A name of another length would make RecordSize, which counts fFileNameLength, disagree
        // with what PutRecord copies.
        ok = e.fFileNumber < TOVA_L2CACHE_NUMBER_LIMIT && (e.fFileName = FileName(l2, e.fFileNumber)) &&
             Length(e.fFileName) == l2->fFileNameLength;
    }
    if (ok) {
        THTTPL2CacheInfo& info = e.fInfo;
        info.fCore.fFlag = spec->fFlag;
        info.fCore.fTime = spec->fTime;
        info.fCore.fContentLength = spec->fCurrentLength;
        info.fCore.fEntityLength = spec->fEntityLength;
        info.fCore.fExpires = spec->fExpires;
        info.fCore.fExpiresType = spec->fExpiresType;
        info.fHeaderLength = Length(spec->fHeader);
        info.fCertListSize = spec->fServerCertList ? TCertList_ExportSize(spec->fServerCertList) : 0;
        info.fMimeType = spec->fContentType;
        info.fCore.fETag = Copy(spec->fETag);
        info.fCore.fLastModified = Copy(spec->fLastModified);
        // Copy gives nil both for a missing string and for a failed copy, so each result is
        // compared with its source.
        ok = (!spec->fETag || info.fCore.fETag) && (!spec->fLastModified || info.fCore.fLastModified);
        e.fContentLength = info.fCore.fContentLength;
        e.fFileDataSize = info.fHeaderLength + info.fCertListSize;
        e.fRecordSize = RecordSize(l2, &e);
    }
    ok = ok && WriteContentFile(&e, spec) == TOVA_E_OK;
    THTTPCacheItem* item = ok ? THTTPCacheBase_NewItem(&l2->fBase, tova_true) : nullptr;
    if (!item) {
        // The local entry still owns its key, strings and file at this point, including a file
        // already written when only the item could not be made. On success the plain struct copy
        // passes them to the item, so the local one must not be tidied.
        TidyEntry(&e, kDeleteFile);
        return false;
    }
    *THTTPL2Cache_Entry(item) = e;
    THTTPCacheBase_Link(&l2->fBase, item);
    l2->fDirty = 1;
    AddTotals(l2, &e, +1);
    THTTPCacheBase_Notify(&l2->fBase, 0, item);
    return true;
}

}  // namespace

// Sizes the new entry before making room for it. tova_false covers a level without entries allowed
// or not started, a spec without content or with type -2, a held entry of the same key, and a
// failure further down.
tova_bool THTTPL2Cache_Write(THTTPL2Cache* l2, const THTTPCacheKey* key, TContentCoreSpec* spec)
{
    if (l2->fBase.fLimitEntries == 0 || !l2->fStarted)
        return tova_false;
    THTTPL2Cache_PurgeByExpires(l2);
    if (!spec->fContent || spec->fContentType == -2)
        return tova_false;
    if (THTTPCacheItem* same = THTTPL2Cache_Find(l2, key)) {
        if (THTTPL2Cache_Entry(same)->fSticky)
            return tova_false;  // a request holds the old copy
        THTTPL2Cache_Delete(l2, same);
    }
    THTTPCacheBase_Log(&l2->fBase, key, "[L2] Write");
    // Serves only to measure. It borrows the caller's key and the spec's strings without copying
    // them, so it must not go through TidyEntry with a freeing mode.
    THTTPL2CacheEntry probe;
    TidyEntry(&probe, kResetOnly);
    probe.fBase.fKey = *key;
    probe.fInfo.fCore.fETag = spec->fETag;
    probe.fInfo.fCore.fLastModified = spec->fLastModified;
    const int32_t record = RecordSize(l2, &probe);
    probe.fFileDataSize =
        Length(spec->fHeader) + (spec->fServerCertList ? TCertList_ExportSize(spec->fServerCertList) : 0);
    probe.fContentLength = spec->fCurrentLength;
    // The index grows in whole blocks. With blocks of 1024, going from 800 to 900 bytes adds 0,
    // while going from 1000 to 1100 adds 2048 - 1024 = 1024. In an empty level the first entry
    // also pays for the block or blocks of the index itself.
    const int32_t index_growth =
        RoundUp(l2->fTotalEntrySize + record + TOVA_L2CACHE_INDEX_HEAD, l2->fBlockSize) - IndexSize(l2) +
        (l2->fBase.fCount == 0 ? IndexSize(l2) : 0);
    const int32_t growth = index_growth + FileSize(l2, &probe);
    const int32_t content = spec->fCurrentLength;
    const THTTPCacheRoom room{
        growth, content, THTTPL2Cache_GetTotalSize(l2, tova_false, tova_true), l2->fTotalStickedContentSize};
    return THTTPCacheBase_WriteInRoom(l2, key, spec, room, Insert, THTTPL2Cache_PurgeBySize, THTTPL2Cache_PurgeByEntries);
}

// Unlike the memory level, this leaves the entry and its file in place. The caller owns the
// returned spec. TOVA_E_NOTFOUND means the file could not be opened, TOVA_E_GENERIC that the level
// is stopped or the file is shorter than the entry says; the output is nullptr on any failure.
int32_t THTTPL2Cache_Read(THTTPL2Cache* l2, THTTPCacheItem* item, TContentCoreSpec** out_core_spec)
{
    *out_core_spec = nullptr;
    if (!l2->fStarted)
        return TOVA_E_GENERIC;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    TContentCoreSpec* spec = ContentCoreSpec_New();
    if (!spec)
        return TOVA_E_NOMEM;
    const THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
    THTTPCacheBase_Log(&l2->fBase, &e->fBase.fKey, "[L2] Read");
    const THTTPL2CacheInfo& info = e->fInfo;
    spec->fFlag |= info.fCore.fFlag;
    spec->fCurrentLength = spec->fContentLength = info.fCore.fContentLength;
    spec->fEntityLength = info.fCore.fEntityLength;
    spec->fTime = info.fCore.fTime;
    spec->fContentType = info.fMimeType;
    TContentCoreSpec_SetExpires(spec, info.fCore.fExpiresType, &info.fCore.fExpires);
    int32_t result = TOVA_E_OK;
    TString etag = Copy(info.fCore.fETag), last_modified = Copy(info.fCore.fLastModified);
    if ((info.fCore.fETag && !etag) || (info.fCore.fLastModified && !last_modified))
        result = TOVA_E_NOMEM;
    // Handed over even after a failed copy, so that the Unref at the end releases whichever of the
    // two was made.
    TContentCoreSpec_SetETag(spec, etag);
    TContentCoreSpec_SetLastModified(spec, last_modified);
    const tova_file f = result == TOVA_E_OK ? Open(e->fFileName, kModeRead) : tova_file_nil;
    if (result == TOVA_E_OK && f == tova_file_nil)
        result = TOVA_E_NOTFOUND;
    if (result == TOVA_E_OK) {
        TString header = String_NewSS(nullptr, info.fHeaderLength);
        // Asks for at least 1 byte, so that an empty body still gets a block and nil can only mean
        // a want of memory.
        tova_vhandle body = tova_std_vhandle_alloc(info.fCore.fContentLength > 0 ? info.fCore.fContentLength : 1);
        if (!header || !body) {
            result = TOVA_E_NOMEM;
        } else {
            bool ok;
            {
                TovaLocked<char, TString> h(header);
                ok = ReadAll(f, h.get(), info.fHeaderLength);
                // Ends the text after the header, or at its start when the read failed and the
                // rest of the buffer holds nothing useful.
                h.get()[ok ? info.fHeaderLength : 0] = 0;
            }
            if (ok) {
                TovaLocked<uint8_t, tova_vhandle> b(body);
                ok = ReadAll(f, b.get(), info.fCore.fContentLength);
            }
            result = ok ? TOVA_E_OK : TOVA_E_GENERIC;
        }
        // Reached only when the header and body were read in full, because the certificates follow
        // them in the file and the read position must be right.
        if (result == TOVA_E_OK && info.fCertListSize > 0) {
            tova_handle block = tova_std_handle_alloc(info.fCertListSize);
            TCertList* list = block ? CertList_New(1) : nullptr;
            bool read = false;
            if (block) {
                TovaLocked<uint8_t, tova_handle> bytes(block);
                read = ReadAll(f, bytes.get(), info.fCertListSize);
            }
            if (!read)
                result = block ? TOVA_E_GENERIC : TOVA_E_NOMEM;
            else if (!list || !TCertList_ImportAll(list, block))
                result = TOVA_E_NOMEM;
            if (block)
                tova_std_handle_free(block);
            if (result == TOVA_E_OK)
                TContentCoreSpec_SetCertList(spec, list);
            else
                TCertList_Delete(list);
        }
        // The spec gets the two blocks only once every part has been read. Until then they belong
        // to this function, which is why the failure branch frees them itself.
        if (result == TOVA_E_OK) {
            TContentCoreSpec_SetHeader(spec, header);
            TContentCoreSpec_SetContent(spec, body);
        } else {
            if (header)
                tova_std_vhandle_free(header);
            if (body)
                tova_std_vhandle_free(body);
        }
        tovaFileClosePeer(f);
    }
    if (result != TOVA_E_OK) {
        TContentCoreSpec_Unref(spec);
        return result;
    }
    *out_core_spec = spec;
    return TOVA_E_OK;
}

// Refreshes what is known about a stored response without touching its content file or any size. A
// key that is not found is ignored.
void THTTPL2Cache_Update(THTTPL2Cache* l2, const THTTPCacheKey* key, TContentCoreSpec* spec)
{
    THTTPCacheItem* item = THTTPCacheBase_Find(&l2->fBase, key);
    if (!item)
        return;
    THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
    // An entry in use cannot be deleted yet. It falls through, takes the NOSTORE flag below, and
    // THTTPL2Cache_Stick deletes it when the last hold is given back.
    if (e->fSticky == 0 && (spec->fFlag & TOVA_CORESPEC_FLAG_NOSTORE)) {
        THTTPL2Cache_Delete(l2, item);
        return;
    }
    e->fInfo.fMimeType = spec->fContentType;
    // A spec that says nothing about expiry leaves the stored expiry as it was.
    if (spec->fExpiresType != TOVA_CONTENT_EXPIRE_NONE) {
        e->fInfo.fCore.fExpiresType = spec->fExpiresType;
        e->fInfo.fCore.fExpires = spec->fExpires;
    }
    // The proxy flag follows the spec both ways. The partial flag can only be cleared here, and
    // the no-cache and no-store flags can only be added, so a later spec without them does not
    // lift them.
    e->fInfo.fCore.fFlag = (e->fInfo.fCore.fFlag & ~TOVA_L2CACHE_FLAG_PROXY) | (spec->fFlag & TOVA_L2CACHE_FLAG_PROXY);
    if (!(spec->fFlag & TOVA_CORESPEC_FLAG_PARTIAL))
        e->fInfo.fCore.fFlag &= ~uint32_t(TOVA_CORESPEC_FLAG_PARTIAL);
    e->fInfo.fCore.fFlag |= spec->fFlag & (TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_NOSTORE);
    THTTPCacheBase_MoveToHead(&l2->fBase, item);
    l2->fDirty = 1;
    THTTPCacheBase_Notify(&l2->fBase, 2, item);
}

void THTTPL2Cache_Delete(THTTPL2Cache* l2, THTTPCacheItem* item)
{
    // Logged first, since Remove frees the key.
    THTTPCacheBase_Log(&l2->fBase, &THTTPL2Cache_Entry(item)->fBase.fKey, "[L2] Delete");
    Remove(l2, item, kDeleteFile);
}

// Returns the count after the step, or the unchanged count if the step was refused. out_deleted
// may be null, but a caller that passes -1 needs it to learn whether item still exists.
int32_t THTTPL2Cache_Stick(THTTPL2Cache* l2, THTTPCacheItem* item, int32_t delta, tova_bool* out_deleted)
{
    if (out_deleted)
        *out_deleted = tova_false;
    THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
    if (!THTTPCacheEntry_StepHold(&e->fSticky, delta))
        return e->fSticky;
    // Copied because the entry may be deleted before the return.
    const int32_t sticky = e->fSticky;
    l2->fTotalStickedFileSize += delta * FileSize(l2, e);
    l2->fTotalStickedContentSize += delta * e->fContentLength;
    THTTPCacheBase_Notify(&l2->fBase, 2, item);
    // Completes the deletion that THTTPL2Cache_Update put off while the entry was held. The held
    // totals are already reduced, and Remove finds a count of 0.
    if (sticky == 0 && (e->fInfo.fCore.fFlag & TOVA_CORESPEC_FLAG_NOSTORE)) {
        THTTPL2Cache_Delete(l2, item);
        if (out_deleted)
            *out_deleted = tova_true;
    }
    return sticky;
}

tova_bool THTTPL2Cache_Clear(THTTPL2Cache* l2, tova_bool all)
{
    THTTPCacheBase_Log(&l2->fBase, nullptr, "[L2] Clear");
    if (!l2->fStarted)
        return tova_false;
    const bool removed = THTTPCacheBase_RemoveEach(&l2->fBase, THTTPL2Cache_Entry, all != 0, [l2](THTTPCacheItem* item) {
        THTTPL2Cache_Entry(item)->fSticky = 0;
        Remove(l2, item, kDeleteFile);
    });
    // Written at once, so the index on disk does not go on naming files that were just deleted.
    THTTPL2Cache_Sync(l2);
    if (all)
        l2->fFileDeleteAllProc(l2);
    return removed ? tova_true : tova_false;
}

// Builds the whole index in memory and writes it in one go. tova_false means either that there was
// nothing to write or that it failed; fDirty tells the two apart on a started level, being set
// again after a failure.
tova_bool THTTPL2Cache_Sync(THTTPL2Cache* l2)
{
    if (!l2->fStarted || !l2->fDirty)
        return tova_false;
    l2->fDirty = 0;
    // Room for every linked entry. Those Persisted leaves out take none of it, so the image may
    // end short of this, and at holds the length really used.
    const int32_t capacity = l2->fTotalEntrySize + TOVA_L2CACHE_INDEX_HEAD;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    auto* image = static_cast<uint8_t*>(tova_std_memory_alloc(capacity));
    if (!image) {
        // Nothing was written: the changes wait for the next write (at the
        // latest the one at the end), or the entries since are lost with it.
        l2->fDirty = 1;
        return tova_false;
    }
    int32_t at = TOVA_L2CACHE_INDEX_HEAD;
    for (THTTPCacheItem* item = l2->fBase.fHead; item; item = item->fNext) {
        const THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
        // The size test keeps the records inside the buffer should the total ever be lower than
        // the sum of the records.
        if (Persisted(e) && at + e->fRecordSize <= capacity)
            at += PutRecord(image + at, l2, e);
    }
    // Comes last, as the digest covers the finished records.
    iTHTTPL2Cache_StampIndex(l2, image + TOVA_L2CACHE_INDEX_HEAD, at - TOVA_L2CACHE_INDEX_HEAD, image);
    const bool written = iTHTTPL2Cache_WriteIndexFile(l2, image, at) == TOVA_E_OK;
    tova_std_memory_free(image);
    // The index on disk is now stale or cut short: the entries wait for the
    // next write as they do after a want of memory.
    if (!written)
        l2->fDirty = 1;
    return written ? tova_true : tova_false;
}

void iTHTTPL2Cache_StampIndex(THTTPL2Cache*, const uint8_t* records, int32_t length, uint8_t* image)
{
    // The records are moved before the head is written, because a source that overlaps the start
    // of image would be overwritten by it. image needs room for the head and length bytes.
    if (records != image + TOVA_L2CACHE_INDEX_HEAD)
        memmove(image + TOVA_L2CACHE_INDEX_HEAD, records, size_t(length));
    memcpy(image, kMagic, 8);
    Digest(image + TOVA_L2CACHE_INDEX_HEAD, length, image + 8);
}

int32_t iTHTTPL2Cache_WriteIndexFile(THTTPL2Cache* l2, const uint8_t* image, int32_t length)
{
    // Without a path there is no index to keep, which counts as written, so Sync does not leave
    // the level dirty.
    if (!l2->fIndexPath)
        return TOVA_E_OK;
    const tova_file f = Open(l2->fIndexPath, kModeRewrite);
    const bool written = f != tova_file_nil && WriteAll(f, image, length);
    if (f != tova_file_nil)
        tovaFileClosePeer(f);
    // No delete-all here: the content files still hold every entry the next
    // write names; an index left cut is met at the next start, which deletes.
    return written ? TOVA_E_OK : TOVA_E_GENERIC;
}

// Copies the struct with its string handles, not the strings. The ETag and last-modified text
// still belong to the entry and go when it is removed.
void THTTPL2Cache_GetInfo(THTTPL2Cache*, THTTPCacheItem* item, TContentCoreSpecInfo* out_info)
{
    *out_info = THTTPL2Cache_Entry(item)->fInfo.fCore;
}

// ---- Purges ---------------------------------------------------------------------------------------------
THTTPCacheItem* THTTPL2Cache_GetUnstickyLRU(THTTPL2Cache* l2)
{
    return THTTPCacheBase_UnstickyLRU(&l2->fBase, THTTPL2Cache_Entry);
}

// Marks entries and deletes none. A marked entry can still be found and read, but Persisted keeps
// it out of the index, and End then removes its file.
int32_t THTTPL2Cache_PurgeByExpires(THTTPL2Cache* l2)
{
    return THTTPCacheBase_MarkExpired(
        &l2->fBase, THTTPL2Cache_Entry, [](THTTPL2CacheEntry* e) -> TContentCoreSpecInfo& { return e->fInfo.fCore; },
        [l2](TContentCoreSpecInfo& core) {
            // Only a newly set mark makes the index stale. THTTPL2Cache_Write calls this each
            // time, and already marked entries should not cause another write of the index.
            if (!(core.fFlag & TOVA_L2CACHE_FLAG_EXPIRED))
                l2->fDirty = 1;
            core.fFlag |= TOVA_L2CACHE_FLAG_EXPIRED;
        });
}

namespace {

// False when the list is empty or every entry is held, which lets the purge loops stop short of
// their target.
bool PurgeOne(THTTPL2Cache* l2)
{
    THTTPCacheItem* item = THTTPL2Cache_GetUnstickyLRU(l2);
    if (!item)
        return false;
    THTTPL2Cache_Delete(l2, item);
    return true;
}

}  // namespace

int32_t THTTPL2Cache_PurgeByEntries(THTTPL2Cache* l2)
{
    return THTTPCacheBase_PurgeByEntries(&l2->fBase, [l2] { return PurgeOne(l2); });
}

int32_t THTTPL2Cache_PurgeBySize(THTTPL2Cache* l2, int32_t total_target, int32_t content_target)
{
    // The target covers index and files together, but the loop watches only the files. A target of
    // 10000 with an index of 2048 leaves 7952 for them. The index can only shrink as entries go,
    // so the figure taken here stays on the strict side. An index larger than the target leaves 0,
    // and every unheld entry whose file takes space may go.
    total_target -= IndexSize(l2);
    if (total_target < 0)
        total_target = 0;
    auto purge_one = [l2] { return PurgeOne(l2); };
    if (!THTTPCacheBase_PurgeWhile([&] { return l2->fTotalFileSize > total_target; }, purge_one))
        return 0;
    return THTTPCacheBase_PurgeWhile([&] { return l2->fTotalContentSize > content_target; }, purge_one);
}

int32_t THTTPL2Cache_GetTotalSize(THTTPL2Cache* l2, tova_bool content, tova_bool sticked)
{
    if (!l2->fStarted)
        return 0;
    if (content)
        return sticked ? l2->fTotalStickedContentSize : l2->fTotalContentSize;
    // The index counts in the held total as well, since purging cannot free the space it takes.
    // Write passes this sum on as the part of the room that cannot be won back.
    return IndexSize(l2) + (sticked ? l2->fTotalStickedFileSize : l2->fTotalFileSize);
}
