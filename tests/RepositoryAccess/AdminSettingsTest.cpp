// Administration settings read and written on a real repository.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "GuardedCall.h"
#include "HeldWriteLock.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaAdminSettings.h"
#include "RepositorySuite.h"

namespace {


// Each test runs against a real repository, once for every configured data source, and moves
// settings between the table vx_meta_admin and global arrays through CVxlMetaCom. Reading fills
// the arrays from two rows, type C for the options and type E for the security modes, and saving
// writes the arrays back. The arrays outlive the CVxlMetaCom object, so a test reads first to
// start from known values. A save can also run as a test, which finds out whether writing is
// allowed and leaves the table as it was.
class AdminSettingsTest : public VxlTest::RepositorySuite {
protected:
    // Rows left by one test would otherwise turn up as stored settings in another.
    void Cleanup() override { db->Execute("DELETE FROM vx_meta_admin"); }
};

}  // namespace

TEST_P(AdminSettingsTest, MissingRowsReadAsDefaults) {
    CVxlMetaCom meta;
    ASSERT_TRUE(meta.ReadMetaAdminSettings()) << meta.lastError.str();
    const int defaults[8] = {0, 1, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(MetaAdminIndicators[i], defaults[i]) << i;
        EXPECT_EQ(MetaAdminValues[i], 0);
        EXPECT_EQ(CredentialSecurityModes[i], 0);
    }
    // The read succeeds on an empty table, so only these flags tell defaults from stored settings.
    EXPECT_FALSE(meta.metaAdminOptionsLoaded);
    EXPECT_FALSE(meta.metaAdminSecurityLoaded);
}

TEST_P(AdminSettingsTest, StoredRowsAreRead) {
    db->Execute("INSERT INTO vx_meta_admin (ma_type, ma_ind_1, ma_val_1, ma_ind_2, ma_val_2, ma_ind_3) "
                "VALUES ('C', 'yes', 5, 'N', NULL, '')");
    // The E row feeds other arrays than the C row: its first values become the security modes, and
    // ma_val_12 becomes element 1 of the extra values.
    db->Execute("INSERT INTO vx_meta_admin (ma_type, ma_val_1, ma_val_2, ma_val_11, ma_val_12) "
                "VALUES ('E', 1, 1, 11, 12)");
    CVxlMetaCom meta;
    ASSERT_TRUE(meta.ReadMetaAdminSettings()) << meta.lastError.str();
    EXPECT_EQ(MetaAdminIndicators[0], 1);  // first letter y
    EXPECT_EQ(MetaAdminIndicators[1], 0);  // N
    EXPECT_EQ(MetaAdminIndicators[2], 0);  // empty keeps the default
    EXPECT_EQ(MetaAdminIndicators[3], 1);  // NULL keeps the default
    EXPECT_EQ(MetaAdminValues[0], 5);
    EXPECT_EQ(CredentialSecurityModes[0], 1);
    // The INSERT gives ma_val_3 no value, so the third mode reads as 0.
    EXPECT_EQ(CredentialSecurityModes[2], 0);
    EXPECT_EQ(MetaAdminExtraValues[1], 12);
    EXPECT_TRUE(meta.metaAdminOptionsLoaded);
    EXPECT_TRUE(meta.metaAdminSecurityLoaded);
}

// Only an indicator's first letter counts, but one stored longer than its field is
// no setting the reader knows: it is refused, not read by its first letter.
TEST_P(AdminSettingsTest, AnIndicatorStoredLongerThanItsFieldIsRefused) {
    try {
        // 65 letters are one more than the 64 allowed. Indicator 1 is valid, which shows that the
        // row is refused as a whole.
        db->Execute("INSERT INTO vx_meta_admin (ma_type, ma_ind_1, ma_ind_3) VALUES ('C', 'Y', '" +
                    std::string(65, 'Y') + "')");
    } catch (const std::runtime_error&) {
        ASSERT_TRUE(IsPostgreSql()) << "SQLite refused to store it";
        GTEST_SKIP() << "PostgreSQL keeps no text longer than its column";
    }
    CVxlMetaCom meta;
    EXPECT_FALSE(meta.ReadMetaAdminSettings());
    EXPECT_EQ(meta.lastError.str(),
              "Indicator 3 of the repository's administration settings is too long; maximum allowed length is 64.");
    EXPECT_FALSE(meta.metaAdminOptionsLoaded);
    // Nothing of the refused row is taken, the indicator before it neither.
    EXPECT_EQ(MetaAdminIndicators[0], 0);
}

TEST_P(AdminSettingsTest, SaveCreatesRowsAndTestModeChangesNothing) {
    CVxlMetaCom meta;
    ASSERT_TRUE(meta.ReadMetaAdminSettings());
    // The save takes no settings as arguments: it picks them up from these arrays.
    MetaAdminIndicators[0] = 1;
    MetaAdminValues[7] = 77;
    CredentialSecurityModes[1] = 1;

    EXPECT_TRUE(meta.SaveMetaAdminSettings(true)) << meta.lastError.str();
    EXPECT_EQ(meta.metaAdminWriteAllowed, 1);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_meta_admin"), "0");
    EXPECT_TRUE(meta.SaveMetaAdminSettings(true));  // answered from the cached result

    ASSERT_TRUE(meta.SaveMetaAdminSettings(false)) << meta.lastError.str();
    // Columns count from 1 and the arrays from 0, so element 7 lands in ma_val_8. Indicator 1 is
    // stored as the letter Y, and the two joined give Y77.
    EXPECT_EQ(db->Scalar("SELECT ma_ind_1 || ma_val_8 FROM vx_meta_admin WHERE ma_type = 'C'"), "Y77");
    EXPECT_EQ(db->Scalar("SELECT ma_val_2 FROM vx_meta_admin WHERE ma_type = 'E'"), "1");
}

TEST_P(AdminSettingsTest, TestModeWaitsForAnotherWriterInsteadOfAnsweringNo) {
    CVxlMetaCom meta;
    ASSERT_TRUE(meta.ReadMetaAdminSettings()) << meta.lastError.str();
    // The lock must be held before the call starts, or the save could finish without meeting it.
    VxlTest::HeldWriteLock lock(GetParam(), VxlTest::kNoKeys, "vx_meta_admin");
    VxlTest::GuardedCall allowed("the test mode's write", [&meta] { return meta.SaveMetaAdminSettings(true); },
                                 [&lock] { lock.Release(); });
    EXPECT_TRUE(allowed.StillWaitsAfter(std::chrono::seconds(1))) << "the test did not wait for the lock";
    lock.Release();
    // Get is reached only once the call has ended, so a save that hangs fails here.
    ASSERT_TRUE(allowed.EndsWithin(std::chrono::seconds(60)));
    EXPECT_TRUE(allowed.Get()) << meta.lastError.str();
    EXPECT_EQ(meta.metaAdminWriteAllowed, 1);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_meta_admin"), "0");
}

INSTANTIATE_TEST_SUITE_P(Databases, AdminSettingsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });
