// Host layer: a content saved to a file the host chooses, followed by
// browser-window timer 7 and opened in the kernel's viewer once saved.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"

struct TStreamContent;
using TDownloadCheckProc = int32_t (*)(const TStreamContent* content);

// 0 as soon as one registration fails, else 1.
int32_t DownloadToFile_RegisterTypes(TBrowser* browser);
void DownloadToFile_Reset(TDownloadRecord* state);
// The timer-7 step.
void DownloadToFile_Step(TDownloadRecord* state);
// True when the file was created (replacing one) and every byte written.
bool DownloadToFile_WriteFile(const char* path, const void* data, int32_t length);
// Test aid: the check of a type in the table (nil: the viewer's own).
void DownloadToFile_SetCheck(int32_t type, TDownloadCheckProc check);
