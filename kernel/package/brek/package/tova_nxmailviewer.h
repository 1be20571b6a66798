// Operator viewers: the HTML-mail viewer, which shows a received mail's
// texts and attachments in a viewer window, its attached animations with
// their two numbers kept as texts beside their items.
#pragma once

#include "package/brek/package/tova_nuvoviewer.h"

struct TNxMailAnimation {
    int32_t fItem;
    char* fTexts[2];  // tank memory
};

struct TNxMailViewer {
    TViewerItems fItems;
    int32_t fOptionA;
    TNxMailAnimation* fAnimations;
    int32_t fAnimationCount;
    int32_t fAnimationCapacity;
};

// The vector-animation type, the only one an animation part may have.
inline constexpr int32_t kNxMail_AnimationType = 45;
inline constexpr uintptr_t kNxMail_LocalParam = 40006;

int32_t TNxMailViewer_Initialize(TNxMailViewer* viewer, TBrowser* browser);
void TNxMailViewer_Finalize(TNxMailViewer* viewer);
void TNxMailViewer_Reset(TNxMailViewer* viewer);
// 1, or 0 without memory. A plain-text body (kind 2, type 12) loses its
// trailing blanks, control characters and ideographic spaces.
int32_t TNxMailViewer_SetText(TNxMailViewer* viewer, int32_t kind, int32_t mime, const char* text, int32_t length);
// The kernel set the kind's text, as last given, is read in (its part's
// charset); 1, or 0 when the kind has no text.
int32_t TNxMailViewer_SetTextCharSet(TNxMailViewer* viewer, int32_t kind, int32_t charset);
// The item index, or -1.
int32_t TNxMailViewer_OpenPart(TNxMailViewer* viewer, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                               const void* data, int32_t length, tova_bool main);
int32_t TNxMailViewer_AddAnimation(TNxMailViewer* viewer, const char* url, int32_t urlLength, int32_t mime,
                                   const void* data, int32_t length, int32_t first, int32_t second);
// The texts of an animation's item, nil for none.
const TNxMailAnimation* TNxMailViewer_Animation(const TNxMailViewer* viewer, int32_t item);
tova_bool TNxMailViewer_Show(TNxMailViewer* viewer);
void TNxMailViewer_SetOptionA(TNxMailViewer* viewer, int32_t value);
void TNxMailViewer_SetLocalParam(TNxMailViewer* viewer);
// The length of a Shift_JIS text without its trailing blanks, control
// characters and ideographic spaces.
int32_t TNxMailViewer_TrimmedLength(const char* text, int32_t length);
