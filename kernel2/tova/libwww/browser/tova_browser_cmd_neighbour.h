// Stand-in for the browser commands and their queue, until they are built:
// the record, the reply, the filter and handler, and a fixed queue that the
// main loop and the memory new-handler use. Nothing here allocates, so the
// new-handler's notice needs no memory either.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;
struct TBrowserCommand;

using TBrowserCommandDropProc = void (*)(TBrowserCommand* command);

// Words 0 to 3 by name, the parameters (words 4 to 40) by word number - 4.
struct TBrowserCommand {
    int32_t fCode;  // -1 once tidied
    int32_t fValue;
    uint32_t fFlags;  // 0x1 cancelled
    TBrowserCommandDropProc fDrop;
    intptr_t fParam[37];
};
inline constexpr int32_t TBROWSER_COMMAND_TIDIED = -1;
inline constexpr int32_t TBROWSER_COMMAND_ERROR_NOTICE = 29;
inline constexpr uint32_t TBROWSER_COMMAND_CANCELLED = 0x1;
inline intptr_t& TBrowserCommand_Word(TBrowserCommand* c, int32_t word) { return c->fParam[word - 4]; }

struct TBrowserReply {
    intptr_t fR[5];
};

// Kind 0 matches every command; the stand-in knows no other kind.
struct TBrowserCommandFilter {
    int32_t fKind;
    intptr_t fKey;
    intptr_t fKey2;
};

struct TBrowserCommandHandler;
using TBrowserHandleCommandProc = int32_t (*)(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                              TBrowserReply* reply);
struct TBrowserCommandHandler {
    TBrowser* fBrowser;
    TBrowserHandleCommandProc fHandleCommand;
    void* fParam;
};

tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* self, TBrowser* in_br,
                                            TBrowserHandleCommandProc in_proc, void* in_param);
int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* self, TBrowserCommand* command);
void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command);
tova_bool TBrowserCommandFilter_Equals(const TBrowserCommandFilter* a, const TBrowserCommandFilter* b);
tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandFilter* filter);
inline tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* c)
{
    return c->fCode == TBROWSER_COMMAND_TIDIED ? tova_true : tova_false;
}
// Runs the drop procedure unless the command is tidied or cancelled.
void TBrowserCommand_NotifyDrop(TBrowserCommand* command);
void TBrowserCommand_Tidy(TBrowserCommand* command);

inline constexpr int32_t TBROWSER_COMMAND_QUEUE_MAX = 32;
inline constexpr int32_t TBROWSER_COMMAND_HOLDERS = 8;
struct TBrowserCommandList {
    int32_t fCount;
    TBrowserCommand fItems[TBROWSER_COMMAND_QUEUE_MAX];
    TBrowserCommand fHolders[TBROWSER_COMMAND_HOLDERS];  // fetched commands, free when tidied
};
void TBrowserCommandList_Initialize(TBrowserCommandList* self);
// Tidies (drops first) every queued and fetched command.
void TBrowserCommandList_Finalize(TBrowserCommandList* self);

// Back of the queue; wakes the host unless a browser progress step runs.
tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command);
tova_bool TBrowser_PostCommandFront(TBrowser* browser, const TBrowserCommand* command);
int32_t TBrowser_CommandNum(TBrowser* browser);
// The command at the index, moved out of the queue into a holder; none when absent.
TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, int32_t index);
int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);

}  // namespace tova2
