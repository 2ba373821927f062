// Draws the 91 map symbols of the vector map as 32 x 32 PNG icons with a
// transparent background: a coloured badge with a short mark on it.
//   make_symbol_icons <output folder>     (QT_QPA_PLATFORM=offscreen)
// writes <folder>/161.png ... 251.png.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Renders a fixed table of symbols, each a badge shape with a text mark, into numbered PNG icons.
// A table entry holds everything that differs between symbols, so one drawing function serves them
// all and the main program only walks the table. An entry's position decides its file number,
// which means entries can't be reordered or inserted without renumbering the icons. The shape
// selects the outline as well as the size and placing of the mark, and a symbol without a badge
// consists of its mark alone.
enum Shape { Circle, Square, Diamond, Triangle, Ring, Bare };

struct Symbol {
    const char* mark;  // UTF-8
    Shape shape;
    // Includes alpha. Entries without a badge use 0, which is never painted because no outline is
    // drawn for them.
    QRgb fill;
    // Colour of the mark, and for a ring also the colour of its outline.
    QRgb ink;
};

// Written as alpha, red, green, blue. The leading FF matters, because the colours are converted
// with their alpha and would be invisible without it.
constexpr QRgb kRed = 0xFFD02020, kBlue = 0xFF2050C0, kGreen = 0xFF208040, kBrown = 0xFF8A5A2B,
               kNavy = 0xFF1A2A6A, kOrange = 0xFFE07800, kPurple = 0xFF7030A0, kGrey = 0xFF606060,
               kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kTeal = 0xFF10808A;

// Symbol numbers 0 to 90. 1 and 2 are shown from the smallest level, 43 from
// level 1; 4 to 9, 10, 18 and 23 are the road symbols of the 0xF1-0xF3 labels.
const Symbol kSymbols[91] = {
    {"・", Bare, 0, kBlack},       {"◎", Ring, kWhite, kRed},      {"◎", Ring, kWhite, kNavy},
    {"○", Ring, kWhite, kNavy},    {"IC", Square, kGreen, kWhite},  {"JC", Square, kGreen, kWhite},
    {"SA", Square, kBlue, kWhite},  {"PA", Square, kBlue, kWhite},   {"料", Square, kGreen, kWhite},
    {"ﾗﾝﾌﾟ", Square, kGreen, kWhite}, {"×", Circle, kNavy, kWhite}, {"文", Circle, kBrown, kWhite},
    {"〒", Circle, kRed, kWhite},   {"警", Circle, kNavy, kWhite},   {"消", Circle, kRed, kWhite},
    {"病", Circle, kGreen, kWhite}, {"卍", Bare, 0, kBrown},         {"神", Circle, kRed, kWhite},
    {"GS", Square, kOrange, kWhite}, {"銀", Circle, kTeal, kWhite},  {"図", Circle, kBrown, kWhite},
    {"博", Circle, kPurple, kWhite}, {"ホ", Square, kPurple, kWhite}, {"P", Square, kBlue, kWhite},
    {"駅", Square, kBlack, kWhite}, {"♨", Bare, 0, kRed},           {"城", Diamond, kBrown, kWhite},
    {"灯", Diamond, kNavy, kWhite}, {"工", Circle, kGrey, kWhite},   {"電", Circle, kOrange, kWhite},
    {"公", Circle, kGreen, kWhite}, {"ゴ", Circle, kGreen, kWhite},  {"港", Square, kBlue, kWhite},
    {"船", Square, kBlue, kWhite},  {"バ", Square, kOrange, kWhite}, {"タ", Square, kOrange, kWhite},
    {"店", Square, kRed, kWhite},   {"食", Square, kOrange, kWhite}, {"宿", Square, kPurple, kWhite},
    {"役", Circle, kNavy, kWhite},  {"裁", Circle, kNavy, kWhite},   {"税", Circle, kNavy, kWhite},
    {"保", Circle, kGreen, kWhite}, {"空", Circle, kBlue, kWhite},    {"●", Bare, 0, kGrey},
    {"▲", Bare, 0, kBrown},         {"△", Bare, 0, kBrown},         {"滝", Diamond, kTeal, kWhite},
    {"泉", Diamond, kTeal, kWhite}, {"碑", Diamond, kGrey, kWhite},  {"史", Diamond, kBrown, kWhite},
    {"墓", Diamond, kGrey, kWhite}, {"塔", Diamond, kGrey, kWhite},  {"学", Circle, kBrown, kWhite},
    {"高", Circle, kBrown, kWhite}, {"中", Circle, kBrown, kWhite},  {"小", Circle, kBrown, kWhite},
    {"幼", Circle, kBrown, kWhite}, {"大", Circle, kBrown, kWhite},  {"体", Circle, kGreen, kWhite},
    {"競", Circle, kGreen, kWhite}, {"遊", Circle, kPurple, kWhite}, {"動", Circle, kGreen, kWhite},
    {"植", Circle, kGreen, kWhite}, {"水", Circle, kBlue, kWhite},   {"美", Circle, kPurple, kWhite},
    {"劇", Circle, kPurple, kWhite}, {"映", Circle, kPurple, kWhite}, {"会", Circle, kTeal, kWhite},
    {"社", Square, kGrey, kWhite},  {"研", Square, kGrey, kWhite},   {"自", Square, kNavy, kWhite},
    {"米", Square, kNavy, kWhite},  {"気", Square, kTeal, kWhite},   {"放", Square, kTeal, kWhite},
    {"新", Square, kTeal, kWhite},  {"協", Square, kGreen, kWhite},  {"組", Square, kGreen, kWhite},
    {"市", Square, kOrange, kWhite}, {"場", Square, kOrange, kWhite}, {"車", Square, kGrey, kWhite},
    {"整", Square, kGrey, kWhite},  {"ガ", Square, kGrey, kWhite},   {"倉", Square, kBrown, kWhite},
    {"浄", Triangle, kTeal, kWhite}, {"処", Triangle, kGrey, kWhite}, {"変", Triangle, kOrange, kWhite},
    {"ダ", Triangle, kBlue, kWhite}, {"橋", Triangle, kGrey, kWhite}, {"ト", Triangle, kBlack, kWhite},
    {"他", Circle, kGrey, kWhite},
};

