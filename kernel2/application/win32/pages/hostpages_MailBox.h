// Second-line host layer: the mail list and message pages. A downloaded
// decorated-mail template is unpacked by the host core into the mail box
// folder; these pages read its "MailList.txt" and each message's
// "MailInfo.txt" back and lay the list page and the message page out in a
// card viewer in place of the current pane.
#pragma once

#include "application/win32/pages/hostpages_Neighbours.h"

namespace tova2 {

struct TMailEntry {
    char* fKey;      // the message's sub-folder
    char* fSubject;  // kernel text
};

// The mail box state (one in the host core).
struct TMailBoxState {
    TClipaViewer* fViewer;
    TMailEntry* fEntries;
    int32_t fEntryCount;
    int32_t fCurrent;  // -1 none
    char fPath[260];
    char fLocation[1024];
    int32_t fDisplayKind;  // 3 signature, 4 preamble, other a message
    tova_bool fPreview;
    int32_t fPreviewFormat;  // 0 HTML, 7 plain text
    int32_t fInitialEntry;
    int32_t fViewerOption;
    tova_bool fShown;
};
TMailBoxState* MailBox_State();

inline constexpr int32_t kMailBox_ListIndex = 10000;
inline constexpr int32_t kMailBox_Signature = 3;
inline constexpr int32_t kMailBox_Preamble = 4;

// The mail box folder: the documents folder, "\", "TVXnxHTLMSimTmp", "\".
tova_bool MailBox_Folder(char* out, int32_t size);
// Shows a downloaded template (content type 10008): 0 shown, -1 not.
int32_t MailBox_OpenTemplate(const char* path, const char* location);
// "MailList.txt" into the entries: 1, or 0 (nothing kept).
int32_t MailBox_ReadList();
// The message page of an entry, or the list page for 10000 or a message
// that cannot be shown.
void MailBox_Show(TClipaViewer* viewer, int32_t index);
void MailBox_ShowList(TClipaViewer* viewer);
// Reads the info file and fills the parts: 1, or 0 when nothing is shown.
int32_t MailBox_ShowMessage(TClipaViewer* viewer, int32_t index, int32_t kind, const char* folder);
void MailBox_Close();

// A name from an info file opened in its folder: not empty, no "." or
// "..", no separator or drive, so that it names a file of that folder.
tova_bool MailBox_NameStaysInside(const char* name, int32_t length);

// ---- Text scanners ----------------------------------------------------------------------
// The offset of a text, a character or its last occurrence, ignoring case;
// -1 when it is not there.
int32_t MailBox_FindNoCase(const char* text, int32_t length, const char* what, int32_t whatLength);
int32_t MailBox_FindCharNoCase(const char* text, int32_t length, char c);
int32_t MailBox_FindLastCharNoCase(const char* text, int32_t length, char c);

struct TMailCursor {
    const char* fText;
    int32_t fLength;
};
// A cut answers the token before the delimiter and moves the cursor behind
// it; without the delimiter the token is the whole rest and the cursor is
// empty. Mode 1 drops the delimiter, mode 2 ends the token with it, other
// modes start the rest with it. `exact`: compared case-sensitively.
TMailCursor MailBox_CutAtText(TMailCursor* cursor, const char* delimiter, int32_t mode, tova_bool exact);
TMailCursor MailBox_CutAtChar(TMailCursor* cursor, char c, int32_t mode);
// Splits at the last occurrence: the head is answered, the cursor is the
// tail, which starts with the character (mode 3 leaves it out; mode 1 moves
// it into the head).
TMailCursor MailBox_CutAtLastChar(TMailCursor* cursor, char c, int32_t mode);

}  // namespace tova2
