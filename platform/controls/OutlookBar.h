#pragma once

// A navigation bar of groups and items in the manner of Outlook's: a column of
// group headers, of which one is open and shows its items (a large icon with
// the caption under it) between the headers above and below it. The user
// cannot rename or move anything; clicking an item only reports it, so no item
// ever stays selected.

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace controls {

class OutlookBar : public QWidget {
    Q_OBJECT
public:
    explicit OutlookBar(QWidget* parent = nullptr);

    // Groups and items are added once, while the bar is being built. The first
    // group added is the open one until setOpenGroup() says otherwise.
    int addGroup(const QString& caption);
    void addItem(int group, const QString& caption, const QIcon& icon,
                 const QString& toolTip = QString());

    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    QStringList itemCaptions(int group) const;

    int openGroup() const { return m_open; }
    QString openGroupCaption() const { return groupCaption(m_open); }
    void setOpenGroup(int group);

    void setItemSpacing(int pixels);
    void setTopSpacing(int pixels);
    void setIconSize(const QSize& size);
    QSize iconSize() const { return m_iconSize; }

    // The buttons themselves, for whoever must press them (tests).
    QAbstractButton* groupButton(int group) const;
    QAbstractButton* itemButton(int group, const QString& caption) const;

signals:
    // The open group's caption and the clicked item's caption.
    void itemClicked(const QString& group, const QString& item);
    void groupOpened(int group);

private:
    struct Group {
        QString caption;
        QToolButton* header = nullptr;
        QWidget* page = nullptr;
        QVBoxLayout* pageLayout = nullptr;
        QList<QToolButton*> items;
    };

    void relayout();

    QList<Group> m_groups;
    int m_open = 0;
    int m_itemSpacing = 10;
    int m_topSpacing = 4;
    QSize m_iconSize{32, 32};
    QVBoxLayout* m_layout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStackedWidget* m_pages = nullptr;
};

} // namespace controls
