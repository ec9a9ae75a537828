#pragma once

namespace koravel {

// Makes the windows of the betting-site side known to the window registry.
void RegisterIpatForms();

}  // namespace koravel
