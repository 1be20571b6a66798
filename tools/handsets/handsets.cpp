// handsets: draws the project's own handset skins and the main program's bitmap resources.
//
//   handsets OUTPUT_FOLDER
//
// writes, below OUTPUT_FOLDER (the installation, build/bin):
//   Terminals/<handset>/specification.dat  the key file (written by the skin itself)
//   Terminals/<handset>/keypad.bmp         the handset body with its keys: at rest
//                                          on the left, every key pressed on the right
//   Terminals/<handset>/screen.bmp         the screen part, which the browser's own
//                                          window shows
//   res/bitmap<id>.bmp                     the built-in handset in eight themes (293,
//                                          354, 358, 501-505), their previews (506,
//                                          508-514), the scroll toggle (180), the
//                                          button pictures of the main tool bar (128)
//                                          and the URL bar (264), the status bar's
//                                          lock mark (146), and the status
//                                          indicator's background and marks (287,
//                                          348-351)
//
// One handset per kernel generation. Every keypad keeps the system's standard
// keypad geometry (the cursor pad at the place of the skin's built-in pad
// shapes), so that the shaped hit regions of buttons 12 to 16 fit; the
// handsets differ in their bodies, colours, keys, screens and preferences.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/status_indicator.h"
#include "app/shell/bars.h"
#include "app/shell/containers.h"
#include "app/shell/skin.h"
#include "app/shell/terminal_list.h"
#include "common/mbtext.h"
#include "common/operator_style_sheet.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/codepage.h"
#include "platform/sys/path.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"

namespace {

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using gfx::Rgb;
using sk3::CRect;

// ---- painting helpers ---------------------------------------------------------------------

Rgb Mix(Rgb a, Rgb b, double t)
{
    const auto ch = [&](int s) {
        const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
        return static_cast<Rgb>(std::clamp(v, 0.0, 255.0) + 0.5) << s;
    };
    return ch(16) | ch(8) | ch(0);
}
Rgb Lighter(Rgb c, double t) { return Mix(c, 0xFFFFFF, t); }
Rgb Darker(Rgb c, double t) { return Mix(c, 0x000000, t); }
// Print on a body: dark on a light body, light on a dark one.
Rgb InkOn(Rgb c)
{
    const double luminance = 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
    return luminance > 128 ? Darker(c, 0.6) : Lighter(c, 0.65);
}

// The span [x0, x1) of a rounded rectangle on row y, empty outside it.
bool RoundSpan(const CRect& r, int32_t radius, int32_t y, double& x0, double& x1)
{
    if (y < r.top || y >= r.bottom)
        return false;
    const double cy = y + 0.5;
    double inset = 0;
    const double top = r.top + radius, bottom = r.bottom - radius;
    if (cy < top || cy > bottom) {
        const double d = cy < top ? top - cy : cy - bottom;
        inset = radius - std::sqrt(std::max(0.0, double(radius) * radius - d * d));
    }
    x0 = r.left + inset;
    x1 = r.right - inset;
    return x1 > x0;
}

// A rounded rectangle filled with a vertical gradient from `top` at its top
// to `bottom` at row `gradientEnd` (its bottom by default), edges smoothed.
void FillRound(gfx::DrawContext& dc, const CRect& r, int32_t radius, Rgb top, Rgb bottom, int32_t gradientEnd = 0)
{
    const int32_t span = (gradientEnd ? gradientEnd : r.bottom) - r.top;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        double x0 = 0, x1 = 0;
        if (!RoundSpan(r, radius, y, x0, x1))
            continue;
        const Rgb c = Mix(top, bottom, span > 1 ? std::min(1.0, double(y - r.top) / (span - 1)) : 0);
        for (int32_t x = static_cast<int32_t>(std::floor(x0)); x < static_cast<int32_t>(std::ceil(x1)); ++x) {
            const double cover = std::clamp(std::min(x + 1.0, x1) - std::max(double(x), x0), 0.0, 1.0);
            dc.blendPlot(x, y, c, static_cast<uint8_t>(cover * 255));
        }
    }
}

// A filled ellipse with a vertical gradient.
void FillOval(gfx::DrawContext& dc, const CRect& r, Rgb top, Rgb bottom)
{
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double ax = r.width() / 2.0, ay = r.height() / 2.0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            // Four samples per pixel for a smooth edge.
            int inside = 0;
            for (double sy : {0.25, 0.75})
                for (double sx : {0.25, 0.75}) {
                    const double nx = (x + sx - cx) / ax, ny = (y + sy - cy) / ay;
                    inside += nx * nx + ny * ny <= 1.0;
                }
            if (inside)
                dc.blendPlot(x, y, Mix(top, bottom, double(y - r.top) / std::max(1, r.height() - 1)),
                             static_cast<uint8_t>(inside * 255 / 4));
        }
}

void FillPolygon(gfx::DrawContext& dc, const std::vector<gfx::Point>& points, Rgb color)
{
    dc.pen.reset();
    dc.brush = gfx::ColorRefFromRgb(color);
    gfx::Polygon(dc, points.data(), static_cast<int32_t>(points.size()));
}

std::string Ansi(const char* utf8) { return plat::Utf8ToAnsi(utf8).value_or(""); }

