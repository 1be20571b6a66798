// The XML reader: the text reader's parse loop over the markup recogniser,
// the element stack with its namespace declarations, attributes, features,
// properties and fatal errors.
#include "tova/libxml/sax/tova_xmlreader.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_reader.h"

namespace tova2 {

// The trailing slash is part of each feature and property prefix: After() cuts the prefix off and
// the rest is compared whole with a short name. The exception prefix instead opens the message
// text that TXMLReader_ReportError builds.
const char cTova_SAXFeatures[] = "http://xml.org/sax/features/";
const char cTova_SAXProperties[] = "http://xml.org/sax/properties/";
const char cTova_SAXExceptions[] = "http://xml.org/sax/exception/";
const char cTova_EngineFeatures[] = "urn:x-tova-engine:sax/features/";
const char cTova_EngineProperties[] = "urn:x-tova-engine:sax/properties/";

namespace {

// Bound to the prefix "xml" with no declaration in the document; Resolve returns the reader's
// handle for it.
constexpr char kXMLNamespace[] = "http://www.w3.org/XML/1998/namespace";
// The most bytes one reference in content may expand to. Reference() stops the parse with
// TOVA_XMLREADER_FAILED above this, since it expands into a stack buffer of this size.
constexpr int32_t kReferenceRoom = 24;

constexpr bool IsXMLWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ---- Fixed strings -----------------------------------------------------------------------

struct Text {
    // Borrowed bytes that need not end in a zero, often pointing straight into the input or a
    // locked handle, so len must travel with s and the owner must stay alive and locked.
    const char* s;
    int32_t len;
};

// The text of a fixed string, readable while the handle stays locked.
Text Lock(TFixedString fixed)
{
    // A nil handle reads as empty text and takes no lock. Unlock makes the same test, so the two
    // can be paired without checking the handle first.
    if (!fixed)
        return {"", 0};
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fixed));
    return {block->fText, block->fLength};
}
void Unlock(TFixedString fixed)
{
    if (fixed)
        tova_std_handle_unlock(fixed);
}
// Drops one reference and clears the caller's handle, so a second call on the same field does
// nothing.
void Release(TFixedString* fixed)
{
    if (*fixed)
        TFixedString_Delete(*fixed);
    *fixed = TFixedString{0};
}

// ---- The element stack -------------------------------------------------------------------

enum : int32_t { kElementItem = 1, kDeclarationItem = 2 };
// The tree's root item. Open elements are all direct children of the root, innermost first, and
// not nested in one another: with b open inside a, the root's children are b, then a. An element's
// own children are its namespace declarations. The depth is kept here as a count so that nobody
// has to walk the list.
struct StackRoot {
    int32_t fDepth;
};
// The node owns fName, the qualified name as written in the start tag. EndElement compares the end
// tag with it and Pop releases it.
struct StackElement {
    int32_t fKind;
    TFixedString fName;
};
// One prefix binding, a child of the element that declared it. It owns both handles, and a default
// namespace is stored with a zero-length prefix.
struct StackDeclaration {
    int32_t fKind;
    TFixedString fPrefix;
    TFixedString fURI;
};

StackRoot* LockRoot(TXMLReader* reader)
{
    return static_cast<StackRoot*>(TTree_LockItem(&reader->fStack, reader->fStack.fRootPix));
}
// Must follow each LockRoot once the caller has finished with the pointer.
void UnlockRoot(TXMLReader* reader) { TTree_UnlockItem(&reader->fStack, reader->fStack.fRootPix); }

int32_t Depth(TXMLReader* reader)
{
    const int32_t depth = LockRoot(reader)->fDepth;
    UnlockRoot(reader);
    return depth;
}
// Must be called together with each push or pop, because EndElement takes a depth of 0 to mean
// that the root element has closed. The assertion and the clamp both guard against a pop without a
// push.
void ChangeDepth(TXMLReader* reader, int32_t delta)
{
    StackRoot* root = LockRoot(reader);
    root->fDepth += delta;
    TOVA_ASSERT_MSG(root->fDepth >= 0, "root->fDepth >= 0");
    if (root->fDepth < 0)
        root->fDepth = 0;
    UnlockRoot(reader);
}

// Relies on StartElement chaining each new element in as the root's first child. Returns nil when
// no element is open.
tova_pix Innermost(TXMLReader* reader) { return TTree_FirstChild(&reader->fStack, reader->fStack.fRootPix); }

// The handle returned still belongs to the stack node, so it must not be released by the caller
// nor used after Pop.
TFixedString ElementName(TXMLReader* reader, tova_pix element)
{
    const TFixedString name = static_cast<StackElement*>(TTree_LockItem(&reader->fStack, element))->fName;
    TTree_UnlockItem(&reader->fStack, element);
    return name;
}

// Removes the innermost element with its declarations. Any URI handle that Resolve returned from
// those declarations is given up here, so callers must be done with it. An empty stack is left
// alone, depth included.
void Pop(TXMLReader* reader)
{
    TTree* tree = &reader->fStack;
    const tova_pix element = Innermost(reader);
    if (!element)
        return;
    // The string handles are plain data to the tree, so they are released by hand before the nodes
    // that hold them are removed.
    for (tova_pix d = TTree_FirstChild(tree, element); d; d = TTree_Next(tree, d)) {
        auto* declaration = static_cast<StackDeclaration*>(TTree_LockItem(tree, d));
        Release(&declaration->fPrefix);
        Release(&declaration->fURI);
        TTree_UnlockItem(tree, d);
    }
    auto* item = static_cast<StackElement*>(TTree_LockItem(tree, element));
    Release(&item->fName);
    TTree_UnlockItem(tree, element);
    TTree_Remove(tree, element);
    ChangeDepth(reader, -1);
}

// The namespace of a prefix: "xml", then the open elements' declarations
// from the innermost outward; nil when none is in force.
TFixedString Resolve(TXMLReader* reader, const char* prefix, int32_t length)
{
    // Tested before the stack, so no declaration in a document can rebind this prefix.
    if (tova_ss_equal_cs(prefix, length, "xml"))
        return reader->fXMLNamespace;
    TTree* tree = &reader->fStack;
    // The first match wins, which gives shadowing: if the outer element binds p to one URI and the
    // inner one binds p to another, the inner URI is returned until that element is popped. The
    // result is a borrowed handle; a caller that keeps it takes its own reference with
    // FixedString_NewFS, as StartElement does for attributes.
    for (tova_pix e = Innermost(reader); e; e = TTree_Next(tree, e))
        for (tova_pix d = TTree_FirstChild(tree, e); d; d = TTree_Next(tree, d)) {
            // Copied out so that the tree item is unlocked again before the prefix string is
            // locked and compared.
            const StackDeclaration declaration = *static_cast<StackDeclaration*>(TTree_LockItem(tree, d));
            TTree_UnlockItem(tree, d);
            const Text text = Lock(declaration.fPrefix);
            const bool match = tova_ss_equal_ss(text.s, text.len, prefix, length);
            Unlock(declaration.fPrefix);
            if (match)
                return declaration.fURI;
        }
    return TFixedString{0};
}

