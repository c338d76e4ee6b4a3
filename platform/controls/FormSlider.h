#pragma once

// A narrow side panel of forms docked one under the other, each under a
// header button that folds it open or shut. The panel owns the forms it
// makes and the headers; a form lives as long as the panel.
//
// Geometry, in pixels: each header is 20 high and as wide as the panel less
// 6 (less 22 while the vertical scroll bar shows); an open form hangs under
// its header at the header's width, with the height it was designed with
// less 24 (the title bar and the border it loses when docked). Headers and
// open forms are stacked from the top with no gap; what does not fit
// scrolls.

#include <QList>
#include <QScrollArea>

class QPushButton;

namespace controls {

class FormSlider : public QScrollArea {
    Q_OBJECT
public:
    explicit FormSlider(QWidget* parent = nullptr);

    // Makes a form of the class (its constructor taking the arguments given),
    // docks it folded shut under a new last header and returns it.
    template <typename Form, typename... Args> Form* addForm(Args&&... args) {
        auto* form = new Form(std::forward<Args>(args)...);
        dock(form);
        return form;
    }
    // Docks a form made elsewhere: the panel takes it over.
    void dock(QWidget* form);

    // The panel a docked form sits in; none for any other widget.
    static FormSlider* of(const QWidget* form);

    // The header shows the form's caption (its window title) as it is now.
    void updateCaption(QWidget* form);

    // Folder pictures on the headers: an open folder on a form folded shut,
    // a closed one on an open form. Off removes them.
    void setPictures(bool on);
    bool pictures() const { return m_pictures; }

    // What a click on the form's header does: folds it open or shut,
    // restacks, and scrolls the header of a form just opened to the top (to
    // the very top after a fold).
    void toggle(QWidget* form);
    bool isOpen(const QWidget* form) const;

    int count() const { return int(m_items.size()); }
    QWidget* form(int index) const { return m_items.value(index).form; }
    QPushButton* header(int index) const { return m_items.value(index).header; }
    QPushButton* headerOf(const QWidget* form) const;
    // The width headers and open forms take now.
    int itemWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QWidget* form = nullptr;
        QPushButton* header = nullptr;
        int height = 0; // the docked form's height
        bool open = false;
    };
    int indexOf(const QWidget* form) const;
    void restack();
    void applyPicture(const Item& item);

    QWidget* m_body;
    QList<Item> m_items;
    bool m_pictures = false;
};

} // namespace controls
