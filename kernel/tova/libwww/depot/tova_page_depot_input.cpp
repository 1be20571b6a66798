// Page depot: the page's forms and the page inputs of their form controls.
#include "tova/libwww/depot/tova_page_depot_input.h"

#include <cstring>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

// Keeps a page's forms and their controls as records in the depot's tree: a form root, the forms
// under it (the default form first), inputs under their form, and options under their select or
// option group. A maker builds a loose record, TPageDepot_ChainPageInput places it and tells the
// host's control. Records are read as copies, changed and written back; only then does
// TPageDepot_PushInputValue carry a value to the control, while TakeControlState brings the user's
// entry back. Clicks, resets and submits go out as page events first, and the default actions here
// follow when no listener prevented them.
TTree* Tree(TPageDepot* depot) { return &depot->fTree; }

// A file input counts as a text type here: its path is kept in fValue and is recorded and compared
// like typed text. Code that must treat it differently tests for the file type before it asks
// this.
bool IsTextType(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE ||
           type == TOVA_PAGEINPUT_TEXTAREA;
}

bool IsCheckType(int32_t type) { return type == TOVA_PAGEINPUT_CHECKBOX || type == TOVA_PAGEINPUT_RADIO; }

// Options and option groups hang under a select and not under a form, and they borrow the select's
// control. This test decides which parent a record gets and whether its control is taken from the
// select.
bool IsOptionType(int32_t type) { return type == TOVA_PAGEINPUT_OPTION || type == TOVA_PAGEINPUT_OPTGROUP; }

// Types whose value is decoded as an attribute text that a user may read.
bool IsCaptionMode(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_SUBMIT ||
           type == TOVA_PAGEINPUT_RESET || type == TOVA_PAGEINPUT_BUTTON;
}

TString CopyText(TString text)
{
    // No text in gives no text out, so a nil result means a shortage only when the argument was
    // not nil. Callers test both, as TPageDepot_NewPageForm does with its description's texts.
    if (!text) return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    return String_NewTS(text);
}

TString NewText(const char* text, int32_t length)
{
    // A null pointer makes an empty string whatever length came with it. Nil from here therefore
    // means that memory ran out, and callers test for that alone.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    return String_NewSS(text ? text : "", text ? length : 0);
}

// A text, a copy of another or the empty text when there is none.
TString CopyOrEmpty(TString text) { return text ? CopyText(text) : NewText("", 0); }

// The decoding mode that leaves line ends and tabs as they are.
constexpr int32_t kKeepLineEnds = 1;

// A one-line value without its line ends; a tab stands as the blank the
// caption mode gives it. No multi-byte character of a page's sets holds
// these bytes.
void DropLineEnds(TString text)
{
    (void)TString_RemoveChar(text, '\n');
    (void)TString_RemoveChar(text, '\r');
    auto* bytes = static_cast<char*>(tova_std_vhandle_lock(text));
    // The length is read after both removals, so the loop covers just what is left. From "a", CR,
    // LF, tab, "b" the removals leave three bytes, and the tab between the letters then becomes a
    // blank in place.
    for (int32_t i = 0, n = TString_Length(text); i < n; ++i)
        if (bytes[i] == '\t') bytes[i] = ' ';
    tova_std_vhandle_unlock(text);
}

// Nil only for a shortage: a reference to no character (such as &#0;) stays
// in the value as the page wrote it, its other references decoded.
TString Decode(const char* text, int32_t length, int32_t from, int32_t to, int32_t mode)
{
    TovaMemoryFromScope from_scope(TOVA_MEMFROM_TPAGEDEPOT);
    // An empty or negative length gives an empty string without looking at the text, so a null
    // text with length 0 may be passed. The call below takes the target set before the source set,
    // the reverse of this function's own order.
    if (length <= 0) return String_NewSS("", 0);
    return WWWUtil_DecodeToString(text, length, nullptr, to, from, mode);
}

TFixedString HoldFixed(TFixedString s)
{
    // Each handle stored in a form record carries its own count, so a description and the record
    // made from it can be released apart from each other.
    if (s) TFixedString_AddRefCount(s, 1);
    return s;
}

void ReleaseFixed(TFixedString* s)
{
    // The handle is cleared after its count is given back, so a second release of the same field
    // does nothing.
    if (*s) TFixedString_AddRefCount(*s, -1);
    *s = TFixedString{};
}

// The form root with its first child, the default form.
bool EnsureFormRoot(TPageDepot* depot)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // The root and the default form are made in two steps that can fail apart. A root left without
    // a child by an earlier shortage stays, and the next call only makes the form that is still
    // lacking.
    if (!depot->fFormRoot) {
        depot->fFormRoot = TTree_NewZeroItem(Tree(depot), 1);
        if (!depot->fFormRoot) return false;
    }
    if (TTree_FirstChild(Tree(depot), depot->fFormRoot)) return true;
    const tova_pix form = TTree_NewZeroItem(Tree(depot), int32_t(sizeof(TPageForm)));
    if (!form) return false;
    TPageForm record{};
    record.fMethod = TOVA_FORM_METHOD_GET;
    record.fEncoding = TOVA_FORM_ENCODING_URL;
    record.fCharset = -1;
    // The record is written before the form is chained, so a walk over the forms does not meet the
    // zeroed item.
    TTree_WriteItem(Tree(depot), form, record);
    TTree_ChainChildAfter(Tree(depot), depot->fFormRoot, tova_pix_nil, form);
    return true;
}

// The next record in document order under `root` (preorder), nil after the last.
tova_pix NextUnder(TTree* tree, tova_pix at, tova_pix root)
{
    // A select holding option A, a group G with B and C, and option D is walked as A, G, B, C, D.
    // From C there is no next sibling, so the walk climbs to G and takes its next, D. The climb
    // ends at the root itself, so the root's own siblings are not entered.
    if (tova_pix child = TTree_FirstChild(tree, at)) return child;
    while (at && at != root) {
        if (tova_pix next = TTree_Next(tree, at)) return next;
        at = TTree_Parent(tree, at);
    }
    return tova_pix_nil;
}

// Calls `visit` for every option of the select in document order until it answers true.
template <typename Visit>
tova_pix EachOption(TPageDepot* depot, tova_pix select, Visit visit)
{
    TTree* tree = Tree(depot);
    // Groups are walked through but not handed to the visitor. The option that made it answer true
    // is the result, nil when none did. The walk goes on from the option just visited, so a
    // visitor must not move or remove it.
    for (tova_pix at = TTree_FirstChild(tree, select); at; at = NextUnder(tree, at, select))
        if (TPageDepot_ReadInput(depot, at).fInputType == TOVA_PAGEINPUT_OPTION && visit(at)) return at;
    return tova_pix_nil;
}

TBrowserPane* Pane(TPageDepot* depot) { return depot->fPane; }

bool SetControl(TPageDepot* depot, void* control, TPWSAttribute* value)
{
    // False covers three cases alike: no control, no pane and a refusal by the pane. Callers that
    // only mirror the record into the control ignore the answer, since the record has been written
    // already.
    return control && Pane(depot) && TBrowserPane_SetWidgetProperty(Pane(depot), control, value) != 0;
}

bool GetControl(TPageDepot* depot, void* control, TPWSAttribute* value)
{
    return control && Pane(depot) && TBrowserPane_AWSGetControlValue(Pane(depot), control, value) != 0;
}

// The control's text as a new string; nil when it has none or gives none.
TString AskControlText(TPageDepot* depot, void* control, int32_t property)
{
    TPWSAttribute value{};
    value.fCode = property;
    // Nil stands for a missing control, a missing pane, a refused question, an answer without text
    // and a shortage while copying. A caller that must not lose the value it holds keeps it on
    // nil.
    char* answer = GetControl(depot, control, &value) ? TPWSAttribute_Text(&value) : nullptr;
    if (!answer) return tova_vhandle_nil;
    // The host's block is the core's to free.
    const TString text = NewText(answer, int32_t(std::strlen(answer)));
    // The block goes back also when the copy could not be made, so a shortage does not leak the
    // host's answer.
    tova_std_memory_free(answer);
    return text;
}

// The string's bytes handed to the control; the string is pinned only for the call.
bool TellControlText(TPageDepot* depot, void* control, int32_t property, TString text, int32_t charset, int32_t index)
{
    // The character set goes in slot 1 and the option's index in slot 2, unlike TellControlNumber,
    // which has its index in slot 1. Callers pass 0 for what a property does not use. A nil text
    // reaches the control as an empty one.
    TPWSAttribute value{};
    value.fCode = property;
    value.fValue[1] = charset;
    value.fValue[2] = index;
    const char* bytes = text ? static_cast<const char*>(tova_std_vhandle_lock(text)) : nullptr;
    TPWSAttribute_SetText(&value, bytes ? bytes : "");
    const bool told = SetControl(depot, control, &value);
    if (bytes) tova_std_vhandle_unlock(text);
    return told;
}

bool TellControlNumber(TPageDepot* depot, void* control, int32_t property, int32_t number, int32_t index)
{
    // The number takes slot 0 and the index slot 1. TPageDepot_GetOptionSelected asks with the
    // same layout: index in slot 1, answer in slot 0.
    TPWSAttribute value{};
    value.fCode = property;
    value.fValue[0] = number;
    value.fValue[1] = index;
    return SetControl(depot, control, &value);
}

void FreeInputTexts(TPageInput* r)
{
    // A text field added to TPageInput must join this list, or both the failed makers and the
    // depot's tidy would leak it. This works on the caller's copy of the record; where the item
    // stays in the tree, the copy has to be written back afterwards.
    TString* texts[] = {&r->fValue,  &r->fDefaultValue, &r->fName,  &r->fRecordedValue,
                        &r->fInputFormat, &r->fAccept,  &r->fLabel, &r->fOptionText};
    for (TString* t : texts) String_Release(t);
}

void FreeFormTexts(TPageForm* f)
{
    // Action and target are counted handles and only lose one count; the other three are strings
    // the record owns alone.
    ReleaseFixed(&f->fAction);
    ReleaseFixed(&f->fTarget);
    String_Release(&f->fName);
    String_Release(&f->fId);
    String_Release(&f->fAccept);
}

// A text of the description copied into the record; false when memory ran out.
bool TakeText(const char* text, int32_t length, TString* out)
{
    // No text is a success that leaves the output as the caller set it, nil in the callers here.
    // False therefore means a shortage and nothing else.
    if (!text) return true;
    *out = NewText(text, length);
    return *out != tova_vhandle_nil;
}

tova_pix NewRecord(TPageDepot* depot, const TPageInput& record)
{
    // The item is made and filled but not chained. On nil the texts of the passed record still
    // belong to the caller, who frees them.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix input = TTree_NewZeroItem(Tree(depot), int32_t(sizeof(TPageInput)));
    if (input) TTree_WriteItem(Tree(depot), input, record);
    return input;
}

// The head words every record starts with.
TPageInput NewHead(const TPageInputInfo* info, int32_t type)
{
    // What is not named here starts as zero or nil. The -1 in the sizes, the maximum length and
    // the input mode stands for "not given"; TPageDepot_GetInputProperty hands the -1 on as the
    // maximum length of a type that has none.
    TPageInput r{};
    r.fInputType = type;
    r.fElement = info->fElement;
    r.fForm = info->fForm;
    r.fCharset = info->fCharset;
    r.fColors[0] = info->fTextColor;
    r.fColors[1] = info->fBackColor;
    r.fReportedWidth = r.fReportedHeight = r.fWidth = r.fHeight = -1;
    r.fMaxLength = -1;
    r.fInputMode = -1;
    return r;
}

