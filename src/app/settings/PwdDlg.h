#pragma once
// The password entry dialog of the preferences lock: one masked field, OK and
// Cancel, no title-bar buttons. The caller compares the typed text.

#include <QDialog>

class QLineEdit;

namespace tvx::app {

class TfrmPwdDX final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwdDX(QWidget* parent = nullptr);

    // The typed text.
    QString Password() const;
    void SetPassword(const QString& text);

private:
    QLineEdit* m_password;
};

} // namespace tvx::app
