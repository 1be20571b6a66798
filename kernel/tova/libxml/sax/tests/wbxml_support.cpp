// The WBXML test kit: tree builder, encoder and resolver.
#include "wbxml_support.h"

#include <cstring>
#include <memory>

#include "sax_trace.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// Builds one XNode tree out of either reader's events and turns trees back into WBXML bytes. A
// Builder is the user data of the content and error handlers, so text and binary documents end in
// the same form and can be compared as dumps. The encoder goes from names to codes and the
// resolver from codes to names, so both have to be given the same WBXMLCodes. Each read sets up
// its own reader and takes the bytes in one go or in growing pieces.
std::string S(const char* text, int32_t length) { return text && length > 0 ? std::string(text, size_t(length)) : ""; }

// ---- The tree either reader's events build ---------------------------------------------------
struct Builder {
    XNode fRoot;
    // The open elements, with the root at the bottom. The pointers go into fChildren vectors and
    // stay valid because only the top element's vector grows, and none of its children is open. A
    // copied Builder would still point at the old root.
    std::vector<XNode*> fOpen{&fRoot};
    std::string fError;
    std::string fPIs;
    XNode* Top() { return fOpen.back(); }
};

Builder& Of(void* user) { return *static_cast<Builder*>(user); }

TXMLContentHandlerProcs TreeProcs()
{
    TXMLContentHandlerProcs p;
    XMLContentHandler_Initialize(&p);
    p.fStartElement = [](TXMLContentHandler* h, const char*, int32_t, const char*, int32_t, const char* q, int32_t ql,
                         TXMLAttributes* attrs) {
        Builder& b = Of(h->fUserData);
        XNode element;
        element.fName = S(q, ql);
        // StartRead and EndRead go in pairs. When StartRead fails, the element is still added,
        // without attributes.
        if (TXMLAttributes_StartRead(attrs)) {
            for (int32_t i = 0; i < TXMLAttributes_GetLength(attrs); ++i) {
                const char *n = nullptr, *v = nullptr;
                int32_t nl = 0, vl = 0;
                TXMLAttributes_GetX(attrs, i, &n, &nl, TOVA_XMLATTRS_QNAME);
                TXMLAttributes_GetX(attrs, i, &v, &vl, TOVA_XMLATTRS_VALUE);
                element.fAttrs.emplace_back(S(n, nl), S(v, vl));
            }
            TXMLAttributes_EndRead(attrs);
        }
        b.Top()->fChildren.push_back(std::move(element));
        b.fOpen.push_back(&b.Top()->fChildren.back());
        return 0;
    };
    p.fEndElement = [](TXMLContentHandler* h, const char*, int32_t, const char*, int32_t, const char*, int32_t) {
        Builder& b = Of(h->fUserData);
        // The root stays even when an end comes with no element open.
        if (b.fOpen.size() > 1)
            b.fOpen.pop_back();
        return 0;
    };
    p.fCharacters = [](TXMLContentHandler* h, const char* t, int32_t, int32_t l) {
        XNode* top = Of(h->fUserData).Top();
        // Neighbouring pieces join in one text node. Otherwise "Hell" and "o", sent apart as
        // string and entity, would dump differently from "Hello".
        if (top->fChildren.empty() || top->fChildren.back().fKind != XNode::kText) {
            XNode text;
            text.fKind = XNode::kText;
            top->fChildren.push_back(text);
        }
        top->fChildren.back().fText += S(t, l);
        return 0;
    };
    p.fProcessingInstruction = [](TXMLContentHandler* h, const char* t, int32_t tl, const char* d, int32_t dl) {
        Builder& b = Of(h->fUserData);
        XNode pi;
        pi.fKind = XNode::kPI;
        pi.fName = S(t, tl);
        pi.fText = S(d, dl);
        b.Top()->fChildren.push_back(pi);
        b.fPIs += pi.fName + "=" + pi.fText + ";";
        return 0;
    };
    return p;
}

TXMLErrorHandlerProcs ErrorProcs()
{
    TXMLErrorHandlerProcs p;
    XMLErrorHandler_Initialize(&p);
    p.fFatalError = [](TXMLErrorHandler* h, const TSAXParseException* e) {
        Of(h->fUserData).fError = SaxErrorId(e);
        return 0;
    };
    return p;
}

