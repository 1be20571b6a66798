// Saved-page archive: items, alias table, the writer and the reader.
#include "tova/libwww/browser/tova_page_save.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "kernel/tova/libwww/depot/tova_pagesave_record.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Eight bytes are compared and copied, without the terminating NUL. Serialize writes this one,
// while ReadHeader accepts both and picks the record size by which of them matched.
constexpr char kMagic32[] = "SK32PS00";
constexpr char kMagic30[] = "SK30PS00";
// Caps how much of the first item goes to the character set guess in CheckFirstItem; the scan
// checker itself still gets the whole content.
constexpr int32_t kGuessBytes = 4096;

// ---- Alias table nodes -----------------------------------------------------------------

struct TAliasNode {
    // The node's own reference, taken in NewNode and given back in TURLAliasTable_Finalize; nil on
    // the root node.
    TFixedString fURL;
    int32_t fType;  // an alias's type; 0 on a primary URL
};

// Returns a copy so the tree item is unlocked again before the caller walks on or adds nodes. The
// URL in the copy is still the node's reference, so a caller that merely reads it must not delete
// it.
TAliasNode Node(TTree* tree, tova_pix pix)
{
    const TAliasNode node = *static_cast<TAliasNode*>(TTree_LockItem(tree, pix));
    TTree_UnlockItem(tree, pix);
    return node;
}

// With a nil parent the node stays unchained, which is how the root is made. The node takes its
// own reference to the URL, so the caller keeps and later releases its own.
tova_pix NewNode(TTree* tree, tova_pix parent, TFixedString url, int32_t type)
{
    const tova_pix pix = TTree_AddZeroNode(tree, int32_t(sizeof(TAliasNode)));
    if (!pix)
        return tova_pix_nil;
    *static_cast<TAliasNode*>(TTree_LockItem(tree, pix)) = {url ? FixedString_NewFS(url) : tova_handle_nil, type};
    TTree_UnlockItem(tree, pix);
    if (parent)
        TTree_ChainChildBefore(tree, parent, tova_pix_nil, pix);
    return pix;
}

// URLs are matched by handle, not by text. A nil url and TOVA_ALIAS_URL_TYPE_ALL each act as a
// wildcard, so a nil url with the redirect type gives the first redirect alias under the parent.
tova_pix FindChild(TTree* tree, tova_pix parent, TFixedString url, int32_t type)
{
    for (tova_pix pix = TTree_FirstChild(tree, parent); pix; pix = TTree_Next(tree, pix)) {
        const TAliasNode node = Node(tree, pix);
        if ((!url || node.fURL == url) && (type == TOVA_ALIAS_URL_TYPE_ALL || node.fType == type))
            return pix;
    }
    return tova_pix_nil;
}

}  // namespace

// A nil tree is allowed: TURLAliasTable_Add then reports success without storing anything and
// TURLAliasTable_FindAlias finds nothing. The root node is made by the first Add that has a tree.
void TURLAliasTable_Initialize(TURLAliasTable* table, TTree* tree) { *table = {tree, tova_pix_nil}; }

void TURLAliasTable_Finalize(TURLAliasTable* table)
{
    // The strings are released by hand while the nodes can still be read, and the nodes go
    // afterwards with the root. The table keeps fTree, so a later Add simply starts a new root;
    // DropItems relies on this when a save is made again.
    if (table->fTree && table->fRoot) {
        TTree* tree = table->fTree;
        for (tova_pix primary = TTree_FirstChild(tree, table->fRoot); primary; primary = TTree_Next(tree, primary)) {
            for (tova_pix alias = TTree_FirstChild(tree, primary); alias; alias = TTree_Next(tree, alias))
                TFixedString_Delete(Node(tree, alias).fURL);
            TFixedString_Delete(Node(tree, primary).fURL);
        }
        TTree_Remove(tree, table->fRoot);
    }
    table->fRoot = tova_pix_nil;
}

// Keeps a tree of two levels below the root: primary URLs, and under each of them its aliases with
// their types. Adding the same alias and type twice leaves one node and still succeeds, so false
// means bad arguments or no memory.
tova_bool TURLAliasTable_Add(TURLAliasTable* table, TFixedString url, TFixedString alias, int32_t type)
{
    TOVA_ASSERT_MSG(url && alias && type != TOVA_ALIAS_URL_TYPE_ALL, "url && alias && type != -1");
    // Having no tree counts as success, otherwise a redirected item would make
    // iTBrowserPageSaveInfo_AddContent report that memory ran out.
    if (!table->fTree)
        return tova_true;
    if (!url || !alias || type == TOVA_ALIAS_URL_TYPE_ALL)
        return tova_false;
    TTree* tree = table->fTree;
    if (!table->fRoot && !(table->fRoot = NewNode(tree, tova_pix_nil, tova_handle_nil, 0)))
        return tova_false;
    tova_pix primary = FindChild(tree, table->fRoot, url, TOVA_ALIAS_URL_TYPE_ALL);
    if (!primary && !(primary = NewNode(tree, table->fRoot, url, 0)))
        return tova_false;
    if (FindChild(tree, primary, alias, type))
        return tova_true;
    return NewNode(tree, primary, alias, type) ? tova_true : tova_false;
}

// Gives the first alias of that type, or nil. The handle is borrowed from the table: the caller
// must not delete it, and it lasts no longer than the table's contents.
TFixedString TURLAliasTable_FindAlias(const TURLAliasTable* table, TFixedString url, int32_t type)
{
    if (!table->fTree || !table->fRoot || !url)
        return tova_handle_nil;
    const tova_pix primary = FindChild(table->fTree, table->fRoot, url, TOVA_ALIAS_URL_TYPE_ALL);
    const tova_pix alias = primary ? FindChild(table->fTree, primary, tova_handle_nil, type) : tova_pix_nil;
    return alias ? Node(table->fTree, alias).fURL : tova_handle_nil;
}

// ---- Info ------------------------------------------------------------------------------

TBrowserPageSaveInfo* TBrowserPageSaveInfo_Initialize(TBrowserPageSaveInfo* info)
{
    return TBrowserPageSaveInfo_InitializeWithProcs(info, nullptr);
}

TBrowserPageSaveInfo* TBrowserPageSaveInfo_InitializeWithProcs(TBrowserPageSaveInfo* info,
                                                               const TPageSaveProcs* procs)
{
    // Overwrites whatever the info held without releasing it, so this is for raw memory or for an
    // info whose parts were already freed, as at the end of TBrowserPageSaveInfo_Finalize.
    std::memset(info, 0, sizeof(*info));
    info->fProcs = procs;
    // The unknown format lets the first TBrowserPageSaveInfo_Deserialize call adopt the format it
    // is given.
    info->fCtx.fFormat = TOVA_PAGESAVE_FORMAT_UNKNOWN;
    // -1 means that no item is open; FinishItem puts the same values back between items.
    info->fItemStart = info->fItemEnd = -1;
    TURLAliasTable_Initialize(&info->fAliases, procs ? procs->fAliasTree : nullptr);
    return info;
}