const plat::text::Font* Font(int32_t height, bool bold = false)
{
    static std::vector<std::unique_ptr<plat::text::Font>> fonts;
    plat::text::FontRequest request;
    request.face = Ansi("ＭＳ ゴシック");
    request.height = -height;
    request.weight = bold ? 700 : 400;
    request.charset = plat::text::kCharsetShiftJis;
    fonts.push_back(plat::text::Font::Create(request));
    return fonts.back().get();
}

void TextCentred(gfx::DrawContext& dc, const plat::text::Font* font, const CRect& r, const std::string& text, Rgb ink)
{
    const int32_t w = ui::TextWidth(font, text), h = ui::TextHeight(font);
    ui::TextDraw(dc, font, r.left + (r.width() - w) / 2, r.top + (r.height() - h) / 2, text, gfx::ColorRefFromRgb(ink));
}

// ---- the handsets -------------------------------------------------------------------------

enum class Body { Flip, Bar, Slide };
enum class Keys { Round, Square, Pill, Flat };

struct Handset {
    const char* folder;
    const char* label;
    const char* generation;
    const char* kernel;
    int32_t version;
    Body body;
    Keys keys;
    Rgb shell;    // body colour
    Rgb trim;     // bezel and accents
    Rgb keyFace;  // keys at rest
    Rgb keyInk;
    Rgb glow;     // keys pressed
    int32_t screenWidth;
    int32_t screenHeight;
    bool sideKeys;      // the small keys beside the soft keys
    bool functionRow;   // mail, clear and menu above the digits
    int32_t maxPage;    // the kernel's page-size limit
    bool scripts;
};

const Handset kHandsets[] = {
    {"NX401", "NX-401", "BREK04", "nexasim_0401.dll", 161, Body::Flip, Keys::Square, 0xA8B0B8, 0x50585F, 0xF4F4F0,
     0x202020, 0x9CC8FF, 128, 160, false, false, 10240, false},
    {"NX501", "NX-501", "BREK05-1st", "nexasim_0501.dll", 162, Body::Flip, Keys::Round, 0x24407A, 0x101C38, 0xDDE6F4,
     0x102040, 0x7FE0FF, 176, 208, false, true, 20480, false},
    {"NX502", "NX-502", "BREK05-2nd", "nexasim_0502.dll", 163, Body::Bar, Keys::Pill, 0xB02020, 0x501010, 0xF6E8E8,
     0x401010, 0xFFD060, 176, 220, true, true, 30720, false},
    {"NX602", "NX-602", "BREK06-2nd", "nexasim_0602.dll", 164, Body::Flip, Keys::Round, 0xD8C08C, 0x6E5A34, 0xFFF8E8,
     0x4A3A1A, 0xFFE070, 240, 267, true, true, 102400, false},
    {"NX702", "NX-702", "BREK07-2nd", "nexasim_0702.dll", 165, Body::Bar, Keys::Flat, 0x202428, 0x0A0C0E, 0x3A4048,
     0xF0F0F0, 0x40C0FF, 240, 320, true, true, 102400, true},
    {"NX801", "NX-801", "BREK08-1st", "nexasim_0801.dll", 170, Body::Flip, Keys::Pill, 0xE888B0, 0x8A3A5E, 0xFFF0F6,
     0x6A1A3E, 0xFF3C8C, 240, 320, true, true, 307200, true},
    {"NX802", "NX-802", "BREK08-2nd", "nexasim_0802.dll", 171, Body::Slide, Keys::Square, 0xF2F2F2, 0x7A8088, 0xFFFFFF,
     0x303438, 0x60E080, 240, 400, true, true, 512000, true},
    {"NX901", "NX-901", "BREK09-1st", "nexasim_0901.dll", 172, Body::Slide, Keys::Pill, 0x1E4A66, 0x0C2030, 0xD4DCE4,
     0x0C2030, 0x40E0FF, 240, 432, true, true, 1024000, true},
};

// ---- the standard keypad ------------------------------------------------------------------

struct Key {
    int32_t action;
    int32_t longAction;
    CRect rect;
    const char* label;   // UTF-8
    const char* small;   // UTF-8, under the label
};

