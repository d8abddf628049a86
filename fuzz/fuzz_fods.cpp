// The flat OpenDocument reader on whatever bytes, without the dispatch that would send most of
// them elsewhere: a failure must be reported, never a crash.
#include "FuzzSupport.h"

#include "core/data/OdsReader.h"
#include "core/data/WorkbookFault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fuzz::InputFile input("input.fods");
    Fuzz::readSheet(input, Fuzz::bytesOf(data, size), [](const QString &path) {
        try {
            return readFlatOdsFirstTable(path, QLocale::c(), WorkbookLimits{});
        } catch (const WorkbookFault &fault) {
            throw AppError(fault.reason);
        }
    });
    return 0;
}
