// HTML parser tests: the browser set-up around one document and the tree dump.
#include "htmlparse_support.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"

// Builds the objects that one network document needs, feeds it a string as if it came from a
// server and writes the resulting tree as compact text. The constructor ties the harness's own
// members together by address, so it has to stay in place while it is used. Parse clears the last
// page, makes a content with a response header and steps the document chain until it is done or
// fails. Dump and DumpItem then read the outline, which stays until the next Clear.
HTMLParseHarness::HTMLParseHarness()
{
    // The parser asks the browser record for its flags only: no started browser
    // (with its SSL class and roots) is needed.
    memset(static_cast<void*>(&fBrowser), 0, sizeof(fBrowser));
    MIMEInfo_Initialize(&fMIME);
    TContentSnifferConfig_Init(&fSnifferConfig, &fLangPref, &fMIME);
    TContentSnifferConfig_InstallBrowserProcs(&fSnifferConfig);
    TxxMLSchema_Initialize(&fSchema);
    HTMLSchema_Register(&fSchema);
    TOutlineEnv_Init(&fEnv, &fSchema);
    CDataFormatterClass_Initialize(&fFormatterClass, nullptr);
    HTMLTokenizer_Initialize(&fTokenizerClass);
    TextHTMLParser_Initialize(&fParserClass, &fTokenizerClass, nullptr, &fFormatterClass, &fSnifferConfig, &fSchema,
                              &fTimeSlice);
    fParserClass.fBase.fLangSetPref = &fLangPref;
    fParserClass.fBase.fMIMEInfo = &fMIME;
    fParserClass.fFlags |= TOVA_HTML_CLASS_XHTML | TOVA_HTML_CLASS_NAMESPACES;
    // Held by address, so the value that Parse stores in the member reaches the parser class
    // without another call.
    fParserClass.fFrameOptions = &fFrameOptions;
    PageMaker_Initialize(&fMakerClass);
    HTMLPageMakerKind_Init(&fBinding, &fMakerClass);
    // Two handlers share one page-maker binding and differ in their parser class; Parse picks
    // between them by fObjectDocument.
    fHandler = {&fParserClass.fBase, &fBinding};
    TextHTMLParser_InitializeObjectDocument(&fObjectClass, &fParserClass);
    fObjectHandler = {&fObjectClass.fBase, &fBinding};
    TPageScriptContext_Initialize(&fScripts);
    TPageStyleSheets_Initialize(&fSheets, 1);
    // The pane and the page maker start as zero bytes and get just the fields set below; anything
    // else a test needs it has to fill in itself.
    memset(static_cast<void*>(&fPane), 0, sizeof(fPane));
    memset(static_cast<void*>(&fPageMaker), 0, sizeof(fPageMaker));
    fPane.fPageMaker = &fPageMaker;
    fPane.fScriptContext = &fScripts;
    fPane.fStyleSheets = &fSheets;
    fPane.fMediaSet = 1;
    TNetDocClass_Initialize(&fDocClass, &fBrowser, fRecords, TOVA_NETDOC_RESERVED_RECORDS, &fEnv);
    TNetDocChain_Initialize(&fHolder, &fDocClass, &fPane);
}

HTMLParseHarness::~HTMLParseHarness()
{
    // The page goes first, since its document was made with the classes taken down below. The
    // parser class in turn goes before the tokenizer and formatter classes it was initialized
    // with.
    Clear();
    TPageScriptContext_Finalize(&fScripts);
    TPageStyleSheets_Finalize(&fSheets);
    TBrowserPane_Tidy(&fPane);
    TextHTMLParser_Finalize(&fParserClass);
    HTMLTokenizer_Finalize(&fTokenizerClass);
    CDataFormatterClass_Finalize(&fFormatterClass);
    TOutlineEnv_Finalize(&fEnv);
    TContentSnifferConfig_Tidy(&fSnifferConfig);
}

// Runs before each parse, in the destructor and at a test's teardown, so also when nothing has
// been parsed yet. The chain is ended before the content it was started on is deleted, and the
// pointer is then set to null so that a second call does not delete the same content again.
void HTMLParseHarness::Clear()
{
    TNetDocChain_End(&fHolder);
    TNetDocChain_Finalize(&fHolder);
    TContent_Delete(fContent);
    fContent = nullptr;
    // Made anew, so errors and scripts of the last page are not counted with the next one.
    TPageScriptContext_Finalize(&fScripts);
    TPageScriptContext_Initialize(&fScripts);
    TPageStyleSheets_Finalize(&fSheets);
    TBrowserPane_SetTitle(&fPane, nullptr, 0, -1);
    fPane.fFrameMode = 0;
    fSlices = 0;
}

