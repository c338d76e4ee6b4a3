#pragma once

// The program's print preview, "Anteprima di stampa": shows a report's pages
// while they are produced, zooms, turns pages, prints, saves the finished
// document (our QRP format, or PDF) and loads one saved earlier.
//
// Ownership: the preview does not own the producer; closing the preview stops
// production and waits for it, so the caller may close the report's data as
// soon as exec() returns. After a load the preview shows the loaded document
// and no longer looks at the producer.

#include "report/Document.h"

#include <QDialog>
#include <QPicture>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace report {
class PageProducer;
}

namespace printing {

class PageView;

class TCustPreview : public QDialog {
    Q_OBJECT
public:
    enum Tag {
        ZoomWhole = 1,
        ZoomNormal = 2,
        ZoomWidth = 3,
        FirstPage = 4,
        PriorPage = 5,
        NextPage = 6,
        LastPage = 7,
        PrinterSetup = 8,
        Print = 9,
        Close = 10,
        Save = 11,
        Load = 12,
    };

    explicit TCustPreview(report::PageProducer* producer, QWidget* parent = nullptr);
    ~TCustPreview() override;

    // Shows the producer's report modally and returns when the window closes.
    static void showModal(report::PageProducer& producer, QWidget* parent = nullptr);

    // Asks for a file name in the save or open dialog; tests put their own
    // answer in its place. Returns the hook that was in place.
    using FileAsker = std::function<QString(QWidget* parent, bool save, const QString& folder)>;
    static FileAsker setFileAsker(FileAsker asker);

    void setFolder(const QString& folder) { m_folder = folder; }

    QToolButton* button(int tag) const;
    int currentPage() const { return m_current; }
    int pageTotal() const { return m_total; }
    QString statusText(int panel) const;
    double zoom() const;
    QPrinter& printer() const { return *m_printer; }

    // Writes the finished document (waiting for it) as QRP, or as PDF when the
    // name ends in ".pdf"; false with a message shown when it cannot.
    bool saveTo(const QString& path);
    // Replaces what is shown by a saved document; on failure shows why and
    // changes nothing.
    bool loadFrom(const QString& path);

public slots:
    void ToolButton2Click(int tag);
    void PreviewPageAvailable(int number);

protected:
    // The zoom follows the room the page has, once the layout has given it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(int number);
    void applyZoom();
    void waitForDocument();
    report::Document document() const;
    void writeStatus();
    void CustPreviewClose();

    report::PageProducer* m_producer;
    std::optional<report::Document> m_loaded;
    std::unique_ptr<QPrinter> m_printer;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QLabel* m_panel0 = nullptr;
    QLabel* m_panel1 = nullptr;
    QList<QToolButton*> m_buttons;
    QString m_folder;
    int m_zoomTag = ZoomWidth;
    int m_current = 1;
    int m_total = 0;
    bool m_closed = false;
};

// Makes this window the preview of every report (report::previewModal).
void installCustPreview();

} // namespace printing
