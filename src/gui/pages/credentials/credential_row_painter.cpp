/*
 * Paints one row of the credential list or the picker and computes where its controls sit.
 * CredentialRowGeometry::of turns a rectangle and a row into rectangles for the bars, the tile,
 * the tap area and the controls; paintCredentialRow calls it first and hands the result to the
 * bar, folder or credential painter, which draw a button or check box only when its rectangle is
 * not empty. Pictures come from two static caches without a lock, so calls belong on the GUI
 * thread. The geometry depends on text width through accessesWidth, which must measure with the
 * font used for painting.
 */
#include "gui/pages/credentials/credential_row_painter.h"

#include "gui/controls/panels.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace kelvaro {

namespace {

// Shapes on a 24 × 24 grid; "C" stands for the colour.
const char* glyphShape(CredentialGlyph glyph) {
    static constexpr const char* kShield = "M12 2l8 3v6c0 5-3.4 9.4-8 11-4.6-1.6-8-6-8-11V5z";
    (void)kShield;
    switch (glyph) {
        case CredentialGlyph::shieldBad:
            return R"(<path d="M12 2l8 3v6c0 5-3.4 9.4-8 11-4.6-1.6-8-6-8-11V5z" fill="C"/><path d="M9 9l6 6M15 9l-6 6" stroke="#fff" stroke-width="2"/>)";
        case CredentialGlyph::shieldDoubtful:
            return R"(<path d="M12 2l8 3v6c0 5-3.4 9.4-8 11-4.6-1.6-8-6-8-11V5z" fill="C"/><rect x="11" y="7" width="2" height="6.5" fill="#fff"/><rect x="11" y="15" width="2" height="2" fill="#fff"/>)";
        case CredentialGlyph::shieldGood:
            return R"(<path d="M12 2l8 3v6c0 5-3.4 9.4-8 11-4.6-1.6-8-6-8-11V5z" fill="C"/><path d="M8 12l3 3 5-6" stroke="#fff" stroke-width="2" fill="none"/>)";
        case CredentialGlyph::shieldOutline:
            return R"(<path d="M12 3l7 2.7V11c0 4.5-3 8.4-7 9.9-4-1.5-7-5.4-7-9.9V5.7z" fill="none" stroke="C" stroke-width="2"/>)";
        case CredentialGlyph::group:
            return R"(<circle cx="9" cy="8" r="3.2" fill="C"/><path d="M2.5 19c0-3.6 2.9-5.6 6.5-5.6s6.5 2 6.5 5.6z" fill="C"/><circle cx="16.5" cy="8.5" r="2.7" fill="C"/><path d="M15.5 13.6c3.3 0 6 1.9 6 5.4h-4.5c0-2.2-.6-4-1.5-5.4z" fill="C"/>)";
        case CredentialGlyph::moreVert:
            return R"(<circle cx="12" cy="5" r="2" fill="C"/><circle cx="12" cy="12" r="2" fill="C"/><circle cx="12" cy="19" r="2" fill="C"/>)";
        case CredentialGlyph::chevronRight:
            return R"(<path d="M9 5l7 7-7 7" stroke="C" stroke-width="2.5" fill="none"/>)";
        case CredentialGlyph::chevronDown:
            return R"(<path d="M5 9l7 7 7-7" stroke="C" stroke-width="2.5" fill="none"/>)";
        case CredentialGlyph::doubleRight:
            return R"(<path d="M5 6l6 6-6 6M12 6l6 6-6 6" stroke="C" stroke-width="2.2" fill="none"/>)";
        case CredentialGlyph::doubleDown:
            return R"(<path d="M6 5l6 6 6-6M6 12l6 6 6-6" stroke="C" stroke-width="2.2" fill="none"/>)";
        case CredentialGlyph::searchList:
            return R"(<path d="M2 5h11M2 10h7M2 15h7" stroke="C" stroke-width="2"/><circle cx="15.5" cy="13.5" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M18.5 16.5l3.5 3.5" stroke="C" stroke-width="2.2"/>)";
        case CredentialGlyph::checkBoxOn:
            return R"(<rect x="3" y="3" width="18" height="18" rx="2" fill="C"/><path d="M7 12l3.5 3.5L17 9" stroke="#2C5384" stroke-width="2.4" fill="none"/>)";
        case CredentialGlyph::checkBoxOff:
            return R"(<rect x="4" y="4" width="16" height="16" rx="2" fill="none" stroke="C" stroke-width="2"/>)";
    }
    return "";
}

// The quotes belong to the searched text: only attributes whose whole value is C are recoloured,
// so path commands and the fixed #fff parts stay as they are. colour.name() gives #rrggbb without
// the alpha, which is why the alpha is applied as the painter's opacity, to the fixed parts as
// well. The pixmap is filled first because a new QPixmap holds undefined pixels.
QPixmap render(const QString& shape, const QColor& colour, int size) {
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">%1</svg>)").arg(shape);
    svg.replace(QStringLiteral("\"C\""), QStringLiteral("\"%1\"").arg(colour.name()));
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter);
    return pixmap;
}

QColor primary() {
    return KelvaroColors::primary;
}
const QColor kBarGrey{0xD6, 0xD6, 0xD6};
constexpr int kChevronInset = 4;
constexpr int kChevronSize = 20;
constexpr int kGuideWidth = 2;

QFont accessesCountFont() {
    return KelvaroThemeData::font(12, QFont::DemiBold);
}

// The width of the accesses button: the icon, and the number of the other recipients after it.
int accessesWidth(const CredentialRow& row) {
    // 36 is the icon with 7 pixels on both sides (7 + 22 + 7). A count adds its text width and 4
    // pixels, so a 14 pixel wide count makes the button 54 wide. The font has to be the one
    // paintCredentialAccessesButton draws the count with, or the number may be cut.
    const AccessesLook look = accessesLook(row.level, row.recipients);
    if (look.count.isEmpty()) return 36;
    return 36 + QFontMetrics(accessesCountFont()).horizontalAdvance(look.count) + 4;
}

// The CredentialAccessesButton: the group icon in its colour, centred in the left 36 pixels
// of the area, with the amber " ! " badge at its top right or the number of the other
// recipients after it.
void paintCredentialAccessesButton(QPainter& painter, const QRect& area, const CredentialRow& row,
                                   const QColor& colour) {
    const QRect icon(area.left() + 7, area.center().y() - 11, 22, 22);
    painter.drawPixmap(icon.topLeft(), cachedIcon(IconName::users, colour, 22));
    const AccessesLook look = accessesLook(row.level, row.recipients);
    if (look.badge) {
        QFont font = accessesCountFont();
        font.setBold(true);
        painter.setFont(font);
        const QString text = QStringLiteral(" ! ");
        const int width = painter.fontMetrics().horizontalAdvance(text);
        const QRect badge(icon.right() - width / 2, icon.top() - 6, width, painter.fontMetrics().height());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
        painter.fillPath(shape, KelvaroColors::amber);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    if (!look.count.isEmpty()) {
        painter.setFont(accessesCountFont());
        painter.setPen(colour);
        painter.drawText(QRect(icon.right() + 3, area.top(), area.right() - icon.right() - 3, area.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, look.count);
    }
}

}  // namespace

// The key includes the alpha (HexArgb), so the same glyph in opaque and in half-transparent white
// gets two entries. Entries are never removed: the cache stays small only while callers use few
// colours and sizes.
QPixmap credentialGlyph(CredentialGlyph glyph, const QColor& colour, int size) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(int(glyph)).arg(colour.name(QColor::HexArgb)).arg(size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, render(QString::fromUtf8(glyphShape(glyph)), colour, size));
    return *it;
}

QPixmap cachedIcon(IconName name, const QColor& colour, int size) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(int(name)).arg(colour.name(QColor::HexArgb)).arg(size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, iconPixmap(name, colour, size));
    return *it;
}

// A credential row is 52 pixels: the 48 of its box and 2 above and below. row.expanded is not
// consulted, so this is the height of a closed row.
int credentialRowHeight(const CredentialRow& row) {
    return row.isFolder ? CredentialRowGeometry::kFolderHeight : CredentialRowGeometry::kCredentialHeight;
}

// Starts from a tap area as large as the tile and trims its right end at each control found, from
// right to left, so that it ends just before the leftmost control. Rectangles of absent controls
// stay default-constructed and therefore empty, which the painters test with isEmpty().
// QRect::right() is the last pixel inside, hence the - 1 in the trims.
CredentialRowGeometry CredentialRowGeometry::of(const QRect& rect, const CredentialRow& row, bool expandedHeader) {
    CredentialRowGeometry g;
    const int barsWidth = expandedHeader ? 0 : row.depth * kDepthStep;
    g.bars = QRect(rect.left(), rect.top(), barsWidth, rect.height());
    if (row.isFolder) {
        g.tile = QRect(rect.left() + barsWidth, rect.top(), rect.width() - barsWidth, rect.height());
        g.tap = g.tile;
        // In a 300 pixel wide row at x 0 with depth 1 the tile runs from 14 to 299, the menu from
        // 255 to 290, and the tap area ends at 254. A 36 pixel accesses button then takes 215 to
        // 250 and the tap area ends at 214.
        if (row.folderMenu != FolderMenuKind::none) {
            g.menu = QRect(g.tile.right() - kMenuInset, g.tile.top() + 4, 36, 32);
            g.tap.setRight(g.menu.left() - 1);
        }
        if (row.accessesButton) {
            const int width = accessesWidth(row);
            g.accesses =
                QRect((g.menu.isEmpty() ? g.tile.right() : g.menu.left()) - width - 4, g.tile.top() + 4, width, 32);
            g.tap.setRight(g.accesses.left() - 1);
        }
        return g;
    }
    // The header of an open tile lies inside its box's border and margin; its menu and check
    // box keep the place they have on the closed row.
    int right = rect.right();
    if (expandedHeader) {
        g.tile = rect;
        // right is now where the closed row would end. If that is 299, the open header ends at
        // 295, adding 4 gives 299 again, and the menu starts at 255 in both.
        right += kBoxInset;
    } else {
        g.tile = QRect(rect.left() + barsWidth + kShieldWidth, rect.top() + 2, rect.width() - barsWidth - kShieldWidth,
                       kHeaderHeight);
    }
    g.tap = g.tile;
    // The menu, or the check box during a multiple selection, at the right; the accesses
    // button left of whichever is there.
    QRect trailing;
    // A menu wins over the check box when the row asks for both, so at most one of the two
    // rectangles is filled; both would have the same place.
    if (row.credentialMenu != CredentialMenuKind::none) {
        g.menu = QRect(right - kMenuInset, g.tile.top() + 6, 36, 36);
        trailing = g.menu;
    } else if (row.checkBox) {
        g.check = QRect(right - kMenuInset, g.tile.top() + 6, 36, 36);
        trailing = g.check;
    }
    if (!trailing.isEmpty()) g.tap.setRight(trailing.left() - 1);
    if (row.accessesButton) {
        const int width = accessesWidth(row);
        // With nothing to its right, a 36 pixel button covers the columns a menu would: 255 to 290
        // when right is 299.
        const int end = trailing.isEmpty() ? right - 8 : trailing.left() - 4;
        g.accesses = QRect(end - width, g.tile.top() + 6, width, 36);
        g.tap.setRight(g.accesses.left() - 1);
    }
    return g;
}

namespace {

// Where the line of the folder at depth `level` runs: under that folder's chevron, so that the
// line hanging from the chevron and the bars of its content are one line.
int guideX(const CredentialRowGeometry& g, int level) {
    // At level 0 the chevron covers 4 to 23 from the row's left, so its middle is 14 and the 2
    // pixel line covers 13 and 14; each level adds 14, giving 27 and 28 at level 1. A folder asks
    // with its own depth and its children's bars with that same level, so both get the same x.
    return g.bars.left() + level * CredentialRowGeometry::kDepthStep + kChevronInset + kChevronSize / 2 - 1;
}

// The depth bars, FolderDepthBars or CredentialDepthBars: one thin bar per level, beside the
// row. A row's own folder's line comes down to the row's middle, and goes on only when a later
// child of that folder follows; the lines of the folders further up pass only on their way to
// a later child.
void paintDepthBars(QPainter& painter, const QRect& rect, const CredentialRowGeometry& g, const CredentialRow& row) {
    const int mid = rect.top() + rect.height() / 2;
    for (int i = 0; i < row.depth; ++i) {
        // Bit i of guidesBelow tells whether a later child of the folder at depth i follows.
        // Shifting a 64-bit value by 64 or more is undefined, so from level 64 on the || skips the
        // shift and the bar is drawn as going on.
        const bool goesOn = i >= 64 || (row.guidesBelow >> i) & 1;
        const bool own = i == row.depth - 1;
        // With depth 2 and only bit 0 set, level 0 gets a full bar and level 1, the own folder,
        // one that stops at the middle. With only bit 1 set, level 0 is skipped and level 1 runs
        // the full height.
        if (!own && !goesOn) continue;
        const int top = rect.top();
        const int bottom = goesOn ? rect.bottom() + 1 : mid + 1;
        painter.fillRect(QRect(guideX(g, i), top, kGuideWidth, bottom - top), kBarGrey);
    }
}

// The FolderTile: chevron, folder icon, name with its count, then the trailing controls.
void paintFolderTile(QPainter& painter, const CredentialRowGeometry& g, const CredentialRow& row,
                     const CredentialRowLook& look) {
    // The cast is unchecked: it relies on paintCredentialRow coming here only for rows with
    // isFolder set, whose element must be a FolderForDisplay.
    const auto& folder = static_cast<const FolderForDisplay&>(*row.element);
    const QColor colour = look.disabled ? KelvaroColors::disabled : primary();
    int x = g.tile.left() + kChevronInset;
    const int mid = g.tile.center().y();
    {
        // The picker's rows are never folded: their chevrons all point down.
        const bool down = look.picker || !row.folded;
        painter.drawPixmap(
            x, mid - kChevronSize / 2,
            credentialGlyph(down ? CredentialGlyph::chevronDown : CredentialGlyph::chevronRight, colour, kChevronSize));
        // The line that joins an open folder to its content; an empty one has none to join.
        if (down && row.contentBelow) {
            // In a 40 pixel row at y 0 mid is 19, so the line runs from 30 to 39 and touches the
            // bar that starts at the top of the first child's row.
            const int top = mid + kChevronSize / 2 + 1;
            painter.fillRect(QRect(guideX(g, row.depth), top, kGuideWidth, g.tile.bottom() + 1 - top), kBarGrey);
        }
        x += 24;
    }
    const FolderIconLook iconLook = folderIconLook(folder.id, folder.isSharedVault, look.disabled);
    painter.drawPixmap(x, mid - 12, cachedIcon(iconLook.icon, iconLook.colour, 24));
    x += 32;
    // right is the limit for what is still to be drawn: each control moves it left past itself and
    // a gap, and the name gets the space that remains between x and right.
    int right = g.tile.right() - 8;
    if (!g.menu.isEmpty()) {
        painter.drawPixmap(g.menu.center().x() - 11, g.menu.center().y() - 11,
                           credentialGlyph(CredentialGlyph::moreVert, primary(), 22));
        right = g.menu.left() - 4;
    }
    if (!g.accesses.isEmpty()) {
        paintCredentialAccessesButton(painter, g.accesses, row, primary());
        right = g.accesses.left() - 4;
    }
    if (look.picker && look.disabled) {
        // No chevron where nothing opens: the row says why it cannot be chosen instead.
        QFont small = KelvaroThemeData::font(12);
        small.setItalic(true);
        painter.setFont(small);
        painter.setPen(colour);
        const QString why = qtTrId("folder_picker_unusable");
        const int width = painter.fontMetrics().horizontalAdvance(why);
        painter.drawText(QRect(right - width, g.tile.top(), width, g.tile.height()), Qt::AlignVCenter, why);
        right -= width + 12;
    } else if (look.picker) {
        painter.drawPixmap(right - 20, mid - 10, credentialGlyph(CredentialGlyph::chevronRight, colour, 20));
        right -= 28;
    }
    // Set again here because the accesses button and the picker's text leave their own font and
    // pen in the painter; elidedText below measures with the font set last.
    QFont font = KelvaroThemeData::font(15, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colour);
    const QRect text(x, g.tile.top(), std::max(0, right - x), g.tile.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(folder.nameWithChildrenCount(), Qt::ElideRight, text.width()));
}

// The CredentialTileHeader, with the strength shield left of a collapsed tile's box.
void paintCredentialTileHeader(QPainter& painter, const CredentialRowGeometry& g, const CredentialRow& row,
                               const CredentialRowLook& look, bool expandedHeader) {
    const CredentialElementState& element = *row.element;
    if (!expandedHeader) {
        // The strength shield, left of the box.
        if (row.shield) {
            // An unknown strength keeps these defaults, a grey outline. A row without a shield
            // value paints nothing here, but its 30 pixels stay reserved, so boxes at the same
            // depth line up.
            CredentialGlyph glyph = CredentialGlyph::shieldOutline;
            QColor colour = KelvaroColors::disabled;
            switch (*row.shield) {
                case AggStrength::red:
                    glyph = CredentialGlyph::shieldBad;
                    colour = KelvaroColors::error;
                    break;
                case AggStrength::orange:
                    glyph = CredentialGlyph::shieldDoubtful;
                    colour = KelvaroColors::amber;
                    break;
                case AggStrength::green:
                    glyph = CredentialGlyph::shieldGood;
                    colour = KelvaroColors::secondary;
                    break;
                case AggStrength::unknown:
                    break;
            }
            painter.drawPixmap(g.tile.left() - 28, g.tile.center().y() - 12, credentialGlyph(glyph, colour, 24));
        }
        QPainterPath box;
        box.addRoundedRect(QRectF(g.tile).adjusted(1, 1, -1, -1), 4, 4);
        painter.fillPath(box, look.hovered ? primary().lighter(115) : primary());
    } else {
        painter.fillRect(g.tile, primary());
    }
    const int mid = g.tile.center().y();
    int x = g.tile.left() + 12;
    painter.drawPixmap(x, mid - 12, cachedIcon(credentialIcon(element), Qt::white, 24));
    x += 36;
    int right = g.tile.right() - 12;
    if (!g.menu.isEmpty()) {
        painter.drawPixmap(g.menu.center().x() - 11, g.menu.center().y() - 11,
                           credentialGlyph(CredentialGlyph::moreVert, Qt::white, 22));
        right = g.menu.left() - 4;
    }
    if (!g.check.isEmpty()) {
        painter.drawPixmap(
            g.check.center().x() - 12, g.check.center().y() - 12,
            credentialGlyph(row.checked ? CredentialGlyph::checkBoxOn : CredentialGlyph::checkBoxOff, Qt::white, 24));
        right = g.check.left() - 4;
    }
    if (!g.accesses.isEmpty()) {
        paintCredentialAccessesButton(painter, g.accesses, row, Qt::white);
        right = g.accesses.left() - 4;
    }
    if (row.sharedMark) {
        QColor half(Qt::white);
        half.setAlphaF(0.5);
        painter.drawPixmap(right - 22, mid - 11, credentialGlyph(CredentialGlyph::group, half, 22));
        right -= 30;
    }
    painter.setFont(KelvaroThemeData::font(15, QFont::Bold));
    painter.setPen(Qt::white);
    const QRect text(x, g.tile.top(), std::max(0, right - x), g.tile.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(element.name, Qt::ElideRight, text.width()));
}

}  // namespace

void paintCredentialRow(QPainter& painter, const QRect& rect, const CredentialRow& row, const CredentialRowLook& look,
                        bool expandedHeader) {
    // The painters below change font, pen and render hints freely; save and restore keep those
    // changes from whatever the caller paints next with the same QPainter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto g = CredentialRowGeometry::of(rect, row, expandedHeader);
    // An expanded credential gets no bars even when expandedHeader is false, though its tile is
    // still indented by the depth. The expanded flag has no effect on a folder's bars.
    if (!expandedHeader && !(row.expanded && !row.isFolder)) paintDepthBars(painter, rect, g, row);
    if (row.isFolder)
        paintFolderTile(painter, g, row, look);
    else
        paintCredentialTileHeader(painter, g, row, look, expandedHeader);
    painter.restore();
}

}  // namespace kelvaro
