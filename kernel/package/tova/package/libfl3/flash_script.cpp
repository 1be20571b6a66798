// Vector-animation plug-in: the methods and properties of the movie's
// script object.
#include "package/tova/package/libfl3/flash_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <iterator>
#include <utility>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/dom/tova_dom_plugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace {

// Run in the calling script's context, this text makes the page see an exception. ToBridge hands
// the bridge its own copy, since the bridge frees what it evaluates and this literal must stay.
constexpr const char* kThrow = "throw \"ERROR\";";

// A refusal is still answered with TOVA_E_OK: ToBridge drops the record for any other code, and
// the throw text would never reach the page.
int32_t Throw(TFlashLiteScriptResult* out)
{
    *out = TFlashLiteScriptResult{TOVA_FLSCRIPT_SCRIPT, 0, 0, nullptr, kThrow};
    return TOVA_E_OK;
}
// The zeroed record has kind TOVA_FLSCRIPT_NONE, which ToBridge turns into an empty bridge value.
int32_t None(TFlashLiteScriptResult* out)
{
    *out = TFlashLiteScriptResult{};
    return TOVA_E_OK;
}
// A page's number argument as the handset reads it, a 32-bit value that
// stays at the end of that range past it: the desktop's wider long would
// otherwise wrap round to a small number when cut to 32 bits.
int32_t ArgumentNumber(const char* text)
{
    // A null argument reads as 0.
    return text ? tova_ss_to_long(text, int32_t(std::strlen(text)), nullptr, nullptr, 10, nullptr) : 0;
}

int32_t Number(TFlashLiteScriptResult* out, double value)
{
    *out = TFlashLiteScriptResult{TOVA_FLSCRIPT_NUMBER, 0, value, nullptr, nullptr};
    return TOVA_E_OK;
}
// Answers with a copy in tank memory, because the player's text belongs to the player while the
// bridge takes over whatever fString points to. The text must not be null; StringOrThrow and
// TGetProperty sort that out beforehand.
int32_t String(TFlashLiteScriptResult* out, const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (!copy) return TOVA_E_NOMEM;
    // The extra byte copies the terminator along with the text.
    std::memcpy(copy, text, length + 1);
    *out = TFlashLiteScriptResult{TOVA_FLSCRIPT_STRING, 0, 0, copy, nullptr};
    return TOVA_E_OK;
}

// A text the player has not got throws.
int32_t StringOrThrow(TFlashLiteScriptResult* out, const char* text) { return text ? String(out, text) : Throw(out); }

// The context of a scripting call into the player: the page's URL made
// UTF-8 from Shift_JIS, in the plug-in's own memory for the call's length.
class ScriptContext {
public:
    explicit ScriptContext(const TFlashLitePlugin* self)
    {
        TBrowserPane* pane = self && self->fDepot ? self->fDepot->fPane : nullptr;
        // Without a depot or pane there is no page URL, and an empty text is converted in its
        // place. Get is therefore nil only when the conversion itself gave nothing.
        const TURLStringText page(TURLString{pane ? TBrowserPane_DocURL(pane) : 0});
        fContext.fURL = TFlashLitePlugin_ConvertText(page.Text() ? page.Text() : "", page.Text() ? page.Length() : 0,
                                                     TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, nullptr,
                                                     TNSPlugin_BrowserFuncs()->memalloc);
    }
    ~ScriptContext()
    {
        // The URL came from the browser's memalloc, so it has to go back through the matching
        // memfree and not to the tank.
        if (fContext.fURL) TNSPlugin_BrowserFuncs()->memfree(const_cast<char*>(fContext.fURL));
    }
    // A copy would hold the same URL pointer and free it a second time.
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;
    // Nil when it could not be made.
    const FLScriptContext* Get() const { return fContext.fURL ? &fContext : nullptr; }

private:
    // Get hands out a pointer to this member, so a caller must keep the ScriptContext alive until
    // the player's call has returned.
    FLScriptContext fContext{};
};