namespace {

// owned tells read items, which hold their own URL and content, from items made from a window,
// which borrow both from the page's contents. The header carries its own flag because a made item
// may either borrow the whole header or own a reduced one. Certificates are allocated for the item
// on both paths, so they are freed in either case. Clearing the item makes a second call do
// nothing.
void TidyItem(TPageSaveItem* item, tova_bool owned)
{
    if (owned) {
        if (item->fURL)
            TFixedString_Delete(item->fURL);
        if (item->fContent)
            tova_std_vhandle_free(item->fContent);
    }
    if (item->fHeaderOwned && item->fHeader)
        tova_std_vhandle_free(item->fHeader);
    if (item->fCerts)
        tova_std_handle_free(item->fCerts);
    std::memset(item, 0, sizeof(*item));
}

}  // namespace

void TBrowserPageSaveInfo_Finalize(TBrowserPageSaveInfo* info)
{
    // The custom procedure runs first, while the items, aliases and data ID are still there for it
    // to use.
    if (info->fProcs && info->fProcs->fFinalize)
        info->fProcs->fFinalize(info);
    if (info->fItemArray) {
        for (int32_t i = 0; i < info->fItems; ++i)
            TidyItem(&info->fItemArray[i], info->fItemsOwned);
        tova_std_memory_free(info->fItemArray);
    }
    // A text block that was still being read when the info is finalized has its buffer here,
    // because CloseBlock did not get to free it.
    if (info->fBlock)
        tova_std_vhandle_free(info->fBlock);
    TURLAliasTable_Finalize(&info->fAliases);
    TScanChecker_Delete(info->fScanChecker);
    if (info->fDataID)
        TFixedString_Delete(info->fDataID);
    // Leaves a blank info that can be used again. Just the procedures survive; the callbacks, the
    // scan checker and the skip setting have to be set anew.
    TBrowserPageSaveInfo_InitializeWithProcs(info, info->fProcs);
}

TBrowserPageSaveInfo* TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info)
{
    // Without a browser the info gets no procedures and no alias tree, so
    // TBrowser_WindowMakePageSaveInfo falls back to the standard make and redirect aliases are not
    // kept.
    return TBrowserPageSaveInfo_InitializeWithProcs(info, browser ? browser->fPageSaveProcs : nullptr);
}

void TBrowser_FinalizePageSaveInfo(TBrowser*, TBrowserPageSaveInfo* info) { TBrowserPageSaveInfo_Finalize(info); }

// True means that the info now has the ID asked for, whether it changed or already had it. False
// means no memory, or that fIDChange refused by returning 0, and the old ID then stays. A null
// text clears the ID.
tova_bool TBrowserPageSaveInfo_SetDataID(TBrowserPageSaveInfo* info, const char* text, int32_t length)
{
    TFixedString id = text ? FixedString_NewSS(text, length) : tova_handle_nil;
    if (text && !id)
        return tova_false;
    // The handle comparison comes first, so fIDChange is not asked about an ID that stays the
    // same. In both cases here the new reference is not kept and has to be given back.
    if (id == info->fDataID || (info->fIDChange && !info->fIDChange(info, info->fDataID, id))) {
        const tova_bool same = id == info->fDataID;
        if (id)
            TFixedString_Delete(id);
        return same;
    }
    if (info->fDataID)
        TFixedString_Delete(info->fDataID);
    info->fDataID = id;
    return tova_true;
}

// Counts archive bytes over all calls so far, not within the current buffer; the writer and the
// reader advance it alike.
int32_t TBrowserPageSaveInfo_CurrentOffset(const TBrowserPageSaveInfo* info) { return info->fPosition; }

// ---- Making items ----------------------------------------------------------------------

tova_bool iTBrowserPageSave_IsDataURL(TFixedString url)
{
    // The length test guarantees the five bytes that the comparison with "data:" reads.
    if (!url || TFixedString_Length(url) < 5)
        return tova_false;
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const tova_bool data = tova_ss_iequal_ss(block->fText, 5, "data:", 5);
    tova_std_handle_unlock(url);
    return data;
}

namespace {

// The value of a "Name:" line of the header, without the blanks around it.
bool FindField(const char* text, int32_t length, const char* name, const char** out_value, int32_t* out_length)
{
    // The name includes its colon, so "Content-Type:" does not match a longer field name that
    // begins the same way. The first matching line wins, and the value is a pointer into text,
    // valid as long as text stays locked. For "ETag:  abc \r\n" the result is "abc" with length 3.
    const int32_t name_length = int32_t(std::strlen(name));
    for (int32_t line = 0; line < length;) {
        int32_t end = line;
        while (end < length && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end - line >= name_length && tova_ss_iequal_ss(text + line, name_length, name, name_length)) {
            int32_t at = line + name_length;
            while (at < end && (text[at] == ' ' || text[at] == '\t'))
                ++at;
            int32_t stop = end;
            while (stop > at && (text[stop - 1] == ' ' || text[stop - 1] == '\t'))
                --stop;
            *out_value = text + at;
            *out_length = stop - at;
            return true;
        }
        // A run of CR and LF counts as one break, so empty lines are stepped over and do not end
        // the search.
        line = end;
        while (line < length && (text[line] == '\r' || text[line] == '\n'))
            ++line;
    }
    return false;
}

// The status line and the selected fields present, each "Name: value\r\n",
// then "\r\n"; nil in *out when none of the fields is there.
int32_t ReducedHeader(TString header, uint32_t save_flags, TString* out)
{
    *out = tova_vhandle_nil;
    if (!header)
        return TOVA_E_OK;
    // Without the full flag just Content-Type is looked for and the status line is left out.
    const bool full = (save_flags & TOVA_PAGESAVE_FULL_REDUCED_HEADER) != 0;
    static const char* const kFields[] = {"Content-Type:", "ETag:", "Last-Modified:"};
    int32_t status_offset = 0, status_length = 0;
    // A status line that cannot be parsed is dropped rather than treated as an error.
    if (!full || HTTPStatusLine_Parse(header, &status_offset, &status_length) < 0)
        status_length = 0;
    const int32_t length = TString_Length(header);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    // Measured first, so the text is made in one allocation.
    int32_t total = status_length > 0 ? status_length + 2 : 0;
    // Counts fields alone: a status line with none of the fields gives no reduced header.
    bool any = false;
    const char* values[3] = {};
    int32_t lengths[3] = {};
    for (int32_t i = 0; i < (full ? 3 : 1); ++i) {
        if (FindField(text, length, kFields[i], &values[i], &lengths[i])) {
            any = true;
            // Name, blank, value and line end. "Content-Type:" with "text/html" takes 13 + 1 + 9 +
            // 2 = 25 bytes, and the closing empty line makes it 27 when there is no status line.
            total += int32_t(std::strlen(kFields[i])) + 1 + lengths[i] + 2;
        } else {
            values[i] = nullptr;
        }
    }
    int32_t result = TOVA_E_OK;
    if (any) {
        total += 2;
        TString reduced = String_NewSS(nullptr, total);
        if (!reduced) {
            result = TOVA_E_NOMEM;
        } else {
            // The pieces put below must add up to exactly total, since the terminating 0 is
            // written right after the last of them. A change to what is written needs the same
            // change in the measuring above.
            char* at = static_cast<char*>(tova_std_vhandle_lock(reduced));
            auto put = [&](const char* bytes, int32_t n) {
                std::memcpy(at, bytes, size_t(n));
                at += n;
            };
            if (status_length > 0) {
                put(text + status_offset, status_length);
                put("\r\n", 2);
            }
            // Goes over three entries even in the short form; the fields not looked for still have
            // null values and are skipped.
            for (int32_t i = 0; i < 3; ++i) {
                if (!values[i])
                    continue;
                put(kFields[i], int32_t(std::strlen(kFields[i])));
                put(" ", 1);
                put(values[i], lengths[i]);
                put("\r\n", 2);
            }
            put("\r\n", 2);
            *at = 0;
            tova_std_vhandle_unlock(reduced);
            *out = reduced;
        }
    }
    // Unlocked after the copying, because the status line and the values were read straight from
    // the locked text.
    tova_std_vhandle_unlock(header);
    return result;
}

}  // namespace

