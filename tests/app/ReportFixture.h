#pragma once
// Program folders for the report window tests: a station row, the stations
// with the two cart categories and the templates, a generated audit day
// written by the core's own writer, and the main window started on that
// folder.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QStringList>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/MainWindow.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace report_fixture {

// A station as the preferences keep it. An empty id leaves the call letters
// unset, observeDST false the default (no daylight saving).
inline tvx::GeneralDataRecord stationRow(const std::string& guid, const std::string& name, const std::string& id,
                                          const std::string& number, const std::string& logPath,
                                          const std::string& zone = "Eastern Standard Time", bool observeDST = true)
{
    using namespace tvx;
    GeneralDataRecord row = newStationRecord();
    row.setValue(scGUID, guid);
    row.setValue(scName, name);
    if (!id.empty())
        row.setValue(scID, id);
    row.setValue(scNo, number);
    row.setValue(scLogPath, logPath);
    row.setValue(scTimeZoneName, zone);
    if (observeDST)
        row.setValue(scObserveDST, true);
    return row;
}

// Saves the stations, the categories "Music" (5### to 8###) and "Spots"
// (3###) to the settings file and the templates to the template file of the
// program folder home; false (with message) on a failure.
inline bool saveStationsAndTemplates(const std::string& home, const tvx::GeneralDataSet& stations,
                                     const std::optional<tvx::TemplateArray>& templates, std::string& message)
{
    using namespace tvx;
    if (!saveStationsInfo(stations, settingsPath(), kStationsSection)) {
        message = "stations not saved";
        return false;
    }
    GeneralDataSet categories;
    categories.add(makeCategoryRow("Music", "5###,6###,7###,8###"));
    categories.add(makeCategoryRow("Spots", "3###"));
    saveCategoryInfo(categories, settingsPath(), kCartMasksSection);
    return AuditEngine().saveTemplateFile(templates, templateFilePath(home), message);
}

// Generates a day of audit records and writes it as fileName; false (with
// message) when the file could not be written.
inline bool writeGeneratedDay(const std::string& fileName, int year, int month, int day, int records, uint64_t seed,
                              int biasMinutes, std::string& message, int daySeconds = 86400)
{
    tvx::AuditGeneratorOptions o;
    o.Records = records;
    o.Seed = seed;
    o.Year = year;
    o.Month = month;
    o.Day = day;
    o.BiasMinutes = biasMinutes;
    o.DaySeconds = daySeconds;
    tvx::AuditFileWriter writer;
    for (const auto& r : tvx::generateAuditRecords(o))
        writer.add(r);
    return writer.save(fileName, message);
}

// The whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the main window, lets registerWindows install the windows it needs, shows it
// and waits for its start-up to finish.
inline std::unique_ptr<tvx::app::MainWindow> startProgram(
    const std::function<void(tvx::app::MainWindow&)>& registerWindows)
{
    auto main = std::make_unique<tvx::app::MainWindow>(std::make_unique<tvx::AuditEngine>(),
                                                        QStringList{QStringLiteral("tallyvox")});
    registerWindows(*main);
    main->show();
    tvx::app::MainWindow* window = main.get();
    if (!QTest::qWaitFor([window] { return window->startupComplete(); }))
        return nullptr;
    return main;
}

// The status a print to the PDF file leaves: its pages, as pdfinfo counts
// them, and the file. Empty when pdfinfo cannot read the file.
inline QString pdfPrintedStatus(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(30000))
        return {};
    const QRegularExpressionMatch pagesLine =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!pagesLine.hasMatch())
        return {};
    const int pageCount = pagesLine.captured(1).toInt();
    return QStringLiteral("Print audit report complete. %1 %2 written to %3")
        .arg(pageCount)
        .arg(pageCount == 1 ? QStringLiteral("page") : QStringLiteral("pages"),
             QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath()));
}

} // namespace report_fixture
