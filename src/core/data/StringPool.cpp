#include "core/data/StringPool.h"

#include "core/data/WorkbookFault.h"

void StringPool::append(QStringView text)
{
    const auto bytes = static_cast<std::int64_t>((begins_.size() + 1) * sizeof(std::uint64_t) + 2 * (chars_.size() + text.size()));
    if (bytes > maxBytes_)
        throw WorkbookFault{QStringLiteral("The workbook's shared strings take more than %1 MB; it is refused.").arg(maxBytes_ >> 20)};
    begins_.push_back(chars_.size());
    chars_.append(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
}
