// Script engine: the thread list of a script class, as the kernel reads it.
//
// The class record is the script engine's instance (script/tjs_engine.h);
// the interpreter links a thread in when it makes one for a script
// (TJSThread_New) and the engine's scheduler walks the list.
#pragma once

#include "script/tjs_engine.h"
#include "tova/libtova/tova_base.h"

void TJSThread_InitializeClass(TJSClass* in_class);
TJSThread* TJSThread_First(TJSClass* in_class);
