// The depot's forms and controls: their items, values and host windows.
#include "tova/libwww/browser/tova_depot_form.h"

#include <cstddef>
#include <cstring>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Nil until a host is set, so each use tests the table and then the entry it needs. Without them a
// control lives as its record alone, with no window.
const TPageInputHostProcs* gHost = nullptr;
// The depot class's flag that keeps the history's values out of its pages.
constexpr uint32_t kClassNoHistory = 0x2;

// The bytes of a control record up to its type's own part. TPageInput_RecordSize adds that part's
// length, or nothing for check boxes, radios and the button types.
constexpr int32_t kControlBase =
    int32_t(offsetof(TPageInput, uControl) + offsetof(TPageInputControlPart, uText));

// The types whose current text lives in a host control: TPageInput_PushValue sends it there and
// TPageInput_GetValue asks for it back. HIDDEN is left out because it gets no window, so its
// record is what holds its value.
bool IsTextLike(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE ||
           type == TOVA_PAGEINPUT_TEXTAREA;
}
// The widest test under which uControl.uText may be touched; the records of other types have no
// such part.
bool HasTextPart(int32_t type) { return IsTextLike(type) || type == TOVA_PAGEINPUT_HIDDEN; }
bool IsCheckable(int32_t type) { return type == TOVA_PAGEINPUT_CHECKBOX || type == TOVA_PAGEINPUT_RADIO; }

// A nil string copies to nil and is no failure. The flag is only ever set here, not cleared, so a
// caller can make several copies and test it once at the end.
TString Copy(TString string, bool* failed)
{
    if (!string)
        return tova_vhandle_nil;
    const TString copy = String_NewTS(string);
    if (!copy)
        *failed = true;
    return copy;
}
// Same contract as Copy: a nil text pointer gives a nil string without failure, and only a string
// that could not be made sets the flag.
TString NewText(const TPageInputText& text, bool* failed)
{
    if (!text.fText)
        return tova_vhandle_nil;
    const TString string = String_NewSS(text.fText, text.fLength);
    if (!string)
        *failed = true;
    return string;
}
// Leaves nil behind, so freeing the same field twice does nothing the second time.
void Free(TString* string)
{
    if (*string)
        tova_std_vhandle_free(*string);
    *string = tova_vhandle_nil;
}

// Picks the fields by the type in the record, so fInputType must still be right. It works on the
// caller's copy: the tree item keeps the old handles until the record is written back or the item
// is removed.
void FreeStrings(TPageInput* rec)
{
    Free(&rec->uCommon.fValue);
    Free(&rec->uCommon.fDefaultValue);
    Free(&rec->uCommon.fName);
    const int32_t type = rec->uCommon.fInputType;
    if (HasTextPart(type)) {
        Free(&rec->uControl.uText.fSavedValue);
        Free(&rec->uControl.uText.fFormat);
        // fAccept is filled for FILE alone, and the records of TEXT, PASSWORD and HIDDEN end
        // before it.
        if (type == TOVA_PAGEINPUT_FILE)
            Free(&rec->uControl.uText.fAccept);
    } else if (type == TOVA_PAGEINPUT_OPTION) {
        Free(&rec->uOption.fLabel);
        Free(&rec->uOption.fText);
    } else if (type == TOVA_PAGEINPUT_OPTGROUP) {
        Free(&rec->uOptGroup.fLabel);
    }
}

void PostLoadError(TPageDepot* depot, int32_t reason)
{
    // A depot without a pane, or a pane without a browser, has nowhere to report to, and the error
    // is dropped.
    TBrowserPane* pane = depot->fPane;
    if (pane && pane->fBrowser)
        (void)TBrowser_PostLoadError(pane->fBrowser, 1, reason, pane->fWindow, pane, tova_handle_nil, 0);
}

// The next item of the subtree under `root` in document order, nil at its end.
tova_pix NextInSubtree(TTree* tree, tova_pix root, tova_pix pix)
{
    if (const tova_pix child = TTree_FirstChild(tree, pix))
        return child;
    // No child, so climb until an ancestor has a next sibling. In a select with a group (B, C) and
    // then D, C has no sibling, the group is tried and gives D. Reaching the root ends the walk,
    // so the root's own siblings are not visited.
    while (pix && pix != root) {
        if (const tova_pix next = TTree_Next(tree, pix))
            return next;
        pix = TTree_Parent(tree, pix);
    }
    return tova_pix_nil;
}
// Nil and unreadable items give -1, which is no input type since types start at 0.
int32_t TypeOf(TPageDepot* depot, tova_pix pix)
{
    TPageInput rec;
    return TPageDepot_ReadPageInput(depot, pix, &rec) ? rec.uCommon.fInputType : -1;
}

// False covers a missing window, a missing host entry and a refusal alike; the callers here ignore
// the answer and keep the record as the truth.
bool SendToHost(const TPageInput& rec, const TPageInputValue* value)
{
    return rec.uCommon.fWindow && gHost && gHost->fSetPageInputValueProc &&
           gHost->fSetPageInputValueProc(rec.uCommon.fWindow, value);
}
// The value goes both ways: the caller sets fValueType, and for some types a word such as the
// charset or option number, before the host fills in its answer.
bool AskHost(const TPageInput& rec, TPageInputValue* value)
{
    return rec.uCommon.fWindow && gHost && gHost->fGetPageInputValueProc &&
           gHost->fGetPageInputValueProc(rec.uCommon.fWindow, value);
}

bool SameText(TString a, TString b)
{
    // Nil and the empty string count as the same text: nil against "" is equal, nil against "a" is
    // not. Only two real strings are compared by content.
    const bool a_full = a && TString_Length(a) > 0, b_full = b && TString_Length(b) > 0;
    if (!a || !b)
        return a_full == b_full || (!a_full && !b_full);
    return TString_EqualsTS(a, b) != 0;
}

// Bit 1 is right to left, 2 is embed and 4 is override, the last two excluding each other. A
// right-to-left override gives 1 + 4 = 5.
uint32_t TextStyleOf(const TPageInputInfo* info)
{
    uint32_t style = info->fDirection == TOVA_STYLE_DIRECTION_RTL ? 1u : 0u;
    if (info->fUnicodeBidi == TOVA_STYLE_BIDI_OVERRIDE)
        style |= 4u;
    else if (info->fUnicodeBidi == TOVA_STYLE_BIDI_EMBED)
        style |= 2u;
    return style;
}