// How much Admit asks beyond the instance and the argument count: kNone accepts an instance
// without a player, kPlayer needs a player whose fMayScript accepts the page, and kClass needs a
// player and the class's script check, if it has one. A method using kNone must test fPlayer
// itself before it calls Ops.
enum class Check { kNone, kPlayer, kClass };

// The rules every method starts with; true when the method may go on, else
// `*result` is what the call answers.
bool Admit(TFlashLitePlugin* self, int32_t count, int32_t wanted, Check check, TFlashLiteScriptResult* out,
           int32_t* result)
{
    *out = TFlashLiteScriptResult{};
    // Held scripting is tested before the arguments, so a call made meanwhile gets
    // TOVA_E_WOULDBLOCK even when its count is wrong, and nothing is thrown.
    if (self && self->fOperatorValue) {
        *result = TOVA_E_WOULDBLOCK;
        return false;
    }
    *result = TOVA_E_OK;
    // A negative `wanted` accepts any number of arguments. Past this test self is not null, and
    // for kPlayer and kClass neither is fPlayer; the handlers rely on both and do not test again.
    if (!self || (wanted >= 0 && count != wanted) || (check != Check::kNone && !self->fPlayer)) {
        Throw(out);
        return false;
    }
    if (check == Check::kPlayer) {
        // The movie's own script-access setting decides whether this page may drive it.
        const ScriptContext context(self);
        // Without a context the player cannot be asked, so the call fails as out of memory and is
        // not let through.
        if (!context.Get()) {
            *result = TOVA_E_NOMEM;
            return false;
        }
        if (!self->fPlayer->fInterface->fMayScript(self->fPlayer, context.Get())) {
            Throw(out);
            return false;
        }
    }
    // A class without a check procedure lets the call pass. A check that says no is answered as
    // TOVA_E_NOMEM with an empty result, not as a thrown error.
    if (check == Check::kClass && self->fClass && self->fClass->fScriptCheckProc && !self->fClass->fScriptCheckProc(self)) {
        *result = TOVA_E_NOMEM;
        return false;
    }
    return true;
}

// Uses the handler's own `self`, `argc` and `out` by name and declares `admitted`, so it goes once
// at the top of a handler, before anything reads argv or the player.
#define ADMIT(count, check)                                                   \
    int32_t admitted = TOVA_E_OK;                                             \
    if (!Admit(self, argc, count, check, out, &admitted)) return admitted

// Reads through fPlayer without a test, so the caller must already know that there is a player.
const FLPlayerInterface& Ops(TFlashLitePlugin* self) { return *self->fPlayer->fInterface; }

int32_t Play(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*, TFlashLiteScriptResult* out)
{
    ADMIT(0, Check::kPlayer);
    int32_t before = 0;
    // Without a window the call does nothing, yet still answers as a success. StopPlay has no such
    // condition.
    if (self->fHasWindow) (void)TFlashLitePlugin_Play(self, &before);
    return None(out);
}

int32_t StopPlay(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                 TFlashLiteScriptResult* out)
{
    ADMIT(0, Check::kPlayer);
    int32_t before = 0;
    (void)TFlashLitePlugin_Pause(self, &before);
    return None(out);
}

int32_t IsPlaying(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                  TFlashLiteScriptResult* out)
{
    // With kNone an instance that has no player answers false here, where a kPlayer method would
    // throw. The player is tested before Ops for that reason.
    ADMIT(0, Check::kNone);
    *out = TFlashLiteScriptResult{TOVA_FLSCRIPT_BOOLEAN, self->fPlayer && Ops(self).fIsPlaying(self->fPlayer), 0, nullptr,
                                  nullptr};
    return TOVA_E_OK;
}

int32_t TotalFrames(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                    TFlashLiteScriptResult* out)
{
    ADMIT(0, Check::kNone);
    // No player counts as 0 frames.
    return Number(out, self->fPlayer ? Ops(self).fTotalFrames(self->fPlayer) : 0);
}

