// Second-line strings: the least form of the growable text.
#include "tova/libtova/util/tova_string.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

// Texts live NUL-terminated in movable handles, so their bytes are touched only between a lock and
// its unlock. An editor holds that lock from open to close: the caller makes room, writes at
// fOffset and advances it by what was written. Closing ends the text behind the tail and gives
// spare capacity back.
TString String_NewSS(const char* text, int32_t length)
{
    if (length < 0)
        length = 0;
    TString s;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TSTRING);
        s = tova_std_vhandle_alloc(length + 1);
    }
    if (!s)
        return s;
    auto* bytes = static_cast<char*>(tova_std_vhandle_lock(s));
    if (text)
        tova_mem_copy(bytes, text, length);
    else
        tova_mem_fill(bytes, 0, length);
    bytes[length] = 0;
    tova_std_vhandle_unlock(s);
    return s;
}

int32_t TString_Length(TString string)
{
    if (!string)
        return 0;
    const int32_t n = tova_strlen(static_cast<const char*>(tova_std_vhandle_lock(string)));
    tova_std_vhandle_unlock(string);
    return n;
}

void TStringEditor_Open(TString string, TStringEditor* editor)
{
    editor->fBuffer = static_cast<char*>(tova_std_vhandle_lock(string));
    editor->fCapacity = tova_std_vhandle_size(string);
    editor->fStep = TOVA_STRING_EDITOR_STEP;
    editor->fOffset = tova_strlen(editor->fBuffer);
    editor->fTailLen = 0;
}

int32_t TStringEditor_Close(TString string, TStringEditor* editor)
{
    // The length comes from the two counts, not from a NUL, so bytes written without advancing
    // fOffset are lost or overwritten.
    const int32_t length = editor->fOffset + editor->fTailLen;
    editor->fBuffer[length] = 0;
    tova_std_vhandle_unlock(string);
    editor->fBuffer = nullptr;
    (void)tova_std_vhandle_realloc(string, length + 1);  // shrinking keeps the text either way
    return length;
}

tova_bool TStringEditor_MakeRoom(TString string, TStringEditor* editor, int32_t n)
{
    const int32_t needed = n + editor->fOffset + editor->fTailLen + 1;
    if (editor->fCapacity < needed) {
        // Unlocked, the handle may move while it is resized, so pointers taken from fBuffer
        // earlier are stale afterwards, even when growth fails.
        tova_std_vhandle_unlock(string);
        // A full step spares later inserts a resize: capacity 10 with 20 needed grows to 2050,
        // while a need of 5000 is taken as it is.
        const int32_t grown = editor->fCapacity + editor->fStep;
        const tova_bool ok = tova_std_vhandle_realloc(string, grown > needed ? grown : needed);
        editor->fBuffer = static_cast<char*>(tova_std_vhandle_lock(string));
        if (!ok)
            return tova_false;
        editor->fCapacity = tova_std_vhandle_size(string);
    }
    // The tail's old and new places may overlap. Its NUL is not moved; closing writes a new one.
    if (editor->fTailLen > 0)
        tova_mem_move(editor->fBuffer + editor->fOffset + n, editor->fBuffer + editor->fOffset, editor->fTailLen);
    return tova_true;
}

}  // namespace tova2