// The browser history's value of the control at its place in the page
// (options: the option number among its select's); false when it has none.
bool RestoreFromHistory(TPageDepot* depot, const TPageInputInfo* info, int32_t option_index, TPageInput* rec)
{
    TBrowserPane* pane = depot->fPane;
    const int32_t type = rec->uCommon.fInputType;
    // Passwords stay out of the restore altogether, and so does every control of a depot whose
    // class carries kClassNoHistory.
    if (!pane || !pane->fWindow || type == TOVA_PAGEINPUT_PASSWORD ||
        (depot->fClass && (depot->fClass->fFlag & kClassNoHistory)))
        return false;
    int32_t form_index = 0, input_index = 0;
    // The type is taken from the record, because TPageInput_HistoryPosition decides by it whether
    // to stop at the select, and an option's info need not carry the option type.
    TPageInputInfo placed = *info;
    placed.fInputType = type;
    TPageInput_HistoryPosition(depot, &placed, &form_index, &input_index);
    TPageInputStore store{type, tova_vhandle_nil, rec->uCommon.fCharset, 0, tova_true, nullptr, 0};
    if (!TBrowserHistory_RestoreInput(&pane->fWindow->fHistory, pane, &store, form_index, input_index, option_index))
        return false;
    uint32_t& flag = rec->uCommon.fFlag;
    // Only the current bit moves. DEFAULTSELECTED keeps the page's own choice, so a form reset
    // still goes back to that and not to the history's state.
    if (type == TOVA_PAGEINPUT_OPTION) {
        flag = (store.fState & TOVA_PAGEINPUT_STATE_SELECTED) ? (flag | TOVA_PAGEINPUT_FLAG_SELECTED)
                                                              : (flag & ~TOVA_PAGEINPUT_FLAG_SELECTED);
    } else if (IsCheckable(type)) {
        flag = (store.fState & TOVA_PAGEINPUT_STATE_CHECKED) ? (flag | TOVA_PAGEINPUT_FLAG_CHECKED)
                                                             : (flag & ~TOVA_PAGEINPUT_FLAG_CHECKED);
    } else if (store.fValue) {
        // The record takes over the store's string, so the old value is released first, and the
        // store's charset replaces the record's together with it. fDefaultValue is left as the
        // page gave it.
        Free(&rec->uCommon.fValue);
        rec->uCommon.fValue = store.fValue;
        rec->uCommon.fCharset = store.fCharSet;
    }
    // Set on every successful restore, also when a text store came back without a value and the
    // page's own was kept.
    flag |= TOVA_PAGEINPUT_FLAG_RESTORED;
    return true;
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use here. Nil takes the host away again;
// controls made after that get no window.
void TPageDepot_SetInputHost(const TPageInputHostProcs* procs) { gHost = procs; }

// Items are allocated, read and written with exactly this length. The parts are cut by offsetof,
// so the field order of TPageInputTextPart matters: fields shared by the text types first, then
// fAccept, then the rows and columns.
int32_t TPageInput_RecordSize(int32_t type)
{
    switch (type) {
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD:
    case TOVA_PAGEINPUT_HIDDEN:
        // Stops before fAccept, so a field added behind it is not stored for these three types.
        return kControlBase + int32_t(offsetof(TPageInputTextPart, fAccept));
    case TOVA_PAGEINPUT_FILE:
        return kControlBase + int32_t(offsetof(TPageInputTextPart, fRows));
    case TOVA_PAGEINPUT_TEXTAREA:
        return kControlBase + int32_t(sizeof(TPageInputTextPart));
    case TOVA_PAGEINPUT_SELECT:
        return kControlBase + int32_t(sizeof(TPageInputSelectPart));
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
    case TOVA_PAGEINPUT_SUBMIT:
    case TOVA_PAGEINPUT_RESET:
    case TOVA_PAGEINPUT_IMAGE:
    case TOVA_PAGEINPUT_BUTTON:
        return kControlBase;
    case TOVA_PAGEINPUT_OPTION:
        return int32_t(offsetof(TPageInput, uOption) + sizeof(TPageOptionPart));
    case TOVA_PAGEINPUT_OPTGROUP:
        return int32_t(offsetof(TPageInput, uOptGroup) + sizeof(TPageOptGroupPart));
    // 0 marks an unknown type; reading and writing an item both refuse it.
    default:
        return 0;
    }
}

// Clears the value for reuse. With own zero it first frees the strings, one word for TEXT and
// OPTIONTEXT and up to two for FILE_FULLPATH. With own set the handles are only dropped, so
// someone else must still hold them.
void TPageInputValue_Tidy(TPageInputValue* value, tova_bool own)
{
    if (!own) {
        switch (value->fValueType) {
        case TOVA_PAGEINPUT_VALUE_TEXT:
        case TOVA_PAGEINPUT_VALUE_OPTIONTEXT:
            if (value->fWords[0])
                tova_std_vhandle_free(TPageInputValue_String(value->fWords[0]));
            break;
        case TOVA_PAGEINPUT_VALUE_FILE_FULLPATH:
            if (value->fWords[0])
                tova_std_vhandle_free(TPageInputValue_String(value->fWords[0]));
            if (value->fWords[1])
                tova_std_vhandle_free(TPageInputValue_String(value->fWords[1]));
            break;
        default:
            break;
        }
    }
    // Type and words are cleared together, so a second tidy finds NONE and frees nothing.
    std::memset(value->fWords, 0, sizeof value->fWords);
    value->fValueType = TOVA_PAGEINPUT_VALUE_NONE;
}

// ---- Items ------------------------------------------------------------------------------------
tova_bool TPageDepot_ReadPageInput(TPageDepot* depot, tova_pix input, TPageInput* out)
{
    // Zeroed before anything else, so fields beyond the type's length read as 0 or nil, and so
    // does the whole record on failure.
    std::memset(out, 0, sizeof *out);
    if (!input)
        return tova_false;
    const auto* bytes = static_cast<const unsigned char*>(TTree_LockItem(&depot->fTree, input));
    int32_t type = 0;
    // The type is read first because it tells how many bytes the item has; this needs fInputType
    // to stay the first field. The strings in the copy are the item's own handles, so whoever
    // frees or replaces one must write the record back.
    std::memcpy(&type, bytes, sizeof type);
    const int32_t size = TPageInput_RecordSize(type);
    if (size > 0)
        std::memcpy(out, bytes, size_t(size));
    TTree_UnlockItem(&depot->fTree, input);
    return size > 0 ? tova_true : tova_false;
}
void TPageDepot_WritePageInput(TPageDepot* depot, tova_pix input, const TPageInput* record)
{
    // The length follows the record's type, not the item's, so the record must have the type the
    // item was made with. A longer type would write past the end of the item.
    const int32_t size = TPageInput_RecordSize(record->uCommon.fInputType);
    if (!input || size <= 0)
        return;
    std::memcpy(TTree_LockItem(&depot->fTree, input), record, size_t(size));
    TTree_UnlockItem(&depot->fTree, input);
}
tova_bool TPageDepot_ReadForm(TPageDepot* depot, tova_pix form, TPageForm* out)
{
    std::memset(out, 0, sizeof *out);
    if (!form)
        return tova_false;
    std::memcpy(out, TTree_LockItem(&depot->fTree, form), sizeof *out);
    TTree_UnlockItem(&depot->fTree, form);
    return tova_true;
}

// ---- Forms ------------------------------------------------------------------------------------
tova_bool TPageDepot_FormsInitialize(TPageDepot* depot)
{
    // The form made here is the first under the font-independent form root, and
    // TPageDepot_ImplicitForm finds it by that place, so this has to run before any form of the
    // page is added.
    return TPageForm_New(depot, nullptr) ? tova_true : tova_false;
}

tova_pix TPageDepot_ImplicitForm(TPageDepot* depot)
{
    // Nil before the form root exists. The implicit form takes the controls whose info names no
    // form.
    return depot->fFormRoot ? TTree_FirstChild(&depot->fTree, depot->fFormRoot) : tova_pix_nil;
}

// With a nil form the item stays all zero, which is how the implicit form is made. Otherwise the
// new form gets its own copy of fAccept and its own references to the action and target.
tova_pix TPageForm_New(TPageDepot* depot, const TPageForm* form)
{
    TTree* tree = &depot->fTree;
    const tova_pix pix = TTree_AddZeroNode(tree, int32_t(sizeof(TPageForm)));
    if (!pix)
        return tova_pix_nil;
    if (form) {
        TPageForm copy = *form;
        bool failed = false;
        copy.fAccept = Copy(form->fAccept, &failed);
        // Checked before the action and target are taken, so this return has only the unlinked
        // item to undo.
        if (failed) {
            TTree_Remove(tree, pix);
            return tova_pix_nil;
        }
        // The references taken here are given back in TPageDepot_TidyForms by lowering the count
        // by one.
        if (copy.fAction)
            copy.fAction = FixedString_NewFS(copy.fAction);
        if (copy.fTarget)
            copy.fTarget = FixedString_NewFS(copy.fTarget);
        std::memcpy(TTree_LockItem(tree, pix), &copy, sizeof copy);
        TTree_UnlockItem(tree, pix);
    }
    // Appended last, since a form's place among its siblings is the form number the history looks
    // it up by.
    TTree_ChainChildAfter(tree, depot->fFormRoot, TTree_LastChild(tree, depot->fFormRoot), pix);
    return pix;
}

// Releases what forms and controls hold but leaves the items in the tree, zeroing the forms and
// writing nil strings into the controls, so the same string is not freed again by a second run.
void TPageDepot_TidyForms(TPageDepot* depot)
{
    TTree* tree = &depot->fTree;
    if (depot->fFormRoot) {
        for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form)) {
            for (tova_pix pix = TTree_FirstChild(tree, form); pix; pix = NextInSubtree(tree, form, pix)) {
                TPageInput rec;
                if (!TPageDepot_ReadPageInput(depot, pix, &rec))
                    continue;
                const int32_t type = rec.uCommon.fInputType;
                // Options and groups carry their select's window in fWindow, so only types below
                // OPTION may delete it; otherwise a select with three options would have its
                // window deleted four times.
                if (type < TOVA_PAGEINPUT_OPTION && rec.uCommon.fWindow && gHost && gHost->fDeletePageInputProc)
                    gHost->fDeletePageInputProc(rec.uCommon.fWindow);
                FreeStrings(&rec);
                // Puts the nil handles back into the item, which still holds the freed ones until
                // now.
                TPageDepot_WritePageInput(depot, pix, &rec);
            }
            TPageForm record;
            TPageDepot_ReadForm(depot, form, &record);
            if (record.fAction)
                TFixedString_ChangeRefCount(record.fAction, -1);
            if (record.fTarget)
                TFixedString_ChangeRefCount(record.fTarget, -1);
            Free(&record.fAccept);
            // Cleared after the references are dropped, so the item no longer names an action,
            // target or accept list.
            std::memset(TTree_LockItem(tree, form), 0, sizeof record);
            TTree_UnlockItem(tree, form);
        }
    }
    // The window history's form store goes with the page.
    depot->fForms = nullptr;
    depot->fFormCount = 0;
}

