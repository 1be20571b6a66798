// Object parameter tables and package requests of the package layer.
#include "package/brek2/package/tova_package_util.h"

#include "package/brek2/package/tova_brek2_neighbours.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

constexpr int32_t kStringTableStart = 256;

int32_t EntriesSize(int32_t count)
{
    return int32_t(sizeof(TObjectParams)) + (count > 1 ? count - 1 : 0) * int32_t(sizeof(TObjectParamEntry));
}

bool InTable(const TObjectParams* table, int32_t index)
{
    return table != nullptr && index >= 0 && index < table->fCount;
}

tova_handle Copy(const void* bytes, int32_t length)
{
    const tova_handle h = tova_std_handle_alloc(length);
    if (h) {
        tova_mem_copy(tova_std_handle_lock(h), bytes, length);
        tova_std_handle_unlock(h);
    }
    return h;
}

void FreeHandle(tova_handle* h)
{
    if (*h) tova_std_handle_free(*h);
    *h = tova_handle_nil;
}

}  // namespace

TObjectParams* TObjectParams_New(int32_t count)
{
    if (count < 0) count = 0;
    auto* table = static_cast<TObjectParams*>(tova_std_memory_alloc(EntriesSize(count)));
    if (table == nullptr) return nullptr;
    if (!TExpandingBuf_Init(&table->fStringTable, kStringTableStart, TOVA_EXPBUF_PTRTYPE_MEMORY)) {
        tova_std_memory_free(table);
        return nullptr;
    }
    table->fUsed = 0;
    table->fCount = count;
    for (int32_t i = 0; i < count; ++i)
        table->fEntries[i] = TObjectParamEntry{{-1, -1, -1}, 0};
    return table;
}

int32_t TObjectParams_SetX(TObjectParams* table, int32_t index, TBrowserPane* pane, const char* text, int32_t length,
                           int32_t kind)
{
    if (!InTable(table, index) || length < 0 || (text == nullptr && length > 0)) return 1;
    if (!TExpandingBuf_Reserve(&table->fStringTable, table->fUsed + length + 1)) return 0;
    const int32_t charset = pane != nullptr ? TBrowserPane_DocCharSet(pane, 0) : -1;
    char* converted = WWWUtil_ConvertDocText(text != nullptr ? text : "", length, pane, charset);
    if (converted == nullptr) return 0;
    const int32_t n = tova_strlen(converted);
    int32_t result = 1;
    if (!TExpandingBuf_Reserve(&table->fStringTable, table->fUsed + n + 1)) {
        result = 0;
    } else if (kind >= TOVA_OBJPARAM_NAME && kind <= TOVA_OBJPARAM_VALUETYPE) {
        char* strings = static_cast<char*>(TExpandingBuf_Lock(&table->fStringTable, tova_true));
        tova_mem_copy(strings + table->fUsed, converted, n + 1);
        table->fEntries[index].fOffset[kind] = table->fUsed;
        table->fUsed += n + 1;
    }
    tova_std_memory_free(converted);
    return result;
}

const char* TObjectParams_GetX(const TObjectParams* table, int32_t index, int32_t kind)
{
    if (!InTable(table, index) || kind < TOVA_OBJPARAM_NAME || kind > TOVA_OBJPARAM_VALUETYPE) return nullptr;
    const int32_t offset = table->fEntries[index].fOffset[kind];
    if (offset < 0) return nullptr;
    return static_cast<const char*>(table->fStringTable.fBuf.fMemory) + offset;
}

int32_t TObjectParams_GetIndex(const TObjectParams* table, const char* name, int32_t length, tova_bool ignore_case)
{
    if (table == nullptr || name == nullptr || length < 0) return -1;
    for (int32_t i = 0; i < table->fCount; ++i) {
        const char* own = TObjectParams_GetX(table, i, TOVA_OBJPARAM_NAME);
        if (own == nullptr) continue;
        const int32_t n = tova_strlen(own);
        if (ignore_case ? tova_ss_iequal_ss(own, n, name, length) : tova_ss_equal_ss(own, n, name, length)) return i;
    }
    return -1;
}

void TObjectParams_Delete(TObjectParams* table)
{
    if (table == nullptr) return;
    TExpandingBuf_Free(&table->fStringTable);
    tova_std_memory_free(table);
}

tova_bool TPackageRequest_Post(void* user, TPackageReplyProc reply, TBrowserUserMatchProc filter, const void* first,
                               int32_t first_length, const void* second, int32_t second_length, TBrowser* browser)
{
    TOVA_ASSERT_MSG(second != nullptr, "in_buf");
    TOVA_ASSERT_MSG(second_length > 0, "in_len > 0");
    if (second == nullptr || second_length <= 0 || reply == nullptr || browser == nullptr) return tova_false;
    if (first_length < 0 || (first == nullptr && first_length > 0)) return tova_false;
    // The first buffer may be empty: it then has no handle.
    TPackageRequest request{user, reply, first_length > 0 ? Copy(first, first_length) : tova_handle_nil, first_length,
                            Copy(second, second_length), second_length};
    if ((request.fFirst || first_length == 0) && request.fSecond &&
        TBrowser_PostUserCommandCopy(browser, TOVA_BROWSER_CMD_PACKAGE_REQUEST, 0, nullptr, TPackageRequest_Reply,
                                     TPackageRequest_Destroy, filter, &request, int32_t(sizeof(request))))
        return tova_true;
    FreeHandle(&request.fFirst);
    FreeHandle(&request.fSecond);
    return tova_false;
}

int32_t TPackageRequest_Reply(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)browser;
    const auto* request = static_cast<const TPackageRequest*>(command->fUser.fData);
    TOVA_ASSERT_MSG(request != nullptr && request->fReplyProc != nullptr, "cmd->fReplyProc");
    if (request != nullptr && request->fReplyProc != nullptr)
        request->fReplyProc(request->fUser, reply != nullptr ? reply->fR[0] : 0, reply != nullptr ? reply->fR[1] : 0,
                            reply != nullptr ? reply->fR[2] : 0);
    return 1;
}

void TPackageRequest_Destroy(TBrowserCommand* command)
{
    auto* request = static_cast<TPackageRequest*>(command->fUser.fData);
    if (request == nullptr) return;
    FreeHandle(&request->fFirst);
    FreeHandle(&request->fSecond);
}

}  // namespace tova2
