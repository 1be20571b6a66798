// pwssgen: draws the toolkit's built-in style resource ("PWSS", version 258) and writes it as a C++ byte table.
//
//   pwssgen OUT.inc [OUT.bin]
//
// The resource is 192,604 bytes: a 16-byte header, the eight class sections
// (3,616 bytes, so the pixel area starts at 3632) and 188,972 bytes of
// 32-bit pictures with alpha (pixel type 2: the top byte 0 is opaque, 0xFF
// transparent). The pictures are drawn here from a few shapes, so the look
// of every control is this project's own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTransparent = 0xFF000000u;
constexpr int32_t kPixelBase = 3632;
constexpr size_t kTotalBytes = 192604;

// ---- Pictures ---------------------------------------------------------------------------------------
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    Picture(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void Set(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint32_t Get(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void Fill(int x, int y, int fw, int fh, uint32_t c)
    {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i)
                Set(i, j, c);
    }
};

uint32_t Mix(uint32_t a, uint32_t b, int t256)
{
    auto ch = [&](int shift) {
        const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
        return uint32_t((ca * (256 - t256) + cb * t256) / 256) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// Whether (x, y) lies outside a rounded corner of radius r of a w × h box.
bool OutsideCorner(int x, int y, int w, int h, int r)
{
    if (r <= 0)
        return false;
    const int cx = x < r ? r - 1 : (x >= w - r ? w - r : -1);
    const int cy = y < r ? r - 1 : (y >= h - r ? h - r : -1);
    if (cx < 0 || cy < 0)
        return false;
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy > (r - 1) * (r - 1) + (r - 1);
}

// Whether (x, y) is on the one-pixel rim of the rounded box.
bool OnRim(int x, int y, int w, int h, int r)
{
    if (OutsideCorner(x, y, w, h, r))
        return false;
    return OutsideCorner(x - 1, y, w, h, r) || OutsideCorner(x + 1, y, w, h, r) || OutsideCorner(x, y - 1, w, h, r) ||
           OutsideCorner(x, y + 1, w, h, r) || x == 0 || y == 0 || x == w - 1 || y == h - 1;
}

struct BoxLook {
    uint32_t rim;
    uint32_t ring;   // a second ring inside the rim, kTransparent for none
    uint32_t top;    // the face at the top band
    uint32_t face;   // the face of the middle, uniform so that it tiles
    uint32_t bottom; // the face at the bottom band
    int band;        // the height of the top and bottom bands
    int radius;
};

Picture Box(int w, int h, const BoxLook& look)
{
    Picture p(w, h, kTransparent);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (OutsideCorner(x, y, w, h, look.radius))
                continue;
            if (OnRim(x, y, w, h, look.radius)) {
                p.Set(x, y, look.rim);
                continue;
            }
            uint32_t c = look.face;
            if (y < look.band)
                c = Mix(look.top, look.face, y * 256 / look.band);
            else if (y >= h - look.band)
                c = Mix(look.face, look.bottom, (y - (h - look.band) + 1) * 256 / look.band);
            p.Set(x, y, c);
        }
    }
    if (look.ring != kTransparent) {
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                if (OnRim(x - 1, y - 1, w - 2, h - 2, look.radius > 0 ? look.radius - 1 : 0))
                    p.Set(x, y, look.ring);
    }
    return p;
}

// A filled triangle pointing up (dir 0), down (1), left (2) or right (3), centred.
void Arrow(Picture& p, int dir, int size, uint32_t c)
{
    const int cx = p.w / 2, cy = p.h / 2;
    for (int i = 0; i < size; ++i) {
        const int half = i;
        for (int k = -half; k <= half; ++k) {
            switch (dir) {
            case 0: p.Set(cx + k, cy - size / 2 + i, c); break;
            case 1: p.Set(cx + k, cy + size / 2 - i, c); break;
            case 2: p.Set(cx - size / 2 + i, cy + k, c); break;
            default: p.Set(cx + size / 2 - i, cy + k, c); break;
            }
        }
    }
}

constexpr uint32_t kRim = 0x8A8A88, kFocus = 0x3C7FD0, kFocusRing = 0x9CC3F0, kPressedRim = 0x5E5E5C;
constexpr uint32_t kDisabledRim = 0xBDBDBB, kFaceTop = 0xFDFDFC, kFace = 0xECECE9, kFaceBottom = 0xD6D6D2;

Picture ButtonPicture(int state)
{
    switch (state) {
    // Focused and pressed, the label is the style's light text, as a focused
    // choice's is: the face takes the focus colour, darker when pressed.
    case 2: return Box(26, 26, {kFocus, kFocusRing, 0x5A96DC, kFocus, 0x3470BE, 4, 4});
    case 8: return Box(26, 26, {kPressedRim, kTransparent, 0x2A5C9E, 0x3268B0, 0x3C7FD0, 4, 4});
    case 1: return Box(26, 26, {kDisabledRim, kTransparent, 0xF6F6F6, 0xF0F0EF, 0xE8E8E7, 4, 4});
    default: return Box(26, 26, {kRim, kTransparent, kFaceTop, kFace, kFaceBottom, 4, 4});
    }
}

Picture FieldPicture(int w, int h, int state)
{
    switch (state) {
    // Focused, the field's text is the style's light text (shown when no
    // editor covers the field, as for a read-only one): the face takes the
    // focus colour, as a focused choice's does.
    case 2:
    case 8: return Box(w, h, {kFocus, kFocusRing, kFocus, kFocus, kFocus, 1, 3});
    case 1: return Box(w, h, {0xC8C8C6, kTransparent, 0xF2F2F2, 0xF2F2F2, 0xF2F2F2, 1, 3});
    case 6: return Box(w, h, {kFocus, kFocusRing, 0xEEF5FD, 0xEEF5FD, 0xEEF5FD, 1, 3});
    default: return Box(w, h, {kRim, kTransparent, 0xF4F4F4, 0xFFFFFF, 0xFFFFFF, 2, 3});
    }
}

// A choice's box: focused or open it is filled with the focus colour, as its
// text is then the style's light text for the focused state.
Picture ChoiceBodyPicture(int w, int h, int state)
{
    if (state == 2 || state == 6)
        return Box(w, h, {kFocus, kFocusRing, kFocus, kFocus, kFocus, 1, 3});
    return FieldPicture(w, h, state);
}

// Part 0 a check box, part 2 a radio button; state bit 0x40 checked.
Picture CheckPicture(int part, int state)
{
    const bool disabled = state & 1, focused = state & 2, pressed = state & 8, checked = state & 0x40;
    const uint32_t rim = disabled ? kDisabledRim : focused ? kFocus : kRim;
    const uint32_t face = disabled ? 0xF0F0F0 : pressed ? 0xDCDCD8 : 0xFFFFFF;
    const uint32_t mark = disabled ? 0xA0A0A0 : 0x26262A;
    Picture p = Box(14, 14, {rim, focused ? kFocusRing : kTransparent, face, face, face, 1, part == 2 ? 7 : 2});
    if (checked) {
        if (part == 2) {
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 14; ++x) {
                    const int dx = 2 * x + 1 - 14, dy = 2 * y + 1 - 14;
                    if (dx * dx + dy * dy <= 36)
                        p.Set(x, y, mark);
                }
        } else {
            const int pts[][2] = {{3, 7}, {4, 8}, {5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 5}, {10, 4}};
            for (const auto& q : pts) {
                p.Set(q[0], q[1], mark);
                p.Set(q[0], q[1] - 1, mark);
            }
        }
    }
    return p;
}

