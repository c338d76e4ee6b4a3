#pragma once

// Produces a report's pages on a worker thread of its own and tells the owner
// of each finished page, so a preview can show the first page while the rest
// are made.
//
// Threads: construct, start, stop and read pages on the owner's (UI) thread.
// The signals are emitted from the worker and reach receivers living on the
// UI thread queued. While production runs, the report and its cursors belong
// to the worker: stop() (or the destructor) asks it to end and waits for it,
// after which the caller may close the report's data.

#include "Document.h"
#include "Report.h"

#include <QObject>
#include <memory>

namespace report {

class PageProducer : public QObject {
    Q_OBJECT
public:
    explicit PageProducer(Report& report, QObject* parent = nullptr);
    ~PageProducer() override;

    void start();
    // Asks the worker to stop after the page it is on and waits for it.
    void stop();
    // Waits until every page is made (or production failed or was stopped).
    void wait();

    bool isRunning() const;
    bool isComplete() const; // every page made, without error
    int pageCount() const;
    QPicture page(int number) const; // 1-based; a null picture out of range
    // The pages made so far with the report's paper.
    Document document() const;
    QString errorText() const;

signals:
    void pageReady(int number);
    void finished(int pageCount, bool complete);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
