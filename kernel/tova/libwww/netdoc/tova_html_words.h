// The words an HTML element item carries after the document tree's own
// fields: the style match of every element, then what its kind keeps. The
// item is only as long as its kind's words (THTMLPageMaker_ItemDataSize),
// so only the member of its kind may be read or written.
#pragma once

#include <cstddef>
#include <cstdint>

struct THTMLElementWords {
    uintptr_t fStyleMatch;  // the handle of the style-sheet rules that match the element
    union {
        // applet: its page embed, and whether a plug-in shows it
        struct {
            uintptr_t fPageEmbed;
            uintptr_t fHasPlugin;
        } uAppletElement;
        // object: the element it behaves as (TOVA_HTMLOBJECT_*), then its page
        // embed, or its frame, its image use or the inclusion that tells its type
        struct {
            uintptr_t fShownAs;
            uintptr_t fPageEmbed;
        } uObjectElement;
        // input: the image use of an image input, then its page input
        struct {
            uintptr_t fPageImage;
            uintptr_t fPageInput;
        } uInputElement;
        // button, option, optgroup, select, textarea: a word of none of them,
        // then the page input (the option record of an option, the group of an optgroup)
        struct {
            uintptr_t fUnused;
            uintptr_t fPageInput;
        } uControlElement;
        struct {
            uintptr_t fPageEmbed;
        } uEmbedElement;
        // frame, iframe: the page frame; frameset: the frame set
        struct {
            uintptr_t fPageFrame;
        } uFrameElement;
        struct {
            uintptr_t fImageUse;
        } uImageElement;  // img
        struct {
            uintptr_t fPageForm;
        } uFormElement;
        struct {
            uintptr_t fInclusion;
        } uSoundElement;  // bgsound
        struct {
            uintptr_t fInclusion;
        } uStyleElement;  // link, style: the style-sheet inclusion
        struct {
            uintptr_t fNextNumber;
        } uListElement;  // dir, menu, ol, ul: the next list-item number
        // script: the page depot's script item, its TOVA_HTML_SCRIPT_* bits, its state record
        struct {
            uintptr_t fScript;
            uintptr_t fFlags;
            uintptr_t fState;
        } uScriptElement;
    };
};

// A member's word index, for the procedures that serve several kinds with the word they are given.
#define TOVA_HTML_WORD(member) int32_t(offsetof(THTMLElementWords, member) / sizeof(uintptr_t))

// A form's controls are found by their page input whatever their kind.
static_assert(offsetof(THTMLElementWords, uInputElement.fPageInput) ==
              offsetof(THTMLElementWords, uControlElement.fPageInput));
// Applets and embeds are asked for their page embed alike.
static_assert(offsetof(THTMLElementWords, uAppletElement.fPageEmbed) ==
              offsetof(THTMLElementWords, uEmbedElement.fPageEmbed));
