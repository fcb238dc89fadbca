#pragma once
// A record navigator: a row of small buttons (first, prior, next, last,
// insert, delete, edit, store, cancel, refresh) that a page connects to its
// own commands. Each button's object name is its kind: "nbFirst" ... "nbRefresh".

#include <QWidget>
#include <array>

class QToolButton;

namespace tvx::app {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
inline constexpr int kNavButtonCount = 10;

class RecordNavigator final : public QWidget {
    Q_OBJECT
public:
    explicit RecordNavigator(QWidget* parent = nullptr);

    QToolButton* button(NavButton kind) const { return m_buttons[static_cast<int>(kind)]; }
    void setButtonVisible(NavButton kind, bool visible);
    void setButtonEnabled(NavButton kind, bool enabled);

signals:
    void clicked(tvx::app::NavButton kind);

private:
    std::array<QToolButton*, kNavButtonCount> m_buttons{};
};

} // namespace tvx::app
