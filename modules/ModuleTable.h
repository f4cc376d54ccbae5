#pragma once

#include "ModulePanel.h"

// Each board module's panel, described in the module's own file.
extern const ModulePanel TurbinePanel, PressurePanel, ClockPanel, StoragePanel, InfraRedPanel,
    SupplyPanel, ReceptionPanel;
