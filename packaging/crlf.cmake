# Copies a text with CRLF line ends, as Notepad before Windows 10 shows
# only those, and with a UTF-8 byte order mark when it holds anything but
# ASCII, so that Notepad on Windows 7 reads it as UTF-8 rather than the
# system's code page.
#
#   cmake -DIN=text -DOUT=copy.txt -P crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(NOT text MATCHES "^[\t\r\n -~]*$")
    string(ASCII 239 187 191 bom)
    string(PREPEND text "${bom}")
endif()
file(WRITE "${OUT}" "${text}")
