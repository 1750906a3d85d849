// tst_pictures.cpp: the pictures as the game reads them from its resources: file layouts and the pixels that matter.
#include <QFile>
#include <QImage>
#include <QtTest>

#include <array>

namespace {

// Returns an empty array when the resource cannot be opened. The layout tests therefore compare
// the size first: a missing picture fails there, before any fixed offset is read.
QByteArray resourceBytes(const QString& name)
{
    QFile file(QStringLiteral(":/pictures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage picture(const QString& name) { return QImage(QStringLiteral(":/pictures/") + name); }

// Little-endian, whatever the host's byte order. The quint8 casts matter where char is signed: the
// size 1956 is 0x07A4, stored as A4 07, and A4 would otherwise widen to a negative number and set
// all the upper bits.
quint32 read16(const QByteArray& bytes, int offset)
{
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8;
}

// Low half first: the splash's size, 518456 or 0x7E938, is read as 0xE938 and then 0x0007 shifted
// up by 16.
quint32 read32(const QByteArray& bytes, int offset) { return read16(bytes, offset) | read16(bytes, offset + 2) << 16; }

// The disc that every piece and the empty hole cover, by rows: the first and last column.
bool inDisc(int x, int y)
{
    // The pair {-1, -2} marks an empty row: its first column lies after its last, so no x can
    // satisfy both comparisons.
    static constexpr std::array<std::array<int, 2>, 25> kSpans{{
        {-1, -2}, {-1, -2}, {-1, -2}, {-1, -2}, {8, 16}, {7, 17}, {6, 18}, {5, 19}, {4, 20},
        {4, 20}, {4, 20}, {4, 20}, {4, 20}, {4, 20}, {4, 20}, {4, 20}, {4, 20}, {5, 19},
        {6, 18}, {7, 17}, {8, 16}, {-1, -2}, {-1, -2}, {-1, -2}, {-1, -2},
    }};
    // The range check on y comes before the table access, so callers may ask about neighbours
    // beyond the picture's edge and get false.
    return y >= 0 && y < 25 && x >= kSpans[y][0] && x <= kSpans[y][1];
}

// Pixels two or more pixels inside the disc's edge: beyond the rim and its blending.
bool deepInDisc(int x, int y)
{
    // The whole 5 by 5 square around the pixel has to lie in the disc, corners included. On row 12
    // that leaves columns 6 to 18 of 4 to 20. (6, 9) fails although its own row starts at 4,
    // because the square reaches (4, 7) and row 7 starts at 5.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx < 0 || x + dx > 24 || y + dy < 0 || y + dy > 24 || !inDisc(x + dx, y + dy))
                return false;
    return true;
}

// The tolerance is inclusive and applies to each channel by itself, not to a sum; alpha is
// ignored.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// The mask drops the alpha that QImage::pixel sets, so colours written as plain 0xRRGGBB compare
// equal to pixels read from an image. Comparing these strings also makes a failed QCOMPARE print
// readable colours.
QString hex(QRgb colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// The order matters: ballColours_data and sharedShading pick pieces by position, with red at 0 as
// the reference and white at 7.
const QStringList kPieces{
    QStringLiteral("piece_red.bmp"),    QStringLiteral("piece_blue.bmp"),   QStringLiteral("piece_yellow.bmp"),
    QStringLiteral("piece_green.bmp"),  QStringLiteral("piece_purple.bmp"), QStringLiteral("piece_ltblue.bmp"),
    QStringLiteral("piece_black.bmp"),  QStringLiteral("piece_white.bmp"),
};

// Palette indices of the four disc colours, and the sixteen colours of every icon.
constexpr int kIconBlack = 0, kIconRed = 9, kIconGreen = 10, kIconBlue = 12, kIconWhite = 15;
// The position is the palette index stored in the icon files, so the order must match the
// constants above: entry 9 is red, 10 green, 12 blue.
constexpr std::array<QRgb, 16> kIconPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Palette index of icon pixel (x, y) from the top left, read from the file's own bits.
int iconIndex(const QByteArray& icon, int x, int y)
{
    // The pixels start after the 22 bytes of file header and directory entry, the 40-byte image
    // header and the 64-byte palette, at 126. A row takes 16 bytes, two pixels to a byte, and the
    // bottom row comes first: (0, 0) is in byte 126 + 31 * 16 = 622, and (5, 31) in byte 128.
    const int offset = 22 + 40 + 64 + (31 - y) * 16 + x / 2;
    const quint8 pair = quint8(icon[offset]);
    // The left pixel of each pair sits in the high four bits.
    return x % 2 == 0 ? pair >> 4 : pair & 15;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to fill the
// rows for its namesake, which then runs once per row. Each test loads its own pictures and the
// class holds no state, so a test can be run alone.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void bitmapLayout_data();
    void bitmapLayout();
    void iconLayout_data();
    void iconLayout();
    void discCoverage_data();
    void discCoverage();
    void ballColours_data();
    void ballColours();
    void sharedShading();
    void rims_data();
    void rims();
    void holeShading();
    void iconFrames_data();
    void iconFrames();
    void buttonFaces_data();
    void buttonFaces();
    void pressedLettersSink();
    void splashGround();
};

void TestPictures::bitmapLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The 54 header bytes, the rows padded to a multiple of four, and two closing bytes. A
    // 25-pixel row is 75 bytes, padded to 76: 54 + 25 * 76 + 2 = 1956. For 41 pixels, 123 becomes
    // 124: 54 + 25 * 124 + 2 = 3156.
    QTest::addColumn<int>("fileSize");
    for (const QString& name : kPieces)
        QTest::newRow(qPrintable(name)) << name << 25 << 25 << 1956;
    QTest::newRow("hole.bmp") << QStringLiteral("hole.bmp") << 25 << 25 << 1956;
    QTest::newRow("button_up.bmp") << QStringLiteral("button_up.bmp") << 41 << 25 << 3156;
    QTest::newRow("button_down.bmp") << QStringLiteral("button_down.bmp") << 41 << 25 << 3156;
    QTest::newRow("splash.bmp") << QStringLiteral("splash.bmp") << 480 << 360 << 518456;
}

void TestPictures::bitmapLayout()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, fileSize);
    const QByteArray bytes = resourceBytes(name);
    // This has to stay first: a failed QCOMPARE leaves the test, so the fixed offsets below are
    // read only from a file of the expected length.
    QCOMPARE(bytes.size(), fileSize);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(read32(bytes, 2), quint32(fileSize));
    QCOMPARE(read32(bytes, 6), 0u); // both reserved fields
    // Where the pixels start: the 14-byte file header plus the 40-byte information header, with no
    // palette between them and the pixels.
    QCOMPARE(read32(bytes, 10), 54u);
    QCOMPARE(read32(bytes, 14), 40u);
    QCOMPARE(read32(bytes, 18), quint32(width));
    QCOMPARE(read32(bytes, 22), quint32(height)); // positive: bottom-up rows
    QCOMPARE(read16(bytes, 26), 1u);
    QCOMPARE(read16(bytes, 28), 24u);
    QCOMPARE(read32(bytes, 30), 0u); // no compression
    QCOMPARE(read32(bytes, 34), 0u); // image size left out
    // Horizontal and vertical resolution, in pixels per metre.
    QCOMPARE(read32(bytes, 38), 2834u);
    QCOMPARE(read32(bytes, 42), 2834u);
    // The two palette counts, zero because 24-bit pixels carry their colours themselves.
    QCOMPARE(read32(bytes, 46), 0u);
    QCOMPARE(read32(bytes, 50), 0u);
    // Row padding and the two bytes after the pixels are zeros.
    const int stride = (width * 3 + 3) / 4 * 4;
    // With 25 or 41 pixels a row has one padding byte. The splash's 480 pixels take 1440 bytes,
    // already a multiple of four, so the inner loop has nothing to check there.
    for (int row = 0; row < height; ++row)
        for (int pad = width * 3; pad < stride; ++pad)
            QCOMPARE(int(bytes[54 + row * stride + pad]), 0);
    QCOMPARE(bytes.right(2), QByteArray(2, '\0'));

    // The checks above see only raw bytes; this one shows that Qt decodes the file too. An image
    // that fails to load is null and has size 0 by 0.
    const QImage image = picture(name);
    QCOMPARE(image.size(), QSize(width, height));
}

void TestPictures::iconLayout_data()
{
    QTest::addColumn<QString>("name");
    for (int frame = 0; frame < 4; ++frame) {
        const QString name = QStringLiteral("icon%1.ico").arg(frame);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestPictures::iconLayout()
{
    QFETCH(QString, name);
    const QByteArray icon = resourceBytes(name);
    // The 22 bytes before the image plus the 744 that the directory entry gives for it: header 40,
    // palette 64, colour pixels 32 * 16 = 512, mask 128.
    QCOMPARE(icon.size(), 766);
    // File header and directory entry.
    QCOMPARE(read16(icon, 0), 0u);
    QCOMPARE(read16(icon, 2), 1u);
    QCOMPARE(read16(icon, 4), 1u);
    QCOMPARE(quint8(icon[6]), quint8(32));
    QCOMPARE(quint8(icon[7]), quint8(32));
    QCOMPARE(quint8(icon[8]), quint8(16));
    QCOMPARE(quint8(icon[9]), quint8(0));
    // The directory entry leaves these two at zero; the image's own header below carries the real
    // values, one plane and four bits.
    QCOMPARE(read16(icon, 10), 0u); // planes
    QCOMPARE(read16(icon, 12), 0u); // bit count
    QCOMPARE(read32(icon, 14), 744u);
    QCOMPARE(read32(icon, 18), 22u);
    // The image's own header.
    QCOMPARE(read32(icon, 22), 40u);
    QCOMPARE(read32(icon, 26), 32u);
    // Twice the visible height, because an icon's header counts the colour rows and the mask rows
    // together.
    QCOMPARE(read32(icon, 30), 64u);
    QCOMPARE(read16(icon, 34), 1u);
    QCOMPARE(read16(icon, 36), 4u);
    QCOMPARE(read32(icon, 38), 0u);
    // The 512 bytes of colour pixels plus the 128 bytes of mask.
    QCOMPARE(read32(icon, 42), 640u);
    for (int offset = 46; offset < 62; offset += 4)
        QCOMPARE(read32(icon, offset), 0u);
    for (int index = 0; index < 16; ++index) {
        const int entry = 62 + index * 4;
        // A palette entry is stored as blue, green, red and a zero byte, so the channels are read
        // in reverse.
        const QRgb colour = qRgb(quint8(icon[entry + 2]), quint8(icon[entry + 1]), quint8(icon[entry]));
        QCOMPARE(hex(colour), hex(kIconPalette[index]));
        QCOMPARE(int(icon[entry + 3]), 0);
    }
    // An empty mask: every pixel opaque.
    QCOMPARE(icon.right(128), QByteArray(128, '\0'));

    const QImage image = picture(name);
    QCOMPARE(image.size(), QSize(32, 32));
    // Ties the zero mask to its effect: the decoded corner has to be opaque.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
}

void TestPictures::discCoverage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whiteHighlight");
    for (const QString& name : kPieces)
        QTest::newRow(qPrintable(name)) << name << (name == QStringLiteral("piece_white.bmp"));
    QTest::newRow("hole.bmp") << QStringLiteral("hole.bmp") << false;
}

void TestPictures::discCoverage()
{
    // Pieces replace holes on a white board, so both must cover the very same pixels: white
    // everywhere outside the disc, and an outline on its outermost pixels. Only the white
    // ball's highlight may be white inside it.
    QFETCH(QString, name);
    // Set only for the white ball, whose highlight reaches pure white; every other picture must
    // have no white pixel at all inside the disc.
    QFETCH(bool, whiteHighlight);
    const QImage image = picture(name);
    int covered = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            const bool white = (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
            const QString where = QStringLiteral("%1 at (%2, %3)").arg(hex(image.pixel(x, y))).arg(x).arg(y);
            if (!inDisc(x, y)) {
                QVERIFY2(white, qPrintable(where + QStringLiteral(" outside the disc")));
                continue;
            }
            // Only the four direct neighbours count. (7, 6) is not outermost although its diagonal
            // neighbour (6, 5) lies outside the disc.
            const bool outermost = !inDisc(x - 1, y) || !inDisc(x + 1, y) || !inDisc(x, y - 1) || !inDisc(x, y + 1);
            if (outermost || !whiteHighlight)
                QVERIFY2(!white, qPrintable(where + QStringLiteral(" inside the disc")));
            covered += white ? 0 : 1;
        }
    }
    // The rows add up to 2 * (9 + 11 + 13 + 15) + 9 * 17 = 249. As every disc pixel has already
    // been found not white, this also guards the table in inDisc against a mistaken edit. The
    // white ball is left out because its highlight lowers the count.
    if (!whiteHighlight)
        QCOMPARE(covered, 249);
}

void TestPictures::ballColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("centre");     // exact: the colour the game shows for the piece
    QTest::addColumn<QRgb>("highlight");  // at (7, 9)
    QTest::addColumn<QRgb>("lowerRight"); // at (16, 16)
    QTest::newRow("red") << kPieces[0] << QRgb(0xFF0000) << QRgb(0xFFC0C0) << QRgb(0xE00000);
    QTest::newRow("blue") << kPieces[1] << QRgb(0x0000FF) << QRgb(0xC0C0FF) << QRgb(0x0000E0);
    QTest::newRow("yellow") << kPieces[2] << QRgb(0xFFFF00) << QRgb(0xFFFFC0) << QRgb(0xE0E000);
    QTest::newRow("green") << kPieces[3] << QRgb(0x00FF00) << QRgb(0xC0FFC0) << QRgb(0x00E000);
    QTest::newRow("purple as magenta") << kPieces[4] << QRgb(0xFF00FF) << QRgb(0xFFC0FF) << QRgb(0xE000E0);
    QTest::newRow("light blue as cyan") << kPieces[5] << QRgb(0x00FFFF) << QRgb(0xC0FFFF) << QRgb(0x00E0E0);
    QTest::newRow("black, grey highlight") << kPieces[6] << QRgb(0x000000) << QRgb(0xC0C0C0) << QRgb(0x000000);
    QTest::newRow("white, a light grey") << kPieces[7] << QRgb(0xCCCCCC) << QRgb(0xFFFFFF) << QRgb(0xAEAEAE);
}

void TestPictures::ballColours()
{
    QFETCH(QString, name);
    QFETCH(QRgb, centre);
    QFETCH(QRgb, highlight);
    QFETCH(QRgb, lowerRight);
    const QImage image = picture(name);
    // The centre must match exactly, while the two shaded points may be off by 8 in each channel.
    // Both points lie at least two pixels inside the edge, so the rim does not affect them.
    QCOMPARE(hex(image.pixel(12, 12)), hex(centre));
    QVERIFY2(near(image.pixel(7, 9), highlight, 8), qPrintable(hex(image.pixel(7, 9))));
    QVERIFY2(near(image.pixel(16, 16), lowerRight, 8), qPrintable(hex(image.pixel(16, 16))));
}

void TestPictures::sharedShading()
{
    // The seven coloured balls are one drawing: at each pixel inside the rim, a colour's own
    // channels carry the body level and the others the light level, the same two levels in
    // every picture. Red's green channel gives the light level and its red the body.
    const QImage red = picture(kPieces[0]);
    // The flags name the channels that carry the body level; a channel not flagged carries the
    // light level. Black has none, so all three of its channels follow the light level.
    struct Own {
        int piece;
        bool red, green, blue;
    };
    // Red is missing because it is the reference, and white because its light grey body does not
    // fit the two-level scheme.
    const Own kOwn[] = {{1, false, false, true}, {2, true, true, false}, {3, false, true, false},
                        {4, true, false, true},  {5, false, true, true}, {6, false, false, false}};
    QList<QImage> others;
    // Filled in the order of kOwn, so that one index serves both lists below.
    for (const Own& own : kOwn)
        others.append(picture(kPieces[own.piece]));
    int brightest = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            // Near the edge the outline is blended in, and the two-level relation need not hold.
            if (!deepInDisc(x, y))
                continue;
            // At the centre red is FF0000, so body is 255 and light 0. Magenta, which owns red and
            // blue, must then be exactly FF00FF there.
            const int body = qRed(red.pixel(x, y));
            const int light = qGreen(red.pixel(x, y));
            QCOMPARE(qBlue(red.pixel(x, y)), light);
            QVERIFY2(body >= 224 && body <= 255, qPrintable(QStringLiteral("body %1 at (%2, %3)").arg(body).arg(x).arg(y)));
            QVERIFY2(light <= 192, qPrintable(QStringLiteral("light %1 at (%2, %3)").arg(light).arg(x).arg(y)));
            brightest = qMax(brightest, light);
            for (qsizetype i = 0; i < others.size(); ++i) {
                const QRgb pixel = others[i].pixel(x, y);
                const QString where = QStringLiteral("%1 at (%2, %3)").arg(kPieces[kOwn[i].piece]).arg(x).arg(y);
                QVERIFY2(qRed(pixel) == (kOwn[i].red ? body : light), qPrintable(where));
                QVERIFY2(qGreen(pixel) == (kOwn[i].green ? body : light), qPrintable(where));
                QVERIFY2(qBlue(pixel) == (kOwn[i].blue ? body : light), qPrintable(where));
            }
        }
    }
    // The loop only sets 192 as an upper limit; this shows that the limit is reached, and the next
    // line that it is reached at (7, 9), the highlight point used in ballColours_data.
    QCOMPARE(brightest, 192);
    QCOMPARE(qGreen(red.pixel(7, 9)), 192);
}

