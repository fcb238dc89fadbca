#pragma once
// The password entry dialog of the preferences lock: one masked field, OK and
// Cancel, no title-bar buttons. The caller compares the typed text.

#include <QDialog>

class QLineEdit;

namespace tvx::app {

class PasswordDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // The typed text.
    QString password() const;
    void setPassword(const QString& text);

private:
    QLineEdit* m_password;
};

} // namespace tvx::app
