// The lenient HTML parser over the markup tokenizer and the document tree.
#include "tova/libwww/netdoc/tova_parser_html.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

namespace {

constexpr int32_t kHandlerOK = 0;
constexpr int32_t kHandlerYield = 2;
constexpr int32_t kHandlerFail = 3;

// FindOpen modes.
constexpr int32_t kFindMask = 1;
constexpr int32_t kFindStopTable = 2;
constexpr int32_t kFindStopSelect = 4;

const TElementInfo* Info(int32_t id) { return HTMLElementInfo_Find(nullptr, id); }
int32_t IdOf(const TElementInfo* info) { return info ? info->fToken.fID : -1; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
int32_t LeadingWhite(const char* text, int32_t length)
{
    int32_t n = 0;
    while (n < length && IsWhite(text[n]))
        ++n;
    return n;
}

TTree* TreeOf(TTextHTMLParser* self) { return &self->fOutline->fTree; }
tova_pix Root(TTextHTMLParser* self) { return self->fOutline->fTree.fRootPix; }

tova_bool FramesAsTable(TTextHTMLParser* self)
{
    return (self->fDoc->fPane->fFramePrefs & TOVA_FRAMEPREF_ASTABLE) ? tova_true : tova_false;
}
// The frame set being turned into a table is being built.
bool BuildingFrameTable(TTextHTMLParser* self)
{
    return FramesAsTable(self) && (self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME);
}

void SetReadable(TTextHTMLParser* self, tova_pix item, int32_t open)
{
    self->fFlag |= TOVA_HTML_PARSER_FLAG_CHANGED;
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_STOPREADABLE)
        return;
    self->fOutline->fReadable = item;
    self->fOutline->fReadableOpen = open;
}

// ---- Opening and closing -----------------------------------------------------------------

void AddDefault(TAttrCollector* attrs, int32_t token, const char* value)
{
    (void)TAttrCollector_Add(attrs, nullptr, token, value, tova_strlen(value));
}

// The attributes a frame set turned into a table gives its parts.
void FrameTableDefaults(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs)
{
    if (!BuildingFrameTable(self))
        return;
    switch (IdOf(info)) {
    case TOVA_TOKEN_HTEL_iframe:
        AddDefault(attrs, TOVA_TOKEN_HTAT_width, "100%");
        AddDefault(attrs, TOVA_TOKEN_HTAT_height, "50%");
        break;
    case TOVA_TOKEN_HTEL_table:
        AddDefault(attrs, TOVA_TOKEN_HTAT_width, "100%");
        AddDefault(attrs, TOVA_TOKEN_HTAT_border, "1");
        AddDefault(attrs, TOVA_TOKEN_HTAT_frame, "void");
        AddDefault(attrs, TOVA_TOKEN_HTAT_rules, "all");
        AddDefault(attrs, TOVA_TOKEN_HTAT_cellspacing, "0");
        break;
    case TOVA_TOKEN_HTEL_td:
        if (!(self->fDoc->fPane->fFramePrefs & TOVA_FRAMEPREF_IFRAMES))
            AddDefault(attrs, TOVA_TOKEN_HTAT_style, "background-color: #ccf0ff; border-width: 1; border-color: white;");
        break;
    case TOVA_TOKEN_HTEL_a: {
        const char* src = nullptr;
        int32_t length = 0;
        if (TAttrCollector_Find(attrs, nullptr, TOVA_TOKEN_HTAT_src, &src, &length) >= 0)
            (void)TAttrCollector_Add(attrs, nullptr, TOVA_TOKEN_HTAT_href, src, length);
        break;
    }
    default:
        break;
    }
}

// Opens an element under the insertion point; `attrs` (nil: none) is emptied.
tova_bool OpenElement(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs, int32_t position)
{
    TAttrCollector local;
    if (!attrs) {
        TAttrCollector_Init(&local, nullptr, &self->fSchema, self);
        attrs = &local;
    }
    FrameTableDefaults(self, info, attrs);
    if (self->fClass->fAttrHook)
        self->fClass->fAttrHook(self, info, attrs);
    tova_pix list = tova_pix_nil;
    const tova_bool listed = TAttrCollector_ToList(attrs, self->fOutline, &list);
    TAttrCollector_Clear(attrs, attrs != &local);
    if (!listed)
        return tova_false;
    TAttrName name;
    if (!TAttrName_InitKnown(&name, cTova_LangHTML, &info->fToken)) {
        TAttrList_Tidy(self->fOutline, list);
        return tova_false;
    }
    const tova_pix pix = TPageOutline_MakeElement(self->fOutline, &name, list, position);
    TAttrName_Tidy(&name);
    if (!pix) {
        TAttrList_Tidy(self->fOutline, list);
        return tova_false;
    }
    TTree* tree = TreeOf(self);
    TTree_ChainChildAfter(tree, self->fWriterPix, TTree_LastChild(tree, self->fWriterPix), pix);
    self->fWriterPix = pix;
    SetReadable(self, pix, 1);
    return tova_true;
}

void CloseElement(TTextHTMLParser* self)
{
    const tova_pix item = self->fWriterPix;
    const tova_pix parent = TTree_Parent(TreeOf(self), item);
    TOVA_ASSERT_MSG(parent, "self->fWriterPix");
    if (!parent)
        return;
    self->fWriterPix = parent;
    SetReadable(self, item, 0);
}

tova_bool EmptyElement(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs, int32_t position)
{
    if (!OpenElement(self, info, attrs, position))
        return tova_false;
    CloseElement(self);
    return tova_true;
}

void LeaveContentMode(TTextHTMLParser* self)
{
    self->fTokenizer.fMode &= ~TOVA_XXML_CONTENT_MODES;
    self->fRawElement = -1;
}

void EnterContentMode(TTextHTMLParser* self, uint32_t mode, int32_t element)
{
    self->fTokenizer.fMode = (self->fTokenizer.fMode & ~TOVA_XXML_CONTENT_MODES) | mode;
    self->fRawElement = element;
}

void CloseEffects(TTextHTMLParser* self, const TElementInfo* info)
{
    switch (info->fKind) {
    case TOVA_HTEL_KIND_SCRIPT:
    case TOVA_HTEL_KIND_STYLE:
        LeaveContentMode(self);
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_STOPREADABLE;
        break;
    case TOVA_HTEL_KIND_TABLE:
        self->fTableNests--;
        TOVA_ASSERT(self->fTableNests >= 0);
        if (self->fTableNests > 0)
            self->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
        else
            self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        break;
    case TOVA_HTEL_KIND_CAPTION:
    case TOVA_HTEL_KIND_COLGROUP:
    case TOVA_HTEL_KIND_ROWGROUP:
    case TOVA_HTEL_KIND_TR:
    case TOVA_HTEL_KIND_TD:
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        break;
    case TOVA_HTEL_KIND_IFRAME: self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INIFRAME; break;
    case TOVA_HTEL_KIND_SELECT: self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INSELECT; break;
    case TOVA_HTEL_KIND_PRE:
        self->fPreNests--;
        TOVA_ASSERT(self->fPreNests >= 0);
        break;
    case TOVA_HTEL_KIND_APPLET: self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INAPPLET; break;
    case TOVA_HTEL_KIND_MAP: self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INMAP; break;
    default: break;
    }
}

}  // namespace

const TElementInfo* TTextHTMLParser_ElementInfo(TTextHTMLParser* self)
{
    return TOutlineItem_GetHTMLElementInfo(self->fOutline, self->fWriterPix);
}

namespace {

void TTextHTMLParser_PopLevels(TTextHTMLParser* self, int32_t depth)
{
    TOVA_ASSERT(depth >= 0);
    while (depth-- > 0 && self->fWriterPix != Root(self)) {
        CloseEffects(self, TTextHTMLParser_ElementInfo(self));
        CloseElement(self);
    }
}

int32_t TTextHTMLParser_FindOpen(TTextHTMLParser* self, uintptr_t target, const TElementInfo** out_info, int32_t mode)
{
    TTree* tree = TreeOf(self);
    int32_t level = 1;
    for (tova_pix pix = self->fWriterPix; pix && pix != Root(self); pix = TTree_Parent(tree, pix), ++level) {
        const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(self->fOutline, pix);
        const bool match = (mode & kFindMask) ? (info->fFlags & uint32_t(target)) != 0
                                              : info == reinterpret_cast<const TElementInfo*>(target);
        const bool stop = (mode & kFindStopTable) ? IdOf(info) == TOVA_TOKEN_HTEL_table
                                                  : ((mode & kFindStopSelect) && IdOf(info) == TOVA_TOKEN_HTEL_select);
        if (match || stop) {
            if (out_info)
                *out_info = info;
            return level;
        }
    }
    if (out_info)
        *out_info = nullptr;
    return 0;
}

int32_t FindElement(TTextHTMLParser* self, int32_t id, int32_t mode, const TElementInfo** out_info = nullptr)
{
    return TTextHTMLParser_FindOpen(self, reinterpret_cast<uintptr_t>(Info(id)), out_info, mode);
}

// Pops to the element when it is open before the walk stopped; whether it was.
bool PopTo(TTextHTMLParser* self, int32_t id, int32_t mode)
{
    const TElementInfo* found = nullptr;
    const int32_t depth = FindElement(self, id, mode, &found);
    if (depth == 0 || IdOf(found) != id)
        return false;
    TTextHTMLParser_PopLevels(self, depth);
    return true;
}

int32_t FindMask(TTextHTMLParser* self, uint32_t mask, int32_t mode, const TElementInfo** out_info)
{
    return TTextHTMLParser_FindOpen(self, mask, out_info, mode | kFindMask);
}

// ---- Document state ----------------------------------------------------------------------

void TTextHTMLParser_SetNoFrames(TTextHTMLParser* self)
{
    TOVA_ASSERT((self->fFlag & TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME) == 0u);
    self->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    if (self->fDoc->fPane->fFrameSet == 0)
        self->fDoc->fPane->fFrameSet = 2;
}

void TTextHTMLParser_MarkVisual(TTextHTMLParser* self)
{
    self->fFlag |= TOVA_HTML_PARSER_FLAG_VISUALCONTENT;
    if (!(self->fFlag & (TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME | TOVA_HTML_PARSER_FLAG_FRAME)))
        TTextHTMLParser_SetNoFrames(self);
}

void MakeTreeReady(TTextHTMLParser* self)
{
    if (self->fOutline->fFlag & TOVA_OUTLINE_DOCTREEREADY)
        return;
    self->fOutline->fCharSet = self->fDoc->fCharSet;
    self->fOutline->fDeclaredCharSet = self->fDoc->fCharSet;
    self->fOutline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
}

tova_pix HtmlItem(TTextHTMLParser* self) { return TTree_FirstChild(TreeOf(self), Root(self)); }
tova_pix HeadItem(TTextHTMLParser* self)
{
    const tova_pix html = HtmlItem(self);
    return html ? TTree_FirstChild(TreeOf(self), html) : tova_pix_nil;
}
tova_pix BodyItem(TTextHTMLParser* self)
{
    const tova_pix head = HeadItem(self);
    return head ? TTree_Next(TreeOf(self), head) : tova_pix_nil;
}

// Merges the tag's attributes into an existing element (its own win).
tova_bool MergeInto(TTextHTMLParser* self, tova_pix item, TAttrCollector* attrs, int32_t position)
{
    tova_pix list = tova_pix_nil;
    const tova_bool listed = TAttrCollector_ToList(attrs, self->fOutline, &list);
    TAttrCollector_Clear(attrs, tova_true);
    if (!listed)
        return tova_false;
    if (!item) {
        TAttrList_Tidy(self->fOutline, list);
        return tova_true;
    }
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(TreeOf(self), item));
    if (element->fPosition < 0)
        element->fPosition = position;
    TTree_UnlockItem(TreeOf(self), item);
    return list ? TOutlineItem_MergeAttrs(self->fOutline, item, list) : tova_true;
}