void TestPictures::rims_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("rim");
    for (const QString& name : kPieces)
        QTest::newRow(qPrintable(name)) << name << QRgb(0x6B6A3B);
    QTest::newRow("hole.bmp") << QStringLiteral("hole.bmp") << QRgb(0x141414);
}

void TestPictures::rims()
{
    // Darkest at the middle of each side; softer where the outline steps on the diagonals.
    QFETCH(QString, name);
    QFETCH(QRgb, rim);
    const QImage image = picture(name);
    // The disc runs from 4 to 20 both ways around the centre 12, which gives these four points.
    const QPoint sides[] = {{12, 4}, {4, 12}, {20, 12}, {12, 20}};
    for (const QPoint& side : sides)
        QVERIFY2(near(image.pixel(side), rim, 12), qPrintable(hex(image.pixel(side))));
    // Ends of the straight runs of the outline, such as columns 8 and 16 of row 4. They are
    // measured against the picture's own rim at (12, 4), so one margin of 32 grey levels serves
    // both the olive rim of the pieces and the near-black one of the hole.
    const QPoint steps[] = {{8, 4}, {16, 4}, {4, 8}, {20, 16}, {16, 20}};
    for (const QPoint& step : steps)
        QVERIFY2(qGray(image.pixel(step)) > qGray(image.pixel(12, 4)) + 32, qPrintable(hex(image.pixel(step))));
}

