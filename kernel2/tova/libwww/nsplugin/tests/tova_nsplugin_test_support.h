// What the plug-in host's tests share: a fake class record, a host that
// agrees to every start, and the content handler table over a tree of its own.
#pragma once

#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace nsplugin_test {

// The strings are new; the record's procedures are the caller's.
inline tova2::TNSPlugin_Class FakeClass(const char* name, const char* types, const char* suffixes, const char* labels,
                                        const NPPluginFuncs& funcs, tova2::TNSPluginClassInitProc init,
                                        tova2::TNSPluginClassFinProc fin)
{
    tova2::TNSPlugin_Class cls{};
    cls.fSize = sizeof cls;
    cls.fPluginName = tova2::String_NewCS(name);
    cls.fDescription = tova2::String_NewCS("description");
    cls.fMIMEType = tova2::String_NewCS(types);
    cls.fSuffixes = tova2::String_NewCS(suffixes);
    cls.fFileOpenName = tova2::String_NewCS(labels);
    cls.fClassInitProc = init;
    cls.fClassFinProc = fin;
    cls.fNPPFuncs = funcs;
    return cls;
}

// A plug-in that does nothing but answer getvalue as given: the procedures a
// class must have, for tests that look at something else.
inline NPError QuietNew(NPMIMEType, NPP, uint16_t, int16_t, char*[], char*[], NPSavedData*) { return NPERR_NO_ERROR; }
inline NPError QuietDestroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
inline NPError QuietSetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
inline NPError QuietNewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
inline NPError QuietDestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
inline void QuietAsFile(NPP, NPStream*, const char*) {}
inline int32_t QuietWriteReady(NPP, NPStream*) { return 0; }
inline int32_t QuietWrite(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }
inline tova_bool QuietInit(tova2::TNSPlugin*, tova_pix, tova2::TNSPlugin_Class*) { return tova_true; }
inline void QuietFin(tova2::TNSPlugin*, tova_pix, tova2::TNSPlugin_Class*) {}
inline NPPluginFuncs QuietFuncs(NPError (*getvalue)(NPP, int32_t, void*))
{
    return NPPluginFuncs{60,      9,       QuietNew, QuietDestroy, QuietSetWindow, QuietNewStream, QuietDestroyStream,
                         QuietAsFile, QuietWriteReady, QuietWrite, nullptr, nullptr, nullptr, nullptr, getvalue, nullptr};
}

// The host's answer to a start request, given at once.
inline tova_bool ConfirmStart(tova2::TNSPlugin* registry, tova_pix, tova_pix instance, tova2::TBrowserPane*, int32_t)
{
    tova2::TNSPlugin_SetInstanceFlags(registry, instance, tova2::TOVA_NSPLUGIN_START_CONFIRMED);
    return tova_true;
}

// The browser's content handler table with the plug-in content handler.
struct HandlerTable {
    tova2::TTree fTree{};
    tova2::TContentHandlerTable fTable{};
    tova2::TContentHandler* fPlugin = nullptr;
    bool SetUp(const tova2::TMIMERegistry* mime, tova2::TBrowser* browser)
    {
        if (!tova2::TTree_Init(&fTree) || !tova2::TContentHandlerTable_Initialize(&fTable, &fTree, mime, browser))
            return false;
        browser->fHandlerTable = &fTable;
        fPlugin = tova2::TContentHandlerTable_NewPaneHandler(
            &fTable, reinterpret_cast<intptr_t>(&tova2::gTNSPluginContentParser), 0);
        return fPlugin != nullptr;
    }
    void TearDown()
    {
        tova2::TContentHandlerTable_Finalize(&fTable);
        tova2::TTree_Reset(&fTree);
        tova2::TMemNode_Done(&fTree.fBag.fNode);
    }
};

}  // namespace nsplugin_test