// The words options and option groups share: their select (whose control
// they hold), their group, no size of their own, the disabled bit and the
// label; false when the label cannot be made.
bool NewOptionHead(TPageDepot* depot, const TPageInputInfo* info, int32_t type, TPageInput* out)
{
    // The whole record is assigned first, so a caller sets its own flags only after this call. It
    // is filled also when the label fails, which lets the caller free its texts in one way for
    // success and failure.
    TPageInput& r = *out;
    r = NewHead(info, type);
    r.fSelect = info->fSelect;
    r.fOptGroup = info->fOptGroup;
    r.fReportedWidth = r.fReportedHeight = r.fWidth = r.fHeight = 0;
    if (info->fDisabled) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_DISABLED;
    // The control is read from the select at this moment. An option made before its select has one
    // holds nil and is not handed to any control until its record is given the select's control,
    // as TPageDepot_UpdateInputInfo does.
    if (info->fSelect) r.fHostWidget = TPageDepot_ReadInput(depot, info->fSelect).fHostWidget;
    if (!info->fLabel) return true;
    r.fLabel = Decode(info->fLabel, info->fLabelLength, info->fCharset, info->fCharset, 2);
    return r.fLabel != tova_vhandle_nil;
}

tova_pix ParentOf(TPageDepot* depot, const TPageInput& r)
{
    // An option's parent is its group when it has one, else its select, and nil when it has
    // neither, which leaves it unchained. Other inputs without a form go to the default form, so
    // nil there means that form could not be made.
    if (IsOptionType(r.fInputType)) return r.fOptGroup ? r.fOptGroup : r.fSelect;
    return r.fForm ? r.fForm : TPageDepot_DefaultForm(depot);
}

// The host's option record.
struct ControlOption {
    // Points into the option's locked string, so the host can use it only during the call.
    const char* fText;
    tova_bool fSelected;
    // The option's own pix, by which the host's entry can be traced back to the record.
    uintptr_t fData;
    tova_bool fDisabled;
    uintptr_t fGroup;  // what the host gave the option's group, 0 outside one
};

// An option the user may not choose: disabled itself or in a disabled group.
bool OptionDisabled(TPageDepot* depot, const TPageInput& r)
{
    // The group's disabled state is looked up each time and not copied into its options. An
    // option's flag thus tells only its own state, and asking for the effective one has to go
    // through here.
    if (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) return true;
    return r.fOptGroup && (TPageDepot_ReadInput(depot, r.fOptGroup).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED);
}

// The option handed to its select's control at its place (-1: the end).
void AddOptionToControl(TPageDepot* depot, tova_pix option, int32_t position)
{
    const TPageInput r = TPageDepot_ReadInput(depot, option);
    // Without a control there is nothing to tell and no error: the option lives in the tree alone.
    if (!r.fHostWidget || !Pane(depot)) return;
    char* text = r.fOptionText ? static_cast<char*>(tova_std_vhandle_lock(r.fOptionText)) : nullptr;
    const void* group = r.fOptGroup ? TPageDepot_ReadInput(depot, r.fOptGroup).fOptGroupControl : nullptr;
    ControlOption host{text ? text : "", (r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED) ? tova_true : tova_false,
                       uintptr_t(option), OptionDisabled(depot, r) ? tova_true : tova_false, uintptr_t(group)};
    // The host record lies on the stack and its text is pinned by the lock, so both stand only
    // until this returns. The text is unlocked before a refusal is reported.
    const intptr_t added = TBrowserPane_AWSOptionOperation(Pane(depot), kAWSSlot_Option46, r.fHostWidget,
                                                           reinterpret_cast<intptr_t>(&host), position, 0);
    if (text) tova_std_vhandle_unlock(r.fOptionText);
    // A refusal is reported to the browser, but the option stays in the tree and counted in its
    // select.
    if (!added) (void)TBrowser_PostErrorNotice(TBrowserPane_Browser(Pane(depot)), 2, Pane(depot), 2, 0, 0);
}

// The option group handed to its select's control before its next sibling
// (the end when none); the handle the control gives it names it from then on.
void AddOptGroupToControl(TPageDepot* depot, tova_pix group)
{
    TPageInput r = TPageDepot_ReadInput(depot, group);
    if (!r.fHostWidget || !Pane(depot)) return;
    // The zeroed place means the end. Otherwise one of two forms is filled: a following group is
    // named by its pix and by the handle the control gave it, a following option by its pix alone.
    TPWSOptionPlace place{};
    if (const tova_pix next = TTree_Next(Tree(depot), group)) {
        const TPageInput sibling = TPageDepot_ReadInput(depot, next);
        if (sibling.fInputType == TOVA_PAGEINPUT_OPTGROUP) {
            place.fOptGroupPix = next;
            place.fGroup = static_cast<tova_pix>(reinterpret_cast<uintptr_t>(sibling.fOptGroupControl));
        } else {
            place.fNextPix = next;
        }
    }
    TPWSControlInfo info{};
    info.fKind = 13;
    info.fPix = group;
    info.fDisabled = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ? 1 : 0;
    info.fLabel = r.fLabel ? static_cast<const char*>(tova_std_vhandle_lock(r.fLabel)) : nullptr;
    info.fLabelLength = r.fLabel ? TString_Length(r.fLabel) : 0;
    tova_pix handle = tova_pix_nil;
    const intptr_t added =
        TBrowserPane_AWSOptionOperation(Pane(depot), kAWSSlot_Option48, r.fHostWidget, reinterpret_cast<intptr_t>(&info),
                                        reinterpret_cast<intptr_t>(&place), reinterpret_cast<intptr_t>(&handle));
    if (r.fLabel) tova_std_vhandle_unlock(r.fLabel);
    // A refused group keeps a nil handle. TPageDepot_UnchainPageInput then does not ask the
    // control to remove a group it never took.
    if (!added) return;
    // The record is read again after the host call, so that only the handle changes and anything
    // written to the record meanwhile is kept.
    r = TPageDepot_ReadInput(depot, group);
    r.fOptGroupControl = reinterpret_cast<void*>(uintptr_t(handle));
    TPageDepot_WriteInput(depot, group, r);
}

// The place of a record among its siblings, from 0.
int32_t PlaceAmongSiblings(TTree* tree, tova_pix item)
{
    // Counts the siblings before the item, so the first one has place 0. For forms the default
    // form is that first one, and the page's own forms start at 1.
    int32_t n = 0;
    for (tova_pix at = TTree_FirstChild(tree, TTree_Parent(tree, item)); at && at != item; at = TTree_Next(tree, at)) ++n;
    return n;
}

// A page made again from the session history: the input takes what the
// user had given it, found by its form's place, its own place in the form
// and, for an option, its place in its select.
void RecallInputValue(TPageDepot* depot, tova_pix input)
{
    // The browser may be set to give no typed values back.
    if (depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_NO_INPUT_RECALL)) return;
    TBrowserPane* pane = Pane(depot);
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window) return;
    TTree* tree = Tree(depot);
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    const bool option = r.fInputType == TOVA_PAGEINPUT_OPTION;
    // An option without a select has no place by which the history could name it.
    if (option && !r.fSelect) return;
    const tova_pix control = option ? r.fSelect : input;
    const tova_pix form = TTree_Parent(tree, control);
    // Only a control that sits directly under a form of this page can be found again. For an
    // option the control is its select, so the form is two or more levels above the option itself.
    if (!form || TTree_Parent(tree, form) != depot->fFormRoot) return;
    const int32_t option_number = option ? TPageDepot_OptionIndex(depot, input) : 0;
    if (!TBrowserHistory_RestoreInputValue(&window->fHistory, pane, input, PlaceAmongSiblings(tree, form),
                                           PlaceAmongSiblings(tree, control), option_number))
        return;
    // The history was given the pix and not the record, so the record is read afresh before the
    // flag is added; writing back the copy from above could undo the restored value.
    TPageInput restored = TPageDepot_ReadInput(depot, input);
    // This mark is what later makes TPageDepot_SetInputDocumentText store the page's text as the
    // default only.
    restored.fInputFlag |= TOVA_PAGEINPUT_FLAG_RECALLED;
    TPageDepot_WriteInput(depot, input, restored);
}

}  // namespace

void TPageInputValue_Reset(TPageInputValue* value, tova_bool keep)
{
    // With `keep` the old contents are not looked at, which a value fresh on the stack needs: its
    // fields are undefined and a release would act on garbage. Without it, the text is released
    // for the four types that own one. Users here start with true and end with false.
    if (!keep) {
        const int32_t t = value->fValueType;
        if (t == TOVA_PAGEINPUT_VALUE_TEXT || t == TOVA_PAGEINPUT_VALUE_OPTIONTEXT ||
            t == TOVA_PAGEINPUT_VALUE_FILE_FULLPATH || t == TOVA_PAGEINPUT_VALUE_FILE_DATA)
            String_Release(&value->fText);
    }
    *value = TPageInputValue{};
    value->fValueType = TOVA_PAGEINPUT_VALUE_NONE;
}

// ---- Forms -------------------------------------------------------------------------------------

tova_pix TPageDepot_DefaultForm(TPageDepot* depot)
{
    // The default form is made on first use, so asking for it can change the tree. Nil means a
    // shortage.
    if (!EnsureFormRoot(depot)) return tova_pix_nil;
    return TTree_FirstChild(Tree(depot), depot->fFormRoot);
}

tova_pix TPageDepot_NewPageForm(TPageDepot* depot, const TPageForm* description)
{
    if (!EnsureFormRoot(depot)) return tova_pix_nil;
    if (!description) return TPageDepot_DefaultForm(depot);
    // The plain copy shares the description's handles for a moment. All five are replaced by the
    // record's own before anything can fail, so the failure path below releases only what was
    // taken here and leaves the description untouched.
    TPageForm r = *description;
    r.fAction = HoldFixed(description->fAction);
    r.fTarget = HoldFixed(description->fTarget);
    r.fName = CopyText(description->fName);
    r.fId = CopyText(description->fId);
    r.fAccept = CopyText(description->fAccept);
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix form = TTree_NewZeroItem(Tree(depot), int32_t(sizeof(TPageForm)));
    if (!form || (description->fName && !r.fName) || (description->fId && !r.fId) ||
        (description->fAccept && !r.fAccept)) {
        FreeFormTexts(&r);
        if (form) TTree_Remove(Tree(depot), form);
        return tova_pix_nil;
    }
    // Filled first, then chained as the last form. EnsureFormRoot has already made the default
    // form, which therefore stays first, as TPageDepot_DefaultForm relies on.
    TTree_WriteItem(Tree(depot), form, r);
    TTree_ChainChildAfter(Tree(depot), depot->fFormRoot, TTree_LastChild(Tree(depot), depot->fFormRoot), form);
    return form;
}

TPageForm TPageDepot_ReadForm(TPageDepot* depot, tova_pix form) { return TTree_ReadItem<TPageForm>(Tree(depot), form); }

int32_t TPageDepot_SetFormName(TPageDepot* depot, tova_pix form, const char* text, int32_t length)
{
    if (!form) return 0;
    TString name = tova_vhandle_nil;
    // The new name is made before the old one is released, so a shortage leaves the form as it
    // was. A null text passes and clears the name.
    if (text && !TakeText(text, length, &name)) return 0;
    TPageForm r = TPageDepot_ReadForm(depot, form);
    String_Release(&r.fName);
    r.fName = name;
    TTree_WriteItem(Tree(depot), form, r);
    return 1;
}

namespace {

int32_t SetFormFixed(TPageDepot* depot, tova_pix form, TFixedString TPageForm::*field, const char* text,
                     int32_t length, TFixedString fallback)
{
    if (!form) return 0;
    // A null text takes the fallback with a count of its own, while a given text is made into a
    // new handle. In both cases the record ends up owning one count, which ReleaseFixed later
    // gives back.
    TFixedString value = fallback;
    if (text) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        value = FixedString_NewSS(text, length);
        if (!value) return 0;
    } else {
        value = HoldFixed(value);
    }
    TPageForm r = TPageDepot_ReadForm(depot, form);
    // The new value is held before the old one is let go, so storing the string the form already
    // has does not drop its count in between.
    ReleaseFixed(&(r.*field));
    r.*field = value;
    TTree_WriteItem(Tree(depot), form, r);
    return 1;
}

}  // namespace

int32_t TPageDepot_SetFormTarget(TPageDepot* depot, tova_pix form, const char* text, int32_t length)
{
    // The page's default target is the page maker's; it gives it as a text.
    return SetFormFixed(depot, form, &TPageForm::fTarget, text, length, TFixedString{});
}

