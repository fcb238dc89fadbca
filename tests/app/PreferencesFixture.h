/*
 * Gives a test its own temporary program folder, writes a settings file there, loads two lists
 * from it and opens the dialog on those lists. The order matters: setUpHome() points the program
 * at the folder, writeFixture() fills it, and open() reads it. Message boxes don't wait for a
 * user: a test queues the answer before the step that raises the box, and an observer records the
 * text in m_boxes. Real modal dialogs are driven by onModal(), which is likewise called before the
 * blocking step. tearDownHome() undoes the process-wide settings.
 */
#pragma once
// What the preferences dialog tests share: a program folder with two stations
// (KAAA Rock the default) and two cart categories, the live lists the dialog
// edits, the dialog over them and the main window around it.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/settings/CartMaskEditDialog.h"
#include "app/settings/PreferencesDialog.h"
#include "app/settings/PreferencesCategoriesPage.h"
#include "app/settings/PreferencesStationsPage.h"
#include "app/settings/PropertyGrid.h"
#include "app/settings/PasswordDialog.h"
#include "app/settings/NewPasswordDialog.h"
#include "app/settings/CartMaskPanel.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Password.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;

namespace prefs_test {

inline const QString kGuidA = "{AAAAAAAA-0000-0000-0000-000000000001}";
inline const QString kGuidB = "{BBBBBBBB-0000-0000-0000-000000000002}";
inline const QString kNull = "{00000000-0000-0000-0000-000000000000}";
// Passed to the dialog as the machine's zone, so tests can expect "Eastern Standard Time" wherever
// they run.
inline const char* const kHostZone = "America/New_York";

// Runs action on the modal dialog of type T as soon as it is showing.
template <typename T>
void onModal(std::function<void(T*)> action)
{
    // A modal dialog's own event loop runs this timer, so onModal() must be called before the code
    // that opens the dialog. The action is captured by value because the caller may have returned
    // by then.
    QTimer::singleShot(0, qApp, [action] {
        // The cast gives null both when nothing modal is showing and when the dialog is of another
        // type; either way the action is queued again for the next pass.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dlg);
            return;
        }
        onModal<T>(action);
    });
}

inline QString stationsText(const QString& logPath)
{
    QString text = "[Stations]\nCount=2\n";
    const auto station = [&](int i, const QString& guid, const QString& name, const QString& id, const QString& no) {
        // Keys carry a two-digit, zero-padded index: 0 gives "StnName_00" and 1 gives
        // "StnName_01".
        const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
        text += "StnGUID_" + n + "=" + guid + "\nStnName_" + n + "=" + name + "\nStnID_" + n + "=" + id +
                "\nStnNo_" + n + "=" + no + "\nLogPath_" + n + "=" + logPath + "\nUseInv_" + n + "=False\nInvFile_" + n +
                "=\nTimeZoneName_" + n + "=Eastern Standard Time\nTimeZoneText_" + n +
                "=(UTC-05:00) Eastern Time (US & Canada)\nObserveDST_" + n + "=True\n";
    };
    station(0, kGuidA, "KAAA Rock", "KAAA-FM", "7");
    station(1, kGuidB, "KBBB Jazz", "KBBB-AM", "12");
    return text;
}

} // namespace prefs_test

using namespace prefs_test;

