#pragma once
// The hourglass for the life of a step, restored on every path.

#include <QGuiApplication>

namespace tvx::app {

class TWaitCursor final {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace tvx::app