// Digits, star and hash (buttons 0 to 11), in the built-in order.
const Key kDigits[] = {
    {0, -1, {100, 314, 156, 345}, "0", "わ"}, {1, -1, {42, 200, 100, 231}, "1", "あ"},
    {2, -1, {100, 200, 156, 231}, "2", "か"}, {3, -1, {156, 200, 213, 231}, "3", "さ"},
    {4, -1, {42, 238, 100, 269}, "4", "た"},  {5, -1, {100, 238, 156, 269}, "5", "な"},
    {6, -1, {156, 238, 213, 269}, "6", "は"}, {7, -1, {42, 276, 100, 307}, "7", "ま"},
    {8, -1, {100, 276, 156, 307}, "8", "や"}, {9, -1, {156, 276, 213, 307}, "9", "ら"},
    {10, -1, {42, 314, 100, 345}, "*", ""},   {11, -1, {156, 314, 213, 345}, "#", ""},
};
// The cursor pad (buttons 12 to 16): up, down, left, right and the centre key.
const Key kPad[] = {
    {14, -2, {93, 35, 163, 69}, "", ""},   {15, -2, {93, 96, 163, 133}, "", ""},
    {16, -2, {79, 49, 113, 119}, "", ""},  {17, -2, {143, 49, 177, 119}, "", ""},
    {12, -2, {103, 59, 154, 110}, "", ""},
};
// Soft keys (17, 18), the small side keys (19, 20) and the function row (21 to 23).
const Key kSoft[] = {{20, -2, {42, 120, 81, 151}, "", ""}, {21, -2, {174, 120, 213, 151}, "", ""}};
const Key kSide[] = {{22, -2, {42, 16, 81, 47}, "", ""}, {23, -2, {174, 16, 213, 47}, "", ""}};
const Key kFunctions[] = {{24, -1, {42, 162, 100, 193}, "MAIL", ""},
                          {25, -1, {100, 162, 156, 193}, "CLR", ""},
                          {26, -1, {156, 162, 213, 193}, "MENU", ""}};

constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 392;

