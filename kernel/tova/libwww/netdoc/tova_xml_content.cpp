// XML content parser: SAX events made into the document tree.
#include "tova/libwww/netdoc/tova_xml_content.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// Handler results.
enum : int32_t { kGoOn = 0, kNoMem = 3, kError = 4, kFatal = 6 };
// The kind of error the browser command of a refused XML document carries.
constexpr int32_t kParseErrorKind = 10;

// One step serves three uses: the most bytes ClassProgress reads in a call, the least size of the
// source copy when Append first allocates it, and the base of the stack buffer in which Decode
// joins held bytes to new ones.
constexpr int32_t kSourceStep = 4096;

// The handlers get the parser as their user data in TXMLContentParser_Start, so a handler is tied
// to one parser and these casts hold only for handlers set up there.
TXMLContentParser* ParserOf(TXMLContentHandler* h) { return static_cast<TXMLContentParser*>(h->fUserData); }
TXMLContentParser* ParserOf(TXMLLexicalHandler* h) { return static_cast<TXMLContentParser*>(h->fUserData); }
TXMLContentParser* ParserOf(TXMLErrorHandler* h) { return static_cast<TXMLContentParser*>(h->fUserData); }

// The cast goes from the base class record to the XML one around it. It holds only while fBase
// stands first in TXMLContentParserClass and the parser was bound to a class of that type.
const TXMLContentParserClass* ClassOf(const TXMLContentParser* parser)
{
    return reinterpret_cast<const TXMLContentParserClass*>(parser->fBase.fClass);
}

TPageOutline* Outline(TXMLContentParser* parser) { return parser->fBase.fOutline; }
const TxxMLSchema* Schema(TXMLContentParser* parser)
{
    return parser->fBase.fClass ? parser->fBase.fClass->fSchema : nullptr;
}

// The record under which names without a token are made, whatever language they were met in, and
// the one DefaultLanguage falls back on.
const TxxMLInfo* DefaultInfo(TXMLContentParser* parser) { return TxxMLSchema_Info(Schema(parser), TOVA_xxML_DEFAULT); }

// The whole tree readable: what the page maker may lay out and scripts may read.
void MakeReadable(TXMLContentParser* parser)
{
    // Progress is a tree position with a direction. BeginDocument puts it at the root going down,
    // before anything was read; here it is at the root going up, which places the whole tree
    // behind it. The end of the document, a stop and a parse cut for memory all come through here,
    // so that readers don't wait for more.
    TPageOutline* outline = Outline(parser);
    if (!outline)
        return;
    outline->fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
    outline->fUnreadablePix = TPageOutline_Root(outline);
    outline->fUnreadableDir = TOVA_UP;
}

// ---- Languages of names ------------------------------------------------------------
struct Language {
    // The entry carries the lookups for element and attribute names, the info is what token names
    // are made with. A language that LanguageOfNamespace returns true for has both.
    const TxxMLSchemaEntry* fEntry;
    const TxxMLInfo* fInfo;
};

// The language of a namespace: the entry that claims it (mapped by the
// class's markup-information procedure), else none.
bool LanguageOfNamespace(TXMLContentParser* parser, const char* uri, int32_t length, Language* out)
{
    // Names in no namespace have no language of their own; the caller then chooses the default
    // language for an element, or the element's language for an attribute.
    if (!uri || length <= 0)
        return false;
    const TxxMLSchemaEntry* entry = TxxMLSchema_FindEntry(Schema(parser), uri, length, TOVA_xxMLSCHEMA_FIND_NAMESPACE);
    if (!entry)
        return false;
    // The class's procedure may swap the claiming entry for another or refuse it with nil. The
    // info is then taken for the mapped entry, not the found one, so that both halves of the
    // language agree.
    if (parser->fBase.fClass->fMLInfo) {
        const TxxMLSchemaEntry* mapped = parser->fBase.fClass->fMLInfo(&parser->fBase, entry->fMLID, entry);
        if (!mapped)
            return false;
        *out = {mapped, TContentParser_MLInfo(&parser->fBase, mapped->fMLID)};
        // The language may already be filled in when this gives false, so callers must not read it
        // unless the result is true.
        return out->fInfo != nullptr;
    }
    const TxxMLInfo* info = TxxMLSchema_Info(Schema(parser), entry->fMLID);
    if (!info)
        return false;
    *out = {info->fEntry ? info->fEntry : entry, info};
    return true;
}

// The default schema entry was chosen by key in TXMLContentParser_Start. An entry whose key is -1
// stands for no language and uses the default record; another entry whose info can't be found
// falls back on that record too, while keeping its own lookups.
Language DefaultLanguage(TXMLContentParser* parser)
{
    const TxxMLSchemaEntry* entry = parser->fDefaultSchema;
    const TxxMLInfo* info = entry->fKey == -1 ? DefaultInfo(parser) : TxxMLSchema_Info(Schema(parser), entry->fMLID);
    return {entry, info ? info : DefaultInfo(parser)};
}

// A lookup may give a record whose ID is -1. It counts as found but has no token, so a name made
// for it is a string name.
bool IsTokenRecord(const void* record) { return record && static_cast<const TToken*>(record)->fID != -1; }

// A token name of the language, or a string name of the default record.
bool MakeName(TXMLContentParser* parser, const Language& language, const void* record, const char* text,
              int32_t length, TMarkupName* out)
{
    // On success the name has to be given back with TMarkupName_Tidy once it has been handed on.
    // The string name goes under the default record even when the language is another one, since
    // only token names belong to a language.
    if (IsTokenRecord(record))
        return TMarkupName_Init(out, language.fInfo, record);
    return TMarkupName_InitString(out, DefaultInfo(parser), text, length);
}

uint32_t CategoryOf(const TMarkupName* element, const TMarkupName* attr)
{
    // The category depends on the element as well as the attribute name, so a short-lived
    // attribute entry with the name and no value is enough to ask for it. The extra result is not
    // needed here.
    TOutlineAttr entry = {*attr, -1, 0, tova_pix_nil};
    int32_t extra = 0;
    return TMarkupName_Category(element, &entry, &extra);
}

// ---- Attributes ----------------------------------------------------------------------

// The prefix of a qualified name whose local name ends it: nil without one.
void PrefixOf(const char* qname, int32_t qname_length, const char* local, int32_t local_length,
              const char** out_prefix, int32_t* out_length)
{
    // Both pointers must lie in the same buffer, with the local name as the tail of the qualified
    // one. For "xlink:href" the local name starts 6 characters in, and 6 less the colon gives the
    // prefix length 5.
    TOVA_ASSERT(qname + qname_length == local + local_length);
    *out_prefix = nullptr;
    *out_length = 0;
    if (local > qname) {
        *out_prefix = qname;
        *out_length = int32_t(local - qname) - 1;
    }
}

// Adds one attribute to the builder, or skips it. A skipped attribute also gives kGoOn, so only
// lack of memory ends the list; the element's category gains bits from attributes that were really
// added.
int32_t AddAttribute(TXMLContentParser* parser, TOutlineAttrBuilder* builder, const Language& element,
                     const TMarkupName* element_name, const char* element_uri, int32_t element_uri_length,
                     const char* local_element, int32_t local_element_length, TXMLAttributes* attrs, int32_t index,
                     uint32_t* io_category)
{
    const char *qname = nullptr, *local = nullptr, *value = nullptr;
    int32_t qname_length = 0, local_length = 0, value_length = 0;
    TXMLAttributes_GetX(attrs, index, &qname, &qname_length, TOVA_XMLATTRS_QNAME);
    TXMLAttributes_GetX(attrs, index, &local, &local_length, TOVA_XMLATTRS_LOCAL);
    TXMLAttributes_GetX(attrs, index, &value, &value_length, TOVA_XMLATTRS_VALUE);
    // A qualified name that ends in its colon names no attribute: none can be made of it.
    if (local_length <= 0)
        return kGoOn;
    TFixedStringNilText uri(TXMLAttributes_GetURI(attrs, index));
    Language space{};
    const bool has_space = LanguageOfNamespace(parser, uri.Text(), uri.Length(), &space);
    TMarkupName name{};
    // An attribute with a namespace goes to the element language's own procedure when there is
    // one, even if the schema doesn't know the namespace. Without that procedure it is looked up
    // below like a plain attribute.
    if (uri.Length() > 0 && element.fEntry->fNamespacedAttr) {
        const TxxMLSchemaEntry* entry = nullptr;
        const void* token = nullptr;
        // The procedure sees the element's name and namespace together with the attribute's, and
        // gives back the entry and token to use. Any result but 0 leaves the attribute out without
        // an error.
        if (element.fEntry->fNamespacedAttr(element.fEntry, element_uri, element_uri_length, local_element,
                                            local_element_length, has_space ? space.fEntry : nullptr, uri.Text(),
                                            uri.Length(), local, local_length, &entry, &token) != 0)
            return kGoOn;
        const Language of = {entry, entry ? TContentParser_MLInfo(&parser->fBase, entry->fMLID) : nullptr};
        // A usable token name needs both a token and the info of its language. When either is
        // missing the attribute becomes a string name, or is dropped by a class that drops unknown
        // names.
        if (!(IsTokenRecord(token) && of.fInfo) && ClassOf(parser)->fUnknownNamesDropped)
            return kGoOn;
        if (!(IsTokenRecord(token) && of.fInfo ? TMarkupName_Init(&name, of.fInfo, token)
                                               : TMarkupName_InitString(&name, DefaultInfo(parser), local,
                                                                        local_length)))
            return kNoMem;
        const char* prefix = nullptr;
        int32_t prefix_length = 0;
        PrefixOf(qname, qname_length, local, local_length, &prefix, &prefix_length);
        const uint32_t category = CategoryOf(element_name, &name);
        // The namespace and prefix are stored beside the name, as a string name alone would not
        // tell two attributes with the same local name apart.
        const bool added = TOutlineAttrBuilder_AddNS(builder, &name, uri.Text(), uri.Length(), prefix, prefix_length,
                                                     value, value_length, category);
        // The name is tidied before the result is looked at, so that a failed add gives it back as
        // well.
        TMarkupName_Tidy(&name);
        if (!added)
            return kNoMem;
        *io_category |= category;
        return kGoOn;
    }
    // A known namespace decides the language; an attribute with none, or with one the schema
    // doesn't know, is read as the element's own. Unlike the branch above, this one stores neither
    // namespace nor prefix.
    const Language of = has_space ? space : element;
    const void* record =
        of.fEntry->fAttrLookup ? of.fEntry->fAttrLookup(nullptr, -2, local, local_length) : nullptr;
    // A document without a language of its own keeps every attribute by its
    // name, but on the handsets that drop unknown names.
    if (!record && (of.fEntry->fKey != -1 || ClassOf(parser)->fUnknownNamesDropped))
        return kGoOn;
    // A record with the ID -1 passes the test above, as it is not nil, and ends up here as a
    // string name. The attribute is thus kept although its language has no token for it.
    if (!MakeName(parser, of, record, local, local_length, &name))
        return kNoMem;
    const uint32_t category = CategoryOf(element_name, &name);
    const bool added = TOutlineAttrBuilder_Add(builder, &name, value, value_length, tova_false, category);
    TMarkupName_Tidy(&name);
    if (!added)
        return kNoMem;
    *io_category |= category;
    return kGoOn;
}

