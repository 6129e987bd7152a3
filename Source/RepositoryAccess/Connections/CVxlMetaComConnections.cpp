// Reading one repository connection with its parsed parts and target keys.
#include <sqlext.h>

#include <iterator>
#include <utility>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The text columns of a connection row in select order from dc_name on, each read
// through its declaration, with its description.
const DescribedStoredText kConnectionTexts[] = {
    {StoredText::ConnectionName, "Name"},
    {StoredText::ConnectionType, "Connection type"},
    {StoredText::ConnectionMethod, "Method"},
    {StoredText::ConnectionHost, "Host"},
    {StoredText::ConnectionDatabaseLink, "Database link"},
    {StoredText::ConnectionDatabase, "Database"},
    {StoredText::ConnectionOdbcSource, "ODBC source"},
    {StoredText::ConnectionExtractUser, "Extract user"},
    {StoredText::ConnectionExtractPassword, "Extract password"},
    {StoredText::ConnectionAdminUser, "Admin user"},
    {StoredText::ConnectionAdminPassword, "Admin password"},
    {StoredText::ConnectionWorkDirectory, "Work directory"},
    {StoredText::ConnectionDatabaseHome, "Database home"},
    {StoredText::ConnectionPreLoginAction, "Pre-login action"},
    {StoredText::ConnectionLoginPrompt, "Login prompt"},
    {StoredText::ConnectionPasswordPrompt, "Password prompt"},
    {StoredText::ConnectionPostLoginAction, "Post-login action"},
    {StoredText::ConnectionCommandPrompt, "Command prompt"},
    {StoredText::ConnectionTelnetAttributes, "Telnet attributes"},
    {StoredText::ConnectionAttributes, "Attributes"},
    {StoredText::ConnectionConnectString, "Connect string"},
    {StoredText::ConnectionServer, "Server"},
};

// Every text of the connection row, the authentication (which holds the wallet
// login) last: a data source, login or work directory read cut names another. Then
// the database type, which read as the number it starts with is another type.
StoredValueCheck ConnectionValueCheck(const CString& source, const std::vector<CString>& values) {
    std::vector<StoredColumn> columns;
    for (const DescribedStoredText& text : kConnectionTexts) {
        columns.push_back({text.field.column, StoredForm::Text});
    }
    // The order here is the texts of kConnectionTexts, then the authentication, then the type
    // number. The check gets the same FROM and WHERE text and the same bound values as the SELECT,
    // so it looks at the rows the SELECT will return.
    columns.push_back({"dc_authentication", StoredForm::Text});
    columns.push_back({"dc_db_type_ind", StoredForm::WholeNumber});
    return StoredValueCheck(std::move(columns), source, values);
}

// connectKey and name are left alone because LookupClause still needs them to find the row.
// Everything cleared here would otherwise keep values of an earlier read when GetConnection fails
// halfway. The plain credentials are not cleared here; ParseConnectionCredentials sets them again.
void ResetConnection(structVxlConnection& connection) {
    connection.dbTypeInd = connection.connectType = connection.wizardSetKey = 0;
    connection.dbType = MetaDatabaseType;
    connection.targetKeys.clear();
    for (CString* text : {&connection.method, &connection.hostId, &connection.dblinkId, &connection.databaseId,
                          &connection.odbcSource, &connection.workDir, &connection.databaseHome,
                          &connection.preLoginAction, &connection.loginPrompt, &connection.passwordPrompt,
                          &connection.postLoginAction, &connection.commandPrompt, &connection.server,
                          &connection.telnet.text, &connection.attributes.text, &connection.connectString.text,
                          &connection.credentials.extractUser, &connection.credentials.extractPassword,
                          &connection.credentials.adminUser, &connection.credentials.adminPassword,
                          &connection.credentials.authentication}) {
        text->Empty();
    }
}

