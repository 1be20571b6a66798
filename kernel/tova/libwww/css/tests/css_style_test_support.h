// Shared fixture of the style tests: a tank, a store and a way to write declarations.
#pragma once

#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style.h"

// One value to write: a typed setter picked by the tuple type.
struct StyleDecl {
    int32_t name;
    int32_t type;
    int32_t flag;
    int32_t style_enum;
    int32_t value;
};

inline StyleDecl Enum(int32_t name, int32_t e, int32_t flag = 0) { return {name, TOVA_STYLE_TUPLE_ENUM, flag, e, 0}; }
inline StyleDecl Int(int32_t name, int32_t v, int32_t unit = TOVA_STYLE_UNIT_PX)
{
    return {name, TOVA_STYLE_TUPLE_INTEGER, unit, TOVA_STYLE_ENUM_ANON, v};
}
inline StyleDecl Color(int32_t name, uint32_t rgb, int32_t kind = TOVA_STYLE_COLOR_HEX6)
{
    return {name, TOVA_STYLE_TUPLE_COLOR, kind, TOVA_STYLE_ENUM_ANON, int32_t(rgb)};
}

inline TStyleTuple* WriteDecl(TStyleWriter* w, const StyleDecl& d)
{
    switch (d.type) {
    case TOVA_STYLE_TUPLE_ENUM:
        return TStyleWriter_SetEnum(w, d.name, d.flag, d.style_enum);
    case TOVA_STYLE_TUPLE_INTEGER:
        return TStyleWriter_SetInteger(w, d.name, d.flag, d.style_enum, d.value);
    case TOVA_STYLE_TUPLE_FLOAT:
        return TStyleWriter_SetFloat(w, d.name, d.flag, d.style_enum, d.value);
    case TOVA_STYLE_TUPLE_COLOR:
        return TStyleWriter_SetColor(w, d.name, d.flag, d.style_enum, uint32_t(d.value));
    case TOVA_STYLE_TUPLE_BITFLAG:
        return TStyleWriter_SetBitFlagWord(w, d.name, d.flag, d.style_enum, uint32_t(d.value));
    case TOVA_STYLE_TUPLE_STRING:
        return TStyleWriter_SetString(w, d.name, d.flag, d.style_enum, TFixedString{uint32_t(d.value)});
    case TOVA_STYLE_TUPLE_URL:
        return TStyleWriter_SetURL(w, d.name, d.flag, d.style_enum, tova_handle{uint32_t(d.value)});
    default:
        ADD_FAILURE() << "no setter for type " << d.type;
        return nullptr;
    }
}

class StyleStoreTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        fPage.fMarqueeSpeedFast = 10;
        fPage.fMarqueeSpeedNormal = 20;
        fPage.fMarqueeSpeedSlow = 30;
        fOwner.fOwner = &fPage;
        fOwner.fMediumWidth = 3;
        ASSERT_TRUE(ElementStyle_InitializeStore(&fStore, &fOwner, nullptr));
    }
    void TearDown() override
    {
        ElementStyle_FinalizeStore(&fStore);
        TovaTankTest::TearDown();
    }

    // Writes the declarations into `ref` over its current style; false when the writer failed.
    bool Write(TElementStyleRef* ref, const std::vector<StyleDecl>& decls, const TElementStyleRef* parent = nullptr,
               uint8_t origin = TOVA_STYLE_ORIGIN_AUTHOR)
    {
        const TElementStyleRef none = 0;
        TStyleWriter w;
        if (!TStyleWriter_Begin(&w, &fStore, ref, parent ? parent : &none, origin)) return false;
        for (const StyleDecl& d : decls) WriteDecl(&w, d);
        return TStyleWriter_End(&w);
    }

    // Begins a writer of a new style whose work buffer has only `room` bytes
    // left for tuples: no list grows that long by distinct names, so its
    // length is stood near the end (terminator and header counted) to check
    // the room rule itself.
    bool BeginWithRoom(TStyleWriter* w, TElementStyleRef* ref, uint8_t origin, int32_t room)
    {
        static const TElementStyleRef none = 0;
        if (!TStyleWriter_Begin(w, &fStore, ref, &none, origin)) return false;
        reinterpret_cast<TElementStyle*>(w->fBuffer)->fTupleLength = TOVA_STYLE_BUFFER_SIZE - 4 - 24 - room;
        return true;
    }

    // The store's owner: a parser with its page, holding only what the store reads.
    TCSSParserOwner fPage{};
    TCSSParser fOwner{};
    TElementStyleStore fStore;
};

// A reader over a reference for the life of a scope.
class ScopedReader {
public:
    ScopedReader(const TElementStyleRef* ref, TElementStyleStore* store) { TStyleReader_Open(&fReader, ref, store); }
    ~ScopedReader() { TStyleReader_Close(&fReader); }
    const TStyleReader* operator->() const { return &fReader; }
    const TStyleReader* get() const { return &fReader; }

private:
    TStyleReader fReader;
};