int32_t BuildAttributes(TXMLContentParser* parser, const Language& element, const TMarkupName* element_name,
                        const char* uri, int32_t uri_length, const char* local, int32_t local_length,
                        TXMLAttributes* attrs, tova_pix* out_chain, uint32_t* out_category)
{
    *out_chain = tova_pix_nil;
    *out_category = 0;
    // Without attributes no builder is started, and the caller sees the nil chain and the zero
    // category set above.
    const int32_t count = TXMLAttributes_GetLength(attrs);
    if (count <= 0)
        return kGoOn;
    TOutlineAttrBuilder builder;
    if (!TOutlineAttrBuilder_Begin(&builder, Outline(parser), count))
        return kNoMem;
    int32_t result = kGoOn;
    // The attribute texts stay where they are only while nothing else runs:
    // they are read again after every allocation.
    for (int32_t i = 0; i < count && result == kGoOn; ++i) {
        if (!TXMLAttributes_StartRead(attrs))
            return kNoMem;
        // A skipped attribute doesn't end the loop, so the chain may be shorter than the count the
        // builder was begun with.
        result = AddAttribute(parser, &builder, element, element_name, uri, uri_length, local, local_length, attrs,
                              i, out_category);
        TXMLAttributes_EndRead(attrs);
    }
    // After a failure the builder is given no place for the chain, so the caller keeps the nil set
    // at the top and has nothing to delete.
    TOutlineAttrBuilder_End(&builder, result == kGoOn ? out_chain : nullptr);
    return result;
}

// ---- Content handler -------------------------------------------------------------------
int32_t OnStartElement(TXMLContentHandler* handler, const char* uri, int32_t uri_length, const char* local,
                       int32_t local_length, const char* qname, int32_t qname_length, TXMLAttributes* attrs)
{
    // The element's language is settled first, then its name, then its attributes, which need
    // both. Only then is the element put under the current one and its ID and class indexed.
    TXMLContentParser* parser = ParserOf(handler);
    // Inside markup kept as text no element is built. The depth is still counted, because it is
    // how OnEndElement knows the end tag that closes the kept part from the nested ones.
    if (parser->fParserFlag & TOVA_XMLCP_XMLTEXT) {
        ++parser->fElementsDepth;
        return kGoOn;
    }
    Language language{};
    if (!LanguageOfNamespace(parser, uri, uri_length, &language))
        language = DefaultLanguage(parser);
    const void* record = language.fEntry->fElementLookup ? language.fEntry->fElementLookup(local, local_length)
                                                          : nullptr;
    const bool unknown = !IsTokenRecord(record);
    // An element its language doesn't know is treated as one of the default language, and its
    // attributes are read that way too. This replaces the language found by namespace, not only
    // the name.
    if (unknown)
        language = {TxxMLSchema_FindEntry(Schema(parser), nullptr, -1, TOVA_xxMLSCHEMA_FIND_KEY), DefaultInfo(parser)};
    // Where unknown names are dropped, such elements share one unknown name and get no attributes.
    // The element itself still goes into the tree, so its content keeps its place.
    const bool shared = unknown && ClassOf(parser)->fUnknownNamesDropped;
    TMarkupName name{};
    if (shared ? !TMarkupName_Init(&name, TxxMLSchema_Info(Schema(parser), TOVA_xxML_UNKNOWN), nullptr)
               : !MakeName(parser, language, record, local, local_length, &name))
        return kNoMem;
    tova_pix chain = tova_pix_nil;
    uint32_t category = 0;
    int32_t result = shared ? kGoOn
                            : BuildAttributes(parser, language, &name, uri, uri_length, local, local_length, attrs,
                                              &chain, &category);
    if (result != kGoOn) {
        TMarkupName_Tidy(&name);
        if (result == kFatal)
            return TXMLReader_ReportFatal(&parser->fReader.fReader, TOVA_SAXEXC_GRAMMAR, 41, nullptr);
        return result;
    }
    const char* prefix = nullptr;
    int32_t prefix_length = 0;
    PrefixOf(qname, qname_length, local, local_length, &prefix, &prefix_length);
    // The element's serial is the offset of its start tag in the source copy, or -1 when no token
    // is being handled. For a UTF-16 document it counts bytes of the UTF-8 copy, not of the
    // content.
    const int32_t serial = parser->fCurrentToken
                               ? TContentParser_SourceOffset(&parser->fBase, parser->fCurrentToken->fBase.fWhole.s)
                               : -1;
    const TXMLContentParserClass* cls = ClassOf(parser);
    tova_pix element = tova_pix_nil;
    if (cls->fMakeElement) {
        // A class with its own procedure takes charge of the attribute chain, of the current
        // element and of the depth: nothing after this call frees the chain or moves the parser.
        // TXMLContentParser_AddElement and TXMLContentParser_KeepAsText do that work for it.
        result = cls->fMakeElement(parser, parser->fCurrentElement, &name, uri, uri_length, prefix, prefix_length,
                                   chain, serial);
    } else {
        result = TXMLContentParser_AddElement(parser, parser->fCurrentElement, &name, uri, uri_length, prefix,
                                              prefix_length, chain, serial);
        // The element is remembered only on this path, so the indexing below is left out for
        // elements made by the class's procedure. When adding fails, the chain belongs to no
        // element and is deleted here.
        if (result == kGoOn)
            element = parser->fCurrentElement;
        else if (chain != tova_pix_nil)
            TPageOutline_DeleteAttrLists(Outline(parser), chain);
    }
    TMarkupName_Tidy(&name);
    if (result != kGoOn)
        return result;
    constexpr uint32_t kIndexed = TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_NAME | TOVA_OUTLINE_ATTRKIND_CLASS;
    // Only ID, name and class attributes matter to the index, so an element without them costs
    // nothing here. When indexing fails, the element stays in the tree as the current one and the
    // parse ends for lack of memory.
    if (element != tova_pix_nil && (category & kIndexed) &&
        !TPageOutline_IndexIdClass(Outline(parser), &parser->fBase.fFormatter, element, category & kIndexed))
        return kNoMem;
    return kGoOn;
}

// ---- Foreign markup kept as text ------------------------------------------------------
// The source from after the start tag to the end of the end tag being handled
// follows the rebuilt start tag, and the two become one text.
int32_t EndXMLText(TXMLContentParser* parser)
{
    // The flag goes first, so that a failure below doesn't leave the parser still swallowing
    // events.
    parser->fParserFlag &= ~TOVA_XMLCP_XMLTEXT;
    const TXXMLToken* token = parser->fCurrentToken;
    if (!token)
        return kGoOn;
    TPageOutline* outline = Outline(parser);
    const char* end = token->fBase.fWhole.s + token->fBase.fWhole.len;
    const int32_t end_offset = TContentParser_SourceOffset(&parser->fBase, end);
    // With the start tag ending at offset 103 and the end tag at 109, the length is 6: the content
    // and the end tag. Counting back from the end works because the source copy is kept whole and
    // in one piece.
    const int32_t length = end_offset - parser->fXMLTextStart;
    // A start of -1 means that the start tag had no offset. When start and end come from the same
    // token the length is 0, and the rebuilt start tag is the whole text.
    if (parser->fXMLTextStart >= 0 && length > 0 &&
        !TPageOutline_AddRawText(outline, parser->fCurrentElement, end - length, length))
        return kNoMem;
    TPageOutline_MergeTexts(outline, parser->fCurrentElement);
    return kGoOn;
}

// RebuildStartTag reads the outcome from fOK after the walk over the bindings, so a failed append
// in AppendBinding isn't lost.
struct BindingText {
    TString fText;
    bool fOK;
};

