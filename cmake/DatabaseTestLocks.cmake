# Run by ctest after a database test binary's tests are discovered (vxl_add_test).
# Each test database is one store that its tests arrange and clear rows in, so the
# tests over one database take turns; the tests over the other run beside them.
# A parameterised test names its database last ("/Sqlite", "/PostgreSql_32",
# "/Postgres_64"), before the parameter's printed value ("  # GetParam() = ...");
# any other test may reach either and takes both turns.
foreach(test IN LISTS vxl_database_tests)
  if(test MATCHES "^[^ ]*/Sqlite(_32|_64)?( |$)")
    set(locks TestDatabase.Sqlite)
  elseif(test MATCHES "^[^ ]*/Postgre(s|Sql)(_32|_64)?( |$)")
    set(locks TestDatabase.PostgreSql)
  else()
    set(locks "TestDatabase.Sqlite;TestDatabase.PostgreSql")
  endif()
  set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${locks}")
endforeach()
