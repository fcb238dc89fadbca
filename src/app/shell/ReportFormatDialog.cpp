/*
 * Builds the dialog for choosing a saved report's format and keeps its dependent controls
 * consistent. Each radio button's id in the button group is its format's Index, so the selected id
 * stays meaningful after buttons are removed for a multi-day report. Signals re-run the header and
 * daily rules when a choice changes, and the code calls those rules directly where no signal can
 * be relied on. A caller should call setMultiDay before setFormatIndex, because the former can
 * delete buttons and move the selection.
 */
#include "app/shell/ReportFormatDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/HelpViewer.h"
#include "core/report/ReportFileNaming.h"
#include "core/report/ReportWriters.h"

namespace tvx::app {

namespace {

constexpr const char* kFormatGroupCaption = " Report File Format ";
constexpr const char* kIncludeHeaderText = "Include Header in File";
constexpr const char* kDailyFilesText = "Save as Daily Files";
constexpr const char* kSuppressDateText = "Suppress Date in Daily Files";
constexpr const char* kOKText = "&OK";
constexpr const char* kCancelText = "&Cancel";
constexpr const char* kProductText = "Tallyvox";

} // namespace

ReportFormatDialog::ReportFormatDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdtFileType"));
    setWindowTitle(QString::fromLatin1(kReportFormatCaption));

    m_formatGroup = new QGroupBox(QString::fromLatin1(kFormatGroupCaption), this);
    m_formatGroup->setObjectName(QStringLiteral("rgFileFormat"));
    setHelpTopic(m_formatGroup, kTopicFileFormat);
    m_formats = new QButtonGroup(this);
    auto* formatLayout = new QVBoxLayout(m_formatGroup);
    // m_formatButtons holds the offered buttons in list order for counting and for picking a
    // fallback, while the group maps ids to buttons.
    for (const ReportFormatInfo& format : reportFormats()) {
        auto* button = new QRadioButton(QString::fromLatin1(format.ListText), m_formatGroup);
        button->setObjectName(QStringLiteral("rbFormat%1").arg(format.Index));
        m_formats->addButton(button, format.Index);
        m_formatButtons.push_back(button);
        formatLayout->addWidget(button);
    }
    // Needs at least one format in the list. The signals are not connected yet, so the header rule
    // is run at the end of the constructor.
    m_formatButtons.front()->setChecked(true);

    m_includeHeader = new QCheckBox(QString::fromLatin1(kIncludeHeaderText), this);
    m_includeHeader->setObjectName(QStringLiteral("chkIncludeHeader"));
    setHelpTopic(m_includeHeader, kTopicIncludeHeader);
    m_dailyFiles = new QCheckBox(QString::fromLatin1(kDailyFilesText), this);
    m_dailyFiles->setObjectName(QStringLiteral("chkDailyFiles"));
    setHelpTopic(m_dailyFiles, kTopicDailyFiles);
    m_suppressDate = new QCheckBox(QString::fromLatin1(kSuppressDateText), this);
    m_suppressDate->setObjectName(QStringLiteral("chkSuppressDate"));
    setHelpTopic(m_suppressDate, kTopicSuppressDate);
    connect(m_dailyFiles, &QCheckBox::toggled, this, [this] { applyDailyRule(); });
    // A change of selection reports both the button going off and the one going on; acting only on
    // the latter runs the rule once, when the new id is readable.
    connect(m_formats, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            applyHeaderRule();
    });

    auto* ok = new QPushButton(QString::fromLatin1(kOKText), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    setHelpTopic(ok, kTopicOK);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QString::fromLatin1(kCancelText), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    setHelpTopic(cancel, kTopicCancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* product = new QLabel(QString::fromLatin1(kProductText), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont productFont = product->font();
    productFont.setBold(true);
    productFont.setItalic(true);
    product->setFont(productFont);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(product);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_formatGroup);
    layout->addWidget(m_includeHeader);
    layout->addWidget(m_dailyFiles);
    layout->addWidget(m_suppressDate);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it shrinks or grows as the daily boxes are
    // hidden or shown and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setMultiDay(false);
    applyHeaderRule();
}

void ReportFormatDialog::setMultiDay(bool multiDay)
{
    m_multiDay = multiDay;
    if (multiDay) {
        // Read before the loop, since deleting the checked button would lose the selection.
        const int selected = formatIndex();
        for (auto it = m_formatButtons.begin(); it != m_formatButtons.end();) {
            QRadioButton* button = *it;
            if (reportFormatOffered(m_formats->id(button), true)) {
                ++it;
                continue;
            }
            // The button leaves both the vector and the group before it is deleted, so neither
            // keeps a dangling pointer; erase returns the iterator to continue from.
            it = m_formatButtons.erase(it);
            m_formats->removeButton(button);
            delete button;
        }
        // If the selected format was removed, the first remaining one takes over, which requires
        // that at least one format is offered for multi-day reports.
        if (!reportFormatOffered(selected, true))
            m_formatButtons.front()->setChecked(true);
    }
    m_dailyFiles->setVisible(multiDay);
    m_suppressDate->setVisible(multiDay);
    applyDailyRule();
}

int ReportFormatDialog::formatCount() const
{
    return static_cast<int>(m_formatButtons.size());
}

int ReportFormatDialog::formatIndex() const
{
    const int id = m_formats->checkedId();
    // checkedId is -1 when no button is checked; that is reported as format 0.
    return id < 0 ? 0 : id;
}

void ReportFormatDialog::setFormatIndex(int index)
{
    // The group returns null for an id it does not hold, including those setMultiDay removed.
    // Checking a button runs the header rule through idToggled.
    if (QAbstractButton* button = m_formats->button(index))
        button->setChecked(true);
}

bool ReportFormatDialog::includeHeader() const { return m_includeHeader->isChecked(); }
void ReportFormatDialog::setIncludeHeader(bool on) { m_includeHeader->setChecked(on); }
bool ReportFormatDialog::dailyFiles() const { return m_dailyFiles->isChecked(); }

void ReportFormatDialog::setDailyFiles(bool on)
{
    m_dailyFiles->setChecked(on);
    // toggled is not emitted when the box already had this value, so the rule is applied
    // explicitly; running it twice changes nothing.
    applyDailyRule();
}

bool ReportFormatDialog::suppressDate() const { return m_suppressDate->isChecked(); }
// Set this after setDailyFiles, which clears the box when daily files are turned off.
void ReportFormatDialog::setSuppressDate(bool on) { m_suppressDate->setChecked(on); }

void ReportFormatDialog::applyHeaderRule()
{
    // The choice is kept for the next format that has one.
    m_includeHeader->setEnabled(formatHasHeaderChoice(reportFormat(formatIndex()).Code));
}

// Clearing the box as well as disabling it keeps suppressDate() from reporting a choice that no
// longer applies.
void ReportFormatDialog::applyDailyRule()
{
    m_suppressDate->setEnabled(m_dailyFiles->isChecked());
    if (!m_dailyFiles->isChecked())
        m_suppressDate->setChecked(false);
}

// Centres the dialog on the parent's top-level window each time it is shown. If that window's
// centre is (960, 540) and the dialog is 300 x 400, its own centre is (149, 199) and it moves to
// (811, 341).
void ReportFormatDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - rect().center());
    }
}

} // namespace tvx::app
