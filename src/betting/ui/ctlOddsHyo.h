#pragma once

#include "betting/ui/BetTableView.h"
#include "betting/OddsHyo.h"

namespace koravel {

// The lines of the odds table: No, 選, 買目, 最新ｵｯｽﾞ, 払戻金, V7印.
class OddsHyoModel : public BetLinesModel {
    Q_OBJECT
public:
    enum Column { ColNo, ColSentaku, ColKaime, ColOdds, ColHaraimodoshi, ColMark, ColCount };

    OddsHyoModel(const OddsHyo& table, QObject* parent);
    // The bet type the lines show their combinations and marks for.
    void setShubetu(int shubetu) { shubetu_ = shubetu; }
    int shubetu() const { return shubetu_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const OddsHyo& table_;
    int shubetu_ = 1;
};

// 【オッズ表】: eighteen lines of the odds table at a time with the scroll bar VScrollOdds.
// A left button on a line's "選" turns its row over; a right button on a "□" row
// selects it and the "□" rows directly above it.
class ctlOddsHyo : public BetTableView {
    Q_OBJECT
public:
    static constexpr int kLines = 18;

    explicit ctlOddsHyo(OddsHyo& table, QWidget* parent = nullptr);

    // Places the table in the page.
    void LayoutOddsHyo();
    // Draws the table of the bet type from its first row.
    void ShowOddsHyo(int shubetu);
    // Draws the selection marks again.
    void redraw();

    OddsHyoModel* lines() const { return model_; }

signals:
    void sentakuChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    OddsHyo& table_;
    OddsHyoModel* model_;
};

}  // namespace koravel