// Paints the badge first and the mark over it, on a transparent ground.
QImage Draw(const Symbol& s)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The inset leaves room for the pen: a ring's outline is 3 wide, so it reaches 1.5 beyond the
    // box, to 1 pixel from the edge.
    const QRectF box(2.5, 2.5, 27, 27);
    // Rings get a thick outline in their ink colour; the other badges get a thin white rim that
    // sets them off from the map.
    p.setPen(QPen(QColor(s.shape == Ring ? s.ink : kWhite), s.shape == Ring ? 3 : 1.5));
    // fromRgba keeps the alpha byte, whereas building a QColor straight from a QRgb would ignore
    // it and make the colour opaque.
    p.setBrush(QColor::fromRgba(s.fill));
    switch (s.shape) {
    case Circle:
    case Ring: p.drawEllipse(box); break;
    case Square: p.drawRoundedRect(box, 4, 4); break;
    case Diamond: p.drawPolygon(QPolygonF({{16, 1.5}, {30.5, 16}, {16, 30.5}, {1.5, 16}})); break;
    case Triangle: p.drawPolygon(QPolygonF({{16, 2}, {30.5, 29}, {1.5, 29}})); break;
    case Bare: break;
    }
    const QString mark = QString::fromUtf8(s.mark);
    QFont font(QStringLiteral("IPAGothic"));
    font.setBold(true);
    const int length = mark.size();
    // The size shrinks as the mark grows: one character gets 18 pixels, "IC" gets 13, and the four
    // half-width characters of entry 9 get 9. A mark without a badge has the whole icon to itself
    // and gets 26.
    font.setPixelSize(s.shape == Bare ? 26 : length >= 3 ? 9 : length == 2 ? 13 : 18);
    p.setFont(font);
    // Checks whole code points, not UTF-16 units. A missing glyph only prints a warning; the icon
    // is still drawn and saved, so the output on stderr is worth reading after a run.
    for (const uint c : mark.toUcs4())
        if (!QFontMetrics(font).inFontUcs4(c))
            std::fprintf(stderr, "no glyph U+%04X in the font\n", c);
    p.setPen(QColor::fromRgba(s.ink));
    // A triangle is narrow at the top, so its text box is centred on y = 19 instead of 16, where
    // there is more width for the mark.
    QRectF textBox = s.shape == Triangle ? QRectF(0, 8, 32, 22) : QRectF(0, 0, 32, 32);
    p.drawText(textBox, Qt::AlignCenter, mark);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_symbol_icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    // The bound has to match the table's size. Entry 0 becomes 161.png and entry 90 becomes
    // 251.png.
    for (int i = 0; i < 91; ++i) {
        const QString name = out.filePath(QString::number(161 + i) + QStringLiteral(".png"));
        // The first failed save ends the run with exit code 1; icons written before it remain.
        if (!Draw(kSymbols[i]).save(name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
