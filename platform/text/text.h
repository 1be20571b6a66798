// Font faces by name, pixel height, weight and style; extents and glyph drawing.
//
// Faces are found through fontconfig and drawn with FreeType, without hinting
// and from outlines only, so that the same font file draws the same pixels on
// every machine; at the sizes that the face's own size table keeps from
// smoothing (the small text sizes of the Japanese faces) without smoothing,
// as the desktop draws them. Face names arrive as ANSI (CP932) bytes, as the system keeps
// them; the desktop faces that the system asks for by name are mapped to the
// installed Japanese faces (FaceMapping). Characters that the chosen face
// lacks come from the pictogram face (private-use code points) and then from
// the default Japanese face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gfx.h"

namespace plat::text {

// Charset numbers of the desktop's logical fonts.
inline constexpr uint8_t kCharsetAnsi = 0;
inline constexpr uint8_t kCharsetDefault = 1;
inline constexpr uint8_t kCharsetShiftJis = 128;
inline constexpr uint8_t kCharsetGb2312 = 134;
inline constexpr uint8_t kCharsetBig5 = 136;

struct FontRequest {
    std::string face;         // ANSI; empty: the default face
    int32_t height = 0;       // < 0: character (em) height; > 0: cell height; 0: 16-pixel cell
    int32_t weight = 400;     // 100-900; 600 and above is drawn bold
    bool italic = false;
    uint8_t charset = kCharsetDefault;
};

struct FontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0;  // ascent + descent: the cell
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = 400;
    bool italic = false;
    bool fixedPitch = false;
    uint8_t charset = kCharsetShiftJis;
};

class Font {
public:
    // Nothing when no installed face can serve the request.
    [[nodiscard]] static std::unique_ptr<Font> Create(const FontRequest& request);
    virtual ~Font() = default;

    [[nodiscard]] virtual const FontMetrics& metrics() const = 0;
    [[nodiscard]] virtual const FontRequest& request() const = 0;
    // The file the face was loaded from.
    [[nodiscard]] virtual const std::string& file() const = 0;

    // Horizontal extent in pixels of a UTF-16 run and of a byte run in the
    // code page of the font's charset: Windows-1252 for the ANSI charset,
    // CP932 for any other (bytes that do not decode measure as one '?').
    [[nodiscard]] virtual int32_t extentUtf16(const char16_t* text, size_t length) const = 0;
    [[nodiscard]] virtual int32_t extentAnsi(const char* text, size_t length) const = 0;

    // Draws the run with its cell's top-left at (x, y) in the context's
    // coordinates, in `color`, over a transparent background. Returns the
    // advance.
    virtual int32_t drawUtf16(gfx::DrawContext& dc, int32_t x, int32_t y, const char16_t* text, size_t length,
                              gfx::ColorRef color) const = 0;
    virtual int32_t drawAnsi(gfx::DrawContext& dc, int32_t x, int32_t y, const char* text, size_t length,
                             gfx::ColorRef color) const = 0;
};

// Ownership by handle for callers that keep no C++ owners; FontNew gives
// nullptr when no face serves the request, FontDelete takes nullptr.
[[nodiscard]] Font* FontNew(const FontRequest& request);
void FontDelete(Font* font);

// A glyph bitmap as handset players take it: the byte run drawn with `font`
// in black at the top left of a one-bit top-down bitmap, white all over
// first, `rowBytes` * 8 pixels wide and `height` rows high; each row's first
// `rowBytes` bytes go to `out` one after another (ink is bit 1). False when
// no such bitmap can be made.
bool DrawAnsiGlyphRows(const Font& font, const char* text, size_t length, int32_t height, int32_t rowBytes,
                       uint8_t* out);

// One installed face as the enumeration reports it.
struct FaceInfo {
    std::string face;  // ANSI
    uint8_t charset = kCharsetAnsi;
    bool outline = true;  // scalable (the desktop's TrueType type)
    bool fixedPitch = false;
};

// Every installed face once per charset it serves (Shift_JIS for faces with
// Japanese coverage, ANSI for every face), in fontconfig's family order, and
// each of the mapped desktop faces of FaceMapping for the charsets of its target.
[[nodiscard]] std::vector<FaceInfo> EnumerateFaces();

// The desktop faces that are mapped, each with the installed family that
// stands in for it.
struct FaceMap {
    std::string_view desktopFace;  // UTF-8
    std::string_view installedFamily;
};
[[nodiscard]] const std::vector<FaceMap>& FaceMapping();

// The pictogram face file (the skin's). Until set: NEXASIM_PICTOGRAM_FONT, or
// skins/common/pictogram.bdf in the program's folder.
void SetPictogramFontFile(const std::string& path);
// The file in use.
[[nodiscard]] std::string PictogramFontFile();

// CP932 to UTF-16 for drawing, one unit per byte that does not decode ('?').
[[nodiscard]] std::u16string DecodeAnsi(const char* text, size_t length);
// Windows-1252, the code page of the ANSI charset, to UTF-16 for drawing;
// a byte the code page leaves open stands for itself.
[[nodiscard]] std::u16string DecodeWestern(const char* text, size_t length);
// UTF-8 to UTF-16 for drawing: a byte that opens no well-formed character
// becomes one U+FFFD and takes nothing after it along.
[[nodiscard]] std::u16string DecodeUtf8(const char* text, size_t length);

}  // namespace plat::text
