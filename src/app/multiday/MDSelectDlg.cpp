/*
 * Asks for one station, a range of days and a template, and closes with OK only when the three
 * choices pass its checks. The constructor builds the controls and fills the template list; the
 * caller then supplies the stations and may preselect values. SetStationNames has to come before a
 * station is selected, because it clears the selection. accept checks station, dates and template
 * in that order and keeps the dialog open at the first failure. The getters read the controls
 * directly, and days pass between QDate and TDateTime through the two free functions.
 */
#include "app/multiday/MDSelectDlg.h"

#include <QComboBox>
#include <QDateEdit>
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
// In Qt date formats a capital MM is the month; a small mm would mean minutes.
constexpr const char* kDateDisplayFormat = "MM/dd/yyyy";

constexpr const char* kMsgSelectStation = "You must select a station.";
constexpr const char* kMsgSameDates =
    "The start and end dates are the same.\r\nAre you sure you want to run a report for just one day?";
constexpr const char* kMsgEndBeforeStart = "The end date must be greater than the start date.";
constexpr const char* kMsgSelectTemplate = "You must select a template.";

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

TDateTime fDateTimeOf(QDate date)
{
    // The result carries the day only, with no time of day.
    return EncodeDate(date.year(), date.month(), date.day());
}

QDate fQDateOf(TDateTime value)
{
    // The time of day is dropped: a value for 6 p.m. on March 5 gives March 5.
    const TDateTimeParts p = DecodeDateTime(value);
    return QDate(p.Year, p.Month, p.Day);
}

