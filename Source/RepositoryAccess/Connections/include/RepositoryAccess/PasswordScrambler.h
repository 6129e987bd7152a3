// PasswordScrambler: the keyed scrambler of credentials stored with connections.
#pragma once

#include <array>

#include "Platform/Mfc/CString.h"

// Stored values are shared with the suite's other tools, so the key is a setting:
// VXL_SCRAMBLER_KEY when it holds exactly 32 printable characters, else the key
// built into the program. Values scrambled under one key cannot be read under another.
class PasswordScrambler {
public:
    static constexpr int KeyLength = 32;
    static constexpr const char* KeyVariable = "VXL_SCRAMBLER_KEY";

    // The scrambler of this process; its key is read from the environment at the
    // first call only.
    static const PasswordScrambler& Instance();

    // A key that is not exactly 32 printable characters gives the built-in key.
    explicit PasswordScrambler(const CString& key);

    // The stored form of plain. An empty text or one of 250 characters or more comes
    // back unchanged; the empty text when the stored form would not restore plain
    // (121 characters, and 127 to 249).
    CString Scramble(const CString& plain) const;
    // The plain form of stored. A text of 250 characters or more comes back
    // unchanged; the empty text for a value that no scramble can have produced.
    CString Unscramble(const CString& stored) const;

private:
    // The keystream state after the key schedule; every use starts from a copy.
    std::array<unsigned char, 256> keyedState_{};
};