// Appends one content as an item. TOVA_E_OK means appended, 1 means passed over, which is no
// failure, and TOVA_E_NOMEM means the whole save has to be given up. The item borrows the URL and
// content handles, so the contents must outlive the info's items.
int32_t iTBrowserPageSaveInfo_AddContent(TBrowserPageSaveInfo* info, int32_t capacity, const TContent* content,
                                         tova_bool root_document, tova_bool pane_document, uint32_t item_flags,
                                         uint32_t save_flags)
{
    const int32_t received = TContent_CurrentLength(content);
    // Takes complete, non-empty contents: one that is still loading has received fewer bytes than
    // its content length and is passed over.
    if (received <= 0 || received != TContent_ContentLength(content) || !TContent_URL(content))
        return 1;
    const TFixedString requested = content->fSpec->fStartURL;
    const bool redirected = requested && requested != TContent_URL(content);
    // The URL this content will be stored under, worked out early for the duplicate test. An image
    // used by two panes under one requested URL is thus saved once.
    const TFixedString key = root_document || !redirected ? TContent_URL(content) : requested;
    if (!root_document && iTBrowserPageSave_IsDataURL(key))
        return 1;
    for (int32_t i = 0; i < info->fItems; ++i) {
        if (info->fItemArray[i].fURL == key)
            return 1;
    }
    TOVA_ASSERT_MSG(info->fItems < capacity, "fItems < count");
    // The capacity counted by TBrowserPageSaveInfo_StandardMake is an upper bound, as passed-over
    // contents take no place. This keeps the array from being overrun in builds where the
    // assertion does nothing.
    if (info->fItems >= capacity)
        return 1;

    TPageSaveItem item{};
    item.fKind = content->fBrowserWords->fConverted ? content->fBrowserWords->fCoreType : content->fSpec->fCore->fMIMEType;
    const TCharSetInfo* set = content->fCharset >= 0 ? CharSetInfo_IDToInfo(content->fCharset) : nullptr;
    item.fCharsetName = set ? set->fBase.fName : nullptr;
    // Converted content keeps its whole header even when a reduced one was asked for. This header
    // is borrowed from the content, so fHeaderOwned stays false.
    if ((save_flags & TOVA_PAGESAVE_WHOLE_HEADER) || content->fBrowserWords->fConverted) {
        item.fHeader = TContent_HTTPHeader(content);
    } else {
        if (ReducedHeader(TContent_HTTPHeader(content), save_flags, &item.fHeader) != TOVA_E_OK)
            return TOVA_E_NOMEM;
        // A reduced header was made for this item and TidyItem has to free it; when no field was
        // found there is nothing to own.
        item.fHeaderOwned = item.fHeader != tova_vhandle_nil;
    }
    item.fHeaderLength = item.fHeader ? TString_Length(item.fHeader) : 0;
    item.fContentLength = TContent_CurrentLength(content);
    item.fContent = TContent_Content(content);
    item.fDeclaredLength = content->fSpec->fCore->fExpectedLength;
    // The root document keeps its final URL; every other item the URL it was asked by.
    const bool root_pane_document = root_document && pane_document;
    // Say a page was asked for as A and redirected to B. The root document is stored as B with
    // alias A, while a frame or an image is stored as A with alias B, the name by which the page
    // refers to it.
    item.fURL = redirected && !root_pane_document ? requested : TContent_URL(content);
    item.fURLLength = TFixedString_Length(item.fURL);
    if (redirected) {
        const TFixedString alias = root_pane_document ? requested : TContent_URL(content);
        if (!TURLAliasTable_Add(&info->fAliases, item.fURL, alias, TOVA_ALIAS_URL_TYPE_REDIRECT)) {
            // The item is not in the array yet, so DropItems would miss it. This frees the reduced
            // header and leaves the borrowed URL and content alone.
            TidyItem(&item, tova_false);
            return TOVA_E_NOMEM;
        }
    }
    TContent_Time(content, &item.fVisitTime);
    const TContentCoreSpec* core = content->fSpec->fCore;
    item.fCoreFlags = core->fFlags & TOVA_CONTENT_CORE_FLAGS_SAVED;
    item.fExpiryKind = TContentCoreSpec_GetExpires(core, &item.fExpiryTime);
    item.fItemFlags = item_flags;
    // Certificates are stored for pane documents, and just when the save flags ask for them. A
    // failure to serialize them is reported as lack of memory, which makes the caller drop the
    // save.
    if (pane_document && (save_flags & TOVA_PAGESAVE_CERTIFICATES) && core->fCertList) {
        if (TCertList_Serialize(core->fCertList, &item.fCerts, &item.fCertLength) != TOVA_E_OK) {
            TidyItem(&item, tova_false);
            return TOVA_E_NOMEM;
        }
    }
    // Counted last, so every failure above leaves the array as it was.
    info->fItemArray[info->fItems++] = item;
    return TOVA_E_OK;
}

namespace {

// Save flags that leave out the inclusions of kinds 0 to 4.
constexpr uint32_t kLeaveOutKind[5] = {0x10000, 0x80000, 0x20000, 0x40000, 0x100000};
// Item flags of sub-resource kinds 0 to 3.
constexpr uint32_t kKindItemFlags[4] = {0x11, 0x88, 0x22, 0x44};

// The pane flag word of the window's settings and the bits of the save
// flags that are not set, which every item carries.
uint32_t ItemFlagsOf(const TBrowserWindow* window, uint32_t save_flags)
{
    // These bits are inverted: one is set when its window setting is off.
    uint32_t flags = 0;
    if (!(window->fSettingsB & 0x1))
        flags |= 0x100;
    if (!(window->fSettingsB & 0x20))
        flags |= 0x200;
    if (!(window->fSettingsB & 0x400))
        flags |= 0x400;
    if (!(window->fSettingsA & 0x10))
        flags |= 0x800;
    static const uint32_t kKept[5] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
    for (int32_t i = 0; i < 5; ++i) {
        // The bits come out in ascending order, which is not the order of kLeaveOutKind, so i is
        // no inclusion kind. With save_flags 0x20000 the loop sets 0x1000, 0x4000, 0x8000 and
        // 0x10000, together 0x1D000.
        if (!(save_flags & kKept[i]))
            flags |= 0x1000u << i;
    }
    return flags;
}

// The kinds of inclusion the page depot holds, as a pane document's item flags.
uint32_t DepotItemFlags(const TPageDepot* depot)
{
    // The second column holds the values of kKindItemFlags, so a document and its sub-resources
    // use the same bits. A depot flag word of 0x600 gives 0x11 | 0x22 = 0x33.
    static const uint32_t kDepot[4][2] = {{0x200, 0x11}, {0x400, 0x22}, {0x800, 0x44}, {0x1000, 0x88}};
    uint32_t flags = 0;
    for (const auto& bit : kDepot) {
        if (depot->fFlag & bit[0])
            flags |= bit[1];
    }
    return flags;
}

// An inclusion needs a content of at least one byte and no mark against saving. Kinds outside 0 to
// 4 have no leave-out flag and pass; kind 1 is refused when save_flags has 0x80000.
bool Qualifies(const TPageInclusion& inclusion, uint32_t save_flags)
{
    const int32_t kind = inclusion.fInclusionType;
    if (!inclusion.fContent || TContent_ContentLength(inclusion.fContent) < 1 ||
        (inclusion.fFlag & TOVA_PAGEINCL_FLAG_NOT_SAVED))
        return false;
    return kind < 0 || kind > 4 || !(save_flags & kLeaveOutKind[kind]);
}

// Each inclusion of the pane's page that the save takes, in the order they were made.
template <typename Visit>
void ForEachQualifying(TBrowserPane* pane, uint32_t save_flags, Visit visit)
{
    // The counting and the adding pass of TBrowserPageSaveInfo_StandardMake both come through here
    // with the same flags, which keeps the counted capacity large enough. A visit that returns
    // false stops the walk.
    TPageDepot* depot = &pane->fPageDepot;
    if (!TPageDepot_IsStarted(depot))
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TPageInclusion inclusion;
        if (TPageDepot_ReadInclusion(depot, pix, &inclusion) && Qualifies(inclusion, save_flags) && !visit(inclusion))
            return;
    }
}