int32_t Rewind(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*, TFlashLiteScriptResult* out)
{
    ADMIT(0, Check::kPlayer);
    int32_t before = 0;
    // The steps run in this order and stop at the first that fails, so nothing is restored after a
    // failed destroy and nothing paused after a failed restore. Any failure reaches the page as a
    // throw.
    const bool done = TFlashLitePlugin_Destroy(self, &before) && TFlashLitePlugin_Restore(self, &before) &&
                      TFlashLitePlugin_Pause(self, &before);
    return done ? None(out) : Throw(out);
}

int32_t Zoom(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
             TFlashLiteScriptResult* out)
{
    ADMIT(1, Check::kPlayer);
    const int32_t percent = ArgumentNumber(argv[0]);
    // The zoom fails, and so throws, when there is no window; the 1 asks for a redraw.
    return TFlashLitePlugin_Zoom(self, percent, 1) ? None(out) : Throw(out);
}

int32_t Pan(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv, TFlashLiteScriptResult* out)
{
    ADMIT(3, Check::kPlayer);
    if (!self->fHasWindow) return Throw(out);
    // Only a third argument of exactly 1 makes the offsets percentages of the window's size; any
    // other number leaves them as they are.
    const bool percent = ArgumentNumber(argv[2]) == 1;
    // The page's numbers can lie beyond the player's 16.16 range: they pan as
    // far as it goes, not wrapped round to the other side.
    const auto Offset = [&](const char* text, int32_t extent) {
        // Clamping to 2^31 on both sides keeps the later steps inside 64 bits: the product with a
        // 32-bit extent stays within 2^62, and the shift to 16.16 within 2^47.
        const int64_t limit = int64_t(1) << 31;
        const auto Clamp = [&](int64_t v) { return v < -limit ? -limit : v > limit ? limit : v; };
        int64_t v = Clamp(std::strtoll(text, nullptr, 10));
        // With a window 200 wide, "50" becomes 50 * 200 / 100 = 100.
        if (percent) v = Clamp(v * extent / 100);
        // The sign is turned and the value made 16.16: 100 becomes -6553600. An offset of 40000
        // would give -2621440000, which the next line holds at -2147483648.
        v = -v * 65536;
        return int32_t(v < -limit ? -limit : v >= limit ? limit - 1 : v);
    };
    Ops(self).fPan(self->fPlayer, Offset(argv[0], self->fWindow.fWidth), Offset(argv[1], self->fWindow.fHeight));
    return None(out);
}

int32_t PercentLoaded(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                      TFlashLiteScriptResult* out)
{
    // The -1 lets the page call this with any number of arguments.
    ADMIT(-1, Check::kNone);
    // There is no value in between: the answer stays 0 until fMovieArrived is set.
    return Number(out, self->fMovieArrived ? 100 : 0);
}

int32_t FlashVersion(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                     TFlashLiteScriptResult* out)
{
    ADMIT(0, Check::kNone);
    const char* text = FL_Version();
    int32_t major = 0, minor = 0, build = 0;
    // All three numbers must be read or the answer is empty, although the third is not used
    // afterwards.
    if (!text || std::sscanf(text, "%d,%d,%d", &major, &minor, &build) != 3) return None(out);
    // The major number goes above the low 16 bits: "3,1,5" gives 3 * 65536 + 1 = 196609.
    return Number(out, double(major) * 65536 + minor);
}

int32_t TCurrentFrame(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const*,
                      TFlashLiteScriptResult* out)
{
    ADMIT(1, Check::kClass);
    const int32_t frame = Ops(self).fCurrentFrame(self->fPlayer);
    // A negative frame is the player's failure and throws; 0 is a valid answer.
    return frame < 0 ? Throw(out) : Number(out, frame);
}

// The property of a target the arguments name, as the player's text.
const char* PropertyText(TFlashLitePlugin* self, const char* const* argv)
{
    return Ops(self).fGetProperty(self->fPlayer, argv[0], ArgumentNumber(argv[1]));
}

int32_t TCurrentLabel(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                      TFlashLiteScriptResult* out)
{
    ADMIT(1, Check::kClass);
    return StringOrThrow(out, Ops(self).fCurrentLabel(self->fPlayer, argv[0]));
}

