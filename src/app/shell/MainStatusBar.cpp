/*
 * Draws the main window's status bar: a message panel that stretches, a status lamp, two record
 * counts and the CAPS/NUM display. Report status arrives through setStatusInfo, which fills the
 * texts, picks the lamp and swaps the panel hints. An audit engine drives the progress display
 * through bindLoadEvents: the begin event puts a progress bar in the message panel's place, the
 * end event holds it for a moment, and finishLoad then restores the message and emits
 * loadFinished. Mouse moves and tooltip requests are mapped to panels by geometry, and an
 * application-wide event filter works out the lock key states from key presses.
 */
#include "app/shell/MainStatusBar.h"
#include "app/widgets/ElidingLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "core/engine/AuditEngine.h"

namespace tvx::app {

namespace {

const char* const kBarHint = "System status information";
const char* const kMessageHint = "Status Information";
const char* const kKeyboardHint = "CAPS and NumLock state";
const char* const kLoadingHint = "Loading Audit";
const char* const kLoadOk = "Load Audit OK";
const char* const kLoadFailed = "Load FAILED";
const char* const kCapsText = "CAPS";
const char* const kNumText = "NUM";

// Hints for the lamp and the two counts. statusHintsFor picks the lamp's text by report kind and
// image index, so the same lamp can mean different things for single-day and multi-day reports.
const char* const kHintNoAuditFile = "No audit file loaded.";
const char* const kHintTemplateUnchanged = "Audit file loaded - template settings unchanged.";
const char* const kHintTemplateChanged = "Audit file loaded - template settings CHANGED.";
const char* const kHintNoAuditFiles = "No audit files are loaded.";
const char* const kHintMultipleFiles = "Multiple audit files loaded.";
const char* const kHintDamagedFile = "Audit file loaded - damaged: the message says what is wrong.";
const char* const kHintDaysMissing = "Multiple audit files loaded - some days missing or damaged.";
const char* const kHintRecords = "Count of records in the audit file.";
const char* const kHintDisplayed = "Count of displayed audit records.";

// A count panel asks for 130 pixels and can be squeezed to 100, whatever its text, so the layout
// does not jump when a count gains a digit.
constexpr int kTextPanelWidth = 130;
constexpr int kTextPanelMinWidth = 100;
constexpr int kImagePanelWidth = 15;
constexpr int kSpacerWidth = 5;
constexpr int kImageSize = 11;

// A text panel with a set width that the bar may shrink to a minimum.
class TextPanel final : public QLabel {
public:
    TextPanel(int width, int minWidth, QWidget* parent) : QLabel(parent), m_width(width), m_minWidth(minWidth)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Only the width is fixed here; the height still follows the label's font and frame.
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    // Without this override the label would report the width of its text as its minimum, and a
    // long text could keep the bar, and so the window, from shrinking.
    QSize minimumSizeHint() const override { return {m_minWidth, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
    int m_minWidth;
};

// The status images: small lamps, one colour each.
QPixmap statusImage(int index)
{
    static const QColor colours[MainStatusBar::kImageCount] = {
        QColor(160, 160, 160), QColor(0, 170, 0), QColor(230, 160, 0), QColor(220, 40, 30),
        QColor(30, 90, 220), QColor(0, 170, 190), QColor(170, 40, 170), QColor(60, 60, 60),
    };
    QPixmap pixmap(kImageSize, kImageSize);
    // A new pixmap holds undefined pixels, so it is cleared first; the corners around the circle
    // stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colours[index].darker(150));
    painter.setBrush(colours[index]);
    // The half-pixel inset leaves room for the outline, which is one pixel wide and centred on the
    // ellipse's edge: with size 11 the ellipse runs from 0.5 to 10.5 and the outline covers 0 to
    // 11, so nothing is clipped.
    painter.drawEllipse(QRectF(0.5, 0.5, kImageSize - 1.0, kImageSize - 1.0));
    return pixmap;
}

bool isKeypadNavigation(int key)
{
    switch (key) {
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Insert:
    case Qt::Key_Delete: case Qt::Key_Clear:
        return true;
    default:
        return false;
    }
}

} // namespace

// Maps report kind and lamp to the hints of the lamp and count panels. An unknown kind gives
// nullopt, which makes the caller keep its present hints, while skNoReport gives empty hints that
// clear them. An unlisted image index, such as -1, keeps the count hints and leaves only the lamp
// without one.
std::optional<StatusHints> statusHintsFor(int kind, int imageIndex)
{
    const StatusHints countHints{QString(), QString::fromLatin1(kHintRecords), QString::fromLatin1(kHintDisplayed)};
    auto withImage = [&](const char* image) {
        StatusHints hints = countHints;
        hints.image = image ? QString::fromLatin1(image) : QString();
        return hints;
    };
    switch (kind) {
    case skNoReport:
        return StatusHints{};
    case skSingleDayReport:
        switch (imageIndex) {
        case 0: return withImage(kHintNoAuditFile);
        case 1: return withImage(kHintTemplateUnchanged);
        case kDamagedFileImage: return withImage(kHintDamagedFile);
        case 3: return withImage(kHintTemplateChanged);
        default: return withImage(nullptr);
        }
    case skMultiDayReport:
        switch (imageIndex) {
        case 0: return withImage(kHintNoAuditFiles);
        case 1: return withImage(kHintMultipleFiles);
        case kDamagedFileImage: return withImage(kHintDaysMissing);
        default: return withImage(nullptr);
        }
    default:
        return std::nullopt;
    }
}

// Infers the lock states from key presses alone and returns the updated copy. A state stays unset
// until some key proves it: a keypad key settles NumLock, a cased letter settles CapsLock.
LockKeys updateLockKeys(LockKeys keys, const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return keys;
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock) {
        std::optional<bool>& lock = key == Qt::Key_CapsLock ? keys.caps : keys.num;
        // An unset state has nothing to flip, so it stays unset. Auto-repeat is skipped because
        // holding the key down would otherwise toggle the state again and again.
        if (!event.isAutoRepeat() && lock)
            lock = !*lock;
        return keys;
    }
    if (mods & Qt::KeypadModifier) {
        // With Shift held the keypad swaps digits and navigation; say nothing then.
        if (!(mods & Qt::ShiftModifier)) {
            if (key >= Qt::Key_0 && key <= Qt::Key_9)
                keys.num = true;
            else if (isKeypadNavigation(key))
                keys.num = false;
        }
        return keys;
    }
    // With these modifiers the text may be a control character or a shortcut, so its case says
    // nothing about CapsLock.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return keys;
    const QString text = event.text();
    // Letters without separate cases prove nothing and are passed over. For the others, CapsLock
    // is on when case and Shift disagree: "A" without Shift or "a" with Shift means on; "a"
    // without Shift or "A" with Shift means off.
    if (text.size() == 1) {
        const QChar c = text.at(0);
        if (c.isLetter() && c.toUpper() != c.toLower())
            keys.caps = c.isUpper() != bool(mods & Qt::ShiftModifier);
    }
    return keys;
}

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("dxStatusBarMain"));
    setToolTip(QString::fromLatin1(kBarHint));
    // Move events are needed with no button pressed, so that a visible tooltip can follow the
    // pointer from panel to panel.
    setMouseTracking(true);

