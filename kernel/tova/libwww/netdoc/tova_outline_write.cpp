// Markup documents: the HTML and XML writers of the outline.
#include "tova/libwww/netdoc/tova_outline_write.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// Elements of the parser's own whose content is written but not they themselves.
constexpr int32_t kUnwrittenElements[] = {TOVA_HTML_TAG_X_CAPTION,   TOVA_HTML_TAG_X_TD,
                                          TOVA_HTML_TAG_X_TR,        TOVA_HTML_TAG_IGNORED,
                                          TOVA_HTML_TAG_VIEWER_ROOT, TOVA_HTML_TAG_VIEWER_SYSTEM,
                                          TOVA_HTML_TAG_VIEWER_USER};

// A namespace the XML writer has declared, with the element whose start tag declared it.
struct Declared {
    tova_pix fElement;
    tova_pix fNamespace;
};
static_assert(sizeof(Declared) == 8);

struct Writer {
    TPageOutline* fOutline;
    TString fString;
    TStringCookie fCookie;
    uint32_t fFlags;
    TFastArray* fDeclared;  // the XML writer's open declarations; nil for HTML
    const TOutlineWriteExtras* fExtras = nullptr;
};

// What a step tells the walk.
enum class Step { kFailed, kGoOn, kSkipChildren };

Step Done(bool ok) { return ok ? Step::kGoOn : Step::kFailed; }

bool Put(Writer& w, const char* text, int32_t length)
{
    return length <= 0 || TStringCookie_AppendSS(w.fString, &w.fCookie, text, length);
}
bool Put(Writer& w, const char* text) { return Put(w, text, int32_t(std::strlen(text))); }

const char* TextEntity(char c) { return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr; }
const char* QuoteEntity(char c) { return c == '"' ? "&quot;" : nullptr; }
// In XML a value's ampersands and less-than signs are markup, and so is the
// quote around it.
const char* XMLDoubleQuotedEntity(char c) { return c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : nullptr; }
const char* XMLSingleQuotedEntity(char c) { return c == '&' ? "&amp;" : c == '<' ? "&lt;" : nullptr; }

// "<", ">", "&" and '"' never occur as trail bytes of the double-byte sets the
// outline keeps (Shift_JIS trail bytes start at 0x40), so a byte scan is safe.
bool PutEscaped(Writer& w, const char* text, int32_t length, const char* (*entityOf)(char) = TextEntity)
{
    int32_t run = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char* entity = entityOf(text[i]);
        if (!entity)
            continue;
        if (!Put(w, text + run, i - run) || !Put(w, entity))
            return false;
        run = i + 1;
    }
    return Put(w, text + run, length - run);
}

// A range of the content string, which stays locked (unmoved) while it is appended.
bool PutContent(Writer& w, int32_t offset, int32_t length, bool raw)
{
    if (length <= 0)
        return true;
    const char* content = TPageOutline_LockContent(w.fOutline);
    const bool done = raw ? Put(w, content + offset, length) : PutEscaped(w, content + offset, length);
    TPageOutline_UnlockContent(w.fOutline);
    return done;
}

bool PutItemText(Writer& w, tova_pix item, bool raw)
{
    int32_t offset = 0, length = 0;
    return !TPageOutline_TextRange(w.fOutline, item, &offset, &length) || PutContent(w, offset, length, raw);
}


// A fixed string's text, locked while it is appended, escaped with the
// entities `entityOf` gives (none for nil).
bool PutFixed(Writer& w, TFixedString text, const char* (*entityOf)(char) = nullptr)
{
    if (!text)
        return true;
    const auto* block = static_cast<const char*>(tova_std_handle_lock(text));
    const int32_t length = reinterpret_cast<const TFixedStringHeader*>(block)->fLength;
    const char* chars = block + TOVA_FIXEDSTRING_TEXT;
    const bool done = entityOf ? PutEscaped(w, chars, length, entityOf) : Put(w, chars, length);
    tova_std_handle_unlock(text);
    return done;
}

