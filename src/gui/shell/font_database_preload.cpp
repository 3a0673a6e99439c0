/*
 * Fills the font database on a second thread by listing its families; the list itself is dropped.
 */
#include "gui/shell/font_database_preload.h"

#include <QFontDatabase>
#include <QStringList>

namespace kelvaro {

FontDatabasePreload::FontDatabasePreload() : _thread([] { QFontDatabase::families(); }) {}

FontDatabasePreload::~FontDatabasePreload() {
    if (_thread.joinable()) _thread.join();
}

}  // namespace kelvaro
