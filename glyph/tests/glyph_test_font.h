// The project's own handset font for the renderer's tests: the built-in
// font's glyphs are not ours to ship, so this writes a block of the same
// layout from glyphs drawn by rule, which a test can change glyph by glyph.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GlyphTestFont {
public:
    // Every glyph ink where its rule says (Ink), every design width 20.
    GlyphTestFont();

    // The glyph of the code holds exactly these (row, column) pixels of its cell.
    void SetInk(int32_t code, std::set<std::pair<int32_t, int32_t>> ink);
    void SetMissing(int32_t code);  // entry offset 0
    void SetBlank(int32_t code);    // entry without bitmap data
    void SetDesignWidth(int32_t code, int32_t width);
    // The glyph sub-table (0, 2, 3, 4 or 5) claims only this many glyphs.
    void SetGlyphCount(int32_t sub_table, int32_t count);

    bool Ink(int32_t code, int32_t row, int32_t column) const;
    std::vector<uint8_t> Build() const;

private:
    std::map<int32_t, std::set<std::pair<int32_t, int32_t>>> fInk;
    std::set<int32_t> fMissing;
    std::set<int32_t> fBlank;
    std::map<int32_t, int32_t> fDesignWidth;
    std::map<int32_t, int32_t> fGlyphCount;
};