// A copy of the item's head, as long as its kind's record: items are only as long as that.
TOutlineItem Item(TPageOutline* outline, tova_pix pix)
{
    TOutlineItem copy;
    std::memset(&copy, 0, sizeof(copy));
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, pix));
    size_t size = sizeof(TOutlineObject);
    switch (item->uObject.fType->fID) {
    case TOVA_OUTLINE_TYPEID_ELEMENT: size = sizeof(TOutlineElement); break;
    case TOVA_OUTLINE_TYPEID_PI: size = sizeof(TOutlinePI); break;
    default: break;
    }
    std::memcpy(&copy, item, size);
    TTree_UnlockItem(&outline->fTree, pix);
    return copy;
}

bool IsHTML(const TMarkupName& name)
{
    return name.fInfo && (name.fInfo->fxxMLID == TOVA_xxML_HTML || name.fInfo->fxxMLID == TOVA_xxML_DEFAULT);
}

bool Named(const char* text, int32_t length, const char* name)
{
    return int32_t(std::strlen(name)) == length && std::memcmp(text, name, size_t(length)) == 0;
}

// The text of a script or style element is read back as it stands, so an
// entity written there would come back as its own characters.
bool InRawTextElement(Writer& w, tova_pix item)
{
    if (w.fDeclared)
        return false;
    const tova_pix parent = TTree_Parent(&w.fOutline->fTree, item);
    if (!parent || Item(w.fOutline, parent).uObject.fType->fID != TOVA_OUTLINE_TYPEID_ELEMENT)
        return false;
    const TMarkupName name = Item(w.fOutline, parent).uElement.fName;
    const char* text = nullptr;
    int32_t length = 0;
    if (!IsHTML(name) || !TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
        return false;
    const bool raw = Named(text, length, "script") || Named(text, length, "style");
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    return raw;
}

// A no-break space or soft hyphen the parser made an item of holds a
// stand-in text (a space): written as such it would read back as white
// space, so it is written as the reference it was.
bool PutText(Writer& w, tova_pix item)
{
    const bool raw = (w.fFlags & TOVA_OUTLINEWRITE_RAWTEXT) != 0 || InRawTextElement(w, item);
    const uint32_t variant = TPageOutline_ItemVariant(w.fOutline, item);
    if (!raw && (variant & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY))) {
        const bool xml = w.fDeclared != nullptr;
        if (variant & TOVA_OUTLINE_VARIANT_NBSP)
            return Put(w, xml ? "&#160;" : "&nbsp;");
        return Put(w, xml ? "&#173;" : "&shy;");
    }
    return PutItemText(w, item, raw);
}

TOutlineNamespace NamespaceOf(TPageOutline* outline, tova_pix ns)
{
    TOutlineNamespace copy = {tova_handle_nil, tova_handle_nil};
    if (ns)
        TVarBag_CopyOut(&outline->fTree.fBag, ns, 0, sizeof(copy), &copy);
    return copy;
}

bool PutPrefix(Writer& w, tova_pix ns)
{
    const TFixedString prefix = NamespaceOf(w.fOutline, ns).fPrefix;
    return !prefix || (PutFixed(w, prefix) && Put(w, ":"));
}

bool IsXMLPrefix(TFixedString prefix) { return prefix && TFixedString_IsEqualSS(prefix, "xml", 3); }

// The XML writer's declaration of a namespace where the declarations open
// in the element's start tag and around it do not already bind its prefix
// to it. The xml prefix is bound without one; an element in no namespace
// inside a default namespace with a URI undeclares it, or it would be read
// back in that namespace.
bool PutNamespace(Writer& w, tova_pix element, tova_pix ns)
{
    if (!ns)
        return true;
    const TOutlineNamespace names = NamespaceOf(w.fOutline, ns);
    if (IsXMLPrefix(names.fPrefix))
        return true;
    // The innermost open declaration of the same prefix is the one in force
    // (fixed strings are interned: the same prefix is the same handle).
    bool in_force_has_uri = false;
    for (int32_t i = TFastArray_Count(w.fDeclared) - 1; i >= 0; --i) {
        Declared open;
        TFastArray_GetItem(w.fDeclared, i, &open);
        if (open.fNamespace == ns)
            return true;
        const TOutlineNamespace other = NamespaceOf(w.fOutline, open.fNamespace);
        if (other.fPrefix == names.fPrefix) {
            in_force_has_uri = other.fURI != tova_handle_nil;
            break;
        }
    }
    const Declared made = {element, ns};
    if (TFastArray_Append(w.fDeclared, &made) < 0)
        return false;
    if (!names.fURI)
        return names.fPrefix || !in_force_has_uri || Put(w, " xmlns=\"\"");
    const bool named = names.fPrefix ? Put(w, " xmlns:") && PutFixed(w, names.fPrefix) : Put(w, " xmlns");
    // The namespace name is an attribute value in double quotes.
    return named && Put(w, "=\"") && PutFixed(w, names.fURI, XMLDoubleQuotedEntity) && Put(w, "\"");
}

