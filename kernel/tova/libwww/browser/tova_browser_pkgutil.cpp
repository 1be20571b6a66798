// The operator package's small tools: object parameters, URLs of a pane's
// document, commands whose answer goes to the package.
#include "tova/libwww/browser/tova_browser_pkgutil.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"

#include <cstddef>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr int32_t kFirstTableBlock = 256;

TNetDoc* DocumentOf(TBrowserPane* pane)
{
    // Without a pane, its page parts or a current document the answer is null, which the callers
    // below turn into an empty result.
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    return parts ? parts->fNetDocs.fCurrent : nullptr;
}

// True when the item is an element of that name under the document's name rules.
bool IsElementNamed(TPageOutline* outline, tova_pix item, const char* name)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    if (type != TOVA_OUTLINE_TYPEID_ELEMENT && type != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return false;
    // Both element types are read through uSimpleElement, so the name has to lie at the same place
    // in both. It is copied out because the item is unlocked before the comparison.
    const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, item));
    const TMarkupName element = data->uSimpleElement.fName;
    TTree_UnlockItem(&outline->fTree, item);
    return TMarkupName_Matches(&element, name, int32_t(std::strlen(name)), -1, TOVA_MARKUPNAME_ELEMENT) != 0;
}

// The PARAM elements under the OBJECT element, in document order, without
// going into a nested OBJECT; false when the list cannot grow.
bool CollectParams(TPageOutline* outline, tova_pix object, TGrowBlock* found, int32_t* count)
{
    // A preorder walk without recursion. With children PARAM A, a P holding PARAM B, a nested
    // OBJECT holding PARAM C, and PARAM D, it finds A, B and D.
    TTree* tree = &outline->fTree;
    tova_pix item = TTree_FirstChild(tree, object);
    while (item != tova_pix_nil) {
        const bool nested = IsElementNamed(outline, item, "object");
        if (!nested && IsElementNamed(outline, item, "param")) {
            // The size asked for is the whole list with the new entry, not the increment. The
            // block is locked only for the one store, so it is free to grow on the next round.
            if (!TGrowBuffer_Reserve(&found->fGrow, (*count + 1) * int32_t(sizeof(tova_pix))))
                return false;
            static_cast<tova_pix*>(TGrowBuffer_Lock(&found->fGrow))[*count] = item;
            TGrowBuffer_Unlock(&found->fGrow);
            ++*count;
        }
        // Starting with no child for a nested OBJECT is what keeps its parameters out; the walk
        // then goes on with its next sibling.
        tova_pix next = nested ? tova_pix_nil : TTree_FirstChild(tree, item);
        // Without a child to enter, climbs until some ancestor has a next sibling. Reaching
        // `object` ends the climb with nothing, which keeps the walk from running on into the
        // siblings of the OBJECT itself.
        for (tova_pix at = item; next == tova_pix_nil && at != object; at = TTree_Parent(tree, at))
            next = TTree_Next(tree, at);
        item = next == object ? tova_pix_nil : next;
    }
    return true;
}

// Appends the decoded text as the entry's text of the kind; an index outside
// the table, a negative length or no text is nothing to do. False without memory
// or when the text does not decode.
bool StoreText(TObjectParams* params, int32_t index, int32_t kind, const char* text, int32_t length, int32_t charset)
{
    if (index < 0 || index >= params->fCount || length < 0 || !text)
        return true;
    // Source and target character set are the same, so the text keeps its encoding and only
    // references are resolved. The result is a buffer of its own that has to be freed here whether
    // or not storing it works.
    char* decoded = WWWUtil_DecodeToBuffer(text, length, nullptr, charset, charset, TOVA_DECODE_MODE_REFERENCES);
    if (!decoded)
        return false;
    const bool stored = TObjectParams_SetText(params, index, kind, decoded, int32_t(std::strlen(decoded)));
    tova_std_memory_free(decoded);
    return stored;
}

