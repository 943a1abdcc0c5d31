#pragma once
// Random mutations of a good input, for bounded fuzz tests: a fixed seed and count, so a run
// is repeatable and a failure names the case.
#include <cstdint>
#include <random>
#include <string>

namespace testing_support {

inline std::string Mutate(std::string s, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 6) {
            case 0:  // flip bits
                if (!s.empty())
                    s[at] = char(s[at] ^ char(1 + rng() % 255));
                break;
            case 1:  // a random byte
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), char(rng() % 256));
                break;
            case 2:  // drop a run
                s.erase(at, 1 + rng() % 16);
                break;
            case 3:  // repeat a run
                s.insert(at, s.substr(at, 1 + rng() % 32));
                break;
            case 4:  // cut the end off
                s.resize(at);
                break;
            case 5:  // an extreme value
                if (s.size() >= at + 4)
                    s.replace(at, 4, rng() % 2 ? std::string(4, '\xff') : std::string(4, '\0'));
                break;
        }
    }
    return s;
}

}  // namespace testing_support
