// HTML page maker: an attribute of an element of a made page changed.
//
// Before the change the network document learns which of its indexes the
// attribute feeds; after it the page follows: presentational and style
// attributes restyle the element (class and id its whole subtree, for the
// selectors of what lies under it), a link takes its new target, an image
// its new source. A restyle acts on the largest change it finds, and the
// path it took is counted with the page maker's changes.
#include <cstring>
#include "tova/libtova/i18n/tova_charset.h"
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/netdoc/tova_xml_names.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_style_change.h"
#include "tova/libwww/layout/tova_tablepmaker.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

int32_t ChangeStyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree, int32_t floor);

// An attribute name held by the change, compared ignoring ASCII case.
class NameText {
public:
    explicit NameText(const TMarkupName* name) : fName(name)
    {
        fLocked = name && TMarkupName_LockString(name, TOVA_MARKUPNAME_ATTR, &fText, &fLength);
    }
    NameText(const NameText&) = delete;
    NameText& operator=(const NameText&) = delete;
    ~NameText()
    {
        if (fLocked)
            TMarkupName_UnlockString(fName, TOVA_MARKUPNAME_ATTR);
    }
    bool Is(const char* lower) const
    {
        if (!fLocked || int32_t(strlen(lower)) != fLength)
            return false;
        for (int32_t i = 0; i < fLength; ++i) {
            const char c = fText[i] >= 'A' && fText[i] <= 'Z' ? char(fText[i] + 32) : fText[i];
            if (c != lower[i])
                return false;
        }
        return true;
    }
    const char* Text() const { return fLocked ? fText : nullptr; }
    int32_t Length() const { return fLocked ? fLength : 0; }
    bool IsOneOf(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (Is(name))
                return true;
        return false;
    }

private:
    const TMarkupName* fName;
    const char* fText = nullptr;
    int32_t fLength = 0;
    bool fLocked = false;
};

// Attributes the outline's rule leaves out that this page maker applies all
// the same: table cells' spans and wrapping, columns' spans, tables' frames
// and rules, and the source of a frame.
bool AppliedBeyondTheRule(int32_t token, const NameText& name)
{
    if (name.IsOneOf({"rowspan", "colspan", "nowrap"}))
        return token == TOVA_HTML_TAG_TD || token == TOVA_HTML_TAG_TH;
    if (name.Is("span"))
        return token == TOVA_HTML_TAG_COL || token == TOVA_HTML_TAG_COLGROUP;
    if (name.IsOneOf({"frame", "rules"}))
        return token == TOVA_HTML_TAG_TABLE;
    return name.Is("src") && token == TOVA_HTML_TAG_FRAME;
}

// An attribute the rule leaves out may change on the elements that make
// live objects only while they have none yet and their layout is not due.
int32_t MayChangeBeyondTheRule(THTMLPageMaker* self, tova_pix element, int32_t token)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const bool pending = TPageMaker_IsInPendingChange(&self->fBase, element) != 0;
    switch (token) {
    case TOVA_HTML_TAG_APPLET:
    case TOVA_HTML_TAG_EMBED: {
        const tova_pix embed =
            tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)));
        const bool live = depot && embed != tova_pix_nil && TPageDepot_EmbedInstance(depot, embed) != tova_pix_nil;
        return live || pending ? TOVA_E_NOTSUPPORTED : TOVA_E_OK;
    }
    case TOVA_HTML_TAG_IFRAME:
        return THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uFrameElement.fPageFrame)) != 0 || pending
                   ? TOVA_E_NOTSUPPORTED
                   : TOVA_E_OK;
    case TOVA_HTML_TAG_BUTTON:
    case TOVA_HTML_TAG_INPUT:
    // A select, option or group a script builds before it joins the page
    // reads its attributes (a group's label, a select's many choices) when
    // its record is made, as markup's do.
    case TOVA_HTML_TAG_SELECT:
    case TOVA_HTML_TAG_OPTION:
    case TOVA_HTML_TAG_OPTGROUP: {
        const tova_pix input =
            tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)));
        const bool live = depot && input != tova_pix_nil && TPageDepot_IsPageInput(depot, input);
        return live || pending ? TOVA_E_NOTSUPPORTED : TOVA_E_OK;
    }
    case TOVA_HTML_TAG_OBJECT: {
        const bool embeds = THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fShownAs)) ==
                            uintptr_t(TOVA_HTMLOBJECT_EMBED);
        const tova_pix embed =
            embeds ? tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fPageEmbed)))
                   : tova_pix_nil;
        const bool live = depot && embed != tova_pix_nil && TPageDepot_EmbedInstance(depot, embed) != tova_pix_nil;
        const bool shown = outline && TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), element);
        return live || shown || pending ? TOVA_E_NOTSUPPORTED : TOVA_E_OK;
    }
    case TOVA_HTML_TAG_SCRIPT:
        // What the setting-up reads (its character set, say) is the script's
        // own until it is set up; refused, it was kept where nothing reads it.
        return (THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uScriptElement.fFlags)) &
                TOVA_HTML_SCRIPT_HAS_RECORD) ||
                       pending
                   ? TOVA_E_NOTSUPPORTED
                   : TOVA_E_OK;
    default: return TOVA_E_NOTSUPPORTED;
    }
}

bool SameText(const char* text, int32_t length, const char* lower);

}  // namespace

