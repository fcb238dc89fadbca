/*
 * Shows the state of a switcher as rows of lamps in a small tool window that stays on top. A
 * message is parsed into a row number and a text of eight bits, the form in which ShowSwitcherRow
 * takes them to light that row and colour its label. The window also keeps its place: the first
 * showing moves it to the stored position, and only after that are moves and hiding written back
 * to the placement. The main window creates the panel through a factory registered here.
 */
#include "app/shell/SwSts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/shell/MDIMain.h"
#include "app/shell/Placement.h"

namespace tvx::app {

namespace {

const char* const kRowNames[kSwitcherRowCount] = {"Row A", "Row B", "Row C", "Row D"};
constexpr int kLampSize = 12;

// Returns -1 for anything but a hex digit. A character outside Latin-1 becomes 0 in toLatin1 and
// so ends up there too.
int HexDigit(QChar c)
{
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

} // namespace

// Writes the highest bit first: 0xA1 gives "10100001". ShowSwitcherRow reads the text from the
// left, so bit 7 belongs to channel 1.
QString fSwitcherBitText(unsigned char byte)
{
    QString bits;
    for (int bit = 7; bit >= 0; --bit)
        bits += (byte >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

// Reads fixed positions: the type at 1, the row digit at 2 and two hex digits at 4 and 5;
// positions 0 and 3 and whatever follows are not looked at. From "x42xA1" it takes row 2 and the
// byte 10 * 16 + 1 = 161, so the bits are "10100001". Any mismatch gives no value.
std::optional<TSwitcherRowState> fSwitcherRowFromMessage(const QString& action, const QString& message)
{
    const bool switcherAction = action.compare(QLatin1String("pctosw"), Qt::CaseInsensitive) == 0
                                || action.compare(QLatin1String("swtopc"), Qt::CaseInsensitive) == 0;
    if (!switcherAction || message.size() < 6)
        return std::nullopt;
    const QChar type = message.at(1);
    if (type != QLatin1Char('4') && type != QLatin1Char('F') && type != QLatin1Char('f'))
        return std::nullopt;
    const QChar row = message.at(2);
    const int high = HexDigit(message.at(4));
    const int low = HexDigit(message.at(5));
    // isDigit also accepts digits of other scripts, so the range '0' to '9' is tested as well. The
    // digit is not compared with the number of lamp rows; ShowSwitcherRow deals with a row that
    // has none.
    if (!row.isDigit() || row.toLatin1() < '0' || row.toLatin1() > '9' || high < 0 || low < 0)
        return std::nullopt;
    return TSwitcherRowState{row.toLatin1() - '0', fSwitcherBitText(static_cast<unsigned char>(high * 16 + low))};
}

// ---- lamp ------------------------------------------------------------------

TSwitcherLamp::TSwitcherLamp(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kLampSize, kLampSize);
}

void TSwitcherLamp::SetOn(bool on)
{
    // An unchanged lamp is not repainted, so repeated messages with the same state cost no
    // drawing.
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QSize TSwitcherLamp::sizeHint() const
{
    return {kLampSize, kLampSize};
}

void TSwitcherLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(box, m_on ? TfrmSwSts::LampOnColor() : palette().color(QPalette::Button));
    // A sunken edge: dark above and left, light below and right.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    // Drawn after the dark lines, so the two corners where the edges meet end up light.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
}

// ---- panel -----------------------------------------------------------------

const QColor& TfrmSwSts::LampOnColor()
{
    static const QColor lime(0x00, 0xFF, 0x00);
    return lime;
}

const QColor& TfrmSwSts::LabelColor()
{
    static const QColor navy(0x00, 0x00, 0x80);
    return navy;
}

const QColor& TfrmSwSts::ShownLabelColor()
{
    static const QColor red(0xFF, 0x00, 0x00);
    return red;
}

TfrmSwSts::TfrmSwSts(TSwitcherPanelPlacement& placement, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_placement(placement)
{
    setObjectName(QStringLiteral("frmSwSts"));
    setWindowTitle(QString::fromLatin1(kSwStsCaption));

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("gbSwSts"));
    auto* grid = new QGridLayout(m_group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Grid row 0 holds the channel numbers and column 0 the row names, so the lamps start at row 1
    // and column 1. Channels count from 1 on screen and in object names, but from 0 in m_lamps.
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
            auto* lamp = new TSwitcherLamp(m_group);
            lamp->setObjectName(QStringLiteral("ledRow%1Ch%2").arg(QChar('A' + row)).arg(channel));
            m_lamps[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel - 1)] = lamp;
            grid->addWidget(lamp, row + 1, channel, Qt::AlignCenter);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_group);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must come after the loops above, because it goes through all lamps and row labels by
    // pointer. It also gives the labels their first colour and the group its title.
    ResetSwitcherPanel();
    // The size is known before the first showing, so placement can clamp it.
    adjustSize();
    move(kSwStsDesignedPos);
}

// Does not check the index; callers must pass a row from 0 to kSwitcherRowCount - 1.
void TfrmSwSts::SetLabelColor(int rowIndex, const QColor& color)
{
    QLabel* label = m_rowLabels[static_cast<std::size_t>(rowIndex)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void TfrmSwSts::ResetSwitcherPanel()
{
    for (int row = 0; row < kSwitcherRowCount; ++row) {
        for (TSwitcherLamp* lamp : m_lamps[static_cast<std::size_t>(row)])
            lamp->SetOn(false);
        SetLabelColor(row, LabelColor());
    }
    m_group->setTitle(QString::fromLatin1(kSwStsGroupCaption));
}

void TfrmSwSts::ShowSwitcherRow(int rowIndex, const QString& bits)
{
    // The title is set before the range check, so a row without lamps is still named there while
    // lamps and label colours stay as they were. The number counts from 1: index 2 shows "[3]".
    m_group->setTitle(QString::fromLatin1(kSwStsGroupCaption) + QLatin1Char('[') + QString::number(rowIndex + 1)
                      + QStringLiteral("] "));
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount)
        return;
    auto& lamps = m_lamps[static_cast<std::size_t>(rowIndex)];
    // A bit text shorter than the channel count turns the remaining lamps off, and surplus
    // characters are ignored. Other rows keep their last state.
    for (int channel = 0; channel < kSwitcherChannelCount; ++channel)
        lamps[static_cast<std::size_t>(channel)]->SetOn(channel < bits.size() && bits.at(channel) == QLatin1Char('1'));
    // Goes over all rows so that only the row shown last has the highlight colour.
    for (int row = 0; row < kSwitcherRowCount; ++row)
        SetLabelColor(row, row == rowIndex ? ShownLabelColor() : LabelColor());
}

// Rows count from 0 but channels from 1, as in the object names. Values out of range read as off.
bool TfrmSwSts::LampOn(int rowIndex, int channel) const
{
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount || channel < 1 || channel > kSwitcherChannelCount)
        return false;
    return m_lamps[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(channel - 1)]->IsOn();
}

QColor TfrmSwSts::RowLabelColor(int rowIndex) const
{
    // A row out of range gives a default QColor, which isValid() reports as invalid.
    if (rowIndex < 0 || rowIndex >= kSwitcherRowCount)
        return {};
    return m_rowLabels[static_cast<std::size_t>(rowIndex)]->palette().color(QPalette::WindowText);
}

QString TfrmSwSts::GroupCaption() const
{
    return m_group->title();
}

// The monitor is stored along with the position and is worked out from the window including its
// frame.
void TfrmSwSts::TrackPosition()
{
    m_placement.Pos = pos();
    m_placement.MonitorNum = fMonitorOf(fCurrentMonitors(), frameGeometry());
}

void TfrmSwSts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later showings leave the window where it is; only the first one takes the stored position.
    if (!m_placement.FirstShow)
        return;
    QPoint target = pos();
    if (target.x() != m_placement.Pos.x())
        target.setX(m_placement.Pos.x());
    if (target.y() != m_placement.Pos.y())
        target.setY(m_placement.Pos.y());
    if (target != pos())
        move(target);
    // Cleared only after the move, so a move event sent during it is not recorded. From now on
    // moveEvent and hideEvent keep the placement up to date.
    m_placement.FirstShow = false;
}

void TfrmSwSts::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Before the first showing the window stands at its designed position, and recording that
    // would overwrite the stored one.
    if (!m_placement.FirstShow)
        TrackPosition();
}

void TfrmSwSts::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves of a hidden window, such as the one made in the constructor, are not the user's and
    // are not recorded.
    if (!m_placement.FirstShow && isVisible())
        TrackPosition();
}

// ---- registration ------------------------------------------------------------

void pRegisterSwitcherPanel(TfrmMDIMain& main)
{
    // Nothing is created yet; the main window calls this when it needs the panel. Passing the
    // owner as parent makes it delete the panel.
    main.SetSwitcherPanelFactory([](TfrmMDIMain& owner) -> QWidget* {
        return new TfrmSwSts(owner.SwitcherPanelPlacement(), &owner);
    });
}

TfrmSwSts* fSwitcherPanel(const TfrmMDIMain& main)
{
    // Gives null when there is no panel yet or when the widget is of another class, so callers
    // must test the result.
    return qobject_cast<TfrmSwSts*>(main.SwitcherPanel());
}

} // namespace tvx::app