CRect Inset(const CRect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void DrawKey(gfx::DrawContext& dc, const Handset& h, const Key& key, bool pressed)
{
    CRect r = Inset(key.rect, 4);
    const Rgb face = pressed ? Mix(h.keyFace, h.glow, 0.55) : h.keyFace;
    const int32_t radius = h.keys == Keys::Round ? r.height() / 2 : h.keys == Keys::Pill ? 9 : h.keys == Keys::Square ? 4 : 2;
    // A shadow below, then the face; a pressed key sits lower.
    FillRound(dc, {r.left, r.top + 2, r.right, r.bottom + 2}, radius, Darker(h.shell, 0.45), Darker(h.shell, 0.55));
    if (pressed)
        r = {r.left, r.top + 1, r.right, r.bottom + 1};
    const bool flat = h.keys == Keys::Flat;
    FillRound(dc, r, radius, flat ? face : Lighter(face, 0.25), flat ? face : Darker(face, 0.12));
    if (pressed)
        FillRound(dc, Inset(r, 2), std::max(0, radius - 2), Lighter(h.glow, 0.35), Mix(face, h.glow, 0.3));
    const Rgb ink = pressed && flat ? 0xFFFFFF : h.keyInk;
    if (*key.small) {
        TextCentred(dc, Font(13, true), {r.left, r.top, r.left + r.width() / 2 + 4, r.bottom}, key.label, ink);
        TextCentred(dc, Font(10), {r.left + r.width() / 2 - 2, r.top + 2, r.right, r.bottom}, Ansi(key.small),
                    Mix(ink, face, 0.35));
    } else if (*key.label) {
        TextCentred(dc, Font(*key.label == '*' || *key.label == '#' ? 14 : 9, true), r, key.label, ink);
    }
}

void DrawSoftKey(gfx::DrawContext& dc, const Handset& h, const Key& key, bool pressed, bool left)
{
    DrawKey(dc, h, key, pressed);
    // A bar for the soft key's label on the screen, a dot for the side keys.
    const CRect r = Inset(key.rect, 4);
    const int32_t mid = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    gfx::FillRect(dc, {r.left + 8, mid - 1, r.right - 8, mid + 1},
                  gfx::ColorRefFromRgb(pressed ? 0xFFFFFF : Mix(h.keyInk, h.keyFace, 0.3)));
    (void)left;
}

void DrawPad(gfx::DrawContext& dc, const Handset& h, int pressedPart)
{
    // The ring under the four arrows, and the centre key.
    const CRect ring{78, 34, 178, 134};
    FillOval(dc, {ring.left - 2, ring.top, ring.right + 2, ring.bottom + 4}, Darker(h.shell, 0.5), Darker(h.shell, 0.5));
    FillOval(dc, ring, Lighter(h.keyFace, 0.2), Darker(h.keyFace, 0.15));
    const std::vector<std::vector<gfx::Point>> arrows = {
        {{128, 42}, {118, 52}, {138, 52}}, {{128, 126}, {118, 116}, {138, 116}},
        {{86, 84}, {96, 74}, {96, 94}},    {{170, 84}, {160, 74}, {160, 94}},
    };
    for (int part = 0; part < 4; ++part) {
        if (part == pressedPart) {
            const CRect glow[] = {{100, 36, 156, 62}, {100, 106, 156, 132}, {80, 56, 106, 112}, {150, 56, 176, 112}};
            FillOval(dc, glow[part], Lighter(h.glow, 0.4), h.glow);
        }
        FillPolygon(dc, arrows[static_cast<size_t>(part)], part == pressedPart ? 0xFFFFFF : h.keyInk);
    }
    const CRect centre{108, 64, 149, 105};
    FillOval(dc, {centre.left, centre.top + 2, centre.right, centre.bottom + 2}, Darker(h.shell, 0.4), Darker(h.shell, 0.4));
    const bool down = pressedPart == 4;
    FillOval(dc, down ? CRect{centre.left, centre.top + 1, centre.right, centre.bottom + 1} : centre,
             down ? Lighter(h.glow, 0.3) : Lighter(h.trim, 0.35), down ? h.glow : h.trim);
    TextCentred(dc, Font(10, true), down ? CRect{centre.left, centre.top + 1, centre.right, centre.bottom + 1} : centre,
                "OK", down ? InkOn(h.glow) : 0xFFFFFF);
}

void DrawBody(gfx::DrawContext& dc, const Handset& h)
{
    gfx::FillRect(dc, {0, 0, kWidth, kHeight}, gfx::ColorRefFromRgb(0xEEEEEE));
    const CRect outer{6, 0, kWidth - 6, kHeight - 4};
    switch (h.body) {
    case Body::Flip:
        // The lower half of a folding handset: the hinge across the top.
        FillRound(dc, {outer.left, 8, outer.right, outer.bottom}, 34, Lighter(h.shell, 0.15), Darker(h.shell, 0.2));
        FillRound(dc, {40, 0, kWidth - 40, 14}, 7, Lighter(h.trim, 0.3), h.trim);
        break;
    case Body::Bar:
        // One body with the screen part: the shading goes on where that part's ends.
        FillRound(dc, {outer.left, -40, outer.right, outer.bottom}, 40, h.shell, Darker(h.shell, 0.3));
        break;
    case Body::Slide:
        // The keypad plate slid out below the screen part, with its rails.
        FillRound(dc, {outer.left + 4, -30, outer.right - 4, outer.bottom}, 26, Darker(h.shell, 0.1), Darker(h.shell, 0.3));
        gfx::FillRect(dc, {outer.left + 8, 0, outer.left + 11, outer.bottom - 30}, gfx::ColorRefFromRgb(h.trim));
        gfx::FillRect(dc, {outer.right - 11, 0, outer.right - 8, outer.bottom - 30}, gfx::ColorRefFromRgb(h.trim));
        break;
    }
    // The maker's mark and the generation at the bottom edge.
    TextCentred(dc, Font(10), {0, kHeight - 40, kWidth, kHeight - 22}, h.generation, InkOn(h.shell));
}

// The keypad picture: at rest on the left half, every key pressed on the right.
std::unique_ptr<gfx::Surface> DrawKeypad(const Handset& h)
{
    auto picture = gfx::Surface::Create(2 * kWidth, kHeight + sk3::kPressedRows, 32);
    gfx::DrawContext whole(picture.get(), {}, picture->bounds());
    gfx::FillRect(whole, picture->bounds(), gfx::ColorRefFromRgb(0xEEEEEE));
    for (int half = 0; half < 2; ++half) {
        gfx::DrawContext dc(picture.get(), {half * kWidth, 0}, {half * kWidth, 0, (half + 1) * kWidth, kHeight});
        const bool pressed = half == 1;
        DrawBody(dc, h);
        // One pressed arrow is enough to cut each arrow's picture: each is clipped to its own shape.
        DrawPad(dc, h, -1);
        for (const Key& k : kDigits)
            DrawKey(dc, h, k, pressed);
        for (const Key& k : kSoft)
            DrawSoftKey(dc, h, k, pressed, &k == &kSoft[0]);
        if (h.sideKeys)
            for (const Key& k : kSide)
                DrawSoftKey(dc, h, k, pressed, &k == &kSide[0]);
        if (h.functionRow)
            for (const Key& k : kFunctions)
                DrawKey(dc, h, k, pressed);
    }
    // Pressed arrows and centre: the pad drawn once per pressed part in the
    // right half; each button's region keeps only its own part.
    for (int part = 0; part < 5; ++part) {
        auto pad = gfx::Surface::Create(kWidth, kHeight, 32);
        gfx::DrawContext pdc(pad.get(), {}, pad->bounds());
        DrawBody(pdc, h);
        DrawPad(pdc, h, part);
        const CRect r = kPad[part].rect;
        gfx::DrawContext to(picture.get(), {kWidth, 0}, {kWidth, 0, 2 * kWidth, kHeight});
        const gfx::DrawContext from(pad.get(), {}, pad->bounds());
        const plat::gfx::Region shape = sk3::CSK3StdSkin(plat::kNoWindow, true).GetHitRegion(part);
        gfx::BitBltThroughRegion(to, r.left, r.top, r.width(), r.height(), from, r.left, r.top, shape);
    }
    return picture;
}

// The screen part: the bezel around the screen, the speaker, the name.
std::unique_ptr<gfx::Surface> DrawScreenPart(const Handset& h, CRect& screen)
{
    const int32_t height = h.screenHeight + 64;
    auto picture = gfx::Surface::Create(kWidth, height, 32);
    gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    gfx::FillRect(dc, picture->bounds(), gfx::ColorRefFromRgb(0xEEEEEE));
    const int32_t radius = h.body == Body::Bar ? 40 : h.body == Body::Flip ? 34 : 26;
    const CRect outer{6, 4, kWidth - 6, height + (h.body == Body::Flip ? -6 : 40)};
    // A bar or slider goes on into the keypad below: its shading ends at this part's edge.
    FillRound(dc, outer, radius, Lighter(h.shell, 0.3), h.body == Body::Slide ? Darker(h.shell, 0.1) : h.shell,
              h.body == Body::Flip ? 0 : height);
    // The screen sits in a dark bezel below the speaker slot.
    const int32_t left = (kWidth - h.screenWidth) / 2;
    screen = {left, 40, left + h.screenWidth, 40 + h.screenHeight};
    // A wide screen reaches nearly to the edges: its bezel narrows with it.
    const int32_t side = std::min(6, (kWidth - h.screenWidth) / 2 - 3);
    FillRound(dc, {screen.left - side, screen.top - 8, screen.right + side, screen.bottom + 8}, std::max(3, side + 2),
              Darker(h.trim, 0.2), Darker(h.trim, 0.45));
    FillRound(dc, {kWidth / 2 - 22, 14, kWidth / 2 + 22, 19}, 2, Darker(h.shell, 0.6), Darker(h.shell, 0.4));
    TextCentred(dc, Font(9, true), {0, 20, kWidth, 32}, h.label, InkOn(Lighter(h.shell, 0.2)));
    gfx::FillRect(dc, screen, gfx::ColorRefFromRgb(0xFFFFFF));
    return picture;
}

// ---- the built-in handset's themes ----------------------------------------------------------

struct Theme {
    Rgb shell, trim, keyFace, keyInk, glow;
};
const Theme kThemes[8] = {
    {0xC8CCD2, 0x5A6068, 0xFAFAFA, 0x202020, 0x90C8FF}, {0x2A3E6A, 0x10182A, 0xDDE4F0, 0x101830, 0x80E0FF},
    {0xB42828, 0x4A1010, 0xF8ECEC, 0x401010, 0xFFD070}, {0x2E7A3E, 0x123018, 0xE8F6EA, 0x103018, 0xC8FF80},
    {0x1E1E22, 0x060608, 0x3C3C44, 0xF0F0F0, 0x50C0FF}, {0xE890B4, 0x883A60, 0xFFF0F6, 0x6A1A3E, 0xFFFFFF},
    {0xE0C890, 0x705C30, 0xFFF8E8, 0x4A3A1A, 0xFFE070}, {0x7050A8, 0x301C50, 0xF0E8FF, 0x2A1650, 0xFFB0FF},
};

Handset FromTheme(const Theme& t)
{
    Handset h{};
    h.generation = "nx-HTML";
    h.body = Body::Bar;
    h.keys = Keys::Round;
    h.shell = t.shell;
    h.trim = t.trim;
    h.keyFace = t.keyFace;
    h.keyInk = t.keyInk;
    h.glow = t.glow;
    h.sideKeys = true;
    h.functionRow = true;
    return h;
}

// 512 x 485: the keypad, every key pressed, the alternate soft-key band at
// row 392 and the pressed centre key at (359, 428).
std::unique_ptr<gfx::Surface> DrawTheme(const Theme& t)
{
    const Handset h = FromTheme(t);
    auto keypad = DrawKeypad(h);
    auto picture = gfx::Surface::Create(512, 485, 32);
    gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    gfx::FillRect(dc, picture->bounds(), gfx::ColorRefFromRgb(0xEEEEEE));
    const gfx::DrawContext from(keypad.get(), {}, keypad->bounds());
    gfx::BitBlt(dc, 0, 0, 512, kHeight, from, 0, 0);
    // The alternate band: the soft-key row with lit keys, both halves.
    gfx::BitBlt(dc, 0, 392, 512, 31, from, 0, 120);
    for (int half = 0; half < 2; ++half)
        for (const Key& k : kSoft) {
            const CRect r = Inset({k.rect.left + half * 256, 392 + (k.rect.top - 120), k.rect.right + half * 256,
                                   392 + (k.rect.bottom - 120)}, 8);
            FillRound(dc, r, 5, Lighter(t.glow, 0.4), t.glow);
        }
    // The pressed centre key below the band.
    gfx::BitBlt(dc, 359, 428, 51, 51, from, 256 + 103, 59);
    return picture;
}

// ---- output -----------------------------------------------------------------------------------

bool SaveBmp(const gfx::Surface& picture, const std::string& nativePath)
{
    sk3::CSK3DibSection dib;
    if (!dib.CreateDib(picture.width(), picture.height()))
        return false;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            dib.SetPixel(x, y, picture.pixel(x, y));
    return dib.SaveBMP(*plat::SystemPathFromNative(nativePath));
}

std::unique_ptr<gfx::Surface> Scaled(const gfx::Surface& from, int32_t w, int32_t h)
{
    auto to = gfx::Surface::Create(w, h, 32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The mean of the source pixels under the target pixel.
            const int32_t x0 = x * from.width() / w, x1 = std::max(x0 + 1, (x + 1) * from.width() / w);
            const int32_t y0 = y * from.height() / h, y1 = std::max(y0 + 1, (y + 1) * from.height() / h);
            uint64_t r = 0, g = 0, b = 0, n = 0;
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx) {
                    const Rgb p = from.pixel(sx, sy);
                    r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
                }
            to->setPixel(x, y, static_cast<Rgb>(((r / n) << 16) | ((g / n) << 8) | (b / n)));
        }
    return to;
}

