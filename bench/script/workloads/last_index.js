// Occurrences found from the end of a long text: each look starts just
// before the one found last, so the whole walk should cost one pass.
var parts = [];
for (var i = 0; i < 20000; i++) parts[parts.length] = "w" + (i % 97) + ";";
var text = parts.join("");
var found = 0, sum = 0;
for (var at = text.lastIndexOf(";"); at >= 0; at = at > 0 ? text.lastIndexOf(";", at - 1) : -1) {
    found++;
    sum += at % 7;
}
var w = 0;
for (var k = text.length; k > 0; k -= 500) w += text.lastIndexOf("w5", k);
found + ":" + sum + ":" + w + ":" + text.lastIndexOf("w1", -3) + ":" + text.lastIndexOf("w9", 4);
