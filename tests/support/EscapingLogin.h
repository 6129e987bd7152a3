// A login of the PostgreSQL test cluster whose sessions read backslash escapes in literals.
#pragma once

#include <string>

#include "CommonBaseLib/Utf8Conversion.h"
#include "TestDatabases.h"
#include "TestRepository.h"

namespace VxlTest {

// A role of the cluster with standard_conforming_strings off, as older servers of
// the PostgreSQL family have it: a backslash in a literal escapes the next
// character, so a text whose quotes are only doubled can end its literal early.
// It is a member of the owner's role and works on the owner's tables. stem names
// it (through ClusterWideName); Drop removes it and may run before Create.
class EscapingLogin {
public:
    EscapingLogin(const TestDataSource& owner, const std::string& stem)
        : owner_(owner), role_(ClusterWideName(stem)) {}

    // Creates the role on db (a connection of the owner); throws when the server refuses.
    void Create(DirectConnection& db) const {
        db.Execute("CREATE ROLE " + role_ + " LOGIN PASSWORD '" + Password() + "' IN ROLE " +
                   Orlevant::Utf16ToUtf8(owner_.user));
        db.Execute("ALTER ROLE " + role_ + " SET standard_conforming_strings = off");
    }
    void Drop(DirectConnection& db) const { db.Execute("DROP ROLE IF EXISTS " + role_); }

    // The owner's data source as the role logs in to it.
    TestDataSource Source() const {
        TestDataSource source = owner_;
        source.user = Orlevant::Utf8ToUtf16(role_);
        source.password = Orlevant::Utf8ToUtf16(Password());
        return source;
    }
    std::string User() const { return role_; }
    std::string Password() const { return role_ + "_pw"; }

private:
    TestDataSource owner_;
    std::string role_;
};

}  // namespace VxlTest
