#pragma once

namespace koravel {

// Every window of the program, registered for the main window to open.
void RegisterAllForms();

}  // namespace koravel