tova_bool THTMLPageMaker_ChangeAttributeKnown(THTMLPageMaker* self, tova_pix element, int32_t token,
                                              const char* text, int32_t length)
{
    static constexpr const char* kAnywhere[] = {
        "checked", "class", "coords", "shape", "enctype", "height", "style", "width", "id", "selected", "usemap",
        "onblur", "onchange", "onclick", "onerror", "onfocus", "onkeydown", "onkeypress", "onkeyup", "onload",
        "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onreset", "onselect", "onsubmit",
        "onunload"};
    const auto is = [&](const char* lower) { return SameText(text, length, lower); };
    for (const char* name : kAnywhere)
        if (is(name))
            return tova_true;
    bool known = false;
    if (is("href"))
        known = token == TOVA_HTML_TAG_A || token == TOVA_HTML_TAG_AREA;
    else if (is("name"))
        known = token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_IFRAME && token != TOVA_HTML_TAG_OBJECT;
    else if (is("value"))
        known = token == TOVA_HTML_TAG_BUTTON || token == TOVA_HTML_TAG_INPUT || token == TOVA_HTML_TAG_OPTION;
    else if (is("type"))
        known = (token == TOVA_HTML_TAG_BUTTON || token == TOVA_HTML_TAG_INPUT) &&
                THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)) == 0;
    return known ? tova_true : tova_false;
}

namespace {

int32_t THTMLPageMaker_AttributeChanging(TPageMaker* base, tova_pix element, const TMarkupName* attribute,
                                         uint32_t* out_category)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    const NameText name(attribute);
    *out_category = name.Is("id")      ? TOVA_OUTLINE_ATTRKIND_ID
                    : name.Is("name")  ? TOVA_OUTLINE_ATTRKIND_NAME
                    : name.Is("class") ? TOVA_OUTLINE_ATTRKIND_CLASS
                    : name.Is("style") ? 8u
                    : name.Is("lang")  ? 16u
                    : name.Is("title") ? 32u
                                       : 0u;
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || element == tova_pix_nil ||
        TPageOutline_ItemTypeID(outline, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return TOVA_E_OK;
    const int32_t token = TPageOutline_HTMLToken(outline, element);
    // The older handsets follow a short list of attributes on a made page.
    if ((THTMLPageMaker_Class(self)->fMakerFlag & TOVA_HTMLPMAKER_OLDER_MUTATION) &&
        TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), element) &&
        !THTMLPageMaker_ChangeAttributeKnown(self, element, token, name.Text(), name.Length())) {
        *out_category = 0;
        return TOVA_E_NOTSUPPORTED;
    }
    const THTMLAttrInfo* info = name.Length() > 0 ? HTMLAttribute_Find(name.Text(), name.Length()) : nullptr;
    if (TOutlineItem_IsHTMLAttrRelevant(token, info ? info->fToken.fID : -1) || AppliedBeyondTheRule(token, name))
        return TOVA_E_OK;
    const int32_t may = MayChangeBeyondTheRule(self, element, token);
    if (may != TOVA_E_OK)
        *out_category = 0;
    return may;
}

// The element's boxes are made again through the queue of changes.
int32_t Remake(THTMLPageMaker* self, tova_pix element)
{
    const int32_t queued = TPageMaker_RequestRestyle(&self->fBase, element, 0);
    return queued == TOVA_E_OK ? THTMLPageMaker_WorkOffChanges(self) : queued;
}

// The element leaves its image use and its boxes are made again: the page's
// scan asks for the new source as it does for a new element. The use stays
// in the depot: the old boxes draw it until they come down, some steps later.
int32_t ReloadImage(THTMLPageMaker* self, tova_pix element, int32_t word)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (const tova_pix use = tova_pix(THTMLPageMaker_ElementWord(self, element, word)); use && depot) {
        TPageDepot_LeavePageImage(depot, use);
        THTMLPageMaker_SetElementWord(self, element, word, 0);
    }
    return Remake(self, element);
}

// A script element already set up that gets a new source is set up again
// from it: its old record runs no more, and one in the page runs the new
// source as a script put in does; one out of the page runs it once it is
// put in. The element lets its old record go, which goes with its fetched
// text once a thread still running it lets go too; the parser's thread
// holds no use of its own, so a record it runs is kept to the page's end.
int32_t ChangeScriptSource(THTMLPageMaker* self, tova_pix element)
{
    const int32_t flags_word = TOVA_HTML_WORD(uScriptElement.fFlags);
    const uintptr_t flags = THTMLPageMaker_ElementWord(self, element, flags_word);
    // Not yet set up, its setting-up reads the new source.
    if (!(flags & TOVA_HTML_SCRIPT_HAS_RECORD) || (flags & TOVA_HTML_SCRIPT_FROM_RANGE))
        return TOVA_E_OK;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    TPageScriptContext* scripts = pane ? pane->fScriptContext : nullptr;
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    const int32_t script_word = TOVA_HTML_WORD(uScriptElement.fScript);
    if (auto* old = reinterpret_cast<TPageScript*>(THTMLPageMaker_ElementWord(self, element, script_word)); old && scripts) {
        if (!(doc && TNetDoc_FindScript(doc, old) >= 0))
            TPageDepot_ReleasePageScript(scripts, old, TOVA_PAGESCRIPT_NORUN);
        else
            old->fState |= TOVA_PAGESCRIPT_NORUN;
    }
    THTMLPageMaker_SetElementWord(self, element, script_word, 0);
    THTMLPageMaker_SetElementWord(self, element, flags_word,
                                  flags & ~uintptr_t(TOVA_HTML_SCRIPT_HAS_RECORD | TOVA_HTML_SCRIPT_RUN_LATER));
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (!TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), element) ||
        TPageMaker_IsInPendingChange(&self->fBase, element))
        return TOVA_E_OK;
    return THTMLPageMaker_ScanScript(self, element);
}

