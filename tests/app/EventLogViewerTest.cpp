// The file viewer: opening at the end, searching, text size, settings,
// reloading while the log writer appends, saving a copy, and its log lines.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <functional>

#include "app/eventlog/EventLogViewer.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// Opens small log files in the viewer and checks the cursor, the search results, the text size,
// the saved settings and the copies it writes. Each test gets a fresh temporary program folder
// holding this three-line sample, on whose exact wording the expected line and column numbers
// rest. Most tests use a viewer object directly; those that go through viewLogFile must arm
// whenViewerShown first, because that call returns only after the window is closed. Message boxes
// are answered from a queue and their texts collected in m_messages.
const QByteArray kSample = "10:00:00 [Tallyvox] Start alpha\r\n"
                           "10:00:01 [Tallyvox] Alpha beta\r\n"
                           "10:00:02 [Tallyvox] gamma alpha\r\n";

// False when the file cannot be opened or fewer bytes were written than given. The default mode
// replaces what is already in the file.
bool writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Gives an empty array both for an empty file and for one that cannot be read, so callers compare
// with content they expect to find.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs action on the viewer window once viewLogFile shows it.
void whenViewerShown(std::function<void(EventLogViewer&)> action)
{
    // With a zero delay the check runs as soon as the event loop is entered, which for viewLogFile
    // is the loop of the open window.
    QTimer::singleShot(0, [action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* view = qobject_cast<EventLogViewer*>(widget);
            if (view && view->isVisible()) {
                action(*view);
                return;
            }
        }
        // No visible viewer yet, so the check is armed again. It carries on until one appears,
        // even across a viewLogFile call that shows no window.
        whenViewerShown(action);
    });
}

