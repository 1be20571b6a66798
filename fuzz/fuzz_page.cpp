// Fuzz target of whole pages: the input is a page that a browser window
// parses, styles, lays out and draws, as a handset shows one, and tears down.
//
// Input: one option byte, then the page. Bits 0-1 pick the host pane's width
// (240, 176, 480 or 96 pixels; the height is 4/3 of it), bits 2-3 how the
// page arrives (whole, or in pieces of 1, 7 or 61 bytes with steps of the
// window between them), bit 4 a window that does not wrap words, bit 5 a
// handset turned after the first drawing (the pane's width and height
// swapped) and a second drawing scrolled half a view down and right, bits 6-7 the type (HTML,
// HTML whose frames the browser shows as inline frames, the handset XHTML
// type, XHTML).
//
// The page is written to the window's root pane under the address of a
// handset file, so that what it names comes from the handset's files: two
// small pictures and, for the first frames, the page itself again (see
// tovaFileOpenPeer below). The window is stepped a bounded number of times,
// every question the browser asks its host is answered as a host that asks
// its user nothing answers it, the page is drawn into an off-screen map of the
// pane's size through a display whose procedures check what they are given,
// the elements under points of the view are asked for and the pointer
// moved over them, and the handset's keys move the focus and press it. The tank must be left as it was; a failed check aborts.
// The tick moves on by one at every read, so that scripts and timers run out
// after a fixed amount of work.
#include <dlfcn.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

#include "fuzz/fuzz_peers.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tests/page_fonts.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

// Of the page parts, whose header's records clash with the depot's.
TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser);

namespace {

alignas(1024) uint8_t gArea[TOVA_MEMORY_MAIN_AREA_BYTES];

uint32_t gTick = 0;

constexpr int32_t kWidths[] = {240, 176, 480, 96};
constexpr size_t kPieces[] = {0, 1, 7, 61};
constexpr int32_t kTypes[] = {TOVA_MIMEID_TEXT_HTML, TOVA_MIMEID_TEXT_HTML, TOVA_MIMEID_WAP_XHTML, TOVA_MIMEID_XHTML};
// Steps of the browser the whole page may take, and between two pieces.
constexpr int32_t kSteps = 400, kPieceSteps = 4;

[[noreturn]] void Fail(const char* why) { FuzzFail(why); }

// The off-screen map the page is drawn into, one word a pixel, and the clip
// the display keeps for the drawing under way.
struct OffScreen {
    int32_t fWidth = 0, fHeight = 0;
    uint32_t fPixels[480 * 640];
    TRect fClip{};
    int32_t fOpen = 0;  // drawing handles not given back
};
OffScreen gScreen;

// The handset's files, which the page is loaded from: every picture it names
// ends in ".gif" or ".png" and is one of two small ones, every page it names
// (a frame's, an inline frame's) ends in ".htm" or ".html" and is the page
// itself; any other file is missing. Nothing is written.
constexpr uint8_t kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C,
                            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x44, 0x00, 0x3B};
constexpr uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                            0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
                            0x00, 0x9D, 0x74, 0x66, 0x1A, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78,
                            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xD0, 0xC0, 0xF0, 0x1F, 0x08, 0xA1, 0x08, 0xCE, 0x01,
                            0x00, 0x77, 0x32, 0x08, 0xF9, 0xAC, 0xFA, 0xC6, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49,
                            0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
struct OpenFile {
    const uint8_t* fData = nullptr;
    int32_t fSize = 0, fAt = 0;
};
OpenFile gFiles[16];
const std::string* gPage = nullptr;
// Frames in frames of the page itself multiply with every level: after a few
// the page's file is missing, so that a run stays short.
constexpr int32_t kPagesRead = 12;
int32_t gPagesRead = 0;

bool EndsWith(const char* path, const char* end)
{
    const size_t n = strlen(path), m = strlen(end);
    return n >= m && strcasecmp(path + n - m, end) == 0;
}

void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = gScreen.fWidth;
    *height = gScreen.fHeight;
}