// Prefix and local name of a qualified name, cut at its first colon.
void Split(const char* qname, int32_t length, Text* prefix, Text* local)
{
    // Only the first colon cuts: "a:b:c" gives prefix "a" and local name "b:c". Both parts point
    // into qname, which lets StartElement compute the local name's offset by subtracting pointers.
    const auto* colon = static_cast<const char*>(tova_mem_find(qname, ':', length));
    if (!colon) {
        *prefix = {"", 0};
        *local = {qname, length};
        return;
    }
    *prefix = {qname, int32_t(colon - qname)};
    *local = {colon + 1, int32_t(qname + length - colon - 1)};
}

// ---- Handler calls -----------------------------------------------------------------------

// A handler's answer as a parse result; 0 goes on.
int32_t Answer(int32_t result)
{
    // Handlers answer with small codes of their own. Both 0 and 1 let the parse go on; 2 becomes
    // MORE, which hands control back to the caller of the parse; a code not listed here counts as
    // a failure.
    switch (result) {
    case 0:
    case 1: return 0;
    case 2: return TOVA_XMLREADER_MORE;
    case 3: return TOVA_XMLREADER_NOMEM;
    case 6: return TOVA_XMLREADER_MALFORMED;
    default: return TOVA_XMLREADER_FAILED;
    }
}

// Calls one slot of a handler's class table, chosen by pointer to member, with the handler's user
// pointer as first argument. A missing handler, class or slot counts as an answer of 0, so clients
// fill in just the events they want.
template <typename Handler, typename Slot, typename... Args>
int32_t Call(Handler* handler, Slot slot, Args... args)
{
    if (!handler || !handler->fClass)
        return 0;
    const auto proc = handler->fClass->*slot;
    return proc ? Answer(proc(handler->fUser, args...)) : 0;
}

// __VA_OPT__ drops the comma when a slot takes no further arguments, as with fStartDocument.
#define TOVA_CONTENT(reader, slot, ...) \
    Call((reader)->fContent, &TXMLContentHandlerClass::slot __VA_OPT__(, ) __VA_ARGS__)
#define TOVA_LEXICAL(reader, slot, ...) \
    Call((reader)->fLexical, &TXMLLexicalHandlerClass::slot __VA_OPT__(, ) __VA_ARGS__)

}  // namespace

// ---- Exceptions --------------------------------------------------------------------------

tova_bool TSAXParseException_Initialize(TSAXParseException* exception, const char* message, int32_t length,
                                        const TXMLLocator* locator)
{
    *exception = TSAXParseException{};
    // Made first: if it fails, the structure is still empty and holds no locator references, so
    // there is nothing to finalize.
    exception->fMessage = String_NewSS(message, length);
    if (!exception->fMessage)
        return tova_false;
    exception->fLocator = *locator;
    // The structure copy above duplicated the handle without counting it. FixedString_NewFS is
    // called here for the extra reference, which TSAXParseException_Finalize releases later.
    if (locator->fPublicID)
        FixedString_NewFS(locator->fPublicID);
    if (locator->fSystemID)
        FixedString_NewFS(locator->fSystemID);
    return tova_true;
}

// Clears each handle it lets go of, so running it twice on the same exception is harmless.
void TSAXParseException_Finalize(TSAXParseException* exception)
{
    if (exception->fMessage)
        tova_std_vhandle_free(exception->fMessage);
    exception->fMessage = tova_vhandle_nil;
    Release(&exception->fLocator.fPublicID);
    Release(&exception->fLocator.fSystemID);
}

// ---- Attributes --------------------------------------------------------------------------

int32_t TXMLAttributes_GetLength(const TXMLAttributes* attributes) { return attributes ? attributes->fCount : 0; }

// Locks the shared text that the entries' offsets refer to. Locks are not counted: a second call
// while locked does nothing, and a single EndRead ends the read. Pointers from GetPart hold until
// then.
void TXMLAttributes_StartRead(TXMLAttributes* attributes)
{
    if (attributes->fText && !attributes->fLocked)
        attributes->fLocked = static_cast<const char*>(tova_std_vhandle_lock(attributes->fText));
}

void TXMLAttributes_EndRead(TXMLAttributes* attributes)
{
    if (attributes->fLocked)
        tova_std_vhandle_unlock(attributes->fText);
    attributes->fLocked = nullptr;
}

// Borrowed handle, owned by the entry. Nil stands both for an index out of range and for an
// attribute without a namespace.
TFixedString TXMLAttributes_GetURI(const TXMLAttributes* attributes, int32_t index)
{
    if (index < 0 || index >= attributes->fCount)
        return TFixedString{0};
    return attributes->fEntries[index].fURI;
}

// Needs a preceding StartRead; without the lock it returns false and leaves the outputs alone. The
// text returned points into the locked block, has no terminating zero, and is valid up to EndRead.
tova_bool TXMLAttributes_GetPart(const TXMLAttributes* attributes, int32_t index, const char** out_text,
                                 int32_t* out_length, int32_t part)
{
    if (!attributes->fLocked || index < 0 || index >= attributes->fCount)
        return tova_false;
    const TXMLAttribute& a = attributes->fEntries[index];
    switch (part) {
    case TOVA_XMLATTR_QNAME:
        *out_text = attributes->fLocked + a.fQNameOffset;
        *out_length = a.fQNameLength;
        return tova_true;
    case TOVA_XMLATTR_LOCAL:
        *out_text = attributes->fLocked + a.fLocalOffset;
        *out_length = a.fLocalLength;
        return tova_true;
    case TOVA_XMLATTR_VALUE:
        *out_text = attributes->fLocked + a.fValueOffset;
        *out_length = a.fValueLength;
        return tova_true;
    default: return tova_false;
    }
}

// Returns the index of the first match, or -1. With by_qname set the uri is ignored; otherwise
// URIs are compared as handles, not as text, so the caller must pass a handle obtained from the
// same fixed-string pool.
int32_t TXMLAttributes_IndexOf(TXMLAttributes* attributes, TFixedString uri, const char* name, int32_t length,
                               tova_bool by_qname)
{
    // Remembers whether the caller was already reading, so that the lock is left as it was found
    // and the caller's pointers from GetPart stay valid.
    const bool locked = attributes->fLocked != nullptr;
    TXMLAttributes_StartRead(attributes);
    int32_t found = -1;
    for (int32_t i = 0; i < attributes->fCount && found < 0; ++i) {
        const TXMLAttribute& a = attributes->fEntries[i];
        if (by_qname) {
            if (tova_ss_equal_ss(attributes->fLocked + a.fQNameOffset, a.fQNameLength, name, length))
                found = i;
        } else if (a.fURI == uri &&
                   tova_ss_equal_ss(attributes->fLocked + a.fLocalOffset, a.fLocalLength, name, length)) {
            found = i;
        }
    }
    if (!locked)
        TXMLAttributes_EndRead(attributes);
    return found;
}

