// Page depot: the page's forms and one page input per form control (input
// of every kind, text area, select, option, option group): its values, its
// state bits, the host control that shows it, resets, recorded states and
// radio groups.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/depot/tova_page_input_types.h"
#include "tova/libtova/tova_base.h"

struct TPageDepot;
struct TPageEventRecord;
struct TPageInputInfo;

// State bits of a page input.
enum : uint32_t {
    TOVA_PAGEINPUT_FLAG_CREATED = 0x1,           // the layout made (or tried to make) the control
    TOVA_PAGEINPUT_FLAG_SHOWN = 0x2,
    TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN = 0x4,  // the focus came before the control was shown
    TOVA_PAGEINPUT_FLAG_READONLY = 0x8,
    TOVA_PAGEINPUT_FLAG_DISABLED = 0x10,
    TOVA_PAGEINPUT_FLAG_CHECKED = 0x20,
    TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED = 0x40,
    TOVA_PAGEINPUT_FLAG_RECORDED_CHECKED = 0x80,
    TOVA_PAGEINPUT_FLAG_MULTIPLE = 0x100,
    TOVA_PAGEINPUT_FLAG_SELECTED = 0x200,
    TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED = 0x400,
    TOVA_PAGEINPUT_FLAG_RECORDED_SELECTED = 0x800,
    TOVA_PAGEINPUT_FLAG_REQUIRED = 0x1000,
    TOVA_PAGEINPUT_FLAG_RECALLED = 0x2000,
    TOVA_PAGEINPUT_FLAG_SELECT_COMPLETE = 0x4000,
};

// Which state a setter or getter means, and what else it does.
enum : int32_t {
    TOVA_INPUT_FLAG_VALUE = 1,    // the current state
    TOVA_INPUT_FLAG_DEFAULT = 2,  // the default state
    TOVA_INPUT_FLAG_UPDATE = 4,   // the control is given the new state
    TOVA_INPUT_FLAG_FILE = 8,     // a file path may be stored
    // The text is a script's, not the page's markup: stored as it is, with
    // no references to decode (a one-line field keeps no line break, a
    // text area's line ends become LF).
    TOVA_INPUT_FLAG_LITERAL = 16,
};

// One form of the page. The default form (the first under the form root)
// holds the controls that stand in no form and has no texts.
struct TPageForm {
    TFixedString fAction;  // decoded; resolved only when submitted
    TString fName;
    TString fId;
    TFixedString fTarget;
    TString fAccept;
    int32_t fCharset;
    int16_t fMethod;    // 1 GET, 3 POST
    int16_t fEncoding;  // 1 urlencoded, 2 text/plain, 4 multipart
    tova_pix fElement;
    tova_pix fLayoutElement;
};

enum : int16_t { TOVA_FORM_METHOD_GET = 1, TOVA_FORM_METHOD_POST = 3 };
enum : int16_t { TOVA_FORM_ENCODING_URL = 1, TOVA_FORM_ENCODING_TEXT = 2, TOVA_FORM_ENCODING_MULTIPART = 4 };

// One control. Texts are the depot's own strings (nil: none); the words a
// type does not use stay zero.
struct TPageInput {
    int32_t fInputType;
    uint32_t fInputFlag;
    tova_pix fElement;  // the control's element in the document tree
    tova_pix fForm;     // nil: the default form
    void* fHostWidget;  // the host control; options and option groups hold their select's
    int32_t fCharset;
    TString fValue;
    TString fDefaultValue;
    TString fName;
    uint32_t fColors[2];  // text, background (0xFF000000: none)
    // The control's size as reported and as laid out; -1 until it is asked.
    int32_t fReportedWidth;
    int32_t fReportedHeight;
    int32_t fWidth;
    int32_t fHeight;
    // Text kinds and hidden.
    TString fRecordedValue;  // what the last recorded state held
    TString fInputFormat;
    int32_t fSize;  // characters; a select's visible rows; a text area's wrap mode
    int32_t fMaxLength;
    int32_t fInputMode;  // text kinds: the handset's input mode 1 to 4, -1 none
    TString fAccept;  // file
    int32_t fRows;    // text area
    int32_t fColumns;
    int32_t fOptionCount;  // select: kept as options are chained and unchained
    // Options and option groups.
    tova_pix fSelect;
    tova_pix fOptGroup;  // the enclosing (option) or parent (option group) group; nil in the select
    TString fLabel;
    TString fOptionText;      // an option's display text
    void* fOptGroupControl;   // what the select control gave an option group
    // The font the control was last measured in: measured again without a
    // style to read (its text, a new size), it keeps the size of what it draws.
    void* fFont;
};