    m_messagePanel = new QWidget(this);
    m_messagePanel->setObjectName(QStringLiteral("dxStatusBarMainPanel0"));
    auto* messageLayout = new QHBoxLayout(m_messagePanel);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    // The message gives way to the counts: a long one is cut, never the counts.
    m_message = new ElidingLabel(m_messagePanel);
    m_message->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    messageLayout->addWidget(m_message);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("dxStatusBarMainPanel1"));
    m_image->setFixedWidth(kImagePanelWidth);
    m_image->setAlignment(Qt::AlignCenter);

    m_records = new TextPanel(kTextPanelWidth, kTextPanelMinWidth, this);
    m_records->setObjectName(QStringLiteral("dxStatusBarMainPanel2"));
    m_displayed = new TextPanel(kTextPanelWidth, kTextPanelMinWidth, this);
    m_displayed->setObjectName(QStringLiteral("dxStatusBarMainPanel3"));

    m_keyboard = new QFrame(this);
    m_keyboard->setObjectName(QStringLiteral("dxStatusBarMainPanel4"));
    m_keyboard->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* keyboardLayout = new QHBoxLayout(m_keyboard);
    keyboardLayout->setContentsMargins(4, 0, 4, 0);
    m_caps = new QLabel(QString::fromLatin1(kCapsText), m_keyboard);
    m_num = new QLabel(QString::fromLatin1(kNumText), m_keyboard);
    keyboardLayout->addWidget(m_caps);
    keyboardLayout->addWidget(m_num);

    m_spacer = new QWidget(this);
    m_spacer->setObjectName(QStringLiteral("dxStatusBarMainPanel5"));
    m_spacer->setFixedWidth(kSpacerWidth);

    // The panels let the mouse through, so the bar sees every move and every
    // tooltip request and answers with the hint of the panel underneath.
    for (int p = 0; p < PanelCount; ++p)
        panelWidget(p)->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The stretch factor gives this panel the width that the permanent panels on the right leave
    // over.
    addWidget(m_messagePanel, 1);
    // A passing message (a menu or toolbar tip) takes panel 0's place while
    // it shows, instead of being drawn over the panel's own text.
    // A warning about the report's data (the amber lamp) stays readable: a
    // passing tip does not cover it.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_messagePanel->setVisible(message.isEmpty() || m_imageIndex == kDamagedFileImage);
    });
    addPermanentWidget(m_image);
    addPermanentWidget(m_records);
    addPermanentWidget(m_displayed);
    addPermanentWidget(m_keyboard);
    addPermanentWidget(m_spacer);

    m_hints[pnlMessage] = QString::fromLatin1(kMessageHint);
    m_hints[pnlKeyboard] = QString::fromLatin1(kKeyboardHint);

    // Keeps the finished progress bar on view for kLoadEndHoldMs before finishLoad takes it away.
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kLoadEndHoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &MainStatusBar::finishLoad);

    // Must come after the panels and the hold timer exist, since setStatusInfo uses them all.
    // Index -1 selects no lamp and shows an empty sunken frame.
    setStatusInfo(skNoReport, -1, QString(), QString(), QString());
    showLockKeys();
    // Filtering at the application lets the bar see key presses whichever widget has the focus.
    if (qApp)
        qApp->installEventFilter(this);
}

