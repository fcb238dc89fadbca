/*
 * Shows message boxes, or answers them from a queue when an answer is waiting. messageBox tells
 * the observer first, then takes a queued answer, and builds and runs a MessageDialog only when
 * the queue is empty. coreMessageCallback wraps messageBox for the core and translates the core's
 * message kinds, button sets and answers.
 */
#include "app/widgets/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tvx::app {

namespace {

// One row of kButtons, whose order sets the buttons from left to right and also settles the
// default when OK, Yes and Retry are all absent.
struct ButtonInfo {
    MessageButton Button;
    const char* Text;
};

// The fixed order of the buttons.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes"},       {mbNo, "&No"},         {mbOK, "OK"},          {mbCancel, "Cancel"},
    {mbAbort, "&Abort"},   {mbRetry, "&Retry"},   {mbIgnore, "&Ignore"}, {mbAll, "&All"},
    {mbNoToAll, "N&o to All"}, {mbYesToAll, "Yes to &All"}, {mbHelp, "&Help"},
};

// Each tab becomes eight blanks whatever column it stands in.
QString plainText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    return text;
}

QStyle::StandardPixmap iconFor(MessageType type)
{
    switch (type) {
    case MessageType::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageType::Error: return QStyle::SP_MessageBoxCritical;
    case MessageType::Information: return QStyle::SP_MessageBoxInformation;
    case MessageType::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case MessageType::Custom: break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

QString MessageDialog::captionFor(MessageType type)
{
    switch (type) {
    case MessageType::Warning: return QStringLiteral("Warning");
    case MessageType::Error: return QStringLiteral("Error");
    case MessageType::Information: return QStringLiteral("Information");
    case MessageType::Confirmation: return QStringLiteral("Confirm");
    case MessageType::Custom: break;
    }
    return QString::fromLatin1(kApplicationTitle);
}

// Abort, Retry and Ignore give Retry; No and Cancel give No, the earlier of the two in kButtons.
// An empty set gives OK.
MessageButton MessageDialog::defaultButton(MessageButtons buttons)
{
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    if (buttons & mbRetry) return mbRetry;
    for (const auto& b : kButtons)
        if (buttons & b.Button) return b.Button;
    return mbOK;
}

// The answer when the box is closed without a button. Yes and No give No; Abort, Retry and Ignore
// fall through to defaultButton and give Retry.
MessageButton MessageDialog::escapeButton(MessageButtons buttons)
{
    if (buttons & mbCancel) return mbCancel;
    if (buttons & mbNo) return mbNo;
    if (buttons & mbOK) return mbOK;
    return defaultButton(buttons);
}

// An empty set becomes OK, so there is always a button to press. m_pressed is computed from
// m_buttons, so the class must declare m_buttons first.
MessageDialog::MessageDialog(QWidget* parent, const QString& text, MessageType type, MessageButtons buttons)
    : QDialog(parent), m_buttons(buttons ? buttons : mbOK), m_pressed(escapeButton(m_buttons))
{
    setObjectName(QStringLiteral("TMessageForm"));
    setWindowTitle(captionFor(type));
    setModal(true);
    auto* top = new QHBoxLayout;
    if (type != MessageType::Custom) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(style()->standardIcon(iconFor(type)).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto* message = new QLabel(plainText(text), this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The parent's screen is used so that the width limit fits the monitor the box belongs to;
    // 1920 available pixels allow a text 960 wide before it wraps.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        message->setMaximumWidth(screen->availableGeometry().width() / 2);
    top->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const MessageButton def = defaultButton(m_buttons);
    for (const auto& b : kButtons) {
        if (!(m_buttons & b.Button))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(b.Text), this);
        // The object name is the caption without ampersands and blanks, so "Yes to &All" becomes
        // "YestoAll" with a small t.
        button->setObjectName(QString::fromLatin1(b.Text).remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
        button->setDefault(b.Button == def);
        const MessageButton which = b.Button;
        connect(button, &QPushButton::clicked, this, [this, which] {
            m_pressed = which;
            // Every button, No and Cancel included, ends the dialog as Accepted, so the answer
            // must be read from pressed(), not from exec(). Going through reject() would overwrite
            // m_pressed.
            done(QDialog::Accepted);
        });
        row->addWidget(button);
    }
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
}

// Esc and the window's close button arrive here.
void MessageDialog::reject()
{
    m_pressed = escapeButton(m_buttons);
    QDialog::reject();
}

std::deque<MessageButton>& MessageService::queue()
{
    static std::deque<MessageButton> q;
    return q;
}

MessageService::Observer& MessageService::observer()
{
    static Observer o;
    return o;
}

void MessageService::setNextAnswer(MessageButton answer) { queue().push_back(answer); }
void MessageService::clearAnswers() { queue().clear(); }
bool MessageService::hasQueuedAnswer() { return !queue().empty(); }
void MessageService::setObserver(Observer o) { observer() = std::move(o); }

MessageButton messageBox(const QString& text, MessageType type, MessageButtons buttons, QWidget* parent)
{
    // Called before the queue is looked at, so the observer also sees messages that a queued
    // answer settles.
    if (MessageService::observer())
        MessageService::observer()(text, type, buttons);
    auto& q = MessageService::queue();
    if (!q.empty()) {
        // The answer is returned as queued, without a comparison with the buttons asked for.
        const MessageButton answer = q.front();
        q.pop_front();
        return answer;
    }
    // Still null when no window of the program is active; the dialog then takes its width limit
    // from the primary screen.
    if (!parent)
        parent = QApplication::activeWindow();
    MessageDialog form(parent, text, type, buttons);
    form.exec();
    return form.pressed();
}

UserMessageFn coreMessageCallback(QWidget* parent)
{
    // The callback keeps the bare pointer, so a parent passed here must outlive it. With null,
    // messageBox looks up the active window at each call.
    return [parent](const std::string& text, UserMessageKind kind, UserMessageButtons buttons) {
        MessageType type = MessageType::Information;
        switch (kind) {
        case UserMessageKind::Information: type = MessageType::Information; break;
        case UserMessageKind::Warning: type = MessageType::Warning; break;
        case UserMessageKind::Error: type = MessageType::Error; break;
        case UserMessageKind::Confirmation: type = MessageType::Confirmation; break;
        }
        const MessageButtons set = buttons == UserMessageButtons::YesNo ? (mbYes | mbNo) : mbOK;
        const MessageButton pressed = messageBox(QString::fromStdString(text), type, set, parent);
        // Closing a Yes/No box with Esc arrives as mbNo and so gives No; whatever is neither Yes
        // nor No becomes Ok.
        if (pressed == mbYes) return MessageAnswer::Yes;
        if (pressed == mbNo) return MessageAnswer::No;
        return MessageAnswer::Ok;
    };
}

} // namespace tvx::app