namespace {

// Undoes whatever part of the set was built. Entries up to fCount have their URI released, the
// text is unlocked before it is freed, and the structure is emptied at the end.
void FreeAttributes(TXMLAttributes* attributes)
{
    TXMLAttributes_EndRead(attributes);
    for (int32_t i = 0; i < attributes->fCount; ++i)
        Release(&attributes->fEntries[i].fURI);
    if (attributes->fEntries)
        tova_std_memory_free(attributes->fEntries);
    if (attributes->fText)
        tova_std_vhandle_free(attributes->fText);
    *attributes = TXMLAttributes{};
}

// One attribute of a start tag's attribute text, which the recogniser has
// checked in strict mode: a name, '=', and a quoted value.
bool NextAttribute(const char** io, const char* end, Text* name, Text* value)
{
    // Works on a copy of the cursor; *io moves only when a whole attribute has been read. Name and
    // value point into the token's text, and the value still has its references unexpanded.
    const char* p = *io;
    while (p < end && IsXMLWhite(uint8_t(*p)))
        ++p;
    // A slash or closing bracket ends the list just as the end of the text does.
    if (p >= end || *p == '/' || *p == '>')
        return false;
    const char* n = p;
    while (p < end && *p != '=' && !IsXMLWhite(uint8_t(*p)))
        ++p;
    *name = {n, int32_t(p - n)};
    // Steps over the equals sign and any white space round it to the opening quote, single or
    // double.
    while (p < end && *p != '"' && *p != '\'')
        ++p;
    if (p >= end)
        return false;
    TReaderQuoted quoted{{p, int32_t(end - p)}, {nullptr, 0}, {nullptr, 0}};
    Reader_ScanQuoted(&quoted);
    *value = {quoted.fValue.s, quoted.fValue.len};
    *io = quoted.fRest.s;
    return true;
}

}  // namespace

// ---- Handlers ----------------------------------------------------------------------------

void XMLContentHandler_Initialize(TXMLContentHandlerClass* cls) { *cls = TXMLContentHandlerClass{}; }
// Starts a class with all slots empty, which makes every event a no-op until the caller fills some
// in. It must therefore run before slots are assigned.
void XMLErrorHandler_Initialize(TXMLErrorHandlerClass* cls) { *cls = TXMLErrorHandlerClass{}; }
void XMLLexicalHandler_Initialize(TXMLLexicalHandlerClass* cls) { *cls = TXMLLexicalHandlerClass{}; }
void TXMLContentHandler_Init(TXMLContentHandler* handler, const TXMLContentHandlerClass* cls, void* user)
{
    *handler = TXMLContentHandler{cls, user};
}
void TXMLErrorHandler_Init(TXMLErrorHandler* handler, const TXMLErrorHandlerClass* cls, void* user)
{
    *handler = TXMLErrorHandler{cls, user};
}
void TXMLLexicalHandler_Init(TXMLLexicalHandler* handler, const TXMLLexicalHandlerClass* cls, void* user)
{
    *handler = TXMLLexicalHandler{cls, user};
}
namespace {

// Lets the handler's class clean up its user data. The handler structure itself is not freed.
template <typename Handler>
void TidyHandler(Handler* handler)
{
    if (handler && handler->fClass && handler->fClass->fTidy)
        handler->fClass->fTidy(handler->fUser);
}

}  // namespace

void TXMLContentHandler_Tidy(TXMLContentHandler* handler) { TidyHandler(handler); }
void TXMLErrorHandler_Tidy(TXMLErrorHandler* handler) { TidyHandler(handler); }
void TXMLLexicalHandler_Tidy(TXMLLexicalHandler* handler) { TidyHandler(handler); }
// The exception may be null: TXMLReader_ReportError passes null when it could not allocate one.
// That holds for the error and fatal error calls too.
int32_t TXMLErrorHandler_Warning(TXMLErrorHandler* handler, const TSAXParseException* exception)
{
    return handler && handler->fClass && handler->fClass->fWarning
               ? handler->fClass->fWarning(handler->fUser, exception)
               : 0;
}
int32_t TXMLErrorHandler_Error(TXMLErrorHandler* handler, const TSAXParseException* exception)
{
    return handler && handler->fClass && handler->fClass->fError
               ? handler->fClass->fError(handler->fUser, exception)
               : 0;
}
int32_t TXMLErrorHandler_FatalError(TXMLErrorHandler* handler, const TSAXParseException* exception)
{
    return handler && handler->fClass && handler->fClass->fFatalError
               ? handler->fClass->fFatalError(handler->fUser, exception)
               : 0;
}

// ---- Input -------------------------------------------------------------------------------

int32_t TXMLReaderInput_Initialize(TXMLReaderInput* input, const char* data, int32_t length, uint32_t mode,
                                   tova_bool end)
{
    *input = TXMLReaderInput{data, length, 0, mode, end, TOVA_CHARSET_UTF_8, TFixedString{0}, TFixedString{0}};
    return 0;
}

namespace {

// Makes the new string before releasing the old one, so when memory runs out the previous
// identifier stays in place and false is returned.
tova_bool ReplaceID(TFixedString* id, const char* text, int32_t length)
{
    const TFixedString fixed = FixedString_NewSS(text, length);
    if (!fixed)
        return tova_false;
    Release(id);
    *id = fixed;
    return tova_true;
}

}  // namespace

tova_bool TXMLReaderInput_SetPublicID(TXMLReaderInput* input, const char* text, int32_t length)
{
    return ReplaceID(&input->fPublicID, text, length);
}
tova_bool TXMLReaderInput_SetSystemID(TXMLReaderInput* input, const char* text, int32_t length)
{
    return ReplaceID(&input->fSystemID, text, length);
}
// Releases the two identifiers but not the data, which the input merely points to and which stays
// the caller's.
void TXMLReaderInput_Finalize(TXMLReaderInput* input)
{
    Release(&input->fPublicID);
    Release(&input->fSystemID);
}

// ---- Fatal errors ------------------------------------------------------------------------

int32_t TXMLReader_FatalError(TXMLReader* reader, int32_t kind, const char* name, int32_t number)
{
    return TXMLReader_ReportError(reader, TOVA_XMLLEVEL_FATAL, kind, name, number);
}

// Builds a message from the SAX exception prefix, the kind and a rule number or constraint name,
// stores it with the current position as the reader's exception, and calls the matching handler.
// Warnings and errors return 0 so the parse goes on; a fatal error returns MALFORMED. The
// handler's own answer is ignored in all three cases.
int32_t TXMLReader_ReportError(TXMLReader* reader, int32_t level, int32_t kind, const char* name, int32_t number)
{
    // Sticky: TextParse refuses to continue once this is set, whatever more input arrives.
    if (level == TOVA_XMLLEVEL_FATAL)
        reader->fFailed = tova_true;
    static constexpr const char* kKinds[3] = {"xml/rule-", "xml/wfc-", "xml/vc-"};
    char buffer[160];
    int32_t n = 0;
    // Cuts text off at the end of the buffer instead of overrunning it. No zero is written, since
    // the message is passed on with its length n.
    auto put = [&](const char* text) {
        for (; *text && n < int32_t(sizeof(buffer)) - 1; ++text)
            buffer[n++] = *text;
    };
    put(cTova_SAXExceptions);
    put(kKinds[kind >= 0 && kind <= 2 ? kind : 0]);
    if (kind == TOVA_XMLERR_RULE) {
        char digits[12];
        int32_t d = 0;
        uint32_t v = uint32_t(number < 0 ? 0 : number);
        // Digits come out lowest first and are copied back in reverse: 67 is stored as '7', '6'
        // and written as "67". The do loop makes 0 yield one digit.
        do {
            digits[d++] = char('0' + v % 10);
            v /= 10;
        } while (v && d < 11);
        while (d > 0 && n < int32_t(sizeof(buffer)) - 1)
            buffer[n++] = digits[--d];
    } else if (name) {
        put(name);
    }
    // The reader keeps just the latest exception, so a handler that wants it beyond its own call
    // must copy what it needs before the next report or Finalize.
    if (reader->fHasException)
        TSAXParseException_Finalize(&reader->fException);
    reader->fHasException = TSAXParseException_Initialize(&reader->fException, buffer, n, &reader->fLocator);
    const TSAXParseException* exception = reader->fHasException ? &reader->fException : nullptr;
    if (level == TOVA_XMLLEVEL_WARNING) {
        TXMLErrorHandler_Warning(reader->fErrorHandler, exception);
        return 0;
    }
    if (level == TOVA_XMLLEVEL_ERROR) {
        TXMLErrorHandler_Error(reader->fErrorHandler, exception);
        return 0;
    }
    TXMLErrorHandler_FatalError(reader->fErrorHandler, exception);
    return TOVA_XMLREADER_MALFORMED;
}

// ---- Reader ------------------------------------------------------------------------------

namespace {

int32_t TextParse(TXMLReader* reader, TXMLReaderInput* input, int32_t limit);
// The text reader holds nothing beyond what TXMLReader_Finalize releases.
void TextTidy(TXMLReader*) {}

}  // namespace

void XMLReaderClass_Init(TXMLReaderClass* cls, TXMLReaderTidyProc tidy, TXMLReaderParseProc parse)
{
    *cls = TXMLReaderClass{};
    cls->fTidy = tidy;
    cls->fParse = parse;
    // Readers of this class initialize their own expander from this template in
    // TXMLReader_InitBase, so the class must be set up before its first reader and must outlive
    // its readers.
    TRefExpander_InitTemplate(&cls->fTemplate, nullptr, nullptr);
}

void TextXMLReader_Initialize(TXMLReaderClass* cls, const TXXMLRecogniserClass* recogniser)
{
    XMLReaderClass_Init(cls, TextTidy, TextParse);
    // Set after XMLReaderClass_Init, which clears the whole class. TTextXMLReader_Init refuses a
    // class without a recogniser.
    cls->fRecogniser = recogniser;
}

tova_bool TXMLReader_InitBase(TXMLReader* reader, const TXMLReaderClass* cls, void* user)
{
    *reader = TXMLReader{};
    reader->fClass = cls;
    reader->fUser = user;
    reader->fNamespacePrefixes = 1;
    TRefExpander_Init(&reader->fExpander, &cls->fTemplate, reader);
    if (!TTree_Init(&reader->fStack))
        return tova_false;
    const tova_pix root = TTree_AddZeroNode(&reader->fStack, int32_t(sizeof(StackRoot)));
    reader->fXMLPrefix = FixedString_NewCS("xml");
    reader->fXMLNamespace = FixedString_NewCS(kXMLNamespace);
    // The three allocations are checked together and undone together, so a false return leaves no
    // strings or tree storage behind.
    if (!root || !reader->fXMLPrefix || !reader->fXMLNamespace) {
        Release(&reader->fXMLPrefix);
        Release(&reader->fXMLNamespace);
        TTree_Reset(&reader->fStack);
        TMemNode_Done(&reader->fStack.fBag.fNode);
        return tova_false;
    }
    TTree_SetRoot(&reader->fStack, root);
    return tova_true;
}

tova_bool TTextXMLReader_Init(TXMLReader* reader, const TXMLReaderClass* cls, void* user)
{
    // The recogniser is checked first, so a refusal on that ground happens before anything has
    // been allocated.
    if (!cls->fRecogniser || !TXMLReader_InitBase(reader, cls, user))
        return tova_false;
    TXXMLTokenizer_Bind(&reader->fTokenizer, cls->fRecogniser);
    return tova_true;
}

int32_t TXMLReader_Parse(TXMLReader* reader, TXMLReaderInput* input, int32_t limit)
{
    return reader->fClass && reader->fClass->fParse ? reader->fClass->fParse(reader, input, limit)
                                                    : TOVA_XMLREADER_FAILED;
}

// Frees what the reader owns: the last exception, the locator's identifiers, the stack and the two
// xml strings. Handlers, callbacks and the CDATA formatter are just pointers here and are not
// touched. It also serves a parse that stopped midway.
void TXMLReader_Finalize(TXMLReader* reader)
{
    if (reader->fHasException)
        TSAXParseException_Finalize(&reader->fException);
    reader->fHasException = tova_false;
    Release(&reader->fLocator.fPublicID);
    Release(&reader->fLocator.fSystemID);
    if (reader->fStack.fRootPix) {
        // Elements are still open if the parse ended early. Popping them releases their string
        // handles, which resetting the tree would not do by itself.
        while (Innermost(reader))
            Pop(reader);
        TTree_Reset(&reader->fStack);
        TMemNode_Done(&reader->fStack.fBag.fNode);
    }
    Release(&reader->fXMLPrefix);
    Release(&reader->fXMLNamespace);
}

void TXMLReader_Tidy(TXMLReader* reader)
{
    // The class goes first, while the reader's fields are still intact.
    if (reader->fClass && reader->fClass->fTidy)
        reader->fClass->fTidy(reader);
    TXMLReader_Finalize(reader);
}

// ---- Features and properties -------------------------------------------------------------

namespace {

// Ties a feature's short name to the reader field that holds it. Adding a row makes the feature
// both settable and readable, as both directions go through FeatureField.
struct Feature {
    const char* fName;
    int32_t TXMLReader::*fField;
};
constexpr Feature kStandardFeatures[] = {
    {"is-standalone", &TXMLReader::fStandalone},
    {"lexical-handler/parameter-entities", &TXMLReader::fParameterEntities},
    {"namespaces", &TXMLReader::fNamespaces},
    {"namespace-prefixes", &TXMLReader::fNamespacePrefixes},
    {"validation", &TXMLReader::fValidation},
};

// If uri starts with prefix, sets rest to what follows. The features prefix has 28 characters, so
// a 38-character URI ending in "namespaces" leaves a rest of 10. The length test comes first so
// that a short uri is not read past its end.
bool After(const char* uri, int32_t length, const char* prefix, Text* rest)
{
    const int32_t m = tova_strlen(prefix);
    if (length < m || !tova_ss_equal_ss(uri, m, prefix, m))
        return false;
    *rest = {uri + m, length - m};
    return true;
}

// Finds the storage behind a built-in feature, or null so that the caller can try the class's
// hook. The pointer goes into the reader itself.
int32_t* FeatureField(TXMLReader* reader, const char* uri, int32_t length)
{
    Text name;
    if (After(uri, length, cTova_SAXFeatures, &name)) {
        for (const Feature& f : kStandardFeatures)
            if (tova_ss_equal_cs(name.s, name.len, f.fName))
                return &(reader->*f.fField);
    } else if (After(uri, length, cTova_EngineFeatures, &name) && tova_ss_equal_cs(name.s, name.len, "wbxml")) {
        return &reader->fWBXML;
    }
    return nullptr;
}

// The fields have different pointer types and are handed out as void**, so nothing checks what a
// client stores: the value must be a pointer of the type that the matching field declares. It is
// kept as is, so the object has to live as long as the reader uses it.
void** PropertyField(TXMLReader* reader, const char* uri, int32_t length)
{
    Text name;
    if (After(uri, length, cTova_SAXProperties, &name) && tova_ss_equal_cs(name.s, name.len, "lexical-handler"))
        return reinterpret_cast<void**>(&reader->fLexical);
    if (After(uri, length, cTova_EngineProperties, &name)) {
        if (tova_ss_equal_cs(name.s, name.len, "callbacks"))
            return reinterpret_cast<void**>(&reader->fCallbacks);
        if (tova_ss_equal_cs(name.s, name.len, "cdata-formatter"))
            return reinterpret_cast<void**>(&reader->fCDataFormatter);
    }
    return nullptr;
}

// Picks the error code for a name nobody handled. An unmatched name under the engine's own prefix
// is an unknown name; anything else, including an unmatched name under the standard SAX prefix, is
// reported as an unknown namespace.
int32_t EngineCheck(const char* uri, int32_t length, const char* engine)
{
    Text rest;
    return After(uri, length, engine, &rest) ? TOVA_XMLFEATURE_UNKNOWN_NAME : TOVA_XMLFEATURE_UNKNOWN_NAMESPACE;
}

}  // namespace