MainStatusBar::~MainStatusBar()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// The one place that ties panel numbers to widgets; an unknown number gives null, which panelRect
// turns into an empty rectangle.
QWidget* MainStatusBar::panelWidget(int panel) const
{
    switch (panel) {
    case pnlMessage: return m_messagePanel;
    case pnlImage: return m_image;
    case pnlRecords: return m_records;
    case pnlDisplayed: return m_displayed;
    case pnlKeyboard: return m_keyboard;
    case pnlSpacer: return m_spacer;
    default: return nullptr;
    }
}

void MainStatusBar::setStatusInfo(int kind, int imageIndex, const QString& messageText, const QString& recordsText,
                                   const QString& displayedText)
{
    m_message->setFullText(messageText);
    // While the end of a load is being held, the message label is hidden behind the progress bar.
    // The flag tells finishLoad to reveal this text instead of replacing it with the load result.
    if (m_holdTimer->isActive())
        m_messageSetDuringHold = true;
    m_imageIndex = imageIndex;
    // A passing tip may have hidden the panel already, and the messageChanged handler runs only
    // when the tip changes, so the warning is brought back here at once.
    if (imageIndex == kDamagedFileImage)
        m_messagePanel->setVisible(true);
    if (imageIndex >= 0 && imageIndex < kImageCount) {
        m_image->setFrameStyle(QFrame::NoFrame);
        m_image->setPixmap(statusImage(imageIndex));
    } else {
        m_image->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_image->clear();
    }
    m_records->setText(recordsText);
    m_displayed->setText(displayedText);
    // The message and keyboard hints are set once in the constructor and are not touched here.
    if (const auto hints = statusHintsFor(kind, imageIndex)) {
        m_hints[pnlImage] = hints->image;
        m_hints[pnlRecords] = hints->records;
        m_hints[pnlDisplayed] = hints->displayed;
    }
}

