#pragma once
// The "Jump to a Time" dialog of the audit report window: one time field
// (hours and minutes), OK and Cancel. Enter in the time field moves the focus
// on to the next control instead of closing the dialog.
//
//   JumpToTimeDialog dlg(this);
//   dlg.setTime(QTime(h, m));                       // optional; 00:00 otherwise
//   if (dlg.exec() == QDialog::Accepted)
//       target = jumpTarget(reportDate, dlg.time());
//
// Object names: label "lblTime", time field "edtTime", buttons "btnOK", "btnCancel".

#include <QDialog>
#include <QTime>

#include "core/util/DateTime.h"

class QTimeEdit;

namespace tvx::app {

inline constexpr const char* kJumpToTimeCaption = "Jump to Time";

// The moment to find: the report day plus the time of day (seconds dropped).
DateTime jumpTarget(DateTime reportDate, QTime time);

class JumpToTimeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit JumpToTimeDialog(QWidget* parent = nullptr);

    // The entered time of day, hours and minutes.
    QTime time() const;
    void setTime(QTime time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* m_time = nullptr;
};

} // namespace tvx::app
