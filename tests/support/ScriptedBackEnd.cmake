# The scripted ODBC back end: a driver whose answers a test writes. Shared by the
# test build and the server's fuzzer build, which include this file.
add_library(ScriptedBackEnd STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedBackEnd.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptedBackEndStatements.cpp)
target_include_directories(ScriptedBackEnd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ScriptedBackEnd PUBLIC OdbcDriverManager CommonNonMfcLib)
vxl_set_warnings(ScriptedBackEnd)