// A namespace name holds its references resolved: written back between
// double quotes, its ampersands, less-than signs and double quotes would
// make the kept markup mean something else (or nothing).
bool AppendQuotedValue(TString text, const char* value, int32_t length)
{
    // The run is the stretch not yet written. For the value a&b, the run "a" is written at index
    // 1, then the entity for the ampersand, and the run moves to 2; the last line of the function
    // writes "b".
    int32_t run = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = value[i];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : nullptr;
        if (!entity)
            continue;
        if ((i > run && !TString_AppendSS(text, value + run, i - run)) || !TString_AppendCS(text, entity))
            return false;
        run = i + 1;
    }
    return length <= run || TString_AppendSS(text, value + run, length - run);
}

tova_bool AppendBinding(void* user, TFixedString prefix, TFixedString uri)
{
    // The default namespace has an empty prefix and gets no colon. Each binding starts with its
    // own space, so bindings can follow the name or the last attribute directly.
    auto* out = static_cast<BindingText*>(user);
    TFixedStringNilText p(prefix), u(uri);
    out->fOK = TString_AppendCS(out->fText, " xmlns") &&
               (p.Length() == 0 || (TString_AppendCS(out->fText, ":") && TString_AppendSS(out->fText, p.Text(), p.Length()))) &&
               TString_AppendCS(out->fText, "=\"") && AppendQuotedValue(out->fText, u.Text(), u.Length()) &&
               TString_AppendCS(out->fText, "\"");
    return out->fOK ? tova_true : tova_false;
}

bool IsNamespaceAttr(uint32_t flags, const char* name, int32_t length)
{
    // Names are compared exactly only when the tokenizer is both strict and reporting errors;
    // otherwise "XMLNS:a" is a declaration too. A name such as "xmlnsx" is none in either mode, as
    // the colon belongs to the prefix tested.
    const bool exact = (flags & (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS)) == (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS);
    if (exact)
        return tova_ss_streq_ss(name, length, "xmlns", 5) || tova_ss_prefix_cs(name, length, "xmlns:");
    return tova_ss_istreq_ss(name, length, "xmlns", 5) || tova_ss_iprefix_cs(name, length, "xmlns:");
}

// The start tag with its own namespace declarations replaced by every binding
// in force, so that the kept text means what it meant in the document.
bool RebuildStartTag(TXMLContentParser* parser, const TXXMLToken* token, TString text)
{
    // The tag is put together in four parts: its opening up to the end of the name, the attributes
    // that declare no namespace, the bindings in force, and what followed the attributes in the
    // source, with the closing bracket.
    const char* whole = token->fBase.fWhole.s;
    const char* whole_end = whole + token->fBase.fWhole.len;
    const char* name_end = token->fName.s + token->fName.len;
    if (!TString_AppendSS(text, whole, int32_t(name_end - whole)))
        return false;
    // Without a tokenizer the flags are 0, which makes the namespace test ignore case.
    const uint32_t flags = parser->fReader.fReader.fBinding.fTokenizer
                               ? parser->fReader.fReader.fBinding.fTokenizer->fFlags
                               : 0;
    const char* rest = name_end;
    if (token->fData.s && token->fData.len > 0) {
        TXXMLAttrScan scan{};
        scan.fCursor = token->fData;
        while (scan.fCursor.len > 0) {
            // Scanning ends at the first attribute that can't be read, and those after it are left
            // out of the text. The closing part is taken from the token, so the tag is still
            // closed.
            if (XXMLTokenizer_ScanAttribute(&scan, tova_true, flags, nullptr, nullptr) != TOVA_XXML_ATTR_OK ||
                scan.fName.len <= 0)
                break;
            // The attribute's whole text, white space around it left out.
            const char* a = scan.fName.s;
            // The cursor may stand past white space after the attribute, so the end is drawn back
            // to its last visible character. Each kept attribute is then written after exactly one
            // space.
            const char* b = scan.fCursor.s;
            while (b > a && uint8_t(b[-1]) <= 0x20)
                --b;
            if (!IsNamespaceAttr(flags, scan.fName.s, scan.fName.len) &&
                !(TString_AppendCS(text, " ") && TString_AppendSS(text, a, int32_t(b - a))))
                return false;
        }
        // When the token has no attribute data, the rest starts right after the name instead,
        // which keeps whatever stood between the name and the closing bracket.
        rest = token->fData.s + token->fData.len;
    }
    BindingText bindings{text, true};
    TXMLReader_ForEachBinding(&parser->fReader.fReader, AppendBinding, &bindings);
    return bindings.fOK && (rest >= whole_end || TString_AppendSS(text, rest, int32_t(whole_end - rest)));
}

int32_t OnEndElement(TXMLContentHandler* handler, const char*, int32_t, const char*, int32_t, const char*, int32_t)
{
    TXMLContentParser* parser = ParserOf(handler);
    if (parser->fParserFlag & TOVA_XMLCP_XMLTEXT) {
        TOVA_ASSERT(parser->fElementsDepth >= parser->fXMLTextStartDepth);
        // Equal depths mean that this end tag belongs to the element that started the text. If it
        // started at depth 4, a nested element goes to 5 and comes back to 4, and the next end
        // tag, met at 4, closes the text and leaves 3.
        if (parser->fElementsDepth == parser->fXMLTextStartDepth) {
            const int32_t r = EndXMLText(parser);
            if (r != kGoOn)
                return r;
        }
        --parser->fElementsDepth;
        return kGoOn;
    }
    TPageOutline* outline = Outline(parser);
    const tova_pix parent = TTree_Parent(&outline->fTree, parser->fCurrentElement);
    // A class with its own end procedure must itself move the current element to the parent and
    // lower the depth, as this returns before both.
    if (const TXMLContentParserClass* cls = ClassOf(parser); cls->fEndElement)
        return cls->fEndElement(parser, parent, parser->fCurrentElement);
    // The current element never becomes nil here: one without a parent stays current.
    if (parent != tova_pix_nil)
        parser->fCurrentElement = parent;
    --parser->fElementsDepth;
    return kGoOn;
}

int32_t OnCharacters(TXMLContentHandler* handler, const char* text, int32_t, int32_t length)
{
    TXMLContentParser* parser = ParserOf(handler);
    // Nothing is stored piece by piece, because EndXMLText takes this text from the source in one
    // go, references and all.
    if (parser->fParserFlag & TOVA_XMLCP_XMLTEXT)
        return kGoOn;
    TPageOutline* outline = Outline(parser);
    const tova_pix parent = parser->fCurrentElement;
    // The flag is up only while HandleReference passes the replacement on, so a no-break space
    // typed as a character doesn't come this way. Where the character set may not hold these two
    // characters, or the class keeps texts apart, they become items of their own with a space as
    // content.
    if (parser->fParserFlag & TOVA_XMLCP_REFERENCE) {
        const int32_t langset = CharSetInfo_GetLangSet(outline->fArchCharSet);
        if (ClassOf(parser)->fTextItemsApart ||
            (langset != TOVA_I18N_LANGSET_WESTERN && langset != TOVA_I18N_LANGSET_UNIVERSAL)) {
            if (parser->fLastRefCode == 160)
                return TPageOutline_AddNbspText(outline, parent, " ", 1, -1) ? kGoOn : kNoMem;
            if (parser->fLastRefCode == 173)
                return TPageOutline_AddShyText(outline, parent, " ", 1, -1) ? kGoOn : kNoMem;
        }
    }
    // CDATA text keeps its white space and is stored as an item of its own, so it must be dealt
    // with before the collapsing and joining below.
    if (parser->fParserFlag & TOVA_XMLCP_CDATA)
        return TPageOutline_AddCDATA(outline, parent, text, length, TOVA_OUTLINE_STORE_KEEPSPACE, -1) ? kGoOn
                                                                                                       : kNoMem;
    // In a character set that uses escapes, the byte 0x1B starts a shift and is no white space.
    // The store flag says so to the outline, and the loop below makes the same exception; dropping
    // that byte would garble the text after it.
    const uint32_t store =
        CharSet_UsesEscapes(TXMLContentParser_TextCharSet(parser)) ? uint32_t(TOVA_OUTLINE_STORE_ESCAPES) : 0u;
    // Texts are stored with their white space collapsed one at a time: white
    // space that goes on from the end of the text before it is collapsed
    // into that text's last space, as it would be had the two come as one.
    const tova_pix before = TTree_LastChild(&outline->fTree, parent);
    // If the last text ends in a space and " b" arrives, only "b" is stored. Text that is white
    // space throughout adds nothing. Texts that follow anything but a plain text keep their
    // leading space at this point.
    int32_t before_offset = 0, before_length = 0;
    if (before != tova_pix_nil && TPageOutline_PlainTextRange(outline, before, &before_offset, &before_length) &&
        before_length > 0) {
        // The content is locked for a single byte and unlocked at once, before
        // TPageOutline_AddText below, which adds to that same content.
        const char* content = TPageOutline_LockContent(outline);
        const bool ends_in_space = content[before_offset + before_length - 1] == ' ';
        TPageOutline_UnlockContent(outline);
        while (ends_in_space && length > 0 && (uint8_t(*text) <= 0x20 || uint8_t(*text) == 0x7F) &&
               !(uint8_t(*text) == 0x1B && (store & TOVA_OUTLINE_STORE_ESCAPES))) {
            ++text;
            --length;
        }
        if (length == 0)
            return kGoOn;
    }
    const tova_pix item = TPageOutline_AddText(outline, parent, text, length, store, -1);
    if (item == tova_pix_nil)
        return kNoMem;
    // A class that wants its texts apart still has the white space collapsed across items above,
    // but no items joined.
    if (ClassOf(parser)->fTextItemsApart)
        return kGoOn;
    // Texts stored back to back (a reference between two runs) become one item.
    const tova_pix prev = TTree_Prev(&outline->fTree, item);
    // A text at offset 10 with length 5 and the new one at 15 with length 3 become one item at 10
    // with length 8. The test on offsets is needed because neighbours in the tree need not lie
    // side by side in the content.
    int32_t prev_offset = 0, prev_length = 0, offset = 0, item_length = 0;
    if (prev != tova_pix_nil && TPageOutline_PlainTextRange(outline, prev, &prev_offset, &prev_length) &&
        TPageOutline_PlainTextRange(outline, item, &offset, &item_length) && prev_offset + prev_length == offset) {
        TPageOutline_SetTextRange(outline, prev, prev_offset, prev_length + item_length, nullptr, nullptr);
        // The range now belongs to the earlier item: only the item goes (freeing
        // a string would also end the content string's append-only era).
        TTree_Remove(&outline->fTree, item);
    }
    return kGoOn;
}

int32_t OnEndDocument(TXMLContentHandler* handler)
{
    TXMLContentParser* parser = ParserOf(handler);
    // The readers are let through to the end before the parser calls itself done; from then on
    // items can also be unchained freely, since no current element needs its place any more.
    MakeReadable(parser);
    parser->fParserFlag |= TOVA_XMLCP_DONE;
    return kGoOn;
}

// ---- Lexical handler -------------------------------------------------------------------
int32_t OnComment(TXMLLexicalHandler* handler, const char* text, int32_t, int32_t length)
{
    TXMLContentParser* parser = ParserOf(handler);
    // A comment inside kept markup is already part of the source that EndXMLText copies, so adding
    // it here would give it twice.
    if (parser->fParserFlag & TOVA_XMLCP_XMLTEXT)
        return kGoOn;
    return TPageOutline_AddComment(Outline(parser), parser->fCurrentElement, text, length, -1) ? kGoOn : kNoMem;
}

int32_t OnStartCDATA(TXMLLexicalHandler* handler)
{
    // The flag is set inside kept markup as well. That does no harm, as OnCharacters looks at the
    // kept-text flag first.
    ParserOf(handler)->fParserFlag |= TOVA_XMLCP_CDATA;
    return kGoOn;
}

int32_t OnEndCDATA(TXMLLexicalHandler* handler)
{
    ParserOf(handler)->fParserFlag &= ~TOVA_XMLCP_CDATA;
    return kGoOn;
}

int32_t OnStartDTD(TXMLLexicalHandler* handler, const char* name, int32_t name_length, const char* public_id,
                   int32_t public_length, const char* system_id, int32_t system_length)
{
    const int32_t r = TPageOutline_SetDocType(Outline(ParserOf(handler)), name, name_length, public_id, public_length,
                                              system_id, system_length);
    // Only lack of memory stops the parse. Any other failure to set the document type is passed
    // over, and the document goes on.
    return r == TOVA_E_NOMEM ? kNoMem : kGoOn;
}

// ---- Error handler ---------------------------------------------------------------------
void ClassStop(TContentParser* self);

int32_t OnFatalError(TXMLErrorHandler* handler, const TSAXParseException* exception)
{
    TXMLContentParser* parser = ParserOf(handler);
    // Stopping makes what was built readable and sets the done flag. With the fatal flag on top,
    // ClassProgress gives 3 instead of 1, and TXMLContentParser_Feed takes no more bytes.
    ClassStop(&parser->fBase);
    parser->fParserFlag |= TOVA_XMLCP_FATAL;
    if (exception && exception->fMessage) {
        tovaDebugPrintfPeer("XML document refused: %s at line %d, column %d\n",
                            static_cast<const char*>(tova_std_vhandle_lock(exception->fMessage)),
                            int(exception->fLocator.fLine), int(exception->fLocator.fColumn));
        // The message is locked in the argument list above and unlocked only after the print has
        // used it.
        tova_std_vhandle_unlock(exception->fMessage);
    }
    // The host shows the error; a document of no browser (a test, a tool) has only the log.
    TBrowser* browser = TContentParser_Browser(&parser->fBase);
    // No browser is not an error. Failing to post to one that exists counts as lack of memory.
    if (browser && !TBrowser_PostParseError(browser, kParseErrorKind, exception))
        return kNoMem;
    return kGoOn;
}

// ---- References ------------------------------------------------------------------------
tova_bool ResolveHook(TCDataFormatter* formatter, const char* name, int32_t length, tova_bool terminated,
                      uint32_t* out_code, uint32_t flags)
{
    const auto* parser = static_cast<const TXMLContentParser*>(formatter->fUserData);
    // Numeric references are left to the formatter's own resolution by answering false, as are all
    // names while no entity mode is set, which is how TXMLContentParser_Start leaves it.
    if (!parser || length <= 0 || name[0] == '#')
        return tova_false;
    // In HTML mode the HTML table alone decides. The two single-name modes below are for documents
    // that may use just "nbsp" or "shy".
    if (parser->fEntityMode & TOVA_XMLCP_ENTITY_HTML)
        return HTMLEntity_Lookup(name, length, terminated, out_code);
    // Case counts only when references are resolved without the lenient flag; with it, "NBSP" is
    // taken as well.
    const bool exact = (flags & (TOVA_CDATA_RESOLVE | TOVA_CDATA_LENIENT)) == TOVA_CDATA_RESOLVE;
    const auto is = [&](const char* word) {
        return exact ? tova_ss_streq_cs(name, length, word) : tova_ss_istreq_cs(name, length, word);
    };
    if ((parser->fEntityMode & TOVA_XMLCP_ENTITY_NBSP) && is("nbsp")) {
        *out_code = 160;
        return tova_true;
    }
    if ((parser->fEntityMode & TOVA_XMLCP_ENTITY_SHY) && is("shy")) {
        *out_code = 173;
        return tova_true;
    }
    return tova_false;
}

int32_t FormatHook(TCDataFormatter* formatter, char* out, const char* name, int32_t length, tova_bool terminated,
                   int32_t charset, uint32_t flags)
{
    auto* parser = static_cast<TXMLContentParser*>(formatter->fUserData);
    uint32_t code = 0;
    // A reference that resolves to a code XML doesn't allow is treated like one that doesn't
    // resolve at all, so a numeric reference can't bring such a character into the document.
    if (!TCDataFormatter_ResolveReference(formatter, name, length, terminated, &code, flags) ||
        !TXMLReader_IsXMLChar(code))
        return -1;
    // The code is kept because the formatted bytes no longer tell where they came from:
    // HandleReference passes it to the reader, and OnCharacters tests it for 160 and 173.
    if (parser)
        parser->fLastRefCode = code;
    return TCDataFormatter_FormatChar(formatter, out, code, charset, flags);
}

// A reference is formatted twice, first without a buffer to learn its length and then into the
// buffer. The result goes back to the reader as replacement text, which reaches OnCharacters with
// the reference flag up.
int32_t HandleReference(TXMLContentParser* parser, TXMLReader* reader, TXXMLToken* token, TXMLReaderInput* input)
{
    const tova_bool terminated =
        token->fBase.fWhole.len > 0 && token->fBase.fWhole.s[token->fBase.fWhole.len - 1] == ';' ? tova_true
                                                                                                   : tova_false;
    TCDataFormatter* formatter = &parser->fBase.fFormatter;
    const uint32_t flags = TCDataFormatter_ContextFlags(formatter, TOVA_CDATA_CONTEXT_REFERENCE);
    const int32_t charset = token->fBase.fCharSet;
    const int32_t needed =
        TCDataFormatter_FormatReference(formatter, nullptr, token->fName.s, token->fName.len, terminated, charset, flags);
    if (needed <= 0) {
        // A reader told to ignore grammar errors goes on as if the reference weren't there: no
        // replacement text is passed on.
        if (reader->fIgnoreGrammerError) {
            tovaDebugPrintfPeer("** avoid invalid entity/character reference error **\n");
            return kGoOn;
        }
        return TXMLReader_ReportFatal(reader, TOVA_SAXEXC_GRAMMAR, 67, nullptr);
    }
    // The length from the first pass is checked before the buffer is written, so a longer
    // replacement ends the parse with an error and never overruns it.
    if (needed > TOVA_XMLREADER_RESOLVE_REF_BUF_LEN)
        return kError;
    char buffer[TOVA_XMLREADER_RESOLVE_REF_BUF_LEN];
    const int32_t written =
        TCDataFormatter_FormatReference(formatter, buffer, token->fName.s, token->fName.len, terminated, charset, flags);
    if (written <= 0)
        return kGoOn;
    // The flag is taken down again whatever the result, since text after the reference must not be
    // mistaken for its replacement.
    parser->fParserFlag |= TOVA_XMLCP_REFERENCE;
    const int32_t r = TXMLReader_HandleReplacement(reader, buffer, written, parser->fLastRefCode, input);
    parser->fParserFlag &= ~TOVA_XMLCP_REFERENCE;
    return r;
}