// The picture's alternative text is what a picture not shown (yet) draws,
// and what sizes its box when the page gives no size: the line is wrapped
// again when the box changes, else the picture is only drawn again.
int32_t ChangeAltText(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, int32_t word, bool present)
{
    const tova_pix use = htmlitems::ImageUse(self, element, word);
    if (use == tova_pix_nil)
        return TOVA_E_OK;
    if (!present)
        TPageDepot_SetImageAltText(depot, use, nullptr, 0);
    else if (!htmlitems::SetAltText(self, depot, element, use))
        return TOVA_E_NOMEM;
    TPageEditor* editor = THTMLPageMaker_Editor(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (editor == nullptr || layout == tova_pix_nil)
        return TOVA_E_OK;
    // A picture not shown has nothing to draw.
    if (TPageEditor_Read(editor, layout, &TEditorElement::fBox) == tova_pix_nil) {
        ++self->fChangePaths[TOVA_STYLE_CHANGE_NONE];
        return TOVA_E_OK;
    }
    if (TPageEditor_RelayoutImage(editor, layout)) {
        ++self->fChangePaths[TOVA_STYLE_CHANGE_REFORMAT];
        return TOVA_E_OK;
    }
    const TRect none{0, 0, 0, 0};
    const int32_t acted = TPageEditor_ActOnStyleChange(editor, element, layout, TOVA_STYLE_CHANGE_REDRAW, 0, &none,
                                                       tova_true);
    if (acted < 0)
        return TOVA_E_NOMEM;
    ++self->fChangePaths[acted];
    return TOVA_E_OK;
}

// The TABLE item of a table element's boxes: under its box, or under the
// block that holds a floated, positioned or inline table's wrapper.
tova_pix TableItemOf(TPageEditor* editor, tova_pix layout)
{
    const tova_pix box = TPageEditor_Read(editor, layout, &TEditorElement::fBox);
    for (tova_pix at = box ? TTree_FirstChild(&editor->fTree, box) : tova_pix_nil; at; at = TTree_Next(&editor->fTree, at)) {
        if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_TABLE)
            return at;
        for (tova_pix in = TTree_FirstChild(&editor->fTree, at); in; in = TTree_Next(&editor->fTree, in))
            if (TPageEditor_ItemTypeID(editor, in) == TOVA_EDITOR_TYPEID_TABLE)
                return in;
    }
    return tova_pix_nil;
}

// The frame sides and rules the table's attributes now give go to its
// TABLE item; whether they differ from those it was laid out with.
bool TableFrameChanged(THTMLPageMaker* self, tova_pix element)
{
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    const tova_pix layout = editor ? THTMLPageMaker_LayoutItemOf(self, element) : tova_pix_nil;
    const tova_pix table = layout ? TableItemOf(editor, layout) : tova_pix_nil;
    if (table == tova_pix_nil)
        return false;
    int32_t frame = 0, rules = 0;
    THTMLPageMaker_TableFrameRules(THTMLPageMaker_Outline(self), element, &frame, &rules);
    bool changed = false;
    TPageEditor_EditAs<TEditorTable>(editor, table, [&](TEditorTable* t) {
        changed = TEditorTable_Word(t, TOVA_EDITOR_TABLE_PARAM1) != frame ||
                  TEditorTable_Word(t, TOVA_EDITOR_TABLE_PARAM2) != rules;
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PARAM1, frame);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PARAM2, rules);
    });
    return changed;
}

// What a cell's, column's or column group's attributes give its grid is
// read when the table is made: a change makes it again.
bool ShapesTheGrid(int32_t token, const NameText& name, bool nowrap)
{
    if (token == TOVA_HTML_TAG_TD || token == TOVA_HTML_TAG_TH)
        return name.IsOneOf({"rowspan", "colspan", "nowrap"}) || (nowrap && name.Is("width"));
    if (token == TOVA_HTML_TAG_COL || token == TOVA_HTML_TAG_COLGROUP)
        return name.IsOneOf({"span", "width"});
    return false;
}

// The picture's map is the one its new name gives (its old one forgotten
// without a name), and the page's focus targets follow: the areas of the
// map are targets before the picture's own.
int32_t ChangeUseMap(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, bool present)
{
    TPageEditor* editor = THTMLPageMaker_Editor(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (editor == nullptr || layout == tova_pix_nil)
        return TOVA_E_OK;
    const tova_pix target = TPageEditor_Read(editor, layout, &TEditorElement::fEventTarget);
    if (target) {
        if (const tova_pix old = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP)) {
            TPageDepot_RemoveAreasBefore(depot, target);
            TPageDepot_RemoveListener(depot, old);
            TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
            t.fFlag &= ~uint32_t(TOVA_EVENTTARGET_USEMAP);
            TPageDepot_WriteEventTarget(depot, target, t);
        }
    }
    if (present && !THTMLPageMaker_BindImageMap(self, element, layout))
        return TOVA_E_NOMEM;
    TPageDepot_UpdateAllBounds(depot);
    return TOVA_E_OK;
}

