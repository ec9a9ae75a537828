#pragma once

#include "betting/KaimeHyo.h"
#include "shell/RaceKey.h"

#include <QString>

namespace koravel {

// Replaces the race's rows of table Kaime with `table`, in one transaction: a failure
// leaves the rows stored before. Purchase odds and amounts are stored as held.
void SaveKaime(const RaceKey& race, const KaimeHyo& table);

// Reads the race's stored table back into `table` with the latest odds, change marks and
// payouts. `kaimeSort` "2" reads it by bet type and combination; anything else by purchase
// odds, and then becomes "1". A stored row that cannot be read (a bad number, an unknown
// bet type or combination) is left out; gives how many were.
int LoadKaime(const RaceKey& race, KaimeHyo& table, QString& kaimeSort);

}  // namespace koravel
