// Operator extensions: the built-in error pages the glue shows in place of a
// page that could not be loaded.
#pragma once

#include <cstdint>

struct COperatorGlue;
struct TContent;
struct TBrowserPane;

// The glue's multi-content class and error-page table, with page 0 empty.
void BrekErrorPages_Start(COperatorGlue* glue);
void BrekErrorPages_Stop(COperatorGlue* glue);
// The error page (1 to 3) of a load's error code, 0 for none.
int32_t BrekErrorPages_IndexFor(int32_t code);
// An error answer without a body, which a page load would show as nothing.
bool BrekErrorPages_IsEmptyAnswer(const TContent* content);
// The error page opened for a failed content, in the glue's language; none
// for a content that did not fail or that brought some of its page, for an
// error page itself, or without memory.
TContent* BrekErrorPages_OpenFor(COperatorGlue* glue, TBrowserPane* pane, TContent* failed, int32_t code,
                                 int32_t status);
// The pane now loads the error page of its failed page.
bool BrekErrorPages_Show(COperatorGlue* glue, TBrowserPane* pane, int32_t code, int32_t status);
// The browser's replacement of a window's empty error answer.
TContent* BrekErrorPages_ReplaceEmptyAnswer(TBrowserPane* pane, TContent* answer);
