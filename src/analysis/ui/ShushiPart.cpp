/*
 * Lets the ledger reach the analysis screen through the ShushiScreen interface, for the race
 * shown, a total read by label name and the loss field. LayoutOddsHyo binds the part to the screen
 * and makes it the current ShushiScreen, and Closing or the destructor gives that up. The QPointer
 * becomes null once the screen is destroyed, so reads then return empty values and writes do
 * nothing.
 */
#include "analysis/ui/ShushiPart.h"

#include "analysis/ui/frmBunseki.h"
#include "ipat/ui/ShushiScreen.h"
#include "shell/Globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace koravel {

namespace {

class ShushiPart : public BunsekiPart, public ShushiScreen {
public:
    // The racecourse name is the one the screen was opened with; the race list may move on.
    ShushiPart() : mJyoName(gKaijyoName) {}
    ~ShushiPart() override { leave(); }

    void LayoutOddsHyo(frmBunseki& s) override {
        mScreen = &s;
        SetShushiScreen(this);
    }
    void Closing(frmBunseki&) override { leave(); }

    ShushiRace shushiRace() const override {
        if (!mScreen)
            return {};
        return {mScreen->race().kaisaibi, mJyoName, mScreen->race().raceNo};
    }
    // Looks up a QLabel anywhere below the screen by its object name and gives an empty string
    // when there is none.
    QString totalText(const QString& label) const override {
        const QLabel* l = mScreen ? mScreen->findChild<QLabel*>(label) : nullptr;
        return l ? l->text() : QString();
    }
    void setLostKin(const QString& text) override {
        if (mScreen)
            mScreen->txtLostKin->setText(text);
    }

private:
    // Unsets the global only while it still points at this part, so a part that registered after
    // it keeps its place.
    void leave() {
        if (CurrentShushiScreen() == this)
            SetShushiScreen(nullptr);
    }

    QPointer<frmBunseki> mScreen;
    QString mJyoName;
};

}  // namespace

std::unique_ptr<BunsekiPart> MakeShushiPart() { return std::make_unique<ShushiPart>(); }

}  // namespace koravel