// The value record shared with the page maker, scripts and host controls.
enum : int32_t {
    TOVA_PAGEINPUT_VALUE_TEXT = 0,
    TOVA_PAGEINPUT_VALUE_CHECKED = 1,
    TOVA_PAGEINPUT_VALUE_SELECTED = 2,
    TOVA_PAGEINPUT_VALUE_OPTIONTEXT = 3,
    TOVA_PAGEINPUT_VALUE_FILE_FULLPATH = 5,
    TOVA_PAGEINPUT_VALUE_FILE_DATA = 6,
    TOVA_PAGEINPUT_VALUE_DISABLED = 8,
    TOVA_PAGEINPUT_VALUE_OPTION_DISABLED = 9,
    TOVA_PAGEINPUT_VALUE_READONLY = 11,
    TOVA_PAGEINPUT_VALUE_MAXLENGTH = 12,
    TOVA_PAGEINPUT_VALUE_SELECTTEXT = 13,
    TOVA_PAGEINPUT_VALUE_COLORS = 14,
    TOVA_PAGEINPUT_VALUE_FONT = 15,
    TOVA_PAGEINPUT_VALUE_SIZE = 16,
    TOVA_PAGEINPUT_VALUE_NONE = 28,
};
struct TPageInputValue {
    int32_t fValueType;
    TString fText;     // the value word of the text types (text, option text, file)
    int32_t fNumber;   // the value word of the others
    int32_t fSecond;   // charset, or the option index of a selected or disabled option
    int32_t fThird;    // an option text's option index
};
// Unless `keep`, frees the text a text, option-text or file value holds;
// then empties the record (type none).
void TPageInputValue_Reset(TPageInputValue* value, tova_bool keep);

// ---- Forms ---------------------------------------------------------------------------------
// A form made from the description (its texts copied; nil: the default
// form), last under the form root; nil when memory runs out.
tova_pix TPageDepot_NewPageForm(TPageDepot* depot, const TPageForm* description);
TPageForm TPageDepot_ReadForm(TPageDepot* depot, tova_pix form);
// The text replaced (nil clears it; a target then is the page's default);
// 0 when out of memory, the old text kept.
int32_t TPageDepot_SetFormName(TPageDepot* depot, tova_pix form, const char* text, int32_t length);
int32_t TPageDepot_SetFormTarget(TPageDepot* depot, tova_pix form, const char* text, int32_t length);
int32_t TPageDepot_SetFormAction(TPageDepot* depot, tova_pix form, const char* text, int32_t length);
void TPageDepot_SetFormMethod(TPageDepot* depot, tova_pix form, int32_t method);
void TPageDepot_SetFormEncoding(TPageDepot* depot, tova_pix form, int32_t encoding);
void TPageDepot_SetFormCharset(TPageDepot* depot, tova_pix form, int32_t charset);
// The strings of every form and input freed (the depot lets its tree go).
void TPageDepot_FreeFormTexts(TPageDepot* depot);
// The first form (the default one), made when there is none yet.
tova_pix TPageDepot_DefaultForm(TPageDepot* depot);