// Empties the item list and the aliases together, since the aliases are keyed by the items' URLs.
// fItemsOwned must still describe the old items at this point.
void DropItems(TBrowserPageSaveInfo* info)
{
    if (info->fItemArray) {
        for (int32_t i = 0; i < info->fItems; ++i)
            TidyItem(&info->fItemArray[i], info->fItemsOwned);
        tova_std_memory_free(info->fItemArray);
    }
    info->fItemArray = nullptr;
    info->fItems = 0;
    TURLAliasTable_Finalize(&info->fAliases);
}

}  // namespace

// Walks the pane tree once to count and twice to fill: first the pane documents, then the
// sub-resources. The root pane's document therefore comes first when it is saved, and
// CheckFirstItem looks at item 0 when the archive is read.
int32_t TBrowserPageSaveInfo_StandardMake(TBrowserPageSaveInfo* info, TBrowserWindow* window, uint32_t save_flags)
{
    TBrowserPane* root = window->fRootPane;
    if (!root)
        return TOVA_E_NOTFOUND;
    int32_t panes = 0, documents = 0, resources = 0, left = 0;
    for (TBrowserPane* pane = root; pane; pane = TBrowserPane_WalkNext(root, pane, &left)) {
        ++panes;
        documents += pane->fContent ? 1 : 0;
        // The visit yields true each time, so the walk counts every inclusion that qualifies.
        ForEachQualifying(pane, save_flags, [&](const TPageInclusion&) { return ++resources > 0; });
    }
    // Checked before DropItems, so a window without documents leaves the info's earlier items
    // alone.
    if (documents == 0)
        return TOVA_E_NOTFOUND;
    DropItems(info);
    const int32_t capacity = documents + resources;
    // Set after DropItems, which needed the old value, and before the new items, which borrow
    // their URLs and contents.
    info->fItemsOwned = tova_false;
    info->fItemArray = static_cast<TPageSaveItem*>(tova_std_memory_zeroalloc(capacity * int32_t(sizeof(TPageSaveItem))));
    // One entry per pane is enough, because the walk below pushes each pane once.
    auto* stack = static_cast<int32_t*>(tova_std_memory_alloc(panes * int32_t(sizeof(int32_t))));
    bool ok = info->fItemArray && stack;
    const uint32_t common = ItemFlagsOf(window, save_flags);

    // The pane documents; a parent takes the kinds its children's pages hold.
    int32_t depth = 0;
    for (TBrowserPane* pane = root; ok && pane;) {
        // A pane without a saved document still pushes -1, so the stack depth keeps in step with
        // the pane tree.
        int32_t index = -1;
        if (pane->fContent) {
            const int32_t r = iTBrowserPageSaveInfo_AddContent(info, capacity, pane->fContent, pane == root, tova_true,
                                                               common | DepotItemFlags(&pane->fPageDepot), save_flags);
            // A result of 1 just means there is no item for this pane; lack of memory alone ends
            // the save.
            ok = r != TOVA_E_NOMEM;
            index = r == TOVA_E_OK ? info->fItems - 1 : -1;
        }
        stack[depth++] = index;
        pane = TBrowserPane_WalkNext(root, pane, &left);
        // Pops one entry for each level the walk has left, so a pane is popped after its children
        // have added their bits. A child with flags 0x33 hands 0x30 up and turns a parent's 0x11
        // into 0x31, which the parent hands on in turn. A pane without an item passes nothing up.
        // The depth test covers the root, which has no parent.
        for (; left > 0; --left) {
            const int32_t child = stack[--depth];
            if (depth > 0 && child >= 0 && stack[depth - 1] >= 0)
                info->fItemArray[stack[depth - 1]].fItemFlags |= info->fItemArray[child].fItemFlags & 0xF0;
        }
    }
    // Then the sub-resources of every pane's page.
    for (TBrowserPane* pane = root; ok && pane; pane = TBrowserPane_WalkNext(root, pane, &left)) {
        ForEachQualifying(pane, save_flags, [&](const TPageInclusion& inclusion) {
            const int32_t type = inclusion.fInclusionType;
            // Kind 4 and kinds outside the table add no bits of their own and carry just the
            // common ones.
            const uint32_t kind = type >= 0 && type < 4 ? kKindItemFlags[type] : 0;
            ok = iTBrowserPageSaveInfo_AddContent(info, capacity, inclusion.fContent, tova_false, tova_false,
                                                  common | kind, save_flags) != TOVA_E_NOMEM;
            // Stops this pane's walk on lack of memory, and ok, captured by reference, then ends
            // the outer loop too.
            return ok;
        });
    }
    if (stack)
        tova_std_memory_free(stack);
    // Also reached when one of the two allocations failed, in which case neither loop ran. Items
    // added so far are released, so the caller does not get a partial list.
    if (!ok) {
        DropItems(info);
        return TOVA_E_NOMEM;
    }
    tova_time_current(&info->fMadeAt);
    return TOVA_E_OK;
}

int32_t TBrowser_WindowMakePageSaveInfo(TBrowser*, TBrowserWindow* window, TBrowserPageSaveInfo* info,
                                        uint32_t save_flags)
{
    // A window with fViewer set is refused before any procedure is called. Otherwise a custom
    // fMake replaces the standard make entirely.
    if (!window || window->fViewer)
        return TOVA_E_GENERIC;
    if (info->fProcs && info->fProcs->fMake)
        return info->fProcs->fMake(info, window, save_flags);
    return TBrowserPageSaveInfo_StandardMake(info, window, save_flags);
}

// ---- Writer and reader -----------------------------------------------------------------