// Built-in features come first, so a class hook cannot override them; the hook sees just the rest.
// Any integer is stored unchecked.
int32_t TXMLReader_SetFeature(TXMLReader* reader, const char* uri, int32_t length, int32_t value)
{
    if (int32_t* field = FeatureField(reader, uri, length)) {
        *field = value;
        return TOVA_XMLFEATURE_OK;
    }
    if (reader->fClass->fSetFeature)
        return reader->fClass->fSetFeature(reader, uri, length, &value);
    return EngineCheck(uri, length, cTova_EngineFeatures);
}

int32_t TXMLReader_GetFeature(TXMLReader* reader, const char* uri, int32_t length, int32_t* out_value)
{
    if (int32_t* field = FeatureField(reader, uri, length)) {
        *out_value = *field;
        return TOVA_XMLFEATURE_OK;
    }
    // The class's getter is consulted only if the class has a setter as well.
    if (reader->fClass->fSetFeature && reader->fClass->fGetFeature)
        return reader->fClass->fGetFeature(reader, uri, length, out_value);
    return EngineCheck(uri, length, cTova_EngineFeatures);
}

int32_t TXMLReader_SetProperty(TXMLReader* reader, const char* uri, int32_t length, void* value)
{
    if (void** field = PropertyField(reader, uri, length)) {
        *field = value;
        return TOVA_XMLFEATURE_OK;
    }
    // The hook receives the address of value, not the value itself, unlike the built-in fields
    // above.
    if (reader->fClass->fSetProperty)
        return reader->fClass->fSetProperty(reader, uri, length, &value);
    return EngineCheck(uri, length, cTova_EngineProperties);
}

int32_t TXMLReader_GetProperty(TXMLReader* reader, const char* uri, int32_t length, void** out_value)
{
    if (void** field = PropertyField(reader, uri, length)) {
        *out_value = *field;
        return TOVA_XMLFEATURE_OK;
    }
    if (reader->fClass->fSetProperty && reader->fClass->fGetProperty)
        return reader->fClass->fGetProperty(reader, uri, length, out_value);
    return EngineCheck(uri, length, cTova_EngineProperties);
}

// ---- The text reader ---------------------------------------------------------------------

namespace {

// A formatter set through the "cdata-formatter" property replaces the reader's own expander for
// both attribute values and references in content.
TRefExpander* Expander(TXMLReader* reader)
{
    return reader->fCDataFormatter ? reader->fCDataFormatter : &reader->fExpander;
}

bool OutsideRoot(const TXMLReader* reader)
{
    return reader->fState == TOVA_XMLSTATE_PROLOG || reader->fState == TOVA_XMLSTATE_EPILOG ||
           reader->fState == TOVA_XMLSTATE_NONE;
}

void Advance(TXMLReader* reader, const char* bytes, int32_t length, int32_t charset)
{
    int32_t run = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            reader->fAfterCR = tova_false;
            continue;
        }
        if (i > run)
            reader->fLocator.fColumn += CharSet_CharCount(bytes + run, i - run, charset);
        run = i + 1;
        // fAfterCR lives in the reader, so a CR LF pair split between two tokens still counts as
        // one line end.
        if (!(c == '\n' && reader->fAfterCR)) {
            reader->fLocator.fLine++;
            reader->fLocator.fColumn = 1;
        }
        reader->fAfterCR = c == '\r' ? tova_true : tova_false;
    }
    if (length > run)
        reader->fLocator.fColumn += CharSet_CharCount(bytes + run, length - run, charset);
}

// A value expanded as attribute values are (context 0, XML syntax) and
// appended to the editor's string; 0, or a parse result.
int32_t AppendValue(TXMLReader* reader, TString string, TStringEditor* editor, Text value, int32_t charset)
{
    TRefExpander* expander = Expander(reader);
    const uint32_t flags = TRefExpander_ContextFlags(&reader->fExpander, 0) | TOVA_REF_XML_SYNTAX;
    // A first pass without a buffer just measures; the second, with the same arguments, writes.
    // Both must use the same flags and charset, or the buffer size would not fit the output.
    const int32_t nocdata_len = TRefExpander_ExpandText(expander, nullptr, value.s, value.len, charset, charset, flags);
    if (nocdata_len < 0) {
        TOVA_ASSERT_MSG(nocdata_len == TOVA_E_INVAL, "nocdata_len == TOVA_E_INVAL");
        // Invalid text is a fatal error in the document, while any other negative result is
        // treated as lack of memory.
        return nocdata_len == TOVA_E_INVAL ? TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 67)
                                           : TOVA_XMLREADER_NOMEM;
    }
    // An empty value adds nothing to the string, and no empty block is requested.
    if (nocdata_len == 0)
        return 0;
    char* temp = static_cast<char*>(tova_std_memory_alloc(nocdata_len));
    if (!temp)
        return TOVA_XMLREADER_NOMEM;
    const int32_t written = TRefExpander_ExpandText(expander, temp, value.s, value.len, charset, charset, flags);
    TOVA_ASSERT_MSG(written >= 0, "nocdata_len >= 0");
    const bool ok = written >= 0 && TStringEditor_InsertSS(string, editor, temp, written);
    tova_std_memory_free(temp);
    return ok ? 0 : TOVA_XMLREADER_NOMEM;
}

