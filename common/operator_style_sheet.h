// The operator's default style sheet: what its handsets show before any page
// sheet applies (link colours and underlines, block margins, list markers,
// table spacing, the raised face of a button element, whose content the
// page lays out). Lists keep the page maker's own indent, its start padding:
// a start margin here would come on top of it. The simulator's handset skins
// carry the sheet as their default style-sheet preference, and kernelhost
// gives it to a kernel the same way, so that a page looks the same in both.
#pragma once

inline constexpr char kOperatorDefaultStyleSheet[] =
    "form,pre,plaintext,blockquote,div,dir,hr,ol,ul,h1,h2,h3,h4,h5,h6,menu,dl { margin-top:0px; margin-bottom:0px }\n"
    "p { margin-top: 1em; margin-bottom: 1em }\n"
    "body { color:#000000; }\n"
    "a:link    { color:#0000FF; text-decoration:underline;}\n"
    "a:visited { color:#FF0000; text-decoration:underline;}\n"
    "hr { height:0px;}\n"
    "blockquote {margin-left:1em; margin-right:1em}\n"
    "dl,dt { margin-left:0;}\n"
    "dd { margin-left:1em;}\n"
    "ul,dir,menu { list-style-type:disc; }\n"
    "li { list-style-position:outside;}\n"
    "span,div,marquee { -wap-marquee-loop:16 }\n"
    "table { border-spacing:1px; }\n"
    "th, td { padding:1px; }\n"
    "button { border:2px outset #C6C3C6; background-color:#C6C3C6; padding:1px 4px; }\n";
