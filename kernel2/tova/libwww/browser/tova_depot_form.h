// The depot's forms: the page's forms with their controls, options and
// option groups as items of the depot's tree, the values and states of the
// controls mirrored in their host windows, and the form data set a
// submission sends.
//
// Records are copied in and out of their items (the tree's items are only
// 4-byte aligned and may move between calls).
#pragma once

#include "kernel/tova/libwww/depot/tova_page_input_types.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libinet/content/tova_content_hub.h"

namespace tova2 {

struct TPageDepot;

// ---- Records --------------------------------------------------------------------------------
enum : int16_t {
    TOVA_PAGEFORM_ENC_URLENCODED = 1,
    TOVA_PAGEFORM_ENC_TEXTPLAIN = 2,
    TOVA_PAGEFORM_ENC_MULTIPART = 4,
};

struct TPageForm {
    TFixedString fAction;  // empty when the element has none
    TFixedString fTarget;  // nil: none
    TString fAccept;
    int32_t fAcceptCharset;
    int16_t fMethod;
    int16_t fEncType;  // always URL-encoded for GET
    tova_pix fElement;
    tova_pix fEditorElement;
};

enum : uint32_t {
    TOVA_PAGEINPUT_FLAG_SHOWN = 1u << 0,
    TOVA_PAGEINPUT_FLAG_READONLY = 1u << 2,
    TOVA_PAGEINPUT_FLAG_DISABLED = 1u << 3,
    TOVA_PAGEINPUT_FLAG_CHECKED = 1u << 4,
    TOVA_PAGEINPUT_FLAG_DEFAULTCHECKED = 1u << 5,
    TOVA_PAGEINPUT_FLAG_SAVEDCHECKED = 1u << 6,
    TOVA_PAGEINPUT_FLAG_MULTIPLE = 1u << 7,
    TOVA_PAGEINPUT_FLAG_SELECTED = 1u << 8,
    TOVA_PAGEINPUT_FLAG_DEFAULTSELECTED = 1u << 9,
    TOVA_PAGEINPUT_FLAG_SAVEDSELECTED = 1u << 10,
    TOVA_PAGEINPUT_FLAG_REQUIRED = 1u << 11,
    TOVA_PAGEINPUT_FLAG_RESTORED = 1u << 12,
    TOVA_PAGEINPUT_FLAG_CHANGECHECK = 1u << 13,
};

struct TPageInputCommon {
    int32_t fInputType;
    uint32_t fFlag;
    tova_pix fElement;
    tova_pix fForm;  // nil outside every form
    tova_pix fEditorItem;
    intptr_t fWindow;  // 0: none; options and groups hold their select's
    int32_t fCharset;
    TString fValue;
    TString fDefaultValue;
    TString fName;
};
// Text, password, hidden, file and text area.
struct TPageInputTextPart {
    TString fSavedValue;
    TString fFormat;
    int32_t fSize;
    int32_t fMaxLength;  // -1: none
    TString fAccept;     // file
    int32_t fRows;       // text area
    int32_t fCols;
};
struct TPageInputSelectPart {
    int32_t fSize;  // 0: the browser's default
    int32_t fOptionCount;
};
struct TPageInputControlPart {
    int32_t fWidth;  // -1 while made, 0 without a host window
    int32_t fHeight;
    int32_t fHostWidth;
    int32_t fHostHeight;
    uint32_t fTextColor;
    uint32_t fBackgroundColor;
    union {
        TPageInputTextPart uText;
        TPageInputSelectPart uSelect;
    };
};
struct TPageOptionPart {
    tova_pix fSelect;
    tova_pix fOptGroup;
    TString fLabel;
    TString fText;
};
struct TPageOptGroupPart {
    tova_pix fSelect;
    tova_pix fParentGroup;
    TString fLabel;
    int32_t fHostGroup;
};
struct TPageInput {
    TPageInputCommon uCommon;
    union {
        TPageInputControlPart uControl;
        TPageOptionPart uOption;
        TPageOptGroupPart uOptGroup;
    };
};
// The bytes of a type's item, 0 outside the 14 types.
int32_t TPageInput_RecordSize(int32_t type);

enum : int32_t {
    TOVA_PAGEINPUT_VALUE_TEXT = 0,
    TOVA_PAGEINPUT_VALUE_BOUNDS = 1,
    TOVA_PAGEINPUT_VALUE_CHECKED = 2,
    TOVA_PAGEINPUT_VALUE_SELECTED = 3,
    TOVA_PAGEINPUT_VALUE_OPTIONTEXT = 4,
    TOVA_PAGEINPUT_VALUE_FILE_FULLPATH = 6,
    TOVA_PAGEINPUT_VALUE_DISABLED = 7,
    TOVA_PAGEINPUT_VALUE_OPTIONDISABLED = 8,
    TOVA_PAGEINPUT_VALUE_READONLY = 10,
    TOVA_PAGEINPUT_VALUE_MAXLENGTH = 11,
    TOVA_PAGEINPUT_VALUE_SELECTTEXT = 12,
    TOVA_PAGEINPUT_VALUE_SIZE = 15,
    TOVA_PAGEINPUT_VALUE_NONE = 16,
};
// Words by type: TEXT text, charset; CHECKED state; SELECTED state, option
// index; OPTIONTEXT text, -, index; FILE_FULLPATH path, content type.
struct TPageInputValue {
    int32_t fValueType;
    intptr_t fWords[4];
};
// A string in a value word and back.
inline intptr_t TPageInputValue_Word(TString string) { return intptr_t(string.fId); }
inline TString TPageInputValue_String(intptr_t word) { return TString{uint32_t(word)}; }
// own 0: the strings the type owns are freed first.
void TPageInputValue_Tidy(TPageInputValue* value, tova_bool own);

struct TPageInputText {
    const char* fText;
    int32_t fLength;
};
struct TPageInputInfo {
    tova_pix fElement;
    tova_pix fForm;
    tova_pix fSelect;
    tova_pix fOptGroup;
    int32_t fInputType;
    int32_t fCharset;
    TPageInputText fAccept;
    TPageInputText fName;
    TPageInputText fValue;  // a hidden input without a value carries an empty text
    int32_t fSize;  // text area: its wrap mode
    int32_t fMaxLength;
    tova_bool fDisabled;
    tova_bool fReadOnly;
    int32_t fAccessKey;
    int32_t fTabIndex;
    tova_bool fChecked;
    tova_bool fSelected;
    int32_t fRows;
    int32_t fCols;
    TPageInputText fSrc;
    tova_bool fMultiple;
    intptr_t fUnread;
    TPageInputText fLabel;
    TPageInputText fText;
    TPageInputText fAlt;
    tova_pix fFont;
    int32_t fInputMode;
    TPageInputText fFormat;
    tova_bool fRequired;
    uint32_t fTextColor;
    uint32_t fBackgroundColor;
    int32_t fDirection;
    int32_t fUnicodeBidi;
};
inline constexpr uint32_t TOVA_PAGEINPUT_NO_COLOR = 0xFF000000u;
inline constexpr int32_t TOVA_STYLE_DIRECTION_RTL = 99;
inline constexpr int32_t TOVA_STYLE_BIDI_OVERRIDE = 14;
inline constexpr int32_t TOVA_STYLE_BIDI_EMBED = 37;

// A control, an option or a group as the host is told about it.
struct TAWSPageInputSpec {
    int32_t fInputType;
    TString fValue;
    int32_t fCharset;
    intptr_t fWindow;
    intptr_t fDisplay;
    intptr_t fFont;
    int32_t fSize;
    int32_t fMaxLength;
    tova_bool fChecked;
    int32_t fCols;
    int32_t fRows;
    tova_bool fMultiple;
    tova_bool fSelected;
    tova_bool fDisabled;
    tova_bool fReadOnly;
    tova_pix fInput;
    tova_pix fForm;
    tova_pix fOption;
    int32_t fHostGroup;
    TString fName;
    TString fLabel;
    TString fText;
    TString fAccept;
    int32_t fInputMode;
    TString fFormat;
    tova_bool fRequired;
    uint32_t fTextColor;
    uint32_t fBackgroundColor;
    uint32_t fTextStyle;
};

// The page-input procedures of the host's display interface (each may be nil).
struct TPageInputHostProcs {
    intptr_t (*fNewPageInputProc)(const TAWSPageInputSpec* spec, int32_t* out_width, int32_t* out_height);
    tova_bool (*fSetPageInputValueProc)(intptr_t window, const TPageInputValue* value);
    tova_bool (*fGetPageInputValueProc)(intptr_t window, TPageInputValue* value);
    void (*fShowPageInputProc)(intptr_t window, tova_bool show);
    tova_bool (*fNewPageOptionProc)(intptr_t window, const TAWSPageInputSpec* spec);
    tova_bool (*fNewPageOptGroupProc)(intptr_t window, const TAWSPageInputSpec* spec, int32_t* out_group);
    tova_bool (*fRemovePageOptionProc)(intptr_t window, int32_t index);
    // The label in the charset (a text the host keeps), 0 for none.
    tova_bool (*fGetDefaultLabelProc)(int32_t type, int32_t charset, const char** out_text, int32_t* out_length);
    void (*fDeletePageInputProc)(intptr_t window);
};
// The procedures every depot's controls use (nil: no host windows).
void TPageDepot_SetInputHost(const TPageInputHostProcs* procs);

// The load-error reasons the forms post.
inline constexpr int32_t TOVA_PAGEFORM_ERR_HOST_REFUSED = 2;
inline constexpr int32_t TOVA_PAGEFORM_ERR_REQUIRED = 9;
// The depot flags the forms read and set.
inline constexpr uint32_t TOVA_DEPOT_FORMS_CHANGED = 0x10;
inline constexpr uint32_t TOVA_DEPOT_READONLY = 0x2000;

// ---- Forms and controls -----------------------------------------------------------------------
tova_bool TPageDepot_FormsInitialize(TPageDepot* depot);
void TPageDepot_TidyForms(TPageDepot* depot);
tova_pix TPageForm_New(TPageDepot* depot, const TPageForm* form);
tova_bool TPageDepot_ReadForm(TPageDepot* depot, tova_pix form, TPageForm* out);
// The page's implicit form (the first under the forms root).
tova_pix TPageDepot_ImplicitForm(TPageDepot* depot);
void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix element, int32_t charset);
tova_pix TPageInput_New(TPageDepot* depot, const TPageInputInfo* info);
tova_pix TPageOptGroup_New(TPageDepot* depot, const TPageInputInfo* info);
tova_pix TPageOption_New(TPageDepot* depot, const TPageInputInfo* info);
// out nil: the item is removed; else the unlinked item goes there.
void TPageOption_Delete(TPageDepot* depot, tova_pix option, tova_pix* out);
// Copies of a control's record in and out (0 for none).
tova_bool TPageDepot_ReadPageInput(TPageDepot* depot, tova_pix input, TPageInput* out);
void TPageDepot_WritePageInput(TPageDepot* depot, tova_pix input, const TPageInput* record);

