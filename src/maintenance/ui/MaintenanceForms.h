#pragma once

namespace koravel {

// Makes the maintenance windows and the chat and support commands known to the window registry.
void RegisterMaintenanceForms();

}  // namespace koravel