// A map is found by its name, else its id: its entry takes the new one, or
// goes (with its areas) when neither is left.
int32_t THTMLPageMaker_UpdateMapName(THTMLPageMaker* self, TPageDepot* depot, tova_pix element)
{
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (layout == tova_pix_nil)
        return TOVA_E_OK;
    const htmlitems::AttrText name(self, element, "name");
    const htmlitems::AttrText id(self, element, "id");
    // Pictures that found the map by its old name forget it; they look it up again by theirs.
    TPageDepot_RemoveMapsOf(depot, uintptr_t(layout));
    if ((name.NonEmpty() || id.NonEmpty()) && !htmlitems::BindMap(self, depot, element))
        return TOVA_E_NOMEM;
    TPageDepot_UpdateAllBounds(depot);
    return TOVA_E_OK;
}

bool IsImageInput(THTMLPageMaker* self, tova_pix element)
{
    int32_t offset = 0, length = 0;
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (!TPageOutline_GetAttribute(outline, element, "type", 4, -1, &offset, &length) || offset < 0)
        return false;
    const char* text = TPageOutline_LockContent(outline) + offset;
    const bool image = WWWUtil_InputTypeID(text, length) == TOVA_PAGEINPUT_IMAGE;
    TPageOutline_UnlockContent(outline);
    return image;
}

// The leading decimal number of a value, -1 without digits.
int32_t LeadingNumber(const char* text, int32_t length)
{
    int32_t i = 0, number = -1;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    for (; i < length && text[i] >= '0' && text[i] <= '9' && number < 100000; ++i)
        number = (number < 0 ? 0 : number * 10) + (text[i] - '0');
    return number;
}

bool SameText(const char* text, int32_t length, const char* lower)
{
    if (text == nullptr || int32_t(strlen(lower)) != length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i]) != lower[i])
            return false;
    return true;
}

// A form's attributes go to its depot record: 0, -6 without memory, or
// 1 when the attribute is no form's.
int32_t FormAttribute(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, const NameText& name,
                      const char* value, int32_t length)
{
    const tova_pix form = tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uFormElement.fPageForm)));
    if (form == tova_pix_nil)
        return name.IsOneOf({"action", "method", "enctype", "name", "target", "accept-charset"}) ? 0 : 1;
    if (name.Is("accept-charset")) {
        TPageDepot_SetFormCharset(depot, form,
                                  THTMLPageMaker_FormCharset(self, element, TPageDepot_DocumentCharset(depot, 0)));
        return TOVA_E_OK;
    }
    if (name.Is("action"))
        return TPageDepot_SetFormAction(depot, form, value, length) ? TOVA_E_OK : TOVA_E_NOMEM;
    if (name.Is("name"))
        return TPageDepot_SetFormName(depot, form, value, length) ? TOVA_E_OK : TOVA_E_NOMEM;
    if (name.Is("target"))
        return TPageDepot_SetFormTarget(depot, form, value, length) ? TOVA_E_OK : TOVA_E_NOMEM;
    if (name.Is("method")) {
        TPageDepot_SetFormMethod(depot, form, SameText(value, length, "post") ? TOVA_FORM_METHOD_POST
                                                                               : TOVA_FORM_METHOD_GET);
        return TOVA_E_OK;
    }
    if (name.Is("enctype")) {
        TPageDepot_SetFormEncoding(depot, form,
                                   SameText(value, length, "text/plain")            ? TOVA_FORM_ENCODING_TEXT
                                   : SameText(value, length, "multipart/form-data") ? TOVA_FORM_ENCODING_MULTIPART
                                                                                    : TOVA_FORM_ENCODING_URL);
        return TOVA_E_OK;
    }
    return 1;
}

