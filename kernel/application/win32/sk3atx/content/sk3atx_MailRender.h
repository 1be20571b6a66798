// Host layer: the HTML-mail renderer. The current mail of the mail box, read
// from its folder by the index the box writes, handed to the mail viewer as
// its body and pictures.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"

struct TMailViewer;

// Hands the current mail's body and images to `viewer`: 0, 20 when the mail
// cannot be loaded, 19 for other failures.
int32_t MailRender_Load(CBrowserGlue* glue, TMailViewer* viewer, int32_t windowWidth);
// The same into another viewer: the body as the text of kind 2, every part
// under "cid:" and its id, or its file name.
struct TClipaViewerSink;
int32_t MailRender_LoadInto(CBrowserGlue* glue, const TClipaViewerSink* sink, int32_t windowWidth);
// Image type of a file extension: gif 14, png 17, ifm 10010, bmp 18, else 15.
int32_t MailRender_ImageType(const char* extension);
// The frame of a vector animation in pixels (-1 when the player library
// is missing or refuses it), narrowed to the window width.
void MailRender_MovieSize(const void* data, int32_t length, int32_t windowWidth, int32_t* width, int32_t* height);
