/*
 * Shows and edits the archive settings: readSettings() fills the widgets, writeSettings() stores
 * them, and changed() tells the owner of the page about the user's edits in between. Each change
 * of the location text runs locationEdited(), which drops the old test result and decides on the
 * password warning. testArchive() asks about the archive on a detached thread, whose answer
 * returns to the GUI thread in showTestResult(). The widgets and m_testing are touched on the GUI
 * thread only.
 */
#include "app/settings/PreferencesArchivePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "app/archive/ProgramArchive.h"
#include "app/widgets/FileDialogs.h"
#include "core/archive/ArchiveSettings.h"
#include "core/archive/ArchiveStore.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kGroupLocation = " Archive Location ";
constexpr const char* kLocationLabel = "&Location:";
constexpr const char* kLocationHint =
    "An SQLite file (e.g. ~/.local/share/Tallyvox/archive.sqlite) or a postgresql:// URI; empty: no archive";
constexpr const char* kBtnBrowse = "&Browse...";
constexpr const char* kBtnTest = "&Test";
constexpr const char* kHintTest = "Open the archive and say what it holds";
constexpr const char* kTesting = "Testing the archive...";
constexpr const char* kPasswordWarning =
    "This location holds a password, which the settings file keeps as typed: better put it in ~/.pgpass.";
constexpr const char* kChkAtStart = "Archive new days at start";
constexpr const char* kHintAtStart =
    "If checked, the program archives the new audit days of every station after it starts, in the background";
constexpr const char* kBrowseCaption = "Archive File";
constexpr const char* kBrowseFilter = "SQLite Archives (*.sqlite *.db);;All Files (*)";
constexpr const char* kNote =
    "The archive keeps every station's audit days, also once the playout PCs have purged their audit files. "
    "Find Aired Items searches it, and a report window opens an archived day whose file is gone.\n\n"
    "For a PostgreSQL server, keep the password out of the URI: put it in ~/.pgpass (or PGPASSWORD), "
    "which the server connection reads. The program never shows or logs a password.";

QString latin(const char* text) { return QString::fromLatin1(text); }

} // namespace

