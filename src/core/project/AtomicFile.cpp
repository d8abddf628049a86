#include "core/project/AtomicFile.h"

#include "core/base/AppError.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace AtomicFile {

namespace {

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

void write(const QString &path, const std::function<void(const PieceWriter &)> &produce)
{
    QSaveFile file(path);
    // Unbuffered, so that every write reports its own failure: Qt 6.4's buffered QSaveFile
    // ignores the error of its final flush and commits a truncated file on a full disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, file.errorString());
    constexpr qint64 Chunk = 1 << 20;
    auto writePiece = [&](const QByteArray &bytes) {
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 size = std::min<qint64>(Chunk, bytes.size() - done);
            const qint64 written = file.write(bytes.constData() + done, size);
            if (written <= 0) {
                const QString reason = file.errorString();
                file.cancelWriting();
                fail(path, reason);
            }
            done += written;
        }
    };
    try {
        produce(writePiece);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        fail(path, file.errorString());
}

void write(const QString &path, const QByteArray &bytes)
{
    write(path, [&bytes](const PieceWriter &piece) { piece(bytes); });
}

} // namespace AtomicFile