int32_t TPageDepot_SetFormAction(TPageDepot* depot, tova_pix form, const char* text, int32_t length)
{
    // A null action goes on as a non-null text of length 0, so SetFormFixed makes a string for it
    // and does not take the fallback. The target above passes its null through and is cleared by
    // it.
    return SetFormFixed(depot, form, &TPageForm::fAction, text ? text : "", text ? length : 0, TFixedString{});
}

void TPageDepot_SetFormMethod(TPageDepot* depot, tova_pix form, int32_t method)
{
    if (!form) return;
    TPageForm r = TPageDepot_ReadForm(depot, form);
    r.fMethod = int16_t(method);
    TTree_WriteItem(Tree(depot), form, r);
}

void TPageDepot_SetFormEncoding(TPageDepot* depot, tova_pix form, int32_t encoding)
{
    if (!form) return;
    TPageForm r = TPageDepot_ReadForm(depot, form);
    r.fEncoding = int16_t(encoding);
    TTree_WriteItem(Tree(depot), form, r);
}

void TPageDepot_SetFormCharset(TPageDepot* depot, tova_pix form, int32_t charset)
{
    if (!form) return;
    TPageForm r = TPageDepot_ReadForm(depot, form);
    r.fCharset = charset;
    TTree_WriteItem(Tree(depot), form, r);
}

// ---- Inputs ------------------------------------------------------------------------------------

tova_pix TPageDepot_NewPageInput(TPageDepot* depot, const TPageInputInfo* info)
{
    // Makes inputs up to the select type; options and groups have makers of their own, since they
    // need a select. The result is loose: no form holds it and the tidy cannot find it until
    // TPageDepot_ChainPageInput has placed it.
    const int32_t type = info->fInputType;
    TOVA_ASSERT_MSG(type >= 0 && type <= TOVA_PAGEINPUT_SELECT, "a page input of no input type");
    if (type < 0 || type > TOVA_PAGEINPUT_SELECT) return tova_pix_nil;
    TPageInput r = NewHead(info, type);
    // From here on `ok` goes false at the first text that cannot be made, and the later texts are
    // skipped. Each finished text already sits in the record, so the single cleanup at the end
    // reaches all of them.
    bool ok = true;
    if (info->fName && info->fNameLength > 0) {
        r.fName = Decode(info->fName, info->fNameLength, info->fCharset, info->fCharset, 4);
        ok = r.fName != tova_vhandle_nil;
    }
    // A value the page writes for a file input is passed over, so the record starts with no path.
    if (ok && type != TOVA_PAGEINPUT_FILE) {
        // A null value or a negative length means that the page gave none, while length 0 is a
        // value. A submit button with an empty value thus keeps an empty caption, and one without
        // a value gets the default caption below.
        if (info->fValue && info->fValueLength >= 0) {
            // A one-line field shows no line end: neither one the page wrote nor
            // one it referred to. The caption mode would make either a blank,
            // so such a field is decoded keeping them, and they are dropped.
            const bool one_line = type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD;
            r.fValue = Decode(info->fValue, info->fValueLength, info->fCharset, info->fCharset,
                              one_line ? kKeepLineEnds : IsCaptionMode(type) ? 2 : 3);
            ok = r.fValue != tova_vhandle_nil;
            if (ok && one_line) DropLineEnds(r.fValue);
        } else if (type == TOVA_PAGEINPUT_SUBMIT || type == TOVA_PAGEINPUT_RESET) {
            r.fValue = TPageDepot_DefaultButtonCaption(depot, type, info->fCharset);
            ok = r.fValue != tova_vhandle_nil;
        } else if (IsCheckType(type)) {
            // The value HTML gives a check box or radio button whose page names none.
            r.fValue = NewText("on", 2);
            ok = r.fValue != tova_vhandle_nil;
        }
    }
    if (ok && r.fValue) {
        // The default is a copy of its own, because the current value and the default are replaced
        // and released separately later on.
        r.fDefaultValue = CopyText(r.fValue);
        ok = r.fDefaultValue != tova_vhandle_nil;
    }
    if (ok && type == TOVA_PAGEINPUT_FILE && info->fAccept)
        ok = TakeText(info->fAccept, info->fAcceptLength, &r.fAccept);
    if (ok && (IsTextType(type) || type == TOVA_PAGEINPUT_HIDDEN) && info->fFormat)
        ok = TakeText(info->fFormat, int32_t(std::strlen(info->fFormat)), &r.fInputFormat);
    if (IsTextType(type) || type == TOVA_PAGEINPUT_HIDDEN) {
        // Other types keep the -1 from the head in maximum length and input mode, and a size of 0
        // unless they are a select.
        r.fSize = info->fSize;
        r.fMaxLength = info->fMaxLength;
        r.fInputMode = info->fInputMode;
    }
    if (type == TOVA_PAGEINPUT_TEXTAREA) {
        r.fRows = info->fRows;
        r.fColumns = info->fColumns;
    }
    if (type == TOVA_PAGEINPUT_SELECT) r.fSize = info->fSize;
    // A page shown without focus offers nothing to edit.
    const bool no_focus = (depot->fFlag & TOVA_DEPOT_NO_FOCUS) != 0;
    if (info->fReadOnly || no_focus) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_READONLY;
    if (info->fDisabled || no_focus) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_DISABLED;
    // Both the current and the default mark are set. A reset copies the default back, so a box the
    // page wrote as checked returns to checked after the user cleared it.
    if (info->fChecked) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_CHECKED | TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED;
    if (info->fMultiple) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_MULTIPLE;
    if (info->fRequired) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_REQUIRED;
    const tova_pix input = ok ? NewRecord(depot, r) : tova_pix_nil;
    // Covers a text that failed as well as a tree without room. Once the record is in the tree its
    // texts belong to it and must not be freed here.
    if (!input) FreeInputTexts(&r);
    return input;
}

tova_pix TPageDepot_NewPageOption(TPageDepot* depot, const TPageInputInfo* info)
{
    TPageInput r;
    bool ok = NewOptionHead(depot, info, TOVA_PAGEINPUT_OPTION, &r);
    // Set after the head was made, since that assigns the whole record. The default bit is the one
    // TPageDepot_ResetForm looks for when it decides whether a list has a choice of its own.
    if (info->fSelected) r.fInputFlag |= TOVA_PAGEINPUT_FLAG_SELECTED | TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED;
    if (ok && info->fValue && info->fValueLength >= 0) {
        // Value and default are made together and both must exist. An option without a value
        // attribute keeps both nil, which differs from one whose value is empty.
        r.fValue = Decode(info->fValue, info->fValueLength, info->fCharset, info->fCharset, 3);
        r.fDefaultValue = r.fValue ? CopyText(r.fValue) : tova_vhandle_nil;
        ok = r.fValue && r.fDefaultValue;
    }
    if (ok) {
        // The option's text is copied as given, without decoding; a null one becomes an empty
        // string, so every option made here has a text to show.
        r.fOptionText = NewText(info->fOptionText, info->fOptionTextLength);
        ok = r.fOptionText != tova_vhandle_nil;
    }
    const tova_pix option = ok ? NewRecord(depot, r) : tova_pix_nil;
    if (!option) FreeInputTexts(&r);
    return option;
}

tova_pix TPageDepot_NewPageOptGroup(TPageDepot* depot, const TPageInputInfo* info)
{
    TPageInput r;
    const bool ok = NewOptionHead(depot, info, TOVA_PAGEINPUT_OPTGROUP, &r);
    // A group holds only a label. It gets its handle from the control later, when it is chained,
    // so its options must be chained after it to be put inside it.
    const tova_pix group = ok ? NewRecord(depot, r) : tova_pix_nil;
    if (!group) FreeInputTexts(&r);
    return group;
}

void TPageDepot_ChainPageInput(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, tova_bool recall)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    const tova_pix parent = ParentOf(depot, r);
    // With no parent the input stays as it was and no one is told. TPageDepot_NewFormInput notices
    // this by asking for the parent afterwards.
    if (!parent) return;
    TTree* tree = Tree(depot);
    // The wanted place counts only when that neighbour is a child of the very parent the input
    // goes to. Otherwise, for example when it sits inside a group, the input goes to the end.
    const tova_pix before = info && info->fBefore && TTree_Parent(tree, info->fBefore) == parent ? info->fBefore
                                                                                                : tova_pix_nil;
    // An input set aside by TPageDepot_UnchainPageInput is still chained, under the default form,
    // so putting it back counts as a move. A move can shift places, and the remembered option
    // index is then not carried over.
    const bool was_chained = TTree_IsChained(tree, input);
    // Taken before the tree is touched: the memo may be carried over only if it was valid up to
    // this call, and the chaining itself is about to move the count on.
    const uint32_t changes = tree->fChanges;
    if (was_chained) TTree_Unchain(tree, input);
    if (before)
        TTree_ChainChildBefore(tree, parent, before, input);
    else
        TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), input);
    // A new option after all its select held moves none of them: what was
    // known of their places still holds (a select being made stays linear).
    TPageDepotOptionMemo& memo = depot->fOptionMemo;
    // The remembered index stays true when the option is new and nothing follows it in its select.
    // If option 9 was the last one asked and option 10 is added at the end, TPageDepot_OptionIndex
    // takes one step from 9 and need not count from 0 again.
    if (!was_chained && r.fInputType == TOVA_PAGEINPUT_OPTION && r.fSelect && memo.fSelect == r.fSelect &&
        memo.fChanges == changes && !NextUnder(tree, input, r.fSelect))
        memo.fChanges = tree->fChanges;
    // The recall comes before the option is handed to the control. AddOptionToControl reads the
    // record afresh, so the control receives the selection the user had left and not the page's.
    if (recall) RecallInputValue(depot, input);
    // The control must know the group before options are added to it, because an option is passed
    // with its group's handle.
    if (r.fInputType == TOVA_PAGEINPUT_OPTGROUP && r.fSelect) AddOptGroupToControl(depot, input);
    if (r.fInputType != TOVA_PAGEINPUT_OPTION || !r.fSelect) return;
    TPageInput select = TPageDepot_ReadInput(depot, r.fSelect);
    // The count has to match the options in the tree, since the test for the last place depends on
    // it. TPageDepot_UnchainPageInput takes the one back.
    ++select.fOptionCount;
    TPageDepot_WriteInput(depot, r.fSelect, select);
    // The option goes before the first option after it, or at the end.
    const int32_t index = TPageDepot_OptionIndex(depot, input);
    // The count already includes the new option. With three options before, one put at index 1
    // gives 2 < 4 and position 1; one put last has index 3, 4 < 4 fails, and -1 asks for the end.
    const int32_t position = index + 1 < select.fOptionCount ? index : -1;
    AddOptionToControl(depot, input, position);
}

void TPageDepot_UpdateInputInfo(TPageDepot* depot, tova_pix input, const TPageInputInfo* info)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    // Only the record's links change here, not its place in the tree. After
    // TPageDepot_UnchainPageInput cleared them, an option needs this before it is chained again,
    // because its parent and its control are both taken from these links.
    r.fForm = info->fForm;
    r.fColors[0] = info->fTextColor;
    r.fColors[1] = info->fBackColor;
    if (IsOptionType(r.fInputType)) {
        r.fSelect = info->fSelect;
        r.fOptGroup = info->fOptGroup;
        r.fHostWidget = info->fSelect ? TPageDepot_ReadInput(depot, info->fSelect).fHostWidget : nullptr;
    }
    TPageDepot_WriteInput(depot, input, r);
}

