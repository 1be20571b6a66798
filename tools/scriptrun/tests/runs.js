/*---
description: runs to its end with the harness's functions
---*/
assertTrue(typeof Failure === "function", "sta.js ran first");