void DumpNode(const XNode& node, int32_t depth, std::string* out)
{
    // Two spaces per level are the sole mark of nesting, as elements have no closing line. Names,
    // values and texts are written unescaped, and tests compare the result literally.
    std::string line(size_t(depth) * 2, ' ');
    switch (node.fKind) {
    case XNode::kElement:
        line += "<" + node.fName;
        for (const auto& [name, value] : node.fAttrs)
            line += " " + name + "=" + value;
        line += ">";
        break;
    case XNode::kText: line += "\"" + node.fText + "\""; break;
    case XNode::kPI: line += "?" + node.fName + " " + node.fText; break;
    }
    *out += line + "\n";
    for (const XNode& child : node.fChildren)
        DumpNode(child, depth + 1, out);
}

// ---- Encoder ---------------------------------------------------------------------------------
struct Encoder {
    const WBXMLCodes& fCodes;
    const WBXMLEncodeOptions& fOptions;
    std::string fTable;
    std::string fBody;
    // The pages the tokenizer will be on at this point of the body. Tags and attributes are
    // counted apart; both start at 0 and follow the switches written.
    int32_t fTagPage = 0;
    int32_t fAttrPage = 0;

    uint32_t TableOffset(const std::string& text)
    {
        // The offset counts bytes from the start of the table: after "href" and its zero the next
        // string is at 5. Equal strings are added again.
        const uint32_t at = uint32_t(fTable.size());
        fTable += text;
        fTable += '\0';
        return at;
    }
    void String(const std::string& text)
    {
        if (text.empty())
            return;
        if (fOptions.fTableStrings) {
            fBody += char(WBXML_STR_T);
            fBody += WBXMLInt(TableOffset(text));
        } else {
            fBody += char(WBXML_STR_I);
            fBody += text;
            fBody += '\0';
        }
    }
    void AttrPage(int32_t page)
    {
        if (page != fAttrPage) {
            fBody += char(WBXML_SWITCH_PAGE);
            fBody += char(page);
            fAttrPage = page;
        }
    }
    // Text of content or of a value: value codes (in a value), entities and strings.
    void Text(const std::string& text, bool value)
    {
        // Plain characters gather here and have to be flushed before a code or entity is written,
        // or the order would change.
        std::string pending;
        for (size_t i = 0; i < text.size();) {
            const WBXMLCodes::AttrValue* code = nullptr;
            // Not in content: there 85 would be read as tag 05 with attributes. The first entry
            // that fits wins, not the longest.
            if (value)
                for (const auto& v : fCodes.fAttrValues)
                    if (text.compare(i, std::strlen(v.fText), v.fText) == 0) {
                        code = &v;
                        break;
                    }
            if (code) {
                String(pending);
                pending.clear();
                AttrPage(code->fPage);
                fBody += char(code->fCode);
                i += std::strlen(code->fText);
            } else if (fOptions.fEntityChars.find(text[i]) != std::string::npos) {
                String(pending);
                pending.clear();
                fBody += char(WBXML_ENTITY);
                // The byte itself is the character number, so entity characters have to be ASCII;
                // the cast keeps a negative char from becoming a huge number.
                fBody += WBXMLInt(uint8_t(text[i]));
                ++i;
            } else {
                pending += text[i++];
            }
        }
        String(pending);
    }
    void Attribute(const std::string& name, const std::string& value)
    {
        const WBXMLCodes::AttrStart* best = nullptr;
        // The longest fitting prefix wins, and the rest goes out as value text. For class "bigger"
        // the starts 5 (no prefix) and 6 ("big") fit; 6 is taken and leaves "ger".
        for (const auto& a : fCodes.fAttrStarts)
            if (name == a.fName && value.rfind(a.fPrefix, 0) == 0 &&
                (!best || std::strlen(a.fPrefix) > std::strlen(best->fPrefix)))
                best = &a;
        std::string rest = value;
        if (best) {
            AttrPage(best->fPage);
            fBody += char(best->fCode);
            rest = value.substr(std::strlen(best->fPrefix));
        } else {
            fBody += char(WBXML_LITERAL);
            fBody += WBXMLInt(TableOffset(name));
        }
        Text(rest, true);
    }
    void Node(const XNode& node)
    {
        if (node.fKind == XNode::kText) {
            Text(node.fText, false);
            return;
        }
        if (node.fKind == XNode::kPI) {
            fBody += char(WBXML_PI);
            fBody += char(WBXML_LITERAL);
            fBody += WBXMLInt(TableOffset(node.fName));
            // Written as content, so no value codes are used and the attribute page stays as it
            // is.
            Text(node.fText, false);
            fBody += char(WBXML_END);
            return;
        }
        // The bits tell the reader which parts follow, and each part ends with its own END, so
        // they must match the two END conditions below. An empty br is 08 alone; a p with text is
        // 46, the text and one END.
        const uint8_t flags = uint8_t((node.fAttrs.empty() ? 0 : WBXML_TAG_ATTRS) |
                                      (node.fChildren.empty() ? 0 : WBXML_TAG_CONTENT));
        const WBXMLCodes::Tag* tag = nullptr;
        for (const auto& t : fCodes.fTags)
            if (node.fName == t.fName)
                tag = &t;
        if (tag) {
            // The switch goes before the tag, and the page then holds for later elements, children
            // and siblings alike.
            if (tag->fPage != fTagPage) {
                fBody += char(WBXML_SWITCH_PAGE);
                fBody += char(tag->fPage);
                fTagPage = tag->fPage;
            }
            fBody += char(tag->fCode | flags);
        } else {
            fBody += char(WBXML_LITERAL | flags);
            fBody += WBXMLInt(TableOffset(node.fName));
        }
        for (const auto& [name, value] : node.fAttrs)
            Attribute(name, value);
        if (!node.fAttrs.empty())
            fBody += char(WBXML_END);
        for (const XNode& child : node.fChildren)
            Node(child);
        if (!node.fChildren.empty())
            fBody += char(WBXML_END);
    }
};

