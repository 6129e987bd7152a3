// The main of every test program: GoogleTest's run, in which the tests of a suite
// whose set-up failed fail instead of being skipped.
#include <gtest/gtest.h>

namespace {

// GoogleTest 1.12 skips every test of a suite whose SetUpTestSuite failed and fails
// only the run; CTest, which runs one test at a time and reads GoogleTest's skipped
// lines as a skip, would then count a test that never ran as skipped. Each such test
// fails here instead, with the reason in its own output.
class SuiteSetUpFailureFailsItsTests : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override { setUpChecked_ = false; }

    // The suite's failures so far are its set-up's only when its first test starts.
    void OnTestStart(const ::testing::TestInfo&) override {
        if (!setUpChecked_) {
            setUpChecked_ = true;
            setUpFailed_ = ::testing::UnitTest::GetInstance()->current_test_suite()->ad_hoc_test_result().Failed();
        }
        if (setUpFailed_) {
            ADD_FAILURE() << "The test did not run: its suite's set-up failed (above).";
        }
    }

    bool setUpChecked_ = false;
    bool setUpFailed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteSetUpFailureFailsItsTests);
    return RUN_ALL_TESTS();
}
