var items = ["外部の一つ目", "外部の二つ目"];
var html = "<ul>";
for (var i = 0; i < items.length; i++)
    html += "<li>" + items[i] + "</li>";
document.write(html + "</ul>");
document.write("<script>document.write('<p>外部の入れ子：' + (typeof document.all == 'undefined' ? 'ok' : 'ng') + '</p>');</scr" + "ipt>");
