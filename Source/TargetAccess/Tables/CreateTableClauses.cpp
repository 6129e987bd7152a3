// The closing clauses of a CREATE TABLE statement and the statements that follow it, per target database type.
#include "CreateTableClauses.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {
namespace {

CString Upper(CString text) {
    text.MakeUpper();
    return text;
}

CString TeradataPrimaryIndex(const structVxlStorage& storage) {
    // This test wins over the other index fields: with indexPresent 0, the uniqueness, name and
    // columns are ignored.
    if (storage.indexPresent == 0) {
        return "NO PRIMARY INDEX \n";
    }
    CString text = storage.indexUnique != 0 ? "UNIQUE PRIMARY INDEX " : "PRIMARY INDEX ";
    // A unique index named PK on "a,b" gives "UNIQUE PRIMARY INDEX PK (a,b)".
    return text + storage.indexName + " (" + storage.indexColumns + ") \n";
}

CString PdwDistribution(const structVxlStorage& storage) {
    const CString kind = Upper(storage.distributionKind);
    // The first letter decides, in either case, so "Hash", "HASH" and "h" all give a hash
    // distribution.
    if (kind.Left(1) == "H") {
        return "DISTRIBUTION = HASH (" + storage.distributionColumns + ") \n";
    }
    // This has to be tested before the single letter below, because ROUND_ROBIN starts with R too
    // and would otherwise be written as REPLICATE.
    if (kind.Find("ROUND") >= 0) {
        return "DISTRIBUTION = ROUND_ROBIN \n";
    }
    return kind.Left(1) == "R" ? "DISTRIBUTION = REPLICATE \n" : "";
}

CString NetezzaDistribution(const structVxlStorage& storage) {
    CString text;
    // The comparison is with the capital letter, which is how DistributionKindOf spells "Hash" and
    // "Random".
    const CString first = storage.distributionKind.Left(1);
    if (first == "H") {
        text = " DISTRIBUTE ON HASH (" + storage.distributionColumns + ") \n";
    } else if (first == "R") {
        text = " DISTRIBUTE ON RANDOM \n";
    }
    // The organizing columns do not depend on the distribution and are written even when no
    // DISTRIBUTE clause is.
    if (!storage.organizeColumns.IsEmpty()) {
        text += " ORGANIZE ON (" + storage.organizeColumns + ") \n";
    }
    return text;
}

CString GreenplumWith(const structVxlStorage& storage) {
    const structVxlStorageOptions& options = storage.options;
    // APPENDONLY is written in both cases, so the parenthesis never stays empty and every later
    // option can begin with its own comma.
    CString text = options.append != 0 ? " WITH (APPENDONLY = TRUE" : " WITH (APPENDONLY = FALSE";
    // Orientation and compression belong to append-only tables and are left out for others, even
    // when storage holds values for them. StorageWordRefusal uses the same condition to choose
    // what it judges.
    if (options.append != 0) {
        if (!options.orientation.IsEmpty()) {
            text += "\n ,ORIENTATION = " + options.orientation;
        }
        if (!options.dataCompression.IsEmpty()) {
            text += "\n ,COMPRESSTYPE = " + options.dataCompression;
            // A level is written only with a compression type and only when it is above 0. Append
            // with COLUMN, ZLIB and level 5 gives APPENDONLY = TRUE, ORIENTATION = COLUMN,
            // COMPRESSTYPE = ZLIB, COMPRESSLEVEL = 5.
            if (options.compressionLevel > 0) {
                text.AppendFormat("\n ,COMPRESSLEVEL = %d", options.compressionLevel);
            }
        }
    }
    if (storage.pctFree > 0) {
        text.AppendFormat("\n ,FILLFACTOR = %d", storage.pctFree);
    }
    return text + " ) \n";
}

CString GreenplumDistribution(const structVxlStorage& storage) {
    const CString first = storage.distributionKind.Left(1);
    if (first == "H") {
        return " DISTRIBUTED BY (" + storage.distributionColumns + ") \n";
    }
    // A kind that starts with neither letter writes no clause, which leaves the distribution to
    // the server.
    return first == "R" ? " DISTRIBUTED RANDOMLY \n" : "";
}

CString Tablespace(const structVxlObject& object, bool tokens) {
    // Tested before the tokens come in, so a table without a tablespace gets no clause and no
    // token either.
    if (object.tablespace.IsEmpty()) {
        return "";
    }
    const int dbType = object.effectiveDbType;
    CString name = object.tablespace;
    if (tokens) {
        name = dbType == DbSqlServer ? "$FILEGROUP$" : "$TABLESPACE$";
    }
    switch (dbType) {
    case DbSqlServer: return "ON " + name + " \n";
    case DbDb2: return "IN " + name + " \n";
    case DbOracle:
    case DbGreenplum:
    case DbParAccel: return "TABLESPACE " + name + " \n";
    // For the remaining types, such as Teradata, PDW and Netezza, a stored tablespace is ignored.
    default: return "";
    }
}

// Teradata's DATABLOCKSIZE = n [BYTES | KBYTES | KILOBYTES], or one of the words that
// stand before DATABLOCKSIZE (MINIMUM, MAXIMUM, DEFAULT); empty: no clause.
bool IsTeradataBlockSize(const CString& stored) {
    CString size = stored;
    size.Trim();
    size.MakeUpper();
    if (size.IsEmpty() || size == "MINIMUM" || size == "MAXIMUM" || size == "DEFAULT") {
        return true;
    }
    // Counts the leading digits and takes the rest as the unit. "127 KBYTES" gives 3 digits and
    // the unit "KBYTES", which passes, and "64K" fails because "K" is not among the units.
    int digits = 0;
    while (digits < size.GetLength() && size[digits] >= '0' && size[digits] <= '9') {
        ++digits;
    }
    CString unit = size.Mid(digits);
    unit.TrimLeft();
    // At least one digit is required, otherwise a unit alone such as "BYTES" would pass as a size.
    return digits > 0 && (unit.IsEmpty() || unit == "BYTES" || unit == "KBYTES" || unit == "KILOBYTES");
}

// OracleStorage and StorageWordRefusal both ask this, so a value that is left out of the clause is
// not judged, and one that is written is.
bool NoBufferPool(const CString& pool) { return pool.IsEmpty() || pool.CompareNoCase("(None)") == 0; }

CString OracleStorage(const structVxlStorage& storage) {
    CString text = "STORAGE (";
    // The two sizes are written as a pair as soon as one is set: 64 and 0 give "INITIAL 64K" and
    // "NEXT 0K". The extents below work the same way.
    if (storage.initialKb + storage.nextKb != 0) {
        text.AppendFormat(" INITIAL %dK ", storage.initialKb);
        text.AppendFormat(" NEXT %dK ", storage.nextKb);
    }
    if (storage.minExtents + storage.maxExtents != 0) {
        text.AppendFormat(" MINEXTENTS %d ", storage.minExtents);
        text.AppendFormat(" MAXEXTENTS %d ", storage.maxExtents);
    }
    // Written without a condition, so the STORAGE parentheses always hold at least one option.
    text.AppendFormat(" PCTINCREASE %d ", storage.pctIncrease);
    // The operations refuse a value that is none of Oracle's words first (StorageWordRefusal).
    if (!NoBufferPool(storage.bufferPool)) {
        text.AppendFormat(" BUFFER_POOL %s ", storage.bufferPool.GetString());
    }
    return text + ") \n";
}

CString Db2Options(const structVxlStorage& storage) {
    CString lines;
    // Here -1 means that no value is set. 0 is a real setting and is written as PCTFREE 0.
    if (storage.pctFree != -1) {
        lines.AppendFormat("       PCTFREE %d\n", storage.pctFree);
    }
    if (storage.options.volatileTable != 0) {
        lines += "       VOLATILE\n";
    }
    if (storage.options.append != 0) {
        lines += "       APPEND ON\n";
    }
    if (!storage.options.indexBuildLog.IsEmpty()) {
        lines += "       LOG INDEX BUILD " + storage.options.indexBuildLog + "\n";
    }
    // An empty result tells CreateTableFollowUps that no ALTER TABLE is needed.
    return lines;
}

CString Message(const char* format, const structVxlObject& object) {
    CString text;
    text.Format(format, object.typeName.GetString(), object.qualifiedName.GetString());
    return text;
}

}  // namespace

