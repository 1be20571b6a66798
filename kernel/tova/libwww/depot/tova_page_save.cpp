// Page save: progress state, page-save records, display height and pane
// source of windows and panes.
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The serialized page: four little-endian words (content type, scroll
// position, laid-out height, URL length), then the URL bytes.
constexpr int32_t kPageSave_HeaderBytes = 16;

void PutWord(uint8_t* at, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

int32_t GetWord(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

bool Reserve(TBrowserPageSaveInfo* record, int32_t more)
{
    if (more < 0 || record->fLength > 0x3FFFFFFF - more)
        return false;
    const int32_t need = record->fLength + more;
    if (need <= record->fCapacity)
        return true;
    int32_t capacity = record->fCapacity ? record->fCapacity : 256;
    while (capacity < need)
        capacity *= 2;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* data = static_cast<uint8_t*>(tova_std_memory_alloc(capacity));
    if (!data)
        return false;
    if (record->fLength > 0)
        std::memcpy(data, record->fData, static_cast<size_t>(record->fLength));
    if (record->fData)
        tova_std_memory_free(record->fData);
    record->fData = data;
    record->fCapacity = capacity;
    return true;
}

}  // namespace

void TBrowser_WindowProgressInfo(TBrowser* browser, TBrowserWindow* window, TBrowserProgress* info)
{
    (void)browser;
    if (!info)
        return;
    TBrowserWindow_ResetProgress(info);
    if (window)
        TBrowserWindow_ClassProgressInfo(window, info);
}

void TBrowser_WindowSetDisplayHeight(TBrowser* browser, TBrowserWindow* window, int32_t height)
{
    (void)browser;
    if (window)
        window->fDisplayHeight = height;
}

int32_t TBrowser_WindowDisplayHeight(const TBrowserWindow* window)
{
    return window ? window->fDisplayHeight : 0;
}

int32_t TBrowserPane_ViewHeight(TBrowser* browser, const TBrowserPane* pane)
{
    (void)browser;
    if (!pane)
        return 0;
    // The view the layout formatted for, the host pane's size before any.
    TRect view;
    TBrowserPane_PageView(const_cast<TBrowserPane*>(pane), &view);
    return view.fHeight > 0 ? view.fHeight : 0;
}

void TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* record)
{
    (void)browser;
    *record = TBrowserPageSaveInfo{};
}

void TPageSaveProcs_Initialize(TPageSaveProcs* procs, TTree* tree, URLSchemeInfo* urls, TMIMEInfo* mime)
{
    *procs = TPageSaveProcs{urls, mime, tree, nullptr, nullptr, nullptr};
}

void TBrowser_FinalizePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* record)
{
    if (browser && browser->fPageSaveProcs.fFinalizeProc)
        browser->fPageSaveProcs.fFinalizeProc(record);
    if (record->fData)
        tova_std_memory_free(record->fData);
    *record = TBrowserPageSaveInfo{};
}

int32_t TBrowser_WritePageSaveInfo(TBrowser* browser, TBrowserPane* root, TBrowserPageSaveInfo* record,
                                   int32_t reserved)
{
    if (browser && browser->fPageSaveProcs.fMakeProc)
        return browser->fPageSaveProcs.fMakeProc(record, root, reserved);
    if (!root || !root->fWindow || !root->fWindow->fHistory.fCurrentEntry)
        return TOVA_E_INVAL;
    const char* url = TBrowser_WindowRootPaneURL(browser, root->fWindow);
    const int32_t urlLength = static_cast<int32_t>(std::strlen(url));
    record->fLength = 0;
    record->fReadOffset = 0;
    if (!Reserve(record, kPageSave_HeaderBytes + urlLength))
        return TOVA_E_NOMEM;
    uint8_t* at = record->fData;
    PutWord(at, root->fContent.fRequestedType);
    PutWord(at + 4, root->fScrollY);
    PutWord(at + 8, root->fScrollExtentY);
    PutWord(at + 12, urlLength);
    std::memcpy(at + kPageSave_HeaderBytes, url, static_cast<size_t>(urlLength));
    record->fLength = kPageSave_HeaderBytes + urlLength;
    return TOVA_E_OK;
}

