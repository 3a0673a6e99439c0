/*
 * Turns an icon name and a colour into a pixmap. shape() supplies the SVG elements, iconPixmap
 * puts the colour in, wraps them in an svg element and paints them at the wanted size, and
 * kelvaroIcon bundles two such pixmaps into one QIcon. Nothing is cached here: each call parses
 * and paints anew. A new name needs its own case in shape(), or it is drawn as an empty picture.
 */
#include "gui/controls/icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kelvaro {

namespace {

// Shapes on a 24 × 24 grid; "C" stands for the colour.
const char* shape(IconName name) {
    // Write the colour as "C" with its quotes, since just that quoted form is replaced: the bare C
    // in path data is the curve command and has to stay. Colours given as #fff or #000 remain as
    // they are in every icon. There is no default, so that a compiler warning about unhandled enum
    // values can point to a forgotten name.
    switch (name) {
        // The dot spans y 6.5 to 8.5 and the stem 10 to 17, both 2 wide and centred on x = 12.
        case IconName::info:
            return R"(<circle cx="12" cy="12" r="10" fill="C"/><rect x="11" y="10" width="2" height="7" fill="#fff"/><rect x="11" y="6.5" width="2" height="2" fill="#fff"/>)";
        // The tick is fixed black, so the colour asked for must be light enough to show it.
        case IconName::success:
            return R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7 12.5l3.2 3.2L17 9" stroke="#000" stroke-width="2.2" fill="none"/>)";
        // The arrangement of info upside down: the bar from y 6 to 14 comes first, the dot from 16
        // to 18 below it.
        case IconName::error:
            // White on the red: black on it reads at under 3:1.
            return R"(<circle cx="12" cy="12" r="10" fill="C"/><rect x="11" y="6" width="2" height="8" fill="#fff"/><rect x="11" y="16" width="2" height="2" fill="#fff"/>)";
        // The triangle's base lies at y = 21; the dot ends at 19 and so keeps two units of colour
        // under it.
        case IconName::warning:
            return R"(<path d="M12 2L23 21H1z" fill="C"/><rect x="11" y="9" width="2" height="6" fill="#000"/><rect x="11" y="17" width="2" height="2" fill="#000"/>)";
        // The back sheet is an open line from (5, 17) up and over to (16, 3). Its covered edges
        // are left out because the front sheet has no fill that could hide them.
        case IconName::copy:
            return R"(<rect x="8" y="7" width="12" height="14" rx="1.5" fill="none" stroke="C" stroke-width="2"/><path d="M5 17V4.5C5 3.7 5.7 3 6.5 3H16" fill="none" stroke="C" stroke-width="2"/>)";
        // The ring around the pupil is painted white between radius 4.2 and 2.4, not cut out, so
        // it stays white on any background.
        case IconName::visibility:
            return R"(<path d="M1 12C4 6 8 4.5 12 4.5S20 6 23 12c-3 6-7 7.5-11 7.5S4 18 1 12z" fill="C"/><circle cx="12" cy="12" r="4.2" fill="#fff"/><circle cx="12" cy="12" r="2.4" fill="C"/>)";
        // The eye of visibility with a slash drawn twice: first white and 4 wide, then in the
        // colour and 2 wide. That leaves one unit of white on each side, without which the slash
        // would vanish in the eye; the order of the two paths matters.
        case IconName::visibilityOff:
            return R"(<path d="M1 12C4 6 8 4.5 12 4.5S20 6 23 12c-3 6-7 7.5-11 7.5S4 18 1 12z" fill="C"/><circle cx="12" cy="12" r="4.2" fill="#fff"/><circle cx="12" cy="12" r="2.4" fill="C"/><path d="M3 3l18 18" stroke="#fff" stroke-width="4"/><path d="M3 3l18 18" stroke="C" stroke-width="2"/>)";
        case IconName::cloud:
            return R"(<path d="M6.5 19a4.5 4.5 0 0 1-.6-9A6.5 6.5 0 0 1 18.3 9.4 4.8 4.8 0 0 1 18 19z" fill="C"/>)";
        // The outline of cloud, stroked and not filled, because a slash in the same colour could
        // not be seen on a filled cloud.
        case IconName::cloudOff:
            return R"(<path d="M6.5 19a4.5 4.5 0 0 1-.6-9A6.5 6.5 0 0 1 18.3 9.4 4.8 4.8 0 0 1 18 19z" fill="none" stroke="C" stroke-width="2"/><path d="M3 3l18 18" stroke="C" stroke-width="2"/>)";
        // The second arc and head are the first pair turned by 180° about (12, 12): the start
        // (4.6, 13) becomes (19.4, 11). Change both halves together, or the symmetry is lost.
        case IconName::sync:
            // Two opposite arcs of one circle, each ending in an arrow head: readable at 12 px.
            return R"(<path d="M4.6 13A7.5 7.5 0 0 1 17.3 6.7" fill="none" stroke="C" stroke-width="2.2"/><path d="M19.1 4.9L15.5 8.5 19.4 8.8z" fill="C" stroke="C" stroke-width="1" stroke-linejoin="round"/><path d="M19.4 11A7.5 7.5 0 0 1 6.7 17.3" fill="none" stroke="C" stroke-width="2.2"/><path d="M4.9 19.1L8.5 15.5 4.6 15.2z" fill="C" stroke="C" stroke-width="1" stroke-linejoin="round"/>)";
        // Unlike the tick in success, this one takes the colour asked for and has no disc behind
        // it.
        case IconName::check:
            return R"(<path d="M4 12.5l5 5L20 6.5" stroke="C" stroke-width="3" fill="none"/>)";
        // The arc runs the long way round, anticlockwise from (12, 4) to (19.4, 9). The gap this
        // leaves at the upper right is where the arrow head sits.
        case IconName::syncProblem:
            return R"(<path d="M12 4a8 8 0 1 0 7.4 5" fill="none" stroke="C" stroke-width="2.5"/><path d="M20.5 4v6h-6z" fill="C"/><rect x="11" y="7" width="2.2" height="7" fill="C"/><rect x="11" y="15.5" width="2.2" height="2.2" fill="C"/>)";
        case IconName::folder:
            return R"(<path d="M2 5.5C2 4.7 2.7 4 3.5 4H9l2 2.5h9.5c.8 0 1.5.7 1.5 1.5v10.5c0 .8-.7 1.5-1.5 1.5h-17C2.7 20 2 19.3 2 18.5z" fill="C"/>)";
        // The outline is that of folder, so a change to one belongs in the other too. The head and
        // shoulders lie inside it, and the even-odd rule makes them holes; under the default rule
        // that would depend on the direction in which each part is drawn.
        case IconName::folderShared:
            // The person is cut out of the folder, so that it shows in any colour, white on a button too.
            return R"(<path fill-rule="evenodd" d="M2 5.5C2 4.7 2.7 4 3.5 4H9l2 2.5h9.5c.8 0 1.5.7 1.5 1.5v10.5c0 .8-.7 1.5-1.5 1.5h-17C2.7 20 2 19.3 2 18.5zM17.2 11.5a2.2 2.2 0 1 1-4.4 0a2.2 2.2 0 1 1 4.4 0zM10.8 18c0-2.4 1.9-3.8 4.2-3.8s4.2 1.4 4.2 3.8z" fill="C"/>)";
        case IconName::close:
            return R"(<path d="M5 5l14 14M19 5L5 19" stroke="C" stroke-width="2.5"/>)";
        // The round hole is drawn as two half circles, because an SVG arc that ends where it
        // starts is left out altogether. Even-odd filling turns it and the rectangle into holes.
        case IconName::save:
            // A diskette: its label cut out at the top, its shutter at the bottom.
            return R"(<path fill-rule="evenodd" d="M3 4.5C3 3.7 3.7 3 4.5 3H17l4 4v12.5c0 .8-.7 1.5-1.5 1.5h-15C3.7 21 3 20.3 3 19.5zM6 5v4.5h9V5zM12 12.5a3 3 0 1 0 0 6a3 3 0 1 0 0-6z" fill="C"/>)";
        case IconName::add:
            return R"(<path d="M12 4v16M4 12h16" stroke="C" stroke-width="2.5"/>)";
        // Points at (7, 12). chevronRight is its mirror image about x = 12, where 15 becomes 9 and
        // 7 becomes 17; keep the two in step.
        case IconName::chevronLeft:
            return R"(<path d="M15 4l-8 8 8 8" stroke="C" stroke-width="2.8" fill="none"/>)";
        // The shaft stops at x = 5.5, one unit short of the tip at 4.5, so that its square end
        // does not stick out of the head.
        case IconName::arrowBack:
            return R"(<path d="M20 12H5.5M11.5 5l-7 7 7 7" stroke="C" stroke-width="2.4" fill="none"/>)";
        case IconName::chevronRight:
            return R"(<path d="M9 4l8 8-8 8" stroke="C" stroke-width="2.8" fill="none"/>)";
        // Four corner brackets form the frame, each an open line of two 5-unit sides; the blocks
        // inside only suggest a code and cannot be scanned.
        case IconName::qrScanner:
            return R"(<path d="M3 8V3h5M16 3h5v5M21 16v5h-5M8 21H3v-5" stroke="C" stroke-width="2" fill="none"/><rect x="6" y="6" width="5" height="5" fill="C"/><rect x="13" y="13" width="5" height="5" fill="C"/><rect x="13" y="6" width="5" height="2" fill="C"/><rect x="6" y="13" width="2" height="5" fill="C"/>)";
        // With radius 9.5 and a stroke 2 wide, the circle reaches 10.5 from the centre and stays
        // within the grid. The ellipse has the same height, so that it meets the circle at top and
        // bottom.
        case IconName::website:
            return R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/><ellipse cx="12" cy="12" rx="4" ry="9.5" fill="none" stroke="C" stroke-width="1.6"/><path d="M2.5 12h19M4 7h16M4 17h16" stroke="C" stroke-width="1.4"/>)";
        case IconName::digicode:
            return R"(<rect x="4" y="2" width="16" height="20" rx="2" fill="none" stroke="C" stroke-width="2"/><circle cx="9" cy="7" r="1.4" fill="C"/><circle cx="15" cy="7" r="1.4" fill="C"/><circle cx="9" cy="12" r="1.4" fill="C"/><circle cx="15" cy="12" r="1.4" fill="C"/><circle cx="9" cy="17" r="1.4" fill="C"/><circle cx="15" cy="17" r="1.4" fill="C"/>)";
        // The strokes of the two rings meet at x = 12 (7 + 4 + 1 and 17 - 4 - 1); the short bar
        // thickens that joint.
        case IconName::connector:
            return R"(<circle cx="7" cy="12" r="4" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="12" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M10.5 12h3" stroke="C" stroke-width="2"/>)";
        // A puzzle piece: the arcs bulge outwards at the top and on the right, while the last one,
        // with its sweep flag at 0, cuts into the left side.
        case IconName::extension:
            return R"(<path d="M4 7h4V5.5a2 2 0 0 1 4 0V7h4v4h1.5a2 2 0 0 1 0 4H16v5H4v-5h1.5a2 2 0 0 0 0-4H4z" fill="C"/>)";
        // The hub is a white disc laid over the wheel, not a hole, so it has to come after the
        // wheel and shows white on any background.
        case IconName::settings:
            return R"(<path d="M10.3 2h3.4l.5 2.6 1.9.8 2.2-1.5 2.4 2.4-1.5 2.2.8 1.9 2.6.5v3.4l-2.6.5-.8 1.9 1.5 2.2-2.4 2.4-2.2-1.5-1.9.8-.5 2.6h-3.4l-.5-2.6-1.9-.8-2.2 1.5-2.4-2.4 1.5-2.2-.8-1.9L2 13.7v-3.4l2.6-.5.8-1.9-1.5-2.2 2.4-2.4 2.2 1.5 1.9-.8z" fill="C"/><circle cx="12" cy="12" r="3.2" fill="#fff"/>)";
        case IconName::trash:
            return R"(<path d="M4 6h16M9.5 6V3.5h5V6" stroke="C" stroke-width="2" fill="none"/><path d="M6 8h12l-1 13H7z" fill="C"/>)";
        // vault screen and account tile
        case IconName::keys:
            return R"(<circle cx="7.5" cy="15.5" r="4.5" fill="none" stroke="C" stroke-width="2.2"/><path d="M10.8 12.2L20 3M16.5 6.5l2.5 2.5M14 9l2 2" stroke="C" stroke-width="2.2" fill="none"/>)";
        case IconName::creditCard:
            return R"(<rect x="2" y="5" width="20" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/><rect x="2" y="8.5" width="20" height="3" fill="C"/><rect x="5" y="14.5" width="5" height="1.8" fill="C"/>)";
        case IconName::devices:
            return R"(<rect x="2" y="5" width="14" height="10" rx="1" fill="none" stroke="C" stroke-width="2"/><path d="M1 18h16" stroke="C" stroke-width="2"/><rect x="17.5" y="8" width="5" height="11" rx="1" fill="none" stroke="C" stroke-width="1.8"/>)";
        // The front person is filled and the one behind is only outlined, which keeps them apart
        // although both have the same colour.
        case IconName::users:
            return R"(<circle cx="9" cy="8" r="3.5" fill="C"/><path d="M2 20c0-4 3.1-6.5 7-6.5s7 2.5 7 6.5z" fill="C"/><circle cx="17" cy="8.5" r="2.8" fill="none" stroke="C" stroke-width="1.8"/><path d="M17.5 13.5c2.6.3 4.5 2.4 4.5 5.5h-3.5" fill="none" stroke="C" stroke-width="1.8"/>)";
        case IconName::logout:
            return R"(<path d="M10 4H5v16h5" fill="none" stroke="C" stroke-width="2.2"/><path d="M9 12h11M16 7.5l4.5 4.5-4.5 4.5" fill="none" stroke="C" stroke-width="2.2"/>)";
        // The arc runs the long way round, anticlockwise, from (4.5, 12) to (6.9, 6.3), and the
        // arrow head covers the gap at the upper left.
        case IconName::history:
            return R"(<path d="M4.5 12a8 8 0 1 0 2.4-5.7" fill="none" stroke="C" stroke-width="2"/><path d="M3 4.5v5h5z" fill="C"/><path d="M12 7.5V12l3.5 2.2" fill="none" stroke="C" stroke-width="2"/>)";
        case IconName::launch:
            return R"(<path d="M11 4H4v16h16v-7" fill="none" stroke="C" stroke-width="2"/><path d="M14 3h7v7M21 3l-9.5 9.5" fill="none" stroke="C" stroke-width="2"/>)";
        case IconName::note:
            return R"(<path d="M5 2.5h9l5 5v14H5z" fill="none" stroke="C" stroke-width="2"/><path d="M14 2.5v5h5M8 12h8M8 15.5h8M8 19h5" fill="none" stroke="C" stroke-width="1.6"/>)";
        case IconName::restore:
            return R"(<path d="M6 12a7 7 0 1 1 2 4.9" fill="none" stroke="C" stroke-width="2.2"/><path d="M2.5 11h7l-3.5 4.5z" fill="C"/>)";
        // shieldBad, shieldMaybe and shieldOutline share one outline and differ in what stands
        // inside it, so an edit to that path has to be made in all three.
        case IconName::shieldBad:
            return R"(<path d="M12 2.5l7.5 3.3v5.7c0 4.7-3.2 8.6-7.5 9.9-4.3-1.3-7.5-5.2-7.5-9.9V5.8z" fill="none" stroke="C" stroke-width="2"/><path d="M9.2 9.2l5.6 5.6M14.8 9.2l-5.6 5.6" stroke="C" stroke-width="2"/>)";
        case IconName::shieldMaybe:
            return R"(<path d="M12 2.5l7.5 3.3v5.7c0 4.7-3.2 8.6-7.5 9.9-4.3-1.3-7.5-5.2-7.5-9.9V5.8z" fill="none" stroke="C" stroke-width="2"/><rect x="11" y="7" width="2" height="6.5" fill="C"/><rect x="11" y="15" width="2" height="2" fill="C"/>)";
        // Filled, unlike the other shields, with a path of its own: it is 16 units wide where
        // theirs is 15, as their stroke adds to the size from outside.
        case IconName::shieldGood:
            return R"(<path d="M12 2l8 3.5v6c0 5-3.4 9.2-8 10.5C7.4 20.7 4 16.5 4 11.5v-6z" fill="C"/><path d="M8 12l3 3 5-6" stroke="#fff" stroke-width="2" fill="none"/>)";
        case IconName::shieldOutline:
            return R"(<path d="M12 2.5l7.5 3.3v5.7c0 4.7-3.2 8.6-7.5 9.9-4.3-1.3-7.5-5.2-7.5-9.9V5.8z" fill="none" stroke="C" stroke-width="2"/>)";
        // The shackle's legs end at y = 10.5, on the body's upper edge. The keyhole sits at half
        // the body's height: 10.5 + 10.5 / 2 = 15.75.
        case IconName::lock:
            return R"(<rect x="4.5" y="10.5" width="15" height="10.5" rx="1.5" fill="none" stroke="C" stroke-width="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" fill="none" stroke="C" stroke-width="2"/><circle cx="12" cy="15.75" r="1.6" fill="C"/>)";
        // The group carries colour, width and line ends for its five paths, so that the ridges
        // cannot come to differ.
        case IconName::fingerprint:
            // Ridges as open arcs around one centre, the inner ones running down to the bottom.
            return R"(<g fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"><path d="M6.8 4.6A10.5 10.5 0 0 1 17.2 4.6"/><path d="M4.2 9.8A9 9 0 0 1 19.8 9.8"/><path d="M6.4 19.6C5.9 18.2 5.6 16.6 5.6 15a6.4 6.4 0 0 1 12.8 0c0 1.1-.1 2.2-.3 3.2"/><path d="M9.4 21c-.6-1.7-.9-3.7-.9-6a3.5 3.5 0 0 1 7 0c0 2.3.4 4.1 1.1 5.6"/><path d="M12 15c0 2.6.5 4.7 1.5 6.4"/></g>)";
        case IconName::mail:
            return R"(<rect x="2.5" y="5" width="19" height="14" rx="1.5" fill="none" stroke="C" stroke-width="2"/><path d="M3 6l9 7 9-7" fill="none" stroke="C" stroke-width="2"/>)";
        case IconName::digits:
            // "123", for what is a number rather than a code typed on a keypad (an IBAN).
            return R"(<path d="M2.5 9.2L5.3 7v10" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M8.6 9.3C8.8 7.8 9.8 7 11 7c1.3 0 2.3.9 2.3 2.2 0 1.6-1.5 2.9-4.7 7.8h4.9" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M16.2 7.8c.6-.5 1.3-.8 2.1-.8 1.3 0 2.3.8 2.3 2 0 1.3-1 2.1-2.5 2.1 1.7 0 2.8.9 2.8 2.4S19.7 17 18.2 17c-.9 0-1.7-.3-2.3-.9" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
        // Each spark is a four-pointed star drawn from its top point: the large one reaches 3
        // units from its centre (18, 5.5), the two small ones reach 2.
        case IconName::generate:
            // A wand and its sparks: something is made for the user.
            return R"(<path d="M3.5 20.5L15 9" stroke="C" stroke-width="2.6" stroke-linecap="round"/><path d="M13.2 7.2l3.6 3.6" stroke="C" stroke-width="2.6"/><path d="M18 2.5l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9zM8.5 3l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4L6.5 5l1.4-.6zM19.5 12.5l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z" fill="C"/>)";
        case IconName::edit:
            return R"(<path d="M4 20h3.5L18.8 8.7a1.8 1.8 0 0 0 0-2.5l-1-1a1.8 1.8 0 0 0-2.5 0L4 16.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M13.5 7l3.5 3.5" stroke="C" stroke-width="2"/>)";
        // The figure is moved left compared with person, to make room for the plus between x =
        // 16.5 and 22.5.
        case IconName::personAdd:
            return R"(<circle cx="9.5" cy="8" r="3.8" fill="C"/><path d="M2 20c0-4.1 3.3-6.5 7.5-6.5S17 15.9 17 20z" fill="C"/><path d="M19.5 7v6M16.5 10h6" stroke="C" stroke-width="2.2"/>)";
        case IconName::person:
            return R"(<circle cx="12" cy="8" r="4" fill="C"/><path d="M4 20.5c0-4.3 3.6-7 8-7s8 2.7 8 7z" fill="C"/>)";
        // chevronUp is this shape mirrored about y = 12: 9 becomes 15, and the tip at 17 moves to
        // 7.
        case IconName::chevronDown:
            return R"(<path d="M4 9l8 8 8-8" stroke="C" stroke-width="2.8" fill="none"/>)";
        case IconName::chevronUp:
            return R"(<path d="M4 15l8-8 8 8" stroke="C" stroke-width="2.8" fill="none"/>)";
        case IconName::importFile:
            // An arrow going down into a tray.
            return R"(<path d="M12 3v11.5M7 10l5 5 5-5" stroke="C" stroke-width="2.4" fill="none"/><path d="M4 15v4c0 .6.4 1 1 1h14c.6 0 1-.4 1-1v-4" stroke="C" stroke-width="2.4" fill="none"/>)";
        // Each rectangle is turned about its own centre, for instance (3.5 + 11 / 2, 11.5 + 7 / 2)
        // = (9, 15), so moving one means changing its rotate() too. The literal needs the
        // delimiter svg because rotate(...) is followed by a quote, and that pair of characters
        // would end a plain raw string.
        case IconName::link:
            // Two rounded links of a chain along the diagonal, overlapping.
            return R"svg(<rect x="3.5" y="11.5" width="11" height="7" rx="3.5" fill="none" stroke="C" stroke-width="2.2" transform="rotate(-45 9 15)"/><rect x="9.5" y="5.5" width="11" height="7" rx="3.5" fill="none" stroke="C" stroke-width="2.2" transform="rotate(-45 15 9)"/>)svg";
        // The cross is painted white on the key and comes second; drawn first, it would be
        // covered.
        case IconName::backspace:
            // A key pointing left with a cross in it.
            return R"(<path d="M8 5h12c.8 0 1.5.7 1.5 1.5v11c0 .8-.7 1.5-1.5 1.5H8l-6-7z" fill="C"/><path d="M11 9l6 6M17 9l-6 6" stroke="#fff" stroke-width="2"/>)";
        case IconName::moreVert:
            // Three dots stacked: a menu of actions.
            return R"(<circle cx="12" cy="5" r="2" fill="C"/><circle cx="12" cy="12" r="2" fill="C"/><circle cx="12" cy="19" r="2" fill="C"/>)";
        // Both ends of the arc lie at y = 6.9, and the opening between them, from x = 7.7 to 16.3,
        // is at the top.
        case IconName::restart:
            // Almost a whole turn, clockwise, its arrow head at the top: begin again.
            return R"(<path d="M16.3 6.9A7.5 7.5 0 1 1 7.7 6.9" fill="none" stroke="C" stroke-width="2.2"/><path d="M10.9 4.6L9.1 8.9 6.3 4.9z" fill="C"/>)";
    }
    // Only a value without a case gets here; the svg element then stays empty and the pixmap
    // wholly transparent.
    return "";
}

}  // namespace

QPixmap iconPixmap(IconName name, const QColor& color, int size, qreal devicePixelRatio) {
    // For pure red, fill="C" becomes fill="#ff0000". QColor::name() leaves out the alpha, so a
    // translucent colour is drawn opaque.
    const QString svg =
        QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">%1</svg>)")
            .arg(QString::fromLatin1(shape(name))
                     .replace(QLatin1String("\"C\""), QLatin1Char('"') + color.name() + QLatin1Char('"')));
    QSvgRenderer renderer(svg.toUtf8());
    // The size is in logical pixels: 20 at a ratio of 2 gives a pixmap of 40 × 40 real ones.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Must be set before the painter starts, so that it paints in logical units and the target
    // rectangle below can be given as size × size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, which would show through wherever the shape leaves the
    // background free.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

// Drawn for both normal and double density, so that QIcon can choose the one that suits the screen
// and need not enlarge the small one.
QIcon kelvaroIcon(IconName name, const QColor& color, int size) {
    QIcon result;
    result.addPixmap(iconPixmap(name, color, size, 1.0));
    result.addPixmap(iconPixmap(name, color, size, 2.0));
    return result;
}

}  // namespace kelvaro
