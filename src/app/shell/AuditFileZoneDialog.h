#pragma once
// The question asked before an audit file from outside every station's audit
// folder is shown (a file opened from a file manager): the time zone to read
// it in, and whether daylight saving time is observed there.
//
// Object names: "AuditFileZoneDialog", the zone list "cbxTimeZone" (each item
// holds its zone's key name as data), "chkObserveDST", and the OK and Cancel
// buttons "btnOK" and "btnCancel".

#include <QDialog>
#include <QString>

#include "core/settings/GeneralDataSet.h"

class QCheckBox;
class QComboBox;

namespace tvx::app {

inline constexpr const char* kAuditFileZoneCaption = "Time Zone of the Audit File";
inline constexpr const char* kAuditFileZonePrompt = "Read the audit file in this time zone:";
inline constexpr const char* kObserveDSTText = "Observe daylight saving time";
inline constexpr const char* kUTCZoneKey = "UTC";

struct AuditFileZone {
    std::string KeyName;
    bool ObserveDST = true;
};

// The zone a file is read in unless the user picks another: that of the
// station whose file code the file's name carries ("mmddyy" and the code),
// else that of the first station, else UTC.
AuditFileZone suggestedAuditFileZone(const GeneralDataSet& stations, const QString& fileName);

class AuditFileZoneDialog final : public QDialog {
    Q_OBJECT
public:
    AuditFileZoneDialog(const QString& fileName, const AuditFileZone& suggested, QWidget* parent = nullptr);

    AuditFileZone zone() const;

private:
    QComboBox* m_zones = nullptr;
    QCheckBox* m_observeDST = nullptr;
};

// Asks for the zone of fileName, starting from zone; false when cancelled.
bool askAuditFileZone(QWidget* parent, const QString& fileName, AuditFileZone& zone);

} // namespace tvx::app
