// Front end: the virtual pointer's state machine (its table, the window states and the actions).
#include "tova/libsk/sk_browser_pointer_statefunction.h"

#include "tova/libwww/browser/tova_browser_app.h"

#include <cstring>
#include <initializer_list>

#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// ---- The transition table ---------------------------------------------------------------------
// One row per state, one cell per event 0 to 17 (event 18 is never
// produced and keeps the state): the next state and the action's letter,
// "=" keeping the state.
constexpr const char* kRows[kVPState_Count] = {
    "25C 0D 0D 0D 0D 0D 0D 0D 0D 37L 1A 4A 7A 10A 0D 0D 0D 0D",  // 0
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 1B = 4A 13A 16A 0D = = =",  // 1
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 2B = 5A 14A 17A 0D = = =",  // 2
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 3B = 6A 15A 18A 0D = = =",  // 3
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 4B 1A = 19A 22A = 0D = =",  // 4
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 5B 2A = 20A 23A = 0D = =",  // 5
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 6B 3A = 21A 24A = 0D = =",  // 6
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 7B 13A 19A = 10A = = 0D =",  // 7
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 8B 14A 20A = 11A = = 0D =",  // 8
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 9B 15A 21A = 12A = = 0D =",  // 9
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 10B 16A 22A 7A = = = = 0D",  // 10
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 11B 17A 23A 8A = = = = 0D",  // 11
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 12B 18A 24A 9A = = = = 0D",  // 12
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 13B = 19A = 16A 7A = 1A =",  // 13
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 14B = 20A = 17A 8A = 2A =",  // 14
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 15B = 21A = 18A 9A = 3A =",  // 15
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 16B = 22A 13A = 10A = = 1A",  // 16
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 17B = 23A 14A = 11A = = 2A",  // 17
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 18B = 24A 15A = 12A = = 3A",  // 18
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 19B 13A = = 22A = 7A 4A =",  // 19
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 20B 14A = = 23A = 8A 5A =",  // 20
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 21B 15A = = 24A = 9A 6A =",  // 21
    "25C 29G 28E 28F 28E 29G 28E 28F 28E 22B 16A = 19A = = 10A = 4A",  // 22
    "26C 30H 28E 28F 28E 30H 28E 28F 28E 23B 17A = 20A = = 11A = 5A",  // 23
    "27C 29G 28E 28F 28E 29G 28E 28F 28E 24B 18A = 21A = = 12A = 6A",  // 24
    "= 29G 28E 28F 28E 29G 28E 28F 28E 39R 1A 4A 7A 10A = = = =",  // 25
    "= 30H 28E 28F 28E 30H 28E 28F 28E 39R 2A 5A 8A 11A = = = =",  // 26
    "= 29G 28E 28F 28E 29G 28E 28F 28E 39R 3A 6A 9A 12A = = = =",  // 27
    "25C = = = = = = = = 37L 1A 4A 7A 10A 0D 0D 0D 0D",  // 28
    "26C = = = = = = = = 37L 2A 5A 8A 11A 0D 0D 0D 0D",  // 29
    "27C = = = = = = = = 37L 3A 6A 9A 12A 0D 0D 0D 0D",  // 30
    "= 35I = 34N = 35I = 34N = 39R 1A 4A 7A 10A = = = =",  // 31
    "= 36K = 34N = 36K = 34N = 39R 2A 5A 8A 11A = = = =",  // 32
    "= 35J = 34N = 35J = 34N = 39R 3A 6A 9A 12A = = = =",  // 33
    "31C = = = = = = = = 38M 1A 4A 7A 10A = = = =",  // 34
    "32C = = = = = = = = 38M 2A 5A 8A 11A = = = =",  // 35
    "33C = = = = = = = = 38M 3A 6A 9A 12A = = = =",  // 36
    "31C = = = = = = = = = 1A 4A 7A 10A = = = =",  // 37
    "25C 0D 0D 0D 0D 0D 0D 0D 0D = = = = = = = = =",  // 38
    "= 66 66 66 66 66 66 66 66 = 40A 41A 42A 43A 39D 39D 39D 39D",  // 39
    "= 66 66 66 66 66 66 66 66 40B = 41A 44A 45A 39D = = =",  // 40
    "= 66 66 66 66 66 66 66 66 41B 40A = 46A 47A = 39D = =",  // 41
    "= 66 66 66 66 66 66 66 66 42B 44A 46A = 43A = = 39D =",  // 42
    "= 66 66 66 66 66 66 66 66 43B 45A 47A 42A = = = = 39D",  // 43
    "= 66 66 66 66 66 66 66 66 44B = 46A = 45A 42A = 40A =",  // 44
    "= 66 66 66 66 66 66 66 66 45B = 47A 46A = 43A = = 40A",  // 45
    "= 66 66 66 66 66 66 66 66 46B 44A = = 47A = 42A 41A =",  // 46
    "= 66 66 66 66 66 66 66 66 47B 45A = 46A = = 43A = 41A",  // 47
    "= 75O 75O 75O 75O 75O 75O 75O 75O 84S 49A 50A 51A 52A 48D 48D 48D 48D",  // 48
    "= 75O 75O 75O 75O 75O 75O 75O 75O 49B = 50A 53A 54A 48D = = =",  // 49
    "= 75O 75O 75O 75O 75O 75O 75O 75O 50B 49A = 55A 56A = 48D = =",  // 50
    "= 75O 75O 75O 75O 75O 75O 75O 75O 51B 53A 55A = 52A = = 48D =",  // 51
    "= 75O 75O 75O 75O 75O 75O 75O 75O 52B 54A 56A 51A = = = = 48D",  // 52
    "= 75O 75O 75O 75O 75O 75O 75O 75O 53B = 55A = 54A 51A = 49A =",  // 53
    "= 75O 75O 75O 75O 75O 75O 75O 75O 54B = 56A 55A = 52A = = 49A",  // 54
    "= 75O 75O 75O 75O 75O 75O 75O 75O 55B 53A = = 56A = 51A 50A =",  // 55
    "= 75O 75O 75O 75O 75O 75O 75O 75O 56B 54A = 55A = = 52A = 50A",  // 56
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q = 58A 59A 60A 61A 57D 57D 57D 57D",  // 57
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 58B = 59A 62A 63A 57D = = =",  // 58
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 59B 58A = 64A 65A = 57D = =",  // 59
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 60B 62A 64A = 61A = = 57D =",  // 60
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 61B 63A 65A 60A = = = = 57D",  // 61
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 62B = 64A = 63A 60A = 58A =",  // 62
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 63B = 65A 64A = 61A = = 58A",  // 63
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 64B 62A = = 65A = 60A 59A =",  // 64
    "= 28Q 28Q 28Q 28Q 28Q 28Q 28Q 28Q 65B 63A = 64A = = 61A = 59A",  // 65
    "48C = = = = = = = = = 67A 68A 69A 70A 66D 66D 66D 66D",  // 66
    "48C = = = = = = = = 67B = 68A 71A 72A 66D = = =",  // 67
    "48C = = = = = = = = 68B 67A = 73A 74A = 66D = =",  // 68
    "48C = = = = = = = = 69B 71A 73A = 70A = = 66D =",  // 69
    "48C = = = = = = = = 70B 72A 74A 69A = = = = 66D",  // 70
    "48C = = = = = = = = 71B = 73A = 72A 69A = 67A =",  // 71
    "48C = = = = = = = = 72B = 74A 73A = 70A = = 67A",  // 72
    "48C = = = = = = = = 73B 71A = = 74A = 69A 68A =",  // 73
    "48C = = = = = = = = 74B 72A = 73A = = 70A = 68A",  // 74
    "57 = = = = = = = = = 76A 77A 78A 79A 75D 75D 75D 75D",  // 75
    "58A = = = = = = = = 76B = 77A 80A 81A 75D = = =",  // 76
    "59A = = = = = = = = 77B 76A = 82A 83A = 75D = =",  // 77
    "60A = = = = = = = = 78B 80A 82A = 79A = = 75D =",  // 78
    "61A = = = = = = = = 79B 81A 83A 78A = = = = 75D",  // 79
    "62A = = = = = = = = 80B = 82A = 81A 78A = 76A =",  // 80
    "63A = = = = = = = = 81B = 83A 82A = 79A = = 76A",  // 81
    "64A = = = = = = = = 82B 80A = = 83A = 78A 77A =",  // 82
    "65A = = = = = = = = 83B 81A = 82A = = 79A = 77A",  // 83
    "= 0D 0D 0D 0D 0D 0D 0D 0D = 85A 86A 87A 88A 84D 84D 84D 84D",  // 84
    "= 0D 0D 0D 0D 0D 0D 0D 0D 85B = 86A 89A 90A 84D = = =",  // 85
    "= 0D 0D 0D 0D 0D 0D 0D 0D 86B 85A = 91A 92A = 84D = =",  // 86
    "= 0D 0D 0D 0D 0D 0D 0D 0D 87B 89A 91A = 88A = = 84D =",  // 87
    "= 0D 0D 0D 0D 0D 0D 0D 0D 88B 90A 92A 87A = = = = 84D",  // 88
    "= 0D 0D 0D 0D 0D 0D 0D 0D 89B = 91A = 90A 87A = 85A =",  // 89
    "= 0D 0D 0D 0D 0D 0D 0D 0D 90B = 92A 91A = 88A = = 85A",  // 90
    "= 0D 0D 0D 0D 0D 0D 0D 0D 91B 89A = = 92A = 87A 86A =",  // 91
    "= 0D 0D 0D 0D 0D 0D 0D 0D 92B 90A = 91A = = 88A = 86A",  // 92
};
// Cells written out in each row string, against kVPState_EventCount cells in the parsed table. A
// row must hold exactly this many: after a short row the parser would sit on the terminating zero
// and fill the rest with state 0 and no action, which compiles without complaint, while surplus
// cells would go unread.
constexpr int32_t kTableEvents = 18;