int32_t TGetProperty(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                     TFlashLiteScriptResult* out)
{
    ADMIT(2, Check::kClass);
    const char* text = PropertyText(self, argv);
    // A property the player has no text for reads as an empty string here, while GetVariable and
    // TCurrentLabel throw in that case.
    return String(out, text ? text : "");
}

int32_t TGetPropertyNum(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                        TFlashLiteScriptResult* out)
{
    ADMIT(2, Check::kClass);
    const char* text = PropertyText(self, argv);
    // Reading stops at the first character that is not part of a whole number, so "12.75" gives
    // 12, and a text without a leading number gives 0, as a missing one does. Values beyond 32
    // bits are held at the range's end later, in ToBridge.
    return Number(out, text ? double(std::strtol(text, nullptr, 10)) : 0);
}

int32_t TSetProperty(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                     TFlashLiteScriptResult* out)
{
    ADMIT(3, Check::kClass);
    // The value is passed on as text, which is why the table can use this handler for
    // TSetPropertyNum too.
    Ops(self).fSetProperty(self->fPlayer, argv[0], ArgumentNumber(argv[1]), argv[2]);
    return None(out);
}

int32_t GetVariable(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                    TFlashLiteScriptResult* out)
{
    ADMIT(1, Check::kClass);
    return StringOrThrow(out, Ops(self).fGetVariable(self->fPlayer, argv[0]));
}

int32_t SetVariable(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                    TFlashLiteScriptResult* out)
{
    ADMIT(2, Check::kClass);
    Ops(self).fSetVariable(self->fPlayer, argv[0], argv[1]);
    return None(out);
}

int32_t LoadMovie(TFlashLitePlugin* self, uintptr_t, uintptr_t, int32_t argc, const char* const* argv,
                  TFlashLiteScriptResult* out)
{
    ADMIT(2, Check::kPlayer);
    Ops(self).fLoadMovie(self->fPlayer, ArgumentNumber(argv[0]), argv[1]);
    return None(out);
}

// The property routines do not go through Admit: they never throw, ask no access rule and do not
// look at fOperatorValue. A missing instance or player gives an empty answer.
int32_t GetBackground(TFlashLitePlugin* self, TFlashLiteScriptResult* out)
{
    uint8_t rgb[3] = {};
    if (!self || !self->fPlayer || !Ops(self).fBackground(self->fPlayer, rgb)) return None(out);
    // Room for "#", six digits and the terminator: 255, 128, 0 becomes "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return String(out, text);
}

int32_t SetBackground(TFlashLitePlugin* self, const char* value)
{
    if (!self || !self->fPlayer || !value) return TOVA_E_OK;
    uint32_t rgb = 0;
    // A text that does not read as a colour leaves the background as it is, and the page is not
    // told.
    if (TFlashLite_ReadColour(value, &rgb)) TFlashLitePlugin_SetBgcolor(self, rgb);
    return TOVA_E_OK;
}

// The position in this list is the number the player uses for the setting. GetAccess and SetAccess
// both index by it, so reordering the names would change what pages set and read.
constexpr const char* kAccessNames[] = {"Always", "Never", "SameDomain"};

int32_t GetAccess(TFlashLitePlugin* self, TFlashLiteScriptResult* out)
{
    if (!self || !self->fPlayer) return None(out);
    const int32_t access = Ops(self).fScriptAccess(self->fPlayer);
    // A number outside the list gives an empty answer, so the table is never read past its end.
    return access >= 0 && access <= 2 ? String(out, kAccessNames[access]) : None(out);
}

int32_t SetAccess(TFlashLitePlugin* self, const char* value)
{
    if (!self || !self->fPlayer || !value) return TOVA_E_OK;
    // Case does not count here: "samedomain" sets 2 and reads back as "SameDomain". A name not in
    // the list changes nothing and still answers TOVA_E_OK.
    for (int32_t i = 0; i < 3; ++i)
        if (strcasecmp(value, kAccessNames[i]) == 0) Ops(self).fSetScriptAccess(self->fPlayer, i);
    return TOVA_E_OK;
}