tova_bool TTextHTMLParser_StartBody(TTextHTMLParser* self, TAttrCollector* attrs, int32_t position)
{
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_INBODY) {
        const tova_bool ok = attrs ? MergeInto(self, BodyItem(self), attrs, position) : tova_true;
        self->fOutline->fFlag |= TOVA_OUTLINE_BODY_MERGED;
        return ok;
    }
    self->fFlag |= TOVA_HTML_PARSER_FLAG_INBODY;
    (void)PopTo(self, TOVA_TOKEN_HTEL_head, kFindStopTable);
    MakeTreeReady(self);
    return OpenElement(self, Info(TOVA_TOKEN_HTEL_body), attrs, position);
}

tova_bool TTextHTMLParser_StartDocument(TTextHTMLParser* self)
{
    self->fFlag &= TOVA_HTML_PARSER_FLAG_CHARSETSEEN | TOVA_HTML_PARSER_FLAG_BASESEEN;
    self->fRawElement = -1;
    self->fTableNests = 0;
    self->fPreNests = 0;
    self->fForm = tova_pix_nil;
    self->fInclusion = tova_pix_nil;
    uint32_t mode = 0;
    if ((self->fClass->fClassFlags & TOVA_HTML_CLASS_XHTML) && self->fContent &&
        MIMEInfo_IDFlags(TContentSpec_MIMEInfo(self->fContent->fSpec), TContent_ContentType(self->fContent),
                         TOVA_MIME_FLAG_XHTML)) {
        self->fFlag |= TOVA_HTML_PARSER_FLAG_XHTML;
        mode |= TOVA_XXML_MODE_XML;
    }
    if (self->fClass->fClassFlags & TOVA_HTML_CLASS_NAMESPACES)
        self->fFlag |= TOVA_HTML_PARSER_FLAG_NAMESPACES;
    self->fCurrentSchema = &self->fSchema;
    TXXMLTokenizer_Bind(&self->fTokenizer, &self->fClass->fRecogniser);
    self->fTokenizer.fMode |= mode;
    TAttrCollector_Init(&self->fAttrs, nullptr, &self->fSchema, self);
    const THTMLPane* pane = self->fDoc->fPane;
    if (!pane->fShowFrames || (pane->fFramePrefs & TOVA_FRAMEPREF_ASTABLE))
        self->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    self->fWriterPix = TPageOutline_RootForWriting(self->fOutline, 0);
    self->fOutline->fReadable = self->fWriterPix;
    self->fOutline->fReadableOpen = 1;
    return OpenElement(self, Info(TOVA_TOKEN_HTEL_html), nullptr, -1) &&
                   OpenElement(self, Info(TOVA_TOKEN_HTEL_head), nullptr, -1)
               ? tova_true
               : tova_false;
}

// ---- Text ----------------------------------------------------------------------------

bool AllWhite(const char* text, int32_t length) { return LeadingWhite(text, length) == length; }

bool InRawMode(TTextHTMLParser* self) { return (self->fTokenizer.fMode & TOVA_XXML_CONTENT_MODES) != 0; }

int32_t TableRepair(TTextHTMLParser* self, int32_t position);

// Whether text may be written here; implies the body or a table part on the way.
// -1 out of memory.
int32_t TTextHTMLParser_TextContext(TTextHTMLParser* self, bool white)
{
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME)
        return 0;
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_INBODY)) {
        if (white && !InRawMode(self))
            return 0;
        if (!InRawMode(self)) {
            if (!TTextHTMLParser_StartBody(self, nullptr, -1))
                return -1;
            TTextHTMLParser_MarkVisual(self);
        }
    } else if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_VISUALCONTENT)) {
        if (white && !InRawMode(self) && self->fPreNests <= 0)
            return 0;
        if (!white)
            TTextHTMLParser_MarkVisual(self);
    }
    if (self->fTableNests > 0 && !(self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL) && !InRawMode(self)) {
        if (TableRepair(self, -1) < 0)
            return -1;
    }
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT) {
        const int32_t id = IdOf(TTextHTMLParser_ElementInfo(self));
        if (id != TOVA_TOKEN_HTEL_option && id != TOVA_TOKEN_HTEL_script)
            return 0;
    }
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME)
        return 0;
    return 1;
}

bool NoScripts(const TTextHTMLParser* self)
{
    return self->fClass && (self->fClass->fClassFlags & TOVA_HTML_CLASS_NO_SCRIPTS);
}

bool Preformatted(TTextHTMLParser* self)
{
    if (IdOf(TTextHTMLParser_ElementInfo(self)) == TOVA_TOKEN_HTEL_title)
        return false;
    if (InRawMode(self))
        return true;
    if (self->fPreNests <= 0)
        return false;
    if (self->fTableNests <= 0 || NoScripts(self))
        return true;
    const TElementInfo* found = nullptr;
    return FindElement(self, TOVA_TOKEN_HTEL_pre, kFindStopTable, &found) > 0 && IdOf(found) == TOVA_TOKEN_HTEL_pre;
}

void SetTextReadable(TTextHTMLParser* self, tova_pix item)
{
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_STOPREADABLE)) {
        self->fOutline->fReadable = item;
        self->fOutline->fReadableOpen = 1;
    }
}

int32_t TTextHTMLParser_AddText(TTextHTMLParser* self, const char* text, int32_t length)
{
    if (length <= 0)
        return kHandlerOK;
    const int32_t context = TTextHTMLParser_TextContext(self, AllWhite(text, length));
    if (context < 0)
        return kHandlerFail;
    if (context == 0)
        return kHandlerOK;
    const bool tab_flag = (self->fTokenizer.fMode & TOVA_XXML_MODE_REPLACEABLE) != 0;
    const tova_pix item =
        TPageOutline_AddText(self->fOutline, self->fWriterPix, text, length, Preformatted(self), tab_flag);
    if (!item)
        return kHandlerFail;
    SetTextReadable(self, item);
    return kHandlerOK;
}

int32_t TTextHTMLParser_OnText(TTextHTMLParser* self, const char* text, int32_t length)
{
    const int32_t white = LeadingWhite(text, length);
    if (self->fFlag & (TOVA_HTML_PARSER_FLAG_SKIPSPACE | TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND)) {
        if (!Preformatted(self)) {
            if (white == length) {
                self->fFlag &= ~(TOVA_HTML_PARSER_FLAG_SKIPSPACE | TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND);
                return kHandlerOK;
            }
            text += white;
            length -= white;
        }
        self->fFlag &= ~(TOVA_HTML_PARSER_FLAG_SKIPSPACE | TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND);
    } else if (self->fFlag & TOVA_HTML_PARSER_FLAG_SKIPNEWLINE) {
        if (length >= 2 && text[0] == '\r' && text[1] == '\n') {
            text += 2;
            length -= 2;
        } else if (length >= 1 && (text[0] == '\r' || text[0] == '\n')) {
            text += 1;
            length -= 1;
        }
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    }
    return TTextHTMLParser_AddText(self, text, length);
}

void ClearSkipBits(TTextHTMLParser* self)
{
    self->fFlag &= ~(TOVA_HTML_PARSER_FLAG_SKIPSPACE | TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND |
                     TOVA_HTML_PARSER_FLAG_SKIPNEWLINE);
}

int32_t WriteQuote(TTextHTMLParser* self)
{
    const tova_pix item = TPageOutline_AddText(self->fOutline, self->fWriterPix, "\"", 1, tova_false, tova_false);
    if (!item)
        return kHandlerFail;
    SetTextReadable(self, item);
    return kHandlerOK;
}

int32_t TTextHTMLParser_OnReference(TTextHTMLParser* self, const TXXMLToken* token)
{
    ClearSkipBits(self);
    const tova_slice name = token->fName;
    const tova_bool terminated =
        token->fWhole.len > 0 && token->fWhole.s[token->fWhole.len - 1] == ';' ? tova_true : tova_false;
    uint32_t code = 0;
    const uint32_t flags = TRefExpander_ContextFlags(&self->fRefs, 1);
    if (!TRefExpander_Resolve(&self->fRefs, name.s, name.len, terminated, &code, flags))
        return TTextHTMLParser_AddText(self, token->fWhole.s, token->fWhole.len);
    if (code == 160 || code == 173) {
        const int32_t context = TTextHTMLParser_TextContext(self, false);
        if (context <= 0)
            return context < 0 ? kHandlerFail : kHandlerOK;
        const tova_pix item = code == 160 ? TPageOutline_AddLiteral(self->fOutline, self->fWriterPix, " ", 1)
                                          : TPageOutline_AddSoftHyphen(self->fOutline, self->fWriterPix);
        if (!item)
            return kHandlerFail;
        SetTextReadable(self, item);
        return kHandlerOK;
    }
    char bytes[32];
    const int32_t charset = self->fOutline->fCharSet >= 0 ? self->fOutline->fCharSet : self->fDoc->fCharSet;
    const int32_t n = TRefExpander_Encode(&self->fRefs, nullptr, code, charset, flags);
    if (n > 0 && n <= int32_t(sizeof(bytes)) && TRefExpander_Encode(&self->fRefs, bytes, code, charset, flags) == n)
        return TTextHTMLParser_AddText(self, bytes, n);
    return TTextHTMLParser_AddText(self, token->fWhole.s, token->fWhole.len);
}

// ---- Tables --------------------------------------------------------------------------

// Implies the cell, row or caption that content directly inside a table needs.
int32_t TableRepair(TTextHTMLParser* self, int32_t position)
{
    const TElementInfo* found = nullptr;
    const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_SECTION | TOVA_HTEL_FLAG_ROW, kFindStopTable, &found);
    tova_bool ok;
    if (found && found->fKind == TOVA_HTEL_KIND_TR) {
        ok = OpenElement(self, Info(TOVA_TOKEN_HTEL_x_td), nullptr, position);
    } else if (found && found->fKind == TOVA_HTEL_KIND_ROWGROUP) {
        ok = OpenElement(self, Info(TOVA_TOKEN_HTEL_x_tr), nullptr, position);
    } else {
        if (found && IdOf(found) != TOVA_TOKEN_HTEL_table)
            TTextHTMLParser_PopLevels(self, depth);
        ok = OpenElement(self, Info(TOVA_TOKEN_HTEL_x_caption), nullptr, position);
    }
    if (!ok)
        return -1;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return 0;
}

tova_bool Implied(TTextHTMLParser* self, int32_t id, int32_t position)
{
    return OpenElement(self, Info(id), nullptr, position);
}