void TPageDepot_UnchainPageInput(TPageDepot* depot, tova_pix input)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    if (r.fInputType == TOVA_PAGEINPUT_OPTION) {
        // The control is told while the option is still in place. Its index is worked out from the
        // tree, and once the option has left, that index no longer exists.
        if (r.fHostWidget && Pane(depot))
            (void)TBrowserPane_AWSOptionOperation(Pane(depot), kAWSSlot_Option47, r.fHostWidget, intptr_t(input),
                                                  TPageDepot_OptionIndex(depot, input), 0);
        if (r.fSelect) {
            TPageInput select = TPageDepot_ReadInput(depot, r.fSelect);
            if (select.fOptionCount > 0) --select.fOptionCount;
            TPageDepot_WriteInput(depot, r.fSelect, select);
        }
        // With the links and the control gone, the option has index -1, value pushes to it do
        // nothing, and a walk of its old select no longer reaches it.
        r.fForm = r.fSelect = r.fOptGroup = tova_pix_nil;
        r.fHostWidget = nullptr;
    } else if (r.fInputType == TOVA_PAGEINPUT_OPTGROUP) {
        // A group without a handle was refused by the control or never offered to it, so there is
        // nothing to remove there.
        if (r.fOptGroupControl && r.fHostWidget && Pane(depot))
            (void)TBrowserPane_AWSOptionOperation(Pane(depot), kAWSSlot_Option49, r.fHostWidget, intptr_t(input),
                                                  reinterpret_cast<intptr_t>(r.fOptGroupControl), 0);
        r.fForm = r.fSelect = r.fOptGroup = tova_pix_nil;
        r.fHostWidget = nullptr;
        r.fOptGroupControl = nullptr;
    } else {
        TPageDepot_HideInputWidget(depot, input);
        // Hiding the widget may write the record. Reading it again keeps the write below from
        // putting the old state back.
        r = TPageDepot_ReadInput(depot, input);
    }
    TPageDepot_WriteInput(depot, input, r);
    // The input is kept, not freed: it moves to the end of the default form, where it can be
    // chained again and where the tidy still finds its texts. If that form cannot be made, the
    // input stays where it was.
    const tova_pix loose = TPageDepot_DefaultForm(depot);
    if (!loose) return;
    TTree_Unchain(Tree(depot), input);
    TTree_ChainChildAfter(Tree(depot), loose, TTree_LastChild(Tree(depot), loose), input);
}

int32_t TPageDepot_SetInputName(TPageDepot* depot, tova_pix input, const char* text, int32_t length)
{
    TString name = tova_vhandle_nil;
    // Made before the old name is released, so a shortage changes nothing. The text is stored as
    // it comes, without the decoding a name gets in TPageDepot_NewPageInput.
    if (text && !TakeText(text, length, &name)) return 0;
    TPageInput r = TPageDepot_ReadInput(depot, input);
    String_Release(&r.fName);
    r.fName = name;
    TPageDepot_WriteInput(depot, input, r);
    return 1;
}

tova_pix TPageDepot_NewFormInput(TPageDepot* depot, tova_pix form, int32_t type)
{
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, form, -1);
    info.fInputType = type;
    const tova_pix input = TPageDepot_NewPageInput(depot, &info);
    if (input) TPageDepot_ChainPageInput(depot, input, &info, tova_false);
    // Chaining gives no answer, so the parent tells whether it worked. An input left loose would
    // be out of reach of the tidy, so its texts and its item go at once.
    if (input && !TTree_Parent(Tree(depot), input)) {
        TPageInput r = TPageDepot_ReadInput(depot, input);
        FreeInputTexts(&r);
        TTree_Remove(Tree(depot), input);
        return tova_pix_nil;
    }
    return input;
}

tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t type) { return TPageDepot_NewFormInput(depot, tova_pix_nil, type); }

// Gives a copy. Its strings still belong to the record in the tree, so they may be released only
// when the copy with their replacements is written back. A copy held across a call that may write
// the same input has to be read again.
TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input)
{
    return TTree_ReadItem<TPageInput>(Tree(depot), input);
}

// Replaces the whole record and releases nothing: texts the old one held are lost unless the
// caller has released them or carried them over into the new one.
void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record)
{
    TTree_WriteItem(Tree(depot), input, record);
}

tova_pix TPageDepot_NextPageInput(TPageDepot* depot, tova_pix input, tova_pix form)
{
    // No form means the default form, and no input means the form's first one. Only the form's
    // direct children are walked, so a select comes up but its options do not.
    if (!form) form = TPageDepot_DefaultForm(depot);
    if (!input) return form ? TTree_FirstChild(Tree(depot), form) : tova_pix_nil;
    TOVA_ASSERT_MSG(TTree_Parent(Tree(depot), input) == form, "an input of another form");
    return TTree_Next(Tree(depot), input);
}

tova_bool TPageDepot_IsPageInput(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input || !depot->fFormRoot) return tova_false;
    TTree* tree = Tree(depot);
    // The given pix is only compared and never read, so a pix whose item has gone may be asked
    // about. That makes this the first test after listeners have run. It walks the inputs of every
    // form, options and groups included, until it finds the one asked for.
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form))
        for (tova_pix at = TTree_FirstChild(tree, form); at; at = NextUnder(tree, at, form))
            if (at == input) return tova_true;
    return tova_false;
}

// ---- Values ------------------------------------------------------------------------------------

TString TPageDepot_ConvertInputText(TPageDepot* depot, int32_t type, const char* text, int32_t length, int32_t from,
                                    int32_t to)
{
    (void)depot;
    // Everything but a text area is decoded in one go. Nil means a shortage, for this path and the
    // one below.
    if (type != TOVA_PAGEINPUT_TEXTAREA) return Decode(text, length, from, to, IsCaptionMode(type) ? 2 : 3);
    TString out = NewText("", 0);
    if (!out) return out;
    // Every line end (CR, LF or CR LF) becomes one LF; pieces are decoded at
    // most 1 KB at a time. One cookie stays open over the whole text: opening
    // one for each piece measures all the text before it again.
    TStringCookie cookie;
    TStringCookie_Open(out, &cookie);
    bool ok = true;
    int32_t start = 0;
    // The loop runs one step past the last byte, so the text after the last line end is appended
    // too. For "a", CR, LF, "b" the cut at 1 appends "a" and one LF and moves on past the pair,
    // and the step at 4 appends "b".
    for (int32_t i = 0; ok && i <= length; ++i) {
        const bool end = i == length;
        const bool cut = !end && (text[i] == '\r' || text[i] == '\n');
        if (!end && !cut && i - start < 1024) continue;
        if (i > start) {
            // A piece is taken between line ends and holds none itself, because the caption mode
            // used here would turn them into blanks.
            TString piece = Decode(text + start, i - start, from, to, 2);
            ok = piece && TStringCookie_AppendTS(out, &cookie, piece);
            String_Release(&piece);
        }
        start = i;
        if (ok && cut) {
            ok = TStringCookie_AppendChar(out, &cookie, '\n');
            // The LF of a pair is stepped over here, otherwise it would be met as a cut of its own
            // and give a second line end.
            if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    (void)TStringCookie_Close(out, &cookie);
    // The cookie is closed before this on every way out, also when a piece failed. A half-built
    // text is not handed back.
    if (!ok) String_Release(&out);
    return out;
}

namespace {

// A script's text as the input holds it: unchanged but for line ends, which
// a one-line field drops and a text area keeps as LF. Nil without memory.
TString LiteralInputText(int32_t type, const char* text, int32_t length)
{
    const TString out = NewText(text, length);
    if (!out || (type != TOVA_PAGEINPUT_TEXT && type != TOVA_PAGEINPUT_PASSWORD && type != TOVA_PAGEINPUT_TEXTAREA))
        return out;
    auto* bytes = static_cast<char*>(tova_std_vhandle_lock(out));
    // The text is packed within its own string. `kept` cannot pass `i`, so the byte after a CR is
    // still the original when it is looked at.
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        const bool line_end = bytes[i] == '\r' || bytes[i] == '\n';
        if (line_end && type != TOVA_PAGEINPUT_TEXTAREA) continue;
        // In a text area the CR of a pair is dropped and its LF kept, while a lone CR becomes LF.
        // "a", CR, LF, "b", CR, "c" is six bytes and ends as five, and the cut at the end removes
        // the one left over.
        if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') continue;
        bytes[kept++] = line_end ? '\n' : bytes[i];
    }
    tova_std_vhandle_unlock(out);
    (void)TString_Delete(out, kept, length - kept);
    return out;
}

// The text converted into the default and/or current value (by the flags);
// false when memory ran out, the record unchanged.
bool StoreConverted(TPageDepot* depot, TPageInput* r, const char* text, int32_t length, int32_t charset,
                    int32_t flags)
{
    // Both strings are made before either old one is released, so a failure at the second leaves
    // the record whole and only the first new string to free. Each field gets its own string, so
    // the text is converted once for each flag that is set.
    TString made[2] = {};
    const int32_t wanted[2] = {TOVA_INPUT_FLAG_DEFAULT, TOVA_INPUT_FLAG_VALUE};
    for (int32_t i = 0; i < 2; ++i) {
        if (!(flags & wanted[i])) continue;
        made[i] = (flags & TOVA_INPUT_FLAG_LITERAL)
                      ? LiteralInputText(r->fInputType, text, length)
                      : TPageDepot_ConvertInputText(depot, r->fInputType, text, length, charset, charset);
        if (!made[i]) {
            String_Release(&made[0]);
            return false;
        }
    }
    // This changes the caller's copy only. The caller has to write the record, or the tree keeps
    // handles that were released here.
    if (flags & TOVA_INPUT_FLAG_DEFAULT) {
        String_Release(&r->fDefaultValue);
        r->fDefaultValue = made[0];
    }
    if (flags & TOVA_INPUT_FLAG_VALUE) {
        String_Release(&r->fValue);
        r->fValue = made[1];
    }
    return true;
}

}  // namespace

int32_t TPageDepot_SetInputValueText(TPageDepot* depot, tova_pix input, const char* text, int32_t length,
                                     int32_t flags)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    // A select has no text of its own; its choice is made through its options. The answers are 0
    // for done, -1 for a type that takes no text and -6 for a shortage.
    if (r.fInputType == TOVA_PAGEINPUT_SELECT) {
        TOVA_ASSERT_MSG(false, "a text for a select");
        return -1;
    }
    const int32_t charset = TPageDepot_DocumentCharset(depot, 1);
    if (r.fInputType == TOVA_PAGEINPUT_FILE) {
        // A page names no file for the user: only the user's own choice is stored.
        if ((flags & TOVA_INPUT_FLAG_FILE) && (flags & TOVA_INPUT_FLAG_VALUE)) {
            TString value = NewText(text, length);
            if (!value) return -6;
            String_Release(&r.fValue);
            r.fValue = value;
            TPageDepot_WriteInput(depot, input, r);
        }
        return 0;
    }
    if (!StoreConverted(depot, &r, text, length, charset, flags)) return -6;
    TPageDepot_WriteInput(depot, input, r);
    // The push reads the record from the tree, so it has to come after the write.
    if (flags & TOVA_INPUT_FLAG_UPDATE) TPageDepot_PushInputValue(depot, input);
    return 0;
}

int32_t TPageDepot_DropOptionValue(TPageDepot* depot, tova_pix option)
{
    TPageInput r = TPageDepot_ReadInput(depot, option);
    // Only options can lose their value. Current and default go together, and
    // TPageDepot_GetInputValueText then answers with an empty text.
    if (r.fInputType != TOVA_PAGEINPUT_OPTION) return -1;
    String_Release(&r.fValue);
    String_Release(&r.fDefaultValue);
    TPageDepot_WriteInput(depot, option, r);
    return 0;
}

int32_t TPageDepot_SetInputDocumentText(TPageDepot* depot, tova_pix input, const char* text, int32_t length)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    // A text area's text is taken as it is, its line ends made LF.
    TString value = r.fInputType == TOVA_PAGEINPUT_TEXTAREA ? LiteralInputText(r.fInputType, text, length)
                                                            : NewText(text, length);
    // Nothing has been changed at this point, so a shortage leaves both the old value and the old
    // default.
    if (!value) return -6;
    // What the session history gave back stays, and so does what the user or
    // a script put in since the page last gave its text; the page's text is
    // only the default.
    const bool keep = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_RECALLED) || TPageDepot_IsInputEdited(depot, input);
    // The check took in what the control holds: the record is read again.
    r = TPageDepot_ReadInput(depot, input);
    if (keep) {
        // The new string passes to the default as it is, without a copy, and the current value is
        // not touched. A later reset will bring this text in.
        String_Release(&r.fDefaultValue);
        r.fDefaultValue = value;
        TPageDepot_WriteInput(depot, input, r);
        return 0;
    }
    // The second string is made before the old ones are released, so a shortage here loses only
    // the new text. The control is not told by this function; showing the text is left to the
    // caller.
    TString copy = CopyText(value);
    if (!copy) {
        String_Release(&value);
        return -6;
    }
    String_Release(&r.fValue);
    String_Release(&r.fDefaultValue);
    r.fValue = value;
    r.fDefaultValue = copy;
    TPageDepot_WriteInput(depot, input, r);
    return 0;
}

int32_t TPageDepot_GetInputValueText(TPageDepot* depot, tova_pix input, int32_t flags, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    TOVA_ASSERT_MSG(flags & (TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_DEFAULT), "neither state asked");
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    if (r.fInputType == TOVA_PAGEINPUT_SELECT) return -1;
    // The current text of a text input is asked from its control, because the record lags behind
    // what the user types. There is no falling back to the record: without a control the answer is
    // -1.
    if (IsTextType(r.fInputType) && (flags & TOVA_INPUT_FLAG_VALUE)) {
        if (!r.fHostWidget) return -1;
        *out_text = AskControlText(depot, r.fHostWidget, PWS_ATTR_VALUE);
        return *out_text ? 0 : -1;
    }
    *out_text = CopyOrEmpty((flags & TOVA_INPUT_FLAG_VALUE) ? r.fValue : r.fDefaultValue);
    // The string handed out is a new one and the caller's to release. With both flags given, the
    // current value is the one returned.
    return *out_text ? 0 : -6;
}

int32_t TPageDepot_SetInputChecked(TPageDepot* depot, tova_pix input, tova_bool on, int32_t flags)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    TOVA_ASSERT_MSG(r.fInputType >= 0 && r.fInputType <= TOVA_PAGEINPUT_TEXTAREA, "a check mark for an option");
    if (r.fInputType < 0 || r.fInputType > TOVA_PAGEINPUT_TEXTAREA) return -1;
    // Current and default marks are changed independently, as the flags ask. Clearing the current
    // one with the value flag alone leaves the default for the next reset.
    uint32_t bits = 0;
    if (flags & TOVA_INPUT_FLAG_VALUE) bits |= TOVA_PAGEINPUT_FLAG_CHECKED;
    if (flags & TOVA_INPUT_FLAG_DEFAULT) bits |= TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED;
    r.fInputFlag = on ? (r.fInputFlag | bits) : (r.fInputFlag & ~bits);
    TPageDepot_WriteInput(depot, input, r);
    if ((flags & TOVA_INPUT_FLAG_UPDATE) && IsCheckType(r.fInputType)) TPageDepot_PushInputValue(depot, input);
    return 0;
}

int32_t TPageDepot_GetInputChecked(TPageDepot* depot, tova_pix input, tova_bool* out, int32_t flags)
{
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    if (r.fInputType > TOVA_PAGEINPUT_TEXTAREA) return -1;
    // The answer comes from the record and not from the control, unlike an option's selection.
    // With both flags set the default is the one reported.
    const uint32_t bit =
        (flags & TOVA_INPUT_FLAG_DEFAULT) ? TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED : TOVA_PAGEINPUT_FLAG_CHECKED;
    *out = (r.fInputFlag & bit) ? tova_true : tova_false;
    return 0;
}

int32_t TPageDepot_SetOptionSelected(TPageDepot* depot, tova_pix option, tova_bool on, int32_t flags)
{
    TPageInput r = TPageDepot_ReadInput(depot, option);
    TOVA_ASSERT_MSG(r.fInputType == TOVA_PAGEINPUT_OPTION, "a selection for what is no option");
    if (r.fInputType != TOVA_PAGEINPUT_OPTION) return -1;
    // Only this option's record changes, also in a single-choice list: the bits of the other
    // options stay as they were until the control's state is taken for them.
    uint32_t bits = 0;
    if (flags & TOVA_INPUT_FLAG_VALUE) bits |= TOVA_PAGEINPUT_FLAG_SELECTED;
    if (flags & TOVA_INPUT_FLAG_DEFAULT) bits |= TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED;
    r.fInputFlag = on ? (r.fInputFlag | bits) : (r.fInputFlag & ~bits);
    TPageDepot_WriteInput(depot, option, r);
    if (flags & TOVA_INPUT_FLAG_UPDATE) TPageDepot_PushInputValue(depot, option);
    return 0;
}

int32_t TPageDepot_GetOptionSelected(TPageDepot* depot, tova_pix option, tova_bool* out, int32_t flags)
{
    const TPageInput r = TPageDepot_ReadInput(depot, option);
    if (r.fInputType != TOVA_PAGEINPUT_OPTION) return -1;
    // The default is known from the record, but the present selection is asked from the control,
    // since the user can change it without the record being written.
    if (flags & TOVA_INPUT_FLAG_DEFAULT) {
        *out = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED) ? tova_true : tova_false;
        return 0;
    }
    TPWSAttribute value{};
    value.fCode = PWS_ATTR_OPTION_SELECTED;
    // The control knows its options by number, so the index goes in and the answer comes back in
    // slot 0. An option without a control gives -1 and leaves the output unset.
    value.fValue[1] = TPageDepot_OptionIndex(depot, option);
    if (!GetControl(depot, r.fHostWidget, &value)) return -1;
    *out = value.fValue[0] ? tova_true : tova_false;
    return 0;
}

int32_t TPageDepot_PutInputValue(TPageDepot* depot, tova_pix input, const TPageInputValue* value, int32_t flags)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    const int32_t type = r.fInputType;
    bool push = (flags & TOVA_INPUT_FLAG_UPDATE) != 0;
    if (IsCheckType(type) && value->fValueType == TOVA_PAGEINPUT_VALUE_CHECKED) {
        // The two lowest flag bits times the checked bit land on that bit and the next one up: 1
        // marks the lower, 3 marks both. The flag values and the place of the default's bit must
        // be kept in step for this to hold, as for the selected bits below.
        const uint32_t bits = uint32_t(flags & 3) * TOVA_PAGEINPUT_FLAG_CHECKED;
        r.fInputFlag = value->fNumber ? (r.fInputFlag | bits) : (r.fInputFlag & ~bits);
    } else if (type == TOVA_PAGEINPUT_OPTION && value->fValueType == TOVA_PAGEINPUT_VALUE_SELECTED) {
        const uint32_t bits = uint32_t(flags & 3) * TOVA_PAGEINPUT_FLAG_SELECTED;
        r.fInputFlag = value->fNumber ? (r.fInputFlag | bits) : (r.fInputFlag & ~bits);
    } else if (type == TOVA_PAGEINPUT_FILE) {
        TOVA_ASSERT_MSG(value->fValueType == TOVA_PAGEINPUT_VALUE_FILE_FULLPATH, "a file input without a path");
        if (value->fValueType != TOVA_PAGEINPUT_VALUE_FILE_FULLPATH) return 0;
        // A path that does not come from the user is passed over without an error: the record is
        // written back unchanged and the answer is still 1.
        if ((flags & TOVA_INPUT_FLAG_FILE) && (flags & TOVA_INPUT_FLAG_VALUE)) {
            TString path = CopyOrEmpty(value->fText);
            if (!path) return 0;
            String_Release(&r.fValue);
            r.fValue = path;
        }
        // A path reaches the control only when the user chose it.
        push = push && (flags & TOVA_INPUT_FLAG_FILE);
    } else if (type == TOVA_PAGEINPUT_SELECT || type == TOVA_PAGEINPUT_OPTGROUP) {
        // A select or group has no value of its own and counts as done, so a caller going over all
        // the inputs of a form need not leave them out.
        return 1;
    } else if (value->fValueType == TOVA_PAGEINPUT_VALUE_TEXT) {
        char* bytes = value->fText ? static_cast<char*>(tova_std_vhandle_lock(value->fText)) : nullptr;
        const int32_t length = bytes ? TString_Length(value->fText) : 0;
        // The character set travels in fSecond, where TPageDepot_GetInputValue puts it. The
        // value's string stays the caller's; it is unlocked before the result is looked at, so the
        // failing path does not leave it pinned.
        const bool stored = StoreConverted(depot, &r, bytes ? bytes : "", length, value->fSecond, flags);
        if (bytes) tova_std_vhandle_unlock(value->fText);
        if (!stored) return 0;
    } else {
        TOVA_ASSERT_MSG(false, "a value the input cannot take");
        return 0;
    }
    TPageDepot_WriteInput(depot, input, r);
    if (push) TPageDepot_PushInputValue(depot, input);
    return 1;
}

int32_t TPageDepot_GetInputValue(TPageDepot* depot, tova_pix input, TPageInputValue* value, tova_bool by_default)
{
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    const int32_t type = r.fInputType;
    if (IsCheckType(type)) {
        value->fValueType = TOVA_PAGEINPUT_VALUE_CHECKED;
        // Check marks come from the record alone. No control is asked, so this works also for a
        // box that has none.
        const uint32_t bit = by_default ? TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED : TOVA_PAGEINPUT_FLAG_CHECKED;
        value->fNumber = (r.fInputFlag & bit) ? 1 : 0;
        return 1;
    }
    if (type == TOVA_PAGEINPUT_SELECT || type == TOVA_PAGEINPUT_OPTGROUP) return 0;
    if (type == TOVA_PAGEINPUT_OPTION) {
        value->fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
        // The index is given along with the selection. By default the control is left out;
        // otherwise an option without one gives 0, as no present selection is known.
        value->fSecond = TPageDepot_OptionIndex(depot, input);
        tova_bool on = tova_false;
        if (by_default)
            on = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED) ? tova_true : tova_false;
        else if (TPageDepot_GetOptionSelected(depot, input, &on, TOVA_INPUT_FLAG_VALUE) != 0)
            return 0;
        value->fNumber = on ? 1 : 0;
        return 1;
    }
    TString text = tova_vhandle_nil;
    if (type == TOVA_PAGEINPUT_FILE || IsTextType(type)) {
        // The control holds what the user typed or chose.
        if (by_default)
            text = type == TOVA_PAGEINPUT_FILE ? NewText("", 0) : CopyOrEmpty(r.fDefaultValue);
        else if (r.fHostWidget)
            text = AskControlText(depot, r.fHostWidget,
                                  type == TOVA_PAGEINPUT_FILE ? int32_t(PWS_ATTR_PATH) : int32_t(PWS_ATTR_VALUE));
        // Without a control, or when it gives no text, the answer is 0 and the caller's value
        // keeps its old text. The default of a file input is an empty path, whatever the record
        // holds.
        if (!text) return 0;
    } else {
        text = CopyOrEmpty(by_default ? r.fDefaultValue : r.fValue);
        if (!text) return 0;
    }
    // The old text is released only once the new one exists. The value must therefore have been
    // reset before its first use, or this would release an undefined handle.
    String_Release(&value->fText);
    value->fValueType = type == TOVA_PAGEINPUT_FILE ? TOVA_PAGEINPUT_VALUE_FILE_FULLPATH : TOVA_PAGEINPUT_VALUE_TEXT;
    value->fText = text;
    value->fSecond = type == TOVA_PAGEINPUT_FILE ? 0 : r.fCharset;
    if (type == TOVA_PAGEINPUT_TEXTAREA) value->fThird = 0;
    return 1;
}

