#pragma once
// A one-line text question ("input box"), answered through a QInputDialog
// named "InputBox" so that tests can find and fill it.

#include <QString>

class QWidget;

namespace tvx::app {

// Asks for a text, starting from value; false on cancel (value unchanged).
bool inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);

} // namespace tvx::app