// One parsed cell. fNext holds the next state, or kVPState_Stay for "keep the current one";
// fAction holds the letter that VPState_ActionOf turns into a function, or zero when nothing is to
// run.
struct TCell {
    uint8_t fNext;
    char fAction;
};
struct TTable {
    TCell fCells[kVPState_Count][kVPState_EventCount];
};

// Turns the row strings into a fixed array indexed by state and event. Reading is purely
// sequential: p moves through the row one cell at a time, so the order of the cells in the text is
// the event number.
constexpr TTable ParseTable()
{
    TTable table{};
    for (int32_t state = 0; state < kVPState_Count; ++state) {
        const char* p = kRows[state];
        for (int32_t event = 0; event < kVPState_EventCount; ++event) {
            // Each cell starts as "keep the state, no action", which is what an equals sign means
            // and also what events beyond kTableEvents receive, since the text is not read for
            // them.
            TCell cell{uint8_t(kVPState_Stay), '\0'};
            if (event < kTableEvents) {
                while (*p == ' ')
                    ++p;
                if (*p == '=') {
                    ++p;
                } else {
                    // "25C" gives next = 2, then 2 * 10 + 5 = 25, and leaves p on the C.
                    int32_t next = 0;
                    while (*p >= '0' && *p <= '9')
                        next = next * 10 + (*p++ - '0');
                    cell.fNext = uint8_t(next);
                    // The letter is optional, as in "66". A letter past S would not be consumed
                    // here and the following cell would be misread as state 0, so a new action
                    // needs this range widened as well as a row in kActions.
                    if (*p >= 'A' && *p <= 'S')
                        cell.fAction = *p++;
                }
            }
            table.fCells[state][event] = cell;
        }
    }
    return table;
}
// Being constexpr, the table is built by the compiler, so lookups cost no parsing at run time and
// the assertions below can test it.
constexpr TTable kTable = ParseTable();
static_assert(kTable.fCells[0][0].fNext == 25 && kTable.fCells[0][0].fAction == 'C', "row 0 reads 25C first");
// Checking the last cell of the last row also proves that the parser kept in step through all 18
// cells of that row.
static_assert(kTable.fCells[92][17].fNext == 86 && kTable.fCells[92][17].fAction == 'A', "row 92 ends 86A");
// The comparison is against the unconverted constant, so it also proves that kVPState_Stay
// survives being narrowed to the eight bits of fNext.
static_assert(kTable.fCells[1][10].fNext == kVPState_Stay, "an equals sign keeps the state");
static_assert(kTable.fCells[39][1].fNext == 66 && kTable.fCells[39][1].fAction == '\0', "a cell without a letter");

