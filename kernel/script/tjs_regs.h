// Register arrays: the register window of a frame, through which native
// routines read their arguments (registers 0 to argc-1 of their own frame).
// Only what natives need before the interpreter exists is here.
#pragma once

#include "script/tjs_list.h"

struct TJSRegArray {
    TJSCompoArray fWindow;
    int32_t fArgc;        // argument registers of the pending call, -1 when none
    int32_t fRet;         // the result register, -1 when none
    int32_t fRefSize;     // registers before the arguments: 1 callee, 3 reference
    int32_t fConversion;  // conversion state of the "At" readers
};

void TJSRegArray_Init(TJSRegArray* reg, TJSListContainer* container);
inline int32_t TJSRegArray_Length(const TJSRegArray* reg) { return reg->fWindow.fItems; }
// Pushes a duplicate; false (and the memory error) when short.
bool TJSRegArray_Push(TJSThread* thr, TJSRegArray* reg, const TJSValue* v);
// A plain copy of register i, undefined beyond the end.
void TJSRegArray_GetCopy(const TJSRegArray* reg, int32_t i, TJSValue* out);
