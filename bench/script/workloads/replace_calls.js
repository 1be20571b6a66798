// Replacement by a function over many matches of Japanese text: each call
// gets the match, its groups, its character index and the whole string.
var line = "価格 1200円 送料 300円 合計 1500円 ";
var text = "";
for (var i = 0; i < 400; i++) text += line;
var sum = 0;
var marked = text.replace(/(\d+)円/g, function (m, n, at, whole) {
    sum += n.length + (whole.length > at ? 1 : 0);
    return "[" + n + "]";
});
var spaced = text.replace(/ /g, function (m, at) { return at % 2 ? "_" : "-"; });
sum + ":" + marked.length + ":" + marked.substring(3, 9) + ":" + spaced.length + ":" + spaced.charAt(2);
