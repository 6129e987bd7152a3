// A test program for the test main's outcomes under CTest: a suite whose set-up
// throws, a test that skips itself and one that passes.
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SetUpThrows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { throw std::runtime_error("the probe's set-up fails"); }
};

TEST_F(SetUpThrows, Probe) {}

TEST(SkipsItself, Probe) { GTEST_SKIP() << "the probe skips itself"; }

TEST(Passes, Probe) {}

}  // namespace
