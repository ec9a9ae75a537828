#pragma once

#include <QString>

namespace koravel {

// A control with its name, found by it in tests.
template <typename W>
W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

}  // namespace koravel