// A form control's attributes go to its page input; a new size reformats
// its box. 0, -6 without memory, or 1 when the attribute is no control's.
int32_t ControlAttribute(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, int32_t token,
                         const NameText& name, const char* value, int32_t length)
{
    const tova_pix input =
        tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)));
    if (input == tova_pix_nil || !TPageDepot_IsPageInput(depot, input))
        return name.IsOneOf({"checked", "selected", "value", "name", "disabled", "readonly", "maxlength", "size",
                             "cols", "rows"})
                   ? 0
                   : 1;
    const int32_t type = TPageDepot_ReadInput(depot, input).fInputType;
    const bool present = value != nullptr;
    // The control keeps its texts in the set the tree keeps its texts in, as
    // it took them when it was made; the attribute came in the values' set
    // (a UTF-8 or EUC-JP page's own bytes), which it would otherwise be read
    // and sent as Shift_JIS in. One that cannot be converted is taken as it
    // came, as the page's own are.
    TOutlineValueText text;
    if (present && name.IsOneOf({"value", "name"}) && text.ToTexts(THTMLPageMaker_Outline(self), value, length)) {
        value = text.fText;
        length = text.fLength;
    }
    if (name.Is("checked") && token == TOVA_HTML_TAG_INPUT)
        return TPageDepot_SetInputChecked(depot, input, present, TOVA_INPUT_FLAG_DEFAULT) == TOVA_E_NOMEM
                   ? TOVA_E_NOMEM
                   : TOVA_E_OK;
    if (name.Is("selected") && token == TOVA_HTML_TAG_OPTION)
        return TPageDepot_SetOptionSelected(depot, input, present, TOVA_INPUT_FLAG_DEFAULT) == TOVA_E_NOMEM
                   ? TOVA_E_NOMEM
                   : TOVA_E_OK;
    if (name.Is("value")) {
        if (!present && type == TOVA_PAGEINPUT_OPTION) {
            (void)TPageDepot_DropOptionValue(depot, input);
            return TOVA_E_OK;
        }
        // A text field's typed text stays; the others show their new value.
        const bool typed = type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE;
        const int32_t flags = typed ? TOVA_INPUT_FLAG_DEFAULT : TOVA_INPUT_FLAG_DEFAULT | TOVA_INPUT_FLAG_VALUE;
        return TPageDepot_SetInputValueText(depot, input, value ? value : "", value ? length : 0, flags) ==
                       TOVA_E_NOMEM
                   ? TOVA_E_NOMEM
                   : TOVA_E_OK;
    }
    if (name.Is("name"))
        return TPageDepot_SetInputName(depot, input, value, length) ? TOVA_E_OK : TOVA_E_NOMEM;
    if (name.IsOneOf({"disabled", "readonly", "maxlength"})) {
        TPageInputValue property{};
        property.fValueType = name.Is("disabled")   ? (token == TOVA_HTML_TAG_OPTION ? TOVA_PAGEINPUT_VALUE_OPTION_DISABLED
                                                                                     : TOVA_PAGEINPUT_VALUE_DISABLED)
                              : name.Is("readonly") ? TOVA_PAGEINPUT_VALUE_READONLY
                                                    : TOVA_PAGEINPUT_VALUE_MAXLENGTH;
        property.fNumber = property.fValueType == TOVA_PAGEINPUT_VALUE_MAXLENGTH ? LeadingNumber(value, length)
                                                                                : (present ? 1 : 0);
        TPageDepot_SetInputProperty(depot, input, &property);
        return TOVA_E_OK;
    }
    tova_bool resized = tova_false;
    if (name.Is("size") && (token == TOVA_HTML_TAG_INPUT || token == TOVA_HTML_TAG_SELECT)) {
        int32_t size = LeadingNumber(value, length);
        if (size < 0)
            size = 0;
        if (size == 0 && (type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE))
            size = 20;
        resized = TPageDepot_SetInputSize(depot, input, size);
    } else if (name.IsOneOf({"cols", "rows"}) && token == TOVA_HTML_TAG_TEXTAREA) {
        const bool cols = name.Is("cols");
        int32_t size = LeadingNumber(value, length);
        // Missing or 0: the browser's text-area default, as when the control was made.
        if (size <= 0)
            size = THTMLPageMaker_TextAreaDefault(depot, cols);
        resized = TPageDepot_SetTextAreaSize(depot, input, cols ? 1 : 0, size);
    } else {
        return 1;
    }
    if (resized) {
        if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self))
            if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element)) {
                (void)TPageEditor_InvalidateElementContext(editor, layout);
                ++self->fChangePaths[TOVA_STYLE_CHANGE_REFORMAT];
            }
    }
    return TOVA_E_OK;
}

