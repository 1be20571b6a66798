// PDF glue library: font binding (which fonts and CMaps the host offers) and UTF-16 text for the host.
#include "docjoin/doc_join_private.h"

#include <cstring>

namespace {

// Substitutes for fonts a document names but does not embed: [ordering][serif].
const char* const kSubstitutes[4][2] = {
    {"KozGoPro-Medium", "KozMinPro-Regular"},
    {"AdobeMingStd-Light", "AdobeMingStd-Light"},
    {"AdobeSongStd-Light", "AdobeSongStd-Light"},
    {"AdobeMyungjoStd-Medium", "AdobeMyungjoStd-Medium"},
};

void* NewCounted(const char* text) {
    int32_t length = static_cast<int32_t>(strlen(text));
    auto* s = static_cast<uint8_t*>(TPDFStub_CountedStringNew(length));
    if (s != nullptr) {
        memcpy(s, &length, 4);
        memcpy(s + 4, text, static_cast<size_t>(length));
        s[4 + length] = s[5 + length] = 0;
    }
    return s;
}

// The font file the host holds for a name ("name.otf"), or null.
fz_font* LoadHostFont(fz_context* ctx, const char* name) {
    char resource[256];
    snprintf(resource, sizeof(resource), "%s.otf", name);
    int32_t length = 0;
    const uint8_t* data = TPDFStub_FontResourceData(resource, &length);
    if (data == nullptr || length <= 0) {
        return nullptr;
    }
    fz_font* font = nullptr;
    fz_try(ctx) {
        fz_buffer* buffer = fz_new_buffer_from_shared_data(ctx, data, static_cast<size_t>(length));
        fz_try(ctx) {
            font = fz_new_font_from_buffer(ctx, name, buffer, 0, 0);
        }
        fz_always(ctx) {
            fz_drop_buffer(ctx, buffer);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    }
    fz_catch(ctx) {
        font = nullptr;
    }
    return font;
}

// MuPDF asks for a composite font it cannot find: the host's font of that
// name, then the substitutes of its collection; null leaves MuPDF's own.
fz_font* LoadCJKFont(fz_context* ctx, const char* name, int ordering, int serif) {
    if (fz_font* font = LoadHostFont(ctx, name)) {
        return font;
    }
    static const int32_t kOrderings[] = {/* FZ_ADOBE_CNS */ 1, /* FZ_ADOBE_GB */ 2, /* FZ_ADOBE_JAPAN */ 0, /* FZ_ADOBE_KOREA */ 3};
    if (ordering < 0 || ordering > 3) {
        return nullptr;
    }
    int32_t index = kOrderings[ordering];
    for (int32_t which = 0; which < (index == 0 ? 2 : 1); which++) {
        if (fz_font* font = LoadHostFont(ctx, DocJoinFont_SubstituteName(index, serif != 0, which))) {
            return font;
        }
    }
    return nullptr;
}

}  // namespace

const char* DocJoinFont_SubstituteName(int32_t ordering, bool serif, int32_t which) {
    if (ordering < 0 || ordering > 3) {
        return nullptr;
    }
    // For Japan1 the other style of the pair is tried second.
    bool style = which == 0 ? serif : !serif;
    return kSubstitutes[ordering][style ? 1 : 0];
}

bool DocJoinFont_HasResource(bool font_kind, const char* name) {
    char resource[256];
    snprintf(resource, sizeof(resource), font_kind ? "%s.otf" : "%s", name);
    int32_t length = 0;
    if (TPDFStub_FontResourceData(resource, &length) != nullptr) {
        return true;
    }
    return TPDFStub_MemoryQuery(resource) != 0;
}

bool DocJoinFont_IsHostCIDFont(const char* registry, const char* ordering, int32_t supplement, int32_t style,
                               int32_t* font, int32_t* outline) {
    void* r = NewCounted(registry);
    void* o = NewCounted(ordering);
    bool answer = false;
    if (r != nullptr && o != nullptr) {
        answer = TPDFStub_FontCIDCheck(static_cast<const char*>(r) + 4, static_cast<const char*>(o) + 4, supplement, style,
                                       font, outline) == 0;
    }
    if (r != nullptr) {
        TPDFStub_CountedStringFree(r);
    }
    if (o != nullptr) {
        TPDFStub_CountedStringFree(o);
    }
    return answer;
}

void DocJoinFont_Install(KitContext* kit) {
    fz_install_load_system_font_funcs(kit->fFz, nullptr, LoadCJKFont, nullptr);
}

void* DocJoin_NewCountedUTF16(const int32_t* code_points, int32_t count) {
    int32_t units = 0;
    for (int32_t i = 0; i < count; i++) {
        units += code_points[i] >= 0x10000 && code_points[i] <= 0x10FFFF ? 2 : 1;
    }
    int32_t bytes = units * 2;
    auto* s = static_cast<uint8_t*>(TPDFStub_CountedStringNew(bytes));
    if (s == nullptr) {
        return nullptr;
    }
    memcpy(s, &bytes, 4);
    uint8_t* at = s + 4;
    auto put = [&at](uint32_t unit) {
        at[0] = static_cast<uint8_t>(unit & 0xFF);
        at[1] = static_cast<uint8_t>(unit >> 8);
        at += 2;
    };
    for (int32_t i = 0; i < count; i++) {
        auto cp = static_cast<uint32_t>(code_points[i]);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp > 0x10FFFF ? 63 : cp);
        }
    }
    put(0);
    return s;
}

void* DocJoin_NewCountedUTF16FromUTF8(const char* text) {
    int32_t length = static_cast<int32_t>(strlen(text));
    // Each UTF-8 sequence is one code point: the byte count bounds the count.
    int32_t stack[512];
    int32_t* points = length <= 512 ? stack : static_cast<int32_t*>(TPDFStub_MemoryAllocate(sizeof(int32_t) * static_cast<size_t>(length)));
    if (points == nullptr) {
        return nullptr;
    }
    int32_t count = 0;
    for (const char* p = text; *p != 0;) {
        int c = 0;
        p += fz_chartorune(&c, p);
        points[count++] = c;
    }
    void* s = DocJoin_NewCountedUTF16(points, count);
    if (points != stack) {
        TPDFStub_MemoryFree(points);
    }
    return s;
}