void MainStatusBar::bindLoadEvents(tvx::AuditEngine& audit)
{
    // The handlers stay in the engine, which may outlive the bar, so they hold a guarded pointer
    // and do nothing once the bar is gone.
    QPointer<MainStatusBar> bar(this);
    audit.OnLoadBegin = [bar](tvx::AuditEngine*, int percent, const std::string& fileName) {
        if (bar)
            bar->loadBegin(percent, QString::fromStdString(fileName));
    };
    audit.OnLoadProgress = [bar](tvx::AuditEngine*, int percent) {
        if (bar)
            bar->loadProgress(percent);
    };
    audit.OnLoadEnd = [bar](tvx::AuditEngine*, int percent, bool success) {
        if (bar)
            bar->loadEnd(percent, success);
    };
}

// Gives the complete message even when the label shows it cut short; the lamp and the spacer have
// no text.
QString MainStatusBar::panelText(int panel) const
{
    switch (panel) {
    case pnlMessage: return m_message->fullText();
    case pnlRecords: return m_records->text();
    case pnlDisplayed: return m_displayed->text();
    case pnlKeyboard: return m_caps->text() + QLatin1Char(' ') + m_num->text();
    default: return QString();
    }
}

QString MainStatusBar::panelHint(int panel) const
{
    if (panel < 0 || panel >= PanelCount)
        return QString();
    // The order matters: during a load the label is hidden, so the loading hint goes before the
    // cut-off message, and the fixed hint is used only when the message fits.
    if (panel == pnlMessage && m_progress)
        return QString::fromLatin1(kLoadingHint);
    if (panel == pnlMessage && m_message->isElided())
        return m_message->fullText();
    return m_hints[panel];
}

QRect MainStatusBar::panelRect(int panel) const
{
    // The panels are direct children of the bar, so their geometry is already in the bar's
    // coordinates. A hidden panel yields an empty rectangle, which contains no point, so panelAt
    // cannot hit it.
    const QWidget* w = panelWidget(panel);
    return w && w->isVisible() ? w->geometry() : QRect();
}

int MainStatusBar::panelAt(const QPoint& pos) const
{
    for (int p = 0; p < PanelCount; ++p)
        if (panelRect(p).contains(pos))
            return p;
    return -1;
}

void MainStatusBar::mouseMoveEvent(QMouseEvent* e)
{
    const int panel = panelAt(e->position().toPoint());
    if (panel != m_hoverPanel) {
        m_hoverPanel = panel;
        // A move only changes a tooltip that is already showing; the first one still waits for
        // Qt's usual delay and arrives through event().
        if (QToolTip::isVisible()) {
            const QString hint = panel >= 0 ? panelHint(panel) : toolTip();
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(e->globalPosition().toPoint(), hint, this, panelRect(panel));
        }
    }
    QStatusBar::mouseMoveEvent(e);
}

bool MainStatusBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        m_hoverPanel = panelAt(help->pos());
        const QString hint = m_hoverPanel >= 0 ? panelHint(m_hoverPanel) : toolTip();
        // Outside the panels the bar's own tooltip is used. The panel rectangle given to showText
        // makes Qt hide the tip once the pointer leaves that panel.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, panelRect(m_hoverPanel));
        return true;
    }
    return QStatusBar::event(e);
}