// An event-handler attribute set by a script is its element's handler from
// then on (the document's, for an element whose events are the
// document's); one taken away leaves a handler that does nothing. 0, -6
// without memory, or 1 when the attribute is no event handler of the element.
int32_t SetEventAttribute(THTMLPageMaker* self, tova_pix element, int32_t token, const NameText& name,
                          const char* value, int32_t length)
{
    const THTMLAttrInfo* attr = name.Text() ? HTMLAttribute_Find(name.Text(), name.Length()) : nullptr;
    const int32_t event = attr ? TOutlineAttr_HTMLEventType(token, attr->fToken.fID) : -1;
    if (event < 0)
        return 1;
    const TBrowserPane* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    TPageScriptContext* scripts = pane ? pane->fScriptContext : nullptr;
    if (scripts == nullptr)
        return TOVA_E_OK;
    const THTMLElementInfo* info = HTMLElement_Find(nullptr, token);
    const tova_pix target = info && (info->fFlag & TOVA_HTELEM_PARSER_DOCEVENTS)
                                ? TPageOutline_Root(THTMLPageMaker_Outline(self))
                                : element;
    if (value == nullptr)
        length = 0;
    if (TPageScriptListener* listener = TPageDepot_FindListener(scripts, uint32_t(target), 7, event))
        return TPageDepot_SetScriptListenerSource(scripts, listener, value ? value : "", length) ? TOVA_E_OK : TOVA_E_NOMEM;
    const TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    const int32_t charset = depot ? CharSet_ReadAs(TPageDepot_DocumentCharset(depot, 0)) : 0;
    return TPageDepot_NewScriptListener(scripts, uint32_t(target), event, -1, value ? value : "", length, charset)
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

int32_t THTMLPageMaker_AttributeChanged(TPageMaker* base, tova_pix element, const TMarkupName* attribute,
                                        const char* value, int32_t length, int32_t)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr)
        return TOVA_E_OK;
    if (!THTMLPageMaker_Recover(self))
        return TOVA_E_NOMEM;
    const NameText name(attribute);
    const int32_t token = TPageOutline_HTMLToken(outline, element);
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (depot && token == TOVA_HTML_TAG_FORM)
        if (const int32_t done = FormAttribute(self, depot, element, name, value, length); done != 1)
            return done;
    if (depot && (token == TOVA_HTML_TAG_INPUT || token == TOVA_HTML_TAG_BUTTON || token == TOVA_HTML_TAG_SELECT ||
                  token == TOVA_HTML_TAG_TEXTAREA || token == TOVA_HTML_TAG_OPTION))
        if (const int32_t done = ControlAttribute(self, depot, element, token, name, value, length); done != 1) {
            // A button's look follows its disabled state.
            if (done == 0 && token == TOVA_HTML_TAG_BUTTON && name.Is("disabled"))
                return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
            return done;
        }
    if (const int32_t done = SetEventAttribute(self, element, token, name, value, length); done != 1)
        return done;
    if (token == TOVA_HTML_TAG_LINK && name.IsOneOf({"rel", "media", "type", "href"}))
        return THTMLPageMaker_UpdateLinkStyleSheet(self, element);
    if (depot && token == TOVA_HTML_TAG_MAP && name.IsOneOf({"name", "id"})) {
        const int32_t named = THTMLPageMaker_UpdateMapName(self, depot, element);
        if (named != TOVA_E_OK || name.Is("name"))
            return named;
    }
    if (name.IsOneOf({"class", "id", "cellpadding"}))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_true);
    if (token == TOVA_HTML_TAG_TABLE && name.IsOneOf({"border", "frame", "rules"}))
        return ChangeStyle(self, element, tova_false,
                           TableFrameChanged(self, element) ? TOVA_STYLE_CHANGE_REFORMAT : TOVA_STYLE_CHANGE_NONE);
    if (ShapesTheGrid(token, name, htmlitems::AttrText(self, element, "nowrap").fPresent) &&
        THTMLPageMaker_LayoutItemOf(self, element) != tova_pix_nil)
        return Remake(self, element);
    if (depot && name.Is("alt") &&
        (token == TOVA_HTML_TAG_IMG || (token == TOVA_HTML_TAG_INPUT && IsImageInput(self, element))))
        return ChangeAltText(self, depot, element, token == TOVA_HTML_TAG_IMG ? 1 : 2, value != nullptr);
    if (depot && name.Is("usemap") &&
        (token == TOVA_HTML_TAG_IMG || (token == TOVA_HTML_TAG_INPUT && IsImageInput(self, element)) ||
         (token == TOVA_HTML_TAG_OBJECT &&
          THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uObjectElement.fShownAs)) ==
              uintptr_t(TOVA_HTMLOBJECT_IMAGE))))
        return ChangeUseMap(self, depot, element, value != nullptr);
    if (name.IsOneOf({"href", "target"}) && (token == TOVA_HTML_TAG_A || token == TOVA_HTML_TAG_AREA)) {
        if (!THTMLPageMaker_UpdateHref(self, element))
            return TOVA_E_NOMEM;
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_true);
    }
    if (name.Is("src") && (token == TOVA_HTML_TAG_IFRAME || token == TOVA_HTML_TAG_FRAME))
        return THTMLPageMaker_UpdateFrameSrc(self, element);
    if (name.Is("src") && token == TOVA_HTML_TAG_SCRIPT)
        return ChangeScriptSource(self, element);
    if (name.Is("src") && token == TOVA_HTML_TAG_IMG)
        return ReloadImage(self, element, TOVA_HTML_WORD(uImageElement.fImageUse));
    if (name.Is("src") && token == TOVA_HTML_TAG_INPUT && IsImageInput(self, element))
        return ReloadImage(self, element, TOVA_HTML_WORD(uInputElement.fPageImage));
    if (name.IsOneOf({"align", "background", "bgcolor", "bgproperties", "bottommargin", "cellspacing", "clear", "dir",
                      "height", "hspace", "leftmargin", "noshade", "rightmargin", "style", "text", "topmargin",
                      "vspace", "width", "behavior", "direction", "loop", "scrolldelay", "border"}))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.IsOneOf({"color", "size"}) && (token == TOVA_HTML_TAG_FONT || token == TOVA_HTML_TAG_HR))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.Is("face") && token == TOVA_HTML_TAG_FONT)
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.Is("type") && (token == TOVA_HTML_TAG_DIR || token == TOVA_HTML_TAG_LI || token == TOVA_HTML_TAG_MENU ||
                            token == TOVA_HTML_TAG_OL || token == TOVA_HTML_TAG_UL))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.IsOneOf({"marginheight", "marginwidth"}) && token == TOVA_HTML_TAG_BODY)
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    return TOVA_E_OK;
}

}  // namespace

int32_t THTMLPageMaker_ChangeAttributeStyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree)
{
    return ChangeStyle(self, element, subtree, TOVA_STYLE_CHANGE_NONE);
}

namespace {

// A restyle that acts at least at `floor`: a change the layout keeps outside
// the element's style (a table's frame) needs that much whatever the style says.
int32_t ChangeStyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree, int32_t floor)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (editor == nullptr || outline == nullptr ||
        !TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), element))
        return TOVA_E_OK;
    // The document element's boxes are the layout's root; until the page
    // maker has laid an element out, its walk builds the new style itself.
    const int32_t token = TPageOutline_HTMLToken(outline, element);
    const tova_pix layout = token == TOVA_HTML_TAG_HTML ? editor->fElementRoot : THTMLPageMaker_LayoutItemOf(self, element);
    if (layout == tova_pix_nil)
        return TOVA_E_OK;
    // Behind changes still to be worked off the element is made again in its turn.
    if (!THTMLMutateManager_IsEmpty(&self->fMutations))
        return TPageMaker_RequestRestyle(&self->fBase, element, 0);
    // The body's page-wide parts follow from the document element's style too.
    if (token == TOVA_HTML_TAG_BODY || token == TOVA_HTML_TAG_HTML) {
        if (!THTMLPageMaker_RestyleBody(self))
            return TOVA_E_NOMEM;
    }
    int32_t level = TOVA_STYLE_CHANGE_NONE;
    uint32_t bits = 0;
    TRect area{};
    if (!THTMLPageMaker_CompareRestyle(self, element, subtree, &level, &bits, &area))
        return TOVA_E_NOMEM;
    if (level < floor)
        level = floor;
    const int32_t acted =
        TPageEditor_ActOnStyleChange(editor, element, layout, level, bits, &area, tova_true, "ChangeAttribute");
    if (acted < 0)
        return TOVA_E_NOMEM;
    // A re-make counts where the queue works it off.
    if (acted != TOVA_STYLE_CHANGE_REMAKE)
        ++self->fChangePaths[acted];
    return acted == TOVA_STYLE_CHANGE_REMAKE ? THTMLPageMaker_WorkOffChanges(self) : TOVA_E_OK;
}

