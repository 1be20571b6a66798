// Page styles: the style sheets that the documents of a page register with the
// page depot, from link elements, style elements and style-sheet processing
// instructions.
//
// Each registration becomes an inclusion record holding what it was given
// (kind, media, title, URL or text), chained in registration order. The
// record itself fetches and parses nothing: sheets bound to a page depot
// (TPageStyleSheets_BindDepot) also hand every registration to the depot's
// page styles (tova_depot_pagestyle.h), which load and parse them.
#pragma once

#include "tova/libtova/tova_base.h"

// Style-sheet kind bits.
enum : uint32_t {
    TOVA_PAGEDEPOT_STYLE_SHEET = 1,
    TOVA_PAGEDEPOT_STYLE_ALTERNATE = 64,
    TOVA_PAGEDEPOT_STYLE_IN_BODY = 128,
};

struct TPageStyleInclusion {
    TPageStyleInclusion* fNext;
    uint32_t fKind;
    uint32_t fMedia;
    uint32_t fOwner;  // the element's pix
    char* fURL;       // fixed blocks of the tank, NUL-terminated; nil when not given
    char* fTitle;
    char* fText;
    tova_bool fChained;  // chained into the page's style-sheet list at once
};

struct TPageDepot;

// The page depot's own records of the sheets: each registration also becomes a
// page style of the depot, through procedures so that the parser links without
// the depot. Nil procedures keep only the records here.
struct TPageStyleRegistrar {
    TPageDepot* fDepot;
    int32_t (*fAddLinked)(TPageDepot* depot, tova_pix element, tova_handle url, uint32_t media, tova_handle title,
                          uint32_t flags, tova_pix* out_style);
    int32_t (*fAddEmbedded)(TPageDepot* depot, tova_pix element, uint32_t media, tova_handle title, uint32_t flags,
                            tova_pix* out_style);
    void (*fMarkComplete)(TPageDepot* depot, tova_pix style);
};

struct TPageStyleSheets {
    TPageStyleInclusion* fFirst;
    uint32_t fDefaultMedia;  // the media set of sheets without a media value
    TPageStyleRegistrar fRegistrar;
};

void TPageStyleSheets_Initialize(TPageStyleSheets* depot, uint32_t default_media);
void TPageStyleSheets_Finalize(TPageStyleSheets* depot);
// From now on the registrations become page styles of the depot (nil: no more).
void TPageStyleSheets_BindDepot(TPageStyleSheets* sheets, TPageDepot* depot);
int32_t TPageStyleSheets_Count(const TPageStyleSheets* depot);

// 0 with a new inclusion, -6 out of memory.
int32_t TPageDepot_AddStyleLink(TPageStyleSheets* depot, uint32_t owner, const char* url, int32_t url_length,
                                uint32_t media, const char* title, int32_t title_length, uint32_t kind,
                                TPageStyleInclusion** out_inclusion);
int32_t TPageDepot_AddStyleElement(TPageStyleSheets* depot, uint32_t element, const char* text, int32_t length,
                                   uint32_t media, const char* title, int32_t title_length, uint32_t kind,
                                   TPageStyleInclusion** out_inclusion);
void TPageDepot_ChainStyleSheet(TPageStyleSheets* depot, TPageStyleInclusion* inclusion);
// A link's sheet changed where the page reads it: the record takes the new
// URL, media, title and kind; 0, or -6 out of memory with the record as it was.
int32_t TPageDepot_ChangeStyleLink(TPageStyleSheets* depot, TPageStyleInclusion* inclusion, const char* url,
                                   int32_t url_length, uint32_t media, const char* title, int32_t title_length,
                                   uint32_t kind);
// A style element's text changed: the record takes the new text; 0, or -6
// out of memory with the record as it was.
int32_t TPageDepot_ChangeStyleText(TPageStyleInclusion* inclusion, const char* text, int32_t length);
// The record leaves the list and is freed.
void TPageDepot_RemoveStyleSheet(TPageStyleSheets* depot, TPageStyleInclusion* inclusion);
