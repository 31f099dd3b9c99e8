# Writes the release disc's copy of an ini file: the file with the values that
# release.txt gives for it in place of its own.
#
#   cmake -DINI_NAME=<file name> -DINI_SOURCE=<file> -DINI_COPY=<copy> -DINI_VALUES=<release.txt>
#         -P releaseini.cmake
foreach(arg INI_NAME INI_SOURCE INI_COPY INI_VALUES)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "releaseini.cmake: -D${arg}=... is missing")
  endif()
endforeach()

file(READ "${INI_SOURCE}" text)
file(STRINGS "${INI_VALUES}" lines REGEX "^[^#].*: .*=")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^:]+): *([^=]*[^= ]) *= *(.*)$")
    message(FATAL_ERROR "${INI_VALUES}: \"${line}\" is not \"<file>: <key> = <value>\"")
  endif()
  set(file "${CMAKE_MATCH_1}")
  set(key "${CMAKE_MATCH_2}")
  set(value "${CMAKE_MATCH_3}")
  if(NOT file STREQUAL INI_NAME)
    continue()
  endif()
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${key}")
  if(NOT text MATCHES "\n${pattern}[ \t]*=[^\n]*")
    message(FATAL_ERROR "${INI_SOURCE}: no line \"${key} = ...\" for the release value \"${value}\"")
  endif()
  string(REGEX REPLACE "\n${pattern}[ \t]*=[^\n]*" "\n${key} = ${value}" text "${text}")
endforeach()
file(WRITE "${INI_COPY}" "${text}")