// ---- Inputs --------------------------------------------------------------------------------
// A record for types 0 to 11 from the description (name and value decoded
// from its charset; the value is also the default); not chained. Nil for a
// higher type or when memory runs out.
tova_pix TPageDepot_NewPageInput(TPageDepot* depot, const TPageInputInfo* info);
tova_pix TPageDepot_NewPageOption(TPageDepot* depot, const TPageInputInfo* info);
tova_pix TPageDepot_NewPageOptGroup(TPageDepot* depot, const TPageInputInfo* info);
// Chains the record under its form (an option or option group under its
// group or select) before the description's insert-before input, or last;
// an option counts in its select and is added to the select's control.
void TPageDepot_ChainPageInput(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, tova_bool recall);
// The element met again: form and colours (and for options the select and group) from the description.
void TPageDepot_UpdateInputInfo(TPageDepot* depot, tova_pix input, const TPageInputInfo* info);
// The record leaves its form for the end of the default form; its control is hidden.
void TPageDepot_UnchainPageInput(TPageDepot* depot, tova_pix input);
// 1, or 0 when out of memory (the old name kept); nil clears the name.
int32_t TPageDepot_SetInputName(TPageDepot* depot, tova_pix input, const char* text, int32_t length);
// A record with only a type, chained last in the form (nil: the default form).
tova_pix TPageDepot_NewFormInput(TPageDepot* depot, tova_pix form, int32_t type);
tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t type);
TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input);
void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record);
// The input after the given one in the form (nil input: the first; nil form: the default form).
tova_pix TPageDepot_NextPageInput(TPageDepot* depot, tova_pix input, tova_pix form);
// The event target of the input's element; nil when it has none.
tova_pix TPageDepot_InputEventTarget(TPageDepot* depot, tova_pix input);
// The input of a form whose element is the document element, for one laid
// out as the box of other content: an image input, or with any_type an
// input of any type (a button element's); nil when none is.
tova_pix TPageDepot_BoxedElementInput(TPageDepot* depot, uintptr_t outline_element, tova_bool any_type);
// What Enter in the control presses: for a text or password field inside a
// form, the form's first submit or image button that is not disabled; nil
// for any other control, outside a form or without such a button.
tova_pix TPageDepot_FormSubmitInput(TPageDepot* depot, tova_pix input);
// The user clicked the input's control (the handle is the host's and is
// checked): the page hears a click on its element, whose listeners check a
// radio button in its group or toggle a check box; once they have heard it,
// a reset button gives its form its first values back and a submit button
// sends it, unless a listener prevented that. Nothing for a disabled control.
void TPageDepot_ClickInput(TPageDepot* depot, tova_pix input);
// The same for a press at a point of the control, counted from its top-left
// corner: an image button sends that point.
void TPageDepot_ClickInputAt(TPageDepot* depot, tova_pix input, int32_t x, int32_t y);
// What a click does after its listeners, unless one prevented it: a reset or
// submit button acts on its form, a click on anything but a control
// activates its element (a link follows). A prevented click on a check box
// or radio button puts back the state its own listener changed.
// The layout element a LABEL listener's label stands for: the control it
// names by id, else the one it holds; 0 none.
uintptr_t TPageDepot_LabelledElement(TPageDepot* depot, tova_pix label);
// `button_input` is the input of the button element the clicked element
// lies in (nil none): the click presses that button.
void TPageDepot_ClickDefaultAction(TPageDepot* depot, const TPageEventRecord* event, tova_pix button_input);
// A "submit" or "reset" no listener prevented: the form of the button the
// event names sends itself with that button, or resets.
void TPageDepot_FormDefaultAction(TPageDepot* depot, const TPageEventRecord* event);
// Queue bit of a click event: the check box's or radio button's own listener changed it.
inline constexpr uint32_t TOVA_PAGEEVENT_QUEUE_TOGGLED = 0x4;
// Whether the handle names a page input of the depot (handles from the host are not trusted).
tova_bool TPageDepot_IsPageInput(TPageDepot* depot, tova_pix input);

