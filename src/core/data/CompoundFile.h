#pragma once
// An OLE2 compound file ([MS-CFB]), the container of .xls and of encrypted .xlsx, read from
// its bytes in memory. Tolerant as Excel is of a short final sector and of stream names in any
// case; chains that loop or leave the file are reported, never followed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CompoundFile
{
public:
    // A stream's bytes: a view into the file when its sectors follow one another, else a copy
    // gathered from them. Either way it keeps what it views alive.
    class Stream
    {
    public:
        Stream() = default;
        QByteArrayView bytes() const { return bytes_; }

    private:
        friend class CompoundFile;
        Stream(QByteArray owner, QByteArrayView bytes) : owner_(std::move(owner)), bytes_(bytes) {}
        explicit Stream(QByteArray own) : owner_(std::move(own)), bytes_(owner_) {}
        QByteArray owner_;
        QByteArrayView bytes_;
    };

    static constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

    // Throws WorkbookFault when the header, the FAT or the directory cannot be read.
    explicit CompoundFile(QByteArray file);

    // Names of the streams and storages at the top level, in directory order.
    QStringList names() const;
    // Whether a top-level stream of this name exists; names compare without case.
    bool hasStream(QStringView name) const;
    // The stream's bytes; empty when there is no such stream. Throws WorkbookFault naming the
    // stream when its chain is broken.
    Stream stream(QStringView name) const;

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0, start = 0;
        std::uint64_t size = 0;
    };

    std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t> &table,
                                     const QString &what) const;
    QByteArray sectorBytes(std::uint32_t sector) const;
    Stream regularStream(std::uint32_t start, std::uint64_t size, const QString &what) const;
    const Entry *find(QStringView name) const;
    [[noreturn]] static void damaged(const QString &why);

    QByteArray file_;
    int sectorShift_ = 9;
    std::uint32_t miniCutoff_ = 4096;
    std::int64_t sectorCount_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> topLevel_; // indices into entries_
    // Read when a small stream is first asked for.
    mutable std::vector<std::uint32_t> miniFat_;
    mutable Stream miniStream_;
    mutable bool miniStreamRead_ = false;
};