std::unique_ptr<gfx::Surface> DrawScrollToggle()
{
    // Two 20 x 20 states, one above the other: "scroll down" and "scroll back up".
    auto picture = gfx::Surface::Create(20, 40, 32);
    gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    for (int state = 0; state < 2; ++state) {
        const CRect r{0, state * 20, 20, state * 20 + 20};
        FillRound(dc, r, 4, 0xF0F4FA, 0xB8C4D4);
        const int32_t cy = r.top + 10;
        FillPolygon(dc, state == 0 ? std::vector<gfx::Point>{{5, cy - 3}, {15, cy - 3}, {10, cy + 4}}
                                   : std::vector<gfx::Point>{{5, cy + 3}, {15, cy + 3}, {10, cy - 4}},
                    0x304050);
    }
    return picture;
}

// The status bar's padlock on the bar's own face: the closed shackle above
// a body with its key hole.
std::unique_ptr<gfx::Surface> DrawLockMark()
{
    constexpr int32_t m = sk3::kLockMarkSize;
    auto picture = gfx::Surface::Create(m, m, 32);
    gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    const gfx::ColorRef face = ui::SystemColor(ui::SysColor::ButtonFace);
    gfx::FillRect(dc, {0, 0, m, m}, face);
    gfx::FillRect(dc, {1, 6, 12, 13}, 0x0000A0C0);
    gfx::FillRect(dc, {3, 1, 10, 6}, 0x00404040);
    gfx::FillRect(dc, {5, 3, 8, 6}, face);
    return picture;
}

