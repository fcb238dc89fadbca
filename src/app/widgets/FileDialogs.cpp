/*
 * Asks for file and folder names, using a queued name in place of a dialog when one is waiting.
 * The three public dialog functions share one queue and try it first, so names are handed out in
 * the order they were added, whichever kind of dialog asks.
 */
#include "app/widgets/FileDialogs.h"

#include <QFileDialog>

namespace tvx::app {

namespace {

// Turns "text (*.x)|*.x|..." filter strings into Qt's ";;" form.
QString qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Fields are read as label and pattern pairs, and a last field without a partner is dropped.
    // "Audit|*.a;*.b" becomes "Audit (*.a *.b)", while a label that already has a parenthesis is
    // kept and its own patterns count.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (") + patterns + QLatin1Char(')');
        entries << label;
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

std::deque<QString>& FileDialogs::queue()
{
    static std::deque<QString> q;
    return q;
}

void FileDialogs::setNextFileName(const QString& name) { queue().push_back(name); }
void FileDialogs::clearFileNames() { queue().clear(); }

// The result tells whether a name was queued, not whether it has text; a queued empty name gives
// true, so no dialog opens.
bool FileDialogs::takeQueued(QString& name)
{
    if (queue().empty())
        return false;
    name = queue().front();
    queue().pop_front();
    return true;
}

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    QString name;
    if (takeQueued(name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption, folder, qtFilter(filter));
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                      const QString& filter, const QString& defaultSuffix, int filterIndex)
{
    QString name;
    if (takeQueued(name))
        return name;
    const QString filters = qtFilter(filter);
    QFileDialog dialog(parent, caption, fileName, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList entries = filters.split(QStringLiteral(";;"));
    // selectNameFilter wants the entry's text, so it is taken from the converted filters: index 2
    // picks entries[1]. An index of 0 or past the end leaves the dialog's own choice.
    if (filterIndex >= 1 && filterIndex <= entries.size())
        dialog.selectNameFilter(entries[filterIndex - 1]);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString FileDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    QString name;
    if (takeQueued(name))
        return name;
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

} // namespace tvx::app