// Builds the text from the end of the column list on. The pieces are appended in the order of the
// statement: the type's own clause, the tablespace, the options that come after it, the post-fix
// and the block separator. The order of the blocks below is therefore the order of the SQL and
// cannot be changed freely.
CString CreateTableClosingClauses(const structVxlObject& object, const structVxlStorage& storage,
                                  const CreateTableShape& shape) {
    const int dbType = object.effectiveDbType;
    CString text = ") \n";
    switch (dbType) {
    case DbTeradata: text += TeradataPrimaryIndex(storage); break;
    // Opens a parenthesis that stays open across the following steps and is closed after the
    // post-fix.
    case DbPdw: text += "WITH (" + PdwDistribution(storage); break;
    case DbNetezza: text += NetezzaDistribution(storage); break;
    case DbOracle: text.AppendFormat(" PCTFREE %d \n", storage.pctFree); break;
    case DbGreenplum: text += GreenplumWith(storage); break;
    case DbDb2:
        if (storage.options.compress != 0) {
            text += " COMPRESS YES ";
        }
        break;
    default: break;
    }
    text += Tablespace(object, shape.tokens);
    if (dbType == DbDb2 && !storage.indexSpace.IsEmpty()) {
        text += "INDEX IN " + (shape.tokens ? CString("$INDEXSPACE$") : storage.indexSpace) + " \n";
    }
    if (dbType == DbOracle) {
        text += OracleStorage(storage);
    }
    if (dbType == DbSqlServer && !storage.options.dataCompression.IsEmpty()) {
        text += "WITH ( DATA_COMPRESSION=" + storage.options.dataCompression + " ) \n";
    }
    // Greenplum's grammar puts DISTRIBUTED after both WITH and TABLESPACE, so this cannot join the
    // type's clause in the switch above.
    if (dbType == DbGreenplum) {
        text += GreenplumDistribution(storage);
    }
    CString postFix = storage.postFix;
    // The trimmed copy only decides whether there is anything to write, so a post-fix of blanks
    // adds nothing. The text itself goes in as stored.
    postFix.Trim();
    if (!postFix.IsEmpty()) {
        // PDW always has its WITH clause open by now; the post-fix joins it.
        if (dbType == DbPdw) {
            text += "     ,";
        }
        text += storage.postFix + " \n";
    }
    if (dbType == DbPdw) {
        text += "     ) \n";
    }
    return text + shape.blockSeparator;
}

