#pragma once
// The password set/confirm dialog of the preferences lock: two masked fields
// that must be equal and not empty before OK closes it.

#include <QDialog>

class QLineEdit;

namespace tvx::app {

class TfrmPwdOnly final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwdOnly(QWidget* parent = nullptr);

    QString Password() const;
    // Fills both fields.
    void SetPassword(const QString& text);

public slots:
    void accept() override;

private:
    QLineEdit* m_password;
    QLineEdit* m_confirm;
};

} // namespace tvx::app
