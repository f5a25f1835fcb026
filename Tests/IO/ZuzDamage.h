#pragma once
// Damaged variants of ZUZ files for the reader's robustness checks: flipped,
// cut, inserted and repeated bytes, from a random generator the caller seeds
// so that a failure is repeatable.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace tv {

// One to four random changes of the bytes.
inline void DamageZuzBytes(std::vector<BYTE>& bytes, std::mt19937& random)
{
    const int nChanges = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < nChanges && !bytes.empty(); ++i) {
        std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            bytes[at(random)] ^= static_cast<BYTE>(1u << std::uniform_int_distribution<int>(0, 7)(random));
            break;
        case 1:
            bytes.resize(at(random));
            break;
        case 2: {
            const size_t nAt = at(random);
            const int nCount = std::uniform_int_distribution<int>(1, 16)(random);
            for (int k = 0; k < nCount; ++k)
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nAt),
                             static_cast<BYTE>(std::uniform_int_distribution<int>(0, 255)(random)));
            break;
        }
        default: {
            const size_t nFrom = at(random);
            const size_t nLength = std::min<size_t>(bytes.size() - nFrom, 64);
            const std::vector<BYTE> repeated(bytes.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(nFrom + nLength));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at(random)), repeated.begin(), repeated.end());
            break;
        }
        }
    }
}

} // namespace tv
