# cmake -DIN=in.txt -DOUT=out.txt -P crlf_text.cmake: a text file with CR LF line ends, for the
# Windows zip (Notepad and cmd want them); lines that end in CR LF already are kept as they are.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
