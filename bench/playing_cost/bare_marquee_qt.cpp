// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program pays for the player's display while a track
// plays: the window, a black panel, a title drawn once into a picture and
// moved one pixel every 100 ms, a countdown rewritten and the window title
// set every second. No sound, no playlist, no text shaping after the start.
// Qt's X connection is set up as the player sets it up.
//
// Usage: bare_marquee_qt [LEFT TOP]   (runs until killed; prints "showing"
// once shown)
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class Picture : public QWidget {
public:
    Picture(QWidget* parent, QPixmap picture) : QWidget(parent), picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(picture_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(295, 319);

    QWidget panel(&window);
    panel.setGeometry(4, 3, 178, 61);
    panel.setAutoFillBackground(true);
    QPalette black = panel.palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::green);
    panel.setPalette(black);

    QLabel countdown(&panel);
    countdown.setGeometry(113, 2, 60, 24);

    QPixmap title(248, 10);
    title.fill(Qt::black);
    {
        QPainter painter(&title);
        painter.setPen(Qt::green);
        painter.drawText(title.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("/home/user/Music/an example of a long title.mp3"));
    }
    Picture marquee(&panel, title);
    marquee.move(69, 44);

    QTimer scroll, second;
    int remaining = 600;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        const int left = marquee.x() + marquee.width() >= 0 ? marquee.x() - 1 : panel.width() + 5;
        marquee.move(left, marquee.y());
    });
    QObject::connect(&second, &QTimer::timeout, [&] {
        --remaining;
        countdown.setText(QStringLiteral("%1:%2").arg(remaining / 60).arg(remaining % 60, 2, 10, QLatin1Char('0')));
        window.setWindowTitle(QTime::currentTime().toString(QStringLiteral("H:m:s")));
    });
    scroll.start(100);
    second.start(1000);
    if (argc == 3) window.move(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("showing\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
