// The about: and file: channels: they fill loads without the network. The
// about channel writes a page that a provider procedure makes (the empty
// HTML document by default); the file channel reads local files through the
// host's file peers, at most five at a time.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"

namespace tova2 {

// ---- about: -------------------------------------------------------------------------------

struct TAboutState;
// Writes the page for the name after "about:" through TContentSpec_WriteBuffer
// and TContentSpec_CommitWrite and reports its MIME type; 0 or an error code.
using TAboutPageProvider = int32_t (*)(TAboutState* state, TContentSpec* spec, const char* name, int32_t length,
                                       void* argument, int32_t* out_mime_type);

struct TAboutChannel {
    TContentChannel fProcs;
    intptr_t fWords[2];
    TAboutPageProvider fProvider;  // nil: the empty document
    void* fProviderArgument;
};

struct TAboutState {
    TAboutChannel* fChannel;
    int32_t fPhase;  // 0 not started, 1 writing, 2 done
};

void AboutChannel_Init(TAboutChannel* channel, intptr_t word_a, intptr_t word_b);

// ---- file: --------------------------------------------------------------------------------

inline constexpr int32_t TOVA_FILEP_E_READ = -299;
inline constexpr int32_t TOVA_FILEP_E_OPEN = -300;
inline constexpr int32_t TOVA_FILEP_READ_SIZE = 0x7FFF;
inline constexpr int32_t TOVA_FILEP_STATE_SIZE = 12;

struct TFileState;
struct TFileChannel;
// A step of a file load (open, read, close): the progress result.
using TFileStep = int32_t (*)(TFileState* state, TContentSpec* spec);

struct TFileChannel {
    TContentChannel fProcs;
    intptr_t fWords[2];
    int32_t fStateSize;
    int32_t fOpenCount;  // files open at once over all loads
    int32_t fReadSize;
    tova_file (*fFileOpen)(const char* path, int32_t mode);
    int32_t (*fFileClose)(tova_file file);
    int32_t (*fFileRead)(tova_file file, void* buffer, int32_t count);
    TFileStep fOpenHook;  // nil: the default steps
    TFileStep fReadHook;
    TFileStep fCloseHook;
    void* fHookArgument;
};

struct TFileState {
    TFileChannel* fChannel;
    int32_t fPhase;  // 0 open, 1 read, 2 close, 3 finished
    tova_file fFile;  // -1 when closed
};

// At most this many files are open at once.
inline constexpr int32_t TOVA_FILEP_MAX_OPEN = 5;

void FileChannel_Init(TFileChannel* channel, intptr_t word_a, intptr_t word_b, int32_t state_size);
void FileChannel_InitDefault(TFileChannel* channel, intptr_t word_a, intptr_t word_b);

}  // namespace tova2
