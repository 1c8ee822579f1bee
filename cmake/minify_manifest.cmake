# Writes the manifest IN to OUT without its comments and without the layout between and inside
# tags: the programs carry it as a resource, where every byte counts. A comment must hold no '>'.
file(READ ${IN} text)
string(REGEX REPLACE "<!--[^>]*-->" "" text "${text}")
string(REGEX REPLACE ">[ \t\r\n]+<" "><" text "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
string(STRIP "${text}" text)
file(WRITE ${OUT} "${text}")
