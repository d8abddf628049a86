#pragma once
// A read-only ZIP archive on libzip whose parts are unpacked within a byte budget,
// counted while inflating, so a small file that unpacks to gigabytes is refused. Where ISA-L
// is there, it inflates the deflated parts, about three times as fast as libzip's zlib.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

struct zip;
struct zip_file;

class ZipArchive
{
public:
    // Throws WorkbookFault when the file is not a readable ZIP archive.
    ZipArchive(const QString &path, std::int64_t budget);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Part names compare without case, as the package format wants.
    bool contains(const QString &name) const;

    class Part
    {
    public:
        ~Part();
        Part(const Part &) = delete;
        Part &operator=(const Part &) = delete;
        // Up to max bytes of the unpacked part; empty at its end. Throws WorkbookFault.
        QByteArray read(std::int64_t max);
        // The same into the caller's buffer; returns the bytes written, 0 at the end.
        std::int64_t read(char *into, std::int64_t max);
        bool atEnd() const { return atEnd_; }
        // The size the archive's directory gives, which may lie; 0 when it gives none. For
        // progress only.
        std::int64_t declaredSize() const { return declaredSize_; }

    private:
        friend class ZipArchive;
        struct Inflater;
        Part(ZipArchive &archive, zip_file *file, QString name, std::unique_ptr<Inflater> inflater);
        std::int64_t unpack(char *into, std::int64_t max);
        ZipArchive &archive_;
        zip_file *file_;
        QString name_;
        std::unique_ptr<Inflater> inflater_; // with it, file_ gives the compressed bytes
        bool atEnd_ = false;
        std::int64_t declaredSize_ = 0;
    };

    // Throws WorkbookFault when a part is missing or would exceed the budget.
    std::unique_ptr<Part> open(const QString &name);

    QString budgetText() const;

private:
    [[noreturn]] void exceeded() const;
    std::int64_t locate(const QString &name) const;
    zip *archive_ = nullptr;
    std::int64_t budget_;
    std::int64_t left_;
};
