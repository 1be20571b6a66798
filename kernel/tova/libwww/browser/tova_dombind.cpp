// Document object model bindings: the navigator store the pages' scripts read.
#include "tova/libwww/browser/tova_dombind.h"

#include <climits>
#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_timer.h"

namespace {

// Milliseconds; Install writes it as the starting value and SetTimeSlice may replace it.
constexpr int32_t kTimeSlice = 200;

bool InRange(int32_t attribute) { return attribute >= 0 && attribute <= TOVA_DOM0_NAVIGATOR_LAST; }

// The attribute decides what the handle is: 0 gives back a reference to a fixed string, 1 to 15
// free a string the class owns. Empty slots hold 0 and are skipped, so a partly filled array can
// be released too.
void Release(int32_t attribute, uint32_t value)
{
    if (!value)
        return;
    if (attribute == TOVA_DOM0_NAVIGATOR_USER_AGENT)
        (void)TFixedString_Delete(TFixedString{value});
    else
        tova_std_vhandle_free(TString{value});
}

// The navigator's texts before the host sets its own.
struct NavigatorDefault {
    int32_t fAttribute;
    const char* fText;
};
// Attribute 0 has no row, so the user agent stays unset, and NavigatorValue answers -1 for it,
// until SetNavigatorValue is called.
constexpr NavigatorDefault kNavigatorDefaults[] = {
    {1, "Mozilla"}, {3, "5.0"}, {4, "undefined"}, {7, "BREK"}, {8, "ja-JP"},
};

}  // namespace

tova_bool TDOMBindClass_Initialize(TDOMBindClass* klass, TBrowser* browser, TNSPlugin* plugins)
{
    if (!klass)
        return tova_false;
    // This clears every field, hooks and timers included, without releasing anything, so the class
    // must hold no values on entry, and host settings have to be made after this call.
    std::memset(klass, 0, sizeof(*klass));
    klass->fBrowser = browser;
    klass->fPlugins = plugins;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
    for (const NavigatorDefault& row : kNavigatorDefaults) {
        const TString text = String_NewSS(row.fText, int32_t(std::strlen(row.fText)));
        if (!text) {
            // The slots not reached yet are 0, so Finalize frees just the texts made so far and
            // leaves the class cleared.
            TDOMBindClass_Finalize(klass);
            return tova_false;
        }
        klass->fNavigatorValues[row.fAttribute] = text.fId;
    }
    return tova_true;
}

void TDOMBindClass_Finalize(TDOMBindClass* klass)
{
    if (!klass)
        return;
    for (int32_t attribute = 0; attribute <= TOVA_DOM0_NAVIGATOR_LAST; ++attribute)
        Release(attribute, klass->fNavigatorValues[attribute]);
    std::memset(klass, 0, sizeof(*klass));
}

tova_bool TDOMBindClass_SetNavigatorValue(TDOMBindClass* klass, int32_t attribute, uint32_t value)
{
    if (!klass || !InRange(attribute) || (attribute == TOVA_DOM0_NAVIGATOR_USER_AGENT && !value))
        return tova_false;
    uint32_t kept = 0;
    // The new reference is taken before the old value is released below, so setting the string
    // already held does not let go of its last reference in between.
    if (value && attribute == TOVA_DOM0_NAVIGATOR_USER_AGENT) {
        (void)TFixedString_AddRefCount(TFixedString{value}, 1);
        kept = value;
    } else if (value) {
        // The copy is made while the previous value is still in place: a failed copy changes
        // nothing, and `value` may even be the string now stored.
        const TString source{value};
        const int32_t length = TString_Length(source);
        TString copy{};
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
            copy = String_NewSS(static_cast<const char*>(tova_std_vhandle_lock(source)), length);
        }
        tova_std_vhandle_unlock(source);
        if (!copy)
            return tova_false;
        kept = copy.fId;
    }
    Release(attribute, klass->fNavigatorValues[attribute]);
    klass->fNavigatorValues[attribute] = kept;
    return tova_true;
}

int32_t TDOMBindClass_NavigatorValue(const TDOMBindClass* klass, int32_t attribute, char* out, int32_t size)
{
    if (!klass || !InRange(attribute) || !klass->fNavigatorValues[attribute])
        return -1;
    const uint32_t value = klass->fNavigatorValues[attribute];
    const bool fixed = attribute == TOVA_DOM0_NAVIGATOR_USER_AGENT;
    const int32_t length = fixed ? TFixedString_Length(TFixedString{value}) : TString_Length(TString{value});
    // A fixed string's characters start TOVA_FIXEDSTRING_TEXT bytes into its block, while a
    // string's start at once; each is unlocked below by its own call.
    const char* text = fixed ? static_cast<const char*>(tova_std_handle_lock(TFixedString{value})) + TOVA_FIXEDSTRING_TEXT
                             : static_cast<const char*>(tova_std_vhandle_lock(TString{value}));
    if (out && size > 0) {
        // Room is left for the closing 0: "Mozilla" with a size of 4 copies 3 bytes, giving "Moz",
        // and the method still returns 7. A null `out` or a size of 0 or less only asks for the
        // length.
        const int32_t n = length < size - 1 ? length : size - 1;
        std::memcpy(out, text, size_t(n));
        out[n] = 0;
    }
    if (fixed)
        tova_std_handle_unlock(TFixedString{value});
    else
        tova_std_vhandle_unlock(TString{value});
    return length;
}

