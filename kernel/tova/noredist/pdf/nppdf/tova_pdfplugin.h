// The PDF viewer as a plug-in class built into the kernel: its class record,
// its registration with the browser's plug-in host, and the entry procedures
// through which the host drives one viewer.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

using TPDFPluginWakeProc = void (*)(uintptr_t host_data);

// What the registering browser gives: its data word, the procedure that
// receives the viewer's messages and the one that wakes its idle processing.
struct TPDFPluginHostRecord {
    uintptr_t fHostData;
    TPDFUtilMessageProc fMessageProc;
    TPDFPluginWakeProc fWakeProc;
};

// The host copies the whole record, the PDF words after its own.
struct TOVA_NSPLUGIN_RECORD TPDFPlugin_Class {
    TNSPlugin_Class fBase;
    uintptr_t fHostData;
    TPDFUtilMessageProc fMessageProc;
    TPDFPluginWakeProc fWakeProc;
};

inline constexpr char kPDFPlugin_MIMETypes[] = "application/pdf|application/x-dd+ext";
inline constexpr char kPDFPlugin_Suffixes[] = "pdf|ddf";
inline constexpr char kPDFPlugin_FileOpenNames[] = "Acrobat (*.pdf)|(*.ddf)";
inline constexpr char kPDFPlugin_ExtensionType[] = "application/x-dd+ext";
inline constexpr int32_t kPDFPlugin_WriteReady = 0x10000;

// 1 registered, 0 failed (nothing is left registered). The host record must
// outlive the class: the viewers read it back through the class's data word.
tova_bool TPDFPlugin_RegisterClass(TNSPlugin* registry, const TPDFPluginHostRecord* host, const char* mime_types,
                                   const char* suffixes, const char* file_open_names);
tova_bool TPDFPlugin_RegisterPDFClass(TNSPlugin* registry, const TPDFPluginHostRecord* host);
// 0 success, 5 failure.
int32_t TPDFPlugin_Initialize();
const NPPluginFuncs* TPDFPlugin_NPPFuncs();

// The icon of a document shown inside a page: picture `index` of the plug-in
// host's built-in icons (0..2), 4 for the record's operator picture when it
// holds one, any other the usual 2; marked ready.
bool TPDFPlugin_MakeIconPixelMap(BREKPDFAux* aux, int32_t index);
// The picture an operator pane's icon shows (index 4), decoded for the
// browser; nil when it does not decode.
tova_handle TPDFPlugin_DecodeOperatorIcon(TBrowser* browser);
// The host's placeholder with the icon over the viewer's box `window` on
// the port, painted within `update` through the host's picture drawing.
void TPDFPlugin_DrawIcon(TPDFUtil* viewer, BREKPDFAux* aux, void* port, const TRect* window, const TRect* update);
// The splash picture at its own size, centred in the view of the window
// whose origin `rect` gives, cut to `rect`.
void TPDFPlugin_DrawSplash(TPDFUtil* viewer, BREKPDFAux* aux, void* port, const TRect* rect);

NPError TPDFPlugin_New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                       NPSavedData* saved);
NPError TPDFPlugin_Destroy(NPP npp, NPSavedData** save);
NPError TPDFPlugin_SetWindow(NPP npp, NPWindow* window);
NPError TPDFPlugin_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError TPDFPlugin_DestroyStream(NPP npp, NPStream* stream, NPError reason);
void TPDFPlugin_StreamAsFile(NPP npp, NPStream* stream, const char* name);
int32_t TPDFPlugin_WriteReady(NPP npp, NPStream* stream);
int32_t TPDFPlugin_Write(NPP npp, NPStream* stream, int32_t offset, int32_t length, void* buffer);
int16_t TPDFPlugin_HandleEvent(NPP npp, void* event);
NPError TPDFPlugin_GetValue(NPP npp, int32_t variable, void* value);

// The BREK08-2nd handsets' event procedure, which the one above hands over
// to on those kernels: key (1), pointer down, up and move (3 to 5) and paint
// (7) events, no splash. Always 1.
int16_t TPDFPlugin_BREK2_HandleEvent(NPP npp, void* event);
// What a key of that build does to the viewer: the developer table on codes
// 10 to 122, printed through the debug output; any other code does nothing.
void TPDFPlugin_BREK2_HandleKey(TPDFUtil* viewer, NPP npp, int32_t code);
// The copy refusal of that build's selected-text extraction.
inline constexpr int32_t kPDFPlugin_BREK2_CopyRefused = -17;