bool StoreAttributes(TObjectParams* params, TPageOutline* outline, int32_t index, tova_pix param)
{
    TOutlineAttrIter iter;
    // A PARAM without attributes is no failure: its entry stays in the table with all three texts
    // unset.
    if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, param)))
        return true;
    // The position in this list is handed on as the text kind, so the order has to match the kinds
    // from TOVA_OBJECTPARAM_NAME to TOVA_OBJECTPARAM_VALUETYPE.
    static constexpr const char* kNames[] = {"name", "value", "valuetype"};
    bool stored = true;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    // The first text that cannot be stored ends the loop, yet the iterator is still closed below
    // before the failure is returned.
    while (stored && TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        if (!TOutlineAttr_HasName(entry))
            continue;
        for (int32_t kind = 0; kind < 3; ++kind)
            if (TMarkupName_Matches(&entry->fName, kNames[kind], int32_t(std::strlen(kNames[kind])), -1,
                                    TOVA_MARKUPNAME_ATTR))
                stored = StoreText(params, index, kind, value, length, TPageOutline_ValueSet(outline));
    }
    TOutlineAttrIter_End(&iter);
    return stored;
}


// `a` ends with a NUL, while `b` is given by its length and needs no terminator. Case folding
// covers only A to Z.
bool SameText(const char* a, const char* b, int32_t length, bool ignoreCase)
{
    for (int32_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            x = x >= 'A' && x <= 'Z' ? char(x - 'A' + 'a') : x;
            y = y >= 'A' && y <= 'Z' ? char(y - 'A' + 'a') : y;
        }
        // A NUL in `a` within the length means it is shorter than `b`; stopping there keeps the
        // loop from reading past its end.
        if (x != y || x == '\0')
            return false;
    }
    // Rejects a mere prefix: "movie" against "mov" with length 3 passes the loop, but a[3] is 'i'.
    return a[length] == '\0';
}

// The package's part of command 101.
int32_t PackageReply(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    // The record is the one TBrowser_PkgUtil_PostReplyCommand filled in; its fValue goes back to
    // the package's procedure unchanged, so the package can tell which request is answered.
    const auto* record = static_cast<const TPkgUtilReplyRecord*>(command->u.fUser.fData);
    TOVA_ASSERT_MSG(record && record->fReplyProc, "cmd->fReplyProc");
    if (record && record->fReplyProc)
        record->fReplyProc(record->fValue, reply->fAnswer, reply->fWord2, reply->fWord3);
    return 1;
}

// Frees the two copies the record refers to, not the record itself. fData is nil when the command
// was posted without data, hence the separate tests.
void PackageTidy(TBrowserCommand* command)
{
    const auto* record = static_cast<const TPkgUtilReplyRecord*>(command->u.fUser.fData);
    if (!record)
        return;
    if (record->fBuffer)
        tova_std_vhandle_free(record->fBuffer);
    if (record->fData)
        tova_std_vhandle_free(record->fData);
}

// A handle holding a copy of the bytes; nil without memory (or for no bytes).
tova_vhandle CopyToHandle(const void* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return tova_vhandle_nil;
    const tova_vhandle handle = tova_std_vhandle_alloc(length);
    if (handle) {
        std::memcpy(tova_std_vhandle_lock(handle), bytes, size_t(length));
        tova_std_vhandle_unlock(handle);
    }
    return handle;
}

}  // namespace

