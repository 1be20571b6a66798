// Texts of the page made the archetype set's.
#include "tova/libwww/netdoc/tova_archetype_text.h"

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// The page's texts are kept in the archetype set of the document's language
// set (Shift_JIS for a Japanese page, whether it came as UTF-8 or EUC-JP):
// wrapping, measuring, drawing and the host all read them in that set.

// A text of 0x01-0x7F bytes only is the same text in the archetype set when
// both sets keep ASCII bytes as they are and the converter has a way between
// them (without one the text disappears). A stateful set's escapes are ASCII
// bytes, so such a set never qualifies.
bool AsciiPassesThrough(const char* text, int32_t length, int32_t arch, int32_t source)
{
    for (int32_t i = 0; i < length; ++i)
        if (uint8_t(text[i]) - 1u >= 0x7Fu)
            return false;
    const TCharSetInfo* from = CharSetInfo_IDToInfo(source);
    const TCharSetInfo* to = CharSetInfo_IDToInfo(arch);
    constexpr uint8_t kNotPlain = TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE;
    return from && to && !(from->fFlags & kNotPlain) && !(to->fFlags & kNotPlain) && CharSet_HasRoute(arch, source);
}

// Room enough for the text in the archetype set. Without shift states every
// source character takes at least one byte, so the target's longest character
// per source byte bounds what the converter writes (its measure gives no more),
// and a text that fits the stack needs no measuring walk of its own.
int32_t ArchetypeBound(const char* text, int32_t length, int32_t arch, int32_t source)
{
    const TCharSetInfo* from = CharSetInfo_IDToInfo(source);
    const TCharSetInfo* to = CharSetInfo_IDToInfo(arch);
    if (from && to && !TCharSetInfo_DoesUseISO2022(from) && !TCharSetInfo_DoesUseISO2022(to) && to->fMaxBytes > 0 &&
        int64_t(to->fMaxBytes) * length <= TOVA_ARCHETYPE_STACK_BYTES)
        return int32_t(to->fMaxBytes) * length;
    TTextSlice measure{text, length};
    return CharSet_ConvertSS(nullptr, &measure, arch, source);
}

}  // namespace

bool ContentParser_ConvertText(int32_t arch, int32_t source, const char** io_text, int32_t* io_length, char* stack,
                               char** out_block)
{
    *out_block = nullptr;
    if (arch <= 0 || arch == source || *io_length <= 0)
        return true;
    if (AsciiPassesThrough(*io_text, *io_length, arch, source))
        return true;
    const int32_t bound = ArchetypeBound(*io_text, *io_length, arch, source);
    if (bound < 0)
        return false;
    char* buffer = stack;
    if (bound > TOVA_ARCHETYPE_STACK_BYTES) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
        buffer = static_cast<char*>(tova_std_memory_alloc(bound));
        if (buffer == nullptr)
            return false;
        *out_block = buffer;
    }
    TTextSlice span{*io_text, *io_length};
    const int32_t written = CharSet_ConvertSS(buffer, &span, arch, source);
    if (written < 0) {
        if (*out_block)
            tova_std_memory_free(*out_block);
        *out_block = nullptr;
        return false;
    }
    *io_text = buffer;
    *io_length = written;
    return true;
}

int32_t TPageOutline_ValueSet(const TPageOutline* tree)
{
    return CharSet_ReadAs(tree->fCharSet);
}

bool TPageOutline_ValuesInOtherSet(const TPageOutline* tree)
{
    const int32_t values = TPageOutline_ValueSet(tree);
    return tree->fArchCharSet > 0 && values >= 0 && tree->fArchCharSet != values;
}

int32_t TPageOutline_TextSet(const TPageOutline* tree)
{
    return TPageOutline_ValuesInOtherSet(tree) ? tree->fArchCharSet : TPageOutline_ValueSet(tree);
}

TOutlineValueText::~TOutlineValueText()
{
    if (fBlock)
        tova_std_memory_free(fBlock);
}

bool TOutlineValueText::ToTexts(const TPageOutline* tree, const char* text, int32_t length)
{
    return Take(tree, tree->fArchCharSet, TPageOutline_ValueSet(tree), text, length);
}

bool TOutlineValueText::ToValues(const TPageOutline* tree, const char* text, int32_t length)
{
    return Take(tree, TPageOutline_ValueSet(tree), tree->fArchCharSet, text, length);
}

bool TOutlineValueText::Take(const TPageOutline* tree, int32_t to, int32_t from, const char* text, int32_t length)
{
    fText = text;
    fLength = length;
    return !TPageOutline_ValuesInOtherSet(tree) ||
           ContentParser_ConvertText(to, from, &fText, &fLength, fStack, &fBlock);
}
