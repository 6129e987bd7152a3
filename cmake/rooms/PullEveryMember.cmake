# cmake -DNM=<nm> -DOUTPUT=<file> -DARCHIVES=<a;b;...> -P PullEveryMember.cmake
# Writes one linker option per member of the archives, asking for a symbol the member
# defines, so that a program linked with the file takes every member of them.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} --defined-only --extern-only -A ${ARCHIVES}
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" symbols "${symbols}")
set(options "")
set(pulled_members "")
foreach(line IN LISTS symbols)
  # "<archive>:<member>:<address> T <symbol>": a function of the member's own.
  if(line MATCHES "^(.*):[0-9a-f]+ T ([^ ]+)$")
    if(NOT CMAKE_MATCH_1 IN_LIST pulled_members)
      list(APPEND pulled_members "${CMAKE_MATCH_1}")
      string(APPEND options "-Wl,--undefined=${CMAKE_MATCH_2}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUTPUT} "${options}")