// Table 1 differs in one place: a release while selecting with the key held
// goes on dragging instead of ending the selection.
bool IsTableOneOverride(int32_t state, int32_t event) { return state >= 57 && state <= 65 && event >= 1 && event <= 4; }

// ---- Records ----------------------------------------------------------------------------------
char gBrowserKey;
// Only the addresses of the two keys are used, never their contents. Being separate objects, they
// give the browser record and the window record distinct identifiers among a browser's local
// parameters.
char gWindowKey;

// Stored once at the browser's local parameter root. It keeps the init procedures that were in the
// window classes before VPState_Install replaced them, both for InitWindow to chain to and for
// VPState_Tidy to put back.
struct TVPStateBrowser {
    TBrowserLocalParamHead fHead;
    TBrowser* fBrowser;
    TBrowserWindowInitProc fSavedBrowserWindowInitProc;
    TBrowserWindowInitProc fSavedViewerWindowInitProc;
};
// Stored under each window's tree item, so every window initialised through InitWindow has a state
// number of its own even though windows share one pointer.
struct TVPStateWindow {
    TBrowserLocalParamHead fHead;
    int32_t fState;
};

// The window record owns nothing but an integer, so its removal has no work to do.
void TidyNothing(void*) {}

// Undoes VPState_Install when the browser record is removed. The hooks are expected to be unwound
// in reverse order: each class should still hold the procedure installed here, and a different one
// calls the assertion before the saved value is written.
void VPState_Tidy(void* data)
{
    TVPStateBrowser record;
    // The bytes are copied to a local record, so nothing is assumed about the alignment of data.
    std::memcpy(&record, data, sizeof(record));
    TBrowser* browser = record.fBrowser;
    if (browser->fBrowserWindowClass.fInitProc != TBrowserWindow_VPState_InitProc)
        tovaDebugAssertFailPeer("TBrowserWindow_VPState_InitProc == browser->fBrowserWindowClass.fInitProc", __FILE__,
                                __LINE__, nullptr, nullptr);
    browser->fBrowserWindowClass.fInitProc = record.fSavedBrowserWindowInitProc;
    if (browser->fViewerWindowClass.fInitProc != ViewerWindow_VPState_InitProc)
        tovaDebugAssertFailPeer("ViewerWindow_VPState_InitProc == browser->fViewerWindowClass.fBase.fInitProc",
                                __FILE__, __LINE__, nullptr, nullptr);
    browser->fViewerWindowClass.fInitProc = record.fSavedViewerWindowInitProc;
}

