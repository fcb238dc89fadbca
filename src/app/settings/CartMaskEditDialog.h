#pragma once
// The cart mask editor: one field of exactly four characters, letters turned
// into upper case. OK closes only for a mask that passes the checks of
// checkCartMask (core/settings/CartMasks.h); a mask made only of wild cards
// is accepted only after the user confirms it.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace tvx::app {

class CartMaskEditDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CartMaskEditDialog(QWidget* parent = nullptr);

    QString cartMask() const;
    void setCartMask(const QString& mask);

    // Runs the editor on mask; true, with the new mask, when the user confirmed.
    static bool execute(QWidget* parent, QString& mask);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_mask;
};

} // namespace tvx::app
