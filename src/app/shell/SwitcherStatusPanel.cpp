/*
 * Decodes switcher messages into a row index and a bit text, and shows that state as lamps and
 * coloured row labels in a small tool window. The constructor builds the widgets once; after that
 * resetSwitcherPanel and showSwitcherRow only change lamps, label colours and the group caption.
 * The show, hide and move handlers share the main window's placement record by reference. Its
 * FirstShow flag sets the direction: while it is set, the record positions the window; once it is
 * cleared, the window's position is written back to the record.
 */
#include "app/shell/SwitcherStatusPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/shell/MainWindow.h"
#include "app/shell/Placement.h"

namespace tvx::app {

namespace {

const char* const kRowNames[kSwitcherRowCount] = {"Row A", "Row B", "Row C", "Row D"};
constexpr int kLampSize = 12;

// Gives 0 to 15, or -1 for anything else. toLatin1 turns characters outside Latin-1 into 0, which
// lies in none of the ranges, so they end as -1 too.
int hexDigit(QChar c)
{
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

} // namespace

QString switcherBitText(unsigned char byte)
{
    QString bits;
    // Counting down puts channel 1 on the top bit: 0xA1 gives "10100001", so channels 1, 3 and 8
    // are on.
    for (int bit = 7; bit >= 0; --bit)
        bits += (byte >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

std::optional<SwitcherRowState> switcherRowFromMessage(const QString& action, const QString& message)
{
    const bool switcherAction = action.compare(QLatin1String("pctosw"), Qt::CaseInsensitive) == 0
                                || action.compare(QLatin1String("swtopc"), Qt::CaseInsensitive) == 0;
    // The length test has to come before the at() calls below, which read up to index 5 and need a
    // valid index.
    if (!switcherAction || message.size() < 6)
        return std::nullopt;
    const QChar type = message.at(1);
    if (type != QLatin1Char('4') && type != QLatin1Char('F') && type != QLatin1Char('f'))
        return std::nullopt;
    const QChar row = message.at(2);
    const int high = hexDigit(message.at(4));
    const int low = hexDigit(message.at(5));
    // isDigit also accepts decimal digits of other scripts; the Latin-1 range test drops those, so
    // the subtraction below gives 0 to 9. Rows 4 to 9 pass here and are handled in
    // showSwitcherRow.
    if (!row.isDigit() || row.toLatin1() < '0' || row.toLatin1() > '9' || high < 0 || low < 0)
        return std::nullopt;
    // Example: "x42yA1" has type '4', row 2 and the digits A and 1, so the byte is 10 * 16 + 1 =
    // 161 and the bits are "10100001".
    return SwitcherRowState{row.toLatin1() - '0', switcherBitText(static_cast<unsigned char>(high * 16 + low))};
}

// ---- lamp ------------------------------------------------------------------

SwitcherLamp::SwitcherLamp(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kLampSize, kLampSize);
}

void SwitcherLamp::setOn(bool on)
{
    // An unchanged lamp asks for no repaint, so callers can set a whole row without checking
    // first.
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QSize SwitcherLamp::sizeHint() const
{
    return {kLampSize, kLampSize};
}

void SwitcherLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(box, m_on ? SwitcherStatusPanel::lampOnColor() : palette().color(QPalette::Button));
    // A sunken edge: dark above and left, light below and right.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
}

// ---- panel -----------------------------------------------------------------

const QColor& SwitcherStatusPanel::lampOnColor()
{
    static const QColor lime(0x00, 0xFF, 0x00);
    return lime;
}

const QColor& SwitcherStatusPanel::labelColor()
{
    static const QColor navy(0x00, 0x00, 0x80);
    return navy;
}

const QColor& SwitcherStatusPanel::shownLabelColor()
{
    static const QColor red(0xFF, 0x00, 0x00);
    return red;
}

SwitcherStatusPanel::SwitcherStatusPanel(SwitcherPanelPlacement& placement, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_placement(placement)
{
    setObjectName(QStringLiteral("frmSwSts"));
    setWindowTitle(QString::fromLatin1(kSwitcherStatusCaption));

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("gbSwSts"));
    auto* grid = new QGridLayout(m_group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Grid row 0 holds the channel numbers and column 0 the row names, so lamps start at cell (1,
    // 1), while m_lamps counts from 0: row index 2, channel 3 is cell (3, 3) and m_lamps[2][2].
    for (int channel = 1; channel <= kSwitcherChannelCount; ++channel) {
        auto* label = new QLabel(QString::number(channel), m_group);
        label->setObjectName(QStringLiteral("lblCh%1").arg(channel));
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, channel, Qt::AlignHCenter);
    }
    for (int row = 0; row < kSwitcherRowCount; ++row) {
        QLabel* label = new QLabel(QString::fromLatin1(kRowNames[row]), m_group);
        label->setObjectName(QStringLiteral("lblRow%1").arg(QChar('A' + row)));
        m_rowLabels[static_cast<std::size_t>(row)] = label;
        grid->addWidget(label, row + 1, 0);
        for (int channel = 1; channel <= kSwitcherChannelCount; ++channel) {
            auto* lamp = new SwitcherLamp(m_group);
            lamp->setObjectName(QStringLiteral("ledRow%1Ch%2").arg(QChar('A' + row)).arg(channel));
            m_lamps[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel - 1)] = lamp;
            grid->addWidget(lamp, row + 1, channel, Qt::AlignCenter);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_group);
    // Ties the window to the layout's size hint, so the user cannot resize it and it follows
    // changes of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    resetSwitcherPanel();
    // The size is known before the first showing, so placement can clamp it.
    adjustSize();
    // The window is still hidden, so moveEvent does not copy this provisional position into the
    // placement record.
    move(kSwitcherStatusDesignedPos);
}

// rowIndex must be 0 to 3; showSwitcherRow returns before this call for other rows.
void SwitcherStatusPanel::setLabelColor(int rowIndex, const QColor& color)
{
    QLabel* label = m_rowLabels[static_cast<std::size_t>(rowIndex)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void SwitcherStatusPanel::resetSwitcherPanel()
{
    for (int row = 0; row < kSwitcherRowCount; ++row) {
        for (SwitcherLamp* lamp : m_lamps[static_cast<std::size_t>(row)])
            lamp->setOn(false);
        setLabelColor(row, labelColor());
    }
    m_group->setTitle(QString::fromLatin1(kSwitcherStatusGroupCaption));
}

void SwitcherStatusPanel::showSwitcherRow(int rowIndex, const QString& bits)
{
    // Set before the range test on purpose of order: row index 6 still shows "[7]" in the caption,
    // while lamps and labels stay as they were.
    m_group->setTitle(QString::fromLatin1(kSwitcherStatusGroupCaption) + QLatin1Char('[') + QString::number(rowIndex + 1)
                      + QStringLiteral("] "));
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount)
        return;
    auto& lamps = m_lamps[static_cast<std::size_t>(rowIndex)];
    // If bits is shorter than eight characters the remaining channels go dark; characters past the
    // eighth are ignored.
    for (int channel = 0; channel < kSwitcherChannelCount; ++channel)
        lamps[static_cast<std::size_t>(channel)]->setOn(channel < bits.size() && bits.at(channel) == QLatin1Char('1'));
    for (int row = 0; row < kSwitcherRowCount; ++row)
        setLabelColor(row, row == rowIndex ? shownLabelColor() : labelColor());
}

bool SwitcherStatusPanel::lampOn(int rowIndex, int channel) const
{
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount || channel < 1 || channel > kSwitcherChannelCount)
        return false;
    return m_lamps[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(channel - 1)]->isOn();
}

QColor SwitcherStatusPanel::rowLabelColor(int rowIndex) const
{
    // An index outside the rows gives an invalid QColor, which differs from both label colours.
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount)
        return {};
    return m_rowLabels[static_cast<std::size_t>(rowIndex)]->palette().color(QPalette::WindowText);
}

QString SwitcherStatusPanel::groupCaption() const
{
    return m_group->title();
}

void SwitcherStatusPanel::trackPosition()
{
    // For a window pos() includes the frame and is what move() takes, so the recorded value can be
    // used again unchanged.
    m_placement.Pos = pos();
    m_placement.MonitorNum = monitorOf(currentMonitors(), frameGeometry());
}

void SwitcherStatusPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placement.FirstShow)
        return;
    QPoint target = pos();
    if (target.x() != m_placement.Pos.x())
        target.setX(m_placement.Pos.x());
    if (target.y() != m_placement.Pos.y())
        target.setY(m_placement.Pos.y());
    if (target != pos())
        move(target);
    // Cleared only after the move: the moveEvent it causes must still find the flag set, or it
    // would write to the record in the middle of the first placement.
    m_placement.FirstShow = false;
}

void SwitcherStatusPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Before the first placement the record holds the position still to be applied, so it must not
    // be overwritten here.
    if (!m_placement.FirstShow)
        trackPosition();
}

void SwitcherStatusPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_placement.FirstShow && isVisible())
        trackPosition();
}

// ---- registration ------------------------------------------------------------

void registerSwitcherPanel(MainWindow& main)
{
    main.setSwitcherPanelFactory([](MainWindow& owner) -> QWidget* {
        return new SwitcherStatusPanel(owner.switcherPanelPlacement(), &owner);
    });
}

SwitcherStatusPanel* findSwitcherPanel(const MainWindow& main)
{
    // qobject_cast gives null both when there is no panel yet and when the factory made a widget
    // of another type.
    return qobject_cast<SwitcherStatusPanel*>(main.switcherPanel());
}

} // namespace tvx::app