int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* record, int32_t part, void* buffer, int32_t size)
{
    if (part != kPageSave_Part || !buffer || size < 0)
        return TOVA_E_INVAL;
    const int32_t left = record->fLength - record->fReadOffset;
    const int32_t n = left < size ? left : size;
    if (n > 0)
        std::memcpy(buffer, record->fData + record->fReadOffset, static_cast<size_t>(n));
    record->fReadOffset += n;
    return n;
}

int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* record, int32_t part, const void* buffer,
                                         int32_t length)
{
    if (part != kPageSave_Part || length < 0 || (length > 0 && !buffer))
        return TOVA_E_INVAL;
    if (length == 0)
        return 0;
    if (!Reserve(record, length))
        return TOVA_E_NOMEM;
    std::memcpy(record->fData + record->fLength, buffer, static_cast<size_t>(length));
    record->fLength += length;
    return length;
}

int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* record)
{
    (void)browser;
    if (!window || record->fLength < kPageSave_HeaderBytes)
        return TOVA_E_INVAL;
    const uint8_t* at = record->fData;
    const int32_t urlLength = GetWord(at + 12);
    if (urlLength < 0 || urlLength > record->fLength - kPageSave_HeaderBytes)
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* url = static_cast<char*>(tova_std_memory_alloc(urlLength + 1));
    if (!url)
        return TOVA_E_NOMEM;
    std::memcpy(url, at + kPageSave_HeaderBytes, static_cast<size_t>(urlLength));
    url[urlLength] = 0;
    // The copied page is shown as it was saved: no load runs.
    if (!TBrowserWindow_PushHistory(window, url))
        return TOVA_E_NOMEM;
    window->fRootPane.fHasContent = 1;
    window->fRootPane.fContent.fRequestedType = GetWord(at);
    window->fRootPane.fScrollY = GetWord(at + 4);
    window->fRootPane.fScrollExtentY = GetWord(at + 8);
    return TOVA_E_OK;
}

int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserPane* pane, TBrowserWindow* window, char* buffer,
                                     int32_t size)
{
    if (!window)
        return -1;
    if (!pane)
        pane = &window->fRootPane;
    // A source the host set for the pane stands for its content's text.
    const char* text = pane->fSourceText;
    int32_t length = text ? pane->fSourceLength : 0;
    const TContent* content = text ? nullptr : TBrowser_PaneContent(browser, pane);
    if (!text) {
        if (!browser)
            browser = TBrowserPane_Browser(pane);
        // Only a text that has fully arrived is told: a half page would pass for the whole.
        if (!content || !browser || !TContent_IsComplete(content) ||
            !MIMEInfo_IDTestFlags(&browser->fMIMEInfo, TContent_ContentType(content), TOVA_MIMEFLAG_TEXT))
            return -1;
        length = TContent_Content(content) ? TContent_CurrentLength(content) : 0;
    }
    // The copy never runs past the caller's buffer; the whole length is still told.
    if (buffer && size > 0) {
        const int32_t copied = length < size - 1 ? length : size - 1;
        if (copied > 0 && text) {
            std::memcpy(buffer, text, static_cast<size_t>(copied));
        } else if (copied > 0) {
            TovaLocked<const char, tova_vhandle> body(TContent_Content(content));
            std::memcpy(buffer, body.get(), static_cast<size_t>(copied));
        }
        buffer[copied > 0 ? copied : 0] = 0;
    }
    return length;
}

tova_bool TBrowserPane_SetSource(TBrowserPane* pane, const char* text)
{
    if (!pane)
        return text ? tova_false : tova_true;
    char* copy = nullptr;
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (text) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!copy)
            return tova_false;
        std::memcpy(copy, text, static_cast<size_t>(length) + 1);
    }
    if (pane->fSourceText)
        tova_std_memory_free(pane->fSourceText);
    pane->fSourceText = copy;
    pane->fSourceLength = length;
    return tova_true;
}