// An entry's position becomes the fUserData of its bridge description, and BridgeInvoke picks the
// handler by it. Entries may be moved or added, since the bridge's table is built from this one,
// but kDescription's count has to follow by hand.
constexpr TFlashLiteScriptMethodEntry kMethods[] = {
    {"Play", Play},
    {"StopPlay", StopPlay},
    {"IsPlaying", IsPlaying},
    {"TotalFrames", TotalFrames},
    {"Rewind", Rewind},
    {"Zoom", Zoom},
    {"Pan", Pan},
    {"PercentLoaded", PercentLoaded},
    {"FlashVersion", FlashVersion},
    {"TCurrentFrame", TCurrentFrame},
    {"TCurrentLabel", TCurrentLabel},
    {"TGetProperty", TGetProperty},
    {"TGetPropertyNum", TGetPropertyNum},
    {"TSetProperty", TSetProperty},
    {"TSetPropertyNum", TSetProperty},
    {"GetVariable", GetVariable},
    {"SetVariable", SetVariable},
    {"LoadMovie", LoadMovie},
};
constexpr TFlashLiteScriptPropertyEntry kProperties[] = {
    {"BackgroundColor", GetBackground, SetBackground},
    {"AllowScriptAccess", GetAccess, SetAccess},
};
// The 18 and 2 are written out and must equal the lengths of the two tables; the bridge's own
// description takes its counts from the arrays.
constexpr TFlashLiteScriptObjectDescription kDescription{18, kMethods, 2, kProperties, "object userdata"};

// The bridge's routines: the record is the NPP's plug-in data, the handler
// the one at the member's place in the tables above.
TFlashLitePlugin* RecordOf(NPP npp) { return npp ? static_cast<TFlashLitePlugin*>(npp->pdata) : nullptr; }

// Turns a handler's record into the bridge's value and settles who owns its text. A string passes
// to the bridge on success and is freed here on failure, so a handler must not keep a pointer to
// it.
int32_t ToBridge(int32_t result, const TFlashLiteScriptResult& r, TNSPluginNDC_Value* out)
{
    *out = TNSPluginNDC_Value{};
    if (result != TOVA_E_OK) {
        if (r.fString) tova_std_memory_free(r.fString);
        return result;
    }
    switch (r.fKind) {
    case TOVA_FLSCRIPT_BOOLEAN: *out = TNSPluginNDC_Value{TOVA_NSPLUGIN_NDC_BOOLEAN, r.fBoolean ? 1u : 0u}; break;
    case TOVA_FLSCRIPT_NUMBER: {
        // The bridge's numbers are 32-bit; a player's text can say more.
        const double n = r.fNumber;
        // The range is tested before the cast because converting a double that does not fit an
        // int32_t is undefined. NaN, the one value unequal to itself, becomes 0, and 3000000000
        // becomes 2147483647.
        const int32_t held = !(n == n) ? 0 : n >= 2147483647.0 ? INT32_MAX : n <= -2147483648.0 ? INT32_MIN : int32_t(n);
        *out = TNSPluginNDC_Value{TOVA_NSPLUGIN_NDC_INTEGER, uintptr_t(intptr_t(held))};
        break;
    }
    case TOVA_FLSCRIPT_STRING: *out = TNSPluginNDC_Value{TOVA_NSPLUGIN_NDC_STRING, uintptr_t(r.fString)}; break;
    case TOVA_FLSCRIPT_SCRIPT: {
        // The bridge frees the text it evaluates.
        TFlashLiteScriptResult copy{};
        // Only the copy's text is used. When it cannot be made, the page's call fails as out of
        // memory and nothing is thrown in the script.
        if (String(&copy, r.fScript) != TOVA_E_OK) return TOVA_E_NOMEM;
        *out = TNSPluginNDC_Value{TOVA_NSPLUGIN_NDC_SCRIPT, uintptr_t(copy.fString)};
        break;
    }
    // TOVA_FLSCRIPT_NONE ends here and keeps the empty value set at the top.
    default: break;
    }
    return TOVA_E_OK;
}