enum : uint32_t {
    TOVA_INPUT_FLAG_VALUE = 1,
    TOVA_INPUT_FLAG_DEFAULT = 2,
    TOVA_INPUT_FLAG_NOTIFY = 4,
    TOVA_INPUT_FLAG_USER = 8,
};
tova_bool TPageInput_SetValue(TPageDepot* depot, tova_pix input, const TPageInputValue* value, uint32_t flags);
tova_bool TPageInput_GetValue(TPageDepot* depot, tova_pix input, TPageInputValue* value, tova_bool by_default);
// The host window's answer to the value record; 0 without a window or an answer.
tova_bool TPageInput_AskHost(TPageDepot* depot, tova_pix input, TPageInputValue* value);
void TPageInput_PushValue(TPageDepot* depot, tova_pix input, const TPageInput* record);
void TPageInput_SaveState(TPageDepot* depot, tova_pix input);
tova_bool TPageInput_IsChanged(TPageDepot* depot, tova_pix input);
void TPageForm_Reset(TPageDepot* depot, tova_pix form);
void TPageInput_CheckRadio(TPageDepot* depot, tova_pix input);
void TPageInput_ToggleCheck(TPageDepot* depot, tova_pix input);
int32_t TPageInput_SetProperty(TPageDepot* depot, tova_pix input, const TPageInputValue* value);
tova_bool TPageInput_GetProperty(TPageDepot* depot, tova_pix input, TPageInputValue* value);
tova_pix TPageInput_SelectOption(TPageDepot* depot, tova_pix select, tova_pix option, int32_t n);
// The option's index among its select's options, -1 for none.
int32_t TPageOption_Index(TPageDepot* depot, tova_pix option);
void TPageInput_MakeSpec(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TAWSPageInputSpec* spec);
tova_bool TPageInput_UpdateHostSize(TPageDepot* depot, tova_pix input, TAWSPageInputSpec* spec);
TString TPageInput_DefaultLabel(TPageDepot* depot, int32_t type, int32_t charset);
void TPageInput_HistoryPosition(TPageDepot* depot, const TPageInputInfo* info, int32_t* out_form,
                                int32_t* out_input);

