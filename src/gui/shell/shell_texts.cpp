#include "gui/shell/shell_texts.h"

namespace kelvaro {

namespace shell_texts {

QString startError(const QString& supportEmail) {
    return qtTrId("shell_start_error_message").arg(supportEmail);
}

QString startErrorTitle() {
    return qtTrId("shell_start_error_title");
}

QString quit() {
    return qtTrId("shell_tray_quit");
}

QString rootFolder() {
    return qtTrId("folder_tree_root_folder");
}

QString appName() {
    return QStringLiteral("Kelvaro");
}

}  // namespace shell_texts

}  // namespace kelvaro
