// Host layer: native form-control windows: geometry, modes, values and the file input's checks.
//
// The window classes themselves are the drawn controls of the platform; what
// is here is what the host layer decides about them: rectangles from the
// core's creation record, input modes and limits, the texts the core gets
// back, the preferred sizes, and the accept filter and size budget of a
// file input.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/controls/sk3atx_FormControlFace.h"
#include "tova/libtova/tova_base.h"

// The core's control types as the creation record gives them.
enum class NativeControlType : int32_t {
    Text = 0,
    Password = 1,
    CheckBox = 2,
    Radio = 3,
    Submit = 4,
    Reset = 5,
    File = 6,
    Push = 9,
    TextArea = 10,
    Select = 11,
};

struct CSK3Font;

// The core's creation record, as far as the host reads it. `value` is the
// initial text or caption (nil for none) of `valueLength` bytes.
struct NativeControlRecord {
    int32_t type;
    const char* value;
    int32_t valueLength;
    int32_t size;       // characters (text, file), rows (list), pixels (push button width)
    int32_t maxLength;  // -1: none
    tova_bool check;
    int32_t columns;
    int32_t rows;
    tova_bool multiple;
    tova_bool disabled;
    tova_bool readOnly;
    int32_t controlId;
    int32_t inputMode;
    const char* format;  // nil for none
    int32_t charsetId;
    CSK3Font* font;  // the core's font the control is made and measured in
};

// What the preferred size is measured with: the core font's metrics, the
// caption's width in that font, the widest option and the drop-down's height.
struct NativeFontMetrics {
    int32_t ascent;
    int32_t descent;
    int32_t averageWidth;
    int32_t maxWidth;
};

// System metrics the rectangles use (the platform's drawn controls).
inline constexpr int32_t kNative_VScrollWidth = 16;
inline constexpr int32_t kNative_HScrollArrow = 16;

// The format a password field keeps when the page gave it any format.
inline constexpr char kNative_PasswordFormat[] = "*<ja:n>";
inline constexpr int32_t kNative_PasswordInputMode = 4;

// The input mode and format a text edit stores: a password always has mode
// 4, and "*<ja:n>" in place of any format the page gave it; other edits keep
// the record's.
void NativeControl_InputMode(const NativeControlRecord* record, int32_t* outMode, const char** outFormat);

// The window rectangle of a new control, h being the font height, the height
// cut to the pane's client height for edits and lists. False for types that
// make no window here.
tova_bool NativeControl_CreateRect(const NativeControlRecord* record, int32_t h, int32_t paneClientHeight,
                                   NativeRect* out);

// The file control's edit field and button inside its window of the given
// width, h being the font height, and the button's caption; `uiCaption` is
// the host's text 148, which the master's button is sized to.
struct NativeFileParts {
    NativeRect edit;
    NativeRect button;
    const char* caption;
};
void NativeFileControl_Parts(const NativeControlRecord* record, int32_t h, int32_t width, const char* uiCaption,
                             NativeFileParts* out);
// BREK07-2nd: a button of 12 half-characters after the field's n, "select" in every language.
void NativeFileControl_PartsSelect(const NativeControlRecord* record, int32_t h, NativeFileParts* out);

// The MIME type of a file name by its extension ("image/gif", "image/jpeg",
// "audio/3gpp"), nil for any other.
const char* NativeControl_MimeTypeOfPath(const char* path);

// Preferred size (property 16): 1 with the values, 1 without for a select
// that is neither list nor drop-down, 0 for other types.
int32_t NativeControl_PreferredSize(const NativeControlRecord* record, const NativeFontMetrics* metrics,
                                    int32_t captionWidth, int32_t widestItem, int32_t currentHeight,
                                    int32_t* outWidth, int32_t* outHeight);

struct TBrowser;
struct TBrowserPane;
// The "accept" attribute of the pane's focused input, in Shift_JIS, copied
// into `out` (cut at its end, zero-ended); nil when the input has none, the
// pane has no focused input or `out` has no room.
const char* FileInput_ReadAccept(TBrowser* browser, TBrowserPane* pane, char* out, int32_t outSize);

// True when `type` is one of the comma-separated items of an accept list,
// both upper-cased and the items trimmed of " \t\r\n".
tova_bool FileInput_Accepts(const char* acceptList, const char* type);

// The open-file dialog's filter for an input's accept attribute (nil: no
// attribute, every kind offered) in the language of the texts. Returns the
// bytes of the filter without its zero (written when `out` is not nil and
// `outSize` leaves room for the zero), or 0 when no kind is accepted.
int32_t FileInput_Filter(const char* accept, int32_t language, char* out, int32_t outSize);

// The most a form may send in files.
inline constexpr int64_t kFileInput_MaxUpload = 0x200000;
// True when a file of `length` bytes fits beside `budget` bytes already chosen.
tova_bool FileInput_SizeAllowed(int32_t budget, int64_t length);
// The message for a file too large: UI text 155, then "\n(<length>バイト)".
// Measure-then-write like FileInput_Filter.
int32_t FileInput_SizeMessage(int32_t language, int64_t length, char* out, int32_t outSize);

// What choosing a file for a file input needs from the host layer and the
// core; each procedure gets `user`. The core's main loop runs limited
// processing and the host's main window is disabled around the call by the
// caller.
struct TFileInputHost {
    void* user;
    int32_t language;
    // Total bytes of the files already chosen in the focused input's form; negative ends the choice.
    int32_t (*budget)(void* user);
    // The input's current path, nil or "" for none.
    const char* (*currentPath)(void* user);
    // The length of a file, -1 when it cannot be opened.
    int64_t (*fileLength)(void* user, const char* path);
    // The input's accept attribute, nil without one.
    const char* (*accept)(void* user);
    // Runs the open-file dialog with a filter; false when it was cancelled.
    tova_bool (*runDialog)(void* user, const char* filter, char* path, int32_t pathSize);
    // Reads the whole file and asks the operator's restriction check:
    // 1 passes, 0 restricted, -1 a file error, -2 out of memory.
    int32_t (*readAndCheck)(void* user, const char* path, int64_t length);
    // The chosen path becomes the input's.
    void (*setPath)(void* user, const char* path);
    // A message box through the host (text, title, flags).
    void (*message)(void* user, const char* text, const char* title, int32_t flags);
};

enum class FileInputOutcome : int32_t {
    Chosen,
    Cancelled,
    NoBudget,
    CurrentUnreadable,
    NoAcceptedType,
    TooLarge,
    Restricted,
    FileError,
    MemoryError,
};

// Chooses a file for a native file control (`plate` false) or a toolkit file
// component (`plate` true: a current path that cannot be opened ends the
// choice, and file and memory errors pass without a message).
FileInputOutcome FileInput_Choose(const TFileInputHost* host, tova_bool plate);