int32_t TokenHook(TXMLReader* reader, TXXMLToken* token, TXMLReaderInput* input)
{
    auto* parser = static_cast<TXMLContentParser*>(reader->fUserData);
    // The token is known only while it is being handled. Handlers use it for source offsets and
    // for rebuilding a start tag, and it is cleared again because its pointers lead into a source
    // copy that is locked for one slice only and may move when it grows.
    parser->fCurrentToken = token;
    int32_t r = kGoOn;
    // References never reach the class's token procedure; the other tokens go there, and from
    // there events come back to the handlers above.
    if (token->fBase.fType == TOVA_XXML_TOKEN_REFERENCE)
        r = HandleReference(parser, reader, token, input);
    else if (const TXMLContentParserClass* cls = ClassOf(parser); cls->fReaderToken)
        r = cls->fReaderToken(reader, token, input);
    parser->fCurrentToken = nullptr;
    return r;
}

void OnCharSet(TXMLReaderCallbacks* callbacks, int32_t charset)
{
    // The declaration names the encoding only where neither the content's
    // header nor a byte-order mark did, and only one whose bytes the reader
    // reads as they are (the UTF-16 and UCS sets are made UTF-8 before it).
    auto* parser = reinterpret_cast<TXMLContentParser*>(reinterpret_cast<char*>(callbacks) -
                                                        offsetof(TXMLContentParser, fCallbacks));
    // The range test relies on the UTF-16 and UCS sets having consecutive numbers between these
    // two.
    const bool wide = charset >= TOVA_CHARSET_UTF_16BE && charset <= TOVA_CHARSET_UCS_4_LE;
    if (parser->fBase.fCharSetState.fCharSet < 0 && !parser->fEncodingFixed && !wide)
        TXMLReaderInput_SetEncoding(&parser->fReaderInput, charset);
}

// ---- Reader set-up ---------------------------------------------------------------------
bool SetUpReader(TXMLContentParser* parser)
{
    // Used for the first reading and again by TXMLContentParser_Reset, so everything that ties the
    // reader to the parser must be set here; a tie made elsewhere would be lost on a second
    // reading.
    const TXMLContentParserClass* cls = ClassOf(parser);
    if (!TTextXMLReader_Init(&parser->fReader, &cls->fReaderClass, parser))
        return false;
    TXMLReader* reader = &parser->fReader.fReader;
    parser->fCurrentToken = nullptr;
    reader->fContentHandler = &parser->fContentHandler;
    reader->fErrorHandler = &parser->fErrorHandler;
    static constexpr char kLexical[] = TOVA_SAX_PROPERTIES "lexical-handler";
    static constexpr char kFormatter[] = TOVA_SAX_ENGINE_PROPERTIES "cdata-formatter";
    static constexpr char kCallbacks[] = TOVA_SAX_ENGINE_PROPERTIES "callbacks";
    // The property lengths leave out the closing zero that sizeof counts.
    TXMLReader_SetProperty(reader, kLexical, int32_t(sizeof(kLexical) - 1), &parser->fLexicalHandler);
    TXMLReader_SetProperty(reader, kFormatter, int32_t(sizeof(kFormatter) - 1), &parser->fBase.fFormatter);
    // Clearing the record first leaves nil in the callbacks that are not set.
    std::memset(&parser->fCallbacks, 0, sizeof(parser->fCallbacks));
    parser->fCallbacks.fCharSet = OnCharSet;
    TXMLReader_SetProperty(reader, kCallbacks, int32_t(sizeof(kCallbacks) - 1), &parser->fCallbacks);
    // The hook stands in front of the class's token procedure, which TokenHook calls itself. A
    // class therefore changes its token handling through fReaderToken, not here.
    reader->fBinding.fToken = TokenHook;
    return true;
}

int32_t ArchCharSet(TXMLContentParser* parser)
{
    // The content's own set where one is known, else UTF-8. This is what SniffEncoding answers
    // when the first bytes show nothing.
    const int32_t charset = parser->fBase.fCharSetState.fCharSet;
    return charset >= 0 ? charset : TOVA_CHARSET_UTF_8;
}

// ---- Class procedures ------------------------------------------------------------------
int32_t ClassParse(TContentParser* self, const char* data, int32_t length, int32_t charset, tova_bool eof,
                   int32_t* out_consumed)
{
    TXMLContentParser* parser = TXMLContentParser_From(self);
    // A failed parse stays failed: the flags are looked at before the reader is touched, and only
    // TXMLContentParser_Reset or a new start clears them.
    if (parser->fParserFlag & (TOVA_XMLCP_FATAL | TOVA_XMLCP_NOMEM | TOVA_XMLCP_ERROR)) {
        *out_consumed = -1;
        return TOVA_E_GENERIC;
    }
    // The reader gets the whole copy on each call, not just the new bytes, and at an address that
    // may have changed since the last one.
    TXMLReaderInput_Update(&parser->fReaderInput, data, length, eof);
    // A set already chosen for the input, by Decode or by the declaration, is not overridden by
    // the caller's.
    if (charset >= 0 && parser->fReaderInput.fInput.fCharSet < 0)
        TXMLReaderInput_SetEncoding(&parser->fReaderInput, charset);
    // The preference is read through its pointer on each call, so a change takes effect with the
    // next slice. A class without one passes -1.
    const int32_t slice = self->fClass->fTimeSlicePref ? *self->fClass->fTimeSlicePref : -1;
    TVarBagHold hold;
    // The tree's bag is held for the whole slice, and the hold ends before the result is examined,
    // so no return below leaves it held.
    TVarBag_BeginHold(&Outline(parser)->fTree.fBag, &hold);
    const int32_t result = TXMLReader_Parse(&parser->fReader.fReader, &parser->fReaderInput, slice);
    TVarBag_EndHold(&hold);
    switch (result) {
    case 0:
    case TOVA_XMLREADER_DONE: *out_consumed = length; return TOVA_E_EOF;
    // Nothing counts as consumed while more is to come, since the source copy is kept and offered
    // again from its start.
    case TOVA_XMLREADER_MORE: *out_consumed = 0; return TOVA_E_WOULDBLOCK;
    case TOVA_XMLREADER_NOMEM:
        parser->fParserFlag |= TOVA_XMLCP_NOMEM;
        *out_consumed = -1;
        return TOVA_E_NOMEM;
    default:
        parser->fParserFlag |= TOVA_XMLCP_ERROR;
        *out_consumed = -1;
        return TOVA_E_GENERIC;
    }
}

void ClassStop(TContentParser* self)
{
    // Stopping leaves the failure flags alone, so a later ClassProgress still tells a failed parse
    // from one that was ended. The flags for open CDATA and kept text are dropped, because their
    // end events won't come.
    TXMLContentParser* parser = TXMLContentParser_From(self);
    MakeReadable(parser);
    parser->fParserFlag |= TOVA_XMLCP_DONE;
    parser->fParserFlag &= ~(TOVA_XMLCP_CDATA | TOVA_XMLCP_XMLTEXT);
    parser->fElementsDepth = 0;
}

void ClassUnbind(TContentParser* self)
{
    // Serves both unbinding and suspending, so it may be called twice; fBound makes the second
    // call do nothing. The source may already be gone after CutForMemory, which left nil for it.
    TXMLContentParser* parser = TXMLContentParser_From(self);
    if (!parser->fBound)
        return;
    TXMLReader_Tidy(&parser->fReader.fReader);
    TXMLReaderInput_Finalize(&parser->fReaderInput);
    if (parser->fSource)
        tova_std_vhandle_free(parser->fSource);
    parser->fSource = tova_vhandle_nil;
    parser->fSourceLength = 0;
    CharSetPieces_Finalize(&parser->fWide);
    parser->fBound = tova_false;
}

// Sets the formatter's contexts to strict references and puts the parser's
// resolution in front of the formatter's own.
void ClassPreStart(TContentParser* self)
{
    // The flag is added to every context without clearing those already there. The hooks call back
    // into this parser through the formatter's user data.
    for (uint32_t& flags : self->fFormatter.fFlags)
        flags |= TOVA_CDATA_RESOLVE;
    self->fFormatter.fResolveHook = ResolveHook;
    self->fFormatter.fFormatHook = FormatHook;
}

// Reads what the content has and parses it; the parse state.
int32_t ClassProgress(TContentParser* self)
{
    TXMLContentParser* parser = TXMLContentParser_From(self);
    // The answer is 0 while there is more to do, 1 when the document is complete and 3 when it
    // failed. A fatal error sets the done flag too, so the failure flags must be checked here as
    // well.
    if (parser->fParserFlag & TOVA_XMLCP_DONE)
        return parser->fParserFlag & (TOVA_XMLCP_FATAL | TOVA_XMLCP_NOMEM | TOVA_XMLCP_ERROR) ? 3 : 1;
    if (parser->fParserFlag & (TOVA_XMLCP_FATAL | TOVA_XMLCP_NOMEM | TOVA_XMLCP_ERROR))
        return 3;
    TContent* content = self->fContent;
    if (!content)
        return 3;
    char chunk[kSourceStep];
    const int32_t got = TContentReader_Read(&self->fContentReader, chunk, kSourceStep);
    // Finished content is not enough: the reader must have taken all of it too. Content of 10000
    // bytes that has fully arrived is read as 4096, 4096 and 1808, and only the third call passes
    // the end on.
    const bool complete = (TContent_CheckDone(content) & (TOVA_CONTENT_DONE | TOVA_CONTENT_FAILED)) != 0 &&
                          self->fContentReader.fInput.fReadPosition >= TContent_CurrentLength(content);
    // Reading nothing still calls the parser, with length 0. A slice may have ended with source
    // left to parse, and the end may become known only after the last byte was read.
    const int32_t result = TXMLContentParser_Feed(parser, chunk, got > 0 ? got : 0, complete ? tova_true : tova_false);
    if (result == TOVA_E_EOF) {
        if (Outline(parser))
            Outline(parser)->fFlag |= TOVA_OUTLINE_PARSED;
        return 1;
    }
    if (result == TOVA_E_WOULDBLOCK)
        return 0;
    return 3;
}