// The WHERE clause that the record's key or name asks for, with its values. A
// looked-up name is a bound value: it can only ever be compared, whatever the
// server makes of a quote or a backslash in a literal.
CString LookupClause(structVxlConnection& connection, std::vector<CString>& values) {
    CString clause;
    // A positive key wins over a name. With key 0 and the name "Sales" the clause compares the
    // bound value "SALES"; with key 0 and an empty name it looks for the data warehouse connection
    // by its attributes.
    if (connection.connectKey > 0) {
        clause.Format("WHERE dc_obj_key = %d ", connection.connectKey);
    } else if (!connection.name.IsEmpty()) {
        // This changes the name in the caller's record, to match UPPER(dc_name). A successful read
        // puts the stored spelling back through PlaceConnectionTexts; after a failed one the name
        // stays in upper case.
        connection.name.MakeUpper();
        clause = "WHERE UPPER(dc_name) = ? ";
        values.push_back(connection.name);
    } else {
        // This branch adds nothing to values, so BindTexts then gets an empty list, as it does for
        // a lookup by key.
        clause = "WHERE dc_attributes LIKE '%DataWarehouse;%' ";
    }
    return clause;
}

void SettleDatabaseType(structVxlConnection& connection) {
    // The stored type is the starting point; the connection type below can override it.
    // ConnectionTypeFromCode must therefore have set connectType already.
    connection.dbType = connection.dbTypeInd;
    switch (connection.connectType) {
        case ConnAnalysisServer2005:
        case ConnAnalysisServer2000:
            // An Analysis Server connection is either tabular or multidimensional. Whatever else
            // was stored becomes multidimensional, in dbTypeInd too, so that both fields agree.
            if (connection.dbType != DbTabular) {
                connection.dbTypeInd = connection.dbType = DbMultidimensional;
            }
            break;
        case ConnUnix:
        case ConnWindows:
        case ConnHadoop:
            // Only dbType changes for these host connections; dbTypeInd keeps the stored number.
            connection.dbType = DbOther;
            break;
        default:
            break;
    }
    // This comes after the switch, so a local type left standing there ends as the repository's
    // own type, the same value that ResetConnection starts with.
    if (connection.dbType == DbLocal) {
        connection.dbType = MetaDatabaseType;
    }
}

void ChooseConnectPair(structVxlConnection& connection) {
    structVxlConnectionCredentials& credentials = connection.credentials;
    // The wallet login (2) is kept for Teradata alone. For another database type, 2 becomes 1 and
    // the extract login is used below. This needs the final dbType, so SettleDatabaseType has to
    // run first.
    if (credentials.defOdbcUser == 2 && connection.dbType != DbTeradata) {
        credentials.defOdbcUser = 1;
    }
    if (credentials.defOdbcUser == 2) {
        // walletPassword is not the stored wallet string but the "$tdwallet(...)" form that
        // ParseConnectionCredentials builds from it; it is empty when there is no wallet string.
        credentials.connectUser = credentials.plainWalletUser;
        credentials.connectPassword = credentials.walletPassword;
    } else {
        credentials.connectUser = credentials.plainExtractUser;
        credentials.connectPassword = credentials.plainExtractPassword;
    }
}

// The SELECT of the connection row: its key, the texts in kConnectionTexts' order,
// the wizard set key, the database type and the authentication.
CString ConnectionSelect(const CString& source) {
    // Positions matter, as the columns are bound by number: the key is 1, the 22 texts are 2 to
    // 23, then come the wizard set key at 24, the database type at 25 and the authentication at
    // 26. A text added to kConnectionTexts moves the last three, and their bind numbers must
    // follow.
    CString sql = "SELECT dc_obj_key";
    for (const DescribedStoredText& text : kConnectionTexts) {
        sql = sql + ", " + text.field.column;
    }
    return TranslateSqlDialectMacros(sql + ", dc_wizard_set_key, dc_db_type_ind, dc_authentication " + source,
                                     RepositoryDatabaseType);
}