void TDOMBindClass_BindElement(THTMLPageMaker* maker, tova_pix element)
{
    (void)maker;
    (void)element;
}

namespace {

// The item may be freed when no script object stands for it. The flag starts at 1, so the item is
// releasable unless the lookup reports an object by writing 0.
tova_bool ItemReleasable(void* user, TNetDoc* document, uint32_t item)
{
    int32_t none = 1;
    (void)TPageScriptEngineClass_FindNodeObject(static_cast<TPageScriptEngineClass*>(user), document,
                                                tova_pix(item), &none);
    return none ? tova_true : tova_false;
}

}  // namespace

// fScriptClass is left untouched, and the set-up makes an engine only where it finds nil, so the
// record has to start out cleared.
void TPageScriptEngineClass_Install(TPageScriptEngineClass* klass, TBrowser* browser)
{
    klass->fBrowser = browser;
    klass->fItemRelease = TPageItemReleaseTable{};
    (void)TPageItemReleaseTable_Add(&klass->fItemRelease, ItemReleasable, klass);
    klass->fTimeSlice = kTimeSlice;
    klass->fBind.fTraceProc = nullptr;
    klass->fBind.fMethodHook = nullptr;
    klass->fSetUp = TPageScriptEngineClass_Initialize;
}

tova_bool TPageScriptEngineClass_Initialize(TPageScriptEngineClass* klass, TNSPlugin* plugins)
{
    if (!klass)
        return tova_false;
    klass->fKind = TOVA_SCRIPT_KIND_JAVASCRIPT;
    if (!klass->fScriptClass)
        klass->fScriptClass = TJSClass_New();
    if (!klass->fScriptClass)
        return tova_false;
    klass->fScriptClass->fTimeSlice = klass->fTimeSlice;
    // The engine points into this record, so the record must stay at its address until Finalize
    // cuts the link.
    klass->fScriptClass->fBindClass = &klass->fBind;
    return TDOMBindClass_Initialize(&klass->fBind, klass->fBrowser, plugins);
}

// Before the set-up there is no engine yet; the value then waits in the record and Initialize
// passes it on.
void TPageScriptEngineClass_SetTimeSlice(TPageScriptEngineClass* klass, int32_t milliseconds)
{
    klass->fTimeSlice = milliseconds;
    if (klass->fScriptClass)
        klass->fScriptClass->fTimeSlice = milliseconds;
}

TJSClass* TPageScriptEngineClass_Reset(TPageScriptEngineClass* klass)
{
    TJSClass* engine = klass ? klass->fScriptClass : nullptr;
    // Objects that a live context still reaches must stay.
    if (engine && engine->fUsedContext == 0 && engine->fThreadFirst == nullptr)
        (void)TJSClass_Reset(engine);
    return engine;
}

void TPageScriptEngineClass_Finalize(TPageScriptEngineClass* klass)
{
    if (!klass)
        return;
    // A context held by a pane can keep the engine alive past this release, so its link to fBind
    // is cut before the navigator values are freed.
    if (klass->fScriptClass)
        klass->fScriptClass->fBindClass = nullptr;
    TJSClass_Release(klass->fScriptClass);
    klass->fScriptClass = nullptr;
    TDOMBindClass_Finalize(&klass->fBind);
}

tova_bool TPageScriptEngineClass_SetNavigatorValue(TPageScriptEngineClass* klass, int32_t attribute, uint32_t value)
{
    return klass ? TDOMBindClass_SetNavigatorValue(&klass->fBind, attribute, value) : tova_false;
}

void TPageScriptEngineClass_ClosePaneWindows(TPageScriptEngineClass* klass, TBrowserPane* pane, tova_bool deleting)
{
    TDOMBindClass_ClosePaneWindows(&klass->fBind, pane, deleting);
}

uint32_t TPageScriptEngineClass_FindNodeObject(TPageScriptEngineClass* klass, TNetDoc* document, tova_pix item,
                                               int32_t* out_flag)
{
    return TDOMBindClass_FindNodeObject(&klass->fBind, document, item, out_flag);
}

void TPageScriptEngineClass_OutlineWillChange(TPageScriptEngineClass* klass, TNetDoc* document, tova_pix item,
                                              tova_pix second)
{
    TDOMBindClass_OutlineWillChange(&klass->fBind, document, item, second);
}

int32_t TPageScriptEngineClass_TimerWait(TPageScriptEngineClass* klass)
{
    if (!klass)
        return INT_MAX;
    // The timers' bookkeeping comes before any collection.
    const int32_t wait = TDOMBindClass_TimerWait(&klass->fBind);
    TJSClass* engine = klass->fScriptClass;
    if (!engine)
        return wait;
    // The request bits are cleared before collecting, so one raised during the collection is kept
    // for the next step. The full request covers the smaller one, hence both go.
    if (engine->fFlags & kTJSClass_FullCollectionWanted) {
        // A context let go of its global object: one collection of everything
        // old, or with no context left the whole engine at once.
        engine->fFlags &= ~uint32_t(kTJSClass_FullCollectionWanted | kTJSClass_CollectionWanted);
        // Reset tests again for itself: with a script thread still listed it frees nothing.
        if (engine->fUsedContext <= 0)
            (void)TPageScriptEngineClass_Reset(klass);
        else
            TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
    } else if (engine->fFlags & kTJSClass_CollectionWanted) {
        TJSGC_Collect(engine, TOVA_JSGC_GEN_TEMPORARY);  // what ended page threads left
    }
    return wait;
}
