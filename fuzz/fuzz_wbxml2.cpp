// Fuzz target of the second line's binary XML reader and WBXML tokenizer.
//
// Input: one byte of options, then the document. Options: bits 0-2 the size
// of the pieces the document arrives in (1 to 8 times 5 bytes), bit 3 the
// output character set UTF-16BE instead of the document's, bit 4 Shift_JIS
// preset before the header. A resolver names every code (tags "t", attributes
// "a" with a value prefix, values "v", extensions "x") and takes every public
// identifier; the events are checked to lie in what was read. A crash, a hang
// or memory still held afterwards aborts.
#include <cstdio>
#include <cstdlib>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libxml/wbxml/tova_wbxmlreader.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

using namespace tova2;

tova_bool Begin(TWBXMLTokenResolver*, TFixedString) { return tova_true; }
tova_bool Name(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    arg->fResult = arg->fCode % 2 ? "t" : "tt";
    arg->fResultLength = arg->fCode % 2 ? 1 : 2;
    return arg->fCode % 7 != 3 ? tova_true : tova_false;
}
tova_bool Start(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    arg->fResult = arg->fCode % 3 ? "a" : "b";
    arg->fResultLength = 1;
    arg->fResult2 = "pre";
    arg->fResult2Length = 3;
    return tova_true;
}
tova_bool Value(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    arg->fResult = "v";
    arg->fResultLength = 1;
    return tova_true;
}
int32_t AttrExt(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    arg->fResult = "x";
    arg->fResultLength = 1;
    return 0;
}
int32_t ContentExt(TWBXMLTokenResolver*, TBinaryXMLReader*, TWBXMLTokenResolverArg* arg)
{
    if (arg->fExtDataLength < 0 || (arg->fExtDataLength > 0 && arg->fExtData == nullptr))
        abort();
    return TOVA_SINK_TAKEN;
}

int32_t Chars(void*, const char* text, int32_t start, int32_t length)
{
    if (length < 0 || start < 0 || (length > 0 && text == nullptr))
        abort();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    const char* doc = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t piece = 5 * ((options & 7) + 1);
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    {
        TTokenizerClass tokenizer_class;
        WBXMLTokenizer_Initialize(&tokenizer_class);
        TBinaryXMLReaderClass cls;
        BinaryXMLReader_Initialize(&cls, &tokenizer_class);
        TWBXMLTokenResolverClass resolver_class;
        WBXMLTokenResolver_Initialize(&resolver_class);
        resolver_class.fBeginDocument = Begin;
        resolver_class.fTagName = Name;
        resolver_class.fAttrStart = Start;
        resolver_class.fAttrValue = Value;
        resolver_class.fAttrExtension = AttrExt;
        resolver_class.fContentExtension = ContentExt;
        TXMLContentHandlerClass content_class;
        XMLContentHandler_Initialize(&content_class);
        content_class.fCharacters = Chars;
        TBinaryXMLReader reader;
        if (TBinaryXMLReader_Init(&reader, &cls, nullptr)) {
            if (options & 8)
                reader.fOutCharSet = TOVA_CHARSET_UTF_16BE;
            if (options & 0x10)
                reader.fTokenizer.fCharSet = TOVA_CHARSET_SHIFT_JIS;
            TWBXMLTokenResolver resolver;
            TWBXMLTokenResolver_Init(&resolver, &resolver_class, nullptr);
            reader.fResolver = &resolver;
            TXMLContentHandler content;
            TXMLContentHandler_Init(&content, &content_class, nullptr);
            reader.fBase.fContent = &content;
            TXMLReaderInput input;
            TXMLReaderInput_Initialize(&input, doc, 0, 0, tova_false);
            int32_t result = TOVA_XMLREADER_MORE;
            for (int32_t have = 0; result == TOVA_XMLREADER_MORE;) {
                const int32_t before = input.fPosition;
                const bool grew = have < length || !input.fEnd;
                if (grew) {
                    have = have + piece < length ? have + piece : length;
                    input.fLength = have;
                    input.fEnd = have == length ? tova_true : tova_false;
                }
                result = TXMLReader_Parse(&reader.fBase, &input, -1);
                if (result == TOVA_XMLREADER_MORE && !grew && input.fPosition == before)
                    abort();
            }
            TXMLReader_Tidy(&reader.fBase);
            TXMLReaderInput_Finalize(&input);
        }
        BinaryXMLReader_Finalize(&cls);
    }
    if (tova_memory_state().fRemainingBlocks != free_before) {
        fprintf(stderr, "memory leaked (%d, %d)\n", free_before, tova_memory_state().fRemainingBlocks);
        abort();
    }
    return 0;
}

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }
