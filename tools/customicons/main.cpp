// Draws the standard custom-information icons as 32 x 32 PNG pictures with a
// transparent background, in the manner of small map symbols: a pin, a flag
// or a badge in a strong colour with a short mark on it.
//   make_custom_icons <output folder>     (QT_QPA_PLATFORM=offscreen)
// writes <folder>/252.png ... 269.png (editions 0 and 1) and 380.png ...
// 424.png (edition 2).
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// A pin, flag or star is finished once its outline is painted; the other four shapes go on to
// carry the mark as text.
enum Shape { Pin, Flag, Circle, Square, Diamond, Triangle, Star };

struct Icon {
    const char* mark;  // UTF-8
    Shape shape;
    QRgb fill;
};

// Values are 0xAARRGGBB. The FF alpha matters because Draw builds its brush with fromRgba, which
// keeps alpha: 0x00D02020 would give an invisible fill.
constexpr QRgb kRed = 0xFFD02020, kBlue = 0xFF2050C0, kGreen = 0xFF208040, kBrown = 0xFF8A5A2B,
               kNavy = 0xFF1A2A6A, kOrange = 0xFFE07800, kPurple = 0xFF7030A0, kGrey = 0xFF606060,
               kTeal = 0xFF10808A, kPink = 0xFFD04080, kOlive = 0xFF707010, kBlack = 0xFF202020;

// Resources 252 to 269.
const Icon kBasic[18] = {
    {"", Pin, kRed},          {"", Pin, kBlue},        {"", Pin, kGreen},       {"", Pin, kOrange},
    {"", Flag, kRed},         {"", Flag, kBlue},       {"★", Star, kOrange},    {"!", Triangle, kRed},
    {"?", Circle, kBlue},     {"i", Circle, kTeal},    {"家", Square, kBrown},  {"社", Square, kGrey},
    {"店", Square, kPink},    {"車", Circle, kNavy},   {"人", Circle, kGreen},  {"電", Diamond, kOrange},
    {"〒", Circle, kRed},     {"◎", Diamond, kPurple},
};

// Resources 380 to 424: the basic set, then marks of places and work.
const Icon kExtended[27] = {
    {"1", Circle, kRed},      {"2", Circle, kRed},     {"3", Circle, kRed},     {"A", Square, kBlue},
    {"B", Square, kBlue},     {"C", Square, kBlue},    {"工", Square, kGrey},   {"倉", Square, kBrown},
    {"駅", Square, kBlack},   {"P", Square, kBlue},    {"GS", Square, kOrange}, {"病", Circle, kGreen},
    {"学", Circle, kBrown},   {"役", Circle, kNavy},   {"警", Circle, kNavy},   {"消", Circle, kRed},
    {"食", Square, kOrange},  {"宿", Square, kPurple}, {"港", Square, kTeal},   {"橋", Triangle, kGrey},
    {"塔", Diamond, kGrey},   {"水", Circle, kBlue},   {"木", Triangle, kGreen}, {"山", Triangle, kBrown},
    {"×", Circle, kBlack},    {"済", Square, kOlive},  {"未", Square, kPink},
};

// Paints the outline in the icon's colour with a white rim, then centres the mark on it in white.
// Coordinates are pixels with y growing downward, and outlines stay inside 0 to 32 so that the rim
// is not cut off.
QImage Draw(const Icon& s)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so they are cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor::fromRgba(s.fill));
    QRectF textBox(0, 0, 32, 32);
    switch (s.shape) {
    case Pin: {
        QPainterPath path;
        // The outline runs from the tip at the bottom up the left side, clockwise over the round
        // head (a negative sweep in Qt) and down the right side back to the tip.
        path.moveTo(16, 30.5);
        path.cubicTo(11, 22, 5, 17, 5, 11.5);
        path.arcTo(QRectF(5, 1.5, 22, 22), 180, -180);
        path.cubicTo(27, 17, 21, 22, 16, 30.5);
        p.drawPath(path);
        // The white dot shares the head's centre, (16, 12.5).
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(11.5, 8, 9, 9));
        return image;
    }
    case Flag:
        // The pole needs its own dark pen; the cloth then takes a thinner white one and still uses
        // the brush set above.
        p.setPen(QPen(QColor(kBlack), 2.5));
        p.drawLine(QPointF(7, 3), QPointF(7, 30));
        p.setPen(QPen(Qt::white, 1));
        p.drawPolygon(QPolygonF({{8.5, 3}, {28.5, 9}, {8.5, 16}}));
        return image;
    case Circle: p.drawEllipse(QRectF(2.5, 2.5, 27, 27)); break;
    case Square: p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 4, 4); break;
    case Diamond: p.drawPolygon(QPolygonF({{16, 1.5}, {30.5, 16}, {16, 30.5}, {1.5, 16}})); break;
    case Triangle:
        p.drawPolygon(QPolygonF({{16, 2}, {30.5, 29}, {1.5, 29}}));
        // The text centre moves from y 16 down to y 19, where the triangle is wide enough for a
        // mark.
        textBox = QRectF(0, 8, 32, 22);
        break;
    case Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart alternate between radius 14.5 and 6.5. Corner 0 lies at
            // -90 degrees, which is straight up: (16, 2.5).
            const double r = i % 2 ? 6.5 : 14.5, a = 3.14159265 * (i / 5.0 - 0.5);
            star << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
        }
        p.drawPolygon(star);
        return image;
    }
    }
    const QString mark = QString::fromUtf8(s.mark);
    QFont font(QStringLiteral("IPAGothic"));
    font.setBold(true);
    // Size counts UTF-16 units, so "GS" gets 13 pixels to fit its width and a single kanji gets
    // 18.
    font.setPixelSize(mark.size() >= 2 ? 13 : 18);
    p.setFont(font);
    // A missing glyph is only reported; the picture is still drawn and saved.
    for (const uint c : mark.toUcs4())
        if (!QFontMetrics(font).inFontUcs4(c))
            std::fprintf(stderr, "no glyph U+%04X in the font\n", c);
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignCenter, mark);
    return image;
}

bool Save(const QDir& out, int id, const Icon& icon)
{
    const QString name = out.filePath(QString::number(id) + QStringLiteral(".png"));
    if (Draw(icon).save(name, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need the application object. It also removes Qt's own options from argc, so the count
    // is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_custom_icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path()))
        return 1;
    // Each basic icon is written twice, so entry 17 becomes both 269 and 397. The first failure
    // ends the run, leaving the files written so far.
    for (int i = 0; i < 18; ++i)
        if (!Save(out, 252 + i, kBasic[i]) || !Save(out, 380 + i, kBasic[i]))
            return 1;
    // Numbering goes on after the 18 basic icons: 380 + 18 = 398, up to 424.
    for (int i = 0; i < 27; ++i)
        if (!Save(out, 398 + i, kExtended[i]))
            return 1;
    return 0;
}