// Pops to the nearest section, row or cell of `mask` unless it is the table;
// the entry found.
const TElementInfo* PopToSection(TTextHTMLParser* self, uint32_t mask)
{
    const TElementInfo* found = nullptr;
    const int32_t depth = FindMask(self, mask, kFindStopTable, &found);
    if (found && IdOf(found) != TOVA_TOKEN_HTEL_table)
        TTextHTMLParser_PopLevels(self, depth);
    return found;
}

tova_bool StartTable(TTextHTMLParser* self, TAttrCollector* attrs, int32_t position)
{
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT)
        (void)PopTo(self, TOVA_TOKEN_HTEL_select, 0);
    if (self->fTableNests > 0) {
        bool pop = !(self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL);
        if (!pop) {
            const TElementInfo* found = nullptr;
            (void)FindMask(self, TOVA_HTEL_FLAG_SECTION | TOVA_HTEL_FLAG_ROW | TOVA_HTEL_FLAG_CELL, kFindStopTable,
                           &found);
            const int32_t id = IdOf(found);
            pop = id == TOVA_TOKEN_HTEL_x_caption || id == TOVA_TOKEN_HTEL_x_tr || id == TOVA_TOKEN_HTEL_x_td;
        }
        if (pop)
            (void)PopTo(self, TOVA_TOKEN_HTEL_table, 0);
    }
    if (!OpenElement(self, Info(TOVA_TOKEN_HTEL_table), attrs, position))
        return tova_false;
    self->fTableNests++;
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return tova_true;
}

tova_bool StartRow(TTextHTMLParser* self, TAttrCollector* attrs, int32_t position)
{
    const TElementInfo* found = nullptr;
    const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_SECTION | TOVA_HTEL_FLAG_ROW, kFindStopTable, &found);
    const int32_t kind = found ? found->fKind : 0;
    if (kind == TOVA_HTEL_KIND_TR) {
        TTextHTMLParser_PopLevels(self, depth);
    } else if (kind == TOVA_HTEL_KIND_CAPTION || kind == TOVA_HTEL_KIND_COLGROUP) {
        TTextHTMLParser_PopLevels(self, depth);
    }
    const TElementInfo* now = nullptr;
    (void)FindMask(self, TOVA_HTEL_FLAG_SECTION | TOVA_HTEL_FLAG_ROW, kFindStopTable, &now);
    if ((!now || now->fKind == TOVA_HTEL_KIND_TABLE) && !Implied(self, TOVA_TOKEN_HTEL_tbody, position))
        return tova_false;
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return OpenElement(self, Info(TOVA_TOKEN_HTEL_tr), attrs, position);
}

tova_bool StartCell(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs, int32_t position)
{
    const uint32_t mask = TOVA_HTEL_FLAG_SECTION | TOVA_HTEL_FLAG_ROW | TOVA_HTEL_FLAG_CELL;
    const TElementInfo* found = nullptr;
    int32_t depth = FindMask(self, mask, kFindStopTable, &found);
    if (found && found->fKind == TOVA_HTEL_KIND_TD) {
        TTextHTMLParser_PopLevels(self, depth);
        depth = FindMask(self, mask, kFindStopTable, &found);
    }
    int32_t kind = found ? found->fKind : TOVA_HTEL_KIND_TABLE;
    if (kind == TOVA_HTEL_KIND_CAPTION || kind == TOVA_HTEL_KIND_COLGROUP) {
        TTextHTMLParser_PopLevels(self, depth);
        kind = TOVA_HTEL_KIND_TABLE;
    } else if (IdOf(found) == TOVA_TOKEN_HTEL_x_tr) {
        TTextHTMLParser_PopLevels(self, depth);
        kind = TOVA_HTEL_KIND_ROWGROUP;
        const TElementInfo* group = nullptr;
        (void)FindMask(self, mask, kFindStopTable, &group);
        if (!group || group->fKind == TOVA_HTEL_KIND_TABLE)
            kind = TOVA_HTEL_KIND_TABLE;
    }
    if (kind == TOVA_HTEL_KIND_TABLE && !Implied(self, TOVA_TOKEN_HTEL_tbody, position))
        return tova_false;
    if (kind != TOVA_HTEL_KIND_TR && !Implied(self, TOVA_TOKEN_HTEL_tr, position))
        return tova_false;
    if (!OpenElement(self, info, attrs, position))
        return tova_false;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return tova_true;
}

// ---- Frame sets --------------------------------------------------------------------------

int32_t RowCells(TTextHTMLParser* self, tova_pix row)
{
    int32_t n = 0;
    for (tova_pix c = TTree_FirstChild(TreeOf(self), row); c; c = TTree_Next(TreeOf(self), c))
        if (TOutlineItem_GetHTMLElementInfo(self->fOutline, c)->fKind == TOVA_HTEL_KIND_TD)
            ++n;
    return n;
}

int32_t FrameColumns(TTextHTMLParser* self, tova_pix table)
{
    int32_t offset = 0;
    int32_t length = 0;
    if (!TOutlineItem_FindAttr(self->fOutline, table, nullptr, 0, TOVA_TOKEN_HTAT_cols, cTova_LangHTML, &offset,
                               &length))
        return 1;
    const char* text = TPageOutline_LockText(self->fOutline);
    const int32_t n = WWWUtil_ParseFrameLengths(text + offset, length, nullptr, nullptr);
    TPageOutline_UnlockText(self->fOutline);
    return n > 0 ? n : 1;
}

tova_pix InnermostOpen(TTextHTMLParser* self, int32_t id)
{
    for (tova_pix pix = self->fWriterPix; pix && pix != Root(self); pix = TTree_Parent(TreeOf(self), pix))
        if (IdOf(TOutlineItem_GetHTMLElementInfo(self->fOutline, pix)) == id)
            return pix;
    return tova_pix_nil;
}

tova_bool OpenFrameTable(TTextHTMLParser* self, TAttrCollector* attrs, int32_t position)
{
    self->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
    if (!OpenElement(self, Info(TOVA_TOKEN_HTEL_table), attrs, position) ||
        !Implied(self, TOVA_TOKEN_HTEL_tbody, position) || !Implied(self, TOVA_TOKEN_HTEL_tr, position))
        return tova_false;
    self->fTableNests++;
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE;
    return tova_true;
}

// A cell of the converted frame set, on a new row when the row is full.
tova_bool OpenFrameCell(TTextHTMLParser* self, int32_t position)
{
    (void)PopTo(self, TOVA_TOKEN_HTEL_td, kFindStopTable);
    const tova_pix table = InnermostOpen(self, TOVA_TOKEN_HTEL_table);
    const tova_pix row = InnermostOpen(self, TOVA_TOKEN_HTEL_tr);
    if (row && table && (RowCells(self, row) >= FrameColumns(self, table) ||
                         !(self->fDoc->fPane->fFramePrefs & TOVA_FRAMEPREF_COLUMNS)) &&
        RowCells(self, row) > 0) {
        (void)PopTo(self, TOVA_TOKEN_HTEL_tr, kFindStopTable);
        if (!Implied(self, TOVA_TOKEN_HTEL_tr, position))
            return tova_false;
    }
    if (!Implied(self, TOVA_TOKEN_HTEL_td, position))
        return tova_false;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return tova_true;
}

int32_t TTextHTMLParser_FrameAsTable(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs,
                                     int32_t position)
{
    const bool nested = (self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) != 0;
    if (info->fKind == TOVA_HTEL_KIND_FRAMESET) {
        // The table is page content: it needs the body a frame set does not imply.
        if (!nested && !(self->fFlag & TOVA_HTML_PARSER_FLAG_INBODY) &&
            !TTextHTMLParser_StartBody(self, nullptr, position))
            return kHandlerFail;
        if (nested && !OpenFrameCell(self, position))
            return kHandlerFail;
        return OpenFrameTable(self, attrs, position) ? kHandlerOK : kHandlerFail;
    }
    if (!nested)
        return kHandlerOK;
    if (!OpenFrameCell(self, position))
        return kHandlerFail;
    const char* label = nullptr;
    int32_t label_length = 0;
    if (TAttrCollector_Find(attrs, nullptr, TOVA_TOKEN_HTAT_name, &label, &label_length) < 0 || !label_length)
        (void)TAttrCollector_Find(attrs, nullptr, TOVA_TOKEN_HTAT_src, &label, &label_length);
    const bool iframes = (self->fDoc->fPane->fFramePrefs & TOVA_FRAMEPREF_IFRAMES) != 0;
    // The frame's own element is ordinary content of the cell.
    const TElementInfo* element = Info(iframes ? TOVA_TOKEN_HTEL_iframe : TOVA_TOKEN_HTEL_a);
    tova_bool ok = tova_true;
    if (!iframes)
        FrameTableDefaults(self, element, attrs);
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_FRAME;
    if (iframes) {
        self->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
        FrameTableDefaults(self, element, attrs);
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_FRAME;
    }
    ok = OpenElement(self, element, attrs, position);
    if (ok && !iframes && label && label_length > 0)
        ok = TPageOutline_AddText(self->fOutline, self->fWriterPix, label, label_length, tova_false, tova_false) !=
             tova_pix_nil;
    if (ok) {
        CloseElement(self);
        CloseEffects(self, Info(TOVA_TOKEN_HTEL_td));
        CloseElement(self);
    }
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME | TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND;
    return ok ? kHandlerOK : kHandlerFail;
}

int32_t TTextHTMLParser_StartFrameSet(TTextHTMLParser* self, TAttrCollector* attrs, int32_t position)
{
    THTMLPane* pane = self->fDoc->fPane;
    // The automatic browsing mode waits for the host before it drops the set.
    if (!NoScripts(self) && pane->fFrameLoadState == 2) {
        pane->fFrameLoadState = 4;
        pane->fFrameLoadWord = 0;
        pane->fWindowFlags |= 0x40;
        self->fFlag |= TOVA_HTML_PARSER_FLAG_YIELD;
        TAttrCollector_Clear(attrs, tova_true);
        return kHandlerOK;
    }
    TOVA_ASSERT((self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) == 0u);
    self->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
    pane->fFrameSet = 1;
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_INBODY)) {
        (void)PopTo(self, TOVA_TOKEN_HTEL_head, kFindStopTable);
        MakeTreeReady(self);
        return OpenElement(self, Info(TOVA_TOKEN_HTEL_frameset), attrs, position) ? kHandlerOK : kHandlerFail;
    }
    // The implied body becomes the frame set.
    const tova_pix body = BodyItem(self);
    tova_pix list = tova_pix_nil;
    if (!TAttrCollector_ToList(attrs, self->fOutline, &list))
        return kHandlerFail;
    TAttrCollector_Clear(attrs, tova_true);
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(TreeOf(self), body));
    (void)TAttrName_InitKnown(&element->fName, cTova_LangHTML, &Info(TOVA_TOKEN_HTEL_frameset)->fToken);
    const tova_pix old = element->fAttrList;
    element->fAttrList = list;
    TTree_UnlockItem(TreeOf(self), body);
    if (old)
        TAttrList_Tidy(self->fOutline, old);
    while (self->fWriterPix != body && self->fWriterPix != Root(self))
        TTextHTMLParser_PopLevels(self, 1);
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INBODY;
    return kHandlerOK;
}

