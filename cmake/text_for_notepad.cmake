# Writes a Markdown guide as a text file that every Notepad shows right, old ones included:
# UTF-8 with a byte-order mark (without it, Notepad before Windows 10 1903 takes the text for
# the "ANSI" code page) and CR LF line endings. The Markdown is written to read as plain text,
# so the text is the same; only the encoding's mark and the line endings change.
#
#   cmake -DSOURCE=README.ja.md -DDESTINATION=<dir>/README.ja.txt -P text_for_notepad.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE DESTINATION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "text_for_notepad.cmake: ${variable} is not set")
  endif()
endforeach()

file(READ "${SOURCE}" text)
# Whatever line endings the checkout gave the source, each becomes CR LF exactly once.
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${DESTINATION}" "${byte_order_mark}${text}")
