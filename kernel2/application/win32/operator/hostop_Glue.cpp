// Second-line host layer: the operator set-up and teardown and what they install.
#include "hostop_Glue.h"

#include "application/win32/hostlayer_PeerLog.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "platform/loop/messages.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// One entry of the preference table: SetUp copies each pair into a preference set as an integer,
// so order in the table matters only if a number appears twice.
struct TPref {
    int32_t fNumber;
    int32_t fValue;
};
// The browser preferences of the operator build (the core's numbering).
constexpr TPref kOperatorPrefs[] = {
    {7, 500},   {8, 500},   {18, 0},   {19, 0},    {20, 200},  {36, 200}, {37, 200}, {107, 200},
    {91, 1},    {97, 1},    {103, 1},  {95, 100},  {104, 7168}, {131, 2}, {140, 189},
};

constexpr int32_t kContentType_PDFExtension = 10015;
// Each type here gets the larger size limit in SetUp. The last one is the type that the
// content-type hook itself hands out, so local files recognised by their extension fall under the
// same limit.
constexpr int32_t kPDFContentTypes[] = {29, 10016, kContentType_PDFExtension};
// 2 * 1024 * 1024 bytes.
constexpr int32_t kPDFContentLimit = 2097152;
constexpr int32_t kTeardownContentTypes[] = {10011, 10009};
// 500 * 1024 bytes.
constexpr int32_t kTeardownContentLimit = 512000;
constexpr int32_t kTypeUndecided = -2;

// What the log shows of a password field's value.
constexpr char kSecretMask[] = "********";

// The ASCII codes of '*' and '#'. The kVK_ values below are key codes as they arrive with a key
// down, a separate numbering that HandsetKey maps onto these.
constexpr int32_t kKey_Star = 42;
constexpr int32_t kKey_Hash = 35;
constexpr int32_t kVK_Numpad0 = 0x60;
constexpr int32_t kVK_Multiply = 106;
constexpr int32_t kVK_Divide = 111;
constexpr int32_t kVK_Oem1 = 186;

int32_t ContentTypeHook(TBrowser* browser, const char* url, int32_t length)
{
    return OperatorHostCore_ContentTypeHook(browser, url, length);
}

void PDFWakeUp(TBrowser* browser) { (void)TBrowser_CallWakeUp(browser); }

// The name points into the post body and has no terminator, so it is compared by length. Empty
// slots in the stream's list of names are skipped.
bool IsSecret(const THTTPStream* stream, const char* name, int32_t length)
{
    for (int32_t i = 0; i < stream->fSecretCount; ++i)
        if (stream->fSecretNames[i] &&
            tova_ss_equal_ss(name, length, stream->fSecretNames[i], tova_strlen(stream->fSecretNames[i])))
            return true;
    return false;
}

// Writes the shown post data into `out` (nil: only counts); its length.
int32_t WriteShownPostData(const THTTPStream* stream, char* out)
{
    const char* data = stream->fPostData;
    const int32_t length = stream->fPostLength;
    int32_t n = 0;
    // Counting and writing share this one path, so the length from the nil pass is exactly what
    // the second pass writes. n advances even when nothing is copied.
    const auto put = [&](const char* bytes, int32_t count) {
        if (out && count > 0)
            tova_mem_copy(out + n, bytes, count);
        n += count;
    };
    // Without password fields the body is passed on byte for byte, whatever its encoding.
    if (stream->fSecretCount <= 0) {
        put(data, length);
        return n;
    }
    // Only an URL-encoded body shows where its fields' values are; any
    // other body of a form with passwords is shown as masked whole.
    if (stream->fPostEncoding != kPostEncoding_URL) {
        put(kSecretMask, int32_t(sizeof(kSecretMask)) - 1);
        return n;
    }
    // Walks the body field by field. With "p" as a secret name, "u=a&p=xy" becomes
    // "u=a&p=********": 3 + 1 + 2 + 8 = 14 bytes.
    for (int32_t at = 0; at < length;) {
        const auto* amp = static_cast<const char*>(tova_mem_find(data + at, '&', length - at));
        const int32_t end = amp ? int32_t(amp - data) : length;
        // The search ends at this field's '&', so a field without '=' can't borrow the one of the
        // next field; it is copied whole.
        const auto* eq = static_cast<const char*>(tova_mem_find(data + at, '=', end - at));
        if (eq && IsSecret(stream, data + at, int32_t(eq - data) - at)) {
            // The + 1 keeps the '='. The mask has a fixed size, so the log doesn't show how long
            // the value was.
            put(data + at, int32_t(eq - data) - at + 1);
            put(kSecretMask, int32_t(sizeof(kSecretMask)) - 1);
        } else {
            put(data + at, end - at);
        }
        if (amp)
            put("&", 1);
        // Steps over the '&'. After the last field end equals length, so this passes the length
        // and ends the loop.
        at = end + 1;
    }
    return n;
}

