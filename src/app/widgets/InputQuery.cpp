/*
 * Runs a modal text prompt and returns once it closes; an empty text confirmed with OK also gives
 * true.
 */
#include "app/widgets/InputQuery.h"

#include <QInputDialog>

namespace tvx::app {

bool inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

} // namespace tvx::app