// A value goes in double quotes, or in single quotes when it holds a double
// quote, and is not escaped. One holding both quote marks has its double
// quotes escaped instead: left bare, one of them would end the value early
// and make the rest of it attributes of their own. The XML writer also
// escapes what would make the document not well formed: the values are the
// parsed ones, whose references were resolved.
bool PutValue(Writer& w, const char* value, int32_t length)
{
    const bool xml = w.fDeclared != nullptr;
    // An HTML attribute written without a value has none: "=\"\"" would read back as an empty one.
    if (!value && !xml)
        return true;
    if (!value || length <= 0)
        return Put(w, "=\"\"");
    const bool doubles = std::memchr(value, '"', size_t(length)) != nullptr;
    const bool singles = std::memchr(value, '\'', size_t(length)) != nullptr;
    if (doubles && !singles)
        return Put(w, "='") && (xml ? PutEscaped(w, value, length, XMLSingleQuotedEntity) : Put(w, value, length)) &&
               Put(w, "'");
    const auto entities = xml ? XMLDoubleQuotedEntity : QuoteEntity;
    return Put(w, "=\"") && (doubles || xml ? PutEscaped(w, value, length, entities) : Put(w, value, length)) &&
           Put(w, "\"");
}

// HTML writes the attributes that belong to HTML; XML writes every one with
// its prefix, each followed by the declaration of its namespace.
bool PutAttributeList(Writer& w, tova_pix element, tova_pix first)
{
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, w.fOutline, first))
        return true;
    const bool xml = w.fDeclared != nullptr;
    bool ok = true;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (ok && TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        const TMarkupName name = entry->fName;
        const tova_pix ns = entry->fNamespace;
        const char* text = nullptr;
        int32_t textLength = 0;
        if (!TOutlineAttr_HasName(entry) || (!xml && !IsHTML(name)) ||
            !TMarkupName_LockString(&name, TOVA_MARKUPNAME_ATTR, &text, &textLength))
            continue;
        if (!ns && w.fExtras && w.fExtras->fWritesOwn &&
            !w.fExtras->fWritesOwn(w.fExtras->fContext, w.fOutline, element, text, textLength)) {
            TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ATTR);
            continue;
        }
        ok = Put(w, " ") && (!xml || PutPrefix(w, ns)) && Put(w, text, textLength);
        TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ATTR);
        // One the converter cannot take goes as the page has it.
        TOutlineValueText in_set;
        const bool converted =
            value && w.fExtras && w.fExtras->fValuesInTextSet && in_set.ToTexts(w.fOutline, value, length);
        ok = ok && PutValue(w, converted ? in_set.fText : value, converted ? in_set.fLength : length) &&
             (!xml || PutNamespace(w, element, ns));
    }
    TOutlineAttrIter_End(&iter);
    return ok;
}

}  // namespace

struct TOutlineAttrSink {
    Writer* fWriter;
    bool fHTML;  // the element's names are HTML's, which the page's own are written in lower case
};