// The file extension of a URL's path: after the last '.' of its last part,
// before a query or fragment.
void FileExtension(const char* url, int32_t length, const char** out_text, int32_t* out_length)
{
    int32_t end = 0;
    while (end < length && url[end] != '?' && url[end] != '#')
        ++end;
    int32_t dot = -1;
    // Runs backwards and stops at either kind of slash, so a dot in a directory name doesn't
    // count: "/a.b/c" has no extension and yields length 0.
    for (int32_t i = end - 1; i >= 0 && url[i] != '/' && url[i] != '\\'; --i)
        if (url[i] == '.') {
            dot = i;
            break;
        }
    *out_text = dot >= 0 ? url + dot + 1 : url + end;
    *out_length = dot >= 0 ? end - dot - 1 : 0;
}

// The caller must have checked that the browser is set; it is used here without a test.
void SendHandsetKey(TOperatorHostCore* core, int32_t key)
{
    const TBrowserActionEvent action{TBROWSER_ACTION_KEY, core->fMainPane, key};
    TBrowser_NotifyActionEvent(core->fBrowser, core->fMainWindow, &action);
    (void)TBrowser_WindowNotifyAccessKey(core->fBrowser, core->fMainWindow, key);
}

}  // namespace

int32_t OperatorHostCore_SetUp(TOperatorHostCore* core)
{
    TBrowser* browser = core->fBrowser;
    if (!browser || !OperatorPackage_Initialize(browser))
        return 0;
    core->fPluginRecord = PlayerHost_MakeRegistration();
    // Reached with no record or with one the package refused. Both undo the package's start, and
    // the field is cleared so that the teardown doesn't free the record again.
    if (!core->fPluginRecord || !OperatorPackage_RegisterPlugin(browser, core->fPluginRecord)) {
        PlayerHost_FreeRegistration(core->fPluginRecord);
        core->fPluginRecord = nullptr;
        OperatorPackage_Finalize(browser);
        return 0;
    }
    PDFViewerPackage_SetHostProcs(browser, PDFWakeUp, PDFHost_OnNotice);

    TBrowserPrefSet prefs;
    TBrowserPrefSet_Initialize(&prefs, tova_false);
    for (const TPref& pref : kOperatorPrefs)
        TBrowserPrefSet_SetInteger(&prefs, pref.fNumber, pref.fValue);
    OperatorPackage_SetSwitch(browser, 1);
    TBrowser_SetPref(browser, &prefs);
    TBrowserPrefSet_Finalize(&prefs);

    // The old hook and its user must be saved before the next two lines overwrite them; saved
    // later, the log hook would chain to itself without end.
    core->fPreviousHook = browser->fHTTP.fStreamHook;
    core->fPreviousHookUser = browser->fHTTP.fStreamHookUser;
    browser->fHTTP.fStreamHook = OperatorHostCore_HTTPLogHook;
    browser->fHTTP.fStreamHookUser = core;
    browser->fContentTypeHook = ContentTypeHook;
    for (const int32_t type : kPDFContentTypes)
        TBrowser_SetContentSizeLimit(browser, type, kPDFContentLimit);
    // A host without a display interface skips this. Otherwise the slot is replaced before the
    // table is handed over, along with the input interface the browser already has.
    if (core->fDisplay) {
        core->fDisplay->fSlots[kDisplay_DrawText] = reinterpret_cast<void*>(OperatorHostCore_DrawText);
        TBrowser_SetAWSInterface(browser, core->fDisplay, browser->fAWS[0].fInput);
    }
    BackgroundThread_Start();
    return 1;
}

void OperatorHostCore_TearDown(TOperatorHostCore* core)
{
    PlayerHost_FreeRegistration(core->fPluginRecord);
    core->fPluginRecord = nullptr;
    BackgroundThread_Stop();
    core->fLaunchState = 0;
    if (TBrowser* browser = core->fBrowser) {
        for (const int32_t type : kTeardownContentTypes)
            TBrowser_SetContentSizeLimit(browser, type, kTeardownContentLimit);
        // Viewers that outlive the host must not call into it.
        PDFViewerPackage_SetHostProcs(browser, nullptr, nullptr);
        OperatorPackage_Finalize(browser);
    }
}

char* OperatorHostCore_ShownPostData(const THTTPStream* stream, int32_t* out_length)
{
    *out_length = 0;
    if (!stream->fPostData || stream->fPostLength <= 0)
        return nullptr;
    // First pass only measures; the block then gets one byte more for the terminator, which the
    // reported length leaves out.
    const int32_t length = WriteShownPostData(stream, nullptr);
    auto* shown = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!shown)
        return nullptr;
    (void)WriteShownPostData(stream, shown);
    shown[length] = 0;
    *out_length = length;
    return shown;
}

