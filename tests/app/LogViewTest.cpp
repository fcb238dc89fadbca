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

#include "app/eventlog/LogView.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// The search tests depend on these exact positions. The time and the bracketed name take 20
// characters with their spaces, so the first word starts at column 21 and the last at column 27 on
// each line. The final line break adds an empty fourth line.
const QByteArray kSample = "10:00:00 [Tallyvox] Start alpha\r\n"
                           "10:00:01 [Tallyvox] Alpha beta\r\n"
                           "10:00:02 [Tallyvox] gamma alpha\r\n";

// True only if all bytes were written. The file is not opened in text mode, so the "\r\n" pairs
// reach the disk unchanged, and the default mode empties an existing file.
bool WriteFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, just like an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs action on the viewer window once pViewLogFile shows it.
void WhenViewerShown(std::function<void(TfrmLogView&)> action)
{
    // Must be armed before pViewLogFile, which doesn't return until the window closes. The lambda
    // holds its own copy of action, so that outlives this call; what action itself captures by
    // reference must still exist when it runs.
    QTimer::singleShot(0, [action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* view = qobject_cast<TfrmLogView*>(widget);
            if (view && view->isVisible()) {
                action(*view);
                return;
            }
        }
        // No visible viewer yet, so try again on the next pass of the event loop. The wait has no
        // limit: a call that opens no window leaves it armed for the next viewer, which
        // eventLogLines relies on.
        WhenViewerShown(action);
    });
}

