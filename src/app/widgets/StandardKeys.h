#pragma once
// Shortcuts the platform defines, with the usual key where the platform
// theme defines none (a Windows key scheme has no Quit key).

#include <QKeySequence>

namespace tvx::app {

// Exit: the platform's Quit key, else Ctrl+Q.
inline QKeySequence quitShortcut()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

} // namespace tvx::app
