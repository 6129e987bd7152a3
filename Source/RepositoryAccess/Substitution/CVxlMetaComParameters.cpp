// "$VXL_EXP_" extended properties and "$P" repository parameters.
#include <sqlext.h>

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The comparison of a trimmed, upper-cased parameter name with a bound value (the
// name comes from a "$P<name>$" token of any statement text, never to be read as SQL).
CString ParameterNameMatch(const char* comparison) {
    CString clause;
    if (MetaDatabaseType == DbTeradata) {
        clause.Format("UPPER(TRIM(BOTH FROM dss_parameter_name)) %s UPPER(TRIM(BOTH FROM ?)) ", comparison);
    } else {
        clause.Format("UPPER(LTRIM(RTRIM(dss_parameter_name))) %s UPPER(LTRIM(RTRIM(?))) ", comparison);
    }
    return clause;
}

// Expands every token opened by `opening` and closed by the next "$"; a token
// whose name is not found stays, and its closing "$" may open the next token. A
// value refused (lastError changed while found stays 0) gives back text as it is,
// with *refused set when asked for.
template <typename Lookup>
CString ExpandTokens(CVxlMetaCom& meta, const CString& text, const char* opening, bool* refused, Lookup lookup) {
    if (text.Find(opening) < 0) {
        return text;
    }
    const int openingLength = CString(opening).GetLength();
    CString output;
    CString rest = text;
    for (int at = rest.Find(opening); at >= 0; at = rest.Find(opening)) {
        output += rest.Left(at);
        rest = rest.Mid(at + openingLength);
        const int close = rest.Find('$');
        if (close < 0) {
            output += opening;
            break;
        }
        const CString name = rest.Left(close);
        int found = 0;
        meta.lastError.Empty();
        const CString value = lookup(name, found);
        if (found == 0 && !meta.lastError.IsEmpty()) {
            if (refused != nullptr) {
                *refused = true;
            }
            return text;
        }
        if (found != 0) {
            output += value;
            rest = rest.Mid(close + 1);
        } else {
            output += opening + name;
            rest = rest.Mid(close);
        }
    }
    return output + rest;
}

}  // namespace

// One text of a single-row lookup, column of the rows that source selects with
// values bound to its parameters, read as field; failures are silent and give found 0. A value that would be used in
// another form than stored is refused, named what: found 0 and lastError says why.
CString CVxlMetaCom::ReadSingleValue(const CString& column, const StoredTextField& field, const CString& source,
                                     const std::vector<CString>& values, const CString& what, int* found) {
    *found = 0;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return CString();
    }
    statement.BindTexts(values);
    const SQLRETURN rc = statement.ExecuteUnchecked("SELECT " + column + " " + source);
    if (!SQL_SUCCEEDED(rc)) {
        return CString();
    }
    StoredTextColumn value(field);
    value.BindTo(statement, 1);
    const SQLRETURN fetched = statement.FetchUnchecked();
    if (!SQL_SUCCEEDED(fetched)) {
        return CString();
    }
    CString text;
    CString refusal = value.HoldsNul() ? what + ": " + NulRefusal(column, 1) : value.Read(text, what);
    statement.Reset();
    // Asked once the lookup itself has worked, so that a failure of the check is
    // no lookup failing silently.
    StoredValueCheck stored({{column, StoredForm::Text}}, source, values);
    const MetaCheck check{.appendDriverText = true};
    if (!RunStoredValueCheck(statement, stored, "Attempt to read " + what + " has failed!\n", check)) {
        return CString();
    }
    if (stored.FaultRow() > 0) {
        refusal = what + ": " + stored.Refusal();
    }
    if (!refusal.IsEmpty()) {
        lastError = refusal;
        return CString();
    }
    *found = 1;
    return text;
}