// Null means no document, an element that is not an OBJECT, or a failure on the way. An OBJECT
// without PARAM elements gives a table with no entries instead. The caller ends the table with
// TObjectParams_Delete.
TObjectParams* TBrowserPane_PkgUtil_GetObjectParams(TBrowserPane* pane, tova_pix element)
{
    TNetDoc* doc = DocumentOf(pane);
    if (element == tova_pix_nil || !doc)
        return nullptr;
    TPageOutline* outline = &doc->fOutline;
    if (!IsElementNamed(outline, element, "object"))
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    TGrowBlock found{};
    if (!TGrowBlock_Initialize(&found, int32_t(sizeof(tova_pix)) * 4, TOVA_GROWBLOCK_FIXED))
        return nullptr;
    int32_t count = 0;
    // Two passes: the items are collected first because the table is allocated in one piece and
    // needs the final count.
    TObjectParams* params = CollectParams(outline, element, &found, &count) ? TObjectParams_New(count) : nullptr;
    // The list stays locked while its items are read, so each way out of the loop has to unlock it
    // exactly once.
    const tova_pix* items = params ? static_cast<const tova_pix*>(TGrowBuffer_Lock(&found.fGrow)) : nullptr;
    for (int32_t i = 0; params && i < count; ++i) {
        params->fEntries[i].fElement = items[i];
        if (!StoreAttributes(params, outline, i, items[i])) {
            TGrowBuffer_Unlock(&found.fGrow);
            // Marks the list as already unlocked for the test after the loop; clearing `params`
            // also ends the loop and makes the answer null.
            items = nullptr;
            TObjectParams_Delete(params);
            params = nullptr;
        }
    }
    if (items)
        TGrowBuffer_Unlock(&found.fGrow);
    TGrowBlock_Finalize(&found);
    return params;
}

TObjectParams* TObjectParams_New(int32_t count)
{
    const int32_t entries = count > 0 ? count : 0;
    // The entries lie in the same allocation, behind the header. There is room for at least one: a
    // count of 3 takes three entries, a count of 0 still takes one while fCount stays 0.
    const size_t size = offsetof(TObjectParams, fEntries) + size_t(entries > 0 ? entries : 1) * sizeof(TObjectParamEntry);
    // The zeroed memory also sets fUsed to 0, so the first text starts at the beginning of the
    // string table.
    auto* params = static_cast<TObjectParams*>(tova_std_memory_zeroalloc(int32_t(size)));
    if (!params)
        return nullptr;
    if (!TGrowBlock_Initialize(&params->fStringTable, kFirstTableBlock, TOVA_GROWBLOCK_FIXED)) {
        tova_std_memory_free(params);
        return nullptr;
    }
    params->fCount = entries;
    // Unset texts are marked -1 because 0 is a real offset, that of the first text stored.
    for (int32_t i = 0; i < entries; ++i)
        params->fEntries[i] = TObjectParamEntry{{-1, -1, -1}, tova_pix_nil};
    return params;
}

tova_bool TObjectParams_SetText(TObjectParams* params, int32_t index, int32_t kind, const char* text, int32_t length)
{
    // Arguments that name no entry or text are ignored and answered with true; false is left for a
    // table that could not grow.
    if (index < 0 || index >= params->fCount || length < 0 || !text || kind < TOVA_OBJECTPARAM_NAME ||
        kind > TOVA_OBJECTPARAM_VALUETYPE)
        return tova_true;
    // The extra byte is for the terminator. In an empty table "src" takes offset 0 and moves fUsed
    // to 4; "a.gif" then takes offset 4 and moves it to 10.
    if (!TGrowBuffer_Reserve(&params->fStringTable.fGrow, params->fUsed + length + 1))
        return tova_false;
    char* table = static_cast<char*>(TGrowBuffer_Lock(&params->fStringTable.fGrow));
    std::memcpy(table + params->fUsed, text, size_t(length));
    table[params->fUsed + length] = 0;
    TGrowBuffer_Unlock(&params->fStringTable.fGrow);
    // Setting the same text again only redirects the offset; the earlier bytes stay in the table
    // unused until it is deleted.
    params->fEntries[index].fText[kind] = params->fUsed;
    params->fUsed += length + 1;
    return tova_true;
}

const char* TObjectParams_GetX(TObjectParams* params, int32_t index, int32_t kind)
{
    // The text is reached below through the block's address without a lock, which relies on the
    // fixed kind that TObjectParams_New chooses.
    TOVA_ASSERT_MSG(params->fStringTable.fKind == TOVA_GROWBLOCK_FIXED,
                    "TExpandingBuf_PtrType(&self->fStringTable) == TOVA_EXPBUF_PTRTYPE_MEMORY");
    if (index < 0 || index >= params->fCount || kind < TOVA_OBJECTPARAM_NAME || kind > TOVA_OBJECTPARAM_VALUETYPE)
        return nullptr;
    // A text that was never set gives null, while an attribute stored as empty gives an empty
    // string.
    const int32_t offset = params->fEntries[index].fText[kind];
    // A fixed block never moves: the text stays where it is while the table lives.
    return offset < 0 ? nullptr : static_cast<const char*>(params->fStringTable.fBlock.fAddress) + offset;
}

int32_t TObjectParams_FindName(TObjectParams* params, const char* name, int32_t length, tova_bool ignoreCase)
{
    if (!params || !name || length < 0)
        return -1;
    // The first match in document order wins when names repeat, and entries without a name are
    // passed over. The index found serves TObjectParams_GetX for the value.
    for (int32_t i = 0; i < params->fCount; ++i) {
        const char* text = TObjectParams_GetX(params, i, TOVA_OBJECTPARAM_NAME);
        if (text && SameText(text, name, length, ignoreCase != 0))
            return i;
    }
    return -1;
}

void TObjectParams_Delete(TObjectParams* params)
{
    if (!params)
        return;
    // Pointers obtained from TObjectParams_GetX point into this block and end with it.
    TGrowBlock_Finalize(&params->fStringTable);
    tova_std_memory_free(params);
}

TFixedString TBrowserPane_PkgUtil_MakeURL(TBrowserPane* pane, const char* text, int32_t length)
{
    TNetDoc* doc = DocumentOf(pane);
    if (!doc || !text || length < 0)
        return tova_handle_nil;
    // The document's own base URL goes before the URL of its content; with neither, the text is
    // resolved against an empty base.
    const TURLString base = doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent) : TURLString{});
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    TURLString url = tova_handle_nil;
    int32_t charset = -1;
    if (WWWUtil_MakeURLFromText(&url, text, length, doc->fOutline.fCharSet, base, pane, nullptr, &charset) != 0)
        return tova_handle_nil;
    return url;
}

tova_bool TBrowser_PkgUtil_PostReplyCommand(intptr_t value, TPkgUtilReplyProc reply, TPkgUtilReplyFilter filter,
                                            const void* data, int32_t dataLength, const void* buffer,
                                            int32_t bufferLength, TBrowser* browser)
{
    TOVA_ASSERT_MSG(buffer, "in_buf");
    TOVA_ASSERT_MSG(bufferLength > 0, "in_len > 0");
    if (!reply || !browser || !buffer || bufferLength <= 0)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // Data and buffer are copied, so the caller may release its own once this returns. The data
    // fields start out empty and are filled in next.
    TPkgUtilReplyRecord record{value, reply, tova_vhandle_nil, 0, CopyToHandle(buffer, bufferLength), bufferLength};
    record.fData = CopyToHandle(data, dataLength);
    // The length follows the copy, so the record never gives a length for data it does not hold.
    record.fDataLength = record.fData ? dataLength : 0;
    // Data is optional: null or a length of 0 leaves fData nil and still counts as copied. Eight
    // bytes that could not be copied do not, and then no command is posted.
    const bool copied = record.fBuffer && (record.fData || !data || dataLength <= 0);
    // Once the command is posted the copies belong to it and PackageTidy frees them, so this
    // return must not touch them.
    if (copied && TBrowser_PostDataCommand(browser, TOVA_BROWSER_CMD_PACKAGE, 0, nullptr, PackageReply, PackageTidy,
                                           filter, &record, int32_t(sizeof record)))
        return tova_true;
    // Nothing was queued: the copies go with the failure.
    if (record.fBuffer)
        tova_std_vhandle_free(record.fBuffer);
    if (record.fData)
        tova_std_vhandle_free(record.fData);
    return tova_false;
}
