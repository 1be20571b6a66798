// Widget toolkit: the records every toolkit module shares (plates, classes, events, attributes, control descriptions).
//
// A plate is a relocatable handle of the memory tank: the common fields of
// TPLPlateRec followed by its class's context. Every access locks the
// handle and unlocks it again before calling out, because any allocating
// call may move an unlocked block.
#pragma once

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserWindow;
struct TBrowserPane;
struct TPL;
struct TPLToolkit;
struct TPLClass;
struct TWWWPixelMap;

// A plate is named by its handle; nil is tova_handle_nil.
using TPLPlate = tova_handle;
inline constexpr TPLPlate kPLPlate_Nil = tova_handle_nil;

inline constexpr uint32_t kPL_NoColor = 0xFF000000u;

// ---- Class ids (registration order) -----------------------------------------------
enum : int32_t {
    PLATE_CLASSID_BASE = 0,
    PLATE_CLASSID_PLATE = 1,
    PLATE_CLASSID_PANE = 2,
    PLATE_CLASSID_WINDOW = 3,
    PLATE_CLASSID_BORDER = 4,
    PLATE_CLASSID_SCROLLBAR = 5,
    PLATE_CLASSID_CURSOR = 6,
    PLATE_CLASSID_BUTTON = 7,
    PLATE_CLASSID_CHECK = 8,
    PLATE_CLASSID_TEXT = 9,
    PLATE_CLASSID_LIST = 10,
    PLATE_CLASSID_CHOICE = 11,
    PLATE_CLASSID_FILESELECT = 12,
    PLATE_CLASS_NUM_MAX = 16,
};

// ---- Class kinds and control types -------------------------------------------------
enum : int32_t { PLATE_KIND_PLAIN = 0, PLATE_KIND_PANE = 1, PLATE_KIND_COMPONENT = 2 };
enum : int32_t {
    PWS_CONTROLTYPE_CHECK = 0,
    PWS_CONTROLTYPE_TEXT = 1,
    PWS_CONTROLTYPE_BUTTON = 2,
    PWS_CONTROLTYPE_SCROLLBAR = 3,
    PWS_CONTROLTYPE_LIST = 4,
    PWS_CONTROLTYPE_CHOICE = 5,
    PWS_CONTROLTYPE_CURSOR = 6,
    PWS_CONTROLTYPE_NONE = 7,
};
enum : int32_t { PWS_CONTROL_DRAWTYPE_DEFAULT = 0, PWS_CONTROL_DRAWTYPE_PLAIN = 1, PWS_CONTROL_DRAWTYPE_SKIN = 2 };

// ---- Pane types ----------------------------------------------------------------------
enum : int32_t {
    PLATE_PANETYPE_NONE = 0,
    PLATE_PANETYPE_ROOT = 1,
    PLATE_PANETYPE_FRAMESET = 2,
    PLATE_PANETYPE_FRAME = 3,
    PLATE_PANETYPE_IFRAME = 4,
    PLATE_PANETYPE_EMBED = 5,
};

// ---- Drawing states: the key of state colours and skins ----------------------------------
enum : int32_t {
    PWS_STATEFLAG_NORMAL = 0,
    PWS_STATEFLAG_DISABLED = 1,
    PWS_STATEFLAG_FOCUSED = 2,
    PWS_STATEFLAG_ACTIVE = 4,
    PWS_STATEFLAG_PRESSED = 8,
    PWS_STATEFLAG_CHECKED = 0x40,
};

// ---- Plate flags --------------------------------------------------------------------------
inline constexpr uint32_t PLATE_FLAG_SHOW = 0x01;
inline constexpr uint32_t PLATE_FLAG_VISIBLE = 0x02;
inline constexpr uint32_t PLATE_FLAG_DISABLED = 0x04;
inline constexpr uint32_t PLATE_FLAG_INVALID = 0x08;  // a pending invalid (dirty) rectangle
inline constexpr uint32_t PLATE_LAYOUT_MIRRORED = 0x01;

// ---- Plate events ---------------------------------------------------------------------------
enum : int32_t {
    PLATE_EVENT_KEYPRESS = 0,
    PLATE_EVENT_KEYRELEASE = 1,
    PLATE_EVENT_MOUSEMOVE = 2,
    PLATE_EVENT_MOUSEDRAG = 3,
    PLATE_EVENT_MOUSEDOWN = 4,
    PLATE_EVENT_MOUSEUP = 5,
    PLATE_EVENT_HOSTKIND6 = 6,
    PLATE_EVENT_ENTER = 7,
    PLATE_EVENT_LEAVE = 8,
    PLATE_EVENT_HOSTKIND8 = 9,   // double click
    PLATE_EVENT_HOSTKIND9 = 10,  // hold (a long press: the context menu)
    PLATE_EVENT_HOSTKIND7 = 11,  // click
    PLATE_EVENT_VALUE = 12,
    PLATE_EVENT_RECT = 13,
    PLATE_EVENT_NUM = 14,
};

// Coordinates are the target's own. A word the kind leaves out is 0; words
// that carry host data are pointer-sized.
struct TPLEvent {
    int32_t fKind;
    TPLPlate fTarget;
    intptr_t fWords[6];
    TRect fRect;  // PLATE_EVENT_RECT only
};

