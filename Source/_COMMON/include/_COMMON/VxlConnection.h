// structVxlConnection and structVxlTarget: a repository connection or target with its parsed parts.
#pragma once

#include <map>
#include <set>
#include <string>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Platform/Mfc/CString.h"

struct structVxlTelnetSettings {
    CString text;
    CString firstItem;
    CString sshPath;
};

struct structVxlConnectionAttributes {
    CString text;
    bool dataWarehouse = false;
    CString notes;
    CString defLoad;
    CString defLoadScriptCon;
    CString defUpdateScriptCon;
    CString defPreLoadAct;
    CString displayDataSql;
    CString rowCountSql;
    CString rowCountSqlBulk;
    CString dropTableSql;
    CString dropViewSql;
    CString truncateSql;
    CString dbServer;
    CString dbPort;
    CString funcSet;
    CString loadHosts;
    int loadPortStart = 0;
    int loadPortEnd = 0;
    CString defSchema;
    CString ssisStageDb;
    bool ssisUseColName = false;
    CString scriptShell;
    CString tptHadoopHost;
    CString tptOdbcSource;
    CString msasDbClientVersion;
    bool createIndexes = true;
    bool createProcsInTableTgt = false;
    Orlevant::OdbcArchitecture odbcDsnArch = Orlevant::OdbcArchitecture::Bits32;
    Orlevant::OdbcArchitecture tptLoadScriptArch = Orlevant::OdbcArchitecture::Bits32;
};

struct structVxlConnectString {
    CString text;
    std::map<std::string, CString> ssisConnections;
    CString ssasConnection;
    CString jdbcConnection;
    CString jdbcDriver;
};

// Stored forms, the security modes they are stored under, and the plain forms;
// a plain form differs from its stored form only where its mode is 1 (scrambled).
struct structVxlConnectionCredentials {
    CString extractUser;
    CString extractPassword;
    CString adminUser;
    CString adminPassword;
    CString walletUser;
    CString walletString;
    CString jdbcUser;
    CString jdbcPassword;
    CString authentication;
    int defOdbcUser = 0;
    int extUserSecMode = 0;
    int extPwdSecMode = 0;
    int adminUserSecMode = 0;
    int adminPwdSecMode = 0;
    int walletUserSecMode = 0;
    int walletStringSecMode = 0;
    int jdbcUserSecMode = 0;
    int jdbcPwdSecMode = 0;
    CString connectUser;
    CString connectPassword;
    CString plainExtractUser;
    CString plainExtractPassword;
    CString plainAdminUser;
    CString plainAdminPassword;
    CString plainWalletUser;
    CString plainWalletString;
    CString walletPassword;
    CString plainJdbcUser;
    CString plainJdbcPassword;
};

// One vx_dbc_connect row. Copies share nothing; a move hands over the target-key
// set and the SSIS connection map and leaves the source's empty.
struct structVxlConnection {
    structVxlConnection() = default;
    structVxlConnection(const structVxlConnection&) = default;
    structVxlConnection& operator=(const structVxlConnection&) = default;
    // The texts and parts are copied, so the source stays readable; only the
    // target-key set and the SSIS connection map change hands. Throws only
    // std::bad_alloc, and then leaves the source untouched.
    structVxlConnection(structVxlConnection&& other);
    structVxlConnection& operator=(structVxlConnection&& other);
    ~structVxlConnection() = default;

    int connectKey = 0;
    int connectType = 0;
    int wizardSetKey = 0;
    int dbTypeInd = 0;
    int dbType = 0;
    std::set<int> targetKeys;
    CString name;
    CString method;
    CString hostId;
    CString dblinkId;
    CString databaseId;
    CString odbcSource;
    CString workDir;
    CString databaseHome;
    CString preLoginAction;
    CString loginPrompt;
    CString passwordPrompt;
    CString postLoginAction;
    CString commandPrompt;
    CString server;
    structVxlTelnetSettings telnet;
    structVxlConnectionAttributes attributes;
    structVxlConnectString connectString;
    structVxlConnectionCredentials credentials;
};

struct structVxlTargetAttributes {
    CString text;
    int color = 0;
    CString owner;
    CString encapsulation;
    CString tempDatabase;
};

// One vx_dbc_target row with the whole record of its connection.
struct structVxlTarget {
    int targetKey = 0;
    CString name;
    CString database;
    CString schema;
    CString workUrl;
    CString workDir;
    structVxlTargetAttributes attributes;
    structVxlConnection connection;
};
