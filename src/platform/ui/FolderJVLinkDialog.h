#pragma once

#include "platform/jvlink/FolderJVLink.h"

namespace koravel {

// "JV-Link設定": the data folder and the remote folder, each with a folder chooser.
class FolderJVLinkDialog : public JVFoldersDialog {
public:
    bool ask(QString& dataFolder, QString& remoteFolder) override;
};

}  // namespace koravel
