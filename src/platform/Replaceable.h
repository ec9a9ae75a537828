#pragma once

#include <vector>

namespace koravel {

// A process-wide service of the outside world, reached through one accessor that a test
// can point at a double of its own. Each service is one instance of this template.
template <typename Service>
class Replaceable {
public:
    // The double a test set last, else `real`.
    static Service& Use(Service& real) { return doubles().empty() ? real : *doubles().back(); }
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
    static std::vector<Service*>& doubles() {
        static std::vector<Service*> set;
        return set;
    }
};

}  // namespace koravel
