#pragma once
// The shared strings of a workbook, kept in one buffer: a table of millions of short or empty
// strings costs its characters and an offset each, and is charged to the import's budget.

#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

class StringPool
{
public:
    explicit StringPool(std::int64_t maxBytes) : maxBytes_(maxBytes) {}

    // Throws WorkbookFault when the strings would take more than the budget.
    void append(QStringView text);
    std::size_t size() const { return begins_.size(); }
    QStringView at(std::size_t index) const
    {
        const std::uint64_t begin = begins_[index];
        const std::uint64_t end = index + 1 < begins_.size() ? begins_[index + 1] : chars_.size();
        return QStringView(chars_.data() + begin, static_cast<qsizetype>(end - begin));
    }

private:
    std::int64_t maxBytes_;
    std::u16string chars_;
    std::vector<std::uint64_t> begins_;
};