namespace {

// Makes the result final: later Deserialize calls, and Serialize calls with a buffer, return it
// again without touching their data.
int32_t End(TBrowserPageSaveInfo* info, int32_t result)
{
    info->fEnded = tova_true;
    info->fEndResult = result;
    return result;
}

// The lengths of the blocks as they go into the archive, in step order:
// URL, alias, header, content, certificates.
void BlockLengths(const TBrowserPageSaveInfo* info, const TPageSaveItem* item, int32_t out[5])
{
    // The size query, the record and the block copying all take their lengths from here, so they
    // agree as long as the items and aliases do not change between calls. Content and certificates
    // are clamped to their handles: a content length of 500 on a 300-byte handle is written as
    // 300, and the copy stays inside the handle.
    const TFixedString alias = TURLAliasTable_FindAlias(&info->fAliases, item->fURL, TOVA_ALIAS_URL_TYPE_REDIRECT);
    out[0] = item->fURL ? TFixedString_Length(item->fURL) : 0;
    out[1] = alias ? TFixedString_Length(alias) : 0;
    out[2] = item->fHeader ? TString_Length(item->fHeader) : 0;
    out[3] = item->fContent ? std::clamp(item->fContentLength, 0, tova_std_vhandle_size(item->fContent)) : 0;
    out[4] = item->fCerts ? std::clamp(item->fCertLength, 0, tova_std_handle_size(item->fCerts)) : 0;
}

void PrintItem(const TBrowserPageSaveInfo* info, const TPageSaveItem* item)
{
    // An item can lack a URL, for instance a duplicate record read with fSkipContent, which is not
    // copied.
    if (!item->fURL)
        return;
    TTimeFields fields{};
    TTimeStamp visit = item->fVisitTime;
    // Works on a copy, so the clamped time does not get back into the item.
    visit.msec = std::clamp(visit.msec, 0, TOVA_TIME_MSECS_PER_DAY - 1);
    tova_time_utcdate(&visit, &fields);
    char when[64];
    if (tova_time_format(when, int32_t(sizeof when), "%a, %d %b %Y %H:%M:%S %Z", &fields) == 0)
        when[0] = 0;
    const auto* url = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(item->fURL));
    tovaDebugPrintfPeer("URL: %s, len: %d, visit time: %s", url->fText, item->fContentLength, when);
    tova_std_handle_unlock(item->fURL);
    tovaDebugPrintfPeer("file offset: %d - %d", info->fItemStart, info->fItemEnd);
}

// Closes the current item: offsets, debug lines and the item-done procedure.
int32_t FinishItem(TBrowserPageSaveInfo* info, TPageSaveItem* item)
{
    // The end offset is inclusive: an item of 50 bytes that starts at 100 ends at 149.
    info->fItemEnd = info->fPosition - 1;
    PrintItem(info, item);
    // Called before the resets below, so the procedure still sees this item's offsets and number.
    // A negative result ends the archive, while a positive one is taken as 0.
    const int32_t r = info->fItemDone ? info->fItemDone(info, item) : 0;
    info->fCtx.fCurItem++;
    info->fCtx.fCurOff = 0;
    info->fStep = TOVA_PAGESAVE_STEP_RECORD;
    info->fItemStart = info->fItemEnd = -1;
    return r < 0 ? r : 0;
}

// The bytes of a block of an item being written, locked; nil for an empty one.
const uint8_t* LockBlock(TBrowserPageSaveInfo* info, TPageSaveItem* item, int32_t step)
{
    // Must be paired with UnlockBlock for the same step. TBrowserPageSaveInfo_Serialize calls the
    // pair just when there are bytes to copy, so it does not meet the nil results.
    switch (step) {
    case TOVA_PAGESAVE_STEP_URL:
        return item->fURL ? reinterpret_cast<const uint8_t*>(
                                static_cast<TFixedStringBlock*>(tova_std_handle_lock(item->fURL))->fText)
                          : nullptr;
    case TOVA_PAGESAVE_STEP_ALIAS: {
        const TFixedString alias = TURLAliasTable_FindAlias(&info->fAliases, item->fURL, TOVA_ALIAS_URL_TYPE_REDIRECT);
        return alias ? reinterpret_cast<const uint8_t*>(
                           static_cast<TFixedStringBlock*>(tova_std_handle_lock(alias))->fText)
                     : nullptr;
    }
    case TOVA_PAGESAVE_STEP_RESPONSE:
        return item->fHeader ? static_cast<const uint8_t*>(tova_std_vhandle_lock(item->fHeader)) : nullptr;
    case TOVA_PAGESAVE_STEP_CONTENT:
        return item->fContent ? static_cast<const uint8_t*>(tova_std_vhandle_lock(item->fContent)) : nullptr;
    default:
        return item->fCerts ? static_cast<const uint8_t*>(tova_std_handle_lock(item->fCerts)) : nullptr;
    }
}

void UnlockBlock(TBrowserPageSaveInfo* info, TPageSaveItem* item, int32_t step)
{
    switch (step) {
    case TOVA_PAGESAVE_STEP_URL:
        tova_std_handle_unlock(item->fURL);
        break;
    case TOVA_PAGESAVE_STEP_ALIAS:
        // Looks the alias up again instead of remembering it; this finds the same handle because
        // the table is not changed while the block is locked.
        tova_std_handle_unlock(TURLAliasTable_FindAlias(&info->fAliases, item->fURL, TOVA_ALIAS_URL_TYPE_REDIRECT));
        break;
    case TOVA_PAGESAVE_STEP_RESPONSE:
        tova_std_vhandle_unlock(item->fHeader);
        break;
    case TOVA_PAGESAVE_STEP_CONTENT:
        tova_std_vhandle_unlock(item->fContent);
        break;
    default:
        tova_std_handle_unlock(item->fCerts);
        break;
    }
}

void PutRecord(uint8_t* at, const TPageSaveItem* item, const int32_t lengths[5])
{
    // The values are positional and have to follow the record's field order: the declared length
    // sits between the content and certificate lengths. The lengths come from BlockLengths and not
    // from the item, so that they match the bytes that follow.
    PageSaveRecord_Put(at, {item->fKind, lengths[0], lengths[1], lengths[2], lengths[3], item->fDeclaredLength,
                            lengths[4], item->fVisitTime.day, item->fVisitTime.msec, item->fCoreFlags,
                            item->fExpiryKind, item->fExpiryTime.day, item->fExpiryTime.msec});
}

}  // namespace

