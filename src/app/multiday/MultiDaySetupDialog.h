#pragma once
// The setup dialog of a multi-day report: a station, a range of days and a
// template. OK is accepted only when a station is chosen, equal dates are
// confirmed, the start is not after the end and a template is chosen, tested
// in that order; a refused OK leaves the dialog open with the focus on the
// control to mend.
//
// Object names: "OvcCBStation", "cxDateBegin", "cxDateEnd", "btnTodayBegin",
// "btnTodayEnd", "OvcCBTemplates", "btnOK", "btnCancel".

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <optional>

#include "core/engine/TemplateRecord.h"
#include "core/util/DateTime.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace tvx::app {

inline constexpr const char* kMultiDaySelectCaption = "Multi-Day Audit Report Setup";

class MultiDaySetupDialog final : public QDialog {
    Q_OBJECT
public:
    // templates: the shared template array; when it exists the template list
    // is "--- (All Data) ---" followed by every template name. today: the
    // day the default range ends on (start 30 days earlier).
    explicit MultiDaySetupDialog(const std::optional<TemplateArray>& templates, QDate today = QDate::currentDate(),
                             QWidget* parent = nullptr);

    // The accepted date range.
    static QDate minDate() { return QDate(1989, 1, 1); }
    static QDate maxDate() { return QDate(2037, 12, 31); }

    void setStationNames(const QStringList& names);
    // -1: none selected.
    void setStationIndex(int index);
    // Selects the station entry of that name; false (no change) when none.
    bool selectStationName(const QString& name);
    int stationIndex() const;
    QString stationName() const;

    void setDates(DateTime first, DateTime last);
    DateTime firstDay() const;
    DateTime lastDay() const;

    // Selects the template entry of that name; none is selected when the
    // name is not in the list.
    void selectTemplate(const QString& name);
    QString templateName() const;  // empty when none is selected

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What was typed last into a date field, to tell a separator typed after
    // a section that completed itself.
    struct TypedDate {
        bool LastWasDigit = false;
        int SectionBeforeDigit = -1;
    };
    TypedDate m_typedBegin, m_typedEnd;

    QComboBox* m_station = nullptr;
    QDateEdit* m_begin = nullptr;
    QDateEdit* m_end = nullptr;
    QComboBox* m_templates = nullptr;
};

DateTime dateTimeOf(QDate date);
QDate qDateOf(DateTime value);

} // namespace tvx::app
