# Helpers that give every target of ours the same shape: static libraries with a
# public include/ folder, the same warnings, and GoogleTest binaries run by CTest.

# lld links the test programs, large with their debug information, several times
# faster than the default linker, and links them alike.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VXL_LINKER_LLD)
if(VXL_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# CI turns warnings into errors; a user's build with another compiler or
# optimisation level must not fail on that compiler's false positives.
option(VXL_WARNINGS_AS_ERRORS "Treat warnings in VxlSQL's own code as errors" OFF)

function(vxl_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every source but the first reads as a header to the compiler, and a
    # test class deriving from its source's private fixture would be reported.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(VXL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vxl_compile_tests_for_a_quick_build(): the tests' own code, in this folder and those
# added after, compiles unoptimised with line tables, whatever the build type (a third
# less to compile; a failure's stack still names the line), in batches of up to 32
# sources, and their programs are linked at fixed addresses: every test starts its
# program afresh, and such a program has no relocations of its own to apply at each
# start. Each batch compiles GoogleTest's headers and emits its templates again: in
# batches of 32 instead of 8, a build of the tests from scratch takes a fourteenth less.
macro(vxl_compile_tests_for_a_quick_build)
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_CXX_FLAGS_${config} "")
    set(CMAKE_C_FLAGS_${config} "")
  endforeach()
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "-O0;-g1")
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endmacro()

# vxl_add_library(<name> SOURCES ... [DEPENDS ...])
function(vxl_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vxl_set_warnings(${name})
endfunction()

# vxl_add_room(<name> <folder> SOURCES ... [ROOMS ...] [READS ...] [DEPENDS ...])
# One room of a library folder: a static library of the sources in <folder>. A room
# shows three kinds of headers: its include/ to every room that names it and to the
# rest of the product through the library's union; its inner/ and the headers beside
# its sources to the rooms of its own library that name it in ROOMS. A room of another
# library names it in READS and sees its include/ alone: the target operations read
# the repository through its public readers and cannot compose a repository statement.
# Rooms are linked privately, so a room compiles against exactly the rooms it names,
# nothing reached through them: an include of a room it does not name fails to
# compile. DEPENDS are the room's other libraries, public since its headers show them.
function(vxl_add_room name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;ROOMS;READS;DEPENDS" ${ARGN})
  set(room_folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  list(TRANSFORM ARG_SOURCES PREPEND ${folder}/)
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES VXL_ROOM_FOLDER ${room_folder} VXL_ROOM_USES "${ARG_ROOMS};${ARG_READS}")
  if(EXISTS ${room_folder}/include)
    target_include_directories(${name} PUBLIC ${room_folder}/include)
  endif()
  target_include_directories(${name} PRIVATE ${room_folder} ${CMAKE_BINARY_DIR}/generated)
  foreach(room IN LISTS name ARG_ROOMS)
    get_target_property(used_folder ${room} VXL_ROOM_FOLDER)
    target_include_directories(${name} PRIVATE ${used_folder})
    if(EXISTS ${used_folder}/inner)
      target_include_directories(${name} PRIVATE ${used_folder}/inner)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_ROOMS} ${ARG_READS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vxl_set_warnings(${name})
endfunction()

# The rooms of a union target: the static libraries it links.
function(vxl_rooms_of union out)
  get_target_property(linked ${union} INTERFACE_LINK_LIBRARIES)
  set(rooms "")
  foreach(room IN LISTS linked)
    get_target_property(kind ${room} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND rooms ${room})
    endif()
  endforeach()
  set(${out} ${rooms} PARENT_SCOPE)
endfunction()

# The programs of the link checks are linked as part of every build and never run.
function(vxl_link_check_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/rooms/EmptyMain.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/room-links)
endfunction()

# vxl_check_room_links(<union>): each room of the union target is linked whole into a
# program of its own with the rooms it names (and theirs) and its other libraries: a
# room that calls a room outside them leaves an undefined reference and the build fails.
function(vxl_check_room_links union)
  vxl_rooms_of(${union} rooms)
  foreach(room IN LISTS rooms)
    vxl_link_check_program(${room}.LinksAlone)
    target_link_libraries(${room}.LinksAlone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${room}>")
  endforeach()
endfunction()

# vxl_check_room_uses(<union>...): each room of the unions is checked against every
# other room of them that it does not name (cmake/rooms/CheckRoomUses.sh): a call to a
# room it reaches only through a room it names links, yet is a use it does not declare.
# Each room's archive is read for its symbols once (cmake/rooms/RoomSymbols.sh).
function(vxl_check_room_uses)
  set(all_rooms "")
  foreach(union IN LISTS ARGN)
    vxl_rooms_of(${union} rooms)
    list(APPEND all_rooms ${rooms})
  endforeach()
  set(rooms_folder ${PROJECT_SOURCE_DIR}/cmake/rooms)
  foreach(room IN LISTS all_rooms)
    set(symbols ${CMAKE_CURRENT_BINARY_DIR}/${room}.symbols)
    add_custom_command(OUTPUT ${symbols}.needed ${symbols}.defined
      COMMAND ${rooms_folder}/RoomSymbols.sh ${CMAKE_NM} $<TARGET_FILE:${room}> ${symbols}.needed ${symbols}.defined
      DEPENDS ${room} ${rooms_folder}/RoomSymbols.sh VERBATIM)
  endforeach()
  foreach(room IN LISTS all_rooms)
    get_target_property(uses ${room} VXL_ROOM_USES)
    set(others "")
    set(other_lists "")
    foreach(other IN LISTS all_rooms)
      if(NOT other STREQUAL room AND NOT other IN_LIST uses)
        set(defined ${CMAKE_CURRENT_BINARY_DIR}/${other}.symbols.defined)
        list(APPEND others ${other}=${defined})
        list(APPEND other_lists ${defined})
      endif()
    endforeach()
    set(needed ${CMAKE_CURRENT_BINARY_DIR}/${room}.symbols.needed)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${room}.uses-named)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${rooms_folder}/CheckRoomUses.sh ${stamp} ${room} ${needed} ${others}
      DEPENDS ${needed} ${other_lists} ${rooms_folder}/CheckRoomUses.sh VERBATIM)
    add_custom_target(${room}.UsesNamed ALL DEPENDS ${stamp})
  endforeach()
endfunction()

# vxl_check_union_links(<name> <union>...): a program that links only the union
# targets, in the order given, and takes every member of every room in them: a member
# that needs what neither union holds leaves an undefined reference. The rooms' order
# on the link line is CMake's, each room before the rooms it names, so a call between
# rooms that would depend on the order is already an undefined reference in the
# calling room's own check (vxl_check_room_links).
function(vxl_check_union_links name)
  set(archives "")
  foreach(union IN LISTS ARGN)
    vxl_rooms_of(${union} rooms)
    foreach(room IN LISTS rooms)
      list(APPEND archives $<TARGET_FILE:${room}>)
    endforeach()
  endforeach()
  set(pull ${CMAKE_CURRENT_BINARY_DIR}/${name}.pull)
  add_custom_command(OUTPUT ${pull}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOUTPUT=${pull} "-DARCHIVES=${archives}"
            -P ${PROJECT_SOURCE_DIR}/cmake/rooms/PullEveryMember.cmake
    DEPENDS ${archives} ${PROJECT_SOURCE_DIR}/cmake/rooms/PullEveryMember.cmake VERBATIM)
  add_custom_target(${name}.Pull DEPENDS ${pull})
  vxl_link_check_program(${name})
  add_dependencies(${name} ${name}.Pull)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE @${pull})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${pull})
