#pragma once

namespace koravel {

// Makes the windows of the time-series side known to the window registry.
void RegisterTimeSeriesForms();

}  // namespace koravel