// Closes the innermost element. The order matters: the name is checked, the URI is resolved while
// the element's own declarations are still in force, the end of the element and then of its prefix
// mappings is reported, and only then is it popped.
int32_t EndElement(TXMLReader* reader, tova_slice qname)
{
    const tova_pix element = Innermost(reader);
    const TFixedString name = element ? ElementName(reader, element) : TFixedString{0};
    const Text open = Lock(name);
    // Compares qualified names byte for byte, prefix included. An end tag with no open element
    // fails here too, and a mismatch leaves the stack as it was.
    const bool match = element && tova_ss_equal_ss(open.s, open.len, qname.s, qname.len);
    Unlock(name);
    if (!match)
        return TXMLReader_FatalError(reader, TOVA_XMLERR_WFC, "ElementTypeMatch", 0);
    Text prefix;
    Text local;
    Split(qname.s, qname.len, &prefix, &local);
    const TFixedString uri = Resolve(reader, prefix.s, prefix.len);
    int32_t result = TOVA_CONTENT(reader, fEndElement, uri, local.s, local.len, qname.s, qname.len);
    TTree* tree = &reader->fStack;
    for (tova_pix d = TTree_FirstChild(tree, element); d && result == 0; d = TTree_Next(tree, d)) {
        const TFixedString declared = static_cast<StackDeclaration*>(TTree_LockItem(tree, d))->fPrefix;
        TTree_UnlockItem(tree, d);
        const Text text = Lock(declared);
        result = TOVA_CONTENT(reader, fEndPrefixMapping, text.s, text.len);
        Unlock(declared);
    }
    // Done even if a handler asked to stop, so the stack and depth agree with the input already
    // consumed.
    Pop(reader);
    reader->fState = Depth(reader) == 0 ? TOVA_XMLSTATE_EPILOG : TOVA_XMLSTATE_ENDED;
    return result;
}

// Records a declaration on the innermost element and reports it.
int32_t Declare(TXMLReader* reader, Text prefix, Text uri_text)
{
    TTree* tree = &reader->fStack;
    const tova_pix d = TTree_AddZeroNode(tree, int32_t(sizeof(StackDeclaration)));
    if (!d)
        return TOVA_XMLREADER_NOMEM;
    // Both strings exist before the node is filled and chained in, so on failure only a loose node
    // and perhaps the prefix need undoing, and the stack does not show a half-made declaration.
    const TFixedString p = FixedString_NewSS(prefix.s, prefix.len);
    const TFixedString u = p ? FixedString_NewSS(uri_text.s, uri_text.len) : TFixedString{0};
    if (!u) {
        TFixedString dropped = p;
        Release(&dropped);
        TTree_Remove(tree, d);
        return TOVA_XMLREADER_NOMEM;
    }
    *static_cast<StackDeclaration*>(TTree_LockItem(tree, d)) = StackDeclaration{kDeclarationItem, p, u};
    TTree_UnlockItem(tree, d);
    TTree_ChainChildBefore(tree, Innermost(reader), tova_pix_nil, d);
    return TOVA_CONTENT(reader, fStartPrefixMapping, prefix.s, prefix.len, uri_text.s, uri_text.len);
}

// Recognises "xmlns" as the default declaration, with a zero-length prefix, and "xmlns:p" as one
// for p. A bare "xmlns:" has length 6 and fails the length test, so it is treated as an ordinary
// attribute. StartElement's two passes must share this test so that their counts agree.
bool IsDeclaration(Text name, Text* prefix)
{
    if (tova_ss_equal_cs(name.s, name.len, "xmlns")) {
        *prefix = {"", 0};
        return true;
    }
    if (name.len > 6 && tova_ss_prefix_ss(name.s, name.len, "xmlns:", 6)) {
        *prefix = {name.s + 6, name.len - 6};
        return true;
    }
    return false;
}

// Pushes the element, then walks its attribute text twice: once to record namespace declarations
// and count the other attributes, once to expand and store those. It then checks for duplicates
// and calls the content handler. Prefix mappings are thus reported before the element itself.
int32_t StartElement(TXMLReader* reader, const TXXMLToken* token, int32_t charset)
{
    if (reader->fState == TOVA_XMLSTATE_EPILOG)
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);  // a second root element
    TTree* tree = &reader->fStack;
    const tova_pix element = TTree_AddZeroNode(tree, int32_t(sizeof(StackElement)));
    const TFixedString name = element ? FixedString_NewSS(token->fName.s, token->fName.len) : TFixedString{0};
    if (!name) {
        if (element)
            TTree_Remove(tree, element);
        return TOVA_XMLREADER_NOMEM;
    }
    *static_cast<StackElement*>(TTree_LockItem(tree, element)) = StackElement{kElementItem, name};
    TTree_UnlockItem(tree, element);
    // Placed in front of the elements already open, which is what Innermost and the
    // inward-to-outward search in Resolve depend on.
    TTree_ChainChildAfter(tree, tree->fRootPix, tova_pix_nil, element);
    ChangeDepth(reader, 1);

    // Declarations first: they are in force for the element's own attributes.
    const char* end = token->fData.s + token->fData.len;
    int32_t count = 0;
    Text attr_name;
    Text value;
    int32_t result = 0;
    for (const char* p = token->fData.s; result == 0 && NextAttribute(&p, end, &attr_name, &value);) {
        Text prefix;
        if (!IsDeclaration(attr_name, &prefix)) {
            // Sizes the entry array exactly; the second pass skips the same declarations and so
            // cannot run past it.
            ++count;
            continue;
        }
        // Prefixes beginning with "xml" in any letter case are not recorded or reported. The
        // second pass drops them as well, so they do not turn up as attributes.
        if (prefix.len >= 3 && tova_ss_iprefix_ss(prefix.s, prefix.len, "xml", 3))
            continue;
        TString uri = String_NewSS(nullptr, 0);
        if (!uri)
            return TOVA_XMLREADER_NOMEM;
        TStringEditor editor;
        TStringEditor_Open(uri, &editor);
        result = AppendValue(reader, uri, &editor, value, charset);
        // The editor's offset is the length of the expanded URI and is read before the editor is
        // closed.
        const int32_t uri_length = editor.fOffset;
        TStringEditor_Close(uri, &editor);
        if (result == 0) {
            result = Declare(reader, prefix, {static_cast<const char*>(tova_std_vhandle_lock(uri)), uri_length});
            tova_std_vhandle_unlock(uri);
        }
        tova_std_vhandle_free(uri);
    }
    // The attribute set has not been allocated yet, so there is nothing to free on this path.
    if (result != 0)
        return result;

    TXMLAttributes attributes{};
    attributes.fText = String_NewSS(nullptr, 0);
    attributes.fEntries = count > 0 ? static_cast<TXMLAttribute*>(tova_std_memory_zeroalloc(
                                          count * int32_t(sizeof(TXMLAttribute))))
                                    : nullptr;
    if (!attributes.fText || (count > 0 && !attributes.fEntries)) {
        FreeAttributes(&attributes);
        return TOVA_XMLREADER_NOMEM;
    }
    TStringEditor editor;
    TStringEditor_Open(attributes.fText, &editor);
    for (const char* p = token->fData.s; result == 0 && NextAttribute(&p, end, &attr_name, &value);) {
        Text prefix;
        if (IsDeclaration(attr_name, &prefix))
            continue;
        TXMLAttribute& a = attributes.fEntries[attributes.fCount];
        Text local;
        Split(attr_name.s, attr_name.len, &prefix, &local);
        // Offsets are stored, not pointers, because the text is still growing and is locked only
        // when complete. For a first attribute p:id with a three-byte expanded value, the
        // qualified name is at 0 with length 4, the local name at 2 with length 2 and the value at
        // 4 with length 3; the next name starts at 7.
        a.fQNameOffset = editor.fOffset;
        a.fQNameLength = attr_name.len;
        a.fLocalOffset = a.fQNameOffset + int32_t(local.s - attr_name.s);
        a.fLocalLength = local.len;
        if (!TStringEditor_InsertSS(attributes.fText, &editor, attr_name.s, attr_name.len))
            result = TOVA_XMLREADER_NOMEM;
        a.fValueOffset = editor.fOffset;
        if (result == 0)
            result = AppendValue(reader, attributes.fText, &editor, value, charset);
        a.fValueLength = editor.fOffset - a.fValueOffset;
        const TFixedString uri = Resolve(reader, prefix.s, prefix.len);
        a.fURI = uri ? FixedString_NewFS(uri) : TFixedString{0};
        // Counted even when this attribute failed, so that FreeAttributes releases the URI
        // reference just taken.
        attributes.fCount++;
    }
    TStringEditor_Close(attributes.fText, &editor);
    if (result == 0) {
        TXMLAttributes_StartRead(&attributes);
        // Compares each attribute with those before it by URI and local name, not by qualified
        // name: p:id and q:id clash when p and q are bound to the same URI.
        for (int32_t i = 0; i < attributes.fCount && result == 0; ++i)
            for (int32_t k = 0; k < i && result == 0; ++k) {
                const TXMLAttribute& a = attributes.fEntries[i];
                const TXMLAttribute& b = attributes.fEntries[k];
                if (a.fURI == b.fURI && tova_ss_equal_ss(attributes.fLocked + a.fLocalOffset, a.fLocalLength,
                                                          attributes.fLocked + b.fLocalOffset, b.fLocalLength))
                    result = TXMLReader_FatalError(reader, TOVA_XMLERR_WFC, "UniqueAttSpec", 0);
            }
        TXMLAttributes_EndRead(&attributes);
    }
    if (result == 0) {
        Text prefix;
        Text local;
        Split(token->fName.s, token->fName.len, &prefix, &local);
        const TFixedString uri = Resolve(reader, prefix.s, prefix.len);
        // The set is passed unlocked, so the handler brackets its reading with StartRead and
        // EndRead. It is freed as soon as the call returns, so nothing from it may be kept.
        result = TOVA_CONTENT(reader, fStartElement, uri, local.s, local.len, token->fName.s, token->fName.len,
                              &attributes);
        reader->fState = TOVA_XMLSTATE_STARTED;
    }
    FreeAttributes(&attributes);
    return result;
}