// Yields nil when the browser has no record; InitWindow tests for that before reading.
tova_pix BrowserRecord(TBrowser* browser)
{
    return TBrowser_FindLocalParam(browser, uintptr_t(&gBrowserKey), TBrowser_LocalParamRoot(browser));
}

// Finds the state record of a window. A missing record is reported here, but nil is still
// returned, so VPState_Get and VPState_Set each need their own test.
tova_pix WindowRecord(TBrowserWindow* window)
{
    TBrowser* browser = TBrowserWindow_Browser(window);
    const tova_pix pix = window ? TBrowser_FindLocalParam(browser, uintptr_t(&gWindowKey), window->fTreeItem)
                                : tova_pix_nil;
    if (!pix)
        tovaDebugAssertFailPeer("tova_pix_nil != param_pix", __FILE__, __LINE__, nullptr, nullptr);
    return pix;
}

// Shared body of the two init procedures. The state record is stored before the chained procedure
// runs, so that procedure can already query or change the window's state. If storing fails, the
// chained procedure is not called and the window's initialisation fails.
tova_bool InitWindow(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow,
                     void* frame, void* pane, const TBrowserWindow* parent, int32_t device, bool viewer)
{
    // State 0 is the resting state, where no direction is held.
    const TVPStateWindow record{{uintptr_t(&gWindowKey), TidyNothing}, 0};
    if (!TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), window->fTreeItem))
        return tova_false;
    const tova_pix pix = BrowserRecord(browser);
    // Without a browser record there is no saved procedure to chain to; the window has its state
    // by now, so this counts as success.
    if (!pix)
        return tova_true;
    // Read into a local copy, so the chained procedure may alter the item tree without disturbing
    // the values used here.
    const TVPStateBrowser saved = TTree_ReadItem<TVPStateBrowser>(TBrowser_ItemTree(browser), pix);
    const TBrowserWindowInitProc next = viewer ? saved.fSavedViewerWindowInitProc : saved.fSavedBrowserWindowInitProc;
    // A null saved procedure means the class had none before installation.
    return next ? next(window, klass, browser, hostWindow, frame, pane, parent, device) : tova_true;
}

