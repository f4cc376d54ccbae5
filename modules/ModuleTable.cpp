// The one table of the board modules: the menu "&Modules" reaches each panel through it.

#include "ModuleTable.h"

std::span<const ModulePanel *const> ModuleTable() {
    static constexpr const ModulePanel *Table[] = {&TurbinePanel,  &PressurePanel, &ClockPanel,
                                                   &StoragePanel,  &InfraRedPanel, &SupplyPanel,
                                                   &ReceptionPanel};
    return Table;
}
