#pragma once

#include "betting/ui/BetTableView.h"
#include "betting/KaimeHyo.h"

namespace koravel {

// The lines of the allocation table: No, 賭式, 買目, 削, 購入ｵｯｽﾞ, 調整ｵｯｽﾞ, 最新ｵｯｽﾞ, 変動,
// 購入金, 払戻金.
class KaimeHyoModel : public BetLinesModel {
    Q_OBJECT
public:
    enum Column {
        ColNo, ColKachishiki, ColKaime, ColDel, ColKonyuOdds, ColChoseiOdds, ColSaishinOdds, ColOddsHendo,
        ColKonyuKin, ColHaraimodoshi, ColCount
    };

    KaimeHyoModel(const KaimeHyo& table, QObject* parent);
    // The reduction of the adjusted-odds column, read when the lines are drawn again.
    void setChoseiPer(int per) { choseiPer_ = per; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const KaimeHyo& table_;
    int choseiPer_ = 10;
};

// 【資金配分表】: eleven lines of the allocation table at a time with the scroll bar
// VScrollKaime. A click on a line's "×" asks to delete its row, one on its amount asks
// for the amount dialog.
class ctlKaimeHyo : public BetTableView {
    Q_OBJECT
public:
    static constexpr int kLines = 11;

    explicit ctlKaimeHyo(const KaimeHyo& table, QWidget* parent = nullptr);

    // Places the table in the page.
    void LayoutKaimeHyo();
    // Draws the lines from the scroll position, the adjusted odds by the current setting.
    void ShowKaimeHyo();
    // Draws the amounts as they stand while an allocation runs; lines are laid out again
    // only when rows came or went, so a click under way is not lost.
    void ShowAmounts();

    KaimeHyoModel* lines() const { return model_; }

signals:
    void cmdDelClicked(int row);           // 0-based
    void lblKaimeKonyuKinClicked(int row);

private:
    KaimeHyoModel* model_;
};

}  // namespace koravel
