/*
 * Takes a new password typed twice and refuses to close with OK until the two entries agree. The
 * check sits in accept(), so whatever accepts the dialog passes through it, and password() can
 * then read the first field alone. setPassword() fills both fields and so leaves them in a state
 * that passes, unless the text is empty.
 */
#include "app/settings/NewPasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/widgets/DialogButtons.h"
#include "app/widgets/MessageBox.h"

namespace tvx::app {

namespace {
constexpr const char* kCaption = "Enter/Confirm Password";
constexpr const char* kPassword = "Password";
constexpr const char* kConfirm = "Confirm Password";
constexpr const char* kOK = "&Ok";
constexpr const char* kMsgNoMatch = "Passwords do not match. Try again.";
constexpr const char* kMsgBlank = "The password cannot be blank.";

QLineEdit* maskedField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(180);
    return field;
}

} // namespace

NewPasswordDialog::NewPasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPwdOnly"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    m_password = maskedField(this, "edtPassword");
    m_confirm = maskedField(this, "edtConfirm");
    auto* form = new QFormLayout;
    form->addRow(QString::fromLatin1(kPassword), m_password);
    form->addRow(QString::fromLatin1(kConfirm), m_confirm);

    QDialogButtonBox* buttons = okCancelButtons(this, kOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_password->setFocus();
}

QString NewPasswordDialog::password() const { return m_password->text(); }

void NewPasswordDialog::setPassword(const QString& text)
{
    m_password->setText(text);
    m_confirm->setText(text);
}

void NewPasswordDialog::accept()
{
    if (!m_password->text().isEmpty() && m_password->text() == m_confirm->text()) {
        QDialog::accept();
        return;
    }
    // A blank first field is reported as blank even when the second one is filled; "a" against "b"
    // gives the mismatch message. The dialog stays open with both texts kept.
    const char* message = m_password->text().isEmpty() ? kMsgBlank : kMsgNoMatch;
    messageBox(QString::fromLatin1(message), MessageType::Warning, mbOK, this);
    m_password->setFocus();
}

} // namespace tvx::app
