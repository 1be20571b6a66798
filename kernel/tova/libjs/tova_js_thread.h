// Script engine: the thread list of a script class.
//
// The class record is the script engine's instance (script/tjs_engine.h); the
// interpreter that fills the list is not built yet.
#pragma once

#include "script/tjs_engine.h"
#include "tova/libtova/tova_base.h"

void TJSThread_InitializeClass(TJSClass* in_class);
TJSThread* TJSThread_First(TJSClass* in_class);