void TPageDepot_PushInputValue(TPageDepot* depot, tova_pix input)
{
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    // This goes from the record to the control and changes no record. A change has to be written
    // first, and an input without a control needs no push.
    if (!r.fHostWidget || !Pane(depot)) return;
    switch (r.fInputType) {
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD:
    case TOVA_PAGEINPUT_TEXTAREA:
        (void)TellControlText(depot, r.fHostWidget, PWS_ATTR_VALUE, r.fValue, r.fCharset, 0);
        break;
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
        (void)TellControlNumber(depot, r.fHostWidget, PWS_ATTR_CHECKED,
                                (r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? 1 : 0, 0);
        break;
    case TOVA_PAGEINPUT_FILE:
        (void)TellControlText(depot, r.fHostWidget, PWS_ATTR_PATH, r.fValue, 0, 0);
        break;
    case TOVA_PAGEINPUT_OPTION:
        (void)TellControlNumber(depot, r.fHostWidget, PWS_ATTR_OPTION_SELECTED,
                                (r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED) ? 1 : 0,
                                TPageDepot_OptionIndex(depot, input));
        break;
    // Hidden inputs, buttons and selects have nothing to push; a select's choice goes through its
    // options, one by one.
    default: break;
    }
}

// ---- Reset, recorded states, groups --------------------------------------------------------------

void TPageDepot_ResetInput(TPageDepot* depot, tova_pix input)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    const int32_t type = r.fInputType;
    // A radio button that is the default also has to clear the others of its group, which
    // CheckRadio does and writes itself. If the page marks two of a group, the reset goes through
    // both in order and the later one stays checked.
    if (type == TOVA_PAGEINPUT_RADIO && (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED)) {
        TPageDepot_CheckRadio(depot, input);
        return;
    }
    // A select has no state of its own; TPageDepot_ResetForm resets its options one at a time.
    if (type == TOVA_PAGEINPUT_SELECT || type == TOVA_PAGEINPUT_OPTGROUP) return;
    if (IsCheckType(type)) {
        const bool on = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED) != 0;
        r.fInputFlag = on ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_CHECKED) : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_CHECKED);
    } else if (type == TOVA_PAGEINPUT_OPTION) {
        const bool on = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED) != 0;
        r.fInputFlag =
            on ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_SELECTED) : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_SELECTED);
    } else {
        TString value = type == TOVA_PAGEINPUT_FILE ? NewText("", 0) : CopyOrEmpty(r.fDefaultValue);
        // Without memory the current value stays; the control still shows it.
        if (value) {
            String_Release(&r.fValue);
            r.fValue = value;
        }
    }
    TPageDepot_WriteInput(depot, input, r);
    TPageDepot_PushInputValue(depot, input);
}

void TPageDepot_ResetForm(TPageDepot* depot, tova_pix form)
{
    if (!depot || !form) return;
    TTree* tree = Tree(depot);
    // The form's direct children are its controls, and options are reached only through their
    // select. Each radio button is reset in turn: one without a default mark clears just itself,
    // one with it clears the rest of its group.
    for (tova_pix input = TTree_FirstChild(tree, form); input; input = TTree_Next(tree, input)) {
        TPageDepot_ResetInput(depot, input);
        const TPageInput r = TPageDepot_ReadInput(depot, input);
        if (r.fInputType != TOVA_PAGEINPUT_SELECT) continue;
        // The options are all reset first and looked at on the way. In a single-choice list of
        // three without a default, a choice of the third is cleared and then the first option is
        // selected in its place.
        bool any_default = false;
        tova_pix first = tova_pix_nil;
        EachOption(depot, input, [&](tova_pix option) {
            if (!first) first = option;
            TPageDepot_ResetInput(depot, option);
            any_default |= (TPageDepot_ReadInput(depot, option).fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED) != 0;
            return false;
        });
        // A single-choice list always shows a choice.
        if (first && !any_default && !(r.fInputFlag & TOVA_PAGEINPUT_FLAG_MULTIPLE))
            (void)TPageDepot_SetOptionSelected(depot, first, tova_true, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE);
    }
}

namespace {

// The control's current state taken into the record.
void TakeControlState(TPageDepot* depot, tova_pix input)
{
    TPageInputValue value;
    // The value is fresh on the stack, so it is reset without releasing. The matching reset at the
    // end releases the text that the question brought.
    TPageInputValue_Reset(&value, tova_true);
    // The update flag is left out, so the value just read does not go back to the control, and the
    // file flag lets a chosen path be stored. When the control gives nothing, the record keeps
    // what it has.
    if (TPageDepot_GetInputValue(depot, input, &value, tova_false))
        (void)TPageDepot_PutInputValue(depot, input, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_FILE);
    TPageInputValue_Reset(&value, tova_false);
}

void RecordState(TPageDepot* depot, tova_pix input)
{
    // Records what the input's record says now, so the control's state has to be taken in before
    // this.
    TPageInput r = TPageDepot_ReadInput(depot, input);
    if (IsTextType(r.fInputType)) {
        TString recorded = CopyText(r.fValue);
        // A missing current value is recorded as nil without this counting as a shortage.
        if (r.fValue && !recorded) return;  // the earlier record stands
        String_Release(&r.fRecordedValue);
        r.fRecordedValue = recorded;
    } else if (IsCheckType(r.fInputType)) {
        r.fInputFlag = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_RECORDED_CHECKED)
                                                                    : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_RECORDED_CHECKED);
    } else if (r.fInputType == TOVA_PAGEINPUT_OPTION) {
        r.fInputFlag = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED)
                           ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_RECORDED_SELECTED)
                           : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_RECORDED_SELECTED);
    }
    TPageDepot_WriteInput(depot, input, r);
}

bool TextChanged(TString current, TString recorded)
{
    // Nil and empty count as the same, so a field that never had a value and one emptied by the
    // user do not differ. Lengths are compared first, which settles most edits without reading the
    // text.
    if (current && recorded) {
        if (TString_Length(current) != TString_Length(recorded)) return true;
        return !TString_IsEqualTS(current, recorded);
    }
    if (current) return TString_Length(current) > 0;
    if (recorded) return TString_Length(recorded) > 0;
    return false;
}

bool OptionChanged(const TPageInput& r)
{
    return bool(r.fInputFlag & TOVA_PAGEINPUT_FLAG_RECORDED_SELECTED) != bool(r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED);
}

}  // namespace

void TPageDepot_SaveInputState(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return;
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    // A select's state is that of its options, so each of them is taken from the control and
    // recorded. The visitor answers false to go through all.
    if (r.fInputType == TOVA_PAGEINPUT_SELECT) {
        EachOption(depot, input, [&](tova_pix option) {
            TakeControlState(depot, option);
            RecordState(depot, option);
            return false;
        });
        return;
    }
    TakeControlState(depot, input);
    RecordState(depot, input);
}

tova_bool TPageDepot_IsInputEdited(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return tova_false;
    const TPageInput given = TPageDepot_ReadInput(depot, input);
    // Until the page has given a text there is nothing to compare with, and the input counts as
    // not edited.
    if (!IsTextType(given.fInputType) || !given.fDefaultValue) return tova_false;
    // Asking has a side effect: what the control holds is written into the record. A caller that
    // holds a copy from before must read it again.
    TakeControlState(depot, input);
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    return TextChanged(r.fValue, r.fDefaultValue) ? tova_true : tova_false;
}

tova_bool TPageDepot_IsInputChanged(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return tova_false;
    TPageInput r = TPageDepot_ReadInput(depot, input);
    bool changed = false;
    if (r.fInputType == TOVA_PAGEINPUT_SELECT) {
        // Until the select is marked complete, or the pane's flags stand in for that mark, it is
        // reported as unchanged and its options are not asked.
        const bool complete = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECT_COMPLETE) ||
                              (depot->fPane && (TBrowserPane_Flags(depot->fPane) & 0x200));
        if (complete)
            changed = EachOption(depot, input, [&](tova_pix option) {
                          // The walk ends at the first option that differs, so the options after
                          // it have not been taken from the control yet. The save that follows
                          // takes and records them all.
                          TakeControlState(depot, option);
                          return OptionChanged(TPageDepot_ReadInput(depot, option));
                      }) != tova_pix_nil;
        // What the user chose counts once.
        if (changed) TPageDepot_SaveInputState(depot, input);
    } else {
        // Unlike a select, these inputs keep their recorded state here: asked twice, a changed
        // text is reported twice until TPageDepot_SaveInputState records it.
        TakeControlState(depot, input);
        r = TPageDepot_ReadInput(depot, input);
        if (IsTextType(r.fInputType))
            changed = TextChanged(r.fValue, r.fRecordedValue);
        else if (IsCheckType(r.fInputType))
            changed = bool(r.fInputFlag & TOVA_PAGEINPUT_FLAG_RECORDED_CHECKED) !=
                      bool(r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED);
        else if (r.fInputType == TOVA_PAGEINPUT_OPTION)
            changed = OptionChanged(r);
    }
    // The depot's mark is only set here, not cleared, so one changed input is enough and a later
    // unchanged one does not undo it.
    if (changed) depot->fFlag |= TOVA_DEPOT_FORMS_MODIFIED;
    return changed ? tova_true : tova_false;
}

void TPageDepot_CheckRadio(TPageDepot* depot, tova_pix radio)
{
    const TPageInput r = TPageDepot_ReadInput(depot, radio);
    // A group is the radio buttons under the same parent form with a matching name. One without a
    // name stands alone: it is checked and no other is cleared.
    const bool named = r.fName && TString_Length(r.fName) > 0;
    const tova_pix form = TTree_Parent(Tree(depot), radio);
    if (named && form) {
        // The others are cleared before this one is checked. Only those that were checked are
        // pushed to their control, which spares a host call for each of the rest.
        for (tova_pix at = TTree_FirstChild(Tree(depot), form); at; at = TTree_Next(Tree(depot), at)) {
            if (at == radio) continue;
            const TPageInput other = TPageDepot_ReadInput(depot, at);
            if (other.fInputType != TOVA_PAGEINPUT_RADIO || !other.fName || !TString_IsIEqualTS(other.fName, r.fName))
                continue;
            if (other.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED)
                (void)TPageDepot_SetInputChecked(depot, at, tova_false, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE);
            else
                (void)TPageDepot_SetInputChecked(depot, at, tova_false, TOVA_INPUT_FLAG_VALUE);
        }
    }
    (void)TPageDepot_SetInputChecked(depot, radio, tova_true, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE);
}

tova_pix TPageDepot_CheckedRadio(TPageDepot* depot, tova_pix radio)
{
    const TPageInput r = TPageDepot_ReadInput(depot, radio);
    // The radio itself is the quick answer. Otherwise its group is searched as CheckRadio does,
    // and nil means that none is checked or that a radio without a name is unchecked.
    if (r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) return radio;
    const tova_pix form = TTree_Parent(Tree(depot), radio);
    if (!r.fName || TString_Length(r.fName) == 0 || !form) return tova_pix_nil;
    for (tova_pix at = TTree_FirstChild(Tree(depot), form); at; at = TTree_Next(Tree(depot), at)) {
        const TPageInput other = TPageDepot_ReadInput(depot, at);
        if (other.fInputType == TOVA_PAGEINPUT_RADIO && (other.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) &&
            other.fName && TString_IsIEqualTS(other.fName, r.fName))
            return at;
    }
    return tova_pix_nil;
}

void TPageDepot_ToggleCheckBox(TPageDepot* depot, tova_pix box)
{
    TPageInputValue value;
    TPageInputValue_Reset(&value, tova_true);
    const bool read = TPageDepot_GetInputValue(depot, box, &value, tova_false) != 0;
    TOVA_ASSERT_MSG(read && value.fValueType == TOVA_PAGEINPUT_VALUE_CHECKED, "a toggle of what is no check box");
    // The state is read, turned and stored with an update, so the record and the control change
    // together. Anything but a check box or radio button is left as it is.
    if (read && value.fValueType == TOVA_PAGEINPUT_VALUE_CHECKED) {
        value.fNumber = value.fNumber ? 0 : 1;
        (void)TPageDepot_PutInputValue(depot, box, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE);
    }
    TPageInputValue_Reset(&value, tova_false);
}

// ---- Properties --------------------------------------------------------------------------------

namespace {

// The event target of the input's element, nil when it has none.
tova_pix TargetOfInput(TPageDepot* depot, const TPageInput& r)
{
    if (!r.fElement || !depot->fFocusTargetRoot) return tova_pix_nil;
    TTree* tree = Tree(depot);
    for (tova_pix t = TTree_FirstChild(tree, depot->fFocusTargetRoot); t; t = TTree_Next(tree, t)) {
        // The target that belongs to an input is found by the document element both name; a target
        // of another type on the same element is passed over.
        const TPageEventTarget target = TPageDepot_ReadEventTarget(depot, t);
        if (target.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET && target.fOutlineElement == r.fElement) return t;
    }
    return tova_pix_nil;
}

}  // namespace

tova_pix TPageDepot_InputEventTarget(TPageDepot* depot, tova_pix input)
{
    return depot && input ? TargetOfInput(depot, TPageDepot_ReadInput(depot, input)) : tova_pix_nil;
}

