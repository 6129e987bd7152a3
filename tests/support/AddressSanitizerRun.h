// Whether this test program runs under AddressSanitizer. The memory-checked build
// checks the product's code and compiles the tests' own exactly as the plain build
// does (so that the two builds share those objects), so a test asks the program it
// runs in rather than its compiler: the checker's runtime is linked in or it is not.
#pragma once

extern "C" void __asan_init() __attribute__((weak));

namespace VxlTest {

inline bool UnderAddressSanitizer() { return __asan_init != nullptr; }

// The race checker's build instruments the tests' code too, so there the compiler knows.
inline bool UnderAnySanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return UnderAddressSanitizer();
#endif
}

}  // namespace VxlTest