// Past the character at `i` of a style text in the set.
int32_t NextChar(const char* text, int32_t length, int32_t i, int32_t charset)
{
    return i + CSSLex_CharLength(text + i, length - i, charset);
}

// The end of the declaration that starts at `at`: the next semicolon outside
// quotes and brackets, else the end of the text.
int32_t DeclarationEnd(const char* text, int32_t length, int32_t at, int32_t charset)
{
    char quote = 0;
    int32_t depth = 0;
    for (int32_t i = at; i < length; i = NextChar(text, length, i, charset)) {
        const char c = text[i];
        if (quote) {
            if (c == '\\' && i + 1 < length)
                i = NextChar(text, length, i + 1, charset) - 1;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == ';' && depth == 0) {
            return i;
        }
    }
    return length;
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A declaration kept as it stands, but what the style parser would close at
// the text's end closed here (a string, a comment, brackets; an escape of
// nothing dropped): left open, it would take in the declarations after it.
bool AppendClosed(TString text, const char* declaration, int32_t length, int32_t charset)
{
    char quote = 0;
    bool comment = false;
    int32_t depth = 0;
    int32_t kept = length;
    for (int32_t i = 0; i < length; i = NextChar(declaration, length, i, charset)) {
        const char c = declaration[i];
        if (comment) {
            if (c == '*' && i + 1 < length && declaration[i + 1] == '/') {
                comment = false;
                ++i;
            }
        } else if (c == '\\') {
            if (i + 1 == length)
                kept = i;
            else
                i = NextChar(declaration, length, i + 1, charset) - 1;
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < length && declaration[i + 1] == '*') {
            comment = true;
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    if (!TString_AppendSS(text, declaration, kept))
        return false;
    if (comment)
        return TString_AppendSS(text, "*/", 2);
    if (quote && !TString_AppendSS(text, &quote, 1))
        return false;
    for (; depth > 0; --depth)
        if (!TString_AppendSS(text, ")", 1))
            return false;
    return true;
}

// Whether the declaration text names the property (ignoring case and spaces before its colon).
bool Declares(const char* text, int32_t from, int32_t to, const char* property, int32_t length)
{
    int32_t colon = from;
    while (colon < to && text[colon] != ':')
        ++colon;
    int32_t end = colon;
    while (end > from && Space(text[end - 1]))
        --end;
    if (colon == to || end - from != length)
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (int32_t i = 0; i < length; ++i)
        if (lower(text[from + i]) != lower(property[i]))
            return false;
    return true;
}

// Whether a property's name is a name alone: one with a colon or a
// semicolon in it would be written out as declarations of other properties.
bool IsPropertyName(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c >= 0x80))
            return false;
    }
    return length > 0;
}

// Whether a value stays within its own declaration once written into the
// element's style text: no semicolon or brace outside quotes and brackets
// (the parser would read the rest as other declarations), and no quote,
// bracket or escape left open (it would swallow the declarations written
// after it).
bool StaysInItsDeclaration(const char* text, int32_t length, int32_t charset)
{
    char quote = 0;
    int32_t depth = 0;
    for (int32_t i = 0; i < length; i = NextChar(text, length, i, charset)) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == length || (!quote && text[i + 1] == ';'))
                return false;
            i = NextChar(text, length, i + 1, charset) - 1;
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return false;
        } else if (depth == 0 && (c == ';' || c == '{' || c == '}')) {
            return false;
        }
    }
    return quote == 0 && depth == 0;
}

// Whether the page's style parser takes the value for the property as a
// style attribute's declaration; false too without memory to ask.
bool ValueTaken(TCSSParser* parser, TNetDoc* doc, tova_pix element, const char* property, int32_t length,
                const char* value, int32_t value_length, tova_bool important, bool* out_no_memory)
{
    *out_no_memory = false;
    if (parser == nullptr)
        return true;
    TString text = String_NewSS(property, length);
    if (!text || !TString_AppendSS(text, ":", 1) || !TString_AppendSS(text, value, value_length) ||
        (important && !TString_AppendSS(text, " !important", 11))) {
        if (text)
            tova_std_vhandle_free(text);
        *out_no_memory = true;
        return false;
    }
    tova_pix lists[1] = {tova_pix_nil};
    int32_t count = 0;
    const char* declaration = static_cast<const char*>(tova_std_vhandle_lock(text));
    // Read as the attribute will be, not in the set of the sheet read last.
    const int32_t sheet_set = parser->fCharset;
    parser->fCharset = TCSSLookup_StyleAttributeSet(parser, &doc->fOutline);
    (void)TCSSLookup_ParseStyleAttr(parser, declaration, TString_Length(text), htmlitems::BaseURL(doc), nullptr,
                                    &doc->fOutline, element, lists, &count, 1);
    parser->fCharset = sheet_set;
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    if (lists[0] == tova_pix_nil)
        return false;
    TCSSParser_FreeDeclList(parser, lists[0]);
    return true;
}

}  // namespace

