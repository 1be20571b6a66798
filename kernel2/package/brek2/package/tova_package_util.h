// The package layer's object parameter tables (the name, value and value
// type of each PARAM of an OBJECT element) and its requests to the host
// (browser command 101 with two byte buffers and a reply procedure).
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/util/tova_expbuf.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;

enum : int32_t {
    TOVA_OBJPARAM_NAME = 0,
    TOVA_OBJPARAM_VALUE = 1,
    TOVA_OBJPARAM_VALUETYPE = 2,
};

struct TObjectParamEntry {
    int32_t fOffset[3];  // into the string table, -1 absent
    tova_pix fElement;   // the PARAM element, 0 until the caller sets it
};

struct TObjectParams {
    TExpandingBuf fStringTable;  // every text NUL-terminated
    int32_t fUsed;
    int32_t fCount;
    TObjectParamEntry fEntries[1];  // fCount of them
};

// Nil when memory runs out; a negative count gives an empty table.
TObjectParams* TObjectParams_New(int32_t count);
// 1, or 0 when memory or the conversion from the pane's document set fails.
// An index outside the table, a negative length, a missing text of some
// length or a kind other than 0 to 2 changes nothing and answers 1.
int32_t TObjectParams_SetX(TObjectParams* table, int32_t index, TBrowserPane* pane, const char* text, int32_t length,
                           int32_t kind);
const char* TObjectParams_GetX(const TObjectParams* table, int32_t index, int32_t kind);
// The first entry whose name is the text, -1 when none.
int32_t TObjectParams_GetIndex(const TObjectParams* table, const char* name, int32_t length, tova_bool ignore_case);
void TObjectParams_Delete(TObjectParams* table);

// What the host's reply gives the requester: its own value and the three
// words of the reply.
using TPackageReplyProc = int32_t (*)(void* user, intptr_t word0, intptr_t word1, intptr_t word2);

struct TPackageRequest {
    void* fUser;
    TPackageReplyProc fReplyProc;
    tova_handle fFirst;
    int32_t fFirstLength;
    tova_handle fSecond;
    int32_t fSecondLength;
};

inline constexpr int32_t TOVA_BROWSER_CMD_PACKAGE_REQUEST = 101;

// Copies both buffers and posts command 101; 1 when posted, else 0 with
// nothing kept.
tova_bool TPackageRequest_Post(void* user, TPackageReplyProc reply, TBrowserUserMatchProc filter, const void* first,
                               int32_t first_length, const void* second, int32_t second_length, TBrowser* browser);
int32_t TPackageRequest_Reply(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
void TPackageRequest_Destroy(TBrowserCommand* command);

}  // namespace tova2
