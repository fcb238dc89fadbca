#pragma once
// The fixed-pitch face for lists of padded columns (the event log, the list
// dialog): chosen by what a face is, not by its family name, so that the
// columns line up whatever fonts the machine has.

#include <QFont>

namespace tvx::app {

// The system's fixed-pitch face at that size; where that face is not fixed
// pitch after all, the first installed face that is.
QFont fixedPitchFont(int pointSize);

} // namespace tvx::app