// ---- Attribute (property) records ----------------------------------------------------------------
// A code followed by value words; fValue[i] is the record's word i + 1.
enum : int32_t {
    PWS_ATTR_VALUE = 0,
    PWS_ATTR_CHECKED = 1,
    PWS_ATTR_OPTION_SELECTED = 2,
    PWS_ATTR_OPTION_TEXT = 3,
    PWS_ATTR_GROUP_LABEL = 4,
    PWS_ATTR_PATH = 5,
    PWS_ATTR_SECOND_TEXT = 6,
    PWS_ATTR_SCROLL_RANGE = 7,
    PWS_ATTR_DISABLED = 8,
    PWS_ATTR_OPTION_DISABLED = 9,
    PWS_ATTR_GROUP_DISABLED = 10,
    PWS_ATTR_READONLY = 11,
    PWS_ATTR_COLORS = 14,
    PWS_ATTR_FONT = 15,
    PWS_ATTR_MEASURE = 16,
    PWS_ATTR_SIZE = 17,
    PWS_ATTR_ALIGN = 18,
    PWS_ATTR_OVERFLOW = 22,
    PWS_ATTR_SCROLL_COLORS = 23,
    // A frameset border's fill colour (the colours' code), its frame-border look and its no-resize.
    PWS_ATTR_BORDER_COLOR = 14,
    PWS_ATTR_BORDER_FRAMEBORDER = 25,
    PWS_ATTR_BORDER_NORESIZE = 26,
    // A file control's chosen file, read by the control (get only): a block
    // the core frees in word 0 and its byte count in word 1.
    // The core asks the control for the bytes so that no path reaches a file open.
    PWS_ATTR_FILE_DATA = 27,
};
// The words by code, the same for the toolkit's components and the host's
// own controls: a text code (0, 3, 4, 5, 6) has its zero-ended text in word
// 0 (an answer's a tank block the caller frees), the text's charset in word
// 1, and in word 2 the option index (3), the group (4) or the changed flag
// (0); 2 and 9 have the flag in word 0 and the option index in word 1;
// measuring (16) has the control description in word 0 and answers width
// and height in words 1 and 2; the size (17) is word 0 by word 1; the file's
// bytes (27) are a block in word 0 of word 1 bytes; any other code has its
// number in word 0.
struct TPWSAttribute {
    int32_t fCode;
    intptr_t fValue[7];
};
inline char* TPWSAttribute_Text(const TPWSAttribute* a) { return reinterpret_cast<char*>(a->fValue[0]); }
inline void TPWSAttribute_SetText(TPWSAttribute* a, const char* text)
{
    a->fValue[0] = reinterpret_cast<intptr_t>(text);
}

// ---- Control descriptions -----------------------------------------------------------------------
// What the page depot fills for a form control and the control interface
// applies (and reads back). Kinds: 0 text, 1 password, 2 check box, 3 radio,
// 4, 5 and 9 buttons, 6 file select, 7 hidden, 8 image, 10 text area, 11
// select, 12 option, 13 option group, 14 scroll bar.
struct TPWSControlDesc {
    int32_t fKind;
    TPLPlate fOwnerPane;  // the pane plate the control is placed in
    tova_pix fPix;        // the page element (form input) it stands for
    int32_t fDisabled;
    uint32_t fLayoutFlags;
    int32_t fAttrWord;
    const char* fValue;  // nil: none
    int32_t fValueLength;
    int32_t fCharset;
    TBrowserWindow* fWindow;
    void* fFont;
    int32_t fSize;
    int32_t fChecked;
    int32_t fMultiple;
    int32_t fSelected;
    // An option's group: the handle its list gave the group (nil outside a
    // group); a group's label text (nil: the value text stands for it).
    tova_pix fOptGroup;
    const char* fLabel;
    int32_t fLabelLength;
    int32_t fReadOnly;
    const char* fExtraText;
    uint32_t fForeColor;
    uint32_t fBackColor;
    int32_t fVertical;  // a scroll bar's orientation
    int32_t fRightToLeft;
    // A text field's: the visible columns and rows of a multi-line one, its
    // character limit, and the host editor's word, text and creation flag,
    // which the field keeps and hands back.
    int32_t fColumns;
    int32_t fRows;
    int32_t fMaxLength;
    int32_t fInfoWord;
    const char* fInfoString;
    int32_t fCreateFlag;
};
using TPWSControlInfo = TPWSControlDesc;

// Where a new option or group goes among its siblings: before the group
// whose label stands for fOptGroupPix (fGroup the handle its list gave the
// group), else before the option whose page input is fNextPix, else (both
// nil) at the end.
struct TPWSOptionPlace {
    tova_pix fOptGroupPix;
    tova_pix fGroup;
    tova_pix fNextPix;
};

// ---- Colours of controls ------------------------------------------------------------------------
// The toolkit's default control-colour block: text, background, four border
// colours, then the button border, button face, arrow and arrow shadow.
struct TPWSControlColors {
    uint32_t fText;
    uint32_t fBack;
    uint32_t fBorder[4];
    uint32_t fButtonBorder;
    uint32_t fButtonFace;
    uint32_t fArrow;
    uint32_t fArrowShadow;
};

// The state colour record, one per toolkit, refilled right before a
// component draws: text and background of the normal state, four border
// colours (top, right, bottom, left), then text and background for
// disabled, selected, caret, caret and selected, disabled with caret,
// disabled and selected, disabled with caret and selected.
struct TPWSStateColors {
    uint32_t fText;
    uint32_t fBack;
    uint32_t fEdge[4];
    uint32_t fStates[7][2];
};
