// Token expansion, date formats, version strings and the help locations.
#include "CommonNonMfcLib/Util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

#include "TempDir.h"

namespace {

namespace Util = Orlevant::Util;

TEST(UtilTokensTest, TableExpandsKnownTokens) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"f_$A$.txt", "f_1.txt"},          // one token
        {"$A$$B$", "1two"},                // adjacent tokens
        {"$X$ and $A$", "$X$ and 1"},      // unknown names stay as written
        {"$$A$", "$1"},                    // a lone delimiter is text
        {"no tokens", "no tokens"},
    };
    for (const Case& c : cases) {
        // A new table for each case, because a table remembers the names it meets.
        Util::TokenTable table;
        table.Set("A", "1");
        table.Set("B", "two");
        EXPECT_EQ(table.Expand(c.text), c.expected) << c.text;
    }
    Util::TokenTable table('#');
    table.Set("N", "v");
    EXPECT_EQ(table.Expand("#N#.#M#"), "v.#M#");
    // Both names are recorded, the unknown M as well as the replaced N, so a caller can find out
    // which tokens a text uses.
    EXPECT_EQ(table.NamesMet(), (std::set<std::string>{"M", "N"}));
}

TEST(UtilTokensTest, DateAndSequenceTokens) {
    const CString expanded = Util::ExpandDateSequenceTokens("$SEQUENCE$-$YYYY$$MM$$DD$-$HH$$MI$$SS$-$YY$", 42);
    EXPECT_TRUE(std::regex_match(expanded.str(), std::regex(R"(42-(\d{4})\d{4}-\d{6}-(\d{2}))")))
        << expanded.GetString();
    // "42-" fills positions 0 to 2, so the four-digit year starts at position 3.
    const int year = std::atoi(expanded.Mid(3, 4));
    EXPECT_EQ(std::atoi(expanded.Right(2)), year % 1000);
}

TEST(UtilTokensTest, DateFormats) {
    // Style 1 depends on the time locale; "C" gives month/day/year with two digits each, as in
    // 12/13/26.
    std::setlocale(LC_TIME, "C");
    struct Case {
        // The third value, between month and day, is 0 in every row, yet the 2024 row expects
        // Thursday and the first one Sunday. The weekday must therefore be worked out from the
        // date and not taken from that value.
        Util::SystemTime time;
        int style;
        const char* expected;
    } const cases[] = {
        {{2026, 12, 0, 13, 0, 5, 9, 0}, 0, "Sunday December 13, 2026  00:05:09"},
        {{2024, 2, 0, 29, 23, 59, 59, 0}, 0, "Thursday February 29, 2024  23:59:59"},  // leap day
        {{2026, 12, 0, 13, 0, 5, 9, 0}, 1, "12/13/26 at 00:05:09"},                    // locale forms
        {{2023, 2, 0, 29, 0, 0, 0, 0}, 0, "Invalid DateTime"},                         // no leap day
        {{2026, 13, 0, 1, 0, 0, 0, 0}, 1, "Invalid DateTime"},                         // no such month
        {{2026, 1, 0, 1, 24, 0, 0, 0}, 0, "Invalid DateTime"},                         // no such hour
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::FormatDateTime(c.time, c.style), CString(c.expected)) << c.expected;
    }
    // The current time cannot be predicted, so this checks no more than that it was accepted.
    EXPECT_NE(Util::FormatDateTime({}, 0), CString("Invalid DateTime"));  // year 0: now
}

