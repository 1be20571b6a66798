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
