/*
 * Builds a row of tool buttons from a table and turns a click on any of them into the one clicked
 * signal, with the button's kind as its argument. The table position, the NavButton value and the
 * index in m_buttons are the same number, so all three must keep one order. No record is touched
 * here: the receiver of the signal does the work and sets which buttons are shown or enabled.
 */
#include "app/settings/RecordNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tvx::app {

namespace {

struct NavButtonText {
    const char* name;
    const char* glyph;
    const char* hint;
};

// Entry i belongs to the NavButton of value i: index 4 is both "nbInsert" and NavButton::Insert. A
// missing entry would still compile and leave null pointers.
constexpr std::array<NavButtonText, kNavButtonCount> kButtons{{
    {"nbFirst", "|\u25C0", "First record"},
    {"nbPrior", "\u25C0", "Prior record"},
    {"nbNext", "\u25B6", "Next record"},
    {"nbLast", "\u25B6|", "Last record"},
    {"nbInsert", "+", "Insert record"},
    {"nbDelete", "\u2212", "Delete record"},
    {"nbEdit", "\u25B2", "Edit the record"},
    {"nbPost", "\u2714", "Save the changes to the record"},
    {"nbCancel", "\u2716", "Discard the changes to the record"},
    {"nbRefresh", "\u21BB", "Refresh data"},
}};

} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordNavigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < kNavButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kButtons[i].name));
        button->setText(QString::fromUtf8(kButtons[i].glyph));
        // The glyph is the face; the hint is what a screen reader says.
        button->setToolTip(QString::fromLatin1(kButtons[i].hint));
        button->setAccessibleName(QString::fromLatin1(kButtons[i].hint));
        button->setAutoRaise(false);
        button->setMinimumSize(26, 24);
        // A click leaves the focus where it was, for instance in the field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        const auto kind = static_cast<NavButton>(i);
        connect(button, &QToolButton::clicked, this, [this, kind] { emit clicked(kind); });
        layout->addWidget(button);
        m_buttons[i] = button;
    }
}

void RecordNavigator::setButtonVisible(NavButton kind, bool visible) { button(kind)->setVisible(visible); }
void RecordNavigator::setButtonEnabled(NavButton kind, bool enabled) { button(kind)->setEnabled(enabled); }

} // namespace tvx::app