TEST(UtilTokensTest, VersionStringsFromTheBuild) {
    CString path, company, privateBuild, product, internal, description, version, special, legal;
    // An empty return value means success; the strings come back through the nine arguments.
    ASSERT_EQ(Util::GetOEMStringsFromVersionResource(path, company, privateBuild, product, internal, description,
                                                     version, special, legal),
              CString(""));
    // /proc/self/exe is the kernel's link to the running program; resolving it gives the real path
    // to compare with.
    EXPECT_EQ(std::filesystem::path(path.str()), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(product, CString("VxlSQL"));
    EXPECT_FALSE(company.IsEmpty());
    EXPECT_TRUE(std::regex_match(version.str(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version.GetString();
    EXPECT_EQ(legal.Find("(c)"), -1);
    EXPECT_GE(legal.Find("\xC2\xA9"), 0);
}

TEST(UtilTokensTest, HelpUrls) {
    VxlTest::TempDir dir;
    // Resolved first, because the URLs are expected to hold the real path even if the temporary
    // folder is reached through a link.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    struct Case {
        int type;
        const char* folder;
    } const cases[] = {
        {0, "Zarn_Install_Manual_HTML5"},
        {1, "Zarn_DBA_HTML5"},
        {2, "Zarn_User_Guide_HTMLHelp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetHelpUrl((root + "/./x/..").c_str(), c.type, 1207),
                  CString("file://" + root + "/HTMLHelp/" + c.folder + "/Default.htm#cshid=1207"));
    }
    try {
        Util::GetHelpUrl(root.c_str(), 3, 1);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unknown help type: 3");
    }
}

TEST(UtilTokensTest, HelpRedirectFileIsPrivate) {
    VxlTest::TempDir dir;
    // Owner-only access is a condition for the directory to be used;
    // SharedRuntimeDirectoryIsNotUsed covers one that is open to others.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    // The runtime directory is read at each call; the path is fixed at the first write.
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    const CString path = Util::GetHelpRedirectFilePath();
    EXPECT_EQ(std::filesystem::path(path.str()).parent_path(), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(std::filesystem::path(path.str()).extension(), ".htm");

    EXPECT_EQ(Util::WriteHelpRedirectFile("file:///h/Default.htm#cshid=5"), path);
    const std::string page =
        "<html><meta http-equiv=\"refresh\" content=\"0;url='file:///h/Default.htm#cshid=5'\"></html>\n";
    EXPECT_EQ(VxlTest::ReadFileBytes(path.str()), page);
    struct stat info {};
    ASSERT_EQ(stat(path, &info), 0);
    // The mask drops the file type bits that st_mode also carries; what remains must be read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    // A second call replaces the page.
    Util::WriteHelpRedirectFile("u2");
    EXPECT_NE(VxlTest::ReadFileBytes(path.str()).find("url='u2'"), std::string::npos);
    unsetenv("XDG_RUNTIME_DIR");
}

// The file and fragment a browser goes to from the redirect page, read as a browser
// reads it: the content attribute ends at the first double quote and its entities
// are decoded; the refresh's URL ends at the quote after "url='"; a file URL's path
// ends at the first "#" and its escapes are decoded.
struct RedirectTarget {
    std::string file;
    // Text after the "#", left as written; its escapes are not decoded.
    std::string fragment;
};

::testing::AssertionResult FollowRedirect(const std::string& page, RedirectTarget& target) {
    const std::string head = "<html><meta http-equiv=\"refresh\" content=\"";
    const std::string tail = "\"></html>\n";
    // The size test keeps head and tail from overlapping; without it the length computed below
    // could wrap below zero for a page that is too short.
    if (page.rfind(head, 0) != 0 || page.size() < head.size() + tail.size() ||
        page.compare(page.size() - tail.size(), tail.size(), tail) != 0) {
        return ::testing::AssertionFailure() << "not a redirect page: " << page;
    }
    const std::string raw = page.substr(head.size(), page.size() - head.size() - tail.size());
    if (raw.find('"') != std::string::npos) {
        return ::testing::AssertionFailure() << "the attribute ends early: " << raw;
    }
    std::string content;
    for (size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '&') {
            content += raw[at];
            continue;
        }
        // Without a closing semicolon the entity stays empty, matches nothing and is refused, so
        // end is a real position whenever it is used below.
        const size_t end = raw.find(';', at);
        const std::string entity = end == std::string::npos ? "" : raw.substr(at, end - at + 1);
        const char* decoded = entity == "&amp;" ? "&" : entity == "&quot;" ? "\"" : entity == "&#39;" ? "'" : nullptr;
        if (decoded == nullptr) {
            return ::testing::AssertionFailure() << "a bare or unknown entity in " << raw;
        }
        content += decoded;
        // Continue after the semicolon, so decoded text is not decoded again: "a&amp;amp;b" gives
        // "a&amp;b", one of the folder names used below.
        at = end;
    }
    const std::string refresh = "0;url='";
    if (content.rfind(refresh, 0) != 0 || content.back() != '\'') {
        return ::testing::AssertionFailure() << "not a refresh to a quoted URL: " << content;
    }
    const std::string url = content.substr(refresh.size(), content.size() - refresh.size() - 1);
    if (url.find('\'') != std::string::npos) {
        return ::testing::AssertionFailure() << "the URL ends at a quote inside it: " << url;
    }
    for (const char ch : url) {
        // Such bytes have to arrive as percent escapes, so "ü" must read %C3%BC here. The percent
        // sign itself is not refused.
        if (static_cast<unsigned char>(ch) <= ' ' || static_cast<unsigned char>(ch) >= 0x7F ||
            std::string("\"<>\\^`{|}").find(ch) != std::string::npos) {
            return ::testing::AssertionFailure() << "a byte that cannot stand in a URL: " << url;
        }
    }
    if (url.rfind("file://", 0) != 0) {
        return ::testing::AssertionFailure() << "not a file URL: " << url;
    }
    const size_t hash = url.find('#');
    const std::string path = url.substr(7, hash == std::string::npos ? std::string::npos : hash - 7);
    if (path.find('?') != std::string::npos) {
        return ::testing::AssertionFailure() << "a query in the path: " << url;
    }
    target.fragment = hash == std::string::npos ? "" : url.substr(hash + 1);
    // Characters are appended below, so a target used before must be emptied.
    target.file.clear();
    for (size_t at = 0; at < path.size(); ++at) {
        // Each escape is decoded once: "100%2525%20sure" gives "100%25 sure". A percent sign
        // without two hex digits after it is kept as text.
        if (path[at] == '%' && at + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[at + 2]))) {
            target.file += static_cast<char>(std::stoi(path.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            target.file += path[at];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(UtilTokensTest, TheRedirectPageLeadsToTheHelpWhateverItsFolderIsCalled) {
    VxlTest::TempDir runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    VxlTest::TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    const char* const folders[] = {
        "plain",
        "it's",            // ends a single-quoted URL
        "say \"help\"",    // ends the double-quoted attribute
        "C#",              // starts a fragment
        "100%25 sure",     // reads as an escape
        "why?",            // starts a query
        "a&amp;b",         // reads as an entity
        "<b>",             // angle brackets
        "Grüße",           // bytes beyond ASCII
    };
    for (const char* folder : folders) {
        // Help type 1 maps to Zarn_DBA_HTML5, so this is the folder the URL below must lead to.
        const std::filesystem::path help = std::filesystem::path(root) / folder / "HTMLHelp" / "Zarn_DBA_HTML5";
        std::filesystem::create_directories(help);
        VxlTest::WriteFileBytes(help / "Default.htm", "help");
        const CString url = Util::GetHelpUrl((root + "/" + folder).c_str(), 1, 1207);
        const CString path = Util::WriteHelpRedirectFile(url);
        RedirectTarget target;
        // An assertion that stops the test, because after a failed parse target holds nothing
        // worth comparing.
        ASSERT_TRUE(FollowRedirect(VxlTest::ReadFileBytes(path.str()), target)) << folder << ", URL " << url.str();
        EXPECT_EQ(target.file, (help / "Default.htm").string()) << folder;
        EXPECT_EQ(target.fragment, "cshid=1207") << folder;
    }
    // The plain folder keeps the URL as it was written before.
    EXPECT_EQ(Util::GetHelpUrl((root + "/plain").c_str(), 1, 5),
              CString("file://" + root + "/plain/HTMLHelp/Zarn_DBA_HTML5/Default.htm#cshid=5"));
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(UtilTokensTest, SharedRuntimeDirectoryIsNotUsed) {
    VxlTest::TempDir shared;
    std::filesystem::permissions(shared.path(), std::filesystem::perms::all);
    // Resolved, because the check below expects a difference: another spelling of the same
    // directory would differ as well and hide a wrong choice.
    const std::string sharedPath = std::filesystem::canonical(shared.path()).string();
    // The process's own directory, made when no runtime directory serves, lands here.
    VxlTest::TempDir temporary;
    const char* oldTemporary = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string savedTemporary = oldTemporary != nullptr ? oldTemporary : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    // A typed null: a bare nullptr in the list below would keep the compiler from deducing one
    // element type.
    const char* unset = nullptr;
    // Four settings that must all be passed over: open to others, not absolute, not existing, and
    // not set.
    for (const char* runtime : {sharedPath.c_str(), "relative/dir", "/no/such/dir", unset}) {
        if (runtime != nullptr) {
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        const std::filesystem::path folder = std::filesystem::path(Util::GetHelpRedirectFilePath().str()).parent_path();
        EXPECT_NE(folder, sharedPath) << (runtime ? runtime : "unset");
        // The mask leaves the nine access bits, so a set-id or sticky bit on the folder does not
        // disturb the comparison.
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << folder;
    }
    unsetenv("XDG_RUNTIME_DIR");
    // The null test, not the saved text, tells an unset variable from an empty one, so each is put
    // back as it was.
    if (oldTemporary != nullptr) {
        setenv("TMPDIR", savedTemporary.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
