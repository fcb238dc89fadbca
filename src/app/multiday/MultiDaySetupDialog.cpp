/*
 * Asks for the station, the days and the template of a multi-day report and lets OK through only
 * when the choices hold together. The caller fills the station list and may preset dates and
 * template, runs the dialog, and reads the choices back through the getters. The constructor gives
 * the date fields a 30-day default and routes their events through eventFilter, which makes typed
 * dates behave: Return moves on, and a separator after a completed section is not counted twice.
 * Selection index -1 stands for "nothing chosen" in both lists, and accept tests for it.
 */
#include "app/multiday/MultiDaySetupDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/MessageBox.h"
#include "core/report/ReportModel.h"

namespace tvx::app {

namespace {

constexpr const char* kGrpStation = " Select Station for Report ";
constexpr const char* kGrpDates = " Select Begin and End Dates for Report ";
constexpr const char* kGrpTemplate = " Select Template for Report ";
constexpr const char* kLblStartDate = "Start Date";
constexpr const char* kLblEndDate = "End Date";
constexpr const char* kBtnToday = "Today";
constexpr const char* kHintStation = "Selected Station";
constexpr const char* kHintTemplate = "Selected Template";
constexpr const char* kDateDisplayFormat = "MM/dd/yyyy";

constexpr const char* kMsgSelectStation = "You must select a station.";
constexpr const char* kMsgSameDates =
    "The start and end dates are the same.\r\nAre you sure you want to run a report for just one day?";
constexpr const char* kMsgEndBeforeStart = "The end date must be greater than the start date.";
constexpr const char* kMsgSelectTemplate = "You must select a template.";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

DateTime dateTimeOf(QDate date)
{
    return encodeDate(date.year(), date.month(), date.day());
}

// The time of day is dropped, so values given to setDates come back from firstDay and lastDay as
// whole days.
QDate qDateOf(DateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    return QDate(p.Year, p.Month, p.Day);
}

MultiDaySetupDialog::MultiDaySetupDialog(const std::optional<TemplateArray>& templates, QDate today, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMDSelectDlg"));
    setWindowTitle(latin(kMultiDaySelectCaption));
    auto* layout = new QVBoxLayout(this);

    auto* stationGroup = new QGroupBox(latin(kGrpStation), this);
    auto* stationLayout = new QVBoxLayout(stationGroup);
    m_station = new QComboBox(stationGroup);
    m_station->setObjectName(QStringLiteral("OvcCBStation"));
    m_station->setToolTip(latin(kHintStation));
    m_station->setEditable(false);
    // The names arrive later through setStationNames, after the dialog size is fixed, so room for
    // 32 characters is reserved now.
    m_station->setMinimumContentsLength(32);
    stationLayout->addWidget(m_station);
    layout->addWidget(stationGroup);

    auto* dateGroup = new QGroupBox(latin(kGrpDates), this);
    auto* dateLayout = new QHBoxLayout(dateGroup);
    // Builds one date column and stores the new field in the member passed by reference, first for
    // the start and then for the end.
    const auto addDate = [&](QDateEdit*& edit, const char* name, const char* label, const char* todayName) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(latin(label), dateGroup);
        auto* row = new QHBoxLayout;
        edit = new QDateEdit(dateGroup);
        edit->setObjectName(latin(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(latin(kDateDisplayFormat));
        edit->setDateRange(minDate(), maxDate());
        caption->setBuddy(edit);
        // Lets eventFilter see the field's focus and key events before the field does.
        edit->installEventFilter(this);
        auto* todayButton = new QPushButton(latin(kBtnToday), dateGroup);
        todayButton->setObjectName(latin(todayName));
        // Keeps this button from becoming the default one when it has the focus, so Return still
        // means OK.
        todayButton->setAutoDefault(false);
        QDateEdit* target = edit;
        // The date is read at the click, not taken from the constructor's today; the two differ
        // once the dialog stays open past midnight.
        connect(todayButton, &QPushButton::clicked, this, [target] { target->setDate(QDate::currentDate()); });
        row->addWidget(edit, 1);
        row->addWidget(todayButton);
        column->addWidget(caption);
        column->addLayout(row);
        dateLayout->addLayout(column);
    };
    addDate(m_begin, "cxDateBegin", kLblStartDate, "btnTodayBegin");
    addDate(m_end, "cxDateEnd", kLblEndDate, "btnTodayEnd");
    layout->addWidget(dateGroup);

    auto* templateGroup = new QGroupBox(latin(kGrpTemplate), this);
    auto* templateLayout = new QVBoxLayout(templateGroup);
    m_templates = new QComboBox(templateGroup);
    m_templates->setObjectName(QStringLiteral("OvcCBTemplates"));
    m_templates->setToolTip(latin(kHintTemplate));
    m_templates->setEditable(false);
    templateLayout->addWidget(m_templates);
    layout->addWidget(templateGroup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MultiDaySetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MultiDaySetupDialog::reject);
    layout->addWidget(buttons);

    // With today 31 March the start is 1 March: 31 days, counting both ends.
    m_begin->setDate(today.addDays(-30));
    m_end->setDate(today);
    // Without a template array the list stays empty, nothing can be selected and accept refuses.
    if (templates) {
        m_templates->addItem(QString::fromStdString(std::string(kAllDataEntry)));
        for (const TemplateRecord& t : *templates)
            m_templates->addItem(QString::fromStdString(t.TemplateName.text()).trimmed());
    }
    // Every row until a template is chosen (the window selects the last one used).
    m_templates->setCurrentIndex(m_templates->count() > 0 ? 0 : -1);
    m_station->setCurrentIndex(-1);
    setFixedSize(sizeHint());
}

bool MultiDaySetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Return in a date field takes the date typed and goes on to the next
    // field, as Tab does; OK submits the dialog.
    // Typing starts anew each time a date field is entered.
    if ((watched == m_begin || watched == m_end) && event->type() == QEvent::FocusIn)
        (watched == m_begin ? m_typedBegin : m_typedEnd) = TypedDate{};
    // Returning true swallows the key; falling through to the end of the method lets the field
    // process it.
    if ((watched == m_begin || watched == m_end) && event->type() == QEvent::KeyPress) {
        auto* edit = static_cast<QDateEdit*>(watched);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        TypedDate& typed = watched == m_begin ? m_typedBegin : m_typedEnd;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            typed = TypedDate{};
            // The field will not get this Return, so the typed text has to be turned into a date
            // before the focus moves.
            edit->interpretText();
            focusNextChild();
            return true;
        }
        // "3/5/2024" as typed: a digit that completes a section already moves
        // on to the next one, so the separator typed after it is not a second move.
        const QString text = keyEvent->text();
        if (text.size() == 1 && text[0].isDigit()) {
            // The first digit typed where a click left the cursor, or over
            // the whole text, starts that section (or the first) afresh, as
            // after Tab: the field would otherwise refuse a digit in the middle
            // of a section and keep the old date.
            if (const QLineEdit* line = edit->findChild<QLineEdit*>()) {
                // With the whole text selected, the digit starts the month; with no selection and
                // no digit just typed, it starts the section the cursor is in. A digit that
                // follows another digit changes no selection, so that 1 and then 2 can make 12.
                const bool wholeText = line->hasSelectedText() && line->selectedText() == line->text();
                if (wholeText)
                    edit->setSelectedSection(edit->sectionAt(0));
                else if (!line->hasSelectedText() && !typed.LastWasDigit)
                    edit->setSelectedSection(edit->currentSection());
            }
            // Noted before the field handles the digit, so that the next separator can compare.
            // Typing 3 in the month (section 0) completes it and the field moves to the day
            // (section 1); the slash then finds 1 against 0 and is swallowed. After a 1 the month
            // is still open, the index is still 0 and the slash goes through to the field.
            typed.SectionBeforeDigit = edit->currentSectionIndex();
            typed.LastWasDigit = true;
        } else if (text == QStringLiteral("/") || text == QStringLiteral("-") || text == QStringLiteral(".")) {
            const bool movedAlready = typed.LastWasDigit && edit->currentSectionIndex() != typed.SectionBeforeDigit;
            // Cleared before the return, so a second separator in a row is passed on to the field.
            typed = TypedDate{};
            if (movedAlready)
                return true;
        } else {
            // Other keys, such as Tab or an arrow, end the run of digits.
            typed = TypedDate{};
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MultiDaySetupDialog::setStationNames(const QStringList& names)
{
    m_station->clear();
    m_station->addItems(names);
    // Adding items to an empty combo box selects the first one; this undoes it, so that accept
    // still insists on a choice.
    m_station->setCurrentIndex(-1);
}

void MultiDaySetupDialog::setStationIndex(int index)
{
    // An index outside the list counts as no selection, so accept will ask for a station.
    m_station->setCurrentIndex(index >= 0 && index < m_station->count() ? index : -1);
}

bool MultiDaySetupDialog::selectStationName(const QString& name)
{
    const int index = m_station->findText(name);
    if (index < 0)
        return false;
    m_station->setCurrentIndex(index);
    return true;
}

int MultiDaySetupDialog::stationIndex() const
{
    return m_station->currentIndex();
}

QString MultiDaySetupDialog::stationName() const
{
    return m_station->currentIndex() >= 0 ? m_station->currentText() : QString();
}

void MultiDaySetupDialog::setDates(DateTime first, DateTime last)
{
    // A date outside minDate to maxDate is held at the nearest limit by the field.
    m_begin->setDate(qDateOf(first));
    m_end->setDate(qDateOf(last));
}

DateTime MultiDaySetupDialog::firstDay() const
{
    return dateTimeOf(m_begin->date());
}

DateTime MultiDaySetupDialog::lastDay() const
{
    return dateTimeOf(m_end->date());
}

void MultiDaySetupDialog::selectTemplate(const QString& name)
{
    // An empty name clears the choice; a name no longer in the list (a
    // deleted template) keeps the current one.
    if (name.isEmpty()) {
        m_templates->setCurrentIndex(-1);
        return;
    }
    // The list holds trimmed names and the match is exact, so a name padded with blanks is not
    // found.
    if (const int index = m_templates->findText(name); index >= 0)
        m_templates->setCurrentIndex(index);
}

QString MultiDaySetupDialog::templateName() const
{
    return m_templates->currentIndex() >= 0 ? m_templates->currentText() : QString();
}

void MultiDaySetupDialog::accept()
{
    if (m_station->currentIndex() < 0) {
        messageBox(latin(kMsgSelectStation), MessageType::Information, mbOK, this);
        m_station->setFocus();
        return;
    }
    const QDate begin = m_begin->date();
    const QDate end = m_end->date();
    // The question is asked only for equal dates, and No goes back to the end date. After Yes the
    // next test lets them pass, because it refuses only a start later than the end.
    if (begin == end &&
        messageBox(latin(kMsgSameDates), MessageType::Confirmation, mbYes | mbNo, this) != mbYes) {
        m_end->setFocus();
        return;
    }
    if (begin > end) {
        messageBox(latin(kMsgEndBeforeStart), MessageType::Warning, mbOK, this);
        m_end->setFocus();
        return;
    }
    // Happens when there was no template array or when selectTemplate was given an empty name.
    if (m_templates->currentIndex() < 0) {
        messageBox(latin(kMsgSelectTemplate), MessageType::Warning, mbOK, this);
        m_templates->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace tvx::app