// The main tool bar's six 16 x 15 pictures side by side (back, forward,
// stop, reload, home, terminal choice), on the strip's background grey,
// which the bar shows as its own face.
constexpr int32_t kToolImageHeight = 15;
constexpr const char* kToolImages[][kToolImageHeight] = {
    {"................", "................", ".......k........", "......kk........", ".....kgk........",
     "....kggkkkkkkk..", "...kggggggggggk.", "..kggggggggggggk", "...kggggggggggk.", "....kggkkkkkkk..",
     ".....kgk........", "......kk........", ".......k........", "................", "................"},
    {"................", "................", "........k.......", "........kk......", "........kgk.....",
     "..kkkkkkkggk....", ".kggggggggggk...", "kggggggggggggk..", ".kggggggggggk...", "..kkkkkkkggk....",
     "........kgk.....", "........kk......", "........k.......", "................", "................"},
    {"................", ".....kkkkkk.....", "....krrrrrrk....", "...krrrrrrrrk...", "..krrwrrrrwrrk..",
     "..krrwwrrwwrrk..", "..krrrwwwwrrrk..", "..krrrrwwrrrrk..", "..krrrwwwwrrrk..", "..krrwwrrwwrrk..",
     "..krrwrrrrwrrk..", "...krrrrrrrrk...", "....krrrrrrk....", ".....kkkkkk.....", "................"},
    {"................", ".....bbbbb.b....", "...bbb...bbbb...", "..bb.......bb...", "..b.......bbb...",
     ".bb.............", ".b..............", ".b..............", ".b..............", ".bb.........bb..",
     "..b.........b...", "..bb.......bb...", "...bbb...bbb....", ".....bbbbb......", "................"},
    {"................", ".......kk.......", "......krrk......", ".....krrrrk.kk..", "....krrrrrrkyk..",
     "...krrrrrrrrkk..", "..krrrrrrrrrrk..", ".kkkkkkkkkkkkkk.", "..kyyyyyyyyyyk..", "..kyykkkyyyyyk..",
     "..kyykwkylllyk..", "..kyykwkylllyk..", "..kyykwkyyyyyk..", "..kkkkkkkkkkkk..", "................"},
    {"......kkkk......", ".....kddddk.....", ".....kllllk.....", ".....kllllk.....", ".....kllllk.....",
     ".....kddddk.....", ".....kwdwdk.....", ".....kddddk.....", ".....kwdwdk.....", ".....kddddk.....",
     ".....kwdwdk.....", ".....kddddk.....", ".....kwdwdk.....", ".....kddddk.....", "......kkkk......"},
};

// The URL bar's go button, 24 x 15.
constexpr const char* kGoImage[][kToolImageHeight] = {
    {"........................", "........................", "..............k.........", "..............kk........",
     "..............kgk.......", "..kkkkkkkkkkkkkggk......", "..kgggggggggggggggk.....", "..kggggggggggggggggk....",
     "..kgggggggggggggggk.....", "..kkkkkkkkkkkkkggk......", "..............kgk.......", "..............kk........",
     "..............k.........", "........................", "........................"},
};

// A strip of tool-bar pictures drawn from their letters, one colour each.
template <size_t N>
std::unique_ptr<gfx::Surface> DrawToolStrip(const char* const (&images)[N][kToolImageHeight], int32_t width)
{
    constexpr auto count = static_cast<int32_t>(N);
    auto picture = gfx::Surface::Create(count * width, kToolImageHeight, 32);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t y = 0; y < kToolImageHeight; ++y)
            for (int32_t x = 0; x < width; ++x) {
                Rgb c = 0xC0C0C0;
                switch (images[i][y][x]) {
                case 'k': c = 0x202020; break;
                case 'g': c = 0x30A040; break;
                case 'r': c = 0xD03020; break;
                case 'w': c = 0xFFFFFF; break;
                case 'b': c = 0x1050C0; break;
                case 'y': c = 0xE8D8A8; break;
                case 'l': c = 0x90C8F0; break;
                case 'd': c = 0x506070; break;
                default: break;
                }
                picture->setPixel(i * width + x, y, c);
            }
    return picture;
}