namespace {

bool PutAttributes(Writer& w, tova_pix element)
{
    if (!PutAttributeList(w, element, TPageOutline_AttrListPix(w.fOutline, element)))
        return false;
    if (!w.fExtras || !w.fExtras->fAttributes)
        return true;
    TOutlineAttrSink sink{&w, IsHTML(Item(w.fOutline, element).uElement.fName)};
    return w.fExtras->fAttributes(w.fExtras->fContext, w.fOutline, element, &sink) != 0;
}

// The element token of an HTML element: its name's, or for a name held as
// text the token the tables give that text.
int32_t ElementToken(TPageOutline* outline, tova_pix element, const char* text, int32_t length)
{
    if (const int32_t token = TPageOutline_HTMLToken(outline, element); token >= 0)
        return token;
    if (const THTMLElementInfo* info = HTMLElement_Find(text, length))
        return info->fToken.fID;
    for (int32_t token = TOVA_HTML_TAG_REMOVED; token <= TOVA_HTML_TAG_VIEWER_USER; ++token) {
        const char* name = nullptr;
        int32_t nameLength = 0;
        if (HTMLElement_TokenName(token, &name, &nameLength) && nameLength == length &&
            std::memcmp(name, text, size_t(length)) == 0)
            return token;
    }
    return -1;
}

bool IsRemoved(TPageOutline* outline, tova_pix element, const TMarkupName& name)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (!IsHTML(name) || !TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
        return false;
    const bool removed = ElementToken(outline, element, text, length) == TOVA_HTML_TAG_REMOVED;
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    return removed;
}

bool PutHTMLTag(Writer& w, tova_pix element, const char* name, int32_t length, bool entering, bool endTag)
{
    if (!entering)
        return !endTag || (Put(w, "</") && Put(w, name, length) && Put(w, ">"));
    const bool emptyForm = !endTag && (w.fFlags & TOVA_OUTLINEWRITE_EMPTYTAGS);
    return Put(w, "<") && Put(w, name, length) && PutAttributes(w, element) && Put(w, emptyForm ? " />" : ">");
}

Step PutHTMLElement(Writer& w, tova_pix element, const TMarkupName& name, bool entering)
{
    if (!IsHTML(name))
        return Step::kGoOn;
    const char* text = nullptr;
    int32_t length = 0;
    if (!TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
        return Step::kFailed;
    Step step = Step::kGoOn;
    const int32_t token = ElementToken(w.fOutline, element, text, length);
    bool unwritten = false;
    for (int32_t t : kUnwrittenElements)
        unwritten = unwritten || t == token;
    if (token == TOVA_HTML_TAG_REMOVED) {
        step = entering ? Step::kSkipChildren : Step::kGoOn;
    } else if (token == TOVA_HTML_TAG_END_FORM) {
        step = Done(!entering || Put(w, "</form>"));
    } else if (token == TOVA_HTML_TAG_FORM) {
        // Its content follows it as siblings up to its end marker.
        step = Done(!entering || PutHTMLTag(w, element, text, length, true, true));
    } else if (!unwritten) {
        // Elements the HTML parser keeps empty are written without an end tag.
        const bool empty = HTMLElement_HoldsNoContent(token) != 0;
        if (empty && TTree_FirstChild(&w.fOutline->fTree, element) != tova_pix_nil)
            tovaDebugAssertFailPeer("TPageOutline_FirstChild(self, pix) == tova_pix_nil", __FILE__, __LINE__, nullptr,
                                    nullptr);
        step = Done(PutHTMLTag(w, element, text, length, entering, !empty));
    }
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    return step;
}

Step PutXMLElement(Writer& w, tova_pix element, const TMarkupName& name, tova_pix ns, bool entering)
{
    const bool parent = TTree_FirstChild(&w.fOutline->fTree, element) != tova_pix_nil;
    const char* text = nullptr;
    int32_t length = 0;
    bool ok = true;
    if (TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
        if (entering)
            ok = Put(w, "<") && PutPrefix(w, ns) && Put(w, text, length) && PutNamespace(w, element, ns) &&
                 PutAttributes(w, element) && Put(w, parent ? ">" : " />");
        else if (parent)
            ok = Put(w, "</") && PutPrefix(w, ns) && Put(w, text, length) && Put(w, ">");
        TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    }
    if (!entering) {
        for (int32_t last = TFastArray_Count(w.fDeclared) - 1; last >= 0; --last) {
            Declared open;
            TFastArray_GetItem(w.fDeclared, last, &open);
            if (open.fElement != element)
                break;
            TFastArray_RemoveLast(w.fDeclared);
        }
    }
    return Done(ok);
}

bool PutPI(Writer& w, const TOutlinePI& pi)
{
    if (w.fFlags & (TOVA_OUTLINEWRITE_TEXTONLY | TOVA_OUTLINEWRITE_BARECDATA))
        return true;
    return Put(w, "<?") && PutContent(w, pi.fTargetOffset, pi.fTargetLength, true) && Put(w, " ") &&
           PutContent(w, pi.fDataOffset, pi.fDataLength, true) && Put(w, "?>");
}

Step PutStep(Writer& w, tova_pix pix, bool entering)
{
    if (!TPageOutline_IsDOMReadableNode(w.fOutline, pix))
        return Step::kGoOn;
    const bool textOnly = (w.fFlags & TOVA_OUTLINEWRITE_TEXTONLY) != 0;
    const TOutlineItem item = Item(w.fOutline, pix);
    switch (item.uObject.fType->fID) {
    case TOVA_OUTLINE_TYPEID_ELEMENT:
        // What the package removed from the page stays out of its text too.
        if (textOnly)
            return entering && !w.fDeclared && IsRemoved(w.fOutline, pix, item.uElement.fName) ? Step::kSkipChildren
                                                                                                 : Step::kGoOn;
        return w.fDeclared ? PutXMLElement(w, pix, item.uElement.fName, item.uElement.fNamespace, entering)
                           : PutHTMLElement(w, pix, item.uElement.fName, entering);
    case TOVA_OUTLINE_TYPEID_TEXT:
        return Done(!entering || PutText(w, pix));
    case TOVA_OUTLINE_TYPEID_COMMENT:
        return Done(!entering || textOnly || (Put(w, "<!--") && PutItemText(w, pix, true) && Put(w, "-->")));
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        if (!entering)
            return Step::kGoOn;
        if (w.fFlags & TOVA_OUTLINEWRITE_BARECDATA)
            return Done(PutItemText(w, pix, true));
        return Done(Put(w, "<![CDATA[") && PutItemText(w, pix, true) && Put(w, "]]>"));
    case TOVA_OUTLINE_TYPEID_PI: return Done(!entering || PutPI(w, item.uPI));
    default: return Step::kGoOn;
    }
}

// The walk from `first` entered to `last` left, depth first.
bool Walk(Writer& w, tova_pix first, tova_pix last)
{
    const bool outer = (w.fFlags & TOVA_OUTLINEWRITE_OUTER) != 0;
    TTree* tree = &w.fOutline->fTree;
    // A form's end marker, the last of the items its content follows it
    // as, writes the form's end tag: the outer markup's, not the content's.
    const bool formEnd = last != first && last == TPageOutline_FormEndMarker(w.fOutline, first);
    tova_pix item = first;
    bool entering = true;
    while (item) {
        const bool atStart = item == first && entering;
        const bool atEnd = item == last && (!entering || formEnd);
        Step step = Step::kGoOn;
        if (outer || (!atStart && !atEnd))
            step = PutStep(w, item, entering);
        if (step == Step::kFailed)
            return false;
        if (atEnd)
            break;
        if (entering) {
            tova_pix child = step == Step::kSkipChildren ? tova_pix_nil : TTree_FirstChild(tree, item);
            if (child)
                item = child;
            else
                entering = false;
        } else if (tova_pix next = TTree_Next(tree, item)) {
            item = next;
            entering = true;
        } else {
            item = TTree_Parent(tree, item);
        }
    }
    return true;
}

int32_t Write(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TFastArray* declared,
              const TOutlineWriteExtras* extras, TString* out)
{
    *out = tova_vhandle_nil;
    if (!last)
        last = TPageOutline_FormEndMarker(self, first);
    if (!last)
        last = first;
    Writer w{self, String_NewSS(nullptr, 0), {}, flags, declared, extras};
    if (!w.fString)
        return TOVA_E_NOMEM;
    TStringCookie_Open(w.fString, &w.fCookie);
    const bool ok = Walk(w, first, last);
    (void)TStringCookie_Close(w.fString, &w.fCookie);
    if (!ok) {
        tova_std_vhandle_free(w.fString);
        return TOVA_E_NOMEM;
    }
    *out = w.fString;
    return TOVA_E_OK;
}

}  // namespace

tova_bool TOutlineAttrSink_Put(TOutlineAttrSink* sink, const char* name, int32_t name_length, const char* value,
                               int32_t value_length)
{
    Writer& w = *sink->fWriter;
    if (!Put(w, " "))
        return tova_false;
    for (int32_t i = 0; i < name_length; ++i) {
        const char c = name[i];
        const char lower = sink->fHTML && c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        if (!Put(w, &lower, 1))
            return tova_false;
    }
    return PutValue(w, value ? value : "", value ? value_length : 0) ? tova_true : tova_false;
}

int32_t TPageOutline_WriteHTML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out)
{
    return TPageOutline_WriteWith(self, first, last, flags, tova_false, nullptr, out);
}