bool HTMLParseHarness::Parse(const std::string& bytes, const HTMLParseOptions& options)
{
    Clear();
    memcpy(fPane.fOptionWords, options.fOptionWords, sizeof(fPane.fOptionWords));
    // These have to follow Clear, which initializes the script context again.
    fScripts.fStepProc = options.fScriptStep;
    fScripts.fUser = options.fScriptUser;
    // The parser class outlives a single parse, so the flag is also taken away when it is not
    // asked for.
    if (options.fSpeculative)
        fParserClass.fFlags |= TOVA_HTML_CLASS_SPECULATIVE;
    else
        fParserClass.fFlags &= ~TOVA_HTML_CLASS_SPECULATIVE;
    fFrameOptions = options.fFrameOptions;
    const TURLString url = FixedString_NewCS("http://h/page.html");
    const int32_t made = url ? Content_NewForWriting(nullptr, url, options.fType, options.fCharSet >= 0 ? options.fCharSet : -2,
                                                     0, &fContent)
                             : TOVA_E_NOMEM;
    // The harness gives back its own URL whether or not the content could be made.
    if (url)
        TFixedString_Delete(url);
    if (made != TOVA_E_OK)
        return false;
    // The response's header, as the network would have read it. A type of
    // no built-in name (a package's own) is the content's without one.
    const char* type_name = MIMEInfo_IDToCS(nullptr, options.fType);
    std::string header;
    if (type_name) {
        header = std::string("Content-Type: ") + type_name;
        if (options.fHeaderCharSet >= 0)
            header += std::string("; charset=") + TCharSetInfo_Name(CharSetInfo_IDToInfo(options.fHeaderCharSet));
        header += "\r\n";
    }
    // The added CRLF is the empty line that ends the header. With no type name and no further
    // fields, the header is that line alone.
    header += options.fHeaderFields + "\r\n";
    const TString header_text = String_NewSS(header.data(), int32_t(header.size()));
    if (!header_text)
        return false;
    TContentCoreSpec_SetHeader(fContent->fContentSpec->fCoreSpec, header_text);
    fContent->fContentSpec->fFlag |= TOVA_CONTENTSPEC_EXAMINE_WHILE_LOADING;
    const size_t piece = options.fPiece;
    // Content that arrives whole is written and ended before the chain starts; pieces are written
    // after the start, with one step after each.
    if (piece == 0) {
        if (!TContent_WriteData(fContent, bytes.data(), int32_t(bytes.size())))
            return false;
        TContent_EndWrite(fContent);
    }
    if (!TNetDocChain_Start(&fHolder, fContent, options.fObjectDocument ? &fObjectHandler : &fHandler))
        return false;
    constexpr int32_t kSliceLimit = 1 << 22;
    int32_t wake = 0;
    uint32_t state = TOVA_NETDOC_STATE_MORE;
    if (piece > 0) {
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // The last piece may be shorter: 10 bytes in pieces of 4 are written as 4, 4 and 2.
            const size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
            if (!TContent_WriteData(fContent, bytes.data() + at, int32_t(n)))
                return false;
            wake = 1000;
            state = TNetDocChain_Step(&fHolder, &wake);
            ++fSlices;
            if (options.fAfterSlice)
                options.fAfterSlice(options.fScriptUser);
            // Done can come before all pieces are written, and the rest is then left out. Success
            // is the done state alone; done together with another bit gives false.
            if (state & TOVA_NETDOC_STATE_DONE)
                return state == TOVA_NETDOC_STATE_DONE;
        }
        TContent_EndWrite(fContent);
    }
    // Whole content enters with the initial state, and so does an empty string in pieces, for
    // which the loop above does not run. A waiting document is stepped again at once, as the wake
    // time is not used, and the slice limit (4,194,304) ends one that never finishes.
    while (state == TOVA_NETDOC_STATE_MORE || state == TOVA_NETDOC_STATE_WAITING) {
        if (++fSlices > kSliceLimit)
            return false;
        wake = 1000;
        state = TNetDocChain_Step(&fHolder, &wake);
        if (options.fAfterSlice)
            options.fAfterSlice(options.fScriptUser);
    }
    return state == TOVA_NETDOC_STATE_DONE;
}

namespace {

// Goes by length and not by a closing NUL, as the texts are ranges within a larger buffer. A
// backslash is copied as it stands.
void Escape(std::string* out, const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n')
            *out += "\\n";
        else if (c == '\r')
            *out += "\\r";
        else if (c == '\t')
            *out += "\\t";
        else if (c == '"')
            *out += "\\\"";
        else
            *out += c;
    }
}

void DumpAttributes(TPageOutline* outline, tova_pix element, std::string* out)
{
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, element)))
        return;
    std::string list;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        const char* name = nullptr;
        int32_t name_length = 0;
        // The name is copied before it is unlocked, because the pointer is good only while the
        // lock is held.
        if (!TMarkupName_LockString(&entry->fName, TOVA_MARKUPNAME_ATTR, &name, &name_length))
            continue;
        if (!list.empty())
            list += ',';
        list.append(name, size_t(name_length));
        TMarkupName_UnlockString(&entry->fName, TOVA_MARKUPNAME_ATTR);
        // An attribute without a value is written as its name alone, while one with an empty value
        // keeps the equals sign.
        if (value) {
            list += '=';
            Escape(&list, value, length);
        }
    }
    TOutlineAttrIter_End(&iter);
    if (!list.empty())
        *out += "[" + list + "]";
}

void DumpItem(TPageOutline* outline, tova_pix item, bool attributes, std::string* out)
{
    TTree* tree = &outline->fTree;
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    switch (type) {
    case TOVA_OUTLINE_TYPEID_ELEMENT:
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT: {
        // Copies the name out so that the item is unlocked again before its children are visited.
        const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(tree, item));
        const TMarkupName name = data->uSimpleElement.fName;
        TTree_UnlockItem(tree, item);
        const char* text = nullptr;
        int32_t length = 0;
        if (TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
            // Only A to Z are lowered, so a tree reads the same whichever case its element names
            // are stored in.
            for (int32_t i = 0; i < length; ++i)
                *out += char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
            TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
        }
        if (attributes)
            DumpAttributes(outline, item, out);
        const tova_pix first = TTree_FirstChild(tree, item);
        // An element without children gets no parentheses: an empty iframe is just its name.
        if (first) {
            *out += '(';
            for (tova_pix child = first; child; child = TTree_Next(tree, child)) {
                if (child != first)
                    *out += ',';
                DumpItem(outline, child, attributes, out);
            }
            *out += ')';
        }
        return;
    }
    case TOVA_OUTLINE_TYPEID_TEXT:
    case TOVA_OUTLINE_TYPEID_COMMENT:
    case TOVA_OUTLINE_TYPEID_CDATASECTION: {
        const uint32_t variant = TPageOutline_ItemVariant(outline, item);
        // A no-break space or soft hyphen is an item of its own, known by its variant, and is
        // written without quotes so that it stands apart from ordinary text.
        if (type == TOVA_OUTLINE_TYPEID_TEXT && (variant & TOVA_OUTLINE_VARIANT_NBSP)) {
            *out += "&nbsp;";
            return;
        }
        if (type == TOVA_OUTLINE_TYPEID_TEXT && (variant & TOVA_OUTLINE_VARIANT_SHY)) {
            *out += "&shy;";
            return;
        }
        int32_t offset = 0;
        int32_t length = 0;
        TPageOutline_TextRange(outline, item, &offset, &length);
        // The range is an offset into the outline's shared content, so the text is copied out
        // while that content is locked.
        const char* base = TPageOutline_LockContent(outline);
        std::string text;
        Escape(&text, base + offset, length);
        TPageOutline_UnlockContent(outline);
        if (type == TOVA_OUTLINE_TYPEID_COMMENT)
            *out += "<!--" + text + "-->";
        else if (type == TOVA_OUTLINE_TYPEID_CDATASECTION)
            *out += "<![CDATA[" + text + "]]>";
        else
            *out += "\"" + text + "\"";
        return;
    }
    case TOVA_OUTLINE_TYPEID_PI: {
        const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(tree, item));
        const TOutlinePI pi = data->uPI;
        TTree_UnlockItem(tree, item);
        const char* base = TPageOutline_LockContent(outline);
        *out += "<?" + std::string(base + pi.fTargetOffset, size_t(pi.fTargetLength)) + "?>";
        TPageOutline_UnlockContent(outline);
        return;
    }
    // Other item types write nothing, but the caller's comma still marks their place among the
    // children.
    default:
        return;
    }
}

}  // namespace

// The root itself is not written, just its children in order, separated by commas. Without a
// document the result is empty.
std::string HTMLParseHarness::Dump(bool attributes)
{
    std::string out;
    TNetDoc* doc = Doc();
    if (doc == nullptr)
        return out;
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix child = TTree_FirstChild(&outline->fTree, root); child; child = TTree_Next(&outline->fTree, child)) {
        if (!out.empty())
            out += ',';
        ::DumpItem(outline, child, attributes, &out);
    }
    return out;
}

std::string HTMLParseHarness::DumpItem(tova_pix item, bool attributes)
{
    std::string out;
    // The leading colons pick the free function, which the member of the same name would otherwise
    // hide.
    if (TNetDoc* doc = Doc())
        ::DumpItem(&doc->fOutline, item, attributes, &out);
    return out;
}
