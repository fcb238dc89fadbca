#pragma once
// The OK and Cancel row of the program's small dialogs: "&OK" (default,
// object name "btnOK") and "&Cancel" ("btnCancel"), wired to the dialog's
// accept() and reject(), so a dialog that checks its fields in accept() keeps
// doing so.

class QDialog;
class QDialogButtonBox;

namespace tvx::app {

inline constexpr const char* kButtonOK = "&OK";
inline constexpr const char* kButtonCancel = "&Cancel";

QDialogButtonBox* okCancelButtons(QDialog* dialog, const char* okText = kButtonOK, const char* cancelText = kButtonCancel);

} // namespace tvx::app
