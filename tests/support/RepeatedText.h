// Long texts for tests of limits: a piece written times over.
#pragma once

#include <string>

namespace VxlTest {

inline std::string Repeated(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

}  // namespace VxlTest
