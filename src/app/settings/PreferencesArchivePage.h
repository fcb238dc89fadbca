#pragma once
// The Archive page of the preferences dialog: where the group archive is
// (an SQLite file, chosen with Browse..., or a postgresql:// URI typed in),
// a Test button that opens it and says what it holds, and whether the
// program archives the stations' new days when it starts. Stored as
// [Archive] Location= and ArchiveNewDaysAtStart= when the dialog saves.
//
// The location is kept as typed: it is the user's own setting. Whatever the
// page says about it names it without its password; the note asks for
// passwords to be kept in ~/.pgpass instead.
//
// Object names: "edtArchiveLocation", "btnArchiveBrowse", "btnArchiveTest",
// "lblArchiveTest", "lblArchivePassword" (shown while the location holds a
// password), "chkArchiveAtStart", "lblArchiveNote".

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx {
class IniFileBase;
}

namespace tvx::app {

class PreferencesArchivePage final : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesArchivePage(QWidget* parent = nullptr);
    ~PreferencesArchivePage() override;

    void readSettings(const IniFileBase& ini);
    void writeSettings(IniFileBase& ini) const;

    QString location() const;
    bool archiveAtStart() const;
    // The last Test's sentence ("" before any).
    QString testResult() const;
    bool testing() const { return m_testing; }

public slots:
    // Opens the archive of the location as typed on a worker thread; the
    // sentence shows when it answers.
    void testArchive();
    void browse();

signals:
    void changed();

private:
    void showTestResult(const QString& text);
    void locationEdited();

    QLineEdit* m_location = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_testResult = nullptr;
    QLabel* m_passwordWarning = nullptr;
    QCheckBox* m_atStart = nullptr;
    bool m_testing = false;
};

} // namespace tvx::app
