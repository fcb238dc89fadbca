/*
 * Shows a text file in a read-only dialog with search, a choice of text sizes, re-reading from
 * disk and saving a copy. viewLogFile runs the whole course: it restores the settings, loads the
 * file, shows the dialog modally and stores the settings afterwards. The name of the loaded file
 * is the shared state behind refresh, save and the menu, and it stays empty until a load succeeds.
 * The text view's cursor links the rest: loading places it, searching starts from it and moves it,
 * and refreshing puts it back.
 */
#include "app/eventlog/EventLogViewer.h"
#include "app/widgets/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/FixedPitchFont.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

// Settings of the viewer.
const char* const kSection = "FileViewDlg";
const char* const kShowSearch = "ShowSearch";
const char* const kGlobalSearch = "GlobalSearch";
const char* const kSearchBackwards = "SearchBackwards";
const char* const kCaseSensitive = "CaseSensitive";
const char* const kSearchStr = "SearchStr";

const char* const kLogSource = "pViewLogFile";
const char* const kCaptionPrefix = "View Log: ";
const char* const kUnableToLoad = "Unable to load file ";
const char* const kFileViewed = "File viewed. [ ";
const char* const kFileViewedEnd = " ]";
const char* const kEnterSearchText = "Enter text to search for";
const char* const kFoundAtLine = "Found at Line: ";
const char* const kFoundCol = " Col: ";
const char* const kTextNotFound = "Text not found!";
const char* const kSaveAsTitle = "Save Log File As";
const char* const kSaveAsFilter = "Text File (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const kCopyOf = "Copy of ";
const char* const kCopyTo = " to ";
const char* const kCopyFailed = " failed.";
const char* const kErrorCode = "[Error Code: ";
const char* const kSourceFile = "Source file ";
const char* const kDoesNotExist = " does not exist.";

// The limits, the step and the table belong together: stepping by 2 from 8 gives 10 and 12, so
// each size reached by key has its menu entry. The loops over the table count to 3 and must follow
// a change in its length.
constexpr int kMinTextSize = 8;
constexpr int kMaxTextSize = 12;
constexpr int kTextSizeStep = 2;
constexpr int kTextSizes[] = {8, 10, 12};

QString L1(const char* text) { return QString::fromLatin1(text); }

// Reads the whole file as text with LF line ends. The file is only opened
// for reading, so the log writer can keep appending while it is read.
bool readTextFile(const QString& fileName, QString& text)
{
    // A directory is refused before any open is tried. On each failure text is left as it was, so
    // callers can keep what they are showing.
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so the error state has to be
    // checked to avoid showing part of a file as the whole.
    if (file.error() != QFileDevice::NoError)
        return false;
    // The pairs must go first: replacing single CRs first would turn "a\r\nb" into "a\n\nb", with
    // an empty line that is not in the file.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    // The text is tried as UTF-8. If a byte sequence is invalid, the whole file is decoded again
    // as Latin-1, which has a character for each byte value and so cannot fail.
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    return true;
}

// Copies source over target through a temporary file beside the target, so a
// failure never leaves a half-written target. Returns the system error.
std::error_code copyReplacing(const QString& source, const QString& target)
{
    namespace fs = std::filesystem;
    const fs::path from = source.toStdString();
    const fs::path to = target.toStdString();
    // For "log.txt" the temporary file is "log.txt.~copy". Being in the same directory, it can be
    // renamed into place without crossing file systems.
    fs::path temp = to;
    temp += ".~copy";
    std::error_code ec;
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temp, to, ec);
    // Clean-up reports into its own error code, so the caller still gets the reason the copy or
    // rename failed.
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
    }
    return ec;
}

} // namespace