bool HoldsUnder(TPageOutline* outline, tova_pix from, tova_pix item)
{
    // The climb starts at the position itself, so an item holds itself. A nil position gives
    // false.
    for (tova_pix at = from; at != tova_pix_nil; at = TTree_Parent(&outline->fTree, at))
        if (at == item)
            return true;
    return false;
}

int32_t ClassQueryUnchain(TContentParser* self, int32_t, tova_pix item)
{
    TXMLContentParser* parser = TXMLContentParser_From(self);
    TPageOutline* outline = Outline(parser);
    // The root can't be taken out even after the parse, which is why this test comes before the
    // one for a finished parser.
    if (!outline || item == TPageOutline_Root(outline))
        return TOVA_E_INVAL;
    if (parser->fParserFlag & TOVA_XMLCP_DONE)
        return 0;
    // The parser goes on under its current element and the readers stop at the
    // progress position: neither may lose its place in the tree.
    for (const tova_pix from : {parser->fCurrentElement, outline->fUnreadablePix})
        if (HoldsUnder(outline, from, item))
            return TOVA_E_INVAL;
    return 0;
}

// The elements open in the parser are its current element and those above it.
tova_bool ClassIsItemRetained(TContentParser* self, tova_pix item)
{
    // Once the parser is done nothing is retained, whatever its current element still says.
    TXMLContentParser* parser = TXMLContentParser_From(self);
    TPageOutline* outline = Outline(parser);
    return outline && item != tova_pix_nil && !(parser->fParserFlag & TOVA_XMLCP_DONE) &&
                   HoldsUnder(outline, parser->fCurrentElement, item)
               ? tova_true
               : tova_false;
}

// An attribute change is let through with no category of its own.
int32_t ClassAttrWillChange(TContentParser*, tova_pix, const TMarkupName*, uint32_t* out_category)
{
    if (out_category)
        *out_category = 0;
    return 0;
}

int32_t ClassCreateElement(TContentParser* self, const char* name, int32_t length, uint32_t, tova_pix* out_item)
{
    // An element made by a script gets its name from the content's default language, and a string
    // name when that language has no token for it. It goes under the unchained root with serial
    // -1, as it has no place in the source, and the parser's current element isn't touched.
    TXMLContentParser* parser = TXMLContentParser_From(self);
    TPageOutline* outline = Outline(parser);
    const TxxMLSchemaEntry* entry = self->fDefaultMLInfo;
    const void* record = entry && entry->fElementLookup ? entry->fElementLookup(name, length) : nullptr;
    const TxxMLInfo* info = entry ? TContentParser_MLInfo(self, entry->fMLID) : nullptr;
    TMarkupName made{};
    const bool named = IsTokenRecord(record) && info ? TMarkupName_Init(&made, info, record)
                                                     : TMarkupName_InitString(&made, DefaultInfo(parser), name, length);
    if (!named)
        return TOVA_E_NOMEM;
    *out_item = TPageOutline_AddElement(outline, outline->fUnchainRoot, &made, tova_pix_nil, -1);
    TMarkupName_Tidy(&made);
    return *out_item != tova_pix_nil ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- Input decoding --------------------------------------------------------------------
bool Append(TXMLContentParser* parser, const char* bytes, int32_t length)
{
    if (length <= 0)
        return true;
    // The copy grows by half as much again to keep moves few, and settles for the exact size when
    // that is refused: for 6000 bytes it asks for 9000 first, then for 6000. Growing may move the
    // block, so nothing may point into it between slices.
    const int32_t size = parser->fSourceLength + length;
    if (!parser->fSource) {
        parser->fSource = tova_std_vhandle_alloc(size > kSourceStep ? size : kSourceStep);
        if (!parser->fSource)
            return false;
    } else if (tova_std_vhandle_size(parser->fSource) < size &&
               !tova_std_vhandle_realloc(parser->fSource, size + size / 2) &&
               !tova_std_vhandle_realloc(parser->fSource, size)) {
        return false;
    }
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fSource));
    std::memcpy(buffer + parser->fSourceLength, bytes, size_t(length));
    tova_std_vhandle_unlock(parser->fSource);
    parser->fSourceLength = size;
    return true;
}