endfunction()

# Every test carries a label saying what it needs and a time limit after which
# ctest ends it, so that a hung test fails alone instead of holding up the run:
#   unit      touches neither a database nor another program;
#   process   starts programs (the executor, servers, stand-ins);
#   database  runs over the test databases, after the fixture that starts them, in a
#             lane of its own: a copy of both databases that ctest hands it alone.
# The limits leave room for the memory-checked build on a busy machine.
set(VXL_TEST_TIMEOUT_unit 120)
set(VXL_TEST_TIMEOUT_process 300)
set(VXL_TEST_TIMEOUT_database 300)
# The order ctest starts them in where it has no times of its own yet (a fresh
# checkout, as in CI): the kinds that take longest first, so that the quick unit
# tests fill the cores at the end instead of one long test holding up the run alone.
set(VXL_TEST_COST_unit 0)
set(VXL_TEST_COST_process 1)
set(VXL_TEST_COST_database 2)

# The resource a database test takes: one lane (tests/CMakeLists.txt).
set(VXL_TEST_DATABASE_LANE testdatabases:1)

# vxl_label_tests(<kind> <test>...): the label and time limit of tests added with add_test.
function(vxl_label_tests kind)
  set_tests_properties(${ARGN} PROPERTIES LABELS ${kind} TIMEOUT ${VXL_TEST_TIMEOUT_${kind}}
    COST ${VXL_TEST_COST_${kind}})
  if(kind STREQUAL "database")
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED OdbcTestDatabases
      RESOURCE_GROUPS ${VXL_TEST_DATABASE_LANE})
  endif()
endfunction()

# vxl_add_test(<name> [NEEDS_DATABASES | STARTS_PROCESSES] SOURCES ... [DEPENDS ...])
# NEEDS_DATABASES runs the tests after the fixture that starts the test databases;
# STARTS_PROCESSES marks tests that start programs.
function(vxl_add_test name)
  cmake_parse_arguments(ARG "NEEDS_DATABASES;STARTS_PROCESSES" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Our own main (tests/support/TestMain): CTest counts GoogleTest's skipped tests as
  # skipped, and GoogleTest skips the tests of a suite whose set-up failed.
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest VxlTestMain)
  vxl_set_warnings(${name})
  if(ARG_NEEDS_DATABASES)
    set(kind database)
  elseif(ARG_STARTS_PROCESSES)
    set(kind process)
  else()
    set(kind unit)
  endif()
  set(properties LABELS ${kind} TIMEOUT ${VXL_TEST_TIMEOUT_${kind}} COST ${VXL_TEST_COST_${kind}})
  if(kind STREQUAL "database")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES FIXTURES_REQUIRED OdbcTestDatabases RESOURCE_GROUPS ${VXL_TEST_DATABASE_LANE} ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  endif()
endfunction()