EventLogViewer::EventLogViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogView"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(820, 560);

    // Search panel.
    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("pnlSearch"));
    auto* searchLabel = new QLabel(QStringLiteral("&Search for:"), m_searchPanel);
    searchLabel->setObjectName(QStringLiteral("lblSearchFor"));
    m_searchEdit = new QLineEdit(m_searchPanel);
    m_searchEdit->setObjectName(QStringLiteral("edtSearch"));
    m_searchEdit->setToolTip(QStringLiteral("Enter search text"));
    searchLabel->setBuddy(m_searchEdit);
    // The label gets no focus from a click by itself; eventFilter passes the click on to the
    // search field.
    searchLabel->installEventFilter(this);
    m_globalSearch = new QCheckBox(QStringLiteral("&Global Search"), m_searchPanel);
    m_globalSearch->setObjectName(QStringLiteral("chkGlobalSearch"));
    m_globalSearch->setToolTip(QStringLiteral("Enable global search"));
    m_backwardSearch = new QCheckBox(QStringLiteral("&Backward Search"), m_searchPanel);
    m_backwardSearch->setObjectName(QStringLiteral("chkBackwardSearch"));
    m_backwardSearch->setToolTip(QStringLiteral("If checked, search is backwards"));
    m_caseSensitive = new QCheckBox(QStringLiteral("C&ase Sensitive"), m_searchPanel);
    m_caseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    m_caseSensitive->setToolTip(QStringLiteral("If checked, search is case-sensitive"));
    auto* findButton = new QPushButton(QStringLiteral("&Find"), m_searchPanel);
    findButton->setObjectName(QStringLiteral("btnFind"));
    findButton->setToolTip(QStringLiteral("Find search text"));
    // Buttons in a QDialog are auto-default, so Enter in the search field would click one in
    // addition to sending returnPressed, which already runs the search.
    findButton->setAutoDefault(false);
    m_status = new QLabel(m_searchPanel);
    m_status->setObjectName(QStringLiteral("lblSearchStatus"));
    auto* searchRow = new QHBoxLayout(m_searchPanel);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_searchEdit, 1);
    searchRow->addWidget(m_globalSearch);
    searchRow->addWidget(m_backwardSearch);
    searchRow->addWidget(m_caseSensitive);
    searchRow->addWidget(findButton);
    searchRow->addWidget(m_status, 1);
    m_searchPanel->hide();

    // Text view.
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("vwrLogFile"));
    m_view->setReadOnly(true);
    // Has to come after setReadOnly, which sets interaction flags of its own. Keyboard selection
    // lets the reader move the cursor, and with it the place where the next search starts.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setUndoRedoEnabled(false);
    m_view->setFont(fixedPitchFont(kMinTextSize));
    m_view->setToolTip(QStringLiteral("Use \"+\" to enlarge text size, \"-\" to reduce text size"));
    // The filter sees key presses before the text view does, which is how the keypad keys change
    // the size.
    m_view->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    // Its popup menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("puTextMenu"));
    QMenu* sizeMenu = m_menu->addMenu(QStringLiteral("Text Size"));
    sizeMenu->menuAction()->setObjectName(QStringLiteral("puTextSize"));
    // The group is exclusive by default, so choosing one size clears the mark of the previous one.
    auto* sizeGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        const int size = kTextSizes[i];
        QAction* action = sizeMenu->addAction(QString::number(size));
        action->setObjectName(QStringLiteral("puSize%1").arg(size));
        action->setCheckable(true);
        sizeGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, size] { setTextSize(size); });
        m_sizeActions[i] = action;
    }
    // Applying the present size again changes nothing in the text but sets the check marks to
    // match it.
    connect(sizeMenu, &QMenu::aboutToShow, this, [this] { setTextSize(textSize()); });
    m_refreshAction = m_menu->addAction(QStringLiteral("Refresh from Disk"));
    m_refreshAction->setObjectName(QStringLiteral("puRefresh"));
    m_saveAsAction = m_menu->addAction(QStringLiteral("Save Log File As ..."));
    m_saveAsAction->setObjectName(QStringLiteral("puSaveAs"));
    connect(m_refreshAction, &QAction::triggered, this, &EventLogViewer::refreshFromDisk);
    connect(m_saveAsAction, &QAction::triggered, this, &EventLogViewer::saveLogFileAs);
    connect(m_menu, &QMenu::aboutToShow, this, &EventLogViewer::updateMenuStates);
    // The position arrives in the coordinates of the viewport, not of the outer widget, so the
    // viewport has to do the mapping.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });

    // Bottom strip: the switch at the left, Close kept in the middle.
    m_enableSearch = new QCheckBox(QStringLiteral("&Enable Search"), this);
    m_enableSearch->setObjectName(QStringLiteral("chkEnableSearch"));
    m_enableSearch->setToolTip(QStringLiteral("Show search panel"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    closeButton->setToolTip(QStringLiteral("Close this dialog"));
    // Without this, Enter in the search field could also close the dialog.
    closeButton->setAutoDefault(false);
    auto* strip = new QGridLayout;
    strip->addWidget(m_enableSearch, 0, 0, Qt::AlignLeft);
    strip->addWidget(closeButton, 0, 1, Qt::AlignCenter);
    // Equal stretch goes to the check box's column and to the empty one on the right, which
    // balances it.
    strip->setColumnStretch(0, 1);
    strip->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_searchPanel);
    layout->addWidget(m_view, 1);
    layout->addLayout(strip);

    connect(m_enableSearch, &QCheckBox::toggled, this, &EventLogViewer::setSearchPanelVisible);
    connect(findButton, &QPushButton::clicked, this, &EventLogViewer::find);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &EventLogViewer::find);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Both calls use the menu actions and the view made above, so they have to stay after them.
    setTextSize(kMinTextSize);
    updateMenuStates();
}

