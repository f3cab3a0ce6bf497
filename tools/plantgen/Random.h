#pragma once

// A seeded generator whose sequence is fixed by this code alone (xoshiro256** seeded by splitmix64),
// so that a seed gives the same plant with any standard library: the library's distributions and
// shuffles are free to differ between implementations, and none of them is used here.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace plantgen
{

class Random
{
public:
    explicit Random(uint64_t seed)
    {
        for (uint64_t& word : state_)
        {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    // A generator of its own for a part of the plant, so that the parts do not shift one another.
    Random Fork(uint64_t part) { return Random(Next() ^ (part * 0xD1B54A32D192ED03ull)); }

    uint64_t Next()
    {
        const uint64_t result = Rotate(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotate(state_[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    bool Chance(double probability) { return Unit() < probability; }
    // Uniform in [low, high]; low when high < low.
    int Between(int low, int high)
    {
        if (high <= low)
        {
            return low;
        }
        const uint64_t span = static_cast<uint64_t>(high - low) + 1;
        return low + static_cast<int>(((Next() >> 32) * span) >> 32);
    }
    template <typename T> const T& Pick(const std::vector<T>& values)
    {
        return values[static_cast<size_t>(Between(0, static_cast<int>(values.size()) - 1))];
    }
    template <typename T> T Pick(std::initializer_list<T> values)
    {
        return values.begin()[Between(0, static_cast<int>(values.size()) - 1)];
    }
    template <typename T> void Shuffle(std::vector<T>& values)
    {
        for (size_t i = values.size(); i > 1; --i)
        {
            std::swap(values[i - 1], values[static_cast<size_t>(Between(0, static_cast<int>(i) - 1))]);
        }
    }

private:
    static uint64_t Rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t state_[4];
};

} // namespace plantgen
