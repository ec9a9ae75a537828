#pragma once

// Every event handler of a window runs under the error guard: a failure skips the rest
// of the handler and shows the common error box with `source`, "window.handler".
// A window connects what a click, a change or a key runs through these alone; a plain
// connect is left for its own workings (a timer, a view keeping its parts in place).

#include "shell/ReportError.h"

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <type_traits>
#include <utility>

namespace koravel {

// `signal` of `sender` runs `handler` under the guard. The handler takes the signal's
// arguments or none of them. The connection goes with `sender`.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection On(Sender* sender, Signal signal, const QString& source, Handler handler) {
    return QObject::connect(sender, signal, sender, [source, handler = std::move(handler)](const auto&... args) {
        Guard(source, [&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

// A click of a button, an option button or a check box.
template <typename Handler>
QMetaObject::Connection OnClicked(QAbstractButton* button, const QString& source, Handler handler) {
    return On(button, &QAbstractButton::clicked, source, std::move(handler));
}

}  // namespace koravel
