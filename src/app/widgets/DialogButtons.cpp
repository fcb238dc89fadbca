/*
 * Builds a dialog's confirm and cancel row, with roles that let the button box order the buttons
 * as the platform does and turn clicks into accepted and rejected. The dialog owns the row, but
 * the caller still has to place it in a layout.
 */
#include "app/widgets/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace tvx::app {

QDialogButtonBox* okCancelButtons(QDialog* dialog, const char* okText, const char* cancelText)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QString::fromLatin1(okText), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(cancelText), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // accept() is virtual: a dialog's own checks run.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace tvx::app
