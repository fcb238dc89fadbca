#pragma once
// The password set/confirm dialog of the preferences lock: two masked fields
// that must be equal and not empty before OK closes it.

#include <QDialog>

class QLineEdit;

namespace tvx::app {

class NewPasswordDialog final : public QDialog {
    Q_OBJECT
public:
    explicit NewPasswordDialog(QWidget* parent = nullptr);

    QString password() const;
    // Fills both fields.
    void setPassword(const QString& text);

public slots:
    void accept() override;

private:
    QLineEdit* m_password;
    QLineEdit* m_confirm;
};

} // namespace tvx::app
