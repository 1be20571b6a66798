// Plug-in tests: a class record as a registrar hands it over.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

// Class procedures for a test class that starts whenever asked and holds
// nothing to let go (a registrar must hand over both).
inline tova_bool PluginClassStarts(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
inline void PluginClassEnds(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

// A class record of the texts (a new string each, none for a null one) and
// the class procedures; its plug-in procedures are the caller's to set.
inline TNSPlugin_Class PluginClassRecord(const char* name, const char* description, const char* types,
                                         const char* suffixes, const char* labels, const char* classIds,
                                         decltype(TNSPlugin_Class::fClassInitProc) init = PluginClassStarts,
                                         decltype(TNSPlugin_Class::fClassFinProc) fin = PluginClassEnds)
{
    auto text = [](const char* t) { return t ? String_NewCS(t) : tova_vhandle(0); };
    TNSPlugin_Class cls{};
    cls.fSize = sizeof(cls);
    cls.fName = text(name);
    cls.fDescription = text(description);
    cls.fMIMEType = text(types);
    cls.fSuffixes = text(suffixes);
    cls.fFileOpenName = text(labels);
    cls.fClassIDs = text(classIds);
    cls.fClassInitProc = init;
    cls.fClassFinProc = fin;
    return cls;
}
