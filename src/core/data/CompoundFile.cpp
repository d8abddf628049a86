#include "core/data/CompoundFile.h"

#include "core/base/RegularFile.h"

#include <QFile>
#include <QtEndian>
#include <vector>

namespace CompoundFile {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kMaxRegularSector = 0xFFFFFFFAu;

class SectorFile
{
public:
    SectorFile(QFile &file, int shift) : file_(file), size_(qint64(1) << shift)
    {
        count_ = std::max<qint64>(0, file.size() / size_ - 1);
    }
    qint64 count() const { return count_; }
    qint64 size() const { return size_; }
    QByteArray sector(quint32 index)
    {
        if (index >= count_ || !file_.seek((qint64(index) + 1) * size_))
            return {};
        QByteArray data = file_.read(size_);
        return data.size() == size_ ? data : QByteArray();
    }

private:
    QFile &file_;
    qint64 size_;
    qint64 count_ = 0;
};

quint32 word32(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

} // namespace

QStringList entryNames(const QString &path)
{
    QStringList names;
    RegularFile::require(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    const QByteArray header = file.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArray(kSignature, 8)))
        return names;
    const int shift = qFromLittleEndian<quint16>(header.constData() + 0x1E);
    if (shift != 9 && shift != 12)
        return names;
    SectorFile sectors(file, shift);
    const qint64 perSector = sectors.size() / 4;

    // The FAT's own sectors: 109 in the header, then a chain of DIFAT sectors.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = word32(header, 0x2C);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(word32(header, 0x4C + 4 * i));
    quint32 difat = word32(header, 0x44);
    for (qint64 guard = 0; difat <= kMaxRegularSector && fatSectors.size() < fatCount && guard < sectors.count(); ++guard) {
        const QByteArray data = sectors.sector(difat);
        if (data.isEmpty())
            break;
        for (qint64 i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(word32(data, 4 * i));
        difat = word32(data, sectors.size() - 4);
    }
    std::vector<quint32> fat;
    for (quint32 s : fatSectors) {
        const QByteArray data = sectors.sector(s);
        if (data.isEmpty() || qint64(fat.size()) > sectors.count())
            break;
        for (qint64 i = 0; i < perSector; ++i)
            fat.push_back(word32(data, 4 * i));
    }

    // The directory chain; the guard ends a looping chain.
    quint32 dir = word32(header, 0x30);
    for (qint64 guard = 0; dir <= kMaxRegularSector && guard < sectors.count(); ++guard) {
        const QByteArray data = sectors.sector(dir);
        if (data.isEmpty())
            break;
        for (qint64 offset = 0; offset + 128 <= data.size(); offset += 128) {
            const int bytes = qFromLittleEndian<quint16>(data.constData() + offset + 0x40);
            if (data.at(offset + 0x42) == 0 || bytes < 2 || bytes > 64)
                continue;
            names.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + offset), bytes / 2 - 1));
        }
        dir = dir < fat.size() ? fat[dir] : kEndOfChain;
    }
    return names;
}

} // namespace CompoundFile
