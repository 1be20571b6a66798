// Regular expressions over Japanese text (Shift_JIS in the engine).
var line = "東京都千代田区 2009年5月1日 電話03-1234-5678 メール info@example.jp お問い合わせ";
var text = "";
for (var i = 0; i < 300; i++) text += line + " " + i + "\n";
var phones = text.match(/\d{2,4}-\d{4}-\d{4}/g).length;
var months = 0, re = /(\d+)年(\d+)月(\d+)日/g, m;
while ((m = re.exec(text)) != null) months += m[2].length + m.index % 7;
var replaced = text.replace(/メール/g, "mail").length;
var found = 0;
for (var j = 0; j < 300; j++) if (/千代田/.test(text.substring(j * 10, j * 10 + 60))) found++;
phones + ":" + months + ":" + replaced + ":" + text.split(/\n/).length + ":" + found + ":" + text.search(/info@/);
