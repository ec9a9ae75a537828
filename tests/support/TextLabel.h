#pragma once

#include "racedata/JVMessage.h"

namespace koravel::test {

// A message label that only keeps its text.
class TextLabel : public JVMessage {
public:
    void setText(const QString& t) override { text_ = t; }
    QString text() const override { return text_; }

private:
    QString text_;
};

}  // namespace koravel::test