// The texts as read, in kConnectionTexts' order, into their places in the record;
// the connection type goes in as the type its code names.
void PlaceConnectionTexts(const std::vector<CString>& read, structVxlConnection& connection) {
    structVxlConnectionCredentials& credentials = connection.credentials;
    // The entries pair with kConnectionTexts by position. The nullptr at index 1 is the connection
    // type, which is a code to translate rather than a text to copy.
    CString* const places[] = {&connection.name,
                               nullptr,
                               &connection.method,
                               &connection.hostId,
                               &connection.dblinkId,
                               &connection.databaseId,
                               &connection.odbcSource,
                               &credentials.extractUser,
                               &credentials.extractPassword,
                               &credentials.adminUser,
                               &credentials.adminPassword,
                               &connection.workDir,
                               &connection.databaseHome,
                               &connection.preLoginAction,
                               &connection.loginPrompt,
                               &connection.passwordPrompt,
                               &connection.postLoginAction,
                               &connection.commandPrompt,
                               &connection.telnet.text,
                               &connection.attributes.text,
                               &connection.connectString.text,
                               &connection.server};
    // This compares the counts only. Two entries swapped in one list still compile and would put
    // texts into each other's fields, so change both lists together.
    static_assert(std::size(places) == std::size(kConnectionTexts));
    for (size_t column = 0; column < std::size(places); ++column) {
        if (places[column] != nullptr) {
            *places[column] = read[column];
        }
    }
    connection.connectType = ConnectionTypeFromCode(read[1]);
}

// The text columns of the connection row as ConnectionSelect lists them.
class ConnectionTextColumns {
public:
    ConnectionTextColumns() {
        texts_.reserve(std::size(kConnectionTexts));
        for (const DescribedStoredText& column : kConnectionTexts) {
            // The list gets its full length here and does not grow later, so the column objects
            // stay at the same addresses once BindTo has handed them to a statement.
            texts_.emplace_back(column.field);
        }
    }

    void BindTo(MetaStatement& statement) {
        for (size_t i = 0; i < texts_.size(); ++i) {
            // Column 1 is the key and SQL columns count from 1, so index 0 binds to column 2 and
            // index 21, the server, to column 23.
            texts_[i].BindTo(statement, static_cast<int>(i) + 2);
        }
        authentication_.BindTo(statement, 26);
    }

    // A value longer than its field would reach its users cut: a work directory cut
    // short names another folder, a cut password logs in as no one. The refusal
    // names the field, never its value; after one, no text of the row is placed.
    CString ReadInto(structVxlConnection& connection) const {
        // The texts are gathered here first and reach the record only when every one of them has
        // been accepted.
        std::vector<CString> read(texts_.size());
        CString refusal;
        // The loop runs one step past the texts: indexes 0 to 21 are the texts and index 22 is the
        // authentication. It stops at the first refusal, so that one is reported.
        for (size_t column = 0; column <= texts_.size() && refusal.IsEmpty(); ++column) {
            CString what;
            what.Format("%s of connection %d",
                        column == texts_.size() ? "Authentication" : kConnectionTexts[column].description,
                        connection.connectKey);
            // The authentication goes straight into the record, without the detour through read.
            // It comes last, so it is reached only when no text before it was refused.
            refusal = column == texts_.size() ? authentication_.Read(connection.credentials.authentication, what)
                                              : texts_[column].Read(read[column], what);
        }
        if (refusal.IsEmpty()) {
            PlaceConnectionTexts(read, connection);
        }
        return refusal;
    }

private:
    std::vector<StoredTextColumn> texts_;
    StoredTextColumn authentication_{StoredText::ConnectionAuthentication};
};

}  // namespace

