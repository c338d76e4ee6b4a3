#include "PageProducer.h"

#include "Renderer.h"

#include <QDebug>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace report {

struct PageProducer::Private {
    Report& report;
    std::jthread worker;
    mutable std::mutex mutex;
    PageList pages;
    QString error;
    std::atomic<bool> running{false};
    std::atomic<bool> complete{false};

    explicit Private(Report& r) : report(r) {}
};

PageProducer::PageProducer(Report& report, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(report)) {}

PageProducer::~PageProducer() {
    stop();
}

void PageProducer::start() {
    stop();
    {
        std::lock_guard lock(d->mutex);
        d->pages.clear();
        d->error.clear();
    }
    d->complete = false;
    d->running = true;
    d->worker = std::jthread([this](std::stop_token stop) {
        bool done = false;
        try {
            Renderer renderer(d->report);
            done = renderer.run(
                [this](QPicture&& page) {
                    int number = 0;
                    {
                        std::lock_guard lock(d->mutex);
                        d->pages.append(page);
                        number = int(d->pages.size());
                    }
                    emit pageReady(number);
                },
                [&stop] { return stop.stop_requested(); });
        } catch (const std::exception& e) {
            std::lock_guard lock(d->mutex);
            d->error = QString::fromUtf8(e.what());
        } catch (...) {
            std::lock_guard lock(d->mutex);
            d->error = QStringLiteral("errore sconosciuto");
        }
        if (!d->error.isEmpty())
            qWarning().noquote() << "report: page production failed:" << d->error;
        d->complete = done && d->error.isEmpty();
        d->running = false;
        emit finished(pageCount(), d->complete);
    });
}

void PageProducer::stop() {
    if (d->worker.joinable()) {
        d->worker.request_stop();
        d->worker.join();
    }
}

void PageProducer::wait() {
    if (d->worker.joinable())
        d->worker.join();
}

bool PageProducer::isRunning() const {
    return d->running;
}
bool PageProducer::isComplete() const {
    return d->complete;
}

int PageProducer::pageCount() const {
    std::lock_guard lock(d->mutex);
    return int(d->pages.size());
}

QPicture PageProducer::page(int number) const {
    PageList pages;
    {
        std::lock_guard lock(d->mutex);
        pages = d->pages;
    }
    return pages.at(number - 1);
}

Document PageProducer::document() const {
    Document doc;
    doc.orientation = d->report.orientation;
    doc.pageSize = d->report.pageSize;
    doc.title = d->report.title;
    std::lock_guard lock(d->mutex);
    doc.pages = d->pages;
    return doc;
}

QString PageProducer::errorText() const {
    std::lock_guard lock(d->mutex);
    return d->error;
}

} // namespace report
