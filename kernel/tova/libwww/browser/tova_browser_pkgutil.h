// The operator package's small tools: the PARAM settings of an OBJECT
// element as a compact table, a URL resolved against a pane's document, and
// a command to the host whose answer goes back to a package procedure.
#pragma once

#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserPane;
struct TBrowserCommand;

enum : int32_t {
    TOVA_OBJECTPARAM_NAME = 0,
    TOVA_OBJECTPARAM_VALUE = 1,
    TOVA_OBJECTPARAM_VALUETYPE = 2,
};

// One PARAM element: the offsets of its texts in the string table (-1 absent) and its item.
struct TObjectParamEntry {
    int32_t fText[3];
    tova_pix fElement;
};

// One block with room for every entry. The string table holds the decoded
// texts one after the other, each ended by a zero byte.
struct TObjectParams {
    TGrowBlock fStringTable;
    int32_t fUsed;
    int32_t fCount;
    TObjectParamEntry fEntries[1];
};

// A new table of the PARAM elements of an OBJECT element, in document order
// (those of a nested OBJECT left out); none for another item or without memory.
TObjectParams* TBrowserPane_PkgUtil_GetObjectParams(TBrowserPane* pane, tova_pix element);
// A table of `count` entries without texts; none without memory.
TObjectParams* TObjectParams_New(int32_t count);
// Stores the text (taken as it is) as the entry's text of the kind; an index
// or kind outside the table, a negative length or no text is nothing to do.
// False without memory.
tova_bool TObjectParams_SetText(TObjectParams* params, int32_t index, int32_t kind, const char* text,
                                int32_t length);
// The entry's text of the kind, none for an index or kind outside the table or an absent text.
const char* TObjectParams_GetX(TObjectParams* params, int32_t index, int32_t kind);
// The first entry whose name is the text (ASCII case ignored when asked), -1 none.
int32_t TObjectParams_FindName(TObjectParams* params, const char* name, int32_t length, tova_bool ignoreCase);
void TObjectParams_Delete(TObjectParams* params);

// A new URL of the text resolved against the base of the pane's document
// (the one it set, else its content's URL), in the document's charset; none
// when it cannot be made.
TFixedString TBrowserPane_PkgUtil_MakeURL(TBrowserPane* pane, const char* text, int32_t length);

// The package's procedure for the host's answer: its value and the first
// three words of the answer.
using TPkgUtilReplyProc = void (*)(intptr_t value, int32_t answer, const void* word2, const void* word3);
using TPkgUtilReplyFilter = tova_bool (*)(const TBrowserCommand* command, const struct TBrowserCommandMatcher* matcher);
inline constexpr int32_t TOVA_BROWSER_CMD_PACKAGE = 101;

// Posts command 101 carrying copies of the data and of the buffer (which
// must be given, with a positive length); the reply procedure hears the
// answer. False without a reply procedure or memory (nothing left behind).
tova_bool TBrowser_PkgUtil_PostReplyCommand(intptr_t value, TPkgUtilReplyProc reply, TPkgUtilReplyFilter filter,
                                            const void* data, int32_t dataLength, const void* buffer,
                                            int32_t bufferLength, TBrowser* browser);
// The reply record command 101 carries, for the host that answers it.
struct TPkgUtilReplyRecord {
    intptr_t fValue;
    TPkgUtilReplyProc fReplyProc;
    tova_vhandle fData;
    int32_t fDataLength;
    tova_vhandle fBuffer;
    int32_t fBufferLength;
};
