#pragma once

#include "analysis/ui/BunsekiParts.h"

#include <memory>

namespace koravel {

// The V7 marks of the analysis screen: the strong-favourite flag and its
// picture, the V7 table and the reference heads drawn on the race card
// picture, and the race's YosoMark rows. Controls, made by LayoutV7Hyo:
//   pctShussoHyo: lblV7No_1.._7, lblV7Umaban_1.._7, lblV7AD_1.._7, lblV7AE_1.._7,
//                 lblBackV7Umaban_1.._7, lblV7Title_0.._5, lblBackV7Title, lblBackV7No,
//                 lblBackV7AD, lblBackV7AE, LineV7Tate_0.._4, LineV7Yoko_0.._10,
//                 lblAtamaKohoTitle, lblAtamaKoho_1, lblAtamaKoho_2 and the boxes
//                 shpAtamaKohoTitle, shpAtamaKoho_1, shpAtamaKoho_2
//   Frame1_0:     pctHonmei (placed and drawn)
std::unique_ptr<BunsekiPart> MakeV7Part();

}  // namespace koravel
