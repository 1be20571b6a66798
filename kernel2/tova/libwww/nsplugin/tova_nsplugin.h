// The plug-in host: the classes the kernel's own packages register with
// their MIME types and procedure tables, and the instances the pages' embeds
// make of them. Everything lives in one tree under "[NSPlugin Browser]": a
// root, as its first child the uncertain class (instances whose type is not
// known yet), then the classes in registration order; a class's instances
// hang under its node, its MIME entries under their own list node.
#pragma once

#include <cstring>

#include "kernel/tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

struct TJSThread;

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TNSPlugin;
struct TNSPlugin_Class;

using TNSPluginClassInitProc = tova_bool (*)(TNSPlugin* registry, tova_pix class_pix, TNSPlugin_Class* cls);
using TNSPluginClassFinProc = void (*)(TNSPlugin* registry, tova_pix class_pix, TNSPlugin_Class* cls);

// The record a package fills; the whole fSize bytes are copied, so a package
// may append words of its own. The strings become the registry's once the
// class is registered.
struct TNSPlugin_Class {
    uint32_t fSize;
    uint32_t fClassFlags;  // TOVA_NSPLUGINCLASS_STREAMCONTENT
    TString fPluginName;
    TString fDescription;
    TString fMIMEType;      // "|"-separated
    TString fSuffixes;      // one suffix list per type, "|"-separated
    TString fFileOpenName;  // one file-dialog label per type, "|"-separated
    TNSPluginClassInitProc fClassInitProc;
    TNSPluginClassFinProc fClassFinProc;
    NPPluginFuncs fNPPFuncs;
    uintptr_t fReserved1;
    TFixedString fDLLName;  // a library in place of the table: none is loaded here
    uintptr_t fReserved2;
    tova_pix fMIMEEntries;  // set by the registry
    uintptr_t fReserved3;
    uintptr_t fClassData;
};

enum : uint32_t { TOVA_NSPLUGINCLASS_STREAMCONTENT = 0x1 };

struct TNSPlugin_MIMEEntry {
    uint32_t fFlags;  // TOVA_NSPLUGINENTRY_*
    TFixedString fMIMEType;
    TFixedString fSuffixes;
    TString fFileOpenName;
    struct TContentHandler* fHandler;  // the type's handler the plug-in handler displaced, nil none
    tova_pix fClassPix;
};

enum : uint32_t {
    TOVA_NSPLUGINENTRY_DISABLED = 0x1,
    TOVA_NSPLUGINENTRY_PREFERRED = 0x2,
};

struct TNSPlugin {
    TBrowser* fBrowser;
    TTree fTree;
    tova_pix fRootPix;
    tova_pix fUncertainPix;
    TString fUserAgent;  // nil: none set; locked while set
    const char* fUserAgentText;
    // The document bindings' way from a script object (an element's) to the
    // instance of the element's embed box; nil without bindings.
    tova_pix (*fElementInstance)(TJSThread* state, uint32_t object);
};

// What the browser's content handler table binds a plug-in's types to: the
// parser word of the pane handler that shows plug-in contents.
extern const int32_t gTNSPluginContentParser;

tova_bool TNSPlugin_Initialize(TNSPlugin* registry, TBrowser* browser);
void TNSPlugin_Finalize(TNSPlugin* registry);
tova_bool TNSPlugin_SetUserAgent(TNSPlugin* registry, const char* text);
// "" when none is set.
const char* TNSPlugin_UserAgent(TNSPlugin* registry);

tova_bool TNSPlugin_RegisterClass(TNSPlugin* registry, const TNSPlugin_Class* cls);
// The first entry of all classes whose type is exactly the text (disabled ones too).
tova_pix TNSPlugin_FindClassByMIMEType(TNSPlugin* registry, const char* type, int32_t length);
// The entry's class; nil when the entry is disabled.
tova_pix TNSPlugin_EntryClass(TNSPlugin* registry, tova_pix entry);
// By type first, else the first enabled entry whose suffix list holds the suffix.
tova_pix TNSPlugin_LookupClass(TNSPlugin* registry, const char* mime_type, const char* suffix, tova_pix* out_entry);
// 0 when no class serves the type; 1 with the choice made.
tova_bool TNSPlugin_SetTypeHandler(TNSPlugin* registry, int32_t mime_id, tova_bool enable, tova_bool prefer);

int32_t TNSPlugin_CountClasses(TNSPlugin* registry);
tova_pix TNSPlugin_ClassAt(TNSPlugin* registry, int32_t index);
tova_pix TNSPlugin_ClassByName(TNSPlugin* registry, const char* name, int32_t length);
int32_t TNSPlugin_CountEntries(TNSPlugin* registry, tova_pix class_pix);
tova_pix TNSPlugin_EntryAt(TNSPlugin* registry, tova_pix class_pix, int32_t index);
tova_pix TNSPlugin_EntryByMIMEType(TNSPlugin* registry, tova_pix class_pix, const char* type, int32_t length);
int32_t TNSPlugin_CountAllEntries(TNSPlugin* registry);
tova_pix TNSPlugin_AllEntryAt(TNSPlugin* registry, int32_t index);

// Copies of the records (zero records for nil).
TNSPlugin_Class TNSPlugin_ReadClass(TNSPlugin* registry, tova_pix class_pix);
TNSPlugin_MIMEEntry TNSPlugin_ReadEntry(TNSPlugin* registry, tova_pix entry);

// Plug-ins' own memory, under "[NSPlugin Plugin]"; nil is ignored.
void* TNSPlugin_MemAlloc(uint32_t size);
void TNSPlugin_MemFree(void* pointer);

// Copies of records kept in tree items (4-byte aligned only: never read in place).
template <class T>
T TNSPlugin_Read(TTree* tree, tova_pix pix)
{
    T record{};
    if (pix) {
        std::memcpy(&record, TTree_LockItem(tree, pix), sizeof record);
        TTree_UnlockItem(tree, pix);
    }
    return record;
}
template <class T>
void TNSPlugin_Write(TTree* tree, tova_pix pix, const T& record)
{
    std::memcpy(TTree_LockItem(tree, pix), &record, sizeof record);
    TTree_UnlockItem(tree, pix);
}

}  // namespace tova2
