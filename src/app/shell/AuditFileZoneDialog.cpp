/*
 * Settles the time zone in which an audit file is read. suggestedAuditFileZone derives a starting
 * zone from the file name and the stations, and askAuditFileZone lets the user confirm or change
 * it in a dialog. The same AuditFileZone variable carries the suggestion in and the answer out,
 * and it stays as it was on Cancel. The list shows display names but holds key names as item data,
 * and the key name is what comes back.
 */
#include "app/shell/AuditFileZoneDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/DialogButtons.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"

namespace tvx::app {

namespace {

// The file code of a name "mmddyyCC.ADT" (any case); empty for another name.
QString fileCodeOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    // Seven characters are six digits and at least one of code: "031524AB.adt" gives "AB", while
    // "031524.adt" is too short and gives nothing. The digits are not checked to be a real date.
    if (info.suffix().compare(QLatin1String("adt"), Qt::CaseInsensitive) != 0 || base.size() < 7)
        return {};
    for (int i = 0; i < 6; ++i)
        if (!base.at(i).isDigit())
            return {};
    return base.mid(6);
}

AuditFileZone zoneOfStation(const GeneralDataRecord& station)
{
    return {station.text(scTimeZoneName), station.boolean(scObserveDST)};
}

} // namespace

AuditFileZone suggestedAuditFileZone(const GeneralDataSet& stations, const QString& fileName)
{
    const QString code = fileCodeOf(fileName);
    // Without a code the search is skipped and the first station is used; with one, the first
    // station that matches wins.
    if (!code.isEmpty())
        for (int i = 0; i < stations.count(); ++i)
            if (code.compare(QString::fromStdString(stationFileCode(stations.row(i).text(scNo))), Qt::CaseInsensitive) == 0)
                return zoneOfStation(stations.row(i));
    if (stations.count() > 0)
        return zoneOfStation(stations.row(0));
    return {kUTCZoneKey, false};
}

AuditFileZoneDialog::AuditFileZoneDialog(const QString& fileName, const AuditFileZone& suggested, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AuditFileZoneDialog"));
    setWindowTitle(QString::fromLatin1(kAuditFileZoneCaption));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(fileName, this);
    file->setObjectName(QStringLiteral("lblAuditFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    layout->addWidget(new QLabel(QString::fromLatin1(kAuditFileZonePrompt), this));

    m_zones = new QComboBox(this);
    m_zones->setObjectName(QStringLiteral("cbxTimeZone"));
    std::vector<TimeZoneEntry> zones;
    loadTimeZoneList(zones);
    sortTimeZoneList(zones);
    int current = -1;
    for (const TimeZoneEntry& zone : zones) {
        // The count before addItem is the index the new entry will get, so current ends up
        // pointing at the suggested zone.
        if (QString::fromStdString(zone.KeyName).compare(QString::fromStdString(suggested.KeyName), Qt::CaseInsensitive) == 0)
            current = m_zones->count();
        m_zones->addItem(QString::fromStdString(zone.DisplayName), QString::fromStdString(zone.KeyName));
    }
    // A key name the catalog does not list (an ICU zone name) is offered as it is.
    if (current < 0 && !suggested.KeyName.empty()) {
        current = m_zones->count();
        m_zones->addItem(QString::fromStdString(suggested.KeyName), QString::fromStdString(suggested.KeyName));
    }
    // Still -1 when no key name was suggested. Qt selects the first entry added to an empty list,
    // and this call clears that, so no zone is preselected by accident.
    m_zones->setCurrentIndex(current);
    layout->addWidget(m_zones);

    m_observeDST = new QCheckBox(QString::fromLatin1(kObserveDSTText), this);
    m_observeDST->setObjectName(QStringLiteral("chkObserveDST"));
    m_observeDST->setChecked(suggested.ObserveDST);
    layout->addWidget(m_observeDST);
    layout->addWidget(okCancelButtons(this));
}

AuditFileZone AuditFileZoneDialog::zone() const
{
    return {m_zones->currentData().toString().toStdString(), m_observeDST->isChecked()};
}

bool askAuditFileZone(QWidget* parent, const QString& fileName, AuditFileZone& zone)
{
    AuditFileZoneDialog dialog(fileName, zone, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    zone = dialog.zone();
    // OK with nothing selected gives an empty key name, which counts as no answer. By then zone
    // has been overwritten, so a caller must not use it after false.
    return !zone.KeyName.empty();
}

} // namespace tvx::app