int32_t TPageOutline_WriteXML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out)
{
    return TPageOutline_WriteWith(self, first, last, flags, tova_true, nullptr, out);
}

int32_t TPageOutline_WriteWith(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, tova_bool xml,
                               const TOutlineWriteExtras* extras, TString* out)
{
    if (!xml)
        return Write(self, first, last, flags, nullptr, extras, out);
    *out = tova_vhandle_nil;
    TFastArray declared;
    if (!TFastArray_Initialize(&declared, int32_t(sizeof(Declared))))
        return TOVA_E_NOMEM;
    const int32_t result = Write(self, first, last, flags, &declared, extras, out);
    TFastArray_Finalize(&declared);
    return result;
}

// ---- The writers' pieces, for callers with a string of their own -----------------------------
namespace {

// Runs one piece of a writer on the caller's string and cookie.
template <typename Piece>
tova_bool OnCookie(TPageOutline* outline, TString string, TStringCookie* cookie, uint32_t flags, Piece piece)
{
    Writer w{outline, string, *cookie, flags, nullptr};
    const bool ok = piece(w);
    *cookie = w.fCookie;
    return ok ? tova_true : tova_false;
}

}  // namespace

tova_bool iTPageOutline_WriteEscaped(TPageOutline* outline, const char* text, int32_t length, TString string,
                                     TStringCookie* cookie, tova_bool raw)
{
    return OnCookie(outline, string, cookie, 0,
                    [&](Writer& w) { return raw ? Put(w, text, length) : PutEscaped(w, text, length); });
}