// Finds the row by key, name or attribute, checks its stored values, reads it, and then derives
// the database type, the login pair and the parsed parts. On false the record may be partly filled
// and must not be used.
bool CVxlMetaCom::GetConnection(structVxlConnection& connection, bool quiet) {
    ResetConnection(connection);
    std::vector<CString> values;
    // LookupClause also fills values, so this line has to come before the value check and
    // BindTexts, which both use them.
    const CString source = "FROM " + MetaSchema + "vx_dbc_connect " + LookupClause(connection, values) + MetaTerminator;
    const CString sql = ConnectionSelect(source);
    MetaStatement statement(*this);
    const CString failureMessage = "Attempt to find object target info has failed!\n";
    StoredValueCheck storedValues = ConnectionValueCheck(source, values);
    // The check runs on this same statement before the SELECT is prepared, so a faulty value ends
    // the read before the record takes anything from the row. Acquired is tested first because the
    // check needs a working statement.
    if (!statement.Acquired() || !RefuseStoredValueFaults(statement, storedValues, failureMessage)) {
        return false;
    }
    statement.BindTexts(values);
    if (!statement.Execute(sql, failureMessage)) {
        return false;
    }
    IntColumn key, wizardSetKey, dbTypeInd;
    ConnectionTextColumns texts;
    statement.Bind(1, key);
    texts.BindTo(statement);
    statement.Bind(24, wizardSetKey);
    statement.Bind(25, dbTypeInd);

    int rows = 0;
    // Each Fetch overwrites the bound columns, so when several rows match, as a name can, the last
    // one fetched counts. The texts are not copied in the loop but read once after it.
    for (FetchResult fetched; (fetched = statement.Fetch("Attempt to read connection info has failed!\n")) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        ++rows;
        // After a lookup by name or attribute this is where the record learns its key. ReadInto
        // names it in refusals and ReadTargetKeys selects by it.
        connection.connectKey = key.Value();
        connection.wizardSetKey = wizardSetKey.Value();
        connection.dbTypeInd = dbTypeInd.Value();
    }
    statement.Release();
    if (rows == 0) {
        // quiet only suppresses the trace line; lastError is set and the result is false either
        // way.
        lastError = "The specified connection could not be found.";
        if (!quiet) {
            TraceMessage(lastError);
        }
        return false;
    }
    if (ReportRefusal(*this, texts.ReadInto(connection))) {
        return false;
    }
    // The order matters: ChooseConnectPair reads the settled dbType and the plain logins and
    // defOdbcUser that ParseConnectionCredentials fills, so it has to follow both.
    SettleDatabaseType(connection);
    ParseConnectionCredentials(connection.credentials);
    ChooseConnectPair(connection);
    ParseConnectionAttributes(connection);
    ParseConnectString(connection.connectString);
    ParseTelnetSettings(connection.telnet);
    // A failure here makes the whole read fail although the connection's own fields are already
    // filled.
    return ReadTargetKeys(connection);
}

// Adds to targetKeys without clearing it; GetConnection has emptied it through ResetConnection. A
// connection without targets is a success and leaves it empty.
bool CVxlMetaCom::ReadTargetKeys(structVxlConnection& connection) {
    CString sql;
    sql.Format("SELECT dt_target_key FROM %svx_dbc_target WHERE dt_connect_key = %d %s", MetaSchema.GetString(),
               connection.connectKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn targetKey;
    statement.Bind(1, targetKey);
    if (!statement.Execute(sql, "Attempt to find object target info has failed!\n")) {
        return false;
    }
    for (FetchResult fetched; (fetched = statement.Fetch("Attempt to read connection targets has failed!\n")) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        if (!targetKey.IsNull()) {
            connection.targetKeys.insert(targetKey.Value());
        }
    }
    return true;
}

void CVxlMetaCom::ParseTelnetSettings(structVxlTelnetSettings& telnet) {
    telnet.firstItem.Empty();
    telnet.sshPath.Empty();
    // The first item counts only when a semicolon ends it: the text "abc" leaves both fields
    // empty, and the SSH path is then not looked for at all.
    const int firstSeparator = telnet.text.Find(';');
    if (firstSeparator < 0) {
        return;
    }
    telnet.firstItem = telnet.text.Left(firstSeparator);
    const int key = telnet.text.Find("SSHPATH~=");
    if (key < 0) {
        return;
    }
    // The marker "SSHPATH~=" is 9 characters long. In "a;SSHPATH~=/bin/ssh;" it starts at 2, the
    // value at 11 and the closing semicolon is at 19, so Mid takes 8 characters, "/bin/ssh".
    const int valueStart = key + 9;
    const int end = telnet.text.Find(';', valueStart);
    // A path without its closing semicolon is ignored and sshPath stays empty.
    if (end >= 0) {
        telnet.sshPath = telnet.text.Mid(valueStart, end - valueStart);
    }
}
