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

struct ButtonInfo {
    TMsgDlgBtn Button;
    const char* Text;
};

// The fixed order of the buttons.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes"},       {mbNo, "&No"},         {mbOK, "OK"},          {mbCancel, "Cancel"},
    {mbAbort, "&Abort"},   {mbRetry, "&Retry"},   {mbIgnore, "&Ignore"}, {mbAll, "&All"},
    {mbNoToAll, "N&o to All"}, {mbYesToAll, "Yes to &All"}, {mbHelp, "&Help"},
};

QString PlainText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    return text;
}

QStyle::StandardPixmap IconFor(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::Error: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::Information: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::Custom: break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

QString TMessageForm::captionFor(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning: return QStringLiteral("Warning");
    case TMsgDlgType::Error: return QStringLiteral("Error");
    case TMsgDlgType::Information: return QStringLiteral("Information");
    case TMsgDlgType::Confirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::Custom: break;
    }
    return QString::fromLatin1(kApplicationTitle);
}

TMsgDlgBtn TMessageForm::defaultButton(TMsgDlgButtons buttons)
{
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    if (buttons & mbRetry) return mbRetry;
    for (const auto& b : kButtons)
        if (buttons & b.Button) return b.Button;
    return mbOK;
}

TMsgDlgBtn TMessageForm::escapeButton(TMsgDlgButtons buttons)
{
    if (buttons & mbCancel) return mbCancel;
    if (buttons & mbNo) return mbNo;
    if (buttons & mbOK) return mbOK;
    return defaultButton(buttons);
}

TMessageForm::TMessageForm(QWidget* parent, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
    : QDialog(parent), m_buttons(buttons ? buttons : mbOK), m_pressed(escapeButton(m_buttons))
{
    setObjectName(QStringLiteral("TMessageForm"));
    setWindowTitle(captionFor(type));
    setModal(true);
    auto* top = new QHBoxLayout;
    if (type != TMsgDlgType::Custom) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(style()->standardIcon(IconFor(type)).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto* message = new QLabel(PlainText(text), this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        message->setMaximumWidth(screen->availableGeometry().width() / 2);
    top->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const TMsgDlgBtn def = defaultButton(m_buttons);
    for (const auto& b : kButtons) {
        if (!(m_buttons & b.Button))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(b.Text), this);
        button->setObjectName(QString::fromLatin1(b.Text).remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
        button->setDefault(b.Button == def);
        const TMsgDlgBtn which = b.Button;
        connect(button, &QPushButton::clicked, this, [this, which] {
            m_pressed = which;
            done(QDialog::Accepted);
        });
        row->addWidget(button);
    }
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
}

void TMessageForm::reject()
{
    m_pressed = escapeButton(m_buttons);
    QDialog::reject();
}

std::deque<TMsgDlgBtn>& TMessageService::queue()
{
    static std::deque<TMsgDlgBtn> q;
    return q;
}

TMessageService::Observer& TMessageService::observer()
{
    static Observer o;
    return o;
}

void TMessageService::setNextAnswer(TMsgDlgBtn answer) { queue().push_back(answer); }
void TMessageService::clearAnswers() { queue().clear(); }
bool TMessageService::hasQueuedAnswer() { return !queue().empty(); }
void TMessageService::setObserver(Observer o) { observer() = std::move(o); }

TMsgDlgBtn fMessageBox(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget* parent)
{
    if (TMessageService::observer())
        TMessageService::observer()(text, type, buttons);
    auto& q = TMessageService::queue();
    if (!q.empty()) {
        const TMsgDlgBtn answer = q.front();
        q.pop_front();
        return answer;
    }
    if (!parent)
        parent = QApplication::activeWindow();
    TMessageForm form(parent, text, type, buttons);
    form.exec();
    return form.pressed();
}

TUserMessageFn CoreMessageCallback(QWidget* parent)
{
    return [parent](const std::string& text, TMsgKind kind, TMsgButtons buttons) {
        TMsgDlgType type = TMsgDlgType::Information;
        switch (kind) {
        case TMsgKind::Information: type = TMsgDlgType::Information; break;
        case TMsgKind::Warning: type = TMsgDlgType::Warning; break;
        case TMsgKind::Error: type = TMsgDlgType::Error; break;
        case TMsgKind::Confirmation: type = TMsgDlgType::Confirmation; break;
        }
        const TMsgDlgButtons set = buttons == TMsgButtons::YesNo ? (mbYes | mbNo) : mbOK;
        const TMsgDlgBtn pressed = fMessageBox(QString::fromStdString(text), type, set, parent);
        if (pressed == mbYes) return TMsgAnswer::Yes;
        if (pressed == mbNo) return TMsgAnswer::No;
        return TMsgAnswer::Ok;
    };
}

} // namespace tvx::app
