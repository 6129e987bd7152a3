# Helpers that give every target of ours the same shape: static libraries with a
# public include/ folder, the same warnings, and GoogleTest binaries run by CTest.

# CI turns warnings into errors; a user's build with another compiler or
# optimisation level must not fail on that compiler's false positives.
option(VXL_WARNINGS_AS_ERRORS "Treat warnings in VxlSQL's own code as errors" OFF)

function(vxl_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(VXL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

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

# vxl_add_test(<name> [NEEDS_DATABASES] SOURCES ... [DEPENDS ...])
# NEEDS_DATABASES runs the tests after the fixture that starts the test databases.
function(vxl_add_test name)
  cmake_parse_arguments(ARG "NEEDS_DATABASES" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  vxl_set_warnings(${name})
  if(ARG_NEEDS_DATABASES)
    # Tests share the repository tables, so they take turns.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES FIXTURES_REQUIRED OdbcTestDatabases RESOURCE_LOCK TestRepository)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