// With a null buffer it returns the archive's size. With a buffer it writes as much as fits and
// returns the byte count, picking up from fStep and fCurOff in the next call. The caller goes on
// until it gets TOVA_E_OK, which marks the end, or an error.
int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* info, uint32_t format, void* buffer, int32_t length)
{
    if ((format & TOVA_PAGESAVE_TYPE_MASK) != 0)
        return End(info, TOVA_E_GENERIC);
    if (!buffer) {
        // Summed in 64 bits so that a total beyond INT32_MAX is noticed instead of wrapping. The
        // query leaves the writer's state alone.
        int64_t total = TOVA_PAGESAVE_HEADER_BYTES;
        for (int32_t i = 0; i < info->fItems; ++i) {
            int32_t lengths[5];
            BlockLengths(info, &info->fItemArray[i], lengths);
            total += TOVA_PAGESAVE_RECORD_BYTES + int64_t(lengths[0]) + lengths[1] + lengths[2] + lengths[3] +
                     lengths[4];
        }
        return total > INT32_MAX ? TOVA_E_GENERIC : int32_t(total);
    }
    if (info->fEnded)
        return info->fEndResult;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t written = 0;
    for (;;) {
        const int32_t left = length - written;
        if (info->fStep == TOVA_PAGESAVE_STEP_HEADER) {
            // The header is not split across calls, so a first buffer too small for it ends the
            // save.
            if (length < TOVA_PAGESAVE_HEADER_BYTES)
                return End(info, TOVA_E_GENERIC);
            std::memcpy(out, kMagic32, 8);
            tova_put_le32(out + 8, uint32_t(info->fItems));
            written = info->fPosition = TOVA_PAGESAVE_HEADER_BYTES;
            info->fCtx = {TOVA_PAGESAVE_FORMAT, 0, 0};
            info->fStep = TOVA_PAGESAVE_STEP_RECORD;
            continue;
        }
        if (info->fStep == TOVA_PAGESAVE_STEP_RECORD) {
            if (info->fCtx.fCurItem >= info->fItems) {
                // The bytes of this call are reported first. The end comes in the next call, which
                // writes nothing, tells fItemDone with a null item and returns the final result.
                if (written > 0)
                    return written;
                const int32_t r = info->fItemDone ? info->fItemDone(info, nullptr) : 0;
                info->fStep = TOVA_PAGESAVE_STEP_END;
                return End(info, r < 0 ? r : TOVA_E_OK);
            }
            // A record is not split either. If 10 bytes remain after a block, the call returns and
            // the record opens the next buffer; if the buffer was still empty, it is too small and
            // the save ends with an error.
            if (left < TOVA_PAGESAVE_RECORD_BYTES)
                return written > 0 ? written : End(info, TOVA_E_GENERIC);
            TPageSaveItem* item = &info->fItemArray[info->fCtx.fCurItem];
            int32_t lengths[5];
            BlockLengths(info, item, lengths);
            PutRecord(out + written, item, lengths);
            info->fItemStart = info->fPosition;
            info->fAliasLength = lengths[1];
            written += TOVA_PAGESAVE_RECORD_BYTES;
            info->fPosition += TOVA_PAGESAVE_RECORD_BYTES;
            info->fStep = TOVA_PAGESAVE_STEP_URL;
            info->fCtx.fCurOff = 0;
            continue;
        }
        TPageSaveItem* item = &info->fItemArray[info->fCtx.fCurItem];
        int32_t lengths[5];
        BlockLengths(info, item, lengths);
        // The steps from URL to certificates follow one another in the order of the lengths array,
        // which makes this index valid.
        const int32_t block = lengths[info->fStep - TOVA_PAGESAVE_STEP_URL];
        // For a 1000-byte block and 300 free bytes, n is 300 and the call returns with fCurOff at
        // 300; the next call goes on from there. An empty block gives 0 and falls through to the
        // next step.
        const int32_t n = std::min(left, block - info->fCtx.fCurOff);
        if (n > 0) {
            const uint8_t* bytes = LockBlock(info, item, info->fStep);
            std::memcpy(out + written, bytes + info->fCtx.fCurOff, size_t(n));
            UnlockBlock(info, item, info->fStep);
            written += n;
            info->fPosition += n;
            info->fCtx.fCurOff += n;
        }
        if (info->fCtx.fCurOff < block)
            return written;
        // The block is complete, and the next one has to start at offset 0. After the certificates
        // the item is finished, and FinishItem sets the step back to the record.
        info->fCtx.fCurOff = 0;
        if (info->fStep < TOVA_PAGESAVE_STEP_CERTS) {
            info->fStep++;
            continue;
        }
        const int32_t r = FinishItem(info, item);
        if (r < 0)
            return End(info, r);
    }
}