// The rectangle cut to the clip and the map; false when nothing is left.
bool Cut(const TRect* r, TRect* out)
{
    if (!r)
        Fail("a drawing without a rectangle");
    if (r->fWidth < 0 || r->fHeight < 0)
        Fail("a drawing of a rectangle of negative size");
    int64_t x0 = std::max<int64_t>({r->fX, gScreen.fClip.fX, 0});
    int64_t y0 = std::max<int64_t>({r->fY, gScreen.fClip.fY, 0});
    int64_t x1 = std::min<int64_t>({int64_t(r->fX) + r->fWidth, int64_t(gScreen.fClip.fX) + gScreen.fClip.fWidth,
                                    gScreen.fWidth});
    int64_t y1 = std::min<int64_t>({int64_t(r->fY) + r->fHeight, int64_t(gScreen.fClip.fY) + gScreen.fClip.fHeight,
                                    gScreen.fHeight});
    if (x0 >= x1 || y0 >= y1)
        return false;
    *out = TRect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    return true;
}

// The pixels are the target's own, cut to the map above: filling them needs
// neither the sanitizers' checks nor the fuzzer's coverage, and a page drawn
// afresh after every step of its layout would otherwise spend its run here.
__attribute__((no_sanitize("address", "undefined", "coverage"))) void Fill(const TRect& cut, uint32_t color)
{
    for (int32_t y = cut.fY; y < cut.fY + cut.fHeight; ++y)
        std::fill_n(gScreen.fPixels + y * gScreen.fWidth + cut.fX, cut.fWidth, color);
}

void Paint(const TRect* r, uint32_t color)
{
    TRect cut;
    if (Cut(r, &cut))
        Fill(cut, color);
}

void* CheckDC(void* dc)
{
    if (dc != &gScreen)
        Fail("a drawing through a handle the display did not lend");
    return dc;
}

void* BeginPaint(void*, const TRect*)
{
    ++gScreen.fOpen;
    gScreen.fClip = TRect{0, 0, gScreen.fWidth, gScreen.fHeight};
    return &gScreen;
}
int32_t EndPaint(void*, void* dc)
{
    CheckDC(dc);
    --gScreen.fOpen;
    return 1;
}
void GetClip(void*, void* dc, TRect* out)
{
    CheckDC(dc);
    *out = gScreen.fClip;
}
void SetClip(void*, void* dc, const TRect* r)
{
    CheckDC(dc);
    if (!r)
        Fail("a clip without a rectangle");
    gScreen.fClip = *r;
}
void FillRect(void*, void* dc, const TRect* r, uint32_t color)
{
    CheckDC(dc);
    Paint(r, color);
}
void DrawText(void*, void* dc, void*, const char* text, int32_t length, int32_t, int32_t x, int32_t y, int32_t width,
              int32_t height, uint32_t color, int32_t)
{
    CheckDC(dc);
    if (length < 0 || (length > 0 && !text))
        Fail("a text of no bytes to draw");
    // Every byte of the text is read, as a display that draws its glyphs reads them.
    uint32_t sum = color;
    for (int32_t i = 0; i < length; ++i) sum += uint8_t(text[i]);
    if (width < 0 || height < 0)
        return;
    const TRect r{x, y, width, height};
    Paint(&r, sum);
}
void DrawBorder(void*, void* dc, const TRect* outer, const TRect* inner, const uint32_t colors[4], const int32_t styles[4])
{
    CheckDC(dc);
    if (!outer || !inner || !colors || !styles)
        Fail("a border without its rectangles, colours or styles");
    Paint(outer, colors[0] ^ colors[1] ^ colors[2] ^ colors[3] ^ uint32_t(styles[0] + styles[3]));
}
void DrawBullet(void*, void* dc, void*, intptr_t token, const TRect* r, intptr_t color)
{
    CheckDC(dc);
    Paint(r, uint32_t(token + color));
}
void FocusRing(void*, void* dc, const TRect* r, int32_t)
{
    CheckDC(dc);
    Paint(r, 0x00FF00);
}
// A picture's rows are read whole, as a display that copies them reads them.
void ReadPixelMap(const void* image)
{
    if (!image)
        Fail("a picture drawn without its pixel map");
    const auto* map = static_cast<const TWWWPixelMap*>(image);
    if (map->fWidth < 0 || map->fHeight < 0)
        Fail("a picture of negative size");
    void* mask = nullptr;
    const uint8_t* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, nullptr));
    if (!pixels)
        return;
    const int64_t bytes = int64_t(TWWWPixelMap_DataRowBytes(map)) * map->fHeight;
    uint32_t sum = 0;
    for (int64_t i = 0; i < bytes; i += 61) sum += pixels[i];
    gScreen.fPixels[0] ^= sum;
    TWWWPixelMap_UnlockPixel(map);
}
void DrawPixelMap(void*, void* dc, const void* image, const TRect* r, int32_t, int32_t)
{
    CheckDC(dc);
    ReadPixelMap(image);
    Paint(r, 0x808080);
}
void DrawPixelMapAt(void*, void* dc, const void* image, const TRect* r, int32_t, int32_t, intptr_t, intptr_t)
{
    CheckDC(dc);
    ReadPixelMap(image);
    Paint(r, 0x404040);
}
void Invalidate(void*, const TRect*) {}
void Update(void*) {}

