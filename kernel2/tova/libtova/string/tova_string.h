// Strings: growable NUL-terminated texts in variable-size handles.
//
// The block is usually larger than the text; the length is found by scanning
// for the NUL and the handle's usable size is the capacity. Texts are built
// and edited through a TStringEditor on the caller's stack, which keeps the
// string locked while a series of inserts runs and grows it by at least 2040
// bytes at a time; closing the editor gives the slack back. Suffixes name the
// text argument: SS pointer and length, CS NUL-terminated, TS another string,
// FS a fixed string.
#pragma once

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

using TString = tova_vhandle;

inline constexpr int32_t TOVA_STRING_EDITOR_STEP = 2040;

// Valid from open to close, while the string stays locked; nothing else may
// resize the string meanwhile. The text is the fOffset bytes before the write
// offset and the fTailLen bytes after it.
struct TStringEditor {
    char* fBuffer;  // the locked block
    int32_t fCapacity;
    int32_t fStep;
    int32_t fOffset;
    int32_t fTailLen;
};

// ---- Strings: nil when memory runs out ------------------------------------------------
// A nil text gives `length` zero bytes (an empty text with that room).
[[nodiscard]] TString String_NewSS(const char* text, int32_t length);
[[nodiscard]] TString String_NewCS(const char* text);
[[nodiscard]] TString String_NewTS(TString other);
// The text converted from `charset` into the archetype set of its language
// set, which goes to *out_archetype when given.
[[nodiscard]] TString String_NewConvertedSS(const char* text, int32_t length, int32_t charset, int32_t* out_archetype);

// The string, or nil with the old text kept when it cannot be resized.
[[nodiscard]] TString TString_SetSS(TString string, const char* text, int32_t length);
int32_t TString_Length(TString string);
tova_bool TString_EqualsSS(TString string, const char* text, int32_t length);
tova_bool TString_EqualsCS(TString string, const char* text);
tova_bool TString_EqualsTS(TString string, TString other);
// Ignoring ASCII case.
tova_bool TString_IEqualsSS(TString string, const char* text, int32_t length);
tova_bool TString_IEqualsCS(TString string, const char* text);
tova_bool TString_IEqualsTS(TString string, TString other);
// Removes up to `count` bytes at `position` and shrinks the string; answers
// the bytes removed (0 for a position at or past the end, or below 0, or a
// count below 0).
int32_t TString_RemoveRange(TString string, int32_t position, int32_t count);
// Removes every occurrence of the byte and shrinks the string; answers how many.
int32_t TString_RemoveChar(TString string, uint8_t byte);
[[nodiscard]] tova_bool TString_AppendTS(TString string, TString other);

// Writes the text (nil buffer: measures).
int32_t tova_format_string(char* buffer, TString string);

// ---- The editor --------------------------------------------------------------------------
// Opens at the end of the text.
void TStringEditor_Open(TString string, TStringEditor* editor);
// Terminates, unlocks and shrinks the string to its text; answers the length.
int32_t TStringEditor_Close(TString string, TStringEditor* editor);
enum : int32_t {
    TOVA_STRING_SEEK_SET = 0,  // n from the start
    TOVA_STRING_SEEK_CUR = 1,  // by n
    TOVA_STRING_SEEK_END = 2,  // n before the end
};
// 0, or -1 with the editor unchanged for another mode or an offset outside the text.
int32_t TStringEditor_Seek(TString string, TStringEditor* editor, int32_t mode, int32_t n);

// Inserts at the write offset and moves it past what they wrote. 1, or 0 when
// the string cannot grow (the text and the offsets are then unchanged and the
// buffer is the re-locked block, so the editor can still be closed).
[[nodiscard]] tova_bool TStringEditor_InsertChar(TString string, TStringEditor* editor, uint8_t byte);
[[nodiscard]] tova_bool TStringEditor_InsertSS(TString string, TStringEditor* editor, const char* text, int32_t length);
[[nodiscard]] tova_bool TStringEditor_InsertCS(TString string, TStringEditor* editor, const char* text);
[[nodiscard]] tova_bool TStringEditor_InsertTS(TString string, TStringEditor* editor, TString other);
[[nodiscard]] tova_bool TStringEditor_InsertFS(TString string, TStringEditor* editor, TFixedString fixed);
[[nodiscard]] tova_bool TStringEditor_InsertInt(TString string, TStringEditor* editor, int32_t value);
// tova_format_uint_padded; `upper` picks upper-case digits.
[[nodiscard]] tova_bool TStringEditor_InsertNumber(TString string, TStringEditor* editor, uint32_t value, int32_t base,
                                                   uint8_t pad, int32_t width, tova_bool upper);
// One byte up to 255, else two, high byte first.
[[nodiscard]] tova_bool TStringEditor_InsertLength(TString string, TStringEditor* editor, int32_t n);
// tova_format_collapse_space.
[[nodiscard]] tova_bool TStringEditor_InsertCollapsedSS(TString string, TStringEditor* editor, const char* text,
                                                        int32_t length, tova_bool trim);
// tova_format_escape.
[[nodiscard]] tova_bool TStringEditor_InsertURLEscapedSS(TString string, TStringEditor* editor, const char* text,
                                                         int32_t length, tova_bool upper);
// tova_format_unescape.
[[nodiscard]] tova_bool TStringEditor_InsertURLUnescapedSS(TString string, TStringEditor* editor, const char* text,
                                                           int32_t length);
// Converted from the source set to the target set; the bytes inserted (0 when
// the conversion fails, which inserts nothing) go to *out_written when given.
[[nodiscard]] tova_bool TStringEditor_InsertConvertedSS(TString string, TStringEditor* editor, const char* text,
                                                        int32_t length, int32_t source, int32_t target,
                                                        int32_t* out_written);

// A string's bytes while it is locked: a nil string reads as empty.
class TLockedString {
public:
    explicit TLockedString(TString string)
        : fString(string),
          fText(string ? static_cast<const char*>(tova2::tova_std_vhandle_lock(string)) : ""),
          fLength(string ? TString_Length(string) : 0)
    {
    }
    // Its first `length` bytes, where the holder keeps the length itself.
    TLockedString(TString string, int32_t length)
        : fString(string),
          fText(string ? static_cast<const char*>(tova2::tova_std_vhandle_lock(string)) : ""),
          fLength(string ? length : 0)
    {
    }
    ~TLockedString()
    {
        if (fString)
            tova2::tova_std_vhandle_unlock(fString);
    }
    TLockedString(const TLockedString&) = delete;
    TLockedString& operator=(const TLockedString&) = delete;
    const char* Text() const { return fText; }
    int32_t Length() const { return fLength; }

private:
    TString fString;
    const char* fText;
    int32_t fLength;
};

}  // namespace tova2