// A list row: state bits 1 disabled, 2 focused (the caret), 4 active (selected).
// The rows' text takes the list block's colours, white on the caret: the
// caret's face must be dark enough for it, selected or not.
Picture ListRowPicture(int state)
{
    const bool disabled = state & 1, caret = state & 2, selected = state & 4;
    uint32_t face = 0xFFFFFF;
    if (selected)
        face = disabled ? 0xB8C6D6 : (caret ? 0x2F6CBA : kFocus);
    else if (caret && !disabled)
        face = 0x2A5793;
    else if (disabled)
        face = 0xF2F2F2;
    Picture p(80, 25, face);
    if (caret) {
        const uint32_t line = selected ? 0x9CC3F0 : kFocus;
        for (int x = 0; x < 80; x += 2) {
            p.Set(x, 0, line);
            p.Set(x, 24, line);
        }
    }
    return p;
}

Picture ListFramePicture()
{
    Picture p(30, 30, kTransparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (x == 0 || y == 0 || x == 29 || y == 29)
                p.Set(x, y, kRim);
            else if (x == 1 || y == 1 || x == 28 || y == 28)
                p.Set(x, y, 0xE4E4E2);
        }
    return p;
}

Picture ChoiceArrowPicture(int state)
{
    // Focused or open the box is in the focus colour: the arrow is light on it.
    const uint32_t c = state == 1 ? 0xB0B0B0 : state == 2 ? 0xFFFFFF : state == 8 ? 0xDCE8F8 : 0x505050;
    Picture p(10, 10, kTransparent);
    Arrow(p, 1, 5, c);
    return p;
}