// The encoding the first bytes show: a byte-order mark (its length out), or
// the first "<" in UTF-16; -1 while they are too few to tell, the parser's
// own set when they show none. A "<" alone may be the start of "<?" in
// UTF-16 little-endian.
int32_t SniffEncoding(TXMLContentParser* parser, const uint8_t* b, int32_t n, bool eof, int32_t* out_mark)
{
    *out_mark = 0;
    // Waits only when the bytes so far could begin a mark or a UTF-16 document. A single "<"
    // waits, while "<?" does not, since its second byte is no zero. At the end of the content it
    // decides with what there is.
    if (n < 4 && !eof &&
        (n == 0 || b[0] == 0xFE || b[0] == 0xFF || b[0] == 0xEF || b[0] == 0 || (n == 1 && b[0] == '<') ||
         (n >= 2 && b[1] == 0)))
        return -1;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return *out_mark = 2, TOVA_CHARSET_UTF_16BE;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return *out_mark = 2, TOVA_CHARSET_UTF_16LE;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return *out_mark = 3, TOVA_CHARSET_UTF_8;
    // UTF-16 without a mark is recognised by the four bytes of "<?" alone. The mark length stays
    // 0, as these bytes belong to the document.
    if (n >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0)
        return TOVA_CHARSET_UTF_16LE;
    if (n >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?')
        return TOVA_CHARSET_UTF_16BE;
    return ArchCharSet(parser);
}

// These are the sets Decode converts to UTF-8 itself, holding back split units.
bool IsUTF16(int32_t charset) { return charset == TOVA_CHARSET_UTF_16BE || charset == TOVA_CHARSET_UTF_16LE; }

// The set the reader reads the parser's copy of the content in before any
// declaration: UTF-16 is copied as UTF-8, a set of escapes in its language's
// archetype; -1 while no byte has told.
int32_t SourceReadCharSet(const TXMLContentParser* parser)
{
    // TXMLContentParser_Reset asks again for the set that Decode gave the reader at first, so both
    // must get it from here.
    if (parser->fSourceCharSet < 0)
        return -1;
    return IsUTF16(parser->fSourceCharSet) ? int32_t(TOVA_CHARSET_UTF_8) : CharSet_ReadAs(parser->fSourceCharSet);
}

// Bytes waiting for a declaration's end are kept in fHeld, so its size is also the longest
// declaration that is looked for.
constexpr int32_t kDeclarationBound = int32_t(sizeof(TXMLContentParser::fHeld));

// A set of escapes that the XML declaration at the start of the bytes names:
// the bytes of its shifted runs may hold "<" and "&", so they are decoded
// before the reader sees them. -2 while the declaration has not ended (and
// may still, within the held bytes), else -1 for any other or no declaration.
int32_t DeclaredEscapeSet(const char* at, int32_t n, bool eof)
{
    static constexpr char kOpen[] = "<?xml";
    const int32_t open = int32_t(sizeof(kOpen) - 1);
    // Fewer than 5 bytes are compared as far as they go: "<?x" may still become a declaration and
    // is waited for, while "<ht" is settled at once.
    const int32_t seen = n < open ? n : open;
    if (std::memcmp(at, kOpen, size_t(seen)) != 0)
        return -1;
    const int32_t window = n < kDeclarationBound ? n : kDeclarationBound;
    const char* end = nullptr;
    for (int32_t i = open; i + 1 < window && !end; ++i)
        if (at[i] == '?' && at[i + 1] == '>')
            end = at + i;
    // The answer -2 comes only with fewer bytes than fHeld can take, which is what lets Decode
    // copy them all there. A declaration that hasn't ended by then is treated as none.
    if (!end)
        return eof || n >= kDeclarationBound ? -1 : -2;
    // The name must end here, or a processing instruction such as xml-stylesheet would pass for
    // the declaration.
    if (uint8_t(at[open]) > ' ')
        return -1;
    const char* data = at + open;
    while (data < end && uint8_t(*data) <= ' ')
        ++data;
    TTextSlice encoding{nullptr, 0};
    if (!XXMLTokenizer_ScanXMLDecl(data, int32_t(end - data), tova_false, nullptr, &encoding, nullptr) || !encoding.s)
        return -1;
    const TCharSetInfo* info = CharSetInfo_LookupName(encoding.s, encoding.len);
    const int32_t id = info ? TCharSetInfo_ID(info) : -1;
    // Other sets are left to OnCharSet, which switches the reader when it meets the declaration
    // itself.
    return CharSet_UsesEscapes(id) ? id : -1;
}

// Decodes bytes of a set of escapes into its archetype, piece by piece as
// the content arrives; false when memory runs out.
bool AppendFromEscapes(TXMLContentParser* parser, const char* at, int32_t n, bool eof)
{
    TCharSetPieces* pieces = &parser->fWide;
    const int32_t target = SourceReadCharSet(parser);
    // The converter carries shift state from one piece to the next, so it is started anew only
    // when the pair of sets changes.
    if (pieces->fSource != parser->fSourceCharSet || pieces->fTarget != target) {
        CharSetPieces_Finalize(pieces);
        CharSetPieces_Initialize(pieces, target, parser->fSourceCharSet);
    }
    const char* text = nullptr;
    int32_t made = CharSetPieces_Take(pieces, at, n, &text);
    bool ok = made >= 0 && Append(parser, text, made);
    // At the end the converter is asked for what it still holds; the bytes it had been keeping for
    // a next piece would be lost otherwise.
    if (ok && eof) {
        made = CharSetPieces_End(pieces, &text);
        ok = made >= 0 && Append(parser, text, made);
    }
    return ok;
}

// Whole UTF-16 units of `n` bytes, less a high surrogate waiting for its pair.
int32_t WholeUnits(const uint8_t* b, int32_t n, int32_t charset)
{
    // Of 7 bytes 6 are whole units, and if the last of these units is a high surrogate only 4 are
    // taken. At most 3 bytes are thus left for the next call.
    int32_t whole = n & ~1;
    if (whole >= 2) {
        const uint32_t last = charset == TOVA_CHARSET_UTF_16BE ? (uint32_t(b[whole - 2]) << 8) | b[whole - 1]
                                                               : (uint32_t(b[whole - 1]) << 8) | b[whole - 2];
        if (last >= 0xD800 && last <= 0xDBFF)
            whole -= 2;
    }
    return whole;
}

// Appends content bytes as the reader reads them: UTF-16 made into UTF-8.
bool Decode(TXMLContentParser* parser, const char* bytes, int32_t length, bool eof)
{
    // Bytes held back from the last call go first.
    char joined[kSourceStep + 8];
    // Works on either the caller's bytes or a joined block. The path is: join what was held,
    // settle the encoding if it is still open, then append in the way that encoding needs.
    const char* at = bytes;
    int32_t n = length;
    char* block = nullptr;
    if (parser->fHeldLength > 0) {
        const int32_t total = parser->fHeldLength + length;
        // Held bytes may be a long unfinished declaration, so the joined length can exceed the
        // stack buffer. Each return after this point must free the block if there is one.
        char* to = total <= int32_t(sizeof(joined)) ? joined : (block = static_cast<char*>(tova_std_memory_alloc(total)));
        if (!to)
            return false;
        std::memcpy(to, parser->fHeld, size_t(parser->fHeldLength));
        if (length > 0)
            std::memcpy(to + parser->fHeldLength, bytes, size_t(length));
        at = to;
        n = total;
        // Cleared as soon as the bytes are joined, because the steps below may hold some back
        // again and set it anew.
        parser->fHeldLength = 0;
    }
    bool ok = true;
    if (parser->fSourceCharSet < 0) {
        int32_t mark = 0;
        int32_t charset = SniffEncoding(parser, reinterpret_cast<const uint8_t*>(at), n, eof, &mark);
        // Too few bytes to tell. They are all held, and as the source set stays open, the next
        // call sniffs them again from the start together with the new ones. There are fewer than 4
        // here.
        if (charset < 0) {
            std::memcpy(parser->fHeld, at, size_t(n));
            parser->fHeldLength = n;
            if (block)
                tova_std_memory_free(block);
            return true;
        }
        // A set the load names holds over the bytes and the declaration, as
        // the handset reads it; a mark of that same set is still skipped.
        const int32_t given = TContentSniffer_GivenCharSet(&parser->fBase.fSniffer);
        // Skipping a mark of a different set would drop bytes that mean something else in the
        // given one, so the mark is counted as content then.
        if (given >= 0 && given != charset) {
            charset = given;
            mark = 0;
        }
        int32_t declared = -1;
        // The declaration is looked at only where nothing stronger has settled the encoding: no
        // set given, no mark, and no UTF-16 seen.
        if (given < 0 && mark == 0 && !IsUTF16(charset)) {
            declared = DeclaredEscapeSet(at, n, eof);
            if (declared == -2) {
                std::memcpy(parser->fHeld, at, size_t(n));
                parser->fHeldLength = n;
                if (block)
                    tova_std_memory_free(block);
                return true;
            }
            if (declared >= 0)
                charset = declared;
        }
        // From here on the encoding of the bytes is settled for this parser; later calls skip this
        // block, and TXMLContentParser_Reset keeps the choice.
        parser->fSourceCharSet = charset;
        // When fixed, OnCharSet ignores the declaration. That matters for converted bytes: the
        // copy is already in another set than the one the declaration names, and following it
        // would misread the rest.
        parser->fEncodingFixed =
            mark > 0 || IsUTF16(charset) || given >= 0 || declared >= 0 ? tova_true : tova_false;
        TXMLReaderInput_SetEncoding(&parser->fReaderInput, SourceReadCharSet(parser));
        at += mark;
        n -= mark;
    }
    if (CharSet_UsesEscapes(parser->fSourceCharSet)) {
        ok = AppendFromEscapes(parser, at, n, eof);
    } else if (!IsUTF16(parser->fSourceCharSet)) {
        ok = Append(parser, at, n);
    } else {
        // At the end nothing can complete a split unit any more, so everything left is converted
        // as it is.
        const int32_t whole = eof ? n : WholeUnits(reinterpret_cast<const uint8_t*>(at), n, parser->fSourceCharSet);
        TTextSlice span{at, whole};
        // Measured first, then converted into a block of that size. The span is passed by address
        // and so is set anew before the second call. A length of 0 is no failure: it just adds
        // nothing.
        const int32_t needed = CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_8, parser->fSourceCharSet);
        char* utf8 = needed > 0 ? static_cast<char*>(tova_std_memory_alloc(needed)) : nullptr;
        if (needed < 0 || (needed > 0 && !utf8)) {
            ok = false;
        } else if (needed > 0) {
            span = TTextSlice{at, whole};
            const int32_t written = CharSet_ConvertSS(utf8, &span, TOVA_CHARSET_UTF_8, parser->fSourceCharSet);
            ok = written >= 0 && Append(parser, utf8, written);
            tova_std_memory_free(utf8);
        }
        // The leftover of an unfinished unit or pair goes to fHeld and is joined to the front of
        // the next bytes.
        if (ok && n > whole) {
            std::memcpy(parser->fHeld, at + whole, size_t(n - whole));
            parser->fHeldLength = n - whole;
        }
    }
    if (block)
        tova_std_memory_free(block);
    return ok;
}

}  // namespace

// ---- Class -----------------------------------------------------------------------------
void XMLContentParserClass_Initialize(TXMLContentParserClass* cls, void* url_module,
                                      const TCDataFormatterClass* formatter_class, const TxxMLSchema* schema,
                                      int32_t* time_slice_pref)
{
    // Clearing the record leaves the optional procedures for making and ending elements nil, which
    // selects the behaviour built into OnStartElement and OnEndElement. A class built on this one
    // must set its own after this call.
    std::memset(cls, 0, sizeof(*cls));
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, nullptr, schema, time_slice_pref);
    cls->fBase.fParse = ClassParse;
    cls->fBase.fUnbind = ClassUnbind;
    // Suspending gives up the reader and the source just as unbinding does, so a suspended parser
    // has to be started again.
    cls->fBase.fSuspend = ClassUnbind;
    cls->fBase.fProgress = ClassProgress;
    cls->fBase.fStop = ClassStop;
    cls->fBase.fPreStart = ClassPreStart;
    cls->fBase.fCreateElement = ClassCreateElement;
    cls->fBase.fQueryUnchain = ClassQueryUnchain;
    cls->fBase.fIsItemRetained = ClassIsItemRetained;
    cls->fBase.fAttrWillChange = ClassAttrWillChange;
    XMLContentHandler_Initialize(&cls->fContentProcs);
    cls->fContentProcs.fEndDocument = OnEndDocument;
    cls->fContentProcs.fStartElement = OnStartElement;
    cls->fContentProcs.fEndElement = OnEndElement;
    cls->fContentProcs.fCharacters = OnCharacters;
    XMLLexicalHandler_Initialize(&cls->fLexicalProcs);
    cls->fLexicalProcs.fComment = OnComment;
    cls->fLexicalProcs.fStartCDATA = OnStartCDATA;
    cls->fLexicalProcs.fEndCDATA = OnEndCDATA;
    cls->fLexicalProcs.fStartDTD = OnStartDTD;
    XMLErrorHandler_Initialize(&cls->fErrorProcs);
    cls->fErrorProcs.fFatalError = OnFatalError;
    // TokenHook calls this for tokens other than references.
    cls->fReaderToken = TTextXMLReader_HandleToken;
    XMLTokenizer_Initialize(&cls->fTokenizerClass);
    // The reader class is built on the tokenizer class, so that one must be initialised first; the
    // finalizer below takes them down in the opposite order.
    TextXMLReader_Initialize(&cls->fReaderClass, &cls->fTokenizerClass.fBase);
}

void XMLContentParserClass_Finalize(TXMLContentParserClass* cls)
{
    TextXMLReader_Finalize(&cls->fReaderClass);
    XMLTokenizer_Finalize(&cls->fTokenizerClass);
}

