/*
 * Stores the two-way EmptyCells choice as one boolean setting, true for Skip and false for
 * EndColumn; each call opens the settings store itself, so no value is cached between calls.
 */
#include "app/EmptyCellsOption.h"

#include "app/SettingsStore.h"

namespace EmptyCellsOption {
namespace {
const QString kSkipEmptyCells = QStringLiteral("SkipEmptyCells");
} // namespace

EmptyCells stored()
{
    const auto settings = SettingsStore::open();
    return SettingsStore::readBool(*settings, kSkipEmptyCells, false) ? EmptyCells::Skip : EmptyCells::EndColumn;
}

void store(EmptyCells emptyCells)
{
    const auto settings = SettingsStore::open();
    SettingsStore::writeBool(*settings, kSkipEmptyCells, emptyCells == EmptyCells::Skip);
    SettingsStore::commit(*settings, kSkipEmptyCells);
}

} // namespace EmptyCellsOption