// Host fonts of fixed metrics: every byte 7 pixels wide, and from 20 px on 11.
constexpr uintptr_t kSmallFont = 0x1000, kLargeFont = 0x2000;
uintptr_t MakeFont(void*, const TPageFontEntry*, int32_t pixels, const char*, int32_t, const TStyleFontKey*, int32_t)
{
    return pixels >= 20 ? kLargeFont : kSmallFont;
}
void ReleaseFont(void*, uintptr_t) {}
void Metrics(void*, uintptr_t font, int32_t out[5])
{
    const int32_t small[5] = {10, 2, 12, 5, 13}, large[5] = {20, 5, 25, 10, 27};
    for (int32_t i = 0; i < 5; ++i) out[i] = font == kLargeFont ? large[i] : small[i];
}
tova_bool NoWidthTable(void*, uintptr_t, int32_t, int16_t*) { return tova_false; }
int32_t Measure(void*, uintptr_t font, const char* text, int32_t length, int32_t)
{
    if (length < 0 || (length > 0 && !text))
        Fail("a text of no bytes to measure");
    return (font == kLargeFont ? 11 : 7) * length;
}

struct Host {
    PageFonts fFonts;
    TAWSInterface fDisplay{};
    int fPane = 0;  // the host pane the root pane shows in

    Host()
    {
        TAWSInterface_Init(&fDisplay);
        void** w = fDisplay.fWords;
        w[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(BeginPaint);
        w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(EndPaint);
        w[kAWSSlot_GetClip] = reinterpret_cast<void*>(GetClip);
        w[kAWSSlot_SetClip] = reinterpret_cast<void*>(SetClip);
        w[kAWSSlot_FillRect] = reinterpret_cast<void*>(FillRect);
        w[kAWSSlot_DrawText] = reinterpret_cast<void*>(DrawText);
        w[kAWSSlot_DrawBorder] = reinterpret_cast<void*>(DrawBorder);
        w[kAWSSlot_DrawGlyph] = reinterpret_cast<void*>(DrawBullet);
        w[kAWSSlot_DrawFocusRing] = reinterpret_cast<void*>(FocusRing);
        w[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(DrawPixelMap);
        w[kAWSSlot_DrawPixelMapAt] = reinterpret_cast<void*>(DrawPixelMapAt);
        w[kAWSSlot_InvalidateRect] = reinterpret_cast<void*>(Invalidate);
        w[kAWSSlot_Update] = reinterpret_cast<void*>(Update);
    }
};

// Every question the browser has for its host answered with the reply's
// defaults; whether there was one.
bool AnswerCommands(TBrowser* browser)
{
    bool answered = false;
    while (TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr)) {
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, command);
        (void)TBrowser_ReplyToCommand(browser, command, &reply);
        TBrowser_CommandDrop(browser, command);
        answered = true;
    }
    return answered;
}

// Steps the browser at most `steps` times, until it rests.
void Run(TBrowser* browser, int32_t steps)
{
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t wait = TBrowser_AllProgress(browser);
        if (!AnswerCommands(browser) && wait != 0 && TBrowser_NumOfProgressingWindows(browser) == 0)
            break;
    }
}

