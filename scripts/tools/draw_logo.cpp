// Draws src/assets/images/fenvaro-logo.png: a rounded green tile with a
// stylised "F" whose lower stroke rises like a growth line.
// Build once with: g++ -fPIC draw_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_logo
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = 512;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, size, size);
    bg.setColorAt(0, QColor(0x10, 0xB9, 0x81));
    bg.setColorAt(1, QColor(0x04, 0x78, 0x57));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(16, 16, size - 32, size - 32), 112, 112);
    p.fillPath(tile, bg);

    QPen stroke(Qt::white, 56, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    // The letter's stem and top bar.
    p.drawLine(QPointF(168, 392), QPointF(168, 136));
    p.drawLine(QPointF(168, 136), QPointF(360, 136));
    // Its middle bar turns into a rising chart line.
    QPainterPath rise;
    rise.moveTo(168, 272);
    rise.lineTo(244, 272);
    rise.lineTo(292, 228);
    rise.lineTo(352, 252);
    p.drawPath(rise);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFB, 0xBF, 0x24));
    p.drawEllipse(QPointF(380, 236), 34, 34);
    p.end();
    return image.save(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fenvaro-logo.png")) ? 0 : 1;
}