// ---- Controls ---------------------------------------------------------------------------------
void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix element, int32_t charset)
{
    std::memset(info, 0, sizeof *info);
    info->fElement = element;
    info->fCharset = charset;
    info->fInputType = TOVA_PAGEINPUT_TEXT;
    // -1 is also what TPageInput_MakeSpec and TPageInput_GetProperty give for types that have no
    // maximum length, so 0 stays a real limit.
    info->fMaxLength = -1;
    info->fTextColor = 0;
    info->fBackgroundColor = TOVA_PAGEINPUT_NO_COLOR;
}

// The label of a submit or reset button whose page gave no value. The host's own text comes first,
// then a Japanese label for Japanese character sets, then the English word. The answer is a new
// string the caller keeps, nil without memory.
TString TPageInput_DefaultLabel(TPageDepot*, int32_t type, int32_t charset)
{
    const char* text = nullptr;
    int32_t length = 0;
    // A host that answers yes but leaves the text nil falls through to the built-in labels.
    if (gHost && gHost->fGetDefaultLabelProc && gHost->fGetDefaultLabelProc(type, charset, &text, &length) && text)
        return String_NewSS(text, length);
    const bool reset = type == TOVA_PAGEINPUT_RESET;
    if (CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_JAPANESE) {
        static const char kSubmit[] = {'\x90', '\x01', '\x4F', '\xE1'};
        static const char kReset[] = {'\x30', '\xEA', '\x30', '\xBB', '\x30', '\xC3', '\x30', '\xC8'};
        // The built-in text is UTF-16BE and has to reach the page's charset, so it is converted
        // into an empty string through an editor, which must be closed before the string is used
        // or freed.
        const TString label = String_NewSS(nullptr, 0);
        if (!label)
            return tova_vhandle_nil;
        TStringEditor editor;
        TStringEditor_Open(label, &editor);
        const tova_bool ok = reset ? TStringEditor_InsertConvertedSS(label, &editor, kReset, int32_t(sizeof kReset),
                                                                     TOVA_CHARSET_UTF_16BE, charset, nullptr)
                                   : TStringEditor_InsertConvertedSS(label, &editor, kSubmit, int32_t(sizeof kSubmit),
                                                                     TOVA_CHARSET_UTF_16BE, charset, nullptr);
        TStringEditor_Close(label, &editor);
        if (ok)
            return label;
        // A failed conversion gives no label at all, and TPageInput_New then fails as it does
        // without memory.
        tova_std_vhandle_free(label);
        return tova_vhandle_nil;
    }
    return String_NewCS(reset ? "Reset" : "Submit");
}

// Describes an existing item to the host. It reads the item from the tree, so changes in a
// caller's record must be written before the call.
void TPageInput_MakeSpec(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TAWSPageInputSpec* spec)
{
    std::memset(spec, 0, sizeof *spec);
    TPageInput rec;
    // The spec is already zeroed, so an unreadable item gives an empty one.
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return;
    const int32_t type = rec.uCommon.fInputType;
    const uint32_t flag = rec.uCommon.fFlag;
    spec->fInputType = type;
    // The strings in the spec are the record's own handles, not copies: the spec must not be used
    // after the record's strings change, and its receiver must not free them.
    spec->fValue = rec.uCommon.fValue;
    spec->fCharset = rec.uCommon.fCharset;
    spec->fMaxLength = -1;
    spec->fChecked = (flag & TOVA_PAGEINPUT_FLAG_CHECKED) != 0;
    spec->fMultiple = (flag & TOVA_PAGEINPUT_FLAG_MULTIPLE) != 0;
    spec->fDisabled = (flag & TOVA_PAGEINPUT_FLAG_DISABLED) != 0;
    spec->fReadOnly = (flag & TOVA_PAGEINPUT_FLAG_READONLY) != 0;
    spec->fRequired = (flag & TOVA_PAGEINPUT_FLAG_REQUIRED) != 0;
    spec->fInput = input;
    spec->fForm = rec.uCommon.fForm;
    spec->fName = rec.uCommon.fName;
    // Options and groups have no control part, so their records hold no colours to read.
    if (type < TOVA_PAGEINPUT_OPTION) {
        spec->fTextColor = rec.uControl.fTextColor;
        spec->fBackgroundColor = rec.uControl.fBackgroundColor;
    }
    if (HasTextPart(type)) {
        spec->fSize = rec.uControl.uText.fSize;
        spec->fMaxLength = rec.uControl.uText.fMaxLength;
        spec->fFormat = rec.uControl.uText.fFormat;
        if (type == TOVA_PAGEINPUT_FILE)
            spec->fAccept = rec.uControl.uText.fAccept;
        if (type == TOVA_PAGEINPUT_TEXTAREA) {
            spec->fRows = rec.uControl.uText.fRows;
            spec->fCols = rec.uControl.uText.fCols;
        }
    } else if (type == TOVA_PAGEINPUT_SELECT) {
        // 0 leaves the host its own default rows for the kind of select.
        spec->fSize = rec.uControl.uSelect.fSize;
        // For a select fRows carries the number of options made so far, not a height; a select
        // that has just been made gives 0.
        spec->fRows = rec.uControl.uSelect.fOptionCount;
    }
    // Input mode and text direction are not kept in the record, so they are known only while the
    // info is at hand. With nil info both stay 0.
    if (info) {
        spec->fInputMode = info->fInputMode;
        spec->fTextStyle = TextStyleOf(info);
    }
}

// Asks the host how large the control would be under a new spec and stores the answer. True means
// the host's size changed, for example from 120 by 20 to 140 by 20, and the caller has reason to
// lay out again.
tova_bool TPageInput_UpdateHostSize(TPageDepot* depot, tova_pix input, TAWSPageInputSpec* spec)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec) || rec.uCommon.fInputType >= TOVA_PAGEINPUT_OPTION)
        return tova_false;
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_SIZE;
    // The first word carries the spec's address in and the width out, the second the height out,
    // so the spec must stay alive during the call.
    value.fWords[0] = intptr_t(spec);
    if (!AskHost(rec, &value))
        return tova_false;
    TPageInputControlPart& c = rec.uControl;
    // Compared before the next lines overwrite the old host size. The layout size is set to the
    // host's even when nothing differs.
    const bool differs = c.fHostWidth != int32_t(value.fWords[0]) || c.fHostHeight != int32_t(value.fWords[1]);
    c.fWidth = c.fHostWidth = int32_t(value.fWords[0]);
    c.fHeight = c.fHostHeight = int32_t(value.fWords[1]);
    TPageDepot_WritePageInput(depot, input, &rec);
    return differs ? tova_true : tova_false;
}

