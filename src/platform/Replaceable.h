#pragma once

#include <vector>

namespace koravel {

// A process-wide service of the outside world, reached through one accessor that a test
// can point at a double of its own. Each service is one instance of this template.
template <typename Service>
class Replaceable {
public:
    // The double a test set last, else the real service installed at start-up, else `fallback`.
    static Service& Use(Service& fallback) {
        if (!doubles().empty())
            return *doubles().back();
        return installed() ? *installed() : fallback;
    }
    // The real service where a library of windows provides it, put in place once at start-up.
    static void Install(Service* real) { installed() = real; }
    // A test's double, in front of any set before; null takes the last one set away again,
    // so that the one before it (or the real service) serves. Doubles go in the reverse
    // order they came.
    static void Set(Service* service) {
        if (service)
            doubles().push_back(service);
        else if (!doubles().empty())
            doubles().pop_back();
    }

private:
    static Service*& installed() {
        static Service* real = nullptr;
        return real;
    }
    static std::vector<Service*>& doubles() {
        static std::vector<Service*> set;
        return set;
    }
};

}  // namespace koravel
