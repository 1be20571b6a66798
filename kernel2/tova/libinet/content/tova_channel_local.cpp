// The about: and file: channels.
#include "tova/libinet/content/tova_channel_local.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// Shared by both channels: whatever it is asked, the answer is 0.
int32_t NoNetwork(TContentChannel*, TURLString, int32_t, TString, uint32_t, int32_t, intptr_t*) { return 0; }

// ---- about: -------------------------------------------------------------------------------

constexpr char kEmptyPage[] = "<HTML></HTML>";
// The length without the closing NUL: 6 characters for the opening tag and 7 for the closing one.
constexpr int32_t kEmptyPageLength = 13;

// The zeroed state starts in phase 0. It travels as an integer word that the other procedures cast
// back, and 0 tells the caller that no state could be made.
intptr_t AboutOpen(TContentChannel* channel, TContentSpec*, uint32_t)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TDATAPCHANNEL);
    auto* state = static_cast<TAboutState*>(tova_std_memory_zeroalloc(int32_t(sizeof(TAboutState))));
    if (!state)
        return 0;
    // The cast holds because fProcs is the first member of TAboutChannel, so both have the same
    // address.
    state->fChannel = reinterpret_cast<TAboutChannel*>(channel);
    return reinterpret_cast<intptr_t>(state);
}

void AboutClose(intptr_t state, TContentSpec*) { tova_std_memory_free(reinterpret_cast<TAboutState*>(state)); }

// Writes the page in one piece or not at all.
int32_t DefaultPage(TContentSpec* spec, int32_t* out_type)
{
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, kEmptyPageLength, &room);
    // A buffer too small for the whole page counts as out of memory. The write is still committed
    // with 0 bytes, so each WriteBuffer is paired with a CommitWrite.
    if (!buffer || room < kEmptyPageLength) {
        TContentSpec_CommitWrite(spec, 0);
        return TOVA_E_NOMEM;
    }
    std::memcpy(buffer, kEmptyPage, kEmptyPageLength);
    TContentSpec_CommitWrite(spec, kEmptyPageLength);
    *out_type = TOVA_MIME_TEXT_HTML;
    return TOVA_E_OK;
}

// The first call does the whole load, passing from phase 0 straight into phase 1. Later calls just
// repeat the outcome: finished for phase 2, failed for phase 3.
int32_t AboutProgress(intptr_t word, TContentSpec* spec, int32_t* out_sleep)
{
    auto* state = reinterpret_cast<TAboutState*>(word);
    *out_sleep = 0;
    if (state->fPhase == 0) {
        TContentSpec_OpenWrite(spec, -1);
        state->fPhase = 1;
    }
    if (state->fPhase == 1) {
        // Stays in place when the URL doesn't start with "about:", so such a load fails without a
        // provider being asked.
        int32_t result = TOVA_E_INVAL;
        int32_t type = -1;
        if (TURLString_StartsWith(spec->fURL, "about:", 6)) {
            TURLStringText text(spec->fURL);
            {
                TAboutChannel* channel = state->fChannel;
                // Skips the six characters of the scheme: "about:blank" reaches the provider as
                // "blank" with length 5. The name points into text, so it is good only during the
                // call.
                result = channel->fProvider ? channel->fProvider(state, spec, text.Text() + 6, text.Length() - 6,
                                                                 channel->fProviderArgument, &type)
                                            : DefaultPage(spec, &type);
            }
        }
        // Closed before the result is looked at, so success and failure both leave the write
        // closed.
        TContentSpec_CloseWrite(spec);
        if (result != TOVA_E_OK) {
            TContentSpec_StoreError(spec, result);
            state->fPhase = 3;
            return TOVA_CHANNEL_FAILED;
        }
        spec->fCore->fMIMEType = type;
        spec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
        state->fPhase = 2;
        return TOVA_CHANNEL_FINISHED;
    }
    return state->fPhase == 2 ? TOVA_CHANNEL_FINISHED : TOVA_CHANNEL_FAILED;
}