// Makes any control except options and groups, which have their own makers. The order is: item,
// strings, flags, history, host window, then linking into the form. The item stays unlinked until
// the end, so a failure on the way has nothing to unlink.
tova_pix TPageInput_New(TPageDepot* depot, const TPageInputInfo* info)
{
    const int32_t type = info->fInputType;
    // SELECT is the last type accepted here; the types above it need a select to belong to.
    if (type < 0 || type > TOVA_PAGEINPUT_SELECT) {
        TOVA_ASSERT_MSG(false, "TPageInput_New: input type out of range");
        return tova_pix_nil;
    }
    TTree* tree = &depot->fTree;
    const tova_pix pix = TTree_AddZeroNode(tree, TPageInput_RecordSize(type));
    if (!pix)
        return tova_pix_nil;
    TPageInput rec{};
    TPageInputCommon& common = rec.uCommon;
    common.fInputType = type;
    common.fElement = info->fElement;
    common.fForm = info->fForm;
    common.fCharset = info->fCharset;
    bool failed = false;
    common.fName = NewText(info->fName, &failed);
    // A page value that is present but empty is kept as it is; only a missing one falls back to
    // "on" for checks or to the default label for submit and reset.
    if (info->fValue.fText) {
        common.fValue = NewText(info->fValue, &failed);
        // One-line fields take no line breaks. They go before the default is copied, so value and
        // default start out equal.
        if (common.fValue && (type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD))
            TString_RemoveChar(common.fValue, '\n');
    } else if (IsCheckable(type)) {
        common.fValue = String_NewCS("on");
        failed = failed || !common.fValue;
    } else if (type == TOVA_PAGEINPUT_SUBMIT || type == TOVA_PAGEINPUT_RESET) {
        common.fValue = TPageInput_DefaultLabel(depot, type, info->fCharset);
        failed = failed || !common.fValue;
    }
    // Copied before the history is consulted, so a later reset finds the page's value and not the
    // restored one.
    common.fDefaultValue = Copy(common.fValue, &failed);
    TPageInputControlPart& control = rec.uControl;
    // -1 until the host has given a size; the -1 goes out to no one if the window is made, and
    // becomes 0 below if it is not.
    control.fWidth = control.fHeight = control.fHostWidth = control.fHostHeight = -1;
    control.fTextColor = info->fTextColor;
    control.fBackgroundColor = info->fBackgroundColor;
    if (HasTextPart(type)) {
        control.uText.fFormat = NewText(info->fFormat, &failed);
        control.uText.fSize = info->fSize;
        control.uText.fMaxLength = info->fMaxLength;
        if (type == TOVA_PAGEINPUT_FILE)
            control.uText.fAccept = NewText(info->fAccept, &failed);
        if (type == TOVA_PAGEINPUT_TEXTAREA) {
            control.uText.fRows = info->fRows;
            control.uText.fCols = info->fCols;
        }
    } else if (type == TOVA_PAGEINPUT_SELECT) {
        control.uSelect.fSize = info->fSize;
    }
    // Every string above reports into the one flag, so a single test undoes them all.
    if (failed) {
        FreeStrings(&rec);
        TTree_Remove(tree, pix);
        return tova_pix_nil;
    }
    // In a read-only depot each control is both read-only and disabled, whatever the page said.
    const bool read_only_page = (depot->fFlag & TOVA_DEPOT_READONLY) != 0;
    uint32_t flag = 0;
    if (info->fReadOnly || read_only_page)
        flag |= TOVA_PAGEINPUT_FLAG_READONLY;
    if (info->fDisabled || read_only_page)
        flag |= TOVA_PAGEINPUT_FLAG_DISABLED;
    // The page's state sets the current and the default bit together. User and script changes move
    // the current bit, and a reset copies the default bit back over it.
    if (info->fChecked)
        flag |= TOVA_PAGEINPUT_FLAG_CHECKED | TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED;
    if (info->fMultiple)
        flag |= TOVA_PAGEINPUT_FLAG_MULTIPLE;
    if (info->fRequired)
        flag |= TOVA_PAGEINPUT_FLAG_REQUIRED;
    common.fFlag = flag;
    TPageDepot_WritePageInput(depot, pix, &rec);
    // Must run while the item is still unlinked: its place in the form is counted as the number of
    // controls already there, so after two others it is 2. Linked first, it would count itself and
    // look up 3.
    if (RestoreFromHistory(depot, info, 0, &rec))
        TPageDepot_WritePageInput(depot, pix, &rec);

    // These two are given no host control, so they keep a zero window and nothing is pushed to or
    // asked from the host for them.
    if (type != TOVA_PAGEINPUT_HIDDEN && type != TOVA_PAGEINPUT_IMAGE) {
        TAWSPageInputSpec spec;
        // TPageInput_MakeSpec reads the item and not rec, which is why the restored record was
        // written just before. The host thus starts with the history's value.
        TPageInput_MakeSpec(depot, pix, info, &spec);
        int32_t width = 0, height = 0;
        const intptr_t window = gHost && gHost->fNewPageInputProc ? gHost->fNewPageInputProc(&spec, &width, &height) : 0;
        if (window) {
            common.fWindow = window;
            control.fWidth = control.fHostWidth = width;
            control.fHeight = control.fHostHeight = height;
        } else {
            // A refusal is reported but does not fail the call: the control stays in the form,
            // with its value and no window.
            PostLoadError(depot, TOVA_PAGEFORM_ERR_HOST_REFUSED);
        }
    }
    // Covers HIDDEN, IMAGE and refused controls alike: without a window the size is 0 by 0.
    if (!common.fWindow)
        control.fWidth = control.fHeight = control.fHostWidth = control.fHostHeight = 0;
    TPageDepot_WritePageInput(depot, pix, &rec);
    // A control without a form is linked under the implicit form, while its fForm stays nil. Code
    // that needs the real parent must ask the tree, as TPageInput_CheckRadio does.
    const tova_pix parent = info->fForm ? info->fForm : TPageDepot_ImplicitForm(depot);
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), pix);
    return pix;
}

namespace {

// A select's new group or option, unlinked, with the common fields taken
// from the info and its select; nil without a select or memory.
tova_pix NewSelectItem(TPageDepot* depot, const TPageInputInfo* info, int32_t type, TPageInput* out_select,
                       TPageInput* out_group, bool* out_in_group, TPageInput* out)
{
    if (!TPageDepot_ReadPageInput(depot, info->fSelect, out_select) ||
        out_select->uCommon.fInputType != TOVA_PAGEINPUT_SELECT) {
        TOVA_ASSERT_MSG(false, "an option or group needs its select");
        return tova_pix_nil;
    }
    *out_in_group = TPageDepot_ReadPageInput(depot, info->fOptGroup, out_group) &&
                    out_group->uCommon.fInputType == TOVA_PAGEINPUT_OPTGROUP;
    // Made only after the select is known to be good, so the check above can return without
    // undoing anything.
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, TPageInput_RecordSize(type));
    if (!pix)
        return tova_pix_nil;
    std::memset(out, 0, sizeof *out);
    out->uCommon.fInputType = type;
    out->uCommon.fElement = info->fElement;
    // Form and window come from the select, not the info. The host has no window for a single
    // option, so calls about options go to the select's window with an option number.
    out->uCommon.fForm = out_select->uCommon.fForm;
    out->uCommon.fCharset = info->fCharset;
    out->uCommon.fWindow = out_select->uCommon.fWindow;
    out->uCommon.fFlag = info->fDisabled ? uint32_t(TOVA_PAGEINPUT_FLAG_DISABLED) : 0u;
    return pix;
}

}  // namespace

tova_pix TPageOptGroup_New(TPageDepot* depot, const TPageInputInfo* info)
{
    TPageInput select, parent_group, rec;
    bool has_parent = false;
    const tova_pix pix =
        NewSelectItem(depot, info, TOVA_PAGEINPUT_OPTGROUP, &select, &parent_group, &has_parent, &rec);
    if (!pix)
        return tova_pix_nil;
    TTree* tree = &depot->fTree;
    rec.uOptGroup.fSelect = info->fSelect;
    // A group may sit in another group; without a valid parent it belongs to the select itself.
    rec.uOptGroup.fParentGroup = has_parent ? info->fOptGroup : tova_pix_nil;
    bool failed = false;
    rec.uOptGroup.fLabel = NewText(info->fLabel, &failed);
    // The label is the only string made here and it is the one that failed, so only the item has
    // to go.
    if (failed) {
        TTree_Remove(tree, pix);
        return tova_pix_nil;
    }
    if (rec.uCommon.fWindow) {
        TAWSPageInputSpec spec{};
        spec.fInputType = TOVA_PAGEINPUT_OPTGROUP;
        spec.fCharset = info->fCharset;
        spec.fDisabled = info->fDisabled;
        spec.fInput = pix;
        // 0 stands for the top level of the list. A parent group the host refused also has 0, so
        // its children land at the top level there while the tree keeps the nesting.
        spec.fHostGroup = has_parent ? parent_group.uOptGroup.fHostGroup : 0;
        spec.fLabel = rec.uOptGroup.fLabel;
        int32_t group = 0;
        if (gHost && gHost->fNewPageOptGroupProc && gHost->fNewPageOptGroupProc(rec.uCommon.fWindow, &spec, &group))
            rec.uOptGroup.fHostGroup = group;
        else
            PostLoadError(depot, TOVA_PAGEFORM_ERR_HOST_REFUSED);
    }
    TPageDepot_WritePageInput(depot, pix, &rec);
    // Linked under the group when there is one, so a walk from the select must descend with
    // NextInSubtree to reach every option.
    const tova_pix parent = has_parent ? info->fOptGroup : info->fSelect;
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), pix);
    return pix;
}