tova_bool TXMLContentParser_Start(TXMLContentParser* parser, const TXMLContentParserClass* cls, TContent* content,
                                  int32_t key)
{
    // Binds the parser to a class and a default language. There is no current element yet:
    // TXMLContentParser_BeginDocument has to give it one before bytes are fed.
    parser->fParserFlag = 0;
    parser->fEntityMode = 0;
    parser->fCurrentElement = tova_pix_nil;
    parser->fElementsDepth = 0;
    parser->fXMLTextStart = -1;
    parser->fXMLTextStartDepth = 0;
    parser->fCurrentToken = nullptr;
    parser->fSource = tova_vhandle_nil;
    parser->fSourceLength = 0;
    parser->fHeldLength = 0;
    CharSetPieces_Initialize(&parser->fWide, -1, -1);
    parser->fSourceCharSet = -1;
    parser->fEncodingFixed = tova_false;
    // The key picks the language for names whose namespace says nothing. A key the schema doesn't
    // have fails the start before anything is set up that would need undoing.
    parser->fDefaultSchema = TxxMLSchema_FindEntry(cls->fBase.fSchema, nullptr, key, TOVA_xxMLSCHEMA_FIND_KEY);
    TOVA_ASSERT(parser->fDefaultSchema != nullptr);
    if (!parser->fDefaultSchema)
        return tova_false;
    TXMLContentHandler_Init(&parser->fContentHandler, &cls->fContentProcs, parser);
    TXMLLexicalHandler_Init(&parser->fLexicalHandler, &cls->fLexicalProcs, parser);
    TXMLErrorHandler_Init(&parser->fErrorHandler, &cls->fErrorProcs, parser);
    if (!SetUpReader(parser))
        return tova_false;
    TXMLReaderInput_Initialize(&parser->fReaderInput, nullptr, 0, TCharSetState_ArchCharSet(&parser->fBase.fCharSetState),
                               tova_false);
    // Takes back the set just passed to the initialisation, so that the input counts as undecided
    // until Decode has seen the first bytes or a caller names one.
    parser->fReaderInput.fInput.fCharSet = -1;
    // The locator, and so every error the reader reports, names the content.
    if (const TURLString url = content ? TContent_URL(content) : tova_handle_nil) {
        TURLStringText text(url);
        if (!TXMLReaderInput_SetSystemID(&parser->fReaderInput, text.Text(), text.Length())) {
            // The reader and its input were set up by now and are both undone here, as no
            // unbinding follows a start that failed.
            TXMLReaderInput_Finalize(&parser->fReaderInput);
            TXMLReader_Tidy(&parser->fReader.fReader);
            return tova_false;
        }
    }
    // Set last, when all that ClassUnbind gives back exists.
    parser->fBound = tova_true;
    return tova_true;
}

tova_bool TXMLContentParser_BeginDocument(TXMLContentParser* parser, int32_t doc_kind)
{
    TPageOutline* outline = Outline(parser);
    if (!outline)
        return tova_false;
    // Resetting the outline makes a new root, so positions from an earlier document must not be
    // used after this.
    const tova_pix root = TPageOutline_Reset(outline, doc_kind);
    if (root == tova_pix_nil)
        return tova_false;
    parser->fCurrentElement = root;
    outline->fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
    outline->fUnreadablePix = root;
    // Root and down mean that nothing has been read yet; MakeReadable turns the direction at the
    // end.
    outline->fUnreadableDir = TOVA_DOWN;
    // The root counts as the first open level, so the document element is at depth 2.
    parser->fElementsDepth = 1;
    return tova_true;
}

int32_t TXMLContentParser_TextCharSet(const TXMLContentParser* parser)
{
    // The set the reader works in now comes first, as it may differ from the content's: a UTF-16
    // document is read as UTF-8.
    const int32_t read = parser->fReaderInput.fInput.fCharSet;
    return read >= 0 ? read : parser->fBase.fCharSetState.fCharSet;
}

int32_t TXMLContentParser_BeginXMLText(TXMLContentParser* parser)
{
    const TXXMLToken* token = parser->fCurrentToken;
    // Does nothing when text is already being kept, so nested foreign elements become part of the
    // outer one. Without a token there is no source to keep.
    if ((parser->fParserFlag & TOVA_XMLCP_XMLTEXT) || !token)
        return kGoOn;
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return kNoMem;
    bool ok = RebuildStartTag(parser, token, text);
    if (ok && TString_Length(text) > 0) {
        ok = TPageOutline_AddRawText(Outline(parser), parser->fCurrentElement,
                                     static_cast<const char*>(tova_std_vhandle_lock(text)), TString_Length(text)) !=
             tova_pix_nil;
        tova_std_vhandle_unlock(text);
    }
    // The string is only a workplace: it is freed whether or not the outline could take its text.
    tova_std_vhandle_free(text);
    if (!ok)
        return kNoMem;
    parser->fParserFlag |= TOVA_XMLCP_XMLTEXT;
    // The element must have been counted before this call, as TXMLContentParser_KeepAsText does;
    // otherwise its end tag wouldn't match the depth stored here. Flag, depth and offset are set
    // only once the start tag is in the tree.
    parser->fXMLTextStartDepth = parser->fElementsDepth;
    parser->fXMLTextStart =
        TContentParser_SourceOffset(&parser->fBase, token->fBase.fWhole.s + token->fBase.fWhole.len);
    return kGoOn;
}

int32_t TXMLContentParser_AddElement(TXMLContentParser* parser, tova_pix parent, const TMarkupName* name,
                                     const char* uri, int32_t uri_length, const char* prefix, int32_t prefix_length,
                                     tova_pix attrs, int32_t serial)
{
    // On failure neither the current element nor the depth has changed, and the attribute chain is
    // still the caller's to delete.
    const tova_pix element =
        TPageOutline_AddElementNS(Outline(parser), parent, name, uri, uri_length, prefix, prefix_length, attrs, serial);
    if (element == tova_pix_nil)
        return kNoMem;
    parser->fCurrentElement = element;
    ++parser->fElementsDepth;
    return kGoOn;
}

int32_t TXMLContentParser_KeepAsText(TXMLContentParser* parser, tova_pix attrs)
{
    // The attributes are written again from the token's source, so the chain built for them is not
    // needed. The current element stays as it is: the kept text becomes its child.
    if (attrs != tova_pix_nil)
        TPageOutline_DeleteAttrLists(Outline(parser), attrs);
    ++parser->fElementsDepth;
    return TXMLContentParser_BeginXMLText(parser);
}

tova_bool TXMLContentParser_Reset(TXMLContentParser* parser)
{
    // Prepares a second reading of the same source copy. The flags of a finished or failed parse
    // are cleared, and the current element is nil until TXMLContentParser_BeginDocument is called
    // again.
    parser->fParserFlag = 0;
    parser->fCurrentElement = tova_pix_nil;
    parser->fElementsDepth = 0;
    // Only the reading position goes back; the bytes already gathered in the copy stay.
    TRingBuffer_AdvanceRead(TReaderInput_Ring(&parser->fReaderInput.fInput), 0, TOVA_SEEK_SET);
    // The content is read again in the set its bytes began in: a declaration
    // met on the first reading switches it again when the reader meets it.
    TXMLReaderInput_SetEncoding(&parser->fReaderInput, SourceReadCharSet(parser));
    // The old reader is given back before a new one is set up in its place; its state and its open
    // elements belong to the first reading.
    TXMLReader_Tidy(&parser->fReader.fReader);
    return SetUpReader(parser) ? tova_true : tova_false;
}

namespace {

// A parse the memory cut off shows the tree as far as it came, as the end of
// the document would (its readers wait for nothing more), and gives back the
// copy of the source, which no parse reads again: what reads the tree next
// needs memory the full tank no longer has.
int32_t CutForMemory(TXMLContentParser* parser)
{
    // Sets the flag itself, because running out in Decode never gets as far as ClassParse. The
    // source must be unlocked by the time this runs, as it is freed here.
    parser->fParserFlag |= TOVA_XMLCP_NOMEM;
    MakeReadable(parser);
    if (parser->fSource)
        tova_std_vhandle_free(parser->fSource);
    parser->fSource = tova_vhandle_nil;
    parser->fSourceLength = 0;
    return TOVA_E_NOMEM;
}

}  // namespace

int32_t TXMLContentParser_Feed(TXMLContentParser* parser, const char* bytes, int32_t length, tova_bool eof)
{
    // Failure is tested before done, as a fatal error sets both and must not look like a document
    // that ended well.
    if (parser->fParserFlag & (TOVA_XMLCP_FATAL | TOVA_XMLCP_NOMEM | TOVA_XMLCP_ERROR))
        return TOVA_E_GENERIC;
    if (parser->fParserFlag & TOVA_XMLCP_DONE)
        return TOVA_E_EOF;
    // New bytes are added before the copy is locked, since adding may move it.
    if (!Decode(parser, bytes, length, eof != 0))
        return CutForMemory(parser);
    // Nothing to read yet, for instance while the first bytes are held back until their encoding
    // is known. At the end the reader is called even without source, so that it can judge an empty
    // document.
    if (!eof && parser->fSourceLength == 0)
        return TOVA_E_WOULDBLOCK;
    // The copy stays locked for the slice: the reader's tokens point into it.
    const char* source = parser->fSource ? static_cast<const char*>(tova_std_vhandle_lock(parser->fSource)) : "";
    int32_t consumed = 0;
    // This leads to ClassParse through the class. The whole copy is passed with its start as the
    // base, so offsets taken during the slice count from the start of the copy.
    const int32_t result = TContentParser_Parse(&parser->fBase, source, parser->fSourceLength, source,
                                                parser->fReaderInput.fInput.fCharSet, eof, &consumed);
    // Unlocked before the result is used, because CutForMemory frees the copy.
    if (parser->fSource)
        tova_std_vhandle_unlock(parser->fSource);
    return result == TOVA_E_NOMEM ? CutForMemory(parser) : result;
}
