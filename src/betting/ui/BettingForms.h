#pragma once

namespace koravel {

// Makes the windows of the allocation known to the window registry: frmChosei, frmKin, frmJyoken,
// frmMarkYoso, and the command that opens frmKohoUmaJyoken.
void RegisterBettingForms();

}  // namespace koravel
