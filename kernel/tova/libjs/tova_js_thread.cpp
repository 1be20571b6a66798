// Script engine: the thread list of a script class.
#include "tova/libjs/tova_js_thread.h"

void TJSThread_InitializeClass(TJSClass* in_class)
{
    TOVA_ASSERT(in_class);
    if (!in_class)
        return;
    in_class->fThreadFirst = nullptr;
    in_class->fResumeThread = nullptr;
}

TJSThread* TJSThread_First(TJSClass* in_class)
{
    TOVA_ASSERT(in_class);
    return in_class ? in_class->fThreadFirst : nullptr;
}
