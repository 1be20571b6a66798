/*---
description: a syntax error expected at parse time
negative:
  phase: parse
  type: SyntaxError
---*/
throw "not run";
var = 1;
