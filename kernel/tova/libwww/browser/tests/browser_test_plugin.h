// A plug-in class of the plug-in API for the browser's tests: its procedures
// hand what they are given to the hooks of the test's one plug-in, so that a
// test says only what its plug-in does. Without a hook a procedure takes
// what it is handed.
#pragma once

#include <climits>
#include <functional>
#include <string>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

struct TestPlugin {
    std::function<NPError(NPP npp, int16_t argc, char** argn, char** argv)> fNew;
    std::function<int32_t(NPP npp, NPStream* stream, int32_t length, const char* data)> fWrite;
    std::function<void(NPP npp, NPStream* stream, NPError reason)> fDestroyStream;
    std::function<void(NPP npp, const char* url, NPError reason, void* data)> fURLNotify;
    std::function<int16_t(NPP npp, const TAWSEvent* event)> fEvent;
    TNSPlugin* fRegistry = nullptr;
    tova_pix fClass = tova_pix_nil;

    TestPlugin() { Current() = this; }
    ~TestPlugin()
    {
        if (Current() == this)
            Current() = nullptr;
    }
    TestPlugin(const TestPlugin&) = delete;
    TestPlugin& operator=(const TestPlugin&) = delete;
    static TestPlugin*& Current()
    {
        static TestPlugin* current = nullptr;
        return current;
    }

    // The class for the types ("|"-separated), found also by the suffixes and
    // the class identifiers, with a label per type; false when the registry
    // refuses it.
    bool Register(TNSPlugin* registry, const char* types, const char* suffixes, const char* classIds = nullptr,
                  const char* labels = "")
    {
        TNSPlugin_Class cls{};
        cls.fSize = uint32_t(sizeof(cls));
        cls.fName = String_NewCS("Test plug-in");
        cls.fDescription = String_NewCS("hands its calls to the test");
        cls.fMIMEType = String_NewCS(types);
        cls.fSuffixes = String_NewCS(suffixes);
        cls.fFileOpenName = String_NewCS(labels);
        cls.fClassIDs = classIds ? String_NewCS(classIds) : tova_vhandle(0);
        cls.fClassInitProc = [](TNSPlugin*, tova_pix, TNSPlugin_Class*) -> tova_bool { return tova_true; };
        cls.fClassFinProc = [](TNSPlugin*, tova_pix, TNSPlugin_Class*) {};
        cls.fNPPFuncs = NPPluginFuncs{uint16_t(sizeof(NPPluginFuncs)), 0, New, Destroy, SetWindow, NewStream,
                                      DestroyStream, AsFile, WriteReady, Write, nullptr, Event, URLNotify,
                                      nullptr, nullptr, nullptr};
        if (!TNSPlugin_RegisterClass(registry, &cls))
            return false;
        fRegistry = registry;
        for (tova_pix pix = TNSPlugin_FirstClass(registry); pix; pix = TTree_Next(&registry->fTree, pix))
            fClass = pix;
        return true;
    }
    // From now on the class has no event procedure of its own.
    void DropEventProcedure()
    {
        TNSPlugin_Class cls = TNSPlugin_ReadClass(fRegistry, fClass);
        cls.fNPPFuncs.event = nullptr;
        TTree_WriteItem(&fRegistry->fTree, fClass, cls);
    }
    // The host answers every question waiting: a plug-in may start or may not.
    static void AnswerAll(TBrowser* browser, int32_t answer)
    {
        TBrowserCommand command;
        while (TBrowser_CommandTake(browser, nullptr, &command)) {
            TBrowserReply reply{};
            reply.fAnswer = answer;
            if (command.fType == TOVA_BROWSER_CMD_PLUGINREQUEST)
                (void)TBrowser_AnswerPluginRequest(browser, &command, &reply);
            TBrowserCommand_Tidy(&command);
        }
    }
    // The NPP of an instance, nil for none.
    NPP NPPOf(tova_pix instance) const
    {
        return instance ? TNSPlugin_ReadInstance(fRegistry, instance).fNPInstance : nullptr;
    }

private:
    static NPError New(NPMIMEType, NPP npp, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*)
    {
        TestPlugin* self = Current();
        return self && self->fNew ? self->fNew(npp, argc, argn, argv) : NPError(NPERR_NO_ERROR);
    }
    static NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
    static NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
    static NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t* type)
    {
        *type = NP_NORMAL;
        return NPERR_NO_ERROR;
    }
    static void AsFile(NPP, NPStream*, const char*) {}
    static int32_t WriteReady(NPP, NPStream*) { return INT32_MAX; }
    static int32_t Write(NPP npp, NPStream* stream, int32_t, int32_t length, void* data)
    {
        TestPlugin* self = Current();
        return self && self->fWrite ? self->fWrite(npp, stream, length, static_cast<const char*>(data)) : length;
    }
    static NPError DestroyStream(NPP npp, NPStream* stream, NPError reason)
    {
        if (TestPlugin* self = Current(); self && self->fDestroyStream)
            self->fDestroyStream(npp, stream, reason);
        return NPERR_NO_ERROR;
    }
    static int16_t Event(NPP npp, void* event)
    {
        TestPlugin* self = Current();
        return self && self->fEvent ? self->fEvent(npp, static_cast<const TAWSEvent*>(event)) : int16_t(1);
    }
    static void URLNotify(NPP npp, const char* url, NPError reason, void* data)
    {
        if (TestPlugin* self = Current(); self && self->fURLNotify)
            self->fURLNotify(npp, url, reason, data);
    }
};
