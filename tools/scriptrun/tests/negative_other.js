/*---
description: the error raised is not the one expected
negative:
  phase: runtime
  type: TypeError
---*/
nowhere;
