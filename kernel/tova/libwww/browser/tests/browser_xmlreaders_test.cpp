// The SAX readers a started browser holds for its clients: a text and a
// WAP Binary XML document read through them give the same elements.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_page.h"

namespace {

using Names = std::vector<std::string>;

TXMLContentHandlerProcs NameProcs()
{
    TXMLContentHandlerProcs procs;
    XMLContentHandler_Initialize(&procs);
    procs.fStartElement = [](TXMLContentHandler* h, const char*, int32_t, const char*, int32_t, const char* qname,
                             int32_t length, TXMLAttributes*) {
        static_cast<Names*>(h->fUserData)->emplace_back(qname, size_t(length));
        return int32_t(0);
    };
    return procs;
}

// The elements the reader reports of the bytes, in order; "failed" when the read does not end done.
Names Read(TXMLReader* reader, const std::string& bytes)
{
    static const TXMLContentHandlerProcs procs = NameProcs();
    Names names;
    TXMLContentHandler content;
    TXMLContentHandler_Init(&content, &procs, &names);
    reader->fContentHandler = &content;
    TXMLReaderInput input;
    TXMLReaderInput_Initialize(&input, bytes.data(), int32_t(bytes.size()), -1, tova_true);
    const int32_t result = TXMLReader_Parse(reader, &input, -1);
    TXMLReaderInput_Finalize(&input);
    TXMLReader_Tidy(reader);
    return result == TOVA_XMLREADER_DONE ? names : Names{"failed"};
}

using BrowserXMLReadersTest = BrowserWithWindowTest;

TEST_F(BrowserXMLReadersTest, TheBrowsersReadersReadTextAndBinaryXML)
{
    TBrowserPageClasses* classes = fBrowser.fPageClasses;
    ASSERT_NE(classes, nullptr);
    TTextXMLReader text;
    ASSERT_TRUE(TTextXMLReader_Init(&text, &classes->fTextXMLReader, nullptr));
    EXPECT_EQ(Read(&text.fReader, "<?xml version=\"1.0\"?><doc><p>hi</p></doc>"), (Names{"doc", "p"}));

    // Version 1.3, the public id of the string table's first text, UTF-8,
    // then doc (literal, with content) holding p (literal, empty).
    const std::string wbxml("\x03\x00\x00\x6A\x0F" "-//T//EN\0doc\0p\0" "\x44\x09\x04\x0D\x01", 25);
    TWBXMLTokenResolverClass resolver_class;
    WBXMLTokenResolver_Initialize(&resolver_class);
    resolver_class.fStartDocument = [](TWBXMLTokenResolver*, const char* id, int32_t length) -> int32_t {
        return std::string(id, size_t(length)) == "-//T//EN" ? 1 : 0;
    };
    TWBXMLTokenResolver resolver;
    ASSERT_TRUE(TWBXMLTokenResolver_Init(&resolver, &resolver_class, nullptr));
    TBinaryXMLReader binary;
    ASSERT_TRUE(TBinaryXMLReader_Init(&binary, &classes->fBinaryXMLReader, &resolver, nullptr));
    EXPECT_EQ(Read(&binary.fReader, wbxml), (Names{"doc", "p"}));
    TWBXMLTokenResolver_Tidy(&resolver);
}

}  // namespace