void TestPictures::holeShading()
{
    const QImage hole = picture(QStringLiteral("hole.bmp"));
    // Both start at the opposite extreme, so the first pixel measured replaces them.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            if (!inDisc(x, y))
                continue;
            const QRgb pixel = hole.pixel(x, y);
            // With all channels proved equal, the checks below can read red alone as the grey
            // level.
            QVERIFY2(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel), qPrintable(hex(pixel)));
            const int dx = x - 12;
            const int dy = y - 12;
            // The limit 6 takes in (2, 1), with 4 + 1 = 5, and leaves out (2, 2), with 8: a 5 by 5
            // square without its corners.
            if (dx * dx + dy * dy <= 6) // the flat floor, five pixels across
                QCOMPARE(hex(pixel), QStringLiteral("#9E9E9E"));
            // The dark rim would otherwise decide the minimum.
            if (deepInDisc(x, y)) {
                darkest = qMin(darkest, qRed(pixel));
                lightest = qMax(lightest, qRed(pixel));
            }
        }
    }
    QVERIFY2(darkest >= 0x70 && darkest <= 0x80, qPrintable(QString::number(darkest, 16)));
    QVERIFY2(lightest >= 0xA0 && lightest <= 0xA6, qPrintable(QString::number(lightest, 16)));
    // Dark on the upper left, light on the lower right.
    QVERIFY(qRed(hole.pixel(8, 8)) <= 0x82);
    // The reverse of the balls, which are lightest on the upper left and darker at (16, 16).
    QVERIFY(qRed(hole.pixel(16, 16)) >= 0xA0);
}

