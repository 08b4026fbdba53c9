# Writes a Markdown guide as a text file that every Notepad shows right, old ones included:
# UTF-8 with a byte-order mark (without it, Notepad before Windows 10 1903 takes the text for
# the "ANSI" code page) and CR LF line endings. The Markdown is written to read as plain text;
# what a reader would copy by mistake goes:
# - the backticks around code in a sentence;
# - the #s of a heading: "# T" becomes "T", "## T" "■ T", "### T" "□ T";
# - the indentation of an example (after a blank line, four spaces or more beyond the text of
#   the list item it is in, up to the next line indented less), so that a line copied from it
#   starts with its first character. The example's own spaces beyond its first line's
#   indentation stay, and so carets stay under the character they point at.
#
#   cmake -DSOURCE=README.ja.md -DDESTINATION=<dir>/README.ja.txt -P text_for_notepad.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE DESTINATION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "text_for_notepad.cmake: ${variable} is not set")
  endif()
endforeach()

file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")

# Line by line, without CMake lists: a guide's ";", "[" and "]" would split or join them.
set(out "")
set(example_indent 0)  # the indentation being taken off; 0 outside an example
set(list_indent 0)  # where the text of the list item around stands; 0 outside a list
set(previous_blank TRUE)
while(NOT text STREQUAL "")
  string(FIND "${text}" "\n" end)
  if(end EQUAL -1)
    set(line "${text}")
    set(text "")
    set(ending "")
  else()
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR rest "${end} + 1")
    string(SUBSTRING "${text}" ${rest} -1 text)
    set(ending "\n")
  endif()
  string(REGEX MATCH "^ +" spaces "${line}")  # empty when there are none
  string(LENGTH "${spaces}" indent)
  string(LENGTH "${line}" length)
  if(indent EQUAL length)  # a blank line; an example may go on after it
    set(out "${out}${ending}")
    set(previous_blank TRUE)
    continue()
  endif()
  if(example_indent GREATER 0 AND indent LESS example_indent)
    set(example_indent 0)
  endif()
  math(EXPR example_start "${list_indent} + 4")
  if(example_indent EQUAL 0 AND previous_blank AND indent GREATER_EQUAL example_start)
    set(example_indent ${indent})
  endif()
  if(example_indent GREATER 0)
    string(SUBSTRING "${line}" ${example_indent} -1 line)
  else()
    string(REGEX MATCH "^ *([-*]|[0-9]+\\.) " item "${line}")
    if(NOT item STREQUAL "")
      string(LENGTH "${item}" list_indent)
    elseif(indent LESS list_indent)
      set(list_indent ${indent})
    endif()
    string(REPLACE "`" "" line "${line}")
    string(REGEX REPLACE "^### " "□ " line "${line}")
    string(REGEX REPLACE "^## " "■ " line "${line}")
    string(REGEX REPLACE "^# " "" line "${line}")
  endif()
  set(out "${out}${line}${ending}")
  set(previous_blank FALSE)
endwhile()

string(REPLACE "\n" "\r\n" out "${out}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${DESTINATION}" "${byte_order_mark}${out}")
