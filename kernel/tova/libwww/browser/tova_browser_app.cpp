// Browser application: what the host's form controls, inline editor and plug-in windows tell the core.
#include "tova/libwww/browser/tova_browser_app.h"

#include <cstring>

namespace {

int32_t gEmbedPaints = 0;
TEmbedNotices gEmbed;

constexpr int32_t kAttrCapacity = 8;
constexpr size_t kAttrNameCapacity = 32;
constexpr size_t kAttrValueCapacity = 256;
struct AttrRow {
    const TBrowserPane* fPane;
    char fName[kAttrNameCapacity];
    char fValue[kAttrValueCapacity];
};
AttrRow gAttrs[kAttrCapacity];

// Attribute names compare without case, as markup names do.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

AttrRow* FindAttr(const TBrowserPane* pane, const char* name)
{
    for (AttrRow& row : gAttrs)
        if (row.fPane && row.fPane == pane && SameName(row.fName, name))
            return &row;
    return nullptr;
}

}  // namespace


int32_t TBrowser_PaneElementAttrValToStringX(TBrowser* browser, TBrowserPane* pane, const char* name, char* out,
                                             int32_t outSize)
{
    (void)browser;
    const AttrRow* row = name ? FindAttr(pane, name) : nullptr;
    if (!row)
        return -1;
    const auto length = static_cast<int32_t>(std::strlen(row->fValue));
    if (out && outSize > 0) {
        const int32_t kept = length < outSize - 1 ? length : outSize - 1;
        std::memcpy(out, row->fValue, static_cast<size_t>(kept));
        out[kept] = 0;
    }
    return length;
}

tova_bool TBrowserPane_SetFocusedElementAttr(TBrowserPane* pane, const char* name, const char* value)
{
    if (!pane || !name || std::strlen(name) >= kAttrNameCapacity)
        return tova_false;
    AttrRow* row = FindAttr(pane, name);
    if (!value) {
        if (row)
            *row = AttrRow{};
        return tova_true;
    }
    if (std::strlen(value) >= kAttrValueCapacity)
        return tova_false;
    if (!row)
        for (AttrRow& free : gAttrs)
            if (!free.fPane) {
                row = &free;
                break;
            }
    if (!row)
        return tova_false;
    row->fPane = pane;
    std::strcpy(row->fName, name);
    std::strcpy(row->fValue, value);
    return tova_true;
}

void TBrowser_EmbedNotifyPaint(TBrowser* browser, void* instance, void* data, const TRect* rect, void* dc)
{
    (void)browser;
    (void)instance;
    (void)data;
    (void)rect;
    (void)dc;
    ++gEmbedPaints;
}

int32_t TBrowser_EmbedPaintCount() { return gEmbedPaints; }

void TBrowser_EmbedNotifyMouseDown(TBrowser*, void*, void*, int32_t x, int32_t y, int32_t, int32_t, int32_t)
{
    ++gEmbed.fDowns;
    gEmbed.fLastX = x;
    gEmbed.fLastY = y;
}

void TBrowser_EmbedNotifyMouseUp(TBrowser*, void*, void*, int32_t x, int32_t y, int32_t, int32_t, int32_t)
{
    ++gEmbed.fUps;
    gEmbed.fLastX = x;
    gEmbed.fLastY = y;
}

void TBrowser_EmbedNotifyMouseMove(TBrowser*, void*, void*, int32_t x, int32_t y, int32_t)
{
    ++gEmbed.fMoves;
    gEmbed.fLastX = x;
    gEmbed.fLastY = y;
}

void TBrowser_EmbedNotifyKeyPress(TBrowser*, void*, void*, int32_t code, int32_t, int32_t)
{
    ++gEmbed.fPresses;
    gEmbed.fLastCode = code;
}

void TBrowser_EmbedNotifyKeyRelease(TBrowser*, void*, void*, int32_t code, int32_t, int32_t)
{
    ++gEmbed.fReleases;
    gEmbed.fLastCode = code;
}

const TEmbedNotices* TBrowser_EmbedNotices() { return &gEmbed; }
void TBrowser_ResetEmbedNotices() { gEmbed = TEmbedNotices{}; }