CString CreatedTableOwner(const structVxlObject& object) {
    // Other types get an empty owner, and with it no owner statement.
    return object.effectiveDbType == DbGreenplum ? object.owner : CString();
}

// Gives the statements to run after the CREATE TABLE, each paired with the message for its
// failure. No value means that a name was refused and why says so, while an empty list means that
// there is nothing to do. Callers have to tell the two apart.
std::optional<std::vector<CreateTableFollowUp>> CreateTableFollowUps(const structVxlObject& object,
                                                                     const structVxlStorage& storage, bool tokens,
                                                                     bool noLogging, const NameDoor& door,
                                                                     CString& why) {
    why.Empty();
    // The table name is judged and spelled once, by CreateTableName, and each statement below uses
    // that spelling.
    const std::optional<CString> written = CreateTableName(object, tokens, door, why);
    if (!written) {
        return std::nullopt;
    }
    const CString& name = *written;
    const CString& terminator = object.terminator;
    std::vector<CreateTableFollowUp> statements;
    switch (object.effectiveDbType) {
    case DbOracle:
        if (noLogging) {
            statements.push_back({"ALTER TABLE " + name + " NOLOGGING" + terminator,
                                  Message("Attempt to alter %s %s nologging has failed.\n", object)});
        }
        break;
    case DbSqlServer:
        if (storage.options.vardecimal != 0) {
            // sp_tableoption takes the table as a string argument, so the spelled name is wrapped
            // in a literal here instead of being used as an identifier.
            statements.push_back({"exec sys.sp_tableoption " + NameLiteral(name, DbSqlServer) +
                                      ", 'vardecimal storage format', 'on'" + terminator,
                                  Message("Alter %s %s vardecimal storage has failed.\n", object)});
        }
        break;
    case DbDb2: {
        const CString lines = Db2Options(storage);
        if (!lines.IsEmpty()) {
            statements.push_back({"ALTER TABLE " + name + " \n" + lines + terminator,
                                  Message("Alter %s %s has failed.\n", object)});
        }
        break;
    }
    case DbGreenplum:
        if (!CreatedTableOwner(object).IsEmpty()) {
            // A role's name is a name like any other: held to the server's limit, quoted
            // where it is no plain name. The token's value passes the same door's rules in
            // the token replacer.
            const std::optional<DoorName> owner = door.Name(object.owner, NameKind::Any, why);
            // The owner is judged even when only the token will be written, so a refused name
            // stops the build in both modes.
            if (!owner) {
                return std::nullopt;
            }
            statements.push_back({"ALTER TABLE " + name + " OWNER TO " + (tokens ? CString("$OWNER$") : owner->Text()) +
                                      terminator,
                                  Message("Alter %s %s owner has failed.\n", object)});
        }
        break;
    default: break;
    }
    return statements;
}