// The pointer's current position, for the actions that notify.
void NotifyAt(TVirtualPointer* pointer, TBrowserWindow* window, int32_t buttons, int32_t mode)
{
    iTVirtualPointer_Notify(pointer, window, buttons, TVirtualPointer_Shape(pointer, window), mode);
}

// Last step of the actions that finish a movement or click. In rows 0 and 28 to 30, event 9 then
// leads to 37L, which runs VPState_ActRest.
void ArmIdle(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (iTVirtualPointer_ShouldWaitIdle(pointer, window))
        iTVirtualPointer_SetTimer(pointer, window, pointer->fParams.fIdleDelay);
}

// Gate for drag and press types before an action branches on them. The caller passes its own file
// and line so that the assertion points at the action rather than at this helper.
bool ValidKind(int32_t kind, const char* where, int32_t line)
{
    if (kind >= 0 && kind <= 2)
        return true;
    tovaDebugAssertFailPeer("tova_false", where, line, nullptr, nullptr);
    return false;
}

// Maps the letters of the table to functions. P occurs in no row string: it is reached only
// through the table 1 override in VPState_Cell.
constexpr struct {
    char fLetter;
    TVPStateAction fAction;
} kActions[] = {
    {'A', VPState_ActMove},          {'B', VPState_ActRepeat},         {'C', VPState_ActArmLongPress},
    {'D', VPState_ActStop},          {'E', VPState_ActPressRelease},   {'F', VPState_ActClick},
    {'G', VPState_ActDoubleClick},   {'H', VPState_ActTripleClick},    {'I', VPState_ActClickDouble},
    {'J', VPState_ActDoubleClickOnly}, {'K', VPState_ActTripleClickOnly}, {'L', VPState_ActRest},
    {'M', VPState_ActHold},          {'N', VPState_ActWaitClick},      {'O', VPState_ActBeginSelect},
    {'P', VPState_ActEndSelect},     {'Q', VPState_ActEndSelectIdle},  {'R', VPState_ActBeginDrag},
    {'S', VPState_ActEndDrag},
};

}  // namespace

// ---- Installation ---------------------------------------------------------------------------------

tova_bool VPState_Install(TBrowser* browser)
{
    // The record must be filled before the two assignments below, because it captures the
    // procedures they overwrite. For the same reason the browser's classes must not already carry
    // these hooks.
    const TVPStateBrowser record{{uintptr_t(&gBrowserKey), VPState_Tidy},
                                 browser,
                                 browser->fBrowserWindowClass.fInitProc,
                                 browser->fViewerWindowClass.fInitProc};
    browser->fBrowserWindowClass.fInitProc = TBrowserWindow_VPState_InitProc;
    browser->fViewerWindowClass.fInitProc = ViewerWindow_VPState_InitProc;
    if (TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), TBrowser_LocalParamRoot(browser)))
        return tova_true;
    // Without a stored record no tidy procedure would ever restore the classes, so the hooks are
    // taken out again at once.
    browser->fBrowserWindowClass.fInitProc = record.fSavedBrowserWindowInitProc;
    browser->fViewerWindowClass.fInitProc = record.fSavedViewerWindowInitProc;
    return tova_false;
}

void VPState_Uninstall(TBrowser* browser)
{
    // The record's tidy procedure puts the window classes back.
    TBrowser_RemoveLocalParam(browser, BrowserRecord(browser));
}

// Differs from the viewer version only in the final flag, which selects the saved procedure to
// chain to. VPState_Tidy compares against these two functions by address, so they have to stay
// separate.
tova_bool TBrowserWindow_VPState_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                          void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                          int32_t device)
{
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, false);
}

tova_bool ViewerWindow_VPState_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                        void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                        int32_t device)
{
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, true);
}

// ---- States -----------------------------------------------------------------------------------------

tova_bool VPState_Cell(int32_t table, int32_t state, int32_t event, int32_t* outNext, char* outAction)
{
    if (table < 0 || table > 1 || state < 0 || state >= kVPState_Count || event < 0 || event >= kVPState_EventCount) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    // A copy, because the override replaces the cell for table 1 while both tables share kTable.
    // For state 60 and event 3, table 0 gives 28Q and table 1 gives 66P; for event 5 both give
    // 28Q.
    TCell cell = kTable.fCells[state][event];
    if (table == 1 && IsTableOneOverride(state, event))
        cell = TCell{66, 'P'};
    *outNext = cell.fNext;
    *outAction = cell.fAction;
    return tova_true;
}

// A zero letter matches no row, so cells without an action come out as null, and callers have to
// test for that before calling.
TVPStateAction VPState_ActionOf(char letter)
{
    for (const auto& row : kActions)
        if (row.fLetter == letter)
            return row.fAction;
    return nullptr;
}

// Moves the window to its next state and hands the action back instead of running it. The state is
// written first because actions read it: from state 0, event 10 stores state 1, and
// VPState_ActMove then derives its direction from 1, not from 0.
void VPState_Transition(TVirtualPointer* pointer, TBrowserWindow* window, int32_t event, TVPStateAction* outAction)
{
    *outAction = nullptr;
    const int32_t state = VPState_Get(pointer, window);
    int32_t next = kVPState_Stay;
    char letter = '\0';
    // An invalid table number, state or event changes nothing, and the action stays null.
    if (!VPState_Cell(pointer->fParams.fStateTable, state, event, &next, &letter))
        return;
    // A cell such as 1B names its own state and is written again; only an equals sign skips the
    // write.
    if (next != kVPState_Stay)
        VPState_Set(pointer, window, next);
    *outAction = VPState_ActionOf(letter);
}

// A window without a record reads as state 0.
int32_t VPState_Get(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const tova_pix pix = WindowRecord(window);
    return pix ? TTree_ReadItem<TVPStateWindow>(TBrowser_ItemTree(pointer->fBrowser), pix).fState : 0;
}

void VPState_Set(TVirtualPointer* pointer, TBrowserWindow* window, int32_t state)
{
    const tova_pix pix = WindowRecord(window);
    if (!pix)
        return;
    TTree* tree = TBrowser_ItemTree(pointer->fBrowser);
    // The whole record is read and written back so that the key and tidy procedure in its head are
    // preserved.
    TVPStateWindow record = TTree_ReadItem<TVPStateWindow>(tree, pix);
    record.fState = state;
    TTree_WriteItem(tree, pix, record);
}

// This and the next two functions set the state directly, past the table: no action runs and no
// timer is touched here.
void VPState_Reset(TVirtualPointer* pointer, TBrowserWindow* window) { VPState_Set(pointer, window, 0); }
// 66 is the dragging state with no direction held, the same one that events 1 to 8 lead to from
// states 39 to 47.
void VPState_EnterDrag(TVirtualPointer* pointer, TBrowserWindow* window) { VPState_Set(pointer, window, 66); }
void VPState_EnterIdle(TVirtualPointer* pointer, TBrowserWindow* window) { VPState_Set(pointer, window, 0); }

// Folds the states into five groups, whatever direction is held. An invalid state gives 0, the
// same value as states 0 to 30.
int32_t VPState_GroupOf(int32_t state)
{
    if (state < 0 || state >= kVPState_Count) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return 0;
    }
    if (state >= 31 && state <= 38)
        return 1;
    // Two separate ranges make up this group, as they do the next: 70 gives 2 and 80 gives 3,
    // although 60, lying between the ranges of group 2, also gives 3.
    if ((state >= 39 && state <= 56) || (state >= 66 && state <= 74))
        return 2;
    if ((state >= 57 && state <= 65) || (state >= 75 && state <= 83))
        return 3;
    return state >= 84 ? 4 : 0;
}

int32_t VPState_Group(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return VPState_GroupOf(VPState_Get(pointer, window));
}

// Derives direction flags from the numbering of the states: 1 is up, 2 down, 4 left and 8 right,
// with diagonals as sums. States with no direction held give 0.
uint32_t VPState_DirectionOf(int32_t state)
{
    // Up, down, right, left, up-right, up-left, down-right, down-left.
    constexpr uint32_t kOrder[8] = {1, 2, 8, 4, 9, 5, 10, 6};
    // Here each direction takes three consecutive states, which differ in where events 0, 1 and 5
    // lead. State 14 gives (14 - 1) / 3 = 4, so kOrder[4] = 9, up and right.
    if (state >= 1 && state <= 24)
        return kOrder[(state - 1) / 3];
    // Each of these blocks starts with a state that has no direction, followed by one state per
    // direction. State 53 gives 53 - 48 - 1 = 4, again 9, while 48 itself matches no block and
    // falls through to 0.
    for (const int32_t first : {39, 48, 57, 66, 75, 84})
        if (state > first && state <= first + 8)
            return kOrder[state - first - 1];
    return 0;
}

