// Legal ODBC calls that the bridge ("32") must answer as the driver does in process ("64").
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "RealDriversFixture.h"

namespace VxlTest {
namespace {

class LegalCallsTest : public RealDriversTest {
protected:
    // The return code, and the SQLSTATE of a call that did not succeed plainly.
    std::string Result(SQLRETURN result) {
        if (result == SQL_SUCCESS || result == SQL_NO_DATA) {
            return std::to_string(result);
        }
        return std::to_string(result) + " " + ReadError(environment_, connection_, statement_).state;
    }

    // Runs the query and fetches its first row into what the case bound.
    std::string ExecuteAndFetch(const std::string& sql) {
        const std::string executed = Result(Execute(sql));
        if (executed != "0") {
            return "execute " + executed;
        }
        return "fetch " + Result(SQLFetch(statement_));
    }
};

struct CallCase {
    const char* name;
    // What the calls gave, in the words of the case.
    std::function<std::string()> calls;
    const char* sqlite;
    const char* postgres;
};

TEST_P(LegalCallsTest, AnswerAsTheDriverDoesInProcess) {
    // SQLite3 ODBC 0.9998 reads an output parameter's buffer as input, as many bytes as
    // its indicator says (77 below), whatever the buffer length: the buffer holds them.
    std::array<SQLCHAR, 128> text{};
    SQLLEN indicator = 0;
    SQLLEN nullData = SQL_NULL_DATA;
    SQLCHAR abc[] = "abc";
    const auto textAndIndicator = [&] {
        return std::string(reinterpret_cast<const char*>(text.data())) + "|" + std::to_string(indicator);
    };
    const CallCase cases[] = {
        {"a binding the driver manager refuses is not kept",
         [&] {
             const SQLRETURN bound = SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, 9999, SQL_VARCHAR, 10, 0,
                                                      abc, 0, &indicator);
             return "bind " + std::to_string(bound) + ", " + ExecuteAndFetch("SELECT ?");
         },
         "bind -1, execute -1 S1000", "bind -1, execute -1 07002"},
        {"a column bound with length 0 gets its indicator",
         [&] {
             SQLBindCol(statement_, 1, SQL_C_CHAR, text.data(), 0, &indicator);
             const std::string fetched = ExecuteAndFetch("SELECT 'hello'");
             return fetched + " " + textAndIndicator();
         },
         "fetch 0 -|5", "fetch 1 01004 -|5"},
        {"a null buffer unbinds",
         [&] {
             SQLBindCol(statement_, 1, SQL_C_CHAR, text.data(), text.size(), &indicator);
             SQLBindCol(statement_, 1, SQL_C_CHAR, nullptr, 0, nullptr);
             // SQLite3 ODBC 0.9998 clears the indicator as it binds it.
             indicator = 77;
             const std::string fetched = ExecuteAndFetch("SELECT 'hello'");
             return fetched + " " + textAndIndicator();
         },
         "fetch 0 -|77", "fetch 0 -|77"},
        {"an output parameter bound with length 0",
         [&] {
             const SQLRETURN bound = SQLBindParameter(statement_, 1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10,
                                                      0, text.data(), 0, &indicator);
             const std::string executed = Result(Execute("{? = call upper('hello')}"));
             return "bind " + std::to_string(bound) + ", execute " + executed + " " + textAndIndicator();
         },
         "bind 0, execute -1 S1000 -|77", "bind 0, execute 1 01004 -|5"},
        {"a text without indicator is measured from its value",
         [&] {
             SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, abc, 0, nullptr);
             SQLBindCol(statement_, 1, SQL_C_CHAR, text.data(), text.size(), &indicator);
             const std::string fetched = ExecuteAndFetch("SELECT ?");
             return fetched + " " + textAndIndicator();
         },
         "fetch 0 abc|3", "fetch 0 abc|3"},
        {"a null value pointer with SQL_NULL_DATA sends NULL",
         [&] {
             SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 0, &nullData);
             SQLBindCol(statement_, 1, SQL_C_CHAR, text.data(), text.size(), &indicator);
             // The buffer of a NULL is the driver's to leave or clear (SQLite3 ODBC clears it).
             const std::string fetched = ExecuteAndFetch("SELECT ?");
             return fetched + " " + std::to_string(indicator);
         },
         "fetch 0 -1", "fetch 0 -1"},
        // SQLite3 ODBC 0.9998 reads it as NULL, psqlODBC 13.02 refuses it.
        {"a null value pointer with SQL_NTS is the driver's to judge",
         [&] {
             SQLLEN nts = SQL_NTS;
             SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 0, &nts);
             SQLBindCol(statement_, 1, SQL_C_CHAR, text.data(), text.size(), &indicator);
             const std::string fetched = ExecuteAndFetch("SELECT ?");
             return fetched + " " + std::to_string(indicator);
         },
         "fetch 0 -1", "execute -1 S1000 77"},
    };
    for (const CallCase& c : cases) {
        text.fill('\0');
        text[0] = '-';
        indicator = 77;
        EXPECT_EQ(c.calls(), IsPostgreSql() ? c.postgres : c.sqlite) << c.name;
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
        SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LegalCallsTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest
