// Fuzz target of the saved-page archive's reader: any bytes as an archive,
// offered in pieces of a size the first byte picks (bodies kept or passed
// over as its top bit says). What the reader takes whole must write out
// again, read back and write out to the same bytes; the first addresses of
// each item read must be walked to an end; every run must leave the tank as
// it was. A failed check aborts.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tests/pagesave_aliases_support.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

// An info whose alias table keeps what the alias blocks name.
void Start(TBrowserPageSaveInfo* info, PageSaveAliases* aliases)
{
    TBrowserPageSaveInfo_Initialize(info);
    TAliasURLTable_Initialize(&info->fAliases, &aliases->fURLs, &aliases->fTree);
}

// The bytes offered `piece` at a time, a piece not taken (the header comes
// whole) offered again grown by another piece; then the closing call. The
// reader's last answer.
int32_t Read(TBrowserPageSaveInfo* info, const std::string& bytes, size_t piece)
{
    for (size_t at = 0, offer = piece; at < bytes.size();) {
        const size_t n = std::min(offer, bytes.size() - at);
        const int32_t taken = TBrowserPageSaveInfo_Deserialize(info, kPageSave_Part, bytes.data() + at, int32_t(n));
        if (taken <= 0 && (taken != TOVA_E_WOULDBLOCK || at + n == bytes.size()))
            return taken;
        if (taken > int32_t(n))
            abort();  // more taken than offered
        at += taken > 0 ? size_t(taken) : 0;
        offer = taken > 0 ? piece : offer + piece;
    }
    return TBrowserPageSaveInfo_Deserialize(info, kPageSave_Part, nullptr, 0);
}

// The info's items written through a buffer of 64 bytes. An info serves one
// direction: the reader's state goes first.
bool Write(TBrowserPageSaveInfo* info, std::string* out)
{
    TBrowserPageSaveInfo fresh;
    TBrowserPageSaveInfo_Initialize(&fresh);
    info->fCtx = fresh.fCtx;
    TBrowserPageSaveInfo_Finalize(&fresh);
    const int32_t size = TBrowserPageSaveInfo_Serialize(info, kPageSave_Part, nullptr, 0);
    char buffer[64];
    for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(info, kPageSave_Part, buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            return false;
        out->append(buffer, size_t(n));
    }
    return size == int32_t(out->size());
}

void Archive(const uint8_t* data, size_t size)
{
    const size_t piece = size_t(data[0] & 0x7F) + 1;
    const bool skip = (data[0] & 0x80) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    PageSaveAliases aliases;
    if (!aliases.fMade)
        abort();
    TBrowserPageSaveInfo first;
    Start(&first, &aliases);
    first.fSkipData = skip ? tova_true : tova_false;
    const int32_t read = Read(&first, bytes, piece);
    // The walk over an item's first addresses that serves the item under each
    // ends: none of them is the item's own address.
    for (int32_t i = 0; i < first.fItems && i < first.fCtx.fCurItem; ++i) {
        const TFixedString url = first.fItem[i].fURL;
        int32_t steps = 0;
        for (TFixedString name = url; name; ++steps) {
            int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
            name = TAliasURLTable_FindAlias(&first.fAliases, url, name.fId == url.fId ? tova_handle_nil : name, &type);
            if (name && name.fId == url.fId)
                abort();
            if (steps > int32_t(bytes.size()))
                abort();  // more names than the archive has bytes
        }
    }
    // Only a whole archive whose bodies were kept can be written again.
    if (read == 0 && !skip) {
        std::string once, twice;
        if (!Write(&first, &once))
            abort();
        TBrowserPageSaveInfo second;
        Start(&second, &aliases);
        if (Read(&second, once, 1024) != 0 || !Write(&second, &twice) || once != twice)
            abort();
        TBrowserPageSaveInfo_Finalize(&second);
    }
    TBrowserPageSaveInfo_Finalize(&first);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea)) || size < 1 || size > 65536)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    Archive(data, size);
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
