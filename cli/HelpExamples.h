#pragma once

#include <QString>

// The texts of the help that name this system's ports, one file per system.
QString PortExample(); // a port as --port takes it
QString PortsHelp();   // what the command ports lists