namespace {

int32_t RecordBytes(const TBrowserPageSaveInfo* info)
{
    // The type bits are masked off, leaving the version that ReadHeader took from the magic. The
    // older records are shorter and have no alias block.
    return (info->fCtx.fFormat & ~TOVA_PAGESAVE_TYPE_MASK) == TOVA_PAGESAVE_VERSION_SK32
               ? TOVA_PAGESAVE_RECORD_BYTES
               : TOVA_PAGESAVE_SK30_RECORD_BYTES;
}

// Copies item `from` into `to`; false without memory.
bool CopyItem(const TPageSaveItem* from, TPageSaveItem* to)
{
    *to = *from;
    // The handles copied with the struct still belong to the source. They are all replaced or
    // cleared before the first return, so after a failure TidyItem can free the half-made copy
    // without touching the source.
    to->fURL = from->fURL ? FixedString_NewFS(from->fURL) : tova_handle_nil;
    to->fHeader = to->fContent = tova_vhandle_nil;
    to->fCerts = tova_handle_nil;
    to->fHeaderOwned = tova_false;
    if (from->fHeader) {
        if (!(to->fHeader = String_NewTS(from->fHeader)))
            return false;
        to->fHeaderOwned = tova_true;
    }
    if (from->fContent) {
        const int32_t size = from->fContentLength;
        if (!(to->fContent = tova_std_vhandle_alloc(size)))
            return false;
        std::memcpy(tova_std_vhandle_lock(to->fContent), tova_std_vhandle_lock(from->fContent), size_t(size));
        tova_std_vhandle_unlock(from->fContent);
        tova_std_vhandle_unlock(to->fContent);
    }
    if (from->fCerts) {
        const int32_t size = from->fCertLength;
        if (!(to->fCerts = tova_std_handle_alloc(size)))
            return false;
        std::memcpy(tova_std_handle_lock(to->fCerts), tova_std_handle_lock(from->fCerts), size_t(size));
        tova_std_handle_unlock(from->fCerts);
        tova_std_handle_unlock(to->fCerts);
    }
    return true;
}

// Takes a record's fields into the item: TOVA_E_OK, -1 for an invalid record.
int32_t TakeRecord(TBrowserPageSaveInfo* info, const TPageSaveRecord& r, TPageSaveItem* item)
{
    // The fields are stored before the check. That does no harm, since they are plain numbers and
    // the caller ends the read when the record is refused.
    item->fKind = r.fKind;
    item->fURLLength = r.fURLLength;
    info->fAliasLength = r.fAliasLength;
    item->fHeaderLength = r.fHeaderLength;
    item->fContentLength = r.fContentLength;
    item->fDeclaredLength = r.fDeclaredLength;
    item->fCertLength = r.fCertLength;
    item->fVisitTime.day = r.fVisitDay;
    item->fVisitTime.msec = r.fVisitMsec;
    item->fCoreFlags = r.fContentFlags;
    item->fExpiryKind = r.fExpiryKind;
    item->fExpiryTime.day = r.fExpiryDay;
    item->fExpiryTime.msec = r.fExpiryMsec;
    if (!PageSaveRecord_IsValid(r))
        return TOVA_E_GENERIC;
    // The offsets of the archive are 32-bit: an item past them cannot be read.
    const int64_t end = int64_t(info->fPosition) + item->fURLLength + info->fAliasLength + item->fHeaderLength +
                        item->fContentLength + item->fCertLength;
    // fPosition already lies past the record here. At position 2,000,000,000 a content of
    // 200,000,000 bytes would end at 2,200,000,000, above 2,147,483,647, and is refused.
    return end > INT32_MAX ? TOVA_E_GENERIC : TOVA_E_OK;
}

// The reader's counterpart of BlockLengths: the lengths come from the record, as the handles do
// not exist yet.
int32_t BlockLength(const TBrowserPageSaveInfo* info, const TPageSaveItem* item, int32_t step)
{
    switch (step) {
    case TOVA_PAGESAVE_STEP_URL: return item->fURLLength;
    case TOVA_PAGESAVE_STEP_ALIAS: return info->fAliasLength;
    case TOVA_PAGESAVE_STEP_RESPONSE: return item->fHeaderLength;
    case TOVA_PAGESAVE_STEP_CONTENT: return item->fContentLength;
    default: return item->fCertLength;
    }
}

// Where the block's bytes go: the info's block buffer for texts, the item's
// content and certificates (nil when they are passed over). Made at the
// block's first byte; false without memory.
bool OpenBlock(TBrowserPageSaveInfo* info, TPageSaveItem* item, int32_t step, int32_t length)
{
    // Content and certificates go straight into the item. If reading stops halfway, the item
    // already owns the buffer and TidyItem frees it.
    if (step == TOVA_PAGESAVE_STEP_CONTENT || step == TOVA_PAGESAVE_STEP_CERTS) {
        if (info->fSkipContent)
            return true;
        if (step == TOVA_PAGESAVE_STEP_CONTENT)
            return (item->fContent = tova_std_vhandle_alloc(length)) != tova_vhandle_nil;
        return (item->fCerts = tova_std_handle_alloc(length)) != tova_handle_nil;
    }
    return (info->fBlock = tova_std_vhandle_alloc(length)) != tova_vhandle_nil;
}

void FillBlock(TBrowserPageSaveInfo* info, TPageSaveItem* item, int32_t step, const uint8_t* bytes, int32_t n)
{
    // The caller advances fCurOff after this call, so it is still the offset of the first new
    // byte. The handle is locked for one copy at a time, and no lock is held between two
    // Deserialize calls.
    const int32_t at = info->fCtx.fCurOff;
    if (step == TOVA_PAGESAVE_STEP_CONTENT || step == TOVA_PAGESAVE_STEP_CERTS) {
        if (info->fSkipContent)
            return;
        if (step == TOVA_PAGESAVE_STEP_CONTENT) {
            std::memcpy(static_cast<uint8_t*>(tova_std_vhandle_lock(item->fContent)) + at, bytes, size_t(n));
            tova_std_vhandle_unlock(item->fContent);
        } else {
            std::memcpy(static_cast<uint8_t*>(tova_std_handle_lock(item->fCerts)) + at, bytes, size_t(n));
            tova_std_handle_unlock(item->fCerts);
        }
        return;
    }
    std::memcpy(static_cast<uint8_t*>(tova_std_vhandle_lock(info->fBlock)) + at, bytes, size_t(n));
    tova_std_vhandle_unlock(info->fBlock);
}

// Turns a complete text block into the item's URL, alias or header; false without memory.
bool CloseBlock(TBrowserPageSaveInfo* info, TPageSaveItem* item, int32_t step, int32_t length)
{
    // Content and certificates are already in place. A text block of length 0 did not go through
    // OpenBlock, so there is no fBlock to read or free.
    if (step == TOVA_PAGESAVE_STEP_CONTENT || step == TOVA_PAGESAVE_STEP_CERTS || length == 0)
        return true;
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(info->fBlock));
    bool ok = true;
    if (step == TOVA_PAGESAVE_STEP_URL) {
        ok = (item->fURL = FixedString_NewSS(text, length)) != tova_handle_nil;
    } else if (step == TOVA_PAGESAVE_STEP_ALIAS) {
        // The alias is filed under the item's URL, which is why the URL step has to come before
        // this one. The table takes its own reference, so this one is released whether or not the
        // Add succeeds. Without an alias tree the Add succeeds and the alias is not kept.
        const TFixedString alias = FixedString_NewSS(text, length);
        ok = alias && TURLAliasTable_Add(&info->fAliases, item->fURL, alias, TOVA_ALIAS_URL_TYPE_REDIRECT);
        if (alias)
            TFixedString_Delete(alias);
    } else {
        ok = (item->fHeader = String_NewSS(text, length)) != tova_vhandle_nil;
        item->fHeaderOwned = ok ? tova_true : tova_false;
        // A header is a text: a NUL in the stored bytes ends it, and an empty one is none.
        if (ok)
            item->fHeaderLength = TString_Length(item->fHeader);
        if (ok && item->fHeaderLength == 0) {
            tova_std_vhandle_free(item->fHeader);
            item->fHeader = tova_vhandle_nil;
            item->fHeaderOwned = tova_false;
        }
    }
    // Runs on failure too, so fBlock is free for the next text block and is not released a second
    // time by Finalize.
    tova_std_vhandle_unlock(info->fBlock);
    tova_std_vhandle_free(info->fBlock);
    info->fBlock = tova_vhandle_nil;
    return ok;
}

// The scan checker's verdict on the first item of a complete archive.
int32_t CheckFirstItem(TBrowserPageSaveInfo* info)
{
    if (!info->fScanChecker || info->fItems < 1)
        return TOVA_E_OK;
    const TPageSaveItem* first = &info->fItemArray[0];
    const int32_t length = first->fContent ? std::min(first->fContentLength, tova_std_vhandle_size(first->fContent)) : 0;
    // Without content the checker is still called, with an empty text and length 0.
    const auto* bytes = first->fContent ? static_cast<const char*>(tova_std_vhandle_lock(first->fContent)) : "";
    int32_t confidence = 0;
    // A 10,000-byte content is guessed from its first 4096 bytes. A failed or skipped guess is
    // below 0 and becomes character set 0; the confidence is not used.
    const int32_t guess =
        length > 0 ? CharSet_Guess(TOVA_I18N_LANGSET_UNIVERSAL, bytes, std::min(length, kGuessBytes), tova_false,
                                   &confidence)
                   : -1;
    TScanChecker_SetType(info->fScanChecker, first->fKind);
    TScanChecker_SetCharSet(info->fScanChecker, guess < 0 ? 0 : guess);
    const int32_t r = TScanChecker_WriteData(info->fScanChecker, bytes, length, tova_true, nullptr);
    if (first->fContent)
        tova_std_vhandle_unlock(first->fContent);
    // The checker's -11 and its positive results get codes of their own; 0 and other negative
    // values are passed on unchanged.
    return r == -11 ? TOVA_PAGESAVE_E_CHECK : r > 0 ? TOVA_PAGESAVE_E_FOUND : r;
}

