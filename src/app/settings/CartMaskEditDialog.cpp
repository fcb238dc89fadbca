#include "app/settings/CartMaskEditDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/widgets/DialogButtons.h"
#include "app/widgets/MessageBox.h"
#include "core/settings/CartMasks.h"

namespace tvx::app {

namespace {
constexpr const char* kCaption = "Edit Cart Mask";
constexpr const char* kLabel = "Cart Mask (exactly 4 characters)";
} // namespace

CartMaskEditDialog::CartMaskEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditCartMask"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    auto* label = new QLabel(QString::fromLatin1(kLabel), this);
    label->setObjectName(QStringLiteral("lblCartMask"));
    m_mask = new QLineEdit(this);
    m_mask->setObjectName(QStringLiteral("edtCartMask"));
    m_mask->setMaxLength(kCartMaskLength);
    QFont mono = m_mask->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setBold(true);
    m_mask->setFont(mono);
    label->setBuddy(m_mask);
    connect(m_mask, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = m_mask->cursorPosition();
            m_mask->setText(upper);
            m_mask->setCursorPosition(pos);
        }
    });
    m_mask->installEventFilter(this);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_mask);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(260);
    m_mask->setFocus();
}

QString CartMaskEditDialog::cartMask() const { return m_mask->text(); }

void CartMaskEditDialog::setCartMask(const QString& mask)
{
    m_mask->setText(mask.toUpper());
    m_mask->selectAll();
}

bool CartMaskEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the field moves on to the next control, as Tab does.
    if (watched == m_mask && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CartMaskEditDialog::accept()
{
    const CartMaskVerdict verdict = checkCartMask(m_mask->text().toStdString());
    const QString message = QString::fromStdString(verdict.Message);
    switch (verdict.Check) {
    case CartMaskCheck::Valid:
        break;
    case CartMaskCheck::WrongLength:
    case CartMaskCheck::BadCharacter:
        messageBox(message, MessageType::Information, mbOK, this);
        m_mask->setFocus();
        return;
    case CartMaskCheck::AllWildCards:
        if (messageBox(message, MessageType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes) {
            m_mask->setFocus();
            return;
        }
        break;
    }
    m_mask->setText(QString::fromStdString(cartMaskToUpper(m_mask->text().toStdString())));
    QDialog::accept();
}

bool CartMaskEditDialog::execute(QWidget* parent, QString& mask)
{
    CartMaskEditDialog editor(parent);
    editor.setCartMask(mask);
    if (editor.exec() != QDialog::Accepted)
        return false;
    mask = editor.cartMask();
    return true;
}

} // namespace tvx::app