void TestPictures::iconFrames_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("topLeft");
    QTest::addColumn<int>("topRight");
    QTest::addColumn<int>("bottomLeft");
    QTest::addColumn<int>("bottomRight");
    // From one frame to the next each colour moves a quarter turn clockwise: blue goes from top
    // left to top right, bottom right and bottom left. The step from frame 3 back to frame 0 is
    // the same, so the cycle closes.
    QTest::newRow("frame 0, the program icon") << 0 << kIconBlue << kIconRed << kIconBlack << kIconGreen;
    QTest::newRow("frame 1") << 1 << kIconBlack << kIconBlue << kIconGreen << kIconRed;
    QTest::newRow("frame 2") << 2 << kIconGreen << kIconBlack << kIconRed << kIconBlue;
    QTest::newRow("frame 3") << 3 << kIconRed << kIconGreen << kIconBlue << kIconBlack;
}

void TestPictures::iconFrames()
{
    // Every frame holds the same four flat discs on white; only their colours move on.
    static constexpr std::array<std::array<int, 2>, 16> kDiscColumns{{
        {7, 8}, {4, 11}, {3, 12}, {2, 13}, {1, 14}, {1, 14}, {1, 14}, {0, 15},
        {0, 15}, {1, 14}, {1, 14}, {1, 14}, {2, 13}, {2, 12}, {4, 11}, {7, 8},
    }};
    QFETCH(int, frame);
    QFETCH(int, topLeft);
    QFETCH(int, topRight);
    QFETCH(int, bottomLeft);
    QFETCH(int, bottomRight);
    const QByteArray icon = resourceBytes(QStringLiteral("icon%1.ico").arg(frame));
    const QImage image = picture(QStringLiteral("icon%1.ico").arg(frame));
    // Indexed by row, then column of the quadrant. Pixel (20, 5) falls in [0][1], the top right,
    // at column 4 of disc row 5, which spans 1 to 14; in frame 0 it must be red.
    const int quadrantColour[2][2] = {{topLeft, topRight}, {bottomLeft, bottomRight}};
    int discPixels = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int row = y % 16;
            const int column = x % 16;
            const bool disc = column >= kDiscColumns[row][0] && column <= kDiscColumns[row][1];
            const int expected = disc ? quadrantColour[y / 16][x / 16] : kIconWhite;
            discPixels += disc ? 1 : 0;
            // The index is checked in the file's bits and the colour in the decoded image, so a
            // wrong file and a wrong decoding show up separately.
            QVERIFY2(iconIndex(icon, x, y) == expected,
                     qPrintable(QStringLiteral("index %1 at (%2, %3)").arg(iconIndex(icon, x, y)).arg(x).arg(y)));
            QCOMPARE(hex(image.pixel(x, y)), hex(kIconPalette[expected]));
        }
    }
    // The table's rows add up to 181 pixels. Row 13 ends at column 12, so the disc is not quite
    // symmetrical, and all four discs share that shape.
    QCOMPARE(discPixels, 4 * 181);
    // Headers and palette are those of the program icon.
    QCOMPARE(icon.left(22 + 40 + 64), resourceBytes(QStringLiteral("icon0.ico")).left(22 + 40 + 64));
}

