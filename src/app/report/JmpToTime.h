#pragma once
// The "Jump to a Time" dialog of the audit report window: one time field
// (hours and minutes), OK and Cancel. Enter in the time field moves the focus
// on to the next control instead of closing the dialog.
//
//   TfrmJmpToTime dlg(this);
//   dlg.SetTime(QTime(h, m));                       // optional; 00:00 otherwise
//   if (dlg.exec() == QDialog::Accepted)
//       target = fJumpTarget(reportDate, dlg.Time());
//
// Object names: label "lblTime", time field "edtTime", buttons "btnOK", "btnCancel".

#include <QDialog>
#include <QTime>

#include "core/util/DateTime.h"

class QTimeEdit;

namespace tvx::app {

inline constexpr const char* kJmpToTimeCaption = "Jump to Time";

// The moment to find: the report day plus the time of day (seconds dropped).
TDateTime fJumpTarget(TDateTime reportDate, QTime time);

class TfrmJmpToTime final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJmpToTime(QWidget* parent = nullptr);

    // The entered time of day, hours and minutes.
    QTime Time() const;
    void SetTime(QTime time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* m_time = nullptr;
};

} // namespace tvx::app