CString CVxlMetaCom::GetExtendedPropertyValue(CString variableName, CString objectName, int* found) {
    *found = 0;
    if (variableName.IsEmpty() || objectName.IsEmpty()) {
        return variableName;
    }
    const char* p = MetaSchema.GetString();
    // The names come from "$VXL_EXP_<name>$" tokens and the caller's object: values, never statement text.
    // The value is named so that the stored-form check can ask about it.
    CString source;
    source.Format("FROM (SELECT COALESCE(tab.epv_value, src.epv_value, tgt.epv_value, scr.epv_value, pro.epv_value, "
               "'') ext_value FROM "
               "%svx_ext_prop_def def LEFT OUTER JOIN "
               "%svx_ext_prop_value tab ON tab.epv_obj_key = (SELECT oo_obj_key FROM %svx_obj_object WHERE "
               "UPPER(oo_name) = UPPER(?)) AND tab.epv_def_key = def.epd_key "
               "LEFT OUTER JOIN %svx_ext_prop_value src  ON src.epv_obj_key = (SELECT lt_connect_key FROM "
               "%svx_load_tab  WHERE UPPER(lt_table_name) = UPPER(?)) AND src.epv_def_key = def.epd_key "
               "LEFT OUTER JOIN %svx_ext_prop_value tgt ON tgt.epv_obj_key = (SELECT dc_obj_key FROM "
               "%svx_dbc_connect JOIN %svx_dbc_target ON dt_connect_key = dc_obj_key JOIN %svx_obj_object ON "
               "oo_target_key = dt_target_key WHERE UPPER(oo_name) = UPPER(?"
               ")) AND tgt.epv_def_key = def.epd_key  LEFT OUTER JOIN %svx_ext_prop_value scr ON scr.epv_obj_key = "
               "(select sh_connect_key from %svx_scr_header where UPPER(sh_name) = UPPER(?"
               ")) AND scr.epv_def_key = def.epd_key LEFT OUTER JOIN %svx_ext_prop_value pro  ON pro.epv_obj_key = "
               "(SELECT  ph_connect_key FROM %svx_pro_header WHERE UPPER(ph_name) = UPPER(?"
               "))  AND pro.epv_def_key = def.epd_key WHERE UPPER(def.epd_variable_name) = UPPER(?)) ext%s",
               p, p, p, p, p, p, p, p, p, p, p, p, p, MetaTerminator.GetString());
    return ReadSingleValue("ext_value", StoredText::ExtendedPropertyValue, source, {objectName, objectName, objectName, objectName, objectName, variableName},
                           "Value of extended property " + variableName, found);
}

CString CVxlMetaCom::ExpandVxlExpTokens(CString text, CString objectName, bool* refused) {
    return ExpandTokens(*this, text, "$VXL_EXP_", refused, [&](const CString& name, int& found) {
        return GetExtendedPropertyValue(name, objectName, &found);
    });
}

CString CVxlMetaCom::GetParameterValue(CString name, int* found) {
    *found = 0;
    if (name.IsEmpty()) {
        return name;
    }
    const CString source = "FROM " + MetaSchema + "dss_parameter WHERE " + ParameterNameMatch("=") + MetaTerminator;
    return ReadSingleValue("dss_parameter_value", StoredText::ParameterValue, source, {name}, "Value of parameter " + name, found);
}

CString CVxlMetaCom::SubstituteParameters(CString text, bool* refused) {
    return ExpandTokens(*this, text, "$P", refused,
                        [&](const CString& name, int& found) { return GetParameterValue(name, &found); });
}

std::map<CString, CString> CVxlMetaCom::GetParametersLike(CString pattern) {
    std::map<CString, CString> parameters;
    if (pattern.IsEmpty()) {
        return parameters;
    }
    const CString sql = "SELECT dss_parameter_name, dss_parameter_value FROM " + MetaSchema + "dss_parameter WHERE " +
                        ParameterNameMatch("LIKE") + MetaTerminator;
    MetaStatement statement(*this);
    const MetaCheck check{.appendDriverText = true};
    if (!statement.Acquired()) {
        return parameters;
    }
    statement.BindTexts({pattern});
    if (!statement.Execute(sql, "Attempt to read parameters has failed!\n", check)) {
        return parameters;
    }
    // A name cut at its width would be another parameter's, a value cut at its width
    // would reach a statement as though whole.
    StoredTextColumn name(StoredText::ParameterName), value(StoredText::ParameterValue);
    name.BindTo(statement, 1);
    value.BindTo(statement, 2);
    for (FetchResult fetched; (fetched = statement.Fetch("Attempt to read parameters has failed!\n", check)) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return {};
        }
        if (name.IsNull()) {
            continue;
        }
        CString key, text;
        CString refusal = name.Read(key, "A parameter name");
        if (refusal.IsEmpty()) {
            refusal = value.Read(text, "Value of parameter " + key);
        }
        if (ReportRefusal(*this, refusal)) {
            return {};
        }
        parameters[key] = text;
    }
    return parameters;
}

bool CVxlMetaCom::SubstituteParametersWithLimit(CString& text, int maxLength) {
    const CString expanded = SubstituteParameters(text);
    if (expanded.GetLength() > maxLength) {
        lastError.Format("Parameter substitution would have exceeded %d characters.", maxLength);
        return false;
    }
    text = expanded;
    return true;
}

bool CVxlMetaCom::SubstituteCredentialTokens(CString host, CString user, CString password, CString& text) {
    text.Replace("$USER$", user);
    text.Replace("$PASSWORD$", password);
    text.Replace("$HOST$", host);
    return SubstituteParametersWithLimit(text, 4000);
}