tova_bool iTPageOutline_WriteItemText(TPageOutline* outline, tova_pix item, TString string, TStringCookie* cookie,
                                      tova_bool raw)
{
    return OnCookie(outline, string, cookie, 0, [&](Writer& w) { return PutItemText(w, item, raw != 0); });
}

tova_bool iTPageOutline_WriteHTMLTag(TPageOutline* outline, tova_pix element, TString string, TStringCookie* cookie,
                                     int32_t direction, tova_bool end_tag, tova_bool empty_form)
{
    const TOutlineItem item = Item(outline, element);
    const char* name = nullptr;
    int32_t length = 0;
    if (item.uObject.fType->fID != TOVA_OUTLINE_TYPEID_ELEMENT ||
        !TMarkupName_LockString(&item.uElement.fName, TOVA_MARKUPNAME_ELEMENT, &name, &length))
        return tova_false;
    const tova_bool done = OnCookie(outline, string, cookie, empty_form ? uint32_t(TOVA_OUTLINEWRITE_EMPTYTAGS) : 0u, [&](Writer& w) {
        return PutHTMLTag(w, element, name, length, direction == TOVA_DOWN, end_tag != 0);
    });
    TMarkupName_UnlockString(&item.uElement.fName, TOVA_MARKUPNAME_ELEMENT);
    return done;
}

tova_bool iTPageOutline_WriteHTMLAttrs(TPageOutline* outline, tova_pix first, TString string, TStringCookie* cookie)
{
    return OnCookie(outline, string, cookie, 0,
                    [&](Writer& w) { return PutAttributeList(w, tova_pix_nil, first); });
}

tova_bool iTPageOutline_WriteXMLPI(TPageOutline* outline, tova_pix item, TString string, TStringCookie* cookie,
                                   uint32_t flags)
{
    const TOutlineItem pi = Item(outline, item);
    if (pi.uObject.fType->fID != TOVA_OUTLINE_TYPEID_PI)
        return tova_false;
    return OnCookie(outline, string, cookie, flags, [&](Writer& w) { return PutPI(w, pi.uPI); });
}