// Requires a state with a direction. The cells with letter A all lead to one; 75 goes to 57 on
// event 0 without a letter because 57 has none.
void VPState_ApplyDirection(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const uint32_t flags = VPState_DirectionOf(VPState_Get(pointer, window));
    if (flags == 0)
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
    iTVirtualPointer_SetDirectionFlags(pointer, window, flags);
}

// ---- Actions --------------------------------------------------------------------------------------------

void VPState_ActMove(TVirtualPointer* pointer, TBrowserWindow* window)
{
    // Zero flags mean that the pointer is not yet moving. This test has to precede
    // VPState_ApplyDirection, which makes them nonzero; adding a second direction, such as 1 to
    // 13, therefore does not start the move anew.
    if (iTVirtualPointer_DirectionFlags(pointer, window) == 0)
        iTVirtualPointer_StartMove(pointer, window);
    VPState_ApplyDirection(pointer, window);
    TVirtualPointer_MoveStep(pointer, window);
    // The first step is taken at once; VPState_ActRepeat sets the pace from here on.
    iTVirtualPointer_SetTimer(pointer, window, pointer->fParams.fFirstRepeatDelay);
}

// Runs on event 9 while a direction is held. The first call takes no step: it only switches
// repeating on and waits fRepeatStartDelay. Later calls take a step each and wait fRepeatDelay.
void VPState_ActRepeat(TVirtualPointer* pointer, TBrowserWindow* window)
{
    int32_t delay = pointer->fParams.fRepeatDelay;
    if (iTVirtualPointer_Repeating(pointer, window)) {
        TVirtualPointer_MoveStep(pointer, window);
    } else {
        iTVirtualPointer_SetRepeating(pointer, window, 1);
        delay = pointer->fParams.fRepeatStartDelay;
    }
    int32_t x = 0, y = 0;
    // The position is read after any step above, so the move goes to the new place. If there is no
    // position the move is left out, but the timer is still set and the repeat goes on.
    if (TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr))
        TVirtualPointer_MoveTo(pointer, window, x, y);
    iTVirtualPointer_MarkMoveStep(pointer, window);
    iTVirtualPointer_SetTimer(pointer, window, delay);
}

// Runs when event 0 enters states such as 25 or 31, from which event 9 leads to 39R. With no press
// type there is nothing to drag, so no timer is set here.
void VPState_ActArmLongPress(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (iTVirtualPointer_PressType(pointer, window) != TOVA_POINTER_HANDLER_DRAGTYPE_NONE)
        iTVirtualPointer_SetTimer(pointer, window, pointer->fParams.fLongPressDelay);
}

// Serves every group: the state reached may still be a dragging one, such as 39 or 48, and only
// the movement is ended.
void VPState_ActStop(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_StopMove(pointer, window);
    ArmIdle(pointer, window);
}

// Sends the pair without a click, so the button does not stay down after the action.
void VPState_ActPressRelease(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_Press(pointer, window);
    TVirtualPointer_Release(pointer, window);
    ArmIdle(pointer, window);
}

void VPState_ActClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_Click(pointer, window);
    ArmIdle(pointer, window);
}

void VPState_ActDoubleClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_DoubleClick(pointer, window);
    ArmIdle(pointer, window);
}

void VPState_ActTripleClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_TripleClick(pointer, window);
    ArmIdle(pointer, window);
}

// Used only from state 31. Coming from 31, event 3 leads to 34N, which sends no click; event 0
// then leads to 31C, and event 1 to 35I. The withheld click is therefore sent here, ahead of the
// double click.
void VPState_ActClickDouble(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointer_Click(pointer, window);
    TVirtualPointer_DoubleClick(pointer, window);
    ArmIdle(pointer, window);
}