tova_bool THTMLPageMaker_FindStyleDeclaration(const char* text, int32_t length, int32_t charset, const char* property,
                                              int32_t property_length, int32_t* out_from, int32_t* out_to)
{
    bool found = false;
    for (int32_t at = 0; at < length;) {
        const int32_t end = DeclarationEnd(text, length, at, charset);
        int32_t from = at;
        while (from < end && Space(text[from]))
            ++from;
        if (from < end && Declares(text, from, end, property, property_length)) {
            int32_t value = from;
            while (text[value] != ':')
                ++value;
            ++value;
            int32_t to = end;
            while (value < to && Space(text[value]))
                ++value;
            while (to > value && Space(text[to - 1]))
                --to;
            *out_from = value;
            *out_to = to;
            found = true;
        }
        at = end + 1;
    }
    return found ? tova_true : tova_false;
}

int32_t THTMLPageMaker_SetStyleProperty(THTMLPageMaker* self, tova_pix element, const char* property, int32_t length,
                                        const char* value, int32_t value_length, tova_bool important, int32_t origin)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    if (cls == nullptr || cls->fPageMakerType != TOVA_PAGEMAKER_HTML_CSS || doc == nullptr)
        return TOVA_E_NOTSUPPORTED;
    if (property == nullptr || length <= 0)
        return TOVA_E_INVAL;
    // A value the property's parser refuses changes nothing. The value is a
    // script's text, in the set of the tree's texts; the attribute is read
    // into that set and the new one stored back in the tree's own.
    TPageOutline* outline = &doc->fOutline;
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    TCSSParser* parser = depot ? depot->fStyleSelection.fParser : nullptr;
    const int32_t charset = parser ? TCSSLookup_StyleAttributeSet(parser, outline) : TPageOutline_TextSet(outline);
    const bool set = value != nullptr && value_length > 0;
    if (!IsPropertyName(property, length) || (set && !StaysInItsDeclaration(value, value_length, charset)))
        return TOVA_E_OK;
    bool no_memory = false;
    if (set && !ValueTaken(parser, doc, element, property, length, value, value_length, important, &no_memory))
        return no_memory ? TOVA_E_NOMEM : TOVA_E_OK;
    // The element's declarations but the property's, then the property's new one last.
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return TOVA_E_NOMEM;
    bool ok = true;
    int32_t offset = 0, old_length = 0;
    if (TPageOutline_GetAttribute(outline, element, "style", 5, -1, &offset, &old_length) && offset >= 0) {
        // Copied out first: storing the new text may move the document's texts.
        char* old = static_cast<char*>(tova_std_memory_alloc(old_length + 1));
        if (old == nullptr) {
            tova_std_vhandle_free(text);
            return TOVA_E_NOMEM;
        }
        memcpy(old, TPageOutline_LockContent(outline) + offset, size_t(old_length));
        TPageOutline_UnlockContent(outline);
        TOutlineValueText texts;
        ok = texts.ToTexts(outline, old, old_length);
        const char* read = texts.fText;
        const int32_t read_length = texts.fLength;
        for (int32_t at = 0; ok && at < read_length;) {
            const int32_t end = DeclarationEnd(read, read_length, at, charset);
            int32_t from = at;
            while (from < end && Space(read[from]))
                ++from;
            if (from < end && !Declares(read, from, end, property, length)) {
                ok = AppendClosed(text, read + from, end - from, charset) && TString_AppendSS(text, "; ", 2);
            }
            at = end + 1;
        }
        tova_std_memory_free(old);
    }
    if (ok && set)
        ok = TString_AppendSS(text, property, length) && TString_AppendSS(text, ": ", 2) &&
             TString_AppendSS(text, value, value_length) && (!important || TString_AppendSS(text, " !important", 11));
    if (!ok) {
        tova_std_vhandle_free(text);
        return TOVA_E_NOMEM;
    }
    int32_t total = TString_Length(text);
    char* joined = static_cast<char*>(tova_std_memory_alloc(total + 1));
    if (joined == nullptr) {
        tova_std_vhandle_free(text);
        return TOVA_E_NOMEM;
    }
    memcpy(joined, tova_std_vhandle_lock(text), size_t(total));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    // Without the property's own declaration the list ends in its separator.
    while (total > 0 && (joined[total - 1] == ' ' || joined[total - 1] == ';'))
        --total;
    TOutlineValueText values;
    const int32_t result = values.ToValues(outline, joined, total)
                               ? TNetDoc_SetAttribute(doc, element, nullptr, 0, nullptr, 0, "style", 5, values.fText,
                                                      values.fLength, origin)
                               : TOVA_E_NOMEM;
    tova_std_memory_free(joined);
    return result;
}

void THTMLPageMaker_InstallAttributeSlots(TPageMakerClass* cls)
{
    cls->fAttrWillChange = THTMLPageMaker_AttributeChanging;
    cls->fAttrChanged = THTMLPageMaker_AttributeChanged;
}
