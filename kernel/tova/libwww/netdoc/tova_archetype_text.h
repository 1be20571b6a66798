// Texts of the page made the set the page keeps its texts in.
#pragma once

#include <cstdint>

struct TPageOutline;

// Room on the stack for the converted texts of most pages; longer ones take a
// block of the tank.
constexpr int32_t TOVA_ARCHETYPE_STACK_BYTES = 512;
// A text kept in `source`'s set made `arch`'s into `stack` of
// TOVA_ARCHETYPE_STACK_BYTES when it fits, else into a block of the tank the
// caller frees (`out_block`); the text is left as it is when the sets agree.
// False when memory ran out or the text cannot be converted.
bool ContentParser_ConvertText(int32_t arch, int32_t source, const char** io_text, int32_t* io_length, char* stack,
                               char** out_block);

// The set the tree keeps its attribute values in: the page's own, or the one
// the parser read it in when it read it converted (ISO-2022-JP as Shift_JIS,
// UTF-16 as UTF-8); negative while it has none.
int32_t TPageOutline_ValueSet(const TPageOutline* tree);
// Whether the tree keeps its attribute values in another set than its texts:
// the values are the page's own bytes, the texts (and so a sheet's names and
// a script's strings) the archetype's.
bool TPageOutline_ValuesInOtherSet(const TPageOutline* tree);
// The set of the tree's texts (a script's strings): the archetype's when the
// values are in another, else the values' own (negative while it has none).
int32_t TPageOutline_TextSet(const TPageOutline* tree);

// An attribute value of the tree in the set of its texts (`ToTexts`), or a
// text in the set of its values (`ToValues`); as it came when the sets agree.
// A holder takes one text; the converted bytes live as long as it.
class TOutlineValueText {
public:
    TOutlineValueText() = default;
    TOutlineValueText(const TOutlineValueText&) = delete;
    TOutlineValueText& operator=(const TOutlineValueText&) = delete;
    ~TOutlineValueText();
    // False when memory ran out or the text cannot be had in the other set.
    bool ToTexts(const TPageOutline* tree, const char* text, int32_t length);
    bool ToValues(const TPageOutline* tree, const char* text, int32_t length);
    const char* fText = nullptr;
    int32_t fLength = 0;

private:
    bool Take(const TPageOutline* tree, int32_t to, int32_t from, const char* text, int32_t length);
    char fStack[TOVA_ARCHETYPE_STACK_BYTES];
    char* fBlock = nullptr;
};
