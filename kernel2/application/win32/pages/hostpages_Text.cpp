// Second-line host layer: page texts and file reads.
#include "application/win32/pages/hostpages_Text.h"

#include "tova/libtova/memory/tova_memory.h"

#include "platform/sys/files.h"

#include <cstring>

namespace tova2 {

namespace {

// Builds NUL-terminated byte strings in kernel memory that the caller owns. PageText_Append is the
// one place where a TPageText grows, and PageText_AppendCS only measures its string and passes it
// on. Once an allocation fails, fFailed blocks further appends until PageText_Free resets the
// struct.
constexpr uint32_t kMemoryFrom_Pages = TOVA_MEMFROM_ANONYMOUS;

}  // namespace

tova_bool PageText_Append(TPageText* text, const char* bytes, int32_t length)
{
    if (text->fFailed || length < 0)
        return tova_false;
    // The extra byte is for the NUL: with 250 bytes held, appending 10 needs 261, so a capacity of
    // 256 doubles to 512.
    if (text->fLength + length + 1 > text->fCapacity) {
        int32_t capacity = text->fCapacity ? text->fCapacity : 256;
        while (capacity < text->fLength + length + 1)
            capacity *= 2;
        TovaMemoryFromScope from(kMemoryFrom_Pages);
        // The old buffer is freed only after the new one exists, so a failed allocation leaves the
        // earlier text readable.
        auto* grown = static_cast<char*>(tova_std_memory_alloc(capacity));
        if (!grown) {
            text->fFailed = tova_true;
            return tova_false;
        }
        if (text->fText) {
            std::memcpy(grown, text->fText, static_cast<size_t>(text->fLength));
            tova_std_memory_free(text->fText);
        }
        text->fText = grown;
        text->fCapacity = capacity;
    }
    // With length 0 the bytes may be null; an empty text still gets its buffer and NUL.
    if (length > 0)
        std::memcpy(text->fText + text->fLength, bytes, static_cast<size_t>(length));
    text->fLength += length;
    text->fText[text->fLength] = 0;
    return tova_true;
}

tova_bool PageText_AppendCS(TPageText* text, const char* bytes)
{
    return PageText_Append(text, bytes, static_cast<int32_t>(std::strlen(bytes)));
}

void PageText_Free(TPageText* text)
{
    if (text->fText)
        tova_std_memory_free(text->fText);
    *text = TPageText{};
}

char* PageText_Copy(const char* bytes, int32_t length)
{
    if (length < 0)
        return nullptr;
    TovaMemoryFromScope from(kMemoryFrom_Pages);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

// An empty file gives a non-null empty string, so only null means failure.
char* PageText_ReadFile(const char* path, int32_t limit, int32_t* length)
{
    *length = 0;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return nullptr;
    const int64_t size = plat::FileSize(file);
    char* data = nullptr;
    if (size >= 0 && size <= limit) {
        TovaMemoryFromScope from(kMemoryFrom_Pages);
        data = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
    }
    // A short read counts as failure. The file is closed before the outcome is judged, so both
    // outcomes release it.
    const bool read = data && (size == 0 || plat::FileRead(file, data, static_cast<size_t>(size)) == size);
    (void)plat::FileClose(file);
    if (!read) {
        if (data)
            tova_std_memory_free(data);
        return nullptr;
    }
    data[size] = 0;
    *length = static_cast<int32_t>(size);
    return data;
}

}  // namespace tova2
