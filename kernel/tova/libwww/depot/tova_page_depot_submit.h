// Page depot: sending a form. The form's controls become the body (POST) or
// the query (GET) of a request in the form's accepted character set, and the
// request goes to the pane the form targets.
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

struct TRequestOrigin;

struct TPageDepot;
struct TPageInput;
struct TPostData;
struct TContentRequest;

// Option words of the submission conversions: which texts they convert.
enum : int32_t {
    TOVA_SUBMIT_OPTION_TYPED = 2,   // text typed into controls
    TOVA_SUBMIT_OPTION_VALUES = 3,  // hidden, submit, check box, radio and option values
    TOVA_SUBMIT_OPTION_NAMES = 4,   // control names, an image button's too
};
// In an option word: a no-break space stays one.
inline constexpr uint32_t TOVA_SUBMIT_KEEP_NBSP = 0x100;

// The option word of the page's net document for the texts of `index` (0 without one).
uint32_t TPageDepot_SubmitOptions(TPageDepot* depot, int32_t index);

// The user sent the form (by its submitter, nil for none; an image button
// with the point clicked inside it): the request goes to the form's target,
// stamped with what asked for it (nil: the pane's own). Nothing happens when
// the form's element has left the document.
void TPageDepot_SubmitFormToPane(TPageDepot* depot, tova_pix form, tova_pix submitter, tova_bool with_coordinates,
                                 int32_t x, int32_t y, tova_bool not_by_user, void* event_data,
                                 const TRequestOrigin* origin = nullptr);
// The request that sends the form; 1 when it is ready (the caller tidies it), 0 otherwise.
int32_t TPageDepot_SubmitForm(TPageDepot* depot, TContentRequest* out_request, tova_pix form, tova_pix submitter,
                              tova_bool with_coordinates, int32_t x, int32_t y, tova_bool not_by_user);
// The form's action made absolute against the document's base; 0, or the
// URL maker's error. The URL is a new reference.
int32_t TPageDepot_FormActionURL(TPageDepot* depot, tova_pix form, TURLString* out_url, int32_t* out_charset);
// The form data set in the encoding; nil when a value was refused or memory ran out.
TPostData* TPageDepot_BuildFormData(TPageDepot* depot, tova_pix form, tova_pix submitter, int32_t encoding,
                                    tova_bool with_coordinates, int32_t x, int32_t y);
// One control's pairs appended: 1 to go on, 0 to stop the submission.
int32_t TPageDepot_AddInputToFormData(TPageDepot* depot, const TPageInput* record, tova_pix input, int32_t charset,
                                      int32_t encoding, TPostData* data);
// The page's text (in the document's internal set) as a new string in the submission set; nil without memory.
TString TPageDepot_ConvertFormText(TPageDepot* depot, TString text, int32_t to, uint32_t options);
// The same for a text the caller holds, from a given set.
TString TPageDepot_ConvertFormTextSS(const char* text, int32_t length, int32_t from, int32_t to, uint32_t options);
// Character by character, for a text holding no-break spaces (or a
// stateful set's shifts): runs of ordinary characters converted whole, each
// special one replaced as the target set can take it. Nil without memory.
TString TPageDepot_ConvertFormTextByChar(const uint8_t* text, int32_t length, int32_t from, int32_t to,
                                         uint32_t options);
// The pair select name, option value (its display text without a value)
// when the select's control says the option (at `index`) is selected; 1 to
// go on, 0 to stop the submission (no answer, or no memory).
int32_t TPageDepot_AddSelectedOption(TPageDepot* depot, tova_pix option, int32_t index, const TPageInput* select,
                                     TString name, int32_t charset, TPostData* data);
// 1 when the text may be sent; 0 when not (the user has been told why).
int32_t TPageDepot_ValidateInputValue(TPageDepot* depot, const TPageInput* record, TString text);
// The pairs name.x and name.y (x and y without a name); 1, or 0 without memory.
int32_t TPageDepot_AddImageCoordinates(TPageDepot* depot, TPostData* data, TString name, int32_t x, int32_t y,
                                       int32_t charset);
// The host's file-path hook's answer, 0 without a hook.
int32_t TPageDepot_CheckFilePath(TPageDepot* depot, const char* path, int32_t length);