int32_t BridgeInvoke(NPP npp, const uint32_t*, const TNSPluginNDC_Member* member, int32_t argc,
                     const char* const* argv, TNSPluginNDC_Value* out)
{
    TFlashLiteScriptResult r{};
    // fUserData is used as an index without a range test, so `member` must come from
    // kBridgeMethods. A missing record goes in as null, which Admit answers with a throw. The two
    // zeros fill the words that handlers do not read.
    const int32_t result = kMethods[member->fUserData].fHandler(RecordOf(npp), 0, 0, argc, argv, &r);
    return ToBridge(result, r, out);
}

int32_t BridgeGet(NPP npp, const uint32_t*, const TNSPluginNDC_Member* member, TNSPluginNDC_Value* out)
{
    TFlashLiteScriptResult r{};
    // The getters accept a null record themselves and then leave `r` empty.
    const int32_t result = kProperties[member->fUserData].fGetter(RecordOf(npp), &r);
    return ToBridge(result, r, out);
}

int32_t BridgeSet(NPP npp, const uint32_t*, const TNSPluginNDC_Member* member, const char* value)
{
    // A setter makes no result record, so its code goes to the bridge as it is.
    return kProperties[member->fUserData].fSetter(RecordOf(npp), value);
}

// Expands kMethods at compile time into one bridge entry per method: they all share BridgeInvoke,
// and the index I, stored as user data, tells them apart.
template <size_t... I>
constexpr auto BridgeMethods(std::index_sequence<I...>)
{
    return std::array<TNSPluginNDC_MethodDescription, sizeof...(I)>{
        TNSPluginNDC_MethodDescription{kMethods[I].fName, BridgeInvoke, uint32_t(I)}...};
}
constexpr auto kBridgeMethods = BridgeMethods(std::make_index_sequence<std::size(kMethods)>{});
template <size_t... I>
constexpr auto BridgeProperties(std::index_sequence<I...>)
{
    return std::array<TNSPluginNDC_PropertyDescription, sizeof...(I)>{
        TNSPluginNDC_PropertyDescription{kProperties[I].fName, BridgeGet, BridgeSet, uint32_t(I)}...};
}
// Kept as a named constant at namespace scope, like kBridgeMethods, because kBridgeDescription
// holds a pointer into it.
constexpr auto kBridgeProperties = BridgeProperties(std::make_index_sequence<std::size(kProperties)>{});
constexpr TNSPluginNDC_Description kBridgeDescription{int32_t(kBridgeMethods.size()), kBridgeMethods.data(),
                                                      int32_t(kBridgeProperties.size()), kBridgeProperties.data(), 0};

}  // namespace

// Answers no when there is no player or the context cannot be made, so a shortage of memory never
// grants access. The player's "javascript:" URLs are let into the page by this same test.
tova_bool TFlashLitePlugin_PageMayScript(const TFlashLitePlugin* self)
{
    if (!self || !self->fPlayer) return 0;
    const ScriptContext context(self);
    return context.Get() && self->fPlayer->fInterface->fMayScript(self->fPlayer, context.Get()) ? 1 : 0;
}

void TFlashLitePlugin_SetScriptContext(TFlashLitePlugin* self)
{
    if (!self || !self->fPlayer) return;
    const ScriptContext context(self);
    // When no context can be made the player keeps what it had. The URL passed here is freed as
    // this function returns.
    if (context.Get()) self->fPlayer->fInterface->fSetScriptContext(self->fPlayer, context.Get());
}

NPError TFlashLitePlugin_GetScriptObject(NPP npp, int32_t variable, void*)
{
    // Any other variable is answered as a success, with nothing set.
    if (variable != 100) return NPERR_NO_ERROR;
    const auto* host = npp ? static_cast<const TNSPlugin_Instance*>(npp->ndata) : nullptr;
    if (!host || !host->fNSPlugin || !host->fNPInstancePix) return NPERR_GENERIC_ERROR;
    // A nonzero answer from the bridge is reported to the host as out of memory, whatever its
    // value.
    return TNSPluginNDC_SetObject(host->fNSPlugin, host->fNPInstancePix, &kBridgeDescription) == 0
               ? NPError(NPERR_NO_ERROR)
               : NPError(NPERR_OUT_OF_MEMORY_ERROR);
}