int32_t OperatorHostCore_HTTPLogHook(THTTPStream* stream, void* argument, int32_t event, void* user)
{
    // A null stream is not logged but still reaches the previous hook, whose answer is returned
    // unchanged; logging doesn't alter the outcome.
    auto* core = static_cast<TOperatorHostCore*>(user);
    if (stream && event == kHTTPEvent_RequestSent) {
        if (stream->fRequest && stream->fURL && stream->fURLLength >= 0)
            HostCommLog_OpenRequest(stream->fURL, stream->fURLLength, stream->fRequest,
                                    stream->fRequestLength > 0 ? stream->fRequestLength : 0);
        if (stream->fMethod == kHTTPMethod_Post && stream->fPostData && stream->fPostLength > 0) {
            // Short of memory the body stays out of the log: never in the clear.
            int32_t length = 0;
            if (char* shown = OperatorHostCore_ShownPostData(stream, &length)) {
                tovaNXHTMLLogNotifyHTTPAddPostDataPeer(shown, length);
                tova_std_memory_free(shown);
            }
        }
    } else if (stream && event == kHTTPEvent_ResponseHeader) {
        if (stream->fResponseHeader && stream->fResponseLength >= 0)
            tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(stream->fResponseHeader, stream->fResponseLength);
    }
    if (core && core->fPreviousHook)
        return core->fPreviousHook(stream, argument, event, core->fPreviousHookUser);
    return 1;
}

int32_t OperatorHostCore_ContentTypeHook(TBrowser* browser, const char* url, int32_t length)
{
    const int32_t type = OperatorPackage_DecideType(browser, url, length);
    // Any decided type wins. The null test must come before the prefix test, which reads the URL.
    if (type != kTypeUndecided || !url || !tova_ss_iprefix_cs(url, length, "file:"))
        return type;
    const char* extension = nullptr;
    int32_t extensionLength = 0;
    FileExtension(url, length, &extension, &extensionLength);
    return tova_ss_iequal_ss(extension, extensionLength, "ddf", 3) ? kContentType_PDFExtension : type;
}

void OperatorHostCore_CleanText(const char* text, int32_t length, char* out)
{
    // The length stays the same, since each byte maps to one byte. A tab becomes a space; 0 and
    // bytes from 0x7F up pass unchanged, so multi-byte characters survive.
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        out[i] = c >= 0x01 && c <= 0x1F && c != '\n' && c != '\r' ? ' ' : char(c);
    }
}

void OperatorHostCore_DrawText(CDisplayPane* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text,
                               int32_t length, int32_t ignored, int32_t x, int32_t y, int32_t width, int32_t height,
                               TColor color)
{
    if (!text || length <= 0)
        return;
    // Texts up to 512 bytes use the stack, with 512 itself still fitting because no terminator is
    // added. Longer ones take a block, and if that fails nothing is drawn.
    char local[512];
    char* copy = length <= int32_t(sizeof(local)) ? local : static_cast<char*>(tova_std_memory_alloc(length));
    if (!copy)
        return;
    OperatorHostCore_CleanText(text, length, copy);
    Display_DrawText(pane, dc, font, copy, length, ignored, x, y, width, height, color);
    // Only an allocated copy may be freed, not the stack buffer.
    if (copy != local)
        tova_std_memory_free(copy);
}

int32_t OperatorHostCore_HandsetKey(int32_t key, tova_bool shift)
{
    // Must precede the digit test, which ignores Shift and would answer '3'. Shift with another
    // digit still sends that digit.
    if (shift && key == '3')
        return kKey_Hash;
    if ((shift && key == kVK_Oem1) || key == kVK_Multiply)
        return kKey_Star;
    // Keypad 5 arrives as 0x65 (101): 48 + 101 - 96 = 53, which is '5'.
    if (key >= kVK_Numpad0 && key <= kVK_Numpad0 + 9)
        return '0' + key - kVK_Numpad0;
    if ((key >= '0' && key <= '9') || key == kVK_Divide)
        return key;
    return -1;
}

void OperatorHostCore_OnKey(TOperatorHostCore* core, uint32_t message, int32_t key, tova_bool shift)
{
    if (message != plat::msg::KeyDown || !core || !core->fBrowser)
        return;
    // The negative answer for unmapped keys is filtered here, so it isn't sent to the browser as a
    // key.
    const int32_t handset = OperatorHostCore_HandsetKey(key, shift);
    if (handset >= 0)
        SendHandsetKey(core, handset);
}

}  // namespace tova2