// Adds an option at the end of its select or group and raises the select's count. The host is told
// only if the select has a window; the tree gets the option either way.
tova_pix TPageOption_New(TPageDepot* depot, const TPageInputInfo* info)
{
    TPageInput select, group, rec;
    bool in_group = false;
    const tova_pix pix = NewSelectItem(depot, info, TOVA_PAGEINPUT_OPTION, &select, &group, &in_group, &rec);
    if (!pix)
        return tova_pix_nil;
    TTree* tree = &depot->fTree;
    uint32_t flag = rec.uCommon.fFlag;
    if (info->fSelected)
        flag |= TOVA_PAGEINPUT_FLAG_SELECTED | TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED;
    rec.uCommon.fFlag = flag;
    rec.uOption.fSelect = info->fSelect;
    rec.uOption.fOptGroup = in_group ? info->fOptGroup : tova_pix_nil;
    bool failed = false;
    rec.uOption.fLabel = NewText(info->fLabel, &failed);
    rec.uCommon.fValue = NewText(info->fValue, &failed);
    rec.uCommon.fDefaultValue = Copy(rec.uCommon.fValue, &failed);
    // An option without text gets an empty string and not nil, so a nil fText can only mean that
    // memory ran out.
    rec.uOption.fText = info->fText.fText ? NewText(info->fText, &failed) : String_NewSS("", 0);
    failed = failed || !rec.uOption.fText;
    if (failed) {
        FreeStrings(&rec);
        TTree_Remove(tree, pix);
        return tova_pix_nil;
    }
    (void)RestoreFromHistory(depot, info, select.uControl.uSelect.fOptionCount, &rec);
    // Read again because the history may have changed the selected bit, and the host should be
    // given the restored state.
    flag = rec.uCommon.fFlag;
    if (rec.uCommon.fWindow) {
        TAWSPageInputSpec spec{};
        spec.fInputType = TOVA_PAGEINPUT_OPTION;
        spec.fCharset = info->fCharset;
        spec.fDisabled = info->fDisabled;
        spec.fInput = pix;
        spec.fOption = pix;
        spec.fHostGroup = in_group ? group.uOptGroup.fHostGroup : 0;
        spec.fLabel = rec.uOption.fLabel;
        spec.fText = rec.uOption.fText;
        spec.fSelected = (flag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0;
        // As with other controls, a refusal is reported and the option is kept. Its number in the
        // tree may then differ from the number the host counts.
        if (!gHost || !gHost->fNewPageOptionProc || !gHost->fNewPageOptionProc(rec.uCommon.fWindow, &spec))
            PostLoadError(depot, TOVA_PAGEFORM_ERR_HOST_REFUSED);
    }
    TPageDepot_WritePageInput(depot, pix, &rec);
    const tova_pix parent = in_group ? info->fOptGroup : info->fSelect;
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), pix);
    // The count also served as this option's number for the history, since TPageOption_Index
    // cannot find an unlinked item. The record written here was read at the start, so nothing in
    // between may change the select's item.
    ++select.uControl.uSelect.fOptionCount;
    TPageDepot_WritePageInput(depot, info->fSelect, &select);
    return pix;
}

// The option's number in document order, counted through groups, which take no number themselves.
// With A, a group (B, C) and D, the option D is number 3. Each call walks the list from its start.
int32_t TPageOption_Index(TPageDepot* depot, tova_pix option)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, option, &rec) || rec.uCommon.fInputType != TOVA_PAGEINPUT_OPTION)
        return -1;
    TTree* tree = &depot->fTree;
    const tova_pix select = rec.uOption.fSelect;
    int32_t index = 0;
    for (tova_pix pix = TTree_FirstChild(tree, select); pix; pix = NextInSubtree(tree, select, pix)) {
        if (pix == option)
            return index;
        if (TypeOf(depot, pix) == TOVA_PAGEINPUT_OPTION)
            ++index;
    }
    // Reached when the option is not linked under its select, as while it is being made.
    return -1;
}

tova_pix TPageInput_SelectOption(TPageDepot* depot, tova_pix select, tova_pix option, int32_t n)
{
    // True when both are given or neither is; exactly one is wanted.
    if ((select != tova_pix_nil) == (option != tova_pix_nil)) {
        TOVA_ASSERT_MSG(false, "TPageInput_SelectOption: give a select or an option");
        return tova_pix_nil;
    }
    if (option) {
        TPageInput rec;
        if (!TPageDepot_ReadPageInput(depot, option, &rec) || rec.uCommon.fInputType != TOVA_PAGEINPUT_OPTION)
            return tova_pix_nil;
        select = rec.uOption.fSelect;
        // With an option, n is a step from it: option number 2 with n = -1 looks for number 1.
        n += TPageOption_Index(depot, option);
    }
    // A step to before the first option ends here; a step past the last one runs out of the loop
    // and gives nil as well.
    if (n < 0)
        return tova_pix_nil;
    TTree* tree = &depot->fTree;
    // The type test stands first, so groups do not use up n. With n = 1 the first option lowers it
    // to 0 and the second one is returned.
    for (tova_pix pix = TTree_FirstChild(tree, select); pix; pix = NextInSubtree(tree, select, pix))
        if (TypeOf(depot, pix) == TOVA_PAGEINPUT_OPTION && n-- == 0)
            return pix;
    return tova_pix_nil;
}

// Removes the option from the host, its strings, the list and the select's count. With out given,
// the unlinked item is handed to the caller, who then has to remove it; otherwise it is removed
// here.
void TPageOption_Delete(TPageDepot* depot, tova_pix option, tova_pix* out)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, option, &rec) || rec.uCommon.fInputType != TOVA_PAGEINPUT_OPTION) {
        TOVA_ASSERT_MSG(false, "TPageOption_Delete: not an option");
        return;
    }
    // The host goes first, because the option's number can only be counted while it is still
    // linked.
    if (rec.uCommon.fWindow && gHost && gHost->fRemovePageOptionProc)
        gHost->fRemovePageOptionProc(rec.uCommon.fWindow, TPageOption_Index(depot, option));
    const tova_pix select = rec.uOption.fSelect;
    FreeStrings(&rec);
    // Keeps the type, so the write has the right length and an item handed out still reads as an
    // option, now without strings, select or window.
    TPageInput empty{};
    empty.uCommon.fInputType = TOVA_PAGEINPUT_OPTION;
    TPageDepot_WritePageInput(depot, option, &empty);
    TTree_Unchain(&depot->fTree, option);
    if (out)
        *out = option;
    else
        TTree_Remove(&depot->fTree, option);
    TPageInput sel;
    if (TPageDepot_ReadPageInput(depot, select, &sel)) {
        // Keeps the count equal to the options in the list; the next new option takes its history
        // number from it.
        --sel.uControl.uSelect.fOptionCount;
        TPageDepot_WritePageInput(depot, select, &sel);
    }
}

// Passes the caller's question straight on, so value must already carry the type and any words the
// host expects. False when there is no item, window or answer.
tova_bool TPageInput_AskHost(TPageDepot* depot, tova_pix input, TPageInputValue* value)
{
    TPageInput rec;
    return TPageDepot_ReadPageInput(depot, input, &rec) && AskHost(rec, value) ? tova_true : tova_false;
}