const TFlashLiteScriptObjectDescription* TFlashLitePlugin_ScriptObjectDescription() { return &kDescription; }

// Compares names exactly, so "play" finds nothing. A null name passes through the loop without a
// match and gives nil.
TFlashLiteScriptMethod TFlashLitePlugin_FindScriptMethod(const char* name)
{
    for (const TFlashLiteScriptMethodEntry& m : kMethods)
        if (name && std::strcmp(m.fName, name) == 0) return m.fHandler;
    return nullptr;
}

// The entry returned lies in the static table, so the caller must not free it.
const TFlashLiteScriptPropertyEntry* TFlashLitePlugin_FindScriptProperty(const char* name)
{
    for (const TFlashLiteScriptPropertyEntry& p : kProperties)
        if (name && std::strcmp(p.fName, name) == 0) return &p;
    return nullptr;
}

char* TFlashLitePlugin_ObjectReference(TFlashLitePlugin* instance, void* (*allocate)(size_t))
{
    const char* name = instance ? instance->fParams.fObjectName : nullptr;
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    // The 10 is nine characters of "document." and the terminator. The caller has to free the text
    // with the counterpart of the allocator it gave, or as a tank block when it gave none.
    char* text = static_cast<char*>(allocate ? allocate(length + 10) : tova_std_memory_alloc(int32_t(length + 10)));
    if (!text) return nullptr;
    std::memcpy(text, "document.", 9);
    // Starts right after the nine characters, which were copied without a terminator; the name
    // brings its own.
    std::memcpy(text + 9, name, length + 1);
    return text;
}

tova_bool TFlashLitePlugin_Zoom(TFlashLitePlugin* self, int32_t percent, tova_bool redraw)
{
    if (!self || !self->fPlayer || !self->fHasWindow) return 0;
    // The player's zoom is reset before each new one, because the factor passed below is the whole
    // zoom kept in fZoom and not a step on top of the last.
    Ops(self).fResetZoom(self->fPlayer);
    // Zero means back to the full view, and it must be caught before the division below.
    if (percent == 0) {
        self->fZoom = 1.0;
        return 1;
    }
    // Each call builds on the last: from 1.0, 50 percent gives a factor of 2, and another 50 gives
    // 4; 200 percent then goes back to 2.
    double factor = self->fZoom * 100.0 / percent;
    if (int32_t(factor) >= 32) factor = 32;
    // The factor stays between 1 and 32. From 1.0, 200 percent gives 0.5, whose whole part is 0,
    // so it becomes 1; a negative percentage ends at 1 as well.
    if (int32_t(factor) <= 0) factor = 1;
    self->fZoom = factor;
    // A box far down a long page lies beyond the player's 16.16 range: the
    // centre goes as far as it goes, not wrapped round to the other side.
    const auto Fixed = [](int32_t v) {
        const int64_t f = int64_t(v) * 65536;
        return int32_t(f > INT32_MAX ? INT32_MAX : f < INT32_MIN ? INT32_MIN : f);
    };
    // Half the width is rounded down to an even number before the window's position is added: a
    // width of 103 gives 51, then 50.
    const int32_t cx = ((self->fWindow.fWidth / 2) & ~1) + self->fWindow.fX;
    const int32_t cy = ((self->fWindow.fHeight / 2) & ~1) + self->fWindow.fY;
    // The factor goes over in 16.16 as well: 2 is 131072, and the largest, 32, is 2097152, well
    // inside 32 bits.
    Ops(self).fZoom(self->fPlayer, int32_t(factor * 65536), Fixed(cx), Fixed(cy));
    if (redraw) TFlashLitePlugin_Invalidate(self);
    return 1;
}
