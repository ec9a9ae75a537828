#pragma once

#include <QtGlobal>
#include <cmath>
#include <random>
#include <vector>

namespace koravel::jvgen {

// splitmix64: mixes a seed with a purpose, so that every part of the day
// draws from a stream of its own and stays the same when other parts change.
inline quint64 Mix(quint64 a, quint64 b) {
    quint64 z = a + 0x9e3779b97f4a7c15ULL * (b + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Deterministic draws: std::mt19937 is the same everywhere, and the
// distributions below are our own (the standard ones differ by library).
class Rng {
public:
    explicit Rng(quint64 seed) {
        std::seed_seq seq{quint32(seed), quint32(seed >> 32)};
        gen_.seed(seq);
    }

    quint32 next() { return gen_(); }
    // 0 to n - 1.
    int below(int n) { return n <= 1 ? 0 : int((quint64(next()) * quint64(n)) >> 32); }
    // lo to hi, both included.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // [0, 1)
    double unit() { return next() / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    // Standard normal (Box-Muller).
    double normal() {
        const double u1 = (next() + 1.0) / 4294967297.0;
        const double u2 = unit();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[size_t(below(int(v.size())))];
    }
    // An index drawn by the weights.
    int weighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights)
            total += w;
        double x = unit() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            x -= weights[i];
            if (x < 0)
                return int(i);
        }
        return int(weights.size()) - 1;
    }
    template <typename T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[size_t(below(int(i)))]);
    }

private:
    std::mt19937 gen_;
};

}  // namespace koravel::jvgen
