// Host layer: the commands through which the container pages, scrolls,
// zooms, rotates and searches a PDF document the kernel shows, and edits
// its bookmarks, marks and media data. Each checks the state and drives
// the PDF viewer; texts come back in the caller's buffers.
#pragma once

#include "application/win32/hostlayer_PDFFiles.h"
#include "application/win32/hostlayer_PDFHost.h"

namespace tova2 {

enum : int32_t {
    kPDFCmd_OK = 0,
    kPDFCmd_FileFailed = 27,
    kPDFCmd_NotShown = 30,
    kPDFCmd_NotEditing = 31,
    kPDFCmd_BadNumber = 33,
    kPDFCmd_ListFull = 34,
    kPDFCmd_NoSearch = 35,
    kPDFCmd_BadArgument = 36,
    kPDFCmd_FileOther = 37,
};
inline constexpr int32_t kPDFCmd_MaxEntries = 10;
inline constexpr int32_t kPDFCmd_MaxSearchBytes = 16;
inline constexpr int32_t kPDFCmd_TextBytes = 1024;

// What the commands need of the host object.
struct TPDFCommandHost {
    void* fUser;
    // The main window's root pane shows PDF content (MIME 29, 10015, 10016).
    tova_bool (*fShowsPDFContent)(void* user);
    // The splash picture is up.
    tova_bool (*fSplashShown)(void* user);
    // Slot 0 with a label of the host's table.
    void (*fMessageBox)(void* user, int32_t label, int32_t flags);
};

class CPDFCommands {
public:
    CPDFCommands() = default;
    CPDFCommands(const CPDFCommands&) = delete;
    CPDFCommands& operator=(const CPDFCommands&) = delete;
    // The viewer table, the document's words and the PDF notices' words.
    void Bind(const TPDFCommandHost* host, const TPDFFilesViewer* viewer, TPDFFilesState* files, TPDFHostCore* core);

    // A document is shown and ready; a viewer that is not ready is asked
    // to become so.
    bool IsPDFShown();
    bool IsPDFEditMode() const { return fCore && fCore->fPDFMode == 1; }

    int32_t SetPDFMode(int32_t mode);
    int32_t GetPDFMode(int32_t* mode) const;
    int32_t IsLoaded();
    int32_t GetDocumentFilePath(char* out, int32_t size);
    int32_t IsDataDirty(int32_t* flags);
    int32_t SaveData(int32_t flags);
    int32_t ScrollUp(int32_t amount);
    int32_t ScrollDown(int32_t amount);
    int32_t ScrollLeft(int32_t amount);
    int32_t ScrollRight(int32_t amount);
    int32_t GetPagesNum(int32_t* count);
    int32_t GetCurrentPage(int32_t* page);
    int32_t GoPrevPage();
    int32_t GoNextPage();
    int32_t SetCurrentPage(int32_t page);
    int32_t GetBookmarksNum(int32_t* count);
    // The title into `title` (empty when it has none).
    int32_t GetBookmarkData(int32_t index, char* title, int32_t size, int32_t* page, int32_t* x, int32_t* y,
                            int32_t* rate, int32_t* rotation, int32_t* origin);
    int32_t AppendBookmark(const char* title);
    int32_t DeleteBookmark(int32_t index);
    int32_t ReplaceBookmark(int32_t index);
    int32_t SetBookmarkTitle(int32_t index, const char* title);
    int32_t JumpBookmark(int32_t index);
    int32_t GetMarksNum(int32_t* count);
    int32_t GetMarkData(int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind);
    int32_t AppendMark();
    int32_t DeleteMark(int32_t index);
    int32_t ReplaceMark(int32_t index);
    int32_t SetScrollbarSize(int32_t size);
    int32_t GetScrollbarSize(int32_t* size);
    int32_t SetScale(int32_t scale);
    int32_t GetScale(int32_t* scale);
    int32_t SetScaleByState(int32_t state);
    int32_t Rotate(int32_t direction);
    int32_t GetRotation(int32_t* rotation);
    int32_t GetLayoutMode(int32_t* mode);
    int32_t SetLayoutMode(int32_t mode);
    int32_t Search(const char* text, int32_t flags);
    int32_t ClearSearch();
    // Which: kPDFExt_Name, kPDFExt_ObjectURI or kPDFCmd_ContentType.
    int32_t GetMediaText(int32_t which, char* out, int32_t size);
    int32_t SetMediaText(int32_t which, const char* text);
    int32_t GetRedistributionFlag(int32_t* flag);
    int32_t SetRedistributionFlag(int32_t flag);
    int32_t CalcChecksum(int32_t flags, int32_t* checksum);
    int32_t CalcFileSize(int32_t flag, int32_t* size);
    int32_t GetRedistributionFlagByFileName(const char* path, int32_t* flag);
    int32_t SetRedistributionFlagByFileName(const char* path, int32_t flag);
    int32_t GetPDFVersionByFileName(const char* path, char* out, int32_t size);
    int32_t Reset();
    void SetShowSplashMode();
    int32_t IsDDFLoaded(int32_t* flag) const;

    int32_t ScrollbarSizeKept() const { return fScrollbarSize; }
    bool Searching() const { return fSearching; }
    const char* SearchText() const { return fSearchText; }
    int32_t SearchFlags() const { return fSearchFlags; }

private:
    int32_t Scroll(int32_t dx, int32_t dy);
    int32_t StepPage(int32_t step);
    // 30 without a shown document, 31 out of edit mode, else 0.
    int32_t EditCheck();
    // A change done marks the document's data changed.
    int32_t Edited(int32_t result);
    TPDFBookmark BookmarkOfView(int32_t number, const char* title);
    TPDFMark MarkOfView(int32_t number);
    int32_t RedistCache();
    int32_t DocumentSize();
    // Keeps the page shown before a change of layout or scale.
    void GoBackToPage(int32_t page);

    const TPDFCommandHost* fHost = nullptr;
    const TPDFFilesViewer* fViewer = nullptr;
    TPDFFilesState* fFiles = nullptr;
    TPDFHostCore* fCore = nullptr;
    int32_t fScrollbarSize = 0;
    bool fSearching = false;
    char fSearchText[kPDFCmd_MaxSearchBytes + 1] = {};
    int32_t fSearchFlags = 0;
};

inline constexpr int32_t kPDFCmd_ContentType = -1;

// The document's words after it went away: not loaded, nothing changed,
// the redistribution marker not read.
void ResetPDFState(TPDFFilesState* state);

}  // namespace tova2
