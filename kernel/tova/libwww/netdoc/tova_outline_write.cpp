// Markup documents: the HTML writer of the outline.
#include "tova/libwww/netdoc/tova_outline_write.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_tree.h"

namespace {

// Elements the HTML parser keeps empty: written without an end tag.
constexpr const char* kEmptyElements[] = {"area", "base",  "basefont", "bgsound", "br",      "col",
                                          "embed", "frame", "hr",       "image",   "img",     "input",
                                          "isindex", "link", "meta",    "param",   "wbr"};

struct Writer {
    TPageOutline* fOutline;
    TString fString;
    TStringCookie fCookie;
    uint32_t fFlags;
};

bool Put(Writer& w, const char* text, int32_t length)
{
    return length <= 0 || TStringCookie_AppendSS(w.fString, &w.fCookie, text, length);
}
bool Put(Writer& w, const char* text) { return Put(w, text, int32_t(std::strlen(text))); }

const char* TextEntity(char c) { return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr; }
const char* QuoteEntity(char c) { return c == '"' ? "&quot;" : nullptr; }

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

// The item's text range; the content stays locked (unmoved) while it is appended.
bool PutItemText(Writer& w, tova_pix item, bool raw)
{
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(w.fOutline, item, &offset, &length) || length <= 0)
        return true;
    const char* content = TPageOutline_LockContent(w.fOutline);
    const bool done = raw ? Put(w, content + offset, length) : PutEscaped(w, content + offset, length);
    TPageOutline_UnlockContent(w.fOutline);
    return done;
}

TMarkupName NameOf(TPageOutline* outline, tova_pix element)
{
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, element));
    const TMarkupName name = item->uElement.fName;
    TTree_UnlockItem(&outline->fTree, element);
    return name;
}

// The attributes as the parser read them: a value with a double quote goes in
// single quotes and is not escaped. One holding both quote marks has its
// double quotes escaped instead: left bare, one of them would end the value
// early and make the rest of it attributes of their own.
bool PutAttributes(Writer& w, tova_pix element)
{
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, w.fOutline, TPageOutline_AttrListPix(w.fOutline, element)))
        return true;
    bool ok = true;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (ok && TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        const char* name = nullptr;
        int32_t nameLength = 0;
        if (!TOutlineAttr_HasName(entry) || !TMarkupName_LockString(&entry->fName, TOVA_MARKUPNAME_ATTR, &name, &nameLength))
            continue;
        ok = Put(w, " ") && Put(w, name, nameLength);
        TMarkupName_UnlockString(&entry->fName, TOVA_MARKUPNAME_ATTR);
        if (!value || length <= 0)
            ok = ok && Put(w, "=\"\"");
        else if (!std::memchr(value, '"', size_t(length)))
            ok = ok && Put(w, "=\"") && Put(w, value, length) && Put(w, "\"");
        else if (!std::memchr(value, '\'', size_t(length)))
            ok = ok && Put(w, "='") && Put(w, value, length) && Put(w, "'");
        else
            ok = ok && Put(w, "=\"") && PutEscaped(w, value, length, QuoteEntity) && Put(w, "\"");
    }
    TOutlineAttrIter_End(&iter);
    return ok;
}

bool Named(const char* text, int32_t length, const char* name)
{
    return int32_t(std::strlen(name)) == length && std::memcmp(text, name, size_t(length)) == 0;
}

bool PutElement(Writer& w, tova_pix element, bool entering)
{
    const TMarkupName name = NameOf(w.fOutline, element);
    const char* text = nullptr;
    int32_t length = 0;
    if (!TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
        return false;
    bool ok = true;
    if (length > 0 && (text[0] == '_' || text[0] == '>')) {
        // The builder's own elements: only the form's end marker stands for a tag.
        if (entering && Named(text, length, "_end-form"))
            ok = Put(w, "</form>");
    } else {
        bool empty = Named(text, length, "form");  // its content follows it as siblings
        for (const char* e : kEmptyElements)
            empty = empty || Named(text, length, e);
        if (entering)
            ok = Put(w, "<") && Put(w, text, length) && PutAttributes(w, element) && Put(w, ">");
        else if (!empty)
            ok = Put(w, "</") && Put(w, text, length) && Put(w, ">");
    }
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    return ok;
}

bool PutStep(Writer& w, tova_pix item, bool entering)
{
    const bool textOnly = (w.fFlags & TOVA_OUTLINEWRITE_TEXTONLY) != 0;
    switch (TPageOutline_ItemTypeID(w.fOutline, item)) {
    case TOVA_OUTLINE_TYPEID_ELEMENT: return textOnly || PutElement(w, item, entering);
    case TOVA_OUTLINE_TYPEID_TEXT: return !entering || PutItemText(w, item, w.fFlags & TOVA_OUTLINEWRITE_RAWTEXT);
    case TOVA_OUTLINE_TYPEID_COMMENT:
        return !entering || textOnly || (Put(w, "<!--") && PutItemText(w, item, true) && Put(w, "-->"));
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        if (!entering)
            return true;
        if (w.fFlags & TOVA_OUTLINEWRITE_BARECDATA)
            return PutItemText(w, item, true);
        return Put(w, "<![CDATA[") && PutItemText(w, item, true) && Put(w, "]]>");
    default: return true;
    }
}

}  // namespace

int32_t TPageOutline_WriteHTML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out)
{
    *out = tova_vhandle_nil;
    if (!last)
        last = first;
    Writer w{self, String_NewSS(nullptr, 0), {}, flags};
    if (!w.fString)
        return TOVA_E_NOMEM;
    TStringCookie_Open(w.fString, &w.fCookie);
    const bool outer = (flags & TOVA_OUTLINEWRITE_OUTER) != 0;
    TTree* tree = &self->fTree;
    bool ok = true;
    tova_pix item = first;
    bool entering = true;
    while (item && ok) {
        const bool atStart = item == first && entering;
        const bool atEnd = item == last && !entering;
        if ((outer || (!atStart && !atEnd)))
            ok = PutStep(w, item, entering);
        if (atEnd)
            break;
        if (entering) {
            if (tova_pix child = TTree_FirstChild(tree, item))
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
    (void)TStringCookie_Close(w.fString, &w.fCookie);
    if (!ok) {
        tova_std_vhandle_free(w.fString);
        return TOVA_E_NOMEM;
    }
    *out = w.fString;
    return TOVA_E_OK;
}