bool MainStatusBar::eventFilter(QObject* watched, QEvent* e)
{
    // An unhandled key press travels up the parents and passes the
    // application filter once for each: take it once.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The address alone is not enough, because a later event can reuse the same memory; the
        // timestamp tells the two apart. Without this test one CapsLock press could toggle the
        // state several times.
        if (e != m_lastKeyEvent || key->timestamp() != m_lastKeyTimestamp) {
            m_lastKeyEvent = e;
            m_lastKeyTimestamp = key->timestamp();
            const LockKeys keys = updateLockKeys(m_lockKeys, *key);
            if (!(keys == m_lockKeys)) {
                m_lockKeys = keys;
                showLockKeys();
            }
        }
    }
    // The base class does not consume the event, so the key still reaches its receiver.
    return QStatusBar::eventFilter(watched, e);
}

void MainStatusBar::showLockKeys()
{
    // A state that is not yet known is shown dimmed, the same as off.
    m_caps->setEnabled(m_lockKeys.caps.value_or(false));
    m_num->setEnabled(m_lockKeys.num.value_or(false));
}

void MainStatusBar::loadBegin(int percent, const QString& /*fileName*/)
{
    // A load that starts during the previous one's hold takes over the existing bar; left running,
    // the timer would delete that bar in the middle of the new load.
    m_holdTimer->stop();
    if (!m_progress) {
        m_progress = new QProgressBar(m_messagePanel);
        m_progress->setObjectName(QStringLiteral("LoadProgressBar"));
        m_progress->setRange(0, 100);
        m_progress->setToolTip(QString::fromLatin1(kLoadingHint));
        m_messagePanel->layout()->addWidget(m_progress);
    }
    m_progress->setValue(std::clamp(percent, 0, 100));
    m_message->hide();
    m_progress->show();
    // Paints immediately, since a load that keeps the thread busy would not let the event loop
    // draw the bar.
    m_progress->repaint();
}

void MainStatusBar::loadProgress(int percent)
{
    // Progress outside a load, before loadBegin or after finishLoad, has no bar to move and is
    // dropped.
    if (!m_progress)
        return;
    // The load reports every 20th record; the bar is drawn only when its
    // percentage moves, at most a hundred times per load.
    const int value = std::clamp(percent, 0, 100);
    if (value == m_progress->value())
        return;
    m_progress->setValue(value);
    m_progress->repaint();
}

void MainStatusBar::loadEnd(int percent, bool success)
{
    m_lastLoadOk = success;
    // Only messages set from here on count as newer than the load result, so an earlier one does
    // not keep the result from being shown.
    m_messageSetDuringHold = false;
    // With no bar on view there is nothing to hold, so the result is shown and loadFinished
    // emitted before this call returns.
    if (!m_progress) {
        finishLoad();
        return;
    }
    m_progress->setValue(std::clamp(percent, 0, 100));
    m_progress->repaint();
    m_holdTimer->start();
}

void MainStatusBar::finishLoad()
{
    // Deleting the widget also takes it out of the layout, and deleting null is harmless when no
    // bar was made. The pointer is cleared because panelHint and loadProgress read it as "a load
    // is on view".
    delete m_progress;
    m_progress = nullptr;
    // A status message given while the bar was held came after the end of
    // the load and stands; otherwise the panel tells how the load went.
    if (!m_messageSetDuringHold)
        m_message->setFullText(QString::fromLatin1(m_lastLoadOk ? kLoadOk : kLoadFailed));
    m_messageSetDuringHold = false;
    m_message->show();
    // Emitted last, so receivers find the message back in place and the bar ready for another
    // load.
    emit loadFinished(m_lastLoadOk);
}

} // namespace tvx::app
