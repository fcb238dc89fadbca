/*
 * Asks for a time of day and turns it, with the report's date, into the moment to look for. The
 * caller may preset the time, runs the dialog, reads time() once it was accepted and passes it to
 * jumpTarget. OK and Return in the time field both accept the dialog.
 */
#include "app/report/JumpToTimeDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tvx::app {

namespace {

const char* const kTimeLabel = "Enter Time to Jump To";
const char* const kTimeFormat = "HH:mm";

} // namespace

DateTime jumpTarget(DateTime reportDate, QTime time)
{
    // Dropping the fraction leaves midnight of the report day: 45000.75 with 06:00 gives 45000 +
    // 0.25 = 45000.25. An invalid time gives midnight itself.
    const DateTime day = std::floor(reportDate);
    if (!time.isValid())
        return day;
    return day + encodeTime(time.hour(), time.minute(), 0);
}

JumpToTimeDialog::JumpToTimeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmJmpToTime"));
    setWindowTitle(QString::fromLatin1(kJumpToTimeCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(QString::fromLatin1(kTimeLabel), this);
    label->setObjectName(QStringLiteral("lblTime"));
    m_time = new QTimeEdit(QTime(0, 0), this);
    m_time->setObjectName(QStringLiteral("edtTime"));
    m_time->setDisplayFormat(QString::fromLatin1(kTimeFormat));
    // Stepping past the end of the range goes on at its other end instead of stopping.
    m_time->setWrapping(true);
    m_time->installEventFilter(this);
    label->setBuddy(m_time);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_time);
    layout->addLayout(buttons);
    setTabOrder(m_time, ok);
    setTabOrder(ok, cancel);
    m_time->setFocus();
}

QTime JumpToTimeDialog::time() const { return m_time->time(); }

// Seconds are dropped. An invalid time yields an invalid QTime here, which the field ignores.
void JumpToTimeDialog::setTime(QTime time) { m_time->setTime(QTime(time.hour(), time.minute())); }

bool JumpToTimeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_time && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The main keyboard and the number pad send different key codes. Returning true stops the
        // key here, so the dialog does not handle it a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return after typing a time jumps there, as OK does; the typed
            // text is taken first so a half-edited section is not lost.
            m_time->interpretText();
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tvx::app