// The status indicator's rows: a light band closed by a rule. The marks are
// copied onto the band as they are, so each carries the rows it covers.
Rgb StatusRow(int32_t y)
{
    constexpr int32_t h = sk3::CStatusIndicator::kHeight;
    return y >= h - 1 ? 0x9AA4B0 : Mix(0xF7F9FB, 0xDCE2E9, double(y) / (h - 2));
}

std::unique_ptr<gfx::Surface> StatusPicture(int32_t width, int32_t height)
{
    auto picture = gfx::Surface::Create(width, height, 32);
    gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    const int32_t top = (sk3::CStatusIndicator::kHeight - height) / 2;
    for (int32_t y = 0; y < height; ++y)
        gfx::FillRect(dc, {0, y, width, y + 1}, gfx::ColorRefFromRgb(StatusRow(top + y)));
    return picture;
}

// 287 the background, 348 the padlock of a secure page, 349 the vibrating
// handset, 350 and 351 the two kinds of display-attribute mark.
std::vector<std::pair<uint32_t, std::unique_ptr<gfx::Surface>>> DrawStatusIndicator()
{
    constexpr Rgb kInk = 0x3A4450;
    std::vector<std::pair<uint32_t, std::unique_ptr<gfx::Surface>>> pictures;
    pictures.emplace_back(sk3::CStatusIndicator::kBackgroundBitmap, StatusPicture(4, sk3::CStatusIndicator::kHeight));

    constexpr int32_t m = sk3::CStatusIndicator::kMarkSize;
    auto lock = StatusPicture(m, m);
    {
        gfx::DrawContext dc(lock.get(), {}, lock->bounds());
        FillRound(dc, {2, 0, 8, 6}, 3, kInk, kInk);
        FillRound(dc, {4, 2, 6, 6}, 1, StatusRow(10), StatusRow(13));
        FillRound(dc, {1, 4, 9, 10}, 1, Lighter(kInk, 0.2), kInk);
        gfx::FillRect(dc, {4, 6, 6, 8}, gfx::ColorRefFromRgb(0xE8C050));
    }
    auto vibrate = StatusPicture(m, m);
    {
        gfx::DrawContext dc(vibrate.get(), {}, vibrate->bounds());
        FillRound(dc, {3, 0, 7, 10}, 1, kInk, kInk);
        gfx::FillRect(dc, {4, 1, 6, 5}, gfx::ColorRefFromRgb(0xBFD8F0));
        // Short strokes either side, staggered: the shaking.
        for (const int32_t x : {1, 8})
            for (const int32_t y : {2, 5})
                gfx::FillRect(dc, {x, y + (x > 4 ? 1 : 0), x + 1, y + 3 + (x > 4 ? 1 : 0)}, gfx::ColorRefFromRgb(kInk));
    }
    constexpr int32_t a = sk3::CStatusIndicator::kAttributeMarkSize;
    auto round = StatusPicture(a, a);
    {
        gfx::DrawContext dc(round.get(), {}, round->bounds());
        FillOval(dc, {0, 0, a, a}, 0x30C040, 0x008A20);
    }
    auto diamond = StatusPicture(a, a);
    {
        gfx::DrawContext dc(diamond.get(), {}, diamond->bounds());
        FillPolygon(dc, {{3, 0}, {6, 3}, {3, 6}, {0, 3}}, 0x2070C8);
    }
    uint32_t id = sk3::CStatusIndicator::kFirstMarkBitmap;
    for (auto* mark : {&lock, &vibrate, &round, &diamond})
        pictures.emplace_back(id++, std::move(*mark));
    return pictures;
}

void AddButtons(sk3::CSK3SkinButtonArray& buttons, const Key* keys, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        sk3::CSK3StdSkinButton b;
        b.action = keys[i].action;
        b.longAction = keys[i].longAction;
        b.imageRect = keys[i].rect;
        b.position = {keys[i].rect.left + kWidth, keys[i].rect.top};
        b.ranges.Add(keys[i].rect);
        buttons.Add(b);
    }
}

