// Binary XML reader: a SAX XML reader over WAP Binary XML, delivering the
// same events as the text reader.
//
// Everything that depends on the document type (tag and attribute names,
// attribute values, extensions, opaque data, character entities) is asked of
// the token resolver its client gives; the reader holds no code pages. Texts
// reach the content handler in the output set, the document's own; what the
// resolver answers in another set is converted. With the reader's
// "ignore-grammer-error" feature most document errors are passed over with
// a debug line instead of ending the parse.
#pragma once

#include "tova/libtova/reader/tova_wbxmltokenizer.h"
#include "tova/libxml/sax/tova_sax.h"

// What the reader asks the resolver with and what the resolver answers in.
// Results are texts in a set of their own; an owned one is freed (with
// tova_std_memory_free) when the record is tidied.
struct TWBXMLTokenResolverArg {
    int32_t fPage;       // tag page, attribute page, or the extension token's page
    int32_t fCode;       // tag, attribute start or value code; an extension's byte (EXT_n), -1 for EXT_I and EXT_T
    int32_t fOutCharSet;  // extensions
    int32_t fExtension;  // 0-2
    const char* fExtText;  // in the output set; none for EXT_n
    int32_t fExtLength;
    int32_t fDocCharSet;  // opaque data
    const char* fOpaque;
    int32_t fOpaqueLength;
    const char* fAttrName;  // the attribute the opaque data belongs to
    int32_t fAttrNameLength;
    int32_t fResult1CharSet;
    const char* fResult1;
    int32_t fResult1Length;
    int32_t fResult1Owned;
    int32_t fResult2CharSet;
    const char* fResult2;
    int32_t fResult2Length;
    int32_t fResult2Owned;
    int32_t fInputCharSet;  // content and attribute strings
    const char* fInput;
    int32_t fInputLength;
    int32_t fEntityCharSet;  // 37: the code is an ISO-10646-UCS-4 character
    uint32_t fEntityCode;
};

void TWBXMLTokenResolverArg_Init(TWBXMLTokenResolverArg* arg);
void TWBXMLTokenResolverArg_Tidy(TWBXMLTokenResolverArg* arg);

struct TWBXMLTokenResolver;
struct TBinaryXMLReader;

// Any slot may be empty. Name lookups answer non-zero when they know the
// code; the text procedures answer 0 on success, -6 out of memory, -8 invalid.
struct TWBXMLTokenResolverClass {
    void (*fTidy)(TWBXMLTokenResolver* self);
    int32_t (*fStartDocument)(TWBXMLTokenResolver* self, const char* public_id, int32_t length);
    int32_t (*fTagName)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);    // result 1
    int32_t (*fAttrStart)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);  // name, value prefix
    int32_t (*fAttrValue)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);
    int32_t (*fAttrExtension)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);  // result 1 in the output set
    // Makes its own events: its answer is the token handler's.
    int32_t (*fContentExtension)(TWBXMLTokenResolver* self, TBinaryXMLReader* reader, TWBXMLTokenResolverArg* arg);
    int32_t (*fContentString)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);  // result 1: the text
    int32_t (*fAttrString)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);
    int32_t (*fEntity)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);      // at most 24 bytes
    int32_t (*fAttrOpaque)(TWBXMLTokenResolver* self, TWBXMLTokenResolverArg* arg);  // document set
};

struct TWBXMLTokenResolver {
    const TWBXMLTokenResolverClass* fClass;
    void* fData;
};

void WBXMLTokenResolver_Initialize(TWBXMLTokenResolverClass* cls);
void WBXMLTokenResolver_Finalize(TWBXMLTokenResolverClass* cls);
tova_bool TWBXMLTokenResolver_Init(TWBXMLTokenResolver* self, const TWBXMLTokenResolverClass* cls, void* data);
void TWBXMLTokenResolver_Tidy(TWBXMLTokenResolver* self);

struct TBinaryXMLReader {
    TXMLReader fReader;
    TWBXMLTokenizer fTokenizer;
    TXMLReaderStep fStep;
    TString fText;      // one attribute's name and value, or one content text
    TString fNameBuf;   // the element name in the output set
    TString fAttrBuf;   // an attribute name or value prefix in the output set
    TString fValueBuf;  // a value part or extension text in the output set
    int32_t fOutCharSet;
    TWBXMLTokenResolver* fResolver;
};
static_assert(offsetof(TBinaryXMLReader, fReader) == 0);

void BinaryXMLReader_Initialize(TXMLReaderClass* cls, const TTokenizerClass* tokenizer_class);
void BinaryXMLReader_Finalize(TXMLReaderClass* cls);
// False when memory runs out or without a resolver.
[[nodiscard]] tova_bool TBinaryXMLReader_Init(TBinaryXMLReader* self, const TXMLReaderClass* cls,
                                              TWBXMLTokenResolver* resolver, void* data);
// The document's set (the header's), -2 before the header.
int32_t TBinaryXMLReader_GetCharacterEncoding(const TBinaryXMLReader* self);