// Splits a text run into leading ignorable white space, characters and trailing ignorable white
// space, each passed as the whole text with an offset and length. Two spaces, "a", a space and a
// newline between a start tag and its end tag give ignorable (0, 2), characters (2, 1) and
// ignorable (3, 2).
int32_t Characters(TXMLReader* reader, tova_slice text, bool before_end_tag)
{
    int32_t i = 0;
    int32_t result = 0;
    // Leading white space is ignorable just after a start tag or outside the root. After other
    // content or a child's end tag it is passed on as characters, unless an end tag follows.
    if (reader->fState == TOVA_XMLSTATE_PROLOG || reader->fState == TOVA_XMLSTATE_STARTED ||
        reader->fState == TOVA_XMLSTATE_EPILOG) {
        while (i < text.len && IsXMLWhite(uint8_t(text.s[i])))
            ++i;
        if (i > 0)
            result = TOVA_CONTENT(reader, fIgnorableWhitespace, text.s, 0, i);
    }
    int32_t j = text.len;
    if (before_end_tag)
        while (j > i && IsXMLWhite(uint8_t(text.s[j - 1])))
            --j;
    if (result == 0 && j > i) {
        // White space has been cut off by now, so what remains outside the root element is real
        // text and makes the document malformed.
        if (OutsideRoot(reader))
            return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);
        result = TOVA_CONTENT(reader, fCharacters, text.s, i, j - i);
        reader->fState = TOVA_XMLSTATE_TEXT;
    }
    if (result == 0 && j < text.len && j >= i && before_end_tag)
        result = TOVA_CONTENT(reader, fIgnorableWhitespace, text.s, j, text.len - j);
    return result;
}

// Expands one reference in content and delivers it as characters. Named references are also
// bracketed by start and end entity events on the lexical handler; numeric ones, whose name starts
// with '#', are not.
int32_t Reference(TXMLReader* reader, const TXXMLToken* token, int32_t charset)
{
    if (OutsideRoot(reader))
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);
    const tova_slice name = token->fName;
    const bool named = name.len > 0 && name.s[0] != '#';
    const tova_bool terminated = token->fWhole.s[token->fWhole.len - 1] == ';' ? tova_true : tova_false;
    TRefExpander* expander = Expander(reader);
    // Measures first, as in AppendValue, so that the size is checked before anything is written to
    // the fixed buffer.
    const int32_t n = TRefExpander_Expand(expander, nullptr, name.s, name.len, terminated, charset, 0);
    if (n < 0)
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 67);
    if (n > kReferenceRoom)
        return TOVA_XMLREADER_FAILED;
    char bytes[kReferenceRoom];
    TRefExpander_Expand(expander, bytes, name.s, name.len, terminated, charset, 0);
    int32_t result = named ? TOVA_LEXICAL(reader, fStartEntity, name.s, name.len) : 0;
    if (result == 0)
        result = TOVA_CONTENT(reader, fCharacters, bytes, 0, n);
    if (result == 0 && named)
        result = TOVA_LEXICAL(reader, fEndEntity, name.s, name.len);
    reader->fState = TOVA_XMLSTATE_TEXT;
    return result;
}

int32_t Declaration(TXMLReader* reader, const TXXMLToken* token, TXMLReaderInput* input)
{
    tova_slice encoding{nullptr, 0};
    int32_t standalone = -1;
    // Encoding and standalone start as "not given" so that an absent part changes nothing below.
    if (!XXMLRecogniser_ParseXMLDecl(token->fData.s, token->fData.len, nullptr, &encoding, &standalone))
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 23);
    if (standalone == 1)
        reader->fStandalone = 1;
    if (encoding.s) {
        const TCharSetInfo* info = CharSetInfo_Lookup(encoding.s, encoding.len);
        // A known encoding that differs from the input's is just announced to the client's
        // callback; this function does not alter input->fCharSet itself. Unknown names are passed
        // over without an error.
        if (info && info->fBase.fID != input->fCharSet && reader->fCallbacks && reader->fCallbacks->fCharSetChanged)
            reader->fCallbacks->fCharSetChanged(reader, info->fBase.fID);
    }
    return 0;
}