// The base of the test classes (no Q_OBJECT: it has no slots of its own).
class PreferencesFixture : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_boxes;
    // The dialog works on these two lists themselves, so they have to outlive it; tests read them
    // to see what was stored.
    GeneralDataSet m_stations;
    GeneralDataSet m_categories;

    QString home() const { return m_home->path(); }
    QString logs() const { return home() + "/logs"; }
    static QString settingsFile() { return QString::fromStdString(settingsPath()); }

    static void writeFile(const QString& name, const QString& text)
    {
        QFile file(name);
        // QVERIFY returns from the enclosing function on failure, so the helper has to return
        // void.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        // A file that can't be opened reads the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Two stations (KAAA Rock the default), two categories.
    void writeFixture(const QString& extraGeneral = {})
    {
        // extraGeneral lands inside [General], just before the [Stations] header, so it must be
        // whole key=value lines, each ending in a newline.
        writeFile(settingsFile(), "[General]\nDefaultStation=KAAA Rock\nDefaultStationGUID=" + kGuidA + "\n" +
                                      extraGeneral + stationsText(logs()) +
                                      "[Cart Masks]\nCount=2\nName0=Music\nColor0=clNavy\nBkColor0=clBtnFace\n"
                                      "Masks0=1###\nName1=Spots\nColor1=clNavy\nBkColor1=clBtnFace\nMasks1=2###,3###\n");
    }

    // The lists as the main window holds them, and the dialog over them.
    std::unique_ptr<PreferencesDialog> open(const std::string& hostZone = kHostZone)
    {
        // Reads the file as it is now, so a test that alters settings must do so before calling
        // open().
        loadStationsInfo(m_stations, settingsPath(), kStationsSection, false);
        loadCategoryInfo(m_categories, settingsPath(), kCartMasksSection, false);
        m_categories.sort(ccName, GeneralSortRule::CharCodeNoCase);
        auto dialog = std::make_unique<PreferencesDialog>(m_stations, m_categories, nullptr, hostZone);
        dialog->show();
        return dialog;
    }

    // These lookups search the whole widget tree by object name and type. findChild gives null
    // when either differs, and label() dereferences the result at once.
    static QToolButton* button(QWidget& root, const char* name) { return root.findChild<QToolButton*>(name); }
    static QLineEdit* edit(QWidget& root, const char* name) { return root.findChild<QLineEdit*>(name); }
    static QString label(QWidget& root, const char* name) { return root.findChild<QLabel*>(name)->text(); }

    std::unique_ptr<MainWindow> startMain()
    {
        auto window = std::make_unique<MainWindow>(std::make_unique<AuditEngine>(), QStringList{"tallyvox"});
        registerPreferencesDialog(*window);
        window->show();
        // Keeps processing events while it waits; on a timeout it only warns and still returns the
        // window.
        if (!QTest::qWaitFor([&] { return window->startupComplete(); }))
            qWarning("start-up did not finish");
        return window;
    }

    static void answerPassword(const QString& typed)
    {
        onModal<PasswordDialog>([typed](PasswordDialog* dialog) {
            dialog->findChild<QLineEdit*>("edtPassword")->setText(typed);
            dialog->findChild<QPushButton*>("btnOK")->click();
        });
    }

    static void setPassword(const QString& first, const QString& second, bool ok = true)
    {
        // Different texts in first and second exercise a mismatch; ok set to false fills both
        // editors and then cancels.
        onModal<NewPasswordDialog>([first, second, ok](NewPasswordDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Enter/Confirm Password"));
            dialog->findChild<QLineEdit*>("edtPassword")->setText(first);
            dialog->findChild<QLineEdit*>("edtConfirm")->setText(second);
            dialog->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
        });
    }


    void setUpHome()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        setProgramFolder(home().toStdString());
        // The folder must exist for the fixture's stations to pass the log path check without a
        // question.
        QVERIFY(QDir().mkpath(logs()));
        m_stations.clear();
        m_categories.clear();
        m_boxes.clear();
        MessageService::clearAnswers();
        FileDialogs::clearFileNames();
        // The observer holds this fixture's pointer, so tearDownHome() has to remove it before the
        // fixture goes away.
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
    }

    void tearDownHome()
    {
        // An answer still queued means a box the test expected never came up.
        QVERIFY2(!MessageService::hasQueuedAnswer(), "a queued answer was not used");
        MessageService::setObserver({});
        MessageService::clearAnswers();
        setProgramFolder({});
    }
};
