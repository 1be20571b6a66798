// Operator viewers: the HTML-mail viewer.
#include "package/brek/package/tova_nxmailviewer.h"

#include "package/brek/tova_browser_brek.h"
#include "platform/sys/codepage.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps a received mail's texts, attachments and animations as items of a viewer content and shows
// them in the host's window. Storage and display go through the shared TViewerItems functions;
// added here are the flags each item gets, the trimming of plain-text bodies, the mail types given
// to the body at show time, and a side list tying animation items to their two numbers. The host
// initializes the viewer, sets option A, gives texts and parts, sets the window and then shows.
// The side list refers to items by index, so it is emptied whenever the items are reset.
constexpr int32_t kMailURLLimit = 260;
constexpr int32_t kType_HTML = 10;
constexpr int32_t kType_Text = 12;

tova_bool MatchMailURL(TViewerContentClass*, TURLString url, const char* text, int32_t length)
{
    return TViewerItems_MatchURL(url, text, length, kMailURLLimit);
}

// The record ends with nil texts, so freeing it a second time does nothing.
void FreeAnimation(TNxMailAnimation* animation)
{
    for (char* text : animation->fTexts)
        if (text)
            tova_std_memory_free(text);
    *animation = TNxMailAnimation{};
}

// Only the records' texts go; the array and its capacity stay for reuse, and Finalize frees them.
void FreeAnimations(TNxMailViewer* viewer)
{
    for (int32_t i = 0; i < viewer->fAnimationCount; ++i)
        FreeAnimation(&viewer->fAnimations[i]);
    viewer->fAnimationCount = 0;
}

char* Decimal(int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters and the terminator, so 16 bytes hold
    // any 32-bit number.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (copy)
        std::memcpy(copy, text, size_t(n) + 1);
    return copy;
}

// The body shows as the mail's own HTML or text part type.
void RetypeBody(TViewerItems* items)
{
    // Runs from TViewerItems_Show once the list is made. A body of any other type than these two
    // keeps it.
    const int32_t body = items->fText[2];
    if (body < 0)
        return;
    const int32_t type = TViewerContent_GetSetMIMEType(items->fContent, body, 0, tova_false);
    if (type == kType_HTML)
        (void)TViewerContent_GetSetMIMEType(items->fContent, body, kBrekMIME_MailHTMLPart, tova_true);
    else if (type == kType_Text)
        (void)TViewerContent_GetSetMIMEType(items->fContent, body, kBrekMIME_MailTextPart, tova_true);
}

}  // namespace

int32_t TNxMailViewer_Initialize(TNxMailViewer* viewer, TBrowser* browser)
{
    *viewer = TNxMailViewer{};
    if (!TViewerItems_Initialize(&viewer->fItems, browser, MatchMailURL)) {
        // A start that failed halfway is undone here, before 0 is returned.
        TViewerItems_Finalize(&viewer->fItems);
        return 0;
    }
    return 1;
}

void TNxMailViewer_Finalize(TNxMailViewer* viewer)
{
    // The texts go first, since the walk over them needs the array that the next call frees.
    FreeAnimations(viewer);
    TViewerItems_FreeList(reinterpret_cast<void**>(&viewer->fAnimations), &viewer->fAnimationCapacity);
    TViewerItems_Finalize(&viewer->fItems);
}

void TNxMailViewer_Reset(TNxMailViewer* viewer)
{
    // Option A and the array's capacity outlive a reset.
    FreeAnimations(viewer);
    TViewerItems_Reset(&viewer->fItems);
}

int32_t TNxMailViewer_TrimmedLength(const char* text, int32_t length)
{
    // Scanned forward: a trail byte that looks like a blank is part of its character.
    int32_t kept = 0;
    for (int32_t at = 0; at < length;) {
        // Unsigned, so that bytes from 0x80 up count as visible below instead of comparing as
        // negative.
        const auto c = uint8_t(text[at]);
        // A lead byte that ends the text has no trail byte and is kept as a single one. For the
        // bytes 41 81 40 20 `kept` becomes 1 after the letter, and neither the ideographic space
        // nor the blank moves it, so the result is 1.
        if (plat::IsAnsiLeadByte(c) && at + 1 < length) {
            const bool ideographicSpace = c == 0x81 && uint8_t(text[at + 1]) == 0x40;
            at += 2;
            if (!ideographicSpace)
                kept = at;
            continue;
        }
        ++at;
        if (c > 0x20 && c != 0x7F)
            kept = at;
    }
    return kept;
}

