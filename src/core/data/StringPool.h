#pragma once
// The shared strings of a workbook, kept in one buffer: a table of millions of short or empty
// strings costs its characters and an offset each, and is charged to the import's budget as if
// held in UTF-16, whatever it is kept in.

#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Throws the WorkbookFault of shared strings taking more than maxBytes.
[[noreturn]] void sharedStringsOverBudget(std::int64_t maxBytes);

template <typename Char>
class BasicStringPool
{
public:
    using View = std::basic_string_view<Char>;

    explicit BasicStringPool(std::int64_t maxBytes) : maxBytes_(maxBytes) {}

    // Throws WorkbookFault when the strings would take more than the budget.
    void append(View text, std::int64_t utf16Length)
    {
        const std::int64_t units = utf16Units_ + utf16Length;
        if (static_cast<std::int64_t>((begins_.size() + 1) * sizeof(std::uint64_t)) + 2 * units > maxBytes_)
            sharedStringsOverBudget(maxBytes_);
        utf16Units_ = units;
        begins_.push_back(chars_.size());
        chars_.append(text);
    }
    std::size_t size() const { return begins_.size(); }
    View at(std::size_t index) const
    {
        const std::uint64_t begin = begins_[index];
        const std::uint64_t end = index + 1 < begins_.size() ? begins_[index + 1] : chars_.size();
        return View(chars_).substr(begin, end - begin);
    }

private:
    std::int64_t maxBytes_;
    std::int64_t utf16Units_ = 0;
    std::basic_string<Char> chars_;
    std::vector<std::uint64_t> begins_;
};

// In UTF-8, as an .xlsx file's cells will hold them.
using Utf8StringPool = BasicStringPool<char>;

// In UTF-16, as an .xls file's strings are decoded.
class StringPool : private BasicStringPool<char16_t>
{
public:
    using BasicStringPool::BasicStringPool;
    using BasicStringPool::size;

    void append(QStringView text)
    {
        BasicStringPool::append({reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())}, text.size());
    }
    QStringView at(std::size_t index) const
    {
        const View text = BasicStringPool::at(index);
        return QStringView(text.data(), static_cast<qsizetype>(text.size()));
    }
};