Picture ScrollPicture(int part, int state)
{
    const bool disabled = state == 1;
    const uint32_t rim = disabled ? 0xCDCDCB : kRim;
    const uint32_t track = disabled ? 0xF2F2F1 : 0xE4E4E2;
    const uint32_t knob = disabled ? 0xE4E4E2 : 0xBCBCB8;
    const uint32_t glyph = disabled ? 0xB4B4B4 : 0x404040;
    switch (part) {
    case 0: {  // vertical track, 9 × 48, one-pixel sides
        Picture p(9, 48, track);
        p.Fill(0, 0, 1, 48, rim);
        p.Fill(8, 0, 1, 48, rim);
        return p;
    }
    case 4: {  // horizontal track, 48 × 9
        Picture p(48, 9, track);
        p.Fill(0, 0, 48, 1, rim);
        p.Fill(0, 8, 48, 1, rim);
        return p;
    }
    case 1:
        return Box(9, 48, {rim, kTransparent, knob, knob, knob, 1, 3});
    case 5:
        return Box(48, 9, {rim, kTransparent, knob, knob, knob, 1, 3});
    case 8:
        return Picture(9, 9, disabled ? 0xF2F2F1 : 0xECECE9);
    default: {  // arrows 2 up, 3 down, 6 left, 7 right
        Picture p = Box(9, 9, {rim, kTransparent, kFaceTop, kFace, kFace, 1, 2});
        const int dir = part == 2 ? 0 : part == 3 ? 1 : part == 6 ? 2 : 3;
        Arrow(p, dir, 3, glyph);
        return p;
    }
    }
}

// ---- The resource ----------------------------------------------------------------------------------------
class Writer {
public:
    std::vector<uint8_t> bytes;
    void Word(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    }
    void Zero(int n) { bytes.insert(bytes.end(), size_t(n), 0); }
};

struct Skin {
    bool present;
    int left, right, top, bottom, type, centerType;
    uint32_t centerColor;
    int32_t offset;
};

class Resource {
public:
    Writer head;
    Writer pixels;

    // Adds a picture to the pixel area; its offset from the pixel base.
    int32_t Add(const Picture& p)
    {
        const int32_t offset = int32_t(pixels.bytes.size());
        pixels.Word(2);
        pixels.Word(0xDEADBEEF);
        pixels.Word(0xDEADBEEF);
        pixels.Word(uint32_t(p.w));
        pixels.Word(uint32_t(p.h));
        pixels.Word(uint32_t(p.w * 4));
        pixels.Word(0);
        pixels.Word(0);  // no mask
        pixels.Word(0);  // no palette
        pixels.Word(0);  // the pixels follow the header
        pixels.Word(0);
        for (uint32_t c : p.px)
            pixels.Word(c);
        return offset;
    }
    void Entry(const Skin& s)
    {
        head.Word(s.present ? 1 : 0);
        head.Word(uint32_t(s.left));
        head.Word(uint32_t(s.right));
        head.Word(uint32_t(s.top));
        head.Word(uint32_t(s.bottom));
        head.Word(uint32_t(s.type));
        head.Word(uint32_t(s.centerType));
        head.Word(s.centerColor);
        head.Word(uint32_t(s.offset));
    }
};

constexpr int kSeparate = 1, kStretch = 3, kTile = 0, kUndrawn = 2;

Skin Separate(int32_t offset, int l, int r, int t, int b, int center, uint32_t color)
{
    return {true, l, r, t, b, kSeparate, center, color, offset};
}
Skin Stretched(int32_t offset) { return {true, 0, 0, 0, 0, kStretch, 0, 0, offset}; }