void Draw(TBrowser* browser, TBrowserPane* root)
{
    const TRect all{0, 0, gScreen.fWidth, gScreen.fHeight};
    gScreen.fClip = all;
    TBrowser_PanePaint(browser, root, &gScreen, &all);
    if (gScreen.fOpen != 0)
        Fail("a drawing handle was not given back");
}

// The elements under points of a grid over the view, each with its text, and
// the pointer moved over them (hover styles and the page's handlers follow).
void Point(TBrowser* browser, TBrowserPane* root)
{
    TPageLayout* layout = TBrowserPane_PageLayout(root);
    if (!layout || !layout->fEditor.fContextRoot)
        return;
    TPageEditor* editor = &layout->fEditor;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            const int32_t x = gScreen.fWidth * (2 * column + 1) / 8, y = gScreen.fHeight * (2 * row + 1) / 8;
            TPageElementAtPoint at{};
            TPageEditor_ElementAtPoint(editor, x, y, &at);
            if (at.fElement)
                if (const TString text = TPageEditor_ElementText(editor, at.fElement))
                    tova_std_vhandle_free(text);
        }
    for (int32_t step = 0; step < 4; ++step) {
        TPageEditor_TrackPointerElement(editor, gScreen.fWidth * (step + 1) / 5, gScreen.fHeight * (step + 1) / 5);
        Run(browser, 1);
        // A handler may have ended the page the pointer moves over.
        if (TBrowserPane_PageLayout(root) != layout || !layout->fEditor.fContextRoot)
            return;
    }
}

void ShowPage(uint8_t options, const std::string& body)
{
    Host host;
    TBrowser browser{};
    if (!TBrowser_StandardInitialize(&browser))
        Fail("the browser did not start");
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&browser, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        Fail("the browser made no window");
    TBrowserPane* root = TBrowser_WindowRootPane(&browser, window);
    host.fFonts.Install(&browser, {nullptr, MakeFont, ReleaseFont, Metrics, NoWidthTable, Measure, nullptr});
    TBrowser_SetAWSInterfaceX(&browser, 0, &host.fDisplay, nullptr);
    TBrowserPane_AttachHostPane(&browser, root, &host.fPane);
    if (options & 0x10)
        TBrowser_WindowSetWordWrap(&browser, window, 0);
    if ((options >> 6) == 1)
        TBrowser_SetFrameOptions(&browser, TOVA_BROWSER_FRAMES_INLINE);
    // The page's pictures and frames come from the handset's files.
    if (!TBrowser_RegisterChannel(&browser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&browser)))
        Fail("the browser took no file channel");
    TBrowser_PageDepotClass(&browser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;

    const size_t piece = kPieces[(options >> 2) & 3];
    const size_t first = piece ? std::min(piece, body.size()) : body.size();
    const TFixedString url = FixedString_NewCS("file:///C|/pages/page.html");
    const TString text = String_NewCS("");
    if (!url || !text)
        Fail("no room for the page's address");
    if (!TBrowserPane_LoadString(root, url, kTypes[options >> 6], text, -1, 0))
        Fail("the pane did not take the page");
    (void)TFixedString_Delete(url);
    tova_std_vhandle_free(text);
    TContent* content = TBrowserPane_NextContent(root);
    if (!content)
        Fail("the pane has no content to write");
    // Each piece is written and the window stepped before the next comes.
    for (size_t at = 0, n = first; at < body.size(); at += n, n = std::min(piece ? piece : body.size(), body.size() - at)) {
        if (!TContent_WriteData(content, body.data() + at, int32_t(n)))
            break;
        if (piece)
            Run(&browser, kPieceSteps);
    }
    TContent_EndWrite(content);
    Run(&browser, kSteps);

    Draw(&browser, root);
    Point(&browser, root);
    Run(&browser, kPieceSteps);
    // Down, down, right and enter: the focus moves over the page's links and
    // controls, and what it lands on is pressed (a link followed, a form sent).
    for (const int32_t key : {0x28, 0x28, 0x27, 0x0D}) {
        TBrowser_WindowNotifyKeyPress(&browser, window, key, 0xFFFF, 0, nullptr);
        TBrowser_WindowNotifyKeyRelease(&browser, window, key, 0xFFFF, 0, nullptr);
        Run(&browser, kPieceSteps);
    }
    if (options & 0x20) {
        std::swap(gScreen.fWidth, gScreen.fHeight);
        TBrowser_PaneResize(&browser, root);
        Run(&browser, kPieceSteps);
        TBrowser_PaneScrollTo(&browser, root, gScreen.fWidth / 2, gScreen.fHeight / 2);
        Run(&browser, kPieceSteps);
        Draw(&browser, root);
    }

    TBrowserPane_ForgetHostPane(root, &host.fPane);
    TBrowser_SetAWSInterfaceX(&browser, 0, nullptr, nullptr);
    TBrowser_StandardFinalize(&browser);
    for (const OpenFile& file : gFiles)
        if (file.fData)
            Fail("a file was left open");
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return ++gTick; }

