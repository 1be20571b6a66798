// Contents: the answer a content's handler class gives to a request (a
// result code, a name and a data block) and the request's one integer
// argument. While both records exist the content does not ask again; the
// plug-in host and the page depot's image loading keep argument records of
// their own. Records come from the memory tank.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// The result code of an answer not asked for yet.
inline constexpr int32_t TOVA_CONTENT_ANSWER_NOT_ASKED = -2;
// The result when the content's handler class has no answer procedure.
inline constexpr int32_t TOVA_CONTENT_ANSWER_NO_PROC = -14;

struct TContent;

struct TContentAnswer {
    int32_t fResult;       // TOVA_CONTENT_ANSWER_NOT_ASKED until answered
    TFixedString fName;    // a reference the record holds, or nil
    tova_vhandle fData;    // the record's own block, or nil
    int32_t fWords[2];     // further words of the answer, 0 when made
};

struct TContentArgument {
    int32_t fValue;
};

// Not asked, without name or data; true.
tova_bool TContentAnswer_Initialize(TContentAnswer* answer);
// Frees the data and drops the name's reference.
void TContentAnswer_Finalize(TContentAnswer* answer);
// A record made and initialised; nil without memory.
TContentAnswer* TContentAnswer_New();
void TContentAnswer_Delete(TContentAnswer* answer);
// The record takes the block (freeing the one it had); nil clears it.
void TContentAnswer_SetData(TContentAnswer* answer, tova_vhandle data);
// The record keeps a reference of its own to the name (dropping the one it had); nil clears it.
void TContentAnswer_SetName(TContentAnswer* answer, TFixedString name);

tova_bool TContentArgument_Initialize(TContentArgument* argument);
void TContentArgument_Finalize(TContentArgument* argument);
TContentArgument* TContentArgument_New();
void TContentArgument_Delete(TContentArgument* argument);

// The handler's answer for the content: the one kept while the content holds
// both records, else the class's answer procedure is asked with the
// argument. Without a procedure the content keeps a fresh answer, not asked
// (TOVA_CONTENT_ANSWER_NO_PROC); on any other failure (TOVA_E_NOMEM without
// memory) it keeps neither. The answer stays the content's; it is given
// through `out_answer` (nil on failure) when that is given.
int32_t TContent_AskHandler(TContent* content, int32_t argument, const TContentAnswer** out_answer);
