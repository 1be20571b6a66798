// Formatting walk: what its files share of the walk's steps (the item walk
// itself, float bands and the format state of the context begun). Private to
// tova_editor_format_walk.cpp, tova_editor_format_context.cpp and
// tova_editor_format_position.cpp.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace formatwalk {

using editorsteps::Clamp;
using editorsteps::Max;
using editorsteps::Min;
using editorsteps::Parent;
using editorsteps::TypeOf;
bool IsContext(int32_t id);

enum : int16_t { kEnter = 0, kLeave = 1 };
// kAtOnce: the item takes its width pass at once before it is entered (a walk without time limit).
enum class Step { kGoOn, kSuspend, kFailed, kAtOnce };

tova_pix FloatBaseOfContext(TPageEditor* e, tova_pix context);
// The float base back to one band without floats.
void ResetBands(TPageEditor* e, tova_pix base);
// The floats anchored in the flow of a float base before `below` take their
// place in its bands again.
bool ReplaceFloatsBefore(TPageEditor* e, tova_pix base, tova_pix below);

// A width pass gives 1 finished, 0 more to do, -1 failed.
using WidthPass = int32_t (*)(TPageEditor*, TTreeTraverse*, tova_pix, int32_t);
// The width pass an item takes before its layout; nil when it takes none.
WidthPass WidthPassOf(TPageEditor* e, tova_pix pix);
// The width pass of an item at once, without a top table; false on failure.
bool SizeAtOnce(TPageEditor* e, tova_pix pix, WidthPass pass);
// One step of a walk over `root`; false when the walk had ended.
bool WalkStep(TPageEditor* e, TTreeTraverse* io_walk, tova_pix root, int32_t budget, tova_pix* io_sized, Step* out);

// The format state of a context moves into the editor while it is begun, and back when it ends.
void BeginContext(TPageEditor* e, tova_pix context);
void EndContext(TPageEditor* e, tova_pix context);
void ResetWalk(TPageEditor* e);
void Restart(TPageEditor* e, tova_pix context);
void Abandon(TPageEditor* e, tova_pix context);
// Boxes whose layout depends on all of their content: a change inside one
// formats it again as a whole.
bool IsRestartCandidate(TPageEditor* e, tova_pix pix, int32_t id);

}  // namespace formatwalk