// The browser's secure-connection context is made once a process and kept
// over every run, and reads no trust store: making one and reading the
// store were most of a run's time, and no page reaches a server. The
// library's own procedure is found behind these.
extern "C" SSL_CTX* SSL_CTX_new(const SSL_METHOD* method)
{
    static SSL_CTX* kept = [method] {
        using New = SSL_CTX* (*)(const SSL_METHOD*);
        const auto make = reinterpret_cast<New>(dlsym(RTLD_NEXT, "SSL_CTX_new"));
        return make ? make(method) : nullptr;
    }();
    return kept;
}
extern "C" void SSL_CTX_free(SSL_CTX*) {}
extern "C" int SSL_CTX_set_default_verify_paths(SSL_CTX*) { return 1; }

extern "C" tova_file tovaFileOpenPeer(const char* path, int32_t mode)
{
    if (!path || (mode & ~TOVA_FILE_MODE_READ) != 0)
        return tova_file_nil;
    OpenFile file;
    if (EndsWith(path, ".gif"))
        file = {kGif, int32_t(sizeof kGif)};
    else if (EndsWith(path, ".png"))
        file = {kPng, int32_t(sizeof kPng)};
    else if ((EndsWith(path, ".html") || EndsWith(path, ".htm")) && gPage && gPagesRead < kPagesRead) {
        file = {reinterpret_cast<const uint8_t*>(gPage->data()), int32_t(gPage->size())};
        ++gPagesRead;
    }
    else
        return tova_file_nil;
    for (int32_t i = 0; i < int32_t(std::size(gFiles)); ++i)
        if (!gFiles[i].fData) {
            gFiles[i] = file;
            return i;
        }
    return tova_file_nil;
}

extern "C" int32_t tovaFileClosePeer(tova_file file)
{
    if (file < 0 || file >= int32_t(std::size(gFiles)) || !gFiles[file].fData)
        FuzzFail("a file closed that was not open");
    gFiles[file] = OpenFile{};
    return 1;
}

extern "C" int32_t tovaFileReadPeer(tova_file file, void* buffer, int32_t count)
{
    if (file < 0 || file >= int32_t(std::size(gFiles)) || !gFiles[file].fData)
        FuzzFail("a file read that was not open");
    OpenFile& f = gFiles[file];
    const int32_t n = std::min(count, f.fSize - f.fAt);
    if (n <= 0)
        return 0;
    memcpy(buffer, f.fData + f.fAt, size_t(n));
    f.fAt += n;
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    gTick = 0;
    gScreen.fWidth = kWidths[options & 3];
    gScreen.fHeight = gScreen.fWidth * 4 / 3;
    gScreen.fOpen = 0;
    if (!tova_std_memory_initialize(gArea, sizeof gArea))
        Fail("the tank did not start");
    const TTankUsage before = FuzzTankUsage();
    FixedString_Initialize();
    gPage = &body;
    gPagesRead = 0;
    ShowPage(options, body);
    gPage = nullptr;
    FixedString_Finalize();
    FuzzAbortUnlessTankUsage(before);
    tova_std_memory_finalize();
    return 0;
}
