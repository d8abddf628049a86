/*
 * Checks the pictures that Pictures draws from SVG: action pictures, splash, runner, about tile
 * and application icon. Each test renders a pixmap, turns it into an ARGB32 image and then looks
 * at its size, its alpha or single pixels. No reference images are used; limits on coverage and
 * colour, and comparisons between the pictures themselves, tell a proper drawing from an empty or
 * repeated one. The tests share no state, so they can run in any order.
 */
#include "AppTestMain.h"
#include "app/Pictures.h"

#include <QImage>
#include <QSvgRenderer>
#include <QtTest>

namespace {

struct Coverage
{
    int opaque = 0;
    int transparent = 0;
};

// Partly transparent edge pixels count in neither field, so the two counts need not add up to the
// area of the picture.
Coverage coverage(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // The comparison adds 0 or 1, which avoids a branch for each pixel.
            result.opaque += alpha == 255;
            result.transparent += alpha == 0;
        }
    return result;
}

QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Crosses both sizes with each index below IconCount, so a new action picture is tested
    // without adding a row here.
    void actionPicturesAreDrawn_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        for (int size : {32, 16})
            for (int index = 0; index < Pictures::IconCount; ++index)
                QTest::addRow("%d px, %d", size, index) << index << size;
    }
    void actionPicturesAreDrawn()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        const QSvgRenderer renderer(Pictures::iconFile(index, size));
        QVERIFY(renderer.isValid());
        // Drawn on the grid of its own size, not a scaled copy of the other one.
        QCOMPARE(renderer.viewBox(), QRect(0, 0, size, size));

        const QPixmap pixmap = size == 32 ? Pictures::toolbar(index) : Pictures::menu(index);
        QCOMPARE(pixmap.size(), QSize(size, size));
        const Coverage c = coverage(pixmap);
        // An eighth of the area must be solid: 128 of 1024 pixels at 32, 32 of 256 at 16. The
        // transparent limit is one row's worth of pixels, wherever they lie.
        QVERIFY2(c.opaque >= size * size / 8, "too little of the picture is drawn");
        QVERIFY2(c.transparent >= size, "the picture has no transparent surround");
    }

    void actionPicturesDifferFromEachOther_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("tool bar") << 32;
        QTest::newRow("menu") << 16;
    }
    void actionPicturesDifferFromEachOther()
    {
        QFETCH(int, size);
        QList<QImage> images;
        for (int index = 0; index < Pictures::IconCount; ++index)
            images << pixels(size == 32 ? Pictures::toolbar(index) : Pictures::menu(index));
        // Starting b at a + 1 compares each pair once and never a picture with itself.
        for (int a = 0; a < images.size(); ++a)
            for (int b = a + 1; b < images.size(); ++b)
                QVERIFY2(images[a] != images[b], qPrintable(QStringLiteral("%1 and %2 look the same").arg(a).arg(b)));
    }

    void actionIconCarriesBothSizes()
    {
        const QIcon icon = Pictures::actionIcon(3);
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
        // The menu gets the picture drawn for 16 pixels, not the tool-bar one shrunk.
        QCOMPARE(pixels(icon.pixmap(QSize(16, 16))), pixels(Pictures::menu(3)));
        QCOMPARE(pixels(icon.pixmap(QSize(32, 32))), pixels(Pictures::toolbar(3)));
    }

    void indexOutsideTheListGivesNoPicture_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << Pictures::IconCount;
    }
    // Both -1 and IconCount, the first index past the end, must give null results and an empty
    // file name rather than a neighbouring picture.
    void indexOutsideTheListGivesNoPicture()
    {
        QFETCH(int, index);
        QVERIFY(Pictures::toolbar(index).isNull());
        QVERIFY(Pictures::menu(index).isNull());
        QVERIFY(Pictures::actionIcon(index).isNull());
        QVERIFY(Pictures::iconFile(index, 16).isEmpty());
    }

    void splashIsOpaqueAndMeetsTheWindowColour()
    {
        const QPixmap picture = Pictures::splash();
        QCOMPARE(picture.size(), QSize(840, 270));
        // All 226800 pixels must have alpha 255; one soft edge pixel fails this.
        QCOMPARE(coverage(picture).opaque, 840 * 270);

        // The runner's strip below the picture is the window's #99BFED; the picture's lowest
        // visible row must not stand out against it.
        const QImage image = pixels(picture);
        const QColor window(0x99, 0xBF, 0xED);
        int worst = 0;
        // Samples every seventh column from 0 to 826, and keeps the largest sum of the three
        // channel differences. A pixel off by 20 in each channel gives 60 and fails.
        for (int x = 0; x < 833; x += 7) {
            const QColor c = image.pixelColor(x, 261);
            worst = qMax(worst, qAbs(c.red() - window.red()) + qAbs(c.green() - window.green())
                                    + qAbs(c.blue() - window.blue()));
        }
        QVERIFY2(worst < 60, qPrintable(QStringLiteral("colour distance %1").arg(worst)));

        // Not a flat fill: the title and curves are there.
        QSet<QRgb> colours;
        // Takes 280 pixels of row 100; a plain fill would leave a single colour in the set.
        for (int x = 0; x < 840; x += 3)
            colours.insert(image.pixel(x, 100));
        QVERIFY(colours.size() > 20);
    }

    void splashRunnerIsATraceOnNothing()
    {
        const QPixmap runner = Pictures::splashRunner();
        QCOMPARE(runner.size(), QSize(130, 48));
        const Coverage c = coverage(runner);
        QVERIFY(c.opaque > 0);
        // More than 3120 of the 6240 pixels must be fully transparent.
        QVERIFY2(c.transparent > 130 * 48 / 2, "the runner must leave most of the strip visible");
    }

    void aboutPictureIsATileWithRoundCorners()
    {
        const QPixmap picture = Pictures::about();
        QCOMPARE(picture.size(), QSize(128, 128));
        const QImage image = pixels(picture);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(64, 64)), 255);
        // The about picture has to be a drawing of its own, not the application icon at 128
        // pixels.
        QVERIFY(image != pixels(Pictures::applicationIcon().pixmap(QSize(128, 128))));
    }

    void applicationIconHasSmallAndLargeForms()
    {
        const QIcon icon = Pictures::applicationIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(256, 256)})
            QVERIFY(sizes.contains(size));
        for (const int size : {16, 32}) {
            const Coverage c = coverage(icon.pixmap(QSize(size, size)));
            QVERIFY(c.opaque > size * size / 2);
            QVERIFY(c.transparent > 0);
        }
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included after it.
VESPRAL_APP_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