// ---- Resolver over the codes -------------------------------------------------------------------
struct ResolverData {
    const WBXMLCodes* fCodes;
    bool fStartDocument;
};

const ResolverData& DataOf(TWBXMLTokenResolver* r) { return *static_cast<const ResolverData*>(r->fData); }

// Hands out a pointer into the codes without a copy and sets no owned flag, so the codes have to
// outlast the parse.
void Answer(const char* text, const char** out, int32_t* out_length)
{
    *out = text;
    *out_length = int32_t(std::strlen(text));
}

TWBXMLTokenResolverClass ResolverClass(bool start_document)
{
    TWBXMLTokenResolverClass cls;
    WBXMLTokenResolver_Initialize(&cls);
    if (start_document)
        cls.fStartDocument = [](TWBXMLTokenResolver*, const char*, int32_t) -> int32_t { return 1; };
    cls.fTagName = [](TWBXMLTokenResolver* r, TWBXMLTokenResolverArg* arg) -> int32_t {
        // The table's codes lack the attribute and content bits, so 45 has to arrive here as 05. 0
        // means no such code, 1 a filled answer.
        for (const auto& t : DataOf(r).fCodes->fTags)
            if (t.fPage == arg->fPage && t.fCode == arg->fCode) {
                // Names come in a set of their own, which the reader converts.
                arg->fResult1CharSet = TOVA_CHARSET_ISO_8859_1;
                return Answer(t.fName, &arg->fResult1, &arg->fResult1Length), 1;
            }
        return 0;
    };
    cls.fAttrStart = [](TWBXMLTokenResolver* r, TWBXMLTokenResolverArg* arg) -> int32_t {
        for (const auto& a : DataOf(r).fCodes->fAttrStarts)
            if (a.fPage == arg->fPage && a.fCode == arg->fCode) {
                Answer(a.fName, &arg->fResult1, &arg->fResult1Length);
                Answer(a.fPrefix, &arg->fResult2, &arg->fResult2Length);
                return 1;
            }
        return 0;
    };
    // Extensions show what they carry: in a value as an owned text, in content as characters.
    cls.fAttrExtension = [](TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg) -> int32_t {
        const std::string text = "[" + std::to_string(arg->fExtension) + ":" + S(arg->fExtText, arg->fExtLength) +
                                 ":" + std::to_string(arg->fCode) + "]";
        // Taken from tova's allocator because the result is marked as owned below and leaves this
        // callback. It has no final zero; the length goes with it.
        char* owned = static_cast<char*>(tova_std_memory_alloc(int32_t(text.size())));
        if (!owned)
            return -6;
        std::memcpy(owned, text.data(), text.size());
        arg->fResult1 = owned;
        arg->fResult1Length = int32_t(text.size());
        arg->fResult1Owned = 1;
        // Here 0 is success, unlike in the lookups, where it means not found.
        return 0;
    };
    cls.fContentExtension = [](TWBXMLTokenResolver*, TBinaryXMLReader* reader, TWBXMLTokenResolverArg* arg) {
        const std::string text = "{" + std::to_string(arg->fExtension) + ":" + S(arg->fExtText, arg->fExtLength) + "}";
        // Goes straight to the reader's content handler, so the text reaches the tree as
        // characters and joins a text node just before it.
        return TXMLHandler_Call(reader->fReader.fContentHandler, &TXMLContentHandlerProcs::fCharacters, text.data(),
                                0, int32_t(text.size()));
    };
    cls.fAttrValue = [](TWBXMLTokenResolver* r, TWBXMLTokenResolverArg* arg) -> int32_t {
        for (const auto& v : DataOf(r).fCodes->fAttrValues)
            if (v.fPage == arg->fPage && v.fCode == arg->fCode)
                return Answer(v.fText, &arg->fResult1, &arg->fResult1Length), 1;
        return 0;
    };
    return cls;
}

}  // namespace