std::vector<uint8_t> Build()
{
    Resource r;
    Writer& h = r.head;
    h.bytes.insert(h.bytes.end(), {'P', 'W', 'S', 'S'});
    h.Word(258);
    h.Word(kPixelBase);
    h.Word(0xFFFFFFFF);

    // Button: 108 reserved, draw type, states 0, 2, 8, 1.
    h.Zero(108);
    h.Word(2);
    const int buttonStates[] = {0, 2, 8, 1};
    const uint32_t buttonCenters[] = {0xF8F8F6, 0xA7A8AB, 0xC4C3BD, 0xFAFAFB};
    for (int i = 0; i < 4; ++i)
        r.Entry(Separate(r.Add(ButtonPicture(buttonStates[i])), 4, 4, 4, 4, kTile, buttonCenters[i]));

    // Text: 88 reserved, words 22 and 23, 40 reserved, draw type.
    h.Zero(88);
    h.Word(9);
    h.Word(5);
    h.Zero(40);
    h.Word(2);
    for (int s : buttonStates)
        r.Entry(Separate(r.Add(FieldPicture(94, 26, s)), 4, 4, 4, 4, kTile, s == 0 ? 0xFFFFFF : 0));

    // Check box parts 0 and 2: 96 reserved, draw type, eight states.
    const int checkStates[] = {0, 2, 8, 1, 64, 66, 72, 65};
    for (int part : {0, 2}) {
        h.Zero(96);
        h.Word(2);
        for (int s : checkStates)
            r.Entry(Separate(r.Add(CheckPicture(part, s)), 3, 3, 3, 3, kTile, 0));
    }

    // List: 88 reserved, words 22 and 23, 56 reserved, draw type; part 0
    // rows (shared with the choice), part 1 one frame picture for four states.
    h.Zero(88);
    h.Word(9);
    h.Word(5);
    h.Zero(56);
    h.Word(2);
    const int rowStates[] = {0, 2, 4, 1, 6, 3, 5, 7};
    int32_t rowOffsets[8];
    for (int i = 0; i < 8; ++i) {
        rowOffsets[i] = r.Add(ListRowPicture(rowStates[i]));
        r.Entry(Separate(rowOffsets[i], 0, 0, 2, 2, kTile, rowStates[i] == 0 ? 0xFFFFFF : 0));
    }
    const int32_t frame = r.Add(ListFramePicture());
    for (int i = 0; i < 4; ++i)
        r.Entry(Separate(frame, 2, 2, 2, 2, kUndrawn, 0));

    // Choice: 88 reserved, word 22, 104 reserved, words 27 and 28, 56 reserved, draw type.
    h.Zero(88);
    h.Word(10);
    h.Zero(104);
    h.Word(9);
    h.Word(5);
    h.Zero(56);
    h.Word(2);
    for (int s : {0, 2, 1})
        r.Entry(Separate(r.Add(ChoiceBodyPicture(94, 26, s)), 4, 4, 4, 4, kTile, s == 0 ? 0xFFFFFF : 0));
    r.Entry(Separate(r.Add(ChoiceBodyPicture(80, 26, 6)), 4, 4, 4, 4, kTile, 0));
    for (int s : {0, 1, 2, 8})
        r.Entry(Stretched(r.Add(ChoiceArrowPicture(s))));
    for (int i = 0; i < 8; ++i)
        r.Entry(Separate(rowOffsets[i], 0, 0, 2, 2, kTile, rowStates[i] == 0 ? 0xFFFFFF : 0));
    for (int i = 0; i < 4; ++i)
        r.Entry(Skin{false, 0, 0, 0, 0, 0, 0, 0, 0});

    // Scroll bar: 12 reserved, words 25 and 26, 48 reserved, draw type; states 0 and 1, parts 0 to 8.
    h.Zero(12);
    h.Word(0);
    h.Word(0);
    h.Zero(48);
    h.Word(2);
    for (int state : {0, 1}) {
        for (int part = 0; part <= 8; ++part) {
            const int32_t at = r.Add(ScrollPicture(part, state));
            switch (part) {
            case 0: r.Entry(Separate(at, 1, 1, 0, 0, kTile, 0)); break;
            case 4: r.Entry(Separate(at, 0, 0, 1, 1, kTile, 0)); break;
            case 1:
            case 5: r.Entry(Separate(at, 3, 3, 3, 3, kTile, 0)); break;
            default: r.Entry(Stretched(at)); break;
            }
        }
    }

    // Pane: words 22 and 23.
    h.Word(9);
    h.Word(5);

    if (h.bytes.size() != size_t(kPixelBase)) {
        std::fprintf(stderr, "pwssgen: sections end at %zu, not %d\n", h.bytes.size(), kPixelBase);
        std::exit(1);
    }
    std::vector<uint8_t> all = h.bytes;
    all.insert(all.end(), r.pixels.bytes.begin(), r.pixels.bytes.end());
    if (all.size() != kTotalBytes) {
        std::fprintf(stderr, "pwssgen: %zu bytes, not %zu\n", all.size(), kTotalBytes);
        std::exit(1);
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pwssgen OUT.inc [OUT.bin]\n");
        return 2;
    }
    const std::vector<uint8_t> data = Build();
    std::ofstream out(argv[1]);
    out << "// Generated by tools/pwssgen: the built-in style resource, " << data.size() << " bytes.\n";
    for (size_t i = 0; i < data.size(); ++i) {
        out << unsigned(data[i]) << ',';
        if (i % 32 == 31)
            out << '\n';
    }
    out << '\n';
    if (!out)
        return 1;
    if (argc > 2) {
        std::ofstream bin(argv[2], std::ios::binary);
        bin.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!bin)
            return 1;
    }
    return 0;
}
