// The about: and file: channels: the about: channel writes a built-in page
// (the empty document unless a host procedure supplies another), the file
// channel copies a local file named by a file URL into the spec in pieces.
#pragma once

#include "tova/libinet/content/tova_contentclass.h"

// ---- about: ---------------------------------------------------------------------------------
struct TAboutChannelClass;
// Writes the page for the text after "about:" into the spec and gives its
// MIME type; 0, or an error code.
using TAboutPageProc = int32_t (*)(void* channel, TContentSpec* spec, const char* text, int32_t length,
                                   void* user, int32_t* out_type);

struct TAboutChannelClass {
    TContentChannelClass fBase;  // fReserved holds the page procedure's user value
    TAboutPageProc fPageProc;
};

struct TAboutChannel {
    TAboutChannelClass* fClass;
    int32_t fState;  // 0 new, 1 writing, 2 done
};

tova_bool AboutChannel_Initialize(TAboutChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void AboutChannel_Finalize(TAboutChannelClass* klass);
tova_bool AboutChannel_SetPageProc(TAboutChannelClass* klass, TAboutPageProc proc, void* user);
tova_bool TURLString_IsAboutBlank(TURLString url);

// ---- file: ----------------------------------------------------------------------------------
enum : int32_t {
    TOVA_FILEP_E_READ = -299,
    TOVA_FILEP_E_OPEN = -300,
};

struct TFilepChannel;
struct TFilepChannelClass;
// The three steps of a file load; a class may replace each.
using TFilepOpenStep = int32_t (*)(TFilepChannel* channel, TContentSpec* spec);
using TFilepReadStep = int32_t (*)(TFilepChannel* channel, TContentSpec* spec);
using TFilepCloseStep = void (*)(TFilepChannel* channel, TContentSpec* spec);

struct TFilepChannelClass {
    TContentChannelClass fBase;
    int32_t fChannelSize;
    int32_t fOpens;      // files open through the class
    int32_t fReadSize;   // the least write room asked of the spec for one read
    tova_file (*fFileOpen)(const char* path, int32_t mode);
    int32_t (*fFileClose)(tova_file file);
    int32_t (*fFileRead)(tova_file file, void* buffer, int32_t count);
    TFilepOpenStep fOpenStep;
    TFilepReadStep fReadStep;
    TFilepCloseStep fCloseStep;
};

struct TFilepChannel {
    TFilepChannelClass* fClass;
    int32_t fState;  // 0 opening, 1 reading, 2 closing, 3 finished
    tova_file fFile;
};

// At most this many files are open through one class at a time.
inline constexpr int32_t TOVA_FILEP_MAX_OPEN = 5;

tova_bool FilepChannel_Initialize(TFilepChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void FilepChannel_Finalize(TFilepChannelClass* klass);
// "Content-Type:" and the type's name and "\r\n\r\n"; nil without memory.
TString FilepChannel_MakeHeader(const TMIMEInfo* mime, int32_t type);
