/*
 * Finds a font that really is fixed pitch, trying the system's choice before the installed
 * families; with none found it returns the system's.
 */
#include "app/widgets/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace tvx::app {

QFont fixedPitchFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFont holds only the request; QFontInfo describes the face actually matched, so the check
    // has to go through it.
    if (QFontInfo(font).fixedPitch())
        return font;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont candidate(family, pointSize);
        candidate.setStyleHint(QFont::TypeWriter);
        candidate.setFixedPitch(true);
        if (QFontInfo(candidate).fixedPitch())
            return candidate;
    }
    return font;
}

} // namespace tvx::app