// ---- Submission ---------------------------------------------------------------------------------
inline constexpr int32_t TOVA_PAGEFORM_BOUNDARY_LENGTH = 42;
inline constexpr char kTova_FormDelimiter[] = "-----------------------------3943144700513\r\n";
inline constexpr char kTova_FormCloseDelimiter[] = "-----------------------------3943144700513--\r\n";

TString TPageForm_NewBoundary();
// The older handsets' boundary: 41 characters of 75 (letters, digits and
// "'()+_,-./:=? "), then one of the first 74, so that it never ends in a
// space; nil without memory.
TString TPageForm_NewBoundaryOlder();
// The boundary of a multipart submission from the depot's page.
TString TPageDepot_NewFormBoundary(const TPageDepot* depot);
// The document's conversion word for the kind of text (2 text, 3 values, 4 names).
int32_t TPageForm_ConversionMode(TPageDepot* depot, int32_t index);
// The document's character set (the texts' source set).
int32_t TPageDepot_DocumentCharset(TPageDepot* depot);
TString TPageForm_ConvertText(TPageDepot* depot, TString text, int32_t to, int32_t kind);
TString TPageForm_ConvertTextSS(const char* text, int32_t length, int32_t from, int32_t to);
TString TPageForm_ConvertTextPiecewise(const char* text, int32_t length, int32_t from, int32_t to);
tova_bool TPageForm_AppendEscaped(TString data, TStringEditor* editor, const char* text);
tova_bool TPageForm_AppendField(TString data, TStringEditor* editor, const char* name, const char* value,
                                int32_t enc_type, TString boundary);
tova_bool TPageForm_AppendFilePart(TString data, TStringEditor* editor, const char* name, const char* file_name,
                                   const char* content_type, const char* path, TString boundary);
tova_bool TPageForm_AppendInput(TPageDepot* depot, TString data, TStringEditor* editor, tova_pix input,
                                int32_t to_charset, int32_t enc_type, TString boundary);
tova_bool TPageForm_AppendOption(TPageDepot* depot, TString data, TStringEditor* editor, tova_pix option,
                                 const TPageInput* select, const char* name, int32_t to_charset, int32_t enc_type,
                                 TString boundary);
int32_t TPageForm_FinishData(TString data, TStringEditor* editor, int32_t enc_type, TString boundary);
TString TPageForm_BuildData(TPageDepot* depot, tova_pix form, tova_pix submitter, int32_t enc_type,
                            TString boundary, tova_bool image_click, int32_t x, int32_t y, int32_t* out_length);
tova_bool TPageDepot_CheckFilePath(TPageDepot* depot, const char* path, int32_t length);

}  // namespace tova2
