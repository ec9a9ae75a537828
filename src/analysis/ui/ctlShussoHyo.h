#pragma once

#include "analysis/RaceKey.h"
#include "analysis/ShussoHyo.h"

#include <QVector>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QRadioButton;

namespace koravel {

// The race card of the analysis screen: one row per runner of the race set
// with setRace(), in one of ten sort orders chosen by the options above the
// columns. It sits at the top left of its parent and draws within the card's
// own area (11860 by 6250 twips), leaving the rest of the parent free.
class ctlShussoHyo : public QWidget {
    Q_OBJECT
public:
    using RowLabels = std::array<QLabel*, kShussoRows + 1>;  // 1 to 18

    explicit ctlShussoHyo(QWidget* parent = nullptr);
    ~ctlShussoHyo() override;

    void setRace(const RaceKey& race) { mRace = race; }
    const RaceKey& race() const { return mRace; }

    // Places and captions the fixed parts.
    void LayoutShussoHyo();
    // Empties the 18 rows and fills them with the race's runners in sort order
    // 0 to 9. A failure is reported and leaves the rows filled so far.
    void LoadShussoHyo(int sortOrder);
    void optSort_Click(int index);
    // Index of the selected sort option.
    int selectedSort() const;

    // The label of a column (ShussoColumn) in row 1 to 18.
    QLabel* cellLabel(int column, int row) const;

    QLabel* lblBackTitle;
    QLabel* lblBackBody;
    std::array<QLabel*, kShussoColumns> lblTitle{};
    QVector<QFrame*> LineYoko;  // 0 to 19
    QVector<QFrame*> LineTate;  // 0 to 17
    QVector<QRadioButton*> optSort;  // 0 to 9

    // Colour cells.
    RowLabels lblWakubanBack{}, lblUmabanBack{}, lblNinkiBack{}, lblDMJyuniBack{}, lblKakuteiJyuniBack{};

    RowLabels lblWakuban{}, lblUmaban{}, lbBamei{}, lbBaTaijyu{}, lbBarei{}, lblSex{}, lblKisyuRyakusyo{},
        lblFutan{}, lblChokyoshiRyakusyo{}, lblOdds{}, lblNinki{}, lblTokuhyoRitu{}, lblDMJyuni{}, lblDMTime{},
        lblBiko{}, lblKakuteiJyuni{}, lblTime{};
    RowLabels lblTokuhyoRituGra{};  // vote-share bars

private:
    void clearRow(int row);
    void fillRow(int row, const ShussoRow& r);
    void setText(int column, int row, const QString& text);

    RaceKey mRace;
};

}  // namespace koravel
