// The plug-in classes a browser knows: the registrars' class records, one
// entry per MIME type a class shows and per class identifier it answers to,
// all items of the host's tree under one root. The root's first child is the
// uncertain class, where instances wait while their class is still open; it
// is never found, counted or shown to scripts.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/nsplugin/tova_npapi.h"

struct TBrowser;
struct TNSPlugin;

// Records kept in the host's tree items, which are aligned to 4 bytes only:
// the compiler reads their pointer fields in pieces rather than assuming 8.
#define TOVA_NSPLUGIN_RECORD __attribute__((packed, aligned(4)))

struct TOVA_NSPLUGIN_RECORD TNSPlugin_Class {
    // The size of the record the registrar passes: a longer record that
    // begins with this one is copied whole, for the plug-in's own reading.
    uint32_t fSize;
    uint32_t fFlags;  // TOVA_NSPLUGINCLASS_STREAMCONTENT
    TString fName;
    TString fDescription;
    TString fMIMEType;      // "|"-separated
    TString fSuffixes;      // one list per type, "|"-separated; within one, blanks or commas
    TString fClassIDs;      // "|"-separated, or nil
    TString fFileOpenName;  // one label per type, "|"-separated
    tova_bool (*fClassInitProc)(TNSPlugin* registry, tova_pix classPix, TNSPlugin_Class* cls);
    void (*fClassFinProc)(TNSPlugin* registry, tova_pix classPix, TNSPlugin_Class* cls);
    NPPluginFuncs fNPPFuncs;
    uintptr_t fReserved1;
    TFixedString fDLLName;  // a library instead of a procedure table: no code here loads one
    uintptr_t fReserved2;
    tova_pix fMIMEListPix;     // filled by the registry
    tova_pix fClassIDListPix;  // filled by the registry, nil without class identifiers
    uintptr_t fReserved3;
    uintptr_t fClassData;  // the registrar's own word
};

enum : uint32_t { TOVA_NSPLUGINCLASS_STREAMCONTENT = 0x1 };

struct TOVA_NSPLUGIN_RECORD TNSPlugin_MIMEEntry {
    uint32_t fFlags;  // TOVA_NSPLUGINENTRY_*
    TFixedString fMIMEType;
    TFixedString fSuffixes;
    TString fFileOpenName;
    tova_pix fSavedHandler;  // the type's handler the plug-in handler displaced
    tova_pix fClassPix;
};

struct TOVA_NSPLUGIN_RECORD TNSPlugin_ClassIDEntry {
    uint32_t fFlags;  // TOVA_NSPLUGINENTRY_DISABLED
    TFixedString fClassID;
};

enum : uint32_t {
    TOVA_NSPLUGINENTRY_DISABLED = 0x1,
    TOVA_NSPLUGINENTRY_DOCUMENTS = 0x2,  // the plug-in is the type's document handler
};

// Allocations of the host and those its plug-ins ask for are told apart.
inline constexpr uint32_t TOVA_NSPLUGIN_MEMORY_BROWSER = 63;
inline constexpr uint32_t TOVA_NSPLUGIN_MEMORY_PLUGIN = 64;

tova_bool TNSPlugin_Initialize(TNSPlugin* registry, TBrowser* owner);
void TNSPlugin_Finalize(TNSPlugin* registry);
tova_bool TNSPlugin_SetUserAgent(TNSPlugin* registry, const char* text);
const char* TNSPlugin_UserAgent(const TNSPlugin* registry);
// Fills the addresses of the two function tables the host offers plug-ins.
void TNSPlugin_SetBrowserFuncs(TNSPlugin* registry);
tova_pix TNSPlugin_UncertainClass(TNSPlugin* registry);

// 1 with the class appended after every earlier one; 0 on failure, when
// the record's handles are still the caller's to free.
tova_bool TNSPlugin_RegisterClass(TNSPlugin* registry, const TNSPlugin_Class* cls);
// A class identifier decides first (when its entry is enabled), then the
// MIME type (its first entry decides even when disabled), then the URL's
// suffix. `outEntry` gets the MIME entry that matched, nil otherwise.
// Lengths of -1 stand for NUL-terminated texts.
tova_pix TNSPlugin_FindClass(TNSPlugin* registry, const char* mimeType, int32_t mimeLength, const char* classId,
                             int32_t classIdLength, const char* url, int32_t urlLength, tova_pix* outEntry);

tova_pix TNSPlugin_FirstClass(TNSPlugin* registry);
tova_pix TNSPlugin_FirstMIMEEntry(TNSPlugin* registry, tova_pix classPix);
tova_pix TNSPlugin_FirstClassIDEntry(TNSPlugin* registry, tova_pix classPix);
tova_bool TNSPlugin_IsEntryEnabled(TNSPlugin* registry, tova_pix entry);
tova_pix TNSPlugin_FindClassByClassID(TNSPlugin* registry, const char* classId, int32_t length);
tova_pix TNSPlugin_FindClassIDEntry(TNSPlugin* registry, tova_pix classPix, const char* classId, int32_t length);
void TNSPlugin_EnableClassID(TNSPlugin* registry, const char* classId, int32_t length, tova_bool enable);
// Turns the type's entry on or off and chooses whether the plug-in or the
// handler it displaced shows whole contents of the type.
void TNSPlugin_SetMIMEHandler(TNSPlugin* registry, int32_t mimeTypeId, tova_bool enable, tova_bool documents);
tova_bool TNSPlugin_IsMIMEIDEnabled(TNSPlugin* registry, int32_t mimeTypeId);

int32_t TNSPlugin_CountClasses(TNSPlugin* registry);
tova_pix TNSPlugin_ClassAt(TNSPlugin* registry, int32_t index);
tova_pix TNSPlugin_FindClassByName(TNSPlugin* registry, const char* name, int32_t length);
int32_t TNSPlugin_CountMIMEEntries(TNSPlugin* registry, tova_pix classPix);
tova_pix TNSPlugin_MIMEEntryAt(TNSPlugin* registry, tova_pix classPix, int32_t index);
tova_pix TNSPlugin_FindMIMEEntry(TNSPlugin* registry, tova_pix classPix, const char* mimeType, int32_t length);
int32_t TNSPlugin_CountAllMIMEEntries(TNSPlugin* registry);
tova_pix TNSPlugin_AllMIMEEntryAt(TNSPlugin* registry, int32_t index);
tova_pix TNSPlugin_FindMIMEEntryInAll(TNSPlugin* registry, const char* mimeType, int32_t length);
tova_pix TNSPlugin_EnabledClassOfMIMEEntry(TNSPlugin* registry, tova_pix entry);

// Copies of the records (zero records for nil).
TNSPlugin_Class TNSPlugin_ReadClass(TNSPlugin* registry, tova_pix classPix);
TNSPlugin_MIMEEntry TNSPlugin_ReadMIMEEntry(TNSPlugin* registry, tova_pix entry);
void TNSPlugin_SetClassData(TNSPlugin* registry, tova_pix classPix, uintptr_t data);
// Takes a class out of the tree with its entries; only the kernel's own
// classes leave (their modules stop before the browser does).
void TNSPlugin_ForgetClass(TNSPlugin* registry, tova_pix classPix);
// The content handler whole contents of a plug-in's type go to.
tova_pix TNSPlugin_ContentHandler(TNSPlugin* registry);