tova_pix TPageDepot_BoxedElementInput(TPageDepot* depot, uintptr_t outline_element, tova_bool any_type)
{
    if (!depot || !outline_element || !depot->fFormRoot) return tova_pix_nil;
    TTree* tree = Tree(depot);
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form))
        for (tova_pix at = TTree_FirstChild(tree, form); at; at = TTree_Next(tree, at)) {
            const TPageInput r = TPageDepot_ReadInput(depot, at);
            if ((any_type || r.fInputType == TOVA_PAGEINPUT_IMAGE) && uintptr_t(r.fElement) == outline_element)
                return at;
        }
    return tova_pix_nil;
}

tova_pix TPageDepot_FormSubmitInput(TPageDepot* depot, tova_pix input)
{
    if (!TPageDepot_IsPageInput(depot, input)) return tova_pix_nil;
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    // Only a one-line text or password field with a form of its own has such a button. An input in
    // the default form has no fForm and gives nil.
    if (!r.fForm || (r.fInputType != TOVA_PAGEINPUT_TEXT && r.fInputType != TOVA_PAGEINPUT_PASSWORD)) return tova_pix_nil;
    TTree* tree = Tree(depot);
    for (tova_pix at = TTree_FirstChild(tree, r.fForm); at; at = NextUnder(tree, at, r.fForm)) {
        const TPageInput b = TPageDepot_ReadInput(depot, at);
        // The first enabled submit or image button in document order is taken, so a disabled first
        // button leaves the part to the next one.
        if ((b.fInputType == TOVA_PAGEINPUT_SUBMIT || b.fInputType == TOVA_PAGEINPUT_IMAGE) &&
            !(b.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED))
            return at;
    }
    return tova_pix_nil;
}

// Pressed without a pointer, an image button is pressed at its corner.
void TPageDepot_ClickInput(TPageDepot* depot, tova_pix input) { TPageDepot_ClickInputAt(depot, input, 0, 0); }

namespace {

// A reset button outside any form has nothing to reset, a submit button nothing to send.
// What a form does for its button: reset, or send with the button as submitter.
void ActOnForm(TPageDepot* depot, tova_pix form, tova_pix input, int32_t type, int32_t x, int32_t y)
{
    if (type == TOVA_PAGEINPUT_RESET) {
        TPageDepot_ResetForm(depot, form);
        return;
    }
    // The form's element is where its request comes from, as an anchor is
    // a link's: the operator's charge mark on a form is read there.
    TRequestOrigin origin;
    // Cleared first, so that a form without an element leaves the kind at 0, and the submit below
    // is then given no origin at all.
    TRequestOrigin_Clear(&origin);
    if (const tova_pix element = TPageDepot_ReadForm(depot, form).fElement)
        TRequestOrigin_Set(&origin, TOVA_ORIGIN_ANCHOR, 0, element);
    TPageDepot_SubmitFormToPane(depot, form, input, type == TOVA_PAGEINPUT_IMAGE ? tova_true : tova_false, x, y,
                                tova_false, nullptr, origin.fKind ? &origin : nullptr);
}

// A reset or submit button pressed: the form hears "reset" or "submit"
// first, and acts when no listener prevented it; a form without a laid-out
// element to dispatch along acts at once.
void PressButton(TPageDepot* depot, tova_pix input, int32_t x, int32_t y)
{
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    const int32_t type = r.fInputType;
    // A control that is no button, such as a check box, ends here: its click has no effect on the
    // form.
    if (!r.fForm || (type != TOVA_PAGEINPUT_RESET && type != TOVA_PAGEINPUT_SUBMIT && type != TOVA_PAGEINPUT_IMAGE))
        return;
    const TPageEventType* kind =
        TPageEventType_Of(type == TOVA_PAGEINPUT_RESET ? TOVA_PAGEEVENT_TYPEID_RESET : TOVA_PAGEEVENT_TYPEID_SUBMIT);
    TPageEventRecord event{};
    event.fEventType = kind;
    event.fFlags = kind->fFlags;
    event.fPositions[2] = x;
    event.fPositions[3] = y;
    event.fTarget = TPageDepot_ReadForm(depot, r.fForm).fLayoutElement;
    // The button's pix travels with the event, because the event's target is the form.
    // TPageDepot_FormDefaultAction takes it out again to know what was pressed.
    event.fWords[0] = int32_t(input);
    const TPageEventTree* tree = depot->fEventTree;
    // The form acts here only when the event could not be posted. Once it is posted, the action is
    // left to the event's default action, and doing both would submit the form twice.
    if (!event.fTarget || !tree || !tree->fDefaultAction || TPageDepot_PostEvent(depot, &event, tova_pix_nil) != 1)
        ActOnForm(depot, r.fForm, input, type, x, y);
}

// The page input of the document element; nil for an element that is no control.
tova_pix InputOfElement(TPageDepot* depot, uintptr_t element)
{
    // Options and groups are found too, as the walk goes below the form's direct children, unlike
    // TPageDepot_BoxedElementInput.
    if (!element || !depot->fFormRoot) return tova_pix_nil;
    TTree* tree = Tree(depot);
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form))
        for (tova_pix at = TTree_FirstChild(tree, form); at; at = NextUnder(tree, at, form))
            if (TPageDepot_ReadInput(depot, at).fElement == element) return at;
    return tova_pix_nil;
}

// A control the layout made no event target for (a plain button) is still
// an element of the layout: its click goes along the page's handlers too.
uintptr_t LayoutElementOf(const TPageEventTree* tree, tova_pix element)
{
    if (!tree || !element || !tree->fNextElement || !tree->fDocElement) return 0;
    // Goes through the layout's elements one by one, 0 asking for the first, until one stands for
    // the document element. The result is 0 when there is none or when the layout lacks the two
    // calls.
    for (uintptr_t at = tree->fNextElement(tree->fUser, 0); at; at = tree->fNextElement(tree->fUser, at))
        if (tree->fDocElement(tree->fUser, at) == uintptr_t(element)) return at;
    return 0;
}

}  // namespace

void TPageDepot_ClickInputAt(TPageDepot* depot, tova_pix input, int32_t x, int32_t y)
{
    // The pix is checked before its record is read, since an input can have left the page by the
    // time it is clicked.
    if (!TPageDepot_IsPageInput(depot, input)) return;
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    if (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) return;
    const tova_pix target = TargetOfInput(depot, r);
    const TPageEventType* click = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
    // The point goes with the click, relative to the control, for an image button's default action.
    TPageEventRecord event{};
    event.fEventType = click;
    event.fFlags = click->fFlags;
    event.fPositions[2] = x;
    event.fPositions[3] = y;
    const TPageEventTree* tree = depot->fEventTree;
    // The event target gives its layout element directly; only a control without one costs a
    // search through the layout. If neither yields an element, the button is pressed at once
    // below.
    event.fTarget = target ? TPageDepot_ReadEventTarget(depot, target).fLayoutElement : LayoutElementOf(tree, r.fElement);
    // Without a layout to dispatch along, no listener can prevent the press.
    if (!event.fTarget || !tree || !tree->fDefaultAction || TPageDepot_PostEvent(depot, &event, tova_pix_nil) != 1)
        PressButton(depot, input, x, y);
}

uintptr_t TPageDepot_LabelledElement(TPageDepot* depot, tova_pix label)
{
    const TPageEventTree* tree = depot->fEventTree;
    // When the listener has no value for a control named by id, or the layout has no call to look
    // it up, the element stored in the listener is the answer.
    const TPageListener l = TPageDepot_ReadListener(depot, label);
    // A label that names its control by id finds it each time: the element
    // may have come or gone since the last.
    return l.fValue && tree && tree->fLabelControl ? tree->fLabelControl(tree->fUser, depot, label) : l.fValue2;
}

void TPageDepot_ClickDefaultAction(TPageDepot* depot, const TPageEventRecord* event, tova_pix button_input)
{
    const TPageEventTree* tree = depot->fEventTree;
    // The clicked element is named in two ways: through its event target when the layout made one,
    // else through the document element of the layout. Both lead to the same kind of value, which
    // is then matched with the inputs' fElement.
    const tova_pix target = tree && event->fTarget ? tree->fEventTarget(tree->fUser, event->fTarget) : tova_pix_nil;
    const uintptr_t element = target ? TPageDepot_ReadEventTarget(depot, target).fOutlineElement
                              : tree && tree->fDocElement && event->fTarget ? tree->fDocElement(tree->fUser, event->fTarget)
                                                                            : 0;
    const tova_pix input = InputOfElement(depot, element);
    // Both bits must be set: a listener's prevention has no effect on an event that cannot be
    // cancelled.
    const uint32_t cancelled = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    if ((event->fFlags & cancelled) == cancelled) {
        // A box or radio button changes before its listeners run, and the queue flag tells that it
        // did. When the click is then prevented, that change has to be taken back here; any other
        // prevented click simply ends.
        if (!input || !(event->fQueueFlags & TOVA_PAGEEVENT_QUEUE_TOGGLED)) return;
        const int32_t type = TPageDepot_ReadInput(depot, input).fInputType;
        // With A checked and B clicked, this holds A, and checking A again also clears B. If B was
        // itself the checked one there is nothing to undo, and if none was checked B is only
        // cleared.
        const tova_pix before = event->fCheckedBefore;
        if (type == TOVA_PAGEINPUT_CHECKBOX)
            TPageDepot_ToggleCheckBox(depot, input);
        else if (type == TOVA_PAGEINPUT_RADIO && before != input) {
            // The listeners may have taken the radio checked before away.
            if (before && TPageDepot_IsPageInput(depot, before))
                TPageDepot_CheckRadio(depot, before);
            else
                (void)TPageDepot_SetInputChecked(depot, input, tova_false, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE);
        }
        return;
    }
    if (event->fStateLock || !event->fTarget) return;
    // A label passes the click on to the control it holds.
    if (const tova_pix label = !input && target ? TPageDepot_FindListener(depot, target, tova_pix_nil,
                                                                           TOVA_PAGEEVENT_LISTENER_TYPE_LABEL)
                                                : tova_pix_nil) {
        const uintptr_t control = TPageDepot_LabelledElement(depot, label);
        // A label whose control is the clicked element itself must not pass the click on, or it
        // would go round without end.
        if (!control || control == event->fTarget) return;
        // A control that cannot take the focus or does not show is not clicked through its label.
        TBrowserPane* pane = depot->fPane;
        TBrowserWindow* window = pane ? TBrowserPane_Window(pane) : nullptr;
        const tova_pix control_target = tree->fEventTarget(tree->fUser, control);
        // The focus target is looked for only when there is a window and the control has an event
        // target. Nil ends the click at the label.
        TPageFocusTarget* focus = window && control_target ? TPageDepot_TakenTargetOf(pane, control_target, tova_false) : nullptr;
        if (!focus || !TPageDepot_EventTargetFocusable(TPageDepot_ReadEventTarget(depot, control_target)) ||
            (tree->fVisible && !tree->fVisible(tree->fUser, control)))
            return;
        TPageEventRecord next{};
        next.fEventType = event->fEventType;
        // The flags come from the event's type and not from the click being handled, so nothing a
        // listener set on the label's click carries over to the control's.
        next.fFlags = event->fEventType->fFlags;
        next.fTarget = control;
        for (int32_t i = 0; i < 4; ++i) next.fPositions[i] = event->fPositions[i];
        (void)TPageDepot_PostEvent(depot, &next, tova_pix_nil);
        (void)TBrowserWindow_ChangeFocus(window, pane, focus, 0, 0,
                                         kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing |
                                             kChangeFocus_ActivateTextInput);
        return;
    }
    // What a button element holds presses the button.
    if (const tova_pix pressed = input ? input : TPageDepot_IsPageInput(depot, button_input) ? button_input : tova_pix_nil) {
        // A control disabled by a listener no longer acts.
        if (!(TPageDepot_ReadInput(depot, pressed).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED))
            PressButton(depot, pressed, event->fPositions[2], event->fPositions[3]);
        // A press ends the click. Only a click that meets no control of a form goes on to become
        // an activation below.
        return;
    }
    // A click that no label or control took becomes a DOMActivate event on the same element, at
    // the same positions and with flags fresh from its type.
    const TPageEventType* activate = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
    TPageEventRecord next{};
    next.fEventType = activate;
    next.fFlags = activate->fFlags;
    next.fTarget = event->fTarget;
    for (int32_t i = 0; i < 4; ++i) next.fPositions[i] = event->fPositions[i];
    (void)TPageDepot_PostEvent(depot, &next, tova_pix_nil);
}