// ---- Scripts ---------------------------------------------------------------------------

bool AttrOf(TAttrCollector* attrs, int32_t token, const char** value, int32_t* length)
{
    *value = nullptr;
    *length = 0;
    return TAttrCollector_Find(attrs, nullptr, token, value, length) >= 0 && *value;
}

tova_bool TTextHTMLParser_ScriptSupported(TAttrCollector* attrs)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (AttrOf(attrs, TOVA_TOKEN_HTAT_type, &value, &length) && length > 0)
        return WWWUtil_IsScriptType(value, length, tova_true);
    if (AttrOf(attrs, TOVA_TOKEN_HTAT_language, &value, &length) && length > 0)
        return WWWUtil_IsScriptType(value, length, tova_false);
    return tova_true;
}

int32_t TTextHTMLParser_ScriptLine(TTextHTMLParser* self, const char* tag)
{
    int32_t line = 1;
    for (const char* p = self->fContentStart; p && p < tag; ++p)
        if (*p == '\n' || (*p == '\r' && !(p + 1 < tag && p[1] == '\n')))
            ++line;
    return line;
}

// Whether the script element named a file, kept by the element: a file
// that was not fetched leaves a script that must not run its own text.
bool ScriptHasSrc(TTextHTMLParser* self, tova_pix script)
{
    int32_t offset = 0;
    int32_t length = 0;
    return TOutlineItem_FindAttr(self->fOutline, script, nullptr, 0, TOVA_TOKEN_HTAT_src, cTova_LangHTML, &offset,
                                 &length) &&
           length > 0;
}

// Asks the page depot for the script file, which becomes the pending
// inclusion; 0 only out of memory (another failure leaves no file).
tova_bool TTextHTMLParser_RequestScript(TTextHTMLParser* self, const char* src, int32_t length)
{
    int32_t resolved = TOVA_E_OK;
    TString url = TNetworkDocument_ResolveURL(self->fDoc, src, length, &resolved);
    if (!url)
        return resolved == TOVA_E_NOMEM ? tova_false : tova_true;
    tova_pix inclusion = tova_pix_nil;
    const TURLString fixed = FixedString_NewTS(url);
    tova_std_vhandle_free(url);
    if (!fixed)
        return tova_false;
    const int32_t result = TPageDepot_RequestScript(self->fDoc->fDepot, fixed, &inclusion);
    TFixedString_Delete(fixed);
    self->fInclusion = inclusion;
    return result != TOVA_E_NOMEM ? tova_true : tova_false;
}

int32_t TTextHTMLParser_ScriptStart(TTextHTMLParser* self, TAttrCollector* attrs, const char* tag)
{
    self->fFlag |= TOVA_HTML_PARSER_FLAG_STOPREADABLE;
    if (!TTextHTMLParser_ScriptSupported(attrs))
        return kHandlerOK;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_SCRIPTPENDING;
    const char* src = nullptr;
    int32_t length = 0;
    if (!AttrOf(attrs, TOVA_TOKEN_HTAT_src, &src, &length) || length == 0) {
        self->fScriptLine = TTextHTMLParser_ScriptLine(self, tag);
        return kHandlerOK;
    }
    TPageDepot* depot = self->fDoc->fDepot;
    if (depot)
        depot->fFlag |= TOVA_DEPOT_LOADS_SCRIPT;
    if (!(self->fDoc->fPane->fScriptDisables & TOVA_SCRIPT_DISABLE_FILES) && depot &&
        !TTextHTMLParser_RequestScript(self, src, length))
        return kHandlerFail;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_YIELD;
    return kHandlerOK;
}

int32_t RunOrQueue(TTextHTMLParser* self, const char* text, int32_t length, int32_t line, int32_t charset,
                   bool defer)
{
    if (defer && self->fDoc->fDefer) {
        self->fDoc->fDefer(self->fDoc, text, length, charset);
        return kHandlerOK;
    }
    if (TNetworkDocument_RunScript(self->fDoc, text, length, line, charset))
        self->fFlag |= TOVA_HTML_PARSER_FLAG_YIELD;
    return kHandlerOK;
}

int32_t TTextHTMLParser_ScriptEnd(TTextHTMLParser* self)
{
    TPageInclusion inclusion{};
    const bool has_file = self->fInclusion && TPageDepot_ReadInclusion(self->fDoc->fDepot, self->fInclusion, &inclusion);
    self->fInclusion = tova_pix_nil;
    const tova_pix script = self->fWriterPix;
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_SCRIPTPENDING)) {
        // Nothing waits for the file any more.
        if (has_file && inclusion.fContent)
            TContent_Abort(inclusion.fContent);
        return kHandlerOK;
    }
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_SCRIPTPENDING;
    int32_t offset = 0;
    int32_t length = 0;
    const bool defer = TOutlineItem_FindAttr(self->fOutline, script, nullptr, 0, TOVA_TOKEN_HTAT_defer,
                                             cTova_LangHTML, &offset, &length) != 0;
    const int32_t charset = self->fOutline->fCharSet >= 0 ? self->fOutline->fCharSet : self->fDoc->fCharSet;
    if (has_file) {
        TContent* content = inclusion.fContent;
        TOVA_ASSERT(!TPageInclusion_IsWaitForReply(&inclusion));
        TOVA_ASSERT(content && TContent_CheckDone(content));
        if (!content || !TContent_CheckDone(content) ||
            content->fSpec->fCore->fMIMEType == TOVA_CONTENT_TYPE_FAILED || !TContent_Content(content))
            return kHandlerOK;
        // The file arrives in the set its tag names, else the one the user forced.
        int32_t file_charset = self->fDoc->fForcedCharSet >= 0 ? self->fDoc->fForcedCharSet : charset;
        if (TOutlineItem_FindAttr(self->fOutline, script, nullptr, 0, TOVA_TOKEN_HTAT_charset, cTova_LangHTML,
                                  &offset, &length)) {
            const TCharSetInfo* info = CharSetInfo_Lookup(TPageOutline_LockText(self->fOutline) + offset, length);
            TPageOutline_UnlockText(self->fOutline);
            if (info)
                file_charset = info->fBase.fID;
        }
        const char* bytes = nullptr;
        int32_t bytes_length = 0;
        (void)TContentCoreSpec_LockBody(content->fSpec->fCore, &bytes, &bytes_length);
        const int32_t result = RunOrQueue(self, bytes, bytes_length, 1, file_charset, defer);
        TContentCoreSpec_UnlockBody(content->fSpec->fCore);
        return result;
    }
    // A script with a file that was not fetched runs nothing: its text is
    // its own start tag read again, never script.
    if (ScriptHasSrc(self, script))
        return kHandlerOK;
    TPageOutline_JoinTexts(self->fOutline, script);
    const tova_pix text_item = TTree_FirstChild(TreeOf(self), script);
    if (!text_item || TPageOutline_KindOf(self->fOutline, text_item) != TOVA_OUTLINE_TYPEID_TEXT)
        return kHandlerOK;
    auto* t = static_cast<TOutlineText*>(TTree_LockItem(TreeOf(self), text_item));
    const int32_t t_offset = t->fOffset;
    int32_t t_length = t->fLength;
    TTree_UnlockItem(TreeOf(self), text_item);
    const char* text = TPageOutline_LockText(self->fOutline) + t_offset;
    while (t_length > 0 && IsWhite(text[t_length - 1]))
        --t_length;
    if (t_length > 2 && text[t_length - 1] == '>' && text[t_length - 2] == '-' && text[t_length - 3] == '-')
        t_length -= 3;
    // The buffer may move while the script runs: run a copy.
    TString copy = String_NewSS(text, t_length);
    TPageOutline_UnlockText(self->fOutline);
    if (!copy)
        return kHandlerFail;
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(copy));
    const int32_t result = RunOrQueue(self, bytes, t_length, self->fScriptLine, charset, defer);
    tova_std_vhandle_unlock(copy);
    tova_std_vhandle_free(copy);
    return result;
}

int32_t TTextHTMLParser_TitleEnd(TTextHTMLParser* self)
{
    THTMLPane* pane = self->fDoc->fPane;
    if (pane->fTitle)
        return kHandlerOK;
    TString title = tova_vhandle_nil;
    const int32_t result = TPageOutline_CollectText(self->fOutline, self->fWriterPix, &title,
                                                    TOVA_OUTLINE_COLLECT_TRIM | TOVA_OUTLINE_COLLECT_COLLAPSE);
    if (result == TOVA_E_NOTFOUND)
        return TBrowserPane_SetTitle(pane, "", 0, self->fOutline->fCharSet) ? kHandlerOK : kHandlerFail;
    if (result != TOVA_E_OK || !title)
        return kHandlerFail;
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(title));
    const tova_bool set = TBrowserPane_SetTitle(pane, bytes, TString_Length(title), self->fOutline->fCharSet);
    tova_std_vhandle_unlock(title);
    tova_std_vhandle_free(title);
    return set ? kHandlerOK : kHandlerFail;
}

// ---- Base and character sets ---------------------------------------------------------------

int32_t TTextHTMLParser_Base(TTextHTMLParser* self, TAttrCollector* attrs)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_BASESEEN) && AttrOf(attrs, TOVA_TOKEN_HTAT_href, &value, &length)) {
        int32_t resolved = TOVA_E_OK;
        TString url = TNetworkDocument_ResolveURL(self->fDoc, value, length, &resolved);
        // A base that makes no URL is no base: the page's own address stays.
        if (!url && resolved == TOVA_E_NOMEM)
            return kHandlerFail;
        if (!url)
            return kHandlerOK;
        if (self->fDoc->fBaseURL)
            tova_std_vhandle_free(self->fDoc->fBaseURL);
        self->fDoc->fBaseURL = url;
        self->fFlag |= TOVA_HTML_PARSER_FLAG_BASESEEN;
    }
    if (AttrOf(attrs, TOVA_TOKEN_HTAT_target, &value, &length)) {
        TString target = String_NewSS(value, length);
        if (!target)
            return kHandlerFail;
        if (self->fDoc->fBaseTarget)
            tova_std_vhandle_free(self->fDoc->fBaseTarget);
        self->fDoc->fBaseTarget = target;
    }
    return kHandlerOK;
}

void DeclareCharSet(TTextHTMLParser* self, const char* name, int32_t length)
{
    const TCharSetInfo* info = CharSetInfo_Lookup(name, length);
    if (!info || (self->fFlag & TOVA_HTML_PARSER_FLAG_CHARSETSEEN))
        return;
    self->fFlag |= TOVA_HTML_PARSER_FLAG_CHARSETSEEN;
    const int32_t charset = info->fBase.fID;
    if (TNetworkDocument_AcceptCharSet(self->fDoc, charset)) {
        self->fDoc->fCharSet = charset;
        self->fFlag |= TOVA_HTML_PARSER_FLAG_RESTART | TOVA_HTML_PARSER_FLAG_YIELD;
    }
}

