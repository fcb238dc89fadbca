/*
 * Paints the start-up picture in code, puts it in a frameless window and brings that window on
 * screen. showStartupSplash runs the steps in order: picture, stored monitor number, placing,
 * showing, painting. It gives the window no parent and keeps no pointer to it, so the caller has
 * to delete it.
 */
#include "app/shell/SplashScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/shell/Startup.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {
constexpr const char* kSplashCaption = "Program Starting";
constexpr const char* kSplashNotice = "Loading settings and templates...";
constexpr const char* kSplashProduct = "Tallyvox";
constexpr const char* kSplashSubtitle = "Audit reports for XStudio, DCS and Maestro";
constexpr int kSplashWidth = 480;
constexpr int kSplashHeight = 270;
} // namespace

SplashScreen::SplashScreen(const QPixmap& picture, const QString& notice, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmGenericSplash"));
    setWindowTitle(QString::fromLatin1(kSplashCaption));
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("imgSplash"));
    image->setPixmap(picture);
    image->setGeometry(QRect(QPoint(0, 0), picture.size()));
    setFixedSize(picture.size());

    m_notice = new QLabel(notice, this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    QFont bold = m_notice->font();
    bold.setBold(true);
    m_notice->setFont(bold);
    QPalette pal = m_notice->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_notice->setPalette(pal);
    const int h = m_notice->sizeHint().height();
    // The notice is a strip 10 pixels above the lower edge; with a 480 x 270 picture and a label
    // 17 high it starts at y = 243 and is 456 wide.
    m_notice->setGeometry(12, picture.height() - h - 10, picture.width() - 24, h);
}

QString SplashScreen::notice() const { return m_notice->text(); }
void SplashScreen::setNotice(const QString& notice) { m_notice->setText(notice); }

void SplashScreen::mousePressEvent(QMouseEvent*)
{
    // Hiding keeps the object alive, so code still holding the pointer can go on using and
    // deleting it.
    hide();
}

QPixmap loadSplashPicture()
{
    QPixmap picture(kSplashWidth, kSplashHeight);
    if (picture.isNull())
        return {};
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, kSplashHeight);
    fill.setColorAt(0, QColor(0x1b, 0x3a, 0x5c));
    fill.setColorAt(1, QColor(0x07, 0x14, 0x24));
    p.fillRect(picture.rect(), fill);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setPixelSize(48);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 60, kSplashWidth, 70), Qt::AlignCenter, QString::fromLatin1(kSplashProduct));
    // This copies the painter's current font, by now the big one, so bold has to be switched off
    // again.
    QFont small = p.font();
    small.setPixelSize(15);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 130, kSplashWidth, 30), Qt::AlignCenter, QString::fromLatin1(kSplashSubtitle));
    return picture;
}

SplashScreen* showStartupSplash()
{
    const QPixmap picture = loadSplashPicture();
    if (picture.isNull())
        return nullptr;
    const IniFile ini(settingsPath());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int monitor = validMonitorIndex(ini.readInteger(kSecMDIMainUI, kKeyMonitorNum, 0), int(screens.size()));

    auto* splash = new SplashScreen(picture, QString::fromLatin1(kSplashNotice));
    QRect area;
    // Index 0 and the -1 for an unusable index both take the primary screen; with two screens a
    // stored 1 picks the second, a stored 2 the primary.
    if (monitor > 0)
        area = screens.at(monitor)->geometry();
    else if (const QScreen* primary = QGuiApplication::primaryScreen())
        area = primary->geometry();
    splash->move(centredOn(area, splash->size()));
    splash->show();
    // Painting at once and handling pending events makes the splash visible even if the caller
    // goes straight on to blocking work.
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

} // namespace tvx::app
