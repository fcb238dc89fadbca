#pragma once
// File and folder dialogs of the program. Tests queue the name a dialog
// returns with setNextFileName (an empty name stands for Cancel).

#include <QString>
#include <deque>

class QWidget;

namespace tvx::app {

class FileDialogs final {
public:
    static void setNextFileName(const QString& name);
    static void clearFileNames();

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    // filterIndex, when 1 or more, preselects that entry of the filter (1-based).
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                   const QString& filter, const QString& defaultSuffix = {}, int filterIndex = 0);
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);

private:
    static bool takeQueued(QString& name);
    static std::deque<QString>& queue();
};

} // namespace tvx::app