// The "charset" parameter of a content-type text.
bool CharSetParameter(const char* text, int32_t length, tova_slice* out)
{
    for (int32_t i = 0; i + 8 <= length; ++i) {
        if (!tova_ss_iequal_ss(text + i, 7, "charset", 7))
            continue;
        int32_t j = i + 7;
        while (j < length && IsWhite(text[j]))
            ++j;
        if (j >= length || text[j] != '=')
            continue;
        ++j;
        while (j < length && (IsWhite(text[j]) || text[j] == '"' || text[j] == '\''))
            ++j;
        int32_t end = j;
        while (end < length && !IsWhite(text[end]) && text[end] != ';' && text[end] != '"' && text[end] != '\'')
            ++end;
        if (end == j)
            return false;
        out->s = text + j;
        out->len = end - j;
        return true;
    }
    return false;
}

void TTextHTMLParser_MetaCharset(TTextHTMLParser* self, TAttrCollector* attrs)
{
    if ((self->fOutline->fFlag & TOVA_OUTLINE_DOCTREEREADY) || self->fDoc->fForcedCharSet >= 0)
        return;
    const char* equiv = nullptr;
    int32_t equiv_length = 0;
    const char* content = nullptr;
    int32_t content_length = 0;
    if (!AttrOf(attrs, TOVA_TOKEN_HTAT_http_equiv, &equiv, &equiv_length) || equiv_length != 12 ||
        !tova_ss_iequal_ss(equiv, 12, "content-type", 12) ||
        !AttrOf(attrs, TOVA_TOKEN_HTAT_content, &content, &content_length))
        return;
    tova_slice name{};
    if (CharSetParameter(content, content_length, &name))
        DeclareCharSet(self, name.s, name.len);
}

int32_t TTextHTMLParser_XMLDeclCharset(TTextHTMLParser* self, const TXXMLToken* token)
{
    if ((self->fOutline->fFlag & TOVA_OUTLINE_DOCTREEREADY) || self->fDoc->fForcedCharSet >= 0)
        return kHandlerOK;
    tova_slice encoding{};
    if (XXMLRecogniser_ParseXMLDecl(token->fData.s, token->fData.len, nullptr, &encoding, nullptr) && encoding.s)
        DeclareCharSet(self, encoding.s, encoding.len);
    return kHandlerOK;
}

// ---- Namespaces ----------------------------------------------------------------------------

void TTextHTMLParser_FreeNamespaces(TTextHTMLParser* self)
{
    for (int32_t i = 0; i < self->fNamespaceCount; ++i) {
        if (self->fNamespaces[i].fPrefix)
            tova_std_vhandle_free(self->fNamespaces[i].fPrefix);
        tova_std_vhandle_free(self->fNamespaces[i].fName);
    }
    if (self->fNamespaces)
        tova_std_memory_free(self->fNamespaces);
    self->fNamespaces = nullptr;
    self->fNamespaceCount = self->fNamespaceRoom = 0;
}

tova_bool PushNamespace(TTextHTMLParser* self, const char* prefix, int32_t prefix_length, const char* name,
                        int32_t name_length)
{
    if (self->fNamespaceCount == self->fNamespaceRoom) {
        const int32_t room = self->fNamespaceRoom ? self->fNamespaceRoom * 2 : 4;
        auto* decls = static_cast<TNamespaceDecl*>(tova_std_memory_alloc(size_t(room) * sizeof(TNamespaceDecl)));
        if (!decls)
            return tova_false;
        for (int32_t i = 0; i < self->fNamespaceCount; ++i)
            decls[i] = self->fNamespaces[i];
        if (self->fNamespaces)
            tova_std_memory_free(self->fNamespaces);
        self->fNamespaces = decls;
        self->fNamespaceRoom = room;
    }
    TNamespaceDecl decl{tova_vhandle_nil, String_NewSS(name, name_length), tova_pix_nil};
    if (prefix)
        decl.fPrefix = String_NewSS(prefix, prefix_length);
    if (!decl.fName || (prefix && !decl.fPrefix)) {
        if (decl.fName)
            tova_std_vhandle_free(decl.fName);
        if (decl.fPrefix)
            tova_std_vhandle_free(decl.fPrefix);
        return tova_false;
    }
    self->fNamespaces[self->fNamespaceCount++] = decl;
    return tova_true;
}

// The schema entry of a prefix (nil: the default namespace); the default
// entry when no declaration or no language of the registry takes it.
const TXXMLSchemaEntry* ResolvePrefix(TTextHTMLParser* self, const char* prefix, int32_t length)
{
    for (int32_t i = self->fNamespaceCount; i-- > 0;) {
        const TNamespaceDecl& decl = self->fNamespaces[i];
        const bool match = prefix ? decl.fPrefix && TString_EqualsSS(decl.fPrefix, prefix, length)
                                  : !decl.fPrefix;
        if (!match)
            continue;
        TXXMLSchemaEntry* entry = nullptr;
        if (!self->fDoc->fSchemas)
            return &self->fSchema;
        const char* name = static_cast<const char*>(tova_std_vhandle_lock(decl.fName));
        const intptr_t found = TXXMLSchema_Find(self->fDoc->fSchemas, TOVA_XXMLSCHEMA_FIND_DETECT, name,
                                                TString_Length(decl.fName), &entry);
        tova_std_vhandle_unlock(decl.fName);
        return found && entry ? entry : &self->fSchema;
    }
    return &self->fSchema;
}

// Splits "prefix:local"; no colon gives a nil prefix.
void SplitName(const char* text, int32_t length, tova_slice* prefix, tova_slice* local)
{
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == ':') {
            *prefix = tova_slice{text, i};
            *local = tova_slice{text + i + 1, length - i - 1};
            return;
        }
    *prefix = tova_slice{nullptr, 0};
    *local = tova_slice{text, length};
}

bool IsXmlns(const char* name, int32_t length, tova_slice* out_prefix)
{
    if (length == 5 && tova_ss_equal_ss(name, 5, "xmlns", 5)) {
        *out_prefix = tova_slice{nullptr, 0};
        return true;
    }
    if (length > 6 && tova_ss_equal_ss(name, 6, "xmlns:", 6)) {
        *out_prefix = tova_slice{name + 6, length - 6};
        return true;
    }
    return false;
}

// Pushes the tag's declarations and fixes the schema of its element.
int32_t DeclareNamespaces(TTextHTMLParser* self, const TXXMLToken* token)
{
    TWWWAttrScan scan;
    WWWUtil_AttrScanBegin(token->fData.s, token->fData.len, &scan);
    while (WWWUtil_AttrScanNext(&scan)) {
        tova_slice prefix{};
        if (IsXmlns(scan.fName, scan.fNameLength, &prefix) &&
            !PushNamespace(self, prefix.s, prefix.len, scan.fValue ? scan.fValue : "",
                           scan.fValue ? scan.fValueLength : 0))
            return kHandlerFail;
    }
    tova_slice prefix{};
    tova_slice local{};
    SplitName(token->fName.s, token->fName.len, &prefix, &local);
    self->fCurrentSchema = ResolvePrefix(self, prefix.s, prefix.len);
    return kHandlerOK;
}

void BindNamespaces(TTextHTMLParser* self, const TElementInfo* info, tova_pix before)
{
    tova_pix scope = before;
    const int32_t id = IdOf(info);
    if (id == TOVA_TOKEN_HTEL_html)
        scope = Root(self);
    else if (id == TOVA_TOKEN_HTEL_head || id == TOVA_TOKEN_HTEL_body)
        scope = HtmlItem(self);
    for (int32_t i = 0; i < self->fNamespaceCount; ++i)
        if (!self->fNamespaces[i].fScope)
            self->fNamespaces[i].fScope = scope ? scope : Root(self);
}

void DropNamespaces(TTextHTMLParser* self)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < self->fNamespaceCount; ++i) {
        TNamespaceDecl& decl = self->fNamespaces[i];
        if (decl.fScope && decl.fScope == self->fWriterPix) {
            if (decl.fPrefix)
                tova_std_vhandle_free(decl.fPrefix);
            tova_std_vhandle_free(decl.fName);
            continue;
        }
        self->fNamespaces[kept++] = decl;
    }
    self->fNamespaceCount = kept;
}

// ---- Start tags ----------------------------------------------------------------------------

bool ShowsTables(TTextHTMLParser* self) { return self->fDoc->fPane->fShowTables != 0; }

bool ScriptsEnabled(TTextHTMLParser* self)
{
    const THTMLPane* pane = self->fDoc->fPane;
    return (pane->fScriptDisables & TOVA_SCRIPT_DISABLE_NOSCRIPT) ||
           (pane->fHasScriptEngine && !(pane->fScriptDisables & TOVA_SCRIPT_DISABLE_OFF));
}

int32_t Result(tova_bool ok) { return ok ? kHandlerOK : kHandlerFail; }