PreferencesArchivePage::PreferencesArchivePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsArchive"));
    auto* group = new QGroupBox(latin(kGroupLocation), this);
    group->setObjectName(QStringLiteral("gbArchiveLocation"));
    auto* grid = new QGridLayout(group);
    m_location = new QLineEdit(group);
    m_location->setObjectName(QStringLiteral("edtArchiveLocation"));
    m_location->setToolTip(latin(kLocationHint));
    m_location->setPlaceholderText(QStringLiteral("~/.local/share/Tallyvox/archive.sqlite"));
    m_location->setClearButtonEnabled(true);
    auto* label = new QLabel(latin(kLocationLabel), group);
    label->setBuddy(m_location);
    m_browse = new QPushButton(latin(kBtnBrowse), group);
    m_browse->setObjectName(QStringLiteral("btnArchiveBrowse"));
    m_test = new QPushButton(latin(kBtnTest), group);
    m_test->setObjectName(QStringLiteral("btnArchiveTest"));
    m_test->setToolTip(latin(kHintTest));
    // Enter in the location is not a click on either button.
    for (QPushButton* button : {m_browse, m_test})
        button->setAutoDefault(false);
    m_testResult = new QLabel(group);
    m_testResult->setObjectName(QStringLiteral("lblArchiveTest"));
    m_testResult->setWordWrap(true);
    m_testResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps the label from taking characters such as < in a message for markup.
    m_testResult->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_location, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_test, 1, 2);
    grid->addWidget(m_testResult, 1, 1);
    m_passwordWarning = new QLabel(latin(kPasswordWarning), group);
    m_passwordWarning->setObjectName(QStringLiteral("lblArchivePassword"));
    m_passwordWarning->setWordWrap(true);
    m_passwordWarning->setStyleSheet(QStringLiteral("color: #a04000"));
    // Hidden until locationEdited() finds a password in the text.
    m_passwordWarning->hide();
    grid->addWidget(m_passwordWarning, 2, 1);
    grid->setColumnStretch(1, 1);

    m_atStart = new QCheckBox(latin(kChkAtStart), this);
    m_atStart->setObjectName(QStringLiteral("chkArchiveAtStart"));
    m_atStart->setToolTip(latin(kHintAtStart));

    auto* note = new QLabel(latin(kNote), this);
    note->setObjectName(QStringLiteral("lblArchiveNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_atStart);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addStretch(1);

    // textEdited comes from the user's typing but not from setText(), while textChanged comes from
    // both. So loading or browsing still updates the warning, and code that sets the text for the
    // user has to emit changed() itself.
    connect(m_location, &QLineEdit::textEdited, this, &PreferencesArchivePage::changed);
    connect(m_location, &QLineEdit::textChanged, this, &PreferencesArchivePage::locationEdited);
    connect(m_atStart, &QCheckBox::toggled, this, &PreferencesArchivePage::changed);
    connect(m_browse, &QPushButton::clicked, this, &PreferencesArchivePage::browse);
    connect(m_test, &QPushButton::clicked, this, &PreferencesArchivePage::testArchive);
}

PreferencesArchivePage::~PreferencesArchivePage() = default;

// Spaces around the typed text never reach the settings, the test or the password check, since all
// of them go through here.
QString PreferencesArchivePage::location() const { return m_location->text().trimmed(); }

bool PreferencesArchivePage::archiveAtStart() const { return m_atStart->isChecked(); }

QString PreferencesArchivePage::testResult() const { return m_testResult->text(); }

void PreferencesArchivePage::readSettings(const IniFileBase& ini)
{
    {
        // Filling the widgets is not an edit by the user: without the blockers the check box would
        // emit toggled and the page would report a change just for being loaded.
        const QSignalBlocker blockLocation(m_location);
        const QSignalBlocker blockAtStart(m_atStart);
        // As stored: a leading ~/ stays, so the setting follows the user's home.
        m_location->setText(QString::fromStdString(ini.readString(kArchiveSection, kArchiveLocationKey, "")).trimmed());
        m_atStart->setChecked(archiveAtStartSetting(ini));
    }
    // The blocked textChanged did not call this, so the warning and the test result are brought up
    // to date by hand.
    locationEdited();
}

void PreferencesArchivePage::locationEdited()
{
    // The shown result belongs to the former location and would mislead beside the new one.
    m_testResult->clear();
    const std::string typed = location().toStdString();
    // The redacted text differs from the typed one only if something was taken out of it, so the
    // comparison itself serves as the test for a password.
    m_passwordWarning->setVisible(redactArchiveLocation(typed) != typed);
}

void PreferencesArchivePage::writeSettings(IniFileBase& ini) const
{
    // Nothing set and nothing stored: the settings file gains no section.
    if (location().isEmpty() && !archiveAtStart() && !ini.sectionExists(kArchiveSection))
        return;
    // Once the section exists, empty values are written as well; otherwise a location the user
    // cleared would come back at the next load.
    ini.writeString(kArchiveSection, kArchiveLocationKey, location().toStdString());
    ini.writeBool(kArchiveSection, kArchiveAtStartKey, archiveAtStart());
}

void PreferencesArchivePage::browse()
{
    QString start = location();
    // A server URI is no path to start a file dialog from, so it is replaced by a default file
    // name, as is an empty location. Any other text is taken as a path and expanded before the
    // dialog gets it.
    if (start.isEmpty() || start.startsWith(QStringLiteral("postgres")))
        start = QStringLiteral("archive.sqlite");
    const QString chosen = FileDialogs::getSaveFileName(this, latin(kBrowseCaption),
                                                        QString::fromStdString(expandArchiveLocation(start.toStdString())),
                                                        latin(kBrowseFilter), QStringLiteral("sqlite"));
    // An empty answer means the dialog was cancelled. Choosing the file already shown is no
    // change, so changed() stays silent.
    if (chosen.isEmpty() || chosen == m_location->text())
        return;
    m_location->setText(chosen);
    // setText() does not emit textEdited, so the page's signal would be missed without this.
    emit changed();
}

void PreferencesArchivePage::testArchive()
{
    // One test at a time. The button is disabled as well, but this slot is public and can be
    // called without it.
    if (m_testing)
        return;
    m_testing = true;
    m_test->setEnabled(false);
    m_testResult->setText(latin(kTesting));
    // A server that does not answer may keep the connection waiting: the
    // page is not held up by it. The answer comes back through the
    // application object, which outlives the page; the page takes it only
    // while it still exists.
    std::thread([page = QPointer<PreferencesArchivePage>(this), where = location().toStdString()] {
        // This runs on the worker thread. It uses only its captured copy of the location, because
        // widgets may not be touched from here.
        const QString text = QString::fromStdString(describeArchive(where));
        QMetaObject::invokeMethod(
            qApp,
            [page, text] {
                // Runs on the GUI thread, where the page is destroyed too, so the page cannot
                // vanish between this test and the call. If it is already gone, the answer is
                // dropped.
                if (page)
                    page->showTestResult(text);
            },
            Qt::QueuedConnection);
    }).detach();
}

void PreferencesArchivePage::showTestResult(const QString& text)
{
    // Allows the next test; each started test must end here, or the button would stay disabled.
    m_testing = false;
    m_test->setEnabled(true);
    // A server's message comes in indented lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the blanks around each line go; the line breaks stay. A text of "failed", a line break
    // and a tab before "timeout" shows as two lines, both starting at the left edge.
    for (QString& line : lines)
        line = line.trimmed();
    m_testResult->setText(lines.join(QLatin1Char('\n')));
}

} // namespace tvx::app