void TPageDepot_FormDefaultAction(TPageDepot* depot, const TPageEventRecord* event)
{
    const uint32_t cancelled = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    if ((event->fFlags & cancelled) == cancelled || !event->fTarget || !depot->fFormRoot)
        return;
    // The pix PressButton put into the event. It is checked against the forms before any record is
    // read, because listeners may have removed the button.
    const tova_pix input = tova_pix(uint32_t(event->fWords[0]));
    if (!TPageDepot_IsPageInput(depot, input))
        return;
    // Read only now, so type and form are those the button has after the listeners ran.
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    // The button may have left its form while the listeners ran.
    if (r.fForm && TPageDepot_ReadForm(depot, r.fForm).fLayoutElement == event->fTarget)
        ActOnForm(depot, r.fForm, input, r.fInputType, event->fPositions[2], event->fPositions[3]);
}

void TPageDepot_SetInputProperty(TPageDepot* depot, tova_pix input, const TPageInputValue* value)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    const int32_t type = r.fInputType;
    const bool on = value->fNumber != 0;
    switch (value->fValueType) {
    case TOVA_PAGEINPUT_VALUE_DISABLED: {
        (void)TellControlNumber(depot, r.fHostWidget, PWS_ATTR_DISABLED, on ? 1 : 0, 0);
        // The control, the record and the event target are changed together. Later clicks are
        // refused by the record's bit, and the target's bit follows it in both directions.
        r.fInputFlag = on ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_DISABLED) : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_DISABLED);
        TPageDepot_WriteInput(depot, input, r);
        // A disabled control's listeners do not run.
        if (const tova_pix target = TargetOfInput(depot, r)) {
            TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
            t.fFlag = on ? (t.fFlag | TOVA_EVENTTARGET_SILENT) : (t.fFlag & ~TOVA_EVENTTARGET_SILENT);
            TPageDepot_WriteEventTarget(depot, target, t);
        }
        return;
    }
    // An option has no control of its own, so the select's control is told by the option's index.
    // Only the option's own bit is stored, not that of its group.
    case TOVA_PAGEINPUT_VALUE_OPTION_DISABLED:
        TOVA_ASSERT_MSG(type == TOVA_PAGEINPUT_OPTION, "an option property for what is no option");
        if (type != TOVA_PAGEINPUT_OPTION) return;
        (void)TellControlNumber(depot, r.fHostWidget, PWS_ATTR_OPTION_DISABLED, on ? 1 : 0,
                                TPageDepot_OptionIndex(depot, input));
        r.fInputFlag = on ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_DISABLED) : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_DISABLED);
        TPageDepot_WriteInput(depot, input, r);
        return;
    case TOVA_PAGEINPUT_VALUE_READONLY:
        // Only text inputs have something to tell their control, but the mark is kept in the
        // record for every type, so it can be asked back.
        if (IsTextType(type)) (void)TellControlNumber(depot, r.fHostWidget, PWS_ATTR_READONLY, on ? 1 : 0, 0);
        r.fInputFlag = on ? (r.fInputFlag | TOVA_PAGEINPUT_FLAG_READONLY) : (r.fInputFlag & ~TOVA_PAGEINPUT_FLAG_READONLY);
        TPageDepot_WriteInput(depot, input, r);
        return;
    case TOVA_PAGEINPUT_VALUE_MAXLENGTH:
        // The control is told for one-line fields and file inputs. The record keeps the length for
        // text areas and hidden inputs as well, where it can be read back though no control is
        // told.
        if (type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE)
            (void)TellControlNumber(depot, r.fHostWidget, TOVA_PAGEINPUT_VALUE_MAXLENGTH, value->fNumber, 0);
        if (IsTextType(type) || type == TOVA_PAGEINPUT_HIDDEN) {
            r.fMaxLength = value->fNumber;
            TPageDepot_WriteInput(depot, input, r);
        }
        return;
    case TOVA_PAGEINPUT_VALUE_SELECTTEXT:
        // Selecting the text is an act and not a state: nothing is kept in the record.
        if (IsTextType(type)) (void)TellControlNumber(depot, r.fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT, 0, 0);
        return;
    default: TOVA_ASSERT_MSG(false, "a property no input has"); return;
    }
}

int32_t TPageDepot_GetInputProperty(TPageDepot* depot, tova_pix input, TPageInputValue* value)
{
    const TPageInput r = TPageDepot_ReadInput(depot, input);
    // The caller sets the value's type to say which property it wants. The answers come from the
    // record and not from the control, and an option's disabled state does not include that of its
    // group.
    switch (value->fValueType) {
    case TOVA_PAGEINPUT_VALUE_DISABLED:
    case TOVA_PAGEINPUT_VALUE_OPTION_DISABLED: value->fNumber = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ? 1 : 0; return 1;
    case TOVA_PAGEINPUT_VALUE_READONLY: value->fNumber = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_READONLY) ? 1 : 0; return 1;
    // A type without a maximum length has none.
    case TOVA_PAGEINPUT_VALUE_MAXLENGTH: value->fNumber = r.fMaxLength; return 1;
    default: TOVA_ASSERT_MSG(false, "a property no input has"); return 0;
    }
}

// ---- Options -----------------------------------------------------------------------------------

int32_t TPageDepot_OptionIndex(TPageDepot* depot, tova_pix option)
{
    const TPageInput r = TPageDepot_ReadInput(depot, option);
    if (!r.fSelect) return -1;
    TTree* tree = Tree(depot);
    TPageDepotOptionMemo& memo = depot->fOptionMemo;
    // The memo holds one option with its index. It counts only for the same select and as long as
    // the tree's change count has not moved, since any change in the chaining could shift the
    // places.
    const bool known = memo.fOption && memo.fSelect == r.fSelect && memo.fChanges == tree->fChanges;
    if (known && memo.fOption == option) return memo.fIndex;
    int32_t index = -1;
    // Options are mostly asked in document order: on from the last one asked.
    if (known) {
        int32_t n = memo.fIndex;
        // With option 4 remembered, asking for the one after it takes one step and gives 5; groups
        // on the way are not counted. An option before the remembered one is not met here, and the
        // count from the start below finds it.
        for (tova_pix at = NextUnder(tree, memo.fOption, r.fSelect); at; at = NextUnder(tree, at, r.fSelect)) {
            if (TPageDepot_ReadInput(depot, at).fInputType != TOVA_PAGEINPUT_OPTION) continue;
            ++n;
            if (at == option) {
                index = n;
                break;
            }
        }
    }
    if (index < 0) {
        int32_t n = 0;
        const tova_pix found = EachOption(depot, r.fSelect, [&](tova_pix at) {
            // The test comes before the count, so the first option has index 0. Options inside
            // groups are numbered on with the others, as one list.
            if (at == option) return true;
            ++n;
            return false;
        });
        TOVA_ASSERT_MSG(found, "an option its select does not hold");
        if (!found) return -1;
        index = n;
    }
    // Each answer worked out becomes the next starting point, which keeps a walk over all the
    // options from counting from the first one every time.
    memo = TPageDepotOptionMemo{r.fSelect, option, index, tree->fChanges};
    return index;
}

tova_pix TPageDepot_NthOption(TPageDepot* depot, tova_pix select, tova_pix option, int32_t n)
{
    // Two ways to ask: the nth option of a select, or the option n places from a given one.
    // Exactly one of the two handles must be given.
    TOVA_ASSERT_MSG(bool(select) != bool(option), "both a select and an option");
    if (select) {
        TOVA_ASSERT_MSG(n >= 0, "an option before the first");
        if (n < 0) return tova_pix_nil;
        TTree* tree = Tree(depot);
        TPageDepotOptionMemo& memo = depot->fOptionMemo;
        tova_pix found = tova_pix_nil;
        // On from the option last asked, as its index is asked.
        if (memo.fOption && memo.fSelect == select && memo.fChanges == tree->fChanges && memo.fIndex <= n) {
            // The remembered option is itself the first candidate, so asking for its own index
            // returns it at once. One before it cannot be reached going forward, so the search
            // then starts from the first option.
            int32_t i = memo.fIndex;
            for (tova_pix at = memo.fOption; at && !found; at = NextUnder(tree, at, select))
                if (TPageDepot_ReadInput(depot, at).fInputType == TOVA_PAGEINPUT_OPTION && i++ == n) found = at;
        } else {
            int32_t i = 0;
            found = EachOption(depot, select, [&](tova_pix) { return i++ == n; });
        }
        // A number past the last option gives nil and leaves the memo as it was.
        if (found) memo = TPageDepotOptionMemo{select, found, n, tree->fChanges};
        return found;
    }
    if (!option || n == 0) return tova_pix_nil;
    // From option 3 a distance of -1 gives 2; from option 0 it gives -1 and so nil. An option
    // without a select has index -1, which a positive distance could lift to a valid number, so
    // the owner is tested as well.
    const int32_t index = TPageDepot_OptionIndex(depot, option) + n;
    const tova_pix owner = TPageDepot_ReadInput(depot, option).fSelect;
    return index < 0 || !owner ? tova_pix_nil : TPageDepot_NthOption(depot, owner, tova_pix_nil, index);
}

tova_pix TPageDepot_FindOptGroup(TPageDepot* depot, tova_pix select, void* control)
{
    TOVA_ASSERT_MSG(select && control, "a group of nothing");
    if (!select || !control) return tova_pix_nil;
    TTree* tree = Tree(depot);
    // Groups are matched by the handle the control gave them when they were added, so a group it
    // has not taken cannot be found this way.
    for (tova_pix at = TTree_FirstChild(tree, select); at; at = NextUnder(tree, at, select)) {
        const TPageInput r = TPageDepot_ReadInput(depot, at);
        if (r.fInputType == TOVA_PAGEINPUT_OPTGROUP && r.fOptGroupControl == control) return at;
    }
    return tova_pix_nil;
}

void TPageDepot_SetOptionText(TPageDepot* depot, tova_pix option, TString text)
{
    TPageInput r = TPageDepot_ReadInput(depot, option);
    TOVA_ASSERT_MSG(r.fInputType == TOVA_PAGEINPUT_OPTION, "an option text for what is no option");
    // The text belongs to this function from the call on: it is released when it is refused and
    // kept in the record otherwise. An option whose select has no control is refused too.
    if (r.fInputType != TOVA_PAGEINPUT_OPTION || !r.fHostWidget) {
        String_Release(&text);
        return;
    }
    // The old text goes before the new one is stored, so the caller must not pass the very handle
    // the record holds.
    String_Release(&r.fOptionText);
    r.fOptionText = text;
    TPageDepot_WriteInput(depot, option, r);
    (void)TellControlText(depot, r.fHostWidget, PWS_ATTR_OPTION_TEXT, text, TPageDepot_DocumentCharset(depot, 1),
                          TPageDepot_OptionIndex(depot, option));
}

// ---- Tidy --------------------------------------------------------------------------------------

void TPageDepot_FreeFormTexts(TPageDepot* depot)
{
    // Frees the texts but leaves the items in the tree. Inputs that were set aside are covered as
    // well, because they sit under the default form.
    if (!depot->fFormRoot) return;
    TTree* tree = Tree(depot);
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form)) {
        TPageForm f = TPageDepot_ReadForm(depot, form);
        FreeFormTexts(&f);
        // The emptied record is written back, so that no later reader and no second tidy finds
        // handles that have been released. The same holds for each input below.
        TTree_WriteItem(tree, form, f);
        // The walk goes below the selects into groups and options, whose labels, texts and values
        // would otherwise be left behind.
        for (tova_pix at = TTree_FirstChild(tree, form); at; at = NextUnder(tree, at, form)) {
            TPageInput r = TPageDepot_ReadInput(depot, at);
            FreeInputTexts(&r);
            TPageDepot_WriteInput(depot, at, r);
        }
    }
}