// ---- file: --------------------------------------------------------------------------------

TFileState* FileStateOf(intptr_t word) { return reinterpret_cast<TFileState*>(word); }

// A channel may ask for a state larger than TFileState to keep data of its own behind it, but
// never gets less than the struct. With 8-byte pointers the default of 12 is too small and the
// struct's size is used.
intptr_t FileOpen(TContentChannel* procs, TContentSpec*, uint32_t)
{
    auto* channel = reinterpret_cast<TFileChannel*>(procs);
    int32_t size = channel->fStateSize > int32_t(sizeof(TFileState)) ? channel->fStateSize
                                                                     : int32_t(sizeof(TFileState));
    TovaMemoryFromScope from(TOVA_MEMFROM_TFILEPCHANNEL);
    auto* state = static_cast<TFileState*>(tova_std_memory_zeroalloc(size));
    if (!state)
        return 0;
    state->fChannel = channel;
    // Zeroed memory isn't the closed mark; without this line CloseFile would take 0 for an open
    // file and close it.
    state->fFile = tova_file_nil;
    return reinterpret_cast<intptr_t>(state);
}

// May be called again after the file is closed: the nil mark makes later calls do nothing, so the
// channel's count drops once for each open file.
void CloseFile(TFileState* state)
{
    if (state->fFile == tova_file_nil)
        return;
    TFileChannel* channel = state->fChannel;
    channel->fFileClose(state->fFile);
    state->fFile = tova_file_nil;
    --channel->fOpenCount;
    TOVA_ASSERT(channel->fOpenCount >= 0);
}

void FileClose(intptr_t word, TContentSpec*)
{
    CloseFile(FileStateOf(word));
    tova_std_memory_free(FileStateOf(word));
}

// Gives up the file, and with it the place among the open files, but keeps the state; FileClose
// frees that later.
void FileAbort(intptr_t word) { CloseFile(FileStateOf(word)); }

int32_t DefaultOpenStep(TFileState* state, TContentSpec* spec)
{
    TFileChannel* channel = state->fChannel;
    // True once five files are open. The phase stays 0, so the next progress call tries again.
    if (channel->fOpenCount > TOVA_FILEP_MAX_OPEN - 1)
        return 0;  // waits until another file is closed
    char* name = nullptr;
    int32_t length = 0;
    {
        TURLStringText text(spec->fURL);
        URLStringSpans spans;
        URLString_SplitParts(text.Text(), text.Length(), &spans);
        const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH_QUERY];
        // Room for the escaped length and a NUL. This relies on unescaping never making the text
        // longer: "%20" shrinks from three characters to one.
        name = static_cast<char*>(tova_std_memory_alloc(path.fLength + 1));
        if (name) {
            length = tova_url_format_unescape_ss(name, path.fText, path.fLength);
            name[length] = '\0';
        }
    }
    if (!name) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        state->fPhase = 3;
        return TOVA_CHANNEL_FAILED;
    }
    // An escaped NUL would end the name early and open another file than
    // the URL names.
    tova_file file = std::memchr(name, 0, size_t(length)) ? tova_file_nil : channel->fFileOpen(name, 1);
    tova_std_memory_free(name);
    if (file == tova_file_nil) {
        TContentSpec_StoreError(spec, TOVA_FILEP_E_OPEN);
        state->fPhase = 3;
        return TOVA_CHANNEL_FAILED;
    }
    state->fFile = file;
    // Counted only after a successful open, to match the decrement in CloseFile.
    ++channel->fOpenCount;
    TContentSpec_OpenWrite(spec, -1);
    TContentSpec_StoreSource(spec, TOVA_SPEC_SOURCE_FILE);
    state->fPhase = 1;
    return 0;
}

// Reads at most one block per call, so a long file takes many progress calls. Each path commits
// the buffer it asked for, with 0 bytes when nothing was read.
int32_t DefaultReadStep(TFileState* state, TContentSpec* spec)
{
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, state->fChannel->fReadSize, &room);
    if (!buffer) {
        TContentSpec_CommitWrite(spec, 0);
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        TContentSpec_CloseWrite(spec);
        // The file is still open here; phase 2 makes the next call close it.
        state->fPhase = 2;
        return 0;
    }
    if (room <= 0) {
        TContentSpec_CommitWrite(spec, 0);
        return 0;  // the reader has not made room yet
    }
    // A positive count is data, 0 is the end of the file and a negative count is a read error. The
    // last two both end the write and move on to closing.
    int32_t n = state->fChannel->fFileRead(state->fFile, buffer, room);
    if (n > 0) {
        TContentSpec_CommitWrite(spec, n);
        return 0;
    }
    TContentSpec_CommitWrite(spec, 0);
    if (n < 0)
        TContentSpec_StoreError(spec, TOVA_FILEP_E_READ);
    TContentSpec_CloseWrite(spec);
    state->fPhase = 2;
    return 0;
}

int32_t DefaultCloseStep(TFileState* state, TContentSpec*)
{
    CloseFile(state);
    state->fPhase = 3;
    return TOVA_CHANNEL_FINISHED;
}

// Runs one step per call, chosen by the phase. A hook replaces the default step completely and has
// to move fPhase on itself, because nothing here does.
int32_t FileProgress(intptr_t word, TContentSpec* spec, int32_t* out_sleep)
{
    TFileState* state = FileStateOf(word);
    TFileChannel* channel = state->fChannel;
    *out_sleep = 0;
    switch (state->fPhase) {
    case 0:
        return (channel->fOpenHook ? channel->fOpenHook : DefaultOpenStep)(state, spec);
    case 1:
        return (channel->fReadHook ? channel->fReadHook : DefaultReadStep)(state, spec);
    case 2:
        return (channel->fCloseHook ? channel->fCloseHook : DefaultCloseStep)(state, spec);
    default:
        // Phase 3 is final; the stored error decides what further calls report.
        return spec->fError ? TOVA_CHANNEL_FAILED : TOVA_CHANNEL_FINISHED;
    }
}

}  // namespace

// The provider is left nil, which selects the empty page, so a caller must set its own after this
// call and not before.
void AboutChannel_Init(TAboutChannel* channel, intptr_t word_a, intptr_t word_b)
{
    *channel = TAboutChannel{};
    channel->fProcs.fOpen = AboutOpen;
    channel->fProcs.fClose = AboutClose;
    channel->fProcs.fProgress = AboutProgress;
    channel->fProcs.fNetworkCheck = NoNetwork;
    channel->fWords[0] = word_a;
    channel->fWords[1] = word_b;
}

// Clears the whole channel, including fOpenCount, so it must not run while loads on the channel
// still have files open. The file procedures and hooks can be replaced afterwards.
void FileChannel_Init(TFileChannel* channel, intptr_t word_a, intptr_t word_b, int32_t state_size)
{
    *channel = TFileChannel{};
    channel->fProcs.fOpen = FileOpen;
    channel->fProcs.fClose = FileClose;
    channel->fProcs.fProgress = FileProgress;
    channel->fProcs.fAbort = FileAbort;
    channel->fProcs.fNetworkCheck = NoNetwork;
    channel->fWords[0] = word_a;
    channel->fWords[1] = word_b;
    channel->fStateSize = state_size;
    channel->fReadSize = TOVA_FILEP_READ_SIZE;
    channel->fFileOpen = tovaFileOpenPeer;
    channel->fFileClose = tovaFileClosePeer;
    channel->fFileRead = tovaFileReadPeer;
}

void FileChannel_InitDefault(TFileChannel* channel, intptr_t word_a, intptr_t word_b)
{
    FileChannel_Init(channel, word_a, word_b, TOVA_FILEP_STATE_SIZE);
}

}  // namespace tova2
