/*
 * Keeps docked forms in m_items in docking order, each with its header, its docked height and an
 * open flag. restack is the single place that positions headers and open forms inside m_body and
 * decides the vertical scroll bar; it runs after docking, after each toggle and on every resize.
 * dock reparents a form into the body and adds a header whose click calls toggle. applyPicture
 * keeps each header's icon in step with its item's open flag.
 */
#include "FormSlider.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

namespace controls {

namespace {

constexpr int kHeaderHeight = 20;
constexpr int kMargin = 6;
constexpr int kMarginWithBar = 22;
// Every header and open form is placed one pixel in from the body's left edge.
constexpr int kLeft = 1;
constexpr int kLostToFrame = 24;

} // namespace

FormSlider::FormSlider(QWidget* parent) : QScrollArea(parent), m_body(new QWidget) {
    setObjectName(QStringLiteral("FormSlider"));
    setFixedWidth(185);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars start off and the body is not resized by the area, because restack sets the bar
    // policy and the body's size itself. The same light palette goes on the area, its viewport and
    // the body, so no uncovered area shows another colour.
    setWidgetResizable(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(191, 255, 255));
    setPalette(p);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    m_body->setObjectName(QStringLiteral("FormSliderBody"));
    m_body->setAutoFillBackground(true);
    m_body->setPalette(p);
    setWidget(m_body);
}

void FormSlider::dock(QWidget* form) {
    // Docked, a form is a plain child: no border, no title bar, no buttons.
    const int height = std::max(0, form->height() - kLostToFrame);
    // Passing Qt::Widget drops the window flags. The form is hidden until restack shows it, which
    // happens only while it is open.
    form->setParent(m_body, Qt::Widget);
    form->move(kLeft, 0);
    form->resize(form->width(), height);
    form->hide();

    auto* header = new QPushButton(form->windowTitle(), m_body);
    // Named by position: the first header is "header0", the second "header1".
    header->setObjectName(QStringLiteral("header%1").arg(m_items.size()));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setFixedHeight(kHeaderHeight);
    header->setFocusPolicy(Qt::NoFocus);
    header->show();
    connect(header, &QPushButton::clicked, this, [this, form] { toggle(form); });

    // Each form starts folded shut.
    m_items.append({form, header, height, false});
    applyPicture(m_items.last());
    restack();
}

FormSlider* FormSlider::of(const QWidget* form) {
    // The ancestors are walked because a docked form's parent is m_body, inside the viewport, not
    // the panel itself. The first FormSlider ancestor decides; if the form is not one of its
    // items, the answer is nullptr without looking further up.
    for (const QObject* p = form ? form->parent() : nullptr; p; p = p->parent())
        if (auto* slider = qobject_cast<FormSlider*>(const_cast<QObject*>(p)))
            return slider->indexOf(form) >= 0 ? slider : nullptr;
    return nullptr;
}

void FormSlider::updateCaption(QWidget* form) {
    if (QPushButton* header = headerOf(form))
        header->setText(form->windowTitle());
}

void FormSlider::setPictures(bool on) {
    m_pictures = on;
    for (const Item& item : m_items)
        applyPicture(item);
}

void FormSlider::applyPicture(const Item& item) {
    if (!m_pictures) {
        item.header->setIcon(QIcon());
        return;
    }
    // The open folder invites opening; the closed one, folding shut.
    item.header->setIcon(
        style()->standardIcon(item.open ? QStyle::SP_DirClosedIcon : QStyle::SP_DirOpenIcon));
}

void FormSlider::toggle(QWidget* form) {
    const int index = indexOf(form);
    // A form that is not docked here is ignored.
    if (index < 0)
        return;
    Item& item = m_items[index];
    item.open = !item.open;
    applyPicture(item);
    restack();
    // This runs after restack, so the header's y and the body's height are already current.
    verticalScrollBar()->setValue(item.open ? item.header->y() : 0);
}

bool FormSlider::isOpen(const QWidget* form) const {
    const int index = indexOf(form);
    return index >= 0 && m_items[index].open;
}

QPushButton* FormSlider::headerOf(const QWidget* form) const {
    const int index = indexOf(form);
    return index >= 0 ? m_items[index].header : nullptr;
}

int FormSlider::indexOf(const QWidget* form) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].form == form)
            return i;
    return -1;
}

int FormSlider::itemWidth() const {
    // This reads the policy restack has just set, so within restack it must come after
    // setVerticalScrollBarPolicy.
    const bool bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    return std::max(0, width() - (bar ? kMarginWithBar : kMargin));
}

void FormSlider::restack() {
    // For example, a panel 400 high with three headers needs 60. Opening a 276 form makes 336,
    // with no bar and width 179. Opening a second 200 form too makes 536, which is over 400: the
    // bar turns on and the width becomes 163.
    int total = 0;
    for (const Item& item : m_items)
        total += kHeaderHeight + (item.open ? item.height : 0);
    // The bar is decided here, not left to the scroll area, so that the
    // width is known before anything is placed.
    const bool bar = total > height();
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int width = itemWidth();
    int y = 0;
    for (const Item& item : m_items) {
        item.header->setGeometry(kLeft, y, width, kHeaderHeight);
        y += kHeaderHeight;
        if (item.open) {
            item.form->setGeometry(kLeft, y, width, item.height);
            item.form->show();
            y += item.height;
        } else {
            item.form->hide();
        }
    }
    const int shown = this->width() - (bar ? verticalScrollBar()->sizeHint().width() : 0);
    // The height is at least the panel's own height, so the body's background fills the panel even
    // when little is open.
    m_body->resize(std::max(0, shown), std::max(y, height()));
}

void FormSlider::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The base handler runs first, then restack, because whether the bar is needed depends on the
    // new height.
    restack();
}

} // namespace controls