// Sends no single click of its own, unlike VPState_ActClickDouble: state 33 is entered from 36,
// and by then that action has already sent it.
void VPState_ActDoubleClickOnly(TVirtualPointer* pointer, TBrowserWindow* window)
{
    VPState_ActDoubleClick(pointer, window);
}

void VPState_ActTripleClickOnly(TVirtualPointer* pointer, TBrowserWindow* window)
{
    VPState_ActTripleClick(pointer, window);
}

void VPState_ActRest(TVirtualPointer* pointer, TBrowserWindow* window) { NotifyAt(pointer, window, 0, 1); }

// Reached on event 9 from states 34 to 36. If event 0 comes first, the window goes to 31, 32 or 33
// instead and no context click is sent.
void VPState_ActHold(TVirtualPointer* pointer, TBrowserWindow* window) { TVirtualPointer_ContextClick(pointer, window); }

// Holds the click back and only sets the timer, leaving the next event to decide: event 0 carries
// on towards a multiple click, event 9 gives the context click.
void VPState_ActWaitClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_SetTimer(pointer, window, pointer->fParams.fClickInterval);
}

// Starts the selection or press in the way the drag type asks for. VPState_ActEndSelect branches
// on the same type, so the drag type has to stay unchanged between the two for their calls to
// match.
void VPState_ActBeginSelect(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const int32_t kind = iTVirtualPointer_DragType(pointer, window);
    // On an invalid type nothing is sent, although the window's state has already moved on.
    if (!ValidKind(kind, __FILE__, __LINE__))
        return;
    if (kind == 2)
        TVirtualPointer_BeginSelection(pointer, window);
    else
        TVirtualPointer_Press(pointer, window);
    NotifyAt(pointer, window, 0x10, 3);
}

// Mirror of VPState_ActBeginSelect: type 2 clears the buttons, types 0 and 1 release the press.
// Table 1 runs it alone and continues in state 66; table 0 runs it as the first part of
// VPState_ActEndSelectIdle.
void VPState_ActEndSelect(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const int32_t kind = iTVirtualPointer_DragType(pointer, window);
    if (!ValidKind(kind, __FILE__, __LINE__))
        return;
    if (kind == 2)
        TVirtualPointer_ClearButtons(pointer, window);
    else
        TVirtualPointer_Release(pointer, window);
    NotifyAt(pointer, window, 0, 2);
}

void VPState_ActEndSelectIdle(TVirtualPointer* pointer, TBrowserWindow* window)
{
    // Comes before leaving the drag, so that the release is chosen by the drag type that was in
    // force during the selection. Its notification, with mode 2, thus precedes the one with mode 0
    // below.
    VPState_ActEndSelect(pointer, window);
    TVirtualPointer_EnterDrag(pointer, window, tova_false);
    NotifyAt(pointer, window, 0, 0);
    ArmIdle(pointer, window);
}

// Copies the press type into the drag type, which the later selection and end actions read.
void VPState_ActBeginDrag(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const int32_t type = iTVirtualPointer_PressType(pointer, window);
    if (!ValidKind(type, __FILE__, __LINE__))
        return;
    // Type 1 mutes editor events for the length of the drag; VPState_ActEndDrag lifts this again
    // for the same type.
    if (type == 1)
        iTVirtualPointer_MuteEditorEvents(pointer, window);
    iTVirtualPointer_SetDragType(pointer, window, type);
    NotifyAt(pointer, window, 0, 2);
}

// Runs on event 9 in state 48, when the window goes to 84. It expects a press type to be set, and
// returns without notifying if there is none or if the drag type is invalid.
void VPState_ActEndDrag(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (iTVirtualPointer_PressType(pointer, window) == TOVA_POINTER_HANDLER_DRAGTYPE_NONE) {
        tovaDebugAssertFailPeer("TOVA_POINTER_HANDLER_DRAGTYPE_NONE != press_type", __FILE__, __LINE__, nullptr,
                                nullptr);
        return;
    }
    const int32_t kind = iTVirtualPointer_DragType(pointer, window);
    if (!ValidKind(kind, __FILE__, __LINE__))
        return;
    // Tests the stored drag type, not the press type, since the drag type records what
    // VPState_ActBeginDrag acted on.
    if (kind == 1)
        iTVirtualPointer_UnmuteEditorEvents(pointer, window);
    NotifyAt(pointer, window, 0, 0);
}