// Null if no child has both this name and this type. T may be a base class, as with QWidget for
// the search panel.
template <typename T> T* Child(const QObject& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Each test gets a new folder with a new sample log, and message boxes and file dialogs are
// answered from queues instead of by a user. Tests either drive a TfrmLogView directly or go
// through the blocking pViewLogFile with a callback set up by WhenViewerShown.
class LogViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
    // Texts of the message boxes shown in the current test, filled by the observer from
    // initTestCase() and emptied in init().
    QStringList m_messages;

    // Queues the answer, so it has to be called before the step that shows the message. cleanup()
    // fails the test if the answer is still unused.
    void expectMessage() { TMessageService::setNextAnswer(mbOK); }

private slots:
    void initTestCase()
    {
        TMessageService::setObserver([this](const QString& text, TMsgDlgType, TMsgDlgButtons) { m_messages << text; });
    }

    void init()
    {
        // Assigning the new folder deletes the one of the previous test, with its log and settings
        // file.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Must come before m_log is built, since that path is taken from ProgramFolder().
        tvx::SetProgramFolder(m_dir->path().toStdString());
        m_log = QString::fromStdString(tvx::ProgramFolder()) + QStringLiteral("/Tallyvox_EventLog.txt");
        QVERIFY(WriteFile(m_log, kSample));
        m_messages.clear();
        // A test that failed early may have left answers or file names queued; they would
        // otherwise be used up by the next test.
        TMessageService::clearAnswers();
        TFileDialogs::clearFileNames();
    }

    void cleanup()
    {
        // A leftover answer means that a message the test expected never appeared.
        QVERIFY(!TMessageService::hasQueuedAnswer());
        // Also covers tests that a failed check ended between starting and stopping the log.
        tvx::pStopEventLog();
        tvx::pSetLogDetailLevel(0);
    }

    void opensAtEnd()
    {
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        const QTextCursor cursor = view.textView()->textCursor();
        QVERIFY(cursor.atEnd());
        // The end is the start of the empty fourth line, which has block number 3 because blocks
        // count from zero.
        QCOMPARE(cursor.positionInBlock(), 0);
        QCOMPARE(cursor.blockNumber(), 3);
        QVERIFY(Child<QCheckBox>(view, "chkBackwardSearch")->isChecked());
        QVERIFY(view.textView()->isReadOnly());
        QCOMPARE(view.textView()->toPlainText().count(QLatin1Char('\r')), 0);

        QVERIFY(view.loadFile(m_log, false));
        // The second argument sets both things: true opens at the end and searches backwards,
        // false unchecks the box again on the same view.
        QVERIFY(!Child<QCheckBox>(view, "chkBackwardSearch")->isChecked());
    }

    // Unless fromStart is set, the cursor is at the end of the text. A plain search runs from the
    // cursor and does not wrap; a global one ignores the cursor and starts at the top, or at the
    // end when going backwards. Line and column in the status count from 1 and give the start of
    // the match.
    void search_data()
    {
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("backwards from the end finds the newest") << false << false << true << false << "alpha" << "Found at Line: 3 Col: 27";
        QTest::newRow("backwards, case-sensitive") << false << false << true << true << "Alpha" << "Found at Line: 2 Col: 21";
        QTest::newRow("forwards from the end") << false << false << false << false << "alpha" << "Text not found!";
        QTest::newRow("global forwards starts at the top") << false << true << false << false << "alpha" << "Found at Line: 1 Col: 27";
        QTest::newRow("forwards, ignoring case") << true << false << false << false << "BETA" << "Found at Line: 2 Col: 27";
        QTest::newRow("forwards, case-sensitive") << true << false << false << true << "BETA" << "Text not found!";
        QTest::newRow("backwards from the top") << true << false << true << false << "alpha" << "Text not found!";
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
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        if (fromStart)
            view.textView()->moveCursor(QTextCursor::Start);
        Child<QCheckBox>(view, "chkGlobalSearch")->setChecked(global);
        // Has to follow loadFile(), which sets this box itself.
        Child<QCheckBox>(view, "chkBackwardSearch")->setChecked(backwards);
        Child<QCheckBox>(view, "chkCaseSensitive")->setChecked(caseSensitive);
        Child<QLineEdit>(view, "edtSearch")->setText(text);
        Child<QPushButton>(view, "btnFind")->click();
        QCOMPARE(Child<QLabel>(view, "lblSearchStatus")->text(), status);
        // A match ends up selected in the text, while a failed search must leave nothing selected.
        const QString selected = view.textView()->textCursor().selectedText();
        if (status.startsWith(QStringLiteral("Found")))
            QCOMPARE(selected.compare(text, Qt::CaseInsensitive), 0);
        else
            QVERIFY(selected.isEmpty());
    }

    // Repeated finds walk through the matches.
    void repeatedBackwardFinds()
    {
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        Child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("alpha"));
        QStringList found;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(Child<QLineEdit>(view, "edtSearch"), Qt::Key_Return);
            found << Child<QLabel>(view, "lblSearchStatus")->text();
        }
        QCOMPARE(found, (QStringList{"Found at Line: 3 Col: 27", "Found at Line: 2 Col: 21", "Found at Line: 1 Col: 27",
                                     "Text not found!"}));
    }

    void emptySearchText()
    {
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        expectMessage();
        Child<QPushButton>(view, "btnFind")->click();
        QCOMPARE(m_messages, QStringList{"Enter text to search for"});
        // The search isn't attempted, so the status doesn't claim that the text was not found.
        QVERIFY(Child<QLabel>(view, "lblSearchStatus")->text().isEmpty());
    }

    // The sizes go 8, 10, 12; at either end the key leaves the size as it is.
    void textSize_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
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
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        // The temporary byte array lives until the end of the whole statement, so the name pointer
        // is valid during the lookup.
        Child<QAction>(view, QStringLiteral("puSize%1").arg(start).toLatin1().constData())->trigger();
        QCOMPARE(view.textSize(), start);
        // The modifier marks the key as coming from the numeric keypad, which is what tells it
        // apart from the same key below.
        QTest::keyClick(view.textView(), Qt::Key(key), Qt::KeypadModifier);
        QCOMPARE(view.textSize(), expected);
        QVERIFY(Child<QAction>(view, QStringLiteral("puSize%1").arg(expected).toLatin1().constData())->isChecked());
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
        // Starts with the opposite of the expected value, so the check also fails if the callback
        // never ran. The variables for the second window work the same way.
        bool panelAtFirst = true;
        WhenViewerShown([&](TfrmLogView& view) {
            seenCaption = view.windowTitle();
            panelAtFirst = Child<QWidget>(view, "pnlSearch")->isVisible();
            Child<QCheckBox>(view, "chkEnableSearch")->setChecked(true);
            Child<QCheckBox>(view, "chkCaseSensitive")->setChecked(true);
            Child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("gamma"));
            Child<QPushButton>(view, "btnClose")->click();
        });
        pViewLogFile(nullptr, m_log, true);
        QCOMPARE(seenCaption, caption);
        QVERIFY(!panelAtFirst);

        // Opened after the window has closed, so it reads what closing wrote to the file.
        const tvx::TvxIniFile ini(tvx::SettingsPath());
        QCOMPARE(ini.ReadString("FileViewDlg", "ShowSearch", ""), std::string("True"));
        QCOMPARE(ini.ReadString("FileViewDlg", "CaseSensitive", ""), std::string("True"));
        QCOMPARE(ini.ReadString("FileViewDlg", "GlobalSearch", ""), std::string("False"));
        // Saved as True because the first call opened the log at its end. The second call passes
        // false and must come up with the box unchecked in spite of this value.
        QCOMPARE(ini.ReadString("FileViewDlg", "SearchBackwards", ""), std::string("True"));
        QCOMPARE(ini.ReadString("FileViewDlg", "SearchStr", ""), std::string("gamma"));

        bool panel = false, caseSensitive = false, backwards = true;
        QString searchText, prefixedCaption;
        WhenViewerShown([&](TfrmLogView& view) {
            panel = Child<QWidget>(view, "pnlSearch")->isVisible();
            caseSensitive = Child<QCheckBox>(view, "chkCaseSensitive")->isChecked();
            backwards = Child<QCheckBox>(view, "chkBackwardSearch")->isChecked();
            searchText = Child<QLineEdit>(view, "edtSearch")->text();
            prefixedCaption = view.windowTitle();
            view.reject();
        });
        // The settings are now read back from the file. The prefix replaces "View Log:" in the
        // title and is joined to the path with one space.
        pViewLogFile(nullptr, m_log, false, QStringLiteral("Dump:"));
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
        QVERIFY(tvx::pStartEventLog(m_log.toStdString(), 1000, false));
        tvx::pLogEvent("Test", "written before opening");
        tvx::pStopEventLog();

        // The second start must keep what is in the file, and the viewer has to load it while the
        // writer is running.
        QVERIFY(tvx::pStartEventLog(m_log.toStdString(), 1000, false));
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        QVERIFY(view.textView()->toPlainText().contains(QStringLiteral("written before opening")));
        tvx::pLogEvent("Test", "written while open");
        // Stopped before the check, so the new line is in the file and its absence shows that the
        // view holds the text as loaded.
        tvx::pStopEventLog();
        QVERIFY(!view.textView()->toPlainText().contains(QStringLiteral("written while open")));

        view.textView()->moveCursor(QTextCursor::Start);
        Child<QAction>(view, "puRefresh")->trigger();
        QVERIFY(view.textView()->toPlainText().contains(QStringLiteral("written while open")));
        // A refresh keeps the cursor where the reader left it, even though the file was first
        // opened at its end.
        QCOMPARE(view.textView()->textCursor().position(), 0);
    }

    void saveCopy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("sourceRemoved");
        // An empty message stands for a successful copy. In the others %1 is the source path and
        // %2 the target path.
        QTest::addColumn<QString>("message");
        QTest::newRow("new file") << "copy.txt" << false << false << QString();
        QTest::newRow("replaces a file") << "copy.txt" << true << false << QString();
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
            QVERIFY(WriteFile(targetPath, "an older and much longer file that the copy replaces\r\n"));
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        // Removed only after loading: the window still holds the text, yet saving must fail,
        // because the copy is made from the file on disk.
        if (sourceRemoved)
            QVERIFY(QFile::remove(m_log));
        // Answers the save dialog in advance.
        TFileDialogs::setNextFileName(targetPath);
        // Only for the failing rows, since cleanup() objects to an answer that nobody used.
        if (!message.isEmpty())
            expectMessage();
        Child<QAction>(view, "puSaveAs")->trigger();
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(ReadFile(targetPath), kSample);
        } else {
            // The form with two arguments needs both markers in the text. It also fills them in
            // one pass, so a percent sign in the first path can't be taken for a marker.
            const QString expected = message.contains(QStringLiteral("%2")) ? message.arg(m_log, targetPath) : message.arg(m_log);
            QCOMPARE(m_messages, QStringList{expected});
            QVERIFY(!QFile::exists(targetPath));
        }
        // No file with this ending may remain in the folder, whether the copy worked or not.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.~copy")}, QDir::Files), QStringList());
    }

    // An unreadable file gives a warning and a log line, and no window.
    void eventLogLines()
    {
        const QString sample = m_dir->filePath(QStringLiteral("sample.txt"));
        QVERIFY(WriteFile(sample, kSample));
        const QString missing = m_dir->filePath(QStringLiteral("missing.txt"));
        // Raised before the log starts so that the viewer's lines are recorded; cleanup() sets it
        // back to 0.
        tvx::pSetLogDetailLevel(tvx::llDebug);
        QVERIFY(tvx::pStartEventLog(m_log.toStdString(), 1000, false));

        bool windowShown = false;
        // Armed before both calls. If the missing file wrongly opened a window, this would run
        // there and set windowShown; otherwise it waits for the sample's window and closes that
        // one.
        WhenViewerShown([&](TfrmLogView& view) {
            windowShown = view.fileName() == missing;
            view.accept();
        });
        expectMessage();
        pViewLogFile(nullptr, missing, true);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Unable to load file ") + missing});
        pViewLogFile(nullptr, sample, true);
        QVERIFY(!windowShown);
        // The log is stopped before it is read, so its lines are in the file by then.
        tvx::pStopEventLog();

        const QString log = QString::fromUtf8(ReadFile(m_log));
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
        // Guards the size the test is about: each line has 55 fixed characters, up to five digits
        // and the line break, about 62 bytes, so 80000 of them come to almost five million.
        QVERIFY(bytes.size() > 4'500'000);
        QVERIFY(WriteFile(m_log, bytes));
        TfrmLogView view;
        QVERIFY(view.loadFile(m_log, true));
        // One more than the lines written, for the empty one after the last line break.
        QCOMPARE(view.textView()->document()->blockCount(), 80001);
        Child<QLineEdit>(view, "edtSearch")->setText(QStringLiteral("line 7"));
        view.find();
        QCOMPARE(Child<QLabel>(view, "lblSearchStatus")->text(), QStringLiteral("Found at Line: 80000 Col: 51"));
    }
};

// Creates the application object for the widgets and runs the slots; the moc include completes the
// Q_OBJECT class of this file.
QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