// ---- Values -----------------------------------------------------------------------------------
void TPageInput_PushValue(TPageDepot* depot, tova_pix input, const TPageInput* record)
{
    TPageInput rec;
    if (!record) {
        if (!TPageDepot_ReadPageInput(depot, input, &rec))
            return;
        record = &rec;
    }
    if (!record->uCommon.fWindow)
        return;
    const int32_t type = record->uCommon.fInputType;
    TPageInputValue value{};
    if (IsTextLike(type)) {
        value.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
        // The record's own handle is lent to the host here, not a copy.
        value.fWords[0] = TPageInputValue_Word(record->uCommon.fValue);
        value.fWords[1] = record->uCommon.fCharset;
    } else if (IsCheckable(type)) {
        value.fValueType = TOVA_PAGEINPUT_VALUE_CHECKED;
        value.fWords[0] = (record->uCommon.fFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? 1 : 0;
    } else if (type == TOVA_PAGEINPUT_OPTION) {
        value.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
        value.fWords[0] = (record->uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) ? 1 : 0;
        // The window belongs to the select, so the number tells the host which option is meant. It
        // is counted in the tree, so the option must be linked.
        value.fWords[1] = TPageOption_Index(depot, input);
    } else {
        // Selects, groups, hidden fields and buttons have no state to send this way; a select's
        // state goes option by option.
        return;
    }
    (void)SendToHost(*record, &value);
}

namespace {

// VALUE picks the current bit and DEFAULT the page's own; with both, both move, and with neither
// the flags stay as they are. A user's click passes VALUE alone and leaves the default for a later
// reset.
void SetBits(uint32_t* flag, uint32_t value_bit, uint32_t default_bit, uint32_t flags, bool on)
{
    uint32_t bits = 0;
    if (flags & TOVA_INPUT_FLAG_VALUE)
        bits |= value_bit;
    if (flags & TOVA_INPUT_FLAG_DEFAULT)
        bits |= default_bit;
    *flag = on ? (*flag | bits) : (*flag & ~bits);
}
// Makes one bit follow another: resetting copies default to current, and saving copies current to
// saved.
void CopyBit(uint32_t* flag, uint32_t to, uint32_t from)
{
    *flag = (*flag & from) ? (*flag | to) : (*flag & ~to);
}

// A text value's copies into the record; false without memory (the record keeps its texts).
bool TakeText(TPageInput* rec, const TPageInputValue* value, uint32_t flags)
{
    // Copies are made before anything is released, so running out of memory leaves the record
    // whole, and the new text may even be the string the record already holds. A nil text is
    // stored as the empty string.
    const TString text = TPageInputValue_String(value->fWords[0]);
    bool failed = false;
    TString def = tova_vhandle_nil, cur = tova_vhandle_nil;
    if (flags & TOVA_INPUT_FLAG_DEFAULT)
        def = text ? Copy(text, &failed) : String_NewSS("", 0);
    if (flags & TOVA_INPUT_FLAG_VALUE)
        cur = text ? Copy(text, &failed) : String_NewSS("", 0);
    // The nil tests are needed besides failed, which only Copy sets; an empty string that could
    // not be made shows only as nil.
    if (failed || ((flags & TOVA_INPUT_FLAG_DEFAULT) && !def) || ((flags & TOVA_INPUT_FLAG_VALUE) && !cur)) {
        Free(&def);
        Free(&cur);
        return false;
    }
    if (flags & TOVA_INPUT_FLAG_DEFAULT) {
        Free(&rec->uCommon.fDefaultValue);
        rec->uCommon.fDefaultValue = def;
    }
    if (flags & TOVA_INPUT_FLAG_VALUE) {
        Free(&rec->uCommon.fValue);
        rec->uCommon.fValue = cur;
    }
    return true;
}
// Puts a copy of the default text into the current value. The copy is made first, so without
// memory the old value stays.
bool ResetText(TPageInput* rec)
{
    bool failed = false;
    TString cur = rec->uCommon.fDefaultValue ? Copy(rec->uCommon.fDefaultValue, &failed) : TString(String_NewSS("", 0));
    if (!cur)
        return false;
    Free(&rec->uCommon.fValue);
    rec->uCommon.fValue = cur;
    return true;
}

}  // namespace

// A nil value means reset to the page's default. Otherwise flags choose what the value replaces:
// VALUE the current state, DEFAULT the default. NOTIFY also sends the result to the host. Code
// that got its value from the host leaves NOTIFY out, since the host already shows it.
tova_bool TPageInput_SetValue(TPageDepot* depot, tova_pix input, const TPageInputValue* value, uint32_t flags)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec)) {
        TOVA_ASSERT_MSG(false, "TPageInput_SetValue: input type out of range");
        return tova_false;
    }
    const int32_t type = rec.uCommon.fInputType;
    bool ok = true;
    switch (type) {
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
        if (value) {
            if (value->fValueType != TOVA_PAGEINPUT_VALUE_CHECKED) {
                TOVA_ASSERT_MSG(false, "TPageInput_SetValue: a check value is wanted");
                return tova_false;
            }
            SetBits(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_CHECKED, TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED, flags,
                    value->fWords[0] != 0);
        } else if (type == TOVA_PAGEINPUT_RADIO && (rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED)) {
            // The group's others go off with it; that pushes every state itself.
            TPageInput_CheckRadio(depot, input);
            // The common write below is skipped on purpose: TPageInput_CheckRadio has already
            // stored this item, and the record read above is older than that.
            return tova_true;
        } else {
            // A check box, or a radio that is not the default, follows its own default bit without
            // touching other controls.
            CopyBit(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_CHECKED, TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED);
        }
        break;
    case TOVA_PAGEINPUT_FILE:
        // The page and its scripts never choose a path: only the user's control sets one.
        if (value) {
            if (value->fValueType != TOVA_PAGEINPUT_VALUE_TEXT) {
                TOVA_ASSERT_MSG(false, "TPageInput_SetValue: a text value is wanted");
                return tova_false;
            }
            // Both bits are needed before a path is taken, and only the current value is replaced,
            // even if DEFAULT was passed. A call without them changes nothing and still answers
            // true.
            const uint32_t user_value = TOVA_INPUT_FLAG_USER | TOVA_INPUT_FLAG_VALUE;
            if ((flags & user_value) == user_value)
                ok = TakeText(&rec, value, TOVA_INPUT_FLAG_VALUE);
            // Written before the path is checked, because TakeText has freed the old string and
            // the item would otherwise keep its handle.
            TPageDepot_WritePageInput(depot, input, &rec);
            const uint32_t user_notify = TOVA_INPUT_FLAG_USER | TOVA_INPUT_FLAG_NOTIFY;
            if (ok && (flags & user_notify) == user_notify && rec.uCommon.fValue) {
                char* path = static_cast<char*>(tova_std_vhandle_lock(rec.uCommon.fValue));
                const bool accepted =
                    TPageDepot_CheckFilePath(depot, path, int32_t(std::strlen(path))) != 0;
                tova_std_vhandle_unlock(rec.uCommon.fValue);
                // The path is kept in the record either way and goes to the host only when
                // accepted. TPageDepot_CheckFilePath answers false here, so this push does not
                // happen.
                if (accepted)
                    TPageInput_PushValue(depot, input, &rec);
            }
            return ok ? tova_true : tova_false;
        }
        {
            // A reset empties the field instead of going back to fDefaultValue. The common code
            // below stores it and, with NOTIFY, empties the host's field too.
            const TString empty = String_NewSS("", 0);
            if (!empty)
                return tova_false;
            Free(&rec.uCommon.fValue);
            rec.uCommon.fValue = empty;
        }
        break;
    case TOVA_PAGEINPUT_SELECT:
    case TOVA_PAGEINPUT_OPTGROUP:
        // Neither has a value of its own: a select's state is that of its options, which are set
        // one by one.
        return tova_true;
    case TOVA_PAGEINPUT_OPTION:
        // An option takes two kinds of value: a selection moves its bits, and a text replaces its
        // submitted value.
        if (value && value->fValueType == TOVA_PAGEINPUT_VALUE_SELECTED)
            SetBits(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_SELECTED, TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED, flags,
                    value->fWords[0] != 0);
        else if (value && value->fValueType == TOVA_PAGEINPUT_VALUE_TEXT)
            ok = TakeText(&rec, value, flags);
        else if (value) {
            TOVA_ASSERT_MSG(false, "TPageInput_SetValue: an option takes a selection or a text");
            return tova_false;
        } else
            CopyBit(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_SELECTED, TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED);
        break;
    default:
        if (value && value->fValueType != TOVA_PAGEINPUT_VALUE_TEXT) {
            TOVA_ASSERT_MSG(false, "TPageInput_SetValue: a text value is wanted");
            return tova_false;
        }
        // Covers the text types except FILE, and also HIDDEN and the buttons, whose value is
        // stored although TPageInput_PushValue sends nothing for them.
        ok = value ? TakeText(&rec, value, flags) : ResetText(&rec);
        break;
    }
    // Needed after every replaced string, since the item still holds the freed handle. After a
    // failure the texts are as they were read, so this changes nothing.
    TPageDepot_WritePageInput(depot, input, &rec);
    if (ok && (flags & TOVA_INPUT_FLAG_NOTIFY))
        TPageInput_PushValue(depot, input, &rec);
    return ok ? tova_true : tova_false;
}

