#pragma once

#include "tools/jvgen/Random.h"

#include <QString>
#include <QStringList>
#include <set>

namespace koravel::jvgen {

// A horse name of katakana, 3 to 9 characters; never one of `taken`, which it joins.
QString HorseName(Rng& rng, std::set<QString>& taken);

// Surnames for jockeys and trainers, given names, owners, racing colours.
const QStringList& Surnames();
const QStringList& GivenNames();
QString OwnerName(Rng& rng);
QString RacingColours(Rng& rng);

// A place of a racecourse's region for special race names, with its romanised form.
struct PlaceName {
    QString name;
    QString roman;
};
const std::vector<PlaceName>& RegionPlaces(const QString& jyo);
// Words for stakes names, with their English form.
const std::vector<PlaceName>& StakesWords();

}  // namespace koravel::jvgen