bool EventLogViewer::loadFile(const QString& fileName, bool goToEnd)
{
    WaitCursor busy;
    QString text;
    // On failure the earlier text, file name and search direction all remain.
    if (!readTextFile(fileName, text))
        return false;
    m_view->setPlainText(text);
    if (goToEnd) {
        // The end of the text: after a final line break that is the first
        // column of the last line, and a backward search from there sees every line.
        m_view->moveCursor(QTextCursor::End);
        m_view->ensureCursorVisible();
        // Moving to the end of a long last line can scroll the view sideways; this brings the line
        // starts back into sight.
        m_view->horizontalScrollBar()->setValue(0);
    }
    // The direction follows the cursor: from the end there is text only above, from the start only
    // below. This replaces whatever direction was ticked before.
    m_backwardSearch->setChecked(goToEnd);
    // Set only once the text is in the view, then passed to the menu, so refresh and save are not
    // offered for a file that failed to load.
    m_fileName = fileName;
    updateMenuStates();
    return true;
}

void EventLogViewer::refreshFromDisk()
{
    if (m_fileName.isEmpty())
        return;
    // setPlainText resets both the cursor and the scroll position, so they are noted first. Only
    // the position is kept, not a selection.
    const int position = m_view->textCursor().position();
    const int scroll = m_view->verticalScrollBar()->value();
    WaitCursor busy;
    QString text;
    if (!readTextFile(m_fileName, text)) {
        messageBox(L1(kUnableToLoad) + m_fileName, MessageType::Warning, mbOK, this);
        return;
    }
    m_view->setPlainText(text);
    QTextCursor cursor = m_view->textCursor();
    // The file may have become shorter. characterCount() includes the closing paragraph separator,
    // so "abc" counts 4 and its last valid position is 3; an empty document counts 1 and gives 0.
    cursor.setPosition(std::min(position, m_view->document()->characterCount() - 1));
    m_view->setTextCursor(cursor);
    // Comes after setTextCursor, which can scroll to show the cursor and would undo the restored
    // position.
    m_view->verticalScrollBar()->setValue(scroll);
}