std::string XDump(const XNode& root)
{
    std::string out;
    for (const XNode& child : root.fChildren)
        DumpNode(child, 0, &out);
    return out;
}

bool XParseXML(const std::string& xml, XNode* out_root)
{
    static const TXMLContentHandlerProcs tree_procs = TreeProcs();
    static const TXMLErrorHandlerProcs error_procs = ErrorProcs();
    TXXMLTokenizerClass tokenizer_class;
    XMLTokenizer_Initialize(&tokenizer_class);
    TXMLReaderClass cls;
    TextXMLReader_Initialize(&cls, &tokenizer_class.fBase);
    TTextXMLReader reader;
    Builder builder;
    // Stays when the reader can't be initialised, which then counts as a failed parse.
    int32_t result = -1;
    if (TTextXMLReader_Init(&reader, &cls, nullptr)) {
        TXMLContentHandler content;
        TXMLErrorHandler error;
        TXMLContentHandler_Init(&content, &tree_procs, &builder);
        TXMLErrorHandler_Init(&error, &error_procs, &builder);
        reader.fReader.fContentHandler = &content;
        reader.fReader.fErrorHandler = &error;
        TXMLReaderInput input;
        TXMLReaderInput_Initialize(&input, xml.data(), int32_t(xml.size()), 32, tova_true);
        result = TXMLReader_Parse(&reader.fReader, &input, -1);
        TXMLReaderInput_Finalize(&input);
        TXMLReader_Tidy(&reader.fReader);
    }
    TextXMLReader_Finalize(&cls);
    XMLTokenizer_Finalize(&tokenizer_class);
    *out_root = builder.fRoot;
    // The tree is handed over on failure too, as far as it was built.
    return result == TOVA_XMLREADER_DONE;
}

const WBXMLCodes& WBXMLTestCodes()
{
    // Entries begin with page and code. Code 5 is doc on page 0 and note on page 1, so a lost page
    // switch shows as a wrong name. Value codes have the high bit set, attribute starts don't.
    static const WBXMLCodes codes = {
        {{0, 5, "doc"}, {0, 6, "p"}, {0, 7, "a"}, {0, 8, "br"}, {1, 5, "note"}, {1, 6, "b"}},
        {{0, 5, "href", ""},
         {0, 6, "href", "http://"},
         {0, 7, "href", "http://www."},
         {0, 8, "id", ""},
         {1, 5, "class", ""},
         {1, 6, "class", "big"}},
        {{0, 0x85, ".com/"}, {0, 0x86, ".org/"}, {1, 0x85, "index"}},
    };
    return codes;
}