// Checks the stored words that the clauses write without quotes against the words each type
// accepts. Returns an empty text when all of them pass, otherwise a description of the first one
// that does not. It has to run before the clauses are built, since they write the values
// unchecked.
CString StorageWordRefusal(int dbType, const structVxlStorage& storage) {
    struct Place {
        int dbType;
        const CString* value;
        bool written;  // a value the clauses leave out is not judged
        const char* what;
        std::initializer_list<const char*> words;
    };
    const structVxlStorageOptions& options = storage.options;
    const bool appendOnly = options.append != 0;
    // Each condition repeats the one under which the clause writes the value, so the two have to
    // be changed together. A Greenplum orientation on a table that is not append-only, for
    // example, is neither written nor judged.
    const Place places[] = {
        {DbOracle, &storage.bufferPool, !NoBufferPool(storage.bufferPool), "the buffer pool",
         {"KEEP", "RECYCLE", "DEFAULT"}},
        {DbSqlServer, &options.dataCompression, !options.dataCompression.IsEmpty(), "the data compression",
         {"NONE", "ROW", "PAGE"}},
        {DbDb2, &options.indexBuildLog, !options.indexBuildLog.IsEmpty(), "the index build log", {"NULL", "OFF", "ON"}},
        {DbGreenplum, &options.orientation, appendOnly && !options.orientation.IsEmpty(), "the orientation",
         {"ROW", "COLUMN"}},
        {DbGreenplum, &options.dataCompression, appendOnly && !options.dataCompression.IsEmpty(),
         "the compression type", {"ZLIB", "ZSTD", "QUICKLZ", "RLE_TYPE", "NONE"}},
    };
    for (const Place& place : places) {
        if (place.dbType != dbType || !place.written) {
            continue;
        }
        CString list;
        bool known = false;
        for (const char* word : place.words) {
            // The loop goes on after a match because it also builds the list for the message.
            // Letter case does not matter, so "zlib" matches ZLIB.
            known = known || place.value->CompareNoCase(word) == 0;
            list += list.IsEmpty() ? CString(word) : ", " + CString(word);
        }
        // An orientation of "DIAGONAL" gives "the orientation DIAGONAL, which is none of", then
        // the type's name and "(ROW, COLUMN)".
        if (!known) {
            return CString(place.what) + " " + *place.value + ", which is none of " + DatabaseTypeName(dbType) +
                   "'s (" + list + ")";
        }
    }
    // The block size may be a number with a unit, which no list of words can cover, so it has its
    // own test outside the table.
    if (dbType == DbTeradata && !IsTeradataBlockSize(storage.dataBlockSize)) {
        return "the data block size " + storage.dataBlockSize +
               ", which is none of Teradata's (MINIMUM, MAXIMUM, DEFAULT, a number of BYTES or KBYTES)";
    }
    return CString();
}

}  // namespace Orlevant::TargetAccess