int32_t TNxMailViewer_SetText(TNxMailViewer* viewer, int32_t kind, int32_t mime, const char* text, int32_t length)
{
    // Option A is read here, at the time the body is given: setting it later does not change a
    // body already stored. It adds the bit 0x80 to the body's flags.
    uint32_t flags = 0x10000001u;
    if (kind == 2) {
        flags = viewer->fOptionA ? 0x100000E0u : 0x10000060u;
        if (mime == kType_Text && text && length > 0)
            length = TNxMailViewer_TrimmedLength(text, length);
    }
    return TViewerItems_SetText(&viewer->fItems, kind, mime, text, length, flags);
}

int32_t TNxMailViewer_SetTextCharSet(TNxMailViewer* viewer, int32_t kind, int32_t charset)
{
    // The text has to be given before its set; a kind without an item answers 0 and stores
    // nothing.
    if (kind < 0 || kind >= kViewer_TextKinds || viewer->fItems.fText[kind] < 0)
        return 0;
    viewer->fItems.fCharSet[kind] = charset;
    return 1;
}

int32_t TNxMailViewer_OpenPart(TNxMailViewer* viewer, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                               const void* data, int32_t length, tova_bool main)
{
    // A main part of kind 1, for example, gets 0x04 | 0x02 = 0x06.
    uint32_t flags = main ? uint32_t(kViewerItem_Main) : 0u;
    if (kind == 0 || kind == 1)
        flags |= kViewerItem_Text;
    return TViewerItems_AddData(&viewer->fItems, url, urlLength, mime, data, length, flags);
}

int32_t TNxMailViewer_AddAnimation(TNxMailViewer* viewer, const char* url, int32_t urlLength, int32_t mime,
                                   const void* data, int32_t length, int32_t first, int32_t second)
{
    if (mime != kNxMail_AnimationType)
        return -1;
    // An animation without data becomes an item but gets no record, so its numbers are not kept.
    if (length < 0)
        return TViewerItems_AddData(&viewer->fItems, url, urlLength, mime, nullptr, length, 0);
    // Room and texts are obtained before the item is added: once the item exists nothing can fail,
    // and no item is left without its record.
    if (!TViewerItems_GrowList(reinterpret_cast<void**>(&viewer->fAnimations), viewer->fAnimationCount,
                               &viewer->fAnimationCapacity, int32_t(sizeof(TNxMailAnimation))))
        return -1;
    TNxMailAnimation made{-1, {Decimal(first), Decimal(second)}};
    if (!made.fTexts[0] || !made.fTexts[1]) {
        FreeAnimation(&made);
        return -1;
    }
    const int32_t index = TViewerItems_AddData(&viewer->fItems, url, urlLength, mime, data, length, 0);
    if (index < 0) {
        FreeAnimation(&made);
        return -1;
    }
    // An item given again keeps only its newest numbers.
    for (int32_t i = 0; i < viewer->fAnimationCount; ++i) {
        if (viewer->fAnimations[i].fItem == index) {
            FreeAnimation(&viewer->fAnimations[i]);
            // The last record fills the gap, so the order is not kept. With three records and a
            // match at 0, record 2 moves to 0 and the new one goes to 2.
            viewer->fAnimations[i] = viewer->fAnimations[--viewer->fAnimationCount];
            break;
        }
    }
    made.fItem = index;
    // The array takes over the two texts with this copy; `made` must not be freed after it.
    viewer->fAnimations[viewer->fAnimationCount++] = made;
    return index;
}

// The result points into the array, so it holds only until the next AddAnimation, Reset or
// Finalize.
const TNxMailAnimation* TNxMailViewer_Animation(const TNxMailViewer* viewer, int32_t item)
{
    for (int32_t i = 0; i < viewer->fAnimationCount; ++i) {
        if (viewer->fAnimations[i].fItem == item)
            return &viewer->fAnimations[i];
    }
    return nullptr;
}

tova_bool TNxMailViewer_Show(TNxMailViewer* viewer)
{
    return TViewerItems_Show(&viewer->fItems, RetypeBody);
}

void TNxMailViewer_SetOptionA(TNxMailViewer* viewer, int32_t value)
{
    viewer->fOptionA = value;
}

void TNxMailViewer_SetLocalParam(TNxMailViewer* viewer)
{
    // Does nothing before the host has set the window, or when the window has no root pane.
    TBrowser* browser = viewer->fItems.fBrowser;
    TBrowserWindow* window = viewer->fItems.fWindow;
    TBrowserPane* pane = browser && window ? TBrowser_WindowRootPane(browser, window) : nullptr;
    if (pane)
        (void)TBrowser_BREK_SetPaneParam(browser, pane, kNxMail_LocalParam, 1);
}
