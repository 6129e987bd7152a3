// PasswordScrambler: the keyed scrambler of credentials stored with connections.
#include "RepositoryAccess/PasswordScrambler.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Env/Environment.h"

namespace {

const char kBuiltInKey[] = "q7#Lw2!Vx9@Rk4$Tm8%Np3&Hs6*Jd5^B";
static_assert(sizeof kBuiltInKey - 1 == PasswordScrambler::KeyLength);

// The keystream only ever reaches the first 126 entries of its state.
constexpr int kModulus = 126;
constexpr int kPassThroughLength = 250;
constexpr char kSubstitutedMark = 'z';

bool IsUsableKey(const CString& key) {
    return key.GetLength() == PasswordScrambler::KeyLength &&
           std::all_of(key.str().begin(), key.str().end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
}

// Combines bytes with the keystream that starts from keyedState; the same call
// scrambles and restores.
void ApplyKeystream(std::array<unsigned char, 256> state, std::string& bytes) {
    int i = 0;
    int j = 0;
    for (char& byte : bytes) {
        i = (i + 1) % kModulus;
        j = (j + state[i]) % kModulus;
        std::swap(state[i], state[j]);
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ state[(state[i] + state[j]) % kModulus]);
    }
}

// Block length for a plain text of n characters: short texts are padded so their
// length does not show.
int BlockLength(int n) {
    if (n <= 6) {
        return 8;
    }
    if (n <= 14) {
        return 16;
    }
    if (n <= 30) {
        return 32;
    }
    return n + 1;
}

}  // namespace

const PasswordScrambler& PasswordScrambler::Instance() {
    static const PasswordScrambler scrambler(Platform::Env::GetEnvironmentVariable(KeyVariable).value_or(std::string()));
    return scrambler;
}

PasswordScrambler::PasswordScrambler(const CString& key) {
    const CString& used = IsUsableKey(key) ? key : CString(kBuiltInKey);
    for (int i = 0; i < 256; ++i) {
        keyedState_[i] = static_cast<unsigned char>(i % kModulus);
    }
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + keyedState_[i] + static_cast<unsigned char>(used.GetAt(i % KeyLength))) % kModulus;
        std::swap(keyedState_[i], keyedState_[j]);
    }
}

CString PasswordScrambler::Scramble(const CString& plain) const {
    const int n = plain.GetLength();
    if (n == 0 || n >= kPassThroughLength) {
        return plain;
    }
    const int length = BlockLength(n);
    // Byte 0 holds n + 1 as a signed byte, which is why only 126 characters restore.
    std::string block(1, static_cast<char>(n + 1));
    block += plain.str();
    for (int k = n + 1; k < length; ++k) {
        block += static_cast<char>(k);
    }
    ApplyKeystream(keyedState_, block);

    CString stored;
    if (block.find('\0') == std::string::npos) {
        stored = CString(static_cast<char>(length));
        stored += CString(block);
    } else {
        // A stored text cannot hold NUL: zeros travel as a byte value the block lacks.
        // There are at most 250 block bytes, so one of 1 to 255 is always free.
        int substitute = 1;
        while (block.find(static_cast<char>(substitute)) != std::string::npos) {
            ++substitute;
        }
        std::replace(block.begin(), block.end(), '\0', static_cast<char>(substitute));
        stored = CString(kSubstitutedMark);
        stored += static_cast<char>(length);
        stored += static_cast<char>(substitute);
        stored += CString(block);
    }
    return Unscramble(stored) == plain ? stored : CString();
}

CString PasswordScrambler::Unscramble(const CString& stored) const {
    if (stored.GetLength() >= kPassThroughLength) {
        return stored;
    }
    std::string block;
    if (stored.GetLength() > 0 && stored.GetAt(0) == kSubstitutedMark) {
        if (stored.GetLength() < 3) {
            return CString();
        }
        const char substitute = stored.GetAt(2);
        block = stored.Mid(3).str();
        std::replace(block.begin(), block.end(), substitute, '\0');
    } else {
        block = stored.Mid(1).str();
    }
    if (block.empty()) {
        return CString();
    }
    ApplyKeystream(keyedState_, block);
    const int restoredLength = static_cast<signed char>(block[0]);
    // A length byte beyond the block would read past it.
    if (restoredLength < 1 || restoredLength > static_cast<int>(block.size())) {
        return CString();
    }
    // The text ends early at a restored zero byte, as CString stops at NUL.
    return CString(block.substr(1, static_cast<size_t>(restoredLength - 1)));
}