// Turns one token into handler calls and returns 0 to go on or a parse result to stop.
// before_end_tag matters to text tokens alone. Token kinds without a case are skipped.
int32_t TTextXMLReader_OnToken(TXMLReader* reader, TXMLReaderInput* input, const TXXMLToken* token,
                               bool before_end_tag)
{
    const int32_t charset = input->fCharSet;
    switch (token->fKind) {
    case TOVA_XXML_TOKEN_START_TAG: return StartElement(reader, token, charset);
    case TOVA_XXML_TOKEN_EMPTY_TAG: {
        const int32_t result = StartElement(reader, token, charset);
        // An empty tag acts as a start and an end with the same name, so clients see the same two
        // events as for an element with no content.
        return result == 0 ? EndElement(reader, token->fName) : result;
    }
    case TOVA_XXML_TOKEN_END_TAG: return EndElement(reader, token->fName);
    case TOVA_XXML_TOKEN_TEXT: return Characters(reader, token->fName, before_end_tag);
    case TOVA_XXML_TOKEN_REFERENCE: return Reference(reader, token, charset);
    case TOVA_XXML_TOKEN_PI:
        // The XML declaration arrives as a processing instruction named "xml" and is handled here
        // instead of being reported as one.
        if (tova_ss_equal_cs(token->fName.s, token->fName.len, "xml"))
            return Declaration(reader, token, input);
        return TOVA_CONTENT(reader, fProcessingInstruction, token->fName.s, token->fName.len, token->fData.s,
                            token->fData.len);
    case TOVA_XXML_TOKEN_COMMENT: return TOVA_LEXICAL(reader, fComment, token->fName.s, 0, token->fName.len);
    case TOVA_XXML_TOKEN_CDATA: {
        if (OutsideRoot(reader))
            return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);
        // The content goes out unexpanded and without the white-space split that Characters makes,
        // so even an all-white section is delivered as characters.
        int32_t result = TOVA_LEXICAL(reader, fStartCDATA);
        if (result == 0)
            result = TOVA_CONTENT(reader, fCharacters, token->fName.s, 0, token->fName.len);
        if (result == 0)
            result = TOVA_LEXICAL(reader, fEndCDATA);
        reader->fState = TOVA_XMLSTATE_TEXT;
        return result;
    }
    case TOVA_XXML_TOKEN_DOCTYPE: {
        // The document type is reported as a start directly followed by an end, with the name and
        // the two identifiers.
        const int32_t result = TOVA_LEXICAL(reader, fStartDTD, token->fName.s, token->fName.len,
                                            token->fPublicID.s, token->fPublicID.len, token->fSystemID.s,
                                            token->fSystemID.len);
        return result == 0 ? TOVA_LEXICAL(reader, fEndDTD) : result;
    }
    default: return 0;
    }
}

int32_t TTextXMLReader_OnError(TXMLReader* reader, int32_t code)
{
    return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, code);
}

bool EndsWhite(tova_slice text) { return text.len > 0 && IsXMLWhite(uint8_t(text.s[text.len - 1])); }

// Takes tokens from the input until it is used up, a handler stops it or the time limit passes.
// MORE means call again: input->fPosition tells how far it got, and the stack, state and locator
// stay in the reader between calls.
int32_t TextParse(TXMLReader* reader, TXMLReaderInput* input, int32_t limit)
{
    if (reader->fFailed)
        return TOVA_XMLREADER_MALFORMED;
    if (reader->fState == TOVA_XMLSTATE_DONE)
        return TOVA_XMLREADER_ENDED;
    // First call only. The locator takes its own references to the input's identifiers, and the
    // handler receives a pointer to the live locator, which keeps changing as tokens are read.
    if (reader->fState == TOVA_XMLSTATE_NONE) {
        reader->fLocator = TXMLLocator{1, 1, TFixedString{0}, TFixedString{0}};
        if (input->fPublicID)
            reader->fLocator.fPublicID = FixedString_NewFS(input->fPublicID);
        if (input->fSystemID)
            reader->fLocator.fSystemID = FixedString_NewFS(input->fSystemID);
        int32_t result = TOVA_CONTENT(reader, fSetDocumentLocator, &reader->fLocator);
        if (result == 0)
            result = TOVA_CONTENT(reader, fStartDocument);
        // Set before the result is looked at, so a handler that stops here does not get the start
        // of the document again on the next call.
        reader->fState = TOVA_XMLSTATE_PROLOG;
        if (result != 0)
            return result;
    }
    const uint32_t start = tovaGetTickCountPeer();
    while (input->fPosition < input->fLength) {
        const TXXMLInput in{input->fData + input->fPosition, input->fLength - input->fPosition, input->fEnd};
        const int32_t step = TXXMLTokenizer_Next(&reader->fTokenizer, &in);
        const TXXMLToken token = reader->fTokenizer.fToken;
        // The position has not moved, so the unfinished token's bytes must be there again, with
        // more behind them, on the next call.
        if (step == TOVA_XXML_MORE)
            return TOVA_XMLREADER_MORE;
        if (step == TOVA_XXML_ERROR) {
            // Moves the locator over the offending text first, so the reported position lies
            // behind it.
            Advance(reader, token.fWhole.s, token.fWhole.len, input->fCharSet);
            return TTextXMLReader_OnError(reader, reader->fTokenizer.fError);
        }
        if (step != TOVA_XXML_OK)
            return TOVA_XMLREADER_FAILED;
        // Trailing white space before an end tag is ignorable: the next token decides.
        bool before_end_tag = false;
        if (token.fKind == TOVA_XXML_TOKEN_TEXT && EndsWhite(token.fWhole)) {
            const TXXMLInput after{in.fText + token.fWhole.len, in.fLength - token.fWhole.len, input->fEnd};
            TXXMLToken next;
            // With nothing left after the text, a finished input counts as having no next token,
            // which leaves before_end_tag false and raises no error. If more may come, the text is
            // held back, unconsumed, until its successor can be seen.
            const int32_t peek = after.fLength > 0 ? XXMLRecogniser_Peek(&reader->fTokenizer, &after, &next)
                                                   : (input->fEnd ? TOVA_XXML_ERROR : TOVA_XXML_MORE);
            if (peek == TOVA_XXML_MORE)
                return TOVA_XMLREADER_MORE;
            before_end_tag = peek == TOVA_XXML_OK && next.fKind == TOVA_XXML_TOKEN_END_TAG;
        }
        // Position and locator move before the handlers run. Handlers therefore see the end of the
        // token as the current position, and a handler that stops the parse does not get the same
        // token twice.
        Advance(reader, token.fWhole.s, token.fWhole.len, input->fCharSet);
        input->fPosition += token.fWhole.len;
        const int32_t result = TTextXMLReader_OnToken(reader, input, &token, before_end_tag);
        if (result != 0)
            return result;
        // A negative limit means none. The test follows each token, so every call makes progress
        // even with 0, and input that is already used up goes on to the end checks. The unsigned
        // difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32 ticks.
        if (limit >= 0 && tovaGetTickCountPeer() - start >= uint32_t(limit) && input->fPosition < input->fLength)
            return TOVA_XMLREADER_MORE;
    }
    if (!input->fEnd)
        return TOVA_XMLREADER_MORE;
    // A document is one root element, closed.
    if (reader->fState != TOVA_XMLSTATE_EPILOG)
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);
    const int32_t result = TOVA_CONTENT(reader, fEndDocument);
    // Set whatever the handler answered, so the end of the document is reported once and later
    // calls return ENDED.
    reader->fState = TOVA_XMLSTATE_DONE;
    return result != 0 ? result : TOVA_XMLREADER_ENDED;
}

}  // namespace

}  // namespace tova2