// ---- Values: 0 success, -1 wrong kind or no control, -6 out of memory ----------------------
int32_t TPageDepot_SetInputValueText(TPageDepot* depot, tova_pix input, const char* text, int32_t length,
                                     int32_t flags);
// An option whose value attribute went has no value of its own: its text
// names it again. -1 for what is no option.
int32_t TPageDepot_DropOptionValue(TPageDepot* depot, tova_pix option);
// The element's own text (a text area's content, a button's caption), whose
// character references the document already decoded, as the default and
// current value; a text area's line ends each become one LF. -6 without memory.
int32_t TPageDepot_SetInputDocumentText(TPageDepot* depot, tova_pix input, const char* text, int32_t length);
// A new string the caller frees.
int32_t TPageDepot_GetInputValueText(TPageDepot* depot, tova_pix input, int32_t flags, TString* out_text);
int32_t TPageDepot_SetInputChecked(TPageDepot* depot, tova_pix input, tova_bool on, int32_t flags);
int32_t TPageDepot_GetInputChecked(TPageDepot* depot, tova_pix input, tova_bool* out, int32_t flags);
int32_t TPageDepot_SetOptionSelected(TPageDepot* depot, tova_pix option, tova_bool on, int32_t flags);
int32_t TPageDepot_GetOptionSelected(TPageDepot* depot, tova_pix option, tova_bool* out, int32_t flags);
// 1 success, 0 failure.
int32_t TPageDepot_PutInputValue(TPageDepot* depot, tova_pix input, const TPageInputValue* value, int32_t flags);
int32_t TPageDepot_GetInputValue(TPageDepot* depot, tova_pix input, TPageInputValue* value, tova_bool by_default);
// Text in mode 2 (a text area cut at its line ends, each as one LF), other types in mode 3.
TString TPageDepot_ConvertInputText(TPageDepot* depot, int32_t type, const char* text, int32_t length, int32_t from,
                                    int32_t to);

// ---- Forms as a whole, recorded states, groups -----------------------------------------------
void TPageDepot_ResetForm(TPageDepot* depot, tova_pix form);
void TPageDepot_ResetInput(TPageDepot* depot, tova_pix input);
void TPageDepot_SaveInputState(TPageDepot* depot, tova_pix input);
tova_bool TPageDepot_IsInputChanged(TPageDepot* depot, tova_pix input);
// Whether a text control holds what the user or a script put in, not the
// default text its page last gave it.
tova_bool TPageDepot_IsInputEdited(TPageDepot* depot, tova_pix input);
void TPageDepot_CheckRadio(TPageDepot* depot, tova_pix radio);
void TPageDepot_ToggleCheckBox(TPageDepot* depot, tova_pix box);
// The radio button of the group checked now (the given one included); nil when none is.
tova_pix TPageDepot_CheckedRadio(TPageDepot* depot, tova_pix radio);

// ---- Properties ----------------------------------------------------------------------------
void TPageDepot_SetInputProperty(TPageDepot* depot, tova_pix input, const TPageInputValue* value);
int32_t TPageDepot_GetInputProperty(TPageDepot* depot, tova_pix input, TPageInputValue* value);

// ---- Options -------------------------------------------------------------------------------
// Its place among its select's options (those in groups included) from 0; -1 without select.
int32_t TPageDepot_OptionIndex(TPageDepot* depot, tova_pix option);
// The n-th option of the select, or (select nil) the option k steps from the given one.
tova_pix TPageDepot_NthOption(TPageDepot* depot, tova_pix select, tova_pix option, int32_t n);
tova_pix TPageDepot_FindOptGroup(TPageDepot* depot, tova_pix select, void* control);
// The record takes the text over; without a control it is freed and the old text stays.
void TPageDepot_SetOptionText(TPageDepot* depot, tova_pix option, TString text);
