# The ODBC server's libraries, added from the source tree by the builds that make
# the server apart from the main build: the i386 server and the request fuzzer.
function(vxl_add_server_libraries)
  foreach(folder Platform/Dynlib Platform/Ipc Platform/Threads Platform/Process CommonBaseLib OdbcBridgeCommonLib
                 OdbcDriverManager OdbcShmServer)
    string(REPLACE "/" "" binary_folder ${folder})
    add_subdirectory(${VXL_SOURCE_ROOT}/Source/${folder} ${binary_folder})
  endforeach()
endfunction()
