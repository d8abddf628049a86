/*
 * Turns SVG resources into pixmaps and icons. The public functions pick a path and a size, and
 * render draws the picture once and then answers from a cache keyed by both. Resources are
 * registered on first use, before a path is opened or given out. An index outside the action list
 * gives an empty path, a null pixmap or an empty icon rather than an error.
 */
#include "app/Pictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>
#include <array>

// The resource file lives in the static core library, where nothing refers to its data by
// symbol; registering it by hand keeps the linker from dropping it.
static void registerResources()
{
    // Q_INIT_RESOURCE declares a global function, so it cannot be used inside a namespace; hence
    // this helper stands outside Pictures.
    Q_INIT_RESOURCE(resources);
}

namespace Pictures {
namespace {

// The position is the action index, so the order must match the list in the header; swapping two
// entries swaps their pictures.
const std::array<const char *, IconCount> iconNames = {
    "00-open-data-base", "01-save-picture", "02-print",        "03-options",
    "04-help",           "05-about",        "06-exit",         "07-open-project",
    "08-save-project",   "09-save-project-as", "10-undo",      "11-redo",
};

void ensureResources()
{
    // The comma expression turns a void call into a value, and the static initialiser runs it once
    // however often this is called.
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

QPixmap render(const QString &file, QSize size)
{
    ensureResources();
    static QHash<QString, QPixmap> cache;
    // For example ":/splash.svg@840x270". The size belongs in the key because one file is drawn at
    // several sizes.
    const QString key = file + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height());
    if (const auto found = cache.constFind(key); found != cache.cend())
        return found.value();

    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        qWarning("Picture %s cannot be drawn", qPrintable(file));
        // A failure is not cached, so the next request tries again and repeats the warning.
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill they would show wherever the drawing
    // is transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting must be finished before the image is converted.
    painter.end();
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap actionPicture(int index, int size)
{
    const QString file = iconFile(index, size);
    return file.isEmpty() ? QPixmap() : render(file, QSize(size, size));
}

} // namespace

QString iconFile(int index, int size)
{
    if (index < 0 || index >= IconCount || (size != 16 && size != 32))
        return {};
    // The caller may open the path itself without going through render, so the resources must be
    // registered here too. Index 3 at size 32 gives ":/icons/32/03-options.svg".
    ensureResources();
    return QStringLiteral(":/icons/%1/%2.svg").arg(size).arg(QLatin1String(iconNames[index]));
}

QPixmap toolbar(int index)
{
    return actionPicture(index, 32);
}

QPixmap menu(int index)
{
    return actionPicture(index, 16);
}

QIcon actionIcon(int index)
{
    QIcon icon;
    const QPixmap small = menu(index);
    const QPixmap large = toolbar(index);
    // Null pixmaps are skipped, so an unknown index leaves the icon null.
    if (!small.isNull())
        icon.addPixmap(small);
    if (!large.isNull())
        icon.addPixmap(large);
    return icon;
}

QIcon applicationIcon()
{
    static const QIcon icon = [] {
        QIcon result;
        // The full spiral turns into a blur at 16 pixels; that size has its own drawing.
        result.addPixmap(render(QStringLiteral(":/app-icon-16.svg"), QSize(16, 16)));
        for (int size : {24, 32, 48, 64, 128, 256})
            result.addPixmap(render(QStringLiteral(":/app-icon.svg"), QSize(size, size)));
        return result;
    }();
    return icon;
}

QPixmap splash()
{
    return render(QStringLiteral(":/splash.svg"), QSize(840, 270));
}

QPixmap splashRunner()
{
    return render(QStringLiteral(":/splash-runner.svg"), QSize(130, 48));
}

QPixmap about()
{
    return render(QStringLiteral(":/about.svg"), QSize(128, 128));
}

} // namespace Pictures