void EventLogViewer::saveLogFileAs()
{
    if (m_fileName.isEmpty())
        return;
    const QString target = FileDialogs::getSaveFileName(this, L1(kSaveAsTitle), QFileInfo(m_fileName).absolutePath(),
                                                         L1(kSaveAsFilter), QStringLiteral("txt"));
    // An empty name means no target was chosen, so nothing is copied and nothing is said.
    if (target.isEmpty())
        return;
    // Checked after the dialog closes, since the file can disappear while the user is choosing a
    // name.
    if (!QFileInfo::exists(m_fileName)) {
        messageBox(L1(kSourceFile) + m_fileName + L1(kDoesNotExist), MessageType::Warning, mbOK, this);
        return;
    }
    // Copies the file on disk and not the text in the view, so the original bytes and line ends
    // are kept and lines added since loading are included.
    const std::error_code ec = copyReplacing(m_fileName, target);
    if (ec) {
        // Reads, for example, "Copy of a.txt to", then the target with " failed." on the next
        // line, then "[Error Code: 13]" on the last.
        messageBox(L1(kCopyOf) + m_fileName + L1(kCopyTo) + QStringLiteral("\r\n") + target + L1(kCopyFailed) +
                        QStringLiteral("\r\n") + L1(kErrorCode) + QString::number(ec.value()) + QLatin1Char(']'),
                    MessageType::Warning, mbOK, this);
    }
}

void EventLogViewer::find()
{
    const QString text = m_searchEdit->text();
    if (text.isEmpty()) {
        messageBox(L1(kEnterSearchText), MessageType::Information, mbOK, this);
        m_searchEdit->setFocus();
        return;
    }
    const bool backwards = m_backwardSearch->isChecked();
    QTextDocument::FindFlags flags;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    if (m_caseSensitive->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    // This is a copy, so an unsuccessful search leaves the view's cursor alone. When the last
    // match is still selected, the search goes on beyond it, so pressing Find again steps to the
    // next one.
    QTextCursor from = m_view->textCursor();
    // A global search starts from the edge of the document each time: it gives the first match
    // going forwards or the last going backwards, wherever the cursor is.
    if (m_globalSearch->isChecked())
        from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);

    const QTextCursor found = m_view->document()->find(text, from, flags);
    // A null cursor means no match between the start point and the end of the document in that
    // direction; the search does not wrap round.
    if (found.isNull()) {
        setStatus(L1(kTextNotFound), Qt::red);
        return;
    }
    m_view->setTextCursor(found);
    m_view->ensureCursorVisible();
    const QTextBlock block = m_view->document()->findBlock(found.selectionStart());
    const int line = block.blockNumber() + 1;
    const int column = found.selectionStart() - block.position() + 1;
    setStatus(L1(kFoundAtLine) + QString::number(line) + L1(kFoundCol) + QString::number(column), Qt::darkGreen);
}

// The view's font is the only record of the current size, so there is no second value to keep in
// step.
int EventLogViewer::textSize() const { return m_view->font().pointSize(); }

void EventLogViewer::setTextSize(int pointSize)
{
    // Values outside the range are moved to its nearest end: 15 becomes 12. A value in between,
    // such as 9, is applied but leaves no menu entry checked.
    pointSize = std::clamp(pointSize, kMinTextSize, kMaxTextSize);
    QFont font = m_view->font();
    font.setPointSize(pointSize);
    m_view->setFont(font);
    // setChecked does not emit triggered, the signal the entries are connected to, so this does
    // not call back into setTextSize.
    for (int i = 0; i < 3; ++i)
        m_sizeActions[i]->setChecked(kTextSizes[i] == pointSize);
}

// The search direction is not restored here, because loadFile sets it from the place where the
// text opens.
void EventLogViewer::readSettings()
{
    const IniFile ini(settingsPath());
    m_globalSearch->setChecked(ini.readBool(kSection, kGlobalSearch, false));
    m_caseSensitive->setChecked(ini.readBool(kSection, kCaseSensitive, false));
    m_searchEdit->setText(QString::fromStdString(ini.readString(kSection, kSearchStr, "")));
    const bool showSearch = ini.readBool(kSection, kShowSearch, false);
    m_enableSearch->setChecked(showSearch);
    // toggled is sent only when the check box changes, so a stored "off" on an unticked box would
    // not reach the panel. Calling directly covers that case, and a second call with the same
    // value does no harm.
    setSearchPanelVisible(showSearch);
}

