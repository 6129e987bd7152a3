// The database type codes stored with the repository and its connections.
#pragma once

// Where a function says so, 0 stands for the repository's own type.
enum DatabaseType : int {
    DbLocal = 0,
    DbOther = 1,
    DbSqlServer = 2,
    DbDb2 = 3,
    DbTeradata = 4,
    DbOracle = 5,
    DbNetezza = 6,
    DbGreenplum = 7,
    DbHive = 8,
    DbMultidimensional = 9,
    DbParAccel = 10,
    DbPdw = 11,
    DbTabular = 12,
    DbCustom = 13,
};
