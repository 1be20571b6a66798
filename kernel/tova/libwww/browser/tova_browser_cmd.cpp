// Browser core: command fetching, matchers, handlers, progress steps and wake-ups (least form).
#include "tova/libwww/browser/tova_browser_cmd.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

struct TBrowserCommandHolder {
    TBrowserCommandHolder* fNext;
    TBrowserCommand fCommand;
};

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr int32_t kIdleDelay = 2147483647;

// Holders whose command is tidied are given back; a command still being
// handled (a handler inside a modal loop) keeps its holder.
void ReleaseTidiedHolders(TBrowser* browser)
{
    TBrowserCommandHolder** link = &browser->fHolders;
    while (*link) {
        TBrowserCommandHolder* holder = *link;
        if (holder->fCommand.fCode == kBrowserCommand_Tidied) {
            *link = holder->fNext;
            tova_std_memory_free(holder);
        } else {
            link = &holder->fNext;
        }
    }
}

TBrowserPane* PaneOfCommand(const TBrowserCommand* command)
{
    return command->fWindow ? &command->fWindow->fRootPane : nullptr;
}

}  // namespace

TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, TBrowserCommand*)
{
    if (!browser || !browser->fCommands)
        return nullptr;
    ReleaseTidiedHolders(browser);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* holder = static_cast<TBrowserCommandHolder*>(tova_std_memory_alloc(sizeof(TBrowserCommandHolder)));
    if (!holder)
        return nullptr;
    TBrowserCommand* queued = browser->fCommands;
    browser->fCommands = queued->fNext;
    holder->fCommand = *queued;
    holder->fCommand.fNext = nullptr;
    tova_std_memory_free(queued);
    holder->fNext = browser->fHolders;
    browser->fHolders = holder;
    return &holder->fCommand;
}

void TBrowser_FreeCommandHolders(TBrowser* browser)
{
    while (browser && browser->fHolders) {
        TBrowserCommandHolder* holder = browser->fHolders;
        browser->fHolders = holder->fNext;
        tova_std_memory_free(holder);
    }
}

tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* command)
{
    return command && command->fCode == kBrowserCommand_Tidied ? tova_true : tova_false;
}

void TBrowserCommand_Tidy(TBrowserCommand* command)
{
    if (!command)
        return;
    // The least form's commands own nothing beyond their record.
    std::memset(command, 0, sizeof(*command));
    command->fCode = kBrowserCommand_Tidied;
}

void TBrowserCommand_CallFreeProc(TBrowserCommand* command)
{
    if (!command || TBrowserCommand_IsTidied(command) || (command->fFlags & kBrowserCommand_Cancelled) ||
        !command->fFreeProc)
        return;
    command->fFreeProc(command);
}

tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    if (!command || !matcher)
        return tova_false;
    switch (matcher->fKind) {
    case 0:
        return tova_true;
    case 1:
        return PaneOfCommand(command) && reinterpret_cast<uintptr_t>(PaneOfCommand(command)) == matcher->fKey
                   ? tova_true
                   : tova_false;
    case 2:
    case 8:
        return command->fWindow && reinterpret_cast<uintptr_t>(command->fWindow) == matcher->fKey ? tova_true
                                                                                                 : tova_false;
    case 6: {
        auto predicate = reinterpret_cast<TBrowserCommandPredicate>(matcher->fKey2);
        return predicate && predicate(command, matcher->fKey) ? tova_true : tova_false;
    }
    default:
        return tova_false;
    }
}

tova_bool TBrowserCommandMatcher_IsEqual(const TBrowserCommandMatcher* a, const TBrowserCommandMatcher* b)
{
    if (!a || !b || a->fKind != b->fKind || a->fKind < 0 || a->fKind > 10)
        return tova_false;
    switch (a->fKind) {
    case 0:
        return tova_true;
    case 6:
    case 7:
        return a->fKey == b->fKey && a->fKey2 == b->fKey2 ? tova_true : tova_false;
    case 9:
        return a->fKey == b->fKey && a->fKey2 == b->fKey2 && a->fKey3 == b->fKey3 ? tova_true : tova_false;
    default:
        return a->fKey == b->fKey ? tova_true : tova_false;
    }
}

int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* handler, TBrowserCommand* command)
{
    if (!handler || !handler->fProc) {
        tovaDebugAssertFailPeer("self->fHandleCommand != tova_nil", __FILE__, __LINE__, nullptr, nullptr);
        return 0;
    }
    TBrowserAnswer answer{};
    const int32_t result = handler->fProc(handler->fData, command, &answer);
    TBrowserCommand_Tidy(command);
    return result;
}

int32_t TBrowser_AllSafeProgress(TBrowser* browser)
{
    int32_t delay = kIdleDelay;
    for (TBrowserWindow* w = browser ? browser->fWindows : nullptr; w; w = w->fNext) {
        const int32_t wait = TBrowser_WindowProgress(browser, w);
        if (wait < delay)
            delay = wait;
    }
    return delay;
}

int32_t TBrowser_AllProgress(TBrowser* browser)
{
    const int32_t delay = TBrowser_AllSafeProgress(browser);
    return browser && browser->fCommands ? 0 : delay;
}

void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* argument)
{
    if (!browser)
        return;
    browser->fWakeUp = proc;
    browser->fWakeUpArgument = argument;
}

void TBrowser_WakeUpHost(TBrowser* browser)
{
    if (browser && browser->fWakeUp)
        browser->fWakeUp(browser->fWakeUpArgument);
}
