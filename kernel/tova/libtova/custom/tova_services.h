// Small routines the core library provides to other subsystems: page-environment
// reference cells, the deletion of an HTTP content decoder and the parse step of
// scratch XML documents.
#pragma once

#include "tova/libtova/util/tova_dummydoc.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

// ---- Page-environment reference cells ------------------------------------------------------
// One word next to a page environment, through which the page depot and the
// pane class reach it.
using TPageEnvRef = TPageEnv*;
TPageEnvRef* TPageEnvRef_Initialize(TPageEnvRef* cell, TPageEnv* env);
void TPageEnvRef_Finalize(TPageEnvRef* cell);  // the cell keeps its value

// ---- HTTP content decoders -----------------------------------------------------------------
struct TStreamInflate;
using TStreamInflateProc = int32_t (*)(TStreamInflate* self);
enum : int32_t {
    TOVA_INFLATE_NONE = 0,
    TOVA_INFLATE_DEFLATE = 1,
    TOVA_INFLATE_GZIP = 2,
};
// The leading words of a decoder block (from tova_std_memory_zeroalloc); the
// decoder's own state follows them.
struct TStreamInflate {
    int32_t fType;
    TStreamInflateProc fInitializeProc;
    TStreamInflateProc fHeaderProc;
    TStreamInflateProc fProcessProc;
    TStreamInflateProc fFinalizeProc;
};
// Runs the decoder's finalise procedure (also for type 0) and frees its block.
void TStreamInflate_Delete(TStreamInflate* self);

// ---- Scratch XML documents -------------------------------------------------------------------
// One parse step of every net document of the holder's depot: the AND of their
// two-bit step states (0 running, 1 finished, 3 failed), 1 when there is none.
// A net document waiting on a timer lowers `*io_delay` to the time left.
int32_t TDummyDocument_StepParse(TDummyDocument* holder, int32_t* io_delay);

// TBrowser_SetFlashLiteClassUserData, defined here, is declared beside the
// plug-in host's own setter, where the player's package reaches it too.
