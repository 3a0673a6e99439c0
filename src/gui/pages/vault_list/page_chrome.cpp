/*
 * Builds the bar at the top of a pushed page: an exit button, a title given as a text function,
 * and an empty row that the caller fills through the returned struct. Page and bar own the widgets
 * through Qt's parent links, so the returned pointers hold only while the page lives.
 */
#include "gui/pages/vault_list/page_chrome.h"

#include "gui/controls/icons.h"
#include "gui/frame/navigator.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace kelvaro {

AppBar addAppBar(QBoxLayout* layout, Page* page, TextFn title, AppBarExit exit, std::function<void()> onLeave) {
    auto* bar = new QFrame(page);
    KelvaroThemeData::setRole(bar, "appBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);

    auto* button = new QToolButton(bar);
    KelvaroThemeData::setRole(button, "appBarIcon");
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize({24, 24});
    const bool back = exit == AppBarExit::back;
    button->setIcon(kelvaroIcon(back ? IconName::arrowBack : IconName::close, KelvaroColors::primary, 24));
    bindToolTip(button, [back] { return back ? qtTrId("app_bar_back") : qtTrId("app_bar_close"); });
    QPointer<Page> self(page);
    // A given onLeave replaces the pop, so it has to take the page away itself if the page is to
    // go. Without one the page is popped, and nothing happens when it has no navigator.
    QObject::connect(button, &QToolButton::clicked, page, [self, onLeave = std::move(onLeave)] {
        if (onLeave) {
            onLeave();
            return;
        }
        if (self && self->navigator()) self->navigator()->popPage(self);
    });

    auto* label = new QLabel(bar);
    KelvaroThemeData::setRole(label, "title");
    label->setTextFormat(Qt::PlainText);
    // A long title gives way to the actions rather than widening the page.
    label->setMinimumWidth(40);
    // Ignored keeps the title's own width out of the layout, and the stretch of 1 gives it what
    // the button and the actions leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bindText(label, std::move(title));

    auto* actions = new QHBoxLayout();
    actions->setSpacing(4);
    if (back) {
        row->addWidget(button);
        row->addWidget(label, 1);
        row->addLayout(actions);
    } else {
        row->addSpacing(8);
        row->addWidget(label, 1);
        row->addLayout(actions);
        row->addWidget(button);
    }
    layout->addWidget(bar);
    page->setBackControl(button);
    return {bar, button, actions};
}

}  // namespace kelvaro