// The header step: the magic and the item array.
int32_t ReadHeader(TBrowserPageSaveInfo* info, const uint8_t* in)
{
    uint32_t version;
    if (std::memcmp(in, kMagic32, 8) == 0)
        version = TOVA_PAGESAVE_VERSION_SK32;
    else if (std::memcmp(in, kMagic30, 8) == 0)
        version = TOVA_PAGESAVE_VERSION_SK30;
    else
        return TOVA_E_GENERIC;
    // The count is read as unsigned, so one with the top bit set turns negative here and is
    // refused.
    const int32_t count = int32_t(tova_get_le32(in + 8));
    if (count < 0)
        return TOVA_E_GENERIC;
    // The version comes from the magic, the type bits from the format the caller gave. Item number
    // and offset start at 0.
    info->fCtx = {version | (info->fCtx.fFormat & TOVA_PAGESAVE_TYPE_MASK), 0, 0};
    // Set before the array is made, so whatever the reader puts into the items is released by
    // TidyItem.
    info->fItemsOwned = tova_true;
    if (count > 0) {
        // Tested in 64 bits first, because the allocation size below is computed in 32 bits and
        // could overflow for a large count.
        if (int64_t(count) * int64_t(sizeof(TPageSaveItem)) > INT32_MAX)
            return TOVA_E_NOMEM;
        info->fItemArray = static_cast<TPageSaveItem*>(tova_std_memory_zeroalloc(count * int32_t(sizeof(TPageSaveItem))));
        if (!info->fItemArray)
            return TOVA_E_NOMEM;
    }
    // Set once the array exists, so after a failed allocation the clean-up has no items to visit.
    // The array is zeroed, which lets items not read yet be tidied as empty ones.
    info->fItems = count;
    return TOVA_E_OK;
}

}  // namespace

// Reads an archive handed over in pieces. A positive result is the number of bytes used, and the
// caller passes the rest again with more data. TOVA_E_WOULDBLOCK means nothing could be used, and
// TOVA_E_OK that the archive is complete. fStep, fCurItem and fCurOff carry the place from call to
// call.
int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* info, uint32_t format, const void* bytes,
                                         int32_t length)
{
    if (info->fEnded)
        return info->fEndResult;
    // The first call fixes the format, and later calls have to bring the same type bits.
    if (info->fCtx.fFormat >= TOVA_PAGESAVE_FORMAT_UNKNOWN)
        info->fCtx.fFormat = format;
    if ((info->fCtx.fFormat & TOVA_PAGESAVE_TYPE_MASK) != (format & TOVA_PAGESAVE_TYPE_MASK) ||
        (format & TOVA_PAGESAVE_TYPE_MASK) != 0)
        return End(info, TOVA_E_GENERIC);
    const auto* in = static_cast<const uint8_t*>(bytes);
    // Null bytes or a negative length count as no input, which is enough for the closing call.
    length = bytes ? std::max(length, 0) : 0;
    int32_t used = 0;
    for (;;) {
        const int32_t left = length - used;
        if (info->fStep == TOVA_PAGESAVE_STEP_HEADER) {
            // The header is not collected in pieces: nothing is used until it is there whole, so
            // the caller has to offer the same bytes again along with more.
            if (left < TOVA_PAGESAVE_HEADER_BYTES)
                return TOVA_E_WOULDBLOCK;
            const int32_t r = ReadHeader(info, in);
            if (r != TOVA_E_OK)
                return End(info, r);
            used = info->fPosition = TOVA_PAGESAVE_HEADER_BYTES;
            info->fStep = TOVA_PAGESAVE_STEP_RECORD;
            continue;
        }
        if (info->fStep == TOVA_PAGESAVE_STEP_RECORD) {
            if (info->fCtx.fCurItem >= info->fItems) {
                // As in the writer, the bytes of this call are reported first, and the end follows
                // in a call that uses none.
                if (used > 0)
                    return used;
                info->fStep = TOVA_PAGESAVE_STEP_END;
                int32_t r = CheckFirstItem(info);
                // fItemDone hears of the end whatever the scan checker said, but its own error
                // counts just when the check passed.
                const int32_t done = info->fItemDone ? info->fItemDone(info, nullptr) : 0;
                if (r == TOVA_E_OK && done < 0)
                    r = done;
                return End(info, r);
            }
            const int32_t record_bytes = RecordBytes(info);
            const int32_t n = std::min(left, record_bytes - info->fCtx.fCurOff);
            if (n <= 0)
                return used > 0 ? used : TOVA_E_WOULDBLOCK;
            // Records, unlike the header, may arrive in pieces. If 10 bytes come now, fCurOff
            // stays at 10 and the next call fills fRecord from there.
            std::memcpy(info->fRecord + info->fCtx.fCurOff, in + used, size_t(n));
            used += n;
            info->fPosition += n;
            info->fCtx.fCurOff += n;
            if (info->fCtx.fCurOff < record_bytes)
                return used;
            info->fCtx.fCurOff = 0;
            info->fItemStart = info->fPosition - record_bytes;
            TPageSaveItem* item = &info->fItemArray[info->fCtx.fCurItem];
            const TPageSaveRecord record = PageSaveRecord_Get(info->fRecord, record_bytes == TOVA_PAGESAVE_RECORD_BYTES);
            // -1 marks an ordinary record, another negative value a reference that cannot be used,
            // and the rest is the index of an earlier item to copy.
            const int32_t from = PageSaveRecord_DuplicateOf(record, info->fCtx.fCurItem);
            if (from != -1) {
                // Only an item already read can be copied.
                if (from < 0)
                    return End(info, TOVA_E_GENERIC);
                // With fSkipContent the duplicate is not copied and its item stays zeroed, though
                // it is still finished and counted. After a failed copy the partial item stays in
                // the array for Finalize.
                if (!info->fSkipContent && !CopyItem(&info->fItemArray[from], item))
                    return End(info, TOVA_E_NOMEM);
                const int32_t r = FinishItem(info, item);
                if (r < 0)
                    return End(info, r);
                // A duplicate record has no blocks behind it, and FinishItem has set the step
                // back, so the next record follows directly.
                continue;
            }
            if (TakeRecord(info, record, item) != TOVA_E_OK)
                return End(info, TOVA_E_GENERIC);
            info->fStep = TOVA_PAGESAVE_STEP_URL;
            continue;
        }
        TPageSaveItem* item = &info->fItemArray[info->fCtx.fCurItem];
        const int32_t step = info->fStep;
        // The older records carry no alias length, so this step is passed over without using
        // input.
        if (step == TOVA_PAGESAVE_STEP_ALIAS && RecordBytes(info) != TOVA_PAGESAVE_RECORD_BYTES) {
            info->fStep++;
            continue;
        }
        const int32_t block = BlockLength(info, item, step);
        if (block > 0 && info->fCtx.fCurOff == 0) {
            // Waits for a first byte before making the buffer. Were it made with no input at hand,
            // fCurOff would still be 0 in the next call and a second buffer would replace the
            // first.
            if (left == 0)
                return used > 0 ? used : TOVA_E_WOULDBLOCK;
            if (!OpenBlock(info, item, step, block))
                return End(info, TOVA_E_NOMEM);
        }
        const int32_t n = std::min(left, block - info->fCtx.fCurOff);
        if (n > 0) {
            // Has to come before fCurOff moves, since FillBlock uses it as the place to write.
            FillBlock(info, item, step, in + used, n);
            used += n;
            info->fPosition += n;
            info->fCtx.fCurOff += n;
        }
        if (info->fCtx.fCurOff < block)
            return used > 0 ? used : TOVA_E_WOULDBLOCK;
        info->fCtx.fCurOff = 0;
        // Reached for empty blocks too, where it does nothing and the reader moves on to the next
        // step.
        if (!CloseBlock(info, item, step, block))
            return End(info, TOVA_E_NOMEM);
        if (step < TOVA_PAGESAVE_STEP_CERTS) {
            info->fStep++;
            continue;
        }
        const int32_t r = FinishItem(info, item);
        // A negative result from fItemDone stops the reading here and is what later calls return
        // as well.
        if (r < 0)
            return End(info, r);
    }
}

}  // namespace tova2