bool WriteHandset(const Handset& h, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    CRect screen;
    auto keypad = DrawKeypad(h);
    auto top = DrawScreenPart(h, screen);
    if (!SaveBmp(*keypad, folder + "/keypad.bmp") || !SaveBmp(*top, folder + "/screen.bmp"))
        return false;

    const std::string systemFolder = *plat::SystemPathFromNative(folder);
    sk3::CSK3StdSkin skin(plat::kNoWindow, true);
    skin.SetSkinName(h.folder);
    skin.SetSkinKernelName(h.kernel);
    skin.SetSkinKernelVersion(h.version);
    skin.SetSkinSize({kWidth, kHeight});
    skin.SetSkinBaseColor(0xEEEEEE);
    skin.SetSkinTelImageName(mbtext::JoinPath(systemFolder, "keypad.bmp"));
    skin.SetSkinTelImageRect({0, 0, kWidth, kHeight});
    skin.SetSkinBrowserArrang(5);
    skin.SetSkinBrowserWindowSize({kWidth, top->height()});
    skin.SetSkinBrowserImageName(mbtext::JoinPath(systemFolder, "screen.bmp"));
    skin.SetSkinBrowserImageRect({0, 0, kWidth, top->height()});
    skin.SetSkinBrowserArea(screen);
    skin.SetSkinBrowserFrameWidth(2);
    skin.SetSkinBrowserFrameColorTL(0x303030);
    skin.SetSkinBrowserFrameColorBR(0x909090);
    skin.SetSkinSoftkeyArea({screen.left, screen.bottom - 20, screen.right, screen.bottom});
    skin.SetSkinSelectSkinOnToolbar(120);
    skin.SetPrefMaxPageSize(h.maxPage);
    skin.SetPrefEnableJavaScript(h.scripts ? 1 : 0);
    skin.SetPrefEnableScrollbar(h.version >= 170 ? 1 : 0);
    skin.SetPrefEnableFrameSet(h.version >= 164 ? 1 : 0);
    skin.SetPrefL1CacheEntries(10);
    skin.SetPrefDefaultStyleSheet(kOperatorDefaultStyleSheet);
    // The skin's stock font sizes suit a 480-pixel screen; on these screens, half
    // as wide or less, they would leave about eight letters a line.
    static constexpr int32_t kQvgaFonts[7] = {5, 5, 6, 6, 8, 9, 12};
    static constexpr int32_t kNarrowFonts[7] = {5, 5, 5, 5, 6, 7, 9};
    const int32_t* fonts = h.screenWidth >= 240 ? kQvgaFonts : kNarrowFonts;
    skin.SetPrefFontSize1(fonts[0]);
    skin.SetPrefFontSize2(fonts[1]);
    skin.SetPrefFontSize3(fonts[2]);
    skin.SetPrefFontSize4(fonts[3]);
    skin.SetPrefFontSize5(fonts[4]);
    skin.SetPrefFontSize6(fonts[5]);
    skin.SetPrefFontSize7(fonts[6]);
    sk3::CSK3SkinButtonArray& buttons = skin.Buttons();
    buttons.RemoveAll();
    AddButtons(buttons, kDigits, std::size(kDigits));
    AddButtons(buttons, kPad, std::size(kPad));
    AddButtons(buttons, kSoft, std::size(kSoft));
    if (h.sideKeys)
        AddButtons(buttons, kSide, std::size(kSide));
    if (h.functionRow)
        AddButtons(buttons, kFunctions, std::size(kFunctions));
    std::filesystem::remove(folder + "/specification.dat");
    return skin.WriteKeyFile(mbtext::JoinPath(systemFolder, sk3::kKeyFileName), "nexasim handset", false, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: handsets OUTPUT_FOLDER\n");
        return 2;
    }
    if (!ui::DefaultFont()) {
        std::fprintf(stderr, "handsets: the Japanese Gothic face is not installed\n");
        return 1;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();
    for (const Handset& h : kHandsets)
        if (!WriteHandset(h, out + "/Terminals/" + h.folder)) {
            std::fprintf(stderr, "handsets: cannot write %s\n", h.folder);
            return 1;
        }
    std::filesystem::create_directories(out + "/res");
    const uint32_t previews[8] = {506, 508, 509, 510, 511, 512, 513, 514};
    for (int i = 0; i < 8; ++i) {
        auto theme = DrawTheme(kThemes[i]);
        const std::string id = std::to_string(sk3::GetThemeBitmapId(i));
        if (!SaveBmp(*theme, out + "/res/bitmap" + id + ".bmp"))
            return 1;
        gfx::DrawContext none(theme.get(), {}, theme->bounds());
        auto half = gfx::Surface::Create(256, kHeight, 32);
        gfx::DrawContext hdc(half.get(), {}, half->bounds());
        gfx::BitBlt(hdc, 0, 0, 256, kHeight, none, 0, 0);
        if (!SaveBmp(*Scaled(*half, 128, 196), out + "/res/bitmap" + std::to_string(previews[i]) + ".bmp"))
            return 1;
    }
    if (!SaveBmp(*DrawScrollToggle(), out + "/res/bitmap" + std::to_string(sk3::kScrollToggleBitmap) + ".bmp"))
        return 1;
    const std::string res = out + "/res/bitmap";
    if (!SaveBmp(*DrawToolStrip(kToolImages, 16), res + std::to_string(sk3::IDR_MAIN_TOOLBAR) + ".bmp") ||
        !SaveBmp(*DrawToolStrip(kGoImage, 24), res + std::to_string(sk3::IDR_URL_TOOLBAR) + ".bmp") ||
        !SaveBmp(*DrawLockMark(), res + std::to_string(sk3::IDB_LOCK_MARK) + ".bmp"))
        return 1;
    for (const auto& [id, picture] : DrawStatusIndicator())
        if (!SaveBmp(*picture, out + "/res/bitmap" + std::to_string(id) + ".bmp"))
            return 1;
    return 0;
}
