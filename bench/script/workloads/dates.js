// Dates from fields, their getters and formatting.
var acc = 0, chars = 0;
for (var i = 0; i < 4000; i++) {
    var d = new Date(Date.UTC(2000 + i % 30, i % 12, 1 + i % 28, i % 24, i % 60, i % 59));
    acc += d.getUTCFullYear() + d.getUTCMonth() * 3 + d.getUTCDate() + d.getUTCDay() + d.getUTCHours();
    // Engines write their own date texts: count only that the year is in it.
    if (d.toUTCString().indexOf(String(d.getUTCFullYear())) >= 0) chars++;
    var text = d.getUTCFullYear() + "/" + (d.getUTCMonth() + 1) + "/" + d.getUTCDate();
    chars += text.length;
    d.setUTCMonth(d.getUTCMonth() + 13);
    acc += d.getUTCFullYear() % 100;
}
acc + ":" + chars + ":" + new Date(Date.UTC(2009, 4, 1)).getTime();
