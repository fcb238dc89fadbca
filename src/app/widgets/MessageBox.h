#pragma once
// The program's message box: the one way the program asks or tells the user
// something. Tests queue answers with MessageService::setNextAnswer, so no
// real click is ever needed.

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>

#include "core/util/UserMessages.h"

class QWidget;

namespace tvx::app {

// The kinds of box; each has its caption and icon.
enum class MessageType { Warning, Error, Information, Confirmation, Custom };

// Buttons, in the order they appear.
enum MessageButton : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8, mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using MessageButtons = unsigned;

// The application title shown as the caption of custom boxes.
inline const char* const kApplicationTitle = "Tallyvox for XStudio/DCS/Maestro";

// The box itself: captions by kind, a system icon, the text word-wrapped to
// at most half the screen width, the buttons in one centred row.
class MessageDialog final : public QDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& text, MessageType type, MessageButtons buttons);
    // The button that closed the box.
    MessageButton pressed() const { return m_pressed; }
    static QString captionFor(MessageType type);
    static MessageButton defaultButton(MessageButtons buttons);
    static MessageButton escapeButton(MessageButtons buttons);

protected:
    void reject() override;

private:
    MessageButtons m_buttons;
    MessageButton m_pressed;
};

// Answers queued by tests; each box takes the first queued answer instead of
// being shown. The observer, when set, sees every box (text, type, buttons).
class MessageService final {
public:
    static void setNextAnswer(MessageButton answer);
    static void clearAnswers();
    static bool hasQueuedAnswer();
    using Observer = std::function<void(const QString& text, MessageType type, MessageButtons buttons)>;
    static void setObserver(Observer observer);

private:
    friend MessageButton messageBox(const QString&, MessageType, MessageButtons, QWidget*);
    static std::deque<MessageButton>& queue();
    static Observer& observer();
};

// Shows the box centred on the active window (or parent) and returns the
// pressed button. "\r\n" in a text is a line break.
MessageButton messageBox(const QString& text, MessageType type, MessageButtons buttons, QWidget* parent = nullptr);

// The core's way of asking the user, answered by messageBox.
UserMessageFn coreMessageCallback(QWidget* parent = nullptr);

} // namespace tvx::app
