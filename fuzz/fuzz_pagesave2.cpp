// Fuzz target of the second line's saved-page archive reader.
//
// Input: one byte giving the reader's piece size (1 to 256), then the
// archive. It is read once whole and once in pieces, offering what was not
// taken again with one more byte. The two reads must end alike with the
// same items; a read archive must write back to the same item list; a
// result outside the reader's set, an offset past the input, a leak of
// memory or a failed check aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tova/libtova/coll/tova_memory_node.h"
#include "tova/libwww/browser/tova_page_save.h"

namespace {

using namespace tova2;

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

std::string Bytes(tova_vhandle h, int32_t n)
{
    if (!h)
        return "-";
    std::string s(static_cast<const char*>(tova_std_vhandle_lock(h)), size_t(n));
    tova_std_vhandle_unlock(h);
    return s;
}

std::string Fixed(TFixedString f)
{
    if (!f)
        return "-";
    const auto* b = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(f));
    std::string s(b->fText, size_t(b->fLength));
    tova_std_handle_unlock(f);
    return s;
}

std::string Items(TBrowserPageSaveInfo* info)
{
    std::string out;
    for (int32_t i = 0; i < info->fItems; ++i) {
        const TPageSaveItem& it = info->fItemArray[i];
        out += std::to_string(it.fKind) + "|" + Fixed(it.fURL) + "|" +
               Fixed(TURLAliasTable_FindAlias(&info->fAliases, it.fURL, TOVA_ALIAS_URL_TYPE_ALL)) + "|" +
               (it.fHeader ? Bytes(it.fHeader, TString_Length(it.fHeader)) : "-") + "|" +
               Bytes(it.fContent, it.fContentLength) + "|" + std::to_string(it.fDeclaredLength) + "\n";
    }
    return out;
}

int32_t Read(TBrowserPageSaveInfo* info, const uint8_t* data, int32_t size, int32_t piece)
{
    int32_t at = 0, window = piece;
    for (;;) {
        const int32_t avail = std::min(size - at, window);
        const int32_t r = TBrowserPageSaveInfo_Deserialize(info, TOVA_PAGESAVE_FORMAT, data + at, avail);
        if (r > avail)
            Fail("consumed more than given", r, avail);
        if (r > 0) {
            at += r;
            window = piece;
            if (TBrowserPageSaveInfo_CurrentOffset(info) != at)
                Fail("offset is not the bytes consumed", TBrowserPageSaveInfo_CurrentOffset(info), at);
        } else if (r == TOVA_E_WOULDBLOCK && at + avail < size) {
            ++window;
        } else {
            if (r != 0 && r != TOVA_E_WOULDBLOCK && r != TOVA_E_GENERIC && r != TOVA_E_NOMEM)
                Fail("unexpected result", r, 0);
            return r;
        }
    }
}

}  // namespace

// The browser module the archive reads pages through asks the clock.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 65536)
        return 0;
    const int32_t piece = data[0] + 1;
    const uint8_t* archive = data + 1;
    const int32_t length = int32_t(size - 1);
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    {
        TTree tree;
        if (!TTree_Init(&tree))
            Fail("no tree", 0, 0);
        TPageSaveProcs procs{};
        procs.fAliasTree = &tree;
        // One read after the other, so both meet the same free memory.
        TBrowserPageSaveInfo whole, pieces;
        TBrowserPageSaveInfo_InitializeWithProcs(&pieces, &procs);
        const int32_t b = Read(&pieces, archive, length, piece);
        const std::string piece_items = Items(&pieces);
        TBrowserPageSaveInfo_Finalize(&pieces);
        TBrowserPageSaveInfo_InitializeWithProcs(&whole, &procs);
        const int32_t a = Read(&whole, archive, length, length);
        if (a != b)
            Fail("whole and piecewise reads differ", a, b);
        if (a == 0) {
            const std::string items = Items(&whole);
            if (items != piece_items)
                Fail("whole and piecewise items differ", whole.fItems, 0);
            // An ended info is not written again: a fresh one writes the items it read.
            TBrowserPageSaveInfo out;
            TBrowserPageSaveInfo_InitializeWithProcs(&out, &procs);
            out.fItems = whole.fItems;
            out.fItemArray = whole.fItemArray;
            out.fAliases = whole.fAliases;
            const int32_t total = TBrowserPageSaveInfo_Serialize(&out, TOVA_PAGESAVE_FORMAT, nullptr, 0);
            std::string written(size_t(total > 0 ? total : 0) + 52, '\0');
            int32_t at = 0, n;
            while ((n = TBrowserPageSaveInfo_Serialize(&out, TOVA_PAGESAVE_FORMAT, &written[size_t(at)],
                                                       std::max(total - at, 52))) > 0)
                at += n;
            out.fItems = 0;
            out.fItemArray = nullptr;
            out.fAliases.fRoot = tova_pix_nil;
            TBrowserPageSaveInfo_Finalize(&out);
            if (n != 0)
                Fail("the writer failed", n, at);
            if (at != total)
                Fail("written size is not the measured one", at, total);
            TBrowserPageSaveInfo again;
            TBrowserPageSaveInfo_InitializeWithProcs(&again, &procs);
            const int32_t c = Read(&again, reinterpret_cast<const uint8_t*>(written.data()), total, piece);
            // The first read still holds its items: memory may run out here alone.
            if (c != TOVA_E_NOMEM && (c != 0 || Items(&again) != items))
                Fail("a written archive reads back otherwise", c, again.fItems);
            TBrowserPageSaveInfo_Finalize(&again);
        }
        TBrowserPageSaveInfo_Finalize(&whole);
        TMemNode_Done(&tree.fBag.fNode);
    }
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
