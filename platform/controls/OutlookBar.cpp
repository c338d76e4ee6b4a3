#include "OutlookBar.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace controls {

namespace {
const char* const kItemStyle = "QToolButton { color: white; border: 1px solid transparent; }"
                               "QToolButton:hover { border: 1px solid #d0d0d0; }"
                               "QToolButton:pressed { border: 1px solid #404040; }";
} // namespace

OutlookBar::OutlookBar(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_pages = new QStackedWidget;
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_pages);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dark page behind the items, as in Outlook's own bar.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QStackedWidget, QStackedWidget > QWidget "
                                           "{ background: #808080; }"));
    m_layout->addWidget(m_scroll, 1);
}

int OutlookBar::addGroup(const QString& caption) {
    Group g;
    g.caption = caption;
    g.header = new QToolButton(this);
    g.header->setText(caption);
    g.header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.header->setFocusPolicy(Qt::NoFocus);
    const int index = int(m_groups.size());
    connect(g.header, &QToolButton::clicked, this, [this, index] { setOpenGroup(index); });

    g.page = new QWidget;
    g.pageLayout = new QVBoxLayout(g.page);
    g.pageLayout->setContentsMargins(0, m_topSpacing, 0, m_topSpacing);
    g.pageLayout->setSpacing(m_itemSpacing);
    g.pageLayout->addStretch(1);
    m_pages->addWidget(g.page);

    m_groups.append(g);
    relayout();
    return index;
}

void OutlookBar::addItem(int group, const QString& caption, const QIcon& icon,
                         const QString& toolTip) {
    if (group < 0 || group >= m_groups.size())
        return;
    Group& g = m_groups[group];
    auto* b = new QToolButton(g.page);
    b->setText(caption);
    b->setIcon(icon);
    b->setToolTip(toolTip);
    b->setIconSize(m_iconSize);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setCheckable(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setStyleSheet(QString::fromLatin1(kItemStyle));
    connect(b, &QToolButton::clicked, this,
            [this, group, caption] { emit itemClicked(m_groups[group].caption, caption); });
    // Before the trailing stretch, so that items stay packed at the top.
    g.pageLayout->insertWidget(g.pageLayout->count() - 1, b);
    g.items.append(b);
}

QString OutlookBar::groupCaption(int group) const {
    return group >= 0 && group < m_groups.size() ? m_groups[group].caption : QString();
}

QStringList OutlookBar::itemCaptions(int group) const {
    QStringList out;
    if (group >= 0 && group < m_groups.size())
        for (const auto* b : m_groups[group].items)
            out << b->text();
    return out;
}

void OutlookBar::setOpenGroup(int group) {
    if (group < 0 || group >= m_groups.size() || group == m_open)
        return;
    m_open = group;
    relayout();
    emit groupOpened(group);
}

void OutlookBar::setItemSpacing(int pixels) {
    m_itemSpacing = pixels;
    for (auto& g : m_groups)
        g.pageLayout->setSpacing(pixels);
}

void OutlookBar::setTopSpacing(int pixels) {
    m_topSpacing = pixels;
    for (auto& g : m_groups)
        g.pageLayout->setContentsMargins(0, pixels, 0, pixels);
}

void OutlookBar::setIconSize(const QSize& size) {
    m_iconSize = size;
    for (auto& g : m_groups)
        for (auto* b : g.items)
            b->setIconSize(size);
}

QAbstractButton* OutlookBar::groupButton(int group) const {
    return group >= 0 && group < m_groups.size() ? m_groups[group].header : nullptr;
}

QAbstractButton* OutlookBar::itemButton(int group, const QString& caption) const {
    if (group < 0 || group >= m_groups.size())
        return nullptr;
    for (auto* b : m_groups[group].items)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void OutlookBar::relayout() {
    // Headers up to the open group sit above the items, the rest below them.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (int i = 0; i <= m_open && i < m_groups.size(); ++i)
        m_layout->addWidget(m_groups[i].header);
    m_layout->addWidget(m_scroll, 1);
    for (int i = m_open + 1; i < m_groups.size(); ++i)
        m_layout->addWidget(m_groups[i].header);
    if (m_open < m_groups.size())
        m_pages->setCurrentWidget(m_groups[m_open].page);
}

} // namespace controls
