// Loops and integer arithmetic.
var s = 0;
for (var i = 0; i < 150000; i++) {
    s = (s + (i * 7) % 13 - (i >> 2) + (i & 5)) | 0;
    if (s > 100000) s -= 99991;
}
var k = 0, n = 0;
while (k < 40000) { n += k % 3 == 0 ? 1 : 2; k++; }
s + ":" + n;