std::string WBXMLInt(uint32_t value)
{
    // Seven bits a byte, the highest first, with the high bit set on all but the last. 160 gives
    // 20, then 81 in front of it: 81 20. 0 gives the one byte 00.
    std::string out(1, char(value & 0x7F));
    for (value >>= 7; value; value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

std::string WBXMLEncode(const XNode& root, const WBXMLCodes& codes, const WBXMLEncodeOptions& options)
{
    Encoder encoder{codes, options};
    uint32_t public_offset = 0;
    if (options.fPublicID == 0)
        public_offset = encoder.TableOffset("-//TEST//DTD DOC 1.0//EN");
    // The nodes come before the header because encoding them fills the table, whose size and bytes
    // are written ahead of the body.
    for (const XNode& child : root.fChildren)
        encoder.Node(child);
    std::string out(1, char(0x03));
    out += WBXMLInt(options.fPublicID);
    // 0 announces an identifier in the table, so its offset must follow; that is 0 as well, since
    // the identifier was added first.
    if (options.fPublicID == 0)
        out += WBXMLInt(public_offset);
    out += WBXMLInt(options.fMIB);
    out += WBXMLInt(uint32_t(encoder.fTable.size()));
    out += encoder.fTable;
    return out + encoder.fBody;
}

WBXMLRead WBXMLReadBytes(const std::string& bytes, const WBXMLCodes& codes, const WBXMLReadOptions& options)
{
    static const TXMLContentHandlerProcs tree_procs = TreeProcs();
    static const TXMLErrorHandlerProcs error_procs = ErrorProcs();
    const TWBXMLTokenResolverClass resolver_class = ResolverClass(options.fStartDocument);
    const ResolverData data{&codes, options.fStartDocument};
    TWBXMLTokenResolver resolver;
    TWBXMLTokenResolver_Init(&resolver, &resolver_class, const_cast<ResolverData*>(&data));
    TTokenizerClass tokenizer_class;
    WBXMLTokenizer_Initialize(&tokenizer_class);
    TXMLReaderClass cls;
    BinaryXMLReader_Initialize(&cls, &tokenizer_class);
    WBXMLRead read;
    Builder builder;
    auto reader = std::make_unique<TBinaryXMLReader>();
    read.fResult = -1;
    if (TBinaryXMLReader_Init(reader.get(), &cls, &resolver, nullptr)) {
        TXMLContentHandler content;
        TXMLErrorHandler error;
        TXMLContentHandler_Init(&content, &tree_procs, &builder);
        TXMLErrorHandler_Init(&error, &error_procs, &builder);
        reader->fReader.fContentHandler = &content;
        reader->fReader.fErrorHandler = &error;
        if (options.fRecover)
            TXMLReader_SetFeature(&reader->fReader, TOVA_SAX_ENGINE_FEATURES "ignore-grammer-error",
                                  int32_t(std::strlen(TOVA_SAX_ENGINE_FEATURES "ignore-grammer-error")), 1);
        const int32_t total = int32_t(bytes.size());
        // No piece size, or one that reaches the end, gives all the bytes at once with the end
        // flag set.
        int32_t given = options.fPiece > 0 && options.fPiece < total ? options.fPiece : total;
        // Each piece in a block of exactly the bytes so far: a read past them is caught.
        std::unique_ptr<char[]> block(new char[size_t(given > 0 ? given : 1)]);
        std::memcpy(block.get(), bytes.data(), size_t(given));
        TXMLReaderInput input;
        TXMLReaderInput_Initialize(&input, block.get(), given, -1, given == total);
        for (;;) {
            read.fResult = TXMLReader_Parse(&reader->fReader, &input, -1);
            // An answer other than MORE is final. MORE with all bytes given ends the loop too, as
            // there is nothing to add.
            if (read.fResult != TOVA_XMLREADER_MORE || given == total)
                break;
            given = given + options.fPiece < total ? given + options.fPiece : total;
            // The new block holds the bytes from the start, not just the new piece: 7 bytes in
            // pieces of 3 are given as 3, 6 and 7.
            std::unique_ptr<char[]> next(new char[size_t(given)]);
            std::memcpy(next.get(), bytes.data(), size_t(given));
            TXMLReaderInput_Update(&input, next.get(), given, given == total);
            // The old block is freed here, after Update has given input the new one.
            block = std::move(next);
        }
        TXMLReaderInput_Finalize(&input);
        TXMLReader_Tidy(&reader->fReader);
    }
    BinaryXMLReader_Finalize(&cls);
    WBXMLTokenizer_Finalize(&tokenizer_class);
    TWBXMLTokenResolver_Tidy(&resolver);
    read.fError = builder.fError;
    read.fTree = XDump(builder.fRoot);
    read.fPIs = builder.fPIs;
    return read;
}
