// TestSeed: the seed of a seeded random test.
#pragma once

#include <cstdlib>
#include <iostream>
#include <random>
#include <initializer_list>
#include <string>
#include <vector>

namespace VxlTest {

// The same seed on every run unless VXL_TEST_SEED names another: a gate that draws
// new cases at each run passes or fails by chance. VXL_TEST_SEED=random draws a
// fresh one, to look further. Printed either way, so that a failing run can be
// repeated.
inline constexpr unsigned FixedTestSeed = 20261215;

inline unsigned TestSeed() {
    const char* seedText = std::getenv("VXL_TEST_SEED");
    unsigned seed = FixedTestSeed;
    if (seedText != nullptr && std::string(seedText) == "random") {
        seed = std::random_device{}();
    } else if (seedText != nullptr) {
        seed = static_cast<unsigned>(std::strtoul(seedText, nullptr, 10));
    }
    std::cout << "VXL_TEST_SEED=" << seed << std::endl;
    return seed;
}

// The seeds of a test whose cases one seed reaches only in part: the fixed seed
// and the given ones, each of which reaches a fault the others miss, unless
// VXL_TEST_SEED names one seed (or random) in their place, as for TestSeed.
inline std::vector<unsigned> TestSeeds(std::initializer_list<unsigned> alsoFixed) {
    if (std::getenv("VXL_TEST_SEED") != nullptr) {
        return {TestSeed()};
    }
    std::vector<unsigned> seeds{FixedTestSeed};
    seeds.insert(seeds.end(), alsoFixed.begin(), alsoFixed.end());
    return seeds;
}

}  // namespace VxlTest