// Answers from the record or the host, by type: checks from the record, current text and selection
// from the host, defaults and the remaining values from the record. A string in the answer belongs
// to the caller, who frees it with TPageInputValue_Tidy and own zero.
tova_bool TPageInput_GetValue(TPageDepot* depot, tova_pix input, TPageInputValue* value, tova_bool by_default)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return tova_false;
    const int32_t type = rec.uCommon.fInputType;
    if (IsCheckable(type)) {
        value->fValueType = TOVA_PAGEINPUT_VALUE_CHECKED;
        const uint32_t bit = by_default ? TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED : TOVA_PAGEINPUT_FLAG_CHECKED;
        // Taken from the record without asking the host, so a click must reach the record through
        // TPageInput_SetValue or TPageInput_ToggleCheck to be seen here.
        value->fWords[0] = (rec.uCommon.fFlag & bit) ? 1 : 0;
        return tova_true;
    }
    if (IsTextLike(type)) {
        if (by_default) {
            const TString text =
                rec.uCommon.fDefaultValue ? String_NewTS(rec.uCommon.fDefaultValue) : String_NewSS("", 0);
            if (!text)
                return tova_false;
            value->fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
            value->fWords[0] = TPageInputValue_Word(text);
            return tova_true;
        }
        // What the user has typed is known only to the host. Without a window or an answer the
        // call fails instead of giving the record's older text, and value stays untouched.
        TPageInputValue asked{};
        asked.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
        asked.fWords[1] = rec.uCommon.fCharset;
        if (!AskHost(rec, &asked))
            return tova_false;
        *value = asked;
        return tova_true;
    }
    if (type == TOVA_PAGEINPUT_OPTION) {
        const int32_t index = TPageOption_Index(depot, input);
        if (by_default) {
            value->fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
            value->fWords[0] = (rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED) ? 1 : 0;
            value->fWords[1] = index;
            return tova_true;
        }
        TPageInputValue asked{};
        asked.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
        asked.fWords[1] = index;
        if (!AskHost(rec, &asked))
            return tova_false;
        *value = asked;
        return tova_true;
    }
    // These have no value of their own; callers go through the options.
    if (type == TOVA_PAGEINPUT_SELECT || type == TOVA_PAGEINPUT_OPTGROUP)
        return tova_false;
    const TString source = by_default ? rec.uCommon.fDefaultValue : rec.uCommon.fValue;
    const TString text = source ? String_NewTS(source) : String_NewSS("", 0);
    if (!text)
        return tova_false;
    // Frees what value held before, so here it must come in initialised: NONE, or a value whose
    // strings may be released.
    TPageInputValue_Tidy(value, tova_false);
    value->fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
    value->fWords[0] = TPageInputValue_Word(text);
    return tova_true;
}

namespace {

// The host's current state into the record (VALUE and USER); false when it cannot be read.
bool ReadBack(TPageDepot* depot, tova_pix input)
{
    // Starts as NONE because TPageInput_GetValue may tidy the value before filling it.
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_NONE;
    if (!TPageInput_GetValue(depot, input, &value, tova_false))
        return false;
    // USER lets a file control's path through, which is refused without it. NOTIFY is left out
    // because the state has just come from the host.
    const bool ok = TPageInput_SetValue(depot, input, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_USER) != 0;
    // TPageInput_SetValue made its own copy, so the string from the host is released here, whether
    // or not it was taken.
    TPageInputValue_Tidy(&value, tova_false);
    return ok;
}

}  // namespace

// Remembers the current state as the one TPageInput_IsChanged compares with. If the host cannot be
// read, the state in the record is saved instead.
void TPageInput_SaveState(TPageDepot* depot, tova_pix input)
{
    (void)ReadBack(depot, input);
    // Read only after ReadBack, which may have replaced strings in the item; an earlier copy would
    // hold freed handles and write them back below.
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return;
    const int32_t type = rec.uCommon.fInputType;
    if (IsTextLike(type)) {
        bool failed = false;
        const TString saved = Copy(rec.uCommon.fValue, &failed);
        // Without memory the former saved text stays, and later comparisons go on using it.
        if (failed)
            return;
        Free(&rec.uControl.uText.fSavedValue);
        rec.uControl.uText.fSavedValue = saved;
    } else if (IsCheckable(type)) {
        CopyBit(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_SAVEDCHECKED, TOVA_PAGEINPUT_FLAG_CHECKED);
    } else if (type == TOVA_PAGEINPUT_OPTION) {
        CopyBit(&rec.uCommon.fFlag, TOVA_PAGEINPUT_FLAG_SAVEDSELECTED, TOVA_PAGEINPUT_FLAG_SELECTED);
    } else if (type == TOVA_PAGEINPUT_SELECT) {
        TTree* tree = &depot->fTree;
        // Walks through groups as well; each option reads the host and saves itself.
        for (tova_pix pix = TTree_FirstChild(tree, input); pix; pix = NextInSubtree(tree, input, pix))
            if (TypeOf(depot, pix) == TOVA_PAGEINPUT_OPTION)
                TPageInput_SaveState(depot, pix);
        // The options have written their own items and the select has no saved state, so there is
        // nothing to store.
        return;
    } else {
        return;
    }
    TPageDepot_WritePageInput(depot, input, &rec);
}

// Compares the current state, refreshed from the host when it can be read, with the saved one.
// Until something is saved, the saved text is nil and the saved bit is off, so a text field that
// is not empty or a checked box counts as changed.
tova_bool TPageInput_IsChanged(TPageDepot* depot, tova_pix input)
{
    (void)ReadBack(depot, input);
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return tova_false;
    const int32_t type = rec.uCommon.fInputType;
    const uint32_t flag = rec.uCommon.fFlag;
    bool changed = false;
    if (IsTextLike(type)) {
        changed = !SameText(rec.uCommon.fValue, rec.uControl.uText.fSavedValue);
    } else if (IsCheckable(type)) {
        changed = ((flag & TOVA_PAGEINPUT_FLAG_CHECKED) != 0) != ((flag & TOVA_PAGEINPUT_FLAG_SAVEDCHECKED) != 0);
    } else if (type == TOVA_PAGEINPUT_OPTION) {
        changed = ((flag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0) != ((flag & TOVA_PAGEINPUT_FLAG_SAVEDSELECTED) != 0);
    } else if (type == TOVA_PAGEINPUT_SELECT) {
        const bool pane_checks = depot->fPane && (depot->fPane->fPaneFlag & 0x200u);
        // The options are compared only if the select carries CHANGECHECK or the pane has this
        // bit; otherwise the select counts as unchanged without a look at them.
        if (!(flag & TOVA_PAGEINPUT_FLAG_CHANGECHECK) && !pane_checks)
            return tova_false;
        TTree* tree = &depot->fTree;
        // Stops at the first changed option; one is enough.
        for (tova_pix pix = TTree_FirstChild(tree, input); pix && !changed; pix = NextInSubtree(tree, input, pix))
            if (TypeOf(depot, pix) == TOVA_PAGEINPUT_OPTION)
                changed = TPageInput_IsChanged(depot, pix) != 0;
        // A changed select is saved at once, so the next call answers false until an option
        // changes again. Text and check controls are not saved here and keep answering true.
        if (changed)
            TPageInput_SaveState(depot, input);
    }
    // Only ever set here; an unchanged control does not clear what another one reported.
    if (changed)
        depot->fFlag |= TOVA_DEPOT_FORMS_CHANGED;
    return changed ? tova_true : tova_false;
}

// Puts each control of the form back to the page's state and tells the host. Radios need no extra
// pass: one that is off by default clears itself, and one that is on by default switches the rest
// of its group off. With two defaults in a group, the later one stays on.
void TPageForm_Reset(TPageDepot* depot, tova_pix form)
{
    TTree* tree = &depot->fTree;
    // Controls are direct children of their form, so siblings suffice here; options lie deeper and
    // are handled with their select.
    for (tova_pix pix = TTree_FirstChild(tree, form); pix; pix = TTree_Next(tree, pix)) {
        TPageInput rec;
        if (!TPageDepot_ReadPageInput(depot, pix, &rec))
            continue;
        (void)TPageInput_SetValue(depot, pix, nullptr, TOVA_INPUT_FLAG_NOTIFY);
        if (rec.uCommon.fInputType != TOVA_PAGEINPUT_SELECT)
            continue;
        // last_default is used only to learn whether any option is a default; the first option
        // reset is remembered in case none is.
        tova_pix first = tova_pix_nil, last_default = tova_pix_nil;
        // The oldest handsets reset a list's own children only: options
        // inside a group keep their state.
        const bool children_only = Kernel_Generation().fDepotOldest;
        for (tova_pix item = TTree_FirstChild(tree, pix); item;
             item = children_only ? TTree_Next(tree, item) : NextInSubtree(tree, pix, item)) {
            if (children_only) {
                (void)TPageInput_SetValue(depot, item, nullptr, TOVA_INPUT_FLAG_NOTIFY);
                if (!first)
                    first = item;
                TPageInput child;
                if (TPageDepot_ReadPageInput(depot, item, &child) &&
                    (child.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED))
                    last_default = item;
                continue;
            }
            TPageInput option;
            if (!TPageDepot_ReadPageInput(depot, item, &option) ||
                option.uCommon.fInputType != TOVA_PAGEINPUT_OPTION)
                continue;
            (void)TPageInput_SetValue(depot, item, nullptr, TOVA_INPUT_FLAG_NOTIFY);
            if (!first)
                first = item;
            if (option.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED)
                last_default = item;
        }
        // A list for one choice does not stay empty after a reset: with options A, B and C and no
        // default, A is selected. A list for several choices may stay empty.
        if (!(rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_MULTIPLE) && !last_default) {
            if (!first)
                first = TTree_FirstChild(tree, pix);
            TPageInputValue on{};
            on.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
            on.fWords[0] = 1;
            // The type is tested because the first item can be a group, which takes no selection.
            // DEFAULT is not passed, so the page's own defaults remain as they were.
            if (first && TypeOf(depot, first) == TOVA_PAGEINPUT_OPTION)
                (void)TPageInput_SetValue(depot, first, &on, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_NOTIFY);
        }
    }
}

// Switches a radio on and the others of its group off, pushing every state to the host. A group is
// the radios of the same name under the same parent form. Only the current bits move, so a reset
// still finds the page's default.
void TPageInput_CheckRadio(TPageDepot* depot, tova_pix input)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return;
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_CHECKED;
    const uint32_t flags = TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_NOTIFY;
    // This is the item's own handle, and it stays valid through the loop because setting a check
    // value does not touch names.
    const TString name = rec.uCommon.fName;
    // A radio without a name belongs to no group, so it is switched on alone.
    if (name && TString_Length(name) > 0) {
        TTree* tree = &depot->fTree;
        // The parent is taken from the tree and not from fForm, which is nil for controls under
        // the implicit form.
        const tova_pix form = TTree_Parent(tree, input);
        for (tova_pix pix = TTree_FirstChild(tree, form); pix; pix = TTree_Next(tree, pix)) {
            TPageInput other;
            if (pix == input || !TPageDepot_ReadPageInput(depot, pix, &other) ||
                other.uCommon.fInputType != TOVA_PAGEINPUT_RADIO || !other.uCommon.fName ||
                !TString_EqualsTS(other.uCommon.fName, name))
                continue;
            (void)TPageInput_SetValue(depot, pix, &value, flags);
        }
    }
    // The same value was 0 for the others and turns to 1 for this one, which is therefore set
    // last.
    value.fWords[0] = 1;
    (void)TPageInput_SetValue(depot, input, &value, flags);
}

// Flips a check from the record's state. TPageInput_GetValue fills in the CHECKED type that
// TPageInput_SetValue asks for, so only the word has to change. Other radios of a group are not
// touched; TPageInput_CheckRadio does that.
void TPageInput_ToggleCheck(TPageDepot* depot, tova_pix input)
{
    TPageInputValue value{};
    if (!TPageInput_GetValue(depot, input, &value, tova_false))
        return;
    value.fWords[0] = value.fWords[0] ? 0 : 1;
    (void)TPageInput_SetValue(depot, input, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_NOTIFY);
}

// Changes a property in the record and, where the type has use for it, in the host. The host gets
// the value as the caller filled it. The answer is 1 on every path, so it tells nothing about
// success.
int32_t TPageInput_SetProperty(TPageDepot* depot, tova_pix input, const TPageInputValue* value)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return 1;
    const int32_t type = rec.uCommon.fInputType;
    const bool on = value->fWords[0] != 0;
    uint32_t* flag = &rec.uCommon.fFlag;
    switch (value->fValueType) {
    case TOVA_PAGEINPUT_VALUE_DISABLED:
        (void)SendToHost(rec, value);
        *flag = on ? (*flag | TOVA_PAGEINPUT_FLAG_DISABLED) : (*flag & ~TOVA_PAGEINPUT_FLAG_DISABLED);
        break;
    case TOVA_PAGEINPUT_VALUE_OPTIONDISABLED:
        // An option shares its select's window, so it has a value type of its own by which the
        // host can tell it from the whole select.
        if (type != TOVA_PAGEINPUT_OPTION) {
            TOVA_ASSERT_MSG(false, "TPageInput_SetProperty: not an option");
            return 1;
        }
        (void)SendToHost(rec, value);
        *flag = on ? (*flag | TOVA_PAGEINPUT_FLAG_DISABLED) : (*flag & ~TOVA_PAGEINPUT_FLAG_DISABLED);
        break;
    case TOVA_PAGEINPUT_VALUE_READONLY:
        // Only text controls are told; for other types the bit is kept in the record alone.
        if (IsTextLike(type))
            (void)SendToHost(rec, value);
        *flag = on ? (*flag | TOVA_PAGEINPUT_FLAG_READONLY) : (*flag & ~TOVA_PAGEINPUT_FLAG_READONLY);
        break;
    case TOVA_PAGEINPUT_VALUE_MAXLENGTH:
        // The host is told for the one-line types only. A text area and a hidden field also store
        // the limit, but just in the record.
        if (type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE)
            (void)SendToHost(rec, value);
        if (HasTextPart(type))
            rec.uControl.uText.fMaxLength = int32_t(value->fWords[0]);
        break;
    case TOVA_PAGEINPUT_VALUE_SELECTTEXT:
        if (IsTextLike(type))
            (void)SendToHost(rec, value);
        // Selecting text is an action and not a state, so nothing is written to the record.
        return 1;
    default:
        TOVA_ASSERT_MSG(false, "TPageInput_SetProperty: no such property");
        return 1;
    }
    TPageDepot_WritePageInput(depot, input, &rec);
    return 1;
}

// Answers from the record without asking the host. The caller puts the wanted property in
// fValueType; a type not listed gives false and leaves the words alone.
tova_bool TPageInput_GetProperty(TPageDepot* depot, tova_pix input, TPageInputValue* value)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return tova_false;
    switch (value->fValueType) {
    case TOVA_PAGEINPUT_VALUE_DISABLED:
    case TOVA_PAGEINPUT_VALUE_OPTIONDISABLED:
        value->fWords[0] = (rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ? 1 : 0;
        return tova_true;
    case TOVA_PAGEINPUT_VALUE_READONLY:
        value->fWords[0] = (rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_READONLY) ? 1 : 0;
        return tova_true;
    case TOVA_PAGEINPUT_VALUE_MAXLENGTH:
        value->fWords[0] = HasTextPart(rec.uCommon.fInputType) ? rec.uControl.uText.fMaxLength : -1;
        return tova_true;
    default:
        return tova_false;
    }
}

void TPageInput_HistoryPosition(TPageDepot* depot, const TPageInputInfo* info, int32_t* out_form,
                                int32_t* out_input)
{
    // Finds the pair of numbers the history keeps a control under. Both are plain counts of
    // earlier siblings, so the same page built in the same order gives the same numbers again.
    TTree* tree = &depot->fTree;
    const tova_pix form = info->fForm ? info->fForm : TPageDepot_ImplicitForm(depot);
    int32_t forms = 0;
    for (tova_pix pix = TTree_FirstChild(tree, depot->fFormRoot); pix && pix != form; pix = TTree_Next(tree, pix))
        ++forms;
    int32_t inputs = 0;
    // Options and groups are placed by their select, so they share its number and are told apart
    // by the option number. This needs info to carry the select's form and the select itself.
    const bool in_select = info->fInputType >= TOVA_PAGEINPUT_OPTION;
    const tova_pix stop = in_select ? info->fSelect : tova_pix_nil;
    // For a new control stop is nil and all linked siblings are counted, which is the place it is
    // about to take. For an option the count ends before its select: a select after two controls
    // gives 2.
    for (tova_pix pix = TTree_FirstChild(tree, form); pix && pix != stop; pix = TTree_Next(tree, pix))
        ++inputs;
    *out_form = forms;
    *out_input = inputs;
}

tova_bool TPageDepot_CheckFilePath(TPageDepot*, const char*, int32_t)
{
    // The depot class has no file-path hook in this kernel: no path is accepted.
    return tova_false;
}

}  // namespace tova2
