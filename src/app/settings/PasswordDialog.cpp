/*
 * Asks for a password in one masked field and hands the typed text to the caller through
 * password(). It makes no check of its own: an empty text is passed on like any other, so the
 * caller must judge it.
 */
#include "app/settings/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/widgets/DialogButtons.h"

namespace tvx::app {

namespace {
constexpr const char* kCaption = "Password Required";
constexpr const char* kPrompt = "Please enter a password";
} // namespace

// CustomizeWindowHint switches off the default title-bar decorations, and WindowTitleHint brings
// back the title bar alone, without which the caption would have no place.
PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPwdDX"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    auto* prompt = new QLabel(QString::fromLatin1(kPrompt), this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    prompt->setAlignment(Qt::AlignCenter);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    QFont bold = m_password->font();
    bold.setBold(true);
    m_password->setFont(bold);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    m_password->setFocus();
}

QString PasswordDialog::password() const { return m_password->text(); }
void PasswordDialog::setPassword(const QString& text) { m_password->setText(text); }

} // namespace tvx::app
