#pragma once
// The program's small icons, drawn from vector shapes in the wanted colour and size.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kelvaro {

enum class IconName {
    info,
    success,
    error,
    warning,
    copy,
    visibility,
    visibilityOff,
    cloud,
    cloudOff,
    sync,
    check,
    syncProblem,
    folder,
    folderShared,
    close,
    add,
    chevronLeft,
    arrowBack,
    chevronRight,
    qrScanner,
    website,
    digicode,
    connector,
    extension,
    settings,
    trash,
    // vault screen and account tile
    keys,
    creditCard,
    devices,
    users,
    logout,
    history,
    launch,
    note,
    restore,
    shieldBad,
    shieldMaybe,
    shieldGood,
    shieldOutline,
    lock,
    fingerprint,
    mail,
    // what tells payments, codes and the generator apart, and the menus' own
    digits,
    generate,
    edit,
    personAdd,
    person,
    chevronDown,
    chevronUp,
    importFile,
    link,
    backspace,
    save,
    moreVert,
    restart,
};

QPixmap iconPixmap(IconName name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon kelvaroIcon(IconName name, const QColor& color, int size = 24);

}  // namespace kelvaro
