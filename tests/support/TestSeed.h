// TestSeed: the seed of a seeded random test.
#pragma once

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace VxlTest {

// The same seed on every run unless VXL_TEST_SEED names another: a gate that draws
// new cases at each run passes or fails by chance. VXL_TEST_SEED=random draws a
// fresh one, to look further. Printed either way, so that a failing run can be
// repeated.
inline unsigned TestSeed() {
    constexpr unsigned FixedSeed = 20261215;
    const char* seedText = std::getenv("VXL_TEST_SEED");
    unsigned seed = FixedSeed;
    if (seedText != nullptr && std::string(seedText) == "random") {
        seed = std::random_device{}();
    } else if (seedText != nullptr) {
        seed = static_cast<unsigned>(std::strtoul(seedText, nullptr, 10));
    }
    std::cout << "VXL_TEST_SEED=" << seed << std::endl;
    return seed;
}

}  // namespace VxlTest
