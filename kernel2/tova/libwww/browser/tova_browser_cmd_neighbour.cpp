// Stand-in for the browser commands and their queue; see the header.
#include "tova/libwww/browser/tova_browser_cmd_neighbour.h"

#include "tova/libwww/browser/tova_browser_app.h"

#include <cstring>

namespace tova2 {

namespace {

// Returns false on a full queue and leaves the record with the caller. Otherwise it copies the
// whole record, so the caller's command may live on its stack.
tova_bool Post(TBrowser* browser, const TBrowserCommand* command, bool front)
{
    TBrowserCommandList& list = browser->fCommands;
    if (list.fCount == TBROWSER_COMMAND_QUEUE_MAX)
        return tova_false;
    if (front) {
        // The full-queue check above leaves one spare slot, so shifting every item up by one stays
        // inside the array.
        std::memmove(&list.fItems[1], &list.fItems[0], sizeof(TBrowserCommand) * size_t(list.fCount));
        list.fItems[0] = *command;
    } else {
        list.fItems[list.fCount] = *command;
    }
    ++list.fCount;
    // The wake-up comes after the count has grown, so a host that looks at the queue at once finds
    // the new command. While the in-progress flag is set, no wake-up is sent.
    if (!(browser->fFlags & TBROWSER_FLAG_IN_PROGRESS))
        (void)TBrowser_CallWakeUp(browser);
    return tova_true;
}

}  // namespace

tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* self, TBrowser* in_br,
                                            TBrowserHandleCommandProc in_proc, void* in_param)
{
    TOVA_ASSERT_MSG(in_br != nullptr, "in_br != tova_nil");
    TOVA_ASSERT_MSG(in_proc != nullptr, "in_proc != tova_nil");
    if (!in_br || !in_proc)
        return tova_false;
    *self = TBrowserCommandHandler{in_br, in_proc, in_param};
    return tova_true;
}

int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* self, TBrowserCommand* command)
{
    TOVA_ASSERT_MSG(self->fHandleCommand != nullptr, "self->fHandleCommand != tova_nil");
    if (!self->fHandleCommand)
        return 0;
    // The reply lives on this stack frame: a handler that answers later must not keep its address.
    TBrowserReply reply;
    TBrowserReply_Initialize(&reply, command);
    return self->fHandleCommand(self, command, &reply);
}

void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command)
{
    (void)command;
    std::memset(reply, 0, sizeof *reply);
}

// Kinds outside 0 to 8 equal nothing, not even themselves. Kind 0 ignores both keys, kinds 6 and 7
// compare both, and the rest compare only the first, so two kind 1 filters with key 5 are equal
// whatever their second keys hold.
tova_bool TBrowserCommandFilter_Equals(const TBrowserCommandFilter* a, const TBrowserCommandFilter* b)
{
    if (a->fKind != b->fKind || a->fKind < 0 || a->fKind > 8)
        return tova_false;
    if (a->fKind == 0)
        return tova_true;
    if (a->fKind == 6 || a->fKind == 7)
        return a->fKey == b->fKey && a->fKey2 == b->fKey2 ? tova_true : tova_false;
    return a->fKey == b->fKey ? tova_true : tova_false;
}

tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandFilter* filter)
{
    (void)command;
    return filter->fKind == 0 ? tova_true : tova_false;
}

void TBrowserCommand_NotifyDrop(TBrowserCommand* command)
{
    if (TBrowserCommand_IsTidied(command) || (command->fFlags & TBROWSER_COMMAND_CANCELLED))
        return;
    if (command->fDrop)
        command->fDrop(command);
}

// Does not run the drop procedure; a caller that needs it must call TBrowserCommand_NotifyDrop
// first, since the pointer is lost here.
void TBrowserCommand_Tidy(TBrowserCommand* command)
{
    command->fCode = TBROWSER_COMMAND_TIDIED;
    command->fDrop = nullptr;
}

void TBrowserCommandList_Initialize(TBrowserCommandList* self)
{
    std::memset(self, 0, sizeof *self);
    // Zeroed holders would carry code 0, the load command, and TBrowser_CommandFetch would pass
    // them over as occupied.
    for (TBrowserCommand& holder : self->fHolders)
        holder.fCode = TBROWSER_COMMAND_TIDIED;
}

void TBrowserCommandList_Finalize(TBrowserCommandList* self)
{
    for (int32_t i = 0; i < self->fCount; ++i) {
        TBrowserCommand_NotifyDrop(&self->fItems[i]);
        TBrowserCommand_Tidy(&self->fItems[i]);
    }
    self->fCount = 0;
    for (TBrowserCommand& holder : self->fHolders) {
        TBrowserCommand_NotifyDrop(&holder);
        TBrowserCommand_Tidy(&holder);
    }
}

tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command)
{
    return Post(browser, command, false);
}

tova_bool TBrowser_PostCommandFront(TBrowser* browser, const TBrowserCommand* command)
{
    return Post(browser, command, true);
}

int32_t TBrowser_CommandNum(TBrowser* browser) { return browser->fCommands.fCount; }

// Moves the command out of the queue into a free holder, which stays taken until the command is
// tidied. With no holder free it returns null and the command stays queued.
TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, int32_t index)
{
    TBrowserCommandList& list = browser->fCommands;
    if (index < 0 || index >= list.fCount)
        return nullptr;
    for (TBrowserCommand& holder : list.fHolders) {
        if (!TBrowserCommand_IsTidied(&holder))
            continue;
        holder = list.fItems[index];
        // Closes the gap after the copy is taken: with 4 queued and index 1, 4 - 1 - 1 = 2 items
        // move down. For the last item the size is zero.
        std::memmove(&list.fItems[index], &list.fItems[index + 1],
                     sizeof(TBrowserCommand) * size_t(list.fCount - index - 1));
        --list.fCount;
        return &holder;
    }
    return nullptr;
}

int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)reply;
    const bool cancelled = (command->fFlags & TBROWSER_COMMAND_CANCELLED) != 0;
    // Tidying before the wake-up frees the holder for a fetch that the wake-up may lead to.
    TBrowserCommand_Tidy(command);
    if (!cancelled)
        (void)TBrowser_CallWakeUp(browser);
    return 1;
}

}  // namespace tova2
