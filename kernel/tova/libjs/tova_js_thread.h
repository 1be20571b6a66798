// Script engine: the thread list of a script class.
//
// The interpreter is not built yet; the class record carries only what the
// core library's set-up touches.
#pragma once

#include "tova/libtova/tova_base.h"

struct TJSThread;  // one interpreter state

struct TJSClass {
    TJSThread* fThreadFirst;   // most recently created state first
    TJSThread* fResumeThread;  // where the time-sliced runner starts its next slice; nil: the head
};

void TJSThread_InitializeClass(TJSClass* in_class);
TJSThread* TJSThread_First(TJSClass* in_class);
