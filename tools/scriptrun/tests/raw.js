/*---
description: a raw test runs without the harness
flags: [raw]
---*/
if (typeof assertTrue !== "undefined") throw "the harness ran";
