#pragma once

namespace koravel {

// A process-wide service of the outside world, reached through one accessor that a test
// can point at a double of its own. Each service is one instance of this template.
template <typename Service>
class Replaceable {
public:
    // The double a test set, else `real`.
    static Service& Use(Service& real) { return replacement() ? *replacement() : real; }
    // A test's double; null goes back to the real service.
    static void Set(Service* service) { replacement() = service; }

private:
    static Service*& replacement() {
        static Service* service = nullptr;
        return service;
    }
};

}  // namespace koravel
