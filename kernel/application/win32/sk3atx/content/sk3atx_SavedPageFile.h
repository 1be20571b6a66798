// Host layer: the shown page saved to a file as its archive, and a saved
// page opened from such a file without the network.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserPane;
struct TBrowserWindow;

// Results beside 0: the page could not be saved or read as it is.
enum : int32_t {
    kSavedPageFile_NoPage = -1,    // no shown page (or no item in the file)
    kSavedPageFile_NoFile = -2,    // the file cannot be written or read
    kSavedPageFile_Damaged = -3,   // the file is no saved page, or a cut or damaged one
    kSavedPageFile_Virus = -4,     // the browser's virus checker found something in the page
    kSavedPageFile_CheckFailed = -5,  // the browser's virus checker could not check it
    kSavedPageFile_NoMemory = -6,
};

// Writes the pane's page and its loaded pictures and sheets to the native
// path, whole or not at all (a file there before stays when it fails).
int32_t SavedPageFile_Write(TBrowser* browser, TBrowserPane* root, const char* path);
// Shows the saved page of the native path in the window; the window keeps
// what it showed when the file is refused. With a virus-checker factory the
// browser checks the page first and refuses it when the check finds
// something or fails.
int32_t SavedPageFile_Read(TBrowser* browser, TBrowserWindow* window, const char* path);