TfrmMDSelectDlg::TfrmMDSelectDlg(const std::optional<TTemplateArray>& templates, QDate today, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMDSelectDlg"));
    setWindowTitle(Latin(kMDSelectCaption));
    auto* layout = new QVBoxLayout(this);

    auto* stationGroup = new QGroupBox(Latin(kGrpStation), this);
    auto* stationLayout = new QVBoxLayout(stationGroup);
    m_station = new QComboBox(stationGroup);
    m_station->setObjectName(QStringLiteral("OvcCBStation"));
    m_station->setToolTip(Latin(kHintStation));
    m_station->setEditable(false);
    // The width has to be reserved here, because the dialog's size is fixed at the end of the
    // constructor, before the station names arrive.
    m_station->setMinimumContentsLength(32);
    stationLayout->addWidget(m_station);
    layout->addWidget(stationGroup);

    auto* dateGroup = new QGroupBox(Latin(kGrpDates), this);
    auto* dateLayout = new QHBoxLayout(dateGroup);
    // Builds one date column and stores the new editor in the member passed by reference, so the
    // same code serves m_begin and m_end.
    const auto addDate = [&](QDateEdit*& edit, const char* name, const char* label, const char* todayName) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(Latin(label), dateGroup);
        auto* row = new QHBoxLayout;
        edit = new QDateEdit(dateGroup);
        edit->setObjectName(Latin(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(Latin(kDateDisplayFormat));
        edit->setDateRange(MinDate(), MaxDate());
        caption->setBuddy(edit);
        auto* todayButton = new QPushButton(Latin(kBtnToday), dateGroup);
        todayButton->setObjectName(Latin(todayName));
        // Keeps Enter for the OK button; push buttons in a dialog are otherwise auto-default and
        // would take it while focused.
        todayButton->setAutoDefault(false);
        // The click handler runs long after addDate has returned, so it holds its own copy of the
        // pointer. It also asks for the date at the moment of the click, which matters when the
        // dialog stays open past midnight.
        QDateEdit* target = edit;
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

    auto* templateGroup = new QGroupBox(Latin(kGrpTemplate), this);
    auto* templateLayout = new QVBoxLayout(templateGroup);
    m_templates = new QComboBox(templateGroup);
    m_templates->setObjectName(QStringLiteral("OvcCBTemplates"));
    m_templates->setToolTip(Latin(kHintTemplate));
    m_templates->setEditable(false);
    templateLayout->addWidget(m_templates);
    layout->addWidget(templateGroup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmMDSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmMDSelectDlg::reject);
    layout->addWidget(buttons);

    // With both ends counted this is 31 days: for March 31 the range starts on March 1.
    m_begin->setDate(today.addDays(-30));
    m_end->setDate(today);
    // Without a template array even the all-data entry is missing, and accept can then never
    // succeed.
    if (templates) {
        m_templates->addItem(QString::fromStdString(std::string(kAllDataEntry)));
        for (const TTemplateRecord& t : *templates)
            m_templates->addItem(QString::fromStdString(t.TemplateName.Text()).trimmed());
    }
    // Qt selects the first item added to an empty combo box; -1 undoes that, so the user has to
    // make a choice.
    m_templates->setCurrentIndex(-1);
    m_station->setCurrentIndex(-1);
    setFixedSize(sizeHint());
}

void TfrmMDSelectDlg::SetStationNames(const QStringList& names)
{
    m_station->clear();
    m_station->addItems(names);
    // Needed again after refilling, since addItems on the cleared list selects the first name.
    m_station->setCurrentIndex(-1);
}

void TfrmMDSelectDlg::SetStationIndex(int index)
{
    // An index outside the list clears the selection: with three stations, 2 is taken, while 3 or
    // -1 selects nothing.
    m_station->setCurrentIndex(index >= 0 && index < m_station->count() ? index : -1);
}

bool TfrmMDSelectDlg::SelectStationName(const QString& name)
{
    // findText compares the whole text with case and returns the first match. A name that is not
    // found leaves the present selection alone, unlike SelectTemplate.
    const int index = m_station->findText(name);
    if (index < 0)
        return false;
    m_station->setCurrentIndex(index);
    return true;
}

int TfrmMDSelectDlg::StationIndex() const
{
    return m_station->currentIndex();
}

QString TfrmMDSelectDlg::StationName() const
{
    return m_station->currentIndex() >= 0 ? m_station->currentText() : QString();
}

void TfrmMDSelectDlg::SetDates(TDateTime first, TDateTime last)
{
    m_begin->setDate(fQDateOf(first));
    m_end->setDate(fQDateOf(last));
}

TDateTime TfrmMDSelectDlg::FirstDay() const
{
    return fDateTimeOf(m_begin->date());
}

TDateTime TfrmMDSelectDlg::LastDay() const
{
    return fDateTimeOf(m_end->date());
}

void TfrmMDSelectDlg::SelectTemplate(const QString& name)
{
    // An unknown name gives -1 and so clears the selection, which accept then refuses.
    m_templates->setCurrentIndex(m_templates->findText(name));
}

QString TfrmMDSelectDlg::TemplateName() const
{
    return m_templates->currentIndex() >= 0 ? m_templates->currentText() : QString();
}

void TfrmMDSelectDlg::accept()
{
    if (m_station->currentIndex() < 0) {
        fMessageBox(Latin(kMsgSelectStation), TMsgDlgType::Information, mbOK, this);
        m_station->setFocus();
        return;
    }
    const QDate begin = m_begin->date();
    const QDate end = m_end->date();
    // The question is asked only when both days are equal; any answer but Yes returns to the
    // dialog.
    if (begin == end &&
        fMessageBox(Latin(kMsgSameDates), TMsgDlgType::Confirmation, mbYes | mbNo, this) != mbYes) {
        m_end->setFocus();
        return;
    }
    if (begin > end) {
        fMessageBox(Latin(kMsgEndBeforeStart), TMsgDlgType::Warning, mbOK, this);
        m_end->setFocus();
        return;
    }
    if (m_templates->currentIndex() < 0) {
        fMessageBox(Latin(kMsgSelectTemplate), TMsgDlgType::Warning, mbOK, this);
        m_templates->setFocus();
        return;
    }
    // Reached only when all checks passed; the base class then closes the dialog with Accepted.
    QDialog::accept();
}

} // namespace tvx::app
