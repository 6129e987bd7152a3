// TestSeed: the seed of a seeded random test, from VXL_TEST_SEED when it is set.
#pragma once

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace VxlTest {

// VXL_TEST_SEED when it is set, else a fresh one; printed either way, so that a
// failing run can be repeated.
inline unsigned TestSeed() {
    const char* seedText = std::getenv("VXL_TEST_SEED");
    const unsigned seed =
        seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    std::cout << "VXL_TEST_SEED=" << seed << std::endl;
    return seed;
}

}  // namespace VxlTest
