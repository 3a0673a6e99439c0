#pragma once
// How one row of the credential list looks and where its controls sit: the FolderTile, the
// CredentialTileHeader with its strength shield, and the depth bars. The list's delegate
// paints collapsed rows with it, the expanded tile its header, and the folder picker its
// rows, so all three look and react alike.

#include "gui/controls/icons.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QColor>
#include <QPixmap>
#include <QRect>

class QPainter;

namespace kelvaro {

enum class CredentialGlyph {
    shieldBad,
    shieldDoubtful,
    shieldGood,
    shieldOutline,
    group,
    moreVert,
    chevronRight,
    chevronDown,
    doubleRight,
    doubleDown,
    searchList,
    checkBoxOn,
    checkBoxOff,
};

// Cached: the list paints thousands of rows with a handful of pictures.
QPixmap credentialGlyph(CredentialGlyph glyph, const QColor& colour, int size);
QPixmap cachedIcon(IconName name, const QColor& colour, int size);

struct CredentialRowGeometry {
    static constexpr int kFolderHeight = 40;
    static constexpr int kHeaderHeight = 48;
    static constexpr int kCredentialHeight = kHeaderHeight + 4;  // 2 px above and below
    static constexpr int kDepthStep = 14;
    static constexpr int kShieldWidth = 30;
    // Every menu and check box of the list starts this far left of the row's right edge, so
    // that folders, closed and open credentials line them up.
    static constexpr int kMenuInset = 44;
    // The open tile's border and margin around its header.
    static constexpr int kBoxInset = 4;

    QRect bars;      // the depth bars
    QRect tile;      // the folder tile or the credential's bordered box
    QRect tap;       // the part whose tap folds, expands or picks
    QRect menu;      // the menu button; empty when none
    QRect check;     // the selection check box; empty when none
    QRect accesses;  // the accesses button of a shared vault; empty when none

    // expandedHeader: the header of an expanded tile (no depth bars, no margins).
    static CredentialRowGeometry of(const QRect& rect, const CredentialRow& row, bool expandedHeader = false);
};

struct CredentialRowLook {
    bool picker = false;    // a folder row of the picker: a right chevron at the end, never folded
    bool disabled = false;  // grey, no tap
    bool hovered = false;
};

void paintCredentialRow(QPainter& painter, const QRect& rect, const CredentialRow& row, const CredentialRowLook& look,
                        bool expandedHeader = false);

int credentialRowHeight(const CredentialRow& row);

}  // namespace kelvaro
