// Plug-in host: what the rest of the kernel asks of the plug-in classes.
//
// The plug-in host itself is not built yet: no plug-in class can be
// registered, so every question about a class answers "none".
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;

// Stores `userData` in the second word of the class data record of the
// plug-in class registered for the MIME type id. 1 on success; 0 when the id
// has no name or no class is registered for it.
tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData);
