/*
 * Builds and runs the modal "JV-Link設定" dialog, which asks for a data folder and an optional
 * remote folder. A helper lays out each folder as one grid row of label, edit box and browse
 * button, and the button's folder chooser writes its pick back into the edit box. OK stays
 * disabled while the data folder is blank. Only an accepted dialog writes the trimmed texts back
 * through the caller's references.
 */
#include "platform/ui/FolderJVLinkDialog.h"

#include "platform/ui/Kit.h"
#include "platform/ui/Modal.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace koravel {

namespace {

// Adds one row to `grid` at `row` and returns its edit box, which starts out holding `value`. The
// label's name replaces the edit name's first three letters with "lbl", so "txtDataFolder" gives
// "lblDataFolder".
QLineEdit* folderRow(QDialog& dlg, QGridLayout* grid, int row, const QString& label, const QString& editName,
                     const QString& buttonName, const QString& value) {
    auto* lbl = NewLabel(&dlg, QStringLiteral("lbl") + editName.mid(3), label);
    auto* edit = new QLineEdit(value, &dlg);
    edit->setObjectName(editName);
    edit->setMinimumWidth(Twips(4800));
    auto* browse = NewButton(&dlg, buttonName, QStringLiteral("参照..."));
    // Kept from becoming the default button when it has focus, so Enter still presses OK.
    browse->setAutoDefault(false);
    grid->addWidget(lbl, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    // The lambda holds the dialog by reference and the edit box by pointer. Both belong to `dlg`,
    // and the connection is tied to `dlg`, so they exist for every click.
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&dlg, edit] {
        // The chooser opens at the folder now typed. A cancelled chooser or an empty selection
        // leaves the text as it was; a pick is written with the platform's native separators.
        QFileDialog chooser(&dlg, QStringLiteral("フォルダの選択"), edit->text());
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        if (ShowModal(chooser) == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            edit->setText(QDir::toNativeSeparators(chooser.selectedFiles().constFirst()));
    });
    return edit;
}

}  // namespace

bool FolderJVLinkDialog::ask(QString& dataFolder, QString& remoteFolder) {
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmJVLinkSettei"));
    dlg.setWindowTitle(QStringLiteral("JV-Link設定"));
    dlg.setFont(UiFont());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Twips(120));
    grid->setVerticalSpacing(Twips(120));
    QLineEdit* txtDataFolder = folderRow(dlg, grid, 0, QStringLiteral("データフォルダ"), QStringLiteral("txtDataFolder"),
                                         QStringLiteral("cmdDataFolder"), dataFolder);
    QLineEdit* txtRemoteFolder = folderRow(dlg, grid, 1, QStringLiteral("配信元フォルダ（任意）"),
                                           QStringLiteral("txtRemoteFolder"), QStringLiteral("cmdRemoteFolder"), remoteFolder);

    auto* cmdOK = NewButton(&dlg, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdOK->setDefault(true);
    auto* cmdCancel = NewButton(&dlg, QStringLiteral("cmdCancel"), QStringLiteral("キャンセル"));
    cmdCancel->setAutoDefault(false);
    for (QPushButton* b : {cmdOK, cmdCancel})
        b->setMinimumWidth(Twips(1215));
    QObject::connect(cmdOK, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cmdCancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    // Without a data folder there is nothing to serve.
    const auto enableOK = [=] { cmdOK->setEnabled(!txtDataFolder->text().trimmed().isEmpty()); };
    QObject::connect(txtDataFolder, &QLineEdit::textChanged, &dlg, enableOK);
    // Sets the starting state, since textChanged fires only on later edits. An initial folder of
    // only spaces leaves OK disabled.
    enableOK();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Twips(120));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* outer = new QVBoxLayout(&dlg);
    outer->setContentsMargins(Twips(180), Twips(180), Twips(180), Twips(180));
    outer->setSpacing(Twips(240));
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // Fixes the dialog at its layout's size hint, so it cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // On Cancel, the close box or a driver's rejection, the function returns false and both
    // references keep their values.
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    dataFolder = txtDataFolder->text().trimmed();
    // The remote folder may come back empty.
    remoteFolder = txtRemoteFolder->text().trimmed();
    return true;
}

}  // namespace koravel
