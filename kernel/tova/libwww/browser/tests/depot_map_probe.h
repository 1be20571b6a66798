// What the page tests read of an image's event target and of a focus target's place,
// through the depot's listener records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/tova_base.h"

struct TPageDepot;

struct ImageTargetProbe {
    uint32_t fFlag = 0;
    std::string fUsemap;            // the USEMAP listener's map name; "-" without one
    bool fIsmapToAnchor = false;    // an ISMAP listener that refers to the anchor target's link
};

ImageTargetProbe ProbeImageTarget(TPageDepot* depot, tova_pix target, tova_pix anchor_target);
// The event bits a target's observe-state listener accepts; 0 without one.
uint32_t ProbeAcceptedEvents(TPageDepot* depot, tova_pix target);

// A target's stored rectangle, and its ring's rectangle and width in the box mode.
struct TargetPlaceProbe {
    int32_t fRect[4] = {};
    bool fHasRing = false;
    int32_t fRing[4] = {};
    int32_t fRingWidth = 0;
};
TargetPlaceProbe ProbeTargetPlace(TPageDepot* depot, tova_pix target);

// Marks the inline picture that an element (by its layout item) shows as an
// image input's picture, or as a plain one; false when it shows none.
bool MarkImageInputPicture(TPageDepot* depot, tova_pix layout_element, bool input);

// The pictures the depot learns at once, asked for each (document element,
// layout element) pair: how many answers differ from a walk of them, and how
// many pairs show a picture. fLearnt: whether the depot could learn them;
// fDifferingUnlearnt: the answers of an index that learnt nothing (as when
// the tank had no room), which must walk.
struct LearntImagesProbe {
    bool fLearnt = false;
    int32_t fDiffering = 0;
    int32_t fDifferingUnlearnt = 0;
    int32_t fShown = 0;
    bool fForgotten = false;
};
LearntImagesProbe ProbeLearntImages(TPageDepot* depot, const std::vector<std::pair<uintptr_t, uintptr_t>>& asked);
