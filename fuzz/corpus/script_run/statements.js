// statements
l: for (var i = 0; i < 3; i++) { if (i) continue l; else break; }
function f(a, b) { return a ? b : {k: [1,,2]} }
try { with (o) x += 1 } catch (e) { throw e } finally { }
switch (x) { case 1: default: y = new F(1)(2) }
for (k in o) delete o[k];
do x
while (0)