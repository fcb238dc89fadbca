#pragma once
// The splash window shown while the program starts: the splash picture with a
// one-line notice in bold white, borderless and on top. A click hides it.

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace tvx::app {

class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    // The client area takes the picture's size.
    explicit SplashScreen(const QPixmap& picture, const QString& notice = {}, QWidget* parent = nullptr);

    QString notice() const;
    void setNotice(const QString& notice);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_notice;
};

// The splash picture; a null pixmap when it can't be made, and start-up then
// goes on without a splash.
QPixmap loadSplashPicture();

// Start-up step: makes the splash for the settings file in the program folder
// (its "MonitorNum" chooses the monitor; an index that isn't a monitor gives
// the screen's centre), shows it and paints it. Null without a picture.
SplashScreen* showStartupSplash();

} // namespace tvx::app
