// The PDF viewer as a plug-in class of the browser's plug-in host: its class
// record and registration, the entry procedures through which the host
// drives one viewer, the mapping of the kit glue's notices onto the viewer's
// notification codes, and the small string services the glue uses.
#pragma once

#include "kernel/tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include "tova_ddext.h"
#include "tova_pdfutil_standin.h"

namespace tova2 {

// The host's record with the three words of the registering caller after it.
struct TPDFPlugin_Class {
    TNSPlugin_Class fBase;
    uintptr_t fHostWords[3];
};

inline constexpr char kTova2PDFPluginTypes[] = "application/pdf|application/x-dd+ext";
inline constexpr char kTova2PDFPluginSuffixes[] = "pdf|ddf";
inline constexpr char kTova2PDFPluginFileOpenNames[] = "Acrobat (*.pdf)|(*.ddf)";
inline constexpr char kTova2PDFExtensionType[] = "application/x-dd+ext";
inline constexpr int32_t TOVA_PDFPLUGIN_WRITE_READY = 0x10000;

// The event record the host hands the viewer. Pointer events carry x and y
// in fValues[0] and [1]; a key its key code and its character (0xFFFF none);
// a paint its rectangle (left, top, right, bottom).
enum : int32_t {
    TOVA_PDFPLUGIN_EVENT_KEY = 1,
    TOVA_PDFPLUGIN_EVENT_POINTER_DOWN = 3,
    TOVA_PDFPLUGIN_EVENT_POINTER_UP = 4,
    TOVA_PDFPLUGIN_EVENT_POINTER_MOVE = 5,
    TOVA_PDFPLUGIN_EVENT_PAINT = 7,
};

// 1 registered; 0, with every string made so far freed.
tova_bool TPDFPlugin_RegisterClass(TNSPlugin* registry, const uintptr_t host_words[3], const char* mime_types,
                                   const char* suffixes, const char* file_open_name);
const NPPluginFuncs* TPDFPlugin_NPPFuncs();

NPError TPDFPlugin_New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                       NPSavedData* saved);
NPError TPDFPlugin_Destroy(NPP npp, NPSavedData** save);
NPError TPDFPlugin_SetWindow(NPP npp, NPWindow* window);
NPError TPDFPlugin_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError TPDFPlugin_DestroyStream(NPP npp, NPStream* stream, NPError reason);
int32_t TPDFPlugin_WriteReady(NPP npp, NPStream* stream);
int32_t TPDFPlugin_Write(NPP npp, NPStream* stream, int32_t offset, int32_t length, void* buffer);
int16_t TPDFPlugin_HandleEvent(NPP npp, void* event);

// The viewer notification of a glue notice (sent, its answer returned), or
// the status itself when it maps to none.
int32_t TPDFPlugin_GlueNotify(TPDFUtil* viewer, int32_t status, intptr_t argument, int32_t type);

// A glue string: a 32-bit byte length, then the bytes.
void* TPDFPlugin_AllocGlueString(int32_t length);
void TPDFPlugin_FreeGlueString(void* pointer);
// A new string of the glue string in `wanted` (its character set out), or
// its bytes as they stand (-1 out) when a UCS-2 text lacks its byte mark.
TString TPDFPlugin_ConvertGlueString(const void* glue_string, int32_t charset, int32_t wanted, int32_t* out_charset);
void TPDFPlugin_ClearStringRecord(TString* record);
void TPDFPlugin_FreeStringRecord(TString* record);
// The extension-file vocabulary entry of a name, nil for none.
const TDDExtElement* TPDFPlugin_LookupDDExtToken(const char* name, int32_t length);

}  // namespace tova2