void TestPictures::buttonFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("face");
    QTest::addColumn<QRgb>("topLeft");
    QTest::addColumn<QRgb>("bottomRight");
    QTest::addColumn<int>("shift");
    QTest::newRow("released, raised") << QStringLiteral("button_up.bmp") << QRgb(0xFFFFFF) << QRgb(0xC0C0C0)
                                      << QRgb(0x808080) << 0;
    // Pressing swaps the light and dark sides: the dark grey bevel moves to the top left, and the
    // bottom right turns white. The shift moves the expected letter boxes by one pixel both ways.
    QTest::newRow("pressed, sunken") << QStringLiteral("button_down.bmp") << QRgb(0xC0C0C0) << QRgb(0x808080)
                                     << QRgb(0xFFFFFF) << 1;
}

void TestPictures::buttonFaces()
{
    QFETCH(QString, name);
    QFETCH(QRgb, face);
    QFETCH(QRgb, topLeft);
    QFETCH(QRgb, bottomRight);
    QFETCH(int, shift);
    const QImage image = picture(name);
    // QRect takes position and size, so the released O covers columns 12 to 18 and rows 7 to 16.
    const QRect letterO(12 + shift, 7 + shift, 7, 10);
    const QRect letterK(21 + shift, 7 + shift, 6, 10);
    // These start null, and uniting a null QRect with another gives the other, so each grows into
    // the exact bounding box of its letter's black pixels.
    QRect inkO;
    QRect inkK;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 41; ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            const QString where = QStringLiteral("%1 at (%2, %3)").arg(hex(pixel)).arg(x).arg(y);
            QRgb expected = face;
            // Each bevel is two pixels wide. Both conditions hold together only in the top right
            // and bottom left corners, which the first branch settles.
            const bool bottomRightBevel = y >= 23 || x >= 39;
            const bool topLeftBevel = y <= 1 || x <= 1;
            if (bottomRightBevel && topLeftBevel) {
                // The corners where the bevels meet are cut on the diagonal.
                const bool cut = (x == 40 && y == 1) || (x == 1 && y == 24) || (x >= 39 && y >= 23);
                // Of the four pixels in each shared corner one takes the bottom right colour, (40,
                // 1) or (1, 24); the other three take the top left colour.
                expected = cut ? bottomRight : topLeft;
            } else if (bottomRightBevel) {
                expected = bottomRight;
            } else if (topLeftBevel) {
                expected = topLeft;
            } else if (pixel == 0x000000) {
                // Black counts as ink only on the face, as the bevel branches come first, and only
                // within a letter's box; a stray black pixel fails here.
                QVERIFY2(letterO.contains(x, y) || letterK.contains(x, y), qPrintable(where));
                QRect& ink = letterO.contains(x, y) ? inkO : inkK;
                ink |= QRect(x, y, 1, 1);
                continue;
            }
            QVERIFY2(pixel == expected, qPrintable(where));
        }
    }
    // Equality means that the ink reaches all four sides of its box. The letters' shapes are not
    // checked here; pressedLettersSink compares them between the two pictures.
    QCOMPARE(inkO, letterO);
    QCOMPARE(inkK, letterK);
}