void EventLogViewer::writeSettings() const
{
    IniFile ini(settingsPath());
    ini.writeBool(kSection, kShowSearch, m_enableSearch->isChecked());
    ini.writeBool(kSection, kGlobalSearch, m_globalSearch->isChecked());
    ini.writeBool(kSection, kSearchBackwards, m_backwardSearch->isChecked());
    ini.writeBool(kSection, kCaseSensitive, m_caseSensitive->isChecked());
    // Stores what is in the field at closing, whether or not it was searched for.
    ini.writeString(kSection, kSearchStr, m_searchEdit->text().toStdString());
}

bool EventLogViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the numeric keypad's plus and minus change the size; the same characters on the
        // main keys go on to the text view.
        if (key->modifiers() & Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Plus) {
                // At the largest size the key does nothing but is still consumed, so the text view
                // does not get it; minus works the same way at the smallest.
                if (textSize() < kMaxTextSize)
                    setTextSize(textSize() + kTextSizeStep);
                return true;
            }
            if (key->key() == Qt::Key_Minus) {
                if (textSize() > kMinTextSize)
                    setTextSize(textSize() - kTextSizeStep);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("lblSearchFor")) {
        // The click is not consumed: it goes on to the base class below after the focus has moved.
        m_searchEdit->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void EventLogViewer::setSearchPanelVisible(bool visible)
{
    m_searchPanel->setVisible(visible);
    // Showing the panel puts the caret in the search field, so typing can start at once; hiding it
    // sets no focus.
    if (visible)
        m_searchEdit->setFocus();
}

void EventLogViewer::setStatus(const QString& text, const QColor& color)
{
    QPalette palette = m_status->palette();
    // A label draws its text in the WindowText role, so this colours only the status label and not
    // the rest of the panel.
    palette.setColor(QPalette::WindowText, color);
    m_status->setPalette(palette);
    m_status->setText(text);
}

// Runs at construction, after a load and each time the menu is about to open, so the entries match
// the file name at that moment.
void EventLogViewer::updateMenuStates()
{
    const bool open = !m_fileName.isEmpty();
    m_refreshAction->setEnabled(open);
    m_saveAsAction->setEnabled(open);
}

void viewLogFile(QWidget* parent, const QString& fileName, bool goToEnd, const QString& captionPrefix)
{
    EventLogViewer window(parent);
    // An empty prefix gives the standard "View Log: " caption; any other is joined to the file
    // name with one space.
    window.setWindowTitle(captionPrefix.isEmpty() ? L1(kCaptionPrefix) + fileName
                                                  : captionPrefix + QLatin1Char(' ') + fileName);
    // Comes before the load, so the stored settings are in place before loadFile sets the search
    // direction for this file.
    window.readSettings();
    // A failed load is reported over the parent, as the dialog has not been shown. The early
    // return also leaves the stored settings untouched.
    if (!window.loadFile(fileName, goToEnd)) {
        const QString message = L1(kUnableToLoad) + fileName;
        messageBox(message, MessageType::Warning, mbOK, parent);
        logEvent(kLogSource, message.toStdString(), llNormal);
        return;
    }
    // Restoring a visible search panel gives the focus to its field. It is taken back here so that
    // the size keys and scrolling work as soon as the dialog opens.
    window.textView()->setFocus();
    window.exec();
    // exec() returns once the dialog closes, by whichever way, and the window object still exists,
    // so its check boxes and search text can be read here.
    window.writeSettings();
    logEvent(kLogSource, (L1(kFileViewed) + fileName + L1(kFileViewedEnd)).toStdString(), llDebug);
}

} // namespace tvx::app
