#pragma once

namespace koravel {

// Puts the windows behind the services the computation reaches through interfaces:
// message boxes, the desktop's browser and the JV-Link settings dialog. A program
// with windows calls it once, after making its QApplication.
void InstallWindowServices();

}  // namespace koravel
