// The binary XML reader: a WBXML document read through the WBXML tokenizer
// and reported to the XML reader's handlers as start-document,
// start-element with attributes, characters, processing-instruction and
// end-element events. WBXML carries codes, not names: the token resolver its
// owner hands it (the engine property "wbxml-resolver") names the tags,
// attributes and values of the document type the public identifier names.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libxml/sax/tova_xmlreader.h"
#include "tova/libxml/wbxml/tova_tokenizer_wbxml.h"

namespace tova2 {

// What the reader asks the resolver and what it answers. A result charset of
// -1 means the output character set.
struct TWBXMLTokenResolverArg {
    int32_t fCode;
    int32_t fPage;
    int32_t fOutCharSet;
    int32_t fExtNumber;
    const char* fExtData;
    int32_t fExtDataLength;
    int32_t fResultCharSet;
    const char* fResult;
    int32_t fResultLength;
    int32_t fOwnsResult;  // fResult came from tova_std_memory_alloc and goes at tidy
    int32_t fResult2CharSet;
    const char* fResult2;
    int32_t fResult2Length;
    int32_t fOwnsResult2;
};

void TWBXMLTokenResolverArg_Init(TWBXMLTokenResolverArg* arg);
void TWBXMLTokenResolverArg_Tidy(TWBXMLTokenResolverArg* arg);

struct TWBXMLTokenResolver;
struct TBinaryXMLReader;

// A missing procedure counts as failure.
struct TWBXMLTokenResolverClass {
    void (*fTidy)(TWBXMLTokenResolver* resolver);
    tova_bool (*fBeginDocument)(TWBXMLTokenResolver* resolver, TFixedString public_id);
    tova_bool (*fTagName)(TWBXMLTokenResolver* resolver, TWBXMLTokenResolverArg* arg);
    // The name in fResult, a prefix of the value in fResult2.
    tova_bool (*fAttrStart)(TWBXMLTokenResolver* resolver, TWBXMLTokenResolverArg* arg);
    tova_bool (*fAttrValue)(TWBXMLTokenResolver* resolver, TWBXMLTokenResolverArg* arg);
    // 0 with the text in fResult, else a dispatch result.
    int32_t (*fAttrExtension)(TWBXMLTokenResolver* resolver, TWBXMLTokenResolverArg* arg);
    // A dispatch result.
    int32_t (*fContentExtension)(TWBXMLTokenResolver* resolver, TBinaryXMLReader* reader,
                                 TWBXMLTokenResolverArg* arg);
};

struct TWBXMLTokenResolver {
    const TWBXMLTokenResolverClass* fClass;
    void* fUserData;
};

void WBXMLTokenResolver_Initialize(TWBXMLTokenResolverClass* cls);
tova_bool TWBXMLTokenResolver_Init(TWBXMLTokenResolver* resolver, const TWBXMLTokenResolverClass* cls,
                                   void* user_data);
void TWBXMLTokenResolver_Tidy(TWBXMLTokenResolver* resolver);

// Dispatch results beyond the token sink's.
enum : int32_t {
    TOVA_WBXML_DISPATCH_FATAL = 6,
    TOVA_WBXML_DISPATCH_ATTRIBUTE = 8,
};

struct TBinaryXMLReaderClass {
    TXMLReaderClass fBase;
    const TTokenizerClass* fTokenizerClass;
};

// A growable byte buffer.
struct TWBXMLBuffer {
    char* fBytes;
    int32_t fLength;
    int32_t fCapacity;
};

struct TBinaryXMLReader {
    TXMLReader fBase;
    TWBXMLTokenizer fTokenizer;
    int32_t fDocCharSet;
    int32_t fOutCharSet;  // -1 until the header, then the document's unless set first
    TWBXMLTokenResolver* fResolver;
    TWBXMLBuffer fElementName;
    TWBXMLBuffer fAttrName;  // also the text of characters
    TWBXMLBuffer fAttrValue;
    TFixedString* fElements;  // the open elements' names, innermost last
    int32_t fDepth;
    int32_t fElementRoom;
    TTokenSink fSink;
    TReader fReader;
    TReaderInput fInput;
    int32_t fDispatch;  // the last dispatch result that stopped the reader
    tova_bool fEnded;
};

const TTokenizerClass* BinaryXMLReader_Initialize(TBinaryXMLReaderClass* cls, const TTokenizerClass* tokenizer_class);
void BinaryXMLReader_Finalize(TBinaryXMLReaderClass* cls);
tova_bool TBinaryXMLReader_Init(TBinaryXMLReader* reader, const TBinaryXMLReaderClass* cls, void* user);

}  // namespace tova2