int32_t TTextHTMLParser_StartTag(TTextHTMLParser* self, const TElementInfo* info, TAttrCollector* attrs,
                                 int32_t position, const char* tag)
{
    const uint32_t flags = info->fFlags;
    const int32_t kind = info->fKind;
    const int32_t id = IdOf(info);
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) && !(flags & TOVA_HTEL_FLAG_FRAME))
        return kHandlerOK;
    if (!(self->fFlag & (TOVA_HTML_PARSER_FLAG_INBODY | TOVA_HTML_PARSER_FLAG_FRAME)) &&
        !(flags & TOVA_HTEL_FLAG_BEFOREBODY) && !TTextHTMLParser_StartBody(self, nullptr, position))
        return kHandlerFail;
    if (self->fTableNests > 0 && !(self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL) &&
        (!(flags & TOVA_HTEL_FLAG_TABLE) || id == TOVA_TOKEN_HTEL_script) && !BuildingFrameTable(self) &&
        TableRepair(self, position) < 0)
        return kHandlerFail;
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT) {
        const bool allowed = (flags & TOVA_HTEL_FLAG_INSELECT) || id == TOVA_TOKEN_HTEL_table ||
                             (self->fTableNests > 0 && (flags & TOVA_HTEL_FLAG_TABLE));
        if (!allowed)
            return kHandlerOK;
    }
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME) && id != TOVA_TOKEN_HTEL_iframe)
        return kHandlerOK;
    if (flags & TOVA_HTEL_FLAG_VISUAL)
        TTextHTMLParser_MarkVisual(self);
    if (flags & TOVA_HTEL_FLAG_BLOCK)
        (void)PopTo(self, TOVA_TOKEN_HTEL_p, kFindStopTable);

    THTMLPane* pane = self->fDoc->fPane;
    const bool tables = self->fTableNests > 0;
    switch (kind) {
    case TOVA_HTEL_KIND_EMPTY:
    case TOVA_HTEL_KIND_LINK:
        return Result(EmptyElement(self, id == TOVA_TOKEN_HTEL_image ? Info(TOVA_TOKEN_HTEL_img) : info, attrs, position));
    case TOVA_HTEL_KIND_INLINE:
    case TOVA_HTEL_KIND_BLOCK:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        return id == TOVA_TOKEN_HTEL_q ? WriteQuote(self) : kHandlerOK;
    case TOVA_HTEL_KIND_TITLE:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        self->fFlag |= TOVA_HTML_PARSER_FLAG_STOPREADABLE;
        EnterContentMode(self, TOVA_XXML_MODE_REPLACEABLE, id);
        return kHandlerOK;
    case TOVA_HTEL_KIND_SCRIPT:
        if (self->fDoc->fRunningScript) {
            self->fFlag |= TOVA_HTML_PARSER_FLAG_YIELD;
            TAttrCollector_Clear(attrs, tova_true);
            return kHandlerOK;
        }
        {
            // The start is decided on the tag's attributes before they go to the element.
            const int32_t result = TTextHTMLParser_ScriptStart(self, attrs, tag);
            if (result != kHandlerOK || !OpenElement(self, info, attrs, position))
                return kHandlerFail;
        }
        EnterContentMode(self, TOVA_XXML_MODE_RAWTEXT, id);
        return kHandlerOK;
    case TOVA_HTEL_KIND_STYLE:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        EnterContentMode(self, TOVA_XXML_MODE_RAWTEXT, id);
        self->fFlag |= TOVA_HTML_PARSER_FLAG_STOPREADABLE;
        return kHandlerOK;
    case TOVA_HTEL_KIND_HTML:
    case TOVA_HTEL_KIND_HEAD:
        if (self->fOutline->fFlag & TOVA_OUTLINE_DOCTREEREADY) {
            TAttrCollector_Clear(attrs, tova_true);
            return kHandlerOK;
        }
        return Result(MergeInto(self, kind == TOVA_HTEL_KIND_HTML ? HtmlItem(self) : HeadItem(self), attrs, position));
    case TOVA_HTEL_KIND_BASE: {
        const int32_t result = TTextHTMLParser_Base(self, attrs);
        if (result != kHandlerOK)
            return result;
        return Result(EmptyElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_BODY:
        return Result(TTextHTMLParser_StartBody(self, attrs, position));
    case TOVA_HTEL_KIND_A:
        (void)PopTo(self, TOVA_TOKEN_HTEL_a, kFindStopTable);
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_TABLE:
        return Result(StartTable(self, attrs, position));
    case TOVA_HTEL_KIND_CAPTION:
    case TOVA_HTEL_KIND_COLGROUP:
    case TOVA_HTEL_KIND_ROWGROUP:
        if (!tables)
            return kHandlerOK;
        (void)PopToSection(self, TOVA_HTEL_FLAG_SECTION);
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        if (kind == TOVA_HTEL_KIND_CAPTION)
            self->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
        else
            self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        return kHandlerOK;
    case TOVA_HTEL_KIND_COL: {
        if (!tables)
            return kHandlerOK;
        const TElementInfo* found = nullptr;
        const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_SECTION, kFindStopTable, &found);
        if (IdOf(found) != TOVA_TOKEN_HTEL_colgroup) {
            if (found && IdOf(found) != TOVA_TOKEN_HTEL_table)
                TTextHTMLParser_PopLevels(self, depth);
            if (!Implied(self, TOVA_TOKEN_HTEL_colgroup, position))
                return kHandlerFail;
        }
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        return Result(EmptyElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_TR:
        return tables ? Result(StartRow(self, attrs, position)) : kHandlerOK;
    case TOVA_HTEL_KIND_TD:
        return tables ? Result(StartCell(self, info, attrs, position)) : kHandlerOK;
    case TOVA_HTEL_KIND_FRAMESET:
        if (!pane->fShowFrames)
            return kHandlerOK;
        if (FramesAsTable(self))
            return TTextHTMLParser_FrameAsTable(self, info, attrs, position);
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME)
            return IdOf(TTextHTMLParser_ElementInfo(self)) == TOVA_TOKEN_HTEL_frameset
                       ? Result(OpenElement(self, info, attrs, position))
                       : kHandlerOK;
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_VISUALCONTENT)
            return kHandlerOK;
        return TTextHTMLParser_StartFrameSet(self, attrs, position);
    case TOVA_HTEL_KIND_FRAME:
        if (FramesAsTable(self) && pane->fShowFrames)
            return TTextHTMLParser_FrameAsTable(self, info, attrs, position);
        if ((self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) &&
            IdOf(TTextHTMLParser_ElementInfo(self)) == TOVA_TOKEN_HTEL_frameset)
            return Result(EmptyElement(self, info, attrs, position));
        return kHandlerOK;
    case TOVA_HTEL_KIND_IFRAME:
        if (!pane->fShowIFrames)
            return kHandlerOK;
        (void)PopTo(self, TOVA_TOKEN_HTEL_iframe, kFindStopTable);
        self->fFlag |= TOVA_HTML_PARSER_FLAG_INIFRAME;
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_LI:
    case TOVA_HTEL_KIND_LIST: {
        const TElementInfo* found = nullptr;
        const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_LIST, kFindStopTable, &found);
        if (IdOf(found) == TOVA_TOKEN_HTEL_li)
            TTextHTMLParser_PopLevels(self, depth);
        return Result(OpenElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_DDDT: {
        const TElementInfo* found = nullptr;
        const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_DEFLIST, 0, &found);
        if (found && found->fKind == TOVA_HTEL_KIND_DDDT)
            TTextHTMLParser_PopLevels(self, depth);
        return Result(OpenElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_FORM:
        if (self->fForm)
            return kHandlerOK;
        if (!tables || (self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL)) {
            if (!OpenElement(self, info, attrs, position))
                return kHandlerFail;
            self->fForm = self->fWriterPix;
            return kHandlerOK;
        }
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        self->fForm = self->fWriterPix;
        CloseElement(self);
        return kHandlerOK;
    case TOVA_HTEL_KIND_INPUT:
        return Result(EmptyElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_BUTTON:
        (void)PopTo(self, TOVA_TOKEN_HTEL_button, kFindStopTable);
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_LEGEND: {
        const TElementInfo* found = nullptr;
        const int32_t depth = FindMask(self, TOVA_HTEL_FLAG_FIELDSET, 0, &found);
        if (!found)
            return kHandlerOK;
        if (IdOf(found) == TOVA_TOKEN_HTEL_legend)
            TTextHTMLParser_PopLevels(self, depth);
        else if (IdOf(found) != TOVA_TOKEN_HTEL_fieldset)
            return kHandlerOK;
        return Result(OpenElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_OPTGROUP: {
        if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT))
            return kHandlerOK;
        const int32_t depth = FindElement(self, TOVA_TOKEN_HTEL_select, 0);
        if (depth > 1)
            TTextHTMLParser_PopLevels(self, depth - 1);
        return Result(OpenElement(self, info, attrs, position));
    }
    case TOVA_HTEL_KIND_OPTION:
        if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT))
            return kHandlerOK;
        (void)PopTo(self, TOVA_TOKEN_HTEL_option, kFindStopSelect);
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_SELECT:
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT)
            return kHandlerOK;
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        self->fFlag |= TOVA_HTML_PARSER_FLAG_INSELECT;
        return kHandlerOK;
    case TOVA_HTEL_KIND_TEXTAREA:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        EnterContentMode(self, TOVA_XXML_MODE_REPLACEABLE, id);
        return kHandlerOK;
    case TOVA_HTEL_KIND_PLAINTEXT:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        EnterContentMode(self, TOVA_XXML_MODE_PLAINTEXT, id);
        return kHandlerOK;
    case TOVA_HTEL_KIND_XMP:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        EnterContentMode(self, TOVA_XXML_MODE_RAWTEXT, id);
        return kHandlerOK;
    case TOVA_HTEL_KIND_PRE:
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        self->fPreNests++;
        return kHandlerOK;
    case TOVA_HTEL_KIND_APPLET:
        (void)PopTo(self, TOVA_TOKEN_HTEL_applet, kFindStopTable);
        self->fFlag |= TOVA_HTML_PARSER_FLAG_INAPPLET;
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_MAP:
        (void)PopTo(self, TOVA_TOKEN_HTEL_map, 0);
        self->fFlag |= TOVA_HTML_PARSER_FLAG_INMAP;
        return Result(OpenElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_AREA:
        if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_INMAP))
            return kHandlerOK;
        return Result(EmptyElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_META:
        TTextHTMLParser_MetaCharset(self, attrs);
        return Result(EmptyElement(self, info, attrs, position));
    case TOVA_HTEL_KIND_NOEMBED:
    case TOVA_HTEL_KIND_NOFRAMES:
    case TOVA_HTEL_KIND_NOSCRIPT: {
        if (!OpenElement(self, info, attrs, position))
            return kHandlerFail;
        const bool hidden = kind == TOVA_HTEL_KIND_NOEMBED    ? pane->fShowEmbeds != 0
                            : kind == TOVA_HTEL_KIND_NOFRAMES ? pane->fShowFrames != 0
                                                              : !NoScripts(self) && ScriptsEnabled(self);
        if (hidden)
            EnterContentMode(self, TOVA_XXML_MODE_RAWTEXT, id);
        return kHandlerOK;
    }
    default:
        return kHandlerOK;
    }
}

// The tag's position in the content, -1 while fed from script output.
int32_t TagPosition(TTextHTMLParser* self)
{
    return self->fScriptFeed ? -1 : self->fOutline->fConsumed + self->fInputOffset;
}

// The element of a tag's name: through the schema in force in namespace
// mode, where a language without a name table has no elements here.
const TElementInfo* TagElement(TTextHTMLParser* self, const TXXMLToken* token)
{
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES))
        return HTMLElementInfo_Find(token->fName.s, token->fName.len);
    tova_slice prefix{};
    tova_slice local{};
    SplitName(token->fName.s, token->fName.len, &prefix, &local);
    const TXXMLSchemaEntry* schema = self->fCurrentSchema ? self->fCurrentSchema : &self->fSchema;
    if (!schema->fLanguage || !(schema->fLanguage->fFlags & TOVA_XXML_LANG_TABLE) || !schema->fElementLookup)
        return nullptr;
    const TToken* entry = schema->fElementLookup(local.s, local.len);
    return entry ? HTMLElementInfo_Find(nullptr, entry->fID) : nullptr;
}

int32_t StartTagIn(TTextHTMLParser* self, const TXXMLToken* token);

}  // namespace

int32_t TTextHTMLParser_OnStartTag(TTextHTMLParser* self, const TXXMLToken* token)
{
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES))
        return StartTagIn(self, token);
    const tova_pix before = self->fWriterPix;
    const int32_t result = StartTagIn(self, token);
    BindNamespaces(self, TagElement(self, token), before);
    DropNamespaces(self);
    return result;
}

namespace {

int32_t StartTagIn(TTextHTMLParser* self, const TXXMLToken* token)
{
    const TElementInfo* info = TagElement(self, token);
    if (!info)
        return kHandlerOK;
    if (!ShowsTables(self) && (info->fFlags & TOVA_HTEL_FLAG_TABLE) && IdOf(info) != TOVA_TOKEN_HTEL_script)
        return kHandlerOK;
    const int32_t charset = self->fDoc->fCharSet;
    if (!TAttrCollector_Scan(&self->fAttrs, info, token->fData.s, token->fData.len, charset)) {
        TAttrCollector_Clear(&self->fAttrs, tova_true);
        return kHandlerFail;
    }
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_CHANGED;
    const int32_t result = TTextHTMLParser_StartTag(self, info, &self->fAttrs, TagPosition(self), token->fWhole.s);
    TAttrCollector_Clear(&self->fAttrs, tova_true);
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_CHANGED) {
        ClearSkipBits(self);
        if (info->fFlags & TOVA_HTEL_FLAG_SKIPSPACE)
            self->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE;
        if (info->fFlags & TOVA_HTEL_FLAG_SKIPNEWLINE)
            self->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    }
    return result;
}

// ---- End tags ------------------------------------------------------------------------------

int32_t TTextHTMLParser_EndTag(TTextHTMLParser* self, const TElementInfo* info)
{
    const int32_t id = IdOf(info);
    const int32_t kind = info->fKind;
    const uint32_t flags = info->fFlags;
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) && !(flags & TOVA_HTEL_FLAG_FRAME))
        return kHandlerOK;
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_INSELECT) && !(flags & TOVA_HTEL_FLAG_INSELECT) &&
        id != TOVA_TOKEN_HTEL_table && !(self->fTableNests > 0 && (flags & TOVA_HTEL_FLAG_TABLE)))
        return kHandlerOK;
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME) && id != TOVA_TOKEN_HTEL_iframe)
        return kHandlerOK;
    if (self->fTableNests > 0 && !(self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL) && !BuildingFrameTable(self) &&
        !(flags & TOVA_HTEL_FLAG_TABLE) && kind != TOVA_HTEL_KIND_FORM)
        return kHandlerOK;
    const bool raw = InRawMode(self);
    switch (kind) {
    case TOVA_HTEL_KIND_INLINE:
    case TOVA_HTEL_KIND_BLOCK:
    case TOVA_HTEL_KIND_A:
    case TOVA_HTEL_KIND_LIST:
    case TOVA_HTEL_KIND_BUTTON:
    case TOVA_HTEL_KIND_PRE: {
        const TElementInfo* found = nullptr;
        const int32_t depth = FindElement(self, id, kFindStopTable, &found);
        if (depth == 0 || found != info)
            return kHandlerOK;
        if (id == TOVA_TOKEN_HTEL_q) {
            // The closing mark goes inside the element, after its content.
            TTextHTMLParser_PopLevels(self, depth - 1);
            if (WriteQuote(self) != kHandlerOK)
                return kHandlerFail;
            TTextHTMLParser_PopLevels(self, 1);
        } else {
            TTextHTMLParser_PopLevels(self, depth);
        }
        return kHandlerOK;
    }
    case TOVA_HTEL_KIND_TITLE:
        if (!raw)
            return kHandlerOK;
        {
            const int32_t result = TTextHTMLParser_TitleEnd(self);
            self->fFlag &= ~TOVA_HTML_PARSER_FLAG_STOPREADABLE;
            LeaveContentMode(self);
            TTextHTMLParser_PopLevels(self, 1);
            return result;
        }
    case TOVA_HTEL_KIND_SCRIPT:
        if (!raw) {
            self->fFlag &= ~TOVA_HTML_PARSER_FLAG_SCRIPTPENDING;
            return kHandlerOK;
        } else {
            const int32_t result = TTextHTMLParser_ScriptEnd(self);
            TTextHTMLParser_PopLevels(self, 1);
            return result;
        }
    case TOVA_HTEL_KIND_STYLE:
        if (!raw)
            return kHandlerOK;
        TPageOutline_JoinTexts(self->fOutline, self->fWriterPix);
        TTextHTMLParser_PopLevels(self, 1);
        return kHandlerOK;
    case TOVA_HTEL_KIND_TABLE:
        (void)PopTo(self, TOVA_TOKEN_HTEL_table, 0);
        return kHandlerOK;
    case TOVA_HTEL_KIND_CAPTION:
    case TOVA_HTEL_KIND_COLGROUP:
    case TOVA_HTEL_KIND_ROWGROUP:
    case TOVA_HTEL_KIND_TR:
    case TOVA_HTEL_KIND_TD:
        (void)PopTo(self, id, kFindStopTable);
        return kHandlerOK;
    case TOVA_HTEL_KIND_FRAMESET:
        if (FramesAsTable(self)) {
            if (self->fFlag & TOVA_HTML_PARSER_FLAG_FRAME)
                (void)PopTo(self, TOVA_TOKEN_HTEL_table, 0);
        } else if (IdOf(TTextHTMLParser_ElementInfo(self)) == TOVA_TOKEN_HTEL_frameset) {
            TTextHTMLParser_PopLevels(self, 1);
        }
        return kHandlerOK;
    case TOVA_HTEL_KIND_IFRAME:
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME)
            (void)PopTo(self, TOVA_TOKEN_HTEL_iframe, 0);
        return kHandlerOK;
    case TOVA_HTEL_KIND_LI:
    case TOVA_HTEL_KIND_DDDT:
    case TOVA_HTEL_KIND_LEGEND: {
        const uint32_t family = kind == TOVA_HTEL_KIND_LI     ? TOVA_HTEL_FLAG_LIST
                                : kind == TOVA_HTEL_KIND_DDDT ? TOVA_HTEL_FLAG_DEFLIST
                                                              : TOVA_HTEL_FLAG_FIELDSET;
        const TElementInfo* found = nullptr;
        const int32_t depth = FindMask(self, family, kind == TOVA_HTEL_KIND_LI ? kFindStopTable : 0, &found);
        if (found == info)
            TTextHTMLParser_PopLevels(self, depth);
        return kHandlerOK;
    }
    case TOVA_HTEL_KIND_FORM: {
        if (!self->fForm)
            return kHandlerOK;
        self->fForm = tova_pix_nil;
        const bool in_table = IdOf(TTextHTMLParser_ElementInfo(self)) == TOVA_TOKEN_HTEL_table ||
                              (self->fTableNests > 0 && !(self->fFlag & TOVA_HTML_PARSER_FLAG_INCELL));
        if (!EmptyElement(self, Info(TOVA_TOKEN_HTEL_end_form), nullptr, -1))
            return kHandlerFail;
        if (!in_table)
            (void)PopTo(self, TOVA_TOKEN_HTEL_form, kFindStopTable);
        return kHandlerOK;
    }
    case TOVA_HTEL_KIND_OPTGROUP:
    case TOVA_HTEL_KIND_OPTION:
    case TOVA_HTEL_KIND_SELECT:
        (void)PopTo(self, id, kFindStopSelect);
        return kHandlerOK;
    case TOVA_HTEL_KIND_TEXTAREA:
    case TOVA_HTEL_KIND_XMP:
        if (raw)
            LeaveContentMode(self);
        (void)PopTo(self, id, kFindStopTable);
        return kHandlerOK;
    case TOVA_HTEL_KIND_APPLET:
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_INAPPLET)
            (void)PopTo(self, id, 0);
        return kHandlerOK;
    case TOVA_HTEL_KIND_MAP:
        if (self->fFlag & TOVA_HTML_PARSER_FLAG_INMAP)
            (void)PopTo(self, id, 0);
        return kHandlerOK;
    case TOVA_HTEL_KIND_NOEMBED:
    case TOVA_HTEL_KIND_NOFRAMES:
    case TOVA_HTEL_KIND_NOSCRIPT:
        if (raw)
            LeaveContentMode(self);
        // Shown as ordinary content, noscript closes as other elements do.
        (void)PopTo(self, id, kind == TOVA_HTEL_KIND_NOSCRIPT && NoScripts(self) ? kFindStopTable : 0);
        return kHandlerOK;
    default:
        return kHandlerOK;
    }
}

int32_t EndTagIn(TTextHTMLParser* self, const TXXMLToken* token);

}  // namespace

int32_t TTextHTMLParser_OnEndTag(TTextHTMLParser* self, const TXXMLToken* token)
{
    if (!(self->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES))
        return EndTagIn(self, token);
    tova_slice prefix{};
    tova_slice local{};
    SplitName(token->fName.s, token->fName.len, &prefix, &local);
    if (token->fKind == TOVA_XXML_TOKEN_END_TAG)
        self->fCurrentSchema = ResolvePrefix(self, prefix.s, prefix.len);
    const int32_t result = EndTagIn(self, token);
    DropNamespaces(self);
    return result;
}

namespace {

int32_t EndTagIn(TTextHTMLParser* self, const TXXMLToken* token)
{
    const TElementInfo* info = TagElement(self, token);
    if (InRawMode(self) && IdOf(info) != self->fRawElement)
        return TTextHTMLParser_OnText(self, token->fWhole.s, token->fWhole.len);
    if (!info)
        return kHandlerOK;
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_CHANGED;
    const int32_t result = TTextHTMLParser_EndTag(self, info);
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_CHANGED) && (info->fFlags & TOVA_HTEL_FLAG_SKIPSPACEAFTEREND)) {
        ClearSkipBits(self);
        self->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACEAFTEREND;
    }
    return result;
}

int32_t Dispatch(TTextHTMLParser* self, const TXXMLToken* token)
{

    const int32_t slot = token->fKind + 1;
    if (slot >= 0 && slot < TOVA_HTML_HANDLER_SLOTS && self->fClass->fHandlers[slot])
        return self->fClass->fHandlers[slot](self, token);
    if ((self->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES) &&
        (token->fKind == TOVA_XXML_TOKEN_START_TAG || token->fKind == TOVA_XXML_TOKEN_EMPTY_TAG) &&
        DeclareNamespaces(self, token) != kHandlerOK)
        return kHandlerFail;
    switch (token->fKind) {
    case TOVA_XXML_TOKEN_START_TAG:
        return TTextHTMLParser_OnStartTag(self, token);
    case TOVA_XXML_TOKEN_EMPTY_TAG: {
        const int32_t result = TTextHTMLParser_OnStartTag(self, token);
        if (result == kHandlerOK && (self->fFlag & TOVA_HTML_PARSER_FLAG_XHTML))
            return TTextHTMLParser_OnEndTag(self, token);
        return result;
    }
    case TOVA_XXML_TOKEN_END_TAG:
        return TTextHTMLParser_OnEndTag(self, token);
    case TOVA_XXML_TOKEN_REFERENCE:
        return TTextHTMLParser_OnReference(self, token);
    case TOVA_XXML_TOKEN_PI:
        if (tova_ss_iequal_ss(token->fName.s, token->fName.len, "xml", 3))
            return TTextHTMLParser_XMLDeclCharset(self, token);
        return kHandlerOK;
    case TOVA_XXML_TOKEN_COMMENT:
        return InRawMode(self) ? TTextHTMLParser_OnText(self, token->fWhole.s, token->fWhole.len) : kHandlerOK;
    case TOVA_XXML_TOKEN_CDATA:
        return TTextHTMLParser_OnText(self, token->fName.s, token->fName.len);
    case TOVA_XXML_TOKEN_DOCTYPE:
        ClearSkipBits(self);
        return kHandlerOK;
    case TOVA_XXML_TOKEN_TEXT:
        return TTextHTMLParser_OnText(self, token->fName.s, token->fName.len);
    default:
        return TTextHTMLParser_OnText(self, token->fWhole.s, token->fWhole.len);
    }
}

// A script file is loading: its content is not done, or it waits for a reply.
bool ScriptLoading(TTextHTMLParser* self)
{
    TPageInclusion inclusion;
    if (!self->fInclusion || !TPageDepot_ReadInclusion(self->fDoc->fDepot, self->fInclusion, &inclusion))
        return false;
    if (inclusion.fContent && inclusion.fContent->fSpec->fCore->fMIMEType == TOVA_CONTENT_TYPE_FAILED) {
        self->fInclusion = tova_pix_nil;
        return false;
    }
    return inclusion.fContent ? !TContent_CheckDone(inclusion.fContent) : TPageInclusion_IsWaitForReply(&inclusion);
}

// 0 when the tree cannot be started again.
tova_bool TTextHTMLParser_Restart(TTextHTMLParser* self)
{
    self->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
    TTextHTMLParser_FreeNamespaces(self);
    TAttrCollector_Clear(&self->fAttrs, tova_false);
    TPageMaker_Restart(self->fDoc->fPane);
    TBrowserPane_ClearTitle(self->fDoc->fPane);
    return TPageOutline_Restart(self->fOutline) && TTextHTMLParser_StartDocument(self) ? tova_true : tova_false;
}

}  // namespace

int32_t TTextHTMLParser_OnToken(TTextHTMLParser* self, const TXXMLToken* token)
{
    const int32_t result = Dispatch(self, token);
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_YIELD) {
        self->fFlag &= ~TOVA_HTML_PARSER_FLAG_YIELD;
        if (result == kHandlerOK)
            return kHandlerYield;
    }
    return result;
}

int32_t TTextHTMLParser_Step(TTextHTMLParser* self, const char* data, int32_t length, tova_bool end)
{
    if (ScriptLoading(self))
        return 0;
    self->fInput = TXXMLInput{data, length, end};
    self->fInputOffset = 0;
    // The reader gives the main loop back after its time and goes on next step.
    const int32_t limit = self->fDoc->fLoopTime;
    const uint32_t started = limit > 0 ? tovaGetTickCountPeer() : 0;
    while (self->fInputOffset < length) {
        if (limit > 0 && self->fInputOffset > 0 && int32_t(tovaGetTickCountPeer() - started) >= limit)
            break;
        TXXMLInput rest{data + self->fInputOffset, length - self->fInputOffset, end};
        const int32_t r = TXXMLTokenizer_Next(&self->fTokenizer, &rest);
        if (r == TOVA_XXML_MORE)
            break;
        if (r != TOVA_XXML_OK && r != TOVA_XXML_ERROR)
            return -1;
        const TXXMLToken token = self->fTokenizer.fToken;
        if (token.fWhole.len <= 0)
            return -1;
        // The recogniser cuts text near where the bytes end: a text not yet
        // followed by markup waits for more, so that the tree does not depend
        // on how the content was fed.
        const int32_t after = token.fWhole.len;
        if ((token.fKind == TOVA_XXML_TOKEN_TEXT || token.fKind == TOVA_XXML_TOKEN_ERROR) && !end &&
            (after >= rest.fLength || (rest.fText[after] != '<' && rest.fText[after] != '&')))
            break;
        const int32_t handled = TTextHTMLParser_OnToken(self, &token);
        if (handled == kHandlerFail)
            return -1;
        if (handled == kHandlerYield)
            break;
        self->fInputOffset += token.fWhole.len;
    }
    return self->fInputOffset;
}

int32_t TTextHTMLParser_Continue(TTextHTMLParser* self, const char* data, int32_t* io_length, tova_bool end)
{
    if (self->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) {
        *io_length = 0;
        return TTextHTMLParser_Restart(self) ? TOVA_HTML_CONTINUE_RESTART : TOVA_HTML_CONTINUE_FAIL;
    }
    const int32_t length = *io_length;
    // The data continues the content's text where the parser stopped: script
    // lines count from that text's first byte.
    self->fContentStart = data ? data - self->fOutline->fConsumed : nullptr;
    // One growth to the content's size, so that storing text rarely reallocates.
    TPageOutline* outline = self->fOutline;
    const int32_t size = self->fContent ? TContent_CurrentLength(self->fContent) : 0;
    if (outline->fText && size > 0 && tova_std_vhandle_size(outline->fText) < size &&
        !tova_std_vhandle_realloc(outline->fText, size)) {
        TTextHTMLParser_EndDocument(self);
        *io_length = 0;
        return TOVA_HTML_CONTINUE_FAIL;
    }
    const int32_t consumed = TTextHTMLParser_Step(self, data, length, end);
    if (consumed < 0) {
        TTextHTMLParser_EndDocument(self);
        *io_length = 0;
        return TOVA_HTML_CONTINUE_FAIL;
    }
    if (!self->fScriptFeed)
        self->fOutline->fConsumed += consumed;
    *io_length = consumed;
    if (end && consumed == length && !(self->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) && !ScriptLoading(self)) {
        const int32_t percent = size > 0 ? int32_t(int64_t(outline->fUsed) * 100 / size) : 0;
        tovaDebugPrintfPeer("TTextHTMLParser: %d/%d(%d%%)", outline->fUsed, size, percent);
        TTextHTMLParser_EndDocument(self);
        return TOVA_HTML_CONTINUE_DONE;
    }
    return TOVA_HTML_CONTINUE_MORE;
}

int32_t TTextHTMLParser_Resume(TTextHTMLParser* self)
{
    if (ScriptLoading(self) || !self->fContent)
        return 0;
    const int32_t done = self->fOutline->fConsumed;
    TContentCoreSpec* core = self->fContent->fSpec->fCore;
    const char* bytes = nullptr;
    int32_t length = 0;
    // The body stays locked while the parser reads it.
    if (!TContentCoreSpec_LockBody(core, &bytes, &length))
        return TTextHTMLParser_Continue(self, nullptr, &length, TContent_CheckDone(self->fContent));
    length -= done;
    const int32_t result = TTextHTMLParser_Continue(self, bytes + done, &length, TContent_CheckDone(self->fContent));
    self->fContentStart = nullptr;
    TContentCoreSpec_UnlockBody(core);
    return result;
}

void TTextHTMLParser_EndDocument(TTextHTMLParser* self)
{
    if (!(self->fFlag & (TOVA_HTML_PARSER_FLAG_INBODY | TOVA_HTML_PARSER_FLAG_FRAME))) {
        const int32_t depth = FindElement(self, TOVA_TOKEN_HTEL_head, 0);
        if (depth > 1)
            TTextHTMLParser_PopLevels(self, depth - 1);
        else if (depth == 0)
            TTextHTMLParser_PopLevels(self, TTree_Depth(TreeOf(self), self->fWriterPix));
        LeaveContentMode(self);
        (void)TTextHTMLParser_StartBody(self, nullptr, -1);
    }
    MakeTreeReady(self);
    while (self->fWriterPix && self->fWriterPix != Root(self))
        TTextHTMLParser_PopLevels(self, 1);
    TPageOutline_FitText(self->fOutline);
    self->fOutline->fReadable = Root(self);
    self->fOutline->fReadableOpen = 0;
    if (!(self->fFlag & (TOVA_HTML_PARSER_FLAG_FRAME | TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME)))
        TTextHTMLParser_SetNoFrames(self);
}

void TTextHTMLParser_Finish(TTextHTMLParser* self)
{
    self->fInclusion = tova_pix_nil;
    TTextHTMLParser_EndDocument(self);
}

namespace {

void TTextHTMLParser_InitBase(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                              TContent* content)
{
    *self = TTextHTMLParser{};
    self->fClass = cls;
    self->fDoc = doc;
    self->fContent = content;
    self->fOutline = doc->fOutline;
    self->fContentStart = nullptr;
    TXXMLSchema_InitHTMLEntry(&self->fSchema);
    TRefExpander_Init(&self->fRefs, TRefExpander_DefaultTemplate(), self);
    if (cls->fAdjust)
        cls->fAdjust(self);
}

}  // namespace

tova_bool TTextHTMLParser_Begin(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                                TContent* content, tova_bool)
{
    TTextHTMLParser_InitBase(self, cls, doc, content);
    if (!TTextHTMLParser_StartDocument(self)) {
        TTextHTMLParser_Reset(self);
        return tova_false;
    }
    if (cls->fHook)
        cls->fHook(self);
    return tova_true;
}

int32_t TTextHTMLParser_MakeElement(TTextHTMLParser* self, const char* name, int32_t length, int32_t,
                                    tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    const TElementInfo* info = name ? HTMLElementInfo_Find(name, length) : nullptr;
    if (!info)
        return TOVA_E_INVAL;
    *out_item = TPageOutline_AddHTMLElement(self->fOutline, info, tova_pix_nil, -1);
    return *out_item ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TTextHTMLParser_Clear(TTextHTMLParser* self)
{
    self->fInclusion = tova_pix_nil;
    TAttrCollector_Clear(&self->fAttrs, tova_false);
    TTextHTMLParser_FreeNamespaces(self);
}

void TTextHTMLParser_Reset(TTextHTMLParser* self)
{
    TTextHTMLParser_Clear(self);
    if (self->fWrapperText)
        tova_std_vhandle_free(self->fWrapperText);
    self->fWrapperText = tova_vhandle_nil;
    self->fClass = nullptr;
}

void TTextHTMLParser_HTMLReferences(TTextHTMLParser* self)
{
    self->fRefs.fEntity = HTMLEntity_Resolve;
    for (uint32_t& word : self->fRefs.fWords)
        word |= TOVA_REF_CP1252;
}

const TXXMLSchemaEntry* TTextHTMLParser_HTMLSchema(TXXMLSchema* registry)
{
    TXXMLSchemaEntry* entry = nullptr;
    const intptr_t found = TXXMLSchema_Find(registry, TOVA_XXMLSCHEMA_FIND_LANGUAGE, cTova_LangHTML, 0, &entry);
    TOVA_ASSERT_MSG(found, "tova_false");
    return entry;
}

tova_bool TTextHTMLParser_PeekNext(TTextHTMLParser* self, TXXMLToken* out_token)
{
    const int32_t at = self->fInputOffset + self->fTokenizer.fToken.fWhole.len;
    if (at >= self->fInput.fLength)
        return tova_false;
    TXXMLInput rest{self->fInput.fText + at, self->fInput.fLength - at, self->fInput.fEnd};
    return XXMLRecogniser_Peek(&self->fTokenizer, &rest, out_token) == TOVA_XXML_OK ? tova_true : tova_false;
}

void TextHTMLParser_SetupClass(TTextHTMLParserClass* cls)
{
    *cls = TTextHTMLParserClass{};
    cls->fBegin = TTextHTMLParser_Begin;
    cls->fStep = TTextHTMLParser_Step;
    cls->fReset = TTextHTMLParser_Reset;
    cls->fResume = TTextHTMLParser_Resume;
    cls->fFinish = TTextHTMLParser_Finish;
    cls->fMakeElement = TTextHTMLParser_MakeElement;
    cls->fClear = TTextHTMLParser_Clear;
    cls->fAdjust = TTextHTMLParser_HTMLReferences;
    cls->fSchema = TTextHTMLParser_HTMLSchema;
    TXXMLTokenizer_Initialize(&cls->fRecogniser);
}

}  // namespace tova2