void TestPictures::pressedLettersSink()
{
    // Pressed, the same letters stand one pixel further right and down.
    const QImage released = picture(QStringLiteral("button_up.bmp"));
    const QImage pressed = picture(QStringLiteral("button_down.bmp"));
    // The bounds keep both pixels on the face: x stops at 37 and y at 21, so the shifted pixel
    // reaches at most (38, 22), just before the bevel. Only black or not black is compared,
    // because the two faces differ in colour.
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 38; ++x)
            QCOMPARE((released.pixel(x, y) & 0xFFFFFF) == 0, (pressed.pixel(x + 1, y + 1) & 0xFFFFFF) == 0);
}

void TestPictures::splashGround()
{
    // The title and the balls lie on a blue ground, which shows at the corners.
    const QImage splash = picture(QStringLiteral("splash.bmp"));
    const QPoint corners[] = {{0, 0}, {479, 0}, {0, 359}, {479, 359}, {240, 5}};
    for (const QPoint& corner : corners) {
        const QRgb pixel = splash.pixel(corner);
        // The floor of 0x20 rejects a ground that is almost black: 0x000001 would pass both
        // comparisons, yet it does not look blue.
        QVERIFY2(qBlue(pixel) > 2 * qRed(pixel) && qBlue(pixel) > qGreen(pixel) && qBlue(pixel) >= 0x20,
                 qPrintable(hex(pixel)));
    }
}

// Supplies main, which creates the application object and runs the test class. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
