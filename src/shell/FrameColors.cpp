/*
 * Maps a frame-number string or a rank to a background and text colour pair, writing through the
 * out parameters only for inputs it knows.
 */
#include "shell/FrameColors.h"

namespace koravel {

namespace {
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
}  // namespace

bool FrameColor(const QString& frame, QColor& back, QColor& text) {
    struct Entry {
        QColor back, text;
    };
    static const Entry kFrames[] = {
        {kWhite, kBlack},                        // 0
        {kWhite, kBlack},                        // 1
        {kBlack, kWhite},                        // 2
        {QColor(255, 0, 0), kWhite},             // 3
        {QColor(0, 0, 255), kWhite},             // 4
        {QColor(255, 255, 0), kBlack},           // 5
        {QColor(0, 128, 0), kWhite},             // 6
        {QColor(255, 128, 0), kBlack},           // 7
        {QColor(255, 128, 128), kBlack},         // 8
    };
    // Checking length and range first keeps the index below in 0 to 8: "3" passes and reads the
    // red entry, while "10", "" and "9" return false.
    if (frame.size() != 1 || frame[0] < QLatin1Char('0') || frame[0] > QLatin1Char('8'))
        return false;
    const Entry& e = kFrames[frame[0].unicode() - '0'];
    back = e.back;
    text = e.text;
    return true;
}

// Example: 5 falls in 4 to 6 and gives yellow on black, while 0 or 7 sets only the text to black
// and returns false.
bool RankBand(int value, QColor& back, QColor& text) {
    if (value == 1) {
        back = QColor(255, 0, 0);
        text = kWhite;
    } else if (value == 2 || value == 3) {
        back = QColor(0, 0, 255);
        text = kWhite;
    } else if (value >= 4 && value <= 6) {
        back = QColor(255, 255, 0);
        text = kBlack;
    } else {
        text = kBlack;
        return false;
    }
    return true;
}

}  // namespace koravel