// Gives null when no child has this type and name, so the names used in the tests must follow the
// viewer's object names.
template <typename T> T* child(const QObject& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class EventLogViewerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
    // Box texts since the last init. The observer that fills it is set once for the whole run, so
    // init has only to empty the list.
    QStringList m_messages;

    // Queues OK for exactly one box. If that box does not come up, cleanup finds the answer unused
    // and fails the test.
    void expectMessage() { MessageService::setNextAnswer(mbOK); }

private slots:
    void initTestCase()
    {
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_messages << text; });
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        tvx::setProgramFolder(m_dir->path().toStdString());
        // Built from programFolder() and not from m_dir, so the path is spelled the way the
        // program itself has it. The folder must be set before this line.
        m_log = QString::fromStdString(tvx::programFolder()) + QStringLiteral("/Tallyvox_EventLog.txt");
        QVERIFY(writeFile(m_log, kSample));
        m_messages.clear();
        MessageService::clearAnswers();
        FileDialogs::clearFileNames();
    }

    void cleanup()
    {
        QVERIFY(!MessageService::hasQueuedAnswer());
        // Closes the log before the next init replaces the folder it lies in, and also covers a
        // test that failed before its own stop call.
        tvx::stopEventLog();
        // The level is a global setting; without the reset the debug level of eventLogLines would
        // carry over to later tests.
        tvx::setLogDetailLevel(0);
    }

    void opensAtEnd()
    {
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        const QTextCursor cursor = view.textView()->textCursor();
        QVERIFY(cursor.atEnd());
        QCOMPARE(cursor.positionInBlock(), 0);
        // Block numbers start at 0. The sample ends in a line break, so an empty fourth line
        // follows its three lines, and the cursor stands there.
        QCOMPARE(cursor.blockNumber(), 3);
        QVERIFY(child<QCheckBox>(view, "chkBackwardSearch")->isChecked());
        QVERIFY(view.textView()->isReadOnly());
        // The file has CR LF line ends, but the text shown has no CR left in it.
        QCOMPARE(view.textView()->toPlainText().count(QLatin1Char('\r')), 0);

        QVERIFY(view.loadFile(m_log, false));
        // The second argument of loadFile also picks the search direction: opened at the end it
        // searches backwards, opened at the top forwards.
        QVERIFY(!child<QCheckBox>(view, "chkBackwardSearch")->isChecked());
    }

    void search_data()
    {
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        // Columns count from 1. The time and "[Tallyvox] " take 20 characters and "gamma " six
        // more, so "alpha" starts at column 27.
        QTest::newRow("backwards from the end finds the newest") << false << false << true << false << "alpha" << "Found at Line: 3 Col: 27";
        QTest::newRow("backwards, case-sensitive") << false << false << true << true << "Alpha" << "Found at Line: 2 Col: 21";
        // The search does not wrap round: forwards from the end there is nothing left to find,
        // although the word is in the file.
        QTest::newRow("forwards from the end") << false << false << false << false << "alpha" << "Text not found!";
        QTest::newRow("global forwards starts at the top") << false << true << false << false << "alpha" << "Found at Line: 1 Col: 27";
        QTest::newRow("forwards, ignoring case") << true << false << false << false << "BETA" << "Found at Line: 2 Col: 27";
        QTest::newRow("forwards, case-sensitive") << true << false << false << true << "BETA" << "Text not found!";
        QTest::newRow("backwards from the top") << true << false << true << false << "alpha" << "Text not found!";
        // The cursor is at the top, where a plain backward search fails as in the row above. The
        // global option makes it start from the end instead.
        QTest::newRow("global backwards starts at the end") << true << true << true << false << "alpha" << "Found at Line: 3 Col: 27";
    }

    void search()
    {
        QFETCH(bool, fromStart);
        QFETCH(bool, global);
        QFETCH(bool, backwards);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, text);
        QFETCH(QString, status);
        EventLogViewer view;
        // Leaves the cursor at the end, which is the starting point of the rows that do not set
        // fromStart.
        QVERIFY(view.loadFile(m_log, true));
        if (fromStart)
            view.textView()->moveCursor(QTextCursor::Start);
        child<QCheckBox>(view, "chkGlobalSearch")->setChecked(global);
        // Set explicitly in each row, since loading at the end has ticked this box.
        child<QCheckBox>(view, "chkBackwardSearch")->setChecked(backwards);
        child<QCheckBox>(view, "chkCaseSensitive")->setChecked(caseSensitive);
        child<QLineEdit>(view, "edtSearch")->setText(text);
        child<QPushButton>(view, "btnFind")->click();
        QCOMPARE(child<QLabel>(view, "lblSearchStatus")->text(), status);
        const QString selected = view.textView()->textCursor().selectedText();
        // Compared without regard to case, because a search for "BETA" selects the "beta" of the
        // file. After a failed search nothing may be selected.
        if (status.startsWith(QStringLiteral("Found")))
            QCOMPARE(selected.compare(text, Qt::CaseInsensitive), 0);
        else
            QVERIFY(selected.isEmpty());
    }

    // Repeated finds walk through the matches.
    void repeatedBackwardFinds()
    {
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("alpha"));
        QStringList found;
        // One round more than there are matches, to see the search stop at the first line and not
        // start over from the end.
        for (int i = 0; i < 4; ++i) {
            // Return in the search field does the same as the Find button. Each find goes on from
            // the match before it, so nothing moves the cursor in between.
            QTest::keyClick(child<QLineEdit>(view, "edtSearch"), Qt::Key_Return);
            found << child<QLabel>(view, "lblSearchStatus")->text();
        }
        QCOMPARE(found, (QStringList{"Found at Line: 3 Col: 27", "Found at Line: 2 Col: 21", "Found at Line: 1 Col: 27",
                                     "Text not found!"}));
    }

    void emptySearchText()
    {
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        expectMessage();
        child<QPushButton>(view, "btnFind")->click();
        QCOMPARE(m_messages, QStringList{"Enter text to search for"});
        // With no text to look for, no search is made and the status stays blank.
        QVERIFY(child<QLabel>(view, "lblSearchStatus")->text().isEmpty());
    }

    void textSize_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // The sizes go in steps 8, 10, 12. Plus at 12 and Minus at 8 change nothing.
        QTest::newRow("8 +") << 8 << int(Qt::Key_Plus) << 10;
        QTest::newRow("10 +") << 10 << int(Qt::Key_Plus) << 12;
        QTest::newRow("12 + stays") << 12 << int(Qt::Key_Plus) << 12;
        QTest::newRow("12 -") << 12 << int(Qt::Key_Minus) << 10;
        QTest::newRow("8 - stays") << 8 << int(Qt::Key_Minus) << 8;
    }

    void textSize()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        // The byte array made by toLatin1() lives until the end of this statement, so the pointer
        // may be used within the call but must not be kept in a variable.
        child<QAction>(view, QStringLiteral("puSize%1").arg(start).toLatin1().constData())->trigger();
        QCOMPARE(view.textSize(), start);
        // The modifier marks the key as coming from the numeric keypad, the only one that changes
        // the size.
        QTest::keyClick(view.textView(), Qt::Key(key), Qt::KeypadModifier);
        QCOMPARE(view.textSize(), expected);
        QVERIFY(child<QAction>(view, QStringLiteral("puSize%1").arg(expected).toLatin1().constData())->isChecked());
        // The keys of the main keyboard leave the size alone.
        QTest::keyClick(view.textView(), Qt::Key(key));
        QCOMPARE(view.textSize(), expected);
    }

    // The search options survive closing the window; the backward box
    // follows the call, not the settings file.
    void settingsPersist()
    {
        const QString caption = QStringLiteral("View Log: ") + m_log;
        QString seenCaption;
        bool panelAtFirst = true;
        whenViewerShown([&](EventLogViewer& view) {
            seenCaption = view.windowTitle();
            // Read before the search is switched on in the next line, as it is meant to show the
            // state with no saved settings.
            panelAtFirst = child<QWidget>(view, "pnlSearch")->isVisible();
            child<QCheckBox>(view, "chkEnableSearch")->setChecked(true);
            child<QCheckBox>(view, "chkCaseSensitive")->setChecked(true);
            child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("gamma"));
            child<QPushButton>(view, "btnClose")->click();
        });
        viewLogFile(nullptr, m_log, true);
        // Without a prefix argument the caption begins with "View Log:".
        QCOMPARE(seenCaption, caption);
        QVERIFY(!panelAtFirst);

        const tvx::IniFile ini(tvx::settingsPath());
        QCOMPARE(ini.readString("FileViewDlg", "ShowSearch", ""), std::string("True"));
        QCOMPARE(ini.readString("FileViewDlg", "CaseSensitive", ""), std::string("True"));
        // Options the user did not touch are written too, here with their default.
        QCOMPARE(ini.readString("FileViewDlg", "GlobalSearch", ""), std::string("False"));
        // Saved as ticked because the window was opened at the end. The second opening below has
        // to ignore this value.
        QCOMPARE(ini.readString("FileViewDlg", "SearchBackwards", ""), std::string("True"));
        QCOMPARE(ini.readString("FileViewDlg", "SearchStr", ""), std::string("gamma"));

        // Each starts out as the opposite of what is expected, so the checks fail if the action
        // never runs.
        bool panel = false, caseSensitive = false, backwards = true;
        QString searchText, prefixedCaption;
        whenViewerShown([&](EventLogViewer& view) {
            panel = child<QWidget>(view, "pnlSearch")->isVisible();
            caseSensitive = child<QCheckBox>(view, "chkCaseSensitive")->isChecked();
            backwards = child<QCheckBox>(view, "chkBackwardSearch")->isChecked();
            searchText = child<QLineEdit>(view, "edtSearch")->text();
            prefixedCaption = view.windowTitle();
            view.reject();
        });
        // Opened at the top this time, so the backward box must be off although the settings file
        // says "True". The prefix replaces "View Log:" in the caption.
        viewLogFile(nullptr, m_log, false, QStringLiteral("Dump:"));
        QVERIFY(panel);
        QVERIFY(caseSensitive);
        QVERIFY(!backwards);
        QCOMPARE(searchText, QStringLiteral("gamma"));
        QCOMPARE(prefixedCaption, QStringLiteral("Dump: ") + m_log);
    }

    // Lines the writer appends while the window is open appear after a
    // refresh, and not before.
    void refreshWhileTheWriterAppends()
    {
        QVERIFY(tvx::startEventLog(m_log.toStdString(), 1000, false));
        tvx::logEvent("Test", "written before opening");
        // Stopped before the viewer loads the file, so the line is on disk by then.
        tvx::stopEventLog();

        // Started again so that the file is in use by the log writer while the viewer reads it.
        QVERIFY(tvx::startEventLog(m_log.toStdString(), 1000, false));
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        QVERIFY(view.textView()->toPlainText().contains(QStringLiteral("written before opening")));
        tvx::logEvent("Test", "written while open");
        tvx::stopEventLog();
        // The line is in the file by now, but the viewer still shows the text it loaded; only a
        // refresh reads the file again.
        QVERIFY(!view.textView()->toPlainText().contains(QStringLiteral("written while open")));

        view.textView()->moveCursor(QTextCursor::Start);
        child<QAction>(view, "puRefresh")->trigger();
        QVERIFY(view.textView()->toPlainText().contains(QStringLiteral("written while open")));
        // The window was opened at the end, yet a refresh leaves the cursor at the top where the
        // user put it.
        QCOMPARE(view.textView()->textCursor().position(), 0);
    }

    void saveCopy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("sourceRemoved");
        QTest::addColumn<QString>("message");
        QTest::newRow("new file") << "copy.txt" << false << false << QString();
        QTest::newRow("replaces a file") << "copy.txt" << true << false << QString();
        // %1 stands for the source path and %2 for the target path. They are filled in by the
        // test, since both lie in a folder whose name changes from run to run.
        QTest::newRow("missing folder") << "nofolder/copy.txt" << false << false << "Copy of %1 to \r\n%2 failed.\r\n[Error Code: 2]";
        QTest::newRow("source gone") << "copy.txt" << false << true << "Source file %1 does not exist.";
    }

    void saveCopy()
    {
        QFETCH(QString, target);
        QFETCH(bool, targetExists);
        QFETCH(bool, sourceRemoved);
        QFETCH(QString, message);
        const QString targetPath = m_dir->filePath(target);
        if (targetExists)
            QVERIFY(writeFile(targetPath, "an older and much longer file that the copy replaces\r\n"));
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        // Removed only after loading. The text is still in the window, but the save copies the
        // file itself and so has to report that it is gone.
        if (sourceRemoved)
            QVERIFY(QFile::remove(m_log));
        FileDialogs::setNextFileName(targetPath);
        if (!message.isEmpty())
            expectMessage();
        child<QAction>(view, "puSaveAs")->trigger();
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            // The bytes must match exactly, including the CR LF line ends that the displayed text
            // no longer has.
            QCOMPARE(readFile(targetPath), kSample);
        } else {
            // The form with two arguments fills both places in one pass, so a percent sign in the
            // first path is not taken for a place mark. The message with only %1 gets a single
            // argument.
            const QString expected = message.contains(QStringLiteral("%2")) ? message.arg(m_log, targetPath) : message.arg(m_log);
            QCOMPARE(m_messages, QStringList{expected});
            QVERIFY(!QFile::exists(targetPath));
        }
        // Checked after success and failure alike: no file ending in ".~copy" may stay behind in
        // the folder.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.~copy")}, QDir::Files), QStringList());
    }

    // An unreadable file gives a warning and a log line, and no window.
    void eventLogLines()
    {
        // A file apart from m_log, because the event log is being written to m_log during this
        // test.
        const QString sample = m_dir->filePath(QStringLiteral("sample.txt"));
        QVERIFY(writeFile(sample, kSample));
        const QString missing = m_dir->filePath(QStringLiteral("missing.txt"));
        tvx::setLogDetailLevel(tvx::llDebug);
        QVERIFY(tvx::startEventLog(m_log.toStdString(), 1000, false));

        bool windowShown = false;
        // Armed once for both calls below. The missing file should open no window, so the first
        // viewer to be seen is the one for the sample, and windowShown stays false.
        whenViewerShown([&](EventLogViewer& view) {
            windowShown = view.fileName() == missing;
            view.accept();
        });
        expectMessage();
        viewLogFile(nullptr, missing, true);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Unable to load file ") + missing});
        viewLogFile(nullptr, sample, true);
        QVERIFY(!windowShown);
        // The log is stopped before it is read back, so that both lines are in the file.
        tvx::stopEventLog();

        const QString log = QString::fromUtf8(readFile(m_log));
        QVERIFY2(log.contains(QStringLiteral("[pViewLogFile] Unable to load file ") + missing), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("[pViewLogFile] File viewed. [ ") + sample + QStringLiteral(" ]")),
                 qPrintable(log));
    }

    // A log of about five megabytes opens at its end, and the newest line is found.
    void largeLog()
    {
        QByteArray bytes;
        for (int i = 0; i < 80000; ++i)
            bytes += QByteArray("03/15/2024 10:00:00 [Tallyvox] Audit file loaded. Line ") + QByteArray::number(i) + "\r\n";
        // Each line has 57 bytes besides its number, which makes 4,560,000 bytes, and the numbers
        // add 388,890 more.
        QVERIFY(bytes.size() > 4'500'000);
        QVERIFY(writeFile(m_log, bytes));
        EventLogViewer view;
        QVERIFY(view.loadFile(m_log, true));
        // The 80000 lines and the empty one after the last line break.
        QCOMPARE(view.textView()->document()->blockCount(), 80001);
        child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("line 7"));
        view.find();
        QCOMPARE(child<QLabel>(view, "lblSearchStatus")->text(), QStringLiteral("Found at Line: 80000 Col: 51"));
    }
};

QTEST_MAIN(EventLogViewerTest)
#include "EventLogViewerTest.moc"
