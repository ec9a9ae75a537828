#pragma once

#include <QColor>
#include <QString>

namespace koravel {

// Colours of a frame number "0" to "8" ("0": not yet drawn). Gives false and
// leaves `back` and `text` alone for any other text.
bool FrameColor(const QString& frame, QColor& back, QColor& text);

// The band of a rank (popularity, data-mining rank, finishing place): 1 red,
// 2 and 3 blue, 4 to 6 yellow. Any other value has no band (false, `back`
// left alone) and black text.
bool RankBand(int value, QColor& back, QColor& text);

}  // namespace koravel
